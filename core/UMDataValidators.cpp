/*
 * Decides whether the required controls of a form are filled in and marks the ones that are not.
 * Run calls Validate on the enabled validators; each stores its verdict through SetValid, and Run
 * then turns the verdicts into one mark per control. A verdict stays in its validator until the
 * next Validate, so FirstInvalid only makes sense after a run. The data-aware validators read the
 * bound field through the lookup they were given, the others read a property of the control
 * itself.
 */
#include "core/UMDataValidators.h"

#include <QDate>
#include <QDateTime>
#include <QMetaProperty>
#include <QStyle>

namespace {

bool IsBlank(const QVariant &AValue)
{
    return AValue.toString().trimmed().isEmpty();
}

bool IsNull(const QVariant &AValue)
{
    return !AValue.isValid() || AValue.isNull();
}

void MarkControl(QWidget *AControl, bool AInvalid)
{
    // An unset property reads as false, so a control never marked is not restyled. The control is
    // null once its widget is destroyed, because validators hold it in a QPointer.
    if (!AControl || AControl->property("invalid").toBool() == AInvalid)
        return;
    AControl->setProperty("invalid", AInvalid);
    // Style sheet rules on a dynamic property are evaluated when the widget is polished; without
    // this the new mark would not show.
    AControl->style()->unpolish(AControl);
    AControl->style()->polish(AControl);
}

} // namespace

bool TMBaseValidator::TakesPart() const
{
    const QWidget *c = ControlToValidate();
    if (!c)
        return false;
    switch (FValidateWhen) {
    case vwAllways:
        return true;
    case vwEnabled:
        return c->isEnabled();
    case vwVisible:
        // isVisible is also false when a parent is hidden, so a control on a tab page behind
        // another one does not take part.
        return c->isVisible();
    case vwEnableAndVisible:
        return c->isEnabled() && c->isVisible();
    }
    return true;
}

void TMRequiredTextValidator::Validate()
{
    const QWidget *c = ControlToValidate();
    if (!c || PropertyToValidate().isEmpty()) {
        SetValid(true);
        return;
    }
    const QVariant v = c->property(PropertyToValidate().constData());
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        // SetValid is not called here, so the verdict stays as it was; it starts as true.
        return; // numbers and switches are not judged
    case QMetaType::QDate:
        SetValid(v.toDate().isValid());
        return;
    case QMetaType::QDateTime:
        SetValid(v.toDateTime().isValid());
        return;
    case QMetaType::QString:
        SetValid(!IsBlank(v));
        return;
    default:
        // A property the control does not have reads as an invalid variant and passes; another
        // type fails when it converts to empty text.
        SetValid(!v.isValid() || v.toString() != QString());
    }
}

std::optional<QVariant> TMDataAwareValidatorBase::FieldValue() const
{
    if (!FLookup || !ControlToValidate())
        return std::nullopt;
    return FLookup(ControlToValidate());
}

void TJvDataAwareValidator::Validate()
{
    // No participation, no lookup and no bound field all end as nullopt, which counts as valid and
    // so clears an earlier failure.
    const std::optional<QVariant> field = TakesPart() ? FieldValue() : std::nullopt;
    SetValid(!field || !IsNull(*field));
}

void TcxDataAwareValidator::Validate()
{
    const std::optional<QVariant> field = TakesPart() ? FieldValue() : std::nullopt;
    SetValid(!field || (!IsNull(*field) && !IsBlank(*field)));
}

void TcxCustomEditValidator::Validate()
{
    if (!TakesPart()) {
        SetValid(true);
        return;
    }
    const QWidget *c = ControlToValidate();
    QVariant v;
    if (!PropertyToValidate().isEmpty()) {
        v = c->property(PropertyToValidate().constData());
    } else {
        // The user property is the one Qt's widgets declare as their edited value; a widget
        // without one cannot be judged and passes.
        const QMetaProperty user = c->metaObject()->userProperty();
        if (!user.isValid()) {
            SetValid(true);
            return;
        }
        v = user.read(c);
    }
    if (IsNull(v))
        SetValid(false);
    else if (v.typeId() == QMetaType::QString)
        SetValid(!IsBlank(v));
    else
        SetValid(true);
}

const QList<TMValidatorKind> &MValidatorKinds()
{
    static const QList<TMValidatorKind> kinds{
        {QStringLiteral("Data Aware Required Field Validator"), [] { return std::make_unique<TJvDataAwareValidator>(); }},
        {QStringLiteral("DevExpress Edit Required Field Validator"),
         [] { return std::make_unique<TcxCustomEditValidator>(); }},
        {QStringLiteral("DevExpress Data Aware Required Field Validator"),
         [] { return std::make_unique<TcxDataAwareValidator>(); }},
    };
    return kinds;
}

bool TMValidators::Run(QWidget *AOnly)
{
    bool all = true;
    QList<QWidget *> controls, invalid;
    for (const auto &v : FItems) {
        // A skipped validator keeps its old verdict, and its control keeps its mark unless another
        // validator in this run covers it.
        if (!v->Enabled() || (AOnly && v->ControlToValidate() != AOnly))
            continue;
        v->Validate();
        controls << v->ControlToValidate();
        if (!v->Valid())
            invalid << v->ControlToValidate();
        // Validate has already run at this point, so one failure does not stop the later
        // validators from being run and marked.
        all = all && v->Valid();
    }
    // A control is marked while any of its validators fails.
    for (QWidget *c : controls)
        MarkControl(c, invalid.contains(c));
    return all;
}

bool TMValidators::Validate()
{
    return Run(nullptr);
}

bool TMValidators::ValidateControl(QWidget *AControl)
{
    return Run(AControl);
}

TMBaseValidator *TMValidators::FirstInvalid() const
{
    // The order is that of the Add calls. Disabled validators are passed over because their
    // verdict may be an old one.
    for (const auto &v : FItems)
        if (v->Enabled() && !v->Valid())
            return v.get();
    return nullptr;
}

TMBaseValidator *TMValidators::FirstFor(const QWidget *AControl) const
{
    for (const auto &v : FItems)
        if (v->ControlToValidate() == AControl)
            return v.get();
    return nullptr;
}

int TMValidators::RemoveFor(const QWidget *AControl)
{
    int removed = 0;
    // Walks backwards: erase answers the position after the removed item, and the next decrement
    // lands on the one before it. The pointers Add gave out for these validators are dead
    // afterwards.
    for (auto it = FItems.end(); it != FItems.begin();) {
        --it;
        if ((*it)->ControlToValidate() == AControl) {
            it = FItems.erase(it);
            ++removed;
        }
    }
    return removed;
}

void TMValidators::Remove(const TMBaseValidator *AValidator)
{
    std::erase_if(FItems, [AValidator](const auto &v) { return v.get() == AValidator; });
}

void TMValidators::ClearMarks()
{
    // Only the marks go; the verdicts stay, so FirstInvalid answers the same as before.
    for (const auto &v : FItems)
        MarkControl(v->ControlToValidate(), false);
}
