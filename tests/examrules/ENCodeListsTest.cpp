/*
 * Checks the code lists behind the fields of a designation: their codes in order, the optional
 * null end record, the boolean carried by the run codes and the backings allowed for a weld
 * detail. Codes flattens a list into strings, so that one comparison covers content, order and
 * length. Strings builds the variant list that a backing lookup is compared with.
 */
#include "examrules/UMEENCodeLists.h"

#include "ExamTestSupport.h"

#include <gtest/gtest.h>

namespace {

QStringList Codes(const TMECodeList &AList)
{
    // A null code is written as "<null>", so an end record cannot be mistaken for a code that is
    // an empty string.
    QStringList r;
    for (const TMECodeListItem &i : AList)
        r << (i.Code.isNull() ? QStringLiteral("<null>") : i.Code.toString());
    return r;
}

QVariant Strings(const QStringList &AItems)
{
    QVariantList r;
    for (const QString &s : AItems)
        r << s;
    return r;
}

} // namespace

TEST(ENCodeListsTest, FillersWithEndRecord)
{
    const TMECodeList weldTypes = AddWeldTypesToDataset(true);
    EXPECT_EQ(Codes(weldTypes), QStringList({"BW", "FW", "CPC", "CPH", "OW", "<null>"}));
    EXPECT_TRUE(weldTypes.last().Description.isNull());
    EXPECT_EQ(Codes(AddFormsToDataset(false)), QStringList({"P", "T", "O"}));
    EXPECT_EQ(Codes(AddJointTypesToDataset(false)), QStringList({"B", "O", "T"}));
    EXPECT_EQ(Codes(AddWeldDetailsToDataset(false)), QStringList({"ss", "bs", "ci"}));
    EXPECT_EQ(Codes(AddBackingsToDataset(false)), QStringList({"nb", "mb", "ng", "gg", "fb", "gb"}));
    EXPECT_EQ(Codes(AddWeldDirectionsToDataset(false)), QStringList({"lw", "rw"}));
    EXPECT_EQ(AddBackingsToDataset(false).at(5).Description, QVariant("S plynnou ochranou kořene"));
    EXPECT_EQ(Codes(GetENCodeList(TENCodeListKind::WeldMetals)), QStringList({"hw", "sw", "nw"}));
}

TEST(ENCodeListsTest, RunWeldsCarryTheirBoolean)
{
    const TMECodeList r = TENMultiRunWeld::AddRunWeldsToDataset(true);
    // The lines below index r, so a shorter list has to stop the test here.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].Code, QVariant("sl"));
    EXPECT_EQ(r[0].BoolValue, QVariant(false));
    EXPECT_EQ(r[1].BoolValue, QVariant(true));
    // The end record has a null boolean, which keeps "not chosen" apart from false, the value of
    // "sl".
    EXPECT_TRUE(r[2].BoolValue.isNull());
}

TEST(ENCodeListsTest, AllowedBackings)
{
    // Expected tells three results apart: a list of codes, a list holding one empty string, and an
    // invalid variant, as for 14732.
    const struct
    {
        int Code;
        const char *Detail;
        QVariant Expected;
    } cases[] = {
        {9606, "ss", Strings({"nb", "mb", "gb", "fb"})},
        {1, "ss", Strings({"nb", "mb"})},
        {3, "bs", Strings({"ng", "gg"})},
        {6, "bs", Strings({"ng", "gg"})},
        {9606, "bs", Strings({""})},
        {2, "bs", Strings({""})},
        {9606, "ci", Strings({""})},
        {14732, "ss", QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Code << " " << c.Detail);
        EXPECT_EQ(GetWeldDetailBackings(TENNorm(c.Code), c.Detail), c.Expected);
        EXPECT_EQ(TENNorm::GetWeldDetailBackings(TENNorm(c.Code), c.Detail), c.Expected);
    }
}

TEST(TENMultiRunWeldTest, Conversions)
{
    EXPECT_EQ(TENMultiRunWeld::FromString(" ml ").Value(), "ml");
    EXPECT_EQ(ErrorOf([] { TENMultiRunWeld::FromString("xl"); }), "Chybný kód vícevrstvého svařování \"xl\"");
    // The integer 1 is not taken as true: it gives an empty code, while the boolean true gives
    // "ml".
    EXPECT_EQ(TENMultiRunWeld::FromVariant(1).Value(), "");
    EXPECT_EQ(TENMultiRunWeld::FromVariant(true).Value(), "ml");
    EXPECT_EQ(TENMultiRunWeld::FromVariant(false).Value(), "sl");
    EXPECT_EQ(TENMultiRunWeld::FromVariant(QVariant()).Value(), "");
    EXPECT_TRUE(TENMultiRunWeld().AsVariantBool().isNull());
    EXPECT_EQ(TENMultiRunWeld::FromString("sl").AsVariantBool(), QVariant(false));
    // A code in capitals is the same layer code, not a single layer.
    EXPECT_EQ(TENMultiRunWeld::FromString("ML").AsVariantBool(), QVariant(true));
    EXPECT_TRUE(TENMultiRunWeld::VarStrToVarBool(QVariant()).isNull());
    EXPECT_EQ(TENMultiRunWeld::VarStrToVarBool("ml"), QVariant(true));
    EXPECT_EQ(TENMultiRunWeld::VarStrToVarBool("sl"), QVariant(false));
}
