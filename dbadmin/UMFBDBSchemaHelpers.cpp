/*
 * Turns schema and privilege operations into Firebird SQL text and runs it through the inherited
 * ExecuteStatement and QueryValue. The statement builders DescriptionStatement, GrantStatement and
 * RevokeAllStatement only compose text, while the public operations choose a form by server
 * version or Build() and execute it. Privileges make a round trip: a TFBDBPrivileges set becomes a
 * grant, and GetPrivileges reads the rows of RDB$USER_PRIVILEGES back into such a set. The
 * caller's transaction is passed down through each step, so the steps of one operation share it.
 */
#include "dbadmin/UMFBDBSchemaHelpers.h"

#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMDBUtilsIntf.h"

#include <QRegularExpression>

// The first letter plus up to 62 further characters give the limit of 63. An empty name, "1A" or
// "MY TABLE" fails, "RDB$ADMIN" passes. The pattern is static so that it is compiled only once.
bool MDBIsPlainIdentifier(const QString &AName)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return pattern.match(AName).hasMatch();
}

TMDBSchemaHelper::TMDBSchemaHelper(db::Attachment &AConnection, TMDBBuild ABuild, const QString &AName)
    : TFIBDatabaseHelper(AConnection, ABuild, AName)
{
}

// Hands the name back unchanged, so it can stand inside an arg call; the error then leaves the
// method before its statement is complete.
QString TMDBSchemaHelper::PlainName(const QString &AName) const
{
    if (!MDBIsPlainIdentifier(AName))
        RaiseError(QStringLiteral("Neplatný název databázového objektu \"%1\"").arg(AName));
    return AName;
}

// --- columns --------------------------------------------------------------

void TMDBSchemaHelper::AddField(const QString &ATable, const QString &AField, const QString &ADataType,
                                const QString &ADescription, int APosition, db::Transaction *ATransaction)
{
    // The IBDAC flavour keeps the names as given (quoted), the FIBPlus
    // flavour lets the server upper-case them.
    const bool quoted = Build() == TMDBBuild::IBDAC;
    // Both names are prepared before the first statement, so a rejected name leaves the table
    // untouched.
    const QString table = quoted ? MDBQuotedIdent(ATable) : PlainName(ATable);
    const QString field = quoted ? MDBQuotedIdent(AField) : PlainName(AField);
    ExecuteStatement(QStringLiteral("alter table %1 add %2 %3").arg(table, field, ADataType), ATransaction);
    // The add statement has no place for a position, so the column is moved by a second one; it
    // must follow the add because the column has to exist.
    ExecuteStatement(QStringLiteral("alter table %1 alter %2 position %3").arg(table, field).arg(APosition),
                     ATransaction);
    // The joined name is taken apart again by DescriptionStatement, which needs table and column
    // separately.
    if (!ADescription.trimmed().isEmpty())
        SetObjectDescription(JoinQualifiedName(ATable, AField), ADescription, obj_field, ATransaction);
}

// Reads the column's description and position first, because the drop on older servers loses both.
// Only a computed column passes the check, so a stored column, whose data the drop would destroy,
// never reaches it.
void TMDBSchemaHelper::AlterComputedField(const QString &ATable, const QString &AField, const QString &ANewSource,
                                          db::Transaction *ATransaction)
{
    QString description;
    QString source;
    int position = 0;
    if (!GetComputedFieldInfo(ATable, AField, description, source, position, ATransaction))
        RaiseError(QStringLiteral("Atribut \"%1\".\"%2\" není typu computed").arg(ATable, AField));
    const QString table = PlainName(ATable);
    const QString field = PlainName(AField);
    // From 2.5 on the definition is replaced in place, and description and position stay as they
    // are.
    if (IsServer25OrLater()) {
        ExecuteStatement(QStringLiteral("alter table %1 alter %2 %3").arg(table, field, ANewSource), ATransaction);
        return;
    }
    ExecuteStatement(QStringLiteral("alter table %1 drop %2").arg(table, field), ATransaction);
    // The new source goes in where AddField expects a data type, since both are inserted as the
    // text after the column name. The saved description and position are put back here.
    AddField(ATable, AField, ANewSource, description, position, ATransaction);
}

