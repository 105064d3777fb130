#pragma once
// User accounts of a database connection, kept in one of three places:
// - the program's own users table (the embedded server): names from
//   TMDBEmbeddedServerSecurityOptions, the password stored as its hash
//   (the digest of TMDBHashStr, so that the login check and the installer
//   read what is written here);
// - the server's security service (services API);
// - SQL user statements (server 2.5 or later).
// After an account is created or changed, its membership of RDB$ADMIN
// follows the record's DBAdmin flag (server 2.5 or later).
//
// Passwords are arguments only; they never reach an error text: statement
// texts in errors pass through MDBRedactPasswords and the password itself
// is removed from the server's message.

#include "dbadmin/UMFBDBSchemaHelpers.h"

namespace db {
class Statement;
}

class TIBCUserAccounts : public TMDBSchemaHelper
{
public:
    explicit TIBCUserAccounts(db::Attachment &AConnection, const QString &AName = QStringLiteral("Database"));

    // --- the program's own users table -----------------------------------
    // A transaction must be given ("Je třeba přiřadit transakci"). One that
    // was not active is started and committed (or rolled back on a failure);
    // one that was active is committed retaining its context.
    bool EmbeddedUserExists(const TMDBServerUser &AUser, db::Transaction *ATransaction,
                            const TMDBEmbeddedServerSecurityOptions &AOptions);
    // "Uživatel "%s" už v databázi existuje" for an existing user.
    void AddEmbeddedUser(const TMDBServerUser &AUser, const QString &APassword,
                         TMDBEmbeddedServerSecurityOptions AOptions, db::Transaction *ATransaction);
    // Rewrites names and password; "Uživatel "%s" v databázi neexistuje"
    // unless exactly one row has the name.
    void ModifyEmbeddedUser(const TMDBServerUser &AUser, const QString &APassword,
                            TMDBEmbeddedServerSecurityOptions AOptions, db::Transaction *ATransaction);
    void DeleteEmbeddedUser(const TMDBServerUser &AUser, db::Transaction *ATransaction,
                            TMDBEmbeddedServerSecurityOptions AOptions);

    // --- the server's security service ------------------------------------
    // The service logs in as the connection unless both a service user name
    // and a service password are given. The record's SystemAdmin is the
    // account's administrator flag on the server.
    void AddServiceUser(const TMDBServerUser &AUser, const QString &APassword,
                        const QString &AServiceUserName = QString(), const QString &AServicePassword = QString());
    // An empty password leaves the password unchanged.
    void ModifyServiceUser(const TMDBServerUser &AUser, const QString &APassword,
                           const QString &AServiceUserName = QString(), const QString &AServicePassword = QString());
    void DeleteServiceUser(const TMDBServerUser &AUser, const QString &AServiceUserName = QString(),
                           const QString &AServicePassword = QString());
    // How long a service action may run before the wait gives up with
    // "Služba serveru nedokončila akci v časovém limitu" (ms, default 30 s).
    int ServiceWaitMs() const { return FServiceWaitMs; }
    void SetServiceWaitMs(int AValue) { FServiceWaitMs = AValue; }

    // --- SQL user statements (server 2.5 or later) -------------------------
    bool SQLUserExists(const TMDBServerUser &AUser, db::Transaction *ATransaction = nullptr);
    // "Uživatel "%s" nenalezen!" when the user does not exist.
    void CheckSQLUserExists(const TMDBServerUser &AUser, db::Transaction *ATransaction = nullptr);
    void CreateSQLUser(const TMDBServerUser &AUser, const QString &APassword, db::Transaction *ATransaction = nullptr);
    void AlterSQLUser(const TMDBServerUser &AUser, const QString &APassword, db::Transaction *ATransaction = nullptr);
    // Drops the user and, on 3.0 or later, withdraws all it was granted.
    void DropSQLUser(const TMDBServerUser &AUser, db::Transaction *ATransaction = nullptr);

private:
    // RDB$ADMIN granted or withdrawn after the record's DBAdmin flag.
    void FollowDBAdmin(const TMDBServerUser &AUser, db::Transaction *ATransaction);
    // Runs a statement that carries APassword as a literal; its error
    // comes back without the password.
    void ExecutePasswordStatement(const QString &ASQL, const QString &APassword, db::Transaction *ATransaction);
    template <typename Fn>
    void RunServiceAction(const QString &AServiceUserName, const QString &AServicePassword, const QString &APassword,
                          Fn &&AAction);
    template <typename Fn>
    void InUsersTransaction(db::Transaction *ATransaction, Fn &&AWork);
    void CheckOptions(const TMDBEmbeddedServerSecurityOptions &AOptions) const;

    int FServiceWaitMs = 30000;
};
