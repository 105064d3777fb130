/*
 * Checks how SQL text is prepared and run, from single parameters up to whole scripts.
 * ParseNamedParams turns named parameters into question marks, SplitSqlScript cuts a script into
 * statements with their line numbers, and SqlScriptRunner executes a script on an embedded
 * database. The first two are compared with expected strings and need no database. They have one
 * rule in common: literals and comments are passed over, so a colon or semicolon inside them has
 * no effect.
 */
#include "platform/db/FbError.h"
#include "platform/db/SqlParams.h"
#include "platform/db/SqlScript.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

TEST(NamedParams, ReplacedOnlyInCode)
{
    struct Case { const char *sql; const char *expected; QStringList names; };
    // Names holds one entry for each marker, in order and in upper case: :P_A and :p_b give P_A
    // and P_B. A question mark already in the text gets an empty name, so "? = :D" gives an empty
    // name and then D. The body of CREATE PROCEDURE keeps its colons, as they are its variables;
    // in EXECUTE BLOCK just the header before AS is replaced.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :P_A AND B = :p_b", "SELECT * FROM T WHERE A = ? AND B = ?", {"P_A", "P_B"}},
        {"SELECT ':X', \":Y\" FROM T WHERE A = ?", "SELECT ':X', \":Y\" FROM T WHERE A = ?", {""}},
        {"SELECT 1 FROM T -- :X\nWHERE A = :A /* :B */", "SELECT 1 FROM T -- :X\nWHERE A = ? /* :B */", {"A"}},
        {"SELECT 'it''s :X' FROM T WHERE A=:A", "SELECT 'it''s :X' FROM T WHERE A=?", {"A"}},
        {"CREATE PROCEDURE P (A INT) AS BEGIN X = :A; END", "CREATE PROCEDURE P (A INT) AS BEGIN X = :A; END", {}},
        {"EXECUTE BLOCK (A INT = :P_A) AS DECLARE X INT; BEGIN X = :A; END",
         "EXECUTE BLOCK (A INT = ?) AS DECLARE X INT; BEGIN X = :A; END", {"P_A"}},
        // Quoted literals q'<x>...<x>' may hold quotes, markers and colons.
        {"SELECT q'{it's :X ?}' FROM T WHERE A = :A", "SELECT q'{it's :X ?}' FROM T WHERE A = ?", {"A"}},
        {"SELECT Q'(a ')' , :B FROM T", "SELECT Q'(a ')' , ? FROM T", {"B"}},
        {"SELECT q'!:C ? '!' FROM T WHERE ? = :D", "SELECT q'!:C ? '!' FROM T WHERE ? = ?", {"", "D"}},
        {"SELECT q'<:E>' FROM T WHERE X=:F", "SELECT q'<:E>' FROM T WHERE X=?", {"F"}},
        // A name ending in q, or a parameter named q, before a literal is no
        // q-literal.
        {"SELECT :q'{x}' FROM T", "SELECT ?'{x}' FROM T", {"Q"}},
        {"SELECT * FROM T WHERE SEQ = 'x:' AND A=:A", "SELECT * FROM T WHERE SEQ = 'x:' AND A=?", {"A"}},
    };
    for (const Case &c : cases) {
        const ParsedSql parsed = ParseNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.Sql, QString::fromUtf8(c.expected)) << c.sql;
        EXPECT_EQ(parsed.Names, c.names) << c.sql;
    }
}

