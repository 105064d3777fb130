/*
 * Runs the user administration behind the window, between the view's callbacks and the backend.
 * Setup comes first: it takes the application role and the protected users and refuses a login
 * without administrator rights. InitUserSecurity then picks the mode and loads the rows; until it
 * has run, CheckMode raises. An action works on the current row, may ask for a login or open the
 * editor through the callbacks, changes the account or its roles through the backend and ends with
 * ReloadUsers. Role changes run inside InRoleTransaction, and Changed tells the view to redraw.
 */
#include "dbadmin/UMIBDACUserSecurityPresenter.h"

#include "core/base/MEUtils.h"

namespace {

// Serves both as a protected name added in Setup and as the fixed login name in
// EnsureServerAdminLogin.
const QString SysdbaName = QStringLiteral("SYSDBA");
const QString DBAdminRole = QStringLiteral("RDB$ADMIN");

} // namespace

void RaiseUnknownSecOpType()
{
    throw EMIBDACUserSecurityError(QStringLiteral("Neznámý typ administrace uživatelů"));
}

QString TMUserSecurityRow::FullName() const
{
    QStringList parts;
    // Blank parts are dropped before joining, so "A", " ", "B" gives "A B" with one blank, not
    // three.
    for (const QString &part : {User.FirstName, User.MiddleName, User.LastName}) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts.join(QLatin1Char(' '));
}

// Keeps a reference, not a copy: the backend must outlive the presenter.
TMUserSecurityPresenter::TMUserSecurityPresenter(IMDBUserSecurityBackend &ABackend) : FBackend(ABackend) {}

void TMUserSecurityPresenter::Setup(const TMDBUserSecuritySQLRole *AMainAppRole, const TMDBStringArray &AProtectedUsers,
                                    const TMDBEmbeddedServerSecurityOptions *AEmbeddedOptions)
{
    // Cleared first so that a second Setup with a null role does not keep the earlier one;
    // HasAppRole looks at nothing but the role name.
    FMainAppRole.Clear();
    FGrantRoles.clear();
    if (AMainAppRole) {
        FMainAppRole = *AMainAppRole;
        FGrantRoles = MDBStringArrayAdd(FGrantRoles, FMainAppRole.RoleName);
    }
    FProtectedUsers.clear();
    for (const QString &user : AProtectedUsers)
        FProtectedUsers = MDBStringArrayAdd(FProtectedUsers, user);
    // SYSDBA and the database owner are protected whatever list the caller passes.
    FProtectedUsers = MDBStringArrayAdd(FProtectedUsers, SysdbaName);
    FProtectedUsers = MDBStringArrayAdd(FProtectedUsers, FBackend.DatabaseOwner());
    // Just the presence of the options counts here; their content is not read.
    FIsEmbeddedServer = AEmbeddedOptions != nullptr;
    FSecPlugin = IsServerAtLeast(3, 0) ? QStringLiteral("Srp") : QString();
    // The answer is remembered, and IsDBAdminLoggedOn relies on it. Within this class it is
    // refreshed in one other place, after the login in EnsureDBAdminLogin.
    FDBAdminLoggedOn = FBackend.IsAdmin();
    // Without administrator rights every action would fail on the server;
    // in the local version nothing else would stop a user, because the
    // embedded engine takes any login as it is given.
    if (!FDBAdminLoggedOn)
        throw EMIBDACUserSecurityError(
            QStringLiteral("Správu uživatelských účtů může otevřít jen vlastník databáze nebo člen role RDB$ADMIN."));
}

void TMUserSecurityPresenter::InitUserSecurity()
{
    // The embedded engine is tested before the version: an embedded 3.0 engine gets sotEmbedded,
    // not sotSQL.
    if (FIsEmbeddedServer)
        FSecOpType = sotEmbedded;
    else if (IsServerAtLeast(3, 0))
        FSecOpType = sotSQL;
    else
        FSecOpType = sotService;
    ReloadUsers();
}

QStringList TMUserSecurityPresenter::UserNames() const
{
    QStringList names;
    for (const TMUserSecurityRow &row : FRows)
        names.append(row.User.UserName);
    return names;
}

void TMUserSecurityPresenter::SetCurrentIndex(int AIndex)
{
    // An index out of range means no current row: with three rows, both 3 and -1 end as -1.
    // CurrentRow depends on this for its unchecked access.
    FCurrentIndex = (AIndex >= 0 && AIndex < FRows.size()) ? AIndex : -1;
}

const TMUserSecurityRow *TMUserSecurityPresenter::CurrentRow() const
{
    // Points into FRows, so the pointer is dead after ReloadUsers. Callers that go on after a
    // reload or a login must copy what they need or ask again.
    return FCurrentIndex >= 0 ? &FRows.at(FCurrentIndex) : nullptr;
}

