#pragma once
// Catalogue names inside statement texts: a plain upper-case identifier
// stands as it is, any other name (lower case, blanks, quotes...) is
// double-quoted, so that the statement names exactly the stored object.

#include <QString>
#include <QStringList>

// True for a letter followed by upper-case letters, digits, "_" or "$"
// (at most 63 characters): the form the catalogue stores unquoted names in.
bool MEIsPlainCatalogName(const QString &AName);
// AName as it must stand in a statement.
QString MECatalogName(const QString &AName);
// Each name as MECatalogName, joined by ", ".
QString MECatalogNameList(const QStringList &ANames);
