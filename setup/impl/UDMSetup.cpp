/*
 * Carries out the database part of an installation: connecting and checking the login, reporting
 * versions, recording the setup's hash and restoring a backup. SetServer comes before Connect,
 * which attaches and lets Connected do the checks; if these fail, the connection is closed again.
 * SetSetupHash needs the open connection, whereas RestoreDatabase works through a service of its
 * own. Once Disconnect has shut down the client library, a flag shared by the whole process makes
 * further attempts to connect or restore raise.
 */
#include "setup/impl/UDMSetup.h"

#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBHash.h"
#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "setup/impl/UInstallerWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <atomic>

namespace setup {

namespace {

constexpr ISC_STATUS LoginRefused = 335544472;
const QString LoginErrorText = QStringLiteral("Uživatelské jméno neexistuje, nebo bylo zadáno chybné heslo");
const QString RestoreUser = QStringLiteral("ROVARODUD");

std::atomic<bool> &ShutDownFlag()
{
    // One flag for the process, not one per object, because the client library is shut down for
    // the whole process. Nothing here sets it back.
    static std::atomic<bool> flag{false};
    return flag;
}

void Wipe(QString &AText)
{
    // Filled with zeros first, because clear alone would give up the buffer with its characters
    // still in it.
    AText.fill(QChar(0));
    AText.clear();
}

} // namespace

TDM1::TDM1() : FTransaction(FConnection)
{
    WendlorRegistry().SetDBDataIsReadOnly(false);
    FFileUpdate.SetName(QStringLiteral("MEDBFileUpdate1"));
    FFileUpdate.SetDatabase(&FConnection);
    FFileUpdate.SetCompressExt(QStringLiteral(".fxc"));
    FFileUpdate.SetCompressFiles(false);
    // These names go into the store's statements and must match the table exactly. Being plain
    // upper-case names, they need no quotes.
    FFileUpdate.SetTableName(QStringLiteral("KLIENT_SOUBORY"));
    FFileUpdate.SetFileNameFieldName(QStringLiteral("JMENO_SOUBORU"));
    FFileUpdate.SetHashFieldName(QStringLiteral("HASH"));
    FFileUpdate.SetFileFieldName(QStringLiteral("SOUBOR"));
    FFileUpdate.SetFlagsFieldName(QStringLiteral("PRIZNAK"));
    // Only announces the file and lets it through; the name, flags and platforms stay unchanged.
    // The handlers capture this, so they use the window ids valid at the time of the call.
    FFileUpdate.SetOnBeforeSaveFileToDB(
        [this](TMEDBFileUpdateBase *, QString &AFilename, bool &AContinue, TFileUpdateFlags &, TMOSPlatforms &) {
            AContinue = true;
            AppendMemoLine(FMemo, QStringLiteral("Klientský soubor \"%1\"").arg(AFilename));
            ShowProgressMsg(QStringLiteral("Načítám klienstké soubory"), -1);
        });
    FFileUpdate.SetOnProgress([this](TMEDBFileUpdateBase *, const QString &AMsg, int, int AProgress) {
        SetProgressBarPos(FProgress, AProgress);
        SetWindowTextPump(FLabel, AMsg);
        return true;
    });
}

TDM1::~TDM1()
{
    CloseQuietly();
    for (auto it = FUserList.begin(); it != FUserList.end(); ++it)
        Wipe(it.value());
    FUserList.clear();
    db::ConnectParams blank;
    blank.User.clear();
    // An exception leaving a destructor would end the program, so a failure is dropped. The blank
    // parameters replace the login data of the last connection, and only when the connection is
    // really closed.
    try {
        if (!FConnection.IsConnected())
            FConnection.SetParams(blank);
    } catch (...) {
    }
    // The settings are stored now, while the library is whole: a host that
    // is no Qt program would otherwise store them from its exit handlers,
    // after the settings machinery itself is gone.
    FreeWendlorRegistry();
}

bool TDM1::ClientShutDown()
{
    return ShutDownFlag().load();
}

QString TDM1::DatabaseName() const
{
    // An installer that makes a local database elsewhere than the
    // programs' own (for a server) names its file in the settings it gives
    // the library for its run.
    if (DBIsEmbedded()) {
        const QString file = MEOpenHive(TMEHive::Machine)
                                 ->value(QLatin1String(TWendlorRegistry::KeyRoot) + QStringLiteral("/database/DBFilename"))
                                 .toString();
        // A missing or empty value falls through to the name from the registry object.
        if (!file.isEmpty())
            return file;
    }
    return WendlorRegistry().DatabaseName();
}

bool TDM1::DBIsEmbedded() const
{
    return WendlorRegistry().DBIsEmbedded();
}

void TDM1::CloseQuietly()
{
    // Called from the destructor and while Connect handles another exception, so nothing may
    // escape from here.
    try {
        if (FConnection.IsConnected())
            FConnection.Detach(db::Attachment::OpenTransactions::RollBack);
    } catch (...) {
    }
}

TMDBVersion TDM1::LoadDBVersion()
{
    // Read in a transaction of its own, so that a running one stays as it is.
    TFIBDatabaseHelper helper(FConnection, TMDBBuild::IBDAC);
    // Selecting a column that does not exist would fail the whole query, so its presence is asked
    // first.
    const bool release = helper.FieldExists(QStringLiteral("POPISDB"), QStringLiteral("RELEASEVERSION"));
    const QVariantList values =
        helper
            .QueryValues(release ? QStringLiteral("select MAJORVERSION, MINORVERSION, RELEASEVERSION from POPISDB")
                                 : QStringLiteral("select MAJORVERSION, MINORVERSION from POPISDB"))
            .toList();
    // value() answers an invalid variant past the end of the list, which converts to 0. Without
    // RELEASEVERSION, 2 and 5 give version 2.5.0.0.
    return TMDBVersion::Create(values.value(0).toLongLong(), values.value(1).toLongLong(),
                               release ? values.value(2).toLongLong() : 0, 0);
}

bool TDM1::HasEmbeddedUsers()
{
    TFIBDatabaseHelper helper(FConnection, TMDBBuild::IBDAC);
    return helper.QueryValue(QStringLiteral("select count(*) from USERS"), 0).toLongLong() > 0;
}

// There is no result to test: a refused login comes out as an exception, which Connected turns
// into result -2.
void TDM1::CheckEmbeddedUser(const QString &AUserName, const QString &APassword)
{
    TMDBDCPsha512HashStr hasher;
    IBDACCheckUserPassword(FConnection, AUserName, APassword, mehtBytes, nullptr, hasher);
}

void TDM1::CheckNoOtherUsers()
{
    const QStringList users = FConnection.AttachedUserNames();
    // One name is accepted, since this connection is attached too. From two on the installation
    // stops, and the message lists all the names found.
    if (users.size() > 1) {
        QString names;
        for (const QString &user : users)
            names += user + QStringLiteral("\r\n");
        throw ESetupResultError(-3, QStringLiteral("Nelze pokračovat, k databázi jsou připojeni jiní uživatelé:%1%2")
                                        .arg(QStringLiteral("\r\n"), names));
    }
}

void TDM1::ShowProgressMsg(const QString &AText, int APosition)
{
    SetWindowTextPump(FLabel, AText);
    // A negative position stands for work of unknown length and hides the bar.
    if (APosition < 0)
        ShowWindowPump(FProgress, false);
    else
        SetProgressBarPos(FProgress, APosition);
    ProcessPendingMessages();
}

void TDM1::SetServer(bool AIsEmbedded, int AProtocol, const QString &AServerName)
{
    TFIBDatabaseHelper(FConnection, TMDBBuild::IBDAC).CheckNotConnected();
    // Checked ahead of the cast and of the first setting, so a wrong protocol leaves all three
    // settings unchanged.
    if (AProtocol < TWendlorRegistry::TCP || AProtocol > TWendlorRegistry::Local)
        throw Exception(QStringLiteral("Chybný protokol %1").arg(AProtocol));
    TWendlorRegistry &registry = WendlorRegistry();
    registry.SetDBIsEmbedded(AIsEmbedded);
    registry.SetDBProtocol(static_cast<TWendlorRegistry::TProtocol>(AProtocol));
    registry.SetDBServerName(AServerName);
}

int TDM1::Connect(const QString &AClientLibrary, const QString &AUserName, const QString &APassword,
                  bool ACheckOtherUsers, TSetupConnectInfo &AInfo)
{
    // Cleared before anything can fail, so that the caller does not read old numbers. They also
    // stay 0 when the connection is already open.
    AInfo.ServerMajor = 0;
    AInfo.ServerMinor = 0;
    const QString library = AClientLibrary.trimmed();
    SetClientLibrary(library);
    // An open connection is kept as it is, and the user name and password given now are not
    // checked.
    if (FConnection.IsConnected())
        return 1;
    WendlorRegistry().LoadProperties();
    // isFile also refuses a folder, and a path of blanks only has been trimmed to an empty one.
    if (library.isEmpty() || !QFileInfo(library).isFile())
        throw Exception(QStringLiteral("Knihovna %1 neexistuje").arg(library));
    if (ClientShutDown())
        throw Exception(QStringLiteral("Databázový klient byl v tomto procesu již ukončen, nové připojení k databázi "
                                       "není možné. Spusťte instalaci znovu."));
    db::ConnectParams params;
    params.Database = DatabaseName();
    params.User = AUserName;
    params.Password = APassword;
    params.Charset = QStringLiteral("UTF8");
    try {
        FConnection.Attach(params);
    } catch (const db::EFbError &e) {
        // Only a refused login becomes result -2; any other attach error goes on unchanged.
        if (e.HasCode(LoginRefused))
            throw ESetupResultError(-2, LoginErrorText);
        throw;
    }
    // Set as soon as the attach succeeds, even if the checks then fail, because Disconnect decides
    // by it whether the client library is to be shut down.
    FHasConnected = true;
    try {
        Connected(AUserName, APassword, ACheckOtherUsers, AInfo);
    } catch (...) {
        // Left open, the connection would make the next Connect return 1 at once, without any of
        // these checks.
        CloseQuietly();
        throw;
    }
    return 1;
}

void TDM1::Connected(const QString &AUserName, const QString &APassword, bool ACheckOtherUsers, TSetupConnectInfo &AInfo)
{
    if (ACheckOtherUsers)
        CheckNoOtherUsers();
    const TMDBVersion version = LoadDBVersion();
    // A database just restored from the empty backup has no user yet:
    // there is nobody to check against (the embedded engine checks no
    // password, the file's access rights guard it).
    if (DBIsEmbedded() && version > TMDBVersion::Create(0, 3, 0, 0) && HasEmbeddedUsers()) {
        try {
            CheckEmbeddedUser(AUserName, APassword);
        } catch (const Exception &e) {
            throw ESetupResultError(-2, e.Message());
        }
    }
    // Remembered only after the checks, so a refused password is not kept.
    SetUserPassword(AUserName, APassword);
    TFIBDatabaseHelper helper(FConnection, TMDBBuild::IBDAC);
    AInfo.ServerMajor = helper.ServerMajorVersion();
    AInfo.ServerMinor = helper.ServerMinorVersion();
    AInfo.OdsMajor = FConnection.OdsMajorVersion();
    AInfo.OdsMinor = FConnection.OdsMinorVersion();
    AInfo.DBMajor = version.Major();
    AInfo.DBMinor = version.Minor();
}

int TDM1::Disconnect(bool AUnloadClientLibrary)
{
    // The object's own transaction is ended before the connection it runs on.
    if (FTransaction.Active())
        FTransaction.Rollback();
    if (FConnection.IsConnected())
        FConnection.Detach(db::Attachment::OpenTransactions::RollBack);
    if (AUnloadClientLibrary && FHasConnected && !ClientShutDown()) {
        // Set before the shutdown call, so that no new connection is tried from then on. The
        // library is given at most 10000 milliseconds to finish.
        ShutDownFlag() = true;
        fb_shutdown(10000, 0); // its outcome is not reported, as with any unload
    }
    return 1;
}

void TDM1::SetSetupHash(const QString &ASetupFile)
{
    TFIBDatabaseHelper(FConnection, TMDBBuild::IBDAC).CheckConnected();
    QFile file(ASetupFile);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(ASetupFile, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Reads the file in pieces up to its end, so a large setup is not held in memory whole.
    if (!hash.addData(&file))
        throw Exception(QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(ASetupFile, file.errorString()));
    // Without a where clause the value goes into every row of POPISDB. The 20 bytes of SHA-1 are
    // stored as 40 hex digits.
    db::Statement::ExecuteSql(FConnection, nullptr, QStringLiteral("update POPISDB set CLIENTSETUPHASH = lower(:H)"),
                              {{QStringLiteral("H"), QString::fromLatin1(hash.result().toHex())}});
}

db::ServiceParams TDM1::RestoreServiceParams(const QString &APassword) const
{
    db::ServiceParams params;
    // The embedded engine is addressed by an empty host, a server through this machine's own name,
    // so the paths of a restore are local ones.
    params.Host = DBIsEmbedded() ? QString() : QStringLiteral("localhost");
    params.User = RestoreUser;
    // An empty password means the one remembered for the restore user.
    params.Password = APassword.isEmpty() ? UserPassword(RestoreUser) : APassword;
    return params;
}

void TDM1::RestoreDatabase(const QString &AClientLibrary, const QString &ABackupFile, const QString &ADatabaseFile,
                           const QString &APassword, bool AReplace, SetupWindowId AMemo, SetupWindowId ALabel)
{
    SetClientLibrary(AClientLibrary.trimmed());
    SetWindowTextPump(ALabel, QStringLiteral("Obnovuji databázi"));
    try {
        // Tested inside the try, so this message also gets the common heading added below.
        if (ClientShutDown())
            throw Exception(QStringLiteral("Databázový klient byl v tomto procesu již ukončen"));
        db::Service service(RestoreServiceParams(APassword));
        db::RestoreRequest request;
        request.BackupFiles = QStringList{ABackupFile};
        request.Database = ADatabaseFile;
        // Without the replace bit the engine refuses to restore over an existing database.
        request.Options = isc_spb_res_create | (AReplace ? isc_spb_res_replace : 0);
        request.PageSize = 8192;
        // Verbose output is what supplies the lines for the memo.
        request.Verbose = true;
        service.Restore(request, [AMemo](const QString &ALine) { AppendMemoLine(AMemo, ALine); });
        service.Detach();
    } catch (const Exception &e) {
        // The caller gets a plain Exception; only the text of the first one is carried over, not
        // its type or codes.
        throw Exception(QStringLiteral("Obnovení databáze selhalo: \r\n") + e.Message());
    }
}

} // namespace setup
