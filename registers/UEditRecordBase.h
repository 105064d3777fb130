#pragma once
// The frame of the dialogs that edit one certificate record of a welder (a
// basic exam, a training, an EN exam, a plastics exam, a railway exam, a
// stamp). The caller puts its dataset into insert or edit state on the row
// and hands it to the dialog's entry routine; the dialog shows the row in
// editors bound to its columns and on "&Uložit" checks, posts and commits
// the caller's update transaction keeping its context; "&Storno" cancels
// the row and rolls that transaction back the same way.
//
// Each dialog is described by one table (TRecordDialogDef): its fields with
// their labels and editors, the required ones with their messages in the
// order they are checked, and the table whose rows hold the welder's other
// designations. What a dialog does beyond that it does in the hooks.

#include "core/UFormModalDialog.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QAction;
class QComboBox;
class QFormLayout;

namespace db {
class DataSet;
}

// The editor a field is shown in.
enum class TRecordEditorKind {
    Text,       // QLineEdit; Item: the repository's mask item, or none
    Date,       // QDateEdit; blank while there is no date
    Lookup,     // the repository's lookup item Item
    PresetText, // editable QComboBox offering the ZKOUSKA column of the presets list Item
    Own,        // made by the dialog (CreateOwnEditor)
};

// An editable drop-down offering the designations (ZKOUSKA) of the presets
// list ADataSource; any other text may be typed.
QComboBox *CreatePresetTextCombo(const QString &ADataSource, QWidget *AParent);

struct TRecordFieldDef
{
    QString Label;     // "Datum zkoušky:"; empty: no label
    QString Field;     // the column; empty: an editor bound to no column
    TRecordEditorKind Kind = TRecordEditorKind::Text;
    QString Item;      // see TRecordEditorKind
    QString Required;  // the message of a required value; empty: optional
    TMValidateWhen When = vwAllways;
};

struct TRecordDialogDef
{
    QString NewCaption;  // the caption for a new row
    QString EditCaption; // the caption for an existing row
    // The table whose rows of the same welder hold his other designations
    // (ZKOUSKA); empty: the dialog keeps no such list.
    QString ZkouskyTable;
    // The required values are checked directly on save (CheckControlFilled)
    // instead of through the form's validators.
    bool CheckDirectly = false;
    // The entry routine cancels the pending row when the dialog ends
    // without OK (otherwise the caller does).
    bool CancelWithoutOK = true;
    std::vector<TRecordFieldDef> Fields;
};

class TFormEditRecordBase : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditRecordBase(TRecordDialogDef ADef, QWidget *AParent = nullptr);

    // The entry routine of every dialog: binds the dataset's current row,
    // prepares the dialog and shows it; true when it ended with OK. Without
    // OK the pending row is cancelled when the dialog's table says so.
    bool Execute(db::DataSet &ADataset);

    // The save ("&Uložit"): required values, the dialog's own checks, its
    // values, the duplicate check, post and commit retaining. A refusal
    // raises; the row then stays in insert or edit state with the values
    // typed, and nothing of it is saved.
    void Save();
    // "&Storno": cancels the row and rolls the update transaction back
    // retaining its context.
    void CancelRecord();

    // The editor of a column (or of an unbound field by its label); the
    // editors exist once Execute has begun.
    QWidget *Editor(const QString &AFieldOrLabel) const;
    // The welder's other designations in the dialog's table.
    const QStringList &Zkousky() const { return FZkousky; }

    QAction *ActionOK = nullptr;
    QAction *ActionCancel = nullptr;

protected:
    // An editor of the kind Own for the field.
    virtual QWidget *CreateOwnEditor(const TRecordFieldDef &AField);
    // After the row is loaded into the editors and the other designations
    // are known.
    virtual void Prepare() {}
    // The dialog's checks after the required values; raise to refuse.
    virtual void CheckRecord() {}
    // Values the dialog writes into the row itself, before the duplicate
    // check.
    virtual void StoreRecord() {}
    // The duplicate check; by default a designation found among Zkousky()
    // is refused.
    virtual void CheckDuplicates();

    const TRecordDialogDef &Def() const { return FDef; }
    // The designation as typed, trimmed.
    QString ZkouskaText() const;
    // Refocuses AControl and stops the save silently (the user wants to
    // correct it).
    [[noreturn]] static void Reenter(QWidget *AControl);

private:
    // The editors of the table (made once, when the dialog gets its row:
    // the dialog's own editors come from its override).
    void BuildEditors();
    QWidget *CreateEditor(const TRecordFieldDef &AField);
    void CheckRequired();
    void LoadZkousky();
    void PostAndCommit();
    // A save that failed after the row was posted: the update transaction
    // is rolled back and the row is put back into its state with the
    // values typed.
    void RestoreUnsavedRecord(bool AWasInserting, const QVariantList &AValues);

    TRecordDialogDef FDef;
    QFormLayout *FForm = nullptr;
    std::vector<QWidget *> FEditors; // one per field, in the table's order
    QStringList FZkousky;
};
