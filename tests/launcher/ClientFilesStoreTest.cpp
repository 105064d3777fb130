// The launcher's client-files store: whose transaction it works in, the
// refusals of the named-statement form, the progress of a read, and the
// main program's side (rows left for it written in place, the restart
// folder applied at start).

#include "launcher/lib/UMEDBFileUpdate.h"
#include "launcher/lib/UMEDBFileUpdateMain.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "setup/filestore/UMERestartManifest.h"
#include "tests/support/ClientFilesRows.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

using testsupport::ErrorOf;
using testsupport::ReadFile;
using testsupport::Sha512;
using testsupport::WriteFile;
using testsupport::TempDatabase;

namespace {

// The error texts compared word for word in these tests begin with this prefix, so a change of the
// store's wording shows up here.
const QString StorePrefix = QStringLiteral("MEDBFileUpdate1:\r\n");

// Each test gets its own temporary folder, embedded database and store. The store is aimed at the
// folder's "app" subfolder, so a file written beside "app" shows that the store has left the
// program folder.
class ClientFilesStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Database = TempDatabase::CreateEmbedded();
        AppDir = Folder.path() + QStringLiteral("/app");
        QDir().mkpath(AppDir);
        Store.SetClientFilesTable();
        // The store is handed only the address of the connection, so the database has to be
        // created first and has to outlive the store.
        Store.SetDatabase(&Database->Db());
        Store.SetAppDir(AppDir);
        Store.SetRestartFilesDir(AppDir + QStringLiteral("/restart_files"));
    }

    // Writes the row directly instead of through SaveFileToDB, so a test can choose the stored
    // name and flags freely, even a name such as "../escape.txt".
    void InsertRow(const QString &AName, const QByteArray &AContent, int AFlags)
    {
        testsupport::InsertClientFileRow(Database->Db(), AName, AContent, AFlags);
    }

    // Members are destroyed in reverse order: the store goes first, then the database it points
    // to, then the folder. Keep the store declared after the database.
    QTemporaryDir Folder;
    QString AppDir;
    std::unique_ptr<TempDatabase> Database;
    TMEDBFileUpdate Store;
};

TEST_F(ClientFilesStoreTest, OutsideTransactionIsNeverCommittedOwnOneIs)
{
    InsertRow(QStringLiteral("a.txt"), "alpha", 0);
    db::Transaction outside(Database->Db());
    Store.SetTransaction(&outside);
    EXPECT_FALSE(Store.Transaction() == nullptr);
    // The result is the number of files written: a.txt is not in the program folder yet, so it is
    // 1.
    EXPECT_EQ(Store.CheckAndUpdateFilesFromDB(AppDir, false), 1);
    EXPECT_EQ(ReadFile(AppDir + QStringLiteral("/a.txt")), QByteArray("alpha"));
    // The caller's transaction is still open: the caller commits.
    EXPECT_TRUE(outside.Active());
    EXPECT_EQ(Store.Transaction(), &outside);
    outside.Commit();

    // Taking the outside transaction away makes the store work in one of its own. The checks below
    // want that one to exist, to differ from the caller's and to be finished when the update
    // returns.
    Store.SetTransaction(nullptr);
    InsertRow(QStringLiteral("b.txt"), "beta", 0);
    // The unchanged file is not counted.
    EXPECT_EQ(Store.CheckAndUpdateFilesFromDB(AppDir, false), 1);
    ASSERT_NE(Store.Transaction(), nullptr);
    EXPECT_NE(Store.Transaction(), &outside);
    EXPECT_FALSE(Store.Transaction()->Active());
    EXPECT_EQ(ReadFile(AppDir + QStringLiteral("/b.txt")), QByteArray("beta"));
}

TEST_F(ClientFilesStoreTest, OutsideTransactionSurvivesAFailedUpdate)
{
    // A stored name that leaves the program folder fails the update.
    InsertRow(QStringLiteral("../escape.txt"), "x", 0);
    db::Transaction outside(Database->Db());
    Store.SetTransaction(&outside);
    // Any error will do here; its text is not compared. What counts is that the error does not end
    // the caller's transaction.
    EXPECT_FALSE(ErrorOf([&] { Store.CheckAndUpdateFilesFromDB(AppDir, false); }).isEmpty());
    EXPECT_TRUE(outside.Active());
    // The program folder is Folder/app, so "../escape.txt" would land at Folder/escape.txt.
    EXPECT_FALSE(QFileInfo::exists(Folder.path() + QStringLiteral("/escape.txt")));
    outside.Rollback();
}

