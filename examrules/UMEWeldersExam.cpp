/*
 * Keeps designation fields as typed values or variants, stores new values under one rule and
 * reports real changes. A value from a caller or a dataset row is trimmed, compared with what the
 * field holds and, if it differs, stored; FieldChanged then sets FModified and calls OnSetValue. A
 * text value is a view into a shared string, so the view and its string have to be replaced
 * together. Descendants supply clearing, parsing and loading, and the safety group follows from
 * the welding process they return.
 */
#include "examrules/UMEWeldersExam.h"

#include "examrules/UMEExamConvert.h"
#include "examrules/UMEISO4063Methods.h"

#include <algorithm>
#include <charconv>

using namespace examrules;

namespace {

// Person columns of the safety-rule groups 0..4.
const char *const cSafetyFields[] = {"BEZPOSTATNI", "BEZP610", "BEZP630", "BEZP650", "BEZPPLASTY"};

TENFloatPrecision ClampPrecision(TENFloatPrecision AValue) { return std::clamp(AValue, 0, 4); }

} // namespace

// ---------------------------------------------------------------------------
// TMEExamValue

TMEExamValue TMEExamValue::FromVariant(const QVariant &AValue)
{
    if (AValue.isNull())
        return TMEExamValue();
    switch (AValue.typeId()) {
    case QMetaType::QString:
        // An empty text is still a Text value here; it becomes Null only in TrimText, which
        // SetValue runs before it compares.
        return TMEExamValue(AValue.value<QString>());
    case QMetaType::Int:
        return TMEExamValue(AValue.value<int>());
    case QMetaType::Double:
        return TMEExamValue(AValue.value<double>());
    case QMetaType::Bool:
        return TMEExamValue(AValue.value<bool>());
    default:
        TMEExamValue r;
        r.FKind = TKind::Other;
        // Copies of the value share this one variant, which works because it is const.
        r.FOther = std::make_shared<const QVariant>(AValue);
        return r;
    }
}

void TMEExamValue::Clear()
{
    // FText points into the characters of FWhole, so both are dropped together; the number may
    // stay in the union, since FKind decides whether it is read.
    FKind = TKind::Null;
    FWhole.clear();
    FText = QStringView();
    FOther.reset();
}

QVariant TMEExamValue::ToVariant() const
{
    switch (FKind) {
    case TKind::Null:
        return QVariant();
    case TKind::Text:
        return ToString();
    case TKind::Int:
        return FInt;
    case TKind::Double:
        return FDouble;
    case TKind::Bool:
        return FBool;
    case TKind::Other:
        return *FOther;
    }
    return QVariant();
}

QString TMEExamValue::ToString() const
{
    // FText is a part of FWhole, so equal sizes mean it is the whole text and the shared string is
    // returned without copying characters. A 3-character part of a 9-character designation is
    // copied.
    if (FKind == TKind::Text)
        return FText.size() == FWhole.size() ? FWhole : FText.toString();
    if (FKind == TKind::Int)
        return QString::number(FInt);
    return VarToStr(ToVariant());
}

qint64 TMEExamValue::ToInt64() const
{
    if (const int *i = Int())
        return *i;
    return VarToInt64(ToVariant());
}

double TMEExamValue::ToFloat() const
{
    switch (FKind) {
    case TKind::Double:
        return FDouble;
    case TKind::Int:
        return FInt;
    case TKind::Text:
        return StrToFloat(FText);
    default:
        return VarToFloat(ToVariant());
    }
}

bool TMEExamValue::ToBool() const { return FKind == TKind::Bool ? FBool : ToVariant().toBool(); }

// The temporary TMEValueText lives until the end of the full expression, so its view stays valid
// during the comparison.
bool TMEExamValue::TextIs(QStringView AText) const { return SameShortText(TMEValueText(*this).View(), AText); }

void TMEExamValue::TrimText(bool ARemoveSpaces)
{
    if (FKind != TKind::Text)
        return;
    // Only the view gets narrower; FWhole keeps its characters, so other values sharing it are
    // unaffected.
    FText = TrimCtl(FText);
    // A new string is built only if a blank is left inside: " 1 4 " is first narrowed to "1 4" and
    // then replaced by "14".
    if (ARemoveSpaces && FText.contains(u' '))
        *this = TMEExamValue(FText.toString().remove(u' '));
    if (FText.isEmpty())
        *this = TMEExamValue();
}

