#pragma once
// Schema changes and privileges on a database connection: columns, domains,
// generators, indices, roles, descriptions and trigger state; reading,
// granting and withdrawing privileges and role membership.
//
// Every operation runs in the transaction given as its last argument (or,
// without one, in a transaction of its own as ExecuteStatement does) and
// never commits the caller's transaction: the caller commits or rolls back.
// A step that fails leaves the earlier steps of the same operation done in
// that transaction.
//
// Names that a statement places between double quotes are quoted with
// MDBQuotedIdent; names that it places bare (so that the server upper-cases
// them, as the update scripts expect) must be plain identifiers, else
// "Neplatný název databázového objektu" is raised before anything runs.
// Descriptions travel as literals with their single quotes doubled; data
// type, computed source and column texts are SQL fragments of the update
// scripts and are inserted as they stand.

#include "dbadmin/UMFBDBUserSecurity.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"

#include <cstdint>

class IMDBProgress;

// A bare SQL name: a letter, then letters, digits, "_" or "$", at most 63
// characters.
bool MDBIsPlainIdentifier(const QString &AName);

class TMDBSchemaHelper : public TFIBDatabaseHelper
{
public:
    TMDBSchemaHelper(db::Attachment &AConnection, TMDBBuild ABuild,
                     const QString &AName = QStringLiteral("Database"));

    // Columns. APosition counts from 1. The description, when not blank,
    // is written as the column's comment.
    void AddField(const QString &ATable, const QString &AField, const QString &ADataType, const QString &ADescription,
                  int APosition, db::Transaction *ATransaction = nullptr);
    void CreateField(const QString &ATable, const QString &AField, const QString &ADataType,
                     const QString &ADescription, int APosition, db::Transaction *ATransaction = nullptr)
    {
        AddField(ATable, AField, ADataType, ADescription, APosition, ATransaction);
    }
    // ANewSource is the column's new definition (its computed-by clause);
    // raises "Atribut "%s"."%s" není typu computed" for a stored column.
    void AlterComputedField(const QString &ATable, const QString &AField, const QString &ANewSource,
                            db::Transaction *ATransaction = nullptr);
    void DropField(const QString &ATable, const QString &AField, db::Transaction *ATransaction = nullptr);

    // Domains.
    void CreateDomain(const QString &ADomain, const QString &ADataType, const QString &ADescription,
                      db::Transaction *ATransaction = nullptr);
    void AddDomain(const QString &ADomain, const QString &ADataType, const QString &ADescription,
                   db::Transaction *ATransaction = nullptr)
    {
        CreateDomain(ADomain, ADataType, ADescription, ATransaction);
    }
    void DropDomain(const QString &ADomain, db::Transaction *ATransaction = nullptr);

    // Generators.
    void CreateGenerator(const QString &AGenerator, int64_t AValue, const QString &ADescription,
                         db::Transaction *ATransaction = nullptr);
    void SetGenerator(const QString &AGenerator, int64_t AValue, db::Transaction *ATransaction = nullptr);
    // The generator advanced by AStep; a step of 0 reads its current value.
    int64_t GenID(const QString &AGenerator, int64_t AStep, db::Transaction *ATransaction = nullptr);

    // Indices and roles. AColumns is the column list ("A, B").
    void CreateIndex(const QString &AIndex, const QString &ATable, const QString &AColumns,
                     const QString &ADescription = QString(), bool AUnique = false, bool ADescending = false,
                     db::Transaction *ATransaction = nullptr);
    void CreateRole(const QString &ARole, const QString &ADescription = QString(),
                    db::Transaction *ATransaction = nullptr);

    // The object's comment; an empty description clears it. A column is
    // named "TABLE.COLUMN" with AType obj_field.
    void SetObjectDescription(const QString &AName, const QString &ADescription, TFBDBObjectType AType,
                              db::Transaction *ATransaction = nullptr);

    // Switches the trigger on or off, reporting "Aktivuji trigger "%s"" to
    // the sink first (none may be given).
    void SetTriggerActive(const QString &ATrigger, bool AActive, IMDBProgress *AProgress,
                          db::Transaction *ATransaction = nullptr);

    // Privileges of a grantee (AUserType: 0 or obj_user for an ordinary
    // user, or obj_sql_role, obj_procedure, obj_trigger, obj_view) on an
    // object; a column is named "TABLE.COLUMN" with AObjectType obj_field.
    // For AObjectType obj_sql_role the GRANT bit means membership of the
    // role. On any other object the GRANT bit means the grant option: it is
    // read from the grant option of the rows and written as
    // WITH GRANT OPTION. Raises "Databázový objekt "%s" neexistuje" for a
    // missing object.
    TFBDBPrivileges GetPrivileges(const QString &AUserName, const QString &AObjectName, TFBDBObjectType AUserType,
                                  TFBDBObjectType AObjectType, db::Transaction *ATransaction = nullptr);
    // Grants the set (nothing for an empty one) and answers the privileges
    // afterwards.
    TFBDBPrivileges GrantPrivileges(const QString &AUserName, const QString &AObjectName, TFBDBObjectType AUserType,
                                    TFBDBObjectType AObjectType, const TFBDBPrivileges &APrivileges,
                                    db::Transaction *ATransaction = nullptr);
    // Withdraws every privilege ("execute" on a procedure, "all" otherwise).
    void RevokeAllPrivileges(const QString &AUserName, const QString &AObjectName, TFBDBObjectType AUserType,
                             TFBDBObjectType AObjectType, db::Transaction *ATransaction = nullptr);
    // RevokeAllPrivileges, then GrantPrivileges of the new set.
    void SetPrivileges(const QString &AUserName, const QString &AObjectName, TFBDBObjectType AUserType,
                       TFBDBObjectType AObjectType, const TFBDBPrivileges &APrivileges,
                       db::Transaction *ATransaction = nullptr);

    // Role membership of a user.
    void GrantRole(const QString &AUserName, const QString &ARole, db::Transaction *ATransaction = nullptr);
    void WithdrawRole(const QString &AUserName, const QString &ARole, db::Transaction *ATransaction = nullptr);
    bool UserHasRole(const QString &ARole, const QString &AUserName, db::Transaction *ATransaction = nullptr);
    // Withdraws every privilege and role of the user (server 2.5 or later).
    void WithdrawAllFromUser(const QString &AUserName, db::Transaction *ATransaction = nullptr);

    // Statement texts (public so that their form can be checked on the
    // database without running the whole operation).
    // The privilege words of a grant: the set without UNKNOWN and GRANT.
    static QString PrivilegeText(const TFBDBPrivileges &APrivileges);
    QString GrantStatement(const QString &AUserName, const QString &AObjectName, TFBDBObjectType AUserType,
                           TFBDBObjectType AObjectType, const TFBDBPrivileges &APrivileges) const;
    QString RevokeAllStatement(const QString &AUserName, const QString &AObjectName, TFBDBObjectType AUserType,
                               TFBDBObjectType AObjectType) const;
    QString DescriptionStatement(const QString &AName, const QString &ADescription, TFBDBObjectType AType,
                                 bool AServer20OrLater) const;

protected:
    // AName when it is a plain identifier, else the error.
    QString PlainName(const QString &AName) const;

private:
    QString GranteeKeyword(TFBDBObjectType AUserType) const;
};
