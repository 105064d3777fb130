// The login dialog and the two login checks, until the administration
// library's versions exist.
#include "core/UDM1.h"

#include "core/UMNotBuiltYet.h"
#include "dbadmin/UMDBHash.h"
#include "platform/db/Statement.h"

void TDM1::AskLogin()
{
    RaiseNotBuiltYet();
}

void TDM1::CheckLocalUser()
{
    const QVariantList row = db::Statement::QueryValues(
        FDatabase, nullptr,
        QStringLiteral("select USER_NAME, PASSWD, FIRST_NAME, MIDDLE_NAME, LAST_NAME from USERS where USER_NAME = :P_USER"),
        {{QStringLiteral("P_USER"), GetUserName()}});
    TMDBDCPsha512HashStr hash;
    if (row.isEmpty() || !hash.CompareHashField(row[1], hash.HashString(GetPassword()), mehtBytes))
        throw Exception(QStringLiteral("Uživatelské jméno neexistuje, nebo bylo zadáno chybné heslo"));
    QStringList names;
    for (int i = 2; i < 5; ++i)
        if (!row[i].toString().trimmed().isEmpty())
            names << row[i].toString().trimmed();
    FUserNameDesc = names.join(QLatin1Char(' '));
}

void TDM1::ReadServerUser()
{
    FUserNameDesc = GetUserName();
}
