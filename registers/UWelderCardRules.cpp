/*
 * Decides from plain values when an exam loses its validity and which of a welder's dates count as
 * old. Values arrive as QVariant and pass through AsDateTime, which makes null or non-date input
 * an invalid moment; its callers turn that into a null validity or into "not old". The two age
 * checks share OlderThanYears and differ in the number of years.
 */
#include "registers/UWelderCardRules.h"

#include "core/base/Exception.h"
#include "examrules/UMEWeldersBaseExam.h"

namespace WelderCardRules {

namespace {

constexpr double cDayMSecs = 24.0 * 60 * 60 * 1000;

// AValue as a moment (a date at midnight); invalid when it is no date.
QDateTime AsDateTime(const QVariant &AValue)
{
    if (AValue.isNull())
        return {};
    if (AValue.typeId() == QMetaType::QDateTime)
        return AValue.toDateTime();
    const QDate date = AValue.toDate();
    return date.isValid() ? date.startOfDay() : QDateTime();
}

// AValue lies more than AYears × 365.25 days before ANow.
bool OlderThanYears(const QVariant &AValue, double AYears, const QDateTime &ANow)
{
    const QDateTime moment = AsDateTime(AValue);
    if (!moment.isValid())
        return false;
    // With AYears 2 the span is 730.5 days: at noon on 10 March 2025 the limit is midnight of 11
    // March 2023, so 10 March counts as older and 11 March does not.
    return moment < ANow.addMSecs(-qint64(AYears * 365.25 * cDayMSecs));
}

} // namespace

QDateTime NoSafetyDateLimit()
{
    return QDate(1900, 1, 19).startOfDay();
}

QVariant BaseExamValidity(TMEWeldersBaseExam &AExam, const QString &AZkouska,
                          const std::function<QVariant(const QString &AField)> &AWelderValue)
{
    try {
        AExam.Clear();
        AExam.SetZkouska(AZkouska);
        const QString field = AExam.SafetyFieldName();
        if (field.isEmpty())
            return {};
        const QDateTime safety = AsDateTime(AWelderValue(field));
        if (!safety.isValid() || safety <= NoSafetyDateLimit())
            return {};
        const QDateTime expiry = AExam.GetExpirationDate(safety);
        return expiry.isValid() ? QVariant(expiry.date()) : QVariant();
    } catch (const Exception &) {
        // A designation that cannot be read has no validity.
        return {};
    }
}

int WholeYears(const QDate &ABirth, const QDate &ANow)
{
    int years = ANow.year() - ABirth.year();
    if (ANow.month() < ABirth.month() || (ANow.month() == ABirth.month() && ANow.day() < ABirth.day()))
        --years;
    return years;
}

bool IsSafetyDateOld(const QVariant &ADate, const QDateTime &ANow)
{
    return OlderThanYears(ADate, 2, ANow);
}

bool IsMedicalCheckOld(const QVariant &ACheck, const QVariant &ABirth, const QDateTime &ANow)
{
    const QDate birth = ABirth.toDate();
    // A welder born on 1 June 1974 is still 50 on 31 May 2025 and gets five years; a day later he
    // is 51 and gets three.
    const bool older = birth.isValid() && WholeYears(birth, ANow.date()) > 50;
    return OlderThanYears(ACheck, older ? 3 : 5, ANow);
}

} // namespace WelderCardRules
