// What keeps an outside script from bringing the program down: the nesting
// limit of the compiler and the interpreter (also on a worker thread's
// small stack), numbers too large for their range, the size of the values
// a script builds, and numbers that are no dates.

#include "ScriptTestSupport.h"

#include "platform/script/ScriptDateTime.h"
#include "platform/script/ScriptFormat.h"
#include "platform/script/ScriptLimits.h"

#include <QThread>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Runs small scripts built to hit one limit each and checks that the interpreter answers with a
// script error instead of exhausting the stack, memory or an integer range. The nesting tests
// generate program texts with Nested or DeepRecursion, pass them to RunScript and compare the
// Outcome it returns; some do this again on a thread with a small stack. The value size tests
// first lower limits that are shared by the whole process, so their fixture has to put the
// defaults back. The remaining tests feed numbers just outside a range, or far beyond it, to
// scripts and to the formatting and date functions directly.
constexpr int Limit = ScriptLimits::MaxNesting;

// The stack of a worker thread the host might run a script on (and more
// than the interpreter needs at its nesting limit, also under ASan).
constexpr uint WorkerStack = 2 * 1024 * 1024;

// Runs `work` on a thread with a small stack.
void OnWorkerThread(const std::function<void()> &work)
{
    // The stack size takes effect only when set before start(). wait() blocks until `work` has
    // returned, so a lambda may capture the caller's locals by reference, and its results can be
    // read afterwards without a lock.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(WorkerStack);
    thread->start();
    thread->wait();
}

// What a run ended with: "ok", or the error's message and position.
struct Outcome
{
    bool compileError = false;
    bool runtimeError = false;
    QString message;
    int line = 0;
    int column = 0;
    ScriptValue r;
};

// Compiles and runs `text` in a fresh Script, so no variable or function survives from one call to
// the next. Only the two script error types are turned into an Outcome; another exception leaves
// the function and fails the test. After an error `r` keeps its default value, because R is read
// only when Run() has returned.
Outcome RunScript(const QString &text)
{
    Outcome o;
    Script script;
    script.SetText(text);
    try {
        script.Run();
        o.r = script.Variable(QStringLiteral("R"));
    } catch (const EScriptCompileError &e) {
        o.compileError = true;
        o.message = e.Message();
        o.line = e.Line();
        o.column = e.Column();
    } catch (const EScriptRuntimeError &e) {
        o.runtimeError = true;
        o.message = e.Message();
        o.line = e.Line();
        o.column = e.Column();
    }
    return o;
}

// `R := 1` nested `depth` times in one kind of construct; `column` gets the
// column of the `1`.
QString Nested(const char *kind, int depth, int *column = nullptr)
{
    // A kind other than "paren" and "begin" falls to the `if` form, which needs no closing text,
    // so `close` stays empty there.
    const QString k = QString::fromLatin1(kind);
    QString open, close;
    if (k == QLatin1String("paren")) {
        open = QStringLiteral("(");
        close = QStringLiteral(")");
    } else if (k == QLatin1String("begin")) {
        open = QStringLiteral("begin ");
        close = QStringLiteral(" end");
    } else {
        open = QStringLiteral("if True then ");
    }
    // Parentheses belong inside the expression, so "R := " has to come before them; the statement
    // kinds wrap the whole assignment, so it comes after them.
    const bool inExpression = k == QLatin1String("paren");
    QString text = QStringLiteral("var R: Integer; begin ");
    if (inExpression)
        text += QStringLiteral("R := ");
    text += open.repeated(depth);
    if (!inExpression)
        text += QStringLiteral("R := ");
    // Columns count from 1 and the text is one line, so the next character stands at size + 1. For
    // "paren" with depth 2 the prefix takes 22 characters, "R := " 5 and the parentheses 2, which
    // puts the `1` in column 30.
    if (column)
        *column = int(text.size()) + 1;
    text += QStringLiteral("1") + close.repeated(depth) + QStringLiteral("; end.");
    return text;
}

const char *const Kinds[] = {"paren", "begin", "if"};

// The main block, the assignment and its value take three of the levels.
constexpr int DeepestAllowed = Limit - 3;

