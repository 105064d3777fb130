/*
 * Lets the user pick welders in a grid, previews their consent forms and stores the current date
 * for them once the forms were printed. The selection in the grid is the shared state: it enables
 * the actions, tells the report which rows to take and supplies the IDs for the update.
 * PrintAccept runs the whole path, from customer and IDs through preview and update to reading the
 * rows again. Both datasets are held by reference, so they must outlive the dialog.
 */
#include "registers/UPersonalAgreement.h"

#include "core/UDM1.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMGridStyles.h"
#include "core/UMain.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportPreview.h"
#include "registers/UWelderActions.h"
#include "registers/UWelderGridColumns.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

// A replaceable hook whose result PrintAccept takes as "was printed". MainForm() is asked at the
// moment of the preview, not when this static object is initialised.
std::function<bool(const report::PreparedPages &, const QString &)> TFormPersonalAgreement::OnShowPreview =
    [](const report::PreparedPages &APages, const QString &AName) {
        report::ReportPreviewDialog dialog(MainForm());
        return dialog.Execute(APages, AName);
    };

TFormPersonalAgreement::TFormPersonalAgreement(db::DataSet &ADataSet, const db::DataSet &AMaster, QWidget *AParent)
    : TFormModalDialog(AParent), FDataset(ADataSet), FMaster(AMaster)
{
    setObjectName(QStringLiteral("FormPersonalAgreement"));
    setWindowTitle(QStringLiteral("Tisk souhlasu s použitím osobních údajů"));
    resize(640, 420);
    SetDataset(&ADataSet);

    tvWelder = CreateWelderGrid(this, &ADataSet,
                                {{"IDSVARECE", "ID svářeče"},
                                 {"C_JMENO", "Jméno"},
                                 {"DATUMNAR", "Datum nar."},
                                 {"MNAR", "Místo narození"},
                                 {"SOUHLAS", "Souhlas dne"}});
    tvWelder->setObjectName(QStringLiteral("tvWelder"));
    // In this mode a click toggles one row and leaves the others alone, so the preselected welders
    // stay selected while the user adds or removes some.
    tvWelder->setSelectionMode(QAbstractItemView::MultiSelection);
    auto *indicator = new TMSelectedIndicatorHeader(tvWelder);
    tvWelder->setVerticalHeader(indicator);
    indicator->setFixedWidth(20);
    indicator->setSectionResizeMode(QHeaderView::Fixed);

    auto makeAction = [this](const QString &ACaption, const QString &AHint, std::function<void()> AWork) {
        return NewGuardedAction(this, ACaption, AHint, std::move(AWork));
    };
    ActionPreviewAccept = makeAction(QStringLiteral("&Tisk"), QStringLiteral("Tisk vybraných souhlasů s použitím osobních dat"),
                                     [this] { PrintAccept(); });
    ActionSelectAll = makeAction(QStringLiteral("Vybrat vše"), QStringLiteral("Vybrat pro tisk všechny svářeče"),
                                 [this] { tvWelder->selectAll(); });
    ActionSelectNoPrinted =
        makeAction(QStringLiteral("Označit nevytištěné"),
                   QStringLiteral("Označit pro tisk svářeče, kteří dosud nepodepsali souhlas"), [this] { SelectNoPrinted(); });
    ActionUnselectAll = makeAction(QStringLiteral("Nevybrat nic"), QStringLiteral("Zrušit výběr všech záznamů"),
                                   [this] { tvWelder->clearSelection(); });
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    tvWelder->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvWelder->addActions({ActionPreviewAccept, separator, ActionSelectAll, ActionSelectNoPrinted, ActionUnselectAll});

    auto *print = new QPushButton(ActionPreviewAccept->text(), this);
    print->setObjectName(QStringLiteral("btnTisk"));
    print->setToolTip(ActionPreviewAccept->toolTip());
    connect(print, &QPushButton::clicked, ActionPreviewAccept, &QAction::trigger);
    // The button copies the action's enabled state. The connection has to exist before
    // UpdateActions runs at the end of the constructor, or the button would stay enabled while
    // nothing is selected.
    connect(ActionPreviewAccept, &QAction::changed, print, [print, this] { print->setEnabled(ActionPreviewAccept->isEnabled()); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(print);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tvWelder, 1);
    layout->addLayout(buttons);

    // Bound to the selection model the grid has now. Setting another model on the grid later would
    // create a new selection model, and UpdateActions would no longer hear of changes.
    connect(tvWelder->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormPersonalAgreement::UpdateActions);
    // A model reset clears the selection without emitting selectionChanged, so it needs its own
    // connection.
    connect(tvWelder->model(), &QAbstractItemModel::modelReset, this, &TFormPersonalAgreement::UpdateActions);
    UpdateActions();
}

void TFormPersonalAgreement::Prepare()
{
    SelectNoPrinted();
}

TCustomer TFormPersonalAgreement::GetCustomer() const
{
    // The presence of the ATB field in the master's query decides, not its value. A master with
    // that field takes the customer from the number series, read in the dataset's transaction.
    if (FMaster.FindField(QStringLiteral("ATB"))) {
        TDM1 *dataModule = DM1();
        if (!dataModule)
            throw Exception(QStringLiteral("Hlavní datový modul neexistuje"));
        return dataModule->NumberSeries().GetCustomerFromATB(FMaster.Value(QStringLiteral("ATB")).toInt(),
                                                            FDataset.GetTransaction());
    }
    // Only the first character of TYPODBER goes into the customer.
    return TCustomer::Create(FMaster.Value(QStringLiteral("TYPODBER")).toString().left(1),
                             FMaster.Value(QStringLiteral("ZO")).toInt(), FMaster.Value(QStringLiteral("DIVIZE")).toInt(),
                             FMaster.Value(QStringLiteral("EVCISLO")).toInt());
}

int TFormPersonalAgreement::SelectedCount() const
{
    return int(tvWelder->selectionModel()->selectedRows().size());
}

QList<qint64> TFormPersonalAgreement::SelectedWelderIDs() const
{
    const int field = FDataset.CheckedFieldIndex(QStringLiteral("IDSVARECE"));
    QList<qint64> ids;
    // The index is copied because the loop below replaces it with its source index.
    for (QModelIndex index : tvWelder->selectionModel()->selectedRows()) {
        // Steps down through however many proxies are stacked, until the model is no longer one.
        // Only then is the row a record number of the dataset: grid row 0 may be record 5 after
        // sorting.
        for (auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()); proxy;
             proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
            index = proxy->mapToSource(index);
        ids << FDataset.RowValue(index.row(), field).toLongLong();
    }
    return ids;
}

void TFormPersonalAgreement::SelectNoPrinted()
{
    QItemSelectionModel *selection = tvWelder->selectionModel();
    // Cleared before the check, so that a closed dataset leaves nothing selected.
    selection->clearSelection();
    if (!FDataset.Active())
        return;
    const int field = FDataset.CheckedFieldIndex(QStringLiteral("SOUHLAS"));
    const QAbstractItemModel *model = tvWelder->model();
    // The rows are gathered first and applied in one call, so selectionChanged is not emitted row
    // by row.
    QItemSelection rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QModelIndex index = model->index(row, 0);
        for (auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()); proxy;
             proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
            index = proxy->mapToSource(index);
        // The null test uses the source row, but the range is built from the grid's own indexes,
        // since the selection model belongs to the grid's model.
        if (FDataset.RowValue(index.row(), field).isNull())
            rows.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    }
    selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Needed when the selection did not change, for example when no row lacks a consent, because
    // then no signal arrives.
    UpdateActions();
}

