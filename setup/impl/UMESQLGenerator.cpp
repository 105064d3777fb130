/*
 * Builds select and insert texts from catalogue names and classifies statement texts by searching
 * for keywords. The insert builders share InsertText, which derives the column list and the
 * parameter list from the same field list, so that both have the same order. The classification
 * rests on SkipCommentsAndBlanks, GetSQLToken and IsClause: the first finds where a statement
 * begins, the second reads word by word, the third searches for a keyword from there on.
 * GetSQLKind asks the single tests in a fixed order, and the first hit decides.
 */
#include "setup/impl/UMESQLGenerator.h"

#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "setup/filestore/UMESQLNames.h"

namespace {

bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0 || u == '\t' || u == '\n' || u == '\r' || u == ' ';
}

// The characters "-" and "/" end a token because a comment may begin there. A comma does not, so
// "a,b" is read as one token.
bool IsTokenStop(QChar c)
{
    const char16_t u = c.unicode();
    return IsBlank(c) || u == '"' || u == '(' || u == '-' || u == '/' || u == ';' || u == '^';
}

// What may stand before a word differs from what may follow it: "(select" fails here because of
// the bracket, while the bracket in "select(" is accepted by IsTokenStop.
bool IsWordStart(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\t' || u == '\n' || u == '\r' || u == ' ' || u == '"' || u == ')';
}

QString ParamList(const QStringList &AFields)
{
    QStringList params;
    for (int i = 0; i < AFields.size(); ++i)
        params << TMIBDACSQLGen::GetParamName(AFields.at(i), i);
    return params.join(QStringLiteral(", "));
}

QString InsertText(const QString &AHead, const QString &ATable, const QStringList &AFields,
                   const QStringList &AReturningValues)
{
    // The arguments are filled in together in one pass, so a "%1" inside a quoted name is not
    // taken for a placeholder.
    return QStringLiteral("%1 into %2 (%3) values (%4) %5")
        .arg(AHead, MECatalogName(ATable), MECatalogNameList(AFields), ParamList(AFields),
             TMIBDACSQLGen::GetReturningValuesClause(AReturningValues));
}

} // namespace

int TMIBDACSQLGen::GetWriteableFields(db::Attachment &ADB, db::Transaction *ATR, const QString &ATableName,
                                      QStringList &AFields)
{
    TFIBDatabaseHelper helper(ADB, TMDBBuild::IBDAC);
    QStringList names;
    // The table name is bound as a parameter and compared as stored in the catalogue, so its case
    // must match.
    helper.GetNameList(names,
                       QStringLiteral("select RF.RDB$FIELD_NAME as FIELD_NAME from RDB$RELATION_FIELDS RF inner join "
                                      "RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE and F.RDB$COMPUTED_SOURCE "
                                      "is null where RF.RDB$RELATION_NAME = ?"),
                       {ATableName}, ATR);
    AFields.clear();
    // Catalogue names can come padded with blanks, which would otherwise become part of a quoted
    // name.
    for (const QString &name : names)
        AFields << name.trimmed();
    return static_cast<int>(AFields.size());
}

QString TMIBDACSQLGen::GetTableSelectSQL(const QString &sTable, const QStringList &AFields,
                                         const QString &sWhereClause)
{
    return QStringLiteral("select %1 from %2 %3").arg(MECatalogNameList(AFields), MECatalogName(sTable), sWhereClause);
}

QString TMIBDACSQLGen::GetTableInsertSQL(const QString &ATable, const QStringList &AFields,
                                         const QStringList &AReturningValues)
{
    return InsertText(QStringLiteral("insert"), ATable, AFields, AReturningValues);
}

QString TMIBDACSQLGen::GetTableUpdateOrInsertSQL(TFIBDatabaseHelper &ADB, const QString &ATable,
                                                 const QStringList &AFields, const QStringList &AReturningValues)
{
    ADB.CheckMinServerVersion(TMDBVersion::Create(2, 1, 0, 0));
    return InsertText(QStringLiteral("update or insert"), ATable, AFields, AReturningValues);
}

QString TMIBDACSQLGen::GetReturningValuesClause(const QStringList &ARetValues)
{
    if (ARetValues.isEmpty())
        return QString();
    return QStringLiteral(" returning ") + MECatalogNameList(ARetValues);
}

QString TMIBDACSQLGen::GetParamName(const QString &AField, int AIndex)
{
    // The number is the column's place in the whole list, not a count of the unusual names: "ID"
    // and "my col" give ":ID" and ":P2".
    return MEIsPlainCatalogName(AField) ? QLatin1Char(':') + AField : QStringLiteral(":P%1").arg(AIndex + 1);
}

void TMIBDACSQLGen::SkipCommentsAndBlanks(const QString &ASQL, int ALen, int &APosition)
{
    const int length = static_cast<int>(ASQL.size());
    // Stopping before the last character keeps the look at i + 1 inside the text. APosition must
    // be at least 1 on entry.
    while (APosition < ALen && APosition < length) {
        const int i = APosition - 1; // 0-based index of the current character
        if (ASQL.at(i) == QLatin1Char('/') && ASQL.at(i + 1) == QLatin1Char('*')) {
            const int end = static_cast<int>(ASQL.indexOf(QStringLiteral("*/"), i + 2));
            APosition = end < 0 ? length + 1 : end + 3;
        } else if (ASQL.at(i) == QLatin1Char('-') && ASQL.at(i + 1) == QLatin1Char('-')) {
            const int end = static_cast<int>(ASQL.indexOf(QStringLiteral("\r\n"), i + 2));
            APosition = end < 0 ? length + 1 : end + 3;
        } else if (IsBlank(ASQL.at(i))) {
            ++APosition;
        } else {
            break;
        }
    }
}

