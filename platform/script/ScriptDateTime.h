#pragma once
// Date-time numbers of the scripts: days since 30 December 1899 with the
// time of day as the fraction (the classic TDateTime).

#include <QDateTime>

namespace ScriptDateTime {

// The numbers of the years 1 to 9999: from 1 January 1 (-693593) to the
// end of 31 December 9999 (just below 2958466).
constexpr double MinDateTime = -693593.0;
constexpr double MaxDateTime = 2958466.0; // not included
bool IsValid(double value);
// Raises a conversion error (class EConvertError) for a number that is no
// date: out of the range, infinite or not a number.
void CheckValid(double value);

// Raise EScriptRuntimeError for a date or time that does not exist.
double EncodeDate(qint64 year, qint64 month, qint64 day);
double EncodeTime(qint64 hour, qint64 minute, qint64 second, qint64 msec);
bool TryEncodeDate(qint64 year, qint64 month, qint64 day, double &result);
// Raise a conversion error for a number that is no date (CheckValid).
void DecodeDate(double value, int &year, int &month, int &day);
void DecodeTime(double value, int &hour, int &minute, int &second, int &msec);

// The whole days (toward minus infinity) and the time fraction.
double DateOf(double value);
double TimeOf(double value);

// Raise a conversion error for an invalid date.
double FromQDateTime(const QDateTime &value);
double FromQDate(const QDate &value);
// Raises a conversion error for a number that is no date (CheckValid).
QDateTime ToQDateTime(double value);

double Now();
double Today();

} // namespace ScriptDateTime
