/*
 * Creates, changes and deletes user accounts by three routes: rows in the program's own users
 * table, the server's security service, and SQL user statements. The table route keeps its check
 * and its change in one transaction, the service route waits for the server to finish, and both
 * routes that send a password to the server strip it from error texts. Creating or changing an
 * account ends by bringing the database's administrator role in line with the account's DBAdmin
 * flag.
 */
#include "dbadmin/UMIBDACDatabaseClassHelpers.h"

#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMIBDACJobSteps.h"
#include "platform/db/FbError.h"
#include "platform/db/Service.h"
#include "platform/db/Statement.h"

namespace {

// A role built into Firebird from 2.5 on, which is why FollowDBAdmin asks for that version.
const QString AdminRole = QStringLiteral("RDB$ADMIN");

db::ServiceUser ServiceUserOf(const TMDBServerUser &AUser)
{
    db::ServiceUser user;
    user.UserName = AUser.UserName;
    user.FirstName = AUser.FirstName;
    user.MiddleName = AUser.MiddleName;
    user.LastName = AUser.LastName;
    // Sent with every change, so it must be the account's own flag: the
    // database role follows DBAdmin separately.
    user.Admin = AUser.SystemAdmin;
    return user;
}

} // namespace

TIBCUserAccounts::TIBCUserAccounts(db::Attachment &AConnection, const QString &AName)
    : TMDBSchemaHelper(AConnection, TMDBBuild::IBDAC, AName)
{
}

// Works both ways: a user whose DBAdmin flag is off has the role withdrawn, not just left
// ungranted. Without an open connection or below server 2.5 it returns without an error, so an
// account change already made by the service does not fail on this step.
void TIBCUserAccounts::FollowDBAdmin(const TMDBServerUser &AUser, db::Transaction *ATransaction)
{
    if (!Connection().IsConnected() || !IsServer25OrLater())
        return;
    if (AUser.DBAdmin)
        GrantRole(AUser.UserName, AdminRole, ATransaction);
    else
        WithdrawRole(AUser.UserName, AdminRole, ATransaction);
}

// --- the program's own users table ------------------------------------------

void TIBCUserAccounts::CheckOptions(const TMDBEmbeddedServerSecurityOptions &AOptions) const
{
    // The names are placed bare into the statements.
    for (const QString &name : {AOptions.UsersTableName, AOptions.UsernameFieldname, AOptions.PasswordFieldname,
                                AOptions.FirstnameFieldname, AOptions.MiddlenameFieldname, AOptions.LastnameFieldname})
        PlainName(name);
    if (!AOptions.HashStr)
        RaiseError(QStringLiteral("Není určen způsob uložení hesla uživatelů"));
}

// Runs AWork and decides the fate of the transaction by its state on entry. One that was idle is
// started, then committed or rolled back here. One that was active stays active: success makes its
// work permanent with CommitRetaining, including what the caller did in it before, and a failure
// leaves the rollback to the caller.
template <typename Fn>
void TIBCUserAccounts::InUsersTransaction(db::Transaction *ATransaction, Fn &&AWork)
{
    if (!ATransaction)
        throw Exception(QStringLiteral("Je třeba přiřadit transakci"));
    CheckTransaction(ATransaction);
    // Must be read before EnsureStarted, after which the transaction is active in either case.
    const bool wasActive = ATransaction->Active();
    try {
        ATransaction->EnsureStarted();
        AWork();
        if (wasActive)
            ATransaction->CommitRetaining();
        else
            ATransaction->Commit();
    } catch (...) {
        if (ATransaction->Active() && !wasActive)
            ATransaction->Rollback();
        throw;
    }
}