bool TMEExamValue::SameAs(const TMEExamValue &AOther) const
{
    if (IsNull() || AOther.IsNull())
        return IsNull() && AOther.IsNull();
    if (FKind == TKind::Text && AOther.FKind == TKind::Text)
        return FText == AOther.FText;
    // Variants of different numeric types compare by number, so an int 5 and a double 5.0 are the
    // same and SetValue keeps the one already stored.
    return ToVariant() == AOther.ToVariant();
}

// ---------------------------------------------------------------------------
// TMEValueText

void TMEValueText::SetTextOf(const TMEExamValue &AValue)
{
    if (const int *i = AValue.Int()) {
        // The digits as QString::number writes them.
        char digits[std::extent_v<decltype(FDigits)>];
        // The longest int, "-2147483648", has 11 characters and fits the 12 of the buffer. No
        // terminator is written, so the view needs the explicit size.
        const qsizetype size = std::to_chars(std::begin(digits), std::end(digits), *i).ptr - digits;
        std::copy_n(digits, size, FDigits);
        FView = QStringView(FDigits, size);
    } else if (!AValue.IsNull()) {
        SetText(AValue.ToString());
    }
}

void TMEValueText::SetText(QString AText)
{
    // The text is moved in before the view is taken, so that the view refers to the holder's own
    // string and not to the parameter.
    FOwnText = std::move(AText);
    FView = FOwnText;
}

// ---------------------------------------------------------------------------
// TMEExamField

const QVariant &TMEExamField::Variant() const
{
    if (!FVariant)
        FVariant = FValue.ToVariant();
    return *FVariant;
}

void TMEExamField::Assign(TMEExamValue &&AValue)
{
    FValue = std::move(AValue);
    // The variant is overwritten in place, because callers may hold the reference that Variant()
    // returned; resetting the optional would leave that reference dangling.
    if (FVariant)
        *FVariant = FValue.ToVariant();
}

void TMEExamField::Clear()
{
    FValue.Clear();
    if (FVariant)
        *FVariant = QVariant();
}

// ---------------------------------------------------------------------------
// TMEWeldersExam

TMEWeldersExam::TMEWeldersExam(QObject *AOwner) : QObject(AOwner) {}

void TMEWeldersExam::SetThicknessPrecision(TENFloatPrecision AValue) { FThicknessPrecision = ClampPrecision(AValue); }

void TMEWeldersExam::SetDiameterPrecision(TENFloatPrecision AValue) { FDiameterPrecision = ClampPrecision(AValue); }

QString TMEWeldersExam::SafetyFieldName() const
{
    const QVariant norm = GetSafetyNorm();
    if (norm.isNull())
        return QString();
    const qint64 group = norm.toLongLong();
    // The group is the index into cSafetyFields: 1 gives "BEZP610", while -1 or 5 has no column
    // and gives an empty name.
    if (group < 0 || group >= qint64(std::size(cSafetyFields)))
        return QString();
    return QString::fromLatin1(cSafetyFields[group]);
}

void TMEWeldersExam::LoadFromDB(const IMEDataRow &ADB)
{
    // Clearing first keeps values of the previous exam from surviving; if reading a column raises,
    // the fields are not restored.
    Clear();
    DoLoadFromDB(ADB);
}

QString TMEWeldersExam::FormatDiameter(double AValue) const { return DiameterText(AValue).ToString(); }

QString TMEWeldersExam::FormatThickness(double AValue) const { return ThicknessText(AValue).ToString(); }

TMENumberText TMEWeldersExam::DiameterText(double AValue) const
{
    return TMENumberText::Fixed(AValue, FDiameterPrecision);
}

TMENumberText TMEWeldersExam::ThicknessText(double AValue) const { return TMENumberText::General(AValue, 10); }

QString TMEWeldersExam::TranslateStr(const QString &AMsg) const
{
    // The result starts as the message itself, so a hook that leaves it alone yields the original
    // text.
    QString r = AMsg;
    if (FEnableTranslation && OnTranslateStr)
        OnTranslateStr(const_cast<TMEWeldersExam *>(this), AMsg, r);
    return r;
}

QVariant TMEWeldersExam::GetMethod() const { return QVariant(); }

// Goes through the virtual GetMethod, so a descendant that overrides only that also changes
// SafetyNorm and SafetyFieldName.
QVariant TMEWeldersExam::GetSafetyNorm() const { return GetSafetyFromMethod(GetMethod()); }

