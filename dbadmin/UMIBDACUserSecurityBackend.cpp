/*
 * Carries out the user-security window's requests on a Firebird database, over a private
 * connection that can change its login without touching the caller's. Account operations go
 * through ByMode, which picks the users table, the security service or SQL; the helper makes the
 * changes, while the lists are read here. Role changes gather in one transaction until CommitRoles
 * or RollbackRoles ends it. Reconnect swaps the private login and discards uncommitted role
 * changes, so they must be committed before a step that may reconnect.
 */
#include "dbadmin/UMIBDACUserSecurityBackend.h"

#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMIBDACJobSteps.h"
#include "platform/db/Statement.h"

namespace {

const QString SysdbaName = QStringLiteral("SYSDBA");
const QString DBAdminRole = QStringLiteral("RDB$ADMIN");

// Reads every row of a select into AUsers through AFill.
template <typename Fn>
void ReadRows(db::Attachment &AConnection, const QString &ASQL, const QVariantMap &AParams, Fn &&AFill)
{
    db::Statement query(AConnection, nullptr, ASQL);
    query.SetParams(AParams);
    query.Execute();
    // AFill runs once per fetched row while the statement stands on it, so it must copy what it
    // keeps; an empty result leaves the caller's list as it was.
    while (query.Fetch())
        AFill(query);
}

// Runs the operation of the administration mode.
template <typename FEmbedded, typename FService, typename FSQL>
auto ByMode(TMSecOpType AMode, FEmbedded &&AEmbedded, FService &&AService, FSQL &&ASQL)
{
    // Just the callable of the chosen mode runs, so what the others need, such as the embedded
    // options, may be missing. The return type is deduced, so the three callables must return the
    // same type.
    switch (AMode) {
    case sotEmbedded:
        return AEmbedded();
    case sotService:
        return AService();
    case sotSQL:
        return ASQL();
    case sotUnknown:
        break;
    }
    RaiseUnknownSecOpType();
}

// Trimmed because Firebird pads its CHAR columns with blanks: a role name read as "CLERK   "
// becomes "CLERK" and can be compared.
QString Text(const db::Statement &AQuery, int AIndex)
{
    return AQuery.Value(AIndex).toString().trimmed();
}

// A cleared record with the user name and the three names of the row's
// first four columns.
TMDBServerUser UserFromRow(const db::Statement &AQuery)
{
    // Clear comes first, so fields the query does not deliver keep their cleared values. A select
    // used with this function must start with user, first, middle and last name, in that order.
    TMDBServerUser user;
    user.Clear();
    user.UserName = Text(AQuery, 0);
    user.FirstName = Text(AQuery, 1);
    user.MiddleName = Text(AQuery, 2);
    user.LastName = Text(AQuery, 3);
    return user;
}

} // namespace

TMIBDACUserSecurityBackend::TMIBDACUserSecurityBackend(db::Attachment &ADatabase,
                                                       const TMDBEmbeddedServerSecurityOptions *AEmbeddedOptions)
    : FDatabase(ADatabase)
{
    if (AEmbeddedOptions)
        FEmbeddedOptions = *AEmbeddedOptions;
    // The private connection and the service login start from the same copied parameters, both as
    // the caller's user; LoginServerAdmin can make them differ later.
    const db::ConnectParams params = TFIBDatabaseHelper::CopyConnectionParams(FDatabase);
    FConSecurity.Attach(params);
    // The helper and the transaction work on FConSecurity, which is declared before them and
    // therefore outlives them.
    FHelper = std::make_unique<TIBCUserAccounts>(FConSecurity, QStringLiteral("IBCConSecurity"));
    FTrSecurity = std::make_unique<db::Transaction>(FConSecurity);
    FServiceParams = ServiceParamsOf(params);
}

TMIBDACUserSecurityBackend::~TMIBDACUserSecurityBackend()
{
    FTrSecurity.reset(); // an uncommitted role change is rolled back
}

// Asked of the server once and kept until Reconnect clears it.
TMDBVersion TMIBDACUserSecurityBackend::ServerVersion()
{
    if (!FServerVersion)
        FServerVersion = FHelper->GetServerVersion();
    return *FServerVersion;
}

bool TMIBDACUserSecurityBackend::IsConnected()
{
    return FConSecurity.IsConnected();
}