TEST(ScriptNesting, JustBelowTheLimitCompilesAndRuns)
{
    for (const char *kind : Kinds) {
        const Outcome o = RunScript(Nested(kind, DeepestAllowed));
        EXPECT_FALSE(o.compileError || o.runtimeError) << kind << ": " << o.message.toStdString();
        EXPECT_TRUE(SameValue(I(1), o.r)) << kind;
    }
}

TEST(ScriptNesting, JustAboveTheLimitIsACompileErrorWithItsPosition)
{
    for (const char *kind : Kinds) {
        int column = 0;
        // One level more than the deepest program that still runs. Together with the test above
        // this pins the limit exactly, and the column shows that the compiler stops at the
        // innermost `1`, not at the start of the statement.
        const Outcome o = RunScript(Nested(kind, DeepestAllowed + 1, &column));
        EXPECT_TRUE(o.compileError) << kind;
        EXPECT_TRUE(o.message.contains(QStringLiteral("Příliš hluboké vnoření"))) << o.message.toStdString();
        EXPECT_EQ(1, o.line) << kind;
        EXPECT_EQ(column, o.column) << kind;
    }
}

TEST(ScriptNesting, ThousandsOfLevelsAreACleanError)
{
    // Each of these overflowed the stack of the parser or the interpreter.
    const std::pair<const char *, int> cases[] = {{"paren", 8000}, {"begin", 6000}, {"if", 8000}};
    // The depths are far past the limit, so the compiler has to give up on the way down, before
    // its own recursion uses up the stack.
    for (const auto &c : cases) {
        const Outcome o = RunScript(Nested(c.first, c.second));
        EXPECT_TRUE(o.compileError) << c.first;
        EXPECT_TRUE(o.message.contains(QStringLiteral("vnoření"))) << o.message.toStdString();
    }
    // Unary operators, calls' arguments, indices, array literals, selectors.
    const QString deep[] = {
        QStringLiteral("var R: Integer; begin R := ") + QStringLiteral("- ").repeated(8000) + QStringLiteral("1; end."),
        QStringLiteral("var R: Integer; begin R := ") + QStringLiteral("Abs(").repeated(8000) + QStringLiteral("1")
            + QStringLiteral(")").repeated(8000) + QStringLiteral("; end."),
        QStringLiteral("var R: Variant; begin R := ") + QStringLiteral("[").repeated(8000) + QStringLiteral("R")
            + QStringLiteral("]").repeated(8000) + QStringLiteral("; end."),
        QStringLiteral("var R: string; begin R := 'a'; R := R") + QStringLiteral("[1]").repeated(100000) + QStringLiteral("; end."),
        QStringLiteral("var L: TStringList; begin L := TStringList.Create; L") + QStringLiteral(".Text").repeated(100000)
            + QStringLiteral(" := ''; end."),
    };
    // Each text reaches its depth through a different path of the parser, so a path that did not
    // count its levels would show up here. The last two nest to the right of a value, by repeated
    // selectors instead of opening brackets.
    for (const QString &text : deep) {
        const Outcome o = RunScript(text);
        // Only the first 40 characters are printed on a failure, since the texts run to many
        // thousands.
        EXPECT_TRUE(o.compileError) << text.left(40).toStdString();
        EXPECT_TRUE(o.message.contains(QStringLiteral("vnoření"))) << o.message.toStdString();
    }
}

TEST(ScriptNesting, LongChainsAndElseIfLaddersAreNotNesting)
{
    // A chain of operators and an else-if ladder run in loops, however long.
    const QString sum = QStringLiteral("var R: Integer; begin R := 0") + QStringLiteral(" + 1").repeated(100000)
        + QStringLiteral("; end.");
    // The sum has 100000 operators on one level, and the result equals their number, so a dropped
    // or doubled term would show.
    Outcome o = RunScript(sum);
    EXPECT_TRUE(SameValue(I(100000), o.r)) << o.message.toStdString();
    const QString text = QStringLiteral("var R: string; begin R := 'a'; R := R") + QStringLiteral(" + 'b' + R").repeated(5000)
        + QStringLiteral("; if (R <> '') and (R <> 'x')") + QStringLiteral(" and (R <> 'x')").repeated(5000)
        + QStringLiteral(" then R := 'long'; end.");
    o = RunScript(text);
    // R grows from 'a' by 'ba' 5000 times to 10001 characters, so it is neither empty nor 'x'.
    // Every comparison in the chain is therefore true, and 'long' is reached only past the last
    // `and`.
    EXPECT_TRUE(SameValue(S("long"), o.r)) << o.message.toStdString();
    // i is 2999, the value tested by the last of the 3000 branches, so all the earlier conditions
    // have to be evaluated and passed over. The final else would give -1.
    QString ladder = QStringLiteral("var R, i: Integer; begin i := 2999; ");
    for (int i = 0; i < 3000; ++i)
        ladder += QStringLiteral("if i = %1 then R := %1 else ").arg(i);
    ladder += QStringLiteral("R := -1; end.");
    o = RunScript(ladder);
    EXPECT_TRUE(SameValue(I(2999), o.r)) << o.message.toStdString();
}

