// The welder card's value rules at their exact limits: safety dates older
// than two years of 365.25 days, the medical check by the welder's age, and
// the validity of a basic exam from the safety date of its group.
#include "examrules/UMEWeldersBaseExam.h"
#include "registers/UWelderCardRules.h"

#include <gtest/gtest.h>

using namespace WelderCardRules;

namespace {

// Noon, so that a quarter day either way stays on the same date.
const QDateTime cNow(QDate(2026, 6, 15), QTime(12, 0));

QVariant DaysBefore(double ADays)
{
    return cNow.addMSecs(-qint64(ADays * 24 * 3600 * 1000));
}

} // namespace

TEST(WelderCardRules, SafetyDatesAreOldAfterTwoYearsOf365AndAQuarterDays)
{
    const struct
    {
        QVariant Date;
        bool Old;
    } cases[] = {
        {DaysBefore(2 * 365.25 - 0.01), false},
        {DaysBefore(2 * 365.25 + 0.01), true},
        {QDate(2024, 6, 15), false}, // 730 days: within 730.5
        {QDate(2024, 6, 14), true},
        {QVariant(), false},
        {QVariant(QMetaType(QMetaType::QDate)), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSafetyDateOld(c.Date, cNow), c.Old) << c.Date.toString().toStdString();
}

TEST(WelderCardRules, TheMedicalCheckLimitShortensAfterTheFiftiethYear)
{
    const QDate fifty = cNow.date().addYears(-50);
    const struct
    {
        QDate Birth;
        double Days;
        bool Old;
    } cases[] = {
        {fifty, 5 * 365.25 - 0.01, false},
        {fifty, 5 * 365.25 + 0.01, true},
        {fifty.addDays(-1), 3 * 365.25 + 0.01, false}, // fifty years and a day: still 50
        {fifty.addYears(-1), 3 * 365.25 - 0.01, false},
        {fifty.addYears(-1), 3 * 365.25 + 0.01, true},
        {QDate(), 5 * 365.25 - 0.01, false},
    };
    // Born 50 years ago tomorrow: still 49, the five-year limit.
    EXPECT_EQ(WholeYears(fifty.addDays(1), cNow.date()), 49);
    EXPECT_EQ(WholeYears(fifty, cNow.date()), 50);
    EXPECT_EQ(WholeYears(fifty.addDays(-1), cNow.date()), 50);
    EXPECT_EQ(WholeYears(fifty.addYears(-1), cNow.date()), 51);
    for (const auto &c : cases) {
        EXPECT_EQ(IsMedicalCheckOld(DaysBefore(c.Days), c.Birth, cNow), c.Old)
            << c.Birth.toString().toStdString() << " " << c.Days;
    }
    EXPECT_FALSE(IsMedicalCheckOld(QVariant(), fifty.addYears(-30), cNow));
}

TEST(WelderCardRules, ValidityComesFromTheSafetyColumnOfTheDesignation)
{
    TMEWeldersBaseExam exam;
    QStringList asked;
    const auto welder = [&asked](const QVariant &ADate) {
        return [&asked, ADate](const QString &AField) {
            asked << AField;
            return ADate;
        };
    };
    const QDate safety(2024, 2, 29);
    EXPECT_EQ(BaseExamValidity(exam, QStringLiteral("ZK 135 1.1"), welder(safety)), QVariant(QDate(2026, 2, 28)));
    EXPECT_EQ(asked, QStringList{QStringLiteral("BEZP630")});
    EXPECT_TRUE(BaseExamValidity(exam, QStringLiteral("ZK 135 1.1"), welder(QDate(1900, 1, 19))).isNull());
    EXPECT_TRUE(BaseExamValidity(exam, QStringLiteral("ZK 135 1.1"), welder(QVariant())).isNull());
    EXPECT_TRUE(BaseExamValidity(exam, QStringLiteral("nic"), welder(safety)).isNull());
    // The designation object is cleared between rows: a plastics row after
    // a metal one reads its own group.
    asked.clear();
    EXPECT_FALSE(BaseExamValidity(exam, QStringLiteral("ZK 11 P1; S2"), welder(safety)).isNull());
    EXPECT_EQ(asked, QStringList{QStringLiteral("BEZPPLASTY")});
}