TEST_F(ClientFilesStoreTest, PlatformFormIsRefused)
{
    const QString refused = StorePrefix + QStringLiteral("Použití pro různé platformy není podporováno");
    // Three calls ask only for the SQL text, the fourth saves a file with a platform mask that is
    // not zero. All four have to give the same refusal.
    const std::vector<std::function<void()>> calls{
        [&] { (void)Store.GetInsertSQL(true); },
        [&] { (void)Store.GetUpdateSQL(true); },
        [&] { (void)Store.GetUpdateOrInsertSQL(true); },
        [&] {
            // The source file really exists, so the refusal cannot come from a missing file.
            WriteFile(Folder.path() + QStringLiteral("/src.txt"), "x");
            Store.SaveFileToDB(Folder.path() + QStringLiteral("/src.txt"), QStringLiteral("src.txt"), 0, 1 << MOSWIN64);
        },
    };
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(ErrorOf(calls[i]), refused) << "call " << i;
    // Without the platform form the statement is built. The name is both set and searched for
    // through one parameter, so an update never renames a row.
    EXPECT_EQ(Store.GetUpdateSQL(false),
              QStringLiteral("update KLIENT_SOUBORY set JMENO_SOUBORU = :JMENO_SOUBORU, HASH = :HASH, SOUBOR = :SOUBOR, "
                             "PRIZNAK = :PRIZNAK where JMENO_SOUBORU = :JMENO_SOUBORU"));
}

TEST_F(ClientFilesStoreTest, SavedRowsReadBackAndAnUpdateReplacesThem)
{
    const QString source = Folder.path() + QStringLiteral("/src/tool.bin");
    WriteFile(source, "first");
    // The first save carries a flag and the second does not, so the final 0 shows that the flags
    // are replaced along with the content.
    Store.SaveFileToDB(source, QStringLiteral("tool.bin"), fufAfterDisconnect, 0);
    WriteFile(source, "second");
    Store.SaveFileToDB(source, QStringLiteral("tool.bin"), 0, 0);
    // The aggregates give one result row however many rows the table holds. Once the count is 1,
    // the two maxima are simply that row's hash and flags.
    const QVariantList row = db::Statement::QueryValues(
        Database->Db(), nullptr, QStringLiteral("select count(*), max(HASH), max(PRIZNAK) from KLIENT_SOUBORY"));
    EXPECT_EQ(row.at(0).toInt(), 1);
    EXPECT_EQ(row.at(1).toByteArray(), Sha512("second"));
    EXPECT_EQ(row.at(2).toInt(), 0);
}

TEST_F(ClientFilesStoreTest, HashColumnOfAnotherSizeIsRefused)
{
    // The same columns as the client-files table, except that HASH holds 32 bytes while a SHA-512
    // hash has 64.
    db::Statement::ExecuteSql(Database->Db(), nullptr,
                              QStringLiteral("create table SHORT_HASH (JMENO_SOUBORU varchar(255) not null primary key, "
                                             "HASH char(32) character set octets, SOUBOR blob sub_type binary, "
                                             "PRIZNAK integer)"));
    Store.SetTableName(QStringLiteral("SHORT_HASH"));
    WriteFile(Folder.path() + QStringLiteral("/src.txt"), "x");
    EXPECT_EQ(ErrorOf([&] { Store.SaveFileToDB(Folder.path() + QStringLiteral("/src.txt"), QStringLiteral("src.txt"), 0, 0); }),
              StorePrefix + QStringLiteral("Chybná velikost hashe, atribut HASH velikost 32, očekávána velikost 64"));
    // The size has to be checked before anything is written, so the table stays empty.
    EXPECT_EQ(db::Statement::QueryValue(Database->Db(), nullptr, QStringLiteral("select count(*) from SHORT_HASH")).toInt(), 0);
}

TEST_F(ClientFilesStoreTest, ContentIsReadUnderOperationThree)
{
    // The content has to be big enough for the read to report percentages on its way.
    InsertRow(QStringLiteral("big.bin"), QByteArray(200000, 'z'), 0);
    QList<int> operations;
    QStringList messages;
    // Both lists grow by one entry in each call, so an index found in the messages also fits the
    // operations.
    Store.SetOnProgress([&](TMEDBFileUpdateBase *, const QString &AMsg, int AOperation, int) {
        operations << AOperation;
        messages << AMsg;
        return true;
    });
    Store.CheckAndUpdateFilesFromDB(AppDir, false);
    const qsizetype first = messages.indexOf(QStringLiteral("Zahajuji načítání BLOBu z databáze"));
    // indexOf gives -1 for a missing message, and at(-1) below would be out of range, so the test
    // has to stop here.
    ASSERT_GE(first, 0);
    EXPECT_EQ(operations.at(first), MEDBFileUpdateOp::ReadStart);
    bool percentSeen = false;
    for (qsizetype i = first; i < messages.size(); ++i)
        if (messages.at(i).startsWith(QStringLiteral("Načítám data, "))) {
            percentSeen = true;
            EXPECT_EQ(operations.at(i), MEDBFileUpdateOp::ReadStart) << messages.at(i).toStdString();
        }
    // Without this check the loop would also pass when no percentage was reported at all.
    EXPECT_TRUE(percentSeen);
    EXPECT_TRUE(operations.contains(MEDBFileUpdateOp::ReadEnd));
}

