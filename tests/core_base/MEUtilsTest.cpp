/*
 * Checks small helpers for text, variants and dates, the card numbers handled by the Osv
 * functions, and the message boxes. Card texts are parsed into a TOsvNumber, which can be turned
 * into an ordinal and back or stepped to the next number. Message boxes go through a replaceable
 * IMEQuestions object, which the tests swap for a recorder and have to reset to null afterwards.
 */
#include "core/base/Exception.h"
#include "core/base/MEUtils.h"
#include "core_base/TestPrinters.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(MEUtilsTest, CustomerTexts)
{
    EXPECT_EQ(FormatCustomerStr("T", 12, 5), QStringLiteral("12/005"));
    EXPECT_EQ(FormatCustomerStr("", 5, 7), QStringLiteral("5-007"));
    EXPECT_THROW(FormatCustomerStr("s", 1, 1), Exception);
    EXPECT_EQ(CustomerToStr(TCustomer::Create("S", 1, 4, 1234)), QStringLiteral("1-1234"));
}

// Items are numbered from 1, and adjacent separators enclose an empty item. A number out of range
// also gives an empty text, so GetSplitCount is needed to tell the two apart.
TEST(MEUtilsTest, Split)
{
    const QList<QChar> dash{'-'};
    EXPECT_EQ(GetSplitCount("a--b", dash), 3);
    EXPECT_EQ(GetSplitItem(1, "a--b", dash), QStringLiteral("a"));
    EXPECT_EQ(GetSplitItem(2, "a--b", dash), QString());
    EXPECT_EQ(GetSplitItem(3, "a--b", dash), QStringLiteral("b"));
    EXPECT_EQ(GetSplitItem(4, "a--b", dash), QString());
    EXPECT_EQ(GetSplitItem(0, "a--b", dash), QString());
    EXPECT_EQ(GetSplitCount("", dash), 0);
    EXPECT_EQ(GetSplitItem(1, "", dash), QString());
    // One separator makes two empty items, while an empty text has none.
    EXPECT_EQ(GetSplitCount("-", dash), 2);
    EXPECT_EQ(GetSplitItem(3, "1 2;3", {' ', ';'}), QStringLiteral("3"));
}

TEST(MEUtilsTest, DigitsOnly)
{
    EXPECT_FALSE(IsDigitsOnly(""));
    EXPECT_TRUE(IsDigitsOnly("0123456789"));
    EXPECT_FALSE(IsDigitsOnly("12a"));
    EXPECT_FALSE(IsDigitsOnly("1a"));  // the last character is tested too
    EXPECT_FALSE(IsDigitsOnly("a"));
    EXPECT_FALSE(IsDigitsOnly("1 2"));
    // The check accepts Unicode number characters, so true does not mean that the text holds just
    // 0 to 9.
    EXPECT_TRUE(IsDigitsOnly(QStringLiteral("١٢½Ⅻ"))); // Arabic-Indic digits, a fraction, a Roman numeral
}

// The second argument decides whether the rest of the text is put in lower case.
TEST(MEUtilsTest, UpperFirstChar)
{
    EXPECT_EQ(UpperFirstChar(QStringLiteral("žLUTÝ"), true), QStringLiteral("Žlutý"));
    EXPECT_EQ(UpperFirstChar(QStringLiteral("žLUTÝ"), false), QStringLiteral("ŽLUTÝ"));
    EXPECT_EQ(UpperFirstChar(QStringLiteral("č"), true), QStringLiteral("Č"));
    EXPECT_EQ(UpperFirstChar(QString(), true), QString());
}

TEST(MEUtilsTest, DateFileName)
{
    EXPECT_EQ(DateFileName(".7z", QDate(2024, 3, 7)), QStringLiteral("2024-03-07.7z"));
    // Dots are taken out of the extension and one is put before it, so "tar.gz" becomes ".targz".
    EXPECT_EQ(DateFileName("tar.gz", QDate(2024, 12, 31)), QStringLiteral("2024-12-31.targz"));
    EXPECT_TRUE(DateFileName(".zip").startsWith(QDate::currentDate().toString("yyyy-MM-dd")));
}

TEST(MEUtilsTest, Variants)
{
    EXPECT_EQ(VarBoolToInt(true), QVariant(1));
    EXPECT_EQ(VarBoolToInt(false), QVariant(0));
    // A value that is not a boolean passes through unchanged, and an invalid variant stays
    // invalid.
    EXPECT_EQ(VarBoolToInt("x"), QVariant("x"));
    EXPECT_FALSE(VarBoolToInt(QVariant()).isValid());
    EXPECT_EQ(VarIntToBool(5), QVariant(true));
    EXPECT_EQ(VarIntToBool("0"), QVariant(false));
    EXPECT_EQ(VarIntToBool(true), QVariant(true));
    EXPECT_FALSE(VarIntToBool(QVariant()).isValid());
    EXPECT_THROW(VarIntToBool("abc"), Exception);
    EXPECT_FALSE(StrToVarNull("   ").isValid());
    EXPECT_FALSE(StrToVarNull("").isValid());
    // Blank text becomes an invalid variant, but other text keeps its outer blanks.
    EXPECT_EQ(StrToVarNull("  a b "), QVariant("  a b "));
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_FALSE(IntToBool(0));
    EXPECT_TRUE(IntToBool(-3));
}

