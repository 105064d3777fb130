// Login, logout and their checks on an embedded database; one login on the
// Firebird server.
#include "tests/core/dm1_fixture.h"

#include "core/UMNotBuiltYet.h"
#include "dbadmin/UMDBUtilsIntf.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

namespace {

// The same text serves an unknown name and a wrong password, so the refusal does not tell which of
// the two was wrong.
const QString KWrongLogin = QStringLiteral("Uživatelské jméno neexistuje, nebo bylo zadáno chybné heslo");

// Counts the events that match both code and text. In these tests code 0 is an error, 1 a login, 2
// a logout and 3 a backup.
int EventCount(DM1Test &, db::Attachment &ADb, int ACode, const QString &AText)
{
    return db::Statement::QueryValue(ADb, nullptr,
                                     QStringLiteral("select count(*) from UDALOSTI where KOD = :K and POPIS = :P"),
                                     {{QStringLiteral("K"), ACode}, {QStringLiteral("P"), AText}})
        .toInt();
}

// A client-files store that offers four stored files to the filter.
class TFakeFileUpdate : public TMEDBFileUpdateNotBuilt
{
public:
    void CheckAndUpdateFilesFromDB(db::Attachment &, const QString &AFolder, int AFlags,
                                   const TBeforeLoadEvent &AOnBeforeLoad, const TProgressEvent &AOnProgress) override
    {
        ++Calls;
        Folder = AFolder;
        Flags = AFlags;
        // Each file starts as accepted with its stored flags, and the module's callback may reject
        // it or change the flags. What comes back is kept for the comparison in the server test.
        for (int stored : {8, 8 | 16, 2, 0}) {
            bool go = true;
            int flags = stored;
            AOnBeforeLoad(QStringLiteral("soubor"), go, flags);
            Filtered.push_back({go, flags});
        }
        // One report of 40 percent, to be found again in the main window's list.
        AOnProgress(QStringLiteral("Aktualizace souborů"), 40);
    }
    int Calls = 0;
    QString Folder;
    // Starts at -1 so that an expected 0 can only come from a real call.
    int Flags = -1;
    std::vector<std::pair<bool, int>> Filtered;
};

// The main window as far as the data module reaches it: records the
// progress reports.
class TFakeMainWindow : public IMDM1MainWindow, public IMDBProgress
{
public:
    // Counts the nesting: a value of 0 after a login shows that each BeginUpdate had its
    // EndUpdate, even after a failed attempt.
    void BeginUpdate() override { ++Locks; }
    void EndUpdate() override { --Locks; }
    // Plays the user's answer to closing the open windows; false makes a logout give up.
    bool QueryCloseAll() override { return CloseAll; }
    void BringToFront() override {}
    void SetSBText(int, const QString &, int) override {}
    void RefreshForm() override {}
    IMDBProgress *Progress() override { return this; }
    void ShowException(const std::exception &AError) override { Shown << QString::fromUtf8(AError.what()); }
    bool IsAborted() override { return false; }
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override
    {
        // Packs a report into one string of kind, number and text, for example "kind|40|text", so
        // a test can look for it whole.
        Reports << QStringLiteral("%1|%2|%3").arg(int(AKind)).arg(AData.toInt()).arg(AMsg);
        return true;
    }
    int Locks = 0;
    bool CloseAll = true;
    QStringList Shown, Reports;
};

} // namespace

