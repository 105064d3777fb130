#pragma once
// Text formatting of the scripts with the classic codes: Format, the float
// conversions and FormatDateTime. The process format settings are those of
// the Czech locale unless the host replaces them.

#include "platform/script/ScriptValue.h"

#include <QStringList>

struct ScriptFormatSettings
{
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QChar(0x00A0);
    QChar DateSeparator = QLatin1Char('.');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongDateFormat = QStringLiteral("d. mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("h:nn");
    QString LongTimeFormat = QStringLiteral("h:nn:ss");
    QString TimeAMString = QStringLiteral("dop.");
    QString TimePMString = QStringLiteral("odp.");
    QString CurrencyString = QStringLiteral("Kč");
    int CurrencyDecimals = 2;
    QStringList ShortMonthNames;
    QStringList LongMonthNames;
    QStringList ShortDayNames; // Sunday first
    QStringList LongDayNames;

    // The Czech settings (1029).
    static ScriptFormatSettings Czech();
    // The process settings (Czech until SetDefault is called).
    static const ScriptFormatSettings &Default();
    static void SetDefault(const ScriptFormatSettings &settings);
};

namespace ScriptFormat {

// Format with %[index:][-][width][.precision]type, types d u e f g n m s x
// and %%. Raises EScriptRuntimeError for a code that does not fit its
// argument or a missing argument.
QString Format(const QString &format, const ScriptArray &args,
               const ScriptFormatSettings &fs = ScriptFormatSettings::Default());

// General format with 15 significant digits ("1,5", "1E20").
QString FloatToStr(double value, const ScriptFormatSettings &fs = ScriptFormatSettings::Default());
// Accepts the locale's decimal separator (and the point); raises
// EScriptRuntimeError for text that is not a number.
double StrToFloat(const QString &text, const ScriptFormatSettings &fs = ScriptFormatSettings::Default());
bool TryStrToFloat(const QString &text, double &value,
                   const ScriptFormatSettings &fs = ScriptFormatSettings::Default());
// Decimal or $hex with optional sign and surrounding blanks.
bool TryStrToInt(const QString &text, qint64 &value);
qint64 StrToInt(const QString &text);

// Date codes: d dd ddd dddd ddddd dddddd m mm mmm mmmm (minutes right after
// h or hh) yy yyyy h hh n nn s ss z zzz t tt c am/pm a/p ampm / : and
// quoted text.
QString FormatDateTime(const QString &format, double value,
                       const ScriptFormatSettings &fs = ScriptFormatSettings::Default());
QString DateToStr(double value, const ScriptFormatSettings &fs = ScriptFormatSettings::Default());
QString TimeToStr(double value, const ScriptFormatSettings &fs = ScriptFormatSettings::Default());
QString DateTimeToStr(double value, const ScriptFormatSettings &fs = ScriptFormatSettings::Default());

} // namespace ScriptFormat
