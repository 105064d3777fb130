/*
 * Keeps editors and the fields of one dataset row in step in both directions. An editor's signal
 * reaches EditorChanged, which reads the value and passes it to WriteField; that stores a changed
 * value, refreshes the field's other editors and calls OnChange for the hooked ones. The handler
 * may write further fields through SetFieldValue, which enters WriteField again. FUpdating mutes
 * the signals raised by the engine's own writes into editors. The dataset has to be set before
 * editors are bound. The rest are small value rules and helpers that build buttons and the dialog
 * layout.
 */
#include "protocols/UExamRecordEngine.h"

#include "core/UFormModalDialog.h"
#include "core/UMDataBindings.h"
#include "core/UMEditRepository.h"
#include "core/UMImages.h"
#include "core/UMLookupComboBox.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"

#include <ibase.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

// ---- TDataSetRow ------------------------------------------------------------

bool TDataSetRow::HasColumn(const QString &AName) const
{
    // Nothing is cached: both methods ask the dataset at each call, so it must outlive this
    // object.
    return FDataSet.FindField(AName);
}

QVariant TDataSetRow::Value(const QString &AName) const
{
    return FDataSet.Value(AName);
}

// ---- TExamRecordEngine --------------------------------------------------------

namespace {

// Counts the engine's own writes into editors.
class TUpdating
{
public:
    // A counter and not a flag, so that writes may nest: an inner one goes from 1 to 2 and back to
    // 1, and signals stay muted until the outer one ends. The destructor also counts down when an
    // error passes through.
    explicit TUpdating(int &ACounter) : FCounter(ACounter) { ++FCounter; }
    ~TUpdating() { --FCounter; }
    // A copy would count down a second time without having counted up.
    TUpdating(const TUpdating &) = delete;
    TUpdating &operator=(const TUpdating &) = delete;

private:
    int &FCounter;
};

// A destroyed widget leaves a null entry in the list, which a null AWidget would match; pass a
// live widget.
bool Contains(const QList<QPointer<QWidget>> &AList, const QWidget *AWidget)
{
    for (const QPointer<QWidget> &w : AList)
        if (w == AWidget)
            return true;
    return false;
}

// A number as the dialogs show it: the decimal comma, no trailing zeros.
QString NumberText(const QVariant &AValue)
{
    bool ok = false;
    const double d = AValue.toDouble(&ok);
    if (!ok)
        return AValue.toString();
    // Fifteen significant digits hide binary rounding: 12.50 becomes "12,5", and 0.1 + 0.2 becomes
    // "0,3" instead of a long tail.
    return QString::number(d, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// The bindings are kept by reference and must outlive the engine.
TExamRecordEngine::TExamRecordEngine(TMDataBindings &ABindings, QObject *AParent)
    : QObject(AParent), FBindings(ABindings)
{
}

bool TExamRecordEngine::IsNumericField(const QString &AField) const
{
    if (!FDataset || !FDataset->Active())
        return false;
    const int index = FDataset->FieldIndex(AField);
    if (index < 0)
        return false;
    // The lowest bit of a Firebird type code only says that the column may be Null; without it 497
    // (nullable) and 496 both match SQL_LONG.
    switch (FDataset->Field(index).SqlType & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return true;
    default:
        return false;
    }
}

void TExamRecordEngine::Bind(QWidget *AEditor, const QString &AField)
{
    FBindings.Bind(AEditor, FDataset, AField);
    // Binding the same editor again must not connect its signal twice, so only the first call gets
    // here.
    if (!Contains(FBound, AEditor)) {
        FBound.append(AEditor);
        // Every bound editor posts its value at once; hooked ones also run
        // the change handler.
        const auto changed = [this, AEditor] { EditorChanged(AEditor); };
        // The lookup is tested before the plain combo box because its value is a key with a signal
        // of its own.
        if (auto *lookup = qobject_cast<TMLookupComboBox *>(AEditor))
            connect(lookup, &TMLookupComboBox::KeyValueChanged, this, changed);
        else if (auto *combo = qobject_cast<QComboBox *>(AEditor)) {
            // Typing into an editable combo box need not change its index, hence the text signal
            // as well. One pick can raise both, so a hooked handler may run twice and must bear
            // that.
            connect(combo, &QComboBox::currentIndexChanged, this, changed);
            if (combo->isEditable())
                connect(combo, &QComboBox::editTextChanged, this, changed);
        } else if (auto *edit = qobject_cast<QLineEdit *>(AEditor))
            connect(edit, &QLineEdit::textChanged, this, changed);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(AEditor))
            connect(memo, &QPlainTextEdit::textChanged, this, changed);
        else if (auto *box = qobject_cast<QCheckBox *>(AEditor))
            connect(box, &QCheckBox::stateChanged, this, changed);
        else if (auto *date = qobject_cast<QDateTimeEdit *>(AEditor))
            connect(date, &QDateTimeEdit::dateTimeChanged, this, changed);
    }
    ShowEditor(AEditor);
}

QString TExamRecordEngine::FieldOf(const QWidget *AEditor) const
{
    return FBindings.IsBound(AEditor) ? FBindings.FieldOf(AEditor) : QString();
}

void TExamRecordEngine::ShowEditor(QWidget *AEditor)
{
    const QString field = FieldOf(AEditor);
    // An unbound editor, a closed dataset or an absent column leaves the editor as it is.
    if (field.isEmpty() || !HasField(field))
        return;
    const QVariant value = FDataset->Value(field);
    // An editor that shows the value already is left alone (a line edit
    // being typed in keeps its cursor).
    if (TMLookupComboBox::KeysEqual(ReadEditor(AEditor), value))
        return;
    // From here to the end of the method the editor's signals are ignored; otherwise showing a
    // value would post it back and run the handler.
    TUpdating updating(FUpdating);
    auto *edit = qobject_cast<QLineEdit *>(AEditor);
    if (edit && IsNumericField(field) && !value.isNull())
        edit->setText(NumberText(value));
    else
        TMDataBindings::SetEditorValue(AEditor, value);
}

QVariant TExamRecordEngine::ReadEditor(QWidget *AEditor) const
{
    const QVariant value = TMDataBindings::EditorValue(AEditor);
    const QString field = FieldOf(AEditor);
    if (qobject_cast<QLineEdit *>(AEditor) && !value.isNull() && IsNumericField(field)) {
        bool ok = false;
        // "12,5" is read as 12.5. Text that is no number, such as "abc" or "1.234,5" (two points
        // after the replacement), gives Null, so the field is emptied and no error is raised.
        const double d = value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    return value;
}

void TExamRecordEngine::ShowRow()
{
    for (const QPointer<QWidget> &editor : std::as_const(FBound))
        if (editor)
            ShowEditor(editor);
}

void TExamRecordEngine::HookEditor(QWidget *AEditor, bool AAfterInit)
{
    if (!AEditor)
        return;
    if (!Contains(FHooked, AEditor)) {
        // Bind comes before hooking: a check box hooked first and bound later would be connected
        // twice. Unbound editors of other kinds are listed but get no signal here.
        FHooked.append(AEditor);
        // A bound editor runs the handler from its binding's signal; an
        // unbound check box from its own.
        if (!Contains(FBound, AEditor))
            if (auto *box = qobject_cast<QCheckBox *>(AEditor))
                connect(box, &QCheckBox::stateChanged, this, [this, AEditor] { EditorChanged(AEditor); });
    }
    // Outside the block above, so a later call can still mark an editor that is hooked already.
    if (AAfterInit && !Contains(FAfterChangeList, AEditor))
        FAfterChangeList.append(AEditor);
}

bool TExamRecordEngine::IsHooked(const QWidget *AEditor) const
{
    return Contains(FHooked, AEditor);
}

void TExamRecordEngine::RunAfterChangeList()
{
    // Works on a copy, because a handler may hook more editors and so change the list; those added
    // meanwhile are not run in this pass.
    const QList<QPointer<QWidget>> editors = FAfterChangeList;
    for (const QPointer<QWidget> &editor : editors)
        if (editor && OnChange)
            OnChange(editor);
}

void TExamRecordEngine::EditorChanged(QWidget *AEditor)
{
    if (FUpdating > 0)
        return;
    // No error leaves a signal: it is shown as every error of a window.
    MDBGuarded([this, AEditor] {
        const QString field = FieldOf(AEditor);
        // When WriteField returns true it has already run OnChange for the hooked editors of the
        // field, this one included, so going on would run the handler twice.
        if (!field.isEmpty() && HasField(field) && WriteField(field, ReadEditor(AEditor), AEditor))
            return;
        // The user's choice counts even when the value stays the same.
        if (OnChange && Contains(FHooked, AEditor))
            OnChange(AEditor);
    });
}

bool TExamRecordEngine::WriteField(const QString &AField, const QVariant &AValue, QWidget *AFrom)
{
    const int index = FDataset->CheckedFieldIndex(AField);
    const QVariant old = FDataset->Value(index);
    // This also ends chains of handlers: two that set each other's fields stop as soon as the
    // values no longer change.
    if (TMLookupComboBox::KeysEqual(old, AValue))
        return false;
    // A row in insert state is open for writing already and must stay an insert.
    if (FDataset->State() == db::DataSetState::Browse)
        FDataset->Edit();
    FDataset->SetValue(index, AValue);
    // The editors of the field show it, and the hooked ones run their
    // handler, as after a change by the user.
    QList<QPointer<QWidget>> hooked;
    // Handlers are only collected here and run after the loop, so that each sees the new value in
    // all editors of the field. AFrom is not shown again, which keeps the cursor of the user's
    // typing, but its handler still runs.
    for (const QPointer<QWidget> &editor : std::as_const(FBound)) {
        if (!editor || FieldOf(editor).compare(AField, Qt::CaseInsensitive) != 0)
            continue;
        if (editor != AFrom)
            ShowEditor(editor);
        if (Contains(FHooked, editor))
            hooked.append(editor);
    }
    // A handler may destroy widgets, so each pointer is tested again just before its call.
    for (const QPointer<QWidget> &editor : hooked)
        if (editor && OnChange)
            OnChange(editor);
    return true;
}

bool TExamRecordEngine::HasField(const QString &AField) const
{
    return FDataset && FDataset->Active() && FDataset->FindField(AField);
}

QVariant TExamRecordEngine::FieldValue(const QString &AField) const
{
    if (!FDataset)
        return {};
    return FDataset->Value(AField);
}

void TExamRecordEngine::SetFieldValue(const QString &AField, const QVariant &AValue)
{
    // No originating editor is given, so every editor bound to the field is refreshed. Without a
    // dataset the call does nothing.
    if (FDataset)
        WriteField(AField, AValue, nullptr);
}

void TExamRecordEngine::ClearControl(QWidget *AControl)
{
    if (!AControl)
        return;
    const QString field = FieldOf(AControl);
    // A bound control is emptied through its field, so the other editors of the field follow and
    // hooked handlers run. If the row lacks the field, the control keeps what it shows.
    if (!field.isEmpty()) {
        if (HasField(field))
            SetFieldValue(field, QVariant());
        return;
    }
    // An unbound control is emptied silently: its handler does not run, and the caller has to
    // update whatever depends on it.
    TUpdating updating(FUpdating);
    if (auto *box = qobject_cast<QCheckBox *>(AControl))
        box->setChecked(false);
    else if (auto *edit = qobject_cast<QLineEdit *>(AControl))
        edit->clear();
    else if (auto *lookup = qobject_cast<TMLookupComboBox *>(AControl))
        lookup->SetKeyValue(QVariant());
    else if (auto *combo = qobject_cast<QComboBox *>(AControl))
        combo->setCurrentIndex(-1);
}

void TExamRecordEngine::EnableControls(const QList<QWidget *> &AControls, bool AEnabled)
{
    for (QWidget *control : AControls) {
        if (!control)
            continue;
        control->setEnabled(AEnabled);
        // Enabling again does not bring the old value back. Clearing may run OnChange, which can
        // in turn switch further controls before this loop goes on.
        if (!AEnabled)
            ClearControl(control);
    }
}

void TExamRecordEngine::ShowControls(const QList<QWidget *> &AControls, bool AVisible)
{
    for (QWidget *control : AControls) {
        if (!control)
            continue;
        control->setVisible(AVisible);
        // Hiding clears in the same way, so showing the control again starts it empty.
        if (!AVisible)
            ClearControl(control);
    }
}

// ---- rules ------------------------------------------------------------------

namespace ExamRecordRules {

bool HasValue(const QVariant &AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return false;
    // Only texts are tested for blanks: "  " does not count as given, while the number 0 and the
    // value false do.
    if (AValue.typeId() == QMetaType::QString || AValue.typeId() == QMetaType::QByteArray)
        return !AValue.toString().trimmed().isEmpty();
    return true;
}

QVariant ValueInState(const QVariant &AValue, bool AEnabled, bool AVisible)
{
    // Both conditions are needed: 12 in an enabled but hidden control gives Null.
    return AEnabled && AVisible ? AValue : QVariant();
}

} // namespace ExamRecordRules

// ---- widgets ----------------------------------------------------------------

namespace ExamRecordWidgets {

QDateEdit *NewDateEdit(const QString &AHint, QWidget *AParent)
{
    auto *edit = new QDateEdit(AParent);
    // A plain QDateEdit always holds some date; this lets it stand for a Null field.
    TMEditRepository::ApplyNullableDate(*edit);
    edit->setToolTip(AHint);
    return edit;
}

QToolButton *NewActionButton(QAction *AAction, QWidget *AParent)
{
    auto *button = new QToolButton(AParent);
    button->setDefaultAction(AAction);
    button->setToolButtonStyle(AAction->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    return button;
}

TSaveCancelActions NewSaveCancelActions(TFormModalDialog &ADialog, const std::function<void()> &ASave)
{
    TSaveCancelActions actions;
    actions.Save = new QAction(MainImage(32), QStringLiteral("Uložit"), &ADialog);
    actions.Save->setToolTip(QStringLiteral("Uložit změny"));
    // ASave is captured by value, since the reference parameter is gone when the button is
    // pressed. If it raises, SetModalResult is not reached.
    QObject::connect(actions.Save, &QAction::triggered, &ADialog, [&ADialog, ASave] {
        MDBGuarded([&ADialog, &ASave] {
            ASave();
            ADialog.SetModalResult(mrOk);
        });
    });
    actions.Cancel = new QAction(MainImage(33), QStringLiteral("Storno"), &ADialog);
    actions.Cancel->setToolTip(QStringLiteral("Stornovat změny a neukládat"));
    QObject::connect(actions.Cancel, &QAction::triggered, &ADialog, [&ADialog] { ADialog.SetModalResult(mrCancel); });
    return actions;
}

void LayOutDialog(QWidget &ADialog, QWidget *AContent, const QList<QAction *> &ALeading,
                  const TSaveCancelActions &AActions)
{
    auto *buttons = new QHBoxLayout;
    for (QAction *action : ALeading)
        buttons->addWidget(NewActionButton(action, &ADialog));
    buttons->addStretch();
    buttons->addWidget(NewActionButton(AActions.Save, &ADialog));
    buttons->addWidget(NewActionButton(AActions.Cancel, &ADialog));
    // A widget takes only one top-level layout, so call this once, for a dialog that has none yet.
    // AContent becomes a child of the dialog.
    auto *layout = new QVBoxLayout(&ADialog);
    layout->addWidget(AContent);
    layout->addLayout(buttons);
}

} // namespace ExamRecordWidgets
