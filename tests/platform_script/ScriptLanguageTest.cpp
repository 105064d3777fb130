// The language: each statement kind, the operators, Variant rules, string
// handling, exceptions, and errors with their positions.

#include "ScriptTestSupport.h"

#include <QThread>
#include <thread>

namespace {

// One row of the table below: a complete script and the value it must leave behind. Each program
// has to declare a variable R, because that is the only result the test looks at.
struct ProgramCase
{
    const char *name;
    const char *program;
    ScriptValue expected; // the program's variable R afterwards
};

// GoogleTest finds this overload through the argument's type and uses it when it prints a
// parameter. Without it, a failure would show the raw bytes of the struct instead of the case's
// name.
void PrintTo(const ProgramCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramTable : public ::testing::TestWithParam<ProgramCase>
{
};

// Runs once for each row of Programs, with a fresh Script each time, so variables and
// registrations from one case cannot reach the next.
TEST_P(ProgramTable, ComputesR)
{
    Script script;
    ScriptValue r;
    try {
        // The sources hold Czech letters, as in UpperCase('ž'), so they have to be decoded as
        // UTF-8 before the script sees them.
        r = RunForR(script, QString::fromUtf8(GetParam().program));
    } catch (const EScriptError &e) {
        // A script error is caught here so that the failure shows its message and position. Left
        // alone, it would be reported only as an exception thrown from the test body.
        FAIL() << e.Message().toStdString() << " at " << e.PositionText().toStdString();
    }
    // R is compared as a ScriptValue, so the expected column says how the result is typed as well
    // as what it is. The row for 7 / 2, for instance, expects the floating value 3.5, and the row
    // for 7 / 2 with div would need I(3).
    EXPECT_TRUE(SameValue(GetParam().expected, r));
}

// Several rows pack many checks into one number. BitOperators gives each operator its own decimal
// places: 8, then 15 * 100, 4 * 10000, 16 * 1000000 and 16 * 100000000, together 1616041508, so a
// wrong digit points to the operator. ChainsKeepPrecedenceAndOrder works out as 1 - 2 - 6 + 4 - 2
// = -5, with div, mod and * taken from left to right. The short-circuit rows contain 1 div 0,
// which would raise an error if the right side were evaluated. In StringList the lines end as c,
// a!, b, and IndexOf('B') finds 'b' at 2, ignoring case.
const ProgramCase Programs[] = {
    // statements
    {"Precedence", "var R: Variant; begin R := 2 + 3 * 4 - 10 div 3; end.", I(11)},
    {"IfElse", "var R: string; begin if 1 > 2 then R := 'a' else R := 'b'; end.", S("b")},
    {"NestedIfDanglingElse", "var R: Integer; begin R := 0; if True then if False then R := 1 else R := 2; end.", I(2)},
    {"CaseListAndRange",
     "var R: string; i: Integer; begin i := 7; case i of 1..5: R := 'low'; 6, 7: R := 'mid'; else R := 'high'; end; end.",
     S("mid")},
    {"CaseElse", "var R: string; begin case 'x' of 'a': R := 'A'; 'b': R := 'B' else R := 'other' end; end.",
     S("other")},
    {"ForTo", "var R, i: Integer; begin R := 0; for i := 1 to 10 do R := R + i; end.", I(55)},
    {"ForDownto", "var R: string; i: Integer; begin for i := 3 downto 1 do R := R + IntToStr(i); end.", S("321")},
    {"ForEmptyRange", "var R, i: Integer; begin R := 5; for i := 3 to 1 do R := 0; end.", I(5)},
    {"While", "var R: Integer; begin R := 1; while R < 100 do R := R * 2; end.", I(128)},
    {"RepeatRunsOnce", "var R: Integer; begin R := 10; repeat R := R + 1 until True; end.", I(11)},
    {"BreakContinue",
     "var R, i: Integer; begin R := 0; for i := 1 to 100 do begin if i mod 2 = 0 then continue; if i > 7 then break; "
     "R := R + i; end; end.",
     I(16)},
    {"VarParameters",
     "var R: string; a, b: string;\n"
     "procedure Swap(var x, y: string); var t: string; begin t := x; x := y; y := t; end;\n"
     "begin a := '1'; b := '2'; Swap(a, b); R := a + b; end.",
     S("21")},
    {"RecursionAndResult",
     "var R: Integer;\n"
     "function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1); end;\n"
     "begin R := Fact(10); end.",
     I(3628800)},
    {"FunctionNameAssignment", "var R: Integer; function F: Integer; begin F := 42; end; begin R := F; end.", I(42)},
    {"DefaultParameter",
     "var R: Integer; function F(a: Integer; b: Integer = 10): Integer; begin Result := a + b; end;\n"
     "begin R := F(1) * 100 + F(1, 2); end.",
     I(1103)},
    {"ConstParameterAndLocalConst",
     "var R: string; function F(const s: string): string; const Suffix = '!'; begin Result := s + Suffix; end;\n"
     "begin R := F('hi'); end.",
     S("hi!")},
    {"CallBeforeDeclaration",
     "var R: Integer; function A: Integer; begin Result := B + 1; end; function B: Integer; begin Result := 1; end;\n"
     "begin R := A; end.",
     I(2)},
    {"ConstsAndEnumerations",
     "type TColor = (cRed, cGreen, cBlue); const Base = 10; Typed: Double = 2; var R: Variant; c: TColor;\n"
     "begin c := cBlue; R := Base * Ord(c) + Typed; end.",
     ScriptValue(22.0)},
    {"ExitFromProcedure",
     "var R: Integer; procedure P; begin R := 1; exit; R := 2; end; begin P; end.", I(1)},
    {"ExitWithValue",
     "var R: Integer; function F(x: Integer): Integer; begin if x > 0 then Exit(x * 2); Result := -1; end;\n"
     "begin R := F(5) + F(0); end.",
     I(9)},
    {"VarInitialiser", "var R: Integer = 7; begin end.", I(7)},
    {"CaseInsensitiveNames", "VAR r: INTEGER; Function F: integer; BEGIN result := 3 END; begin R := f + F() end.",
     I(6)},
    {"Comments", "var R: Integer; { brace } (* paren *) begin // line\n R := 1 { + 10 } (* + 100 *); end.", I(1)},
    // operators
    {"DivModNegative", "var R: string; begin R := IntToStr(-7 div 2) + ' ' + IntToStr(-7 mod 3); end.", S("-3 -1")},
    {"SlashIsFloat", "var R: Variant; begin R := 7 / 2; end.", ScriptValue(3.5)},
    {"BooleanOperators", "var R: Boolean; begin R := (True and not False) xor (False or False); end.",
     ScriptValue(true)},
    {"BitOperators", "var R: Integer; begin R := (12 and 10) + (12 or 3) * 100 + (5 xor 1) * 10000 + (1 shl 4) * 1000000 "
                     "+ (256 shr 4) * 100000000; end.",
     I(1616041508)},
    {"ShortCircuit", "var R: Boolean; begin R := (1 = 2) and (1 div 0 = 0); end.", ScriptValue(false)},
    {"Comparisons",
     "var R: Boolean; begin R := (1 < 2) and (2 <= 2) and (3 > 2) and (3 >= 3) and (1 <> 2) and (1.5 > 1) and (2 = 2.0) "
     "and (EncodeDate(2021, 1, 2) > EncodeDate(2021, 1, 1)) and not (Null < 1) and not (Null > 1) and (True > False); end.",
     ScriptValue(true)},
    {"StringCompare", "var R: Boolean; begin R := ('abc' < 'abd') and ('B' < 'a') and ('x' = 'x'); end.",
     ScriptValue(true)},
    {"InCharSet", "var R: Boolean; begin R := ('b' in ['a'..'c']) and not ('z' in ['a', 'c']) and (5 in [1, 3, 5]); end.",
     ScriptValue(true)},
    {"Int64Arithmetic", "var R: Int64; begin R := 3000000000 * 3; end.", I(9000000000LL)},
    {"UnaryMinusInTerm", "var R: Integer; begin R := 2 * -3 + -(-1); end.", I(-5)},
    {"ChainsKeepPrecedenceAndOrder", "var R: Integer; begin R := 1 - 2 - 3 * 4 div 2 + 10 mod 4 * 2 - 100 div 10 div 5; end.",
     I(-5)},
    {"ChainsCompareAndShortCircuit",
     "var R: Boolean; begin R := (1 + 2 + 3 = 2 * 3 * 1) and not ((1 = 2) and (1 div 0 = 0) and True) "
     "and ((1 = 1) or (1 div 0 = 0) or False) and ('a' + 'b' + 'c' < 'abd'); end.",
     ScriptValue(true)},
    {"ElseIfLadder",
     "var R: string; i: Integer; begin for i := 1 to 4 do if i = 1 then R := R + 'a' else if i = 2 then R := R + 'b' "
     "else if i = 3 then if False then R := R + 'x' else R := R + 'c' else R := R + 'd'; end.",
     S("abcd")},
    // Variant rules
    {"NullPropagates", "var R, V: Variant; begin V := Null; R := V + 1; end.", ScriptValue::Null()},
    {"NullComparisons",
     "var R: string; V: Variant; begin V := Null; if V = Null then R := 'eq'; if V = 1 then R := R + '1'; "
     "if V <> 1 then R := R + 'ne'; if VarIsNull(V) then R := R + '!'; end.",
     S("eqne!")},
    {"EmptyVariant", "var R: Boolean; V: Variant; begin R := VarIsEmpty(V) and not VarIsNull(V); end.",
     ScriptValue(true)},
    {"VariantStringNumber", "var R, V: Variant; begin V := '5'; R := V + 1; end.", I(6)},
    {"VariantConcat", "var R, V: Variant; begin V := 'a'; R := V + 'b'; end.", S("ab")},
    {"IntegerVariableTakesVariant", "var R: Integer; V: Variant; begin V := 2.5; R := V; end.", I(2)},
    // strings
    {"StringIndexing", "var R, s: string; begin s := 'abc'; s[1] := 'X'; R := s + s[3]; end.", S("Xbcc")},
    {"CharCodes", "var R: string; begin R := #65 + 'b'#13#10 + Chr(67) + IntToStr(Ord('A')); end.", S("Ab\r\nC65")},
    {"QuotesInLiteral", "var R: string; begin R := 'It''s'; end.", S("It's")},
    {"StringBuiltins",
     "var R: string; begin R := Copy('abcdef', 2, 3) + IntToStr(Pos('cd', 'abcdef')) + IntToStr(Length('abc')) "
     "+ UpperCase('ž') + LowerCase('AB') + '[' + Trim('  x  ') + ']' + Copy('abc', 3, 10) + Copy('abc', 5, 1); end.",
     S("bcd33Žab[x]c")},
    {"AppendInLoop", "var R: string; i: Integer; begin for i := 1 to 5 do R := R + IntToStr(i); R := R + R; end.",
     S("1234512345")},
    {"IncDec", "var R: Integer; begin R := 5; Inc(R); Inc(R, 10); Dec(R, 2); Dec(R); end.", I(13)},
    {"OpenArrayHighLow",
     "var R: Integer; function Sum(a: array of Integer): Integer; var i: Integer;\n"
     "begin Result := 0; for i := Low(a) to High(a) do Result := Result + a[i]; end;\n"
     "begin R := Sum([1, 2, 3]) + Length([5, 6]); end.",
     I(8)},
    {"FloatToStrCzech", "var R: string; begin R := FloatToStr(1.5) + ' ' + FloatToStr(100) + ' ' + FloatToStr(1e20); end.",
     S("1,5 100 1E20")},
    {"DateArithmetic", "var R: string; d: TDateTime; begin d := EncodeDate(2021, 1, 31) + 1; R := FormatDateTime('d.m.yyyy', d); end.",
     S("1.2.2021")},
    // exceptions
    {"RaiseCaught",
     "var R: string; begin try raise Exception.Create('boom'); R := 'not here'; except on E: Exception do R := E.Message; "
     "end; end.",
     S("boom")},
    {"PlainExcept", "var R: Integer; begin try R := 1 div 0; except R := -1; end; end.", I(-1)},
    {"OnClassAndElse",
     "var R: string; begin try raise Exception.CreateFmt('n=%d', [3]); except on E: EOther do R := 'other'; else R := 'else'; end; end.",
     S("else")},
    {"UnmatchedHandlerPassesOn",
     "var R: string; begin try try raise Exception.Create('x'); except on E: EOther do R := 'inner'; end; except R := 'outer'; "
     "end; end.",
     S("outer")},
    {"ReRaise",
     "var R: string; begin try try raise Exception.Create('inner'); except R := 'a'; raise; end; except on E: Exception do "
     "R := R + E.Message; end; end.",
     S("ainner")},
    {"FinallyRunsOnException",
     "var R: string; begin try try raise Exception.Create('x'); finally R := 'fin'; end; except R := R + '+caught'; end; end.",
     S("fin+caught")},
    {"FinallyRunsOnExit", "var R: string; procedure P; begin try exit; finally R := 'fin'; end; R := 'after'; end; begin P; end.",
     S("fin")},
    {"HostErrorCaught",
     "var R: string; begin try StrToInt('x1'); except on E: Exception do R := E.Message; end; end.",
     S("'x1' není platné celé číslo")},
    {"ErrorClassName",
     "var R: string; begin try raise Exception.Create('m'); except on E: Exception do R := E.ClassName; end; end.",
     S("Exception")},
    // string lists
    {"StringList",
     "var R: string; L: TStringList; begin L := TStringList.Create; try L.Add('b'); L.Add('a'); L.Sort; L.Insert(0, 'c'); "
     "L[1] := L[1] + '!'; R := L.Text + IntToStr(L.Count) + IntToStr(L.IndexOf('B')) + L.Strings[0]; finally L.Free; end; end.",
     S("c\r\na!\r\nb\r\n32c")},
    {"StringListTextAndCommaText",
     "var R: string; L: TStringList; begin L := TStringList.Create; L.Text := 'x'#13#10'y z'; R := L.CommaText; end.",
     S("x,\"y z\"")},
};

// The case name becomes the last part of the test's name, so within the table it has to be unique
// and made of letters and digits only. GoogleTest rejects duplicates and names with spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Script, ProgramTable, ::testing::ValuesIn(Programs),
                         [](const auto &info) { return std::string(info.param.name); });

// One row of the error table: a script that must fail, the kind of error, and the exact place it
// must be blamed on.
struct ErrorCase
{
    const char *name;
    const char *program;
    // True when the program must be rejected before any of it runs, false when it must compile and
    // then fail while running.
    bool compileError;
    int line;
    int column;
    const char *message; // part of the message
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class ErrorTable : public ::testing::TestWithParam<ErrorCase>
{
};

// Checks the kind of error, its position and a piece of its text. The message is matched only in
// part, so its remaining wording may change without touching the table.
TEST_P(ErrorTable, ReportsPosition)
{
    const ErrorCase &c = GetParam();
    Script script;
    script.SetText(QString::fromUtf8(c.program));
    try {
        // The program is compiled as part of Run, so compile errors and runtime errors both arrive
        // in the one handler below.
        script.Run();
        FAIL() << "no error";
    } catch (const EScriptError &e) {
        // Comparing the flag with the result of the cast checks both directions: a row marked true
        // needs a compile error, and a row marked false must not get one.
        EXPECT_EQ(c.compileError, dynamic_cast<const EScriptCompileError *>(&e) != nullptr) << e.Message().toStdString();
        if (!c.compileError) {
            // Not being a compile error is not enough. The error must also be of the runtime
            // class, which rules out other kinds of script error.
            EXPECT_NE(nullptr, dynamic_cast<const EScriptRuntimeError *>(&e));
        }
        EXPECT_EQ(c.line, e.Line());
        EXPECT_EQ(c.column, e.Column());
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
    }
}

const ErrorCase Errors[] = {
    {"MissingExpression", "begin\n  x := ;\nend.", true, 2, 3, "Neznámý identifikátor 'x'"},
    {"SyntaxExpected", "var i: Integer;\nbegin\n  i := 1 +;\nend.", true, 3, 11, "Očekáván výraz"},
    {"MissingSemicolon", "var i: Integer;\nbegin\n  i := 1\n  i := 2;\nend.", true, 4, 3, "';'"},
    {"UnknownType", "var i: TNoSuch;\nbegin end.", true, 1, 8, "TNoSuch"},
    {"UnknownRoutine", "begin\n  NoSuch(1);\nend.", true, 2, 3, "NoSuch"},
    {"WrongArgumentCount", "begin\n  IntToStr(1, 2);\nend.", true, 2, 3, "IntToStr"},
    {"UnterminatedString", "begin\n  ShowMessage('abc);\nend.", true, 2, 15, "řetězec"},
    {"BreakOutsideLoop", "begin\n  break;\nend.", true, 2, 3, "cyklu"},
    {"MissingFinalDot", "begin end", true, 1, 10, "'.'"},
    {"DivisionByZero", "var a, b: Integer;\nbegin\n  b := 0;\n  a := 10 div b;\nend.", false, 4, 11, "Dělení nulou"},
    {"ErrorInAChain", "var a, b: Integer;\nbegin\n  b := 0;\n  a := 1 + 2 + 10 div b + 3;\nend.", false, 4, 19,
     "Dělení nulou"},
    {"ErrorInALongChain", "var a: Integer; s: string;\nbegin\n  s := 'x';\n  a := 1 + 2 + 3 - s;\nend.", false, 4, 18,
     "nelze převést"},
    {"StringIndexOutOfRange", "var s: string;\nbegin\n  s := 'ab';\n  s := s[3];\nend.", false, 4, 9, "mimo rozsah"},
    {"NullToInteger", "var i: Integer;\nbegin\n  i := Null;\nend.", false, 3, 3, "(Null)"},
    {"RaisedByScript", "begin\n  if True then\n    raise Exception.Create('vlastní chyba');\nend.", false, 3, 5,
     "vlastní chyba"},
    {"HostErrorPosition", "var i: Integer;\nbegin\n  i := 1 +\n    StrToInt('abc');\nend.", false, 4, 5, "'abc'"},
    {"ErrorInsideRoutine", "procedure P;\nbegin\n  P2;\nend;\nprocedure P2;\nbegin\n  raise Exception.Create('x');\nend;\nbegin\n  P;\nend.",
     false, 7, 3, "x"},
    {"NilObject", "var L: TStringList;\nbegin\n  L.Free;\n  L.Add('x');\nend.", false, 4, 5, "nil"},
    {"AssignToLocalConst", "procedure P;\nconst C = 1;\nbegin\n  C := 2;\nend;\nbegin end.", true, 4, 3, "přiřadit"},
    {"ReadOnlyProperty", "var L: TStringList;\nbegin\n  L := TStringList.Create;\n  L.Count := 1;\nend.", false, 4, 5,
     "jen pro čtení"},
    {"EndlessRecursion", "procedure P;\nbegin\n  P;\nend;\nbegin\n  P;\nend.", false, 3, 3, "vnořených volání"},
    {"InitialiserOfWrongType", "var i: Integer = 'abc';\nbegin end.", true, 1, 18, "nelze převést"},
    {"ConstantOfWrongType", "const C: TDateTime = 'x';\nbegin end.", true, 1, 22, "nelze převést"},
};

// The names follow the same rules as in ProgramTable. The suite class is part of the full test
// name, so a name may occur in both tables.
INSTANTIATE_TEST_SUITE_P(Script, ErrorTable, ::testing::ValuesIn(Errors),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ScriptRun, StepLimitStopsEndlessLoopAndScriptCannotCatchIt)
{
    Script script;
    // The loop below has no exit of its own, so this limit is what ends the run.
    script.SetMaxSteps(10000);
    // The bare except would catch any ordinary script error, and the run would then end normally
    // and reach the FAIL below. The abort has to pass through it to the host.
    script.SetText(QStringLiteral("begin\n  try\n    while True do ;\n  except\n  end;\nend."));
    try {
        script.Run();
        FAIL() << "no abort";
    } catch (const EScriptAborted &e) {
        EXPECT_EQ(3, e.Line());
    }
}

TEST(ScriptRun, TerminateFromAnotherThreadStopsTheRun)
{
    Script script;
    // The condition is never true, so the run can end only through Terminate.
    script.SetText(QStringLiteral("var i: Integer; begin repeat i := i + 1 until False; end."));
    std::thread stopper([&script] {
        // The pause gives Run time to start, so that the request reaches a script that is already
        // looping.
        QThread::msleep(50);
        script.Terminate();
    });
    // Run blocks this thread until the other one stops it. An ASSERT here would return from the
    // test on failure and destroy a thread that has not been joined, which ends the process, so
    // the check must let the code go on to the join.
    EXPECT_THROW(script.Run(), EScriptAborted);
    // The thread uses the script through a reference, so it must have finished before the script
    // goes out of scope.
    stopper.join();
}

// An expression evaluated again follows what changed in between: a new
// program, a registration replaced or added, a function of another body.
TEST(ScriptRun, EvaluatedExpressionFollowsANewProgramAndNewRegistrations)
{
    Script script;
    script.AddConst(QStringLiteral("Limit"), QStringLiteral("Integer"), I(10));
    EXPECT_TRUE(SameValue(I(11), script.Evaluate(QStringLiteral("Limit + 1"))));
    // Registering the name again replaces the constant. The expression text stays exactly the
    // same, so the result must change from 11 to 21 even if a compiled form of the expression was
    // kept from the first call.
    script.AddConst(QStringLiteral("Limit"), QStringLiteral("Integer"), I(20));
    EXPECT_TRUE(SameValue(I(21), script.Evaluate(QStringLiteral("Limit + 1"))));
    // Unlike the constant, this name is new to the script at this point, although an expression
    // has been evaluated already. It must be found at once.
    script.AddFunction(QStringLiteral("function Pocet: Integer"), [](ScriptCall &) { return I(3); });
    EXPECT_TRUE(SameValue(I(4), script.Evaluate(QStringLiteral("Pocet + 1"))));
    // The declaration is identical and only the body differs, so a comparison of signatures alone
    // would not notice the change. The result has to move from 4 to 9.
    script.AddFunction(QStringLiteral("function Pocet: Integer"), [](ScriptCall &) { return I(8); });
    EXPECT_TRUE(SameValue(I(9), script.Evaluate(QStringLiteral("Pocet + 1"))));

    // The program's own variable hides the registered constant of the same name, which makes the
    // sum 100 + 1.
    script.SetText(QStringLiteral("var Limit: Integer; begin Limit := 100; end."));
    script.Run();
    EXPECT_TRUE(SameValue(I(101), script.Evaluate(QStringLiteral("Limit + 1"))));
    // This program does not mention Limit, so the name must lead back to the registered constant,
    // whose latest value is 20.
    script.SetText(QStringLiteral("var Y: Integer; begin Y := 1; end."));
    script.Run();
    EXPECT_TRUE(SameValue(I(21), script.Evaluate(QStringLiteral("Limit + 1"))))
        << "the registered constant again once the program no longer declares the name";
    // Without the spaces this is a different text from the one evaluated above, so it checks the
    // same answer without relying on anything kept for the earlier spelling.
    EXPECT_TRUE(SameValue(I(21), script.Evaluate(QStringLiteral("Limit+1")))) << "uncached";
}

TEST(ScriptRun, EvaluateUsesTheLastProgramsVariables)
{
    Script script;
    script.SetText(QStringLiteral("var X: Integer; function Twice(a: Integer): Integer; begin Result := 2 * a; end; "
                                  "begin X := 21; end."));
    script.Run();
    // Both the variable and the function of the program stay usable after Run has returned: X is
    // still 21, and Twice makes it 42.
    EXPECT_TRUE(SameValue(I(42), script.Evaluate(QStringLiteral("Twice(X)"))));
    // X is declared as Integer but is given the text "5". The product must be the integer 15, so
    // the text counts as a number.
    script.SetVariable(QStringLiteral("X"), ScriptValue(QStringLiteral("5")));
    EXPECT_TRUE(SameValue(I(15), script.Evaluate(QStringLiteral("X * 3"))));
    // Built-in functions work in an expression as well, next to the names of the program.
    EXPECT_TRUE(SameValue(I(7), script.Evaluate(QStringLiteral("Length('abc') + 4"))));
    try {
        script.Evaluate(QStringLiteral("X +"));
        FAIL() << "no error";
    } catch (const EScriptCompileError &e) {
        EXPECT_EQ(1, e.Line());
        // The text "X +" is three characters long, so column 4 lies just past its end, where the
        // second operand was expected.
        EXPECT_EQ(4, e.Column());
    }
}

TEST(ScriptRun, ConditionFunctionIsCalledByName)
{
    // The update-script runner wraps a condition into a function like this.
    Script script;
    script.AddVariable(QStringLiteral("DBVersion"), QStringLiteral("string"), ScriptValue(QStringLiteral("4.4")));
    // The comparison is between strings, and its result is returned as a Variant, which the checks
    // below expect to hold a Boolean.
    script.SetText(QStringLiteral("function __f__: Variant; begin Result := DBVersion = '4.4' end; begin end."));
    // The program is compiled but never run. That is enough for its functions to be called by
    // name.
    script.Compile();
    // The function is declared in lower case and called in upper case, so the lookup has to ignore
    // case.
    EXPECT_TRUE(SameValue(ScriptValue(true), script.CallFunction(QStringLiteral("__F__"))));
    // The variable is read when the function is called and not when it was compiled, so the second
    // call must see "4.3" and return False with no new compilation.
    script.SetVariable(QStringLiteral("DBVersion"), ScriptValue(QStringLiteral("4.3")));
    EXPECT_TRUE(SameValue(ScriptValue(false), script.CallFunction(QStringLiteral("__f__"))));
}

TEST(ScriptRun, RegisteredVariableChangedByScriptIsSeenByHost)
{
    Script script;
    // The program does not declare Counter itself, so the script reads and writes the registered
    // variable directly: 1 + 41 = 42.
    script.AddVariable(QStringLiteral("Counter"), QStringLiteral("Integer"), I(1));
    script.SetText(QStringLiteral("begin Counter := Counter + 41; end."));
    script.Run();
    // The host reads the value under a name in different case from the one it registered.
    EXPECT_TRUE(SameValue(I(42), script.Variable(QStringLiteral("counter"))));
}

TEST(ScriptRun, AppendDoesNotChangeACopyOfTheString)
{
    Script script;
    // After t := s both variables hold the same text. Should the append extend the string in
    // place, t would change with it and R would become "abab". The expected "aab" is an unchanged
    // 'a' followed by 'ab'.
    const ScriptValue r = RunForR(script, QStringLiteral("var R, s, t: string; begin s := 'a'; t := s; s := s + 'b'; R := t + s; end."));
    EXPECT_TRUE(SameValue(S("aab"), r));
}

} // namespace
