/*
 * Tests the setup's data module: connecting with a given client library, checking the user,
 * reading the version, restoring a backup, and reporting progress into the installer's windows.
 * Most tests use a subclass that fixes the database and whether it counts as local. The fixture
 * keeps its own attachment to that database, through which tests prepare rows and read back what
 * the module wrote; it also counts as another user where the module checks for one. Connect gives
 * 1 on success, while a refusal arrives as an exception with a negative code.
 */
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBHash.h"
#include "platform/db/Statement.h"
#include "setup/impl/UDMSetup.h"
#include "tests/setup/FakeSetupHost.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

using testsupport::ErrorOf;
using testsupport::TempDatabase;

namespace {

// One text serves both refusals, the check against USERS in a local database and a login the
// server rejects, and it does not tell whether the name or the password was wrong.
const QString LoginError = QStringLiteral("Uživatelské jméno neexistuje, nebo bylo zadáno chybné heslo");

// The module on a database of the test's choosing.
class TTestDM : public setup::TDM1
{
public:
    TTestDM(const QString &ADatabase, bool AEmbedded) : FDatabase(ADatabase), FEmbedded(AEmbedded) {}

protected:
    // These two overrides replace what the module otherwise takes from the settings, so a test can
    // treat the same embedded file as the local or the server version.
    QString DatabaseName() const override { return FDatabase; }
    bool DBIsEmbedded() const override { return FEmbedded; }

private:
    QString FDatabase;
    bool FEmbedded;
};

class DataModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Database = TempDatabase::CreateEmbedded();
        // The file is created empty. Connect accepts it, so these tests depend on its being there
        // and not on its content.
        Library = Folder.filePath(QStringLiteral("libfbclient.so"));
        QFile library(Library);
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    }

    void SetVersion(int AMajor, int AMinor, int ARelease)
    {
        // There is no where clause, as POPISDB holds one row. The fixture's attachment must be
        // open, and RELEASEVERSION must still exist.
        db::Statement::ExecuteSql(Database->Db(), nullptr,
                                  QStringLiteral("update POPISDB set MAJORVERSION = :A, MINORVERSION = :B, RELEASEVERSION = :C"),
                                  {{QStringLiteral("A"), AMajor}, {QStringLiteral("B"), AMinor}, {QStringLiteral("C"), ARelease}});
    }

    void AddUser(const QString &AName, const QString &APassword)
    {
        // The password goes in as a hash in the byte form of the field, which is what a login with
        // the plain password is later compared with.
        TMDBDCPsha512HashStr hasher;
        db::Statement::ExecuteSql(Database->Db(), nullptr, QStringLiteral("insert into USERS (USER_NAME, PASSWD) values (:N, :P)"),
                                  {{QStringLiteral("N"), AName},
                                   {QStringLiteral("P"), hasher.SaveHashToField(hasher.HashString(APassword), mehtBytes)}});
    }

    // -1 for another error (its text in AError), else the result code.
    int Connect(setup::TDM1 &ADM, const QString &AUser, const QString &APassword, bool ACheckOthers, QString *AError = nullptr)
    {
        setup::TSetupConnectInfo info;
        // ESetupResultError carries a code, such as -2 for a refused login or -3 for other users
        // attached, so it is caught ahead of Exception, which yields just -1. AError is left
        // untouched on success.
        try {
            return ADM.Connect(Library, AUser, APassword, ACheckOthers, info);
        } catch (const setup::ESetupResultError &e) {
            if (AError)
                *AError = e.Message();
            return e.ResultCode();
        } catch (const Exception &e) {
            if (AError)
                *AError = e.Message();
            return -1;
        }
    }

    QTemporaryDir Folder;
    QString Library;
    std::unique_ptr<TempDatabase> Database;
};