bool TMUserSecurityPresenter::IsProtected(const QString &AUserName) const
{
    return MDBStringArrayContains(AUserName, FProtectedUsers);
}

bool TMUserSecurityPresenter::CanDeleteUser(const QString &AUserName)
{
    // Refuses the user of the private connection, the user of the security service and the
    // protected users.
    return AUserName != FBackend.CurrentUser() && AUserName != FBackend.ServiceUserName() && !IsProtected(AUserName);
}

bool TMUserSecurityPresenter::CanDelete()
{
    const TMUserSecurityRow *row = CurrentRow();
    return row && CanDeleteUser(row->User.UserName);
}

bool TMUserSecurityPresenter::CanToggleAccess() const
{
    const TMUserSecurityRow *row = CurrentRow();
    // A user named in either list of the application role has its access fixed and cannot be
    // toggled here.
    return HasAppRole() && row && !MDBStringArrayContains(row->User.UserName, FMainAppRole.IncludedUsers)
           && !MDBStringArrayContains(row->User.UserName, FMainAppRole.ExcludedUsers);
}

bool TMUserSecurityPresenter::AccessChecked() const
{
    const TMUserSecurityRow *row = CurrentRow();
    return row && row->AppGranted;
}

bool TMUserSecurityPresenter::AdminLoginEnabled()
{
    // Stays enabled while at least one of the two logins is missing.
    return !(IsDBAdminLoggedOn() && IsServerAdminLoggedOn());
}

bool TMUserSecurityPresenter::DBAdminColumnVisible()
{
    return IsServerAtLeast(2, 5);
}

bool TMUserSecurityPresenter::ActiveColumnVisible()
{
    return IsServerAtLeast(3, 0);
}

bool TMUserSecurityPresenter::IsServerAtLeast(int AMajor, int AMinor)
{
    // Release and build are zero in the limit, so 2.5.3 passes a test for 2.5 and 2.1.7 does not.
    return FBackend.ServerVersion() >= TMDBVersion::Create(AMajor, AMinor, 0, 0);
}

void TMUserSecurityPresenter::CheckMode() const
{
    if (FSecOpType == sotUnknown)
        RaiseUnknownSecOpType();
}

void TMUserSecurityPresenter::Changed()
{
    if (FOnChanged)
        FOnChanged();
}

void TMUserSecurityPresenter::ReloadUsers()
{
    const TMUserSecurityRow *current = CurrentRow();
    // The name is copied before the rows are cleared, because the pointer dies with them. The
    // selection is restored by name, since the position may change.
    const QString currentName = current ? current->User.UserName : QString();
    FRows.clear();
    FCurrentIndex = -1;
    // The view shows what is loaded so far even when loading fails.
    struct TNotify
    {
        TMUserSecurityPresenter &Owner;
        ~TNotify() { Owner.Changed(); }
    } notify{*this};
    // Runs after the notifier is set up, so the view is told about the emptied list even when the
    // mode is unknown.
    CheckMode();
    const bool server25 = IsServerAtLeast(2, 5);
    for (const TMDBServerUser &user : FBackend.ListUsers(FSecOpType)) {
        TMUserSecurityRow row;
        row.User = user;
        // Without an application role there is nothing to hold, and a user counts as granted.
        row.AppGranted = HasAppRole() ? FBackend.UserHasRole(user.UserName, FMainAppRole.RoleName) : true;
        // Replaces the flag that came with the listed user. Before 2.5 it is false and the role is
        // not even queried.
        row.User.DBAdmin = server25 && FBackend.UserHasRole(user.UserName, DBAdminRole);
        FRows.append(row);
    }
    // A user that has vanished gives index -1, which leaves no current row. The notifier fires
    // after this, so the view sees the restored selection.
    if (!currentName.isEmpty())
        SetCurrentIndex(UserNames().indexOf(currentName));
}

TMDBServerUserGrantedRoles TMUserSecurityPresenter::LoadUserRoles(const QString &AUserName)
{
    TMDBServerUserGrantedRoles roles;
    const QString grantor = FBackend.CurrentUser();
    // An empty name stands for a user not yet created: the roles are still listed, with no grants
    // behind them.
    const QList<TMDBRoleGrant> grants = AUserName.isEmpty() ? QList<TMDBRoleGrant>() : FBackend.UserRoleGrants(AUserName);
    const bool dbAdmin = IsDBAdminLoggedOn();
    for (const QString &roleName : FBackend.RoleNames()) {
        TMDBServerUserGrantedRole role;
        role.RoleName = roleName;
        // An administrator may change any role. For another login a role becomes changeable once
        // one of the user's grants of it was made by that login or carries the grant option.
        role.RoleGranCanBeChanged = dbAdmin;
        for (const TMDBRoleGrant &grant : grants) {
            if (grant.RoleName != roleName)
                continue;
            role.RoleGranted = true;
            if (!role.RoleGranCanBeChanged && (grant.Grantor == grantor || grant.GrantOption))
                role.RoleGranCanBeChanged = true;
        }
        roles.Append(role);
    }
    return roles;
}

