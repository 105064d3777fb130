/*
 * Moves values between dataset fields and Qt editors through a flat list of bindings, one per
 * editor. Loading reads each field and shows it; storing reads each editor and writes the field.
 * Both directions share one pair of converters that choose by editor class and translate blank or
 * special states to and from Null. Editors and datasets are held by weak pointers, so storing
 * skips a binding whose editor or dataset has been destroyed.
 */
#include "core/UMDataBindings.h"

#include "core/UMLookupComboBox.h"

#include "platform/db/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

QVariant TextValue(const QString &AText)
{
    // Only the test is trimmed: a text of two spaces becomes Null, while " a " keeps its spaces.
    return AText.trimmed().isEmpty() ? QVariant() : QVariant(AText);
}

// A date editor shows Null as its minimum with a special value text.
bool ShowsNull(const QDateTimeEdit *AEdit)
{
    return !AEdit->specialValueText().isEmpty() && AEdit->dateTime() == AEdit->minimumDateTime();
}

} // namespace

void TMDataBindings::Bind(QWidget *AEditor, db::DataSet *ADataSet, const QString &AField)
{
    for (TMBinding &binding : FBindings) {
        if (binding.Editor == AEditor) {
            binding = {AEditor, ADataSet, AField};
            return;
        }
    }
    FBindings.push_back({AEditor, ADataSet, AField});
}

const TMDataBindings::TMBinding *TMDataBindings::Find(const QWidget *AEditor) const
{
    for (const TMBinding &binding : FBindings)
        if (binding.Editor == AEditor)
            return &binding;
    return nullptr;
}

db::DataSet *TMDataBindings::DataSetOf(const QWidget *AEditor) const
{
    const TMBinding *binding = Find(AEditor);
    return binding ? binding->DataSet.data() : nullptr;
}

QString TMDataBindings::FieldOf(const QWidget *AEditor) const
{
    const TMBinding *binding = Find(AEditor);
    return binding ? binding->Field : QString();
}

std::optional<QVariant> TMDataBindings::FieldValue(const QWidget *AEditor) const
{
    const TMBinding *binding = Find(AEditor);
    // A missing binding, dataset or field gives nullopt, whereas a field that is there but Null
    // gives a null QVariant; callers can tell the two apart.
    if (!binding || !binding->DataSet || !binding->DataSet->Active() || !binding->DataSet->FindField(binding->Field))
        return std::nullopt;
    return binding->DataSet->Value(binding->Field);
}

void TMDataBindings::Load()
{
    for (const TMBinding &binding : FBindings) {
        if (!binding.Editor)
            continue;
        const std::optional<QVariant> value = FieldValue(binding.Editor);
        // A field that cannot be read is shown as Null, so a closed dataset does not leave the
        // previous row's values in the editors.
        SetEditorValue(binding.Editor, value.value_or(QVariant()));
    }
}

void TMDataBindings::Store()
{
    for (const TMBinding &binding : FBindings) {
        if (!binding.Editor || !binding.DataSet || !binding.DataSet->Active())
            continue;
        // With several editors on one dataset the first one switches it to edit state and the
        // others find it there. A row being inserted keeps its state.
        if (binding.DataSet->State() == db::DataSetState::Browse)
            binding.DataSet->Edit();
        binding.DataSet->SetValue(binding.Field, EditorValue(binding.Editor));
    }
}

void TMDataBindings::PostValue(QWidget *AEditor, const QVariant &AValue)
{
    // The value goes through the editor before it is stored, so the field gets what the editor
    // really holds: 150 given to a spin box with a maximum of 99 is stored as 99. An unbound
    // editor only shows the value.
    SetEditorValue(AEditor, AValue);
    const TMBinding *binding = Find(AEditor);
    if (!binding || !binding->DataSet || !binding->DataSet->Active())
        return;
    if (binding->DataSet->State() == db::DataSetState::Browse)
        binding->DataSet->Edit();
    binding->DataSet->SetValue(binding->Field, EditorValue(AEditor));
}

QVariant TMDataBindings::EditorValue(const QWidget *AEditor)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(AEditor))
        return TextValue(edit->text());
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(AEditor))
        return TextValue(edit->toPlainText());
    // The middle state of a tristate box stands for Null.
    if (const auto *box = qobject_cast<const QCheckBox *>(AEditor))
        return box->isTristate() && box->checkState() == Qt::PartiallyChecked ? QVariant()
                                                                               : QVariant(box->isChecked());
    if (const auto *edit = qobject_cast<const QDateTimeEdit *>(AEditor)) {
        if (ShowsNull(edit))
            return {};
        // The display format decides the type: "dd.MM.yyyy" gives a date, and a format that also
        // shows hours gives a timestamp.
        return edit->displayedSections() & QDateTimeEdit::TimeSections_Mask ? QVariant(edit->dateTime())
                                                                              : QVariant(edit->date());
    }
    if (const auto *spin = qobject_cast<const QSpinBox *>(AEditor))
        return spin->value();
    if (const auto *spin = qobject_cast<const QDoubleSpinBox *>(AEditor))
        return spin->value();
    // The first matching class wins, so this test must stay ahead of the plain combo: a lookup
    // combo answers its key, not its text.
    if (const auto *lookup = qobject_cast<const TMLookupComboBox *>(AEditor))
        return lookup->KeyValue();
    if (const auto *combo = qobject_cast<const QComboBox *>(AEditor)) {
        // Item data goes before text. A combo filled with texts alone has no valid data and stores
        // the text, or Null when that is blank.
        if (combo->currentIndex() >= 0 && combo->currentData().isValid())
            return combo->currentData();
        return TextValue(combo->currentText());
    }
    return {};
}

void TMDataBindings::SetEditorValue(QWidget *AEditor, const QVariant &AValue)
{
    if (auto *edit = qobject_cast<QLineEdit *>(AEditor)) {
        edit->setText(AValue.toString());
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(AEditor)) {
        edit->setPlainText(AValue.toString());
    } else if (auto *box = qobject_cast<QCheckBox *>(AEditor)) {
        // Null has a state of its own only in a tristate box; in a two-state box it shows as
        // unchecked.
        if (AValue.isNull() && box->isTristate())
            box->setCheckState(Qt::PartiallyChecked);
        else
            box->setChecked(AValue.toBool());
    } else if (auto *edit = qobject_cast<QDateTimeEdit *>(AEditor)) {
        // EditorValue reads the minimum back as Null only if the editor has a special value text;
        // without one it is an ordinary date.
        if (AValue.isNull())
            edit->setDateTime(edit->minimumDateTime());
        else
            edit->setDateTime(AValue.toDateTime());
    } else if (auto *spin = qobject_cast<QSpinBox *>(AEditor)) {
        // Null converts to 0, which setValue then holds within the box's range.
        spin->setValue(AValue.toInt());
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(AEditor)) {
        spin->setValue(AValue.toDouble());
    } else if (auto *lookup = qobject_cast<TMLookupComboBox *>(AEditor)) {
        lookup->SetKeyValue(AValue);
    } else if (auto *combo = qobject_cast<QComboBox *>(AEditor)) {
        // Index -1 clears the selection. A value that no item carries is shown as text in an
        // editable combo, while a fixed list is left with nothing selected.
        const int index = AValue.isNull() ? -1 : combo->findData(AValue);
        if (index >= 0 || AValue.isNull() || !combo->isEditable())
            combo->setCurrentIndex(index);
        else
            combo->setEditText(AValue.toString());
    }
}