void TFormPersonalAgreement::UpdateActions()
{
    const bool hasRow = FDataset.Active() && !FDataset.IsEmpty() && FDataset.RecNo() >= 0;
    const bool selected = SelectedCount() > 0;
    // Printing and unselecting depend on selected rows; the two selecting actions need only a
    // current record in the dataset.
    ActionPreviewAccept->setEnabled(selected);
    ActionSelectAll->setEnabled(hasRow);
    ActionSelectNoPrinted->setEnabled(hasRow);
    ActionUnselectAll->setEnabled(selected);
}

void TFormPersonalAgreement::PrintAccept()
{
    if (SelectedCount() == 0)
        return;
    // Taken before the preview, so a failure to find the customer stops the work before anything
    // can be printed or recorded.
    const TCustomer customer = GetCustomer();
    const TReportParams params =
        MakeReportParams({QStringLiteral("TypOdber"), QStringLiteral("ZO"), QStringLiteral("Divize"), QStringLiteral("EvCislo")},
                         {QString(customer.CustType), customer.ZO, customer.Divize, customer.EvCislo});
    // The welders are taken before the preview: the preview moves the
    // dataset over them.
    const QList<qint64> ids = SelectedWelderIDs();
    // Set by the hook while Execute runs. It stays false when the hook is empty or is not reached,
    // and then nothing is stored.
    bool printed = false;
    {
        TDMPrintReportGrid module(PrintDataModule(), MainForm());
        module.OnShowPreview = [&printed](const report::PreparedPages &APages, const QString &AName) {
            printed = OnShowPreview && OnShowPreview(APages, AName);
        };
        module.frxUserDataset1().SetRecords(fcrSelected);
        module.LoadReport(QStringLiteral("EV$SOUHLAS_OSOBNI_DATA"));
        module.InitReport2(*tvWelder);
        module.Execute(true, nullptr, params);
    }
    // Only a consent that went to paper is recorded.
    if (!printed)
        return;
    // The order matters: the dates are committed, then the rows are read again, then the selection
    // is built from the new values. With three welders lacking a consent and two of them printed,
    // one is left selected.
    SetAccepted(ids);
    FDataset.Refresh();
    SelectNoPrinted();
}

