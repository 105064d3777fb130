// The settings window: what "Uložit" stores, that "Neukládat" stores
// nothing, the local flag that is never edited, the connection test's own
// credentials and a fresh install taken as the local version.
#include "core/MEExceptions.h"
#include "core/UAppSettings.h"
#include "core/UAppSettingsCardPages.h"
#include "core/UAppSettingsListPages.h"
#include "core/UMIBDACDBGeneratorsFrame.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"
#include "tests/support/ErrorOf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::ErrorOf;

// The password of the program's own login. The connection test compares what was sent against it,
// to show that only the credentials just asked for leave the program.
const QString KLoggedInPassword = QStringLiteral("prihlaseny-heslo");

// Each test starts and ends with both hives empty, so what one test stores cannot become the
// starting settings of the next. The tests share nothing else through the settings, and rely on
// this when they treat a missing value as a fresh install.
class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs the application object before the first widget is built, and every test here
        // builds a window.
        EnsureWidgetApp();
        ClearHives();
    }
    void TearDown() override { ClearHives(); }

    static void ClearHives()
    {
        MEOpenHive(TMEHive::Machine)->clear();
        MEOpenHive(TMEHive::User)->clear();
    }

    // A server version whose settings the window starts from.
    static void SetUpServerVersion(TWendlorRegistry &ARegistry)
    {
        // The server, folder and day count differ from whatever the tests type in later, so a kept
        // value and an overwritten one can be told apart.
        ARegistry.SetDBIsEmbedded(false);
        ARegistry.SetDBProtocol(TWendlorRegistry::TCP);
        ARegistry.SetDBServerName(QStringLiteral("stary-server"));
        ARegistry.SetBackupDir(QStringLiteral("/zalohy/stare"));
        ARegistry.SetBackupFileExt(QStringLiteral(".zip"));
        ARegistry.SetCheckLastBackupDate(true);
        ARegistry.SetCheckLastBackupAfter(21);
        // The setters work on this object; storing makes the values visible to a second
        // TWendlorRegistry that reads the hives.
        ARegistry.StoreProperties();
    }

    // Reads the hive directly, past any registry object. A missing key and a stored empty text
    // both come back as an empty string, so a test that must tell them apart has to ask with
    // contains() instead.
    static QString StoredMachineValue(const QString &AName)
    {
        return MEOpenHive(TMEHive::Machine)
            ->value(QLatin1String(TWendlorRegistry::KeyRoot) + QStringLiteral("/database/") + AName)
            .toString();
    }

    // Collects the messages that would otherwise be put to the user. It lives as long as the
    // fixture, so a test that checks several cases has to empty Asked itself between them.
    TRecordingQuestions Questions;
};

// The window and its registry live in an inner scope and are gone before the values are read
// again, so the checks at the end can only see what reached the hives. The extension is set up as
// ".zip" and is not touched through the window, yet it must survive the save.
TEST_F(AppSettingsTest, SaveStoresTheEditedValuesAndKeepsTheArchiveExtension)
{
    {
        TWendlorRegistry registry;
        SetUpServerVersion(registry);
        TFormSetApp form(registry, nullptr);
        EXPECT_FALSE(form.cxcbLocal->isChecked());
        EXPECT_EQ(form.cxteServer->text(), QStringLiteral("stary-server"));
        EXPECT_EQ(form.cxcbProtocol->count(), 2);
        // Showing the page again adds no protocol twice.
        form.ShowPage(form.PageInstallInfo());
        form.ShowPage(form.PageDatabase());
        EXPECT_EQ(form.cxcbProtocol->count(), 2);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Nastavení aplikace - Databáze"));

        // The blanks around the name are deliberate: "  novy-server  " has to be stored as
        // "novy-server".
        form.cxteServer->setText(QStringLiteral("  novy-server  "));
        form.cxbeBackupDir->setText(QStringLiteral("/zalohy/nove"));
        form.cxcbCheckBackup->setChecked(false);
        EXPECT_FALSE(form.cxseCheckBackupDays->isEnabled());
        // setValue works on a disabled spin box too. The 30 must be stored although the reminder
        // is off, so a disabled control does not mean its value is skipped.
        form.cxseCheckBackupDays->setValue(30);
        // Clicking goes through the button's own connection, which a direct call of Save() would
        // leave untested.
        form.btnSave->click();
        EXPECT_EQ(form.ModalResult(), mrOk);
    }
    // What a new settings object reads back from the hives.
    TWendlorRegistry reread;
    EXPECT_FALSE(reread.DBIsEmbedded());
    EXPECT_EQ(reread.DBProtocol(), TWendlorRegistry::TCP);
    EXPECT_EQ(reread.DBServerName(), QStringLiteral("novy-server"));
    EXPECT_EQ(reread.BackupDir(), QStringLiteral("/zalohy/nove"));
    EXPECT_FALSE(reread.CheckLastBackupDate());
    EXPECT_EQ(reread.CheckLastBackupAfter(), 30);
    EXPECT_EQ(reread.BackupFileExt(), QStringLiteral(".zip"));
}

