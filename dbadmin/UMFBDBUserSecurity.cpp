/*
 * Builds the SQL text for managing server users and for looking into the program's own users
 * table, and holds small helpers for string arrays, icons and privilege bits. The statement
 * methods only return text; running it is left to the caller. Create, alter and drop share the
 * same quoting and plugin clause, and the server version decides which parts are written. Service
 * parameters are derived from a connection's login at the end.
 */
#include "dbadmin/UMFBDBUserSecurity.h"

#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"

#include <QAction>
#include <QRegularExpression>

TMDBStringArray MakeMDBStringArray(std::initializer_list<QString> AItems)
{
    return TMDBStringArray(AItems);
}

// Works on a copy; AArray itself is not changed.
TMDBStringArray MDBStringArrayAdd(const TMDBStringArray &AArray, const QString &AText)
{
    TMDBStringArray result = AArray;
    if (!MDBStringArrayContains(AText, result))
        result.append(AText);
    return result;
}

TMDBStringArray MDBStringArrayAddMany(const TMDBStringArray &AArray, std::initializer_list<QString> ATexts)
{
    TMDBStringArray result = AArray;
    // Each text is checked against the result so far, so repeats within ATexts are dropped too:
    // adding "A", "B", "A" to an empty array gives "A", "B".
    for (const QString &text : ATexts)
        result = MDBStringArrayAdd(result, text);
    return result;
}

bool MDBStringArrayContains(const QString &AText, const TMDBStringArray &AArray)
{
    return AArray.contains(AText, Qt::CaseSensitive);
}

int AddIconToImageList(QList<QIcon> &AImageList, const QIcon &AIcon)
{
    if (AIcon.isNull())
        return -1;
    AImageList.append(AIcon);
    // The new icon is the last one, so its index is the size less one: the fourth icon gets 3.
    return static_cast<int>(AImageList.size() - 1);
}

int SetActionIcon(QAction *AAction, const QIcon &AIcon)
{
    if (!AAction || AIcon.isNull())
        return -1;
    AAction->setIcon(AIcon);
    return 0;
}

// --- server user ----------------------------------------------------------

