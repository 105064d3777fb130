#pragma once
// Plain records describing Firebird server users, their roles and the
// program's own users table; the statements that create, alter, drop and
// look up a server user; the privilege bit set; string-array helpers.

#include "core/base/UMDBVersionUtils.h"
#include "dbadmin/UMDBHash.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/Service.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>

class QAction;
namespace db {
class Attachment;
}

// The array with the text at the end unless it already holds it (exact,
// case-sensitive comparison).
TMDBStringArray MakeMDBStringArray(std::initializer_list<QString> AItems);
TMDBStringArray MDBStringArrayAdd(const TMDBStringArray &AArray, const QString &AText);
TMDBStringArray MDBStringArrayAddMany(const TMDBStringArray &AArray, std::initializer_list<QString> ATexts);
bool MDBStringArrayContains(const QString &AText, const TMDBStringArray &AArray);

// Appends the icon to the image list and answers its index; -1 for an
// empty icon.
int AddIconToImageList(QList<QIcon> &AImageList, const QIcon &AIcon);
// Makes the icon the action's image; -1 without an action or an icon,
// otherwise 0.
int SetActionIcon(QAction *AAction, const QIcon &AIcon);

struct TMDBServerUser
{
    QString UserName;
    QString FirstName;
    QString MiddleName;
    QString LastName;
    QString SecPlugin; // empty or "Srp"
    bool Active = true;
    bool DBAdmin = false;
    bool SystemAdmin = false;

    void Clear();
    QString GetFullUserName() const;
    // Statements for a server of version AFBServerVersion. The password
    // appears in them as a literal: show such a text only through
    // MDBRedactPasswords.
    QString GetSQLStrForCreate(const TMDBVersion &AFBServerVersion, const QString &APassword) const;
    QString GetSQLStrForAlter(const TMDBVersion &AFBServerVersion, const QString &APassword, bool AUpdateActive) const;
    QString GetSQLStrForDelete(const TMDBVersion &AFBServerVersion) const;
    QString GetSQLStrForExists(const TMDBVersion &AFBServerVersion) const;
};
using pMDBServerUser = TMDBServerUser *;

struct TMDBServerUserGrantedRole
{
    QString RoleName;
    QString RoleGrantor;
    bool RoleGranted = false;
    bool RoleGranCanBeChanged = false;

    void Clear() { *this = TMDBServerUserGrantedRole(); }
};

struct TMDBServerUserGrantedRoles
{
    QList<TMDBServerUserGrantedRole> FRoles;

    void Append(const TMDBServerUserGrantedRole &ARole) { FRoles.append(ARole); }
    void Clear() { FRoles.clear(); }
    int Count() const { return static_cast<int>(FRoles.size()); }
    TMDBServerUserGrantedRole GetRole(int AIndex) const { return FRoles.at(AIndex); }
    void SetRole(int AIndex, const TMDBServerUserGrantedRole &ARole) { FRoles[AIndex] = ARole; }
};

struct TMDBUserSecuritySQLRole
{
    QString RoleName;
    QString RoleDescription;
    TMDBStringArray IncludedUsers;
    TMDBStringArray ExcludedUsers;
    QIcon IconHandle;

    void Clear() { *this = TMDBUserSecuritySQLRole(); }
};
using TMDBUserSecuritySQLRoleArray = QList<TMDBUserSecuritySQLRole>;

struct TMDBEmbeddedServerSecurityOptions
{
    QString UsersTableName;
    QString UsernameFieldname;
    QString PasswordFieldname;
    QString FirstnameFieldname;
    QString MiddlenameFieldname;
    QString LastnameFieldname;
    TMDBHashStr *HashStr = nullptr; // not owned
    TMDBHashType HashType = mehtBytes;

    void Clear() { *this = TMDBEmbeddedServerSecurityOptions(); }
    // The table and column names come from the program's own settings.
    QString GetTableExistsUserStmt() const;
    QString GetTableSelectUsersStmt() const;
};

// Privileges as one integer, one bit each.
class TFBDBPrivileges
{
public:
    enum TPrivilege : int {
        fpUnknown = 1,
        fpSelect = 2,
        fpInsert = 4,
        fpUpdate = 8,
        fpDelete = 16,
        fpExecute = 32,
        fpReferences = 64,
        fpUsage = 128,
        fpGrant = 256
    };

    TFBDBPrivileges() = default;
    explicit TFBDBPrivileges(int AValue) : FValue(AValue) {}

    void Clear() { FValue = 0; }
    bool IsEmpty() const { return FValue == 0; }
    bool Has(TPrivilege APrivilege) const { return (FValue & APrivilege) != 0; }
    void Set(TPrivilege APrivilege, bool AOn) { FValue = AOn ? (FValue | APrivilege) : (FValue & ~APrivilege); }
    int AsInteger() const { return FValue; }
    QVariant AsVariant() const { return FValue; }
    static TFBDBPrivileges FromVariant(const QVariant &AValue) { return TFBDBPrivileges(AValue.toInt()); }
    // "SELECT,UPDATE,GRANT": UNKNOWN, SELECT, INSERT, UPDATE, DELETE,
    // EXECUTE, USAGE, REFERENCES, GRANT in that order; empty for no bits.
    QString ToString() const;

private:
    int FValue = 0;
};

// The services-API parameters that reach the server of a database
// connection with its login; APath receives the database path on it.
db::ServiceParams SetupFIBServiceFromDatabase(const db::Attachment &ADatabase, QString *APath = nullptr);
