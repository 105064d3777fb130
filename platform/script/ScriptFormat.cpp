/*
 * Turns script numbers and date values into text and reads numbers back, with the separators,
 * names and date patterns taken from a ScriptFormatSettings. Format walks its pattern once, takes
 * the arguments in order and hands floats to the FixedFloat, GeneralFloat and ScientificFloat
 * helpers, which format the absolute value and deal with the sign separately. FormatDateTime
 * splits the value into its parts and expands one code after another, calling its worker again for
 * codes that stand for a whole pattern of the settings. Callers that pass no settings share one
 * process-wide object. Misfits raise EScriptRuntimeError, while the Try functions return false.
 */
#include "platform/script/ScriptFormat.h"

#include "platform/script/ScriptDateTime.h"
#include "platform/script/ScriptLimits.h"

#include <QMutex>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

QMutex &SettingsMutex()
{
    static QMutex m;
    return m;
}

ScriptFormatSettings &SettingsStore()
{
    // Created on the first call, so it does not depend on the order in which static objects of
    // other source files are built.
    static ScriptFormatSettings s = ScriptFormatSettings::Czech();
    return s;
}

[[noreturn]] void FormatError(const QString &format)
{
    throw EScriptRuntimeError(QStringLiteral("Formát '%1' je neplatný nebo neodpovídá argumentu").arg(format));
}

// Decimal digits of |value| rounded to `precision` significant digits, and
// the decimal exponent of the first digit.
void SignificantDigits(double value, int precision, QByteArray &digits, int &exponent)
{
    char buf[64];
    // The rounding is left to %e, so a carry shows up in the exponent: 9.99 with 2 digits prints
    // 1.0e+01 and gives digits "1" and exponent 1. With precision at most 18, as GeneralFloat
    // ensures, the text fits the buffer.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
    // buf: d.ddddde[+-]xx
    digits.clear();
    const char *p = buf;
    // Whatever is not a digit before the 'e' is skipped, so the decimal point character of the C
    // locale does not matter.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
    exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Trailing zeros go, but one digit stays, so the callers can read digits[0] without a test.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
}

QString SpecialFloat(double value)
{
    // NaN has to be tested first: it compares false with 0 and would otherwise come out as INF.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Plain notation is used while the exponent of the first digit lies between -5 and precision - 1,
// and E notation outside that range. With precision 15, 0.00001 gives "0,00001", 0.000001 gives
// "1E-6" and 1E15 gives "1E15".
QString GeneralFloat(double value, int precision, const ScriptFormatSettings &fs)
{
    if (!std::isfinite(value))
        return SpecialFloat(value);
    if (value == 0)
        return QStringLiteral("0");
    // A precision out of range is replaced, not clamped: both 0 and 30 mean 15 digits.
    if (precision < 1 || precision > 18)
        precision = 15;
    QByteArray digits;
    int exp = 0;
    SignificantDigits(value, precision, digits, exp);
    QString result = value < 0 ? QStringLiteral("-") : QString();
    if (exp >= precision || exp < -5) {
        result += QLatin1Char(digits[0]);
        if (digits.size() > 1) {
            result += fs.DecimalSeparator;
            result += QString::fromLatin1(digits.mid(1));
        }
        result += QStringLiteral("E") + QString::number(exp);
        return result;
    }
    if (exp < 0) {
        result += QLatin1Char('0');
        result += fs.DecimalSeparator;
        // The zeros between the separator and the first digit: 0.0025 has digits "25" and exponent
        // -3, so two zeros are added and the text is "0,0025".
        result += QString(-exp - 1, QLatin1Char('0'));
        result += QString::fromLatin1(digits);
        return result;
    }
    const QString d = QString::fromLatin1(digits);
    // The stripped zeros of a whole number are put back: 1200 has digits "12" and exponent 3, so 3
    // + 1 - 2 = 2 zeros follow.
    if (d.size() <= exp + 1)
        return result + d + QString(exp + 1 - d.size(), QLatin1Char('0'));
    return result + d.left(exp + 1) + fs.DecimalSeparator + d.mid(exp + 1);
}

QString GroupThousands(const QString &intPart, QChar sep)
{
    QString out;
    const int n = intPart.size();
    for (int i = 0; i < n; ++i) {
        // Counts from the right end, so the first group may be short: in "1234567" a separator
        // goes before index 1 (6 digits left) and index 4 (3 left). The text must hold digits
        // only, because a sign would be counted as one.
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += intPart[i];
    }
    return out;
}

QString FixedFloat(double value, int decimals, bool thousands, const ScriptFormatSettings &fs)
{
    if (!std::isfinite(value))
        return SpecialFloat(value);
    // A negative count means that none was given and becomes 2, while a count that is too large is
    // cut to 18.
    if (decimals < 0)
        decimals = 2;
    if (decimals > 18)
        decimals = 18;
    QString text = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = text;
    QString frac;
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = text.left(dot);
        frac = text.mid(dot + 1);
    }
    if (thousands)
        intPart = GroupThousands(intPart, fs.ThousandSeparator);
    QString result = intPart;
    if (!frac.isEmpty())
        result += fs.DecimalSeparator + frac;
    // The minus is written only if a nonzero digit is left after rounding, so -0.001 with 2
    // decimals gives "0,00" and not "-0,00". The test reads the ungrouped text, which already
    // holds the rounded digits.
    bool negative = false;
    if (value < 0)
        for (const QChar ch : text)
            negative = negative || (ch >= QLatin1Char('1') && ch <= QLatin1Char('9'));
    return negative ? QLatin1Char('-') + result : result;
}

