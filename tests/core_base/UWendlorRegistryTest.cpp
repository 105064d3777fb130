/*
 * Checks how the program's settings are loaded, kept and saved in two hives, one for the machine
 * and one for the user. The fixture points QSettings at INI files in a temporary folder, so every
 * test starts from empty settings. Tests change values through TWendlorRegistry and look at the
 * stored form with Raw, or plant a stored form with SetRaw and load it with a new object. Some
 * setters write at once, while other values wait in the object for StoreProperties. Two helpers
 * make the machine hive unwritable in different ways to show that its failure does not hold back
 * the user's settings.
 */
#include "core/base/UMECipher.h"
#include "core/base/UWendlorRegistry.h"
#include "core_base/TestPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Both hives in a temp folder; ABlockMachine makes the machine hive
// unwritable (its folder would have to lie below a plain file).
class WendlorRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetMachinePath(Dir.filePath("machine"));
        // The paths are static state of QSettings and apply to objects made afterwards, so they
        // must be set before a test opens a hive or builds a registry.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("user"));
    }

    void SetMachinePath(const QString &APath)
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, APath);
    }

    void BlockMachine()
    {
        // Opening creates the plain file. No folder can be made below it, so the machine hive has
        // nowhere to go, whatever rights the test runs with.
        QFile f(Dir.filePath("file"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        SetMachinePath(Dir.filePath("file/machine"));
    }

    // The machine settings file stays where it is but can no longer be
    // opened for writing, not even by root: a folder takes its place.
    void LockMachineFile()
    {
        // The file must already exist, or the removal fails the test; callers therefore write a
        // machine value first. The name is asked for before the file is gone.
        const QString file = MEOpenHive(TMEHive::Machine)->fileName();
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkdir(file));
    }

    // Reads the stored value through a hive of its own, past TWendlorRegistry, to show what was
    // really written and in what form.
    static QVariant Raw(TMEHive AHive, const QString &AKey)
    {
        return MEOpenHive(AHive)->value(QStringLiteral("Software/Vestrin/Wendlor/") + AKey);
    }

    // Plants a value as if an earlier run or the installer had left it. The sync writes it out at
    // once, so a registry built next will load it.
    static void SetRaw(TMEHive AHive, const QString &AKey, const QVariant &AValue)
    {
        auto h = MEOpenHive(AHive);
        h->setValue(QStringLiteral("Software/Vestrin/Wendlor/") + AKey, AValue);
        h->sync();
    }

    QTemporaryDir Dir;
};

// Nothing is stored yet, so these are the built-in defaults that other tests fall back to.
TEST_F(WendlorRegistryTest, FreshMachineDefaults)
{
    TWendlorRegistry r;
    EXPECT_FALSE(r.DBIsEmbedded());
    EXPECT_EQ(r.DBProtocol(), TWendlorRegistry::TCP);
    EXPECT_EQ(r.DBServerName(), QString());
    EXPECT_FALSE(r.RememberLogin());
    EXPECT_EQ(r.LookAndFeelKind(), TWendlorRegistry::lfUltraFlat);
    EXPECT_TRUE(r.LookAndFeelNativeStyle());
    EXPECT_TRUE(r.ShowNIRAVELLogo());
    EXPECT_EQ(r.PrintCardsPeriodyLeft(), 52);
    EXPECT_EQ(r.PrintCardsPeriodyTop(), 0);
    EXPECT_EQ(r.PrintCardsDelniciLeft(), 31);
    EXPECT_EQ(r.PrintCardsDelniciTop(), 0);
    EXPECT_TRUE(r.CheckLastBackupDate());
    EXPECT_EQ(r.CheckLastBackupAfter(), 14);
    EXPECT_EQ(r.BackupFileExt(), QStringLiteral(".7z"));
    EXPECT_EQ(r.CipherKey(), QStringLiteral("!#*QwN^%&zRk"));
    EXPECT_EQ(r.ArchivePassword(), QStringLiteral("%k47w&bQz"));
    // The TCP form is server, colon, database; with an empty server name only the colon and the
    // database are left.
    EXPECT_EQ(r.DatabaseName(), QStringLiteral(":WENDLOR"));
}