// With the reminder off the day count is shown disabled. Saving without any edit must still write
// back 45, not a default and not the 21 stored first.
TEST_F(AppSettingsTest, UntouchedSaveKeepsTheReminderAsSaved)
{
    {
        TWendlorRegistry registry;
        SetUpServerVersion(registry);
        registry.SetCheckLastBackupDate(false);
        registry.SetCheckLastBackupAfter(45);
        // SetUpServerVersion has already stored true and 21, so a second store is needed to put
        // false and 45 in the hives before the window opens.
        registry.StoreProperties();
        TFormSetApp form(registry, nullptr);
        EXPECT_FALSE(form.cxseCheckBackupDays->isEnabled());
        form.Save();
    }
    TWendlorRegistry reread;
    EXPECT_FALSE(reread.CheckLastBackupDate());
    EXPECT_EQ(reread.CheckLastBackupAfter(), 45);
    EXPECT_EQ(reread.BackupFileExt(), QStringLiteral(".zip"));
}

// Every kind of edit is made before cancelling, and the result is checked twice: in the registry
// object the window was given, which must not have been changed in memory, and in a new one that
// reads the hives.
TEST_F(AppSettingsTest, CancelStoresNothing)
{
    {
        TWendlorRegistry registry;
        SetUpServerVersion(registry);
        TFormSetApp form(registry, nullptr);
        // The entry is chosen by its shown text, so the test does not depend on the order of the
        // list. An unknown text would give -1 and clear the selection.
        form.cxcbProtocol->setCurrentIndex(form.cxcbProtocol->findText(QStringLiteral("Lokální")));
        form.cxteServer->setText(QStringLiteral("jiny"));
        form.cxbeBackupDir->setText(QStringLiteral("/jinam"));
        form.cxcbCheckBackup->setChecked(false);
        form.cxseCheckBackupDays->setValue(99);
        form.btnCancel->click();
        EXPECT_EQ(form.ModalResult(), mrCancel);
        EXPECT_EQ(registry.DBServerName(), QStringLiteral("stary-server"));
        EXPECT_EQ(registry.BackupDir(), QStringLiteral("/zalohy/stare"));
    }
    TWendlorRegistry reread;
    EXPECT_EQ(reread.DBProtocol(), TWendlorRegistry::TCP);
    EXPECT_EQ(reread.DBServerName(), QStringLiteral("stary-server"));
    EXPECT_EQ(reread.BackupDir(), QStringLiteral("/zalohy/stare"));
    EXPECT_TRUE(reread.CheckLastBackupDate());
    EXPECT_EQ(reread.CheckLastBackupAfter(), 21);
}

