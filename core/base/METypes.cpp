/*
 * Builds and checks customer keys and turns keys and testing systems into display text; a refused
 * type raises before Create has filled or returned anything.
 */
#include "core/base/METypes.h"

#include "core/base/Exception.h"

TCustomer TCustomer::Create(const QString &ACustType, int32_t AZO, int32_t ADivize, int32_t AEvCislo)
{
    TCustomer c;
    if (!ACustType.isEmpty()) {
        CheckCustType(ACustType);
        c.CustType = ACustType.at(0);
    }
    c.ZO = AZO;
    c.Divize = ADivize;
    c.EvCislo = AEvCislo;
    return c;
}

void TCustomer::Clear()
{
    *this = TCustomer();
}

void TCustomer::CheckCustType(const QString &AValue)
{
    // The text holding code 0 is what the const overload passes for an empty customer, so a
    // cleared key is accepted while "" raises.
    if (AValue != QLatin1String("S") && AValue != QLatin1String("T") && AValue != QString(QChar(0)))
        throw Exception(QStringLiteral("Chybný typ uživatele \"%1\"").arg(AValue));
}

void TCustomer::CheckCustType() const
{
    CheckCustType(QString(CustType));
}

QString TCustomer::ToString() const
{
    const QChar sep = CustType == QLatin1Char('T') ? QLatin1Char('/') : QLatin1Char('-');
    // Widened so that qAbs cannot overflow. The sign is written apart to pad the digits alone: ZO
    // 12, EvCislo -5 gives "12--005".
    const qint64 ev = EvCislo;
    return QString::number(ZO) + sep + (ev < 0 ? QStringLiteral("-") : QString())
        + QString::number(qAbs(ev)).rightJustified(3, QLatin1Char('0'));
}

QString TestSystemToStr(TTestSystem AValue)
{
    switch (AValue) {
    case tsCWSANB:
        return QStringLiteral("CWS ANB");
    case tsCSSP:
        return QStringLiteral("ČSSP");
    case tsSTAVCERT:
        return QStringLiteral("STAVCERT");
    case tsGAS:
        return QStringLiteral("GAS");
    }
    return QString();
}