TEST_F(DM1Test, RightPasswordLogsInAndIsRecorded)
{
    DM->Init();
    Login();
    EXPECT_TRUE(DM->IsConnected());
    EXPECT_EQ(DM->GetUserNameDescription(), QStringLiteral("Jan Novák"));
    EXPECT_EQ(DM->GetDBVersionString(), QStringLiteral("4.4.0"));
    // Read through the fixture's attachment while the module is still logged in, so the login
    // event must have been committed at once.
    EXPECT_EQ(EventCount(*this, Db->Db(), 1, QStringLiteral("Přihlášení uživatele")), 1);
    EXPECT_EQ(Value(QStringLiteral("select JMENOPC from UDALOSTI where KOD = 1")).toString(), DM->ComputerName());
    EXPECT_EQ(Value(QStringLiteral("select UZIVATEL from UDALOSTI where KOD = 1")).toString(), QStringLiteral("NOVAK"));
    EXPECT_TRUE(Questions.Asked.empty());

    DM->DBDisconnect(true);
    EXPECT_FALSE(DM->IsConnected());
    // The text contains the name, so the event has to be written before the logout clears the user
    // and closes the connection.
    EXPECT_EQ(EventCount(*this, Db->Db(), 2, QStringLiteral("Odhlášení uživatele NOVAK")), 1);
    // The version belongs to the connection and falls back to zeros without one.
    EXPECT_EQ(DM->GetDBVersionString(), QStringLiteral("0.0.0"));
    EXPECT_TRUE(DM->GetUserName().isEmpty());
}

TEST_F(DM1Test, UserWithoutNamesIsDescribedByLogin)
{
    AddUser(QStringLiteral("ADMIN"), QStringLiteral("tajne"), QString(), QString());
    DM->Init();
    // Typed in lower case although the account is stored in capitals: the login still finds it,
    // and the description shows the name in capitals.
    Login(QStringLiteral("admin"), QStringLiteral("tajne"));
    EXPECT_EQ(DM->GetUserNameDescription(), QStringLiteral("ADMIN"));
}

TEST_F(DM1Test, WrongPasswordOrUnknownUserIsRefused)
{
    // The first pair has a known user with a wrong password, the second an unknown user with a
    // password that is valid for someone else.
    for (const auto &[user, password] : {std::pair{"NOVAK", "spatne"}, std::pair{"NIKDO", "heslo"}}) {
        try {
            Login(QString::fromLatin1(user), QString::fromLatin1(password));
            FAIL() << user << " was let in";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), KWrongLogin);
        }
        EXPECT_FALSE(DM->IsConnected());
    }
    // These refusals leave no event, unlike the refused database version, which is logged with
    // code 0.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from UDALOSTI")).toInt(), 0);
}

TEST_F(DM1Test, SecondAutomaticLoginWhileConnectedIsRefused)
{
    Login();
    // The second login must fail without disturbing the first, whose connection is still there
    // afterwards.
    try {
        Login();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Databáze je již aktivní"));
    }
    EXPECT_TRUE(DM->IsConnected());
}

