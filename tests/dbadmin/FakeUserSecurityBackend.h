/*
 * Lets code that manages users and roles run without a server and without real message boxes. A
 * test fills the public fields, hands the object over as an IMDBUserSecurityBackend and afterwards
 * reads Log, whose order shows the sequence of the logged calls. Adding and deleting a user also
 * changes Users, and the two logins set their admin flags; changes to roles are logged but leave
 * Grants as the test set them. Answers works alongside it, giving one preset reply to each
 * question and keeping the question texts in order.
 */
#pragma once
// A user-security backend in memory for the window and presenter tests
// (users, roles and grants in lists, every change logged), and recorded
// answers to the message boxes.

#include "core/base/UMEQuestions.h"
#include "dbadmin/UMIBDACUserSecurityPresenter.h"

#include <QMap>
#include <QStringList>

namespace usersecuritytest {

inline TMDBServerUser User(const QString &AName, const QString &AFirst = QString(), const QString &ALast = QString())
{
    TMDBServerUser user;
    // Clear has to come first; after the assignments it could undo them.
    user.Clear();
    user.UserName = AName;
    user.FirstName = AFirst;
    user.LastName = ALast;
    return user;
}

// A server in memory; every call that changes something is logged.
class FakeBackend : public IMDBUserSecurityBackend
{
public:
    TMDBVersion Version = TMDBVersion::Create(3, 0, 0, 0);
    // A test starts connected and with both admin rights; clear Admin or ServerAdmin to begin
    // without one, and the matching login call sets it again.
    bool Connected = true;
    bool Admin = true;
    bool ServerAdmin = true;
    QString Current = QStringLiteral("ADMIN");
    QString ServiceUser = QStringLiteral("SVC");
    QString Owner = QStringLiteral("OWNER");
    QList<TMDBServerUser> Users;
    QStringList Roles;
    QMap<QString, QList<TMDBRoleGrant>> Grants; // by user
    QString FailOnGrant;                        // a role whose grant fails
    QStringList Log;

    TMDBVersion ServerVersion() override { return Version; }
    bool IsConnected() override { return Connected; }
    bool IsAdmin() override { return Admin; }
    bool IsServerAdmin() override { return ServerAdmin; }
    QString CurrentUser() override { return Current; }
    QString ServiceUserName() override { return ServiceUser; }
    QString DatabaseOwner() override { return Owner; }
    QList<TMDBServerUser> ListUsers(TMSecOpType AMode) override
    {
        // Listing is logged too, with its mode, so an exact comparison of Log must expect these
        // entries.
        Log << QStringLiteral("list %1").arg(AMode);
        return Users;
    }
    void AddUser(TMSecOpType, const TMDBServerUser &AUser, const QString &APassword) override
    {
        Log << QStringLiteral("add %1 %2").arg(AUser.UserName, APassword);
        Users.append(AUser);
    }
    void ModifyUser(TMSecOpType, const TMDBServerUser &AUser, const QString &APassword) override
    {
        // Users keeps its old entry, so a test sees the change in Log and not in the next
        // ListUsers.
        Log << QStringLiteral("modify %1 %2").arg(AUser.UserName, APassword);
    }
    void DeleteUser(TMSecOpType, const TMDBServerUser &AUser) override
    {
        Log << QStringLiteral("delete %1").arg(AUser.UserName);
        Users.removeIf([&](const TMDBServerUser &u) { return u.UserName == AUser.UserName; });
    }
    void UpdateChangedPassword(const QString &AUserName, const QString &) override { Log << "password " + AUserName; }
    QStringList RoleNames() override { return Roles; }
    QList<TMDBRoleGrant> UserRoleGrants(const QString &AUserName) override { return Grants.value(AUserName); }
    // Looks at Grants only: a GrantRole or WithdrawRole call before it does not change the answer.
    bool UserHasRole(const QString &AUserName, const QString &ARoleName) override
    {
        for (const TMDBRoleGrant &grant : Grants.value(AUserName))
            if (grant.RoleName == ARoleName)
                return true;
        return false;
    }
    void GrantRole(const QString &ARoleName, const QString &AUserName) override
    {
        // Throws before logging, so a failed grant leaves no entry in Log.
        if (ARoleName == FailOnGrant)
            throw Exception(QStringLiteral("grant failed"));
        Log << QStringLiteral("grant %1 %2").arg(ARoleName, AUserName);
    }
    void WithdrawRole(const QString &ARoleName, const QString &AUserName) override
    {
        Log << QStringLiteral("withdraw %1 %2").arg(ARoleName, AUserName);
    }
    void WithdrawAllFromUser(const QString &AUserName) override { Log << "withdraw-all " + AUserName; }
    void CommitRoles() override { Log << QStringLiteral("commit"); }
    void RollbackRoles() override { Log << QStringLiteral("rollback"); }
    void LoginDBAdmin(const QString &AOwner, const QString &APassword) override
    {
        // Any password is accepted and logged, so a test can check what was passed on.
        Log << QStringLiteral("login-db %1 %2").arg(AOwner, APassword);
        Admin = true;
    }
    void LoginServerAdmin(const QString &APassword) override
    {
        Log << "login-server " + APassword;
        ServerAdmin = true;
    }
};

// Answers every box with one button and keeps the texts.
class Answers : public IMEQuestions
{
public:
    int Answer = MEMsgResult::idYes;
    QStringList Texts;
    int Ask(const TMEQuestion &AQuestion) override
    {
        Texts << AQuestion.Text;
        return Answer;
    }
};

} // namespace usersecuritytest
