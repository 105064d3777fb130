/*
 * Converts between calendar dates, clock times and the day numbers scripts use, going through
 * Julian days so that Qt does the calendar work. Encoding checks the parts and raises an error for
 * a date or time that does not exist. Decoding first checks that the number is in range, then
 * splits it at the decimal point into a day and a time of day.
 */
#include "platform/script/ScriptDateTime.h"

#include "platform/script/ScriptErrors.h"

#include <cmath>

namespace {
constexpr double MsPerDay = 86400000.0;

// Julian day of day number 0; subtracting it gives a script date, adding it gives a Julian day.
qint64 BaseJulianDay()
{
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    return base;
}
} // namespace

namespace ScriptDateTime {

bool IsValid(double value)
{
    // Written so that NaN is not valid; the time of day of a negative
    // number counts away from zero, so -693593.5 is still 1 January 1.
    return value > MinDateTime - 1 && value < MaxDateTime;
}

void CheckValid(double value)
{
    if (!IsValid(value))
        throw EScriptRuntimeError::ConvertError(
            QStringLiteral("Hodnota %1 není platné datum a čas").arg(value, 0, 'g', 15));
}

// On failure result keeps its old value.
bool TryEncodeDate(qint64 year, qint64 month, qint64 day, double &result)
{
    // The ranges first: the calendar check takes int.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31
        || !QDate::isValid(int(year), int(month), int(day)))
        return false;
    // 1 January 1900 is two days after the base, so it gives 2.
    result = double(QDate(int(year), int(month), int(day)).toJulianDay() - BaseJulianDay());
    return true;
}

double EncodeDate(qint64 year, qint64 month, qint64 day)
{
    double result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EScriptRuntimeError(QStringLiteral("Neplatné datum %1.%2.%3").arg(day).arg(month).arg(year));
    return result;
}

double EncodeTime(qint64 hour, qint64 minute, qint64 second, qint64 msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EScriptRuntimeError(QStringLiteral("Neplatný čas %1:%2:%3.%4").arg(hour).arg(minute).arg(second).arg(msec));
    // 18:00 is 64800000 ms, which gives 0.75.
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MsPerDay;
}

void DecodeDate(double value, int &year, int &month, int &day)
{
    // Must come before the cast: converting NaN or a huge double to qint64 is undefined.
    CheckValid(value);
    const QDate d = QDate::fromJulianDay(BaseJulianDay() + qint64(std::trunc(value)));
    year = d.year();
    month = d.month();
    day = d.day();
}

void DecodeTime(double value, int &hour, int &minute, int &second, int &msec)
{
    CheckValid(value);
    // The fraction is rarely exact in binary, so it is rounded; cutting it off could lose a
    // millisecond. The sign is dropped: -1.25 is 06:00 on day -1.
    qint64 ms = qint64(std::llround(std::fabs(value - std::trunc(value)) * MsPerDay));
    // A fraction just below 1 can round up to a full day; it is held at 23:59:59.999, since hour
    // 24 would be invalid and the date is decoded separately.
    if (ms >= qint64(MsPerDay))
        ms = qint64(MsPerDay) - 1;
    msec = int(ms % 1000);
    ms /= 1000;
    second = int(ms % 60);
    ms /= 60;
    minute = int(ms % 60);
    hour = int(ms / 60);
}

double DateOf(double value)
{
    return std::trunc(value);
}

double TimeOf(double value)
{
    return std::fabs(value - std::trunc(value));
}

double FromQDate(const QDate &value)
{
    if (!value.isValid())
        throw EScriptRuntimeError::ConvertError(QStringLiteral("Neplatné datum"));
    return double(value.toJulianDay() - BaseJulianDay());
}

double FromQDateTime(const QDateTime &value)
{
    const QTime t = value.time();
    return FromQDate(value.date()) + t.msecsSinceStartOfDay() / MsPerDay;
}

QDateTime ToQDateTime(double value)
{
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(value, h, n, s, ms); // checks the value
    const QDate d = QDate::fromJulianDay(BaseJulianDay() + qint64(std::trunc(value)));
    return QDateTime(d, QTime(h, n, s, ms));
}

double Now()
{
    // Local time, not UTC.
    return FromQDateTime(QDateTime::currentDateTime());
}

double Today()
{
    return FromQDate(QDate::currentDate());
}

} // namespace ScriptDateTime
