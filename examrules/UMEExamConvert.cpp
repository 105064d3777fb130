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

qint64 StrToInt64(const QString &S)
{
    bool ok = false;
    const qint64 v = TrimCtl(S).toLongLong(&ok, 10);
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
    bool ok = false;
    const int v = TrimCtl(S).toInt(&ok, 10);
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

bool TryStrToFloat(const QString &S, double &AValue)
{
    QString t = TrimCtl(S);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || t.contains(QLatin1Char(' ')) || !std::isfinite(v))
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
