// The backup, restore, rebuild and validation jobs on real databases: the
// embedded engine's service manager, the gbak tool (a recording stand-in,
// and the real one against the test server).
#include "dbadmin/UMFBDBServiceThread.h"
#include "dbadmin/UMIBDACErrorText.h"
#include "dbadmin/UMIBDACGbakUtils.h"
#include "dbadmin/UMIBDACServiceThread.h"
#include "platform/db/Statement.h"
#include "tests/dbadmin/DbAdminTestApp.h"
#include "tests/support/TempDatabase.h"

#include "core/base/UMEQuestions.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>

using testsupport::TempDatabase;

namespace {

// A sink that records every report; once cancelled it answers "stop".
class RecordingSink : public IMDBProgress
{
public:
    bool IsAborted() override { return FAborted; }
    // The return value has two meanings, so the two cancel-state kinds are answered first: one
    // returns the stored state, the other stores it and reports success. For the remaining kinds
    // false means stop, which is how FAborted reaches a running job.
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override
    {
        if (AKind == pkGetCanAbort)
            return FCanAbort;
        if (AKind == pkSetCanAbort) {
            FCanAbort = AData.toBool();
            return true;
        }
        if (AKind == pkMsg || AKind == pkMsgProgress)
            Messages << AMsg;
        if (AKind == pkError)
            Errors << AMsg;
        return !FAborted;
    }

    QStringList Messages;
    QStringList Errors;
    // Starts as true, the state a job has to bring back after it has switched cancelling off.
    bool FCanAbort = true;
    // The user's cancel, answered at the job's next delivery of reports.
    bool FAborted = false;
};

// Answers every question with one button and remembers the texts.
class FixedAnswers : public IMEQuestions
{
public:
    // Installs itself as the global question handler for its lifetime. The destructor sets the
    // handler to null and not to the earlier one, so two of these must not be nested.
    explicit FixedAnswers(int AAnswer) : FAnswer(AAnswer) { SetMEQuestions(this); }
    ~FixedAnswers() override { SetMEQuestions(nullptr); }
    // No dialog opens, so a job that asks runs on without a user; the test then checks how often
    // and what it asked.
    int Ask(const TMEQuestion &AQuestion) override
    {
        Asked << AQuestion.Text;
        return FAnswer;
    }
    QStringList Asked;

private:
    int FAnswer;
};

// Per table of the user's schema: the row count and a digest of all rows
// (each row's values hashed, the row digests sorted), so that two
// databases compare equal exactly when they hold the same data.
QMap<QString, QByteArray> TableDigests(db::Attachment &AConnection)
{
    QMap<QString, QByteArray> digests;
    // Views are left out because their rows come from other tables, and system tables because they
    // may differ between equal databases. The trim removes the padding of the name column, which
    // would otherwise end up inside the quoted name below.
    db::Statement tables(AConnection, nullptr,
                         QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                        "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    tables.Execute();
    // The names are collected and the cursor closed before the first table is read, so the two
    // queries do not overlap.
    QStringList names;
    while (tables.Fetch())
        names << tables.Value(0).toString();
    tables.Close();
    for (const QString &table : names) {
        // The quotes keep the exact spelling of the name, so mixed case or reserved words work
        // too.
        db::Statement rows(AConnection, nullptr, QStringLiteral("select * from \"%1\"").arg(table));
        rows.Execute();
        QList<QByteArray> rowDigests;
        while (rows.Fetch()) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            for (int i = 0; i < rows.ColumnCount(); ++i) {
                const QVariant v = rows.Value(i);
                // NULL gets a marker of its own, so it does not hash like an empty value. The zero
                // byte added after each value keeps column borders visible: ab and c give another
                // digest than a and bc.
                hash.addData(v.isNull() ? QByteArray("\x01NULL") : v.toByteArray() + v.toString().toUtf8());
                hash.addData(QByteArray(1, '\0'));
            }
            rowDigests << hash.result();
        }
        rows.Close();
        // A restore may hand the rows back in another order. Sorting the digests makes the result
        // depend on the rows alone, while duplicate rows still count because none is dropped.
        std::sort(rowDigests.begin(), rowDigests.end());
        QCryptographicHash all(QCryptographicHash::Sha256);
        for (const QByteArray &d : rowDigests)
            all.addData(d);
        // The row count in front makes a failed comparison easier to read. An empty table is still
        // recorded, as 0 and the digest of no data, so a lost table differs from an empty one.
        digests.insert(table, QByteArray::number(rowDigests.size()) + ':' + all.result().toHex());
    }
    return digests;
}

// Welders with notes and photos, and a large client file.
void FillWithBlobs(db::Attachment &AConnection)
{
    QByteArray photo(300 * 1024, '\0');
    // Fills 307200 bytes with a repeatable pattern; for i = 1000 the sum is 131142 and its low
    // byte 70. The i / 7 term breaks the period of 256 that the product alone would have.
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    // The rows differ in size on purpose of the check: the note is repeated i times and the photo
    // has 1000 * i bytes, from 1000 to 24000. Rows 5, 10, 15, 20 and 25 have a NULL photo, so NULL
    // blobs go through the backup as well.
    for (int i = 1; i <= 25; ++i)
        db::Statement::ExecuteSql(
            AConnection, nullptr,
            QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, PRIJMENI, JMENO, POZNAMKA, FOTO) "
                           "values (:ID, :NAR, :P, :J, :POZ, :FOTO)"),
            {{"ID", -11 * i},
             {"NAR", QDate(1970, 1, 1).addDays(i * 100)},
             {"P", QStringLiteral("Řezníček %1").arg(i)},
             {"J", QStringLiteral("Žofie")},
             {"POZ", QStringLiteral("Poznámka č. %1 — svářeč třídy Ⅱ").arg(i).repeated(i)},
             {"FOTO", i % 5 == 0 ? QVariant() : QVariant(photo.left(1000 * i))}});
    // Stores the whole 300 KB buffer as one blob, far larger than a database page of 8192 bytes.
    db::Statement::ExecuteSql(AConnection, nullptr,
                              QStringLiteral("insert into KLIENT_SOUBORY (JMENO_SOUBORU, SOUBOR) values ('velky.bin', :S)"),
                              {{"S", photo}});
}

