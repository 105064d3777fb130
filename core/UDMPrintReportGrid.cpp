/*
 * Feeds a report from the rows a table view shows, or from a plain dataset. Opening the grid
 * dataset turns the chosen view rows once into a list of record numbers; after that each move of
 * the report positions the dataset behind the view by that list, and field values are read from
 * there. Disabled controls are counted, so every level is given back on closing or destruction.
 * The jobs at the end load the template first, then publish the dataset, then execute.
 */
#include "core/UDMPrintReportGrid.h"

#include "core/UDM1.h"
#include "core/UMcxGridClassHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/report/ReportScript.h"

#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace {

// The dataset's record number behind a row of AModel: the row mapped down
// through the proxies to the table model over the dataset; -1 when the
// chain ends elsewhere.
int SourceRecord(const QAbstractItemModel *AModel, int ARow)
{
    // Example: with a filter that hides the first two records, view row 0 maps down to source row
    // 2, and 2 is the answer.
    QModelIndex index = AModel->index(ARow, 0);
    while (index.isValid()) {
        if (qobject_cast<const db::DataSetModel *>(index.model()))
            return index.row();
        auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model());
        if (!proxy)
            return -1;
        index = proxy->mapToSource(index);
    }
    return -1;
}

} // namespace

// ------------------------------------------------------------ grid dataset

TfrxcxGridDataset::TfrxcxGridDataset() = default;

TfrxcxGridDataset::~TfrxcxGridDataset()
{
    Close();
}

void TfrxcxGridDataset::SetView(QTableView *AView)
{
    // The same view again leaves an open dataset open, with its collected rows.
    if (AView == FView)
        return;
    // The source still belongs to the old view's dataset, so it is released before the view
    // changes.
    Close();
    FView = AView;
}

db::DataSet *TfrxcxGridDataset::Dataset() const
{
    return FView ? TMcxGridDBTableViewHelper::DataSet(*FView) : nullptr;
}

void TfrxcxGridDataset::RaiseError(const QString &AMsg) const
{
    throw report::EReportError(QStringLiteral("%1:\r\n%2").arg(UserName(), AMsg));
}

std::vector<int> TfrxcxGridDataset::CollectRows() const
{
    std::vector<int> viewRows;
    const QAbstractItemModel *model = FView->model();
    const int count = model ? model->rowCount() : 0;
    switch (FRecords) {
    case fcrAll:
        for (int row = 0; row < count; ++row)
            viewRows.push_back(row);
        break;
    case fcrSelected:
        // Qt's selectedRows() answers only rows whose columns are all selected, so a few picked
        // cells do not count as a row.
        if (const QItemSelectionModel *selection = FView->selectionModel()) {
            for (const QModelIndex &index : selection->selectedRows())
                viewRows.push_back(index.row());
            // The view's order, whatever order the rows were picked in.
            std::sort(viewRows.begin(), viewRows.end());
        }
        break;
    case fcrFocused:
        // Without a current cell the first row is taken; an empty view gives no row.
        if (count > 0) {
            const QModelIndex current = FView->currentIndex();
            viewRows.push_back(current.isValid() ? current.row() : 0);
        }
        break;
    }
    // Counting and positioning use this one list, so that a row that the
    // dataset does not hold is neither counted nor printed.
    std::vector<int> records;
    // Example: view rows 0, 1, 2 that map to 4, -1, 0 leave the list {4, 0}.
    for (int row : viewRows) {
        const int record = SourceRecord(model, row);
        if (record >= 0)
            records.push_back(record);
    }
    return records;
}

void TfrxcxGridDataset::Open()
{
    if (FActive)
        return;
    if (!FView)
        RaiseError(QStringLiteral("TcxDBGridTableView není přiřazen"));
    if (db::DataSet *dataSet = Dataset()) {
        FSource = std::make_unique<report::ReportDbDataSet>(*dataSet);
        FSource->Open(); // remembers the current record
        // Controls disabled before the source existed are made up here: after one
        // DisableControls() on the closed dataset the loop runs once.
        for (int i = 0; i < FViewUpdates; ++i)
            FSource->DisableControls();
        FRows = CollectRows();
    } else {
        // A view without a dataset behind it opens normally, with zero rows.
        FRows.clear();
    }
    FActive = true;
    First();
}

void TfrxcxGridDataset::Close()
{
    if (!FActive)
        return;
    FActive = false;
    FRows.clear();
    if (FSource) {
        // Gives back as many levels as the source received. FViewUpdates itself stays, so a later
        // Open() disables the same number again.
        for (int i = 0; i < FViewUpdates; ++i)
            FSource->EnableControls();
        FSource->Close(); // back to the remembered record
        FSource.reset();
    }
}

QStringList TfrxcxGridDataset::FieldList() const
{
    return FActive && FSource ? FSource->FieldList() : QStringList();
}

