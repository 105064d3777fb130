// The host interface: functions by declaration, classes with methods and
// properties, named objects, registry chains, extension modules, host
// errors and ShowMessage.

#include "ScriptTestSupport.h"

#include "core/base/UMEQuestions.h"
#include "platform/script/ScriptStringList.h"

#include <QDate>

namespace {

// It lives in this anonymous namespace and is not registered with any script, yet script code can
// name it in an "on E: EHostError" handler, and the host can get it back as the same C++ type.
WENDLOR_DECLARE_EXCEPTION(EHostError, Exception)

// A host class published to scripts.
struct Counter
{
    qint64 value = 0;
    QString name = QStringLiteral("c");
    QList<qint64> cells{10, 20, 30};
};

// Each callback finds its Counter through the ScriptCall and holds no state of its own, so one
// registration serves every instance, and descendants too.
void RegisterCounter(ScriptRegistry &r)
{
    ScriptClass &cls = r.AddClass(QStringLiteral("TCounter"), QStringLiteral("TObject"));
    // A call without arguments still finds argument 0, because the declared default 0 is filled
    // in.
    cls.AddConstructor(QStringLiteral("constructor Create(AStart: Integer = 0)"), [](ScriptCall &c) {
        auto counter = std::make_shared<Counter>();
        counter->value = c.Int(0);
        // The class comes from the call and not from a fixed name, so TBigCounter.Create runs this
        // same constructor and still gives an object on which Twice can be found.
        return ScriptValue::FromObject(counter, c.Self().Class());
    });
    cls.AddMethod(QStringLiteral("function Add(N: Integer; const Times: Integer = 1): Integer"), [](ScriptCall &c) {
        Counter *counter = c.RequireInstance<Counter>();
        // Add(3, 2) on a value of 2 gives 2 + 3 * 2 = 8. Times defaults to 1, and Add(0) changes
        // nothing, so it serves as a plain read of the value.
        counter->value += c.Int(0) * c.Int(1);
        return ScriptValue(counter->value);
    });
    cls.AddProperty(QStringLiteral("Value"), QStringLiteral("Integer"),
                    [](ScriptCall &c) { return ScriptValue(c.Instance<Counter>()->value); });
    cls.AddProperty(
        QStringLiteral("Name"), QStringLiteral("string"), [](ScriptCall &c) { return ScriptValue(c.Instance<Counter>()->name); },
        [](ScriptCall &c) {
            c.Instance<Counter>()->name = c.String(0);
            return ScriptValue();
        });
    // The getter receives the index as argument 0, and the setter receives the index as argument 0
    // and the new value as argument 1. The final true makes this the default property, so c[1] and
    // c.Slots[1] reach the same cell. Reading goes through QList::value, which yields 0 for an
    // index outside the list.
    cls.AddIndexedProperty(
        QStringLiteral("Slots"), QStringLiteral("Integer"),
        [](ScriptCall &c) { return ScriptValue(c.Instance<Counter>()->cells.value(int(c.Int(0)))); },
        [](ScriptCall &c) {
            c.Instance<Counter>()->cells[int(c.Int(0))] = c.Int(1);
            return ScriptValue();
        },
        true);
}

TEST(ScriptHost, FunctionArgumentsFollowTheDeclaration)
{
    Script script;
    QList<ScriptValueType> seen;
    // The parameter types differ from what the script passes, so the types recorded in the
    // callback show whether each argument was converted before the call.
    script.AddFunction(QStringLiteral("function Probe(const A: Integer; B: Double; C: string; D: Boolean; E: TDateTime; F: Variant): string"),
                       [&seen](ScriptCall &c) {
                           for (int i = 0; i < c.Count(); ++i)
                               seen << c.Arg(i).Type();
                           return ScriptValue(c.String(0) + QLatin1Char('/') + c.String(2));
                       },
                       QStringLiteral("Test"), QStringLiteral("Zkouška"));
    // The string '12' arrives as an Integer and the number 3 as a string, so joining arguments 0
    // and 2 gives "12/3".
    EXPECT_TRUE(SameValue(S("12/3"), RunForR(script, QStringLiteral("var R: string; begin R := Probe('12', 1, 3, 1, 2, 'x'); end."))));
    // The first five entries follow the declaration. The last is String because a Variant
    // parameter leaves the argument with the type it came with, here that of 'x'.
    EXPECT_EQ((QList<ScriptValueType>{ScriptValueType::Integer, ScriptValueType::Double, ScriptValueType::String,
                                      ScriptValueType::Boolean, ScriptValueType::DateTime, ScriptValueType::String}),
              seen);
    const QList<const ScriptFunction *> functions = script.Functions();
    // The count of one also shows that built-in routines such as IntToStr are not part of this
    // list.
    ASSERT_EQ(1, functions.size());
    EXPECT_EQ(QStringLiteral("Test"), functions[0]->category);
    EXPECT_EQ(QStringLiteral("Zkouška"), functions[0]->description);
    EXPECT_EQ(6, functions[0]->signature.params.size());
}

TEST(ScriptHost, VarDefaultAndArrayParameters)
{
    Script script;
    // Left and Right are var parameters, so assigning to c.Arg(1) and c.Arg(2) changes the
    // script's own variables. For 'x,y' the separator is at index 1, which leaves 'x' on the left
    // and, from index 2 on, 'y' on the right.
    script.AddFunction(QStringLiteral("procedure Split(const S: string; var Left, Right: string; Sep: string = ',')"),
                       [](ScriptCall &c) {
                           const QString s = c.String(0);
                           const int at = s.indexOf(c.String(3));
                           c.Arg(1) = ScriptValue(s.left(at));
                           c.Arg(2) = ScriptValue(s.mid(at + 1));
                           return ScriptValue();
                       });
    script.AddFunction(QStringLiteral("function Count(Args: array): Integer"),
                       [](ScriptCall &c) { return ScriptValue(qint64(c.Arg(0).ToArray().size())); });
    // The first Split gives a = 'x' and b = 'y', so R is "yx". The second names its separator and
    // gives 'p' and 'q', which adds "qp". The arrays then count 3 and 0, and the mixed element
    // types of the first one do not matter.
    const ScriptValue r = RunForR(script, QStringLiteral("var R, a, b: string; begin Split('x,y', a, b); R := b + a; Split('p;q', a, b, ';'); "
                                                         "R := R + b + a + IntToStr(Count([1, 'two', a])) + IntToStr(Count([])); end."));
    EXPECT_TRUE(SameValue(S("yxqp30"), r));
}

TEST(ScriptHost, HostErrorKeepsItsMessageAndCanBeCaught)
{
    Script script;
    script.AddFunction(QStringLiteral("procedure Fail(const Msg: string)"),
                       [](ScriptCall &c) -> ScriptValue { throw EHostError(c.String(0)); });
    // Here the script handles the error itself, and E.ClassName gives the name of the C++
    // exception class.
    EXPECT_TRUE(SameValue(S("zpráva|EHostError"),
                          RunForR(script, QStringLiteral("var R: string; begin try Fail('zpráva'); except on E: EHostError do "
                                                         "R := E.Message + '|' + E.ClassName; end; end."))));
    script.SetText(QStringLiteral("begin\n  Fail('Tabulka \"X\" neexistuje');\nend."));
    try {
        script.Run();
        FAIL() << "no error";
    } catch (const EScriptRuntimeError &e) {
        EXPECT_EQ(QStringLiteral("Tabulka \"X\" neexistuje"), e.Message());
        EXPECT_EQ(2, e.Line());
        EXPECT_EQ(3, e.Column());
        EXPECT_EQ(QStringLiteral("EHostError"), e.ErrorClass());
        // The wrapper keeps the original exception, so host code can still catch its own type
        // after the error has passed through a script.
        EXPECT_THROW(e.RethrowOriginal(), EHostError);
    }
}

TEST(ScriptHost, ClassesMethodsAndProperties)
{
    Script script;
    RegisterCounter(script);
    Counter published;
    published.value = 5;
    // Only the address is handed over. The object stays on the test's stack and must outlive the
    // run, and the script's changes are read from it directly afterwards.
    script.AddObject(QStringLiteral("Shared"), QStringLiteral("TCounter"), &published);
    // Create(2) followed by ADD(3, 2) makes the value 8. Slot 1 becomes 10 + 30 = 40, read once
    // through the property name and once through the default index. Reading v.Value shows that
    // members are also found through a Variant. Shared goes from 5 to 6, since Times is left at 1.
    const ScriptValue r = RunForR(script, QStringLiteral(
        "var R: string; c: TCounter; v: Variant;\n"
        "begin\n"
        "  c := TCounter.Create(2);\n"
        "  c.ADD(3, 2);\n"
        "  c.Name := 'x';\n"
        "  c[1] := c.Slots[0] + c[2];\n"
        "  v := c;\n"
        "  R := IntToStr(v.Value) + c.Name + IntToStr(c.Slots[1]) + c.ClassName;\n"
        "  Shared.Add(1);\n"
        "  Shared.Name := Shared.Name + '!';\n"
        "end."));
    EXPECT_TRUE(SameValue(S("8x40TCounter"), r));
    EXPECT_EQ(6, published.value);
    EXPECT_EQ(QStringLiteral("c!"), published.name);
}

TEST(ScriptHost, DescendantInheritsMembersAndClassesAreFound)
{
    Script script;
    RegisterCounter(script);
    // Only Twice is added here, so Create and Add have to come from TCounter: 4 + 3 = 7, doubled
    // to 14.
    script.AddClass(QStringLiteral("TBigCounter"), QStringLiteral("TCounter"))
        .AddMethod(QStringLiteral("function Twice: Integer"),
                   [](ScriptCall &c) { return ScriptValue(2 * c.Instance<Counter>()->value); });
    EXPECT_TRUE(SameValue(I(14), RunForR(script, QStringLiteral("var R: Integer; b: TBigCounter; begin b := TBigCounter.Create(4); "
                                                                "b.Add(3); R := b.Twice; end."))));
    // Class lookup ignores case.
    ASSERT_NE(nullptr, script.FindClass(QStringLiteral("tbigcounter")));
    EXPECT_EQ(QStringLiteral("TCounter"), script.FindClass(QStringLiteral("TBigCounter"))->ParentName());
    // TObject is two levels up, so the whole chain of ancestors has to be followed and not just
    // the direct parent.
    EXPECT_TRUE(script.ClassInherits(QStringLiteral("TBigCounter"), QStringLiteral("TObject")));
    EXPECT_FALSE(script.ClassInherits(QStringLiteral("TCounter"), QStringLiteral("TBigCounter")));
    EXPECT_EQ(nullptr, script.FindClass(QStringLiteral("TNothing")));
}

TEST(ScriptHost, ChildRegistryResolvesThroughItsParentAndExtendsItsClasses)
{
    Script parent;
    RegisterCounter(parent);
    parent.AddConst(QStringLiteral("Limit"), QStringLiteral("Integer"), I(3));
    parent.AddFunction(QStringLiteral("function Who: string"), [](ScriptCall &) { return ScriptValue(QStringLiteral("parent")); });
    // The child keeps referring to the parent. Being declared after it, the child is destroyed
    // first.
    Script child(&parent);
    child.AddFunction(QStringLiteral("function Who: string"), [](ScriptCall &) { return ScriptValue(QStringLiteral("child")); });
    // Naming a class that the parent already has, without giving an ancestor, extends it for the
    // child. The lookup below still reports TObject as its ancestor.
    child.AddClass(QStringLiteral("TCounter")).AddMethod(QStringLiteral("function Half: Integer"),
                                                         [](ScriptCall &c) { return ScriptValue(c.Instance<Counter>()->value / 2); });
    EXPECT_EQ(QStringLiteral("TObject"), child.FindClass(QStringLiteral("TCounter"))->ParentName());
    // The child's Who hides the parent's. Half is the integer division 7 / 2 = 3, Add(0) returns
    // 7, and Limit comes from the parent as 3, so the sum is 3 + 7 - 7 + 3 = 6.
    EXPECT_TRUE(SameValue(S("child6"), RunForR(child, QStringLiteral("var R: string; c: TCounter; begin c := TCounter.Create(7); "
                                                                     "R := Who + IntToStr(c.Half + c.Add(0) - 7 + Limit); end."))));
    // The parent does not see the child's extension.
    parent.SetText(QStringLiteral("var c: TCounter; begin c := TCounter.Create(7); c.Half; end."));
    // Although c is declared as TCounter, the missing method shows up as a runtime error and not
    // as a compile error.
    EXPECT_THROW(parent.Run(), EScriptRuntimeError);
}

TEST(ScriptHost, EnumerationsSetsTypesAndConstants)
{
    Script script;
    // Values count from 0 in the order given, so SPX is 2.
    script.AddEnum(QStringLiteral("TIBCProtocol"), {QStringLiteral("TCP"), QStringLiteral("NetBEUI"), QStringLiteral("SPX")});
    script.AddSet(QStringLiteral("TOptions"), {QStringLiteral("qoA"), QStringLiteral("qoB")});
    script.AddType(QStringLiteral("TFBDBPrivileges"), QStringLiteral("Integer"));
    script.AddConst(QStringLiteral("CRLF"), QStringLiteral("string"), ScriptValue(QStringLiteral("\r\n")));
    script.AddConst(QStringLiteral("fr1cm"), QStringLiteral("float"), ScriptValue(37.7953));
    // The set is tested by ordinal: qoB is the second name, hence 1.
    script.AddFunction(QStringLiteral("function HasB(Options: TOptions): Boolean"),
                       [](ScriptCall &c) { return ScriptValue(ScriptOps::In(ScriptValue(qint64(1)), c.Arg(0))); });
    // UpperCase makes the check independent of how VarToStr cases a Boolean. FloatToStr writes a
    // decimal comma, so 37.7953 reads back as "37,7953".
    EXPECT_TRUE(SameValue(S("2|TRUE|FALSE|5|\r\n|37,7953"),
                          RunForR(script, QStringLiteral("var R: string; p: TIBCProtocol; x: TFBDBPrivileges; begin p := SPX; x := 5; "
                                                         "R := IntToStr(p) + '|' + UpperCase(VarToStr(HasB([qoA, qoB]))) + '|' "
                                                         "+ UpperCase(VarToStr(HasB([qoA]))) + '|' + IntToStr(x) + '|' + CRLF + '|' + FloatToStr(fr1cm); end."))));
}

TEST(ScriptHost, ExtensionModulesReachEveryNewScript)
{
    int applied = 0;
    // The callback runs once for each script as it is constructed and again on Clear, and the
    // counter records that.
    ScriptModules::Add(QStringLiteral("TestModule"), [&applied](ScriptRegistry &r) {
        ++applied;
        // The check keeps the module from registering the function again in a registry where it
        // can already be found.
        if (!r.HasFunction(QStringLiteral("Greeting")))
            r.AddFunction(QStringLiteral("function Greeting: string"), [](ScriptCall &) { return ScriptValue(QStringLiteral("ahoj")); });
    });
    {
        Script script;
        EXPECT_EQ(1, applied);
        const ScriptFunction *fn = script.FindFunction(QStringLiteral("greeting"));
        ASSERT_NE(nullptr, fn);
        // The function carries the module's name as its owner, while the script itself has none
        // once construction is over.
        EXPECT_EQ(QStringLiteral("TestModule"), fn->owner);
        EXPECT_TRUE(script.Owner().isEmpty());
        // A script's own routine of the same name wins over the module's.
        EXPECT_TRUE(SameValue(S("own"), RunForR(script, QStringLiteral("var R: string; function Greeting: string; begin Result := 'own'; end; "
                                                                       "begin R := Greeting; end."))));
        script.Clear();
        EXPECT_EQ(2, applied);
        EXPECT_TRUE(script.HasFunction(QStringLiteral("Greeting")));
    }
    // The callback refers to the local counter, so it has to be unregistered before the test
    // returns. Otherwise scripts made by later tests would run it too.
    ScriptModules::Remove(QStringLiteral("TestModule"));
    Script later;
    EXPECT_FALSE(later.HasFunction(QStringLiteral("Greeting")));
    EXPECT_EQ(2, applied);
}

// Answers OK at once, so a script that shows a message does not wait for a user.
class RecordingQuestions : public IMEQuestions
{
public:
    int Ask(const TMEQuestion &q) override
    {
        texts << q.Text;
        return MEMsgResult::idOK;
    }
    QStringList texts;
};

TEST(ScriptHost, ShowMessageGoesThroughTheQuestionInterface)
{
    RecordingQuestions questions;
    SetMEQuestions(&questions);
    Script script;
    script.SetText(QStringLiteral("begin ShowMessage('Hotovo'); ShowMessage(42); end."));
    script.Run();
    // The interface was given the address of a local object, so it is reset before that object
    // goes out of scope.
    SetMEQuestions(nullptr);
    // The number 42 arrives as text, because the question carries only a string.
    EXPECT_EQ((QStringList{QStringLiteral("Hotovo"), QStringLiteral("42")}), questions.texts);

    QStringList own;
    // With the question interface already reset, the second run of the same program can deliver
    // its two messages only to this handler.
    script.SetShowMessageHandler([&own](const QString &text) { own << text; });
    script.Run();
    EXPECT_EQ(2, own.size());
}

TEST(ScriptHost, HostFillsAListTheScriptPasses)
{
    Script script;
    script.AddFunction(QStringLiteral("function GetNames(AList: TStrings; AIgnore: array of string): Integer"), [](ScriptCall &c) {
        // From returns a reference to the list behind the argument, so lines added here appear in
        // the script's own L. The parameter is declared as TStrings, yet a TStringList is
        // accepted.
        ScriptStringList &list = ScriptStringList::From(c.Arg(0), c.Owner());
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            if (!ScriptOps::In(ScriptValue(name), c.Arg(1)))
                list.Lines << name;
        return ScriptValue(qint64(list.Lines.size()));
    });
    // 'B' is on the ignore list, which leaves A and C and a count of 2.
    EXPECT_TRUE(SameValue(S("2:A,C"), RunForR(script, QStringLiteral("var R: string; L: TStringList; begin L := TStringList.Create; "
                                                                     "R := IntToStr(GetNames(L, ['B'])) + ':' + L.CommaText; end."))));
    // A value that is not a list raises a script error instead of giving a reference to nothing.
    EXPECT_THROW(ScriptStringList::From(ScriptValue(qint64(1)), script), EScriptRuntimeError);
}

TEST(ScriptHost, DeclarationErrorsAreReported)
{
    Script script;
    // The closing parenthesis is missing. The error comes from the registration itself, before any
    // script calls the function.
    EXPECT_THROW(script.AddFunction(QStringLiteral("function Broken(A: Integer"), [](ScriptCall &) { return ScriptValue(); }),
                 EScriptCompileError);
    // A parameter without a default may not follow one that has a default, since a call could not
    // leave out just the first.
    EXPECT_THROW(script.AddFunction(QStringLiteral("function F(A: Integer = 1; B: Integer): Integer"),
                                    [](ScriptCall &) { return ScriptValue(); }),
                 EScriptCompileError);
}

TEST(ScriptHost, QVariantConversions)
{
    EXPECT_TRUE(SameValue(I(5), ScriptValue::FromQVariant(QVariant(5))));
    // A QVariant that has a type but no value becomes Null, while one without any type, as in the
    // next check, becomes Empty. Scripts can tell the two apart.
    EXPECT_TRUE(SameValue(ScriptValue::Null(), ScriptValue::FromQVariant(QVariant(QMetaType(QMetaType::Int)))));
    EXPECT_TRUE(ScriptValue::FromQVariant(QVariant()).IsEmpty());
    const ScriptValue date = ScriptValue::FromQVariant(QVariant(QDate(2021, 1, 1)));
    EXPECT_EQ(ScriptValueType::DateTime, date.Type());
    // Dates are counted in days from 30 December 1899, which makes 1 January 2021 day 44197.
    EXPECT_DOUBLE_EQ(44197, date.RawDouble());
    EXPECT_EQ(QVariant(QStringLiteral("x")), S("x").ToQVariant());
    EXPECT_TRUE(ScriptValue::Null().ToQVariant().isNull());
}

} // namespace

