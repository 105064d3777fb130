/*
 * Checks two value types, one for standards and one for welding methods. A standard's name is
 * split by the scanner, brought to the form used in the table and resolved to a numeric code, from
 * which the name, exam kind and edition on a date are looked up. A method's text is split into a
 * process number and a metal transfer letter, and the number then decides the ISO 4063 edition,
 * the safety group and the process class. Error texts are compared word for word, so changing a
 * message means changing it here too.
 */
#include "examrules/UMEISO4063Methods.h"
#include "examrules/UMEExamConvert.h"

#include "ExamTestSupport.h"

#include <gtest/gtest.h>

TEST(TENNormTest, CodeGivesNameAndUnknownCodeRaises)
{
    // The code is a key and not always the number in the name: 1 stands for EN 287-1, and 17662
    // further down for EN ISO 17660-2.
    EXPECT_EQ(TENNorm(1).NormStr(), "EN 287-1");
    EXPECT_EQ(TENNorm(24394).NormStr(), "ISO 24394");
    EXPECT_EQ(ErrorOf([] { TENNorm(7); }), "Neznámý kód EN normy 7");
    // The name lookup answers an unknown code with an empty string, where the constructor raises.
    EXPECT_EQ(TENNorm::GetNormName(7), "");
    EXPECT_EQ(TENNorm::IndexOfENCode(13067), 11);
    // 50715 has no row in this table, although GetENVersion further down knows an edition for it.
    EXPECT_EQ(TENNorm::IndexOfENCode(50715), -1);
}

TEST(TENNormTest, NamesResolveToCodes)
{
    // National prefix, year, case and outer blanks do not affect the match. "iso 9606-1" gets EN
    // put before ISO and so finds "EN ISO 9606-1", code 9606.
    const struct
    {
        const char *Name;
        int Code;
    } cases[] = {
        {"ČSN EN ISO 9606-1:2017", 9606},
        {"iso 9606-1", 9606},
        {"EN ISO 9606-1", 9606},
        {"  EN ISO 9606-1  ", 9606},
        {"ČSN EN 287-1:2012", 1},
        {"DIN EN 1418", 1418},
        {"EN ISO 17660-2", 17662},
        {"EN 13067", 13067},
        // The one table name without EN is found by its own name too.
        {"ISO 24394", 24394},
        {"EN ISO 24394:2018", 24394},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TENNorm n = TENNorm::FromString(QString::fromUtf8(c.Name));
        EXPECT_EQ(n.ENCode(), c.Code);
        // The name comes from the table and not from the input: "ČSN EN 287-1:2012" comes back as
        // "EN 287-1".
        EXPECT_EQ(n.NormStr(), TENNorm::GetNormName(c.Code));
    }
}

// The message quotes the name that was looked up, which can differ from the typed one: "DIN 1418"
// is reported as "1418".
TEST(TENNormTest, UnknownNamesRaise)
{
    // EN is inserted only before ISO, so DIN 1418 finds no row.
    EXPECT_EQ(ErrorOf([] { TENNorm::FromString("DIN 1418"); }), "Neznámé označení normy \"1418\"");
    EXPECT_EQ(ErrorOf([] { TENNorm::FromString("EN ISO 9999"); }), "Neznámé označení normy \"EN ISO 9999\"");
    // A name the scanner cannot read is compared as typed.
    EXPECT_EQ(ErrorOf([] { TENNorm::FromString("ABC EN"); }), "Neznámé označení normy \"ABC EN\"");
}

TEST(TENNormTest, FromVariantTakesCodeOrName)
{
    EXPECT_EQ(TENNorm::FromVariant(14732).ENCode(), 14732);
    EXPECT_EQ(TENNorm::FromVariant(QStringLiteral("EN ISO 14732")).ENCode(), 14732);
}

