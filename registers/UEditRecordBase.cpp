/*
 * Builds a record dialog from a list of field definitions and takes one row through it. Execute
 * creates the editors once, binds and loads them, reads the welder's other designations and shows
 * the dialog. Save stores the editors, runs the checks, posts and commits in that order; an
 * exception at any step keeps the dialog open. FDef.Fields and FEditors are matched by index, so
 * both must keep the same order and length.
 */
#include "registers/UEditRecordBase.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "registers/URegisterForms.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The date editors show the empty date as their lowest date.
const QDate cEmptyDate(100, 1, 1);

// Qt shows the special text when the date equals the minimum, so the empty date looks blank. The
// text is one space because an empty one would switch this off. The minimum is set before the
// date, since Qt's default minimum is later and would shift it.
QDateEdit *CreateDateEdit(QWidget *AParent)
{
    auto *edit = new QDateEdit(AParent);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(cEmptyDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(cEmptyDate);
    return edit;
}

} // namespace

// An editable drop-down offering the designations of a presets list.
QComboBox *CreatePresetTextCombo(const QString &ADataSource, QWidget *AParent)
{
    auto *combo = new QComboBox(AParent);
    combo->setEditable(true);
    // Text the user types stays in the field but is not added to the offered list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    const TMEditRepository::TListResolver &resolver = TMEditRepository::ListResolver();
    // With no resolver or no list the combo is still returned and works as a plain text field.
    if (QAbstractItemModel *list = resolver ? resolver(ADataSource) : nullptr) {
        const int column = TMLookupComboBox::FieldColumn(*list, QStringLiteral("ZKOUSKA"));
        QStringList items;
        // A list without the column gives a negative index and the loop does not run. Blank and
        // repeated designations are left out.
        for (int row = 0; column >= 0 && row < list->rowCount(); ++row) {
            const QString text = list->index(row, column).data(Qt::EditRole).toString().trimmed();
            if (!text.isEmpty() && !items.contains(text))
                items.append(text);
        }
        combo->addItems(items);
    }
    // Adding items selects the first one by itself; this leaves the new field empty.
    combo->setCurrentIndex(-1);
    return combo;
}