namespace {

// The user's name, names and password hash as the statement's parameters.
void SetUserParams(db::Statement &AStatement, const TMDBServerUser &AUser, const QString &APassword,
                   const TMDBEmbeddedServerSecurityOptions &AOptions)
{
    // Parameters are set by name, so the insert and the update can share this although they list
    // the columns in a different order.
    AStatement.SetParam(QStringLiteral("P_USERNAME"), AUser.UserName);
    AStatement.SetParam(QStringLiteral("P_PASSWORD"),
                        AOptions.HashStr->SaveHashToField(AOptions.HashStr->HashString(APassword), AOptions.HashType));
    AStatement.SetParam(QStringLiteral("P_FIRSTNAME"), TrimToVariant(AUser.FirstName));
    AStatement.SetParam(QStringLiteral("P_MIDDLENAME"), TrimToVariant(AUser.MiddleName));
    AStatement.SetParam(QStringLiteral("P_LASTNAME"), TrimToVariant(AUser.LastName));
}

// Counts in the caller's transaction, so its own uncommitted rows are seen as well. Null from
// QueryValue becomes 0.
int CountUserRows(TIBCUserAccounts &AHelper, const TMDBServerUser &AUser, db::Transaction *ATransaction,
                  const TMDBEmbeddedServerSecurityOptions &AOptions)
{
    return AHelper.QueryValue(AOptions.GetTableExistsUserStmt(), 0, {AUser.UserName}, ATransaction).toInt();
}

} // namespace

bool TIBCUserAccounts::EmbeddedUserExists(const TMDBServerUser &AUser, db::Transaction *ATransaction,
                                          const TMDBEmbeddedServerSecurityOptions &AOptions)
{
    CheckOptions(AOptions);
    bool result = false;
    // Even this read ends with a commit, so an active transaction passed in has its pending work
    // made permanent.
    InUsersTransaction(ATransaction, [&] { result = CountUserRows(*this, AUser, ATransaction, AOptions) > 0; });
    return result;
}

void TIBCUserAccounts::AddEmbeddedUser(const TMDBServerUser &AUser, const QString &APassword,
                                       TMDBEmbeddedServerSecurityOptions AOptions, db::Transaction *ATransaction)
{
    CheckOptions(AOptions);
    InUsersTransaction(ATransaction, [&] {
        if (CountUserRows(*this, AUser, ATransaction, AOptions) > 0)
            throw Exception(QStringLiteral("Uživatel \"%1\" už v databázi existuje").arg(AUser.UserName));
        // Table and column names cannot be parameters, so they are pasted in after CheckOptions;
        // the user's data travels as parameters.
        db::Statement insert(Connection(), ATransaction,
                             QStringLiteral("insert into %1 (%2, %3, %4, %5, %6) values (:P_USERNAME, :P_PASSWORD, "
                                            ":P_FIRSTNAME, :P_MIDDLENAME, :P_LASTNAME)")
                                 .arg(AOptions.UsersTableName, AOptions.UsernameFieldname, AOptions.PasswordFieldname,
                                      AOptions.FirstnameFieldname, AOptions.MiddlenameFieldname,
                                      AOptions.LastnameFieldname));
        SetUserParams(insert, AUser, APassword, AOptions);
        insert.Execute();
        insert.Close();
    });
    // The row is committed by now, so an error while setting the role does not take it back.
    FollowDBAdmin(AUser, nullptr);
}

void TIBCUserAccounts::ModifyEmbeddedUser(const TMDBServerUser &AUser, const QString &APassword,
                                          TMDBEmbeddedServerSecurityOptions AOptions, db::Transaction *ATransaction)
{
    CheckOptions(AOptions);
    const QString missing = QStringLiteral("Uživatel \"%1\" v databázi neexistuje").arg(AUser.UserName);
    InUsersTransaction(ATransaction, [&] {
        // Exactly one row: two rows of one name are not one user to change.
        if (CountUserRows(*this, AUser, ATransaction, AOptions) != 1)
            throw Exception(missing);
        // The password column is set every time, so a change of the names alone still needs the
        // password. The user name is only the search key and is not changed here.
        db::Statement update(Connection(), ATransaction,
                             QStringLiteral("update %1 set %2 = :P_PASSWORD, %3 = :P_FIRSTNAME, %4 = :P_MIDDLENAME, "
                                            "%5 = :P_LASTNAME where %6 = :P_USERNAME")
                                 .arg(AOptions.UsersTableName, AOptions.PasswordFieldname,
                                      AOptions.FirstnameFieldname, AOptions.MiddlenameFieldname,
                                      AOptions.LastnameFieldname, AOptions.UsernameFieldname));
        SetUserParams(update, AUser, APassword, AOptions);
        update.Execute();
        update.Close();
    });
    FollowDBAdmin(AUser, nullptr);
}

