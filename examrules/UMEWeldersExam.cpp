#include "examrules/UMEWeldersExam.h"

#include "examrules/UMEExamConvert.h"
#include "examrules/UMEISO4063Methods.h"

#include <algorithm>

using namespace examrules;

namespace {

// Person columns of the safety-rule groups 0..4.
const char *const cSafetyFields[] = {"BEZPOSTATNI", "BEZP610", "BEZP630", "BEZP650", "BEZPPLASTY"};

TENFloatPrecision ClampPrecision(TENFloatPrecision AValue) { return std::clamp(AValue, 0, 4); }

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
    if (AValue.isNull())
        return StoreValue(QVariant(), AField);
    if (AValue.typeId() == QMetaType::QString)
        return SetValue(AValue.value<QString>(), AField, ARemoveSpaces);
    return StoreValue(QVariant(AValue), AField);
}

bool TMEWeldersExam::SetValue(const QString &AValue, QVariant &AField, bool ARemoveSpaces)
{
    QString s = TrimCtl(AValue);
    if (ARemoveSpaces)
        s.remove(u' ');
    return StoreValue(s.isEmpty() ? QVariant() : QVariant(std::move(s)), AField);
}

bool TMEWeldersExam::StoreValue(QVariant &&AValue, QVariant &AField)
{
    // A value stored is a non-empty text or a value that is not Null. A
    // field that is not valid is Null without asking its type.
    const bool fieldNull = !AField.isValid() || AField.isNull();
    const bool same = !AValue.isValid() ? fieldNull : !fieldNull && AValue == AField;
    if (same)
        return false;
    AField = std::move(AValue);
    FModified = true;
    if (OnSetValue)
        OnSetValue(this, QString(), VarToStr(AField));
    return true;
}

void TMEWeldersExam::ClearValues(std::initializer_list<QVariant *> AFields)
{
    for (QVariant *f : AFields) {
        // Once the exam is modified and nobody is told of changes, clearing
        // a field changes nothing but the field: no need to ask whether it
        // was Null before.
        if (FModified && !OnSetValue) {
            if (f->isValid())
                f->clear();
        } else if (!f->isNull()) {
            f->clear();
            FModified = true;
            if (OnSetValue)
                OnSetValue(this, QString(), QString());
        }
    }
}

QVariant TMEWeldersExam::GetDBValue(const IMEDataRow &ADB, const QString &AFieldName)
{
    return GetRowValue(ADB, AFieldName);
}

void TMEWeldersExam::LoadValueFromDB(const IMEDataRow &ADB, const QString &AFieldName, QVariant &AField)
{
    SetValue(GetDBValue(ADB, AFieldName), AField, false);
}
