/*
 * Lists the kinds of qualification in a modal dialog, lets the user create, change or delete them,
 * and hands the chosen one back to the caller of SelectQualification. One dataset reads and writes
 * through the dialog's own transaction, and the grid shows it through FModel. OpenKinds has to run
 * before a kind can be chosen, since Insert and OK stay disabled while the dataset is closed.
 * Inserting and editing go through RunEditor and then CommitOrUndo, and Focused supplies the row
 * for the actions and for the final answer.
 */
#include "registers/USelectQualification.h"

#include "core/UDM1.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "registers/UEditPresetQualification.h"
#include "registers/URegisterForms.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The count is a sub-select and not a join, so a kind that nobody holds is still listed, with 0.
// The delete question takes its number from C_POCET_VYDANYCH.
const char *const KindsSQL = "select OPRAVNENIDRUHY.*,\n"
                             " (select count(*) from OPRAVNENIZKOUSKY\n"
                             "  where OPRAVNENIZKOUSKY.IDDRUHU = OPRAVNENIDRUHY.ID) as C_POCET_VYDANYCH\n"
                             "from OPRAVNENIDRUHY\n"
                             "order by OPRAVNENIDRUHY.NAZEV";

QAction *MakeAction(QObject *AOwner, const QString &ACaption, const QString &AHint = QString())
{
    auto *action = new QAction(ACaption, AOwner);
    if (!AHint.isEmpty()) {
        action->setToolTip(AHint);
        action->setStatusTip(AHint);
    }
    return action;
}

} // namespace

TFormSelectQualification::TFormSelectQualification(TDM1 &ADM, QWidget *AParent)
    : TFormModalDialog(AParent), FDM(ADM)
{
    setObjectName(QStringLiteral("FormSelectQualification"));
    setWindowTitle(QStringLiteral("Výběr a definice odborných kvalifikací"));
    OnEditPreset = EditPresetQualification;

    FTransaction = std::make_unique<db::Transaction>(FDM.Database());
    IBCQueryDruhy = new db::DataSet(&FDM.Database(), this);
    IBCQueryDruhy->setObjectName(QStringLiteral("IBCQueryDruhy"));
    // Reading and writing share one transaction, so the retaining commit or rollback in
    // CommitOrUndo covers the listed rows and the changes made to them together.
    IBCQueryDruhy->SetTransaction(FTransaction.get());
    IBCQueryDruhy->SetUpdateTransaction(FTransaction.get());
    IBCQueryDruhy->SetSelectSQL(QString::fromUtf8(KindsSQL));
    IBCQueryDruhy->SetUpdateTable(QStringLiteral("OPRAVNENIDRUHY"));
    IBCQueryDruhy->SetKeyFields({QStringLiteral("ID")});
    FModel = new db::DataSetModel(IBCQueryDruhy, this);

    tvDruhy = new QTableView(this);
    tvDruhy->setObjectName(QStringLiteral("tvDruhy"));
    tvDruhy->setModel(FModel);
    tvDruhy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDruhy->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvDruhy->setSelectionMode(QAbstractItemView::SingleSelection);
    tvDruhy->verticalHeader()->hide();
    tvDruhy->horizontalHeader()->setStretchLastSection(true);
    TMcxGridDBTableViewHelper::FollowCurrentRow(*tvDruhy);
    ConnectGridDoubleClick(tvDruhy);

    ActionInsertQualification = MakeAction(this, QStringLiteral("Nová kvalifikace"),
                                           QStringLiteral("Vytvořit definici nové odborné kvalifikace"));
    ActionEditQualification = MakeAction(this, QStringLiteral("Upravit kvalifikaci"),
                                         QStringLiteral("Upravit definici odborné kvalifikace"));
    ActionDeleteQualification = MakeAction(this, QStringLiteral("Odstranit kvalifikaci"),
                                           QStringLiteral("Odstranit definici kvalifikace včetně všech zapsaných kvalifikací"));
    ActionOK = MakeAction(this, QStringLiteral("Vybrat"));
    ActionCancel = MakeAction(this, QStringLiteral("Storno"));
    // The three editing actions run their methods inside MDBGuarded; OK and Cancel only set the
    // modal result and are connected directly.
    const auto guarded = [this](QAction *AAction, void (TFormSelectQualification::*AMethod)()) {
        connect(AAction, &QAction::triggered, this, [this, AMethod] { MDBGuarded([&] { (this->*AMethod)(); }); });
    };
    guarded(ActionInsertQualification, &TFormSelectQualification::ActionInsertQualificationExecute);
    guarded(ActionEditQualification, &TFormSelectQualification::ActionEditQualificationExecute);
    guarded(ActionDeleteQualification, &TFormSelectQualification::ActionDeleteQualificationExecute);
    connect(ActionOK, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(ActionCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });

    auto *bar = new QToolBar(this);
    bar->addAction(ActionInsertQualification);
    bar->addAction(ActionEditQualification);
    bar->addAction(ActionDeleteQualification);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction *action : {ActionOK, ActionCancel}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(tvDruhy, 1);
    layout->addLayout(buttons);

    connect(IBCQueryDruhy, &db::DataSet::Reset, this, &TFormSelectQualification::UpdateActions);
    connect(IBCQueryDruhy, &db::DataSet::StateChanged, this, &TFormSelectQualification::UpdateActions);
    connect(IBCQueryDruhy, &db::DataSet::RowInserted, this, &TFormSelectQualification::UpdateActions);
    connect(IBCQueryDruhy, &db::DataSet::RowRemoved, this, &TFormSelectQualification::UpdateActions);
    // The selection model exists only once setModel has run. Giving the grid another model later
    // would replace it, and this connection would be lost with it.
    connect(tvDruhy->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormSelectQualification::UpdateActions);
    UpdateActions();
}