// On servers before 2.5, which have no RDB$ADMIN, the version test ends the expression before the
// role query runs.
bool TMIBDACUserSecurityBackend::IsAdmin()
{
    if (FHelper->IsAdmin())
        return true;
    // A member of RDB$ADMIN administers the database even when it did not
    // log in with that role.
    return FHelper->IsServer25OrLater() && FHelper->UserHasRole(DBAdminRole, FHelper->GetCurrentUser());
}

// From 3.0 on the private connection's session answers; before that the name of the service login
// decides, in any letter case, so "sysdba" counts as SYSDBA.
bool TMIBDACUserSecurityBackend::IsServerAdmin()
{
    if (FHelper->IsServer30OrLater())
        return FHelper->IsSystemAdmin();
    return FServiceParams.User.compare(SysdbaName, Qt::CaseInsensitive) == 0;
}

QString TMIBDACUserSecurityBackend::CurrentUser()
{
    return FHelper->GetCurrentUser();
}

QString TMIBDACUserSecurityBackend::ServiceUserName()
{
    return FServiceParams.User;
}

QString TMIBDACUserSecurityBackend::DatabaseOwner()
{
    return FHelper->GetDatabaseOwner();
}

// Raises when the backend was made without embedded options, so an embedded operation stops before
// any SQL is built from them.
const TMDBEmbeddedServerSecurityOptions &TMIBDACUserSecurityBackend::EmbeddedOptions() const
{
    if (!FEmbeddedOptions)
        RaiseUnknownSecOpType();
    return *FEmbeddedOptions;
}

QList<TMDBServerUser> TMIBDACUserSecurityBackend::ListUsers(TMSecOpType AMode)
{
    return ByMode(
        AMode, [this] { return LoadUsersFromTable(); }, [this] { return LoadUsersByService(); },
        [this] { return LoadUsersBySQL(); });
}

QList<TMDBServerUser> TMIBDACUserSecurityBackend::LoadUsersFromTable()
{
    // Identifiers cannot be bound as parameters, so the names are quoted into the text. The arg
    // call with five strings replaces its places in one pass, so a name that itself contains "%1"
    // is left alone.
    const TMDBEmbeddedServerSecurityOptions &options = EmbeddedOptions();
    // The password column is not read at all.
    const QString sql = QStringLiteral("select %1 as USER_NAME, %2 as FIRST_NAME, %3 as MIDDLE_NAME, %4 as LAST_NAME from %5")
                            .arg(MDBQuotedIdent(options.UsernameFieldname), MDBQuotedIdent(options.FirstnameFieldname),
                                 MDBQuotedIdent(options.MiddlenameFieldname), MDBQuotedIdent(options.LastnameFieldname),
                                 MDBQuotedIdent(options.UsersTableName));
    QList<TMDBServerUser> users;
    ReadRows(FConSecurity, sql, {}, [&](const db::Statement &AQuery) {
        TMDBServerUser user = UserFromRow(AQuery);
        // This select has no administrator column, so the name alone decides.
        user.SystemAdmin = user.UserName.compare(SysdbaName, Qt::CaseInsensitive) == 0;
        users.append(user);
    });
    return users;
}

QList<TMDBServerUser> TMIBDACUserSecurityBackend::LoadUsersByService()
{
    // Made for this call from the current FServiceParams, so a list loaded after LoginServerAdmin
    // uses the SYSDBA login.
    db::Service service(FServiceParams);
    QList<TMDBServerUser> users;
    for (const db::ServiceUser &serviceUser : service.Users()) {
        TMDBServerUser user;
        user.Clear();
        user.UserName = serviceUser.UserName;
        user.FirstName = serviceUser.FirstName;
        user.MiddleName = serviceUser.MiddleName;
        user.LastName = serviceUser.LastName;
        user.SystemAdmin = serviceUser.Admin || user.UserName.compare(SysdbaName, Qt::CaseInsensitive) == 0;
        users.append(user);
    }
    return users;
}