// Gives each test a filled database of its own, the digests it had before any job, and a
// connection that knows its parameters but is not attached by the setup.
class BackupJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DbAdminTestApp();
        FDatabase = TempDatabase::CreateEmbedded(TempDatabase::Schema::Full);
        FillWithBlobs(FDatabase->Db());
        FExpected = TableDigests(FDatabase->Db());
        // The setup's own attachment is closed once the digests are taken, so it does not hold the
        // file while a job replaces it.
        FDatabase->Db().Detach();
        // A login with a password, as after the program's own login check
        // (the embedded engine checks none).
        db::ConnectParams params = FDatabase->Params();
        params.Password = QStringLiteral("heslo");
        FConnection.SetParams(params);
    }

    QString FilePath(const QString &AName) const { return QDir(FDatabase->Folder()).filePath(AName); }

    // The files of the database's folder other than the database.
    QStringList OtherFiles() const
    {
        QStringList files = QDir(FDatabase->Folder()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QFileInfo(FDatabase->FilePath()).fileName());
        return files;
    }

    // Uses an attachment local to the call, so the database is not kept open for the next job
    // after the digests are read.
    QMap<QString, QByteArray> DigestsOf(const QString &APath) const
    {
        db::ConnectParams params = FDatabase->Params();
        params.Database = APath;
        db::Attachment connection(params);
        return TableDigests(connection);
    }

    // Declared before FConnection and therefore destroyed after it, so the connection is gone
    // before the temporary database is cleaned up.
    std::unique_ptr<TempDatabase> FDatabase;
    QMap<QString, QByteArray> FExpected;
    db::Attachment FConnection;
    RecordingSink FSink;
};

