#pragma once
// Printing what a grid shows: TfrxcxGridDataset reads a table view's rows
// as a report dataset (all rows that pass the view's filter in the view's
// order, the selected rows, or the focused row) with the fields of the
// dataset behind the view; TDMPrintReportGrid and TDMPrintReportDataset
// are the print jobs over a grid and over a plain dataset.
//
// While the grid dataset is open the dataset behind the view is moved to
// each printed row (the view is not told); closing returns it to the
// record that was current before.

#include "core/UDMPrintReport.h"
#include "platform/report/ReportData.h"

#include <memory>
#include <vector>

class QTableView;

namespace db {
class DataSet;
}

enum TfrxcxRecords { fcrAll, fcrSelected, fcrFocused };

class TfrxcxGridDataset : public report::ReportRowDataSet
{
public:
    TfrxcxGridDataset();
    ~TfrxcxGridDataset() override;

    QTableView *View() const { return FView; }
    // Another view closes the dataset first.
    void SetView(QTableView *AView);
    TfrxcxRecords Records() const { return FRecords; }
    void SetRecords(TfrxcxRecords AValue) { FRecords = AValue; }
    // The dataset behind the view, or nullptr.
    db::DataSet *Dataset() const;

    // Opening without a view raises "TcxDBGridTableView není přiřazen".
    void Open() override;
    void Close() override;
    bool Active() const override { return FActive; }

    QStringList FieldList() const override;
    // An unknown name raises "Pole "%s" neexistuje".
    QVariant Value(const QString &AField) const override;
    bool IsBlobField(const QString &AField) const override;

    void DisableControls() override;
    void EnableControls() override;

protected:
    int RowCount() const override { return static_cast<int>(FRows.size()); }
    void MovedTo(int ARow) override;

private:
    // The dataset's record numbers of the rows printed, in the view's order.
    std::vector<int> CollectRows() const;
    [[noreturn]] void RaiseError(const QString &AMsg) const;

    QTableView *FView = nullptr;
    TfrxcxRecords FRecords = fcrAll;
    bool FActive = false;
    std::unique_ptr<report::ReportDbDataSet> FSource; // keeps and restores the position
    std::vector<int> FRows;
    int FViewUpdates = 0;
};

class TDMPrintReportGrid : public TDMPrintReport
{
public:
    using TDMPrintReport::TDMPrintReport;
    // Enables the controls again and closes the grid dataset.
    ~TDMPrintReportGrid() override;

    TfrxcxGridDataset &frxUserDataset1() { return FGridDataset; }
    // Publishes the grid dataset ("Dataset" in scripts, "frxUserDataset1"
    // for data bands), opens it over AView and gives the report the
    // database.
    void InitReport2(QTableView &AView);

protected:
    // Pages are built row by row: the position is the row's share.
    int BuildProgress(int APage) const override;

private:
    TfrxcxGridDataset FGridDataset;
};

class TDMPrintReportDataset : public TDMPrintReport
{
public:
    // Disables the dataset's controls (one level more) until the module goes.
    TDMPrintReportDataset(TDM1 &ADataModule, IMDBProgress *AProgress, db::DataSet &ADataSet);
    ~TDMPrintReportDataset() override;
    report::ReportDbDataSet &frxDBDataset1() { return FDataSet; }
    // Publishes the dataset ("Dataset", "frxDBDataset1") and the database.
    void InitReportDataset();

private:
    report::ReportDbDataSet FDataSet;
};

// The print jobs over a grid view and over a dataset; the controls are
// enabled again and the position restored whatever happens.
void PrintReportGrid(IMDBProgress *AProgress, const QString &AReportName, QTableView &AView, bool APreview,
                     QIODevice *AOutStream, TfrxcxRecords ARecords, const TReportParams &AValues);
void PrintReportDataset(IMDBProgress *AProgress, const QString &AReportName, db::DataSet &ADataSet, bool APreview,
                        QIODevice *AOutStream, const TReportParams &AValues);
