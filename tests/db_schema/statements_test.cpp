// The statements that the program's parts send to its database, kept in
// statements.sql beside this file, all prepare against a database built from
// the scripts: none of them names a table, view, column, procedure or domain
// that the scripts do not create. They are prepared only, never executed.

#include "SchemaTestBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct ListedStatement
{
    QString Part; // the program part that runs it
    QString Sql;
    int Line = 0;
};

// The entries of statements.sql: blocks of lines separated by blank lines,
// each the "--" comment lines (the last one names the program part) followed
// by the statement, which may end with ";". A block of comments alone is a
// note, not an entry.
QList<ListedStatement> ReadStatements()
{
    QFile file(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("statements.sql")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<ListedStatement> statements;
    ListedStatement current;
    QStringList sql;
    const auto finish = [&] {
        if (!sql.isEmpty()) {
            current.Sql = sql.join(QLatin1Char('\n')).trimmed();
            if (current.Sql.endsWith(QLatin1Char(';')))
                current.Sql.chop(1);
            statements << current;
        }
        current = ListedStatement();
        sql.clear();
    };
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.trimmed().isEmpty())
            finish();
        else if (sql.isEmpty() && line.startsWith(QLatin1String("--")))
            current.Part = line.mid(2).trimmed();
        else {
            if (sql.isEmpty())
                current.Line = i + 1;
            sql << line;
        }
    }
    finish();
    return statements;
}

using StatementTest = SchemaTest;

TEST_F(StatementTest, EveryStatementOfTheProgramPrepares)
{
    const QList<ListedStatement> statements = ReadStatements();
    ASSERT_FALSE(statements.isEmpty()) << "statements.sql not found or empty";
    QStringList faults;
    for (const ListedStatement &statement : statements) {
        if (statement.Part.isEmpty())
            faults << QStringLiteral("line %1: no comment naming the program part").arg(statement.Line);
        try {
            db::Statement(Db(), nullptr).Prepare(statement.Sql);
        } catch (const db::EFbError &error) {
            faults << QStringLiteral("line %1 (%2): %3").arg(statement.Line).arg(statement.Part, error.Message());
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " of " << statements.size() << " statements fail:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