TEST(ScriptNesting, WorkerThreadCompilesAndRunsUpToTheLimit)
{
    std::vector<Outcome> below, above;
    // The outcomes are only collected on the worker and are checked after OnWorkerThread has
    // returned. `below` takes the programs that must run and `above` the ones that must be
    // refused, each of them on the small stack.
    OnWorkerThread([&] {
        for (const char *kind : Kinds) {
            below.push_back(RunScript(Nested(kind, DeepestAllowed)));
            above.push_back(RunScript(Nested(kind, 8000)));
        }
        // The most stack a level takes: arguments of calls, indices.
        below.push_back(RunScript(QStringLiteral("var R: Integer; begin R := ") + QStringLiteral("Abs(").repeated(DeepestAllowed)
                                  + QStringLiteral("1") + QStringLiteral(")").repeated(DeepestAllowed) + QStringLiteral("; end.")));
        // a[0] is 0, so every index expression yields 0 and serves as the index of the one around
        // it. The `+ 1` brings the result to 1, the value expected of all programs in `below`.
        below.push_back(RunScript(QStringLiteral("var R: Integer; a: array of Integer; begin a := [0]; R := ")
                                  + QStringLiteral("a[").repeated(DeepestAllowed - 1) + QStringLiteral("0")
                                  + QStringLiteral("]").repeated(DeepestAllowed - 1) + QStringLiteral(" + 1; end.")));
    });
    for (const Outcome &o : below) {
        EXPECT_FALSE(o.compileError || o.runtimeError) << o.message.toStdString();
        EXPECT_TRUE(SameValue(I(1), o.r));
    }
    for (const Outcome &o : above)
        EXPECT_TRUE(o.compileError) << o.message.toStdString();
}

// A function that recurses with its call `depth` levels deep in its body.
QString DeepRecursion(int depth)
{
    return QStringLiteral("var R: Integer;\n"
                          "function F(n: Integer): Integer;\n"
                          "begin\n"
                          "  Result := ")
        + QStringLiteral("1 + (").repeated(depth) + QStringLiteral("F(n + 1)") + QStringLiteral(")").repeated(depth)
        + QStringLiteral(";\nend;\nbegin\n  R := F(0);\nend.");
}

TEST(ScriptNesting, RecursionStopsBeforeTheStackEnds)
{
    // Each call adds the nesting of its body; the interpreter stops at the
    // call depth or when the thread's stack runs short, whichever is first.
    std::vector<Outcome> outcomes;
    // Depth 1 makes each call cheap, so many calls are needed; half the allowed depth makes each
    // call costly on the stack while the body still compiles. Both must end in the same message,
    // whichever of the two limits stops them.
    outcomes.push_back(RunScript(DeepRecursion(1)));
    outcomes.push_back(RunScript(DeepRecursion(DeepestAllowed / 2)));
    // The same two programs on the small stack, where the room runs out after fewer calls.
    OnWorkerThread([&] {
        outcomes.push_back(RunScript(DeepRecursion(1)));
        outcomes.push_back(RunScript(DeepRecursion(DeepestAllowed / 2)));
    });
    for (const Outcome &o : outcomes) {
        EXPECT_TRUE(o.runtimeError);
        EXPECT_TRUE(o.message.contains(QStringLiteral("vnořených volání"))) << o.message.toStdString();
        EXPECT_EQ(4, o.line);
    }
}

