/*
 * Splits SQL scripts into statements and runs them one after another on an attachment.
 * SplitSqlScript keeps the current terminator and line number while it reads, and each statement
 * it returns carries the line where it began. SqlScriptRunner::Run executes that list in a single
 * Transaction object, started on demand and ended by COMMIT, ROLLBACK, DDL or the end of the
 * script. RunFile and RunFolder feed it, and CreateDatabaseFromScripts uses a folder run to fill a
 * new database.
 */
#include "platform/db/SqlScript.h"

#include "platform/db/FbError.h"
#include "platform/db/SqlParams.h"
#include "platform/db/Statement.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace db {

QList<ScriptStatement> SplitSqlScript(const QString &script)
{
    QList<ScriptStatement> statements;
    QString terminator = QStringLiteral(";");
    QString current;
    int line = 1;
    int startLine = 0;
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);

    // Whether the statement being read has begun (anything but blanks and
    // the comments before it), kept as a flag so that each character is
    // looked at once.
    bool started = false;
    // Ends the statement read so far. Empty ones, as between two terminators, are dropped, and a
    // SET TERM only changes the terminator for the text after it.
    auto finish = [&]() {
        const QString sql = current.trimmed();
        current.clear();
        started = false;
        if (sql.isEmpty())
            return;
        const auto match = setTerm.match(sql);
        if (match.hasMatch()) {
            terminator = match.captured(1);
            return;
        }
        statements << ScriptStatement{sql, startLine};
    };

    const QStringView text(script);
    for (int i = 0; i < script.size();) {
        const QChar c = script[i];
        // Literals and quoted names are copied as they are; comments too,
        // except before a statement.
        const int skipped = SkipLiteralOrComment(script, i);
        if (skipped != i) {
            const QStringView part = text.mid(i, skipped - i);
            const bool comment = c == QLatin1Char('-') || c == QLatin1Char('/');
            if (!started && !comment) {
                started = true;
                startLine = line;
            }
            line += part.count(QLatin1Char('\n'));
            if (started)
                current += part;
            i = skipped;
            continue;
        }
        if (text.mid(i, terminator.size()) == terminator) {
            finish();
            i += terminator.size();
            continue;
        }
        if (!started && !c.isSpace()) {
            started = true;
            startLine = line;
        }
        // "SET TERM x ;" ends with the old terminator, which may be the
        // same ";" as usual; it is recognised when finished above.
        if (c == QLatin1Char('\n'))
            ++line;
        current += c;
        ++i;
    }
    // The last statement may lack a terminator.
    finish();
    return statements;
}

void SqlScriptRunner::Run(const QString &script, const QString &scriptName)
{
    Transaction transaction(m_attachment);
    for (const ScriptStatement &statement : SplitSqlScript(script)) {
        if (OnStatement)
            OnStatement(statement);
        const QString lead = LeadingKeywords(statement.Sql, 2);
        try {
            // COMMIT and ROLLBACK go through the Transaction object instead of the engine's SQL,
            // so that Active() stays true to the real state. With nothing started they do nothing.
            if (lead == QLatin1String("COMMIT") || lead == QLatin1String("COMMIT WORK")) {
                if (transaction.Active())
                    transaction.Commit();
                continue;
            }
            if (lead == QLatin1String("ROLLBACK") || lead == QLatin1String("ROLLBACK WORK")) {
                if (transaction.Active())
                    transaction.Rollback();
                continue;
            }
            transaction.EnsureStarted();
            Statement sql(m_attachment, &transaction, statement.Sql);
            sql.Execute();
            sql.Close();
            // Committed at once so that the next statement can use the new table or column.
            // Uncommitted inserts and updates that came before are committed with it.
            if (sql.Type() == StatementType::Ddl)
                transaction.Commit();
        } catch (const EFbError &error) {
            if (transaction.Active())
                transaction.Rollback();
            // The engine's codes are passed on, so callers can still tell errors apart behind the
            // longer text.
            throw EFbError(QStringLiteral("Chyba ve skriptu %1 na řádku %2:\n%3")
                               .arg(scriptName.isEmpty() ? QStringLiteral("SQL") : scriptName)
                               .arg(statement.Line)
                               .arg(error.Message()),
                           error.Codes(), error.SqlCode());
        }
    }
    if (transaction.Active())
        transaction.Commit();
}

void SqlScriptRunner::RunFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFbError(QStringLiteral("Nelze otevřít skript %1").arg(path));
    Run(QString::fromUtf8(file.readAll()), QFileInfo(path).fileName());
}

// Each file gets its own transaction, so files that ran before a failing one stay committed.
// Subfolders are not entered, and a folder without scripts is no error.
void SqlScriptRunner::RunFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw EFbError(QStringLiteral("Složka skriptů %1 neexistuje").arg(folder));
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        RunFile(dir.filePath(name));
}

} // namespace db

namespace db {

void CreateDatabaseFromScripts(Attachment &attachment, const ConnectParams &params, const QString &scriptsFolder, int pageSize)
{
    // Stands outside the try: when Create itself fails, Drop is not called.
    attachment.Create(params, pageSize);
    try {
        SqlScriptRunner(attachment).RunFolder(scriptsFolder);
    } catch (...) {
        // An error of Drop is swallowed so that the rethrow below raises the script's own error.
        try {
            attachment.Drop();
        } catch (...) {
        }
        throw;
    }
}

} // namespace db