// The precision counts all digits of the mantissa, and the exponent has a sign and at least three
// digits: 1234.5 with precision 3 prints as 1.23E+03 and becomes "1,23E+003".
QString ScientificFloat(double value, int precision, const ScriptFormatSettings &fs)
{
    if (!std::isfinite(value))
        return SpecialFloat(value);
    if (precision < 1 || precision > 18)
        precision = 15;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", precision - 1, std::fabs(value));
    QString text = QString::fromLatin1(buf);
    const int e = text.indexOf(QLatin1Char('E'));
    QString mant = text.left(e);
    const int exp = text.mid(e + 1).toInt();
    mant.replace(QLatin1Char('.'), fs.DecimalSeparator);
    QString expText = QString::number(std::abs(exp)).rightJustified(3, QLatin1Char('0'));
    QString result = mant + QLatin1Char('E') + (exp < 0 ? QLatin1Char('-') : QLatin1Char('+')) + expText;
    return value < 0 ? QLatin1Char('-') + result : result;
}

// A DateTime passes as a number, so the float codes can print its raw value. Booleans and strings
// do not, even where they could be converted.
bool IsNumberArg(const ScriptValue &v)
{
    return v.Type() == ScriptValueType::Integer || v.Type() == ScriptValueType::Double
        || v.Type() == ScriptValueType::DateTime;
}

} // namespace

// Fills in the name lists alone; the separators, patterns and currency come from the member
// initializers. The order matters, since months are looked up by month - 1 and days by a number
// where Sunday is 0.
ScriptFormatSettings ScriptFormatSettings::Czech()
{
    ScriptFormatSettings s;
    s.ShortMonthNames = {QStringLiteral("led"), QStringLiteral("úno"), QStringLiteral("bře"), QStringLiteral("dub"),
                         QStringLiteral("kvě"), QStringLiteral("čvn"), QStringLiteral("čvc"), QStringLiteral("srp"),
                         QStringLiteral("zář"), QStringLiteral("říj"), QStringLiteral("lis"), QStringLiteral("pro")};
    s.LongMonthNames = {QStringLiteral("leden"), QStringLiteral("únor"), QStringLiteral("březen"),
                        QStringLiteral("duben"), QStringLiteral("květen"), QStringLiteral("červen"),
                        QStringLiteral("červenec"), QStringLiteral("srpen"), QStringLiteral("září"),
                        QStringLiteral("říjen"), QStringLiteral("listopad"), QStringLiteral("prosinec")};
    s.ShortDayNames = {QStringLiteral("ne"), QStringLiteral("po"), QStringLiteral("út"), QStringLiteral("st"),
                       QStringLiteral("čt"), QStringLiteral("pá"), QStringLiteral("so")};
    s.LongDayNames = {QStringLiteral("neděle"), QStringLiteral("pondělí"), QStringLiteral("úterý"),
                      QStringLiteral("středa"), QStringLiteral("čtvrtek"), QStringLiteral("pátek"),
                      QStringLiteral("sobota")};
    return s;
}

const ScriptFormatSettings &ScriptFormatSettings::Default()
{
    return SettingsStore();
}

void ScriptFormatSettings::SetDefault(const ScriptFormatSettings &settings)
{
    QMutexLocker lock(&SettingsMutex());
    SettingsStore() = settings;
}