// A refused save must be all or nothing. Each case also edits the backup folder to a valid value,
// so finding the old folder after the error proves that the server name is checked before anything
// is written.
TEST_F(AppSettingsTest, RefusedChecksChangeNothing)
{
    struct TCase
    {
        const char *Protocol;
        // A null string leaves the edit as the window filled it, while "   " is really typed in.
        QString Server;
        QString Error; // empty: the save goes through
        // Only compared when Error is empty; a refused case is checked against the old server
        // instead.
        QString SavedServer;
    };
    const TCase cases[] = {
        {"TCP/IP", QStringLiteral("   "), QStringLiteral("Název databázového serveru je nutno zadat"), {}},
        {"TCP/IP", QStringLiteral(" db.firma.cz "), {}, QStringLiteral("db.firma.cz")},
        // "Lokální" fills the server itself and asks for none.
        {"Lokální", QString(), {}, QStringLiteral("localhost")},
    };
    for (const TCase &c : cases) {
        // The cases share the hives, so each one clears them and sets up the server version again,
        // otherwise the second would start from the result of the first.
        ClearHives();
        TWendlorRegistry registry;
        SetUpServerVersion(registry);
        TFormSetApp form(registry, nullptr);
        // "Lokální" is not plain ASCII, so the narrow text has to be decoded as UTF-8 for findText
        // to match.
        form.cxcbProtocol->setCurrentIndex(form.cxcbProtocol->findText(QString::fromUtf8(c.Protocol)));
        // isNull and not isEmpty, because only a null string stands for "do not type anything".
        if (!c.Server.isNull())
            form.cxteServer->setText(c.Server);
        form.cxbeBackupDir->setText(QStringLiteral("/zalohy/nove"));
        const QString error = ErrorOf([&] { form.Save(); });
        EXPECT_EQ(error, c.Error) << c.Protocol;
        if (c.Error.isEmpty()) {
            EXPECT_EQ(registry.DBServerName(), c.SavedServer) << c.Protocol;
            EXPECT_EQ(form.ModalResult(), mrOk);
        } else {
            EXPECT_EQ(registry.DBServerName(), QStringLiteral("stary-server"));
            EXPECT_EQ(registry.BackupDir(), QStringLiteral("/zalohy/stare"));
            // mrNone shows that the window was not closed by the failed save, so the user can
            // correct the name.
            EXPECT_EQ(form.ModalResult(), mrNone);
        }
    }
}

// The flag is set to local on the registry object and the window may only display it. Saving must
// leave it true, write no server name to the machine hive and keep the ".7z" extension.
TEST_F(AppSettingsTest, LocalFlagIsShownAndNeverWritten)
{
    TWendlorRegistry registry;
    registry.SetDBIsEmbedded(true);
    registry.SetBackupFileExt(QStringLiteral(".7z"));
    TFormSetApp form(registry, nullptr);
    EXPECT_TRUE(form.cxcbLocal->isChecked());
    EXPECT_FALSE(form.cxcbLocal->isEnabled());
    EXPECT_FALSE(form.cxcbProtocol->isEnabled());
    EXPECT_FALSE(form.cxteServer->isEnabled());
    EXPECT_TRUE(form.btnTest->isHidden());
    EXPECT_EQ(form.cxteDatabase->text(), TWendlorRegistry::LocalDBFilename());
    // Without the database the pages over it are not offered.
    EXPECT_EQ(form.PageGenerators(), -1);

    form.cxcbLocal->click(); // disabled: no effect
    form.Save();
    EXPECT_TRUE(registry.DBIsEmbedded());
    EXPECT_EQ(StoredMachineValue(QStringLiteral("DBServerName")), QString());
    EXPECT_EQ(registry.BackupFileExt(), QStringLiteral(".7z"));
    // The answer is optional: here it holds true, whereas saving a fresh install leaves it without
    // a value.
    EXPECT_EQ(TWendlorRegistry::MachineDBIsEmbedded(), std::optional<bool>(true));
}

// With both hives empty there is no flag to read, and the window has to treat that as the local
// version. Saving must not decide the matter by writing a flag or an empty server name.
TEST_F(AppSettingsTest, FreshInstallIsTheLocalVersion)
{
    TWendlorRegistry registry; // nothing stored yet
    TFormSetApp form(registry, nullptr);
    EXPECT_TRUE(form.IsLocalVersion());
    EXPECT_TRUE(form.cxcbLocal->isChecked());
    EXPECT_FALSE(form.cxteServer->isEnabled());
    EXPECT_TRUE(form.btnTest->isHidden());
    EXPECT_EQ(form.cxteDatabase->text(), TWendlorRegistry::LocalDBFilename());
    form.Save();
    EXPECT_EQ(form.ModalResult(), mrOk);
    // No server version with an empty server name is set up by saving.
    EXPECT_FALSE(QSettings(MEOpenHive(TMEHive::Machine)->fileName(), QSettings::IniFormat)
                     .contains(QLatin1String(TWendlorRegistry::KeyRoot) + QStringLiteral("/database/DBServerName")));
    // Still no value after the save, so the machine remains undecided until a flag is set
    // explicitly, as happens next.
    EXPECT_FALSE(TWendlorRegistry::MachineDBIsEmbedded().has_value());

    // A machine that was set up as a server version stays one, even with
    // the server still to be typed.
    registry.SetDBIsEmbedded(false);
    // The server name is still empty here. The version therefore follows the flag and not whether
    // a server is filled in.
    TFormSetApp server(registry, nullptr);
    EXPECT_FALSE(server.IsLocalVersion());
    EXPECT_TRUE(server.cxteServer->isEnabled());
}

