/*
 * Checks how one Firebird database is copied into another: the table order, fields left out,
 * failing records and sequence values. A test creates its tables through Exec or Both, runs the
 * move over the fixture's two connections and reads the destination back. Errors are compared as
 * text, because the message has to tell the user which table, record or sequence stopped the move.
 */
#include "setup/impl/UMIBDACBatchMove.h"

#include "platform/db/Statement.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

using testsupport::ErrorOf;
using testsupport::TempDatabase;

namespace {

// Two empty embedded databases; each test creates the same tables in both.
class BatchMoveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSource = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        FDest = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        FMove.SetSourceConnection(&FSource->Db());
        FMove.SetDestConnection(&FDest->Db());
        FMove.OnDBMoveMessage = [this](const QString &AMsg) { FMessages << AMsg; };
    }
    static void Exec(TempDatabase &ADb, const QString &ASQL) { db::Statement::ExecuteSql(ADb.Db(), nullptr, ASQL); }
    void Both(const QString &ASQL)
    {
        Exec(*FSource, ASQL);
        Exec(*FDest, ASQL);
    }
    static QVariant Value(TempDatabase &ADb, const QString &ASQL)
    {
        return db::Statement::QueryValue(ADb.Db(), nullptr, ASQL);
    }
    // Works out the order from the foreign keys in the destination, without using FMove.
    QStringList Order()
    {
        return TMIBDACMoveDatabaseOptions::CreateTableOrderList(FDest->Db(), {});
    }

    std::unique_ptr<TempDatabase> FSource;
    std::unique_ptr<TempDatabase> FDest;
    // Declared after the databases, so it is destroyed before the connections it was given.
    TMIBDACBatchMove FMove;
    QStringList FMessages;
};

