#pragma once
// SQL scripts in the isql syntax: statements end with `;` or with the
// terminator that `SET TERM` chose; `--` and `/* */` comments; `COMMIT` and
// `ROLLBACK` end the running transaction.

#include "platform/db/Transaction.h"

#include <QStringList>

#include <functional>

namespace db {

struct ScriptStatement
{
    QString Sql;
    int Line = 0; // line of the script where the statement begins (from 1)
};

// Splits a script into its statements (SET TERM handled, not returned).
QList<ScriptStatement> SplitSqlScript(const QString &script);

class SqlScriptRunner
{
public:
    explicit SqlScriptRunner(Attachment &attachment) : m_attachment(attachment) {}

    // Runs every statement of the script; DDL is committed statement by
    // statement, other work at COMMIT or at the end. A failing statement
    // rolls back what is not committed and raises an error naming the
    // script and line.
    void Run(const QString &script, const QString &scriptName = QString());
    void RunFile(const QString &path);
    // Every *.sql file of a folder in file-name order.
    void RunFolder(const QString &folder);

    // Called before each statement (for progress reports).
    std::function<void(const ScriptStatement &)> OnStatement;

private:
    Attachment &m_attachment;
};

} // namespace db

namespace db {

// Creates a new database (dialect 3, UTF8, the page size given) and runs
// every script of the folder on it; the attachment stays open. A failure
// drops the half-built database again.
void CreateDatabaseFromScripts(Attachment &attachment, const ConnectParams &params, const QString &scriptsFolder, int pageSize = 8192);

} // namespace db