// Three sources must not be mixed: the host comes from the edit, the user and password from the
// question, and the database file from the registry. The program's login is supplied only to show
// that it is not used.
TEST_F(AppSettingsTest, ConnectionTestSendsTheCredentialsAskedFor)
{
    TWendlorRegistry registry;
    SetUpServerVersion(registry);
    // The program's login, which must never go to the typed host.
    db::Attachment loggedIn;
    db::ConnectParams login;
    login.User = QStringLiteral("SPRAVCE");
    login.Password = KLoggedInPassword;
    // Only the parameters are set; the attachment is never opened, since the window needs no more
    // than the login it could wrongly reuse.
    loggedIn.SetParams(login);

    TFormSetApp form(registry, &loggedIn);
    form.cxteServer->setText(QStringLiteral(" test.firma.cz "));
    QList<db::ConnectParams> sent;
    // Takes the place of a real connection and records the parameters. Returning normally counts
    // as success, and an exception counts as failure, as the next test shows.
    form.SetOnOpenTestConnection([&](const db::ConnectParams &AParams) { sent.append(AParams); });

    struct TCase
    {
        // What the credentials question returns; false means the user backed out, and then nothing
        // may be sent.
        bool Answer;
        QString User, Password;
        int Sent;
    };
    const TCase cases[] = {
        {true, QStringLiteral("KONTROLA"), QStringLiteral("jine-heslo"), 1},
        {false, QStringLiteral("KONTROLA"), QStringLiteral("jine-heslo"), 0},
    };
    for (const TCase &c : cases) {
        // Both lists are outside the loop and keep growing, so without clearing them the second
        // case would still see the first one's entries.
        sent.clear();
        Questions.Asked.clear();
        int asked = 0;
        // The handler is set anew in each round because it captures c and asked, which belong to
        // that round and must not be used after it.
        form.SetOnAskCredentials([&](QString &AUser, QString &APassword) {
            ++asked;
            // The question has to start with an empty password, so the logged-in one is not
            // offered for another server.
            EXPECT_TRUE(APassword.isEmpty());
            AUser = c.User;
            APassword = c.Password;
            return c.Answer;
        });
        form.btnTest->click();
        EXPECT_EQ(asked, 1);
        // A fatal check, because sent[0] below would be out of range on an empty list.
        ASSERT_EQ(sent.size(), c.Sent);
        EXPECT_TRUE(form.btnTest->isEnabled());
        if (c.Sent) {
            EXPECT_EQ(sent[0].User, c.User);
            EXPECT_EQ(sent[0].Password, c.Password);
            EXPECT_NE(sent[0].Password, KLoggedInPassword);
            // The registry still holds "stary-server" since nothing was saved, so a match proves
            // that the typed host was used, with its blanks removed.
            EXPECT_EQ(sent[0].Database, TWendlorRegistry::EncodeDatabaseName(
                                            TWendlorRegistry::TCP, QStringLiteral("test.firma.cz"),
                                            registry.DBFilename()));
            ASSERT_EQ(Questions.Asked.size(), 1);
            EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Připojení k serveru test.firma.cz bylo úspěšné"));
        } else {
            EXPECT_TRUE(Questions.Asked.isEmpty());
        }
    }
}

// Covers the two ways a test can fail: a blank server name, refused before the user is asked for
// anything, and a connection that throws, whose message must reach the caller unchanged. The
// button must be usable again after both.
TEST_F(AppSettingsTest, ConnectionTestRefusalsAndFailures)
{
    TWendlorRegistry registry;
    SetUpServerVersion(registry);
    TFormSetApp form(registry, nullptr);
    int asked = 0;
    form.SetOnAskCredentials([&](QString &AUser, QString &APassword) {
        ++asked;
        AUser = QStringLiteral("KONTROLA");
        APassword = QStringLiteral("x");
        return true;
    });
    form.SetOnOpenTestConnection([](const db::ConnectParams &) {
        throw Exception(QStringLiteral("Server neodpovídá"));
    });

    form.cxteServer->setText(QStringLiteral("  "));
    // TestConnection is called directly because an exception must not travel through Qt's signal
    // handling, which a click would involve.
    EXPECT_EQ(ErrorOf([&] { form.TestConnection(); }), QStringLiteral("Název serveru je nutno zadat"));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(form.btnTest->isEnabled());

    form.cxteServer->setText(QStringLiteral("nedostupny"));
    EXPECT_EQ(ErrorOf([&] { form.TestConnection(); }), QStringLiteral("Server neodpovídá"));
    EXPECT_TRUE(form.btnTest->isEnabled());
    EXPECT_TRUE(Questions.Asked.isEmpty());
}