QString TMIBDACSQLGen::GetSQLToken(const QString &ASQL, int &APosition)
{
    const int length = static_cast<int>(ASQL.size());
    SkipCommentsAndBlanks(ASQL, length, APosition);
    if (APosition < 1 || APosition > length)
        return QString();
    const int start = APosition;
    // The first character is taken even when it is a stop character, so each successful call moves
    // on by at least one.
    ++APosition;
    while (APosition <= length && !IsTokenStop(ASQL.at(APosition - 1)))
        ++APosition;
    return ASQL.mid(start - 1, APosition - start);
}

bool TMIBDACSQLGen::IsQuotedToken(const QString &AToken)
{
    // The length test keeps a lone quote from serving as both the opening and the closing one.
    return AToken.size() >= 2 && AToken.front() == QLatin1Char('"') && AToken.back() == QLatin1Char('"');
}

bool TMIBDACSQLGen::IsClause(const QString &AClause, const QString &ASQL, int APosition)
{
    const QString clause = AClause.toLower();
    const QString sql = ASQL.toLower();
    if (clause.isEmpty())
        return false;
    int position = APosition;
    SkipCommentsAndBlanks(sql, static_cast<int>(sql.size()), position);
    // From here on the index counts from 0, hence the 1 taken off the position.
    qsizetype from = qMax(position - 1, 0);
    for (;;) {
        const qsizetype at = sql.indexOf(clause, from);
        if (at < 0)
            return false;
        const qsizetype after = at + clause.size();
        const bool startOk = at == 0 || IsWordStart(sql.at(at - 1));
        const bool endOk = after >= sql.size() || IsTokenStop(sql.at(after));
        if (startOk && endOk)
            return true;
        // For a one-letter clause the last character is the occurrence itself, so the search steps
        // to at + 1; otherwise it would find the same place forever.
        from = after - 1 > at ? after - 1 : at + 1; // go on from the occurrence's last character
    }
}

bool TMIBDACSQLGen::IsSelect(const QString &ASQL, int APosition)
{
    return IsClause(QStringLiteral("SELECT"), ASQL, APosition);
}

bool TMIBDACSQLGen::IsUpdate(const QString &ASQL, int APosition)
{
    return IsClause(QStringLiteral("UPDATE"), ASQL, APosition);
}

bool TMIBDACSQLGen::IsDelete(const QString &ASQL, int APosition)
{
    return IsClause(QStringLiteral("DELETE"), ASQL, APosition);
}

bool TMIBDACSQLGen::IsInsert(const QString &ASQL, int APosition)
{
    return IsClause(QStringLiteral("INSERT"), ASQL, APosition);
}

bool TMIBDACSQLGen::IsExecute(const QString &ASQL, int APosition)
{
    return IsClause(QStringLiteral("EXECUTE"), ASQL, APosition);
}

bool TMIBDACSQLGen::IsExecuteWord(const QString &ASQL, int APosition, const QString &AWord)
{
    int position = APosition;
    SkipCommentsAndBlanks(ASQL, static_cast<int>(ASQL.size()), position);
    if (!IsExecute(ASQL, position))
        return false;
    // Steps over the 7 letters of EXECUTE: in "execute block" position 1 becomes 8, and the token
    // read from there is "block".
    position += 7;
    return GetSQLToken(ASQL, position).compare(AWord, Qt::CaseInsensitive) == 0;
}

bool TMIBDACSQLGen::IsExecuteProc(const QString &ASQL, int APosition)
{
    return IsExecuteWord(ASQL, APosition, QStringLiteral("PROCEDURE"));
}

bool TMIBDACSQLGen::IsExecuteBlock(const QString &ASQL, int APosition)
{
    return IsExecuteWord(ASQL, APosition, QStringLiteral("BLOCK"));
}

bool TMIBDACSQLGen::IsUpdateOrInsert(const QString &ASQL, int APosition)
{
    int position = APosition;
    SkipCommentsAndBlanks(ASQL, static_cast<int>(ASQL.size()), position);
    if (!IsClause(QStringLiteral("UPDATE"), ASQL, position))
        return false;
    // Steps over the 6 letters of UPDATE. GetSQLToken moves the position itself, so in "update or
    // insert" the first call reads "or" and leaves 10, from where the second reads "insert".
    position += 6;
    if (GetSQLToken(ASQL, position).compare(QLatin1String("OR"), Qt::CaseInsensitive) != 0)
        return false;
    return GetSQLToken(ASQL, position).compare(QLatin1String("INSERT"), Qt::CaseInsensitive) == 0;
}

TSQLKind TMIBDACSQLGen::GetSQLKind(const QString &ASQL, int APosition)
{
    // The order matters because keywords are found anywhere in the text: "select ... for update"
    // is a select only because this test comes first.
    if (IsSelect(ASQL, APosition))
        return skSelect;
    // Must precede the tests for UPDATE and INSERT, since such a statement contains both words.
    if (IsUpdateOrInsert(ASQL, APosition))
        return skUpdateOrInsert;
    if (IsUpdate(ASQL, APosition))
        return skUpdate;
    if (IsDelete(ASQL, APosition))
        return skDelete;
    if (IsInsert(ASQL, APosition))
        return skInsert;
    if (IsExecuteProc(ASQL, APosition))
        return skExecuteProc;
    if (IsExecuteBlock(ASQL, APosition))
        return skExecuteBlock;
    return skUnknown;
}