TFormSelectQualification::~TFormSelectQualification()
{
    // FTransaction is a member and dies before the dataset, which the QObject base frees later as
    // a child. The dataset was given a plain pointer to the transaction, so it is closed while
    // that pointer is still valid.
    IBCQueryDruhy->Close();
    // The commit does not depend on the modal result: Cancel declines the choice, not the changes
    // made to the kinds.
    if (FTransaction->Active())
        FTransaction->Commit();
}

void TFormSelectQualification::OpenKinds()
{
    // Closing first lets the method serve as a reload as well; CommitOrUndo calls it again after a
    // rollback.
    IBCQueryDruhy->Close();
    FTransaction->EnsureStarted();
    IBCQueryDruhy->Open();
    FModel->SetCaption(QStringLiteral("NAZEV"), QStringLiteral("Název kvalifikace"));
    FModel->SetCaption(QStringLiteral("POPIS"), QStringLiteral("Popis kvalifikace"));
    FModel->SetCaption(QStringLiteral("C_POCET_VYDANYCH"), QStringLiteral("Vydáno"));
    static const QStringList shown{QStringLiteral("NAZEV"), QStringLiteral("POPIS"), QStringLiteral("C_POCET_VYDANYCH")};
    // Columns are matched by field name, so ID and further columns of the table stay hidden
    // wherever they stand. The field count is known only on the open dataset, hence after Open.
    for (int c = 0; c < IBCQueryDruhy->FieldCount(); ++c)
        tvDruhy->setColumnHidden(c, !shown.contains(IBCQueryDruhy->Field(c).Name));
    TMcxGridTableViewHelper::SelectFirstRow(*tvDruhy);
    UpdateActions();
}

TSelectedQualification TFormSelectQualification::Focused() const
{
    TSelectedQualification kind;
    // The test looks at the grid's current index while the values below come from the dataset's
    // current record, so the two must stand on the same row. With no row the default ID 0 is
    // returned, which callers read as "none".
    if (!IBCQueryDruhy->Active() || IBCQueryDruhy->IsEmpty() || !tvDruhy->currentIndex().isValid())
        return kind;
    kind.ID = IBCQueryDruhy->Value(QStringLiteral("ID")).toLongLong();
    kind.Nazev = IBCQueryDruhy->Value(QStringLiteral("NAZEV")).toString();
    kind.Popis = IBCQueryDruhy->Value(QStringLiteral("POPIS")).toString();
    return kind;
}

bool TFormSelectQualification::FocusKind(qint64 AID)
{
    for (int row = 0; row < IBCQueryDruhy->RecordCount(); ++row)
        if (IBCQueryDruhy->RowValue(row, IBCQueryDruhy->FieldIndex(QStringLiteral("ID"))).toLongLong() == AID) {
            // The index is set in the NAZEV column because OpenKinds leaves that one visible,
            // while ID is hidden.
            tvDruhy->setCurrentIndex(FModel->index(row, IBCQueryDruhy->FieldIndex(QStringLiteral("NAZEV"))));
            return true;
        }
    return false;
}