TEST(SqlScript, SplitsWithSetTermAndComments)
{
    const QString script = QStringLiteral(
        "-- header; with a semicolon\n"
        "CREATE TABLE A (X INTEGER);\n"
        "/* block; comment */\n"
        "INSERT INTO A VALUES (1); INSERT INTO A VALUES (';');\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P AS BEGIN INSERT INTO A VALUES (2); END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n");
    const QList<ScriptStatement> statements = SplitSqlScript(script);
    // Five are the table, the two inserts that share a line, the procedure and COMMIT; SET TERM
    // steers the splitter and is not returned. The check is an ASSERT because the indexes below
    // depend on it.
    ASSERT_EQ(statements.size(), 5);
    EXPECT_EQ(statements[0].Sql, QStringLiteral("CREATE TABLE A (X INTEGER)"));
    EXPECT_EQ(statements[0].Line, 2);
    EXPECT_EQ(statements[2].Sql, QStringLiteral("INSERT INTO A VALUES (';')"));
    EXPECT_EQ(statements[3].Sql, QStringLiteral("CREATE PROCEDURE P AS BEGIN INSERT INTO A VALUES (2); END"));
    EXPECT_EQ(statements[3].Line, 6);
    EXPECT_EQ(statements[4].Sql, QStringLiteral("COMMIT"));
}

// The literal opened by q'{ ends at }' and not at the first quote, so both the semicolon and the
// quote inside belong to the first statement.
TEST(SqlScript, QLiteralsHideTerminators)
{
    const QList<ScriptStatement> statements = SplitSqlScript(QStringLiteral(
        "INSERT INTO A VALUES (q'{;'}');\nINSERT INTO A VALUES (2);"));
    ASSERT_EQ(statements.size(), 2);
    EXPECT_EQ(statements[0].Sql, QStringLiteral("INSERT INTO A VALUES (q'{;'}')"));
    EXPECT_EQ(statements[1].Line, 2);
}

// A statement of half a million characters (a large data insert) comes out
// whole, its literals' semicolons inside it (the splitter's speed is measured
// in bench/sql_script.cpp).
TEST(SqlScript, LongStatementIsSplitWhole)
{
    QString values;
    // Adds rows until the text reaches 524288 characters, each with a semicolon inside its
    // literal; the chop below takes off the last comma and space.
    for (int i = 0; values.size() < 512 * 1024; ++i)
        values += QStringLiteral("(%1, 'text; %1'), ").arg(i);
    values.chop(2);
    const QString script = QStringLiteral("INSERT INTO A VALUES ") + values + QStringLiteral(";\nCOMMIT;");
    const QList<ScriptStatement> statements = SplitSqlScript(script);
    ASSERT_EQ(statements.size(), 2);
    // 21 is the length of "INSERT INTO A VALUES " with its closing space; the terminator is not
    // counted because it is not part of the statement.
    EXPECT_EQ(statements[0].Sql.size(), 21 + values.size());
    EXPECT_EQ(statements[1].Line, 2);
}

// The procedure's :V has to reach the engine as written, which shows that the runner does not take
// it for a parameter of the script.
TEST(SqlScript, RunsDdlAndDataAndNamesTheFailingLine)
{
    auto database = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::None);
    SqlScriptRunner runner(database->Db());
    runner.Run(QStringLiteral(
        "CREATE TABLE A (X INTEGER NOT NULL PRIMARY KEY);\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P (V INTEGER) AS BEGIN INSERT INTO A VALUES (:V); END^\n"
        "SET TERM ; ^\n"
        "EXECUTE PROCEDURE P 5;\n"
        "INSERT INTO A VALUES (6);\n"));
    // The procedure inserts 5 and the plain insert 6, which makes 11. The script has no COMMIT, so
    // the runner must have committed at its end.
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT SUM(X) FROM A")).toInt(), 11);
    try {
        runner.Run(QStringLiteral("INSERT INTO A VALUES (7);\n\nINSERT INTO A VALUES (5);\n"), QStringLiteral("x.sql"));
        FAIL() << "no error";
    } catch (const EFbError &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Chyba ve skriptu x.sql na řádku 3")));
        EXPECT_TRUE(error.IsKeyViolation());
    }
    // The uncommitted insert of the failed run was rolled back.
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT COUNT(*) FROM A")).toInt(), 2);
}

} // namespace
