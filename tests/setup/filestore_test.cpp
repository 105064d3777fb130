/*
 * Tests a store that keeps program files as rows of a database table and brings them back to a
 * program folder. The fixture gives every test a new embedded database and a temporary folder, and
 * Configure binds the store to both. Rows enter through SaveFileToDB, SaveDirToDB or a direct
 * insert. CheckAndUpdateFilesFromDB then writes a file at once, holds it for
 * UpdateAfterDisconnectFiles, or puts a copy and a manifest entry aside for ApplyRestartFiles. The
 * tests compare the table, the folder and the manifest after these steps, including saves and
 * updates that end with an error.
 */
#include "platform/db/Statement.h"
#include "setup/filestore/UMEIBDACFileUpdate.h"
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

#include <memory>

using testsupport::ErrorOf;
using testsupport::ReadFile;
using testsupport::Sha512;
using testsupport::WriteFile;
using testsupport::TempDatabase;

namespace {

// The store puts this name and a line break before its own error texts, so the expected messages
// are built from it.
const QString StoreName = QStringLiteral("MEDBFileUpdate1");

// A store whose database reports the on-disk structure 11.0.
class TOds110FileUpdate : public TMEIBDACFileUpdate
{
protected:
    // Only the reported version changes; the statements still run on the same embedded database.
    // Firebird's update or insert came with structure 11.1, so 11.0 has to take the other path.
    void GetOdsVersion(int &AMajor, int &AMinor) override
    {
        AMajor = 11;
        AMinor = 0;
    }
};

class FileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database has to exist before Configure, which hands the store a plain pointer to it.
        Database = TempDatabase::CreateEmbedded();
        AppDir = Folder.path() + QStringLiteral("/app");
        QDir().mkpath(AppDir);
        Configure(Store);
    }

    // Takes the store as a parameter so that a test can prepare a second one for the same table
    // and folders. The extension is given without its dot and the restart folder with a slash at
    // the end; PropertiesKeepTheirRules checks the forms that the store makes of them.
    void Configure(TMEIBDACFileUpdate &AStore)
    {
        AStore.SetDatabase(&Database->Db());
        AStore.SetTableName(QStringLiteral("KLIENT_SOUBORY"));
        AStore.SetFileNameFieldName(QStringLiteral("JMENO_SOUBORU"));
        AStore.SetHashFieldName(QStringLiteral("HASH"));
        AStore.SetFileFieldName(QStringLiteral("SOUBOR"));
        AStore.SetFlagsFieldName(QStringLiteral("PRIZNAK"));
        AStore.SetCompressExt(QStringLiteral("fxc"));
        AStore.SetAppDir(AppDir);
        AStore.SetRestartFilesDir(Folder.path() + QStringLiteral("/restart/"));
    }

    // A row written straight into the table.
    void InsertRow(const QString &AName, const QByteArray &AContent, int AFlags)
    {
        // Goes around the store's save methods, so a test can place any name and flags in the
        // table, even ones meant to be refused when read.
        testsupport::InsertClientFileRow(Database->Db(), AName, AContent, AFlags);
    }

    int RowCount()
    {
        return db::Statement::QueryValue(Database->Db(), nullptr, QStringLiteral("select count(*) from KLIENT_SOUBORY")).toInt();
    }

    QString Source(const QString &AName, const QByteArray &AContent)
    {
        // Sources lie in a folder beside the program folder, so a file found in AppDir after an
        // update was put there by the update.
        const QString path = Folder.path() + QStringLiteral("/src/") + AName;
        WriteFile(path, AContent);
        return path;
    }

    // Members are destroyed from the last to the first: the store goes before the database it
    // points to, and the folder is removed at the end.
    QTemporaryDir Folder;
    QString AppDir;
    std::unique_ptr<TempDatabase> Database;
    TMEIBDACFileUpdate Store;
};

