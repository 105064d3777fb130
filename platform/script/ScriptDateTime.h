#pragma once
// Date-time numbers of the scripts: days since 30 December 1899 with the
// time of day as the fraction (the classic TDateTime).

#include <QDateTime>

namespace ScriptDateTime {

// Raises EScriptRuntimeError for a date that does not exist.
double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, double &result);
void DecodeDate(double value, int &year, int &month, int &day);
void DecodeTime(double value, int &hour, int &minute, int &second, int &msec);

// The whole days (toward minus infinity) and the time fraction.
double DateOf(double value);
double TimeOf(double value);

double FromQDateTime(const QDateTime &value);
double FromQDate(const QDate &value);
QDateTime ToQDateTime(double value);

double Now();
double Today();

} // namespace ScriptDateTime
