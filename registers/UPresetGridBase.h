#pragma once
// The frame of the preset editors: a list of a preset table's rows in the
// dialog's own transaction, the current row shown in editors below it.
// Typing into an editor edits the row; the row is posted (the table's
// checks first) before another row is chosen, a new one added, or the
// dialog saved. Saving commits every insert, change and delete of the
// dialog together; leaving without saving rolls them all back.

#include "core/UFormModalDialog.h"

#include <QStringList>

#include <memory>

class QAction;
class QTableView;
class QToolBar;
class TDM1;
class TMGridFilterModel;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

class TFormPresetGridBase : public TFormModalDialog
{
    Q_OBJECT
public:
    TFormPresetGridBase(TDM1 &ADM, QWidget *AParent = nullptr);
    ~TFormPresetGridBase() override;

    // Opens ASQL over ATable in the dialog's transaction, shows the columns
    // AShown (with their captions) sorted by the first and focuses the
    // first row.
    void OpenPresets(const QString &ASQL, const QString &ATable, const QStringList &AKeyFields,
                     const QList<std::pair<QString, QString>> &AShown);

    // A new row in the editors (the row being edited posted first).
    void InsertRow();
    // Deletes the current row (the central question first); a new row not
    // posted yet is dropped.
    void DeleteRow();
    // Posts the row being edited: the editors' values, then the checks.
    void PostPending();
    // Posts, commits everything and ends with OK.
    void SaveAll();
    // Drops every change of the dialog and ends with Cancel.
    void DropAll();

    int RowCount() const;
    // Makes the row ARow of the list (in the order shown) the current one,
    // posting the row being edited first; false when that post failed.
    bool FocusRow(int ARow);
    void UpdateActions();

    db::DataSet *pFIBDataSetPresets = nullptr;
    QTableView *cxGridPresets = nullptr;
    QToolBar *BarPresets = nullptr;
    QAction *ActionInsert = nullptr;
    QAction *ActionDelete = nullptr;

protected:
    // The checks of a row before it is posted (raise a control error).
    virtual void CheckRow(db::DataSet &ARow) = 0;
    // Puts an editor's typing into the row; call for each editor made.
    void WatchEditor(QWidget *AEditor);
    // Shows the current row in the editors (not taken as the user's typing).
    void LoadEditors();

    TDM1 &FDM;

private:
    void CurrentChanged(const QModelIndex &ACurrent, const QModelIndex &APrevious);
    void StartEditing();
    std::unique_ptr<db::Transaction> FTransaction;
    db::DataSetModel *FModel = nullptr;
    TMGridFilterModel *FFilter = nullptr;
    bool FLoading = false;
};