TEST_F(BatchMoveTest, ReferencedTablesComeFirst)
{
    struct TCase
    {
        const char *Name;
        QStringList Script;
        QStringList Expected;
    };
    // In both cases an alphabetical list would be wrong: A_6 sorts first but must come last, and
    // T_LEAF sorts before the T_TREE it refers to. A table that refers to itself must not be taken
    // for a cycle.
    const TCase cases[] = {
        // A long chain whose references sort backwards: Z_1 <- Y_2 <- ... <- A_6.
        {"chain listed backwards",
         {"create table Z_1 (ID integer not null primary key)",
          "create table Y_2 (ID integer not null primary key, R integer references Z_1)",
          "create table X_3 (ID integer not null primary key, R integer references Y_2)",
          "create table W_4 (ID integer not null primary key, R integer references X_3)",
          "create table B_5 (ID integer not null primary key, R integer references W_4)",
          "create table A_6 (ID integer not null primary key, R integer references B_5)"},
         {"Z_1", "Y_2", "X_3", "W_4", "B_5", "A_6"}},
        {"self-reference",
         {"create table T_TREE (ID integer not null primary key, PARENT integer references T_TREE)",
          "create table T_LEAF (ID integer not null primary key, R integer references T_TREE)"},
         {"T_TREE", "T_LEAF"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs an empty destination. FMove was connected to the database replaced here,
        // so this test must call only Order().
        FDest = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        for (const QString &sql : c.Script)
            Exec(*FDest, sql);
        EXPECT_EQ(Order(), c.Expected);
    }
}

TEST_F(BatchMoveTest, CycleIsRefusedNamingItsTables)
{
    Exec(*FDest, QStringLiteral("create table T_FREE (ID integer not null primary key)"));
    Exec(*FDest, QStringLiteral("create table T_A (ID integer not null primary key, B integer)"));
    Exec(*FDest, QStringLiteral("create table T_B (ID integer not null primary key, A integer references T_A)"));
    // Closes the cycle. The key cannot be part of T_A's own definition, because T_B does not exist
    // yet at that point.
    Exec(*FDest, QStringLiteral("alter table T_A add constraint FK_A_B foreign key (B) references T_B"));
    // Refers to a table in the cycle without being part of it, so the message must not name it.
    Exec(*FDest, QStringLiteral("create table T_USER (ID integer not null primary key, A integer references T_A)"));
    const QString error = ErrorOf([&] { Order(); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Tabulky T_B, T_A "))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("T_FREE")));
    EXPECT_FALSE(error.contains(QStringLiteral("T_USER")));
    // Nothing moves.
    Exec(*FSource, QStringLiteral("create table T_FREE (ID integer not null primary key)"));
    Exec(*FSource, QStringLiteral("insert into T_FREE values (1)"));
    // T_FREE has no references and could be copied, but the cycle has to stop the whole move.
    EXPECT_FALSE(ErrorOf([&] { FMove.MoveDatabase(); }).isEmpty());
    EXPECT_EQ(Value(*FDest, QStringLiteral("select count(*) from T_FREE")).toInt(), 0);
}

TEST_F(BatchMoveTest, IgnoredFieldIsLeftOut)
{
    // The default tells the outcomes apart: "d" means that B was left out of the insert, "b" that
    // it was copied, and "null" that an empty value was written.
    Both(QStringLiteral("create table T (ID integer not null primary key, A varchar(10), B varchar(10) default 'd')"));
    Exec(*FSource, QStringLiteral("insert into T values (1, 'a', 'b')"));
    // X.A names a table that does not exist, which is accepted; an unknown field of an existing
    // table, as in T.NIC below, is an error.
    FMove.MoveDatabaseOptions().SetIgnoreFields({QStringLiteral("T.B"), QStringLiteral("X.A")});
    EXPECT_EQ(FMove.MoveDatabase(), 1);
    EXPECT_EQ(Value(*FDest, QStringLiteral("select A || '/' || coalesce(B, 'null') from T")).toString(), QStringLiteral("a/d"));

    FMove.MoveDatabaseOptions().SetIgnoreFields({QStringLiteral("T.NIC")});
    EXPECT_TRUE(ErrorOf([&] { FMove.MoveDatabase(); }).endsWith(QStringLiteral("Atribut NIC není v seznamu")));
}

TEST_F(BatchMoveTest, FailingRecordNamesTableAndKey)
{
    Exec(*FSource, QStringLiteral("create table T (ID integer not null primary key, A varchar(20))"));
    // Narrower than the source column, so "abc" fits and "too long" makes record 7 fail.
    Exec(*FDest, QStringLiteral("create table T (ID integer not null primary key, A varchar(3))"));
    Exec(*FSource, QStringLiteral("insert into T values (3, 'abc')"));
    Exec(*FSource, QStringLiteral("insert into T values (7, 'too long')"));
    const QString error = ErrorOf([&] { FMove.MoveDatabase(); });
    EXPECT_TRUE(error.endsWith(QStringLiteral("\r\nPřevod tabulky T->T\r\nID=7"))) << error.toStdString();
    // Record 3 fits, but it must not stay behind after the failure either.
    EXPECT_EQ(Value(*FDest, QStringLiteral("select count(*) from T")).toInt(), 0);
}

TEST_F(BatchMoveTest, GeneratorsCarry64BitValuesAndAMissingOneFails)
{
    Both(QStringLiteral("create sequence G_BIG"));
    Both(QStringLiteral("create sequence G_NEG"));
    // This is 2 to the power of 40, which would be lost if the value passed through 32 bits.
    Exec(*FSource, QStringLiteral("alter sequence G_BIG restart with 1099511627776"));
    Exec(*FSource, QStringLiteral("alter sequence G_NEG restart with -11000000"));
    FMove.MoveDatabase();
    // An increment of 0 reads the sequence without moving it.
    EXPECT_EQ(Value(*FDest, QStringLiteral("select gen_id(G_BIG, 0) from RDB$DATABASE")).toLongLong(), 1099511627776LL);
    EXPECT_EQ(Value(*FDest, QStringLiteral("select gen_id(G_NEG, 0) from RDB$DATABASE")).toLongLong(), -11000000LL);

    Exec(*FSource, QStringLiteral("create sequence G_ONLY_SOURCE"));
    // With creation switched off, a sequence that exists only in the source must stop the move and
    // be named in the error.
    FMove.MoveDatabaseOptions().SetCreateMissingGenerators(false);
    EXPECT_TRUE(ErrorOf([&] { FMove.MoveDatabase(); }).contains(QStringLiteral("G_ONLY_SOURCE")));
}

} // namespace