TEST(TENNormTest, ScannerSplitsNamesAndReportsErrors)
{
    QString csn, en, iso, n1, n2, year;
    TENNorm::DecodeNormStr(QStringLiteral("ČSN EN ISO 9606-1:2017"), csn, en, iso, n1, n2, year);
    EXPECT_EQ(QStringList({csn, en, iso, n1, n2, year}), QStringList({"ČSN", "EN", "ISO", "9606", "1", "2017"}));
    // The same variables are passed again, so parts missing from this name must be emptied: "ČSN",
    // "ISO" and "1" from the first call may not survive.
    TENNorm::DecodeNormStr(QStringLiteral("EN 13067:2013"), csn, en, iso, n1, n2, year);
    EXPECT_EQ(QStringList({csn, en, iso, n1, n2, year}), QStringList({"", "EN", "", "13067", "", "2013"}));

    const auto err = [&](const char *AText) {
        return ErrorOf([&] { TENNorm::DecodeNormStr(QString::fromUtf8(AText), csn, en, iso, n1, n2, year); });
    };
    EXPECT_EQ(err("EN ISO"), "Nočekávaný konec označení normy \"EN ISO\"");
    // Positions in the messages count from 1, so an error in the first word is reported at
    // position 1.
    EXPECT_EQ(err("9606"), "Nesprávný typ 3 na pozici 1. Norma \"9606\"");
    EXPECT_EQ(err("XYZ 9606"), "Nesprávný řetězec XYZ na pozici 1. Norma \"XYZ 9606\"");
    EXPECT_EQ(err("EN 287-1:2004 X"), "Očekává se konec normy, nalezeno bylo \"X\"");
}

TEST(TENNormTest, EncodeSkipsEmptyParts)
{
    EXPECT_EQ(TENNorm::EncodeNormStr("ČSN", "EN", "ISO", "9606", "1", "2017"), "ČSN EN ISO 9606-1:2017");
    // A part holding just a blank counts as empty, and an empty second number leaves out its dash
    // as well.
    EXPECT_EQ(TENNorm::EncodeNormStr("", " ", "ISO", "4063", "", "2009"), "ISO 4063:2009");
    // The years differ by one between the constants and the names: iso4063_2001 gives a name
    // ending in 2000, iso4063_2010 one ending in 2009.
    EXPECT_EQ(TENNorm::GetISO4063NormStr(iso4063_2001), "EN ISO 4063:2000");
    EXPECT_EQ(TENNorm::GetISO4063NormStr(iso4063_2010), "EN ISO 4063:2009");
}

TEST(TENNormTest, ExamKindsAndCodeTests)
{
    // The exam kind is wider than the code tests below: 9606 has the kind tzEN287, yet
    // IsEN287Code(9606) is false.
    EXPECT_EQ(TENNorm::GetExamTypeFromENCode(9606), tzEN287);
    EXPECT_EQ(TENNorm::GetExamTypeFromENCode(14732), tzEN1418);
    EXPECT_EQ(TENNorm::GetExamTypeFromENCode(13585), tzEN13133);
    EXPECT_EQ(TENNorm::GetExamTypeFromENCode(13067), tzEN13067);
    EXPECT_EQ(TENNorm::GetExamTypeFromENCode(17662), tzEN17660);
    EXPECT_EQ(TENNorm::GetExamTypeFromENCode(50716), tzTNZ050715);
    // A standard can have a name and still no exam kind: 24394 is ISO 24394 in the table but gives
    // tzUnknown.
    EXPECT_EQ(TENNorm::GetExamTypeFromENCode(24394), tzUnknown);
    EXPECT_TRUE(TENNorm::IsEN287Code(6));
    EXPECT_FALSE(TENNorm::IsEN287Code(9606));
    EXPECT_TRUE(TENNorm::IsISO9606Code(3));
    EXPECT_FALSE(TENNorm::IsISO9606Code(1));
    EXPECT_TRUE(TENNorm::IsEN17660Code(17660));
}

TEST(TENNormTest, AddENNormsToDatasetFiltersByExamKind)
{
    const TMECodeList r = TENNorm::AddENNormsToDataset(TTypyZkousek{tzEN1418});
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].Code, QVariant(1418));
    EXPECT_EQ(r[1].Code, QVariant(14732));
    EXPECT_EQ(r[1].Description, QVariant("EN ISO 14732"));
    // An empty set of kinds means no filter, so the full list comes back and not an empty one.
    EXPECT_EQ(TENNorm::AddENNormsToDataset({}).size(), 15);
}

