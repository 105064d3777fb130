/*
 * Checks Statement against a real embedded database: values of many column types going in and out,
 * named parameters, RETURNING, fetching, errors and character sets. Each test gets a new database
 * with one wide table T, writes through parameters and reads back what was stored. Most statements
 * are given no transaction, so the test also relies on their work being finished and visible to
 * the next one; one test passes its own to show that a failure leaves it open.
 */
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace db;
using testsupport::TempDatabase;

namespace {

class StatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        Statement::ExecuteSql(database->Db(), nullptr,
                              QStringLiteral("CREATE TABLE T (ID BIGINT NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, "
                                             "N NUMERIC(18,4), D DOUBLE PRECISION, F FLOAT, DT DATE, TM TIME, TS TIMESTAMP, "
                                             "C CHAR(5), V VARCHAR(100), O CHAR(64) CHARACTER SET OCTETS, B BOOLEAN, "
                                             "TB BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY)"));
    }

    // The columns come in this order without ID, so index 0 is S and index 13 is BB; the checks by
    // index in EveryTypeRoundTrips depend on it.
    QVariantList Row(qint64 id)
    {
        return Statement::QueryValues(database->Db(), nullptr,
                                      QStringLiteral("SELECT S, I, N, D, F, DT, TM, TS, C, V, O, B, TB, BB FROM T WHERE ID = :ID"),
                                      {{QStringLiteral("ID"), id}});
    }

    std::unique_ptr<TempDatabase> database;
};

TEST_F(StatementTest, EveryTypeRoundTrips)
{
    // The 64 bytes fill column O exactly, so no padding comes into it. The values pass 255 and
    // wrap (i = 37 gives 259, stored as 3), so bytes above 127 and a zero byte are covered too.
    QByteArray digest(64, '\0');
    for (int i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<char>(i * 7);
    // 70123 bytes do not fit into one segment of at most 65535. The pattern repeats after 251
    // bytes, which does not line up with sizes that are powers of two, so a piece lost or swapped
    // at such a border would show.
    QByteArray bigBlob(70000 + 123, '\0');
    for (int i = 0; i < bigBlob.size(); ++i)
        bigBlob[i] = static_cast<char>(i % 251);
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));

    Statement insert(database->Db(), nullptr,
                     QStringLiteral("INSERT INTO T (ID, S, I, N, D, F, DT, TM, TS, C, V, O, B, TB, BB) VALUES "
                                    "(:ID, :S, :I, :N, :D, :F, :DT, :TM, :TS, :C, :V, :O, :B, :TB, :BB)"));
    insert.SetParams({{"ID", Q_INT64_C(9007199254740993)}, {"S", -32768}, {"I", 2147483647}, {"N", 12345678901234.5678},
                      {"D", 1.0 / 3.0}, {"F", 2.5}, {"DT", QDate(1858, 11, 17)}, {"TM", QTime(12, 34, 56, 789)},
                      {"TS", stamp}, {"C", QStringLiteral("ab")}, {"V", czech}, {"O", digest}, {"B", true},
                      {"TB", czech.repeated(3)}, {"BB", bigBlob}});
    insert.Execute();
    EXPECT_EQ(insert.RowsAffected(), 1);

    const QVariantList row = Row(Q_INT64_C(9007199254740993));
    // Stops the test if the row was not found, since the indexes below would then be out of range.
    ASSERT_EQ(row.size(), 14);
    EXPECT_EQ(row[0].toInt(), -32768);
    EXPECT_EQ(row[1].toInt(), 2147483647);
    // N has 18 digits, more than a double can carry, so the value is compared as the nearest
    // double and not digit by digit.
    EXPECT_DOUBLE_EQ(row[2].toDouble(), 12345678901234.5678);
    EXPECT_DOUBLE_EQ(row[3].toDouble(), 1.0 / 3.0);
    EXPECT_FLOAT_EQ(row[4].toFloat(), 2.5f);
    EXPECT_EQ(row[5].toDate(), QDate(1858, 11, 17));
    EXPECT_EQ(row[6].toTime(), QTime(12, 34, 56, 789));
    EXPECT_EQ(row[7].toDateTime(), stamp);
    EXPECT_EQ(row[8].toString(), QStringLiteral("ab")); // CHAR without its padding
    EXPECT_EQ(row[9].toString(), czech);
    EXPECT_EQ(row[10].toByteArray(), digest);
    // The type is checked as well, because a number 1 would pass the check for true.
    EXPECT_EQ(row[11].typeId(), QMetaType::Bool);
    EXPECT_TRUE(row[11].toBool());
    EXPECT_EQ(row[12].toString(), czech.repeated(3));
    EXPECT_EQ(row[13].toByteArray(), bigBlob);
}

