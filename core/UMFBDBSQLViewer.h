#pragma once
// The window "SQL dotaz": an administrator composes a query (by hand or from
// a table and its fields), runs it and browses or exports the result.
// Only statements that the server classifies as selects run, and they run in
// a read-only read-committed transaction, so nothing the window runs can
// change the data, whatever its text says.

#include "core/UFormModalDialog.h"
#include "core/base/Exception.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QListWidget;
class QTabWidget;
class QTableView;
class QsciScintilla;
class QsciLexerSQL;
class TcxGridExportToExcelAction;

namespace db {
class Attachment;
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

WENDLOR_DECLARE_EXCEPTION(EFBDBSQLViewerError, Exception)

// The statements run so far: each text once (letter case ignored), at most
// MaxCount, the oldest going first; a position that the previous and next
// commands move.
class TMSQLHistory
{
public:
    static constexpr int MaxCount = 21;

    // Adds the trimmed statement and makes it the current position; a
    // statement already present changes nothing.
    void Add(const QString &ASQL);
    bool CanPrior() const { return FIndex > 0; }
    bool CanNext() const { return FIndex >= 0 && FIndex < FList.size() - 1; }
    // Moves the position by one and answers the entry there.
    QString Prior();
    QString Next();
    const QStringList &List() const { return FList; }
    int Index() const { return FIndex; }

private:
    QStringList FList;
    int FIndex = -1;
};

// The select of the builder: "select *" when every field is checked, else
// the checked fields in list order separated by ",", a line longer than 60
// characters ending before the next field; then "from " and the table. No
// lines without a table or a checked field.
QStringList BuildSelectSQL(const QString &ATable, const QStringList &AFields, const QList<bool> &AChecked);

class TFormFBDBSQLViewer : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormFBDBSQLViewer(db::Attachment &ADatabase, QWidget *AParent = nullptr);
    ~TFormFBDBSQLViewer() override;

    // Loads the user tables into the table box and the highlighter.
    void LoadTables();
    // Rebuilds the field list of the chosen table, every field checked.
    void LoadFields();

    void ActionBuildSQLExecute();
    // Runs the editor text: refuses anything but a select with "Lze
    // spouštět pouze výběrové dotazy" before it runs, then shows the result
    // and adds the statement to the history. A failure leaves the editor
    // text as it was.
    void ActionExecSQLExecute();
    void ActionPreviousSQLExecute();
    void ActionNextSQLExecute();
    void ActionLoadSQLFromFileExecute();
    void ActionSaveSQLToFileExecute();
    void ActionCommitExecute();
    void ActionRollbackExecute();
    // Enables the actions after the window's state.
    void UpdateActions();

    const TMSQLHistory &History() const { return FSQLList; }
    db::Transaction &SQLTransaction() const { return *pFIBtrSQLViewer; }

    // The file dialogs of loading and saving; tests replace them. They
    // answer the chosen path, or an empty text when the user cancels.
    std::function<QString(QWidget *AParent)> OpenDialog;
    std::function<QString(QWidget *AParent)> SaveDialog;

    QTabWidget *cxpc1 = nullptr;
    QWidget *tsSQL = nullptr;
    QWidget *tsResult = nullptr;
    QComboBox *cbxTables = nullptr;
    QListWidget *clbFields = nullptr;
    QsciScintilla *SynEditSQL = nullptr;
    QTableView *cxGridSQL = nullptr;
    db::DataSet *pFIBdsSQLViewer = nullptr;

    QAction *ActionBuildSQL = nullptr;
    QAction *ActionExecSQL = nullptr;
    QAction *ActionCopySQLText = nullptr;
    QAction *ActionCutSQLText = nullptr;
    QAction *ActionPasteSQLText = nullptr;
    QAction *ActionLoadSQLFromFile = nullptr;
    QAction *ActionSaveSQLToFile = nullptr;
    QAction *ActionPreviousSQL = nullptr;
    QAction *ActionNextSQL = nullptr;
    QAction *ActionCommit = nullptr;
    QAction *ActionRollback = nullptr;
    TcxGridExportToExcelAction *ActionExportToExcel = nullptr;

private:
    void CloseResult();
    void ShowHistoryEntry(const QString &ASQL);

    db::Attachment &FDatabase;
    std::unique_ptr<db::Transaction> pFIBtrSQLViewer;
    db::DataSetModel *FModel = nullptr;
    QsciLexerSQL *SynFirebirdSQLSyn1 = nullptr;
    TMSQLHistory FSQLList;
};

// Opens the window modally for ADatabase; only an administrator of the
// database (its owner, SYSDBA or RDB$ADMIN) may open it.
void ShowSQLViewer(db::Attachment &ADatabase);
