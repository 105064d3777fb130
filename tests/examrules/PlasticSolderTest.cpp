/*
 * Checks the subgroups of plastics and the designations of solders. Subgroups are placed at
 * numbered positions, sorted by a numeric key with empty positions last, then joined into text or
 * mapped to a TPG designation. Solder texts are normalised, matched to a group prefix and
 * validated, and the solder table is checked by size and samples.
 */
#include "examrules/UMEEN13067Plastic.h"
#include "examrules/UMEISO17672Solders.h"

#include "ExamTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Positions start at 1, and those not listed stay empty. The base material is left null, so just
// the subgroup text takes part.
TEN13067Subgroups Groups(std::initializer_list<std::pair<int, const char *>> AItems)
{
    TEN13067Subgroups g;
    for (const auto &[index, text] : AItems)
        g.SetGroup(index, TEN13067Subgroup(QString(), QString::fromLatin1(text)));
    return g;
}

} // namespace

TEST(TEN13067SubgroupsTest, SortsAndMapsToTPG)
{
    // The gaps at 2 and 4 are deliberate: after sorting, the three entries must stand at 1 to 3
    // with the empty ones behind them.
    TEN13067Subgroups g = Groups({{1, "3.8"}, {3, "3.6"}, {5, "3.4"}});
    g.Sort();
    EXPECT_EQ(g.GetAsString("/"), "3.4/3.6/3.8");
    EXPECT_TRUE(g.CanTPG92704());
    EXPECT_EQ(g.GetTPG92704(true), "C-U/P.t.e.x");
    // The flag decides whether the ".x" part is written; the rest of the designation stays the
    // same.
    EXPECT_EQ(g.GetTPG92704(false), "C-U/P.t.e");
    // Empty entries end up last.
    EXPECT_EQ(g.Group(1).Subgroup(), "3.4");
    EXPECT_TRUE(g.Group(4).IsEmpty());
}

TEST(TEN13067SubgroupsTest, TPGTable)
{
    // Sort is not called here, so the mapping must also work for entries in falling order, such as
    // 3.7, 3.6, 3.4. A combination without a designation, like 3.4 with 3.7, gives an empty text.
    const struct
    {
        // The array behind each list lives as long as cases, because it is bound during the
        // initialisation. Assigning a list to this member later would leave it dangling.
        std::initializer_list<std::pair<int, const char *>> Groups;
        const char *TPG;
    } cases[] = {
        {{{1, "3.4"}}, "C-U/P.t"},
        {{{2, "3.5"}, {1, "3.4"}}, "C-U/P.t.o"},
        {{{1, "3.8"}}, "C-U/P.e.x"},
        {{{1, "3.7"}, {2, "3.6"}}, "C-U/P.e.x.o"},
        {{{1, "3.4"}, {2, "3.5"}, {3, "3.8"}}, "C-U/P.t.e.x.o"},
        {{{1, "3.7"}, {2, "3.6"}, {3, "3.4"}}, "C-U/P.e.t.x.o"},
        {{{1, "3.4"}, {2, "3.5"}, {3, "3.6"}, {4, "3.7"}}, "C-U/P.e.t.x.o"},
        {{{5, "3.8"}, {4, "3.7"}, {3, "3.6"}, {2, "3.5"}, {1, "3.4"}}, "C-U/P.e.t.x.o"},
        {{{1, "3.4"}, {2, "3.7"}}, ""},
        {{}, ""},
    };
    for (const auto &c : cases) {
        TEN13067Subgroups g = Groups(c.Groups);
        SCOPED_TRACE(g.GetAsString("/").toStdString());
        EXPECT_EQ(g.GetTPG92704(true), c.TPG);
        EXPECT_EQ(g.CanTPG92704(), *c.TPG != 0);
    }
}

TEST(TEN13067SubgroupsTest, CommaSubgroupSortsFirstAndEmptySubgroupIsSkipped)
{
    // With a comma the text is not read as main and sub number, so the key is -1, below the 304 of
    // "3.4".
    EXPECT_EQ(TEN13067Subgroup("", "3,4").SortValue(), -1);
    TEN13067Subgroups g;
    g.SetGroup(1, TEN13067Subgroup("", "3.4"));
    g.SetGroup(2, TEN13067Subgroup("PE", ""));
    g.SetGroup(3, TEN13067Subgroup("", "3,4"));
    g.Sort();
    // The entry with a base material only is not empty (its sort value is
    // -1 as well, and equal entries keep their order) but writes nothing.
    EXPECT_FALSE(g.Group(1).IsEmpty());
    EXPECT_EQ(g.Group(1).BaseMat(), "PE");
    EXPECT_EQ(g.Group(2).Subgroup(), "3,4");
    EXPECT_EQ(g.Group(3).Subgroup(), "3.4");
    // The skipped entry leaves no separator behind, so the text does not begin with a slash.
    EXPECT_EQ(g.GetAsString("/"), "3,4/3.4");
}

TEST(TEN13067SubgroupTest, Compare)
{
    const TEN13067Subgroup empty;
    const TEN13067Subgroup a("", "3.6");
    const TEN13067Subgroup b("", "3.4");
    EXPECT_EQ(TEN13067Subgroup::Compare(empty, empty), 0);
    // An empty entry compares as greater by a fixed 1000, which moves it to the end. Two filled
    // entries give the difference of their keys: 306 - 304 = 2.
    EXPECT_EQ(TEN13067Subgroup::Compare(empty, a), 1000);
    EXPECT_EQ(TEN13067Subgroup::Compare(a, empty), -1000);
    EXPECT_EQ(TEN13067Subgroup::Compare(a, b), 2);
    EXPECT_TRUE(a > b);
}