namespace ScriptFormat {

QString FloatToStr(double value, const ScriptFormatSettings &fs)
{
    return GeneralFloat(value, 15, fs);
}

// With ',' as the separator both "1,5" and "1.5" give 1.5. Text that is empty or holds both
// characters fails before value is written.
bool TryStrToFloat(const QString &text, double &value, const ScriptFormatSettings &fs)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (fs.DecimalSeparator != QLatin1Char('.')) {
        // With both characters present the point would have to be a thousands mark. "1.234,5" is
        // therefore refused, since replacing the comma would leave two points.
        if (t.contains(QLatin1Char('.')) && t.contains(fs.DecimalSeparator))
            return false;
        t.replace(fs.DecimalSeparator, QLatin1Char('.'));
    }
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

double StrToFloat(const QString &text, const ScriptFormatSettings &fs)
{
    double v = 0;
    if (!TryStrToFloat(text, v, fs))
        throw EScriptRuntimeError(QStringLiteral("'%1' není platné číslo").arg(text));
    return v;
}

// The sign is taken off first, so it may stand before a hex prefix: "-$10" gives -16. Empty text
// or text that starts with some other character matches no branch, so ok stays false and value is
// untouched.
bool TryStrToInt(const QString &text, qint64 &value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t[0] == QLatin1Char('-');
        t = t.mid(1);
    }
    bool ok = false;
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else if (!t.isEmpty() && t[0].isDigit())
        value = t.toLongLong(&ok, 10);
    if (ok && negative)
        value = -value;
    return ok;
}

qint64 StrToInt(const QString &text)
{
    qint64 v = 0;
    if (!TryStrToInt(text, v))
        throw EScriptRuntimeError(QStringLiteral("'%1' není platné celé číslo").arg(text));
    return v;
}