// The window over a connected database: the pages over it are offered and
// work on the program's database; the window goes away cleanly with its
// lists open.
class AppSettingsDatabaseTest : public DM1Test
{
protected:
    // gtest calls only this override, so the base set-up has to be called by hand, and the widget
    // application has to exist before it.
    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
        Login();
    }
};

TEST_F(AppSettingsDatabaseTest, PagesOverTheDatabaseAreOfferedAndFilled)
{
    Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, ZASTUPCE) values (1, 1, 5, 'Škola')"));
    // Held by pointer so that the test can destroy the window at a chosen moment, while the
    // database is still connected.
    auto form = std::make_unique<TFormSetApp>(*Registry, &DM->Database(), DM.get());
    ASSERT_NE(form->PageGenerators(), -1);
    ASSERT_NE(form->FrameSchools, nullptr);
    ASSERT_NE(form->FrameQualifications, nullptr);

    form->ShowPage(form->PageGenerators());
    EXPECT_EQ(form->FrameGenerators->GeneratorList()->topLevelItemCount(), ProgramGenerators().size());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Nastavení aplikace - Generátory"));

    // Pages are found by their shown text, as their index depends on which pages are offered. The
    // same walk collects the titles to check their order.
    QStringList items;
    for (int i = 0; i < form->PageCount(); ++i) {
        items << form->PageItem(i)->text(0);
        if (form->PageItem(i)->text(0) == QStringLiteral("Školy"))
            form->ShowPage(i);
    }
    EXPECT_EQ(items, (QStringList{"Databáze", "Generátory", "Školy", "Pověření technici", "Kvalifikace",
                                  "Přezk. bezpečnost", "Zaškolení pracovníci", "Informace", "Windows Firewall"}));
    // A list is loaded when its page is first shown: the schools page was opened and has the one
    // inserted row, the technicians page was not and stays unloaded.
    EXPECT_TRUE(form->FrameSchools->Loaded());
    EXPECT_EQ(form->FrameSchools->DataSet().RecordCount(), 1);
    EXPECT_FALSE(form->FrameTechnics->Loaded());
    // Destroys the window with the schools list still open, before the fixture takes the database
    // down.
    form.reset();
}

// A card page that was never shown has not read its values, so saving it would write whatever its
// controls happen to hold. Only the first page is shown here, and the other's setting must stay as
// the registry has it.
TEST_F(AppSettingsDatabaseTest, CardSettingsAreSavedOnlyFromAShownPage)
{
    Registry->SetPrintCardsPeriodyLeft(7);
    Registry->SetPrintCardsDelniciLeft(9);
    TFormSetApp form(*Registry, nullptr);
    ASSERT_NE(form.FrameCardsPeriody, nullptr);
    for (int i = 0; i < form.PageCount(); ++i)
        if (form.PageItem(i)->text(0) == QStringLiteral("Přezk. bezpečnost"))
            form.ShowPage(i);
    EXPECT_TRUE(form.FrameCardsPeriody->Loaded());
    // Registry values changed behind the window's back stay for the page
    // that was never shown.
    Registry->SetPrintCardsDelniciLeft(11);
    form.FrameCardsPeriody->cbA4->setChecked(true);
    form.FrameCardsPeriody->AlignCenter();
    form.Save();
    // The 7 set at the start is replaced by the position AlignCenter works out with A4 checked,
    // while the 11 below survives the same save.
    EXPECT_EQ(Registry->PrintCardsPeriodyLeft(), 52);
    EXPECT_TRUE(Registry->PrintCardsPeriodyA4());
    EXPECT_EQ(Registry->PrintCardsDelniciLeft(), 11);
}

} // namespace
