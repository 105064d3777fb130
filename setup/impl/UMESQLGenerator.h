#pragma once
// The statement texts with which the batch move reads a source table and
// writes a destination table, the writeable columns of a table, and the
// classification of a statement text by its leading keywords.
//
// Positions in texts count from 1. A keyword counts anywhere after the
// start position (not only as the first word) when it stands as a word: an
// INSERT that takes its rows from a SELECT written after a blank is
// classified as a select, a SELECT right after "(" is not. Table and column
// names from the catalogue that are not plain upper-case identifiers are
// double-quoted in the texts built here.

#include <QString>
#include <QStringList>

namespace db {
class Attachment;
class Transaction;
} // namespace db

class TFIBDatabaseHelper;

enum TSQLKind {
    skUnknown = 0,
    skSelect = 1,
    skUpdate = 2,
    skInsert = 3,
    skDelete = 4,
    skExecuteProc = 5,
    skDDL = 6, // never produced here
    skExecuteBlock = 7,
    skUpdateOrInsert = 8
};

class TMIBDACSQLGen
{
public:
    // The connection the generator belongs to (not owned).
    db::Attachment *Connection() const { return FConnection; }
    void SetConnection(db::Attachment *AValue) { FConnection = AValue; }

    // Fills AFields with the table's columns that are not computed, in the
    // server's order; answers their number.
    static int GetWriteableFields(db::Attachment &ADB, db::Transaction *ATR, const QString &ATableName,
                                  QStringList &AFields);
    // "select %s from %s %s" (an empty where clause leaves a trailing blank).
    static QString GetTableSelectSQL(const QString &sTable, const QStringList &AFields, const QString &sWhereClause);
    // "insert into %s (%s) values (%s) %s".
    static QString GetTableInsertSQL(const QString &ATable, const QStringList &AFields,
                                     const QStringList &AReturningValues);
    // "update or insert into %s (%s) values (%s) %s"; the server must be
    // Firebird 2.1 or later (checked first).
    static QString GetTableUpdateOrInsertSQL(TFIBDatabaseHelper &ADB, const QString &ATable,
                                             const QStringList &AFields, const QStringList &AReturningValues);
    // Empty for no names, else " returning " and the names.
    static QString GetReturningValuesClause(const QStringList &ARetValues);
    // The parameter that carries column AField (number AIndex from 0) in the
    // insert texts: ":NAME" for a plain name, ":P<n>" (n from 1) otherwise.
    static QString GetParamName(const QString &AField, int AIndex);

    // Moves APosition over blanks and comments while it is below both ALen
    // and the text's length. An unterminated comment ends at the text's end.
    static void SkipCommentsAndBlanks(const QString &ASQL, int ALen, int &APosition);
    // The next token after blanks and comments; APosition ends one past it.
    static QString GetSQLToken(const QString &ASQL, int &APosition);
    static bool IsQuotedToken(const QString &AToken);
    static bool IsClause(const QString &AClause, const QString &ASQL, int APosition);
    static bool IsSelect(const QString &ASQL, int APosition);
    static bool IsUpdate(const QString &ASQL, int APosition);
    static bool IsDelete(const QString &ASQL, int APosition);
    static bool IsInsert(const QString &ASQL, int APosition);
    static bool IsExecute(const QString &ASQL, int APosition);
    static bool IsExecuteProc(const QString &ASQL, int APosition);
    static bool IsExecuteBlock(const QString &ASQL, int APosition);
    static bool IsUpdateOrInsert(const QString &ASQL, int APosition);
    static TSQLKind GetSQLKind(const QString &ASQL, int APosition = 1);

private:
    // "EXECUTE", then the token 7 characters further on equals AWord.
    static bool IsExecuteWord(const QString &ASQL, int APosition, const QString &AWord);

    db::Attachment *FConnection = nullptr;
};