TEST_F(FileStoreTest, PropertiesKeepTheirRules)
{
    EXPECT_EQ(Store.CompressExt(), QStringLiteral(".fxc"));
    // A SHA-512 digest has 64 bytes; the HASH column holds it in this binary form and not as
    // hexadecimal text.
    EXPECT_EQ(Store.HashSize(), 64);
    EXPECT_EQ(Store.RestartFilesDir(), Folder.path() + QStringLiteral("/restart"));
    // Setting the folder also creates it, so the manifest and the copies have a place before the
    // first update.
    EXPECT_TRUE(QFileInfo(Store.RestartFilesDir()).isDir());
    EXPECT_EQ(Store.RestartBatFileName(), Folder.path() + QStringLiteral("/restart/restart.json"));
    // A plain file cannot have a subfolder, so creating blocker/sub fails whatever rights the test
    // runs with.
    WriteFile(Folder.path() + QStringLiteral("/blocker"), "x");
    EXPECT_EQ(ErrorOf([&] { Store.SetRestartFilesDir(Folder.path() + QStringLiteral("/blocker/sub")); }),
              StoreName + QStringLiteral(":\r\nAdresář \"%1/blocker/sub\" neexistuje ani nejde vytvořit").arg(Folder.path()));
    // The source file x does not exist either, yet the error is about the database: that check
    // comes before the file is read.
    TMEIBDACFileUpdate unbound;
    EXPECT_EQ(ErrorOf([&] { unbound.SaveFileToDB(QStringLiteral("x"), QStringLiteral("x"), 0, 0); }),
              StoreName + QStringLiteral(":\r\nDatabáze není přiřazena"));
}

// The parameter chooses the store: false uses the database's real version, true the one that
// reports 11.0.
class FileStoreSaveTest : public FileStoreTest, public ::testing::WithParamInterface<bool>
{
};

// Saving twice leaves one row, on a database that takes update-or-insert
// and on one (faked 11.0) that needs the count first; a name with an
// apostrophe is stored and found like any other.
TEST_P(FileStoreSaveTest, SaveTwiceLeavesOneRow)
{
    TOds110FileUpdate old;
    TMEIBDACFileUpdate *store = &Store;
    if (GetParam()) {
        Configure(old);
        store = &old;
    }
    const QString name = QStringLiteral("<app>\\Reports\\O'Brien.fr3");
    // The first two saves share the stored name and differ in content, so the second has to
    // replace the first. The key is the stored name, not the path of the source.
    store->SaveFileToDB(Source(QStringLiteral("a.fr3"), "first"), name, fufAfterRestart, 0);
    store->SaveFileToDB(Source(QStringLiteral("a.fr3"), "second content"), name, fufAfterRestart, 0);
    store->SaveFileToDB(Source(QStringLiteral("b.fr3"), "other"), QStringLiteral("<app>\\b.fr3"), 0, 0);
    EXPECT_EQ(RowCount(), 2);
    // The name goes in as a parameter, so its apostrophe needs no doubling here.
    const QVariantList row = db::Statement::QueryValues(
        Database->Db(), nullptr, QStringLiteral("select HASH, SOUBOR, PRIZNAK from KLIENT_SOUBORY where JMENO_SOUBORU = :N"),
        {{QStringLiteral("N"), name}});
    EXPECT_EQ(row.value(0).toByteArray(), Sha512("second content"));
    EXPECT_EQ(row.value(1).toByteArray(), QByteArray("second content"));
    EXPECT_EQ(row.value(2).toInt(), fufAfterRestart);

    // The update finds it under the program folder.
    EXPECT_EQ(store->CheckAndUpdateFilesFromDB(AppDir, false), 2);
    // Neither target existed, so the row marked fufAfterRestart was written at once as well. The
    // backslashes of the stored name became folders on disk.
    EXPECT_EQ(ReadFile(AppDir + QStringLiteral("/Reports/O'Brien.fr3")), QByteArray("second content"));
}

INSTANTIATE_TEST_SUITE_P(Ods, FileStoreSaveTest, ::testing::Values(false, true));