TEST_F(DM1Test, DatabaseVersionChecks)
{
    const QString warning = QStringLiteral("Pracujete s nesprávnou verzí databáze %1, očekává se minimálně 4.3.9.0! "
                                           "Pravděpodobně je nutné provést aktualizaci aplikace");
    struct Case
    {
        int Major, Minor;
        bool CheckODS;
        bool Accepted;
        QString Shown;
    };
    const Case cases[] = {
        {4, 0, true, true, warning.arg(QStringLiteral("4.0.0"))},
        {3, 9, true, false, QString()},
        {3, 9, false, true, warning.arg(QStringLiteral("3.9.0"))},
        {4, 3, true, true, warning.arg(QStringLiteral("4.3.0"))},
        {5, 0, true, true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2 ods %3").arg(c.Major).arg(c.Minor).arg(c.CheckODS).toStdString());
        // Changed through the fixture's attachment while the module is logged out, so the next
        // login reads the new version.
        Exec(QStringLiteral("update POPISDB set MAJORVERSION = :A, MINORVERSION = :B, RELEASEVERSION = 0"),
             {{QStringLiteral("A"), c.Major}, {QStringLiteral("B"), c.Minor}});
        // Emptied for each case, because the number of boxes is checked per login.
        Questions.Asked.clear();
        TDBConnectChecks checks;
        if (c.CheckODS)
            checks.Include(ccODS);
        try {
            Login(QStringLiteral("NOVAK"), QStringLiteral("heslo"), checks);
            // Reached only if the login did not throw, so a case that should be refused fails
            // here.
            EXPECT_TRUE(c.Accepted);
        } catch (const Exception &e) {
            EXPECT_FALSE(c.Accepted);
            EXPECT_EQ(e.Message(), QStringLiteral("Nedpovídá verze databáze 3.9, očekává se 4.0"));
            // The refusal is recorded although the login fails. One case of the table is refused,
            // so the count is 1.
            EXPECT_EQ(EventCount(*this, Db->Db(), 0, e.Message()), 1);
        }
        EXPECT_EQ(DM->IsConnected(), c.Accepted);
        if (c.Shown.isEmpty()) {
            EXPECT_TRUE(Questions.Asked.empty());
        } else {
            ASSERT_EQ(Questions.Asked.size(), 1u);
            EXPECT_EQ(Questions.Asked[0].Text, c.Shown);
        }
        // A login while connected is refused, so the module has to be logged out before the next
        // case.
        if (DM->IsConnected())
            DM->DBDisconnect(true);
    }
}

TEST_F(DM1Test, LastUserIsKeptForTheAdministratorAndTheOwner)
{
    Registry->SetLastUser(QStringLiteral("PREDTIM"));
    // The administrator and the owner must not replace the remembered name. The ordinary user
    // comes last because that login changes the setting, and the earlier rows expect the old
    // value.
    const std::pair<QString, QString> cases[] = {{QStringLiteral("SYSDBA"), QStringLiteral("PREDTIM")},
                                                 {QStringLiteral("ROVARODUD"), QStringLiteral("PREDTIM")},
                                                 {QStringLiteral("NOVAK"), QStringLiteral("NOVAK")}};
    // In the same order as the cases; the index i runs along with them.
    const QString passwords[] = {QStringLiteral("masterkey"), QStringLiteral("vlastnik"), QStringLiteral("heslo")};
    int i = 0;
    for (const auto &[user, remembered] : cases) {
        Login(user, passwords[i++]);
        EXPECT_EQ(Registry->LastUser(), remembered) << user.toStdString();
        DM->DBDisconnect(true);
    }
}

// Adds backup events of a chosen age. The age is counted from the server's current time, so the
// tests do not depend on the calendar.
class DM1BackupReminderTest : public DM1Test
{
protected:
    // A backup event logged ADaysAgo days ago (none for a negative value).
    void LogBackup(int ADaysAgo)
    {
        if (ADaysAgo < 0)
            return;
        // The number of days goes in negated: 14 becomes -14 and gives the moment 14 days ago. The
        // ID comes from the generator, so it cannot clash with events that the program writes.
        Exec(QStringLiteral("insert into UDALOSTI (ID, KOD, DATUM, POPIS) values (GEN_ID(GEN_UDALOSTI_ID, 1), 3, "
                            "dateadd(:D day to CURRENT_TIMESTAMP), 'Zálohování databáze')"),
             {{QStringLiteral("D"), -ADaysAgo}});
    }
    const QString Question = QStringLiteral("Databáze již nebyla více než 14 dní zálohována, chcete zálohování provést nyní?");
    const QString Warning = QStringLiteral("Databáze již nebyla více než 14 dní zálohována!");
};

TEST_F(DM1BackupReminderTest, RemindsWhenTheLastBackupIsNDaysOldOrMissing)
{
    // The limit itself already counts: 13 days pass silently, 14 bring the question. With no
    // backup event at all, given as -1, the question comes too.
    const std::pair<int, bool> cases[] = {{-1, true}, {13, false}, {14, true}, {30, true}};
    for (const auto &[daysAgo, reminded] : cases) {
        SCOPED_TRACE(daysAgo);
        Exec(QStringLiteral("delete from UDALOSTI"));
        LogBackup(daysAgo);
        Questions.Asked.clear();
        // A new module for each case, so that nothing kept from an earlier login can suppress the
        // reminder.
        TDM1 dm(Registry.get());
        dm.SetDatabaseName(Db->FilePath());
        dm.DBConnect(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"), {ccLastBackupDate});
        // The stub answers No by default, so the login goes on without a backup.
        ASSERT_EQ(Questions.Asked.size(), reminded ? 1u : 0u);
        if (reminded) {
            EXPECT_EQ(Questions.Asked[0].Text, Question);
            EXPECT_EQ(Questions.Asked[0].HelpContext, TDM1::HelpContextBackupReminder);
            // The help button and the help context belong together: the button needs a topic to
            // open.
            EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbHelp, MEMsgFlags::mbHelp);
        }
        EXPECT_TRUE(dm.IsConnected());
    }
}

// An ordinary user gets a plain warning with OK instead of the offer to back up. Within one module
// it appears just once, so the count stays at 1 after the second login.
TEST_F(DM1BackupReminderTest, OtherUsersAreWarnedOnlyAtTheFirstLogin)
{
    Login(QStringLiteral("NOVAK"), QStringLiteral("heslo"), {ccLastBackupDate});
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, Warning);
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbButtonsMask, MEMsgFlags::mbOK);

    DM->DBDisconnect(true);
    Login(QStringLiteral("NOVAK"), QStringLiteral("heslo"), {ccLastBackupDate});
    EXPECT_EQ(Questions.Asked.size(), 1u);
}