// `next` is the index of the argument to use next. Each code moves it on by one, '*' takes one
// more, and "n:" sets it for this code and those that follow: "%1:s %s" with a, b, c gives "b c".
QString Format(const QString &format, const ScriptArray &args, const ScriptFormatSettings &fs)
{
    QString out;
    // Tests the length the result would have before growing it, so an oversized result is refused
    // without being built.
    const auto append = [&out](QStringView text) {
        ScriptLimits::CheckStringLength(qint64(out.size()) + text.size());
        out += text;
    };
    const qint64 count = qint64(args.size());
    qint64 next = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        if (format[i] != QLatin1Char('%')) {
            qsizetype end = format.indexOf(QLatin1Char('%'), i);
            if (end < 0)
                end = n;
            append(QStringView(format).mid(i, end - i));
            i = end;
            continue;
        }
        const qsizetype start = i++;
        if (i < n && format[i] == QLatin1Char('%')) {
            append(u"%");
            ++i;
            continue;
        }
        // A width or precision: digits, or '*' for the next argument. A
        // number larger than the longest string is an error, not a
        // wrap-around; a negative one (from an argument) means none.
        auto readNumber = [&](qint64 &value) -> bool {
            // The number is taken before the value it applies to, so "%*d" with the arguments 5
            // and 42 gives 42 in a field of 5.
            if (i < n && format[i] == QLatin1Char('*')) {
                ++i;
                if (next >= count || args[size_t(next)].Type() != ScriptValueType::Integer)
                    FormatError(format.mid(start, i - start));
                value = args[size_t(next++)].RawInt();
            } else {
                if (i >= n || !format[i].isDigit())
                    return false;
                value = 0;
                while (i < n && format[i].isDigit()) {
                    // Once the value is over the limit further digits are read but not added, so
                    // it cannot overflow and still fails the check below.
                    if (value <= ScriptLimits::MaxStringLength())
                        value = value * 10 + format[i].digitValue();
                    ++i;
                }
            }
            ScriptLimits::CheckStringLength(value);
            value = std::max<qint64>(value, -1);
            return true;
        };
        bool left = false;
        qint64 width = -1;
        qint64 precision = -1;
        {
            // An argument index "n:" (digits only); one past the arguments
            // is as bad as any larger.
            qsizetype j = i;
            qint64 index = 0;
            // Looks ahead with j and moves i only when a colon follows, so the 5 of "%5d" is read
            // again as the width. Capping at count keeps a long index from overflowing and still
            // leaves it out of range for the test below.
            while (j < n && format[j].isDigit())
                index = std::min(index * 10 + format[j++].digitValue(), count);
            if (j > i && j < n && format[j] == QLatin1Char(':')) {
                next = index;
                i = j + 1;
            }
        }
        if (i < n && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        readNumber(width);
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            // A point without digits means precision 0, which differs from no point at all: "%.f"
            // prints no decimals, "%f" prints two.
            if (!readNumber(precision))
                precision = 0;
        }
        if (i >= n)
            FormatError(format.mid(start));
        const QChar type = format[i++].toLower();
        const QString spec = format.mid(start, i - start);
        // Catches a pattern with more codes than arguments as well as an explicit index past the
        // end.
        if (next >= count)
            FormatError(spec);
        const ScriptValue &arg = args[size_t(next++)];
        // The float codes take at most 18 digits and treat more as none.
        const int digits = int(std::min<qint64>(precision, 99));
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u':
        case 'x': {
            if (arg.Type() != ScriptValueType::Integer)
                FormatError(spec);
            // The number is built without its sign, so zeros from the precision go between sign
            // and digits: -5 with "%.3d" gives "-005". The negation is done unsigned, because the
            // lowest qint64 has no positive counterpart. Codes x and u show a negative value as
            // its 64-bit pattern, so -1 in hex is sixteen F digits.
            const qint64 v = arg.RawInt();
            QString number;
            if (type == QLatin1Char('x'))
                number = QString::number(quint64(v), 16).toUpper();
            else if (type == QLatin1Char('u'))
                number = QString::number(quint64(v));
            else
                number = QString::number(v < 0 ? -(quint64(v)) : quint64(v));
            if (precision > number.size())
                number = number.rightJustified(precision, QLatin1Char('0'));
            text = (type == QLatin1Char('d') && v < 0) ? QLatin1Char('-') + number : number;
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            if (!IsNumberArg(arg))
                FormatError(spec);
            // Codes f and n pass a missing precision on as -1, which FixedFloat turns into 2. Code
            // m takes CurrencyDecimals instead and puts the currency after a space, so 1234.5
            // reads "1 234,50 Kč" with the Czech settings.
            const double v = arg.ToDouble();
            if (type == QLatin1Char('e'))
                text = ScientificFloat(v, digits < 0 ? 15 : digits, fs);
            else if (type == QLatin1Char('f'))
                text = FixedFloat(v, digits, false, fs);
            else if (type == QLatin1Char('n'))
                text = FixedFloat(v, digits, true, fs);
            else if (type == QLatin1Char('g'))
                text = GeneralFloat(v, digits < 0 ? 15 : digits, fs);
            else
                text = FixedFloat(v, digits < 0 ? fs.CurrencyDecimals : digits, true, fs) + QLatin1Char(' ')
                    + fs.CurrencyString;
            break;
        }
        case 's':
            // Simple values of other types are converted to text. A precision is the maximum
            // length, so "%.2s" of "abc" gives "ab".
            if (arg.IsNull() || arg.IsObject() || arg.IsArray())
                FormatError(spec);
            text = arg.ToString();
            if (precision >= 0)
                text = text.left(precision);
            break;
        default:
            FormatError(spec);
        }
        if (width > text.size()) {
            // Checked before the padding is made, since a huge width would otherwise be allocated
            // first.
            ScriptLimits::CheckStringLength(qint64(out.size()) + width);
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        }
        append(text);
    }
    return out;
}

