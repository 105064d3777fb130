#pragma once
// The welder card's rules that depend only on values: the validity of a
// basic exam or training from the welder's safety dates, and which dates
// of the personal tab are shown red. Kept apart from the window so that
// they are tested as tables of cases.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

class TMEWeldersBaseExam;

namespace WelderCardRules {

// The earliest safety date that counts: a date on or before 19 January
// 1900 stands for "none" in old records.
QDateTime NoSafetyDateLimit();

// The "Platnost do" of a ČSN 05 0705 basic exam or training: AExam reads
// the designation AZkouska and names the safety column of its group; when
// the welder's value of that column (AWelderValue) is a date after
// NoSafetyDateLimit, the designation's expiry computed from it. Null for a
// designation that cannot be read, a group without a column, an empty or
// old date, or an exam without an end.
QVariant BaseExamValidity(TMEWeldersBaseExam &AExam, const QString &AZkouska,
                          const std::function<QVariant(const QString &AField)> &AWelderValue);

// Whole years from ABirth to ANow (the age of a welder born on ABirth).
int WholeYears(const QDate &ABirth, const QDate &ANow);

// A safety date older than 2 × 365.25 days before ANow; an empty value is
// never old.
bool IsSafetyDateOld(const QVariant &ADate, const QDateTime &ANow);

// A medical check older than 5 × 365.25 days for a welder aged 50 or less
// at ANow, 3 × 365.25 days for an older one; an empty check is never old
// (without a date of birth the younger rule holds).
bool IsMedicalCheckOld(const QVariant &ACheck, const QVariant &ABirth, const QDateTime &ANow);

} // namespace WelderCardRules
