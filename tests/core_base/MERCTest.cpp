/*
 * Checks how Czech birth numbers are validated, formatted and turned into the form kept in the
 * database. A number goes as text through CheckRC, which reports validity, sex and country, while
 * GetDatumNarFromRC derives the date. TMERCRec joins the number with a one-character supplement,
 * and TMEDatumNarRec encodes that pair as a date plus a five-character code, which ToRC decodes
 * again. Tables of cases drive the validation and round trip tests; the others check messages and
 * limits. The tests share no state.
 */
#include "core/base/MERC.h"
#include "core_base/TestPrinters.h"

#include <gtest/gtest.h>

namespace {

// One number with its expected results. Valid and Born are independent: 7801011241 has a wrong
// check digit, yet its date can still be read. Woman is compared just for cases with a date.
struct TCheckCase
{
    const char *RC;
    bool Valid;
    bool Woman;
    const char *Born; // yyyy-MM-dd, "" when the date cannot be derived
    // GoogleTest finds PrintTo by argument lookup and shows the number in a failure report instead
    // of the raw bytes of the struct.
    friend void PrintTo(const TCheckCase &c, std::ostream *os) { *os << c.RC; }
};

class CheckRCTest : public ::testing::TestWithParam<TCheckCase>
{
};

TEST_P(CheckRCTest, ValidityDateAndSex)
{
    const TCheckCase &c = GetParam();
    // Starts as true, so the false expected below shows that CheckRC wrote the value.
    bool foreigner = true, woman = false;
    QString country;
    EXPECT_EQ(TMERCRec::CheckRC(QString::fromLatin1(c.RC), foreigner, woman, country, nullptr, false), c.Valid);
    EXPECT_FALSE(foreigner);
    if (*c.Born) {
        EXPECT_EQ(woman, c.Woman);
        // Starts as the opposite of the expected sex, so a call that left it alone would fail the
        // check.
        bool w = !c.Woman;
        EXPECT_EQ(TMERCRec::GetDatumNarFromRC(QString::fromLatin1(c.RC), w), QDate::fromString(c.Born, Qt::ISODate));
        EXPECT_EQ(w, c.Woman);
    }
}

// A ten-digit number must be divisible by 11: 7801011240 is 11 times 709182840. For 7801011230 the
// first nine digits leave remainder 10, which is written as check digit 0. Length decides the
// century: 110101123 with nine digits is 1911, while 1101011230 with ten is 2011. The month
// carries the sex: 55 less 50 is May for a woman.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CheckRCTest,
    ::testing::Values(TCheckCase{"7801011240", true, false, "1978-01-01"},
                      TCheckCase{"780101/1240", true, false, "1978-01-01"},
                      TCheckCase{"7801011241", false, false, "1978-01-01"},  // wrong check digit
                      TCheckCase{"7801011230", true, false, "1978-01-01"},   // remainder 10: last digit 0
                      TCheckCase{"780101124", false, false, "1978-01-01"},   // born after 1953 needs 10 digits
                      TCheckCase{"500101123", true, false, "1950-01-01"},    // short pre-1954 form
                      TCheckCase{"5001011234", false, false, "2050-01-01"},  // ten digits of 50 are 2050
                      TCheckCase{"5001011A3", false, false, "1950-01-01"},   // suffix must be digits
                      TCheckCase{"8555151231", true, true, "1985-05-15"},    // +50 woman
                      TCheckCase{"8575151233", true, true, "1985-05-15"},    // +70 woman, any year
                      TCheckCase{"0575201231", true, true, "2005-05-20"},    // +70 woman from 2004
                      TCheckCase{"0525141232", true, false, "2005-05-14"},   // +20 man from 2004
                      TCheckCase{"852512345", false, false, ""},             // +20 before 2004: no such month
                      TCheckCase{"1001011231", true, false, "2010-01-01"},
                      TCheckCase{"1101011230", true, false, "2011-01-01"},   // born 2011 and later
                      TCheckCase{"110101123", true, false, "1911-01-01"},    // nine digits: 1900s
                      TCheckCase{"5401011231", true, false, "1954-01-01"},
                      TCheckCase{"5301011232", false, false, "2053-01-01"},  // a year not begun
                      TCheckCase{"780231", false, false, ""},                // 31 February
                      TCheckCase{"500101", false, false, "1950-01-01"},
                      TCheckCase{"x8010112", false, false, ""},
                      TCheckCase{"", false, false, ""}));