TEST_F(DM1BackupReminderTest, YesStartsTheBackupAndItsCancelKeepsTheLogin)
{
    QStringList captions;
    // The empty result stands for Cancel in the folder dialog.
    DM->Backup().OnSelectDirectory = [&captions](const QString &ACaption, const QString &) {
        captions << ACaption;
        return QString();
    };
    Questions.Answers = {MEMsgResult::idYes};
    Login(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"), {ccLastBackupDate});
    EXPECT_TRUE(DM->IsConnected());
    EXPECT_EQ(captions, QStringList{QStringLiteral("Adresář pro zálohování")});
    EXPECT_EQ(Questions.Asked.size(), 1u);
    // A cancelled backup is neither an error nor a backup, so no event of either code is written.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from UDALOSTI where KOD in (0, 3)")).toInt(), 0);
}

TEST_F(DM1Test, OldReExaminationTermsAreOfferedForDeletion)
{
    // The terms are checked even with an empty set of checks, so any login may ask about them.
    Login();
    EXPECT_TRUE(Questions.Asked.empty()) << "no terms, no question";
    DM->DBDisconnect(true);

    // The terms below carry the key 1, 0, 1 of this row.
    Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO) values (1, 0, 1)"));
    const QString insert = QStringLiteral("insert into TERMINYPERIODY (ID, ZO, DIVIZE, EVCISLO, DATUMZKOUSKY) values "
                                          "(GEN_ID(GEN_TERMINYPERIODY_ID, 1), 1, 0, 1, dateadd(:M month to CURRENT_DATE))");
    // Two terms lie in the past and one in the future. The question therefore speaks of 2 terms,
    // No leaves all 3 rows and Yes leaves 1.
    for (int months : {-3, -2, 1})
        Exec(insert, {{QStringLiteral("M"), months}});
    const QString question = QStringLiteral("V databázi je 2 starých termínů pozvánek na přezkoušení, chcete je odstranit?");

    Login();
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, question);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TERMINYPERIODY")).toInt(), 3);
    DM->DBDisconnect(true);

    Questions.Answers = {MEMsgResult::idYes};
    Login();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TERMINYPERIODY")).toInt(), 1);
}