TEST(MEUtilsTest, VariantArrays)
{
    // An invalid variant is turned into a list by the first value added.
    QVariant v;
    VarArrayAddValue(v, 1);
    EXPECT_EQ(v.toList().size(), 1);
    VarArrayAddValue(v, "a");
    EXPECT_EQ(v, QVariant(QVariantList{1, "a"}));
    VarArrayAddStrings(v, {"b", "c"});
    VarArrayAddValues(v, {2.5, QVariant()});
    // Two single values, two strings and two further values make six; the invalid variant counts
    // as an element.
    EXPECT_EQ(v.toList().size(), 6);
    EXPECT_EQ(v.toList().at(3), QVariant("c"));
    // A variant holding a plain value is refused, not wrapped into a list.
    QVariant notArray = 5;
    EXPECT_THROW(VarArrayAddValue(notArray, 1), Exception);
}

QString OsvError(const std::function<void()> &AAction)
{
    return testsupport::ErrorOf(AAction);
}

// Blanks are dropped and the letter is put in upper case; the two-character prefix b1 is stored as
// D. Apart from that prefix, one letter and exactly six digits are required.
TEST(OsvNumberTest, TextForms)
{
    const struct
    {
        const char *In, *Stored;
    } cases[] = {{"A012345", "A012345"}, {"b1 123456", "D123456"}, {" z 999 999", "Z999999"}, {"a000001", "A000001"}};
    for (const auto &c : cases)
        EXPECT_EQ(OsvToStr(StrToOsv(c.In)), QString::fromLatin1(c.Stored)) << c.In;
    for (const char *bad : {"A12345", "A1234567", ",123456", "1123456", "AB12345", ""})
        EXPECT_FALSE(IsOsvStrValid(bad)) << bad;
    EXPECT_EQ(OsvError([] { StrToOsv("A12345"); }), QStringLiteral("Číslo kartičky \"A12345\" je neplatné"));
}

// The ordinal is the letter's place, counted from A as 0, times 1000000 plus the number, so
// B000000 follows A999999 directly.
TEST(OsvNumberTest, OrderAndNext)
{
    TOsvNumber n = StrToOsv("B000000");
    EXPECT_EQ(OsvToOrder(StrToOsv("A000000")), 0);
    EXPECT_EQ(OsvToOrder(StrToOsv("A999999")), 999999);
    EXPECT_EQ(OsvToOrder(n), 1000000);
    EXPECT_EQ(OsvLetter(n), QLatin1Char('B'));
    EXPECT_EQ(OsvNumber(StrToOsv("C000123")), 123);

    TOsvNumber next;
    OsvNext(StrToOsv("A999999"), next);
    EXPECT_EQ(OsvToStr(next), QStringLiteral("B000000"));
    OsvNext(StrToOsv("C000009"), next);
    EXPECT_EQ(OsvToStr(next), QStringLiteral("C000010"));

    // The character after Z is "[", which is no valid letter, so the step fails and the target
    // keeps its old value.
    TOsvNumber kept = StrToOsv("K000001");
    EXPECT_EQ(OsvError([&] { OsvNext(StrToOsv("Z999999"), kept); }),
              QStringLiteral("Nesprávné první část čísla kartičky \"[\""));
    EXPECT_EQ(OsvToStr(kept), QStringLiteral("K000001"));

    // An empty number has the ordinal -1, and its successor is empty too, which overwrites the old
    // value of the target.
    TOsvNumber empty, dest = StrToOsv("A000001");
    EXPECT_TRUE(OsvIsEmpty(empty));
    EXPECT_EQ(OsvToOrder(empty), -1);
    OsvNext(empty, dest);
    EXPECT_TRUE(OsvIsEmpty(dest));
    TOsvNumber blanks;
    blanks.Chars.fill(' ');
    EXPECT_TRUE(OsvIsEmpty(blanks));
}