TEST(TENSolderRecTest, GroupPrefixes)
{
    // The longer prefix has to win: "cup279" also begins with Cu. Case is ignored, and a text with
    // no known prefix comes back trimmed.
    EXPECT_EQ(TENSolderRec::GetSolderGroup("cup279"), "CuP");
    EXPECT_EQ(TENSolderRec::GetSolderGroup("cu470a"), "Cu");
    EXPECT_EQ(TENSolderRec::GetSolderGroup(" Zn1 "), "Zn1");
    EXPECT_EQ(TENSolderRec::FromVariant(QStringLiteral(" Ag 134 ")).Value(), "Ag134");
    EXPECT_TRUE(TENSolderRec::FromVariant(QVariant()).ToVariant().isNull());
    EXPECT_EQ(TENSolderRec::FromVariant(QStringLiteral("Al105")).ToVariant(), QVariant("Al105"));
}

TEST(TENSolderRecTest, ValidateForISO13585)
{
    // The two failures differ: "Ag1" has a known group but not the full format, while "Zn1"
    // already fails on its group.
    const struct
    {
        const char *Value;
        bool Valid;
        const char *Error;
    } cases[] = {
        {"Ag134", true, ""},
        {"  ag134 ", true, ""},
        {"Ag1", false,
         "Označení pájky \"Ag1\" není platné. Označení pájky musí mít formát typu Al105 dle EN ISO 17672"},
        {"Zn1", false,
         "Označení pájky \"Zn1\" není platné. Označení pájky musí začínat na: Al,Mg,Ag,CuP,Cu,Ni,Pd nebo Au"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Value);
        // Starting from "x" shows that a successful check empties the message instead of leaving
        // the old one.
        QString err = "x";
        EXPECT_EQ(TENSolderRec::ValidateForISO13585(QString::fromUtf8(c.Value), err), c.Valid);
        EXPECT_EQ(err, QString::fromUtf8(c.Error));
    }
}

TEST(TENSolderRecTest, SolderTable)
{
    const TMECodeList all = TENSolderRec::AddSoldersToDataset(true);
    // 135 solders and the null end record, so index 134 below is the last solder.
    ASSERT_EQ(all.size(), 136);
    EXPECT_EQ(all.first().Code, QVariant("Al105"));
    EXPECT_EQ(all.first().Description, QVariant("Slitina Al-Si"));
    EXPECT_TRUE(all.last().Code.isNull());
    EXPECT_EQ(all[134].Code, QVariant("Au927"));
    const TMECodeList plain = TENSolderRec::AddSoldersToDataset(false);
    EXPECT_EQ(plain.size(), 135);
    const auto has = [&](const char *ACode, const char *ADesc) {
        // Whole items are compared, so the boolean has to be empty too. The description does not
        // follow from the prefix alone: Cu470a and Cu087 have different ones.
        return plain.contains(TMECodeListItem{QString::fromLatin1(ACode), QString::fromUtf8(ADesc), {}});
    };
    EXPECT_TRUE(has("Mg001", "Slitina Mg"));
    EXPECT_TRUE(has("CuP283a", "Slitina Ag-CuP"));
    EXPECT_TRUE(has("Cu470a", "Slitina Cu-Zn"));
    EXPECT_TRUE(has("Cu087", "Měď-kysličník měďný"));
}

TEST(TEN13067SubgroupTest, LargeSubgroupNumbersKeepTheirOrder)
{
    const TEN13067Subgroup small("", "3.4");
    const TEN13067Subgroup big("", "30000000.1");   // 100 x main is past the int range
    const TEN13067Subgroup bigger("", "2147483647.99");
    const TEN13067Subgroup wideSub("", "3.150");    // a subgroup number of three digits
    const TEN13067Subgroup next("", "4.1");
    // The key is 100 x main + sub, here 100 x 30000000 + 1, which needs 64 bits.
    EXPECT_EQ(big.SortValue(), 3000000001LL);
    EXPECT_EQ(bigger.SortValue(), 214748364799LL);
    // The sign is what counts: 3000000001 - 304 is past the int range, and a difference wrapped to
    // 32 bits would turn negative and reverse the order.
    EXPECT_GT(TEN13067Subgroup::Compare(big, small), 0);
    EXPECT_LT(TEN13067Subgroup::Compare(small, big), 0);
    EXPECT_GT(TEN13067Subgroup::Compare(bigger, big), 0);
    EXPECT_LT(TEN13067Subgroup::Compare(big, bigger), 0);
    // Keys alone would get this wrong: 3 x 100 + 150 = 450 is above the 401 of "4.1", yet main
    // number 3 must come first.
    EXPECT_LT(TEN13067Subgroup::Compare(wideSub, next), 0);
    EXPECT_GT(TEN13067Subgroup::Compare(next, wideSub), 0);
    // Beyond the int range a part is no number: such a subgroup sorts first.
    EXPECT_EQ(TEN13067Subgroup("", "2147483648.1").SortValue(), -1);
    EXPECT_EQ(TEN13067Subgroup("", " 3.4 ").SortValue(), 304);

    TEN13067Subgroups g;
    g.SetGroup(1, bigger);
    g.SetGroup(2, next);
    g.SetGroup(3, big);
    g.SetGroup(4, wideSub);
    g.SetGroup(5, small);
    g.Sort();
    EXPECT_EQ(g.GetAsString("/"), "3.4/3.150/4.1/30000000.1/2147483647.99");
}