QDateTime TMEWeldersExam::GetExpirationDate(const QDateTime &AExamDate) const
{
    return AddValidityPeriod(AExamDate, 24);
}

QDateTime TMEWeldersExam::AddValidityPeriod(const QDateTime &AExamDate, int AMonths, int ADays)
{
    // A null date means "no end", so an exam date that is not given must
    // not turn into one.
    if (!AExamDate.isValid())
        throw Exception(QStringLiteral("Neplatné datum zkoušky, nelze určit datum platnosti zkoušky"));
    // Months are added before days, and the order matters: 30 January 2023 plus one month and one
    // day gives 28 February, then 1 March; the other way round it would end on 28 February.
    const QDateTime r = AExamDate.addMonths(AMonths).addDays(ADays);
    if (!r.isValid() || r.date() < QDate(1, 1, 1) || r.date() > QDate(9999, 12, 31))
        throw Exception(QStringLiteral("Datum platnosti zkoušky leží mimo rozsah let 1 až 9999"));
    return r;
}

QVariant TMEWeldersExam::GetSafetyFromMethod(const QVariant &AMethod)
{
    // A process that cannot be resolved raises an Exception, which here means "no group" and not
    // an error for the caller.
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
    // An empty text is passed on as an invalid variant, the only form of Null that StoreValue
    // expects.
    return StoreValue(s.isEmpty() ? QVariant() : QVariant(std::move(s)), AField);
}

template <class TTextOf>
void TMEWeldersExam::FieldChanged(TTextOf ATextOf)
{
    // The flag is set before the handler runs, so the handler already sees Modified() as true.
    // ATextOf is called only if there is a handler, which saves building the text otherwise.
    FModified = true;
    if (OnSetValue)
        OnSetValue(this, QString(), ATextOf());
}

bool TMEWeldersExam::StoreValue(QVariant &&AValue, QVariant &AField)
{
    // A value stored is a non-empty text or a value that is not Null. A
    // field that is not valid is Null without asking its type.
    const bool fieldNull = !AField.isValid() || AField.isNull();
    const bool same = !AValue.isValid() ? fieldNull : !fieldNull && AValue == AField;
    if (same)
        return false;
    // The field is stored before the change is reported, so both the reported text and a handler
    // reading the exam get the new value.
    AField = std::move(AValue);
    FieldChanged([&] { return VarToStr(AField); });
    return true;
}

bool TMEWeldersExam::SetValue(TMEExamValue AValue, TMEExamField &AField, bool ARemoveSpaces)
{
    // Trimming comes before the comparison, so " 135 " over a stored "135" is no change.
    AValue.TrimText(ARemoveSpaces);
    if (AValue.SameAs(AField.Value()))
        return false;
    AField.Assign(std::move(AValue));
    FieldChanged([&] { return AField.Value().ToString(); });
    return true;
}

void TMEWeldersExam::ClearValues(std::initializer_list<QVariant *> AFields)
{
    for (QVariant *f : AFields) {
        // Once the exam is modified and nobody is told of changes, clearing
        // a field changes nothing but the field: no need to ask whether it
        // was Null before.
        if (FModified && !OnSetValue) {
            // The condition is tested again for each field: without a handler, the first field
            // cleared sets FModified and the rest take this shorter path.
            if (f->isValid())
                f->clear();
        } else if (!f->isNull()) {
            f->clear();
            FieldChanged([] { return QString(); });
        }
    }
}

void TMEWeldersExam::ClearValues(std::initializer_list<TMEExamField *> AFields)
{
    for (TMEExamField *f : AFields) {
        if (!f->IsNull()) {
            f->Clear();
            FieldChanged([] { return QString(); });
        }
    }
}

QVariant TMEWeldersExam::GetDBValue(const IMEDataRow &ADB, const QString &AFieldName)
{
    return GetRowValue(ADB, AFieldName);
}

void TMEWeldersExam::LoadValueFromDB(const IMEDataRow &ADB, const QString &AFieldName, QVariant &AField)
{
    // Blanks inside the column text are kept, as in "C-I K/2". Loading goes through SetValue, so a
    // column that is not Null marks a freshly cleared exam as modified.
    SetValue(GetDBValue(ADB, AFieldName), AField, false);
}

void TMEWeldersExam::LoadValueFromDB(const IMEDataRow &ADB, const QString &AFieldName, TMEExamField &AField)
{
    SetValue(GetDBValue(ADB, AFieldName), AField, false);
}