TEST_F(WendlorRegistryTest, StoredValuesRoundTripWithTheirTypes)
{
    {
        // The object is gone before the checks start, so whatever is read below comes from the
        // stored settings.
        TWendlorRegistry r;
        r.SetDBProtocol(TWendlorRegistry::NamedPipe);
        r.SetDBServerName("srv1");
        r.SetLastUser("NOVAK");
        r.SetBackupDir("/zalohy");
        r.SetPrintCardsDelniciRotated(true);
        r.SetPrintCardsPeriodyLeft(60);
        r.SetPrintCardsDelniciTop(-3);
        r.SetInternetProxy("proxy:8080");
        r.SetInternetProxyUserName("uživatel");
        r.SetInternetProxyPassword("tajné");
        r.SetLookAndFeelKind(TWendlorRegistry::lfOffice11);
        r.SetShowNIRAVELLogo(false);
        r.SetBackupFileExt(".fxc");
        r.SetCheckLastBackupDate(false);
        r.SetCheckLastBackupAfter(30);
        r.StoreProperties();
    }
    EXPECT_EQ(Raw(TMEHive::Machine, "database/DBProtocol"), QVariant("NamedPipe"));
    // Booleans are stored as the words TRUE and FALSE. The A4 option was not set above, so a save
    // also writes values that still have their default.
    EXPECT_EQ(Raw(TMEHive::Machine, "database/PrintCardsDelniciRotated"), QVariant("TRUE"));
    EXPECT_EQ(Raw(TMEHive::Machine, "database/PrintCardsPeriodyA4"), QVariant("FALSE"));
    EXPECT_EQ(Raw(TMEHive::User, "cards/PrintPeriodyLeft").toInt(), 60);
    // The look is stored as a single raw byte, 3 for lfOffice11, not as a number in text form.
    EXPECT_EQ(Raw(TMEHive::User, "visual/lookandfeelkind"), QVariant(QByteArray(1, 3)));
    EXPECT_EQ(Raw(TMEHive::User, "internet/proxy"), QVariant("proxy:8080"));
    // The proxy credentials are not stored in clear.
    const QString storedUser = Raw(TMEHive::User, "internet/user").toString();
    EXPECT_FALSE(storedUser.isEmpty());
    EXPECT_NE(storedUser, QStringLiteral("uživatel"));
    // Deciphering with the default key gives the name back, which ties the stored form to
    // TMEStringCipher.
    EXPECT_EQ(TMEStringCipher(QStringLiteral("!#*QwN^%&zRk")).DecryptString(storedUser), QStringLiteral("uživatel"));

    // A second object loads what the first one stored; from here on the checks go through the
    // public getters.
    TWendlorRegistry r;
    EXPECT_EQ(r.DBProtocol(), TWendlorRegistry::NamedPipe);
    EXPECT_EQ(r.DatabaseName(), QStringLiteral("\\\\srv1\\WENDLOR"));
    EXPECT_EQ(r.LastUser(), QStringLiteral("NOVAK"));
    EXPECT_EQ(r.BackupDir(), QStringLiteral("/zalohy"));
    EXPECT_TRUE(r.PrintCardsDelniciRotated());
    EXPECT_EQ(r.PrintCardsPeriodyLeft(), 60);
    EXPECT_EQ(r.PrintCardsDelniciTop(), -3);
    EXPECT_EQ(r.InternetProxyUserName(), QStringLiteral("uživatel"));
    EXPECT_EQ(r.InternetProxyPassword(), QStringLiteral("tajné"));
    EXPECT_EQ(r.LookAndFeelKind(), TWendlorRegistry::lfOffice11);
    EXPECT_FALSE(r.ShowNIRAVELLogo());
    // What the settings window saved holds at the next load.
    EXPECT_EQ(r.BackupFileExt(), QStringLiteral(".fxc"));
    EXPECT_FALSE(r.CheckLastBackupDate());
    EXPECT_EQ(r.CheckLastBackupAfter(), 30);
}

