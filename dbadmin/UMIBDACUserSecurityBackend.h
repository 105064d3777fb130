#pragma once
// The user-security window's operations on a real database: a private
// connection with the caller's login (later possibly the owner's or
// SYSDBA's), the login of the security service, and the account and role
// helpers of the connection.

#include "dbadmin/UMIBDACDatabaseClassHelpers.h"
#include "dbadmin/UMIBDACUserSecurityPresenter.h"
#include "platform/db/Attachment.h"
#include "platform/db/Service.h"
#include "platform/db/Transaction.h"

#include <memory>
#include <optional>

class TMIBDACUserSecurityBackend : public IMDBUserSecurityBackend
{
public:
    // Opens the private connection with ADatabase's parameters. With
    // AEmbeddedOptions the users live in the database's own users table.
    TMIBDACUserSecurityBackend(db::Attachment &ADatabase, const TMDBEmbeddedServerSecurityOptions *AEmbeddedOptions);
    ~TMIBDACUserSecurityBackend() override;

    db::Attachment &Connection() { return FConSecurity; }
    const db::ServiceParams &ServiceParams() const { return FServiceParams; }

    TMDBVersion ServerVersion() override;
    bool IsConnected() override;
    bool IsAdmin() override;
    bool IsServerAdmin() override;
    QString CurrentUser() override;
    QString ServiceUserName() override;
    QString DatabaseOwner() override;
    QList<TMDBServerUser> ListUsers(TMSecOpType AMode) override;
    void AddUser(TMSecOpType AMode, const TMDBServerUser &AUser, const QString &APassword) override;
    void ModifyUser(TMSecOpType AMode, const TMDBServerUser &AUser, const QString &APassword) override;
    void DeleteUser(TMSecOpType AMode, const TMDBServerUser &AUser) override;
    void UpdateChangedPassword(const QString &AUserName, const QString &APassword) override;
    QStringList RoleNames() override;
    QList<TMDBRoleGrant> UserRoleGrants(const QString &AUserName) override;
    bool UserHasRole(const QString &AUserName, const QString &ARoleName) override;
    void GrantRole(const QString &ARoleName, const QString &AUserName) override;
    void WithdrawRole(const QString &ARoleName, const QString &AUserName) override;
    void WithdrawAllFromUser(const QString &AUserName) override;
    void CommitRoles() override;
    void RollbackRoles() override;
    void LoginDBAdmin(const QString &AOwner, const QString &APassword) override;
    void LoginServerAdmin(const QString &APassword) override;

    // Checks the password of a user: against the own users table for the
    // embedded engine, otherwise by the server's security service. A wrong
    // one raises.
    void VerifyAdminLogin(const QString &AUserName, const QString &APassword);

private:
    // Attaches the private connection again with another login.
    void Reconnect(const QString &AUserName, const QString &APassword);
    const TMDBEmbeddedServerSecurityOptions &EmbeddedOptions() const;
    QList<TMDBServerUser> LoadUsersFromTable();
    QList<TMDBServerUser> LoadUsersByService();
    QList<TMDBServerUser> LoadUsersBySQL();
    // The transaction of the role changes, started when needed.
    db::Transaction *RolesTransaction();

    db::Attachment &FDatabase; // the caller's, not owned
    db::Attachment FConSecurity;
    std::unique_ptr<TIBCUserAccounts> FHelper;
    std::unique_ptr<db::Transaction> FTrSecurity;
    db::ServiceParams FServiceParams;
    std::optional<TMDBEmbeddedServerSecurityOptions> FEmbeddedOptions;
    std::optional<TMDBVersion> FServerVersion;
};