TEST_F(FileStoreTest, CompressedRowsHoldTheHashOfTheFile)
{
    Store.SetCompressFiles(true);
    QByteArray content;
    // Repetitive text of several thousand lines, so the compressed form surely differs from the
    // original.
    for (int i = 0; i < 5000; ++i)
        content += "řádek " + QByteArray::number(i) + "\n";
    Store.SaveFileToDB(Source(QStringLiteral("big.txt"), content), QStringLiteral("<app>\\big.txt"), 0, 0);
    const QVariantList row = db::Statement::QueryValues(Database->Db(), nullptr,
                                                        QStringLiteral("select HASH, SOUBOR, PRIZNAK from KLIENT_SOUBORY"));
    // The hash is taken from the content before compression, so an update can compare it with the
    // file on disk without unpacking the row.
    EXPECT_EQ(row.value(0).toByteArray(), Sha512(content));
    EXPECT_NE(row.value(1).toByteArray(), content);
    // The caller passed 0; the store added the flag itself. On the way back it is the row's flag
    // that tells that the content has to be unpacked, as the restored file shows.
    EXPECT_EQ(row.value(2).toInt(), fufFlexCompress);
    EXPECT_EQ(Store.CheckAndUpdateFilesFromDB(AppDir, false), 1);
    EXPECT_EQ(ReadFile(AppDir + QStringLiteral("/big.txt")), content);
}

TEST_F(FileStoreTest, ProgressOfHundredComesAfterNinetyEightAndNinetyNine)
{
    QList<std::pair<int, int>> reports;
    // Collects the reports in the order they come. Returning true lets the save go on.
    Store.SetOnProgress([&](TMEDBFileUpdateBase *, const QString &, int AType, int AValue) {
        reports.append({AType, AValue});
        return true;
    });
    Store.SaveFileToDB(Source(QStringLiteral("p.bin"), QByteArray(20000, 'p')), QStringLiteral("p.bin"), 0, 0);
    const qsizetype at = reports.indexOf(std::pair<int, int>{MEDBFileUpdateOp::BlobWrite, 100});
    // indexOf gives -1 when 100 was never reported, so this one check covers both a missing report
    // and one with fewer than two before it. Without it the reads at at - 2 and at - 1 could leave
    // the list.
    ASSERT_GE(at, 2);
    EXPECT_EQ(reports.at(at - 2), (std::pair<int, int>{MEDBFileUpdateOp::BlobWrite, 98}));
    EXPECT_EQ(reports.at(at - 1), (std::pair<int, int>{MEDBFileUpdateOp::BlobWrite, 99}));
    EXPECT_EQ(reports.first().first, MEDBFileUpdateOp::SaveFile);
    EXPECT_EQ(reports.last().first, MEDBFileUpdateOp::WriteEnd);
}

// A "stop" answer during the content write ends the save and leaves no
// row; the next save is not burdened with it.
TEST_F(FileStoreTest, StopAnswerEndsTheSaveWithoutARow)
{
    // Answers false only between 0 and 100 of the content write, when the row's write has begun
    // but is not finished.
    Store.SetOnProgress([](TMEDBFileUpdateBase *, const QString &, int AType, int AValue) {
        return !(AType == MEDBFileUpdateOp::BlobWrite && AValue > 0 && AValue < 100);
    });
    // The text of a user's stop comes without the store's name in front, unlike the store's own
    // errors.
    EXPECT_EQ(ErrorOf([&] {
                  Store.SaveFileToDB(Source(QStringLiteral("s.bin"), QByteArray(200000, 's')), QStringLiteral("s.bin"), 0, 0);
              }),
              QStringLiteral("Stornováno uživatelem"));
    EXPECT_EQ(RowCount(), 0);
    Store.SetOnProgress(nullptr);
    // Were the stopped save still pending in a transaction, this save would commit it too and the
    // count would be 2.
    Store.SaveFileToDB(Source(QStringLiteral("t.bin"), "t"), QStringLiteral("t.bin"), 0, 0);
    EXPECT_EQ(RowCount(), 1);
}

