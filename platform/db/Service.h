#pragma once
// The Firebird services API: backup, restore, validation and repair,
// database properties (shutdown, online) and the server's users.
//
// The local version uses the embedded engine's service manager; the server
// version the one of the server named by `host[/port]`.

#include <ibase.h>

#include <QString>
#include <QList>

#include <functional>

namespace db {

struct ServiceUser
{
    QString UserName;
    QString FirstName;
    QString MiddleName;
    QString LastName;
    int UserId = 0;
    int GroupId = 0;
    bool Admin = false;
};

// A backup through the service manager.
struct BackupRequest
{
    QString Database;
    QString BackupFile;
    unsigned Options = 0; // isc_spb_bkp_* flags
    QString SkipData;     // a regular expression of tables whose data is left out
    bool Verbose = true;
};

// A restore through the service manager.
struct RestoreRequest
{
    QStringList BackupFiles; // the volumes of one backup, in order
    QString Database;
    unsigned Options = isc_spb_res_create; // isc_spb_res_* flags
    int PageSize = 0;                      // 0 keeps the backup's own
    QString FixFssCharset;                 // repairs UNICODE_FSS texts written in this set
    bool Verbose = true;
};

struct ServiceParams
{
    QString Host;        // empty: the embedded engine
    QString User = QStringLiteral("SYSDBA");
    QString Password;
    QString Role;
};

class Service
{
public:
    using LineCallback = std::function<void(const QString &)>;

    enum class ShutdownMode { Multi = isc_spb_prp_sm_multi, Single = isc_spb_prp_sm_single, Full = isc_spb_prp_sm_full };
    enum class ShutdownKind { Force, DenyTransactions, DenyAttachments };

    Service() = default;
    explicit Service(const ServiceParams &params) { Attach(params); }
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    void Attach(const ServiceParams &params);
    void Detach();
    bool IsAttached() const { return m_handle != 0; }
    const ServiceParams &Params() const { return m_params; }

    // Each verbose line of the engine goes to `onLine` (may be empty). An
    // exception thrown by `onLine` ends the reading; the action itself may
    // go on in the engine until the service is detached.
    void Backup(const BackupRequest &request, const LineCallback &onLine = {});
    void Restore(const RestoreRequest &request, const LineCallback &onLine = {});
    void Backup(const QString &database, const QString &backupFile, bool verbose, const LineCallback &onLine = {});
    // `replace` overwrites an existing database; pageSize 0 keeps the
    // backup's own.
    void Restore(const QString &backupFile, const QString &database, bool replace, int pageSize, bool verbose,
                 const LineCallback &onLine = {});
    // Validation and repair: options are isc_spb_rpr_* flags.
    void Repair(const QString &database, unsigned options, const LineCallback &onLine = {});
    void Sweep(const QString &database);
    void Shutdown(const QString &database, ShutdownMode mode, ShutdownKind kind, int timeoutSeconds);
    void BringOnline(const QString &database);

    QList<ServiceUser> Users();
    void AddUser(const ServiceUser &user, const QString &password);
    // An empty password leaves the password unchanged.
    void ModifyUser(const ServiceUser &user, const QString &password);
    void DeleteUser(const QString &userName);

    // The server's version text.
    QString ServerVersion();

    // A bounded wait until no action runs on the handle; raises EFbError
    // when the time (ms) runs out or the connection is lost.
    void WaitUntilIdle(int timeoutMs);

private:
    void Start(const QByteArray &request);
    // Raises the error of a status vector once the failed action is over.
    void ThrowAfterIdle(const ISC_STATUS *status);
    // Reads the service's output line by line until it ends.
    void ReadLines(const LineCallback &onLine);
    QByteArray Query(char item);

    isc_svc_handle m_handle = 0;
    ServiceParams m_params;
};

} // namespace db