namespace {

TEST(ScriptHost, ConstantCannotIndexAHostObject)
{
    // The compiler evaluates constants without a script to call the host.
    Script script;
    const ScriptValue list = ScriptStringList::Create(script);
    // With one line in the list, index 0 exists, so the error expected below cannot be about the
    // range.
    ScriptStringList::From(list, script).Lines << QStringLiteral("x");
    script.AddConst(QStringLiteral("List"), QStringLiteral("Variant"), list);
    script.SetText(QStringLiteral("const C = List[0];\nbegin end."));
    try {
        script.Compile();
        FAIL() << "no error";
    } catch (const EScriptCompileError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("konstantní výraz"))) << e.Message().toStdString();
        EXPECT_EQ(1, e.Line());
        // Column 11 is where List begins in "const C = List[0];".
        EXPECT_EQ(11, e.Column());
    }
}

TEST(ScriptHost, ProgramCannotBeReplacedWhileItRuns)
{
    Script script;
    bool refused = false;
    // The refusal is caught inside the callback, so the script sees an ordinary return and goes on
    // with its next statement.
    script.AddFunction(QStringLiteral("procedure Meddle"), [&refused](ScriptCall &c) {
        try {
            c.Owner().SetText(QStringLiteral("begin end."));
        } catch (const EScriptError &) {
            refused = true;
        }
        return ScriptValue();
    });
    script.SetText(QStringLiteral("var R: Integer; begin Meddle; R := 1; end."));
    script.Run();
    EXPECT_TRUE(refused);
    // R is set after the call to Meddle, so a value of 1 shows that the running program was left
    // intact.
    EXPECT_TRUE(SameValue(I(1), script.Variable(QStringLiteral("R"))));
}

} // namespace