// A walk that fails midway leaves none of its rows, and the next save
// does not commit them either.
TEST_F(FileStoreTest, FailedWalkLeavesNoneOfItsRows)
{
    // Three files end in .dll and one in .txt. The filter is given as .DLL, so the match must
    // ignore case and leave c.txt out.
    const QString dir = Folder.path() + QStringLiteral("/tree");
    WriteFile(dir + QStringLiteral("/a.dll"), "a");
    WriteFile(dir + QStringLiteral("/sub/b.dll"), "b");
    WriteFile(dir + QStringLiteral("/sub/c.txt"), "c");
    WriteFile(dir + QStringLiteral("/zz/d.dll"), "d");
    int saved = 0;
    Store.SetOnBeforeSaveFileToDB([&](TMEDBFileUpdateBase *, QString &AName, bool &, TFileUpdateFlags &, TMOSPlatforms &) {
        // The throw comes at the third call, after two files have passed the handler, so there is
        // earlier work that has to be undone.
        if (++saved == 3)
            throw Exception(QStringLiteral("chyba uprostřed %1").arg(AName));
    });
    EXPECT_FALSE(ErrorOf([&] { Store.SaveDirToDB(dir, QStringLiteral("<app>\\lib\\"), 0, QStringLiteral(".DLL"), 0); }).isEmpty());
    EXPECT_EQ(RowCount(), 0);

    Store.SetOnBeforeSaveFileToDB(nullptr);
    // A successful save on the same store commits. Exactly one row afterwards means that the
    // failed walk left nothing open.
    Store.SaveFileToDB(Source(QStringLiteral("one"), "1"), QStringLiteral("one"), 0, 0);
    EXPECT_EQ(RowCount(), 1);

    // The same walk without the failing handler. Each name is the given prefix followed by the
    // path below dir, with backslashes: sub/b.dll becomes <app>\lib\sub\b.dll.
    Store.SaveDirToDB(dir, QStringLiteral("<app>\\lib\\"), 0, QStringLiteral(".DLL"), 0);
    QStringList names;
    db::Statement select(Database->Db(), nullptr, QStringLiteral("select JMENO_SOUBORU from KLIENT_SOUBORY order by 1"));
    select.Execute();
    while (select.Fetch())
        names << select.Value(0).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("<app>\\lib\\a.dll"), QStringLiteral("<app>\\lib\\sub\\b.dll"),
                                  QStringLiteral("<app>\\lib\\zz\\d.dll"), QStringLiteral("one")}));
}

// One combination of row flags and state of the target with the outcome expected. Written changes
// the target at once, kept leaves it alone, restart puts a copy into the manifest, and held keeps
// the file for the call after disconnecting.
struct UpdateCase
{
    int Flags;
    const char *Target; // "missing", "equal", "different"
    const char *Outcome; // "written", "kept", "restart", "held"
};

// GoogleTest finds this by argument lookup and shows the text in place of the raw bytes of the
// structure.
void PrintTo(const UpdateCase &c, std::ostream *os)
{
    *os << "flags " << c.Flags << ", " << c.Target << " -> " << c.Outcome;
}

class FileStoreUpdateTest : public FileStoreTest, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P(FileStoreUpdateTest, FlagAndTargetDecideWhatHappens)
{
    const UpdateCase c = GetParam();
    const QString target = AppDir + QStringLiteral("/bin/tool.so");
    const QByteArray stored = "new content";
    const QString kind = QString::fromLatin1(c.Target);
    if (kind == QLatin1String("equal"))
        WriteFile(target, stored);
    else if (kind == QLatin1String("different"))
        WriteFile(target, "old content");
    // The token is in capitals here and in small letters elsewhere; both mean the program folder.
    InsertRow(QStringLiteral("<APP>\\bin\\tool.so"), stored, c.Flags);
    // Read before the update, so the branches below can show that the target did not change yet.
    const QByteArray before = ReadFile(target);