// Runs the backup tests once per file format; the parameter is the extension of the backup file.
class BackupFormat : public BackupJobs, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        // The check comes before the base setup, so a skipped format does not cost the creation of
        // a database.
        if (QString::fromLatin1(GetParam()) == QLatin1String(".7z") && QStandardPaths::findExecutable("7zz").isEmpty())
            GTEST_SKIP() << "7zz (package 7zip) is not installed";
        BackupJobs::SetUp();
    }

    // A compressor for the format, or none for a plain backup file.
    std::unique_ptr<TMDBCompressor> Compressor() const
    {
        const QString ext = QString::fromLatin1(GetParam());
        // A null compressor is what the jobs take for an uncompressed backup file, so the tests
        // can pass the result on without asking for the format.
        if (ext == QLatin1String(".fbk"))
            return nullptr;
        std::unique_ptr<TMDBCompressor> compressor(TMDBCompressor::CreateCompressorForExt(ext, false));
        compressor->SetPassword(QString::fromLatin1(MDBDefaultArchivePassword));
        return compressor;
    }
};

TEST_P(BackupFormat, BackupThenRestoreKeepsEveryRowAndBlob)
{
    const QString archive = FilePath(QStringLiteral("SB2026-12-18") + QString::fromLatin1(GetParam()));
    auto compressor = Compressor();
    IBDACServiceBackup(FConnection, archive, {}, true, &FSink, compressor.get());
    ASSERT_TRUE(QFileInfo(archive).size() > 0);
    EXPECT_TRUE(FSink.Messages.contains(QStringLiteral("Zálohování databáze bylo úspěšné")));
    EXPECT_TRUE(FSink.Errors.isEmpty()) << FSink.Errors.join('\n').toStdString();

    // Restored beside, as a new database, and over the database itself.
    db::Attachment copy;
    db::ConnectParams params = FConnection.Params();
    params.Database = FilePath(QStringLiteral("copy.fdb"));
    copy.SetParams(params);
    // The page size is given here and the target does not exist yet, hence roCreateNewDB. The same
    // compressor object that packed the backup unpacks it, with the password it already holds.
    IBDACServiceRestore(copy, params.User, archive, QString(), 8192, &FSink, compressor.get(), {roCreateNewDB});
    EXPECT_EQ(DigestsOf(params.Database), FExpected);

    {
        // Emptying a table makes the database differ from FExpected, so the comparison after the
        // restore shows that the data really came from the backup. The block closes this
        // attachment before the restore replaces the file.
        db::Attachment live(FDatabase->Params());
        db::Statement::ExecuteSql(live, nullptr, QStringLiteral("delete from OSOBNI"));
    }
    IBDACServiceRestore(FConnection, FConnection.Params().User, archive, QString(), 0, &FSink, compressor.get(),
                        {roReplace});
    EXPECT_EQ(DigestsOf(FDatabase->FilePath()), FExpected);
    // Nothing of the job is left beside the database.
    QStringList left = OtherFiles();
    left.removeAll(QFileInfo(archive).fileName());
    left.removeAll(QStringLiteral("copy.fdb"));
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

TEST_P(BackupFormat, CancelledBackupKeepsThePreviousArchive)
{
    const QString archive = FilePath(QStringLiteral("SB2026-12-18") + QString::fromLatin1(GetParam()));
    QFile previous(archive);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("the backup of yesterday");
    previous.close();

    FixedAnswers yes(MEMsgResult::idYes);
    // Set before the job starts, so the first report that looks at the answer is already told to
    // stop.
    FSink.FAborted = true;
    auto compressor = Compressor();
    try {
        IBDACServiceBackup(FConnection, archive, {}, true, &FSink, compressor.get());
        FAIL() << "the cancelled backup succeeded";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stornováno uživatelem"));
    }
    // The one question is whether to overwrite the existing file. It is answered with yes, so the
    // file survives because of the cancel and not because the job was refused.
    EXPECT_EQ(yes.Asked.size(), 1);
    QFile after(archive);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("the backup of yesterday"));
    // Neither the plain backup nor a half-written archive may stay in the folder.
    EXPECT_EQ(OtherFiles(), QStringList{QFileInfo(archive).fileName()});
}

