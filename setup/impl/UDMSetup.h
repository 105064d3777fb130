#pragma once
// The setup library's data module: the connection to the database being
// installed or updated, the client-files store on it, the installer's
// windows, and the operations behind the exports that choose the server,
// connect, disconnect, write the setup hash and restore a backup.
//
// The library stays linked with the system's database client: the client
// library the installer names must exist, but the process's current folder
// is never changed. Unloading the client means fb_shutdown (only when this
// library connected); after it no attachment is possible in the process
// and a later connect says so. Remembered passwords are kept in memory
// only, wiped when the module ends, and never written into an error text
// or the memo.

#include "core/base/Exception.h"
#include "core/base/UMDBVersionUtils.h"
#include "platform/db/Attachment.h"
#include "platform/db/Service.h"
#include "platform/db/Transaction.h"
#include "setup/SetupHost.h"
#include "setup/filestore/UMEIBDACFileUpdate.h"

#include <QMap>
#include <QString>

#include <memory>

namespace setup {

// An error that ends an export with its own result code (-2 refused
// login, -3 other users attached).
class ESetupResultError : public Exception
{
public:
    ESetupResultError(int ACode, const QString &AMessage) : Exception(AMessage), FCode(ACode) {}
    QString ClassName() const override { return QStringLiteral("ESetupResultError"); }
    int ResultCode() const { return FCode; }

private:
    int FCode;
};

// What a successful connect reports back.
struct TSetupConnectInfo
{
    int ServerMajor = 0;
    int ServerMinor = 0;
    int OdsMajor = 0;
    int OdsMinor = 0;
    int DBMajor = 0;
    int DBMinor = 0;
};

class TDM1
{
public:
    TDM1();
    virtual ~TDM1();
    TDM1(const TDM1 &) = delete;
    TDM1 &operator=(const TDM1 &) = delete;

    db::Attachment &IBCConVezedoru() { return FConnection; }
    db::Transaction &IBCTrVezedoru() { return FTransaction; }
    TMEIBDACFileUpdate &MEDBFileUpdate1() { return FFileUpdate; }

    // The installer's controls (0 = none).
    SetupWindowId Memo() const { return FMemo; }
    void SetMemo(SetupWindowId AValue) { FMemo = AValue; }
    SetupWindowId Label() const { return FLabel; }
    void SetLabel(SetupWindowId AValue) { FLabel = AValue; }
    SetupWindowId Progress() const { return FProgress; }
    void SetProgress(SetupWindowId AValue) { FProgress = AValue; }
    const QString &LastSQLErr() const { return FLastSQLErr; }
    void SetLastSQLErr(const QString &AValue) { FLastSQLErr = AValue; }
    int DDLCount() const { return FDDLCount; }
    void SetDDLCount(int AValue) { FDDLCount = AValue; }

    // The client library the installer named (kept for reference: the
    // library is linked).
    const QString &ClientLibrary() const { return FClientLibrary; }
    void SetClientLibrary(const QString &ALibrary) { FClientLibrary = ALibrary; }

    // The version in POPISDB (build 0); RELEASEVERSION is read only when the
    // column exists, else the release is 0.
    TMDBVersion LoadDBVersion();
    // The password that last connected as AUserName; empty when none did.
    QString UserPassword(const QString &AUserName) const { return FUserList.value(AUserName); }
    void SetUserPassword(const QString &AUserName, const QString &APassword) { FUserList[AUserName] = APassword; }
    // Whether USERS holds at least one row.
    bool HasEmbeddedUsers();
    // The user must be in USERS with the password's SHA-512; raises the
    // login error otherwise (the connect checks only when USERS has rows).
    void CheckEmbeddedUser(const QString &AUserName, const QString &APassword);

    // Raises ESetupResultError -3 naming the users when an attachment other
    // than this module's is open on its database.
    void CheckNoOtherUsers();

    // Label := AText; a negative position hides the bar, any other shows it
    // at that position.
    void ShowProgressMsg(const QString &AText, int APosition);

    // Behind the exports.
    void SetServer(bool AIsEmbedded, int AProtocol, const QString &AServerName);
    // 1 on success (also when already connected); a refused login raises
    // ESetupResultError -2 and other users (with ACheckOtherUsers) -3; any
    // failure leaves the connection closed.
    int Connect(const QString &AClientLibrary, const QString &AUserName, const QString &APassword, bool ACheckOtherUsers,
                TSetupConnectInfo &AInfo);
    int Disconnect(bool AUnloadClientLibrary);
    // Writes the lower-case hex SHA-1 of the file into CLIENTSETUPHASH.
    void SetSetupHash(const QString &ASetupFile);
    // Restores ABackupFile into ADatabaseFile through the service manager
    // of this machine as ROVARODUD (an empty password takes the one that
    // user connected with), each line of its output a memo line.
    void RestoreDatabase(const QString &AClientLibrary, const QString &ABackupFile, const QString &ADatabaseFile,
                         const QString &APassword, bool AReplace, SetupWindowId AMemo, SetupWindowId ALabel);
    // The service login of a restore with APassword given.
    db::ServiceParams RestoreServiceParams(const QString &APassword) const;

    // Whether this process's database client has been shut down.
    static bool ClientShutDown();

protected:
    // The database the settings name, and whether it is the local version.
    // A local database's file is the setting DBFilename under "database"
    // of the machine hive when it is set (the installer's settings for its
    // run), else the programs' own.
    virtual QString DatabaseName() const;
    virtual bool DBIsEmbedded() const;

private:
    void Connected(const QString &AUserName, const QString &APassword, bool ACheckOtherUsers, TSetupConnectInfo &AInfo);
    void CloseQuietly();

    db::Attachment FConnection;
    db::Transaction FTransaction;
    TMEIBDACFileUpdate FFileUpdate;
    SetupWindowId FMemo = 0;
    SetupWindowId FLabel = 0;
    SetupWindowId FProgress = 0;
    QString FLastSQLErr;
    int FDDLCount = 0;
    QString FClientLibrary;
    QMap<QString, QString> FUserList;
    bool FHasConnected = false; // this module attached at least once
};

} // namespace setup