    const int handled = Store.CheckAndUpdateFilesFromDB(AppDir, false);
    const QString outcome = QString::fromLatin1(c.Outcome);
    const QList<TMERestartEntry> restart = TMERestartManifest::Load(Store.RestartBatFileName());
    // Files that are postponed count as handled in the same way as files written at once. Only a
    // row that needs no work gives 0.
    EXPECT_EQ(handled, outcome == QLatin1String("kept") ? 0 : 1);
    if (outcome == QLatin1String("written")) {
        EXPECT_EQ(ReadFile(target), stored);
        EXPECT_TRUE(restart.isEmpty());
    } else if (outcome == QLatin1String("kept")) {
        EXPECT_EQ(ReadFile(target), before);
        // The contents alone could not tell a missing file from an empty one, so the existence is
        // compared as well.
        EXPECT_EQ(QFileInfo::exists(target), kind != QLatin1String("missing"));
        EXPECT_TRUE(restart.isEmpty());
        EXPECT_EQ(Store.AfterDisconnectCount(), 0);
    } else if (outcome == QLatin1String("restart")) {
        // Up to ApplyRestartFiles the target keeps its old content; the new one waits in the copy,
        // and the entry holds its digest. Once the single entry is applied, the manifest is
        // removed.
        EXPECT_EQ(ReadFile(target), before);
        ASSERT_EQ(restart.size(), 1);
        EXPECT_EQ(restart.first().Target, target);
        EXPECT_EQ(ReadFile(restart.first().Copy), stored);
        EXPECT_EQ(restart.first().Digest, Sha512(stored));
        EXPECT_EQ(Store.ApplyRestartFiles(), 1);
        EXPECT_EQ(ReadFile(target), stored);
        EXPECT_FALSE(QFileInfo::exists(Store.RestartBatFileName()));
    } else { // held
        EXPECT_EQ(ReadFile(target), before);
        // Held files are counted by the store itself and are written when
        // UpdateAfterDisconnectFiles is called.
        EXPECT_EQ(Store.AfterDisconnectCount(), 1);
        EXPECT_EQ(Store.UpdateAfterDisconnectFiles(), 1);
        EXPECT_EQ(ReadFile(target), stored);
    }
}

// A missing target has nothing in use, so fufAfterRestart writes it at once, while
// fufAfterDisconnect holds it all the same. With both flags the restart wins. An equal file is
// kept under each of the flags tried with it.
INSTANTIATE_TEST_SUITE_P(
    Matrix, FileStoreUpdateTest,
    ::testing::Values(UpdateCase{0, "missing", "written"}, UpdateCase{0, "equal", "kept"},
                      UpdateCase{0, "different", "written"}, UpdateCase{fufAfterRestart, "missing", "written"},
                      UpdateCase{fufAfterRestart, "equal", "kept"}, UpdateCase{fufAfterRestart, "different", "restart"},
                      UpdateCase{fufAfterDisconnect, "missing", "held"}, UpdateCase{fufAfterDisconnect, "equal", "kept"},
                      UpdateCase{fufAfterDisconnect, "different", "held"},
                      UpdateCase{fufAfterDisconnect | fufAfterRestart, "different", "restart"},
                      UpdateCase{fufOnlyIfDoesntExists, "different", "kept"},
                      UpdateCase{fufOnlyIfDoesntExists, "missing", "written"},
                      UpdateCase{fufOnlyIfExists, "missing", "kept"}, UpdateCase{fufOnlyIfExists, "different", "written"}));

TEST_F(FileStoreTest, SkippedRowsCountAndAnEmptyTableDoesNothing)
{
    EXPECT_EQ(Store.CheckAndUpdateFilesFromDB(AppDir, false), 0);
    EXPECT_FALSE(QFileInfo::exists(Store.RestartBatFileName()));
    InsertRow(QStringLiteral("<app>\\x.txt"), "x", 0);
    // The handler skips the row by clearing AContinue. The row still counts in the result, so 1
    // does not mean that a file was written.
    Store.SetOnBeforeLoadFileFromDB([](TMEDBFileUpdateBase *, QString &, bool &AContinue, TFileUpdateFlags &, TMOSPlatforms &) {
        AContinue = false;
    });
    EXPECT_EQ(Store.CheckAndUpdateFilesFromDB(AppDir, false), 1);
    EXPECT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("/x.txt")));
}