int TFormSelectQualification::RowCount() const
{
    return IBCQueryDruhy->Active() ? IBCQueryDruhy->RecordCount() : 0;
}

void TFormSelectQualification::UpdateActions()
{
    // Choosing a kind needs no editing right, so FCanEditQualifications affects the three editing
    // actions but not OK. Code that changes the flag has to call this method for the buttons to
    // follow.
    const bool canEdit = FCanEditQualifications && TMcxGridDBTableViewHelper::CanEditDataset(*tvDruhy);
    ActionInsertQualification->setEnabled(FCanEditQualifications && IBCQueryDruhy->Active());
    ActionEditQualification->setEnabled(canEdit);
    ActionDeleteQualification->setEnabled(FCanEditQualifications
                                          && TMcxGridDBTableViewHelper::CanDeleteDataset(*tvDruhy));
    ActionOK->setEnabled(Focused().ID != 0);
}

void TFormSelectQualification::RunEditor(bool AInsert)
{
    if (AInsert)
        IBCQueryDruhy->Append();
    else
        IBCQueryDruhy->Edit();
    // Both a refused editor and an exception take the row out of insert or edit state; otherwise
    // the half-made row would stay in the list. Only a true answer reaches the commit.
    try {
        if (!OnEditPreset(*IBCQueryDruhy)) {
            CancelEditing(*IBCQueryDruhy);
            return;
        }
    } catch (...) {
        CancelEditing(*IBCQueryDruhy);
        throw;
    }
    CommitOrUndo();
    // After an insert or edit the focus is put on the saved kind by its ID. A failed commit throws
    // out of CommitOrUndo, so this line is then skipped.
    FocusKind(IBCQueryDruhy->Value(QStringLiteral("ID")).toLongLong());
}

void TFormSelectQualification::CommitOrUndo()
{
    try {
        FTransaction->CommitRetaining();
    } catch (...) {
        // A change the database refused to commit is undone; the list shows
        // the rows as they are stored.
        FTransaction->RollbackRetaining();
        // Reloading puts the focus on the first row, not on the kind whose change was refused. The
        // exception is passed on afterwards so that the caller learns of the failure.
        OpenKinds();
        throw;
    }
}

void TFormSelectQualification::ActionInsertQualificationExecute()
{
    if (FCanEditQualifications)
        RunEditor(true);
}

void TFormSelectQualification::ActionEditQualificationExecute()
{
    // Without a focused row there is nothing to edit, whereas inserting needs only the right.
    if (FCanEditQualifications && Focused().ID != 0)
        RunEditor(false);
}

void TFormSelectQualification::ActionDeleteQualificationExecute()
{
    if (!FCanEditQualifications || Focused().ID == 0)
        return;
    const QString question = QStringLiteral("Opravdu chcete odstranit kvalifikaci ?");
    // The number was read with the list, so it is as old as the last load. With 3 holders the text
    // is the question, a line break and the sentence naming 3; with 0 the plain question is asked.
    const int holders = IBCQueryDruhy->Value(QStringLiteral("C_POCET_VYDANYCH")).toInt();
    const bool yes = holders > 0
        ? AskYesNoFmt(QStringLiteral("%1%2Kvalifikiaci má přižazenu %3 pracovníků!"), MEMsgFlags::mbDefButton2,
                      question, QStringLiteral("\n"), holders)
        : AskYesNo(question, MEMsgFlags::mbDefButton2);
    if (!yes)
        return;
    // The table's rule (on delete cascade) removes the granted
    // qualifications of the kind with it.
    DeleteConfirmed(*IBCQueryDruhy);
    UpdateActions();
}

bool SelectQualification(TSelectedQualification &AKind)
{
    TDM1 *dataModule = DM1();
    if (!dataModule)
        throw Exception(QStringLiteral("Databáze není připojena"));
    TFormSelectQualification dialog(*dataModule);
    dialog.OpenKinds();
    if (dialog.ShowModal() != mrOk)
        return false;
    // The dialog is still alive here, so its dataset can be read after it closes on screen. On
    // Cancel AKind keeps its previous content.
    AKind = dialog.Focused();
    return AKind.ID != 0;
}
