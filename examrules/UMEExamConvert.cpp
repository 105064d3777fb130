#include "examrules/UMEExamConvert.h"

#include <QLocale>

#include <cmath>

namespace examrules {

QString TrimCtl(const QString &S)
{
    qsizetype b = 0;
    qsizetype e = S.size();
    while (b < e && S.at(b).unicode() <= 32)
        ++b;
    while (e > b && S.at(e - 1).unicode() <= 32)
        --e;
    return S.mid(b, e - b);
}

QString VarToStr(const QVariant &V)
{
    if (V.isNull())
        return QString();
    if (V.typeId() == QMetaType::Bool)
        return V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float)
        return FormatFloatGeneral(V.toDouble(), 15);
    return V.toString();
}

QVariant TrimToVarNull(const QString &S)
{
    const QString t = TrimCtl(S);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

static EConvertError IntError(const QString &S)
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

int StrToInt(const QString &S)
{
    int v = 0;
    if (!TryStrToInt(S, v))
        throw IntError(S);
    return v;
}

bool TryStrToInt(const QString &S, int &AValue)
{
    const QString t = TrimCtl(S);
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
    if (VarIsOrdinal(V) || V.typeId() == QMetaType::Bool)
        return V.toLongLong();
    if (V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float)
        return std::llround(V.toDouble());
    return StrToInt64(V.toString());
}

// The largest magnitude that TryStrToFloat accepts.
constexpr double cMaxDecimalNumber = 1e308;

bool TryStrToFloat(const QString &S, double &AValue)
{
    QString t = TrimCtl(S);
    if (!IsDecimalNumberText(t))
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Written again with fewer significant digits, a number near the largest
    // double rounds up past it ("1,797693135E+308") and no longer reads; no
    // number up to 1E+308 does (it rounds to 1E+308 at most).
    if (!ok || !std::isfinite(v) || std::fabs(v) > cMaxDecimalNumber)
        return false;
    AValue = v;
    return true;
}

double StrToFloat(const QString &S)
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
    if (VarIsOrdinal(V) || V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float)
        return V.toDouble();
    return StrToFloat(V.toString());
}

static QString DecimalComma(QString S)
{
    S.replace(QLatin1Char('.'), QLatin1Char(','));
    return S;
}

QString FormatFloatGeneral(double AValue, int ASignificant)
{
    return DecimalComma(QLocale::c().toString(AValue, 'g', ASignificant).toUpper());
}

QString FormatFloatFixed(double AValue, int ADecimals)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    return DecimalComma(c.toString(AValue, 'f', ADecimals));
}

} // namespace examrules
