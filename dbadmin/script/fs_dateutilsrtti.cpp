/*
 * Adds date functions to a script registry, working on day counts held in a double: the whole part
 * is the date, the fraction the time of day. Month and year steps go through AddMonths, which
 * picks the target day and leaves the rebuilding of the value to Recode; RecodeDay calls Recode
 * directly. The callbacks keep no state, so the module object is needed just while its constructor
 * runs.
 */
#include "dbadmin/script/fs_dateutilsrtti.h"

#include "platform/script/ScriptDateTime.h"
#include "platform/script/ScriptFormat.h"
#include "platform/script/ScriptRegistry.h"

namespace {

const QString ModuleName = QStringLiteral("TfsDateUtilsFunctions");
const QString Category = QStringLiteral("Datum a čas");

// Gives a raw day count the script's date-time type; the callbacks that return a date pass their
// result through here.
ScriptValue Date(double value)
{
    return ScriptValue::FromDateTime(value);
}

// The date part of `value` with year, month and day replaced; the time of
// day is kept. A date that does not exist raises the conversion error.
double Recode(double value, int year, int month, int day)
{
    double date = 0;
    if (!ScriptDateTime::TryEncodeDate(year, month, day, date))
        throw EScriptRuntimeError(QStringLiteral("Neplatné datum %1.%2.%3").arg(day).arg(month).arg(year),
                                  QStringLiteral("EConvertError"), nullptr, 0, 0);
    // Before 30 December 1899 the time of day counts away from zero.
    const double time = ScriptDateTime::TimeOf(value);
    // With date -2 and time 0.25 the result is -2.25; adding would give -1.75, which lies on
    // another day.
    return date < 0 ? date - time : date + time;
}

// Calendar months forward (or back); a day past the end of the target
// month becomes its last day.
double AddMonths(double value, qint64 months)
{
    int year = 0, month = 0, day = 0;
    ScriptDateTime::DecodeDate(value, year, month, day);
    // Months are counted from year 0 with January as 0, so division and remainder give year and
    // month back: November 2023 plus 3 is 24276 + 10 + 3 = 24289, which is year 2024, remainder 1,
    // February.
    const qint64 total = qint64(year) * 12 + (month - 1) + months;
    const qint64 newYear = total / 12;
    const int newMonth = int(total % 12) + 1;
    // A total below 12 gives year 0 or less and ends here, so a negative remainder never reaches
    // QDate as a month.
    if (newYear < 1 || newYear > 9999)
        throw EScriptRuntimeError(QStringLiteral("Datum je mimo povolený rozsah"), QStringLiteral("EConvertError"), nullptr, 0, 0);
    // 31 January 2024 plus one month: February has 29 days, min(31, 29) gives 29 February.
    const int lastDay = QDate(int(newYear), newMonth, 1).daysInMonth();
    return Recode(value, int(newYear), newMonth, std::min(day, lastDay));
}

} // namespace

TfsDateUtilsFunctions::TfsDateUtilsFunctions(ScriptRegistry &AScript)
{
    ScriptOwnerScope owner(AScript, ModuleName);
    AScript.AddFunction(QStringLiteral("function DateOf(const AValue: TDateTime): TDateTime"),
                        [](ScriptCall &c) { return Date(ScriptDateTime::DateOf(c.Double(0))); }, Category);
    AScript.AddFunction(QStringLiteral("function TimeOf(const AValue: TDateTime): TDateTime"),
                        [](ScriptCall &c) { return Date(ScriptDateTime::TimeOf(c.Double(0))); }, Category);
    AScript.AddFunction(QStringLiteral("function IncDay(const AValue: TDateTime; const ANumberOfDays: Word): TDateTime"),
                        [](ScriptCall &c) { return Date(c.Double(0) + double(c.Int(1))); }, Category);
    AScript.AddFunction(QStringLiteral("function IncMonth(const AValue: TDateTime; const ANumberOfMonths: Word): TDateTime"),
                        [](ScriptCall &c) { return Date(AddMonths(c.Double(0), c.Int(1))); }, Category);
    // A year is 12 calendar months, so 29 February plus one year becomes 28 February.
    AScript.AddFunction(QStringLiteral("function IncYear(const AValue: TDateTime; const ANumberOfYears: Word): TDateTime"),
                        [](ScriptCall &c) { return Date(AddMonths(c.Double(0), c.Int(1) * 12)); }, Category);
    AScript.AddFunction(QStringLiteral("function RecodeDay(const AValue: TDateTime; const ADay: Word): TDateTime"),
                        [](ScriptCall &c) {
                            const double value = c.Double(0);
                            int year = 0, month = 0, day = 0;
                            ScriptDateTime::DecodeDate(value, year, month, day);
                            // Checked as a 64-bit number before the narrowing to int, so a huge
                            // value cannot wrap round to a valid day. Day 0 exists in no month and
                            // makes Recode raise its error; 31 in a 30-day month passes here and
                            // is refused there.
                            const qint64 newDay = c.Int(1);
                            return Date(Recode(value, year, month, newDay < 1 || newDay > 31 ? 0 : int(newDay)));
                        },
                        Category);
    AScript.AddFunction(QStringLiteral("function VarFromDateTime(const DateTime: TDateTime): Variant"),
                        [](ScriptCall &c) { return Date(c.Double(0)); }, Category);
    AScript.AddFunction(QStringLiteral("function VarFormatDateTime(Format: string; vDate: Variant): string"),
                        [](ScriptCall &c) {
                            // A Null variant gives an empty string whatever the format, and is
                            // tested before the value is read as a number.
                            if (c.Arg(1).IsNull())
                                return ScriptValue(QString());
                            return ScriptValue(ScriptFormat::FormatDateTime(c.String(0), c.Double(1)));
                        },
                        Category);
}

void TfsDateUtilsFunctions::Register()
{
    ScriptModules::Add(ModuleName, [](ScriptRegistry &script) { TfsDateUtilsFunctions module(script); });
}

void TfsDateUtilsFunctions::Unregister()
{
    ScriptModules::Remove(ModuleName);
}
