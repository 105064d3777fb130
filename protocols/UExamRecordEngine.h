#pragma once
// The engine of the exam-record dialogs (the EN dialogs and the EN 13067
// one): editors bound to the fields of the edited row that post their value
// at once and run the dialog's change handler; a list of editors whose
// handler runs once at the end of the initialisation, so that every
// dependent control starts in the state the row asks for; a switch that
// allows or suspends composing the designation; and controls that lose
// their value when they are disabled or hidden.
//
// The dialog owns one engine, binds its editors through it (Bind), hooks
// the editors whose change matters (HookEditor; marked ones also go to the
// after-change list) and puts its rules into its change handler. Values the
// dialog writes itself go through SetFieldValue, which shows them in the
// bound editors without running the handlers again.
//
// The rules themselves are pure functions (below, and ExamRecordRules in
// the dialogs' units): a row in, control states and values out, so that
// they are tested without a window.

#include "examrules/IMEDataRow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QDateEdit;
class QToolButton;
class QWidget;
class TFormModalDialog;
class TMDataBindings;

namespace db {
class DataSet;
}

// The current row of a dataset (the edit buffer while editing) as the
// designation classes read it.
class TDataSetRow : public IMEDataRow
{
public:
    explicit TDataSetRow(const db::DataSet &ADataSet) : FDataSet(ADataSet) {}
    bool HasColumn(const QString &AName) const override;
    QVariant Value(const QString &AName) const override;

private:
    const db::DataSet &FDataSet;
};

class TExamRecordEngine : public QObject
{
public:
    using TChangeHandler = std::function<void(QWidget *AEditor)>;

    // ABindings: the dialog's bindings (the required-value validators read
    // the bound fields through them).
    explicit TExamRecordEngine(TMDataBindings &ABindings, QObject *AParent = nullptr);

    // The edited row.
    void SetDataset(db::DataSet *ADataset) { FDataset = ADataset; }
    db::DataSet *Dataset() const { return FDataset; }

    // Binds AEditor to the field AField of the edited row (SetDataset
    // first) and shows the field's value in it. Numbers in a line edit
    // are shown and read with the decimal comma.
    void Bind(QWidget *AEditor, const QString &AField);
    // The field bound to AEditor, empty when it has none.
    QString FieldOf(const QWidget *AEditor) const;
    // Shows the edited row in every bound editor, or in one (the handlers
    // do not run).
    void ShowRow();
    void ShowEditor(QWidget *AEditor);

    // The change handler of every hooked editor.
    TChangeHandler OnChange;
    // From now on a change of AEditor by the user (or by a picker that
    // writes into it) posts its value into its field, if it is bound, and
    // runs OnChange; AAfterInit also appends the editor to the after-change
    // list (once). An unbound check box only runs OnChange.
    void HookEditor(QWidget *AEditor, bool AAfterInit);
    bool IsHooked(const QWidget *AEditor) const;
    const QList<QPointer<QWidget>> &AfterChangeList() const { return FAfterChangeList; }
    // Runs OnChange for every editor of the after-change list, in the order
    // they were added.
    void RunAfterChangeList();

    // Composing of the designation.
    bool ComposingAllowed() const { return FComposingAllowed; }
    void SetComposingAllowed(bool AValue) { FComposingAllowed = AValue; }
    // Switches composing off for its lifetime and restores the former
    // state, also on an error.
    class TSuspendComposing
    {
    public:
        explicit TSuspendComposing(TExamRecordEngine &AEngine)
            : FEngine(AEngine), FWas(AEngine.ComposingAllowed())
        {
            AEngine.SetComposingAllowed(false);
        }
        ~TSuspendComposing() { FEngine.SetComposingAllowed(FWas); }
        TSuspendComposing(const TSuspendComposing &) = delete;
        TSuspendComposing &operator=(const TSuspendComposing &) = delete;

    private:
        TExamRecordEngine &FEngine;
        bool FWas;
    };

    // Values of the edited row. SetFieldValue writes (a row in browse
    // state is put into edit state first), shows the value in the editors
    // bound to the field and, when it changed, runs OnChange for the hooked
    // ones among them, as a change by the user would; a field the row
    // lacks raises.
    bool HasField(const QString &AField) const;
    QVariant FieldValue(const QString &AField) const;
    void SetFieldValue(const QString &AField, const QVariant &AValue);

    // Enables or disables the controls; a disabled bound editor loses its
    // value (Null), an unbound check box is unticked, another editor
    // emptied.
    void EnableControls(const QList<QWidget *> &AControls, bool AEnabled);
    // Shows or hides them; a hidden editor loses its value likewise.
    void ShowControls(const QList<QWidget *> &AControls, bool AVisible);
    // Empties one control as above.
    void ClearControl(QWidget *AControl);

    // True while the engine itself writes into editors (their signals are
    // not the user's).
    bool Updating() const { return FUpdating > 0; }

private:
    void EditorChanged(QWidget *AEditor);
    // Writes a changed value (false when it is the same), shows it and
    // runs the handlers of the field's hooked editors.
    bool WriteField(const QString &AField, const QVariant &AValue, QWidget *AFrom);
    QVariant ReadEditor(QWidget *AEditor) const;
    bool IsNumericField(const QString &AField) const;

    TMDataBindings &FBindings;
    db::DataSet *FDataset = nullptr;
    QList<QPointer<QWidget>> FBound;
    QList<QPointer<QWidget>> FHooked;
    QList<QPointer<QWidget>> FAfterChangeList;
    bool FComposingAllowed = true;
    int FUpdating = 0;
};

namespace ExamRecordRules {

// A value that counts as given: not Null and, for a text, not blank.
bool HasValue(const QVariant &AValue);
// The value a control keeps in the state given: disabled or hidden means
// empty.
QVariant ValueInState(const QVariant &AValue, bool AEnabled, bool AVisible);

} // namespace ExamRecordRules

// The widgets the record dialogs build alike.
namespace ExamRecordWidgets {

// A date editor that may hold no date, with its hint.
QDateEdit *NewDateEdit(const QString &AHint, QWidget *AParent);
// A button of an action, its text beside the icon when it has one.
QToolButton *NewActionButton(QAction *AAction, QWidget *AParent);
// "Uložit" (ASave, then the dialog closes with OK; an error leaves it open
// and is shown) and "Storno" (closes with Cancel) of a record dialog.
struct TSaveCancelActions
{
    QAction *Save = nullptr;
    QAction *Cancel = nullptr;
};
TSaveCancelActions NewSaveCancelActions(TFormModalDialog &ADialog, const std::function<void()> &ASave);
// The dialog's layout: AContent above a row of buttons, ALeading at the
// left, "Uložit" and "Storno" at the right.
void LayOutDialog(QWidget &ADialog, QWidget *AContent, const QList<QAction *> &ALeading,
                  const TSaveCancelActions &AActions);

} // namespace ExamRecordWidgets
