#pragma once
// The database lists of the application settings: schools, authorised
// welding technologists and qualification kinds. Each page is a toolbar and
// a grid over a dataset on the settings window's transaction; every saved
// or deleted row is committed at once (the transaction keeps its context).
// Only an administrator of the database may change the rows; others see
// them read-only.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QTableView;
class QToolBar;
class TDM1;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

class TFrameSetAppList : public QWidget
{
    Q_OBJECT
public:
    enum TListKind { lkSchools, lkTechnics, lkQualifications };

    // The edit dialog of a row: the dataset is in insert or edit state;
    // answers true when the user saved (the dialog has stored its values).
    using TEditRecordFunc = std::function<bool(QWidget *AParent, db::DataSet &ADataSet)>;

    // ATransaction is the settings window's transaction on the main
    // database (not owned).
    TFrameSetAppList(TListKind AKind, TDM1 &ADM, db::Transaction &ATransaction, QWidget *AParent = nullptr);
    ~TFrameSetAppList() override;

    TListKind Kind() const { return FKind; }
    QString Caption() const;
    // Opens the list (all rows) and decides whether the user may change it.
    void Load();
    // The rows are committed as they are edited: nothing left to save.
    void Save() {}
    bool Loaded() const { return FLoaded; }
    // The user may change the rows (an administrator of the database).
    bool Editable() const { return FEditable; }

    void AddRecord();
    void EditRecord();
    void DeleteRecord();
    // Reads the list again.
    void RefreshList();

    db::DataSet &DataSet() const { return *FDataSet; }

    // The row editor (the record dialogs); set by the window.
    TEditRecordFunc OnEditRecord;
    // Hides and shows the settings window around a school or technologist
    // dialog.
    std::function<void(bool AVisible)> OnShowOwner;

    QToolBar *ToolBar = nullptr;
    QTableView *Grid = nullptr;
    QAction *ActionAdd = nullptr;
    QAction *ActionEdit = nullptr;
    QAction *ActionDelete = nullptr;
    // Only on the qualification page.
    QAction *ActionRefresh = nullptr;

private:
    void RunEditor(bool AInsert);
    bool ConfirmQualificationDelete();
    // Commits the window's transaction keeping its context.
    void CommitOrUndo();
    void UpdateActions();

    TListKind FKind;
    TDM1 &FDM;
    db::Transaction &FTransaction;
    db::DataSet *FDataSet = nullptr;
    db::DataSetModel *FModel = nullptr;
    bool FLoaded = false;
    bool FEditable = false;
};
