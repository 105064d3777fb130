/*
 * Turns catalogue names into statement text, quoting only those that fail the plain-name pattern:
 * KLIENT_SOUBORY stays bare, while Klient or 1A goes through MDBQuotedIdent.
 */
#include "setup/filestore/UMESQLNames.h"

#include "dbadmin/UMDBSqlText.h"

#include <QRegularExpression>

bool MEIsPlainCatalogName(const QString &AName)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][A-Z0-9_$]{0,62}$"));
    return pattern.match(AName).hasMatch();
}

QString MECatalogName(const QString &AName)
{
    return MEIsPlainCatalogName(AName) ? AName : MDBQuotedIdent(AName);
}

QString MECatalogNameList(const QStringList &ANames)
{
    QStringList names;
    names.reserve(ANames.size());
    for (const QString &name : ANames)
        names << MECatalogName(name);
    return names.join(QStringLiteral(", "));
}