// A stored name that must not be accepted and the error it gives. $OUT and $APP stand for folders
// whose paths are known only when the test runs.
struct HostileCase
{
    const char *Stored;
    const char *Error; // the text after the store's name; %1 the stored name
};

void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << '"' << c.Stored << '"';
}

class FileStoreHostileNameTest : public FileStoreTest, public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(FileStoreHostileNameTest, RowOutsideTheProgramFolderWritesNothing)
{
    const QString outside = Folder.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    // The link lies inside the program folder but leads out of it. A path through it looks right
    // as text, so the check has to look at where the folders really lead.
    ASSERT_TRUE(QFile::link(outside, AppDir + QStringLiteral("/link")));
    QString stored = QString::fromUtf8(GetParam().Stored);
    stored.replace(QStringLiteral("$OUT"), outside);
    InsertRow(stored, "#!/bin/sh\necho pwned\n", 0);
    const QString error = ErrorOf([&] { Store.CheckAndUpdateFilesFromDB(AppDir, false); });
    QString expected = QString::fromUtf8(GetParam().Error);
    expected.replace(QStringLiteral("$OUT"), outside).replace(QStringLiteral("$APP"), AppDir);
    // A text without %1 passes through arg unchanged, as for the unknown special folders, where
    // the error names just the folder.
    EXPECT_EQ(error, StoreName + QStringLiteral(":\r\n") + expected.arg(stored));
    EXPECT_TRUE(QDir(outside).isEmpty());
    // The restart folder was made by Configure and outside by this test. There is no src folder,
    // because the row was inserted directly; a fourth entry would be a file written beside the
    // program folder.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3) << "app, outside, restart";
    EXPECT_EQ(QDir(AppDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("link")});
}

// The last two names show the resolved path in the error. <app>x becomes the program folder's path
// with an x added: it begins with the same text but is a neighbour, so comparing the beginning
// without a separator would let it through.
INSTANTIATE_TEST_SUITE_P(
    Names, FileStoreHostileNameTest,
    ::testing::Values(HostileCase{"/etc/x", "Chybná název souboru:\r\n%1"}, HostileCase{"$OUT/x", "Chybná název souboru:\r\n%1"},
                      HostileCase{"<app>/../x", "Chybná název souboru:\r\n%1"},
                      HostileCase{"<app>\\..\\outside\\x", "Chybná název souboru:\r\n%1"},
                      HostileCase{"sub/../../x", "Chybná název souboru:\r\n%1"},
                      HostileCase{"<sys>\\x", "Chybný speciální adresář:\r\nsys"},
                      HostileCase{"<tmp>x", "Chybný speciální adresář:\r\ntmp"},
                      HostileCase{"<app", "Chybná název souboru:\r\n%1"},
                      HostileCase{"<app>\\link\\x", "Chybná název souboru:\r\n$APP/link/x"},
                      HostileCase{"<app>x", "Chybná název souboru:\r\n$APPx"}));

TEST_F(FileStoreTest, HandlerCannotSendTheFileOutside)
{
    // The stored name is fine and the handler then changes the target, so the check has to come
    // after the handler. The error shows the handler's path and not the stored name.
    InsertRow(QStringLiteral("<app>\\ok.txt"), "x", 0);
    Store.SetOnBeforeLoadFileFromDB([&](TMEDBFileUpdateBase *, QString &ATarget, bool &, TFileUpdateFlags &, TMOSPlatforms &) {
        ATarget = Folder.path() + QStringLiteral("/stolen.txt");
    });
    EXPECT_EQ(ErrorOf([&] { Store.CheckAndUpdateFilesFromDB(AppDir, false); }),
              StoreName + QStringLiteral(":\r\nChybná název souboru:\r\n") + Folder.path() + QStringLiteral("/stolen.txt"));
    EXPECT_FALSE(QFileInfo::exists(Folder.path() + QStringLiteral("/stolen.txt")));
}

