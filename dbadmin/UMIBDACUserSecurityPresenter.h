#pragma once
// What the user-security window does, without its widgets: the choice of the
// administration mode, the list of users with their access and
// administrator flags, the actions on them, the escalation logins as the
// database owner and as SYSDBA, and the texts of the status bar. The window
// only shows the rows and forwards its actions here; everything that talks
// to the database or the security service goes through
// IMDBUserSecurityBackend, so the whole logic runs without a server.

#include "core/base/Exception.h"
#include "core/base/UMDBVersionUtils.h"
#include "dbadmin/UMFBDBUserSecurity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

WENDLOR_DECLARE_EXCEPTION(EMIBDACUserSecurityError, Exception)

// How users are administered: the program's own users table (embedded
// engine), the security service (servers before 3.0) or SQL (3.0 and later).
enum TMSecOpType { sotUnknown, sotEmbedded, sotService, sotSQL };
// "Neznámý typ administrace uživatelů".
[[noreturn]] void RaiseUnknownSecOpType();

// One grant of a role to a user as the database stores it.
struct TMDBRoleGrant
{
    QString RoleName;
    QString Grantor;
    bool GrantOption = false;
};

// The account and role operations the window needs, on its private
// connection and security service.
class IMDBUserSecurityBackend
{
public:
    virtual ~IMDBUserSecurityBackend() = default;

    virtual TMDBVersion ServerVersion() = 0;
    // The private connection is up.
    virtual bool IsConnected() = 0;
    // The private connection's user is the database owner, SYSDBA or a
    // member of RDB$ADMIN.
    virtual bool IsAdmin() = 0;
    // The private connection (3.0 and later) or the security service (before
    // 3.0) works as a server administrator.
    virtual bool IsServerAdmin() = 0;
    virtual QString CurrentUser() = 0;
    virtual QString ServiceUserName() = 0;
    virtual QString DatabaseOwner() = 0;

    // All users of the mode, with their names and the Active and
    // SystemAdmin flags.
    virtual QList<TMDBServerUser> ListUsers(TMSecOpType AMode) = 0;
    virtual void AddUser(TMSecOpType AMode, const TMDBServerUser &AUser, const QString &APassword) = 0;
    virtual void ModifyUser(TMSecOpType AMode, const TMDBServerUser &AUser, const QString &APassword) = 0;
    virtual void DeleteUser(TMSecOpType AMode, const TMDBServerUser &AUser) = 0;
    // After a change of AUserName's password: the security service, the
    // private connection and the caller's connection that work as that user
    // log in again with the new password.
    virtual void UpdateChangedPassword(const QString &AUserName, const QString &APassword) = 0;

    // The roles of the database, in order.
    virtual QStringList RoleNames() = 0;
    // The role grants of a user (none for an empty name).
    virtual QList<TMDBRoleGrant> UserRoleGrants(const QString &AUserName) = 0;
    virtual bool UserHasRole(const QString &AUserName, const QString &ARoleName) = 0;
    virtual void GrantRole(const QString &ARoleName, const QString &AUserName) = 0;
    virtual void WithdrawRole(const QString &ARoleName, const QString &AUserName) = 0;
    virtual void WithdrawAllFromUser(const QString &AUserName) = 0;
    // Commits, or undoes, the grants and withdrawals made since the last
    // call of either.
    virtual void CommitRoles() = 0;
    virtual void RollbackRoles() = 0;

    // Check the password (a wrong one raises) and log in as that user: the
    // private connection as the owner; as SYSDBA the private connection (3.0
    // and later) and the security service.
    virtual void LoginDBAdmin(const QString &AOwner, const QString &APassword) = 0;
    virtual void LoginServerAdmin(const QString &APassword) = 0;
};

// One row of the list.
struct TMUserSecurityRow
{
    TMDBServerUser User;
    bool AppGranted = true;

    // The trimmed first, middle and last name, the non-empty ones joined by
    // single blanks.
    QString FullName() const;
};

class TMUserSecurityPresenter
{
public:
    // Asks for the password of a fixed user; false when cancelled.
    using TAskLoginEvent = std::function<bool(const QString &AUserName, QString &APassword)>;
    // Edits a user: the record, the password chosen, the names already
    // present and the roles; false when cancelled.
    using TEditUserEvent = std::function<bool(TMDBServerUser &AUser, QString &APassword,
                                              const QStringList &AExistingUsers, TMDBServerUserGrantedRoles &ARoles)>;