TEST_F(StatementTest, NullsAndBigIntegersKeepTheirValues)
{
    Statement insert(database->Db(), nullptr, QStringLiteral("INSERT INTO T (ID, N, V, DT, TB) VALUES (:ID, :N, :V, :DT, :TB)"));
    // The ID is one above the smallest 64-bit integer; a detour through double would change it.
    insert.SetParams({{"ID", Q_INT64_C(-9223372036854775807)}, {"N", QVariant()}, {"V", QVariant()}, {"DT", QVariant()}, {"TB", QVariant()}});
    insert.Execute();
    const QVariantList row = Row(Q_INT64_C(-9223372036854775807));
    // Covers the four columns sent as NULL and also those that the INSERT does not name.
    for (const QVariant &v : row)
        EXPECT_TRUE(v.isNull());
    const QVariant id = Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT MIN(ID) FROM T"));
    EXPECT_EQ(id.typeId(), QMetaType::LongLong);
    EXPECT_EQ(id.toLongLong(), Q_INT64_C(-9223372036854775807));
}

TEST_F(StatementTest, ScaledNumbersAreRoundedNotTruncated)
{
    // The double nearest to 0.29 lies slightly below it, so cutting it off after four decimals
    // would store 0.2899. Multiplied by 10000 the column must show 2900, not 2899.
    Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("INSERT INTO T (ID, N) VALUES (1, :N)"), {{"N", 0.29}});
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT CAST(N * 10000 AS BIGINT) FROM T")).toLongLong(), 2900);
    // A number given as text takes the same way into the column, here with a minus sign and all
    // four decimals in use.
    Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("INSERT INTO T (ID, N) VALUES (2, :N)"), {{"N", QStringLiteral("-1.2345")}});
    EXPECT_DOUBLE_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT N FROM T WHERE ID = 2")).toDouble(), -1.2345);
}

TEST_F(StatementTest, RepeatedNamedParameterGetsOneValue)
{
    // The name stands at three places and is given once, in lower case; the one value has to reach
    // all three columns whatever their integer type.
    Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("INSERT INTO T (ID, I, S) VALUES (:P_X, :P_X, :P_X)"), {{"p_x", 7}});
    const QVariantList row = Statement::QueryValues(database->Db(), nullptr, QStringLiteral("SELECT ID, I, S FROM T"));
    EXPECT_EQ(row, (QVariantList{7LL, 7, 7}));
}

TEST_F(StatementTest, ReturningGivesItsRowAtOnce)
{
    Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("CREATE SEQUENCE GEN_T_ID"));
    Statement insert(database->Db(), nullptr,
                     QStringLiteral("INSERT INTO T (ID, V) VALUES (NEXT VALUE FOR GEN_T_ID, :V) RETURNING ID, V"));
    insert.SetParam(QStringLiteral("V"), QStringLiteral("x"));
    insert.Execute();
    // The returned row can be read right after Execute, before any Fetch. The sequence is new, so
    // its first value is 1. A fetching loop works as well: Fetch delivers this row once and then
    // reports the end.
    EXPECT_EQ(insert.Value(QStringLiteral("ID")).toLongLong(), 1);
    EXPECT_EQ(insert.Value(1).toString(), QStringLiteral("x"));
    ASSERT_TRUE(insert.Fetch());
    EXPECT_FALSE(insert.Fetch());
}

TEST_F(StatementTest, UnknownParameterAndMissingValueRaise)
{
    Statement statement(database->Db(), nullptr, QStringLiteral("SELECT ID FROM T WHERE ID = :ID"));
    EXPECT_THROW(statement.SetParam(QStringLiteral("NOPE"), 1), EFbError);
    // No value was set for :ID. Execution must raise instead of quietly sending NULL, which would
    // find no row and hide the mistake.
    EXPECT_THROW(statement.Execute(), EFbError);
}

TEST_F(StatementTest, UniqueKeyViolationCarriesItsCode)
{
    Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
    try {
        Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
        FAIL() << "no error";
    } catch (const EFbError &error) {
        // The error can be recognised in three ways that must agree: by the engine's code, by
        // IsKeyViolation and by the SQL code -803.
        EXPECT_TRUE(error.HasCode(isc_unique_key_violation));
        EXPECT_TRUE(error.IsKeyViolation());
        EXPECT_EQ(error.SqlCode(), -803);
        EXPECT_TRUE(error.Message().contains(QStringLiteral("PRIMARY")) || error.Message().contains(QStringLiteral("unique")));
    }
    // The failed statement left no transaction behind: a new one sees one row.
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
}