// Five errors are handled and three are logged. The first comes before the login, when there is no
// database to write to, and EAbort is a silent cancel that is not recorded. The class name stands
// on the first line of the text, also for an exception of the standard library.
TEST_F(DM1Test, ErrorsShownToTheUserAreLoggedWithTheirClassName)
{
    DM->HandleException(Exception(QStringLiteral("zavřeno")));
    Login();
    DM->HandleException(db::EFbError(QStringLiteral("chyba serveru")));
    DM->HandleException(EAbort(QStringLiteral("tiše")));
    DM->HandleException(std::runtime_error("cizí"));
    DM->HandleException(db::EFbError(QStringLiteral("create user NOVY password 'tajne-heslo'")));
    // Ordered by ID so that the texts come in the order in which the errors were handled.
    db::Statement rows(Db->Db(), nullptr, QStringLiteral("select POPIS from UDALOSTI where KOD = 0 order by ID"));
    rows.Execute();
    QStringList texts;
    while (rows.Fetch())
        texts << rows.Value(0).toString();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts.mid(0, 2), (QStringList{QStringLiteral("EFbError\r\nchyba serveru"), QStringLiteral("std::runtime_error\r\ncizí")}));
    // A statement that held a password is logged without it.
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("EFbError\r\ncreate user NOVY password"))) << texts[2].toStdString();
    EXPECT_FALSE(texts[2].contains(QStringLiteral("tajne"))) << texts[2].toStdString();
}

TEST_F(DM1Test, EndOfTheProgramLogsOut)
{
    Login();
    // Destroying the module while it is connected has to log out by itself, with the same event as
    // an explicit logout.
    DM.reset();
    EXPECT_EQ(EventCount(*this, Db->Db(), 2, QStringLiteral("Odhlášení uživatele NOVAK")), 1);
}

TEST_F(DM1Test, LogoutWithoutALoginNameWritesNothing)
{
    Login();
    // With no name there is nobody to log out, so the event is left out instead of being written
    // without a user.
    DM->SetUserName(QString());
    DM->DBDisconnect(true);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from UDALOSTI where KOD = 2")).toInt(), 0);
}

// Goes without the DM1Test fixture, which always builds an embedded database, and so repeats its
// setup of settings and questions for a server database. It also covers the refresh of client
// files and the closing of windows through the two fakes.
TEST(DM1ServerTest, ServerVersionLogsInThroughTheServer)
{
    WENDLOR_REQUIRE_SERVER();
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.filePath(QStringLiteral("machine")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.filePath(QStringLiteral("user")));
    TWendlorRegistry registry;
    registry.SetDBIsEmbedded(false);
    auto database = testsupport::TempDatabase::CreateOnServer(testsupport::TempDatabase::Schema::Full);
    ASSERT_NE(database, nullptr);
    TDM1TestQuestions questions;
    SetMEQuestions(&questions);
    {
        // The inner block ends the module before the question stub is taken away and before the
        // database and the settings disappear.
        TDM1 dm(&registry);
        dm.SetTempDir(settings.filePath(QStringLiteral("Temp")));
        auto files = std::make_unique<TFakeFileUpdate>();
        // The module takes ownership of both fakes. The plain pointers are kept only to look into
        // them and are valid as long as the module lives.
        TFakeFileUpdate *store = files.get();
        dm.SetFileUpdate(std::move(files));
        auto window = std::make_unique<TFakeMainWindow>();
        TFakeMainWindow *mainWindow = window.get();
        dm.SetMainWindow(std::move(window));
        dm.Init();
        dm.SetDatabaseName(database->Params().Database);
        // Here the server itself refuses the password, so a database error comes out and not the
        // program's own text from the embedded login.
        EXPECT_THROW(dm.DBConnect(database->Params().User, QStringLiteral("nespravne-heslo"), {ccODS}), db::EFbError);
        EXPECT_FALSE(dm.IsConnected());
        EXPECT_EQ(store->Calls, 0) << "a refused attach comes before the refresh";
        dm.DBConnect(database->Params().User, database->Params().Password, {ccODS});
        EXPECT_TRUE(dm.IsConnected());
        // The first attempt failed and the second succeeded, and neither may leave the window
        // locked.
        EXPECT_EQ(mainWindow->Locks, 0);
        // Only the files replaced through the restart folder, written at once.
        EXPECT_EQ(store->Calls, 1);
        EXPECT_EQ(store->Flags, 0);
        EXPECT_EQ(store->Folder, dm.FileUpdate().AppDir());
        // Files with the bit 8 are let through and lose that bit: 8 becomes 0, and 8 | 16 = 24
        // becomes 16. Files without it, 2 and 0, are rejected with their flags unchanged.
        const std::vector<std::pair<bool, int>> filtered{{true, 0}, {true, 16}, {false, 2}, {false, 0}};
        EXPECT_EQ(store->Filtered, filtered);
        // The module joins the text and the percentage, so "Aktualizace souborů" with 40 ends in
        // ", 40 %".
        EXPECT_TRUE(mainWindow->Reports.contains(QStringLiteral("%1|40|Aktualizace souborů, 40 %").arg(int(pkMsgProgress))));
        EXPECT_GE(dm.GetConnectedUserCount(), 1);
        EXPECT_EQ(db::Statement::QueryValue(database->Db(), nullptr,
                                            QStringLiteral("select count(*) from UDALOSTI where KOD = 1"))
                      .toInt(),
                  1);
        dm.DBDisconnect(true);
        dm.DBConnect(database->Params().User, database->Params().Password, {ccODS});
        EXPECT_EQ(store->Calls, 1) << "only until the first successful login";
        mainWindow->CloseAll = false;
        EXPECT_THROW(dm.DBDisconnect(true), EAbort);
        EXPECT_TRUE(dm.IsConnected()) << "No to closing the windows keeps the connection";
        // Without this the last logout would be refused as well and throw out of the test.
        mainWindow->CloseAll = true;
        dm.DBDisconnect(true);
    }
    // The stub is a local variable, so the global pointer has to be cleared before it goes out of
    // scope.
    SetMEQuestions(nullptr);
}

