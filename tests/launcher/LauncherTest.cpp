// The launcher: the arguments it gives the main program, the password's
// private channel, the local version's login check, the refresh of the
// server version and the single-instance guard shared with the main
// program.

#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBHash.h"
#include "launcher/lib/UFormMain.h"
#include "launcher/lib/UMEDBFileUpdate.h"
#include "launcher/lib/UMMainProgramStart.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"
#include "updater/WidgetTestApp.h"
#include "updater/common/UMAppInstances.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using testsupport::TempDatabase;

namespace {

// Written in capitals because the name reaches the main program that way, even when it is typed as
// "novak".
const QString UserName = QStringLiteral("NOVAK");
const QString Password = QStringLiteral("Kv3tina-42");

// The stub's report as name=value lines (repeated names kept in order).
using TReport = QList<QPair<QString, QString>>;

// A name that is absent gives an empty list, while a name with nothing after "=" gives a list
// holding one empty string. The cancel test depends on that difference.
QStringList Values(const TReport &AReport, const QString &AName)
{
    QStringList values;
    for (const auto &line : AReport)
        if (line.first == AName)
            values << line.second;
    return values;
}

TEST(LauncherArgumentsTest, ArgumentsOfTheMainProgram)
{
    struct Case
    {
        bool Connect;
        QString User;
        QStringList Expected;
    };
    // With connect=false the user name is dropped even when one is given, so the first two cases
    // differ only in the flag.
    const Case cases[] = {
        {true, UserName, {"connect=true", "lc_ctype=WIN1250", "user_name=NOVAK"}},
        {false, UserName, {"connect=false"}},
        {false, QString(), {"connect=false"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainProgramArguments(c.Connect, c.User), c.Expected) << c.User.toStdString();
}

// The form runs inside the test process, while the program it starts is a stub in a process of its
// own. The stub's only way back to the test is the report file, whose path it finds in the
// environment. A test therefore fills in the form, triggers an action and reads the report.
class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetTestApp();
        ProgramDir = Folder.path() + QStringLiteral("/app/bin");
        QDir().mkpath(ProgramDir);
        // The stub is linked under the main program's file name, so the launcher starts it as it
        // would the real one.
        ASSERT_TRUE(QFile::link(QStringLiteral(WENDLOR_LAUNCHER_STUB), ProgramDir + QStringLiteral("/vezedoru")));
        ReportFile = Folder.path() + QStringLiteral("/report.txt");
        // A started process inherits the environment, so this has to be set before the form starts
        // anything.
        qputenv("WENDLOR_STUB_REPORT", QFile::encodeName(ReportFile));
        qunsetenv("WENDLOR_STUB_DB");
        TWendlorRegistry &registry = WendlorRegistry();
        // The form fills its boxes from these settings. Without the reset, the login remembered by
        // one test would appear in the form of the next.
        registry.SetRememberLogin(false);
        registry.SetRememberUserName(QString());
        registry.SetRememberPassword(QString());
        registry.SetLastUser(QString());
    }

    void TearDown() override
    {
        // Written back while the application exists (not at the exit).
        FreeWendlorRegistry();
        qunsetenv("WENDLOR_STUB_REPORT");
        qunsetenv("WENDLOR_STUB_DB");
    }

    // Only creates and points the form; nothing is logged in or started until a test calls an
    // action. The settings have to be prepared beforehand, as the remembered login is expected in
    // the boxes of a new form.
    std::unique_ptr<TFormMain> NewForm(const QString &ADatabase, bool AEmbedded)
    {
        auto form = std::make_unique<TFormMain>();
        form->SetProgramDir(ProgramDir);
        form->SetDatabaseName(ADatabase);
        form->SetDBIsEmbedded(AEmbedded);
        return form;
    }

    // An embedded database whose USERS table knows NOVAK with Password;
    // the test's own attachment is closed (the engine lets one process at
    // a time open the file).
    std::unique_ptr<TempDatabase> LocalDatabase()
    {
        auto database = TempDatabase::CreateEmbedded();
        // The password is stored as the hash's field value in its byte form, not as text, so that
        // the form's login check can match it.
        TMDBDCPsha512HashStr hash;
        db::Statement::ExecuteSql(database->Db(), nullptr,
                                  QStringLiteral("insert into USERS (USER_NAME, PASSWD) values (:U, :P)"),
                                  {{QStringLiteral("U"), UserName},
                                   {QStringLiteral("P"), hash.SaveHashToField(hash.HashString(Password), mehtBytes)}});
        database->Db().Detach();
        return database;
    }

    // Waits for the stub's report; empty when none came within AMs.
    TReport WaitForReport(int AMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        // qWait keeps the event loop running, so the form goes on working during the wait. A
        // report that already exists ends the wait at once, so a test that starts the program
        // twice has to remove the first report.
        while (!QFileInfo::exists(ReportFile) && timer.elapsed() < AMs)
            QTest::qWait(50);
        QFile file(ReportFile);
        TReport report;
        if (!file.open(QIODevice::ReadOnly))
            return report;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            // Splits at the first "=" only, because values contain that sign too:
            // "arg=connect=true" gives the name "arg" and the value "connect=true".
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            report.append({line.left(eq), line.mid(eq + 1)});
        }
        return report;
    }