TEST_F(DataModuleTest, ConnectTwiceAndTheOutputs)
{
    TTestDM dm(Database->FilePath(), true);
    // Version 4.5.2 is above 0.3.0 and the database counts as local, so the user has to be in
    // USERS with this password for the connect to succeed.
    AddUser(QStringLiteral("ROVARODUD"), QStringLiteral("heslo"));
    SetVersion(4, 5, 2);
    setup::TSetupConnectInfo info;
    // The spaces around the path are trimmed, as ClientLibrary() shows below. The check for others
    // is on and the fixture is attached, yet the local version is not refused; the server version
    // gets -3 in the same situation.
    EXPECT_EQ(dm.Connect(QStringLiteral("  ") + Library + QStringLiteral(" "), QStringLiteral("ROVARODUD"),
                         QStringLiteral("heslo"), true, info),
              1);
    EXPECT_TRUE(dm.IBCConVezedoru().IsConnected());
    EXPECT_EQ(dm.ClientLibrary(), Library);
    // Ties the test to an engine of major version 3.
    EXPECT_EQ(info.ServerMajor, 3);
    EXPECT_EQ(info.OdsMajor, dm.IBCConVezedoru().OdsMajorVersion());
    EXPECT_EQ(info.OdsMinor, dm.IBCConVezedoru().OdsMinorVersion());
    EXPECT_EQ(info.DBMajor, 4);
    EXPECT_EQ(info.DBMinor, 5);
    EXPECT_EQ(dm.LoadDBVersion(), TMDBVersion::Create(4, 5, 2, 0));

    // The second connect only takes the library: even a missing one.
    setup::TSetupConnectInfo again;
    // Neither the file nor the user is checked while the connection is open, and the password
    // remembered from the first connect stays.
    EXPECT_EQ(dm.Connect(QStringLiteral("/nikde/libjina.so"), QStringLiteral("X"), QStringLiteral("Y"), true, again), 1);
    EXPECT_EQ(dm.ClientLibrary(), QStringLiteral("/nikde/libjina.so"));
    EXPECT_EQ(dm.UserPassword(QStringLiteral("ROVARODUD")), QStringLiteral("heslo"));
    // The server can't be changed under an open connection.
    EXPECT_TRUE(ErrorOf([&] { dm.SetServer(true, 0, QString()); }).endsWith(QStringLiteral("Připojení k databázi je aktivní")));
    EXPECT_EQ(dm.Disconnect(false), 1);
    EXPECT_FALSE(dm.IBCConVezedoru().IsConnected());
}

TEST_F(DataModuleTest, MissingClientLibraryConnectsNothing)
{
    TTestDM dm(Database->FilePath(), true);
    QString error;
    // Points to a file that was not created. The result is -1, an error without a result code, and
    // it comes before any connection is made.
    Library = Folder.filePath(QStringLiteral("chybi.so"));
    EXPECT_EQ(Connect(dm, QStringLiteral("SYSDBA"), QString(), false, &error), -1);
    EXPECT_EQ(error, QStringLiteral("Knihovna %1 neexistuje").arg(Library));
    EXPECT_FALSE(dm.IBCConVezedoru().IsConnected());
}

struct EmbeddedUserCase
{
    int Release;        // of version 0.3.0.x
    bool Embedded;
    const char *Password;
    // What Connect should return: 1 for connected, -2 for a refused login.
    int Result;
    // The default lets most cases leave this out of their initialiser.
    bool WithUsers = true; // USERS holds UCITEL; else it is empty
};