TEST_F(WendlorRegistryTest, ReminderSwitchedOffWithoutDaysComesBackOn)
{
    // The pair FALSE and 0 days counts as not configured and turns into on and 14 days. FALSE with
    // 30 days, as in the test above, is a real choice and stays off.
    SetRaw(TMEHive::Machine, "database/CheckLastBackupDate", "FALSE");
    SetRaw(TMEHive::Machine, "database/CheckLastBackupAfter", 0);
    TWendlorRegistry r;
    EXPECT_TRUE(r.CheckLastBackupDate());
    EXPECT_EQ(r.CheckLastBackupAfter(), 14);
}

TEST_F(WendlorRegistryTest, BooleanTextsAndBadValues)
{
    // Short and long words work in either case. The last text is not a known word, so the result
    // is the default, which is true for this setting.
    struct
    {
        const char *Text;
        bool Expected;
    } cases[] = {{"TRUE", true}, {"yes", true}, {"Y", true}, {"FALSE", false}, {"NO", false}, {"n", false},
                 {"maybe", true}};
    for (const auto &c : cases) {
        SetRaw(TMEHive::User, "visual/showniravellogo", c.Text);
        EXPECT_EQ(TWendlorRegistry().ShowNIRAVELLogo(), c.Expected) << c.Text;
    }
    // An unknown protocol name, a text where a number belongs and a look outside the known range
    // must load as the defaults without an error.
    SetRaw(TMEHive::Machine, "database/DBProtocol", "Carrier pigeon");
    SetRaw(TMEHive::User, "cards/PrintPeriodyLeft", "abc");
    SetRaw(TMEHive::User, "visual/lookandfeelkind", QByteArray(1, 9));
    TWendlorRegistry r;
    EXPECT_EQ(r.DBProtocol(), TWendlorRegistry::TCP);
    EXPECT_EQ(r.PrintCardsPeriodyLeft(), 52);
    EXPECT_EQ(r.LookAndFeelKind(), TWendlorRegistry::lfUltraFlat);
}