    explicit TMUserSecurityPresenter(IMDBUserSecurityBackend &ABackend);

    // The application role (none when null), the users that are never
    // deleted and, for the embedded engine, the own users table. Refuses a
    // user who is not an administrator of the database.
    void Setup(const TMDBUserSecuritySQLRole *AMainAppRole, const TMDBStringArray &AProtectedUsers,
               const TMDBEmbeddedServerSecurityOptions *AEmbeddedOptions);
    // Chooses the mode and loads the list.
    void InitUserSecurity();

    const TAskLoginEvent &OnAskLogin() const { return FOnAskLogin; }
    void SetOnAskLogin(const TAskLoginEvent &AEvent) { FOnAskLogin = AEvent; }
    const TEditUserEvent &OnEditUser() const { return FOnEditUser; }
    void SetOnEditUser(const TEditUserEvent &AEvent) { FOnEditUser = AEvent; }
    // Called after the rows or the logins changed.
    const std::function<void()> &OnChanged() const { return FOnChanged; }
    void SetOnChanged(const std::function<void()> &AEvent) { FOnChanged = AEvent; }

    TMSecOpType SecOpType() const { return FSecOpType; }
    bool IsEmbeddedServer() const { return FIsEmbeddedServer; }
    // "Srp" on servers 3.0 and later: the plugin of the users listed and created.
    const QString &SecPlugin() const { return FSecPlugin; }
    const TMDBStringArray &ProtectedUsers() const { return FProtectedUsers; }
    const TMDBUserSecuritySQLRole &MainAppRole() const { return FMainAppRole; }
    bool HasAppRole() const { return !FMainAppRole.RoleName.isEmpty(); }

    const QList<TMUserSecurityRow> &Rows() const { return FRows; }
    QStringList UserNames() const;
    // The current row, -1 for none.
    int CurrentIndex() const { return FCurrentIndex; }
    void SetCurrentIndex(int AIndex);
    const TMUserSecurityRow *CurrentRow() const;

    // Enabled, visible and checked states of the actions and columns.
    bool CanEdit() const { return CurrentRow() != nullptr; }
    bool CanDelete();
    bool CanDeleteUser(const QString &AUserName);
    bool AccessVisible() const { return HasAppRole(); }
    bool CanToggleAccess() const;
    bool AccessChecked() const;
    bool AdminLoginEnabled();
    bool DBAdminColumnVisible();
    bool ActiveColumnVisible();

    // The actions. A cancelled login or editor ends them quietly.
    void NewUser();
    void EditUser();
    void DeleteUser();
    void ToggleAccess();
    void AdminLogin();
    void ReloadUsers();

    // The roles of a user, which of them it holds and which of them this
    // login may change.
    TMDBServerUserGrantedRoles LoadUserRoles(const QString &AUserName);
    void ApplyUserRoles(const QString &AUserName, const TMDBServerUserGrantedRoles &ARoles);

    bool IsDBAdminLoggedOn();
    bool IsServerAdminLoggedOn();
    bool EnsureDBAdminLogin();
    bool EnsureServerAdminLogin();
    bool EnsureAdminLogins();

    QString PanelUserCount() const;
    QString PanelLoginUsers();

private:
    bool IsServerAtLeast(int AMajor, int AMinor);
    bool IsProtected(const QString &AUserName) const;
    // Refuses to withdraw RDB$ADMIN from a protected user.
    void CheckNotDemoted(const QString &AUserName, const TMDBServerUserGrantedRole &AWithdrawn) const;
    void CheckMode() const;
    void Changed();
    // Runs role changes and commits them all, or none when one fails.
    template <typename Fn>
    void InRoleTransaction(Fn &&AWork);

    IMDBUserSecurityBackend &FBackend;
    bool FDBAdminLoggedOn = false;
    bool FIsEmbeddedServer = false;
    TMDBStringArray FGrantRoles;
    TMDBStringArray FProtectedUsers;
    TMDBUserSecuritySQLRole FMainAppRole;
    TMSecOpType FSecOpType = sotUnknown;
    QString FSecPlugin;
    QList<TMUserSecurityRow> FRows;
    int FCurrentIndex = -1;
    TAskLoginEvent FOnAskLogin;
    TEditUserEvent FOnEditUser;
    std::function<void()> FOnChanged;
};