TEST(TENNormTest, EditionsEitherSideOfTheCutOver)
{
    // Without an edition on the date, FNormYear is 0 but GetENYear returns -1. They also differ
    // once an amendment applies: for 12732 on 1 September 2014 the edition year stays 2013, while
    // GetENYear gives the amendment's 2014. A new edition counts from its first day, so 9606
    // changes from 2014 to 2018 between 31 March and 1 April 2018.
    const struct
    {
        int Code;
        QDate Date;
        int Year; // GetENVersion().FNormYear
        int ENYear;
    } cases[] = {
        {9606, QDate(2018, 3, 31), 2014, 2014},
        {9606, QDate(2018, 4, 1), 2018, 2018},
        {9606, QDate(2013, 12, 31), 0, -1},
        {12732, QDate(2014, 9, 1), 2013, 2014}, // amendment A1:2014
        {12732, QDate(2013, 12, 1), 2013, 2013},
        {12732, QDate(2022, 4, 1), 2022, 2022},
        {50715, QDate(2003, 1, 1), 2002, 2002},
        {50715, QDate(2002, 1, 1), 0, -1},
        {6, QDate(2018, 12, 31), 0, -1},
        {6, QDate(2019, 1, 1), 2018, 2018},
        {24394, QDate(2024, 1, 1), 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Code << " " << c.Date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(TENNorm::GetENVersion(c.Code, c.Date).FNormYear, c.Year);
        EXPECT_EQ(TENNorm::GetENYear(c.Code, c.Date), c.ENYear);
    }
    const TENNormVersion v = TENNorm::GetENVersion(12732, QDate(2014, 8, 1));
    EXPECT_TRUE(v.HasAmendment());
    EXPECT_EQ(v.AmendmentStr(), "A1:2014");
}

TEST(TENNormTest, StandardFromBaseMaterial)
{
    // The material group selects the standard: "45.2" gives 4, "72" gives 6, and "1.1", "5" and
    // "W11" give 9606. A group without a standard, an unreadable text, an empty text and a null
    // give a null variant instead of raising.
    const struct
    {
        QVariant BaseMat;
        QVariant Code;
    } cases[] = {
        {"1.1", 9606}, {"23", 2},  {"W11", 9606}, {"72", 6},   {"65", QVariant()}, {"XY", QVariant()},
        {"31", 3},     {"45.2", 4}, {"5", 9606},  {"85", QVariant()}, {"", QVariant()}, {QVariant(), QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.BaseMat.toString().toStdString());
        EXPECT_EQ(TENNorm::GetENCodeFromBaseMat(c.BaseMat), c.Code);
    }
}

TEST(TENMethodTest, ParsesNumberAndMetalTransfer)
{
    const TENMethod m = TENMethod::FromString("135-S");
    EXPECT_EQ(m.Value(), "135");
    EXPECT_EQ(m.MetalTransfer(), "S");
    // Comparing with an integer looks at the number alone; the transfer letter S does not prevent
    // the match.
    EXPECT_TRUE(m == 135);
    EXPECT_EQ(TENMethod::FromString("").Value(), "");
    EXPECT_EQ(TENMethod::FromVariant(QVariant()).Value(), "");
    // The separate transfer argument is trimmed and wins over the letter in the text, so P
    // replaces S.
    EXPECT_EQ(TENMethod::Create("135-S", " P ").MetalTransfer(), "P");
    EXPECT_EQ(ErrorOf([] { TENMethod::FromString("135-X"); }), "Označení přenosu kovu smí být D,G,S nebo P \"X\"");
    EXPECT_EQ(ErrorOf([] { TENMethod::FromString("1351"); }), "Označení metody svařování smí mít max. 3 znaky \"1351\"");
    EXPECT_THROW(TENMethod::FromString("1x1"), EConvertError);
}

TEST(TENMethodTest, ISO4063Edition)
{
    EXPECT_EQ(TENMethod::FromString("917").ISO4063Version(), iso4063_2001);
    EXPECT_EQ(TENMethod::FromString("32").ISO4063Version(), iso4063_2001);
    EXPECT_EQ(TENMethod::FromString("111").ISO4063Version(), iso4063_2010);
    EXPECT_EQ(TENMethod::FromString("912").ISO4063Version(), iso4063_2010);
}

TEST(TENMethodTest, SafetyGroups)
{
    // The first digit alone does not settle the group: 912 is in 1, 916 in 3 and 97 in none, which
    // is reported as 0. A transfer letter has no influence, so "135-S" is in 2.
    const struct
    {
        const char *Method;
        int Group;
    } cases[] = {
        {"311", 1}, {"912", 1}, {"47", 1},  {"111", 2}, {"783", 2}, {"87", 2}, {"821", 2},
        {"21", 3},  {"916", 3}, {"741", 3}, {"52", 0},  {"15", 2},  {"97", 0}, {"135-S", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Method);
        EXPECT_EQ(TENMethod::FromString(c.Method).SafetyGroup(), c.Group);
    }
    // One digit and four digits both fail with the safety group's own message, not with the one
    // FromString gives for more than three characters.
    EXPECT_EQ(ErrorOf([] { TENMethod::FromInt(1111).SafetyGroup(); }),
              "Pro určení bezpečnostní normy musí být označení metody 2 až 3 znaky, \"1111\"");
    EXPECT_EQ(ErrorOf([] { TENMethod::FromInt(5).SafetyGroup(); }),
              "Pro určení bezpečnostní normy musí být označení metody 2 až 3 znaky, \"5\"");
}

TEST(TENMethodTest, ProcessClassTests)
{
    EXPECT_TRUE(TENMethod::CanUseCurrentTypeWithMethod("111"));
    EXPECT_TRUE(TENMethod::CanUseCurrentTypeWithMethod("21"));
    EXPECT_FALSE(TENMethod::CanUseCurrentTypeWithMethod("311"));
    // Text that is no number raises here, whereas CanUseMetalTransferWithMethod below answers
    // false for "abc".
    EXPECT_THROW(TENMethod::CanUseCurrentTypeWithMethod("x1"), EConvertError);
    EXPECT_TRUE(TENMethod::CanUseMetalTransferWithMethod("138"));
    EXPECT_FALSE(TENMethod::CanUseMetalTransferWithMethod("136"));
    EXPECT_FALSE(TENMethod::CanUseMetalTransferWithMethod("abc"));
    EXPECT_TRUE(TENMethod::NeedsProtectiveGas("141"));
    EXPECT_FALSE(TENMethod::NeedsProtectiveGas("111"));
    EXPECT_TRUE(TENMethod::IsBrazingMethod("972"));
    EXPECT_FALSE(TENMethod::IsBrazingMethod("942"));
    EXPECT_TRUE(TENMethod::IsSolderingMethod("942"));
    EXPECT_TRUE(TENMethod::GetISO13585VariablesNeeded("916"));
    EXPECT_FALSE(TENMethod::GetISO13585VariablesNeeded("913"));
}

TEST(TENFillMatGroupTest, GroupsAndDescriptions)
{
    const TMECodeList groups = TENMethod::GetFillMatGroups(true);
    // Seven groups and the null end record requested by true. The size must hold before the
    // entries are indexed.
    ASSERT_EQ(groups.size(), 8);
    EXPECT_EQ(groups[0].Code, QVariant("FM1"));
    EXPECT_EQ(groups[6].Code, QVariant("FM-"));
    EXPECT_TRUE(groups[7].Code.isNull() && groups[7].Description.isNull());
    EXPECT_EQ(TENFillMatGroup::FromString(" FM4 ").FDescription, "Oceli odolávající creepu 3,75% <= Cr <= 12%");
    // Blanks are trimmed but case matters: "fm4" matches no group and gets an empty description
    // without an error.
    EXPECT_EQ(TENFillMatGroup::FromString("fm4").FDescription, "");
}

TEST(TENMethodTest, BlanksAroundTheDashAreNotKept)
{
    // A dash with no letter after it is accepted and gives an empty transfer, the same as having
    // no dash.
    const struct
    {
        const char *Text;
        const char *Value, *Transfer;
    } cases[] = {
        {"135 -", "135", ""}, {"135 - S", "135", "S"}, {" 135-S ", "135", "S"}, {"135-", "135", ""},
        {" 135 ", "135", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        const TENMethod m = TENMethod::FromString(QString::fromLatin1(c.Text));
        EXPECT_EQ(m.Value(), c.Value);
        EXPECT_EQ(m.MetalTransfer(), c.Transfer);
    }
}