void TMDBSchemaHelper::DropField(const QString &ATable, const QString &AField, db::Transaction *ATransaction)
{
    ExecuteStatement(QStringLiteral("alter table %1 drop %2").arg(MDBQuotedIdent(ATable), MDBQuotedIdent(AField)),
                     ATransaction);
}

// --- domains and generators -----------------------------------------------

void TMDBSchemaHelper::CreateDomain(const QString &ADomain, const QString &ADataType, const QString &ADescription,
                                    db::Transaction *ATransaction)
{
    // The quoted name is stored exactly as given, letter case included, so the later statements
    // must use the same spelling.
    ExecuteStatement(QStringLiteral("create Domain %1 as %2").arg(MDBQuotedIdent(ADomain), ADataType), ATransaction);
    if (ADescription.trimmed().isEmpty())
        return;
    // Servers from 2.0 know "comment on"; for older ones the text is written straight into the
    // system table, where the name is a string value in single quotes and not an identifier.
    if (IsServer20OrLater())
        ExecuteStatement(
            QStringLiteral("comment on domain %1 is %2").arg(MDBQuotedIdent(ADomain), MDBQuotedStr(ADescription)),
            ATransaction);
    else
        ExecuteStatement(QStringLiteral("update RDB$FIELDS set RDB$DESCRIPTION = %1 where RDB$FIELD_NAME = %2")
                             .arg(MDBQuotedStr(ADescription), MDBQuotedStr(ADomain)),
                         ATransaction);
}

void TMDBSchemaHelper::DropDomain(const QString &ADomain, db::Transaction *ATransaction)
{
    ExecuteStatement(QStringLiteral("drop domain %1").arg(MDBQuotedIdent(ADomain)), ATransaction);
}

// Runs up to three statements in a fixed order, create, set, describe, since the last two need the
// generator to exist. The name is checked before the first one.
void TMDBSchemaHelper::CreateGenerator(const QString &AGenerator, int64_t AValue, const QString &ADescription,
                                       db::Transaction *ATransaction)
{
    const QString generator = PlainName(AGenerator);
    ExecuteStatement(QStringLiteral("create generator %1").arg(generator), ATransaction);
    SetGenerator(AGenerator, AValue, ATransaction);
    if (ADescription.trimmed().isEmpty())
        return;
    if (IsServer20OrLater())
        ExecuteStatement(QStringLiteral("comment on GENERATOR %1 is %2").arg(generator, MDBQuotedStr(ADescription)),
                         ATransaction);
    else
        ExecuteStatement(QStringLiteral("update RDB$GENERATORS set RDB$DESCRIPTION = %1 where RDB$GENERATOR_NAME = %2")
                             .arg(MDBQuotedStr(ADescription), MDBQuotedStr(AGenerator)),
                         ATransaction);
}

void TMDBSchemaHelper::SetGenerator(const QString &AGenerator, int64_t AValue, db::Transaction *ATransaction)
{
    ExecuteStatement(QStringLiteral("set generator %1 to %2").arg(PlainName(AGenerator)).arg(AValue), ATransaction);
}

// RDB$DATABASE holds a single row, so gen_id is evaluated once. With a current value of 10, a step
// of 5 returns 15 and leaves 15 stored. Generators stand outside transaction control, so a
// rollback does not take the step back.
int64_t TMDBSchemaHelper::GenID(const QString &AGenerator, int64_t AStep, db::Transaction *ATransaction)
{
    const QString sql =
        QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(PlainName(AGenerator)).arg(AStep);
    return QueryValue(sql, 0, {}, ATransaction).toLongLong();
}

// --- indices, roles, descriptions, triggers ---------------------------------

