// The date and string functions that the extension modules give scripts.

#include "dbadmin/script/fs_dateutilsrtti.h"
#include "dbadmin/script/fs_strutilrtti.h"

#include "platform/script/Script.h"

#include <gtest/gtest.h>

namespace {

// Every script of a test gets both modules, as in the program.
class ScriptFunctions : public ::testing::Test
{
protected:
    // Both registrations are static calls without a script argument, so they are state shared by
    // the whole process. Each test must find the modules in place here and has them taken out
    // again in TearDown.
    void SetUp() override
    {
        TfsDateUtilsFunctions::Register();
        TfsStrUtilFunctions::Register();
    }
    void TearDown() override
    {
        // Some tests have already unregistered a module by the time they get here, so Unregister
        // must bear being called twice in a row.
        TfsDateUtilsFunctions::Unregister();
        TfsStrUtilFunctions::Unregister();
    }

    // Evaluates one expression in a fresh script.
    static ScriptValue Eval(const char *expression)
    {
        // The script lives for one expression, so no variable or error state reaches the next
        // case. The text is read as UTF-8 because some expressions hold Czech letters.
        Script script;
        return script.Evaluate(QString::fromUtf8(expression));
    }
    // Each expression's value as text.
    static void ExpectTexts(std::initializer_list<std::pair<const char *, const char *>> cases)
    {
        // The expression is added to the failure text, since the cases of a table share this one
        // check and the line number would not tell them apart.
        for (const auto &c : cases)
            EXPECT_EQ(QString::fromUtf8(c.second), Eval(c.first).ToString()) << c.first;
    }
};

TEST_F(ScriptFunctions, DateFunctions)
{
    // Month and year steps keep the day where it exists and otherwise fall back to the last day of
    // the month: 31 January plus one month gives 28 February in 2021 and 29 February in 2020. A
    // step may cross the year, as 15 November 2021 plus three months is 15 February 2022, and the
    // time of day survives. IncMonth takes -1 although its declared parameter is a Word.
    ExpectTexts({
        {"FormatDateTime('d.m.yyyy hh:nn', DateOf(EncodeDate(2021, 5, 5) + EncodeTime(14, 30, 0, 0)))", "5.5.2021 00:00"},
        {"FormatDateTime('hh:nn', TimeOf(EncodeDate(2021, 5, 5) + EncodeTime(14, 30, 0, 0)))", "14:30"},
        {"FormatDateTime('d.m.yyyy', IncDay(EncodeDate(2021, 12, 31), 1))", "1.1.2022"},
        {"FormatDateTime('d.m.yyyy', IncDay(EncodeDate(2021, 1, 1), -1))", "31.12.2020"},
        {"FormatDateTime('d.m.yyyy', IncMonth(EncodeDate(2021, 1, 31), 1))", "28.2.2021"},
        {"FormatDateTime('d.m.yyyy', IncMonth(EncodeDate(2020, 1, 31), 1))", "29.2.2020"},
        {"FormatDateTime('d.m.yyyy hh:nn', IncMonth(EncodeDate(2021, 11, 15) + EncodeTime(8, 5, 0, 0), 3))", "15.2.2022 08:05"},
        {"FormatDateTime('d.m.yyyy', IncMonth(EncodeDate(2021, 3, 31), -1))", "28.2.2021"},
        {"FormatDateTime('d.m.yyyy', IncYear(EncodeDate(2020, 2, 29), 1))", "28.2.2021"},
        {"FormatDateTime('d.m.yyyy', IncYear(EncodeDate(2020, 2, 29), 4))", "29.2.2024"},
        {"FormatDateTime('d.m.yyyy hh:nn', RecodeDay(EncodeDate(2021, 2, 10) + EncodeTime(9, 15, 0, 0), 28))", "28.2.2021 09:15"},
        {"VarFormatDateTime('dd.mm.yyyy', EncodeDate(2021, 5, 5))", "05.05.2021"},
        {"VarFormatDateTime('dd.mm.yyyy', Null)", ""},
        {"VarFormatDateTime('yyyy', VarFromDateTime(EncodeDate(1999, 1, 2)))", "1999"},
    });
    // The type is checked apart from the text, because a plain number and a date can hold the same
    // value. Here the integer 1 goes in and a DateTime has to come out.
    EXPECT_EQ(ScriptValueType::DateTime, Eval("VarFromDateTime(1)").Type());
    EXPECT_EQ(ScriptValueType::DateTime, Eval("IncDay(Date, 1)").Type());
}

TEST_F(ScriptFunctions, RecodeDayOfAMissingDayRaisesTheConversionError)
{
    Script script;
    script.SetText(QStringLiteral("var R: string;\nbegin\n  try\n    RecodeDay(EncodeDate(2021, 2, 10), 30);\n"
                                  "  except\n    on E: EConvertError do R := 'convert';\n  end;\n"
                                  "  RecodeDay(EncodeDate(2021, 2, 10), 30);\nend."));
    try {
        script.Run();
        // Without this a run that raised nothing would pass, because the check of R below would
        // still hold.
        FAIL() << "no error";
    } catch (const EScriptRuntimeError &e) {
        EXPECT_EQ(8, e.Line());
        EXPECT_EQ(QStringLiteral("EConvertError"), e.ErrorClass());
    }
    // The variable can still be read after the failed run, which shows that the script's handler
    // ran first.
    EXPECT_EQ(QStringLiteral("convert"), script.Variable(QStringLiteral("R")).ToString());
}

TEST_F(ScriptFunctions, StringFunctions)
{
    // ReplaceStr goes on behind each match, so 'aaa' has one 'aa' to replace and keeps its last
    // 'a'. ExtractWord counts words from 1 and takes a run of delimiters as one: 'a,,b;c' has the
    // words a, b and c, and word 4 is empty. A text made of delimiters alone comes back whole as
    // word 1. The entry 'xy' does not stop the single characters beside it from splitting.
    ExpectTexts({
        {"ReplaceStr('aaa', 'aa', 'b')", "ba"},
        {"ReplaceStr('Abc abc', 'abc', 'x')", "Abc x"},
        {"ReplaceStr('abc', '', 'x')", "abc"},
        {"ExtractWord(2, 'a,,b;c', [',', ';'])", "b"},
        {"ExtractWord(1, ',,a', [','])", "a"},
        {"ExtractWord(3, 'a,,b;c', [',', ';'])", "c"},
        {"ExtractWord(4, 'a,,b;c', [',', ';'])", ""},
        {"ExtractWord(1, ',,', [','])", ",,"},
        {"ExtractWord(2, ',,', [','])", ""},
        {"ExtractWord(1, '', [','])", ""},
        {"ExtractWord(2, 'a b,c', [' ', ',', 'xy'])", "b"},
        {"ExtractWord(2, 'a b', ['xy'])", ""},
        {"ExtractWord(1, 'žluť kůň', [' '])", "žluť"},
    });
    // The comparison is by case and by whole string, and an empty array does not contain even the
    // empty string.
    EXPECT_FALSE(Eval("StringInArray('abc', ['Abc', 'xyz'])").ToBool());
    EXPECT_TRUE(Eval("StringInArray('abc', ['Abc', 'abc'])").ToBool());
    EXPECT_FALSE(Eval("StringInArray('ab', ['abc'])").ToBool());
    EXPECT_FALSE(Eval("StringInArray('', [])").ToBool());
}

// A replacement whose result would pass the interpreter's string limit is
// refused before the string is built (ten thousand characters, each made
// into ten thousand: a hundred million).
TEST_F(ScriptFunctions, ReplaceStrStaysWithinTheStringLimit)
{
    Script script;
    // The test counts on a limit between the 10,000 characters that the loop builds and the
    // 100,000,000 that the call would give. With a limit below the first number the loop itself
    // would raise the error.
    script.SetText(QStringLiteral("var S, T: string; I: Integer;\nbegin\n  S := '';\n"
                                  "  for I := 1 to 10000 do S := S + 'a';\n  T := S;\n"
                                  "  S := ReplaceStr(S, 'a', T);\nend."));
    EXPECT_THROW(script.Run(), EScriptRuntimeError);
}

TEST_F(ScriptFunctions, RegisteredWithTheirTextsCategoriesAndOwners)
{
    Script script;
    // ASSERT stops the test on a null pointer, which the following lines would otherwise
    // dereference.
    const ScriptFunction *incMonth = script.FindFunction(QStringLiteral("IncMonth"));
    ASSERT_NE(nullptr, incMonth);
    EXPECT_EQ(QStringLiteral("function IncMonth(const AValue: TDateTime; const ANumberOfMonths: Word): TDateTime"),
              incMonth->declaration);
    EXPECT_EQ(QStringLiteral("Datum a čas"), incMonth->category);
    EXPECT_TRUE(incMonth->description.isEmpty());
    EXPECT_EQ(QStringLiteral("TfsDateUtilsFunctions"), incMonth->owner);
    // Asked for in lower case on purpose: the lookup must not depend on the case of the name.
    const ScriptFunction *inArray = script.FindFunction(QStringLiteral("stringinarray"));
    ASSERT_NE(nullptr, inArray);
    EXPECT_EQ(QStringLiteral("StrUtil"), inArray->category);
    // The two spaces before "v poli" belong to the registered text, so the comparison fails if
    // either side is tidied alone.
    EXPECT_EQ(QStringLiteral("Zjišťuje, zda je zadaný řetězec obsažen  v poli řetězců"), inArray->description);
    EXPECT_EQ(QStringLiteral("TfsStrUtilFunctions"), inArray->owner);
    EXPECT_EQ(QStringLiteral("Extrahuje slovo z řetězce"), script.FindFunction(QStringLiteral("ExtractWord"))->description);
    EXPECT_TRUE(script.Owner().isEmpty());
}

TEST_F(ScriptFunctions, ReplaceStrKeepsAnEarlierRegistration)
{
    // A parent that already has ReplaceStr (as the report functions do)
    // keeps it for its child scripts.
    TfsStrUtilFunctions::Unregister();
    // The order matters: the parent gets its own ReplaceStr while the module is out, and the
    // module is registered again before the child is made.
    Script parent;
    parent.AddFunction(QStringLiteral("function ReplaceStr(const S, Srch, Replace: string): string"),
                       [](ScriptCall &) { return ScriptValue(QStringLiteral("earlier")); }, QStringLiteral("TARU"));
    TfsStrUtilFunctions::Register();
    Script child(&parent);
    // The category tells whose entry was found, and the call on the next line shows that its body
    // is the earlier one too.
    EXPECT_EQ(QStringLiteral("TARU"), child.FindFunction(QStringLiteral("ReplaceStr"))->category);
    EXPECT_EQ(QStringLiteral("earlier"), child.Evaluate(QStringLiteral("ReplaceStr('a', 'a', 'b')")).ToString());
    EXPECT_NE(nullptr, child.FindFunction(QStringLiteral("ExtractWord")));
}

TEST_F(ScriptFunctions, ModulesAreGoneAfterUnregister)
{
    // TearDown repeats both calls after this test.
    TfsDateUtilsFunctions::Unregister();
    TfsStrUtilFunctions::Unregister();
    Script script;
    EXPECT_FALSE(script.HasFunction(QStringLiteral("IncMonth")));
    EXPECT_FALSE(script.HasFunction(QStringLiteral("ExtractWord")));
}

} // namespace
