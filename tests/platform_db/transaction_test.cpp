#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

using namespace db;
using testsupport::TempDatabase;

namespace {

// The count is made outside the transactions the tests hold, so a row inserted through one of them
// shows up on another attachment only after its commit.
int Count(Attachment &attachment)
{
    return Statement::QueryValue(attachment, nullptr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt();
}

// The primary key matters to the tests: inserting the same ID again fails if an earlier insert
// that should have been undone is still there. The caller must keep the returned object for as
// long as it uses the reference from Db().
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
    // Undoes only what came after CommitRetaining: row 2 goes, row 1 stays, so the final Commit
    // has nothing to add and the count remains 1.
    transaction.RollbackRetaining();
    EXPECT_TRUE(transaction.Active());
    transaction.Commit();
    EXPECT_EQ(Count(*other), 1);
}

TEST(Transaction, DestructorRollsBackAndGuardCommitsOnlyWhenAsked)
{
    auto database = MakeDatabase();
    {
        // The block ends with neither Commit nor Rollback, so the count of 0 after it depends on
        // the destructor alone.
        Transaction transaction(database->Db());
        transaction.Start();
        Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    EXPECT_EQ(Count(database->Db()), 0);

    Transaction transaction(database->Db());
    {
        // Nobody calls Start on this transaction; the guard does it, and on leaving the block
        // without Commit it rolls back and leaves the transaction inactive.
        TransactionGuard guard(transaction);
        Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    EXPECT_FALSE(transaction.Active());
    EXPECT_EQ(Count(database->Db()), 0);
    {
        TransactionGuard guard(transaction);
        // This is the third insert of ID 1. It would break the primary key if either of the two
        // earlier ones had survived.
        Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T VALUES (1)"));
        {
            // A nested guard leaves the outer transaction to its owner.
            TransactionGuard inner(transaction);
            inner.Commit();
            // Checks inner's Commit only. That inner's destructor leaves the work alone as well is
            // shown by the final count of 1.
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
        // One transaction spans both attachments, so the single Commit has to make the row in each
        // database permanent.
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
        // Rows 10 and 20 must both vanish, leaving each database with the one row committed in the
        // first block.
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
    // The new version of the row stays uncommitted until the test ends, so the second transaction
    // is certain to run into it.
    Statement::ExecuteSql(database->Db(), &first, QStringLiteral("UPDATE T SET ID = 2 WHERE ID = 1"));
    TransactionOptions options;
    // With waiting on, the second update would wait for the first transaction to end. Both run in
    // this one thread, so the test would hang.
    options.Wait = false;
    Transaction second(*other, options);
    second.Start();
    try {
        Statement::ExecuteSql(*other, &second, QStringLiteral("UPDATE T SET ID = 3 WHERE ID = 1"));
        FAIL() << "no conflict";
    } catch (const EFbError &error) {
        // The engine can report such a clash under more than one code, so any of the three is
        // accepted.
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
    // A lower bound, while the page size and the two version checks below are exact: the test
    // passes only with a 3.0 server and a 3.0 client library.
    EXPECT_GE(database->Db().OdsMajorVersion(), 12);
    EXPECT_EQ(database->Db().PageSize(), 8192);
    EXPECT_TRUE(database->Db().ServerVersionText().contains(QStringLiteral("Firebird")));
    EXPECT_DOUBLE_EQ(database->Db().ServerVersion(), 3.0);
    EXPECT_FALSE(database->Db().AttachedUserNames().isEmpty());
    EXPECT_EQ(Attachment::ClientVersion(), QStringLiteral("3.0"));
}

// Information calls on a server attachment must not make the client library
// reserve more memory than the reply needs: under a limit of the process's
// address space they still answer.
TEST(Attachment, ServerInformationItemsUnderAMemoryLimit)
{
    WENDLOR_REQUIRE_SERVER();
    auto database = TempDatabase::CreateOnServer();
    ASSERT_TRUE(database);
    // Gives the user list a second entry, which the check for at least two users at the end relies
    // on.
    auto other = database->OpenAnother();
    (void)database->Db().OdsMajorVersion(); // the client's first-call set-up runs unlimited

    QFile statm(QStringLiteral("/proc/self/statm"));
    ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
    // The first field of statm is the size of the process's address space, counted in pages.
    const qint64 pages = QString::fromLatin1(statm.readAll()).section(QLatin1Char(' '), 0, 0).toLongLong();
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    // Allows 512 MiB beyond what is already mapped. For example, 50000 pages of 4096 bytes are
    // 204800000 bytes, which gives a limit of 741670912. Only the soft limit changes, so the saved
    // one can be put back without privileges.
    limited.rlim_cur = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + 512LL * 1024 * 1024);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    int ods = 0;
    QStringList users;
    QString failure;
    try {
        for (int round = 0; round < 20; ++round) {
            ods = database->Db().OdsMajorVersion();
            users = database->Db().AttachedUserNames();
        }
    } catch (const std::exception &error) {
        // The error is kept as text and checked later, so that the limit is lifted before the test
        // framework has to report anything.
        failure = QString::fromUtf8(error.what());
    }
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GE(ods, 12);
    EXPECT_GE(users.size(), 2);
}

// Leaves out the engine's own system attachments but includes the one that asks. Tests compare the
// result with an earlier count instead of a fixed number.
int UserAttachments(Attachment &attachment)
{
    return Statement::QueryValue(attachment, nullptr, QStringLiteral(
        "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0")).toInt();
}

// A detach refused while a transaction of the attachment runs must not leave
// the object saying "disconnected" while the server keeps the attachment,
// nor spoil the transaction's work.
TEST(Attachment, RefusedDetachKeepsTheAttachment)
{
    auto database = MakeDatabase();
    auto other = database->OpenAnother();
    // The baseline with both attachments open. If these are the only two it is 2, falls to 1 after
    // the successful Detach and returns to 2 after Attach.
    const int attached = UserAttachments(*other);
    {
        Transaction transaction(database->Db());
        transaction.Start();
        Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T VALUES (1)"));
        EXPECT_THROW(database->Db().Detach(), EFbError);
        EXPECT_TRUE(database->Db().IsConnected());
        EXPECT_EQ(UserAttachments(*other), attached);
        // Attaching again must not make a second attachment either.
        EXPECT_THROW(database->Db().Attach(database->Params()), EFbError);
        EXPECT_EQ(UserAttachments(*other), attached);
        transaction.Commit();
    }
    database->Db().Detach();
    EXPECT_FALSE(database->Db().IsConnected());
    EXPECT_EQ(UserAttachments(*other), attached - 1);
    database->Db().Attach(database->Params());
    EXPECT_EQ(UserAttachments(*other), attached);
    // The row was inserted before the refused detach and committed after it, so finding it proves
    // that the transaction survived the refusal.
    EXPECT_EQ(Count(*other), 1);
}

// A transaction the attachment does not know of (started on its raw
// handle): the engine refuses the detach, and the handle is kept until a
// later detach can release it.
TEST(Attachment, DetachRefusedByTheEngineKeepsTheHandle)
{
    auto database = MakeDatabase();
    auto other = database->OpenAnother();
    const int attached = UserAttachments(*other);
    ISC_STATUS_ARRAY status;
    isc_tr_handle raw = 0;
    // Calls the client library directly, so no Transaction object exists for this one. The zero
    // length and null pointer ask for the default transaction parameters.
    isc_start_transaction(status, &raw, 1, database->Db().Handle(), 0, nullptr);
    // The second element of the status vector holds the error code, and 0 means success.
    ASSERT_EQ(status[1], 0);
    EXPECT_THROW(database->Db().Detach(), EFbError);
    EXPECT_TRUE(database->Db().IsConnected());
    // Unlike in the test before, Attach must not throw here. The unchanged count shows that it did
    // not leave a second attachment beside the first.
    database->Db().Attach(database->Params());
    EXPECT_EQ(UserAttachments(*other), attached);
}

TEST(Attachment, DetachAskedToRollBackEndsTheOpenTransactions)
{
    auto database = MakeDatabase();
    auto other = database->OpenAnother();
    const int attached = UserAttachments(*other);
    Transaction transaction(database->Db());
    transaction.Start();
    Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO T VALUES (1)"));
    database->Db().Detach(Attachment::OpenTransactions::RollBack);
    // The Transaction object is still in scope when Detach ends its work, so it has to learn that
    // it is no longer running.
    EXPECT_FALSE(transaction.Active());
    EXPECT_FALSE(database->Db().IsConnected());
    EXPECT_EQ(UserAttachments(*other), attached - 1);
    EXPECT_EQ(Count(*other), 0);
}

// A host before the colon makes a name remote, with or without a port after a slash, while a bare
// absolute path is local.
TEST(Attachment, RemoteNames)
{
    EXPECT_TRUE(Attachment::IsRemoteName(QStringLiteral("localhost:/data/x.fdb")));
    EXPECT_TRUE(Attachment::IsRemoteName(QStringLiteral("server/3051:/data/x.fdb")));
    EXPECT_FALSE(Attachment::IsRemoteName(QStringLiteral("/data/x.fdb")));
}

} // namespace
