// The end of validity of EN/ISO and railway exams and the values derived
// from an EN/ISO designation: test specimens, EN 13067 subgroups and the
// insertion depth of a brazed pipe joint.

#include "examrules/UMEWeldersENExam.h"
#include "examrules/UMEWeldersTNZExam.h"

#include "ExamTestSupport.h"

#include <gtest/gtest.h>

namespace {

QDateTime Day(int AYear, int AMonth, int ADay) { return QDateTime(QDate(AYear, AMonth, ADay), QTime(0, 0)); }

// The null date of a qualification without an end.
const QDateTime cNoEnd;

struct TExpiryCase
{
    int Code;
    QVariant Kind;
    QDateTime ExamDate;
    QDateTime Expected;
};

void ExpectExpiries(std::initializer_list<TExpiryCase> ACases)
{
    for (const TExpiryCase &c : ACases) {
        SCOPED_TRACE(testing::Message() << c.Code << " " << c.Kind.toString().toStdString() << " "
                                        << c.ExamDate.toString(Qt::ISODate).toStdString());
        const QDateTime end = TMEWeldersENExam::GetExamExpirationDate(c.ExamDate, c.Code, c.Kind);
        EXPECT_EQ(end, c.Expected);
        EXPECT_EQ(TMEWeldersExam::IsNoExpiry(end), c.Expected.isNull());
    }
}

} // namespace

TEST(TMEWeldersENExamExpiryTest, ValidityByStandardAndWayOfRevalidation)
{
    ExpectExpiries({
        // EN ISO 9606-1: a 36, b 24, c 6 months, then one day less.
        {9606, "a", Day(2020, 3, 15), Day(2023, 3, 14)},
        {9606, "b", Day(2020, 3, 15), Day(2022, 3, 14)},
        {9606, "c", Day(2020, 3, 15), Day(2020, 9, 14)},
        // The letter in either case, blanks around it ignored.
        {9606, "A", Day(2020, 3, 15), Day(2023, 3, 14)},
        {9606, " b ", Day(2020, 3, 15), Day(2022, 3, 14)},
        // EN ISO 14732: a 72, b 36 months, c no end.
        {14732, "a", Day(2020, 3, 15), Day(2026, 3, 14)},
        {14732, "b", Day(2020, 3, 15), Day(2023, 3, 14)},
        {14732, "c", Day(2020, 3, 15), cNoEnd},
        {14732, "C", Day(9999, 12, 31), cNoEnd},
        // 36 months whatever the way of revalidation.
        {13133, QVariant(), Day(2020, 1, 31), Day(2023, 1, 30)},
        {13585, "x", Day(2020, 1, 31), Day(2023, 1, 30)},
        // 24 months for every other standard.
        {1, QVariant(), Day(2021, 3, 31), Day(2023, 3, 30)},
        {1418, QVariant(), Day(2020, 2, 29), Day(2022, 2, 27)},
        {6, "a", Day(2020, 1, 1), Day(2021, 12, 31)},
        {2, QVariant(), Day(2019, 5, 10), Day(2021, 5, 9)},
        {13067, QVariant(), Day(2019, 5, 10), Day(2021, 5, 9)},
        {17660, QVariant(), Day(2019, 5, 10), Day(2021, 5, 9)},
        {24394, QVariant(), Day(2019, 5, 10), Day(2021, 5, 9)},
    });
}

TEST(TMEWeldersENExamExpiryTest, MonthEndsAndLeapYears)
{
    ExpectExpiries({
        // A day the target month lacks becomes its last day; then one day less.
        {9606, "c", Day(2020, 8, 31), Day(2021, 2, 27)},
        {9606, "c", Day(2023, 8, 31), Day(2024, 2, 28)},
        {9606, "c", Day(2019, 11, 30), Day(2020, 5, 29)},
        {9606, "c", Day(2020, 12, 31), Day(2021, 6, 29)},
        {9606, "b", Day(2020, 2, 29), Day(2022, 2, 27)},
        {9606, "a", Day(2021, 2, 28), Day(2024, 2, 27)},
        {14732, "a", Day(2020, 2, 29), Day(2026, 2, 27)},
        {13133, QVariant(), Day(2016, 2, 29), Day(2019, 2, 27)},
        // The day before the first of a month is the last of the one before.
        {1, QVariant(), Day(2020, 3, 1), Day(2022, 2, 28)},
        {1, QVariant(), Day(2022, 3, 1), Day(2024, 2, 29)},
        {1, QVariant(), Day(2020, 1, 1), Day(2021, 12, 31)},
        // The last end that a database date holds.
        {1, QVariant(), Day(9998, 1, 1), Day(9999, 12, 31)},
    });
    // The time of day stays.
    const QDateTime afternoon(QDate(2020, 3, 15), QTime(13, 45, 10));
    EXPECT_EQ(TMEWeldersENExam::GetExamExpirationDate(afternoon, 9606, "a"),
              QDateTime(QDate(2023, 3, 14), QTime(13, 45, 10)));
}