TFormEditRecordBase::TFormEditRecordBase(TRecordDialogDef ADef, QWidget *AParent)
    : TFormModalDialog(AParent), FDef(std::move(ADef))
{
    // Stays without rows here; BuildEditors fills it from Execute, once the derived dialog is
    // fully constructed.
    FForm = new QFormLayout;

    ActionOK = new QAction(QStringLiteral("&Uložit"), this);
    ActionOK->setObjectName(QStringLiteral("ActionOK"));
    connect(ActionOK, &QAction::triggered, this, [this] { MDBGuarded([this] { Save(); }); });
    ActionCancel = new QAction(QStringLiteral("&Storno"), this);
    ActionCancel->setObjectName(QStringLiteral("ActionCancel"));
    connect(ActionCancel, &QAction::triggered, this, [this] { MDBGuarded([this] { CancelRecord(); }); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction *action : {ActionOK, ActionCancel}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(FForm);
    layout->addStretch();
    layout->addLayout(buttons);
}

void TFormEditRecordBase::BuildEditors()
{
    // Another Execute on the same dialog keeps the editors it has, so no row of the form is added
    // twice.
    if (!FEditors.empty())
        return;
    for (const TRecordFieldDef &field : FDef.Fields) {
        QWidget *editor = CreateEditor(field);
        // An editor that comes with a name keeps it; otherwise it gets the field name, or the
        // label when it has no field.
        if (editor->objectName().isEmpty())
            editor->setObjectName(field.Field.isEmpty() ? field.Label : field.Field);
        FEditors.push_back(editor);
        if (field.Label.isEmpty())
            FForm->addRow(editor);
        else
            FForm->addRow(field.Label, editor);
    }
}

QWidget *TFormEditRecordBase::CreateEditor(const TRecordFieldDef &AField)
{
    switch (AField.Kind) {
    case TRecordEditorKind::Text:
        return AField.Item.isEmpty() ? new QLineEdit(this) : TMEditRepository::Create(AField.Item, this);
    case TRecordEditorKind::Date:
        return CreateDateEdit(this);
    case TRecordEditorKind::Lookup:
        return TMEditRepository::Create(AField.Item, this);
    case TRecordEditorKind::PresetText:
        return CreatePresetTextCombo(AField.Item, this);
    case TRecordEditorKind::Own:
        break;
    }
    return CreateOwnEditor(AField);
}

// Reached for a field of kind Own that the dialog did not supply an editor for.
QWidget *TFormEditRecordBase::CreateOwnEditor(const TRecordFieldDef &AField)
{
    throw Exception(QStringLiteral("Editor pole %1 není definován").arg(AField.Field));
}

// Field names match in any letter case; a label must match exactly and counts only for a
// definition without a field. BuildEditors must have run before, and an unknown name gives null.
QWidget *TFormEditRecordBase::Editor(const QString &AFieldOrLabel) const
{
    for (size_t i = 0; i < FDef.Fields.size(); ++i) {
        const TRecordFieldDef &field = FDef.Fields[i];
        if (field.Field.compare(AFieldOrLabel, Qt::CaseInsensitive) == 0 ||
            (field.Field.isEmpty() && field.Label == AFieldOrLabel))
            return FEditors[i];
    }
    return nullptr;
}

QString TFormEditRecordBase::ZkouskaText() const
{
    return TMDataBindings::EditorValue(Editor(QStringLiteral("ZKOUSKA"))).toString().trimmed();
}

void TFormEditRecordBase::Reenter(QWidget *AControl)
{
    EMEControlDataError::FocusErrorControl(AControl);
    Abort();
}

bool TFormEditRecordBase::Execute(db::DataSet &ADataset)
{
    SetDataset(&ADataset);
    BuildEditors();
    // Editors without a field name get no binding, so the load and the store pass them by.
    for (size_t i = 0; i < FDef.Fields.size(); ++i)
        if (!FDef.Fields[i].Field.isEmpty())
            Bindings().Bind(FEditors[i], &ADataset, FDef.Fields[i].Field);
    Bindings().Load();
    // Required fields are checked in one of two ways: by validators registered here, or directly
    // by CheckRequired when CheckDirectly is set.
    if (!FDef.CheckDirectly) {
        for (size_t i = 0; i < FDef.Fields.size(); ++i)
            if (!FDef.Fields[i].Required.isEmpty())
                AddNotEmptyControlValidator(FEditors[i], FDef.Fields[i].Required, FDef.Fields[i].When);
    }
    setWindowTitle(IsNewRecord() ? FDef.NewCaption : FDef.EditCaption);
    // Read before Prepare, so the designations are already there when it runs.
    LoadZkousky();
    Prepare();
    const bool ok = ShowModal() == mrOk;
    if (!ok && FDef.CancelWithoutOK)
        ADataset.Cancel();
    return ok;
}

void TFormEditRecordBase::LoadZkousky()
{
    // Emptied first, so that designations of an earlier row do not count. Without a table the list
    // stays empty and CheckDuplicates finds nothing.
    FZkousky.clear();
    if (FDef.ZkouskyTable.isEmpty())
        return;
    // The row itself is left out by its key: an edit keeps its own
    // designation, while a new row (not in the table yet) meets them all.
    db::DataSet &ds = *Dataset();
    db::Statement query(*ds.Database(), ds.GetTransaction());
    // For a new row the ID is null, and a plain "<>" against null would match no row at all; "is
    // distinct from" still returns the welder's rows. The table name is put into the text because
    // SQL parameters cannot stand for names.
    query.Prepare(QStringLiteral("select ZKOUSKA from %1 where IDSVARECE = :IDSVARECE and ID is distinct from :ID")
                      .arg(FDef.ZkouskyTable));
    query.SetParam(QStringLiteral("IDSVARECE"), ds.Value(QStringLiteral("IDSVARECE")));
    query.SetParam(QStringLiteral("ID"), ds.Value(QStringLiteral("ID")));
    query.Execute();
    while (query.Fetch()) {
        // Trimmed like ZkouskaText, so that padding cannot hide a match.
        const QString zkouska = query.Value(0).toString().trimmed();
        if (!FZkousky.contains(zkouska))
            FZkousky.append(zkouska);
    }
    query.Close();
}

void TFormEditRecordBase::CheckRequired()
{
    if (!FDef.CheckDirectly) {
        ValidateControls(true);
        return;
    }
    for (size_t i = 0; i < FDef.Fields.size(); ++i)
        if (!FDef.Fields[i].Required.isEmpty())
            CheckControlFilled(FEditors[i], FDef.Fields[i].Required);
}

void TFormEditRecordBase::CheckDuplicates()
{
    const QString zkouska = ZkouskaText();
    // An empty designation is no duplicate. The comparison respects letter case, so "A1" and "a1"
    // count as different.
    if (!zkouska.isEmpty() && FZkousky.contains(zkouska))
        RaiseControlDataErrorFmt(Editor(QStringLiteral("ZKOUSKA")), QStringLiteral("Svářeč již zkoušku \"%1\" vlastní"),
                                 zkouska);
}

void TFormEditRecordBase::Save()
{
    // The checks follow the store, so they see the row as typed, and nothing is posted before all
    // of them have passed.
    Bindings().Store();
    CheckRequired();
    CheckRecord();
    StoreRecord();
    CheckDuplicates();
    PostAndCommit();
    SetModalResult(mrOk);
}

void TFormEditRecordBase::PostAndCommit()
{
    db::DataSet &ds = *Dataset();
    // Taken before the post, after which the state no longer tells an insert from an edit.
    const bool inserting = ds.State() == db::DataSetState::Insert;
    const QVariantList values = CurrentRowValues(ds);
    try {
        ds.Post();
        // Without an active update transaction there is nothing to commit here.
        if (db::Transaction *transaction = ds.UpdateTransaction(); transaction && transaction->Active())
            transaction->CommitRetaining();
    } catch (...) {
        // A post that failed leaves the row in its state; a failure after
        // the post must not leave a half-saved row behind.
        if (ds.State() == db::DataSetState::Browse)
            RestoreUnsavedRecord(inserting, values);
        // Raised again so that Save does not reach mrOk.
        throw;
    }
}

void TFormEditRecordBase::RestoreUnsavedRecord(bool AWasInserting, const QVariantList &AValues)
{
    db::DataSet &ds = *Dataset();
    try {
        db::Transaction *transaction = ds.UpdateTransaction();
        if (!transaction) {
            // Each write committed on its own: the row is saved as it is.
            ds.Edit();
            return;
        }
        // Undo the write and read the rows as the database has them again,
        // so that the buffer holds no row that was never committed.
        if (transaction->Active())
            transaction->RollbackRetaining();
        // Comes after the rollback, so the typed values are put back over rows as the database
        // holds them, again as an insert or an edit.
        RestoreTypedRow(ds, AValues, AWasInserting);
    } catch (const std::exception &) {
        // The error the caller raises is the one that stopped the save.
    }
}

void TFormEditRecordBase::CancelRecord()
{
    CancelRollingBack(*Dataset());
    SetModalResult(mrCancel);
}
