/*
 * Copies welders, their exams and safety protocols from the ANB server into the local database.
 * ConnectANB attaches, checks the role and the kind of user, and creates one transaction object
 * over both databases; Prepare then builds the statements that the imports reuse. A welder is
 * found by FindServerWelder, which leaves its row open, and stored by ImportFoundWelder, which
 * passes the row by column name to a local procedure and then brings the selected exams. The list,
 * SQL and protocol imports are built on that pair. One counted instance is shared through
 * UseInstance and FreeInstance.
 */
#include "registers/UDMANB.h"

#include "core/UDM1.h"
#include "core/UMDMANBIntf.h"
#include "core/UMEventLog.h"
#include "core/UMScopeGuards.h"
#include "core/USimpleProgress.h"
#include "core/base/Exception.h"
#include "core/base/MERC.h"
#include "core/base/MEUtils.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/FIBMoveData.h"
#include "dbadmin/UMFBDBMaintenance.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/FbError.h"
#include "registers/UInputPIN.h"
#include "registers/USelectOnlineExamsImport.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <algorithm>
#include <optional>

WENDLOR_DECLARE_EXCEPTION(EDMANBError, Exception)

namespace {

// The national-body icon of the main window's status bar.
constexpr int imgANB = 47;

const QString ProgressWelderFmt = QStringLiteral("Aktualizuji data svářeče, %1 z %2 záznamů");

// Keeps the windows painted and the cancel button alive during a long run. Other event handlers
// run inside this call, so the caller's state must be consistent when it is made.
void ProcessMessages()
{
    QCoreApplication::processEvents();
}

// The rows of an executed statement as the welder list reads them.
class TStatementCursor : public IMEDataCursor
{
public:
    // Fetches the first row at once, so Eof is right before any call of Next and an empty result
    // is at its end from the start. The statement must already be executed and must outlive the
    // cursor.
    explicit TStatementCursor(db::Statement &AStatement) : FStatement(AStatement) { FEof = !FStatement.Fetch(); }
    bool HasColumn(const QString &AName) const override { return FStatement.ColumnIndex(AName) >= 0; }
    QVariant Value(const QString &AName) const override { return FStatement.Value(AName); }
    bool Eof() const override { return FEof; }
    void Next() override { FEof = !FStatement.Fetch(); }

private:
    db::Statement &FStatement;
    bool FEof;
};

// "execute procedure NAME (:P_A, :P_B, …)" over the procedure's input
// parameters as the database's catalogue holds them.
std::unique_ptr<db::Statement> PrepareProcedure(db::Attachment &ADatabase, db::Transaction *ATransaction,
                                                const QString &AProcedure)
{
    // The names come from the catalogue in parameter order, so the call fits whatever parameters
    // the connected database declares. The name is compared as stored, hence AProcedure must be
    // given in upper case.
    const QVariantList names = [&] {
        QVariantList list;
        db::Statement query(ADatabase, ATransaction,
                            QStringLiteral("select trim(RDB$PARAMETER_NAME) from RDB$PROCEDURE_PARAMETERS "
                                           "where RDB$PROCEDURE_NAME = :P_NAME and RDB$PARAMETER_TYPE = 0 "
                                           "order by RDB$PARAMETER_NUMBER"));
        query.SetParam(QStringLiteral("P_NAME"), AProcedure);
        query.Execute();
        while (query.Fetch())
            list.append(query.Value(0));
        query.Close();
        return list;
    }();
    // An empty list stands for a missing object; a procedure without input parameters would be
    // reported in the same way.
    if (names.isEmpty())
        throw EDMANBError(QStringLiteral("Databázový objekt \"%1\" neexistuje").arg(AProcedure));
    QStringList markers;
    for (const QVariant &name : names)
        markers.append(QLatin1Char(':') + name.toString());
    auto statement = std::make_unique<db::Statement>(ADatabase, ATransaction);
    statement->Prepare(QStringLiteral("execute procedure %1 (%2)").arg(AProcedure, markers.join(QStringLiteral(", "))));
    return statement;
}

std::unique_ptr<db::Statement> PrepareQuery(db::Attachment &ADatabase, db::Transaction *ATransaction, const QString &ASQL)
{
    auto statement = std::make_unique<db::Statement>(ADatabase, ATransaction);
    statement->Prepare(ASQL);
    return statement;
}

QVariantMap CustomerParams(const TCustomer &ACustomer)
{
    return {{QStringLiteral("P_TYPODBER"), QString(ACustomer.CustType)},
            {QStringLiteral("P_ZO"), ACustomer.ZO},
            {QStringLiteral("P_DIVIZE"), ACustomer.Divize},
            {QStringLiteral("P_EVCISLO"), ACustomer.EvCislo}};
}

// The customer's condition over the parameters of CustomerParams.
QString CustomerCondition(const QString &AAlias)
{
    // AAlias includes its dot: "P." gives "P.TYPODBER = :P_TYPODBER and P.ZO = :P_ZO" and so on,
    // while an empty alias gives bare column names.
    return QStringLiteral("%1TYPODBER = :P_TYPODBER and %1ZO = :P_ZO and %1DIVIZE = :P_DIVIZE and %1EVCISLO = :P_EVCISLO")
        .arg(AAlias);
}

// Every parameter Null: a row copied in leaves no value of the last one.
void NullParams(db::Statement &AStatement)
{
    for (int i = 0; i < AStatement.ParamCount(); ++i)
        AStatement.SetParam(i, QVariant());
}

// The one shared module, created by the first UseInstance and deleted by the FreeInstance that
// brings the use count to 0.
TDMANB *GInstance = nullptr;

// Each successful call must be matched by one release. The use is counted before connecting, so a
// failed connection is given back by the same route as any other use. With AConnect false the
// module may be returned unconnected.
TDMANB *UseInstance(bool AConnect)
{
    if (!GInstance) {
        TDM1 *dataModule = DM1();
        if (!dataModule)
            throw EDMANBError(QStringLiteral("Připojení k databázi není aktivní"));
        GInstance = new TDMANB(*dataModule, WendlorRegistry());
    }
    GInstance->IncUseRefCount();
    if (AConnect && !GInstance->ISANBDatabaseConnected()) {
        try {
            GInstance->ConnectANB();
        } catch (...) {
            // The caller holds no use of a module that did not connect.
            FreeDMANB();
            throw;
        }
    }
    return GInstance;
}

// Answers the uses that remain, 0 also when there was no module. Deleting the last one runs the
// destructor, which logs out and closes the connection.
int FreeInstance()
{
    if (!GInstance)
        return 0;
    const int left = GInstance->DecUseRefCount();
    if (left == 0) {
        delete GInstance;
        GInstance = nullptr;
    }
    return left;
}

} // namespace

// ------------------------------------------------------------ unit routines

bool IsDMANBConnected()
{
    // Only looks at an existing module; asking never creates one or connects it.
    return GInstance && GInstance->ISANBDatabaseConnected();
}

void RegisterDMANB()
{
    // Other units reach the module through this pair of functions and need not know this class.
    SetDMANBService({UseInstance, FreeInstance});
}

