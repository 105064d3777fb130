/*
 * Builds a list page from a description of its query, columns and texts, and carries out adding,
 * editing and deleting on its dataset. Load has to come first: it decides FEditable and opens the
 * list, and without it the changing methods return at once. A change is posted or deleted in the
 * dataset, then CommitOrUndo commits the transaction shared with the settings window. The window
 * supplies the row dialog through OnEditRecord and may hide itself through OnShowOwner. Dataset
 * signals and the grid's current row lead to UpdateActions, which enables the buttons.
 */
#include "core/UAppSettingsListPages.h"

#include "core/UDM1.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/UZuvuBaseForm.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Field must match a field name of the query: it ties the caption to the column and decides in
// Load whether the column is shown.
struct TListColumn
{
    const char *Field;
    const char *Caption;
};

// Holds what differs between the pages as plain data. The texts are UTF-8 literals, so each use
// converts them with QString::fromUtf8.
struct TListDescription
{
    const char *Caption;
    const char *ToolBar;
    const char *SQL;
    // Also names the grid: SKOLY gives the object name tvSKOLY.
    const char *UpdateTable;
    std::vector<TListColumn> Columns;
    // Captions and hints of add, edit and delete.
    const char *Actions[3][2];
    // The settings window hides while the row's dialog is shown.
    bool HideOwner;
};

// The descriptions are static and built on first use, so callers may keep the returned reference.
const TListDescription &Description(TFrameSetAppList::TListKind AKind)
{
    static const TListDescription schools{
        "Školy",
        "Školy",
        "select * from SKOLY",
        "SKOLY",
        {{"C_EVCISLO", "Ev. číslo"}, {"ZASTUPCE", "Zástupce"}},
        {{"Přidat školu", "Přidat novou svářečskou školu"},
         {"Upravit školu", "Upravit svářečskou školu"},
         {"Odstranit školu", "Odstranit svářečskou školu"}},
        true};
    static const TListDescription technics{
        "Technici",
        "Technici",
        "select * from TECHNOLOGOVE",
        "TECHNOLOGOVE",
        {{"C_EVCISLO", "Ev. číslo"}, {"C_JMENO", "Jméno"}},
        {{"Přidat technika", "Přidat nového pověřeného svářečského technika"},
         {"Upravit technika", "Upravit poveřeného svářečského technika"},
         {"Odstranit technika", "Odstranit pověřeného svářečského technika"}},
        true};
    // The subquery counts the OPRAVNENIZKOUSKY rows of each kind; ConfirmQualificationDelete reads
    // that count from C_POCET_VYDANYCH. It is computed, not a column of the table that is updated.
    static const TListDescription qualifications{
        "Kvalifikace",
        "Kvalifikace",
        "select OPRAVNENIDRUHY.*,\n"
        " (select count(*) from OPRAVNENIZKOUSKY\n"
        "  where IDDRUHU = OPRAVNENIDRUHY.ID) as C_POCET_VYDANYCH\n"
        "from OPRAVNENIDRUHY",
        "OPRAVNENIDRUHY",
        {{"NAZEV", "Název kvalifikace"}, {"C_POCET_VYDANYCH", "Vydáno"}},
        {{"Přidat", "Přidat definici nové kvalifikace"},
         {"Upravit", "Upravit definici kvalifikace"},
         {"Odstranit", "Odstranit definici kvalifikace"}},
        false};
    switch (AKind) {
    case TFrameSetAppList::lkSchools:
        return schools;
    case TFrameSetAppList::lkTechnics:
        return technics;
    case TFrameSetAppList::lkQualifications:
        // Leaves the switch for the return below, so that every path returns a description.
        break;
    }
    return qualifications;
}

} // namespace

