#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

using namespace db;
using testsupport::TempDatabase;

namespace {

int Count(Attachment &attachment)
{
    return Statement::QueryValue(attachment, nullptr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt();
}

std::unique_ptr<TempDatabase> MakeDatabase()
{
    auto database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    return database;
}

TEST(Transaction, CommitRetainingKeepsItRunningAndMakesWorkVisible)
{
    auto database = MakeDatabase();
    auto other = database->OpenAnother();
    Transaction transaction(database->Db());
    transaction.Start();
    Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(Count(*other), 0);
    transaction.CommitRetaining();
    EXPECT_TRUE(transaction.Active());
    EXPECT_EQ(Count(*other), 1);
    Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T VALUES (2)"));
    transaction.RollbackRetaining();
    EXPECT_TRUE(transaction.Active());
    transaction.Commit();
    EXPECT_EQ(Count(*other), 1);
}

TEST(Transaction, DestructorRollsBackAndGuardCommitsOnlyWhenAsked)
{
    auto database = MakeDatabase();
    {
        Transaction transaction(database->Db());
        transaction.Start();
        Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    EXPECT_EQ(Count(database->Db()), 0);

    Transaction transaction(database->Db());
    {
        TransactionGuard guard(transaction);
        Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    EXPECT_FALSE(transaction.Active());
    EXPECT_EQ(Count(database->Db()), 0);
    {
        TransactionGuard guard(transaction);
        Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T VALUES (1)"));
        {
            // A nested guard leaves the outer transaction to its owner.
            TransactionGuard inner(transaction);
            inner.Commit();
            EXPECT_TRUE(transaction.Active());
        }
        guard.Commit();
    }
    EXPECT_EQ(Count(database->Db()), 1);
}

TEST(Transaction, OneTransactionOverTwoDatabases)
{
    auto first = MakeDatabase();
    auto second = MakeDatabase();
    {
        Transaction both({&first->Db(), &second->Db()});
        both.Start();
        Statement::ExecuteSql(first->Db(), &both, QStringLiteral("INSERT INTO T VALUES (1)"));
        Statement::ExecuteSql(second->Db(), &both, QStringLiteral("INSERT INTO T VALUES (2)"));
        both.Commit();
    }
    EXPECT_EQ(Count(first->Db()), 1);
    EXPECT_EQ(Count(second->Db()), 1);
    {
        Transaction both({&first->Db(), &second->Db()});
        both.Start();
        Statement::ExecuteSql(first->Db(), &both, QStringLiteral("INSERT INTO T VALUES (10)"));
        Statement::ExecuteSql(second->Db(), &both, QStringLiteral("INSERT INTO T VALUES (20)"));
        both.Rollback();
    }
    EXPECT_EQ(Count(first->Db()), 1);
    EXPECT_EQ(Count(second->Db()), 1);
}

TEST(Transaction, NoWaitConflictRaisesAtOnce)
{
    auto database = MakeDatabase();
    Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("INSERT INTO T VALUES (1)"));
    auto other = database->OpenAnother();
    Transaction first(database->Db());
    first.Start();
    Statement::ExecuteSql(database->Db(), &first, QStringLiteral("UPDATE T SET ID = 2 WHERE ID = 1"));
    TransactionOptions options;
    options.Wait = false;
    Transaction second(*other, options);
    second.Start();
    try {
        Statement::ExecuteSql(*other, &second, QStringLiteral("UPDATE T SET ID = 3 WHERE ID = 1"));
        FAIL() << "no conflict";
    } catch (const EFbError &error) {
        EXPECT_TRUE(error.HasCode(isc_update_conflict) || error.HasCode(isc_lock_conflict) || error.HasCode(isc_deadlock));
    }
}

TEST(Attachment, FailedAttachCarriesEngineCode)
{
    Attachment attachment;
    ConnectParams params;
    params.Database = QStringLiteral("/nonexistent/folder/none.fdb");
    try {
        attachment.Attach(params);
        FAIL() << "attached";
    } catch (const EFbError &error) {
        EXPECT_NE(error.PrimaryCode(), 0);
        EXPECT_FALSE(error.Message().isEmpty());
    }
    EXPECT_FALSE(attachment.IsConnected());
}

TEST(Attachment, InformationItems)
{
    auto database = MakeDatabase();
    EXPECT_GE(database->Db().OdsMajorVersion(), 12);
    EXPECT_EQ(database->Db().PageSize(), 8192);
    EXPECT_TRUE(database->Db().ServerVersionText().contains(QStringLiteral("Firebird")));
    EXPECT_DOUBLE_EQ(database->Db().ServerVersion(), 3.0);
    EXPECT_FALSE(database->Db().AttachedUserNames().isEmpty());
    EXPECT_EQ(Attachment::ClientVersion(), QStringLiteral("3.0"));
}

TEST(Attachment, RemoteNames)
{
    EXPECT_TRUE(Attachment::IsRemoteName(QStringLiteral("localhost:/data/x.fdb")));
    EXPECT_TRUE(Attachment::IsRemoteName(QStringLiteral("server/3051:/data/x.fdb")));
    EXPECT_FALSE(Attachment::IsRemoteName(QStringLiteral("/data/x.fdb")));
}

} // namespace
