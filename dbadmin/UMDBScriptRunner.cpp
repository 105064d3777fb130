/*
 * Runs the items of a database update script in order, each in a transaction of its own.
 * RunAllItems first checks the script version and all signatures, then for every enabled item
 * reads the database version, checks the required minimums, evaluates the condition and runs the
 * text as SQL or Pascal. The first failure rolls its item back and ends the run; items committed
 * before it stay. Conditions and Pascal items share one preparation, PrepareScriptEngine, which
 * ties their functions to the current transaction and to FDBVersion, so FDBVersion must be set
 * before either runs.
 */
#include "dbadmin/UMDBScriptRunner.h"

#include "dbadmin/UMDBSqlScriptExec.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "dbadmin/XMLDBSignature.h"
#include "dbadmin/XMLDBVersions.h"
#include "dbadmin/script/UMDBScriptDataAccess.h"
#include "platform/db/Attachment.h"
#include "platform/db/SqlParams.h"
#include "platform/db/SqlScript.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptErrors.h"
#include "platform/script/ScriptFormat.h"

namespace {

// Ends the run flag on every path.
class TMRunningFlag
{
public:
    // Create it only after testing that the flag is false: the destructor clears the flag
    // regardless of who set it, so a refused second run would otherwise end the first one's mark.
    explicit TMRunningFlag(bool &AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TMRunningFlag() { FFlag = false; }
    TMRunningFlag(const TMRunningFlag &) = delete;
    TMRunningFlag &operator=(const TMRunningFlag &) = delete;

private:
    bool &FFlag;
};

// The functions the Pascal items and the conditions may call, with the
// declarations the scripts see.
const char *const ScriptFunctionDeclarations[] = {
    "procedure CheckDBVersion(vFrom, vTo: string)",
    "function CompareVersions(ver1, ver2: Int64): Int64",
    "function CompareVersionsStr(ver1, ver2: string): integer",
    "function ExecSQL(s: string): integer",
    "procedure WriteMsg(Msg:string)",
    "procedure WriteMsgFmt(Msg:string; Args:array)",
};

} // namespace

TMDBScriptRunner::TMDBScriptRunner(TXMLDBScript &AScript, db::Attachment &ADatabase, const QString &AKeyText)
    : FScript(AScript), FDatabase(ADatabase), FSignature(std::make_unique<TXMLDBSignature>(AKeyText))
{
}

// Defined here, where XMLDBSignature.h is included: the unique_ptr needs the complete type to
// delete FSignature.
TMDBScriptRunner::~TMDBScriptRunner() = default;

bool TMDBScriptRunner::CheckItemSignature(const TXMLDBVersion &AItem, const QString &ASignature) const
{
    return FSignature->Check(AItem, ASignature);
}

// An index out of range answers NotRun, which also covers the time before the first run, when no
// states exist yet.
TMDBScriptItemState TMDBScriptRunner::ItemState(int AIndex) const
{
    return AIndex >= 0 && AIndex < FStates.size() ? FStates[AIndex] : TMDBScriptItemState::NotRun;
}

// Does not check the index: FStates must already have one place per item, which RunAllItems
// arranges before it calls CheckScript.
void TMDBScriptRunner::SetState(int AIndex, TMDBScriptItemState AState)
{
    FStates[AIndex] = AState;
    if (OnItemState)
        OnItemState(AIndex, AState);
}

void TMDBScriptRunner::AddMsg(const QString &AMsg)
{
    if (OnMessage)
        OnMessage(AMsg);
}

TMDBVersion TMDBScriptRunner::CurrentDBVersion()
{
    if (!OnGetDBVersion)
        throw EMDBScriptRunnerError(QStringLiteral("Verze databáze není známa"));
    return OnGetDBVersion();
}

void TMDBScriptRunner::CheckScriptVersion() const
{
    if (FScript.ScriptVersion() < TMDBVersion::Create(2, 0, 0, 0))
        throw EMDBScriptRunnerError(QStringLiteral("Minimální požadovaná verze skriptu je 2, nalezená verze je %1")
                                        .arg(FScript.ScriptVersionStr()));
}

void TMDBScriptRunner::CheckScript()
{
    CheckScriptVersion();
    // A script built or changed in memory has not passed the loader's
    // check: every item is checked again before anything runs.
    const TXMLDBVersions &items = FScript.Versions();
    // Disabled items are checked as well, and a bad signature on the last item keeps the first
    // from running.
    for (int i = 0; i < items.Count(); ++i) {
        const TXMLDBVersion &item = items[i];
        if (!CheckItemSignature(item, item.Signature())) {
            SetState(i, TMDBScriptItemState::Failed);
            throw EMDBScriptRunnerError(QStringLiteral("Nesouhlasí podpis verze %1").arg(item.VersionString()));
        }
    }
}

void TMDBScriptRunner::RunAllItems()
{
    // The handlers are called during the run and could start it again.
    if (FRunning)
        throw EMDBScriptRunnerError(QStringLiteral("Skript již běží"));
    TMRunningFlag running(FRunning);
    const TXMLDBVersions &items = FScript.Versions();
    // Resets the states without calling OnItemState; listeners hear of changes from here on.
    FStates.fill(TMDBScriptItemState::NotRun, items.Count());
    CheckScript();

    for (int i = 0; i < items.Count(); ++i) {
        const TXMLDBVersion &item = items[i];
        if (!item.Enabled()) {
            SetState(i, TMDBScriptItemState::Skipped);
            continue;
        }
        SetState(i, TMDBScriptItemState::Running);
        // A new transaction for each item, so a later failure cannot undo the items already
        // committed.
        db::Transaction transaction(FDatabase);
        // The item's own work goes; the rollback's own error must not hide
        // the item's.
        const auto fail = [&] {
            // The failure may come before Start, from the version checks, or after the item's own
            // script has ended the transaction; there is nothing to roll back then.
            if (transaction.Active()) {
                try {
                    transaction.Rollback();
                } catch (const std::exception &) {
                }
            }
            SetState(i, TMDBScriptItemState::Failed);
        };
        try {
            // Read again for each item, because the one before may have raised the version. It is
            // done before Start, so an item refused for its minimum version opens no transaction.
            FDBVersion = CurrentDBVersion();
            CheckMinVersions(item);
            transaction.Start();
            RunVersionItem(item, transaction);
            // A script may have ended the transaction itself; a second commit would then fail.
            if (transaction.Active())
                transaction.Commit();
        } catch (Exception &e) {
            fail();
            // The error names the item and keeps its class (the engine's
            // errors are explained by their codes).
            e.SetMessage(QStringLiteral("Chyba ve verzi %1 \"%2\":\r\n%3")
                             .arg(item.VersionString(), item.Description(), e.Message()));
            // Rethrows the same object with its changed message. The items after this one stay
            // NotRun.
            throw;
        } catch (...) {
            fail();
            throw;
        }
        SetState(i, TMDBScriptItemState::Done);
    }
}

// An empty requirement means none, and an equal version is enough: an item asking for 3.0 passes
// on 3.0 and throws on 2.5. The server is asked for its version only if the item sets a minimum.
void TMDBScriptRunner::CheckMinVersions(const TXMLDBVersion &AItem)
{
    if (!AItem.MinServerVersion().isEmpty()) {
        const TMDBVersion required = TMDBVersion::Create(AItem.MinServerVersion());
        const TMDBVersion server = TFIBDatabaseHelper(FDatabase, TMDBBuild::FIBPlus).GetServerVersion();
        if (server < required)
            throw EMDBScriptRunnerError(
                QStringLiteral("Verze %1 vyžaduje databázový server verze alespoň %2, server má verzi %3")
                    .arg(AItem.VersionString(), AItem.MinServerVersion(), server.ToString()));
    }
    if (!AItem.MinDBVersion().isEmpty()) {
        const TMDBVersion required = TMDBVersion::Create(AItem.MinDBVersion());
        if (FDBVersion < required)
            throw EMDBScriptRunnerError(
                QStringLiteral("Verze %1 vyžaduje databázi verze alespoň %2, databáze má verzi %3")
                    .arg(AItem.VersionString(), AItem.MinDBVersion(), FDBVersion.ToString()));
    }
}

void TMDBScriptRunner::RunVersionItem(const TXMLDBVersion &AItem, db::Transaction &ATransaction)
{
    // A false condition is no error: the method returns normally, and RunAllItems commits and
    // marks the item Done, not Skipped.
    if (!EvaluateCondition(AItem.Condition(), ATransaction))
        return;
    const QString language = AItem.ScriptLanguage();
    if (language.compare(QLatin1String(XMLDBLanguageSQL), Qt::CaseInsensitive) == 0)
        RunSQLScript(AItem, ATransaction);
    else if (language.compare(QLatin1String(XMLDBLanguagePascal), Qt::CaseInsensitive) == 0)
        RunPascalScript(AItem, ATransaction);
    else
        throw EMDBScriptRunnerError(
            QStringLiteral("Neznámý skriptovací jazyk %1 ve verzi %2").arg(language, AItem.VersionString()));
}

bool TMDBScriptRunner::EvaluateCondition(const QString &ACondition, db::Transaction &ATransaction)
{
    const QString condition = ACondition.trimmed();
    if (condition.isEmpty())
        return true;
    // Two scripts: engine holds the variable and the functions, and the condition is compiled in a
    // second one that has engine as its parent. The local database looks unused but keeps the
    // registered object alive until the call is over.
    Script engine;
    const auto database = PrepareScriptEngine(engine, ATransaction);
    Script function(&engine);
    // The condition becomes the right side of an assignment, so it must be a single expression:
    // DBVersion <> '' turns into "function __f__: Variant; begin Result := DBVersion <> '' end;
    // begin end."
    function.SetText(QStringLiteral("function __f__: Variant; begin Result := ") + condition +
                     QStringLiteral(" end; begin end."));
    try {
        function.Compile();
    } catch (const EScriptCompileError &e) {
        throw EMDBScriptRunnerError(
            QStringLiteral("Chyba při kompilaci podmínky \"%1\":\r\n%2").arg(condition, e.Message()));
    }
    return function.CallFunction(QStringLiteral("__f__")).ToBool();
}

void TMDBScriptRunner::RunSQLScript(const TXMLDBVersion &AItem, db::Transaction &ATransaction)
{
    // Puts the statement's line into the error. RunAllItems later adds the item in front, so the
    // user sees version, line and cause together.
    MDBExecSqlScript(FDatabase, ATransaction, AItem.ScriptText(), [](const db::ScriptStatement &AStatement, Exception &AError) {
        AError.SetMessage(QStringLiteral("Řádek %1: %2").arg(AStatement.Line).arg(AError.Message()));
    });
}

void TMDBScriptRunner::RunPascalScript(const TXMLDBVersion &AItem, db::Transaction &ATransaction)
{
    Script engine;
    // Held until Run has finished, for the same reason as in EvaluateCondition.
    const auto database = PrepareScriptEngine(engine, ATransaction);
    engine.SetText(AItem.ScriptText());
    try {
        // Compile errors are rethrown with their position; errors raised while running pass
        // through to RunAllItems unchanged.
        engine.Compile();
    } catch (const EScriptCompileError &e) {
        throw EMDBScriptRunnerError(
            QStringLiteral("Chyba při spuštění pascal scriptu pozice: %1\r\n%2").arg(e.PositionText(), e.Message()));
    }
    engine.Run();
}

std::shared_ptr<TMDBScriptDatabase> TMDBScriptRunner::PrepareScriptEngine(Script &AEngine,
                                                                          db::Transaction &ATransaction)
{
    // The version read when the item began; it does not follow changes the script makes.
    AEngine.AddVariable(QStringLiteral("DBVersion"), QStringLiteral("string"), ScriptValue(FDBVersion.GetAsString(3)));
    // One callback serves all declared functions and tells them apart by name, letter case aside
    // as in Pascal. It keeps a reference to ATransaction, so the engine must not outlive the
    // item's transaction.
    const ScriptCallback callScriptMethod = [this, &ATransaction](ScriptCall &ACall) -> ScriptValue {
        const QString &name = ACall.Name();
        const auto is = [&name](const char *AName) { return name.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0; };
        if (is("CheckDBVersion")) {
            const TMDBVersion from = TMDBVersion::FromValue(StrToVersion(ACall.String(0)));
            const TMDBVersion to = TMDBVersion::FromValue(StrToVersion(ACall.String(1)));
            // Both limits belong to the range: for 2.0 to 3.0, a database at exactly 2.0 or 3.0
            // passes.
            if (FDBVersion < from || FDBVersion > to)
                throw EMDBScriptRunnerError(
                    QStringLiteral("Skript je určen pouze pro verze %1 až %2").arg(ACall.String(0), ACall.String(1)));
            return {};
        }
        // The sign of the comparison: the difference of two 64-bit version
        // values may overflow, and an integer result would cut it.
        if (is("CompareVersions"))
            return ScriptValue(qint64(CompareVersions(uint64_t(ACall.Int(0)), uint64_t(ACall.Int(1)))));
        if (is("CompareVersionsStr"))
            return ScriptValue(qint64(CompareVersions(ACall.String(0), ACall.String(1))));
        if (is("ExecSQL")) {
            // The script may have ended the transaction earlier. The statement runs in the item's
            // transaction, so a later failure rolls it back too.
            ATransaction.EnsureStarted();
            db::Statement sql(FDatabase, &ATransaction, ACall.String(0));
            sql.Execute();
            return ScriptValue(sql.RowsAffected());
        }
        if (is("WriteMsg")) {
            AddMsg(ACall.String(0));
            return {};
        }
        // WriteMsgFmt is the one declared name left at this point. A new declaration needs its own
        // branch above, or its calls would end up here.
        AddMsg(ScriptFormat::Format(ACall.String(0), ACall.Arg(1).ToArray()));
        return {};
    };
    for (const char *declaration : ScriptFunctionDeclarations)
        AEngine.AddFunction(QLatin1String(declaration), callScriptMethod, QStringLiteral("XMLDB"));
    return RegisterDBScriptDatabase(AEngine, FDatabase, &ATransaction);
}