void TIBCUserAccounts::DeleteEmbeddedUser(const TMDBServerUser &AUser, db::Transaction *ATransaction,
                                          TMDBEmbeddedServerSecurityOptions AOptions)
{
    CheckOptions(AOptions);
    InUsersTransaction(ATransaction, [&] {
        if (CountUserRows(*this, AUser, ATransaction, AOptions) != 1)
            throw Exception(QStringLiteral("Uživatel \"%1\" v databázi neexistuje").arg(AUser.UserName));
        db::Statement remove(Connection(), ATransaction,
                             QStringLiteral("delete from %1 where %2 = :P_USERNAME")
                                 .arg(AOptions.UsersTableName, AOptions.UsernameFieldname));
        remove.SetParam(QStringLiteral("P_USERNAME"), AUser.UserName);
        remove.Execute();
        remove.Close();
        // Runs inside the work, before the commit: if it fails, a transaction started by the
        // wrapper is rolled back and the row stays.
        if (IsServer30OrLater())
            WithdrawAllFromUser(AUser.UserName, nullptr);
    });
}

// --- the server's security service --------------------------------------------

template <typename Fn>
void TIBCUserAccounts::RunServiceAction(const QString &AServiceUserName, const QString &AServicePassword,
                                        const QString &APassword, Fn &&AAction)
{
    db::ServiceParams params = ServiceParamsOf(Connection().Params());
    // Both parts are needed to replace the login. A name without a password leaves the login that
    // ServiceParamsOf took from the connection, so the user and password never come from different
    // sources.
    if (!AServiceUserName.isEmpty() && !AServicePassword.isEmpty()) {
        params.User = AServiceUserName;
        params.Password = AServicePassword;
    }
    try {
        db::Service service(params);
        AAction(service);
        // The server carries out the action after the request has been started, so the service
        // object has to live until it is idle, and the caller may go on to the role only then.
        try {
            service.WaitUntilIdle(FServiceWaitMs);
        } catch (const db::EFbError &e) {
            // A lost connection is told apart from a slow server. The rethrown error still reaches
            // the outer handler and is redacted there.
            if (e.IsConnectionLost())
                throw;
            RaiseError(QStringLiteral("Služba serveru nedokončila akci v časovém limitu"));
        }
    } catch (const db::EFbError &e) {
        // The passwords are no part of a message the user or the log sees.
        throw db::EFbError(MDBRedactSecret(MDBRedactSecret(e.Message(), APassword), params.Password), e.Codes(),
                           e.SqlCode());
    }
}

void TIBCUserAccounts::AddServiceUser(const TMDBServerUser &AUser, const QString &APassword,
                                      const QString &AServiceUserName, const QString &AServicePassword)
{
    RunServiceAction(AServiceUserName, AServicePassword, APassword,
                     [&](db::Service &AService) { AService.AddUser(ServiceUserOf(AUser), APassword); });
    FollowDBAdmin(AUser, nullptr);
}

void TIBCUserAccounts::ModifyServiceUser(const TMDBServerUser &AUser, const QString &APassword,
                                         const QString &AServiceUserName, const QString &AServicePassword)
{
    RunServiceAction(AServiceUserName, AServicePassword, APassword,
                     [&](db::Service &AService) { AService.ModifyUser(ServiceUserOf(AUser), APassword); });
    FollowDBAdmin(AUser, nullptr);
}

