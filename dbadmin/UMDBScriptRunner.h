#pragma once
// Runs the version items of a database-update script (.xdbs) on a
// database, as whoever the connection is logged in as (the update window
// logs in as the database owner first). Headless: the window shows the item
// states and the messages through the events below.
//
// Every item runs in a transaction of its own, which is always ended:
// committed when the item succeeds, rolled back when it fails. The run
// stops at the first failing item with an error that names it; the items
// before it stay committed, nothing of the failing item remains (except
// what its own SQL text commits with an explicit COMMIT), and the items
// after it do not run.
//
// Before anything runs every item's signature is checked; a script below
// format 2 (unsigned) and an item with a missing or wrong signature are
// refused. An item that is not enabled is skipped. An item whose minimal
// server or database version is above the one it would run on stops the
// run.
//
// An item runs in three steps:
// - its condition (a Pascal expression; empty = true) is evaluated through
//   the generated function "__f__"; false marks the item done;
// - "SQL": the text is split into statements (SET TERM aware) and each is
//   executed in the item's transaction; COMMIT and ROLLBACK statements end
//   the work so far and the item goes on in a new transaction;
// - "PASCALSCRIPT": the program runs with the variable `DBVersion`, the
//   object `Database` (its calls run in the item's transaction) and the
//   functions CheckDBVersion, CompareVersions, CompareVersionsStr, ExecSQL,
//   WriteMsg and WriteMsgFmt. Conditions see the same names.

#include "core/base/Exception.h"
#include "core/base/UMDBVersionUtils.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class Script;
class TMDBScriptDatabase;
class TXMLDBScript;
class TXMLDBSignature;
class TXMLDBVersion;

namespace db {
class Attachment;
class Transaction;
} // namespace db

// Errors of a run: the failing item's error, the refused script or item.
WENDLOR_DECLARE_EXCEPTION(EMDBScriptRunnerError, Exception)

// The state of one item as the window shows it.
enum class TMDBScriptItemState {
    NotRun,  // not run yet
    Running, // running now
    Done,    // applied, or its condition was false
    Failed,  // the run stopped here
    Skipped, // not enabled
};

class TMDBScriptRunner
{
public:
    // The script (its items in collection order) and the database the items
    // run on, neither owned; AKeyText: the signing key text of the settings
    // (TWendlorRegistry::XMLDBScriptKey).
    TMDBScriptRunner(TXMLDBScript &AScript, db::Attachment &ADatabase, const QString &AKeyText);
    ~TMDBScriptRunner();
    TMDBScriptRunner(const TMDBScriptRunner &) = delete;
    TMDBScriptRunner &operator=(const TMDBScriptRunner &) = delete;

    TXMLDBScript &XMLDBScript() const { return FScript; }
    db::Attachment &Database() const { return FDatabase; }

    // The database version the scripts see as `DBVersion` and that
    // CheckDBVersion and the items' minimal database version are checked
    // against; asked before every item (an item may raise it). It must be
    // set: the program's data module reads it from POPISDB.
    std::function<TMDBVersion()> OnGetDBVersion;
    // An item's state changed (AIndex = the item's position in the
    // collection). The window shows it and repaints.
    std::function<void(int AIndex, TMDBScriptItemState AState)> OnItemState;
    // A line for the log (WriteMsg, WriteMsgFmt).
    std::function<void(const QString &AMsg)> OnMessage;

    // Checks every signature, then runs the items in order. Raises
    // EMDBScriptRunnerError for a refused script or item (nothing runs) and
    // for the failing item (the run stops there); the error names the item.
    // A second call while a run is under way is refused.
    void RunAllItems();
    bool IsRunning() const { return FRunning; }
    // Refuses a script below format 2 (its items carry no signatures):
    // "Minimální požadovaná verze skriptu je 2, nalezená verze je %s".
    void CheckScriptVersion() const;

    // The state of item AIndex after the last run (NotRun before).
    TMDBScriptItemState ItemState(int AIndex) const;

    // Whether ASignature is the item's signature under the runner's key
    // (the window's check while loading, and the check before a run).
    bool CheckItemSignature(const TXMLDBVersion &AItem, const QString &ASignature) const;

    // Evaluates a condition (empty: true) with the names of the Pascal items
    // for the given transaction. Raises the compile error "Chyba při
    // kompilaci podmínky ..." or the run-time error of the expression.
    bool EvaluateCondition(const QString &ACondition, db::Transaction &ATransaction);

private:
    void CheckScript();
    void RunVersionItem(const TXMLDBVersion &AItem, db::Transaction &ATransaction);
    void RunSQLScript(const TXMLDBVersion &AItem, db::Transaction &ATransaction);
    void RunPascalScript(const TXMLDBVersion &AItem, db::Transaction &ATransaction);
    // Gives AEngine DBVersion, Database (calls in ATransaction) and the six
    // functions; the answer keeps Database alive while the engine runs.
    std::shared_ptr<TMDBScriptDatabase> PrepareScriptEngine(Script &AEngine, db::Transaction &ATransaction);
    void CheckMinVersions(const TXMLDBVersion &AItem);
    TMDBVersion CurrentDBVersion();
    void SetState(int AIndex, TMDBScriptItemState AState);
    void AddMsg(const QString &AMsg);

    TXMLDBScript &FScript;
    db::Attachment &FDatabase;
    std::unique_ptr<TXMLDBSignature> FSignature;
    QVector<TMDBScriptItemState> FStates;
    TMDBVersion FDBVersion;
    bool FRunning = false;
};