QList<TMDBServerUser> TMIBDACUserSecurityBackend::LoadUsersBySQL()
{
    // From 3.0 on one user name can exist in several authentication plugins; the filter keeps the
    // list to Srp, and each record carries that plugin name.
    const QString plugin = FHelper->IsServer30OrLater() ? QStringLiteral("Srp") : QString();
    // A null SEC$ACTIVE counts as active, since coalesce turns it into true. The fill code reads
    // administrator and active by position, 4 and 5, so a new column belongs at the end.
    QString sql = QStringLiteral("select SEC$USER_NAME, SEC$FIRST_NAME, SEC$MIDDLE_NAME, SEC$LAST_NAME, SEC$ADMIN, "
                                 "coalesce(SEC$ACTIVE, true) as SEC$C_ACTIVE from SEC$USERS");
    QVariantMap params;
    if (!plugin.isEmpty()) {
        sql += QStringLiteral(" where SEC$PLUGIN = :P_PLUGIN");
        params.insert(QStringLiteral("P_PLUGIN"), plugin);
    }
    QList<TMDBServerUser> users;
    ReadRows(FConSecurity, sql, params, [&](const db::Statement &AQuery) {
        TMDBServerUser user = UserFromRow(AQuery);
        user.SystemAdmin = AQuery.Value(4).toBool();
        user.Active = AQuery.Value(5).toBool();
        user.SecPlugin = plugin;
        users.append(user);
    });
    return users;
}

// The embedded way gets the transaction that the role changes use too; the service way logs in
// with the current service login, not with that of the private connection.
void TMIBDACUserSecurityBackend::AddUser(TMSecOpType AMode, const TMDBServerUser &AUser, const QString &APassword)
{
    ByMode(
        AMode, [&] { FHelper->AddEmbeddedUser(AUser, APassword, EmbeddedOptions(), FTrSecurity.get()); },
        [&] { FHelper->AddServiceUser(AUser, APassword, FServiceParams.User, FServiceParams.Password); },
        [&] { FHelper->CreateSQLUser(AUser, APassword); });
}

void TMIBDACUserSecurityBackend::ModifyUser(TMSecOpType AMode, const TMDBServerUser &AUser, const QString &APassword)
{
    ByMode(
        AMode, [&] { FHelper->ModifyEmbeddedUser(AUser, APassword, EmbeddedOptions(), FTrSecurity.get()); },
        [&] { FHelper->ModifyServiceUser(AUser, APassword, FServiceParams.User, FServiceParams.Password); },
        [&] { FHelper->AlterSQLUser(AUser, APassword); });
}

void TMIBDACUserSecurityBackend::DeleteUser(TMSecOpType AMode, const TMDBServerUser &AUser)
{
    ByMode(
        AMode, [&] { FHelper->DeleteEmbeddedUser(AUser, FTrSecurity.get(), EmbeddedOptions()); },
        [&] { FHelper->DeleteServiceUser(AUser, FServiceParams.User, FServiceParams.Password); },
        [&] { FHelper->DropSQLUser(AUser); });
}

// Up to three stored logins can belong to this user: the service's, the private connection's and
// the caller's. Each is compared by exact name and updated on its own.
void TMIBDACUserSecurityBackend::UpdateChangedPassword(const QString &AUserName, const QString &APassword)
{
    if (FServiceParams.User == AUserName)
        FServiceParams.Password = APassword;
    // Reconnect rolls back open role changes, so those that are to survive a password change must
    // be committed before it.
    if (FConSecurity.Params().User == AUserName)
        Reconnect(AUserName, APassword);
    // The caller's connection keeps its running session (a new password does
    // not end it); a closed one logs in with the new password next time.
    // Closing an open one here would pull it away from under its datasets.
    if (!FDatabase.IsConnected() && FDatabase.Params().User == AUserName) {
        db::ConnectParams params = FDatabase.Params();
        params.Password = APassword;
        FDatabase.SetParams(params);
    }
}

QStringList TMIBDACUserSecurityBackend::RoleNames()
{
    QStringList names;
    FHelper->GetRoleNames(names);
    return names;
}