void PrintTo(const EmbeddedUserCase &c, std::ostream *os)
{
    *os << "0.3.0." << c.Release << (c.Embedded ? " local" : " server") << (c.WithUsers ? "" : " no users") << " -> "
        << c.Result;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second Test base
// beside the one DataModuleTest already has.
class EmbeddedUserTest : public DataModuleTest, public ::testing::WithParamInterface<EmbeddedUserCase>
{
};

TEST_P(EmbeddedUserTest, UserCheckAboveVersion030)
{
    const EmbeddedUserCase c = GetParam();
    SetVersion(0, 3, c.Release);
    if (c.WithUsers)
        AddUser(QStringLiteral("UCITEL"), QStringLiteral("správné"));
    TTestDM dm(Database->FilePath(), c.Embedded);
    QString error;
    // The check for others is off, because the fixture's own attachment would get the server cases
    // refused with -3.
    EXPECT_EQ(Connect(dm, QStringLiteral("UCITEL"), QString::fromUtf8(c.Password), false, &error), c.Result);
    EXPECT_EQ(dm.IBCConVezedoru().IsConnected(), c.Result == 1);
    if (c.Result == -2) {
        EXPECT_EQ(error, LoginError);
        // A password that was refused is not remembered.
        EXPECT_EQ(dm.UserPassword(QStringLiteral("UCITEL")), QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, EmbeddedUserTest,
                         ::testing::Values(EmbeddedUserCase{0, true, "špatné", 1}, EmbeddedUserCase{1, true, "špatné", -2},
                                           EmbeddedUserCase{1, true, "správné", 1}, EmbeddedUserCase{1, false, "špatné", 1},
                                           // A database just restored from the empty backup has nobody to
                                           // check against.
                                           EmbeddedUserCase{1, true, "cokoli", 1, false}));

// The settings the installer gives the library for its run name the local
// database's file; without that setting it is the programs' own.
TEST_F(DataModuleTest, LocalDatabaseFileFromTheSettings)
{
    // Both scopes are pointed into a temporary folder, so the settings of the machine running the
    // test play no part. setPath affects QSettings objects made afterwards, so it has to come
    // before the hive is opened.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.filePath(QStringLiteral("machine")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.filePath(QStringLiteral("user")));
    const QString key = QLatin1String(TWendlorRegistry::KeyRoot) + QStringLiteral("/database/");
    {
        // The block ends before a module reads the settings; a QSettings object writes its pending
        // values out at the latest when it is destroyed.
        auto machine = MEOpenHive(TMEHive::Machine);
        machine->setValue(key + QStringLiteral("DBIsEmbedded"), QStringLiteral("TRUE"));
        machine->setValue(key + QStringLiteral("DBFilename"), Database->FilePath());
    }
    {
        // A plain TDM1 and not the subclass, so the file name and the local mode really come from
        // the settings.
        setup::TDM1 dm;
        setup::TSetupConnectInfo info;
        EXPECT_EQ(dm.Connect(Library, QStringLiteral("ROVARODUD"), QString(), false, info), 1);
        EXPECT_EQ(dm.IBCConVezedoru().Params().Database, Database->FilePath());
        dm.Disconnect(false);
    }
    {
        // DBIsEmbedded stays TRUE, so the module still looks for a local file and just the name
        // falls back.
        MEOpenHive(TMEHive::Machine)->remove(key + QStringLiteral("DBFilename"));
        setup::TDM1 dm;
        setup::TSetupConnectInfo info;
        // The programs' own file does not exist here: the error names it.
        const QString error = ErrorOf([&] { dm.Connect(Library, QStringLiteral("ROVARODUD"), QString(), false, info); });
        // If that file existed, the connect could succeed and the check of the error text below
        // would mean nothing.
        ASSERT_FALSE(QFileInfo::exists(TWendlorRegistry::LocalDBFilename()));
        EXPECT_TRUE(error.contains(TWendlorRegistry::LocalDBFilename())) << error.toStdString();
    }
}

TEST_F(DataModuleTest, OtherUsersAttachedRefuseWithTheirNames)
{
    TTestDM dm(Database->FilePath(), false);
    QString error;
    // The other user is the fixture's own attachment. The message is a heading followed by the
    // list, with a line break after the last entry too.
    EXPECT_EQ(Connect(dm, QStringLiteral("SYSDBA"), QString(), true, &error), -3);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nelze pokračovat, k databázi jsou připojeni jiní uživatelé:\r\n"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(dm.IBCConVezedoru().IsConnected());

    // Without the check, and with ours alone, it connects.
    EXPECT_EQ(Connect(dm, QStringLiteral("SYSDBA"), QString(), false), 1);
    dm.Disconnect(false);
    // With the fixture detached the check passes, which shows that the module does not count its
    // own connection as another user.
    Database->Db().Detach();
    EXPECT_EQ(Connect(dm, QStringLiteral("SYSDBA"), QString(), true), 1);
    dm.Disconnect(false);
}

TEST_F(DataModuleTest, VersionWithoutTheReleaseColumn)
{
    SetVersion(2, 7, 9);
    // The order is fixed: SetVersion writes RELEASEVERSION, so it must run before the column is
    // dropped.
    db::Statement::ExecuteSql(Database->Db(), nullptr, QStringLiteral("alter table POPISDB drop RELEASEVERSION"));
    TTestDM dm(Database->FilePath(), true);
    AddUser(QStringLiteral("SYSDBA"), QStringLiteral("x"));
    setup::TSetupConnectInfo info;
    EXPECT_EQ(dm.Connect(Library, QStringLiteral("SYSDBA"), QStringLiteral("x"), false, info), 1);
    // The missing column reads as 0 and not as the 9 set above, while major and minor are still
    // taken from the table.
    EXPECT_EQ(dm.LoadDBVersion(), TMDBVersion::Create(2, 7, 0, 0));
    EXPECT_EQ(info.DBMinor, 7);
}

TEST_F(DataModuleTest, SetupHashOfAnEmptyFile)
{
    TTestDM dm(Database->FilePath(), false);
    const QString empty = Folder.filePath(QStringLiteral("setup.exe"));
    // The temporary QFile creates the file and closes it again at the end of the statement,
    // leaving it with no content.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_TRUE(ErrorOf([&] { dm.SetSetupHash(empty); }).endsWith(QStringLiteral("Připojení k databázi není aktivní")));
    ASSERT_EQ(Connect(dm, QStringLiteral("SYSDBA"), QString(), false), 1);
    dm.SetSetupHash(empty);
    // Read through the fixture's attachment, which sees committed data, so the module must have
    // committed the hash by the time SetSetupHash returns.
    EXPECT_EQ(db::Statement::QueryValue(Database->Db(), nullptr, QStringLiteral("select CLIENTSETUPHASH from POPISDB")).toString(),
              QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    // A missing file is an error and is not treated like an empty one.
    EXPECT_FALSE(ErrorOf([&] { dm.SetSetupHash(Folder.filePath(QStringLiteral("chybi.exe"))); }).isEmpty());
}

TEST_F(DataModuleTest, RestoreTakesTheRememberedPasswordOnlyWhenEmpty)
{
    TTestDM fresh(Database->FilePath(), true);
    // This module has never connected, so there is no password to fall back on; the user name is
    // filled in even so, and a local database needs no host.
    EXPECT_EQ(fresh.RestoreServiceParams(QString()).Password, QString());
    EXPECT_EQ(fresh.RestoreServiceParams(QString()).User, QStringLiteral("ROVARODUD"));
    EXPECT_EQ(fresh.RestoreServiceParams(QString()).Host, QString());

    TTestDM dm(Database->FilePath(), false);
    ASSERT_EQ(Connect(dm, QStringLiteral("ROVARODUD"), QStringLiteral("tajné"), false), 1);
    // Connect stored the password. The empty argument takes it, and the next line shows that a
    // password given in the call wins.
    EXPECT_EQ(dm.RestoreServiceParams(QString()).Password, QStringLiteral("tajné"));
    EXPECT_EQ(dm.RestoreServiceParams(QStringLiteral("jiné")).Password, QStringLiteral("jiné"));
    EXPECT_EQ(dm.RestoreServiceParams(QString()).Host, QStringLiteral("localhost")) << "the server version's own server";
}

TEST_F(DataModuleTest, RestoreWritesTheServiceOutputIntoTheMemo)
{
    // Ends the fixture's own attachment before the file is backed up and restored elsewhere.
    Database->Db().Detach();
    const QString backup = Folder.filePath(QStringLiteral("zaloha.fbk"));
    db::Service(db::ServiceParams{}).Backup(Database->FilePath(), backup, false);
    TFakeSetupHost host;
    TTestDM dm(Database->FilePath(), true);
    const QString restored = Folder.filePath(QStringLiteral("nova.fdb"));
    // The module has not connected: restoring needs just the library, the two paths and the
    // password. 21 is the control for the service's output and 22 the one for the caption, as the
    // next checks show.
    dm.RestoreDatabase(Library, backup, restored, QString(), false, 21, 22);
    EXPECT_EQ(host.Controls[22].Text, QStringLiteral("Obnovuji databázi"));
    // The wording of the service's output is left open; more than five line breaks are enough to
    // show that it arrived line by line.
    EXPECT_GT(host.Controls[21].Text.count(QStringLiteral("\r\n")), 5);
    db::ConnectParams params;
    params.Database = restored;
    db::Attachment check(params);
    EXPECT_EQ(db::Statement::QueryValue(check, nullptr, QStringLiteral("select count(*) from POPISDB")).toInt(), 1);
    // Closed before the last restore, which has to replace this very file.
    check.Detach();

    // An existing file is replaced only when asked.
    const QString error = ErrorOf([&] { dm.RestoreDatabase(Library, backup, restored, QString(), false, 21, 22); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Obnovení databáze selhalo: \r\n"))) << error.toStdString();
    // The same call with replacing switched on goes through, here with 0 for both windows, so no
    // controls are needed.
    dm.RestoreDatabase(Library, backup, restored, QString(), true, 0, 0);
}

TEST_F(DataModuleTest, FileStoreHandlersWriteIntoTheInstallersWindows)
{
    TFakeSetupHost host;
    TTestDM dm(Database->FilePath(), false);
    ASSERT_EQ(Connect(dm, QStringLiteral("SYSDBA"), QString(), false), 1);
    // The three ids must be set before the file is stored, because its handlers write into these
    // windows: 1 takes the log, 2 the current step and 3 the progress.
    dm.SetMemo(1);
    dm.SetLabel(2);
    dm.SetProgress(3);
    const QString file = Folder.filePath(QStringLiteral("a.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(5000, 'a'));
    out.close();
    dm.MEDBFileUpdate1().SaveFileToDB(file, QStringLiteral("<app>\\a.txt"), 0, 0);
    EXPECT_EQ(host.Controls[1].Text, QStringLiteral("Klientský soubor \"<app>\\a.txt\"\r\n"));
    EXPECT_EQ(host.Controls[3].Position, 0) << "the last report is the end of the write";
    EXPECT_TRUE(host.Controls[3].Visible);
    EXPECT_EQ(host.Controls[2].Text, QStringLiteral("Načítám \"<app>\\a.txt\""));
    // Counted from the fixture's attachment, so the stored file has been committed and is not just
    // visible to the module.
    EXPECT_EQ(db::Statement::QueryValue(Database->Db(), nullptr, QStringLiteral("select count(*) from KLIENT_SOUBORY")).toInt(), 1);

    // A negative position hides the progress bar, and the next call with 40 has to show it again
    // as well as move it.
    dm.ShowProgressMsg(QStringLiteral("Krok"), -1);
    EXPECT_FALSE(host.Controls[3].Visible);
    dm.ShowProgressMsg(QStringLiteral("Krok"), 40);
    EXPECT_TRUE(host.Controls[3].Visible);
    EXPECT_EQ(host.Controls[3].Position, 40);
}

TEST_F(DataModuleTest, WrongServerPasswordIsRefusedLogin)
{
    WENDLOR_REQUIRE_SERVER();
    auto server = TempDatabase::CreateOnServer(TempDatabase::Schema::Full);
    ASSERT_TRUE(server);
    TTestDM dm(server->Params().Database, false);
    QString error;
    // Here the server itself refuses the login, and the module turns that into the same code and
    // text as its own check of a local user.
    EXPECT_EQ(Connect(dm, server->Params().User, server->Params().Password + QStringLiteral("x"), false, &error), -2);
    EXPECT_EQ(error, LoginError);
    // The wrong password is the right one with an x added, so this check would catch either of
    // them in the message.
    EXPECT_FALSE(error.contains(server->Params().Password));
    EXPECT_FALSE(dm.IBCConVezedoru().IsConnected());
    // The failed attempt leaves the module usable: the same object connects with the right
    // password.
    EXPECT_EQ(Connect(dm, server->Params().User, server->Params().Password, false), 1);
    dm.Disconnect(false);
}

// The shutdown of the client ends every attachment of the process: the
// test runs in a process of its own.
TEST_F(DataModuleTest, UnloadThenAConnectIsRefused)
{
    // In this style the child runs the test program anew, including SetUp, instead of going on
    // from a fork of a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells which step failed: 2 the connect, 3 the shutdown, 4 the refusal of a
    // later connect; a later failure overwrites an earlier one. The inner block destroys the
    // module before std::exit, which does not unwind local objects. The empty pattern accepts
    // whatever the child prints.
    EXPECT_EXIT(
        {
            int code = 0;
            {
                TTestDM dm(Database->FilePath(), false);
                if (Connect(dm, QStringLiteral("SYSDBA"), QString(), false) != 1)
                    code = 2;
                dm.Disconnect(true);
                if (!setup::TDM1::ClientShutDown())
                    code = 3;
                QString error;
                if (Connect(dm, QStringLiteral("SYSDBA"), QString(), false, &error) != -1
                    || !error.contains(QStringLiteral("ukončen")))
                    code = 4;
            }
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
    // A module that never connected does not shut the client down.
    TTestDM idle(Database->FilePath(), false);
    // The shutdown above happened in the child, so the flag in this process is still clear, and a
    // disconnect without a connection must leave it so while still returning 1.
    EXPECT_EQ(idle.Disconnect(true), 1);
    EXPECT_FALSE(setup::TDM1::ClientShutDown());
}

} // namespace