namespace {

// Gate for the syntax used from Firebird 3.0 on: the plugin clause and the active state.
bool IsServer30(const TMDBVersion &AVersion)
{
    return AVersion >= TMDBVersion::Create(3, 0, 0, 0);
}

// " KEYWORD 'value'" when the trimmed value is not empty; the value itself
// is written untrimmed.
QString Clause(const char *AKeyword, const QString &AValue)
{
    if (AValue.trimmed().isEmpty())
        return QString();
    return QLatin1Char(' ') + QLatin1String(AKeyword) + QLatin1Char(' ') + MDBQuotedStr(AValue);
}

QString PluginClause(const TMDBVersion &AVersion, const QString &APlugin)
{
    // The version is tested before the name, so for an older server any plugin name is passed over
    // without an error.
    if (!IsServer30(AVersion) || APlugin.trimmed().isEmpty())
        return QString();
    // The plugin is written bare, so only a plain name is accepted.
    if (!QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")).match(APlugin.trimmed()).hasMatch())
        throw Exception(QStringLiteral("Neplatný název autentizačního pluginu \"%1\"").arg(APlugin));
    // "Srp" gives " USING PLUGIN Srp"; the leading blank lets the clause be appended directly.
    return QStringLiteral(" USING PLUGIN ") + APlugin.trimmed();
}

} // namespace

void TMDBServerUser::Clear()
{
    *this = TMDBServerUser();
}

QString TMDBServerUser::GetFullUserName() const
{
    QString result = FirstName + QLatin1Char(' ');
    if (!MiddleName.trimmed().isEmpty())
        result += MiddleName.trimmed() + QLatin1Char(' ');
    // The outer trim removes the blank left over when the first or last name is missing.
    return (result + LastName.trimmed()).trimmed();
}

// Throws when the name or password is blank. Blank name parts are left out, and the active state
// is written only to switch it off, as a new user is active by default.
QString TMDBServerUser::GetSQLStrForCreate(const TMDBVersion &AFBServerVersion, const QString &APassword) const
{
    if (UserName.trimmed().isEmpty() || APassword.trimmed().isEmpty())
        throw Exception(QStringLiteral("Pro vytvoření uživatele musí být zadáno uživatelské jméno a heslo"));
    QString sql = QStringLiteral("create USER ") + MDBQuotedIdent(UserName) + Clause("PASSWORD", APassword)
                  + Clause("FIRSTNAME", FirstName) + Clause("MIDDLENAME", MiddleName) + Clause("LASTNAME", LastName);
    if (SystemAdmin)
        sql += QStringLiteral(" grant ADMIN ROLE");
    if (IsServer30(AFBServerVersion) && !Active)
        sql += QStringLiteral(" INACTIVE");
    return sql + PluginClause(AFBServerVersion, SecPlugin);
}

// Needs a password on each call, even when only other data change. Name parts that are blank are
// left out, so the server keeps the stored ones.
QString TMDBServerUser::GetSQLStrForAlter(const TMDBVersion &AFBServerVersion, const QString &APassword,
                                          bool AUpdateActive) const
{
    if (UserName.trimmed().isEmpty() || APassword.trimmed().isEmpty())
        throw Exception(QStringLiteral("Pro úpravu uživatele musí být zadáno uživatelské jméno a heslo"));
    QString sql = QStringLiteral("alter USER ") + MDBQuotedIdent(UserName) + Clause("PASSWORD", APassword)
                  + Clause("FIRSTNAME", FirstName) + Clause("MIDDLENAME", MiddleName) + Clause("LASTNAME", LastName);
    // Unlike create, the admin role is written either way, because the server would keep an
    // existing right that the statement does not mention.
    sql += SystemAdmin ? QStringLiteral(" grant ADMIN ROLE") : QStringLiteral(" revoke ADMIN ROLE");
    // With AUpdateActive false the user's state on the server stays untouched.
    if (IsServer30(AFBServerVersion) && AUpdateActive)
        sql += Active ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE");
    return sql + PluginClause(AFBServerVersion, SecPlugin);
}

QString TMDBServerUser::GetSQLStrForDelete(const TMDBVersion &AFBServerVersion) const
{
    return QStringLiteral("drop user ") + MDBQuotedIdent(UserName) + PluginClause(AFBServerVersion, SecPlugin);
}

QString TMDBServerUser::GetSQLStrForExists(const TMDBVersion &AFBServerVersion) const
{
    // The name is a string value here, not an identifier as in the other statements.
    QString sql = QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME = ") + MDBQuotedStr(UserName);
    // From 3.0 on the same name may exist under several plugins; without this condition the count
    // could exceed 1.
    if (IsServer30(AFBServerVersion) && !SecPlugin.trimmed().isEmpty())
        sql += QStringLiteral(" and SEC$PLUGIN = ") + MDBQuotedStr(SecPlugin);
    return sql;
}

// --- own users table ------------------------------------------------------

QString TMDBEmbeddedServerSecurityOptions::GetTableExistsUserStmt() const
{
    // Only table and column names are put into the text; the user name is bound as P_USERNAME by
    // the caller.
    return QStringLiteral("select count(*) as CNT from %1 where %2 = :P_USERNAME")
        .arg(UsersTableName, UsernameFieldname);
}

QString TMDBEmbeddedServerSecurityOptions::GetTableSelectUsersStmt() const
{
    // The column order is fixed, whatever the fields are called: user name, password, first,
    // middle and last name.
    return QStringLiteral("select %1, %2, %3, %4, %5 from %6 ")
        .arg(UsernameFieldname, PasswordFieldname, FirstnameFieldname, MiddlenameFieldname, LastnameFieldname,
             UsersTableName);
}

// --- privileges -----------------------------------------------------------

QString TFBDBPrivileges::ToString() const
{
    // This table sets the output order, which is not the bit order: 192 (64 + 128) gives
    // "USAGE,REFERENCES". Bits without an entry are ignored.
    static const std::pair<TPrivilege, const char *> order[] = {
        {fpUnknown, "UNKNOWN"}, {fpSelect, "SELECT"}, {fpInsert, "INSERT"},          {fpUpdate, "UPDATE"}, {fpDelete, "DELETE"},
        {fpExecute, "EXECUTE"}, {fpUsage, "USAGE"},   {fpReferences, "REFERENCES"}, {fpGrant, "GRANT"}};
    QStringList names;
    for (const auto &[privilege, name] : order)
        if (Has(privilege))
            names << QLatin1String(name);
    return names.join(QLatin1Char(','));
}

// --- services -------------------------------------------------------------

db::ServiceParams SetupFIBServiceFromDatabase(const db::Attachment &ADatabase, QString *APath)
{
    // The database string holds server and path together. A service attaches to the server alone,
    // so only the server goes into the parameters and the path is handed back through APath when
    // wanted.
    const TFBDBDatabaseName name = ParseDatabaseName(ADatabase.Params().Database);
    db::ServiceParams params;
    params.Host = name.Server;
    params.User = ADatabase.Params().User;
    params.Password = ADatabase.Params().Password;
    if (APath)
        *APath = name.Path;
    return params;
}