TEST(ScriptNesting, HostCallbackRunningTheScriptAgainIsBounded)
{
    // Every call of the host runs the script's function anew: each run has a
    // call depth of its own, the stack is the same.
    OnWorkerThread([] {
        Script script;
        // F calls Again and Again calls F through the owner, so script and host frames alternate
        // on one stack. The argument grows by one each round and nothing in the script ends the
        // cycle.
        script.AddFunction(QStringLiteral("function Again(n: Integer): Integer"), [](ScriptCall &c) {
            return c.Owner().CallFunction(QStringLiteral("F"), {ScriptValue(c.Int(0) + 1)});
        });
        script.SetText(QStringLiteral("function F(n: Integer): Integer; begin Result := Again(n); end; begin end."));
        try {
            // F is called directly, without Run(); the main block of the script is empty. A normal
            // return would mean that the cycle ended without an error, which the next line reports
            // as a failure.
            script.CallFunction(QStringLiteral("F"), {I(0)});
            ADD_FAILURE() << "no error";
        } catch (const EScriptRuntimeError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("vnořených volání"))) << e.Message().toStdString();
        }
    });
}

// ---------------------------------------------------------------- numbers out of range

TEST(ScriptRanges, CharacterCodeTooLargeIsAnError)
{
    // 4294967361 is 2^32 + 65: it used to pass as 'A'.
    for (const char *code : {"#4294967361", "#$100000041", "#65536", "#99999999999999999999999"}) {
        // The codes cover a decimal and a hexadecimal number past 32 bits, the first code above
        // $FFFF and a number that does not fit in 64 bits either. The text before the code has 26
        // characters, so column 27 is the `#` itself.
        const Outcome o = RunScript(QStringLiteral("var R: string; begin R := %1; end.").arg(QLatin1String(code)));
        EXPECT_TRUE(o.compileError) << code;
        EXPECT_TRUE(o.message.contains(QStringLiteral("Neplatný znak"))) << o.message.toStdString();
        EXPECT_EQ(27, o.column);
    }
    // The highest code still accepted. Adjacent codes join into one string; the expected bytes
    // after the A are the UTF-8 form of U+FFFF.
    EXPECT_TRUE(SameValue(S("A\xef\xbf\xbf"), RunScript(QStringLiteral("var R: string; begin R := #65#$FFFF; end.")).r));
}

TEST(ScriptRanges, FormatNumbersTooLargeAreErrors)
{
    // Two items have the indexes 0 and 1, so "%2:s" further down is the first index past the end,
    // while a wrapped index of 1 would silently pick "b".
    const ScriptArray two{S("a"), S("b")};
    // Index 2^32 + 1 and width 2^32 + 10 used to wrap around to 1 and 10.
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%4294967297:s"), two), EScriptRuntimeError);
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%4294967306s"), two), EScriptRuntimeError);
    // The precision here is 2^32 + 2, which cut to 32 bits would be an ordinary 2. The next two
    // cases bring width and precision in through the arguments, where the number arrives as a
    // 64-bit value and has to be checked before it is narrowed.
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%.4294967298d"), {I(5)}), EScriptRuntimeError);
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%*d"), {I(4294967306LL), I(1)}), EScriptRuntimeError);
    // The sum is 4290672328710, a positive number whose low 32 bits are 6. A check made after
    // narrowing would therefore see a harmless precision of 6.
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%.*f"), {I(-4294967290LL + 4294967296LL * 1000), ScriptValue(1.5)}),
                 EScriptRuntimeError);
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%2:s"), two), EScriptRuntimeError);
    // Within range they work as before; a negative width from an argument
    // is none.
    EXPECT_EQ(QStringLiteral("b a"), ScriptFormat::Format(QStringLiteral("%1:s %0:s"), two));
    // A `*` takes its width from the argument before the value, so the four arguments are read as
    // two pairs. The first width is negative and gives a plain "7"; the second is 3 and pads to "
    // 7".
    EXPECT_EQ(QStringLiteral("7|  7"), ScriptFormat::Format(QStringLiteral("%*d|%*d"), {I(-4294967295LL), I(7), I(3), I(7)}));
    // Past 18 digits a float code takes its default.
    EXPECT_EQ(QStringLiteral("0,333333333333333|0,333333333333333"),
              ScriptFormat::Format(QStringLiteral("%.40g|%.19g"), {ScriptValue(1.0 / 3), ScriptValue(1.0 / 3)}));
}