void TFormPersonalAgreement::SetAccepted(const QList<qint64> &AIDs)
{
    db::Transaction *transaction = FDataset.UpdateTransaction();
    // Stays empty when the dataset has its own update transaction. Below, it decides between a
    // full commit, which ends the private transaction, and a retaining one, which keeps the
    // context of the dataset's transaction.
    std::unique_ptr<db::Transaction> own;
    if (!transaction) {
        own = std::make_unique<db::Transaction>(*FDataset.Database());
        transaction = own.get();
    }
    transaction->EnsureStarted();
    try {
        // One statement is executed again for each ID. CURRENT_DATE is the date of the database
        // server, not of this computer.
        db::Statement query(*FDataset.Database(), transaction,
                            QStringLiteral("update OSOBNI set SOUHLAS = CURRENT_DATE\nwhere IDSVARECE = :P_IDSVARECE"));
        for (qint64 id : AIDs) {
            query.SetParam(QStringLiteral("P_IDSVARECE"), id);
            query.Execute();
        }
        // The commit comes after the whole loop. If the third of five updates fails, the first two
        // are rolled back with it.
        if (own)
            own->Commit();
        else
            transaction->CommitRetaining();
    } catch (...) {
        if (own)
            own->Rollback();
        else
            transaction->RollbackRetaining();
        // Passed on so that PrintAccept stops before its refresh and the caller learns of the
        // failure.
        throw;
    }
}

void ShowPersonalAgreement(db::DataSet &ADataSet, const db::DataSet &AMaster)
{
    // Lives on the stack until ShowModal returns, so the two references need to hold only for this
    // call.
    TFormPersonalAgreement dialog(ADataSet, AMaster);
    dialog.Prepare();
    dialog.ShowModal();
}