template <typename Fn>
void TMUserSecurityPresenter::InRoleTransaction(Fn &&AWork)
{
    // An error undoes the role changes made so far and goes on to the caller unchanged, so the
    // action stops before its reload.
    try {
        AWork();
    } catch (...) {
        FBackend.RollbackRoles();
        throw;
    }
    FBackend.CommitRoles();
}

void TMUserSecurityPresenter::ApplyUserRoles(const QString &AUserName, const TMDBServerUserGrantedRoles &ARoles)
{
    InRoleTransaction([&] {
        for (int i = 0; i < ARoles.Count(); ++i) {
            // The list is the wanted state, not a difference: a role already held is granted
            // again, and one not marked is withdrawn even if the user never had it. Roles this
            // login may not change are passed over.
            const TMDBServerUserGrantedRole role = ARoles.GetRole(i);
            if (!role.RoleGranCanBeChanged)
                continue;
            if (role.RoleGranted) {
                FBackend.GrantRole(role.RoleName, AUserName);
            } else {
                // Raising here, inside the transaction, also takes back the grants made earlier in
                // the loop.
                CheckNotDemoted(AUserName, role);
                FBackend.WithdrawRole(role.RoleName, AUserName);
            }
        }
    });
}

void TMUserSecurityPresenter::CheckNotDemoted(const QString &AUserName, const TMDBServerUserGrantedRole &AWithdrawn) const
{
    if (AWithdrawn.RoleName == DBAdminRole && IsProtected(AUserName))
        throw EMIBDACUserSecurityError(
            QStringLiteral("Nelze odebrat administrátorská práva uživateli %1").arg(AUserName));
}

bool TMUserSecurityPresenter::IsDBAdminLoggedOn()
{
    // The remembered flag alone is not enough: after the connection is lost it may still be true.
    return FBackend.IsConnected() && FDBAdminLoggedOn;
}

bool TMUserSecurityPresenter::IsServerAdminLoggedOn()
{
    return FBackend.IsServerAdmin();
}

bool TMUserSecurityPresenter::EnsureDBAdminLogin()
{
    bool ok = true;
    if (!IsDBAdminLoggedOn()) {
        const QString owner = FBackend.DatabaseOwner();
        QString password;
        // A missing handler counts as a cancelled login.
        ok = FOnAskLogin && FOnAskLogin(owner, password);
        if (ok) {
            FBackend.LoginDBAdmin(owner, password);
            // The rights are read from the backend again rather than assumed from the login. The
            // method's result says that the login was not cancelled, not that the rights were
            // gained.
            FDBAdminLoggedOn = FBackend.IsAdmin();
        }
    }
    Changed();
    return ok;
}

bool TMUserSecurityPresenter::EnsureServerAdminLogin()
{
    bool ok = true;
    if (!IsServerAdminLoggedOn()) {
        QString password;
        ok = FOnAskLogin && FOnAskLogin(SysdbaName, password);
        if (ok) {
            FBackend.LoginServerAdmin(password);
            // The reload replaces all rows, so a row pointer taken before this call must not be
            // used after it.
            ReloadUsers();
        }
    }
    Changed();
    return ok;
}

bool TMUserSecurityPresenter::EnsureAdminLogins()
{
    // The database login comes first, and cancelling it means the SYSDBA password is not asked
    // for.
    if (!EnsureDBAdminLogin())
        return false;
    // The own users table is a table of the database: its owner administers
    // it, and the server's administrator has nothing to add.
    if (FSecOpType == sotEmbedded)
        return true;
    return EnsureServerAdminLogin();
}

void TMUserSecurityPresenter::NewUser()
{
    if (!EnsureAdminLogins())
        return;
    CheckMode();
    const QStringList existing = UserNames();
    // An empty name loads the roles with none granted, for the editor to fill in.
    TMDBServerUserGrantedRoles roles = LoadUserRoles(QString());
    TMDBServerUser user;
    user.Clear();
    user.SecPlugin = FSecPlugin;
    QString password;
    if (!FOnEditUser || !FOnEditUser(user, password, existing, roles))
        return;
    // The account is created before its roles are granted. The name is the one left by the editor,
    // and an error here means no role is touched.
    FBackend.AddUser(FSecOpType, user, password);
    ApplyUserRoles(user.UserName, roles);
    ReloadUsers();
}