void TMDBSchemaHelper::CreateIndex(const QString &AIndex, const QString &ATable, const QString &AColumns,
                                   const QString &ADescription, bool AUnique, bool ADescending,
                                   db::Transaction *ATransaction)
{
    // Each column is checked on its own: "A, B" gives "A" and "B", while an empty entry as in
    // "A,,B" or an expression raises before the index is created.
    QStringList columns;
    for (const QString &column : AColumns.split(QLatin1Char(',')))
        columns << PlainName(column.trimmed());
    // Without UNIQUE or DESCENDING the empty texts only leave extra spaces, which SQL ignores.
    const QString sql = QStringLiteral("create %1 %2 index %3 on %4 (%5)")
                            .arg(AUnique ? QStringLiteral("UNIQUE") : QString(),
                                 ADescending ? QStringLiteral("DESCENDING") : QString(), PlainName(AIndex),
                                 PlainName(ATable), columns.join(QStringLiteral(", ")));
    ExecuteStatement(sql, ATransaction);
    if (!ADescription.trimmed().isEmpty())
        SetObjectDescription(AIndex, ADescription, obj_index, ATransaction);
}

void TMDBSchemaHelper::CreateRole(const QString &ARole, const QString &ADescription, db::Transaction *ATransaction)
{
    ExecuteStatement(QStringLiteral("Create Role %1").arg(MDBQuotedIdent(ARole)), ATransaction);
    if (!ADescription.trimmed().isEmpty())
        SetObjectDescription(ARole, ADescription, obj_sql_role, ATransaction);
}

namespace {

// Ties an object type to both ways of writing its description: the keyword for newer servers, the
// system table and its name column for older ones.
struct TDescriptionTarget
{
    TFBDBObjectType Type;
    const char *Keyword;     // of "comment on"
    const char *Table;       // system table of older servers
    const char *NameColumn;  // its name column
};

// Views share RDB$RELATIONS with tables, and expression indices share the row data of plain ones.
// For a column the name column holds its table, and DescriptionStatement adds the condition on the
// column itself. A type without a row here raises there; domains and generators have none and are
// described by their own create methods.
constexpr TDescriptionTarget DescriptionTargets[] = {
    {obj_relation, "TABLE", "RDB$RELATIONS", "RDB$RELATION_NAME"},
    {obj_view, "VIEW", "RDB$RELATIONS", "RDB$RELATION_NAME"},
    {obj_trigger, "TRIGGER", "RDB$TRIGGERS", "RDB$TRIGGER_NAME"},
    {obj_procedure, "PROCEDURE", "RDB$PROCEDURES", "RDB$PROCEDURE_NAME"},
    {obj_index, "INDEX", "RDB$INDICES", "RDB$INDEX_NAME"},
    {obj_expression_index, "INDEX", "RDB$INDICES", "RDB$INDEX_NAME"},
    {obj_exception, "EXCEPTION", "RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME"},
    {obj_field, "COLUMN", "RDB$RELATION_FIELDS", "RDB$RELATION_NAME"},
    {obj_sql_role, "ROLE", "RDB$ROLES", "RDB$ROLE_NAME"},
};

} // namespace