TEST(ScriptRanges, EncodeDateChecksTheWholeNumber)
{
    // 4294969296 is 2^32 + 2000.
    const Outcome o = RunScript(QStringLiteral("var R: TDateTime; begin R := EncodeDate(4294969296, 1, 1); end."));
    EXPECT_TRUE(o.runtimeError);
    // 2^32 hours would be hour 0 after narrowing, which is a valid time.
    EXPECT_THROW(ScriptDateTime::EncodeTime(4294967296LL, 0, 0, 0), EScriptRuntimeError);
    double d = 0;
    // The month is 2^32 + 1, which narrowed would be January. The Try form reports the failure by
    // its return value instead of an exception.
    EXPECT_FALSE(ScriptDateTime::TryEncodeDate(2000, 4294967297LL, 1, d));
}

// ---------------------------------------------------------------- value sizes

// Lowers the value limits for one test.
class ScriptValueSize : public ::testing::Test
{
protected:
    // Low limits let the tests reach them with a few loop passes. They are held by ScriptLimits
    // and not by a Script, so they apply to each script that runs until TearDown.
    void SetUp() override
    {
        ScriptLimits::SetMaxStringLength(1000);
        ScriptLimits::SetMaxItems(100);
    }
    void TearDown() override
    {
        // Without this the lowered limits would remain for the tests that run later in the same
        // process, such as the one that checks the default length.
        ScriptLimits::SetMaxStringLength(ScriptLimits::DefaultMaxStringLength);
        ScriptLimits::SetMaxItems(ScriptLimits::DefaultMaxItems);
    }

    // Expects a runtime error on the given line, counted from 1 over the `\n` in `program`.
    // `message` needs to be only a part of the error's text, so the callers can give just the
    // limit and its unit.
    static void ExpectTooLarge(const char *program, int line, const char *message)
    {
        const Outcome o = RunScript(QString::fromUtf8(program));
        EXPECT_TRUE(o.runtimeError) << program;
        EXPECT_EQ(line, o.line) << program;
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(message))) << o.message.toStdString();
    }
};

TEST(ScriptValueSizeDefault, FormatDoesNotBuildAHugeString)
{
    EXPECT_EQ(64 * 1024 * 1024, ScriptLimits::MaxStringLength());
    // It used to build a string of 2 GiB characters.
    const Outcome o = RunScript(QStringLiteral("var R: string; begin R := Format('%*d', [2147483647, 1]); end."));
    // The requested width is 2^31 - 1, which fits an int and so passes the range check of the
    // format numbers. Only the length limit of 64 * 1024 * 1024 = 67108864 characters can refuse
    // it.
    EXPECT_TRUE(o.runtimeError);
    EXPECT_TRUE(o.message.contains(QStringLiteral("67108864 znaků"))) << o.message.toStdString();
}

TEST_F(ScriptValueSize, StringsStopAtTheLimit)
{
    ExpectTooLarge("var R: string; i: Integer;\nbegin\n  R := 'ab';\n  for i := 1 to 20 do\n    R := R + R;\nend.", 5,
                   "Řetězec by byl delší než povolených 1000 znaků");
    // The length goes 2, 5, 11 and so on to 767 after eight passes, and the ninth would need 1535.
    // It covers a sum of three operands assigned to a variable other than R.
    ExpectTooLarge("var R, s: string; i: Integer;\nbegin\n  s := 'ab';\n  for i := 1 to 20 do\n    s := s + s + 'x';\nend.", 5,
                   "1000 znaků");
    ExpectTooLarge("var R: string;\nbegin\n  R := Format('%2000s', ['a']);\nend.", 3, "1000 znaků");
    ExpectTooLarge("var R: string;\nbegin\n  R := Format('%.2000d', [1]);\nend.", 3, "1000 znaků");
    // Each field has 600 characters and would pass alone; it is the total of 1200 that is too
    // long, so the limit has to hold for the whole result.
    ExpectTooLarge("var R: string;\nbegin\n  R := Format('%600s%600s', ['a', 'b']);\nend.", 3, "1000 znaků");
    // The format text is 600 characters long and thus allowed. Only what it expands to goes over
    // the limit, so checking the input would not be enough.
    ExpectTooLarge("var R, s: string; i: Integer;\nbegin\n  for i := 1 to 300 do s := s + 'cc';\n  R := FormatDateTime(s, 0);\nend.", 4,
                   "1000 znaků");
    // A case change may lengthen a text.
    ExpectTooLarge("var R, s: string; i: Integer;\nbegin\n  for i := 1 to 600 do s := s + 'ß';\n  R := UpperCase(s);\nend.", 4,
                   "1000 znaků");
    // Just at the limit is fine.
    const Outcome o = RunScript(QStringLiteral("var R: string; begin R := Format('%1000s', ['a']); end."));
    EXPECT_EQ(1000, o.r.ToString().size()) << o.message.toStdString();
}