void TMUserSecurityPresenter::EditUser()
{
    const TMUserSecurityRow *row = CurrentRow();
    if (!row)
        return;
    CheckMode();
    const QStringList existing = UserNames();
    // The state before editing is kept, because the checks below compare with it and use the old
    // name even if the editor changes the name.
    const TMDBServerUser original = row->User;
    TMDBServerUser user = original;
    user.SecPlugin = FSecPlugin;
    TMDBServerUserGrantedRoles roles = LoadUserRoles(user.UserName);
    QString password;
    if (!FOnEditUser || !FOnEditUser(user, password, existing, roles))
        return;
    // A protected user keeps its administrator rights: refused before
    // anything is changed.
    if (IsProtected(original.UserName) && original.SystemAdmin && !user.SystemAdmin)
        throw EMIBDACUserSecurityError(
            QStringLiteral("Nelze odebrat administrátorská práva uživateli %1").arg(original.UserName));
    // ApplyUserRoles would refuse the same withdrawal, but by then the account itself would have
    // been modified.
    for (int i = 0; i < roles.Count(); ++i)
        if (roles.GetRole(i).RoleGranCanBeChanged && !roles.GetRole(i).RoleGranted)
            CheckNotDemoted(original.UserName, roles.GetRole(i));
    FBackend.ModifyUser(FSecOpType, user, password);
    // Comes before the role changes, so that a user who changed the own password goes on with a
    // connection that uses the new one.
    FBackend.UpdateChangedPassword(user.UserName, password);
    ApplyUserRoles(user.UserName, roles);
    ReloadUsers();
}

void TMUserSecurityPresenter::DeleteUser()
{
    const TMUserSecurityRow *row = CurrentRow();
    if (!row)
        return;
    // A copy, because EnsureAdminLogins may reload the rows and end the pointer.
    const TMDBServerUser user = row->User;
    if (!AskYesNo(QStringLiteral("Opravdu chcete odstranit uživatele \"%1\" ?").arg(user.UserName),
                  MEMsgFlags::mbDefButton2))
        return;
    if (!EnsureAdminLogins())
        return;
    CheckMode();
    // Checked again after the logins: the window's own login may have
    // changed, and the action may come from elsewhere than the toolbar.
    if (!CanDeleteUser(user.UserName))
        throw EMIBDACUserSecurityError(QStringLiteral("Nelze odstranit uživatele %1").arg(user.UserName));
    // The account goes first: if that fails, the user keeps its roles.
    FBackend.DeleteUser(FSecOpType, user);
    InRoleTransaction([&] {
        // From 2.5 one call withdraws everything. Older servers get one withdrawal for each role
        // the user holds.
        if (IsServerAtLeast(2, 5)) {
            FBackend.WithdrawAllFromUser(user.UserName);
            return;
        }
        const TMDBServerUserGrantedRoles roles = LoadUserRoles(user.UserName);
        for (int i = 0; i < roles.Count(); ++i)
            if (roles.GetRole(i).RoleGranted)
                FBackend.WithdrawRole(roles.GetRole(i).RoleName, user.UserName);
    });
    ReloadUsers();
}

void TMUserSecurityPresenter::ToggleAccess()
{
    if (!CanToggleAccess())
        return;
    if (!EnsureDBAdminLogin())
        return;
    // Taken only after the login, whose callbacks may have changed the rows or the selection.
    const TMUserSecurityRow *row = CurrentRow();
    if (!row)
        return;
    // Name and direction are fixed before the role change: a user with access loses the role, one
    // without it receives it.
    const QString userName = row->User.UserName;
    const bool granted = row->AppGranted;
    InRoleTransaction([&] {
        if (granted)
            FBackend.WithdrawRole(FMainAppRole.RoleName, userName);
        else
            FBackend.GrantRole(FMainAppRole.RoleName, userName);
    });
    ReloadUsers();
}

void TMUserSecurityPresenter::AdminLogin()
{
    EnsureAdminLogins();
}

QString TMUserSecurityPresenter::PanelUserCount() const
{
    // Counts the rows loaded, so after a failed load it shows how many were read before the error.
    return QStringLiteral("Nalezeno %1 uživatelů").arg(FRows.size());
}

QString TMUserSecurityPresenter::PanelLoginUsers()
{
    // Both names go in with a single arg call, so a "%2" inside the first name is not taken for a
    // placeholder.
    return QStringLiteral("Přihlášen k databázi: %1, ke službě: %2").arg(FBackend.CurrentUser(), FBackend.ServiceUserName());
}