    QTemporaryDir Folder;
    QString ProgramDir;
    QString ReportFile;
    // Collects the texts the form puts to the user. An empty list after an action means that the
    // form had nothing to complain about.
    TRecordedAnswers Questions;
};

TEST_F(LauncherTest, LocalLoginPassesThePasswordThroughThePipeOnly)
{
    auto database = LocalDatabase();
    // Gives the stub the database file to attach to, which is reported below as "attach".
    qputenv("WENDLOR_STUB_DB", QFile::encodeName(database->FilePath()));
    auto form = NewForm(database->FilePath(), true);
    // Typed in small letters on purpose: the arguments below have to carry the name in capitals.
    form->cxmeUserName->setText(QStringLiteral("novak"));
    form->cxtePassword->setText(Password);
    form->ActionOK();
    EXPECT_TRUE(Questions.Texts.isEmpty()) << Questions.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->Database().IsConnected());

    const TReport report = WaitForReport();
    ASSERT_FALSE(report.isEmpty());
    // The whole list is compared, so an additional argument or another order fails too. The
    // password itself is not among the arguments, only the number of the descriptor to read it
    // from.
    EXPECT_EQ(Values(report, QStringLiteral("arg")),
              (QStringList{"connect=true", "lc_ctype=WIN1250", "user_name=NOVAK", "password_fd=3"}));
    // Descriptors 0 to 2 are the standard streams and 3 is the password's pipe. Any other number
    // here would mean that a file or connection of the launcher had leaked into the main program.
    EXPECT_EQ(Values(report, QStringLiteral("fds")), QStringList{QStringLiteral("0,1,2,3")});
    EXPECT_EQ(Values(report, QStringLiteral("password")), QStringList{Password});
    // The command line and environment of a process can be read from outside it, so the password
    // must appear in neither.
    EXPECT_EQ(Values(report, QStringLiteral("password_in_env")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Values(report, QStringLiteral("password_in_cmdline")), QStringList{QStringLiteral("0")});
    // The launcher closed the local database before the start.
    EXPECT_EQ(Values(report, QStringLiteral("attach")), QStringList{QStringLiteral("ok")});
}