// Every setter checks its value before it writes, so after four failed calls the number is still
// C000005.
TEST(OsvNumberTest, PartsAreCheckedBeforeStoring)
{
    TOsvNumber n = StrToOsv("C000005");
    EXPECT_EQ(OsvError([&] { SetOsvLetter(n, 'a'); }), QStringLiteral("Nesprávné první část čísla kartičky \"a\""));
    EXPECT_EQ(OsvError([&] { SetOsvNumber(n, 1000000); }),
              QStringLiteral("Nesprávné druhá část čísla kartičky \"1000000\""));
    EXPECT_EQ(OsvError([&] { OsvFromOrder(n, -1); }), QStringLiteral("Nesprávné pořadí kartičky -1"));
    EXPECT_EQ(OsvError([&] { OsvFromOrder(n, 91000000); }), QStringLiteral("Nesprávné pořadí kartičky 91000000"));
    EXPECT_EQ(OsvToStr(n), QStringLiteral("C000005"));
    SetOsvNumber(n, 42);
    EXPECT_EQ(OsvToStr(n), QStringLiteral("C000042"));
    // Sets both parts at once: 3000007 is 3 times 1000000 plus 7, which gives D000007.
    OsvFromOrder(n, 3000007);
    EXPECT_EQ(OsvToStr(n), QStringLiteral("D000007"));
    EXPECT_EQ(FormatOsvStr('E', 12), QStringLiteral("E000012"));
}

// Records each question and returns a preset answer, so no real box is shown.
class TRecordingQuestions : public IMEQuestions
{
public:
    QList<TMEQuestion> Asked;
    int Answer = MEMsgResult::idOK;
    int Ask(const TMEQuestion &AQuestion) override
    {
        Asked << AQuestion;
        return Answer;
    }
};

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setApplicationName(QStringLiteral("Wendlor"));
        SetMEQuestions(&Stub);
    }
    // Stub is a member of the fixture, so the global pointer to it has to be cleared before the
    // fixture is destroyed.
    void TearDown() override { SetMEQuestions(nullptr); }
    TRecordingQuestions Stub;
};

TEST_F(MessageBoxTest, BoxesCarryTitleIconAndText)
{
    // The second argument contains a percent sign, which must reach the text unchanged.
    ShowInfoFmt("Uloženo %1 záznamů do %2", 5, QStringLiteral("50%"));
    ShowError("Chyba");
    ShowWarningFmt("Pozor");
    ASSERT_EQ(Stub.Asked.size(), 3);
    EXPECT_EQ(Stub.Asked[0].Text, QStringLiteral("Uloženo 5 záznamů do 50%"));
    // The program's title, whatever the application's name.
    EXPECT_EQ(Stub.Asked[0].Caption, QStringLiteral("Taru"));
    EXPECT_EQ(Stub.Asked[0].Flags, MEMsgFlags::mbOK | MEMsgFlags::mbIconInformation);
    EXPECT_EQ(Stub.Asked[1].Flags, MEMsgFlags::mbOK | MEMsgFlags::mbIconError);
    EXPECT_EQ(Stub.Asked[2].Flags, MEMsgFlags::mbOK | MEMsgFlags::mbIconWarning);
}

TEST_F(MessageBoxTest, YesNoIsTrueOnlyForYes)
{
    Stub.Answer = MEMsgResult::idYes;
    EXPECT_TRUE(AskYesNoFmt("Opravdu smazat %1?", MEMsgFlags::mbDefButton2, QStringLiteral("Novák")));
    EXPECT_EQ(Stub.Asked.last().Text, QStringLiteral("Opravdu smazat Novák?"));
    // The caller's default button is added to the flags for the buttons and the icon.
    EXPECT_EQ(Stub.Asked.last().Flags,
              MEMsgFlags::mbYesNo | MEMsgFlags::mbIconQuestion | MEMsgFlags::mbDefButton2);
    Stub.Answer = MEMsgResult::idNo;
    EXPECT_FALSE(AskYesNo("Opravdu?"));
    // Cancel counts as no, so a caller cannot tell the two apart.
    Stub.Answer = MEMsgResult::idCancel;
    EXPECT_FALSE(AskYesNo("Opravdu?"));
}

TEST_F(MessageBoxTest, HelpBoxUsesTheCallersCaption)
{
    Stub.Answer = MEMsgResult::idNo;
    EXPECT_EQ(MessageBoxHelp("Záloha", "Připomenutí", MEMsgFlags::mbYesNo, 120), MEMsgResult::idNo);
    EXPECT_EQ(Stub.Asked.last().Caption, QStringLiteral("Připomenutí"));
    EXPECT_EQ(Stub.Asked.last().HelpContext, 120);
    // The help flag is added by the function; the caller passed just the yes and no buttons.
    EXPECT_TRUE(Stub.Asked.last().Flags & MEMsgFlags::mbHelp);
}

// With no question object set, the default one answers at once: no for a yes or no question,
// Cancel where it is offered, and OK where that is the sole button.
TEST(HeadlessQuestionsTest, AnswersTheCautiousButton)
{
    SetMEQuestions(nullptr);
    EXPECT_FALSE(AskYesNo("Opravdu smazat?"));
    EXPECT_EQ(MEQuestions().Ask({"x", "y", MEMsgFlags::mbOKCancel, 0}), MEMsgResult::idCancel);
    EXPECT_EQ(MEQuestions().Ask({"x", "y", MEMsgFlags::mbOK, 0}), MEMsgResult::idOK);
}

} // namespace