void TIBCUserAccounts::DeleteServiceUser(const TMDBServerUser &AUser, const QString &AServiceUserName,
                                         const QString &AServicePassword)
{
    // No account password is involved, so an empty one is passed; the service login's own password
    // is still removed from errors.
    RunServiceAction(AServiceUserName, AServicePassword, QString(),
                     [&](db::Service &AService) { AService.DeleteUser(AUser.UserName); });
}

// --- SQL user statements --------------------------------------------------------

void TIBCUserAccounts::ExecutePasswordStatement(const QString &ASQL, const QString &APassword,
                                                db::Transaction *ATransaction)
{
    // The engine's message may quote the statement: both the PASSWORD
    // clause and the password itself are removed, the error class is kept.
    const auto redacted = [&](const QString &AMessage) {
        return MDBRedactSecret(MDBRedactPasswords(AMessage), APassword);
    };
    // The helper error classes derive from Exception, so they must be caught before it or their
    // type would be lost. Codes and SqlCode are carried over so that callers can still tell
    // database errors apart. Another class derived from Exception comes out as plain Exception.
    try {
        ExecuteStatement(ASQL, ATransaction);
    } catch (const db::EFbError &e) {
        throw db::EFbError(redacted(e.Message()), e.Codes(), e.SqlCode());
    } catch (const EMIBDACClassHelperError &e) {
        throw EMIBDACClassHelperError(redacted(e.Message()));
    } catch (const EMFIBPlusClassHelperError &e) {
        throw EMFIBPlusClassHelperError(redacted(e.Message()));
    } catch (const Exception &e) {
        throw Exception(redacted(e.Message()));
    }
}

bool TIBCUserAccounts::SQLUserExists(const TMDBServerUser &AUser, db::Transaction *ATransaction)
{
    CheckMinServerVersion(TMDBVersion::Create(2, 5, 0, 0));
    // The statement text depends on the server version, and its first field is taken as a count;
    // Null becomes 0, which means no such user.
    return QueryValue(AUser.GetSQLStrForExists(GetServerVersion()), 0, {}, ATransaction).toInt() > 0;
}

void TIBCUserAccounts::CheckSQLUserExists(const TMDBServerUser &AUser, db::Transaction *ATransaction)
{
    if (!SQLUserExists(AUser, ATransaction))
        throw Exception(QStringLiteral("Uživatel \"%1\" nenalezen!").arg(AUser.UserName));
}

void TIBCUserAccounts::CreateSQLUser(const TMDBServerUser &AUser, const QString &APassword,
                                     db::Transaction *ATransaction)
{
    CheckMinServerVersion(TMDBVersion::Create(2, 5, 0, 0));
    // The password is part of the statement text here, hence the redacting wrapper. With a
    // caller's transaction the statement waits for the caller's commit; without one,
    // ExecuteStatement commits it before the role is touched.
    ExecutePasswordStatement(AUser.GetSQLStrForCreate(GetServerVersion(), APassword), APassword, ATransaction);
    FollowDBAdmin(AUser, ATransaction);
}

void TIBCUserAccounts::AlterSQLUser(const TMDBServerUser &AUser, const QString &APassword,
                                    db::Transaction *ATransaction)
{
    CheckMinServerVersion(TMDBVersion::Create(2, 5, 0, 0));
    CheckSQLUserExists(AUser, ATransaction);
    ExecutePasswordStatement(AUser.GetSQLStrForAlter(GetServerVersion(), APassword, false), APassword,
                             ATransaction);
    FollowDBAdmin(AUser, ATransaction);
}

void TIBCUserAccounts::DropSQLUser(const TMDBServerUser &AUser, db::Transaction *ATransaction)
{
    CheckMinServerVersion(TMDBVersion::Create(2, 5, 0, 0));
    ExecuteStatement(AUser.GetSQLStrForDelete(GetServerVersion()), ATransaction);
    // On a 2.5 server only the user is dropped; from 3.0 on WithdrawAllFromUser follows, given the
    // same transaction as the drop.
    if (IsServer30OrLater())
        WithdrawAllFromUser(AUser.UserName, ATransaction);
}