QVariant TfrxcxGridDataset::Value(const QString &AField) const
{
    if (!FActive)
        RaiseError(QStringLiteral("Dataset není aktivní"));
    // The name is checked before the row count, so an unknown field raises even when there is
    // nothing to print.
    if (!FSource || !FSource->HasField(AField))
        RaiseError(QStringLiteral("Pole \"%1\" neexistuje").arg(AField));
    // With no rows the dataset still stands on some record; a null value keeps that record out of
    // the report.
    if (FRows.empty())
        return QVariant();
    return FSource->Value(AField);
}

bool TfrxcxGridDataset::IsBlobField(const QString &AField) const
{
    if (!FActive)
        RaiseError(QStringLiteral("Dataset není aktivní"));
    // Unlike Value(), an unknown name is answered with false.
    return FSource && FSource->HasField(AField) && FSource->IsBlobField(AField);
}

void TfrxcxGridDataset::MovedTo(int ARow)
{
    // With FRows {4, 0}, report row 1 moves the source to record 0. A row outside the list leaves
    // the position alone.
    if (FSource && ARow >= 0 && ARow < RowCount())
        FSource->SetRecNo(FRows[static_cast<size_t>(ARow)]);
}

void TfrxcxGridDataset::DisableControls()
{
    // Only the first level stops the view's painting, while the source is told of every level.
    if (FViewUpdates++ == 0 && FView)
        FView->setUpdatesEnabled(false);
    if (FSource)
        FSource->DisableControls();
}

void TfrxcxGridDataset::EnableControls()
{
    // A call too many is ignored, so the counter cannot go below zero.
    if (FViewUpdates == 0)
        return;
    if (FSource)
        FSource->EnableControls();
    if (--FViewUpdates == 0 && FView)
        FView->setUpdatesEnabled(true);
}

// ------------------------------------------------------------- grid job

TDMPrintReportGrid::~TDMPrintReportGrid()
{
    // Pairs with DisableControls() in InitReport2() and does nothing if that was never reached. It
    // comes before Close(): the count is then already down to 0 and Close() does not enable the
    // source a second time.
    FGridDataset.EnableControls();
    FGridDataset.Close();
}

void TDMPrintReportGrid::InitReport2(QTableView &AView)
{
    Script &script = Report().GetScript();
    ScriptClass &cls = script.AddClass(QStringLiteral("TfrxcxGridDataset"), QStringLiteral("TfrxDataset"));
    script.AddObject(QStringLiteral("Dataset"),
                     ScriptValue::FromHostObject(static_cast<report::ReportDataSet *>(&FGridDataset), &cls));
    FGridDataset.SetUserName(QStringLiteral("frxUserDataset1"));
    Report().AddDataSet(&FGridDataset);
    FGridDataset.SetView(&AView);
    // Disabled before opening, so that the view does not repaint while the report moves through
    // the records.
    FGridDataset.DisableControls();
    FGridDataset.Open();
    InitReportDB();
}

int TDMPrintReportGrid::BuildProgress(int) const
{
    const int count = FGridDataset.Active() ? FGridDataset.RecordCount() : 0;
    // Record 5 of 20 gives 5 * 100 / 20 = 25. A negative record number counts as 0, and an empty
    // dataset never reaches the division.
    return count == 0 ? 0 : std::max(FGridDataset.RecNo(), 0) * 100 / count;
}

// ---------------------------------------------------------- dataset job

TDMPrintReportDataset::TDMPrintReportDataset(TDM1 &ADataModule, IMDBProgress *AProgress, db::DataSet &ADataSet)
    : TDMPrintReport(ADataModule, AProgress), FDataSet(ADataSet)
{
    FDataSet.SetUserName(QStringLiteral("frxDBDataset1"));
    // Pairs with the destructor, which also runs when loading or printing raises.
    FDataSet.DisableControls();
}

TDMPrintReportDataset::~TDMPrintReportDataset()
{
    FDataSet.EnableControls();
}

void TDMPrintReportDataset::InitReportDataset()
{
    InitReportDB();
    Report().AddDataSet(&FDataSet);
    Report().GetScript().AddObject(QStringLiteral("Dataset"), report::ScriptValueOf(&FDataSet));
}

// --------------------------------------------------------- entry routines

void PrintReportGrid(IMDBProgress *AProgress, const QString &AReportName, QTableView &AView, bool APreview,
                     QIODevice *AOutStream, TfrxcxRecords ARecords, const TReportParams &AValues)
{
    TDMPrintReportGrid module(PrintDataModule(), AProgress);
    // Must precede InitReport2(), because the rows are collected when the dataset opens there.
    module.frxUserDataset1().SetRecords(ARecords);
    module.LoadReport(AReportName);
    module.InitReport2(AView);
    module.Execute(APreview, AOutStream, AValues);
}

void PrintReportDataset(IMDBProgress *AProgress, const QString &AReportName, db::DataSet &ADataSet, bool APreview,
                        QIODevice *AOutStream, const TReportParams &AValues)
{
    TDMPrintReportDataset module(PrintDataModule(), AProgress, ADataSet);
    // Loading clears the report, so the dataset is published only afterwards.
    module.LoadReport(AReportName);
    module.InitReportDataset();
    module.Execute(APreview, AOutStream, AValues);
}