TEST_F(ScriptValueSize, ArraysAndListsStopAtTheLimit)
{
    ExpectTooLarge("var R: Variant; n: Integer;\nbegin\n  n := 101;\n  R := [1..n];\nend.", 4, "100 položek");
    // The parts have 60, 26 and 20 items. None is over the limit, but the sum of 106 is, so the
    // items have to be counted across all parts of the literal.
    ExpectTooLarge("var R: Variant; n: Integer;\nbegin\n  n := 20;\n  R := [1..60, 'a'..'z', 1..n];\nend.", 4, "100 položek");
    // A constant array is built by the compiler.
    const Outcome o = RunScript(QStringLiteral("var R: Variant;\nbegin\n  R := [1..60, 'a'..'z', 1..20];\nend."));
    EXPECT_TRUE(o.compileError);
    EXPECT_EQ(3, o.line);
    EXPECT_TRUE(o.message.contains(QStringLiteral("100 položek"))) << o.message.toStdString();
    // The loop from 0 to 100 makes 101 calls; the first 100 fill the list and the last one is
    // refused.
    ExpectTooLarge("var R: Integer; L: TStringList; i: Integer;\nbegin\n  L := TStringList.Create;\n"
                   "  for i := 0 to 100 do\n    L.Add('x');\nend.",
                   5, "100 položek");
    // The text has only 101 characters, well below the string limit, but splits into more than 100
    // lines. Assigning Text therefore has to check the number of items as well.
    ExpectTooLarge("var R: Integer; L: TStringList; s: string; i: Integer;\nbegin\n  L := TStringList.Create;\n"
                   "  for i := 0 to 100 do s := s + #10;\n  L.Text := s;\nend.",
                   5, "100 položek");
    // Here the list is within its limit with 50 items, and joining them is what fails: the letters
    // alone make 50 * 26 = 1300 characters, before any line breaks. CommaText below meets the same
    // limit by its own way of joining.
    ExpectTooLarge("var R: string; L: TStringList; i: Integer;\nbegin\n  L := TStringList.Create;\n"
                   "  for i := 1 to 50 do L.Add('abcdefghijklmnopqrstuvwxyz');\n  R := L.Text;\nend.",
                   5, "1000 znaků");
    ExpectTooLarge("var R: string; L: TStringList; i: Integer;\nbegin\n  L := TStringList.Create;\n"
                   "  for i := 1 to 50 do L.Add('abcdefghijklmnopqrstuvwxyz');\n  R := L.CommaText;\nend.",
                   5, "1000 znaků");
    // Arrays in arrays nest no deeper than statements.
    ExpectTooLarge("var R: Variant; i: Integer;\nbegin\n  R := 1;\n  for i := 1 to 1000 do\n    R := [R];\nend.", 5,
                   "vnořená pole");
}

TEST_F(ScriptValueSize, ScriptTextLongerThanAStringIsRefused)
{
    // The program itself is valid and ten characters long; the 1000 blanks after it bring the text
    // to 1010. The refusal counts as a compile error with a position, like other errors in the
    // text.
    const Outcome o = RunScript(QStringLiteral("begin end.") + QString(1000, QLatin1Char(' ')));
    EXPECT_TRUE(o.compileError);
    EXPECT_EQ(1, o.line);
}

// ---------------------------------------------------------------- dates