QString SHA256Hex(const QString &AText)
{
    // The text is hashed as UTF-8 and gives 64 upper-case hex digits, which is the length of the
    // varchar(64) that SetPINHash passes it to.
    return QString::fromLatin1(QCryptographicHash::hash(AText.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper());
}

// Pairs columns and parameters by name: with the prefix "P_" the column ZKOUSKA fills P_ZKOUSKA. A
// column without a parameter is skipped, and a parameter without a column keeps its old value,
// which is why callers run NullParams first. Answers the number of values set.
int AssignRowToParams(const db::Statement &ASrc, db::Statement &ATarget, const QString &APrefix)
{
    int count = 0;
    for (int i = 0; i < ASrc.ColumnCount(); ++i) {
        const QString name = APrefix + ASrc.ColumnAt(i).Alias;
        if (ATarget.HasParam(name)) {
            ATarget.SetParam(name, ASrc.Value(i));
            ++count;
        }
    }
    return count;
}

// ------------------------------------------------------------ progress

// The sink of one run: the module's own, else (when wanted) a simple
// progress window for as long as the run lasts.
class TDMANB::TRunProgress
{
public:
    TRunProgress(TDMANB &AModule, bool AWanted) : FModule(AModule)
    {
        // A sink that is already set is left alone, so a run started inside another run reports to
        // the outer one's window.
        if (AWanted && !FModule.FFBDBProgress) {
            FWindow = TFormSimpleProgress::CreateInterfaced(nullptr);
            FModule.FFBDBProgress = FWindow.get();
        }
    }
    ~TRunProgress()
    {
        // FWindow is set only if this object installed the sink, so a foreign sink is never
        // removed here.
        if (FWindow)
            FModule.FFBDBProgress = nullptr;
    }
    TRunProgress(const TRunProgress &) = delete;
    TRunProgress &operator=(const TRunProgress &) = delete;

private:
    TDMANB &FModule;
    std::shared_ptr<TFormSimpleProgress> FWindow;
};

// Reports to the module's sink or, without one, to the main window's progress and status bar. Only
// the sink can answer false; what the main window's progress returns is not used, so a run shown
// there is not cancelled this way.
bool TDMANB::DoProgress(TMDBProgressKind AKind, const QVariant &AValue, const QString &AMsg)
{
    bool goOn = true;
    if (FFBDBProgress) {
        goOn = FFBDBProgress->ShowProgress(AKind, AValue, AMsg);
    } else if (IMDM1MainWindow *mainWindow = FDM1.MainWindow()) {
        if (IMDBProgress *progress = mainWindow->Progress())
            progress->ShowProgress(AKind, AValue, AMsg);
        if (AKind == pkMsg || AKind == pkMsgProgress)
            mainWindow->SetSBText(TDM1::SBPanelMainInfo, AMsg, imgANB);
    }
    ProcessMessages();
    return goOn;
}

void TDMANB::CheckCancel(bool AGoOn)
{
    // Callers count on a false AGoOn leaving by exception: the code after each call goes on as if
    // the run continues.
    CheckNotAborted(AGoOn);
}

// ------------------------------------------------------------ module

TDMANB::TDMANB(TDM1 &ADM1, TWendlorRegistry &ARegistry) : FDM1(ADM1), FRegistry(ARegistry) {}

TDMANB::~TDMANB()
{
    // DisconnectANB writes the logout entry, which can fail on a lost connection, and no exception
    // may leave a destructor. CloseANB follows in any case, because DisconnectANB may also have
    // returned early or stopped halfway.
    try {
        DisconnectANB();
    } catch (...) {
        // The logout entry is lost; the connection goes anyway.
    }
    CloseANB();
}

QString TDMANB::GetANBServerName() const
{
    return FRegistry.ANBServer();
}

QString TDMANB::GetANBDatabaseName() const
{
    // The form "server:database" is how Firebird's client addresses a database on another machine.
    return QStringLiteral("%1:%2").arg(GetANBServerName(), FRegistry.ANBDatabase());
}

// The column names are a contract: AssignRowToParams matches them to the parameters of
// PROC_IMPORTOSOBNI. The time stamp is the clock of the server queried, and the photo columns are
// added only on request.
QString TDMANB::GetANBOsobniSelect(bool AWithPhoto)
{
    return QStringLiteral("select IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, TITULPREDJMENEM, TITULZAJMENEM, "
                          "PRUKAZ1, PRUKAZ2, PRUKAZ3, MNAR, STAT, BEZP610, BEZP630, BEZP650, BEZPPLASTY, BEZPOSTATNI, "
                          "CURRENT_TIMESTAMP as AKTUALIZACEANB%1 from OSOBNI")
        .arg(AWithPhoto ? QStringLiteral(", FOTO, DATUMFOTO") : QString());
}

bool TDMANB::ISANBDatabaseConnected() const
{
    return FDbANB.IsConnected();
}

// Tests the local database, not the ANB server; a version equal to the minimum passes. With ARaise
// false a database that is too old only gives false.
bool TDMANB::CheckMinDBVersion(bool ARaise)
{
    const TMDBVersion current = FDM1.LoadDBVersion();
    if (current >= GetMinTARUDBVersion())
        return true;
    if (ARaise)
        throw EDMANBError(QStringLiteral("Provedení akce vyžaduje verzi databáze %1, současná verze databáze je %2. "
                                         "Pravděpodobně je nutné provést aktualizaci aplikace")
                              .arg(GetMinTARUDBVersion().GetAsString(4), current.GetAsString(4)));
    return false;
}

namespace {

// While connecting: the hourglass, the main window's busy lock and its
// progress bar with a marquee; all given back on every path.
class TConnectScope
{
public:
    TConnectScope(IMDM1MainWindow *AMainWindow, const std::function<void(TMDBProgressKind, const QVariant &)> &AProgress)
        : FMainWindow(AMainWindow), FProgress(AProgress)
    {
        // The progress call comes first: if it throws, the destructor will not run, and a
        // BeginUpdate made earlier would never get its EndUpdate.
        FProgress(pkShowProgressBar, true);
        if (FMainWindow)
            FMainWindow->BeginUpdate();
    }
    ~TConnectScope()
    {
        // An exception leaving a destructor would end the program while another one is in flight,
        // and it would also skip EndUpdate.
        try {
            FProgress(pkShowProgressBar, false);
        } catch (...) {
        }
        if (FMainWindow)
            FMainWindow->EndUpdate();
    }
    TConnectScope(const TConnectScope &) = delete;
    TConnectScope &operator=(const TConnectScope &) = delete;

private:
    TMWaitCursor FCursor;
    IMDM1MainWindow *FMainWindow;
    std::function<void(TMDBProgressKind, const QVariant &)> FProgress;
};

} // namespace

// Either everything is set up or nothing stays: whatever fails from the attach to the login entry
// closes the connection and goes on to the caller. A second call on an open connection only shows
// the message and returns. The local database must be connected, because the transaction spans
// both.
void TDMANB::ConnectANB()
{
    if (!FDM1.GetConnected())
        throw EDMANBError(QStringLiteral("Připojení k databázi není aktivní"));
    const QString message = QStringLiteral("Připojuji se k databázi ANB");
    DoProgress(pkMsgProgress, 0, message);
    if (FDbANB.IsConnected())
        return;

    db::ConnectParams params;
    params.Database = GetANBDatabaseName();
    params.User = GetANBUserName();
    params.Role = GetANBRoleName();
    params.Password = FRegistry.ANBPassword();
    // The server converts its WIN1250 columns to the connection's set.
    params.Charset = QStringLiteral("UTF8");
    {
        TConnectScope scope(FDM1.MainWindow(), [this, &message](TMDBProgressKind AKind, const QVariant &AValue) {
            DoProgress(AKind, AValue, AKind == pkShowProgressBar ? QString() : message);
        });
        DoProgress(pkMsgProgress, -1, message);
        try {
            // The inner block adds the heading only to a missing address or a failed attach; later
            // errors keep their own text. The exception is changed by reference and rethrown as it
            // is, so its type survives.
            try {
                // No address is built in: without the setting there is
                // nothing to connect to.
                if (GetANBServerName().trimmed().isEmpty())
                    throw EDMANBError(QStringLiteral("Adresa serveru ANB není v nastavení zadána"));
                FDbANB.Attach(params);
            } catch (Exception &E) {
                E.SetMessage(QStringLiteral("Připojení k serveru ANB se nezdařilo:\r\n") + E.Message());
                throw;
            }
            // Firebird accepts a connection with a role the user was not granted and leaves the
            // role unset, so a successful attach proves nothing about it. The role in force is
            // therefore asked for and compared without regard to case.
            const QString role =
                db::Statement::QueryValue(FDbANB, nullptr, QStringLiteral("select CURRENT_ROLE from RDB$DATABASE"))
                    .toString()
                    .trimmed();
            if (role.compare(GetANBRoleName(), Qt::CaseInsensitive) != 0)
                throw EDMANBError(QStringLiteral("Nemáte oprávnění pro přihlášení v roli \"%1\"").arg(GetANBRoleName()));

            DoProgress(pkMsgProgress, -1, QStringLiteral("Připravuji SQL dotazy ANB"));
            db::TransactionOptions options;
            // Without waiting, a lock conflict is reported at once and does not hang the program
            // until the other side finishes.
            options.Wait = false;
            // One transaction over both attachments lets a commit cover the server's and the local
            // side together. The statements made in Prepare are bound to this object, so it must
            // outlive them.
            FTrANB = std::make_unique<db::Transaction>(QList<db::Attachment *>{&FDbANB, &FDM1.Database()}, options);
            {
                db::TransactionGuard guard(*FTrANB);
                const QVariant kind = db::Statement::QueryValue(FDbANB, FTrANB.get(),
                                                                QStringLiteral("SELECT TYPUZIVATELE FROM VW_UZIVATELVEZEDORU"));
                // No row and Null count as a refusal, just like any kind other than 1.
                if (kind.isNull() || kind.toInt() != 1)
                    throw EDMANBError(QStringLiteral("Vzdálený počítač není řídící organizace ANB"));
                guard.Commit();
            }
            // Checked before Prepare, which looks up the import procedures in the local database
            // and would otherwise fail with a less telling message.
            CheckMinDBVersion(true);
            Prepare();
            // Needs the event statement that Prepare has just built. Code 1 marks the login;
            // DisconnectANB uses 2 for the logout.
            LogOnServer(1, QStringLiteral("Přihlášení TARU\r\n") + FDM1.GetLogVersionString());
        } catch (...) {
            CloseANB();
            throw;
        }
    }
    DoProgress(pkMsgProgress, 0, QStringLiteral("Připojeno k ANB"));
}

// Builds the statements once per connection; the imports only set parameters and execute them. The
// local ones are bound to the same transaction as the server's, so a row read there and its local
// copy are committed together.
void TDMANB::Prepare()
{
    db::Attachment &local = FDM1.Database();
    db::Transaction *tr = FTrANB.get();
    // The catalogue reads of the procedures' parameters run in it.
    db::TransactionGuard guard(*tr);
    // Gives the birth data of a local welder whose ID is not positive, which ImportWelderByID then
    // uses to find him on the server.
    FQueryOsobni = PrepareQuery(local, tr, QStringLiteral("select DATUMNAR, DATUMNAR1 from OSOBNI where IDSVARECE = :P_IDSVARECE"));
    FSpImportOsobni = PrepareProcedure(local, tr, QStringLiteral("PROC_IMPORTOSOBNI"));
    FSpImportD705Zakladni = PrepareProcedure(local, tr, QStringLiteral("PROC_IMPORTD705"));
    FSpImportD705Zaskoleni = PrepareProcedure(local, tr, QStringLiteral("PROC_IMPORTD705ZASKOLENI"));
    FSpImportD710 = PrepareProcedure(local, tr, QStringLiteral("PROC_IMPORTD710"));
    FSpImportDEN = PrepareProcedure(local, tr, QStringLiteral("PROC_IMPORTDEN"));
    FSpImportDTNZ = PrepareProcedure(local, tr, QStringLiteral("PROC_IMPORTDTNZ"));

    // By ID, or by birth data when they are given: a search by ID alone
    // must not match every server welder without birth data. The first
    // row is used, so the order is fixed.
    FQueryANBOsobni = PrepareQuery(
        FDbANB, tr,
        GetANBOsobniSelect(true)
            + QStringLiteral(" where IDSVARECE = :P_IDSVARECE or (cast(:P_DATUMNAR as date) is not null "
                             "and DATUMNAR = :P_DATUMNAR and DATUMNAR1 is not distinct from cast(:P_DATUMNAR1 as char(5))) "
                             "order by IDSVARECE"));
    // The marker has no "P_" here, unlike in the other statements; ImportExams sets it under
    // exactly this name.
    const QString key = QStringLiteral(" where IDSVARECE = :IDSVARECE");
    // Numbers that are not above zero arrive as Null: a ZO of 12 stays 12, a ZO of 0 becomes Null.
    // The next query does the same.
    FQueryANBD705Zakladni = PrepareQuery(
        FDbANB, tr,
        QStringLiteral("select IDSVARECE, ZKOUSKA, TYPODBER, iif(ZO > 0, ZO, null) as ZO, iif(DIVIZE > 0, DIVIZE, null) as DIVIZE, "
                       "iif(EVCISLO > 0, EVCISLO, null) as EVCISLO, CISLOZKOUSKY, VYSVEDCENI, DATUMZKOUSKY from D705ZAKLADNI")
            + key);
    FQueryANBD705Zaskoleni = PrepareQuery(
        FDbANB, tr,
        QStringLiteral("select IDSVARECE, ZKOUSKA, TYPODBER, iif(ZO > 0, ZO, null) as ZO, iif(DIVIZE > 0, DIVIZE, null) as DIVIZE, "
                       "iif(EVCISLO > 0, EVCISLO, null) as EVCISLO, CISLOZKOUSKY, DATUMZKOUSKY from D705ZASKOLENI")
            + key);
    FQueryANBD710 = PrepareQuery(
        FDbANB, tr, QStringLiteral("select IDSVARECE, ZKOUSKA, ZO, DIVIZE, VYSVEDCENI, DATUMZKOUSKY from OSV710") + key);
    const QString enColumns = QStringLiteral("IDSVARECE, ZKOUSKA, CISLOEN, TYPODBER, ZO, DIVIZE, CISLOZK, VYSVEDCENI, DATUMZKOUSKY, ");
    const QString noRenewal = QStringLiteral("cast(null as char(1)) as ZPUSOBOBNOVENI");
    // Five tables are read as one list, so every branch must give the same columns in the same
    // order. Where a table's renewal column is not read, a typed Null takes its place, and the
    // last branch supplies 13067 as a constant CISLOEN.
    FQueryANBDEN = PrepareQuery(
        FDbANB, tr,
        QStringLiteral("select %1ZPUSOBOBNOVENI from OSVEN287%2 union all "
                       "select %1ZPUSOBOBNOVENI from OSVEN1418%2 union all "
                       "select %1%3 from OSVEN17660%2 union all "
                       "select %1%3 from OSVEN13133%2 union all "
                       "select IDSVARECE, ZKOUSKA, 13067 as CISLOEN, TYPODBER, ZO, DIVIZE, CISLOZK, VYSVEDCENI, DATUMZKOUSKY, %3 "
                       "from OSVEN13067%2")
            .arg(enColumns, key, noRenewal));
    FQueryANBDTNZ = PrepareQuery(FDbANB, tr, QStringLiteral("select * from PROC_GET_TNZ(:IDSVARECE) where CISLOEN is not null"));
    // This call is written out by hand, as PrepareProcedure is used here only for the local
    // procedures.
    FSpANBNovaUdalost = PrepareQuery(FDbANB, tr,
                                     QStringLiteral("execute procedure PROC_NOVAUDALOST (:P_KOD, :P_POPIS, :P_JMENOPC, :P_MAXPOCET)"));
    // A statement that runs (an unfetched select of RDB$SET_CONTEXT would
    // set nothing); the digest travels as a parameter.
    FSetPINHash = PrepareQuery(FDbANB, tr,
                               QStringLiteral("execute block (PIN_DIGEST varchar(64) = :P_PINHASH) as "
                                              "declare variable R integer; "
                                              "begin R = rdb$set_context('USER_TRANSACTION', 'PINHASH', PIN_DIGEST); end"));
    guard.Commit();
}

// Writes one event in a transaction of its own and commits it at once, so the entry does not
// depend on any later import. Prepare must have run.
void TDMANB::LogOnServer(int AKod, const QString &APopis)
{
    db::TransactionGuard guard(*FTrANB);
        FSpANBNovaUdalost->SetParam(QStringLiteral("P_KOD"), AKod);
    FSpANBNovaUdalost->SetParam(QStringLiteral("P_POPIS"), APopis);
    FSpANBNovaUdalost->SetParam(QStringLiteral("P_JMENOPC"), FDM1.ComputerName());
    FSpANBNovaUdalost->SetParam(QStringLiteral("P_MAXPOCET"), QVariant());
    FSpANBNovaUdalost->Execute();
    guard.Commit();
}

// Logs out with the connection's page counters and closes it. Without a connection or a prepared
// event statement there is nothing to log and it returns. If reading or logging throws, CloseANB
// is not reached here, and the destructor calls it itself.
void TDMANB::DisconnectANB()
{
    if (!FDbANB.IsConnected() || !FSpANBNovaUdalost)
        return;
    QVariantList counters;
    {
        // The counters must be read while the connection is still open; CURRENT_CONNECTION limits
        // them to this one. The read is committed before LogOnServer starts its own guard.
        db::TransactionGuard guard(*FTrANB);
        counters = db::Statement::QueryValues(
            FDbANB, FTrANB.get(),
            QStringLiteral("select S.MON$PAGE_FETCHES, S.MON$PAGE_MARKS, S.MON$PAGE_READS, S.MON$PAGE_WRITES "
                           "from MON$ATTACHMENTS A join MON$IO_STATS S on S.MON$STAT_ID = A.MON$STAT_ID "
                           "where A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
        guard.Commit();
    }
    // Should the query give no values, value() returns an empty variant, and the entry shows
    // zeros.
    LogOnServer(2, QStringLiteral("Odhlášení TARU\r\n%1\r\nFetches %2\r\nMarks %3\r\nReads %4\r\nWrites %5")
                       .arg(FDM1.GetLogVersionString())
                       .arg(counters.value(0).toLongLong())
                       .arg(counters.value(1).toLongLong())
                       .arg(counters.value(2).toLongLong())
                       .arg(counters.value(3).toLongLong()));
    CloseANB();
}

void TDMANB::ClosePrepared()
{
    // Each statement is released in its own try, so one that fails on a dead connection does not
    // keep the rest. One that was never prepared, such as FSpANBCheckPIN before the first check,
    // is simply null.
    for (auto *statement : {&FQueryANBOsobni, &FQueryANBD705Zakladni, &FQueryANBD705Zaskoleni, &FQueryANBD710,
                            &FQueryANBDEN, &FQueryANBDTNZ, &FQueryOsobni, &FSpImportOsobni, &FSpImportD705Zakladni,
                            &FSpImportD705Zaskoleni, &FSpImportD710, &FSpImportDEN, &FSpImportDTNZ,
                            &FSpANBNovaUdalost, &FSpANBCheckPIN, &FSetPINHash}) {
        try {
            statement->reset();
        } catch (...) {
        }
    }
}

// Takes things down in the order of dependence: statements, transaction, connection. Failures of
// the rollback and the detach are swallowed so that the next step still runs. It may be called
// repeatedly and on a half-made connection, as ConnectANB, DisconnectANB and the destructor do.
void TDMANB::CloseANB()
{
    ClosePrepared();
    try {
        if (FTrANB && FTrANB->Active())
            FTrANB->Rollback();
    } catch (...) {
    }
    FTrANB.reset();
    try {
        if (FDbANB.IsConnected())
            FDbANB.Detach(db::Attachment::OpenTransactions::RollBack);
    } catch (...) {
        // A lost server: the handle is dropped with the module.
    }
}

// ------------------------------------------------------------ PIN

QString TDMANB::CheckPIN(const TCustomer &ACustomer)
{
    // The PIN is returned as typed because later steps need it again: SetPINHash has to send its
    // digest in each new transaction. If the server refuses it, the exception leaves and no PIN is
    // returned.
    const QString pin = InputPIN(5);
    CheckPIN(ACustomer, pin);
    return pin;
}

// Returning normally means the PIN was accepted; everything else is an exception. Only the digest
// goes to the server, never the typed text.
void TDMANB::CheckPIN(const TCustomer &ACustomer, const QString &APIN)
{
    ACustomer.CheckCustType();
    if (!ISANBDatabaseConnected())
        throw EDMANBError(QStringLiteral("Připojení k databázi ANB není aktivní"));
    db::TransactionGuard guard(*FTrANB);
    // Prepared at the first check and kept until ClosePrepared, so connections that never check a
    // PIN do without it.
    if (!FSpANBCheckPIN)
        FSpANBCheckPIN = PrepareQuery(
            FDbANB, FTrANB.get(),
            QStringLiteral("execute procedure PROC_CHECKPIN (:P_TYPODBER, :P_ZO, :P_DIVIZE, :P_EVCISLO, :P_PIN)"));
    FSpANBCheckPIN->SetParams(CustomerParams(ACustomer));
    FSpANBCheckPIN->SetParam(QStringLiteral("P_PIN"), SHA256Hex(APIN));
    try {
        FSpANBCheckPIN->Execute();
        FSpANBCheckPIN->Close();
    } catch (...) {
        // The digest is cleared on failure as well as on success, because the prepared statement
        // lives on between checks and would go on holding it.
        FSpANBCheckPIN->SetParam(QStringLiteral("P_PIN"), QVariant());
        throw;
    }
    FSpANBCheckPIN->SetParam(QStringLiteral("P_PIN"), QVariant());
    guard.Commit();
}

void TDMANB::AskOrCheckPIN(const TCustomer &ACustomer, QString &APIN)
{
    // An empty APIN is asked for and filled in, a given one is only checked. A caller that passes
    // the same string again is thus not asked a second time.
    if (APIN.isEmpty())
        APIN = CheckPIN(ACustomer);
    else
        CheckPIN(ACustomer, APIN);
}

// Runs in the caller's transaction, which must be under way and, for a guarded table, must already
// carry the PIN digest.
void TDMANB::LoadServerWelders(TMEWeldersPersonData &AList, const QString &ASQL, const QVariantMap &AParams)
{
    db::Statement query(FDbANB, FTrANB.get(), ASQL);
    query.SetParams(AParams);
    query.Execute();
    // Built only after Execute, because the cursor's constructor fetches the first row.
    TStatementCursor rows(query);
    AList.LoadFromDB(rows);
    query.Close();
}

// The value lives in the USER_TRANSACTION context and ends with the transaction, so it has to be
// set again after every commit and before the first read of a guarded table.
void TDMANB::SetPINHash(const QString &APIN)
{
    FSetPINHash->SetParam(QStringLiteral("P_PINHASH"), SHA256Hex(APIN));
    FSetPINHash->Execute();
    FSetPINHash->SetParam(QStringLiteral("P_PINHASH"), QVariant());
}

// ------------------------------------------------------------ welders

bool TDMANB::FindServerWelder(const QVariant &AID, const QVariant &ADatumNar, const QVariant &ADatumNar1)
{
    // On true the query stays open on the row found, and the caller must read and close it; on
    // false it is closed here. A Null never equals anything in SQL, so a Null ID leaves only the
    // birth data to match by, and a Null birth date leaves only the ID.
    NullParams(*FQueryANBOsobni);
    FQueryANBOsobni->SetParam(QStringLiteral("P_IDSVARECE"), AID);
    FQueryANBOsobni->SetParam(QStringLiteral("P_DATUMNAR"), ADatumNar);
    FQueryANBOsobni->SetParam(QStringLiteral("P_DATUMNAR1"), ADatumNar1);
    FQueryANBOsobni->Execute();
    if (FQueryANBOsobni->Fetch())
        return true;
    FQueryANBOsobni->Close();
    return false;
}

// Expects the open row that FindServerWelder left. The values are copied before the query is
// closed, since they go with the row. The welder is stored before his exams, whose rows carry his
// ID. The result is the server's ID, also kept in FLastNewIDSvarece.
qint64 TDMANB::ImportFoundWelder()
{
    const qint64 id = FQueryANBOsobni->Value(QStringLiteral("IDSVARECE")).toLongLong();
    FLastNewIDSvarece = id;
    NullParams(*FSpImportOsobni);
    AssignRowToParams(*FQueryANBOsobni, *FSpImportOsobni);
    FQueryANBOsobni->Close();
    FSpImportOsobni->Execute();
    ImportSelectedExams(id);
    return id;
}

// Sends each server row of one welder through the local procedure and answers how many were sent.
// It starts no transaction and commits nothing; that is left to the caller.
int TDMANB::ImportExams(db::Statement &AServer, db::Statement &ALocal, qint64 AIDSvarece)
{
    int count = 0;
    AServer.SetParam(QStringLiteral("IDSVARECE"), AIDSvarece);
    AServer.Execute();
    try {
        while (AServer.Fetch()) {
            NullParams(ALocal);
            AssignRowToParams(AServer, ALocal);
            ALocal.Execute();
            ++count;
        }
    } catch (...) {
        // The server query is reused for the next welder, so it must not stay open after a failed
        // row.
        AServer.Close();
        throw;
    }
    AServer.Close();
    return count;
}

// Each flag, set through SelectImportOptions, switches one pair of server query and local
// procedure. The pairs belong together, as the query's column names must fit the procedure's
// parameters.
void TDMANB::ImportSelectedExams(qint64 AIDSvarece)
{
    if (FMoveD705Zakladni)
        ImportExams(*FQueryANBD705Zakladni, *FSpImportD705Zakladni, AIDSvarece);
    if (FMoveD705Zaskoleni)
        ImportExams(*FQueryANBD705Zaskoleni, *FSpImportD705Zaskoleni, AIDSvarece);
    if (FMoveD710)
        ImportExams(*FQueryANBD710, *FSpImportD710, AIDSvarece);
    if (FMoveDEN)
        ImportExams(*FQueryANBDEN, *FSpImportDEN, AIDSvarece);
    if (FMoveDTNZ)
        ImportExams(*FQueryANBDTNZ, *FSpImportDTNZ, AIDSvarece);
}

// Answers the server's ID when the welder was imported. When he is not on the server, a negative
// ID comes back unchanged and any other gives 0: an unknown 120 gives 0, an unknown -7 gives -7.
// Callers therefore test for a result above zero.
qint64 TDMANB::ImportWelderByID(qint64 AWelderID)
{
    if (!ISANBDatabaseConnected())
        throw EDMANBError(QStringLiteral("Připojení k databázi ANB není aktivní"));
    db::TransactionGuard guard(*FTrANB);
    QVariant datumNar, datumNar1;
    // An ID that is not positive needs the birth data of the local row as a second key. A positive
    // one is searched for by ID alone, and the local table is not read.
    if (AWelderID <= 0) {
        FQueryOsobni->SetParam(QStringLiteral("P_IDSVARECE"), AWelderID);
        FQueryOsobni->Execute();
        const bool found = FQueryOsobni->Fetch();
        if (found) {
            datumNar = FQueryOsobni->Value(0);
            datumNar1 = FQueryOsobni->Value(1);
        }
        // Closed before the exception below, so that the prepared query can be executed again.
        FQueryOsobni->Close();
        if (!found)
            throw EDMANBError(QStringLiteral("ID svářeče %1 v databázi neexistuje").arg(AWelderID));
    }
    qint64 result = AWelderID < 0 ? AWelderID : 0;
    if (FindServerWelder(AWelderID, datumNar, datumNar1))
        result = ImportFoundWelder();
    guard.Commit();
    ProcessMessages();
    return result;
}

// Derives the birth data from ARC and searches by them alone. Answers the server's ID, or -1 when
// nobody matches.
qint64 TDMANB::ImportWelderByRC(const TMERCRec &ARC)
{
    if (!ISANBDatabaseConnected())
        throw EDMANBError(QStringLiteral("Připojení k databázi ANB není aktivní"));
    const TMEDatumNarRec datumNar = TMEDatumNarRec::FromRC(ARC);
    db::TransactionGuard guard(*FTrANB);
    qint64 result = -1;
    if (FindServerWelder(QVariant(), datumNar.DatumNar, QString::fromLatin1(datumNar.DatumNar1))) {
        result = FQueryANBOsobni->Value(QStringLiteral("IDSVARECE")).toLongLong();
        // ImportWelderByID executes this same prepared query again, so the row must be released
        // first. It also takes its own guard on the transaction already held here, so the two are
        // nested.
        FQueryANBOsobni->Close();
        ImportWelderByID(result);
    }
    guard.Commit();
    return result;
}

// Imports the list one welder at a time, each in the transaction of ImportWelderByID, so a failure
// leaves those before it stored. The outcome and a log text go into each item. Answers the number
// imported; iErrors counts both the failures and the welders not found. The caller's list is
// sorted and loses its duplicates.
int TDMANB::GetWelderIDsFromANB(TMEWeldersPersonData &AIDsList, int &iErrors)
{
    AIDsList.SortByIDSvareceAndRemoveDupl();
    iErrors = 0;
    int count = 0;
    TRunProgress runProgress(*this, true);
    const int total = AIDsList.Count();
    for (int i = 0; i < total; ++i) {
        // Stands outside the try below, so a cancel ends the whole run and is not booked as an
        // error of one welder. With four welders the second shows 25 per cent, and an empty list
        // never gets to the division.
        CheckCancel(DoProgress(pkProgress, i * 100 / total, ProgressWelderFmt.arg(i + 1).arg(total)));
        TMEWelderPersonData *item = AIDsList.GetItem(i);
        const qint64 oldID = item->IDSvareceOld().toLongLong();
        try {
            const qint64 newID = ImportWelderByID(oldID);
            item->SetIDSvarece(newID);
            // Zero and an unchanged negative ID both mean that the server does not know him.
            if (newID > 0) {
                item->ImportOK = true;
                item->ImportLog().append(QStringLiteral("Svářeč ID %1 úspěšně importován, nové ID %2").arg(oldID).arg(newID));
                ++count;
            } else {
                item->ImportOK = false;
                item->ImportLog().append(QStringLiteral("ID svářeče %1 nebylo na ANB nalezeno").arg(oldID));
                ++iErrors;
            }
        } catch (const std::exception &E) {
            item->ImportOK = false;
            ++iErrors;
            item->ImportLog().append(
                QStringLiteral("Chyba při importu svářeče ID %1:\r\n%2").arg(oldID).arg(TMEventLog::ExceptionMessage(E)));
        }
    }
    return count;
}

bool TDMANB::GetOneWelderFromANB(qint64 AWelderID)
{
    TMEWeldersPersonData list;
    list.Add(TMEWelderIDRec(AWelderID));
    int errors = 0;
    // The error count is dropped: a failure and a welder not found both give false, and the reason
    // stays in the local list.
    return GetWelderIDsFromANB(list, errors) == 1;
}

// Searches by ID alone or by birth data alone, never by both. It takes no guard, so the caller
// must hold the transaction and commit it. Answers 0 when the server has no match.
qint64 TDMANB::ImportWelderOfLocalRow(qint64 AIDSvarece, const QVariant &ADatumNar, const QVariant &ADatumNar1)
{
    const bool found = AIDSvarece > 0 ? FindServerWelder(AIDSvarece, QVariant(), QVariant())
                                      : FindServerWelder(QVariant(), ADatumNar, ADatumNar1);
    const qint64 result = found ? ImportFoundWelder() : 0;
    ProcessMessages();
    return result;
}

// ASQL must give IDSVARECE, DATUMNAR and DATUMNAR1, and both queries take the same AParams. The
// count serves only the progress display. The result includes AStartCount, so several calls can go
// on counting; ANotFound starts from zero in each call.
int TDMANB::ImportWeldersOfSQL(const QString &ASQL, const QString &ACountSQL, const QVariantMap &AParams,
                               bool AShowProgress, int AStartCount, int &ANotFound, int ACommitInterval)
{
    if (!ISANBDatabaseConnected())
        throw EDMANBError(QStringLiteral("Připojení k databázi ANB není aktivní"));
    db::Attachment &local = FDM1.Database();
    const qint64 total = db::Statement::QueryValue(local, nullptr, ACountSQL, AParams).toLongLong();
    TRunProgress runProgress(*this, AShowProgress);
    TMWaitCursor cursor(Qt::BusyCursor);

    // The keys first: an import that changes a welder's ID must not bring
    // him round a second time in the same run.
    struct TKey
    {
        qint64 ID;
        QVariant DatumNar, DatumNar1;
    };
    std::vector<TKey> keys;
    {
        db::Statement query(local, nullptr, ASQL);
        query.SetParams(AParams);
        query.Execute();
        const int id = query.ColumnIndex(QStringLiteral("IDSVARECE"));
        const int datumNar = query.ColumnIndex(QStringLiteral("DATUMNAR"));
        const int datumNar1 = query.ColumnIndex(QStringLiteral("DATUMNAR1"));
        while (query.Fetch())
            keys.push_back({query.Value(id).toLongLong(), query.Value(datumNar), query.Value(datumNar1)});
        query.Close();
    }
    if (AShowProgress)
        DoProgress(pkShowProgressBar, true, QString());
    // The progress moves about ninety times per run, but at least every 20 welders: 50 welders
    // give a step of 1, 900 give 10, and 5000 give 55, cut to 20.
    const qint64 step = std::clamp<qint64>(total / 90, 1, 20);
    int updated = AStartCount;
    ANotFound = 0;
    // Holds the transaction of the current batch. It is opened for the next key when needed and
    // emptied after each commit, so no transaction is left open between batches.
    std::optional<db::TransactionGuard> batch;
    try {
        for (const TKey &key : keys) {
            if (!batch)
                batch.emplace(*FTrANB);
            // A welder not found skips the commit and progress below; the open batch simply goes
            // on with the next key.
            if (ImportWelderOfLocalRow(key.ID, key.DatumNar, key.DatumNar1) == 0) {
                ++ANotFound;
                continue;
            }
            ++updated;
            // Zero or less commits after every welder. With an interval of 50 and a start count of
            // 0, the commits fall after the 50th, the 100th and so on.
            if (ACommitInterval <= 0 || updated % ACommitInterval == 0) {
                batch->Commit();
                batch.reset();
            }
            if (AShowProgress && total > 0 && updated % step == 0) {
                const bool goOn = DoProgress(pkMsgProgress, updated * 100 / total, ProgressWelderFmt.arg(updated).arg(total));
                // The batch may already be empty if the interval was reached in this same pass.
                if (!goOn && batch) {
                    // What is done so far stays.
                    batch->Commit();
                    batch.reset();
                }
                CheckCancel(goOn);
            }
        }
        // The last batch rarely ends exactly on the interval; without this commit its welders
        // would not be stored.
        if (batch)
            batch->Commit();
    } catch (...) {
        // Hides the bar on the way out of an error or a cancel. Batches already committed stay;
        // the one under way is not committed.
        if (AShowProgress)
            DoProgress(pkShowProgressBar, false, QString());
        throw;
    }
    if (AShowProgress)
        DoProgress(pkShowProgressBar, false, QString());
    return updated;
}

// ------------------------------------------------------------ protocols

qint64 TDMANB::ImportSafetyProtocols(const TCustomer &ACustomer, QString &APIN, qint64 AFromProtocol,
                                     qint64 &AWelderCount, qint64 &AExamCount)
{
    // Works in two stages: the welders named in the newer protocols first, then the protocols and
    // their exams in one transaction. Both counts are cleared here, so the early returns leave
    // them defined. Answers the number from the protocol move, or 0 when the server has nothing
    // above AFromProtocol.
    AWelderCount = 0;
    AExamCount = 0;
    AskOrCheckPIN(ACustomer, APIN);

    const QVariantMap params = CustomerParams(ACustomer);
    QVariantMap fromParams = params;
    // Two sets are kept because the query for the highest number has no :P_OD marker, while the
    // others need it.
    fromParams.insert(QStringLiteral("P_OD"), AFromProtocol);
    // The digest first, then the highest protocol number on the server
    // (the first read of a guarded table), in the running transaction.
    const auto serverMax = [&] {
        // The digest is part of the lambda because the two calls below run in different
        // transactions, and each must set it anew. If there is no protocol, max is Null and the
        // result 0.
        SetPINHash(APIN);
        return db::Statement::QueryValue(FDbANB, FTrANB.get(),
                                         QStringLiteral("select max(PROTOKOL) from TARU_PROTOKOLY_PERIODY where TYPODBER = "
                                                        ":P_TYPODBER and ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO"),
                                         params)
            .toLongLong();
    };
    const QString customer = CustomerCondition(QStringLiteral("P."));

    // The welders of those protocols, each imported and committed on his
    // own before any protocol moves.
    TMEWeldersPersonData welders;
    {
        db::TransactionGuard guard(*FTrANB);
        if (serverMax() <= AFromProtocol) {
            guard.Commit();
            return 0;
        }
        // A protocol row without a welder's ID is matched through the birth data; distinct keeps a
        // welder with several exams from being listed repeatedly.
        LoadServerWelders(welders,
                          QStringLiteral("select distinct O.IDSVARECE, O.DATUMNAR, O.DATUMNAR1 "
                                           "from TARU_PROTOKOLY_PERIODY P "
                                           "join TARU_PERIODY E on E.IDPROTOKOLU = P.ID "
                                           "join OSOBNI O on O.IDSVARECE = E.IDSVARECE or (E.IDSVARECE is null "
                                           "and O.DATUMNAR = E.DATUMNAR and O.DATUMNAR1 = E.DATUMNAR1) "
                                           "where P.TYPODBER = :P_TYPODBER and P.ZO = :P_ZO and P.DIVIZE = :P_DIVIZE "
                                           "and P.EVCISLO = :P_EVCISLO and P.PROTOKOL > :P_OD"),
                          fromParams);
        guard.Commit();
    }
    int errors = 0;
    // Called after the guard above has ended, since every welder is committed separately. A welder
    // that fails here does not stop the protocols.
    AWelderCount = GetWelderIDsFromANB(welders, errors);

    // Renumbering, protocols and exams: all or nothing.
    db::TransactionGuard guard(*FTrANB);
    // Read again, because the server may have received protocols while the welders were being
    // imported.
    const qint64 maxANB = serverMax();
    if (maxANB <= AFromProtocol) {
        guard.Commit();
        return 0;
    }
    db::Attachment &local = FDM1.Database();
    // The lowest local number that lies in the range about to arrive; Null means that no number
    // clashes and nothing is renumbered.
    const QVariant first = db::Statement::QueryValue(
        local, FTrANB.get(),
        QStringLiteral("select min(PROTOKOL) from APROTOKOLYPERIODY where ZO = :P_ZO and DIVIZE = :P_DIVIZE "
                       "and EVCISLO = :P_EVCISLO and PROTOKOL > :P_OD and PROTOKOL <= :P_MAX"),
        {{QStringLiteral("P_ZO"), ACustomer.ZO},
         {QStringLiteral("P_DIVIZE"), ACustomer.Divize},
         {QStringLiteral("P_EVCISLO"), ACustomer.EvCislo},
         {QStringLiteral("P_OD"), AFromProtocol},
         {QStringLiteral("P_MAX"), maxANB}});
    // All local protocols above AFromProtocol move by the same distance, so that the lowest lands
    // just behind the server's highest. With AFromProtocol 5, a server maximum of 12 and local
    // numbers 8 and 9, the shift is 12 - 8 + 1 = 5 and they become 13 and 14.
    if (!first.isNull()) {
        // Highest first, so that no number is taken twice on the way; a
        // closed protocol is opened to take its new number.
        db::Statement::ExecuteSql(
            local, FTrANB.get(),
            QStringLiteral("execute block (Z smallint = :P_ZO, D smallint = :P_DIVIZE, E integer = :P_EVCISLO, "
                           "OD bigint = :P_OD, POSUN bigint = :P_POSUN) as "
                           "declare variable U smallint; "
                           "declare C_PROTOKOL cursor for (select UZAVRENO from APROTOKOLYPERIODY "
                           "where ZO = :Z and DIVIZE = :D and EVCISLO = :E and PROTOKOL > :OD "
                           "order by PROTOKOL desc for update); "
                           "begin "
                           "open C_PROTOKOL; "
                           "while (1 = 1) do begin "
                           "fetch C_PROTOKOL into :U; "
                           "if (row_count = 0) then leave; "
                           "if (U = 1) then update APROTOKOLYPERIODY set UZAVRENO = 0 where current of C_PROTOKOL; "
                           "update APROTOKOLYPERIODY set PROTOKOL = PROTOKOL + :POSUN where current of C_PROTOKOL; "
                           "end "
                           "close C_PROTOKOL; "
                           "end"),
            {{QStringLiteral("P_ZO"), ACustomer.ZO},
             {QStringLiteral("P_DIVIZE"), ACustomer.Divize},
             {QStringLiteral("P_EVCISLO"), ACustomer.EvCislo},
             {QStringLiteral("P_OD"), AFromProtocol},
             {QStringLiteral("P_POSUN"), maxANB - first.toLongLong() + 1}});
    }

    TRunProgress runProgress(*this, true);
    bool cancelled = false;
    // Source and destination share the guarded transaction, so both moves and the renumbering are
    // committed together or not at all.
    TFIBMoveData mover(QStringLiteral("FIBmdANBToTARU"));
    mover.SetSourceDatabase(&FDbANB);
    mover.SetSourceTransaction(FTrANB.get());
    mover.SetDestDatabase(&local);
    mover.SetDestTransaction(FTrANB.get());
    mover.SetOptions({});
    // A row that fails is shown to the user and skipped; it does not end the move or undo the
    // other rows.
    mover.OnError = [](TFIBMoveData &, db::Statement &, db::Statement &, const Exception &E, TBatchAction &AAction) {
        ShowWarning(E.Message());
        AAction = baSkip;
    };
    // Reports each row and turns a cancel into a stop of the mover. The flag is needed because the
    // mover then returns normally, and only CheckCancel after it raises. Without a known row count
    // there is no percentage to show, and nothing is reported.
    mover.AfterMoveRecord = [this, &cancelled](TFIBMoveData &ASender, db::Statement &, db::Statement &, qint64 iRecNo,
                                              qint64 iRecordCount, TBatchAction &AAction) {
        if (iRecordCount <= 0)
            return;
        QString text = ASender.Description();
        // Each replacement uses up the first "%d", so the second one finds the next: row 3 of 10
        // gives "3 z 10". A description must therefore contain the marker twice.
        text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(iRecNo));
        text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(iRecordCount));
        if (!DoProgress(pkProgress, iRecNo * 100 / iRecordCount, text)) {
            cancelled = true;
            AAction = baStop;
        }
    };

    mover.SetSourceParams(fromParams);
    mover.SetDescription(QStringLiteral("Převádím protokoly, %d z %d hotovo"));
    // Protocols go before their exams. They arrive closed (UZAVRENO 1) and carry the server's ID
    // in ANBID.
    const qint64 protocols = mover.MoveSQLToTable(
        QStringLiteral("select P.ID as ANBID, P.ZO, P.DIVIZE, P.EVCISLO, P.PROTOKOL, P.DATUMZKOUSKY, "
                       "cast(null as varchar(60)) as MISTOZKOUSKY, 1 as UZAVRENO, P.POZNAMKA, "
                       "cast('AUTO_IMPORT' as varchar(63)) as ZAPSAL, P.ZAPSALDNE "
                       "from TARU_PROTOKOLY_PERIODY P where %1 and P.PROTOKOL > :P_OD")
            .arg(customer),
        QStringLiteral("APROTOKOLYPERIODY"));
    // A cancel leaves here, before the commit, so the renumbering is not kept either.
    CheckCancel(!cancelled);

    mover.SetDescription(QStringLiteral("Převádím zkoušky protokolů, %d z %d hotovo"));
    // An exam without a welder's ID takes the lowest ID among server welders with the same birth
    // data and surname. The outer select leaves out the exams for which none is found.
    AExamCount = mover.MoveSQLToTable(
        QStringLiteral("select * from (select P.ZO, P.DIVIZE, P.EVCISLO, P.PROTOKOL, E.ZAMESTNAVATEL, E.BEZP610, E.BEZP630, "
                       "E.BEZP650, E.BEZPPLASTY, E.BEZPOSTATNI, E.OSVEDCENI, 1 as PROSPEL, E.ID as ANBID, "
                       "cast('AUTO_IMPORT' as varchar(63)) as ZAPSAL, CURRENT_TIMESTAMP as ZAPSALDNE, "
                       "coalesce(E.IDSVARECE, (select first 1 O.IDSVARECE from OSOBNI O where O.DATUMNAR = E.DATUMNAR "
                       "and O.DATUMNAR1 = E.DATUMNAR1 and O.PRIJMENI = E.PRIJMENI order by O.IDSVARECE)) as IDSVARECE "
                       "from TARU_PERIODY E join TARU_PROTOKOLY_PERIODY P on P.ID = E.IDPROTOKOLU "
                       "where %1 and P.PROTOKOL > :P_OD) X where X.IDSVARECE is not null")
            .arg(customer),
        QStringLiteral("APERIODY"));
    CheckCancel(!cancelled);
    guard.Commit();
    return protocols;
}

// Collects the welders tied to the technologist by a matching D705 exam, by the technologist
// recorded on the welder himself, or by a row of PERIODY. In the first two a Null division fits
// any: for division 3 both 3 and Null match. Answers the number imported; failures and welders not
// found are not reported to the caller.
qint64 TDMANB::ImportTechnologistWelders(const TCustomer &ACustomer, QString &APIN)
{
    AskOrCheckPIN(ACustomer, APIN);
    TMWaitCursor cursor;
    DoProgress(pkProgress, 0, QStringLiteral("Sestavuji seznam svářečů na serveru"));
    TMEWeldersPersonData welders;
    {
        db::TransactionGuard guard(*FTrANB);
        LoadServerWelders(
            welders,
            QStringLiteral("select O.IDSVARECE, O.DATUMNAR, O.DATUMNAR1 from OSOBNI O where "
                           "exists(select 1 from D705 D where D.IDSVARECE = O.IDSVARECE and D.ZKOUSKA starting with 'ZP' "
                           "and D.TYPODBER = 'T' and D.ZO = :P_ZO and coalesce(D.DIVIZE, :P_DIVIZE) = :P_DIVIZE "
                           "and D.EVCISLO = :P_EVCISLO) "
                           "or (O.BEZPZO = :P_ZO and coalesce(O.BEZPDIVIZE, :P_DIVIZE) = :P_DIVIZE and O.BEZPTECHNOLOG = :P_EVCISLO) "
                           "or exists(select 1 from PERIODY R where R.IDSVARECE = O.IDSVARECE and R.ZO = :P_ZO "
                           "and R.DIVIZE = :P_DIVIZE and R.EVCISLO = :P_EVCISLO)"),
            {{QStringLiteral("P_ZO"), ACustomer.ZO},
             {QStringLiteral("P_DIVIZE"), ACustomer.Divize},
             {QStringLiteral("P_EVCISLO"), ACustomer.EvCislo}});
        // Committed before the import, where each welder runs in a transaction of his own.
        guard.Commit();
    }
    int errors = 0;
    return GetWelderIDsFromANB(welders, errors);
}

// ------------------------------------------------------------ options

bool TDMANB::SelectImportOptions(bool AWithDate)
{
    // The dialog edits copies, so a cancel leaves the current selection as it was.
    bool zakladni = FMoveD705Zakladni, zaskoleni = FMoveD705Zaskoleni, d710 = FMoveD710, den = FMoveDEN, dtnz = FMoveDTNZ;
    QVariant dateFrom;
    const bool ok = AWithDate ? ShowSelectOnlineExamsImport(zakladni, zaskoleni, d710, den, dtnz, dateFrom)
                              : SelectOnlineExamsImport(zakladni, zaskoleni, d710, den, dtnz);
    if (!ok)
        return false;
    FMoveD705Zakladni = zakladni;
    FMoveD705Zaskoleni = zaskoleni;
    FMoveD710 = d710;
    FMoveDEN = den;
    FMoveDTNZ = dtnz;
    // Without AWithDate the variable is still empty, so confirming that dialog also clears a date
    // chosen earlier.
    FDateFrom = dateFrom;
    return true;
}