TEST(TMEWeldersENExamExpiryTest, RefusedWaysOfRevalidationAndDates)
{
    const QString iso9606 = QStringLiteral("Pro normu EN ISO 9606-1 musí být stanoven způsob obnovení kvalifikace");
    const QString iso14732 = QStringLiteral("Pro normu EN ISO 14732 musí být stanoven způsob obnovení kvalifikace");
    const struct
    {
        int Code;
        QVariant Kind;
        QDateTime ExamDate;
        QString Error;
    } cases[] = {
        // The way of revalidation is one letter a to c, compared as a letter.
        {9606, QVariant(), Day(2020, 3, 15), iso9606},
        {9606, "d", Day(2020, 3, 15), iso9606},
        {9606, "", Day(2020, 3, 15), iso9606},
        {9606, "b2", Day(2020, 3, 15), iso9606},
        {9606, "az", Day(2020, 3, 15), iso9606},
        {9606, "`", Day(2020, 3, 15), iso9606},
        {14732, QVariant(), Day(2020, 3, 15), iso14732},
        {14732, "ab", Day(2020, 3, 15), iso14732},
        // An exam date that is not given ends nowhere, not even for a
        // qualification without an end.
        {1, QVariant(), QDateTime(), QStringLiteral("Neplatné datum zkoušky, nelze určit datum platnosti zkoušky")},
        {14732, "c", QDateTime(), QStringLiteral("Neplatné datum zkoušky, nelze určit datum platnosti zkoušky")},
        // An end that no database date can hold.
        {1, QVariant(), Day(9998, 1, 2), QStringLiteral("Datum platnosti zkoušky leží mimo rozsah let 1 až 9999")},
        {14732, "a", Day(9995, 1, 2), QStringLiteral("Datum platnosti zkoušky leží mimo rozsah let 1 až 9999")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Code << " " << c.Kind.toString().toStdString());
        EXPECT_EQ(ErrorOf([&] { TMEWeldersENExam::GetExamExpirationDate(c.ExamDate, c.Code, c.Kind); }), c.Error);
    }
}

TEST(TMEWeldersENExamExpiryTest, ExamUsesItsStandardAndWayOfRevalidation)
{
    TMEWeldersENExam e;
    // Also through the base class, as callers that hold any exam use it.
    const TMEWeldersExam &exam = e;
    EXPECT_EQ(ErrorOf([&] { exam.GetExpirationDate(Day(2020, 3, 15)); }),
              "Neznámé číslo EN, nelze určit datum platnosti zkoušky");
    e.SetZkouska("EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb");
    EXPECT_EQ(ErrorOf([&] { exam.GetExpirationDate(Day(2020, 3, 15)); }),
              "Pro normu EN ISO 9606-1 musí být stanoven způsob obnovení kvalifikace");
    e.SetRevalidationKind("b");
    EXPECT_EQ(exam.GetExpirationDate(Day(2020, 3, 15)), Day(2022, 3, 14));

    e.SetZkouska("EN ISO 14732 131 P FW 1.1 S t6 PB ml");
    e.SetRevalidationKind("c");
    EXPECT_TRUE(TMEWeldersExam::IsNoExpiry(exam.GetExpirationDate(Day(2020, 3, 15))));
    e.SetRevalidationKind("a");
    EXPECT_EQ(exam.GetExpirationDate(Day(2020, 3, 15)), Day(2026, 3, 14));

    // A standard code given as its text counts as the code.
    e.Clear();
    e.SetCisloEN("13133");
    EXPECT_EQ(exam.GetExpirationDate(Day(2020, 1, 31)), Day(2023, 1, 30));
}

TEST(TMEWeldersTNZExamExpiryTest, DesignationsValidForOneYear)
{
    const struct
    {
        const char *Exam;
        QDateTime Expected;
    } cases[] = {
        {"C-E K/1", Day(2021, 3, 15)},
        {"C-M K/2", Day(2021, 3, 15)},
        {"C-I K/2", Day(2022, 3, 15)},
        {"TN MHD 05 0715 C-E K/5", Day(2022, 3, 15)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Exam);
        TMEWeldersTNZExam e;
        e.SetZkouska(QString::fromUtf8(c.Exam));
        EXPECT_EQ(e.GetExpirationDate(Day(2020, 3, 15)), c.Expected);
    }
    // A designation that is not in the tables keeps the 24 months.
    TMEWeldersTNZExam empty;
    EXPECT_EQ(empty.GetExpirationDate(Day(2020, 2, 29)), Day(2022, 2, 28));
}