TEST(ScriptDates, NumberThatIsNoDateRaisesEConvertError)
{
    // FormatDateTime('yyyy', 1e300) used to give "0000".
    const char *values[] = {"1e300", "-1e300", "1e308 * 10", "-(1e308 * 10)", "1e308 * 10 - 1e308 * 10", "2958466",
                            "-693594"};
    // The first four calls get the number as a float, the last three get it through the TDateTime
    // variable D. The plain "D" stands for the implicit conversion when a date is assigned to a
    // string.
    const char *calls[] = {"FormatDateTime('yyyy', %1)", "DateToStr(%1)", "TimeToStr(%1)", "DateTimeToStr(%1)",
                           "FormatDateTime('yyyy', D)", "VarToStr(D)", "D"};
    for (const char *value : values)
        for (const char *call : calls) {
            QString expression = QString::fromLatin1(call);
            // Some of the calls contain no %1, and replace() leaves those as they are, whereas
            // arg() would warn about a missing place marker.
            expression.replace(QStringLiteral("%1"), QLatin1String(value));
            // D is assigned before the `try`, so storing the number in a TDateTime must not raise
            // anything; only its later use as a date may. R receives the class name of the
            // exception, which shows that the script can catch this error by its type.
            const Outcome o = RunScript(QStringLiteral("var R: string; D: TDateTime; begin D := %1; try R := %2; except "
                                                       "on E: EConvertError do R := E.ClassName; end; end.")
                                            .arg(QLatin1String(value), expression));
            EXPECT_TRUE(SameValue(S("EConvertError"), o.r)) << expression.toStdString() << ": " << o.message.toStdString();
        }
    const Outcome o = RunScript(QStringLiteral("var R: string; y, m, d: Integer;\nbegin\n  DecodeDate(1e300, y, m, d);\nend."));
    EXPECT_TRUE(o.runtimeError);
    EXPECT_EQ(3, o.line);
    EXPECT_TRUE(RunScript(QStringLiteral("var R: string; h, n, s, z: Integer; begin DecodeTime(1e300, h, n, s, z); end.")).runtimeError);
}

TEST(ScriptDates, TheWholeRangeOfYearsStillWorks)
{
    EXPECT_EQ(QStringLiteral("01.01.0001 00:00:00"),
              ScriptFormat::FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), ScriptDateTime::MinDateTime));
    // MaxDateTime is itself no longer a date, as the list below shows. 1e-6 of a day is about 0.09
    // seconds, so this value lies in the last second of the year 9999.
    EXPECT_EQ(QStringLiteral("31.12.9999 23:59:59"),
              ScriptFormat::FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), ScriptDateTime::MaxDateTime - 1e-6));
    // The fraction of a negative number counts forward within its day: -693593.5 is noon of day
    // -693593. Subtracting the half day would land on a day before the range.
    EXPECT_EQ(QStringLiteral("01.01.0001 12:00"), ScriptFormat::FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), -693593.5));
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
                          ScriptDateTime::MaxDateTime};
    for (const double value : bad) {
        int y = 0, m = 0, d = 0;
        try {
            ScriptDateTime::DecodeDate(value, y, m, d);
            ADD_FAILURE() << value;
        } catch (const EScriptRuntimeError &e) {
            EXPECT_EQ(QStringLiteral("EConvertError"), e.ErrorClass());
        }
        EXPECT_THROW(ScriptDateTime::ToQDateTime(value), EScriptRuntimeError);
        EXPECT_THROW(ScriptValue::FromDateTime(value).ToQVariant(), EScriptRuntimeError);
    }
    // An invalid QDate held in a QVariant becomes Null, but the direct conversion has no such
    // value to give back and raises an error.
    EXPECT_TRUE(ScriptValue::FromQVariant(QVariant(QDate())).IsNull());
    EXPECT_THROW(ScriptDateTime::FromQDate(QDate()), EScriptRuntimeError);
}

TEST(ScriptDates, FloatToIntegerConversionsRefuseHugeNumbers)
{
    // 1e300 * 10 is not needed here to leave the range: 1e19 is an ordinary float but already
    // above the largest 64-bit integer, about 9.22e18. The other values add infinity and
    // not-a-number, for which comparisons with a bound behave differently.
    for (const char *value : {"1e300", "-1e300", "1e308 * 10", "1e308 * 10 - 1e308 * 10", "1e19"})
        for (const char *call : {"Round(%1)", "Trunc(%1)", "IntToStr(%1)", "Chr(%1)", "Copy('abc', %1, 1)"}) {
            const QString expression = QString::fromLatin1(call).arg(QLatin1String(value));
            const Outcome o = RunScript(QStringLiteral("var R: Variant; begin R := %1; end.").arg(expression));
            EXPECT_TRUE(o.runtimeError) << expression.toStdString();
        }
}

} // namespace