// Role membership is stored in RDB$USER_PRIVILEGES with the role's name in RDB$RELATION_NAME. The
// two type codes keep out table privileges and grantees that are not users.
QList<TMDBRoleGrant> TMIBDACUserSecurityBackend::UserRoleGrants(const QString &AUserName)
{
    QList<TMDBRoleGrant> grants;
    ReadRows(FConSecurity,
             QStringLiteral("select RDB$RELATION_NAME, RDB$GRANTOR, RDB$GRANT_OPTION from RDB$USER_PRIVILEGES "
                            "where RDB$USER = :P_USER and RDB$USER_TYPE = %1 and RDB$OBJECT_TYPE = %2")
                 .arg(obj_user)
                 .arg(obj_sql_role),
             {{QStringLiteral("P_USER"), AUserName}}, [&](const db::Statement &AQuery) {
                 grants.append({Text(AQuery, 0), Text(AQuery, 1), AQuery.Value(2).toInt() == 1});
             });
    return grants;
}

bool TMIBDACUserSecurityBackend::UserHasRole(const QString &AUserName, const QString &ARoleName)
{
    return FHelper->UserHasRole(ARoleName, AUserName);
}

// Started on first use, so grants and withdrawals up to the next CommitRoles or RollbackRoles
// share one transaction and take effect or vanish together.
db::Transaction *TMIBDACUserSecurityBackend::RolesTransaction()
{
    FTrSecurity->EnsureStarted();
    return FTrSecurity.get();
}

// The helper takes the user before the role, the reverse of this method; both are strings, so the
// compiler would not notice a swap.
void TMIBDACUserSecurityBackend::GrantRole(const QString &ARoleName, const QString &AUserName)
{
    FHelper->GrantRole(AUserName, ARoleName, RolesTransaction());
}

void TMIBDACUserSecurityBackend::WithdrawRole(const QString &ARoleName, const QString &AUserName)
{
    FHelper->WithdrawRole(AUserName, ARoleName, RolesTransaction());
}

void TMIBDACUserSecurityBackend::WithdrawAllFromUser(const QString &AUserName)
{
    FHelper->WithdrawAllFromUser(AUserName, RolesTransaction());
}

// Does nothing when no transaction is active, so it may be called without a preceding role change.
void TMIBDACUserSecurityBackend::CommitRoles()
{
    if (FTrSecurity->Active())
        FTrSecurity->Commit();
}

void TMIBDACUserSecurityBackend::RollbackRoles()
{
    if (FTrSecurity->Active())
        FTrSecurity->Rollback();
}

void TMIBDACUserSecurityBackend::VerifyAdminLogin(const QString &AUserName, const QString &APassword)
{
    if (FEmbeddedOptions) {
        if (!FEmbeddedOptions->HashStr)
            RaiseUnknownSecOpType();
        IBDACCheckUserPassword(FConSecurity, AUserName, APassword, FEmbeddedOptions->HashType, nullptr,
                               *FEmbeddedOptions->HashStr);
        return;
    }
    // The returned user information is not needed; what counts is that the call does not raise for
    // this login.
    QString host;
    int port = 0;
    SplitHostPort(FServiceParams.Host, host, port);
    GetServerUserInfo(host, port, AUserName, APassword);
}

// The old session is closed before the new login is tried, so when Attach raises, the private
// connection is left without a session. The login methods therefore verify the password first.
void TMIBDACUserSecurityBackend::Reconnect(const QString &AUserName, const QString &APassword)
{
    RollbackRoles();
    db::ConnectParams params = FConSecurity.Params();
    params.User = AUserName;
    params.Password = APassword;
    // A connection that is already closed, as after a failed attach, goes straight to the new
    // attach.
    if (FConSecurity.IsConnected())
        FConSecurity.Detach(db::Attachment::OpenTransactions::RollBack);
    FConSecurity.Attach(params);
    FServerVersion.reset();
}

// Changes the private connection alone; the service login stays as it was.
void TMIBDACUserSecurityBackend::LoginDBAdmin(const QString &AOwner, const QString &APassword)
{
    VerifyAdminLogin(AOwner, APassword);
    Reconnect(AOwner, APassword);
}

// Before 3.0 the service login is enough, because IsServerAdmin looks at its name. From 3.0 on it
// asks the private connection, which must then run as SYSDBA too. The service login is replaced
// last, so it stays unchanged if the check or the reconnect raises.
void TMIBDACUserSecurityBackend::LoginServerAdmin(const QString &APassword)
{
    VerifyAdminLogin(SysdbaName, APassword);
    if (FHelper->IsServer30OrLater())
        Reconnect(SysdbaName, APassword);
    FServiceParams.User = SysdbaName;
    FServiceParams.Password = APassword;
}