TEST(TMEWeldersENExamDerivedTest, SpecimensCount)
{
    const struct
    {
        int Code;
        const char *Tvar;
        QVariant Prumer;
        QVariant Expected;
    } cases[] = {
        // 150 / (D x 3.14) rounded up, at most 3.
        {9606, "T", 10.0, 3},
        {9606, "T", 30.0, 2},
        {9606, "T", 60.0, 1},
        // Around the bounds: 47.77 x 3.14 = 149.9978, 47.78 x 3.14 = 150.0292;
        // 2 x 23.88 x 3.14 = 149.9664, 2 x 23.89 x 3.14 = 150.0292.
        {1, "T", 47.77, 2},
        {1, "T", 47.78, 1},
        {2, "T", 23.88, 3},
        {5, "T", 23.89, 2},
        {13585, "T", 12.0, 3},
        {9606, "T", "47,78", 1},
        // A tube without a diameter above 0 has no count.
        {9606, "T", QVariant(), QVariant()},
        {9606, "T", 0.0, QVariant()},
        {13585, "T", -10.0, QVariant()},
        // A plate or another form, and every other standard: one specimen.
        {9606, "P", 10.0, 1},
        {9606, "P", QVariant(), 1},
        {9606, "t", 10.0, 1},
        {6, "T", 10.0, 1},
        {13133, "T", 10.0, 1},
        {14732, "T", 10.0, 1},
        {17660, "T", 10.0, 1},
        {24394, "T", QVariant(), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Code << " " << c.Tvar << " " << c.Prumer.toString().toStdString());
        TMEWeldersENExam e;
        e.SetCisloEN(c.Code);
        e.SetTvar(c.Tvar);
        e.SetPrumer(c.Prumer);
        EXPECT_EQ(e.SpecimensCount(), c.Expected);
    }
    // An exam without a standard has no count either way: a conversion error.
    TMEWeldersENExam e;
    e.SetTvar("P");
    EXPECT_THROW(e.SpecimensCount(), EConvertError);
}

TEST(TMEWeldersENExamDerivedTest, EN13067Subgroups)
{
    TMEWeldersENExam e;
    e.SetCisloEN(13067);
    const char *materials[] = {"PE", "PP", "PVC", "PE", "PE"};
    const char *groups[] = {"3.8", "3.6", "4.1", "3.4", "3.6"};
    e.SetZaklmat1(materials[0]);
    e.SetPlastySkupina1(groups[0]);
    e.SetZaklmat2(materials[1]);
    e.SetPlastySkupina2(groups[1]);
    e.SetZaklmat3(materials[2]);
    e.SetPlastySkupina3(groups[2]);
    e.SetZaklmat4(materials[3]);
    e.SetPlastySkupina4(groups[3]);
    e.SetZaklmat5(materials[4]);
    e.SetPlastySkupina5(groups[4]);
    TEN13067Subgroups subgroups = e.EN13067Subgroups();
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(subgroups.Group(i).BaseMat(), materials[i - 1]) << i;
        EXPECT_EQ(subgroups.Group(i).Subgroup(), groups[i - 1]) << i;
    }
    // Missing entries stay empty.
    e.SetZaklmat5(QVariant());
    e.SetPlastySkupina5(QVariant());
    EXPECT_TRUE(e.EN13067Subgroups().Group(5).IsEmpty());

    const QString error = QStringLiteral("Položku pro plasty lze získat pouze pro zkoušku dle EN 13067");
    e.SetCisloEN(9606);
    EXPECT_EQ(ErrorOf([&] { e.EN13067Subgroups(); }), error);
    e.SetCisloEN(QVariant());
    EXPECT_EQ(ErrorOf([&] { e.EN13067Subgroups(); }), error);
}

TEST(TMEWeldersENExamDerivedTest, BrazingInsertionDepth)
{
    // The table: below each bound, the depth, as the exact decimal.
    const struct
    {
        double Below;
        QVariant Depth;
    } table[] = {
        {8, 5.8},   {9, 6.8},   {12, 7.8},   {14, 8.6},   {18, 10.6},  {21, 12.6},
        {25, 15.4}, {27.4, 16.4}, {34, 18.4}, {40, 23},    {53.6, 27},  {64, 32},
        {66.7, 32.5}, {80, 33.5}, {88.9, 35.5}, {106, 37.5}, {110, 47.5},
    };
    double previous = 0.1;
    for (const auto &row : table) {
        SCOPED_TRACE(row.Below);
        // From the previous bound up to just below this one.
        EXPECT_EQ(GetBrazingInsertionDepth(previous), row.Depth);
        EXPECT_EQ(GetBrazingInsertionDepth(row.Below - 0.01), row.Depth);
        previous = row.Below;
    }
    // Whole depths are integers, the rest doubles.
    EXPECT_EQ(GetBrazingInsertionDepth(39.9).typeId(), QMetaType::Int);
    EXPECT_EQ(GetBrazingInsertionDepth(27.0).typeId(), QMetaType::Double);

    const struct
    {
        QVariant Diameter;
        QVariant Depth;
    } cases[] = {
        {7.9, 5.8},  {8.0, 6.8},   {8, 6.8},          {27.4, 18.4}, {"27,4", 18.4},
        {109.9, 47.5}, {110.0, QVariant()}, {250.0, QVariant()}, {QVariant(), QVariant()},
        {0.0, QVariant()}, {-3.0, QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Diameter.toString().toStdString());
        EXPECT_EQ(GetBrazingInsertionDepth(c.Diameter), c.Depth);
    }
}