INSTANTIATE_TEST_SUITE_P(Formats, BackupFormat, ::testing::Values(".fbk", ".zip", ".7z", ".fxc"),
                         [](const auto &AInfo) { return std::string(AInfo.param + 1); });

TEST_F(BackupJobs, OverwriteQuestionAnsweredNoWritesNothing)
{
    const QString file = FilePath(QStringLiteral("SB.fbk"));
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    FixedAnswers no(MEMsgResult::idNo);
    // A refusal by the user ends in EAbort and not in an error with a text, unlike the cancel of a
    // running job.
    EXPECT_THROW(IBDACServiceBackup(FConnection, file, {}, true, &FSink, nullptr), EAbort);
    ASSERT_EQ(no.Asked.size(), 1);
    EXPECT_EQ(no.Asked.first(), QStringLiteral("Soubor \"%1\" existuje, chcete jej přepsat?").arg(file));
    // The size is still the three bytes of old, and the empty message list shows that the job
    // reported nothing before it asked.
    EXPECT_EQ(QFileInfo(file).size(), 3);
    EXPECT_TRUE(FSink.Messages.isEmpty());
}

TEST_F(BackupJobs, RebuildReplacesTheDatabaseAndRestoresTheCancelState)
{
    const QString fbk = FilePath(QStringLiteral("rebuild.fbk"));
    // The new page size of 16384 differs from the 8192 of the original, so the check below can
    // tell a rebuilt database from an untouched one.
    IBDACServiceRebuild(FConnection, fbk, &FSink, QString(), 16384, false);
    // The sink must end up allowing a cancel again, as it did at the start.
    EXPECT_TRUE(FSink.FCanAbort);
    // The job leaves the connection closed, so the test opens the rebuilt database through an
    // attachment of its own.
    EXPECT_FALSE(FConnection.IsConnected());
    db::Attachment rebuilt(FDatabase->Params());
    EXPECT_EQ(rebuilt.PageSize(), 16384);
    EXPECT_EQ(TableDigests(rebuilt), FExpected);
}

TEST_F(BackupJobs, RebuildFailingInTheRestoreLeavesTheDatabaseAndTheBackup)
{
    // A character set the engine does not know fails the restore only.
    const QString fbk = FilePath(QStringLiteral("rebuild.fbk"));
    try {
        IBDACServiceRebuild(FConnection, fbk, &FSink, QStringLiteral("NO_SUCH_SET"), 16384, false);
        FAIL() << "the rebuild succeeded";
    } catch (const EMIBDACRebuildRestoreError &e) {
        // The message names the backup file, in the platform's path style, because that file is
        // kept and the user may need to find it.
        EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(fbk))) << e.Message().toStdString();
    }
    EXPECT_TRUE(FSink.FCanAbort);
    EXPECT_TRUE(QFileInfo(fbk).size() > 0);
    db::Attachment original(FDatabase->Params());
    // Page size and digests together show that the original file is still in place; a replaced one
    // would have pages of 16384 bytes.
    EXPECT_EQ(original.PageSize(), 8192);
    EXPECT_EQ(TableDigests(original), FExpected);
    // The backup is meant to stay after this failure, but a partly restored database is not.
    QStringList left = OtherFiles();
    left.removeAll(QStringLiteral("rebuild.fbk"));
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