TEST_F(WendlorRegistryTest, RememberedLoginIsEncipheredAndClearedWhenSwitchedOff)
{
    {
        // StoreProperties is not called here: the remembered login reaches the user hive without
        // it.
        TWendlorRegistry r;
        r.SetRememberLogin(true);
        r.SetRememberUserName("SYSDBA");
        r.SetRememberPassword("heslo");
    }
    EXPECT_EQ(Raw(TMEHive::User, "login/RememberLogin"), QVariant("TRUE"));
    EXPECT_NE(Raw(TMEHive::User, "login/password").toString(), QStringLiteral("heslo"));
    TWendlorRegistry r;
    EXPECT_TRUE(r.RememberLogin());
    EXPECT_EQ(r.RememberUserName(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(r.RememberPassword(), QStringLiteral("heslo"));
    // Switching off must clear the name and password both in this object and in the stored
    // settings. The second object is built while the first still exists, so the clearing cannot
    // have been left to its destruction.
    r.SetRememberLogin(false);
    EXPECT_EQ(r.RememberPassword(), QString());
    TWendlorRegistry again;
    EXPECT_FALSE(again.RememberLogin());
    EXPECT_EQ(again.RememberUserName(), QString());
    EXPECT_EQ(again.RememberPassword(), QString());
}

TEST_F(WendlorRegistryTest, CipherKeyComesFromTheMachineSetting)
{
    // The key lies directly under the program's root and not in the database group.
    SetRaw(TMEHive::Machine, "CipherKey", "jiný klíč");
    {
        TWendlorRegistry r;
        r.SetRememberLogin(true);
        r.SetRememberPassword("heslo");
    }
    const QString stored = Raw(TMEHive::User, "login/password").toString();
    EXPECT_EQ(TMEStringCipher(QStringLiteral("jiný klíč")).DecryptString(stored), QStringLiteral("heslo"));
    // Makes sure that the machine's key replaces the default one; with the wrong key the result is
    // some other text.
    EXPECT_NE(TMEStringCipher(QStringLiteral("!#*QwN^%&zRk")).DecryptString(stored), QStringLiteral("heslo"));
    // A new object must read the key before it can decipher the password, so this also covers the
    // order of loading.
    EXPECT_EQ(TWendlorRegistry().RememberPassword(), QStringLiteral("heslo"));
}

// The backup archives' password is the machine's setting; an empty one
// falls back to the default rather than leaving the archives unprotected.
TEST_F(WendlorRegistryTest, ArchivePasswordComesFromTheMachineSetting)
{
    SetRaw(TMEHive::Machine, "ArchivePassword", "jiné heslo");
    EXPECT_EQ(TWendlorRegistry().ArchivePassword(), QStringLiteral("jiné heslo"));
    // An entry that is present but empty must count the same as a missing one.
    SetRaw(TMEHive::Machine, "ArchivePassword", "");
    EXPECT_EQ(TWendlorRegistry().ArchivePassword(), QStringLiteral("%k47w&bQz"));
}

TEST_F(WendlorRegistryTest, EmbeddedIgnoresTheServerName)
{
    TWendlorRegistry r;
    // The protocol is still the default TCP, which gives the form with the colon.
    r.SetDBServerName("srv1");
    EXPECT_EQ(r.DatabaseName(), QStringLiteral("srv1:WENDLOR"));
    // From here the server name reads as empty and the database name is the path of the local
    // file, although a server name was set before.
    r.SetDBIsEmbedded(true);
    EXPECT_EQ(r.DBServerName(), QString());
    EXPECT_TRUE(r.DBFilename().endsWith(QStringLiteral("/data/wendlor.fdb")));
    EXPECT_EQ(r.DatabaseName(), r.DBFilename());
    // The switch is stored by its setter: a new object sees it while the first one still exists
    // and has not called StoreProperties.
    EXPECT_TRUE(TWendlorRegistry().DBIsEmbedded());
}

TEST_F(WendlorRegistryTest, ConnectionStrings)
{
    using R = TWendlorRegistry;
    // TCP joins server and database with a colon, SPX with an at sign, and a named pipe uses the
    // \\server\name form. Local drops the server name even when one is given.
    EXPECT_EQ(R::EncodeDatabaseName(R::TCP, "srv1", "WENDLOR"), QStringLiteral("srv1:WENDLOR"));
    EXPECT_EQ(R::EncodeDatabaseName(R::SPX, "srv1", "WENDLOR"), QStringLiteral("srv1@WENDLOR"));
    EXPECT_EQ(R::EncodeDatabaseName(R::NamedPipe, "srv1", "WENDLOR"), QStringLiteral("\\\\srv1\\WENDLOR"));
    EXPECT_EQ(R::EncodeDatabaseName(R::Local, "srv1", "WENDLOR"), QStringLiteral("WENDLOR"));
}

TEST_F(WendlorRegistryTest, UnwritableMachineHiveRaisesAndKeepsTheValue)
{
    // The hive is blocked before the object is built, so loading must also cope with a machine
    // hive that cannot exist.
    BlockMachine();
    TWendlorRegistry r;
    try {
        // This setter writes at once, so the failure comes from here and not from a later save.
        r.SetDBServerName("srv2");
        ADD_FAILURE();
    } catch (const EWendlorRegistryError &e) {
        // The message has to name the group that could not be saved and say that only an
        // administrator may do it.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Software/Vestrin/Wendlor/database"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("jen správce"))) << e.what();
    }
    // The new name must not stay in memory after the failed write, or the object would differ from
    // what is stored.
    EXPECT_EQ(r.DBServerName(), QString());
    // This value waits in the object; the save below raises because of the machine hive but still
    // has to write the user's part.
    r.SetPrintCardsDelniciLeft(40);
    EXPECT_THROW(r.StoreProperties(), EWendlorRegistryError);
    // The user hive was still written.
    EXPECT_EQ(Raw(TMEHive::User, "cards/PrintDelniciLeft").toInt(), 40);
}

// The machine settings the installer wrote can no longer be written: a
// save to them fails, but the user's settings saved with it and after it
// are written and not reported as failed.
TEST_F(WendlorRegistryTest, FailedMachineSaveDoesNotFailTheUsersSaves)
{
    // Also creates the machine file, which LockMachineFile needs in order to replace it.
    SetRaw(TMEHive::Machine, "AppDir", "/opt/wendlor");
    TWendlorRegistry r;
    // The registry has already loaded its values, so the hive breaks between loading and saving.
    LockMachineFile();
    r.SetPrintCardsDelniciLeft(40);
    r.SetInternetProxy("proxy:3128");
    try {
        r.StoreProperties();
        ADD_FAILURE() << "the machine settings cannot be written";
    } catch (const EWendlorRegistryError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Software/Vestrin/Wendlor/database"))) << e.what();
        // The phrase for "cannot be saved" may appear once only: a second one would mean that the
        // user's groups were reported as failed too.
        EXPECT_EQ(e.Message().count(QStringLiteral("nelze uložit")), 1) << e.what();
    }
    EXPECT_EQ(Raw(TMEHive::User, "cards/PrintDelniciLeft").toInt(), 40);
    EXPECT_EQ(Raw(TMEHive::User, "internet/proxy"), QVariant("proxy:3128"));

    // The earlier failure must not stick to the object. These two calls write at once to the user
    // hive, which works, so they may not raise.
    EXPECT_NO_THROW(r.SetRememberLogin(true));
    EXPECT_NO_THROW(r.WriteReportInteger("Protokol", "Kopie", 3));
    EXPECT_EQ(Raw(TMEHive::User, "login/RememberLogin"), QVariant("TRUE"));
    EXPECT_EQ(Raw(TMEHive::User, "reports/Protokol/Kopie").toInt(), 3);
    // The machine settings still report their own failure.
    EXPECT_THROW(r.SetDBServerName("srv2"), EWendlorRegistryError);
}

// A user who may not write the machine settings keeps the last user in his
// own settings, from which the next start offers it.
TEST_F(WendlorRegistryTest, LastUserOfAUserWithoutMachineRightsStaysHis)
{
    // Here the registry is built after the lock, so it starts with a machine file that cannot be
    // read either.
    SetRaw(TMEHive::Machine, "AppDir", "/opt/wendlor");
    LockMachineFile();
    TWendlorRegistry r;
    r.SetLastUser(QStringLiteral("NOVAK"));
    try {
        r.StoreProperties();
    } catch (const EWendlorRegistryError &) {
        // The machine's other values cannot be written here; that is its own report.
    }
    // The name is kept under the same database key, but in the user hive, and a new object finds
    // it there.
    EXPECT_EQ(Raw(TMEHive::User, "database/LastUser"), QVariant("NOVAK"));
    EXPECT_EQ(TWendlorRegistry().LastUser(), QStringLiteral("NOVAK"));
}

// A save in which nothing changed leaves both settings files as they are
// (a rewrite would drop the comment added here); a changed value is still
// written, into its own file only.
TEST_F(WendlorRegistryTest, SavingUnchangedSettingsRewritesNoFile)
{
    TWendlorRegistry r;
    // The first save writes the defaults, so both files exist in full and later saves have nothing
    // to add.
    r.StoreProperties();
    const QString machine = MEOpenHive(TMEHive::Machine)->fileName();
    const QString user = MEOpenHive(TMEHive::User)->fileName();
    // Appends a line that starts with a semicolon, a comment in an INI file, so loading the
    // settings ignores it.
    const auto mark = [](const QString &AFile) {
        QFile f(AFile);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(";kept\n");
    };
    const auto marked = [](const QString &AFile) {
        QFile f(AFile);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(";kept");
    };
    mark(machine);
    mark(user);

    // Two cases must leave the files alone: an object that has saved before, and a new one that
    // has just loaded the same values.
    r.StoreProperties();
    TWendlorRegistry again;
    again.StoreProperties();
    EXPECT_TRUE(marked(machine));
    EXPECT_TRUE(marked(user));

    // Both changes belong to the user hive, so the machine file has to keep its mark while the
    // user file loses it.
    again.SetInternetProxy("proxy:3128");
    again.SetLookAndFeelKind(TWendlorRegistry::lfOffice11);
    again.StoreProperties();
    EXPECT_TRUE(marked(machine));
    EXPECT_FALSE(marked(user));
    EXPECT_EQ(Raw(TMEHive::User, "internet/proxy"), QVariant("proxy:3128"));
    EXPECT_EQ(TWendlorRegistry().LookAndFeelKind(), TWendlorRegistry::lfOffice11);

    // Now the other way round, with a machine value. The user file has already lost its mark, so
    // only the machine file can still show a rewrite.
    again.SetBackupDir("/zalohy");
    again.StoreProperties();
    EXPECT_FALSE(marked(machine));
    EXPECT_EQ(Raw(TMEHive::Machine, "database/BackupDir"), QVariant("/zalohy"));
}

TEST_F(WendlorRegistryTest, ReportOptions)
{
    TWendlorRegistry r;
    // Nothing is stored for this report yet, so each read answers with the default passed by the
    // caller.
    EXPECT_TRUE(r.ReadReportBoolean("Protokol", "Barevne", true));
    EXPECT_EQ(r.ReadReportInteger("Protokol", "Kopie", 2), 2);
    EXPECT_EQ(r.ReadReportstring("Protokol", "Tiskarna", "x"), QStringLiteral("x"));
    r.WriteReportBoolean("Protokol", "Barevne", false);
    r.WriteReportInteger("Protokol", "Kopie", 3);
    r.WriteReportString("Protokol", "Tiskarna", "HP");
    EXPECT_EQ(Raw(TMEHive::User, "reports/Protokol/Barevne"), QVariant("FALSE"));
    // The first object still exists and was not saved, so the report options must have been
    // written by the calls themselves. The defaults passed below differ from the stored values to
    // show where the answers come from.
    TWendlorRegistry again;
    EXPECT_FALSE(again.ReadReportBoolean("Protokol", "Barevne", true));
    EXPECT_EQ(again.ReadReportInteger("Protokol", "Kopie", 2), 3);
    EXPECT_EQ(again.ReadReportstring("Protokol", "Tiskarna", "x"), QStringLiteral("HP"));
    // Options are kept per report: the same name under another report is still unset and gives the
    // default 7.
    EXPECT_EQ(again.ReadReportInteger("Jiny", "Kopie", 7), 7);
}

TEST_F(WendlorRegistryTest, FoldersAndInstallationInfo)
{
    // The three folders below are derived from this installation folder.
    SetRaw(TMEHive::Machine, "AppDir", "/opt/wendlor");
    TWendlorRegistry r;
    EXPECT_EQ(r.ReportDir(), QStringLiteral("/opt/wendlor/reports"));
    EXPECT_EQ(r.ReplaceDir(), QStringLiteral("/opt/wendlor/replace"));
    EXPECT_EQ(r.TempDir(), QStringLiteral("/opt/wendlor/Temp"));

    // The old entry must be gone after the successful call further down, so the list is replaced
    // and not added to.
    QStringList lines{"old"};
    EXPECT_FALSE(TWendlorRegistry::GetTARUInnoSetupValues(lines));
    EXPECT_TRUE(TWendlorRegistry::GetTARUInnoSetupKey().endsWith(TWendlorRegistry::GetTARUAppID() + "_is1"));
    {
        auto h = MEOpenHive(TMEHive::Machine);
        // The key is written with backslashes as in the Windows registry, while QSettings
        // separates groups with slashes.
        h->beginGroup(TWendlorRegistry::GetTARUInnoSetupKey().replace('\\', '/'));
        h->setValue("DisplayVersion", "4.4.0.0");
        h->setValue("InstallLocation", "/opt/wendlor");
    }
    ASSERT_TRUE(TWendlorRegistry::GetTARUInnoSetupValues(lines));
    // Each stored value becomes one name=value line.
    EXPECT_EQ(lines, (QStringList{"DisplayVersion=4.4.0.0", "InstallLocation=/opt/wendlor"}));
}

TEST_F(WendlorRegistryTest, GlobalInstanceStoresWhenFreed)
{
    // The shared object is changed but not saved by hand; freeing it is what writes the value.
    WendlorRegistry().SetExportDir("/export");
    FreeWendlorRegistry();
    EXPECT_EQ(Raw(TMEHive::Machine, "database/ExportDir"), QVariant("/export"));
    // After the free this call builds a new shared object, which has to load the value from the
    // stored settings.
    EXPECT_EQ(WendlorRegistry().ExportDir(), QStringLiteral("/export"));
    // Freed again so that the shared object does not outlive this test's temporary folder and
    // carry its values into another test.
    FreeWendlorRegistry();
}

} // namespace