TEST_F(StatementTest, FailureInCallersTransactionLeavesItToTheCaller)
{
    Transaction transaction(database->Db());
    transaction.Start();
    Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
    // The statement fails inside a transaction that belongs to the caller. It must undo just
    // itself: the transaction stays active, and after the commit the first insert is there, so the
    // count is 1.
    EXPECT_THROW(Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T (ID) VALUES (1)")), EFbError);
    EXPECT_TRUE(transaction.Active());
    transaction.Commit();
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
}

TEST_F(StatementTest, SelectFetchesAllRowsThenEnds)
{
    for (int i = 1; i <= 5; ++i)
        Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("INSERT INTO T (ID, I) VALUES (:ID, :ID)"), {{"ID", i}});
    Statement select(database->Db(), nullptr, QStringLiteral("SELECT I FROM T ORDER BY I"));
    // The type is known from preparing the statement, before it is executed.
    EXPECT_EQ(select.Type(), StatementType::Select);
    select.Execute();
    int sum = 0, count = 0;
    while (select.Fetch()) {
        sum += select.Value(0).toInt();
        ++count;
    }
    // The loop ends by Fetch returning false after the fifth row; 1 + 2 + 3 + 4 + 5 gives 15.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(sum, 15);
    // A prepared statement runs again with new values.
    select.Execute();
    EXPECT_TRUE(select.Fetch());
    // The second run starts at the first row again, and the column is found by its name in lower
    // case.
    EXPECT_EQ(select.Value(QStringLiteral("i")).toInt(), 1);
}

// A connection in another character set (the national body's database
// speaks WIN1250): Czech text goes both ways unchanged, in parameters and in
// the statement's own text, and what the set cannot hold is refused.
TEST_F(StatementTest, Win1250ConnectionKeepsCzechText)
{
    const QString name = QStringLiteral("ŘEHOŘ ŠŤASTNÝ");
    // The copy leads to the same database, and just the character set of the connection differs;
    // the main attachment stays open beside it.
    ConnectParams params = database->Params();
    params.Charset = QStringLiteral("WIN1250");
    Attachment win(params);
    Statement::ExecuteSql(win, nullptr, QStringLiteral("INSERT INTO T (ID, V) VALUES (501, :T)"), {{"T", name}});
    Statement::ExecuteSql(win, nullptr, QStringLiteral("INSERT INTO T (ID, V) VALUES (502, 'Žluťoučký kůň')"));
    EXPECT_EQ(Statement::QueryValue(win, nullptr, QStringLiteral("SELECT V FROM T WHERE ID = 501")).toString(), name);
    // Reading through the other connection is the real proof. Bytes stored under a wrong character
    // set could still come back unchanged through the connection that wrote them, but not through
    // this one.
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT V FROM T WHERE ID = 501")).toString(), name);
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT V FROM T WHERE ID = 502")).toString(),
              QStringLiteral("Žluťoučký kůň"));
    // The parameter is converted for comparing too, not just for storing.
    EXPECT_EQ(Statement::QueryValue(win, nullptr, QStringLiteral("SELECT COUNT(*) FROM T WHERE V = :T"), {{"T", name}}).toInt(), 1);

    try {
        // Cyrillic letters have no place in WIN1250. The write has to fail with a message naming
        // the set, and the count below shows that no row with replacement characters was stored.
        Statement::ExecuteSql(win, nullptr, QStringLiteral("INSERT INTO T (ID, V) VALUES (503, :T)"), {{"T", QStringLiteral("Жанна")}});
        FAIL() << "a text WIN1250 cannot hold was written";
    } catch (const EFbError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("WIN1250"))) << error.Message().toStdString();
    }
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = 503")).toInt(), 0);
}

TEST_F(StatementTest, UnknownCharacterSetIsRefusedAtAttach)
{
    ConnectParams params = database->Params();
    params.Charset = QStringLiteral("EBCDIC_X");
    Attachment other;
    // The unknown name must be refused on attaching, not at the first statement, and the object
    // must be left unconnected.
    EXPECT_THROW(other.Attach(params), EFbError);
    EXPECT_FALSE(other.IsConnected());
}

} // namespace