TEST_F(BackupJobs, SecondRestoreOnTheConnectionIsRefusedButABackupIsNot)
{
    // Constructing the thread object is enough to mark the connection as busy with a restore; the
    // test does not start it. It has to live until the end of the test for the refusal to be seen.
    TMIBDACRestoreServiceThread running(&FConnection, nullptr);
    try {
        IBDACServiceRestore(FConnection, FConnection.Params().User, FilePath(QStringLiteral("x.fbk")), QString(), 0,
                            &FSink, nullptr, {roReplace});
        FAIL() << "a second restore started";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Thread je již spuštěn"));
    }
    // The backup thread is a temporary, built and destroyed in this statement while the restore
    // object still exists.
    EXPECT_NO_THROW(TMIBDACBackupServiceThread(&FConnection, nullptr));
    EXPECT_EQ(TableDigests(*std::make_unique<db::Attachment>(FDatabase->Params())), FExpected);
}

TEST_F(BackupJobs, CancelledRestoreLoginRestoresNothing)
{
    const QString fbk = FilePath(QStringLiteral("SB.fbk"));
    IBDACServiceBackup(FConnection, fbk, {}, false, &FSink, nullptr);
    // The restore call blocks in the login dialog, so the closing has to be queued before it. The
    // timer fires in the dialog's own event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->close();
    });
    try {
        IBDACServiceRestore(FConnection, QStringLiteral("ROVARODUD"), fbk, QString(), 0, &FSink, nullptr, {roReplace});
        FAIL() << "restored without a login";
    } catch (const EMFBDBServiceError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stornováno uživatelem"));
    }
    // The cancelled login must not leave the other user name in the connection, which would affect
    // later jobs.
    EXPECT_EQ(FConnection.Params().User, FDatabase->Params().User);
    EXPECT_EQ(DigestsOf(FDatabase->FilePath()), FExpected);
}

TEST_F(BackupJobs, ValidationOfAHealthyDatabaseReportsNoErrors)
{
    FIBValidateDatabase(FConnection, {ValidateDB, ValidateFull}, &FSink);
    EXPECT_TRUE(FSink.Errors.isEmpty()) << FSink.Errors.join('\n').toStdString();
    // The summary has to be the last message, after whatever the check reports on its way.
    EXPECT_EQ(FSink.Messages.last(), QStringLiteral("Kontrola integrity databáze nezjistila chyby"));
}

// ---- gbak ------------------------------------------------------------------------

TEST(GbakCommandLine, Backup)
{
    // The database stands before the file, and the options stand between the fixed switches and
    // the user. No password argument is produced.
    const QStringList args = TMIBDACGbakThread::GetGBAKBackupCommandLine(
        QStringLiteral("D"), QStringLiteral("F"), QStringLiteral("U"), {boIgnoreLimbo, boNoGarbageCollection}, QString());
    EXPECT_EQ(args, (QStringList{"-B", "-V", "-LIMBO", "-GARBAGE_COLLECT", "-USER", "U", "D", "F"}));
    // A value with blanks or quotes stays one argument.
    const QStringList spaced = TMIBDACGbakThread::GetGBAKBackupCommandLine(
        QStringLiteral("/data/moje data/\"a\".fdb"), QStringLiteral("F"), QStringLiteral("U"), {boSkipData},
        QStringLiteral("(LOG|TEMP)%"));
    // The path with a blank and quotes comes back unchanged, because the arguments stay a list and
    // need no escaping.
    EXPECT_EQ(spaced, (QStringList{"-B", "-V", "-SKIP_DATA", "(LOG|TEMP)%", "-USER", "U", "/data/moje data/\"a\".fdb", "F"}));
}