// Composes the text without running it, and takes the server generation as an argument so that
// either form can be produced on any connection. For column T.C and the text It's, the newer form
// is comment on COLUMN "T"."C" is 'It''s'; the older form updates RDB$RELATION_FIELDS where
// RDB$RELATION_NAME = 'T' and RDB$FIELD_NAME = 'C'.
QString TMDBSchemaHelper::DescriptionStatement(const QString &AName, const QString &ADescription,
                                               TFBDBObjectType AType, bool AServer20OrLater) const
{
    const TDescriptionTarget *target = nullptr;
    for (const TDescriptionTarget &candidate : DescriptionTargets)
        if (candidate.Type == AType)
            target = &candidate;
    // Must come before the first use of target, which is still null for an unlisted type.
    if (!target)
        RaiseError(QStringLiteral("Neznámý typ databázového objektu %1").arg(AType));

    const QString name = AName.trimmed();
    const QString description = ADescription.trimmed();
    // A blank description becomes the SQL word null without quotes, which clears the stored text
    // instead of saving an empty one.
    const QString value = description.isEmpty() ? QStringLiteral("null") : MDBQuotedStr(description);
    QString owner;
    QString column;
    if (AType == obj_field)
        SplitQualifiedName(Build(), name, owner, column, true);

    if (AServer20OrLater) {
        const QString object = AType == obj_field ? MDBQuotedIdent(owner) + QLatin1Char('.') + MDBQuotedIdent(column)
                                                  : MDBQuotedIdent(name);
        // One arg call fills all places in a single pass, so a "%1" inside the description stays
        // plain text; chained calls would replace it.
        return QStringLiteral("comment on %1 %2 is %3").arg(QLatin1String(target->Keyword), object, value);
    }
    QString sql = QStringLiteral("update %1 set RDB$DESCRIPTION = %2 where %3 = %4")
                      .arg(QLatin1String(target->Table), value, QLatin1String(target->NameColumn),
                           MDBQuotedStr(AType == obj_field ? owner : name));
    // The condition is formatted separately and then appended, because another arg call on sql
    // would also search the description already in it. Without this condition every column of the
    // table would get the text.
    if (AType == obj_field)
        sql += QStringLiteral(" and RDB$FIELD_NAME = %1").arg(MDBQuotedStr(column));
    return sql;
}

void TMDBSchemaHelper::SetObjectDescription(const QString &AName, const QString &ADescription, TFBDBObjectType AType,
                                            db::Transaction *ATransaction)
{
    ExecuteStatement(DescriptionStatement(AName, ADescription, AType, IsServer20OrLater()), ATransaction);
}