TEST_F(LauncherTest, WrongLocalLoginsStartNothing)
{
    auto database = LocalDatabase();
    struct Case
    {
        QString User;
        QString Password;
    };
    const Case cases[] = {
        {UserName, QStringLiteral("spatne")},                          // wrong password
        {QStringLiteral("NEZNAMY"), Password},                         // unknown user
        {QStringLiteral("NOVAK user_name=SYSDBA"), Password},           // a hostile remembered name
        {QStringLiteral("NOVAK\nconnect=false"), Password},
        {QString(34, QLatin1Char('A')), Password},                      // longer than the mask
    };
    for (const Case &c : cases) {
        // The recorder is shared by all rounds, so the message of the previous case has to go
        // before the next one is checked.
        Questions.Texts.clear();
        auto form = NewForm(database->FilePath(), true);
        form->cxmeUserName->setText(c.User);
        form->cxtePassword->setText(c.Password);
        form->ActionOK();
        // An unknown user and a wrong password get the same message, so the answer does not tell
        // which of the two was wrong.
        EXPECT_EQ(Questions.Texts, QStringList{QStringLiteral("Chybné uživatelské jméno nebo heslo")})
            << c.User.toStdString();
        // The password box is emptied after a refusal, so the password has to be typed again.
        EXPECT_TRUE(form->cxtePassword->text().isEmpty());
        EXPECT_FALSE(form->Database().IsConnected());
        EXPECT_NE(form->result(), QDialog::Accepted);
    }
    // One wait after the loop covers all the cases, since a start by any of them would have left
    // the report. It is short because it has to run out when the test passes.
    EXPECT_TRUE(WaitForReport(1500).isEmpty());
}

TEST_F(LauncherTest, CancelStartsTheMainProgramWithoutALogin)
{
    // The database does not exist, so the test also shows that cancelling does not depend on a
    // connection.
    auto form = NewForm(QStringLiteral("/nonexistent/none.fdb"), false);
    form->cxmeUserName->setText(UserName);
    form->cxtePassword->setText(Password);
    form->ActionCancel();
    const TReport report = WaitForReport();
    EXPECT_EQ(Values(report, QStringLiteral("arg")), QStringList{QStringLiteral("connect=false")});
    // The password box was filled in, yet the stub reports an empty password: cancelling passes on
    // nothing that was typed.
    EXPECT_EQ(Values(report, QStringLiteral("password")), QStringList{QString()});
}

TEST_F(LauncherTest, RememberedLoginFillsTheBoxesAndIsStoredEnciphered)
{
    auto database = LocalDatabase();
    {
        // This form is gone before the second one is made, so the second can know the login only
        // from the settings.
        auto form = NewForm(database->FilePath(), true);
        form->cxmeUserName->setText(UserName);
        form->cxtePassword->setText(Password);
        form->cxcbRememberLogin->setChecked(true);
        form->ActionOK();
        // Waiting here makes sure that the first start has finished its report before that file is
        // removed further down.
        ASSERT_FALSE(WaitForReport().isEmpty());
    }
    EXPECT_TRUE(WendlorRegistry().RememberLogin());
    // The settings file does not hold the password in the clear.
    const QString userHive = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("x")).fileName();
    // Counts the files that mention the remembered login. Without the count, the search for the
    // password would also pass if it looked in a folder holding no settings.
    int files = 0;
    // The QSettings object above serves only to learn where the user's settings are kept; the walk
    // covers that folder and all below it.
    for (QDirIterator it(QFileInfo(userHive).absolutePath(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        files += content.contains("RememberLogin") ? 1 : 0;
        EXPECT_FALSE(content.contains(Password.toUtf8())) << f.fileName().toStdString();
    }
    EXPECT_EQ(files, 1);
    auto form = NewForm(database->FilePath(), true);
    EXPECT_TRUE(form->cxcbRememberLogin->isChecked());
    EXPECT_EQ(form->cxmeUserName->text(), UserName);
    EXPECT_EQ(form->cxtePassword->text(), Password);
    // Enter in the password box logs in.
    QFile::remove(ReportFile);
    form->show();
    // The earlier report has been removed, so a report with the password can come only from the
    // login that this key press starts.
    QTest::keyClick(form->cxtePassword, Qt::Key_Return);
    EXPECT_EQ(Values(WaitForReport(), QStringLiteral("password")), QStringList{Password});
}

TEST_F(LauncherTest, WaitingRestartFilesAreAppliedAtStart)
{
    auto database = TempDatabase::CreateEmbedded();
    const QString target = ProgramDir + QStringLiteral("/lib.so");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The stored content differs from the file on disk, and 8 is the flag for replacing through
    // the restart folder, so the refresh below has to put the file aside.
    db::Statement::ExecuteSql(database->Db(), nullptr,
                              QStringLiteral("insert into KLIENT_SOUBORY (JMENO_SOUBORU, HASH, SOUBOR, PRIZNAK) "
                                             "values ('lib.so', :H, :S, 8)"),
                              {{QStringLiteral("H"), QCryptographicHash::hash("new", QCryptographicHash::Sha512)},
                               {QStringLiteral("S"), QByteArray("new")}});
    // A refresh that leaves the file for the restart folder.
    TMEDBFileUpdate store;
    store.SetClientFilesTable();
    store.SetDatabase(&database->Db());
    store.SetAppDir(Folder.path() + QStringLiteral("/app"));
    store.SetRestartFilesDir(Folder.path() + QStringLiteral("/app/restart_files"));
    store.CheckAndUpdateFilesFromDB(ProgramDir, false);
    // The same QFile object is opened three times in this test, so it has to be closed before each
    // new open.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    ASSERT_EQ(old.readAll(), QByteArray("old"));
    old.close();

    // The form has no database name: applying the waiting files needs neither a login nor a
    // connection. It is told only the program folder app/bin and has to find app/restart_files
    // from there.
    auto form = NewForm(QString(), false);
    EXPECT_EQ(form->ApplyRestartFiles(), 1);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("new"));
}

