// The fields of an EN designation as their owner sees them: the variant a
// getter returns, the changes told to OnSetValue, a reference to a field
// kept across changes, and a designation read from characters that the
// caller only lends.

#include "examrules/UMEWeldersENExam.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// The type name and value of a variant, "-" for an invalid one.
QString Shown(const QVariant &AValue)
{
    return QString::fromLatin1(AValue.isValid() ? AValue.typeName() : "-") + u':' + AValue.toString();
}

} // namespace

TEST(ENExamFieldsTest, AFieldReturnsTheTypeItWasGiven)
{
    const struct
    {
        QVariant Given;
        const char *Shown;
        const char *Told; // the text OnSetValue receives
    } cases[] = {
        {QString(" BW\t"), "QString:BW", "BW"},
        {135, "int:135", "135"},
        {2.5, "double:2.5", "2,5"},
        {true, "bool:true", "True"},
        {QVariant(qlonglong(9606)), "qlonglong:9606", "9606"},
        {QVariant(2.5f), "float:2.5", "2,5"},
        {QDate(2020, 1, 31), "QDate:2020-01-31", "2020-01-31"},
        {QVariant(QByteArray(" 8 ")), "QByteArray: 8 ", " 8 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Shown);
        TMEWeldersENExam e;
        QStringList told;
        e.OnSetValue = [&](QObject *, const QString &, const QString &AValue) { told << AValue; };
        e.SetZaklmat1(c.Given);
        EXPECT_EQ(Shown(e.Zaklmat1()), QString::fromUtf8(c.Shown));
        EXPECT_EQ(told, QStringList{QString::fromUtf8(c.Told)});
        EXPECT_TRUE(e.Modified());
    }
}

TEST(ENExamFieldsTest, AnEqualValueOfAnotherTypeChangesNothing)
{
    // Numbers compare by value: the field keeps the type it had.
    const struct
    {
        QVariant First;
        QVariant Second;
        const char *Shown;
    } cases[] = {
        {10, 10.0, "int:10"},
        {10.0, 10, "double:10"},
        {QVariant(qlonglong(3)), 3, "qlonglong:3"},
        {true, 1, "bool:true"},
        {QString("BW"), QString(" BW "), "QString:BW"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Shown);
        TMEWeldersENExam e;
        e.SetTloustka(c.First);
        e.SetModified(false);
        int told = 0;
        e.OnSetValue = [&](QObject *, const QString &, const QString &) { ++told; };
        e.SetTloustka(c.Second);
        EXPECT_EQ(Shown(e.Tloustka()), QString::fromUtf8(c.Shown));
        EXPECT_EQ(told, 0);
        EXPECT_FALSE(e.Modified());
    }
}

TEST(ENExamFieldsTest, ReadingTellsEveryFieldThatChangesInOrder)
{
    TMEWeldersENExam e;
    QStringList told;
    e.OnSetValue = [&](QObject *, const QString &AName, const QString &AValue) {
        EXPECT_TRUE(AName.isEmpty());
        told << AValue;
    };
    e.SetZkouska("EN 287-1 311 P BW 1.1 G t3 PF ss nb lw");
    EXPECT_EQ(told, QStringList({"1", "311", "P", "BW", "1.1", "G", "3", "PF", "ss", "nb", "lw"}));
    // The next designation first empties the eleven fields, then fills its
    // own; a field read again with the same value is cleared and set anew.
    told.clear();
    e.SetZkouska("EN ISO 9606-1 141/135 T FW 8/1.1 W/M t10/5 D60,3 PH ml");
    EXPECT_EQ(told, QStringList({"", "", "", "", "", "", "", "", "", "", "", "9606", "141", "135", "T", "FW",
                                 "8", "1.1", "W", "M", "10", "5", "60,3", "PH", "True"}));
}

TEST(ENExamFieldsTest, AReferenceToAFieldFollowsItsChanges)
{
    TMEWeldersENExam e;
    const QVariant &form = e.Tvar();
    const QVariant &layers = e.Vicevrstvy();
    const QVariant &method = e.Metoda1();
    EXPECT_FALSE(form.isValid());
    e.SetZkouska("EN ISO 9606-1 141/135 T FW 8/1.1 W/M t10/5 D60,3 PH ml");
    EXPECT_EQ(Shown(form), "QString:T");
    EXPECT_EQ(Shown(layers), "bool:true");
    EXPECT_EQ(Shown(method), "int:141");
    e.SetZkouska("EN ISO 14732 131 P FW 1.1 S t6 PB sl");
    EXPECT_EQ(Shown(form), "QString:P");
    EXPECT_EQ(Shown(layers), "bool:false");
    EXPECT_EQ(Shown(method), "int:131");
    e.SetTvar(QString(" S "));
    EXPECT_EQ(Shown(form), "QString:S");
    e.Clear();
    EXPECT_FALSE(form.isValid());
    EXPECT_FALSE(layers.isValid());
    EXPECT_FALSE(method.isValid());
}

TEST(ENExamFieldsTest, ADesignationInLentCharactersIsReadIntoFieldsOfTheirOwn)
{
    // Characters that the caller owns and changes once the text is read.
    const QString designations[] = {QStringLiteral("EN 1418 141 T BW 8 W t3 D60,3 PA ss nb"),
                                    QStringLiteral("EN ISO 13585 912 T O A-B Ag134 FF t1,5 D12,0 L6 H")};
    for (const QString &designation : designations) {
        SCOPED_TRACE(designation.toStdString());
        std::vector<QChar> chars(designation.begin(), designation.end());
        TMEWeldersENExam e;
        e.SetZkouska(QString::fromRawData(chars.data(), qsizetype(chars.size())));
        const QString read = e.CalcZkouska(true);
        const QVariant form = e.Tvar();
        std::fill(chars.begin(), chars.end(), QChar(u'x'));
        EXPECT_EQ(e.CalcZkouska(true), read);
        EXPECT_EQ(read, designation);
        EXPECT_EQ(e.Tvar(), form);
        EXPECT_EQ(e.Tvar(), QVariant("T"));
    }
}