void TMDBSchemaHelper::SetTriggerActive(const QString &ATrigger, bool AActive, IMDBProgress *AProgress,
                                        db::Transaction *ATransaction)
{
    // Checked first, so an invalid name raises before the progress sink is told anything.
    const QString trigger = PlainName(ATrigger);
    MDBDoShowProgress(AProgress, pkMsg, QVariant(), QStringLiteral("Aktivuji trigger \"%1\"").arg(ATrigger));
    ExecuteStatement(QStringLiteral("alter trigger %1 %2")
                         .arg(trigger, AActive ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")),
                     ATransaction);
}

// --- privileges -------------------------------------------------------------

QString TMDBSchemaHelper::PrivilegeText(const TFBDBPrivileges &APrivileges)
{
    // UNKNOWN is no privilege and GRANT is the grant option (or a role's
    // membership), neither of them a word of the privilege list.
    return TFBDBPrivileges(APrivileges.AsInteger() & ~(TFBDBPrivileges::fpUnknown | TFBDBPrivileges::fpGrant))
        .ToString();
}

// An empty result means an ordinary user, who is named in grant and revoke without a keyword; the
// other grantee types need theirs.
QString TMDBSchemaHelper::GranteeKeyword(TFBDBObjectType AUserType) const
{
    if (AUserType == 0 || AUserType == obj_user)
        return QString();
    return ObjectTypeKeyword(Build(), AUserType);
}

// Returns an empty text when there is nothing to grant, which GrantPrivileges takes as the sign to
// run no statement. This covers a role without the GRANT bit and, for other objects, a set holding
// GRANT alone, since the grant option needs a privilege to go with.
QString TMDBSchemaHelper::GrantStatement(const QString &AUserName, const QString &AObjectName,
                                         TFBDBObjectType AUserType, TFBDBObjectType AObjectType,
                                         const TFBDBPrivileges &APrivileges) const
{
    const QString grantee = GranteeKeyword(AUserType);
    if (AObjectType == obj_sql_role) {
        // Privileges on a role are its membership.
        if (!APrivileges.Has(TFBDBPrivileges::fpGrant))
            return QString();
        return QStringLiteral("grant %1 to %2 %3").arg(MDBQuotedIdent(AObjectName), grantee, MDBQuotedIdent(AUserName));
    }
    QString privileges = PrivilegeText(APrivileges);
    if (privileges.isEmpty())
        return QString();
    // Starts as the whole name and is replaced by the table part when the object is a column.
    QString object = AObjectName;
    QString keyword;
    if (AObjectType == obj_field) {
        QString column;
        SplitQualifiedName(Build(), AObjectName, object, column, true);
        // Every privilege names the column: "SELECT,UPDATE ( C )" would
        // grant SELECT on the whole table.
        QStringList words = privileges.split(QLatin1Char(','));
        // SELECT and UPDATE on column C of T thus become SELECT ( "C" ) ,UPDATE ( "C" ) on "T".
        for (QString &word : words)
            word += QStringLiteral(" ( %1 ) ").arg(MDBQuotedIdent(column));
        privileges = words.join(QLatin1Char(','));
    } else if (AObjectType != obj_relation && AObjectType != obj_view) {
        // Tables, views and columns are granted on the bare name, so keyword stays empty for them;
        // other types put theirs before the name.
        keyword = ObjectTypeKeyword(Build(), AObjectType);
    }
    QString sql = QStringLiteral("grant %1 on %2 %3 to %4 %5")
                      .arg(privileges, keyword, MDBQuotedIdent(object), grantee, MDBQuotedIdent(AUserName));
    if (APrivileges.Has(TFBDBPrivileges::fpGrant))
        sql += QStringLiteral(" WITH GRANT OPTION");
    return sql;
}

// Takes no privilege set and always returns a statement, unlike GrantStatement. A role is revoked
// by name alone, without "on", because its only privilege is membership.
QString TMDBSchemaHelper::RevokeAllStatement(const QString &AUserName, const QString &AObjectName,
                                             TFBDBObjectType AUserType, TFBDBObjectType AObjectType) const
{
    const QString grantee = GranteeKeyword(AUserType);
    if (AObjectType == obj_sql_role)
        return QStringLiteral("revoke %1 from %2 %3").arg(MDBQuotedIdent(AObjectName), grantee, MDBQuotedIdent(AUserName));
    const QString keyword = AObjectType == obj_relation || AObjectType == obj_view
                                ? QString()
                                : ObjectTypeKeyword(Build(), AObjectType);
    const QString word = AObjectType == obj_procedure ? QStringLiteral("execute") : QStringLiteral("all");
    return QStringLiteral("revoke %1 on %2 %3 from %4 %5")
        .arg(word, keyword, MDBQuotedIdent(AObjectName), grantee, MDBQuotedIdent(AUserName));
}

// Answers what is recorded for exactly this grantee and object; what a user gains through a role
// is not included. Without matching rows the result is the empty set, so only the existence check
// tells a missing object from one without grants.
TFBDBPrivileges TMDBSchemaHelper::GetPrivileges(const QString &AUserName, const QString &AObjectName,
                                                TFBDBObjectType AUserType, TFBDBObjectType AObjectType,
                                                db::Transaction *ATransaction)
{
    TFBDBPrivileges result;
    CheckConnected();
    CheckObjectExists(AObjectType, AObjectName, ATransaction);
    const bool ibdac = Build() == TMDBBuild::IBDAC;
    // For this build the role gets a fixed set and its rows are not read; the object must still
    // exist, as that check has already run.
    if (ibdac && AUserType == obj_sql_role && AUserName.compare(QLatin1String("RDB$ADMIN"), Qt::CaseInsensitive) == 0)
        return TFBDBPrivileges(TFBDBPrivileges::fpSelect | TFBDBPrivileges::fpInsert | TFBDBPrivileges::fpUpdate
                               | TFBDBPrivileges::fpDelete | TFBDBPrivileges::fpExecute
                               | TFBDBPrivileges::fpReferences | TFBDBPrivileges::fpGrant);

    QString object = AObjectName;
    QString field;
    if (AObjectType == obj_field)
        SplitQualifiedName(Build(), AObjectName, object, field, true);
    // Ordinary users are stored with the user type 8 (0 means the same to
    // the callers).
    const TFBDBObjectType userType = AUserType == 0 ? obj_user : AUserType;

    // One text of the rows: each privilege letter, followed by "+" when it
    // was given with the grant (or admin) option.
    QString sql = QStringLiteral("select cast(list(trim(RDB$PRIVILEGE) || iif(coalesce(RDB$GRANT_OPTION, 0) > 0, '+', "
                                 "'')) as varchar(4000)) from RDB$USER_PRIVILEGES where RDB$USER = :P_USERNAME and "
                                 "RDB$RELATION_NAME = :P_OBJECTNAME and RDB$USER_TYPE = :P_USERTYPE and "
                                 "RDB$OBJECT_TYPE = :P_OBJECTTYPE");
    // Column privileges are stored on their table (object type 0) with the
    // column's name.
    const TFBDBObjectType objectType = AObjectType == obj_field ? obj_relation : AObjectType;
    // The values follow the order in which the parameters appear in the statement, so a condition
    // added later must append its value last.
    QVariantList params{AUserName, object, userType, objectType};
    // The column condition is left out only for a user's role membership in the IBDAC flavour. "is
    // not distinct from" treats two nulls as equal, which "=" would not, so a null parameter finds
    // the rows without a column.
    if (!(ibdac && userType == obj_user && AObjectType == obj_sql_role)) {
        sql += QStringLiteral(" and RDB$FIELD_NAME is not distinct from :P_FIELDNAME");
        params << TrimToVariant(field);
    }
    const QString rows = QueryValue(sql, 0, params, ATransaction).toString();
    // Rows such as "S+,U" give SELECT, UPDATE and GRANT. Empty parts are skipped, so each entry
    // has a first character to look at; unknown letters are ignored.
    for (const QString &entry : rows.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        switch (entry.at(0).toLatin1()) {
        case 'S': result.Set(TFBDBPrivileges::fpSelect, true); break;
        case 'I': result.Set(TFBDBPrivileges::fpInsert, true); break;
        case 'U': result.Set(TFBDBPrivileges::fpUpdate, true); break;
        case 'D': result.Set(TFBDBPrivileges::fpDelete, true); break;
        case 'X': result.Set(TFBDBPrivileges::fpExecute, true); break;
        case 'R': result.Set(TFBDBPrivileges::fpReferences, true); break;
        // M marks membership of a role, which the set expresses by the GRANT bit; UserHasRole
        // relies on this.
        case 'M': result.Set(TFBDBPrivileges::fpGrant, true); break;
        case 'G':
            if (ibdac)
                result.Set(TFBDBPrivileges::fpUsage, true);
            break;
        default: break;
        }
        // There is one GRANT bit for the whole set, so a single row with the option sets it, and
        // the result does not show which privilege carried it.
        if (entry.endsWith(QLatin1Char('+')))
            result.Set(TFBDBPrivileges::fpGrant, true);
    }
    return result;
}

TFBDBPrivileges TMDBSchemaHelper::GrantPrivileges(const QString &AUserName, const QString &AObjectName,
                                                  TFBDBObjectType AUserType, TFBDBObjectType AObjectType,
                                                  const TFBDBPrivileges &APrivileges, db::Transaction *ATransaction)
{
    const QString sql = GrantStatement(AUserName, AObjectName, AUserType, AObjectType, APrivileges);
    if (!sql.isEmpty())
        ExecuteStatement(sql, ATransaction);
    // Read back even when nothing was granted, so the caller gets the recorded state and not the
    // requested set. This is also where a missing object is reported if no statement ran.
    return GetPrivileges(AUserName, AObjectName, AUserType, AObjectType, ATransaction);
}

void TMDBSchemaHelper::RevokeAllPrivileges(const QString &AUserName, const QString &AObjectName,
                                           TFBDBObjectType AUserType, TFBDBObjectType AObjectType,
                                           db::Transaction *ATransaction)
{
    ExecuteStatement(RevokeAllStatement(AUserName, AObjectName, AUserType, AObjectType), ATransaction);
}

// The revoke has to come first, because a grant only adds: going from SELECT and UPDATE to SELECT
// alone would otherwise leave UPDATE in place. An empty set ends after the revoke. Pass a
// transaction if both steps must stand or fall together.
void TMDBSchemaHelper::SetPrivileges(const QString &AUserName, const QString &AObjectName, TFBDBObjectType AUserType,
                                     TFBDBObjectType AObjectType, const TFBDBPrivileges &APrivileges,
                                     db::Transaction *ATransaction)
{
    RevokeAllPrivileges(AUserName, AObjectName, AUserType, AObjectType, ATransaction);
    GrantPrivileges(AUserName, AObjectName, AUserType, AObjectType, APrivileges, ATransaction);
}

// --- role membership ----------------------------------------------------------

void TMDBSchemaHelper::GrantRole(const QString &AUserName, const QString &ARole, db::Transaction *ATransaction)
{
    // No keyword precedes the grantee, so this form is for ordinary users; GrantStatement with
    // obj_sql_role also covers other grantee types.
    ExecuteStatement(QStringLiteral("grant %1 to %2").arg(MDBQuotedIdent(ARole), MDBQuotedIdent(AUserName)),
                     ATransaction);
}

void TMDBSchemaHelper::WithdrawRole(const QString &AUserName, const QString &ARole, db::Transaction *ATransaction)
{
    ExecuteStatement(QStringLiteral("revoke %1 from %2").arg(MDBQuotedIdent(ARole), MDBQuotedIdent(AUserName)),
                     ATransaction);
}

// Takes the role first and the user second, the reverse of GrantRole and WithdrawRole. Only a
// direct membership counts, and a role that does not exist raises instead of giving false.
bool TMDBSchemaHelper::UserHasRole(const QString &ARole, const QString &AUserName, db::Transaction *ATransaction)
{
    return GetPrivileges(AUserName, ARole, obj_user, obj_sql_role, ATransaction).Has(TFBDBPrivileges::fpGrant);
}

void TMDBSchemaHelper::WithdrawAllFromUser(const QString &AUserName, db::Transaction *ATransaction)
{
    // Checked before either branch, so an older server is refused before anything is withdrawn.
    CheckMinServerVersion(TMDBVersion::Create(2, 5, 0, 0));
    if (Connection().IsRemote()) {
        ExecuteStatement(QStringLiteral("revoke all on all from user %1").arg(MDBQuotedIdent(AUserName)),
                         ATransaction);
        return;
    }
    // The embedded engine would open the server's security database for
    // "revoke all on all" (and lock the server out of it while it stays
    // open): the user's grants are withdrawn one object at a time instead.
    QStringList grants;
    // The names are collected in full before the first revoke changes the table being read. A user
    // has one row per privilege and column, and distinct reduces them to one entry per object.
    // Type 8 is the ordinary user, as in GetPrivileges.
    GetNameList(grants,
                QStringLiteral("select distinct RDB$OBJECT_TYPE || '|' || trim(RDB$RELATION_NAME) from "
                               "RDB$USER_PRIVILEGES where RDB$USER = :P_USERNAME and RDB$USER_TYPE = 8"),
                {AUserName}, ATransaction);
    for (const QString &grant : grants) {
        const TFBDBObjectType type = grant.section(QLatin1Char('|'), 0, 0).toInt();
        // Takes everything after the first bar, so an object name that itself contains a bar stays
        // whole: "0|A|B" gives type 0 and the name A|B.
        const QString object = grant.section(QLatin1Char('|'), 1);
        // Tables, procedures and roles have their form in RevokeAllStatement; what remains is
        // withdrawn as a usage privilege, with the type's keyword before the name.
        if (type == obj_relation || type == obj_procedure || type == obj_sql_role)
            ExecuteStatement(RevokeAllStatement(AUserName, object, obj_user, type), ATransaction);
        else
            ExecuteStatement(QStringLiteral("revoke usage on %1 %2 from %3")
                                 .arg(ObjectTypeKeyword(Build(), type), MDBQuotedIdent(object),
                                      MDBQuotedIdent(AUserName)),
                             ATransaction);
    }
}
