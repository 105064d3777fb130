#pragma once
// The window "Průběh skriptu": applies a database-update script (.xdbs) to
// the program's database by hand. It lists the script's version items,
// and "Spustit" logs in as the database owner and runs every item
// (TMDBScriptRunner), showing each item's state and the scripts' messages.
// Signatures are checked while the file loads; a file that does not load
// never opens the window.

#include "core/UFormModalDialog.h"
#include "dbadmin/UMDBScriptRunner.h"

#include <functional>
#include <memory>

class QAction;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TDM1;

class TFormXMLDBScriptExec : public TFormModalDialog
{
    Q_OBJECT
public:
    // The grid's columns.
    enum TMScriptColumn { colState, colVersion, colDesc, colIndex };
    // The pictures of the item states (the main image list's indices).
    static constexpr int imgStateRunning = 34;
    static constexpr int imgStateDone = 59;
    static constexpr int imgStateFailed = 38;
    static constexpr int imgStateSkipped = 33;

    // The window over the data module's database (not owned).
    explicit TFormXMLDBScriptExec(TDM1 &ADataModule, QWidget *AParent = nullptr);
    ~TFormXMLDBScriptExec() override;

    // Reads the file (signatures checked) and lists its items in version
    // order; the states stay empty. Errors propagate.
    void LoadScriptFile(const QString &AFileName);
    // "Spustit": clears the log, logs in as the owner (ends silently when
    // the login is not completed), runs every item and closes the log with
    // "hotovo". An error marks the item failed and propagates.
    void RunAllItems();
    // "Spustit" is enabled when the script has an item and no run is under
    // way; "Konec" always.
    void ActionList1Update();
    // "Spustit" runs the items and brings the window to the front, also
    // after an error; "Konec" closes the window with Cancel.
    void ActionList1Execute(QAction *AAction);
    // The loader's signature check (the settings' key text).
    void XMLDBScript1CheckSignature(const TXMLDBVersion &AItem, const QString &ASignature, bool &AIsOK);

    // The grid row of item AIndex (focused and scrolled into view when
    // AFocus); raises "Nelze najít record index pro script index %d".
    int FindItemRow(int AIndex, bool AFocus);
    // Appends a line to the log and repaints.
    void AddMsg(const QString &AMsg);

    TXMLDBScript &XMLDBScript1() { return *FScript; }
    TMDBScriptRunner &Runner() { return *FRunner; }
    // The state picture's index shown in a row (-1: none).
    int RowStateImage(int ARow) const;

    QTableView *cxGridScript = nullptr;
    QStandardItemModel *tvScript = nullptr;
    QPlainTextEdit *cxMemoMsg = nullptr;
    QAction *ActionPlayXMLScript = nullptr;
    QAction *ActionCancel = nullptr;
    QPushButton *btnPlayXMLScript = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void ShowItemState(int AIndex, TMDBScriptItemState AState);

    TDM1 &FDataModule;
    std::unique_ptr<TXMLDBScript> FScript;
    std::unique_ptr<TMDBScriptRunner> FRunner;
};

// Creates the window for the file, loads it, shows it modally and frees
// it; true only when the window ends with OK (neither button gives it).
bool RunXMLDBScriptFile(const QString &AFileName);

// Asks the main window to close the document windows (false when the user
// keeps them), asks for a file ("Skripty pro evidenci (*.xdbs)"; false when
// cancelled) and runs it.
bool ExecXMLDBScriptFile();

// The file-open dialog of ExecXMLDBScriptFile (tests replace it): answers
// the chosen file or an empty text. An empty hook restores the standard
// dialog.
using TXMLDBScriptFileDialog = std::function<QString(QWidget *AParent, const QString &AFilter)>;
void SetXMLDBScriptFileDialog(TXMLDBScriptFileDialog ADialog);