// A foreigner's number has six date digits, two letters for the country and two more characters.
// Both flags start as the opposite of what is expected.
TEST(MERCTest, ForeignerForm)
{
    bool foreigner = false, woman = true;
    QString country;
    EXPECT_TRUE(TMERCRec::CheckRC("850101SK12", foreigner, woman, country, nullptr, false));
    EXPECT_TRUE(foreigner);
    EXPECT_FALSE(woman);
    EXPECT_EQ(country, QStringLiteral("SK"));
    const QStringList allowed{"CZ", "DE"};
    // The same number passed with a null list, which sets no limit on the country; here SK is not
    // among the allowed codes.
    EXPECT_FALSE(TMERCRec::CheckRC("850101SK12", foreigner, woman, country, &allowed, false));
    // Month 61 is 11 plus 50, so this is a woman, and DE is on the list.
    EXPECT_TRUE(TMERCRec::CheckRC("856101DE12", foreigner, woman, country, &allowed, false));
    EXPECT_TRUE(woman);
    EXPECT_FALSE(TMERCRec::CheckRC("850101S112", foreigner, woman, country, nullptr, false)); // 8th not a letter
    // Nine characters are one too few for this form.
    EXPECT_FALSE(TMERCRec::CheckRC("850101SK1", foreigner, woman, country, nullptr, false));
}

// The last argument of CheckRC chooses between returning false and raising an error for the same
// bad number.
TEST(MERCTest, ErrorsAreRaisedOnlyWhenAsked)
{
    bool f, w;
    QString c;
    EXPECT_FALSE(TMERCRec::CheckRC("12345", f, w, c, nullptr, false));
    try {
        TMERCRec::CheckRC("12345", f, w, c, nullptr, true);
        // Reached just when nothing was thrown; without it a missing error would pass unnoticed.
        ADD_FAILURE();
    } catch (const EMEInvalidRCError &e) {
        // The text holds the outer message with the number, then the inner causes, each on its own
        // line.
        EXPECT_EQ(e.Message(), QStringLiteral("Chyba při dekódování rodného čísla \"12345\":\r\n"
                                              "Chyba při kódování rodného čísla\r\n"
                                              "Pro určení data narození musí mít rodné číslo alespoň 6 znaků"));
    }
    EXPECT_THROW(TMERCRec::CheckRC("780231", f, w, c, nullptr, true), Exception);
}

TEST(MERCTest, FormatAndUnformat)
{
    // Blanks, dots, slash, hyphen and backslash are all removed, wherever they stand.
    EXPECT_EQ(TMERCRec::UnFormatRC(" 78.01.01/12-4\\0 "), QStringLiteral("7801011240"));
    EXPECT_EQ(TMERCRec::FormatRC("7801011240", false), QStringLiteral("78.01.01/1240"));
    // With true the result is padded with blanks to 14 characters: 12 characters get two blanks
    // here, and 13 get one in the next check.
    EXPECT_EQ(TMERCRec::FormatRC("500101123", true), QStringLiteral("50.01.01/123  "));
    // Text that already has its separators does not get them twice.
    EXPECT_EQ(TMERCRec::FormatRC("78.01.01/1240", true), QStringLiteral("78.01.01/1240 "));
    // An incomplete number gets separators just as far as its digits reach.
    EXPECT_EQ(TMERCRec::FormatRC("7801", false), QStringLiteral("78.01"));
    EXPECT_TRUE(TMERCRec::IsRCFormatted("78.01"));
    EXPECT_EQ(TMERCRec::Create("78.01.01/1240", '1').GetFormattedRC(), QStringLiteral("78.01.01/1240"));
}

TEST(MERCTest, SetRCCountry)
{
    // The number is unformatted first, then the country replaces characters 7 and 8: 8501011234
    // becomes 850101SK34.
    EXPECT_EQ(TMERCRec::SetRCCountry("85.01.01/1234", "SK"), QStringLiteral("850101SK34"));
    EXPECT_EQ(TMERCRec::SetRCCountry("850101", "DE"), QStringLiteral("850101DE"));
    // With fewer than six digits there is no place for the country, so the text comes back
    // unchanged and without an error.
    EXPECT_EQ(TMERCRec::SetRCCountry("85010", "DE"), QStringLiteral("85010"));
    try {
        TMERCRec::SetRCCountry("850101", "SVK");
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"SVK\" není platná značka státu"));
    }
}

// A number and its supplement, printed as "number+supplement" in failure reports.
struct TRoundTrip
{
    const char *RC;
    char Supplement;
    friend void PrintTo(const TRoundTrip &c, std::ostream *os) { *os << c.RC << '+' << c.Supplement; }
};

class StoredFormTest : public ::testing::TestWithParam<TRoundTrip>
{
};

// Encodes a record, then decodes it from the trimmed code and expects an equal record, so neither
// the number nor the supplement may be lost.
TEST_P(StoredFormTest, DecodingGivesTheNumberBack)
{
    const TMERCRec rc = TMERCRec::Create(QString::fromLatin1(GetParam().RC), QLatin1Char(GetParam().Supplement));
    const TMEDatumNarRec stored = TMEDatumNarRec::FromRC(rc);
    EXPECT_EQ(stored.DatumNar1.size(), 5);
    bool woman;
    EXPECT_EQ(stored.DatumNar, rc.GetDatumNar(woman));
    // The database keeps CHAR(5): trailing blanks may be padded or cut.
    EXPECT_EQ(TMEDatumNarRec::Create(stored.DatumNar, stored.DatumNar1.trimmed()).ToRC(), rc);
}

