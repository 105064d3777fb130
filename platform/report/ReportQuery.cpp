/*
 * Fills a query's in-memory rows from the database. Open drops the old rows, checks the first word
 * of the text and then the type the engine reports, binds the parameters, executes and copies the
 * columns and rows. The base class is opened last, over the finished rows, so once Open returns
 * nothing more is read from the statement.
 */
#include "platform/report/ReportQuery.h"

#include "platform/db/Statement.h"

namespace report {

namespace {

// The first word of a statement, after blanks and comments.
QString FirstWord(const QString &ASql)
{
    qsizetype i = 0;
    while (i < ASql.size()) {
        if (ASql[i].isSpace()) {
            ++i;
        } else if (ASql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = ASql.indexOf(QLatin1Char('\n'), i);
            // A comment without its end runs to the end of the text, so the word comes out empty
            // and Open refuses the statement.
            i = end < 0 ? ASql.size() : end + 1;
        } else if (ASql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = ASql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? ASql.size() : end + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < ASql.size() && ASql[end].isLetter())
        ++end;
    return ASql.mid(i, end - i).toUpper();
}

} // namespace

ReportQuery::ReportQuery(const QString &AName)
{
    SetUserName(AName);
}

void ReportQuery::EnsureOpen()
{
    if (!Active())
        Open();
}

void ReportQuery::Open()
{
    if (!FDatabase || !FTransaction)
        throw EReportError(QStringLiteral("Sestava nemá připojení k databázi pro dotaz \"%1\"").arg(UserName()));
    Close();
    // A report only reads: anything but a select is refused before it runs
    // (an EXECUTE BLOCK that returns rows is a select to the engine).
    const QString first = FirstWord(FSql);
    if (first != QLatin1String("SELECT") && first != QLatin1String("WITH"))
        throw EReportError(QStringLiteral("Dotaz \"%1\" sestavy smí data jen číst (select)").arg(UserName()));
    db::Statement statement(*FDatabase, FTransaction);
    statement.Prepare(FSql);
    if (statement.Type() != db::StatementType::Select)
        throw EReportError(QStringLiteral("Dotaz \"%1\" sestavy smí data jen číst (select)").arg(UserName()));
    // A value set by a script wins, even a null one, because the test is for its presence.
    // OnParamValue may open other queries before it answers.
    for (const QString &param : statement.ParamNames()) {
        if (HasParamValue(param))
            statement.SetParam(param, ParamValue(param));
        else if (OnParamValue)
            statement.SetParam(param, OnParamValue(*this, param));
        else
            throw EReportError(QStringLiteral("Parametr \"%1\" dotazu \"%2\" nemá hodnotu").arg(param, UserName()));
    }
    statement.Execute();
    ClearFields();
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const db::Column &column = statement.ColumnAt(i);
        // The alias names the field when the select gives one, so templates refer to the alias.
        AddField(column.Alias.isEmpty() ? column.Name : column.Alias, column.SqlType == SQL_BLOB);
    }
    while (statement.Fetch())
        AddRow(statement.Row());
    statement.Close();
    ReportMemoryDataSet::Open();
}

} // namespace report
