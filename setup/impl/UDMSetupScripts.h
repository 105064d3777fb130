#pragma once
// The setup library's script runners on the data module's connection: the
// database-update script (.xdbs) whose enabled items newer than the database
// run in ascending version order, plain SQL scripts, Pascal programs and
// single Pascal expressions, and the functions the scripts may call
// (category "XMLDB": UTF8Decode, QueryValue, ExecSQL, ExecSQLParams,
// AddField, DecodeRC, WriteMsg, WriteMsgFmt, ShowProgress, HideProgress)
// with the variables `database` and `transaction` (the module's connection
// and transaction). The scripts get no files, processes or windows.
//
// An update script runs only when every item carries the signature the
// setting XMLDBScriptKey gives: a missing or wrong one refuses the whole
// run, naming the item, before anything changes.
//
// Every item runs in the module's transaction: its work and the new version
// in POPISDB are committed together; a failing item rolls back what it did
// since its last COMMIT, and the items before it stay applied. DDL run
// through ExecSQL (or AddField) makes the runner reconnect after the item,
// so that the next item sees the new structure.

#include "core/base/Exception.h"
#include "core/base/UMDBVersionUtils.h"
#include "platform/script/Script.h"
#include "setup/SetupHost.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class TMDBScriptDatabase;
class TXMLDBScript;
class TXMLDBVersion;
class ScriptCall;

namespace setup {

class TDM1;

WENDLOR_DECLARE_EXCEPTION(ESetupScriptError, Exception)

class TDMSetupScripts
{
public:
    // Registers the variables and functions once, on the module's
    // connection (neither owned; ADM outlives this object).
    explicit TDMSetupScripts(TDM1 &ADM);
    ~TDMSetupScripts();
    TDMSetupScripts(const TDMSetupScripts &) = delete;
    TDMSetupScripts &operator=(const TDMSetupScripts &) = delete;

    // Runs ASQL in the module's transaction (started and committed here when
    // it was not active). With AValues, the statement must have exactly that
    // many parameters ("Nesprávný počet parametrů pro funkci
    // ExexSQLParams"); value i goes to parameter i. DDL raises the module's
    // DDL count. Returns the affected rows of select, insert, update and
    // delete statements, else 0.
    int ExecSQLParams(const QString &ASQL, const QVariantList *AValues);
    int ExecSQL(const QString &ASQL) { return ExecSQLParams(ASQL, nullptr); }
    // Column AFieldNo (from 0) of the first row; a null QVariant without rows.
    QVariant QueryValue(const QString &ASQL, int AFieldNo);
    // Adds a column at APosition (from 1) with ADescription as its comment;
    // table and column must be plain SQL names.
    void AddField(const QString &ATable, const QString &AField, const QString &ADataType, const QString &ADescription,
                  int APosition);

    // Runs an SQL script statement by statement in the module's transaction
    // (COMMIT and ROLLBACK in the text end the work so far). The failing
    // statement's message is kept as the module's LastSQLErr and raised.
    void RunSQLScript(const QString &AText);
    // Compiles and runs a program; failures raise "Chyba při spuštění pascal
    // scriptu pozice: %s\r\n%s".
    void RunPascalScript(const QString &AText);
    // Evaluates an expression in the context of the last loaded program.
    ScriptValue Evaluate(const QString &AExpression);

    // The item's minimal server and database versions against the ones
    // found; a failure goes to the memo and, with ARaise, is raised.
    bool CheckScriptVersionRequirements(const TXMLDBVersion &AItem, bool ARaise);
    // Loads and runs an update script (see above); the windows are used for
    // the run only.
    void RunXMLDBScript(const QString &AFileName, SetupWindowId AMemo, SetupWindowId ALabel,
                        SetupWindowId AProgress);

    // " update na verzi 4.3.9.0 " padded with "*" to 54 characters.
    static QString ItemHeader(const TMDBVersion &AVersion);

    Script &fsScript1() { return FScript; }

private:
    ScriptValue ScriptCallMethod(ScriptCall &ACall);
    void RunItem(const TXMLDBVersion &AItem);
    void CheckSignatures(const TXMLDBScript &AScript);
    void Reconnect();

    TDM1 &FDM;
    Script FGlobal; // the registrations every script of the module sees
    Script FScript;
    std::shared_ptr<TMDBScriptDatabase> FDatabase;
};

} // namespace setup
