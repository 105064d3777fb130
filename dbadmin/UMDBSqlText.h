#pragma once
// Text that the administration library places into SQL statements: string
// literals, quoted identifiers, in-lists, and the removal of passwords from
// statement texts before they reach an error message or a log.

#include <QString>
#include <QStringList>

// AValue between single quotes, each single quote inside doubled.
QString MDBQuotedStr(const QString &AValue);
// AValue with its single quotes doubled, for a literal the caller encloses.
QString MDBEscapeStr(const QString &AValue);
// AName between double quotes, each double quote inside doubled.
QString MDBQuotedIdent(const QString &AName);

// "in ('A','B')" of the names (single quotes doubled); empty for no names.
QString BuildInList(const QStringList &ANames);

// The text with the literal of every PASSWORD clause replaced by '***', so
// that a user statement can be shown in an error text.
QString MDBRedactPasswords(const QString &AText);
// The text with every occurrence of ASecret (and of its literal form with
// doubled quotes) replaced by ***; an empty secret changes nothing.
QString MDBRedactSecret(const QString &AText, const QString &ASecret);