TEST(GbakCommandLine, Restore)
{
    struct Case {
        int PageSize;
        TIBCRestoreOptions Options;
        const char *Version;
        QString Fss;
        QStringList Expected;
    };
    // A page size of 3000 is not accepted and becomes 8192, while 4096 stays. Replacing is -R
    // OVERWRITE for 2.5 but -REP for 1.5, and creating is -R for 2.0 but -C for 1.5. The file
    // stands before the database here, the reverse of a backup.
    const Case cases[] = {
        {3000, {roReplace}, "2.5", {}, {"-R", "OVERWRITE", "-V", "-PAGE_SIZE", "8192", "-USER", "U", "F", "D"}},
        {4096, {roReplace}, "1.5", {}, {"-REP", "-V", "-PAGE_SIZE", "4096", "-USER", "U", "F", "D"}},
        {8192, {}, "2.5", {}, {"-R", "-V", "-PAGE_SIZE", "8192", "-USER", "U", "F", "D"}},
        {8192, {roCreateNewDB}, "2.0", {}, {"-R", "-V", "-PAGE_SIZE", "8192", "-USER", "U", "F", "D"}},
        {8192, {roCreateNewDB}, "1.5", {}, {"-C", "-V", "-PAGE_SIZE", "8192", "-USER", "U", "F", "D"}},
        {16384,
         {roDeactivateIndexes, roNoShadow, roNoValidityCheck, roOneRelationAtATime, roUseAllSpace, roMetadataOnly},
         "3.0",
         QStringLiteral(" WIN1250 "),
         {"-R", "-V", "-PAGE_SIZE", "16384", "-INACTIVE", "-KILL", "-NO_VALIDITY", "-ONE_AT_A_TIME", "-USE_ALL_SPACE",
          "-FIX_FSS_METADATA", "WIN1250", "-FIX_FSS_DATA", "WIN1250", "-USER", "U", "F", "D"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TMIBDACGbakThread::GetGBAKRestoreCommandLine(QStringLiteral("D"), QStringLiteral("F"),
                                                               QStringLiteral("U"), c.PageSize, c.Options,
                                                               TMDBVersion::Create(QString::fromLatin1(c.Version)), c.Fss),
                  c.Expected)
            << c.Version << " " << c.PageSize;
}

TEST(GbakCommandLine, ExitCodes)
{
    EXPECT_NO_THROW(TMIBDACGbakThread::CheckGbakExitCode(0));
    // Code 259 stands for a cancelled run and has its own text, while 1 and 2 both give the
    // general error. ADD_FAILURE does not leave the loop, so a missing exception for one code does
    // not hide the next.
    const std::pair<int, const char *> failures[] = {{259, "Stornováno uživatelem"}, {1, "Chyba"}, {2, "Chyba"}};
    for (const auto &[code, text] : failures) {
        try {
            TMIBDACGbakThread::CheckGbakExitCode(code);
            ADD_FAILURE() << code;
        } catch (const EMIBDACGbakError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(text));
        }
    }
}

// A stand-in for gbak that writes down its arguments and the password it
// got, and writes the output file (its last argument).
class FakeGbak : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DbAdminTestApp();
        FTool = FDir.filePath(QStringLiteral("gbak"));
        WriteTool(0);
    }

    // The script records its arguments, the password variable and its command line in FDir, prints
    // one progress line and then writes the output file. The empty loop over the arguments leaves
    // the last one in the variable last. The exit code comes after the writing, so a failing tool
    // has produced output as well.
    void WriteTool(int AExitCode)
    {
        QFile tool(FTool);
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tool.write(QStringLiteral("#!/bin/sh\n"
                                  "printf '%s\\n' \"$@\" > '%1/args'\n"
                                  "printf '%s' \"$ISC_PASSWORD\" > '%1/password'\n"
                                  "tr '\\0' '\\n' < /proc/$$/cmdline > '%1/cmdline'\n"
                                  "echo 'gbak: writing data for table OSOBNI'\n"
                                  "for last; do :; done\n"
                                  "echo data > \"$last\"\n"
                                  "exit %2\n")
                       .arg(FDir.path())
                       .arg(AExitCode)
                       .toUtf8());
        // The file has to be closed before it is run, as Linux refuses to execute a file that is
        // open for writing.
        tool.close();
        // Write permission stays on, so that a test can call WriteTool again with another exit
        // code.
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A file that the tool did not write reads as an empty string.
    QString Read(const QString &AName) const
    {
        QFile f(FDir.filePath(AName));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir FDir;
    QString FTool;
    RecordingSink FSink;
};

TEST_F(FakeGbak, PasswordReachesTheToolOnlyInItsEnvironment)
{
    db::Attachment connection;
    // Only parameters are set and nothing attaches, so no server of this name has to exist. The
    // password contains an accented letter and a blank to show that it arrives unchanged.
    connection.SetParams({QStringLiteral("server/3050:/data/wendlor.fdb"), QStringLiteral("ROVARODUD"),
                          QStringLiteral("tajné-heslo 1"), QString(), QStringLiteral("UTF8")});
    const QString file = FDir.filePath(QStringLiteral("SB.fbk"));
    IBDACGbakBackup(connection, FTool, file, false, QString(), &FSink, nullptr, {});
    EXPECT_EQ(Read(QStringLiteral("password")), QStringLiteral("tajné-heslo 1"));
    EXPECT_FALSE(Read(QStringLiteral("args")).contains(QStringLiteral("tajné")));
    // The command line is what other processes of the machine can read, so it is checked apart
    // from the arguments the script received.
    EXPECT_FALSE(Read(QStringLiteral("cmdline")).contains(QStringLiteral("tajné")));
    EXPECT_FALSE(Read(QStringLiteral("args")).contains(QStringLiteral("-PASSWORD")));
    EXPECT_TRUE(Read(QStringLiteral("args")).startsWith(QStringLiteral("-B\n-V\n-USER\nROVARODUD\ninet://server:3050//data/wendlor.fdb\n")));
    // Five bytes are the word data and the line feed that the script's echo writes.
    EXPECT_EQ(QFileInfo(file).size(), 5);
    EXPECT_TRUE(FSink.Messages.contains(QStringLiteral("gbak: writing data for table OSOBNI")));
}

TEST_F(FakeGbak, FailureOfTheToolKeepsThePreviousFile)
{
    // This tool writes its five bytes of output and then fails with code 1, so the backup has to
    // throw away a file that already exists.
    WriteTool(1);
    const QString file = FDir.filePath(QStringLiteral("SB.fbk"));
    QFile previous(file);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("yesterday");
    previous.close();
    db::Attachment connection;
    connection.SetParams({QStringLiteral("server:/data/wendlor.fdb"), QStringLiteral("ROVARODUD"), QStringLiteral("x"),
                          QString(), QStringLiteral("UTF8")});
    try {
        IBDACGbakBackup(connection, FTool, file, false, QString(), &FSink, nullptr, {});
        FAIL() << "the failed tool succeeded";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Chyba"));
    }
    // Nine bytes are the word yesterday; the output of the failed tool would have five.
    EXPECT_EQ(QFileInfo(file).size(), 9);
    QDir dir(FDir.path());
    // The new file is expected under a hidden name ending in .new until it succeeds, and the
    // failure must remove it.
    EXPECT_TRUE(dir.entryList({QStringLiteral(".*.new")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(FakeGbak, MissingToolAndSkipDataWithoutExpressionAreRefused)
{
    db::Attachment connection;
    connection.SetParams({QStringLiteral("server:/data/wendlor.fdb"), QStringLiteral("ROVARODUD"), QStringLiteral("x"),
                          QString(), QStringLiteral("UTF8")});
    const QString file = FDir.filePath(QStringLiteral("SB.fbk"));
    try {
        IBDACGbakBackup(connection, FDir.filePath(QStringLiteral("none")), file, false, QString(), &FSink, nullptr, {});
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Soubor \"%1\" neexistuje").arg(FDir.filePath(QStringLiteral("none"))));
    }
    try {
        // An expression made of blanks counts as missing, so boSkipData is refused even though the
        // string is not empty.
        IBDACGbakBackup(connection, FTool, file, false, QStringLiteral("  "), &FSink, nullptr, {boSkipData});
        FAIL();
    } catch (const EMIBDACGbakError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Pokud je při zálohování zadán parametr skip_data je třeba zadat výraz pro vynechání dat"));
    }
    // Both refusals come before any output, so no backup file appears.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(GbakServer, BackupAndRestoreWithTheRealTool)
{
    WENDLOR_REQUIRE_SERVER();
    DbAdminTestApp();
    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (gbak.isEmpty())
        GTEST_SKIP() << "gbak (package firebird3.0-utils) is not installed";
    auto database = TempDatabase::CreateOnServer(TempDatabase::Schema::Full);
    ASSERT_TRUE(database);
    // The same data set as in the embedded tests, so the blobs and NULL values also pass through
    // the real tool.
    FillWithBlobs(database->Db());
    const auto expected = TableDigests(database->Db());
    RecordingSink sink;
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("SB2026-12-18.zip"));
    std::unique_ptr<TMDBCompressor> zip(TMDBCompressor::CreateCompressorForExt(QStringLiteral(".zip"), false));
    zip->SetPassword(QStringLiteral("heslo"));
    IBDACGbakBackup(database->Db(), gbak, archive, true, QString(), &sink, zip.get(), {});
    ASSERT_TRUE(QFileInfo(archive).size() > 0);

    // Restored into a new database on the server.
    db::ConnectParams params = database->Params();
    // The restored database goes into the folder of the first one, and ServerParams turns the path
    // into the form that reaches it through the server.
    params.Database = TempDatabase::ServerParams(database->Folder() + QStringLiteral("/restored.fdb")).Database;
    db::Attachment restored;
    restored.SetParams(params);
    IBDACGbakRestore(restored, params.User, gbak, QString(), 8192, &sink, zip.get(), {roCreateNewDB}, archive);
    // The restore works from the parameters, and the test attaches afterwards to read the result.
    restored.Attach(params);
    EXPECT_EQ(TableDigests(restored), expected);
    // TempDatabase does not own this second database, so the test drops it itself once the digests
    // have been compared.
    restored.Drop();
}

// ---- error texts -------------------------------------------------------------------

TEST(IBCErrorText, ByErrorNumber)
{
    const QString crlf = QStringLiteral("\r\n");
    // Most codes put a Czech caption before the engine's message. The login error 335544472 leaves
    // the message out, 335544741 and 335544721 add a line between caption and message, and
    // 335544665 stands for a code without a caption, whose message passes through unchanged.
    const std::pair<ISC_STATUS, QString> cases[] = {
        {335544517, QStringLiteral("Uživatelská výjimka v databázi:") + crlf + QStringLiteral("zpráva")},
        {335544352, QStringLiteral("Nemáte dostatečná oprávnění k provedení operace:") + crlf + QStringLiteral("zpráva")},
        {335544472, QStringLiteral("Uživatelské jméno neexistuje, nebo bylo zadáno chybné heslo")},
        {335544741, QStringLiteral("Chyba síťového připojení:") + crlf + QStringLiteral("Ztráta spojení s databází") + crlf
                        + QStringLiteral("zpráva")},
        {335544721, QStringLiteral("Chyba síťového připojení:") + crlf
                        + QStringLiteral("Nelze se připojit k databázovému serveru") + crlf + QStringLiteral("zpráva")},
        {335544726, QStringLiteral("Chyba síťového připojení:") + crlf + QStringLiteral("zpráva")},
        {335544665, QStringLiteral("zpráva")},
    };
    for (const auto &[code, text] : cases) {
        // The error carries a status list of one code, the smallest input from which IBCErrorCode
        // can find its number.
        const db::EFbError error(QStringLiteral("zpráva"), {code});
        EXPECT_EQ(IBCErrorCode(error), code);
        EXPECT_EQ(GetIBCErrorText(error), text) << code;
    }
}

} // namespace
