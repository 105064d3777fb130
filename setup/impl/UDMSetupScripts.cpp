/*
 * Applies the items of an XML update file to the connected database and raises the version stored
 * in POPISDB item by item. RunXMLDBScript loads the file, checks the signatures, makes sure the
 * release column exists and passes each enabled newer item to RunItem. RunItem runs the text as
 * SQL or Pascal in the module's shared transaction, writes the item's version, commits, and
 * reconnects if DDL was counted. Pascal scripts come back into this class through
 * ScriptCallMethod, which serves the declared functions on the same connection.
 */
#include "setup/impl/UDMSetupScripts.h"

#include "core/base/MERC.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBSqlScriptExec.h"
#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMFBDBSchemaHelpers.h"
#include "dbadmin/XMLDBSignature.h"
#include "dbadmin/XMLDBVersions.h"
#include "dbadmin/script/UMDBScriptDataAccess.h"
#include "platform/db/SqlParams.h"
#include "platform/db/SqlScript.h"
#include "platform/db/Statement.h"
#include "platform/script/ScriptDateTime.h"
#include "platform/script/ScriptErrors.h"
#include "setup/impl/UDMSetup.h"
#include "setup/impl/UInstallerWriter.h"

namespace setup {

namespace {

constexpr int HeaderWidth = 54;

// The constructor registers these with one shared callback. ScriptCallMethod tells them apart by
// upper-cased name and reads the arguments by position, so a change here must be made there too.
const char *const ScriptFunctionDeclarations[] = {
    "function UTF8Decode(s:string): string",
    "function QueryValue(szSQL:string; FieldNo:integer):Variant",
    "function ExecSQL(SQL:string):integer",
    "function ExecSQLParams(SQL:string; Args:array):integer",
    "procedure AddField(TableName, FieldName, DataType, Desc:string; Position:integer)",
    "function DecodeRC (const dDatumNar:TDateTime; const DatumNar1:string;var RC1:Char):string",
    "procedure WriteMsg(Msg:string)",
    "procedure WriteMsgFmt(Msg:string; Args:array)",
    "procedure ShowProgress(Msg:string; Progress:integer)",
    "procedure HideProgress()",
};

// Sets the module's windows for a run and takes them back on every path.
class TMRunWindows
{
public:
    TMRunWindows(TDM1 &ADM, SetupWindowId AMemo, SetupWindowId ALabel, SetupWindowId AProgress) : FDM(ADM)
    {
        FDM.SetMemo(AMemo);
        FDM.SetLabel(ALabel);
        FDM.SetProgress(AProgress);
    }
    // The windows belong to the installer and may be gone after the run, so the module must not
    // keep their handles; 0 means none.
    ~TMRunWindows()
    {
        FDM.SetMemo(0);
        FDM.SetLabel(0);
        FDM.SetProgress(0);
    }
    TMRunWindows(const TMRunWindows &) = delete;
    TMRunWindows &operator=(const TMRunWindows &) = delete;

private:
    TDM1 &FDM;
};

} // namespace

TDMSetupScripts::TDMSetupScripts(TDM1 &ADM) : FDM(ADM), FScript(&FGlobal)
{
    FDatabase = RegisterDBScriptDatabase(FGlobal, FDM.IBCConVezedoru(), &FDM.IBCTrVezedoru(), QStringLiteral("database"),
                                         TMDBBuild::IBDAC);
    RegisterDBScriptDataSet(FGlobal, FDatabase, QStringLiteral("dataset"), TMDBBuild::IBDAC);
    const ScriptCallback call = [this](ScriptCall &ACall) { return ScriptCallMethod(ACall); };
    for (const char *declaration : ScriptFunctionDeclarations)
        FGlobal.AddFunction(QLatin1String(declaration), call, QStringLiteral("XMLDB"));
}

TDMSetupScripts::~TDMSetupScripts() = default;

ScriptValue TDMSetupScripts::ScriptCallMethod(ScriptCall &ACall)
{
    const QString name = ACall.Name().toUpper();
    const auto values = [&ACall](int AIndex) {
        QVariantList result;
        for (const ScriptValue &value : ACall.Arg(AIndex).ToArray())
            result.append(value.ToQVariant());
        return result;
    };
    // Each character stands for one byte: "Ã¡" becomes the bytes C3 A1, which read as UTF-8 are
    // "á".
    if (name == QLatin1String("UTF8DECODE"))
        return ScriptValue(QString::fromUtf8(ACall.String(0).toLatin1()));
    if (name == QLatin1String("QUERYVALUE"))
        return ScriptValue::FromQVariant(QueryValue(ACall.String(0), int(ACall.Int(1))));
    if (name == QLatin1String("EXECSQL"))
        return ScriptValue(ExecSQL(ACall.String(0)));
    if (name == QLatin1String("EXECSQLPARAMS")) {
        const QVariantList args = values(1);
        return ScriptValue(ExecSQLParams(ACall.String(0), &args));
    }
    if (name == QLatin1String("ADDFIELD")) {
        AddField(ACall.String(0), ACall.String(1), ACall.String(2), ACall.String(3), int(ACall.Int(4)));
        return {};
    }
    if (name == QLatin1String("DECODERC")) {
        const QDate date = ScriptDateTime::ToQDateTime(ACall.Double(0)).date();
        const TMERCRec rc = TMEDatumNarRec::Create(date, ACall.String(1).toLatin1()).ToRC();
        // The third argument is a var parameter, so the second result goes back by writing into
        // the call's own argument; the first is the function's value.
        ACall.Arg(2) = ScriptValue(QString(rc.FRC1));
        return ScriptValue(rc.FRC);
    }
    if (name == QLatin1String("WRITEMSG")) {
        AppendMemoLine(FDM.Memo(), ACall.String(0));
        return {};
    }
    if (name == QLatin1String("WRITEMSGFMT")) {
        AppendMemoLineFmt(FDM.Memo(), ACall.String(0), ACall.Arg(1).ToArray());
        return {};
    }
    if (name == QLatin1String("SHOWPROGRESS")) {
        FDM.ShowProgressMsg(ACall.String(0), int(ACall.Int(1)));
        return {};
    }
    // HideProgress is the one declared name left at this point. A newly declared function needs
    // its own branch above, or calling it would only hide the bar.
    ShowWindowPump(FDM.Progress(), false);
    return {};
}

int TDMSetupScripts::ExecSQLParams(const QString &ASQL, const QVariantList *AValues)
{
    db::Transaction &transaction = FDM.IBCTrVezedoru();
    db::Statement statement(FDM.IBCConVezedoru(), &transaction);
    // True when this call opened the transaction, and then this call also commits it or rolls it
    // back. Inside RunItem a transaction is already open, so a Pascal script's statements are left
    // for the item's own commit.
    const bool started = transaction.EnsureStarted();
    try {
        statement.Prepare(ASQL);
        if (AValues) {
            if (statement.ParamCount() != AValues->size())
                throw ESetupScriptError(QStringLiteral("Nesprávný počet parametrů pro funkci ExexSQLParams"));
            for (int i = 0; i < AValues->size(); ++i)
                statement.SetParam(i, AValues->at(i));
        }
        // Counted before Execute, so a DDL statement that then fails counts as well. RunItem reads
        // the count to decide whether to reconnect.
        if (statement.Type() == db::StatementType::Ddl)
            FDM.SetDDLCount(FDM.DDLCount() + 1);
        statement.Execute();
        int result = 0;
        switch (statement.Type()) {
        case db::StatementType::Select:
        case db::StatementType::Insert:
        case db::StatementType::Update:
        case db::StatementType::Delete:
            result = int(statement.RowsAffected());
            break;
        default:
            break;
        }
        statement.Close();
        if (started && transaction.Active())
            transaction.Commit();
        return result;
    } catch (...) {
        if (started && transaction.Active()) {
            // An error of the rollback is dropped, so that the rethrow below passes on the
            // statement's own error.
            try {
                transaction.Rollback();
            } catch (const std::exception &) {
            }
        }
        throw;
    }
}

QVariant TDMSetupScripts::QueryValue(const QString &ASQL, int AFieldNo)
{
    return TFIBDatabaseHelper(FDM.IBCConVezedoru(), TMDBBuild::IBDAC)
        .QueryValue(ASQL, AFieldNo, {}, &FDM.IBCTrVezedoru());
}

void TDMSetupScripts::AddField(const QString &ATable, const QString &AField, const QString &ADataType,
                               const QString &ADescription, int APosition)
{
    // The names go into the statements as they stand: only plain names.
    for (const QString &name : {ATable, AField})
        if (!MDBIsPlainIdentifier(name))
            throw ESetupScriptError(QStringLiteral("Neplatný název \"%1\"").arg(name));
    AppendMemoLine(FDM.Memo(), QStringLiteral("Přidávám pole %1 do tabulky %2 na pozici %3").arg(AField, ATable).arg(APosition));
    // ADataType goes in whole and may carry a constraint: the call in RunXMLDBScript gives ALTER
    // TABLE POPISDB ADD RELEASEVERSION CISLOVERZE NOT NULL. The next two statements need the
    // column to exist.
    ExecSQL(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(ATable, AField, ADataType));
    ExecSQL(QStringLiteral("ALTER TABLE %1 ALTER %2 POSITION %3").arg(ATable, AField).arg(APosition));
    // Firebird 3 allows no writes into the system tables: the description
    // is the column's comment.
    ExecSQL(QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(ATable, AField, MDBQuotedStr(ADescription)));
}

void TDMSetupScripts::RunSQLScript(const QString &AText)
{
    ProcessPendingMessages();
    // Cleared first, so that a message found afterwards comes from this script. The handler
    // overwrites it, leaving the error reported last.
    FDM.SetLastSQLErr(QString());
    MDBExecSqlScript(FDM.IBCConVezedoru(), FDM.IBCTrVezedoru(), AText,
                     [this](const db::ScriptStatement &, Exception &AError) { FDM.SetLastSQLErr(AError.Message()); });
}

void TDMSetupScripts::RunPascalScript(const QString &AText)
{
    ProcessPendingMessages();
    FScript.Clear();
    FScript.SetText(AText);
    try {
        FScript.Run();
    } catch (const EScriptError &e) {
        throw ESetupScriptError(
            QStringLiteral("Chyba při spuštění pascal scriptu pozice: %1\r\n%2").arg(e.PositionText(), e.Message()));
    }
}

ScriptValue TDMSetupScripts::Evaluate(const QString &AExpression)
{
    return FScript.Evaluate(AExpression);
}

bool TDMSetupScripts::CheckScriptVersionRequirements(const TXMLDBVersion &AItem, bool ARaise)
{
    // Both checks below fail through here: the memo gets the text in either mode, then the caller
    // gets an exception with ARaise and false without it.
    const auto fail = [&](const QString &AText) {
        AppendMemoLine(FDM.Memo(), AText);
        if (ARaise)
            throw ESetupScriptError(AText);
        return false;
    };
    if (!AItem.MinServerVersion().isEmpty()) {
        const TMDBVersion required = TMDBVersion::Create(AItem.MinServerVersion());
        const TMDBVersion server = TFIBDatabaseHelper(FDM.IBCConVezedoru(), TMDBBuild::IBDAC).GetServerVersion();
        // Only major and minor are taken from the server: 3.0.7 is compared as 3.0 with zeros
        // after it, which meets a minimum of 3.0.
        const TMDBVersion current = TMDBVersion::Create(server.Major(), server.Minor(), 0, 0);
        if (current < required)
            return fail(QStringLiteral("Pro spuštění skriptu je požadována verze serveru %1, nalezena verze %2")
                            .arg(required.ToString(), current.ToString()));
    }
    if (AItem.MinDBVersion().isEmpty())
        return true;
    const TMDBVersion required = TMDBVersion::Create(AItem.MinDBVersion());
    // Read from the database at each call, so items committed earlier in the same run count: an
    // item that asks for 3.1 passes once the 3.1 item has been committed.
    const TMDBVersion current = FDM.LoadDBVersion();
    if (current >= required)
        return true;
    return fail(QStringLiteral("Pro spuštění skriptu je požadována verze databáze %1, nalezena verze %2")
                    .arg(required.ToString(), current.ToString()));
}

QString TDMSetupScripts::ItemHeader(const TMDBVersion &AVersion)
{
    QString header = QStringLiteral(" update na verzi ") + AVersion.ToString() + QLatin1Char(' ');
    // A version text of 7 characters makes a header of 25. An odd length gets a star in front and
    // an even one a star behind, so 15 go in front and 14 behind until 54 is reached. A longer
    // text is not cut.
    while (header.size() < HeaderWidth) {
        if (header.size() % 2 == 1)
            header.prepend(QLatin1Char('*'));
        else
            header.append(QLatin1Char('*'));
    }
    return header;
}

void TDMSetupScripts::CheckSignatures(const TXMLDBScript &AScript)
{
    const TXMLDBSignature signature(WendlorRegistry().XMLDBScriptKey());
    const TXMLDBVersions &items = AScript.Versions();
    // Disabled and already applied items are checked too. The first mismatch ends the run before
    // the database is changed, since RunXMLDBScript calls this ahead of its first query.
    for (int i = 0; i < items.Count(); ++i)
        if (!signature.Check(items[i], items[i].Signature()))
            throw ESetupScriptError(QStringLiteral("Nesouhlasí podpis verze %1").arg(items[i].VersionString()));
}

void TDMSetupScripts::Reconnect()
{
    db::Attachment &connection = FDM.IBCConVezedoru();
    // Taken before detaching, so that the same login can be used again. Detach rolls back what is
    // still open, which is why RunItem commits before it calls this.
    const db::ConnectParams params = connection.Params();
    AppendMemoLine(FDM.Memo(), QStringLiteral("Odpojuji databázi"));
    connection.Detach(db::Attachment::OpenTransactions::RollBack);
    AppendMemoLine(FDM.Memo(), QStringLiteral("Připojuji databázi\r\n"));
    connection.Attach(params);
    // Starts again at zero, so that the next item reconnects only for its own DDL.
    FDM.SetDDLCount(0);
}

void TDMSetupScripts::RunItem(const TXMLDBVersion &AItem)
{
    const TMDBVersion version = AItem.Version();
    FDM.ShowProgressMsg(QStringLiteral("Update na verzi ") + version.ToString(), -1);
    const QString stars(HeaderWidth, QLatin1Char('*'));
    AppendMemoLine(FDM.Memo(), stars);
    AppendMemoLine(FDM.Memo(), ItemHeader(version));
    AppendMemoLine(FDM.Memo(), stars);
    AppendMemoLine(FDM.Memo(), AItem.Description() + QStringLiteral("\r\n"));
    // Raises before the script text is run, so an item whose requirements are not met does none of
    // its work.
    CheckScriptVersionRequirements(AItem, true);

    db::Transaction &transaction = FDM.IBCTrVezedoru();
    AppendMemoLine(FDM.Memo(), QStringLiteral("Zahajuji transakci"));
    transaction.EnsureStarted();
    const QString language = AItem.ScriptLanguage();
    // The SQL name must match exactly, the Pascal one in any letter case. An unknown language
    // raises before the new version is written.
    if (language == QLatin1String(XMLDBLanguageSQL))
        RunSQLScript(AItem.ScriptText());
    else if (language.compare(QLatin1String(XMLDBLanguagePascal), Qt::CaseInsensitive) == 0)
        RunPascalScript(AItem.ScriptText());
    else
        throw ESetupScriptError(QStringLiteral("Neznámý skriptovací jazyk \"%1\"").arg(language));
    AppendMemoLine(FDM.Memo(), QString());
    AppendMemoLine(FDM.Memo(), QString());

    // The script may have ended the transaction itself, and then a new one is opened for the
    // version. Otherwise the version joins the script's open work and both are committed together.
    transaction.EnsureStarted();
    db::Statement::ExecuteSql(FDM.IBCConVezedoru(), &transaction,
                              QStringLiteral("update POPISDB set MAJORVERSION = :MA, MINORVERSION = :MI, RELEASEVERSION = :RE"),
                              {{QStringLiteral("MA"), qint64(version.Major())},
                               {QStringLiteral("MI"), qint64(version.Minor())},
                               {QStringLiteral("RE"), qint64(version.Release())}});
    if (transaction.Active()) {
        AppendMemoLine(FDM.Memo(), QStringLiteral("Potvrzuji transakci"));
        transaction.Commit();
    }
    if (FDM.DDLCount() > 0)
        Reconnect();
}

void TDMSetupScripts::RunXMLDBScript(const QString &AFileName, SetupWindowId AMemo, SetupWindowId ALabel,
                                     SetupWindowId AProgress)
{
    TXMLDBScript script;
    const TXMLDBSignature signature(WendlorRegistry().XMLDBScriptKey());
    script.OnCheckSignature = signature.Checker();
    script.LoadFromFile(AFileName);
    // The loader checks the items of signed formats only: every item must
    // carry its signature, whatever the file's format says.
    CheckSignatures(script);

    // Stands outside the try, so the memo is still set when the catch below writes to it.
    TMRunWindows windows(FDM, AMemo, ALabel, AProgress);
    db::Transaction &transaction = FDM.IBCTrVezedoru();
    try {
        if (QueryValue(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'RELEASEVERSION' AND "
                                      "      RDB$RELATION_NAME = 'POPISDB'"),
                       0)
                .toLongLong() == 0) {
            AddField(QStringLiteral("POPISDB"), QStringLiteral("RELEASEVERSION"), QStringLiteral("CISLOVERZE NOT NULL"),
                     QStringLiteral("Číslo release"), 4);
            // The new column must be committed before the UPDATE can name it. AddField leaves the
            // transaction open if it was already active when AddField was called, hence the test.
            if (transaction.Active())
                transaction.Commit();
            ExecSQL(QStringLiteral("UPDATE POPISDB SET RELEASEVERSION = 0"));
            if (transaction.Active())
                transaction.Commit();
        }
        // Read once, before the loop: at 3.1.0, the items 3.0.5, 3.1.0, 3.1.2 and 3.2.0 lead to
        // the last two being run, in file order. Items are compared with this starting version,
        // not with what earlier ones wrote, so two items of the same newer version both run.
        const TMDBVersion dbVersion = FDM.LoadDBVersion();
        const TXMLDBVersions &items = script.Versions();
        for (int i = 0; i < items.Count(); ++i)
            if (items[i].Enabled() && items[i].Version() > dbVersion)
                RunItem(items[i]);
    } catch (...) {
        // Only the open transaction is undone. Versions committed by earlier items stay, so a
        // later run takes up again at the item that failed.
        if (transaction.Active()) {
            AppendMemoLine(FDM.Memo(), QStringLiteral("Odvolávám transakci"));
            try {
                transaction.Rollback();
            } catch (const std::exception &) {
            }
        }
        throw;
    }
}

} // namespace setup