TEST_F(LauncherTest, UserNameMaskLetsOnlyLettersAndDigitsThrough)
{
    auto form = NewForm(QString(), true);
    form->cxmeUserName->clear();
    form->show();
    // The hyphen and the space are refused and the letters become capitals, so seven key presses
    // leave the five characters "ABCD1".
    QTest::keyClicks(form->cxmeUserName, QStringLiteral("ab-c d1"));
    EXPECT_EQ(form->cxmeUserName->text(), QStringLiteral("ABCD1"));
    form->cxmeUserName->clear();
    // Of the 40 characters typed, the mask keeps the first 32.
    QTest::keyClicks(form->cxmeUserName, QString(40, QLatin1Char('x')));
    EXPECT_EQ(form->cxmeUserName->text(), QString(32, QLatin1Char('X')));
}

TEST_F(LauncherTest, ServerLoginRefreshesClientFilesButLeavesRestartRows)
{
    WENDLOR_REQUIRE_SERVER();
    auto database = TempDatabase::CreateOnServer(TempDatabase::Schema::Full);
    ASSERT_TRUE(database);
    // Stores the SHA-512 hash of the content beside it, since the refresh works with both columns.
    const auto insert = [&](const QString &AName, const QByteArray &AContent, int AFlags) {
        db::Statement::ExecuteSql(database->Db(), nullptr,
                                  QStringLiteral("insert into KLIENT_SOUBORY (JMENO_SOUBORU, HASH, SOUBOR, PRIZNAK) "
                                                 "values (:N, :H, :S, :F)"),
                                  {{QStringLiteral("N"), AName},
                                   {QStringLiteral("H"), QCryptographicHash::hash(AContent, QCryptographicHash::Sha512)},
                                   {QStringLiteral("S"), AContent},
                                   {QStringLiteral("F"), AFlags}});
    };
    // One row for each way a file can be treated: written at once, written after the disconnect,
    // and left for the main program.
    insert(QStringLiteral("helper.txt"), "fresh", 0);
    insert(QStringLiteral("later.txt"), "after disconnect", 1 /* written after the disconnect */);
    insert(QStringLiteral("Rovanta"), "restart only", 8 /* replaced through the restart folder */);
    const db::ConnectParams server = TempDatabase::ServerParams(database->FilePath());

    // A program folder the user cannot write fails the refresh by name.
    if (::geteuid() != 0) {
        // Root can write regardless of the permission bits, so this part would not fail as
        // expected there and is left out.
        auto form = NewForm(server.Database, false);
        form->SetProgramDir(Folder.path() + QStringLiteral("/locked/bin"));
        QDir().mkpath(form->ProgramDir());
        QFile::setPermissions(form->ProgramDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        form->cxmeUserName->setText(server.User);
        form->cxtePassword->setText(server.Password);
        form->ActionOK();
        ASSERT_EQ(Questions.Texts.size(), 1);
        // The message has to name the folder, so that the user learns where the write failed.
        EXPECT_TRUE(Questions.Texts.first().contains(form->ProgramDir()));
        EXPECT_FALSE(form->Database().IsConnected());
        // Write access is given back so that the temporary folder can be deleted at the end.
        QFile::setPermissions(form->ProgramDir(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The second login below has to raise no message, so the one expected here must not stay
        // in the list.
        Questions.Texts.clear();
    }

    auto form = NewForm(server.Database, false);
    form->cxmeUserName->setText(server.User);
    form->cxtePassword->setText(server.Password);
    form->ActionOK();
    EXPECT_TRUE(Questions.Texts.isEmpty()) << Questions.Texts.join(QLatin1Char('|')).toStdString();
    // By now the connection is closed, so the next checks also prove that the row marked for after
    // the disconnect was written.
    EXPECT_FALSE(form->Database().IsConnected());
    QFile helper(ProgramDir + QStringLiteral("/helper.txt"));
    ASSERT_TRUE(helper.open(QIODevice::ReadOnly));
    EXPECT_EQ(helper.readAll(), QByteArray("fresh"));
    QFile later(ProgramDir + QStringLiteral("/later.txt"));
    ASSERT_TRUE(later.open(QIODevice::ReadOnly));
    EXPECT_EQ(later.readAll(), QByteArray("after disconnect"));
    // The main program's row: neither written nor listed for a restart.
    EXPECT_FALSE(QFileInfo::exists(ProgramDir + QStringLiteral("/Rovanta")));
    EXPECT_FALSE(QFileInfo::exists(Folder.path() + QStringLiteral("/app/restart_files/restart.json")));

    const TReport report = WaitForReport();
    // The server login passes the name in capitals and the password through the pipe, just as the
    // local one does.
    EXPECT_EQ(Values(report, QStringLiteral("arg")),
              (QStringList{"connect=true", "lc_ctype=WIN1250", "user_name=" + server.User.toUpper(), "password_fd=3"}));
    EXPECT_EQ(Values(report, QStringLiteral("password")), QStringList{server.Password});
    EXPECT_EQ(Values(report, QStringLiteral("password_in_cmdline")), QStringList{QStringLiteral("0")});
}

TEST_F(LauncherTest, SecondLauncherActivatesTheFirstAndEnds)
{
    // This process plays the running program: it owns the shared guard.
    ASSERT_TRUE(CheckOneAppInstance(QStringLiteral("NIRAVEL-TARU"), QStringLiteral("TARU Activate Msg")));
    // Starts minimized so that its return to normal size can show that the second launcher's
    // message arrived.
    QMainWindow window;
    window.showMinimized();
    QProcess launcher;
    launcher.setProgram(QStringLiteral(WENDLOR_ROVANTA));
    // The launcher meets this process's guard in its runtime folder (fixed
    // for this process before the tests start).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both processes have to use the same runtime folder, otherwise the second launcher would not
    // find the guard and would start as if it were alone.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    launcher.setProcessEnvironment(environment);
    launcher.start();
    ASSERT_TRUE(launcher.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    // Polls with qWait instead of blocking in waitForFinished, because this process has to handle
    // the activation message while the launcher is still running.
    while (launcher.state() != QProcess::NotRunning && timer.elapsed() < 30000)
        QTest::qWait(50);
    EXPECT_EQ(launcher.state(), QProcess::NotRunning);
    // Giving way to the running program is a normal end, so the exit code is 0.
    EXPECT_EQ(launcher.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMinimized(); }, 5000));
    // The guard belongs to the whole process, so it is released here rather than left held for the
    // tests that follow.
    FreeOneAppInstance();
    // The second launcher must end without starting the main program, so no report may appear.
    EXPECT_TRUE(WaitForReport(500).isEmpty());
}

} // namespace