namespace {

QString Pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Appends to out. The parameter depth counts how many patterns are nested: codes that expand to a
// pattern of the settings do so at depths 0 and 1 and add nothing at depth 2, so a pattern that
// refers to itself ends.
void AppendDateTime(QString &out, const QString &format, double value, const ScriptFormatSettings &fs, int depth)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    ScriptDateTime::DecodeDate(value, year, month, day);
    ScriptDateTime::DecodeTime(value, hour, minute, second, msec);
    const qsizetype n = format.size();
    // The last letter code seen. Separators and quoted text leave it alone, so in "h:mm" it is
    // still H when the m is reached.
    QChar lastToken;
    bool use12Hour = false;
    {
        // Found out before the loop, because the am/pm code usually follows the hour it affects.
        const QString lower = format.toLower();
        use12Hour = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"))
            || lower.contains(QLatin1String("ampm"));
    }
    qsizetype i = 0;
    while (i < n) {
        // Each code adds a few characters; stop before the text is too long.
        ScriptLimits::CheckStringLength(out.size());
        QChar c = format[i];
        // Runs to the next quote of the same kind, so the other kind may stand inside. Without a
        // closing quote the rest of the pattern is literal.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        QChar token = c.toUpper();
        if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
            // Right after an hour, m means minutes. The token is then recorded as N, so a later m
            // is a month again.
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastToken = token;
        }
        qsizetype count = 1;
        auto takeRun = [&]() {
            count = 1;
            // Compares with c and not with token, which may have been changed from M to N while
            // the text still holds m.
            while (i + count < n && format[i + count].toUpper() == c.toUpper())
                ++count;
            i += count;
        };
        switch (token.unicode()) {
        case 'Y':
            takeRun();
            // One or two letters give two digits, more give four: 2007 becomes "07" or "2007".
            out += count <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
            break;
        case 'M':
            takeRun();
            // Names are read with value(), which returns an empty string for a missing entry, so
            // settings with short lists print nothing there.
            if (count == 1)
                out += QString::number(month);
            else if (count == 2)
                out += Pad(month, 2);
            else if (count == 3)
                out += fs.ShortMonthNames.value(month - 1);
            else
                out += fs.LongMonthNames.value(month - 1);
            break;
        case 'D': {
            takeRun();
            // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and leaves
            // the other days as they are.
            const int dow = QDate(year, month, day).dayOfWeek() % 7; // Sunday = 0
            if (count == 1)
                out += QString::number(day);
            else if (count == 2)
                out += Pad(day, 2);
            else if (count == 3)
                out += fs.ShortDayNames.value(dow);
            else if (count == 4)
                out += fs.LongDayNames.value(dow);
            else if (depth < 2)
                AppendDateTime(out, count == 5 ? fs.ShortDateFormat : fs.LongDateFormat, value, fs, depth + 1);
            break;
        }
        case 'H': {
            takeRun();
            int h = hour;
            if (use12Hour) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += count == 1 ? QString::number(h) : Pad(h, 2);
            break;
        }
        case 'N':
            takeRun();
            out += count == 1 ? QString::number(minute) : Pad(minute, 2);
            break;
        case 'S':
            takeRun();
            out += count == 1 ? QString::number(second) : Pad(second, 2);
            break;
        case 'Z':
            takeRun();
            // Below three letters the number is not padded: 5 ms is "5" with z and "005" with zzz.
            out += count < 3 ? QString::number(msec) : Pad(msec, 3);
            break;
        case 'T':
            takeRun();
            if (depth < 2)
                AppendDateTime(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs, depth + 1);
            break;
        case 'C':
            // Repeated letters are not one code here, so each c is expanded by itself.
            ++i;
            if (depth < 2) {
                AppendDateTime(out, fs.ShortDateFormat, value, fs, depth + 1);
                // At exact midnight the time is left out and just the date is printed.
                if (hour || minute || second || msec) {
                    out += QLatin1Char(' ');
                    AppendDateTime(out, fs.LongTimeFormat, value, fs, depth + 1);
                }
            }
            break;
        case 'A': {
            const QStringView rest = QStringView(format).mid(i); // no copy: the format may be long
            const bool pm = hour >= 12;
            // The two slash forms copy their letters from the pattern and so keep its case:
            // "AM/PM" gives "PM" in the afternoon, "am/pm" gives "pm". The form without a slash
            // takes its text from the settings. Any other a is a literal character.
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                out += pm ? rest.mid(3, 2) : rest.left(2);
                i += 5;
            } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                out += pm ? rest.mid(2, 1) : rest.left(1);
                i += 3;
            } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        }
        case '/':
            out += fs.DateSeparator;
            ++i;
            break;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            break;
        default:
            out += c;
            ++i;
            break;
        }
    }
}

} // namespace

QString FormatDateTime(const QString &format, double value, const ScriptFormatSettings &fs)
{
    QString out;
    AppendDateTime(out, format.isEmpty() ? QStringLiteral("c") : format, value, fs, 0);
    return out;
}

QString DateToStr(double value, const ScriptFormatSettings &fs)
{
    // The pattern comes from the same settings that supply the separators, so "dd.mm.yyyy" prints
    // its points literally, while a '/' in it would become DateSeparator.
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

QString TimeToStr(double value, const ScriptFormatSettings &fs)
{
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

QString DateTimeToStr(double value, const ScriptFormatSettings &fs)
{
    return FormatDateTime(QStringLiteral("c"), value, fs);
}

} // namespace ScriptFormat