TFrameSetAppList::TFrameSetAppList(TListKind AKind, TDM1 &ADM, db::Transaction &ATransaction, QWidget *AParent)
    : QWidget(AParent), FKind(AKind), FDM(ADM), FTransaction(ATransaction)
{
    const TListDescription &d = Description(FKind);
    FDataSet = new db::DataSet(&FDM.Database(), this);
    // Reading and writing share the window's transaction, so a commit or rollback in CommitOrUndo
    // covers the changes made through this dataset.
    FDataSet->SetTransaction(&FTransaction);
    FDataSet->SetUpdateTransaction(&FTransaction);
    FDataSet->SetSelectSQL(QString::fromUtf8(d.SQL));
    FDataSet->SetUpdateTable(QString::fromUtf8(d.UpdateTable));
    // Stays read-only until Load has checked the user's rights.
    FDataSet->SetReadOnly(true);
    FDataSet->BeforeDelete = [](db::DataSet &ADataSet) { TFormZuvuBase::ConfirmDelete(ADataSet); };
    FModel = new db::DataSetModel(FDataSet, this);
    for (const TListColumn &c : d.Columns)
        FModel->SetCaption(QString::fromUtf8(c.Field), QString::fromUtf8(c.Caption));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(QString::fromUtf8(d.ToolBar), this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("tv") + QString::fromUtf8(d.UpdateTable));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy the grid's context menu is made of its own actions, which is why addAction
    // below adds each action to the grid as well as the toolbar.
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setModel(FModel);
    TMcxGridDBTableViewHelper::FollowCurrentRow(*Grid);

    auto addAction = [this](const char *ACaption, const char *AHint, void (TFrameSetAppList::*AMethod)()) {
        auto *action = new QAction(QString::fromUtf8(ACaption), this);
        action->setToolTip(QString::fromUtf8(AHint));
        action->setStatusTip(QString::fromUtf8(AHint));
        // A triggered action runs inside MDBGuarded. Code that calls AddRecord, EditRecord or
        // DeleteRecord directly gets their exceptions itself.
        connect(action, &QAction::triggered, this, [this, AMethod]() { MDBGuarded([&]() { (this->*AMethod)(); }); });
        ToolBar->addAction(action);
        Grid->addAction(action);
        return action;
    };
    ActionAdd = addAction(d.Actions[0][0], d.Actions[0][1], &TFrameSetAppList::AddRecord);
    ActionEdit = addAction(d.Actions[1][0], d.Actions[1][1], &TFrameSetAppList::EditRecord);
    ActionDelete = addAction(d.Actions[2][0], d.Actions[2][1], &TFrameSetAppList::DeleteRecord);
    // Only this page gets the refresh action; on the others ActionRefresh stays null and a double
    // click edits the row.
    if (FKind == lkQualifications)
        ActionRefresh = addAction("Refresh", "Znovu načíst kvalifikace", &TFrameSetAppList::RefreshList);
    else
        connect(Grid, &QTableView::doubleClicked, this, [this]() {
            // Going through the action gives a double click the same enabled check and guard as
            // the button.
            if (ActionEdit->isEnabled())
                ActionEdit->trigger();
        });
    layout->addWidget(ToolBar);
    layout->addWidget(Grid);

    connect(FDataSet, &db::DataSet::Reset, this, &TFrameSetAppList::UpdateActions);
    connect(FDataSet, &db::DataSet::StateChanged, this, &TFrameSetAppList::UpdateActions);
    connect(FDataSet, &db::DataSet::RowInserted, this, &TFrameSetAppList::UpdateActions);
    connect(FDataSet, &db::DataSet::RowRemoved, this, &TFrameSetAppList::UpdateActions);
    // Has to follow setModel, which gives the view a new selection model; a connection to an
    // earlier one would miss the grid's row changes.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFrameSetAppList::UpdateActions);
    UpdateActions();
}

TFrameSetAppList::~TFrameSetAppList() = default;

QString TFrameSetAppList::Caption() const
{
    return QString::fromUtf8(Description(FKind).Caption);
}

void TFrameSetAppList::Load()
{
    // The rights are read before the list is opened, so the dataset opens with the right read-only
    // setting.
    FEditable = TFIBDatabaseHelper(FDM.Database(), TMDBBuild::IBDAC).IsAdmin(&FTransaction);
    FDataSet->SetReadOnly(!FEditable);
    RefreshList();
    // Only the listed columns are shown.
    for (int i = 0; i < FModel->columnCount(); ++i) {
        // Model column i stands for dataset field i. The queries return more fields than the page
        // lists, and those matching no listed field are hidden.
        bool shown = false;
        for (const TListColumn &c : Description(FKind).Columns)
            shown = shown || FDataSet->FieldIndex(QString::fromUtf8(c.Field)) == i;
        Grid->setColumnHidden(i, !shown);
    }
    FLoaded = true;
    UpdateActions();
}

void TFrameSetAppList::RefreshList()
{
    FDataSet->Close();
    // The query runs in this transaction, so it must be active before the dataset opens.
    FTransaction.EnsureStarted();
    FDataSet->Open();
    UpdateActions();
}

void TFrameSetAppList::AddRecord()
{
    RunEditor(true);
}