// The temp folder gets a file at the top, one in a subfolder, a link to an outside file and a link
// to an outside folder. Init may delete what lies in the folder, but must not reach the targets of
// the links.
TEST_F(DM1Test, InitEmptiesTheTempFolderWithoutLeavingIt)
{
    const QDir temp(DM->GetTempDir());
    QTemporaryDir outside;
    auto touch = [](const QString &APath) {
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << APath.toStdString();
    };
    ASSERT_TRUE(temp.mkpath(QStringLiteral("sub")));
    touch(temp.filePath(QStringLiteral("a.tmp")));
    touch(temp.filePath(QStringLiteral("sub/b.tmp")));
    touch(outside.filePath(QStringLiteral("keep.txt")));
    touch(outside.filePath(QStringLiteral("inner.txt")));
    // QFile::link does not replace an existing name, so both names are freed first.
    QFile::remove(temp.filePath(QStringLiteral("link.tmp")));
    QFile::remove(temp.filePath(QStringLiteral("outdir")));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("keep.txt")), temp.filePath(QStringLiteral("link.tmp"))));
    ASSERT_TRUE(QFile::link(outside.path(), temp.filePath(QStringLiteral("outdir"))));

    DM->Init();

    EXPECT_FALSE(temp.exists(QStringLiteral("a.tmp")));
    EXPECT_FALSE(temp.exists(QStringLiteral("sub/b.tmp")));
    // The link itself goes; isSymLink is asked because exists would follow the link and judge its
    // target.
    EXPECT_FALSE(QFileInfo(temp.filePath(QStringLiteral("link.tmp"))).isSymLink());
    EXPECT_TRUE(temp.exists(QStringLiteral("sub"))) << "folders stay";
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
    // This file can be reached only through the linked folder, so it would be lost if the clearing
    // followed that link.
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("inner.txt"))));
    // The test does not say what becomes of the link to a folder, so it removes the link itself
    // before the settings folder is deleted.
    QFile::remove(temp.filePath(QStringLiteral("outdir")));

    EXPECT_FALSE(DM->ComputerName().isEmpty());
    // This is the name that a login writes to the JMENOPC column.
    EXPECT_LE(DM->ComputerName().size(), 15);
    // The folder for files replaced at a restart has to be there after Init, even though the temp
    // folder has just been emptied.
    EXPECT_TRUE(QDir(DM->FileUpdate().RestartFilesDir()).exists());
    EXPECT_EQ(QFileInfo(DM->FileUpdate().RestartFilesDir()).fileName(), QStringLiteral("restart_files"));
}