// A library another program has mapped keeps its old content there; the
// replaced file keeps its mode, a new one gets its mode by its content.
TEST_F(FileStoreTest, ReplacedFileIsRenamedOverNotRewritten)
{
    const QString lib = AppDir + QStringLiteral("/libx.so");
    const QByteArray oldContent(8192, 'o');
    WriteFile(lib, oldContent);
    // Mode 0740, which differs from what a newly made file would usually get, so a lost mode is
    // noticed.
    QFile::setPermissions(lib, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup);
    QFile mapped(lib);
    ASSERT_TRUE(mapped.open(QIODevice::ReadOnly));
    // The mapping holds on to the old file itself. Writing into that file would show through the
    // view, while renaming a new file over the name leaves the view as it was.
    uchar *view = mapped.map(0, oldContent.size());
    ASSERT_NE(view, nullptr);

    // The four bytes that open an ELF file. The literal is split because E is a hexadecimal digit
    // and would otherwise be read as part of the escape \x7f.
    const QByteArray newContent = QByteArray("\x7f" "ELF") + QByteArray(9000, 'n');
    InsertRow(QStringLiteral("<app>\\libx.so"), newContent, 0);
    InsertRow(QStringLiteral("<app>\\new.so"), newContent, 0);
    InsertRow(QStringLiteral("<app>\\run.sh"), "#!/bin/sh\n", 0);
    InsertRow(QStringLiteral("<app>\\data.txt"), "text", 0);
    EXPECT_EQ(Store.CheckAndUpdateFilesFromDB(AppDir, false), 4);

    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(view), oldContent.size()), oldContent);
    EXPECT_EQ(ReadFile(lib), newContent);
    // Qt reports the rights of the owner, the current user, the group and the others in one
    // hexadecimal digit each. The mask leaves out the user's digit, which depends on who runs the
    // test.
    EXPECT_EQ(QFileInfo(lib).permissions() & 0x7077,
              (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup) & 0x7077);
    const auto exec = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // New files get the executable bits by how their content begins: the ELF bytes or #! give
    // them, plain text does not.
    EXPECT_EQ(QFileInfo(AppDir + QStringLiteral("/new.so")).permissions() & exec, exec);
    EXPECT_EQ(QFileInfo(AppDir + QStringLiteral("/run.sh")).permissions() & exec, exec);
    EXPECT_EQ(QFileInfo(AppDir + QStringLiteral("/data.txt")).permissions() & exec, 0);
    EXPECT_TRUE(QFileInfo(AppDir + QStringLiteral("/data.txt")).permissions() & QFileDevice::ReadOther);
    mapped.unmap(view);
    // No temporary file is left beside the targets.
    EXPECT_EQ(QDir(AppDir).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_F(FileStoreTest, RestartCopiesOfEqualNamesAndATamperedCopy)
{
    WriteFile(AppDir + QStringLiteral("/a/lib.so"), "old a");
    WriteFile(AppDir + QStringLiteral("/b/lib.so"), "old b");
    InsertRow(QStringLiteral("<app>\\a\\lib.so"), "new a", fufAfterRestart);
    InsertRow(QStringLiteral("<app>\\b\\lib.so"), "new b", fufAfterRestart);
    EXPECT_EQ(Store.CheckAndUpdateFilesFromDB(AppDir, false), 2);
    QList<TMERestartEntry> entries = TMERestartManifest::Load(Store.RestartBatFileName());
    ASSERT_EQ(entries.size(), 2);
    // Both targets are called lib.so and their copies share one folder, so the copies need
    // different names or the second would replace the first.
    EXPECT_NE(entries.at(0).Copy, entries.at(1).Copy);

    // A second update lists each target once.
    EXPECT_EQ(Store.CheckAndUpdateFilesFromDB(AppDir, false), 2);
    entries = TMERestartManifest::Load(Store.RestartBatFileName());
    ASSERT_EQ(entries.size(), 2);
    // The second update left no copies of the first behind.
    EXPECT_EQ(QDir(Store.RestartFilesDir()).entryList(QDir::Files).size(), 3) << "two copies and the list";

    // The order of the entries is not relied on; the one for folder a is picked by its target.
    const TMERestartEntry &tampered = entries.at(0).Target.endsWith(QLatin1String("/a/lib.so")) ? entries.at(0) : entries.at(1);
    // The copy no longer agrees with the digest in its entry. ApplyRestartFiles passes it over,
    // applies the other one and returns 1.
    WriteFile(tampered.Copy, "evil");
    EXPECT_EQ(Store.ApplyRestartFiles(), 1);
    EXPECT_EQ(ReadFile(AppDir + QStringLiteral("/a/lib.so")), QByteArray("old a"));
    EXPECT_EQ(ReadFile(AppDir + QStringLiteral("/b/lib.so")), QByteArray("new b"));
    entries = TMERestartManifest::Load(Store.RestartBatFileName());
    // The applied entry has left the list, and the refused one stays in it with its target
    // unchanged.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().Target, AppDir + QStringLiteral("/a/lib.so"));
}

TEST_F(FileStoreTest, StatementTextsQuoteNamesThatNeedIt)
{
    // With false the platform column is left out. Names in capitals need no quotes, because the
    // database turns unquoted names into capitals anyway.
    EXPECT_EQ(Store.GetInsertSQL(false),
              QStringLiteral("insert into KLIENT_SOUBORY(JMENO_SOUBORU, HASH, SOUBOR, PRIZNAK) values(?,?,?,?)"));
    // The name is bound twice, first as the new value and last as the key, so this statement takes
    // five parameters where the insert takes four.
    EXPECT_EQ(Store.GetUpdateSQL(false), QStringLiteral("update KLIENT_SOUBORY set JMENO_SOUBORU = ?, HASH = ?, SOUBOR = ?, "
                                                        "PRIZNAK = ? where JMENO_SOUBORU = ?"));
    EXPECT_EQ(Store.GetUpdateOrInsertSQL(false),
              QStringLiteral("update or insert into KLIENT_SOUBORY(JMENO_SOUBORU, HASH, SOUBOR, PRIZNAK) values(?,?,?,?) "
                             "matching(JMENO_SOUBORU)"));
    EXPECT_EQ(Store.GetSelectSQL(false), QStringLiteral("select JMENO_SOUBORU, HASH, SOUBOR, PRIZNAK from KLIENT_SOUBORY"));
    // Mixed case has to be quoted from here on, since an unquoted Platforma would be looked up as
    // PLATFORMA.
    Store.SetPlatformFieldName(QStringLiteral("Platforma"));
    Store.SetSQLWhere(QStringLiteral("PRIZNAK < 16"));
    EXPECT_EQ(Store.GetSelectSQL(true),
              QStringLiteral("select JMENO_SOUBORU, HASH, SOUBOR, PRIZNAK, \"Platforma\" from KLIENT_SOUBORY where "
                             "(bin_and(\"Platforma\",4) <> 0)  and PRIZNAK < 16"));
    // The platform joins the key, so the same file name can have a row for each platform. That
    // makes seven parameters: five values, then the name and the platform again. The extra
    // condition set above belongs to the select and does not appear here.
    EXPECT_EQ(Store.GetUpdateSQL(true), QStringLiteral("update KLIENT_SOUBORY set JMENO_SOUBORU = ?, HASH = ?, SOUBOR = ?, "
                                                       "PRIZNAK = ?, \"Platforma\" = ? where JMENO_SOUBORU = ? and "
                                                       "\"Platforma\" = ?"));
}

} // namespace