void TFrameSetAppList::EditRecord()
{
    RunEditor(false);
}

// Puts the dataset into insert or edit state, lets OnEditRecord show the dialog, then saves or
// cancels by its answer. Without edit rights or without a dialog function it does nothing.
void TFrameSetAppList::RunEditor(bool AInsert)
{
    if (!FEditable || !OnEditRecord)
        return;
    // Once the owner is hidden, each way out must show it again: the normal end and the catch
    // block both do.
    const bool hideOwner = Description(FKind).HideOwner && OnShowOwner;
    if (hideOwner)
        OnShowOwner(false);
    try {
        if (AInsert) {
            FDataSet->Append();
            if (FKind == lkSchools) {
                // Set before the dialog opens, so it receives the new school row with these two
                // values already filled in.
                FDataSet->SetValue(QStringLiteral("UREDNI"), 1);
                FDataSet->SetValue(QStringLiteral("AZAKLADNICISLOZKOUSKY"), 0);
            }
        } else {
            FDataSet->Edit();
        }
        if (OnEditRecord(this, *FDataSet)) {
            // The dialog may have posted the row itself; only a row still in insert or edit state
            // is posted here. The commit follows in both cases.
            if (FDataSet->State() == db::DataSetState::Insert || FDataSet->State() == db::DataSetState::Edit)
                FDataSet->Post();
            CommitOrUndo();
        } else if (FDataSet->State() == db::DataSetState::Insert || FDataSet->State() == db::DataSetState::Edit) {
            FDataSet->Cancel();
        }
    } catch (...) {
        // Nothing half-saved stays behind: an unposted row is dropped.
        if (FDataSet->State() == db::DataSetState::Insert || FDataSet->State() == db::DataSetState::Edit)
            FDataSet->Cancel();
        if (hideOwner)
            OnShowOwner(true);
        // Passed on after the row is dropped and the window is back, so the caller still learns of
        // the failure.
        throw;
    }
    if (hideOwner)
        OnShowOwner(true);
}

bool TFrameSetAppList::ConfirmQualificationDelete()
{
    // The count comes from the current row as last read. With a count of 3 the question is
    // followed by a second line naming 3 workers; with 0 only the question is asked.
    const int count = FDataSet->Value(QStringLiteral("C_POCET_VYDANYCH")).toInt();
    const QString question = QStringLiteral("Opravdu chcete odstranit kvalifikaci včetně všech přiřazených kvalifikací?");
    if (count > 0)
        return AskYesNoFmt(QStringLiteral("%1%2Kvalifikiaci má přiřazenu %3 pracovníků!"), MEMsgFlags::mbDefButton2,
                           question, QStringLiteral("\n"), count);
    return AskYesNo(question, MEMsgFlags::mbDefButton2);
}

void TFrameSetAppList::DeleteRecord()
{
    if (!FEditable || FDataSet->IsEmpty())
        return;
    // This question comes before Delete is called; the BeforeDelete hook set in the constructor is
    // separate from it.
    if (FKind == lkQualifications && !ConfirmQualificationDelete())
        return;
    try {
        FDataSet->Delete();
    } catch (const EAbort &) {
        // EAbort means the deletion was called off, so there is nothing to commit and no error to
        // report. Other exceptions go on to the caller.
        return;
    }
    CommitOrUndo();
    UpdateActions();
}

// The transaction belongs to the window, so committing or rolling back also takes in other work
// pending on it.
void TFrameSetAppList::CommitOrUndo()
{
    try {
        FTransaction.CommitRetaining();
    } catch (...) {
        // A change the database refused to commit is undone and the list
        // shows the rows as they are stored.
        FTransaction.RollbackRetaining();
        RefreshList();
        // Rethrown so that RunEditor and DeleteRecord do not carry on as if the change had been
        // stored.
        throw;
    }
}

void TFrameSetAppList::UpdateActions()
{
    ActionAdd->setEnabled(TMcxGridDBTableViewHelper::CanInsertDataset(*Grid));
    ActionEdit->setEnabled(TMcxGridDBTableViewHelper::CanEditDataset(*Grid));
    ActionDelete->setEnabled(TMcxGridDBTableViewHelper::CanDeleteDataset(*Grid));
    // Null on the school and technician pages. Refreshing depends on the connection alone, so
    // users without edit rights can use it too.
    if (ActionRefresh)
        ActionRefresh->setEnabled(FDM.GetConnected());
}