// Men are paired with 0 to 5 or a blank and women with 6 to 9. The numbers cover nine and ten
// digits, the raised months, foreigners and 78010112, which has the shortest length that can be
// stored.
INSTANTIATE_TEST_SUITE_P(EverySupplement, StoredFormTest,
                         ::testing::Values(TRoundTrip{"7801011240", '1'}, TRoundTrip{"7801011240", '5'},
                                           TRoundTrip{"7801011240", ' '}, TRoundTrip{"500101123", '2'},
                                           TRoundTrip{"8555151231", '6'}, TRoundTrip{"8575151233", '7'},
                                           TRoundTrip{"0575201231", '9'}, TRoundTrip{"0525141232", '1'},
                                           TRoundTrip{"0525141232", ' '}, TRoundTrip{"0525141232", '0'},
                                           TRoundTrip{"1101011230", '3'}, TRoundTrip{"850101SK12", '1'},
                                           TRoundTrip{"855101ZW12", '8'}, TRoundTrip{"78010112", '1'}));

TEST(StoredFormTest, SupplementMustFollowTheSex)
{
    // The record starts with a foreign date and code, so what Encode has written before it fails
    // can be seen.
    TMEDatumNarRec r = TMEDatumNarRec::Create(QDate(2000, 1, 1), "abc");
    try {
        TMEDatumNarRec::Encode(TMERCRec::Create("8555151231", '1'), r);
        ADD_FAILURE();
    } catch (const EMEInvalidRCError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Chyba při kódování rodného čísla \"85.55.15/1231\":\r\n"
                                              "Chyba při kódování rodného čísla\r\n"
                                              "Ženy musí mít doplněk rodného čísla 6 až 9. \"85.55.15/1231\""));
    }
    // The date was already set when the code failed.
    EXPECT_EQ(r.DatumNar, QDate(1985, 5, 15));
    // The rule holds the other way too: a man may not have 7, and a supplement that is neither a
    // digit nor a blank is refused.
    EXPECT_THROW(TMEDatumNarRec::FromRC(TMERCRec::Create("7801011240", '7')), EMEInvalidRCError);
    EXPECT_THROW(TMEDatumNarRec::FromRC(TMERCRec::Create("7801011240", 'X')), EMEInvalidRCError);
}

TEST(StoredFormTest, TooShortOrLongNumbers)
{
    try {
        // Seven characters are one below the minimum; eleven, tried below, are one above the
        // longest number.
        TMEDatumNarRec::FromRC(TMERCRec::Create("7801011", '1'));
        ADD_FAILURE();
    } catch (const EMEInvalidRCError &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("rodné číslo musí mít minimálně 8 znaků")));
    }
    EXPECT_THROW(TMEDatumNarRec::FromRC(TMERCRec::Create("78010112401", '1')), EMEInvalidRCError);
}

// Two codes of one number that differ in the supplement may differ just at SupplementPos; the
// other four characters belong to the number itself.
TEST(StoredFormTest, SupplementHasItsOwnPosition)
{
    const QByteArray man = TMEDatumNarRec::FromRC(TMERCRec::Create("7801011240", '1')).DatumNar1;
    const QByteArray other = TMEDatumNarRec::FromRC(TMERCRec::Create("7801011240", '3')).DatumNar1;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(man[i] == other[i], i != TMEDatumNarRec::SupplementPos) << i;
    // Both numbers have the same birth date, so the code alone has to tell them apart.
    EXPECT_NE(TMEDatumNarRec::FromRC(TMERCRec::Create("7801011230", '1')).DatumNar1, man);
    // No wildcard character of a LIKE pattern ever appears in the code.
    EXPECT_FALSE(man.contains('%') || man.contains('_'));
}

// An empty record decodes to an empty one without an error, but a real date with an unreadable
// code raises.
TEST(StoredFormTest, EmptyRecordDecodesEmpty)
{
    EXPECT_EQ(TMEDatumNarRec().ToRC(), TMERCRec());
    EXPECT_THROW(TMEDatumNarRec::Create(QDate(1980, 1, 1), "a%bcd").ToRC(), EMEInvalidRCError);
}

// Six digits are the border between plain text and a birth number: 12345 is kind 1, 780101 is kind
// 2, and the complete 7801011240 is kind 3. A number glued to ID gives 5, while ID alone or
// followed by a blank gives 4.
TEST(MERCTest, SearchValueKinds)
{
    const struct
    {
        const char *Text;
        int Kind;
    } cases[] = {{"", 0}, {"ID", 4}, {"ID 5", 4}, {"ID12", 5}, {"12345", 1}, {"780101", 2}, {"78.01.01", 2},
                 {"78010112", 2}, {"7801011240", 3}, {"Novák", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(GetSearchValueKind(QString::fromUtf8(c.Text)), c.Kind) << c.Text;
    EXPECT_TRUE(IsRCSearchValue("780101"));
    EXPECT_FALSE(IsFullRCSearchValue("780101"));
    EXPECT_TRUE(IsFullRCSearchValue("780101/1240"));
}

} // namespace