// The main program's store: the data module lets through only the rows
// the launcher left (those replaced through the restart folder) and clears
// their flag, so they are written in place.
TEST_F(ClientFilesStoreTest, MainProgramWritesRestartRowsInPlace)
{
    WriteFile(AppDir + QStringLiteral("/bin/Rovanta"), "old launcher");
    InsertRow(QStringLiteral("bin/Rovanta"), "new launcher", fufAfterRestart);
    // The filter below clears only the restart flag, so this row keeps its after-disconnect flag
    // and still has to be on disk when the call returns.
    InsertRow(QStringLiteral("bin/both"), "both", fufAfterRestart | fufAfterDisconnect);
    InsertRow(QStringLiteral("plain.txt"), "plain", 0);
    auto main = CreateMainProgramFileUpdate();
    main->SetAppDir(AppDir);
    main->SetRestartFilesDir(AppDir + QStringLiteral("/restart_files"));
    int progressReports = 0;
    main->CheckAndUpdateFilesFromDB(
        Database->Db(), AppDir, 0,
        [](const QString &, bool &AContinue, int &AFlags) {
            // For plain.txt the flags are 0, so the masked value is 0 and the row is skipped. A
            // row with the restart flag continues with that flag cleared, which is why it is
            // written at once.
            AContinue = (AFlags & MEDBFileFlags::ReplaceThroughRestart) != 0;
            if (AContinue)
                AFlags &= ~MEDBFileFlags::ReplaceThroughRestart;
        },
        [&](const QString &, int) { ++progressReports; });
    EXPECT_EQ(ReadFile(AppDir + QStringLiteral("/bin/Rovanta")), QByteArray("new launcher"));
    EXPECT_EQ(ReadFile(AppDir + QStringLiteral("/bin/both")), QByteArray("both"));
    EXPECT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("/plain.txt")));
    // The fixture's store does no work in this test. It only supplies the restart list's path, as
    // both stores use the same restart folder.
    EXPECT_FALSE(QFileInfo::exists(Store.RestartBatFileName()));
    EXPECT_GT(progressReports, 0);
    // The rows themselves keep their flags.
    EXPECT_EQ(db::Statement::QueryValue(Database->Db(), nullptr,
                                        QStringLiteral("select PRIZNAK from KLIENT_SOUBORY where JMENO_SOUBORU = 'bin/Rovanta'"))
                  .toInt(),
              fufAfterRestart);
}

TEST_F(ClientFilesStoreTest, PendingRestartEntryIsAppliedAtStart)
{
    // A refresh without the main program's filter leaves the changed file
    // for the restart folder.
    WriteFile(AppDir + QStringLiteral("/bin/vezedoru"), "old");
    InsertRow(QStringLiteral("bin/vezedoru"), "new", fufAfterRestart);
    // The file on disk differs from the row and the row has the restart flag, so the update leaves
    // the old file alone and adds one entry to the restart list.
    Store.CheckAndUpdateFilesFromDB(AppDir, false);
    ASSERT_EQ(ReadFile(AppDir + QStringLiteral("/bin/vezedoru")), QByteArray("old"));
    ASSERT_EQ(TMERestartManifest::Load(Store.RestartBatFileName()).size(), 1);

    // This store gets folders but no database: the pending files are applied from the restart
    // folder alone.
    auto main = CreateMainProgramFileUpdate();
    main->SetAppDir(AppDir);
    main->SetRestartFilesDir(AppDir + QStringLiteral("/restart_files"));
    EXPECT_EQ(main->ApplyRestartFiles(), 1);
    EXPECT_EQ(ReadFile(AppDir + QStringLiteral("/bin/vezedoru")), QByteArray("new"));
    // An applied entry leaves the list, so the next start does not apply it again.
    EXPECT_TRUE(TMERestartManifest::Load(Store.RestartBatFileName()).isEmpty());
}

} // namespace
