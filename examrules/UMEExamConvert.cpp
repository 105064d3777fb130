#include "examrules/UMEExamConvert.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace examrules {

QString TrimCtl(const QString &S)
{
    const TTrimBounds t = TrimBounds(S);
    return S.mid(t.Begin, t.End - t.Begin);
}

QString VarToStr(const QVariant &V)
{
    // An empty field (not valid) answers without asking its type.
    if (!V.isValid() || V.isNull())
        return QString();
    switch (V.typeId()) {
    // The common kinds of a field without the general conversion.
    case QMetaType::QString:
        return V.value<QString>();
    case QMetaType::Int:
        return QString::number(V.value<int>());
    case QMetaType::Bool:
        return V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatFloatGeneral(V.toDouble(), 15);
    default:
        return V.toString();
    }
}

void AppendVarStr(QString &AText, const QVariant &V)
{
    if (V.typeId() == QMetaType::Int && !V.isNull()) {
        char digits[16];
        const char *end = std::to_chars(std::begin(digits), std::end(digits), V.value<int>()).ptr;
        AText += QLatin1String(digits, end - digits);
        return;
    }
    AText += VarToStr(V);
}

QVariant TrimToVarNull(const QString &S)
{
    const QString t = TrimCtl(S);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

static EConvertError IntError(QStringView S)
{
    return EConvertError(QStringLiteral("\"%1\" není platné celé číslo").arg(S));
}

namespace {

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The digits from APos on; answers how many there were.
qsizetype SkipDigits(QStringView S, qsizetype &APos)
{
    const qsizetype start = APos;
    while (APos < S.size() && IsAsciiDigit(S.at(APos)))
        ++APos;
    return APos - start;
}

void SkipSign(QStringView S, qsizetype &APos)
{
    if (APos < S.size() && (S.at(APos) == u'+' || S.at(APos) == u'-'))
        ++APos;
}

// Qt's conversions stop at an embedded NUL and take what stands before it
// ("5\0x" gives 5), so every text is first checked here to consist of the
// number alone; the converters then only compute its value.

// An optional sign and one or more ASCII digits, nothing else.
bool IsWholeNumberText(QStringView S)
{
    qsizetype pos = 0;
    SkipSign(S, pos);
    return SkipDigits(S, pos) > 0 && pos == S.size();
}

// An optional sign, digits with at most one decimal mark ("," or ".") and
// at least one digit, then an optional exponent (E, optional sign, digits),
// nothing else.
bool IsDecimalNumberText(QStringView S)
{
    qsizetype pos = 0;
    SkipSign(S, pos);
    qsizetype digits = SkipDigits(S, pos);
    if (pos < S.size() && (S.at(pos) == u',' || S.at(pos) == u'.')) {
        ++pos;
        digits += SkipDigits(S, pos);
    }
    if (digits == 0)
        return false;
    if (pos < S.size() && (S.at(pos) == u'e' || S.at(pos) == u'E')) {
        ++pos;
        SkipSign(S, pos);
        if (SkipDigits(S, pos) == 0)
            return false;
    }
    return pos == S.size();
}

} // namespace

qint64 StrToInt64(const QString &S)
{
    const QString t = TrimCtl(S);
    bool ok = false;
    const qint64 v = IsWholeNumberText(t) ? t.toLongLong(&ok, 10) : 0;
    if (!ok)
        throw IntError(S);
    return v;
}

int StrToInt(QStringView S)
{
    int v = 0;
    if (!TryStrToInt(S, v))
        throw IntError(S);
    return v;
}

bool TryStrToInt(QStringView S, int &AValue)
{
    // Up to 9 digits without a sign (the common case) always fit: their
    // value is computed directly.
    if (!S.isEmpty() && S.size() <= 9 && std::all_of(S.begin(), S.end(), IsAsciiDigit)) {
        AValue = std::accumulate(S.begin(), S.end(), 0, [](int AAcc, QChar c) { return AAcc * 10 + (c.unicode() - u'0'); });
        return true;
    }
    const QStringView t = TrimCtl(S);
    bool ok = false;
    const int v = IsWholeNumberText(t) ? t.toInt(&ok, 10) : 0;
    if (ok)
        AValue = v;
    return ok;
}

bool VarIsOrdinal(const QVariant &V)
{
    if (V.isNull())
        return false;
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

qint64 VarToInt64(const QVariant &V)
{
    if (V.isNull())
        throw EConvertError(QStringLiteral("Hodnotu Null nelze převést na celé číslo"));
    // The common kind of a field without the general conversion.
    if (V.typeId() == QMetaType::Int)
        return V.value<int>();
    if (VarIsOrdinal(V) || V.typeId() == QMetaType::Bool)
        return V.toLongLong();
    if (V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float)
        return std::llround(V.toDouble());
    return StrToInt64(V.toString());
}

// The largest magnitude that TryStrToFloat accepts.
constexpr double cMaxDecimalNumber = 1e308;

namespace {

// Powers of ten that a double holds exactly.
constexpr double cExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Up to this many digits a whole number is exact in a double.
constexpr qsizetype cExactDigits = 15;

// The common short number ("10", "2,5", "60.3": no sign, no exponent, at
// most 15 digits) computed directly. The digits form an exact whole number
// and the power of ten is exact, so the one division rounds correctly and
// gives the value any correct conversion gives. False for any other text.
bool TryShortDecimal(QStringView S, double &AValue)
{
    qint64 digits = 0;
    qsizetype count = 0;
    qsizetype decimals = -1;
    for (const QChar c : S) {
        if (c == u',' || c == u'.') {
            if (decimals >= 0)
                return false;
            decimals = 0;
        } else if (IsAsciiDigit(c) && count < cExactDigits) {
            digits = digits * 10 + (c.unicode() - u'0');
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else {
            return false;
        }
    }
    // A mark needs digits on both sides here ("5," and ",5" take the
    // general way).
    if (count == 0 || decimals == 0 || decimals == count)
        return false;
    AValue = double(digits) / cExactPowersOfTen[decimals < 0 ? 0 : decimals];
    return true;
}

// Writes the text of AScaled / 10^ADecimals (AScaled not negative) with
// ADecimals decimals after the decimal comma; answers its length.
qsizetype WriteScaled(char16_t *AText, qint64 AScaled, int ADecimals)
{
    const qint64 unit = qint64(cExactPowersOfTen[ADecimals]);
    char text[24];
    char *end = std::to_chars(std::begin(text), std::end(text), AScaled / unit).ptr;
    if (ADecimals > 0) {
        *end++ = ',';
        char decimals[8];
        const char *const decimalsBegin = decimals;
        const char *const decimalsEnd = std::to_chars(std::begin(decimals), std::end(decimals), AScaled % unit).ptr;
        // The leading zeros of the decimals.
        end = std::fill_n(end, ADecimals - (decimalsEnd - decimalsBegin), '0');
        end = std::copy(decimalsBegin, decimalsEnd, end);
    }
    return std::copy(text, end, AText) - AText;
}

// Writes the shortest text of a positive number that has at most
// ASignificant (up to 15) significant digits and at most 4 decimals,
// between 1E-3 and 1E+9, directly ("2,5", "10"); answers its length, 0
// (and nothing written) for any other number. When the number times 10^d
// is a whole number n of at most ASignificant digits, the number lies so
// near n / 10^d that this is its rounding to ASignificant digits, as the
// general conversion writes it.
qsizetype WriteShortDecimal(char16_t *AText, double AValue, int ASignificant)
{
    if (!(AValue >= 1e-3 && AValue < 1e9) || ASignificant < 1 || ASignificant > int(cExactDigits))
        return 0;
    for (int d = 0; d <= 4; ++d) {
        const double scaled = AValue * cExactPowersOfTen[d];
        if (scaled >= cExactPowersOfTen[ASignificant])
            return 0;
        if (scaled != std::floor(scaled))
            continue;
        const qint64 n = qint64(scaled);
        // A trailing zero is not written: such a number takes the general way.
        if (d > 0 && n % 10 == 0)
            return 0;
        return WriteScaled(AText, n, d);
    }
    return 0;
}

// Writes the fixed-point text of a number (0 to 4 decimals) that times
// 10^d is a whole number below 1E+15 ("60,3", "12,0"); answers its length,
// 0 (and nothing written) for any other number.
qsizetype WriteFixedShort(char16_t *AText, double AValue, int ADecimals)
{
    if (ADecimals < 0 || ADecimals > 4 || !(AValue >= 0 && AValue < 1e9) || std::signbit(AValue))
        return 0;
    const double scaled = AValue * cExactPowersOfTen[ADecimals];
    if (scaled != std::floor(scaled))
        return 0;
    return WriteScaled(AText, qint64(scaled), ADecimals);
}

} // namespace

bool TryStrToFloat(QStringView S, double &AValue)
{
    const QStringView t = TrimCtl(S);
    if (TryShortDecimal(t, AValue))
        return true;
    if (!IsDecimalNumberText(t))
        return false;
    QString c = t.toString();
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(c, &ok);
    // Written again with fewer significant digits, a number near the largest
    // double rounds up past it ("1,797693135E+308") and no longer reads; no
    // number up to 1E+308 does (it rounds to 1E+308 at most).
    if (!ok || !std::isfinite(v) || std::fabs(v) > cMaxDecimalNumber)
        return false;
    AValue = v;
    return true;
}

double StrToFloat(QStringView S)
{
    double v = 0;
    if (!TryStrToFloat(S, v))
        throw EConvertError(QStringLiteral("\"%1\" není platné číslo").arg(S));
    return v;
}

double VarToFloat(const QVariant &V)
{
    if (V.isNull())
        throw EConvertError(QStringLiteral("Hodnotu Null nelze převést na číslo"));
    // The common kinds of a field without the general conversion.
    if (V.typeId() == QMetaType::Double)
        return V.value<double>();
    if (V.typeId() == QMetaType::Int)
        return V.value<int>();
    if (VarIsOrdinal(V) || V.typeId() == QMetaType::Float)
        return V.toDouble();
    return StrToFloat(V.toString());
}

static QString DecimalComma(QString S)
{
    S.replace(QLatin1Char('.'), QLatin1Char(','));
    return S;
}

TMENumberText TMENumberText::General(double AValue, int ASignificant)
{
    TMENumberText r;
    r.FSize = WriteShortDecimal(r.FChars, AValue, ASignificant);
    if (r.FSize == 0)
        r.FText = DecimalComma(QLocale::c().toString(AValue, 'g', ASignificant).toUpper());
    return r;
}

TMENumberText TMENumberText::Fixed(double AValue, int ADecimals)
{
    TMENumberText r;
    r.FSize = WriteFixedShort(r.FChars, AValue, ADecimals);
    if (r.FSize == 0) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        r.FText = DecimalComma(c.toString(AValue, 'f', ADecimals));
    }
    return r;
}

QString FormatFloatGeneral(double AValue, int ASignificant)
{
    return TMENumberText::General(AValue, ASignificant).ToString();
}

QString FormatFloatFixed(double AValue, int ADecimals) { return TMENumberText::Fixed(AValue, ADecimals).ToString(); }

} // namespace examrules
