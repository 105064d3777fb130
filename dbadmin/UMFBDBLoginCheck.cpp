/*
 * Decides whether a user name and password are valid, either by attaching a server's security
 * service with them or by comparing a password hash with the USERS table of a connected database.
 * Failure comes as an exception and success as a plain return, so there is no result to test. The
 * routines that take their credentials from a connection only gather them and pass them on to the
 * two that do the work. The table check needs an open connection, and names are filled in only for
 * a user that matched.
 */
#include "dbadmin/UMFBDBLoginCheck.h"

#include "platform/db/Service.h"
#include "platform/db/Statement.h"

void GetServerUserInfo(const QString &AServer, int APort, const QString &AUserName, const QString &APassword,
                       TMDBServerUser *ANames)
{
    db::ServiceParams params;
    // A name of blanks counts as empty. With port 3051, " srv " becomes "srv/3051" and a blank
    // name becomes "localhost/3051".
    params.Host = AServer.trimmed().isEmpty() ? QStringLiteral("localhost") : AServer.trimmed();
    if (APort != 0)
        params.Host += QLatin1Char('/') + QString::number(APort);
    params.User = AUserName;
    params.Password = APassword;
    // The attach must run even when no names are wanted, so the early return stands after it.
    db::Service service(params);
    if (!ANames)
        return;
    for (const db::ServiceUser &user : service.Users()) {
        if (user.UserName.compare(AUserName, Qt::CaseInsensitive) == 0) {
            ANames->UserName = user.UserName;
            ANames->FirstName = user.FirstName;
            ANames->MiddleName = user.MiddleName;
            ANames->LastName = user.LastName;
            return;
        }
    }
    throw EMFBDBLoginError(QStringLiteral("Žádné informace o uživateli \"%1\"").arg(AUserName));
}

void IBDACGetServerUserInfo(const db::Attachment &AConnection, TMDBServerUser *ANames)
{
    const db::ServiceParams params = SetupFIBServiceFromDatabase(AConnection);
    // The host of the database string may carry its port ("host/3051").
    GetServerUserInfo(params.Host, 0, params.User, params.Password, ANames);
}

void IBDACCheckUserPassword(db::Attachment &AConnection, const QString &AUserName, const QString &APassword,
                            std::optional<TMDBHashType> AHashType, TMDBServerUser *ANames, const TMDBHashStr &AHashStr)
{
    // The presence of a hash type also picks the build, which decides the transaction options
    // below.
    const TMDBBuild build = AHashType ? TMDBBuild::IBDAC : TMDBBuild::FIBPlus;
    TFIBDatabaseHelper(AConnection, build).CheckConnected();

    db::TransactionOptions options;
    if (build == TMDBBuild::FIBPlus) {
        options = db::TransactionOptions::ReadOnlyCommitted();
        options.Wait = false;
    }
    db::Transaction transaction(AConnection, options);
    transaction.Start();
    // User names are compared as the server compares logins: the accounts
    // window stores them in capitals, and "admin" is the login ADMIN.
    db::Statement query(AConnection, &transaction,
                        QStringLiteral("select USER_NAME, PASSWD, FIRST_NAME, MIDDLE_NAME, LAST_NAME from USERS "
                                       "where upper(USER_NAME) = upper(:P_USER_NAME)"));
    query.SetParam(QStringLiteral("P_USER_NAME"), AUserName);
    query.Execute();
    // Stays false both for a missing row and for a differing hash, so the two cases end in the
    // same error.
    bool match = false;
    if (query.Fetch()) {
        const QVariant stored = query.Value(1);
        const TMDBHashType type = AHashType.value_or(stored.typeId() == QMetaType::QByteArray ? mehtBytes : mehtMimeString);
        // The null test comes first: a user whose PASSWD is NULL is refused without any
        // comparison.
        match = !stored.isNull() && AHashStr.CompareHashField(stored, AHashStr.HashString(APassword), type);
        if (match && ANames) {
            ANames->UserName = query.Value(0).toString().trimmed();
            ANames->FirstName = query.Value(2).toString().trimmed();
            ANames->MiddleName = query.Value(3).toString().trimmed();
            ANames->LastName = query.Value(4).toString().trimmed();
        }
    }
    query.Close();
    if (!match)
        throw EMFBDBLoginError(QStringLiteral("Uživatelské jméno neexistuje, nebo bylo zadáno chybné heslo"));
}

void FIBCheckUserPassword(db::Attachment &AConnection, const QString &AUserName, const QString &APassword,
                          TMDBServerUser *ANames, const TMDBHashStr &AHashStr)
{
    IBDACCheckUserPassword(AConnection, AUserName, APassword, std::nullopt, ANames, AHashStr);
}

void IBDACCheckConnectionUserPassword(db::Attachment &AConnection, const TMDBHashStr &AHashStr, TMDBServerUser *ANames,
                                      std::optional<TMDBHashType> AHashType)
{
    IBDACCheckUserPassword(AConnection, AConnection.Params().User, AConnection.Params().Password, AHashType, ANames,
                           AHashStr);
}
