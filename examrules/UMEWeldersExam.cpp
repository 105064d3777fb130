#include "examrules/UMEWeldersExam.h"

#include "examrules/UMEExamConvert.h"
#include "examrules/UMEISO4063Methods.h"

#include <algorithm>

using namespace examrules;

namespace {

// Person columns of the safety-rule groups 0..4.
const char *const cSafetyFields[] = {"BEZPOSTATNI", "BEZP610", "BEZP630", "BEZP650", "BEZPPLASTY"};

TENFloatPrecision ClampPrecision(TENFloatPrecision AValue) { return std::clamp(AValue, 0, 4); }

bool SameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

} // namespace

TMEWeldersExam::TMEWeldersExam(QObject *AOwner) : QObject(AOwner) {}

void TMEWeldersExam::SetThicknessPrecision(TENFloatPrecision AValue) { FThicknessPrecision = ClampPrecision(AValue); }

void TMEWeldersExam::SetDiameterPrecision(TENFloatPrecision AValue) { FDiameterPrecision = ClampPrecision(AValue); }

QString TMEWeldersExam::SafetyFieldName() const
{
    const QVariant norm = GetSafetyNorm();
    if (norm.isNull())
        return QString();
    const qint64 group = norm.toLongLong();
    if (group < 0 || group >= qint64(std::size(cSafetyFields)))
        return QString();
    return QString::fromLatin1(cSafetyFields[group]);
}

void TMEWeldersExam::LoadFromDB(const IMEDataRow &ADB)
{
    Clear();
    DoLoadFromDB(ADB);
}

QString TMEWeldersExam::FormatDiameter(double AValue) const { return FormatFloatFixed(AValue, FDiameterPrecision); }

QString TMEWeldersExam::FormatThickness(double AValue) const { return FormatFloatGeneral(AValue, 10); }

QString TMEWeldersExam::TranslateStr(const QString &AMsg) const
{
    QString r = AMsg;
    if (FEnableTranslation && OnTranslateStr)
        OnTranslateStr(const_cast<TMEWeldersExam *>(this), AMsg, r);
    return r;
}

QVariant TMEWeldersExam::GetMethod() const { return QVariant(); }

QVariant TMEWeldersExam::GetSafetyNorm() const { return GetSafetyFromMethod(GetMethod()); }

QDateTime TMEWeldersExam::GetExpirationDate(const QDateTime &AExamDate) const { return AExamDate.addMonths(24); }

QVariant TMEWeldersExam::GetSafetyFromMethod(const QVariant &AMethod)
{
    try {
        return TENMethod::FromVariant(AMethod).SafetyGroup();
    } catch (const Exception &) {
        return QVariant();
    }
}

bool TMEWeldersExam::SetValue(const QVariant &AValue, QVariant &AField, bool ARemoveSpaces)
{
    QVariant v;
    if (!AValue.isNull()) {
        if (AValue.typeId() == QMetaType::QString) {
            QString s = TrimCtl(AValue.toString());
            if (ARemoveSpaces)
                s.remove(u' ');
            if (!s.isEmpty())
                v = s;
        } else {
            v = AValue;
        }
    }
    if (SameValue(v, AField))
        return false;
    AField = v;
    FModified = true;
    if (OnSetValue)
        OnSetValue(this, QString(), VarToStr(v));
    return true;
}

QVariant TMEWeldersExam::GetDBValue(const IMEDataRow &ADB, const QString &AFieldName)
{
    return GetRowValue(ADB, AFieldName);
}

void TMEWeldersExam::LoadValueFromDB(const IMEDataRow &ADB, const QString &AFieldName, QVariant &AField)
{
    SetValue(GetDBValue(ADB, AFieldName), AField, false);
}
