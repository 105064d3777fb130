// The command-line installer run as a user runs it.
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBHash.h"
#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "dbadmin/XMLDBSignature.h"
#include "dbadmin/XMLDBVersions.h"
#include "platform/db/Service.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"
#include "tests/tools/InstallerSandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <ibase.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDatabase;
using namespace installertest;

const QString DBOwner = QStringLiteral("ROVARODUD");

// AUser passes the local version's login check with APassword and with no
// other.
void ExpectLogin(db::Attachment &AAttachment, const QString &AUser, const QString &APassword,
                 const QStringList &AOtherPasswords = {QStringLiteral("jiné")})
{
    TMDBDCPsha512HashStr hash;
    TMDBServerUser names;
    EXPECT_NO_THROW(IBDACCheckUserPassword(AAttachment, AUser, APassword, mehtBytes, &names, hash)) << AUser.toStdString();
    EXPECT_EQ(names.UserName, AUser.toUpper());
    for (const QString &other : AOtherPasswords)
        EXPECT_THROW(IBDACCheckUserPassword(AAttachment, AUser, other, mehtBytes, nullptr, hash), EMFBDBLoginError)
            << AUser.toStdString() << " / " << other.toStdString();
}

// A database from the scripts, owned by ROVARODUD, which signs in with
// AOwnerPassword, and with its first user AUser signing in with APassword;
// neither with the other's password.
void ExpectDatabase(const QString &AFile, const QString &AUser, const QString &APassword, const QString &AOwnerPassword)
{
    db::ConnectParams params;
    params.Database = AFile;
    db::Attachment attachment(params);
    EXPECT_EQ(db::Statement::QueryValue(attachment, nullptr, QStringLiteral("select MAJORVERSION from POPISDB")).toInt(), 4);
    EXPECT_EQ(db::Statement::QueryValue(attachment, nullptr, QStringLiteral("select count(*) from USERS")).toInt(), 2);
    ExpectLogin(attachment, AUser, APassword, {AOwnerPassword, QStringLiteral("jiné")});
    ExpectLogin(attachment, DBOwner, AOwnerPassword, {APassword, QStringLiteral("jiné")});
    attachment.Detach();

    // The owner signed in is the database's administrator.
    params.User = DBOwner;
    db::Attachment owner(params);
    TFIBDatabaseHelper helper(owner, TMDBBuild::IBDAC);
    EXPECT_EQ(helper.GetDatabaseOwner(), DBOwner);
    EXPECT_TRUE(helper.IsAdmin());
}

TEST(Installer, CreatesTheDatabaseWithItsFirstUserAndOwner)
{
    const TInstallerSandbox sandbox;
    const QString file = sandbox.Path(QStringLiteral("elsewhere/wendlor.fdb"));
    const Result result = sandbox.Run({QStringLiteral("--database"), file, QStringLiteral("--user"), QStringLiteral("spravce"),
                                       QStringLiteral("--password-stdin")},
                                      "Tajné heslo\nHeslo vlastníka\n");
    ASSERT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    ExpectDatabase(file, QStringLiteral("SPRAVCE"), QStringLiteral("Tajné heslo"), QStringLiteral("Heslo vlastníka"));
    // The installation's setup hash is the SHA-1 of the installer that made it.
    {
        db::ConnectParams params;
        params.Database = file;
        db::Attachment attachment(params);
        EXPECT_EQ(db::Statement::QueryValue(attachment, nullptr, QStringLiteral("select CLIENTSETUPHASH from POPISDB")).toString(),
                  QString::fromLatin1(QCryptographicHash::hash(FileBytes(sandbox.Program()), QCryptographicHash::Sha1).toHex()));
        attachment.Detach();
    }
    // Readable and writable by its owner only.
    EXPECT_EQ(StatOf(file).st_mode & 0777, 0600u);
    // A database for elsewhere sets nothing up here.
    EXPECT_EQ(sandbox.Settings(), QByteArray(1, '\0'));
}

TEST(Installer, NeverOverwritesAnExistingDatabase)
{
    const TInstallerSandbox sandbox;
    const QString file = sandbox.Path(QStringLiteral("wendlor.fdb"));
    const QStringList create{QStringLiteral("--database"), file, QStringLiteral("--user"), QStringLiteral("A"),
                             QStringLiteral("--password-stdin")};
    ASSERT_EQ(sandbox.Run(create, "b\nc\n").ExitCode, 0);
    const qint64 size = QFileInfo(file).size();

    const Result again = sandbox.Run(create, "b\nc\n");
    EXPECT_EQ(again.ExitCode, 1);
    EXPECT_TRUE(again.Output.contains(QStringLiteral("již existuje"))) << again.Output.toStdString();

    const Result ifMissing = sandbox.Run({QStringLiteral("--if-missing"), QStringLiteral("--database"), file});
    EXPECT_EQ(ifMissing.ExitCode, 0);
    EXPECT_EQ(QFileInfo(file).size(), size);
}

// The first start of the local version: the database in the program's data
// folder, the local version and its first user in the settings the runner
// may write.
struct FirstStart
{
    const char *Name;
    bool MachineWritable;
    TMEHive Holder;
};

void PrintTo(const FirstStart &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class InstallerFirstStart : public ::testing::TestWithParam<FirstStart>
{
};

TEST_P(InstallerFirstStart, SetsTheLocalVersionUpForTheFirstUser)
{
    const TInstallerSandbox sandbox(GetParam().MachineWritable);
    const Result result =
        sandbox.Run({QStringLiteral("--user"), QStringLiteral("novak"), QStringLiteral("--password-stdin")},
                    "Tajné heslo\nHeslo vlastníka\n");
    ASSERT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    ExpectDatabase(sandbox.LocalDatabase(), QStringLiteral("NOVAK"), QStringLiteral("Tajné heslo"), QStringLiteral("Heslo vlastníka"));

    sandbox.UseHives();
    for (TMEHive hive : {TMEHive::Machine, TMEHive::User}) {
        const QVariant lastUser = MEOpenHive(hive)->value(QStringLiteral("Software/Vestrin/Wendlor/database/LastUser"));
        EXPECT_EQ(lastUser.toString(), hive == GetParam().Holder ? QStringLiteral("NOVAK") : QString());
    }
    // The program starts on the local database and its login offers the
    // user just made.
    TWendlorRegistry registry;
    EXPECT_TRUE(registry.DBIsEmbedded());
    EXPECT_EQ(registry.LastUser(), QStringLiteral("NOVAK"));
}

INSTANTIATE_TEST_SUITE_P(Installer, InstallerFirstStart,
                         ::testing::Values(FirstStart{"MachineSettingsWritable", true, TMEHive::Machine},
                                           FirstStart{"MachineSettingsReadOnly", false, TMEHive::User}),
                         [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// Asked on the terminal: the name, the first user's password twice, then
// the owner's twice, asked again until both agree.
TEST(Installer, AsksForTheOwnersPasswordAfterTheFirstUsers)
{
    const TInstallerSandbox sandbox;
    const QString file = sandbox.Path(QStringLiteral("wendlor.fdb"));
    const Result result = sandbox.Run({QStringLiteral("--database"), file},
                                      "novak\nheslo\nheslo\nvlastník\njiné\nvlastník\nvlastník\n");
    ASSERT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    const QString output = result.Output;
    const qsizetype owners = output.indexOf(
        QStringLiteral("Heslo vlastníka databáze ROVARODUD (zálohování, obnova a údržba databáze): "));
    EXPECT_GT(owners, output.indexOf(QStringLiteral("Heslo: "))) << output.toStdString();
    EXPECT_GT(output.indexOf(QStringLiteral("Hesla se neshodují."), owners), owners) << output.toStdString();
    ExpectDatabase(file, QStringLiteral("NOVAK"), QStringLiteral("heslo"), QStringLiteral("vlastník"));
}

// What the installer refuses, and what it leaves alone: neither the
// settings nor the local database change.
enum class Machine { Fresh, Local, Server };
enum class Database { Missing, Exists, Link };

struct Refusal
{
    const char *Name;
    Machine Settings;
    Database Local;
    QStringList Arguments;
    QByteArray Input;
    int ExitCode;
    QStringList Says;
};

const QString User = QStringLiteral("--user");
const QString PasswordStdin = QStringLiteral("--password-stdin");
const QString IfMissing = QStringLiteral("--if-missing");
const QString EndOfInput = QStringLiteral("Vstup skončil dřív");
const QString OnServer = QStringLiteral("pracuje s databází na serveru");
const QString OwnersPassword = QStringLiteral("heslo vlastníka databáze ROVARODUD");
const QString ReservedName = QStringLiteral("ROVARODUD je vlastník databáze a SYSDBA správce databázového serveru");
// The first user's password and the owner's, one line each.
const QByteArray Passwords = "heslo\nvlastník\n";

const Refusal Refusals[] = {
    {"NameWithDiacritics", Machine::Fresh, Database::Missing, {User, QStringLiteral("Novák"), PasswordStdin}, Passwords, 1,
     {QStringLiteral("Jméno „Novák“ nelze použít"), QStringLiteral("bez diakritiky")}},
    {"NameOf32Characters", Machine::Fresh, Database::Missing, {User, QString(32, QLatin1Char('A')), PasswordStdin}, Passwords, 1,
     {QStringLiteral("1 až 31 znaků")}},
    {"AskedNameWithDiacriticsThenEndOfInput", Machine::Fresh, Database::Missing, {}, "Novák\n", 1,
     {QStringLiteral("bez diakritiky"), EndOfInput}},
    {"FirstUserIsTheOwner", Machine::Fresh, Database::Missing, {User, QStringLiteral("rovarodud"), PasswordStdin}, Passwords, 1,
     {QStringLiteral("Jméno „rovarodud“ nelze použít"), ReservedName}},
    {"FirstUserIsTheServerAdministrator", Machine::Fresh, Database::Missing, {User, QStringLiteral("SYSDBA"), PasswordStdin},
     Passwords, 1, {QStringLiteral("Jméno „SYSDBA“ nelze použít"), ReservedName}},
    {"AskedOwnersNameThenEndOfInput", Machine::Fresh, Database::Missing, {}, "Rovarodud\n", 1, {ReservedName, EndOfInput}},
    {"EmptyPassword", Machine::Fresh, Database::Missing, {User, QStringLiteral("novak"), PasswordStdin}, "\nvlastník\n", 1,
     {QStringLiteral("Nelze použít heslo prvního uživatele"), QStringLiteral("Heslo nesmí být prázdné")}},
    {"EmptyOwnersPassword", Machine::Fresh, Database::Missing, {User, QStringLiteral("novak"), PasswordStdin}, "heslo\n\n", 1,
     {QStringLiteral("Nelze použít ") + OwnersPassword, QStringLiteral("Heslo nesmí být prázdné")}},
    {"EndOfInputBeforeTheOwnersPassword", Machine::Fresh, Database::Missing, {User, QStringLiteral("novak"), PasswordStdin},
     "heslo\n", 1, {EndOfInput + QStringLiteral(", než přišlo ") + OwnersPassword}},
    {"PasswordOfBlanks", Machine::Fresh, Database::Missing, {User, QStringLiteral("novak"), PasswordStdin}, "   \nvlastník\n", 1,
     {QStringLiteral("Heslo nesmí být prázdné")}},
    {"PasswordOf256Bytes", Machine::Fresh, Database::Missing, {User, QStringLiteral("novak"), PasswordStdin},
     QString(128, QChar(0x0159)).toUtf8() + "\nvlastník\n", 1, {QStringLiteral("nejvýše 255 bajtů")}},
    {"PasswordOnTheCommandLine", Machine::Fresh, Database::Missing,
     {User, QStringLiteral("novak"), QStringLiteral("--password"), QStringLiteral("heslo")}, Passwords, 1, {PasswordStdin}},
    {"EndOfInputBeforeTheName", Machine::Fresh, Database::Missing, {}, "", 1, {EndOfInput + QStringLiteral(", než přišlo jméno")}},
    {"EndOfInputBeforeThePassword", Machine::Fresh, Database::Missing, {User, QStringLiteral("novak")}, "", 1,
     {EndOfInput + QStringLiteral(", než přišlo heslo")}},
    {"PasswordsDifferThenEndOfInput", Machine::Fresh, Database::Missing, {User, QStringLiteral("novak")}, "heslo\njiné\n", 1,
     {QStringLiteral("Hesla se neshodují"), EndOfInput}},
    {"EndOfInputBeforeTheAskedOwnersPassword", Machine::Fresh, Database::Missing, {User, QStringLiteral("novak")},
     "heslo\nheslo\n", 1, {EndOfInput + QStringLiteral(", než přišlo ") + OwnersPassword}},
    {"LocalDatabaseIsALink", Machine::Fresh, Database::Link, {User, QStringLiteral("novak"), PasswordStdin}, Passwords, 1,
     {QStringLiteral("symbolický odkaz")}},
    {"ServerLoginWithoutDatabase", Machine::Fresh, Database::Missing,
     {QStringLiteral("--server-login"), User, QStringLiteral("novak"), PasswordStdin}, Passwords, 1, {QStringLiteral("--database")}},
    {"ExistingDatabaseIfMissing", Machine::Local, Database::Exists, {IfMissing}, "", 0, {}},
    {"ExistingDatabase", Machine::Local, Database::Exists, {User, QStringLiteral("novak"), PasswordStdin}, Passwords, 1,
     {QStringLiteral("již existuje")}},
    {"ServerWorkstationIfMissing", Machine::Server, Database::Missing, {IfMissing}, "", 0, {OnServer}},
    {"ServerWorkstation", Machine::Server, Database::Missing, {User, QStringLiteral("novak"), PasswordStdin}, Passwords, 1,
     {OnServer}},
};

void PrintTo(const Refusal &ARow, std::ostream *AOut)
{
    *AOut << ARow.Name;
}

class InstallerRefuses : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(InstallerRefuses, AndLeavesSettingsAndDatabaseAlone)
{
    const Refusal &row = GetParam();
    const TInstallerSandbox sandbox;
    if (row.Settings != Machine::Fresh) {
        sandbox.SetMachine(QStringLiteral("DBIsEmbedded"), row.Settings == Machine::Local ? QStringLiteral("TRUE")
                                                                                           : QStringLiteral("FALSE"));
        sandbox.SetMachine(QStringLiteral("DBServerName"), QStringLiteral("server"));
        sandbox.SetMachine(QStringLiteral("LastUser"), QStringLiteral("ADMIN"));
    }
    const QString file = sandbox.LocalDatabase();
    const QString linkTarget = sandbox.Path(QStringLiteral("data/elsewhere.fdb"));
    QDir().mkpath(sandbox.Path(QStringLiteral("data")));
    if (row.Local == Database::Exists) {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("the user's data");
    } else if (row.Local == Database::Link) {
        ASSERT_TRUE(QFile::link(linkTarget, file));
    }
    const QByteArray settings = sandbox.Settings();
    const QByteArray database = FileBytes(file);

    const Result result = sandbox.Run(row.Arguments, row.Input);
    EXPECT_EQ(result.ExitCode, row.ExitCode) << result.Output.toStdString();
    for (const QString &part : row.Says)
        EXPECT_TRUE(result.Output.contains(part)) << part.toStdString() << "\n" << result.Output.toStdString();
    EXPECT_EQ(sandbox.Settings(), settings);
    EXPECT_EQ(QFileInfo(file).isSymLink(), row.Local == Database::Link);
    EXPECT_EQ(QFileInfo::exists(file), row.Local == Database::Exists);
    EXPECT_EQ(FileBytes(file), database);
    EXPECT_FALSE(QFileInfo::exists(linkTarget));
}

INSTANTIATE_TEST_SUITE_P(Installer, InstallerRefuses, ::testing::ValuesIn(Refusals),
                         [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// As root the installer hands the database, and the folder it made for it,
// to the login named by --owner; a folder that was there keeps its owner.
TEST(Installer, HandsTheDatabaseToItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root hands files to another login";
    const passwd *nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t uid = nobody->pw_uid;
    const TInstallerSandbox sandbox;
    const QStringList owner{User, QStringLiteral("novak"), PasswordStdin, QStringLiteral("--owner"), QStringLiteral("nobody"),
                            QStringLiteral("--database")};

    const QString inNewFolder = sandbox.Path(QStringLiteral("new/wendlor.fdb"));
    ASSERT_EQ(sandbox.Run(owner + QStringList{inNewFolder}, "heslo\nvlastník\n").ExitCode, 0);
    EXPECT_EQ(StatOf(inNewFolder).st_uid, uid);
    EXPECT_EQ(StatOf(inNewFolder).st_mode & 0777, 0600u);
    EXPECT_EQ(StatOf(sandbox.Path(QStringLiteral("new"))).st_uid, uid);

    const QString inOldFolder = sandbox.Path(QStringLiteral("wendlor.fdb"));
    ASSERT_EQ(sandbox.Run(owner + QStringList{inOldFolder}, "heslo\nvlastník\n").ExitCode, 0);
    EXPECT_EQ(StatOf(inOldFolder).st_uid, uid);
    EXPECT_EQ(StatOf(sandbox.Path(QString())).st_uid, 0u);
}

// The server set-up of the README: the database for the server, handed to
// the server's account, and the first user's login on the server, with
// which he passes the program's login check of the server version.
TEST(Installer, ServerSetUpGivesTheFirstUserAServerLogin)
{
    WENDLOR_REQUIRE_SERVER();
    if (geteuid() != 0)
        GTEST_SKIP() << "hands the database to the server's account: only root can";
    const db::ConnectParams admin = TempDatabase::ServerParams(QString());
    if (admin.Database != QStringLiteral("localhost:") || admin.User.compare(QStringLiteral("SYSDBA"), Qt::CaseInsensitive) != 0)
        GTEST_SKIP() << "the installer signs in as SYSDBA of this computer's server";

    const TInstallerSandbox sandbox;
    // The server's account must reach the database's folder.
    QFile::setPermissions(sandbox.Path(QString()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                       | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const QString file = sandbox.Path(QStringLiteral("server/wendlor.fdb"));
    const QString user = QStringLiteral("WLINSTALL%1").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("Heslo na serveru");

    // The login and the database go again whatever the test finds.
    struct Cleanup
    {
        const db::ConnectParams &Admin;
        const QString &File, &User;
        ~Cleanup()
        {
            try {
                db::Service(db::ServiceParams{QStringLiteral("localhost"), Admin.User, Admin.Password, QString()}).DeleteUser(User);
            } catch (const std::exception &) {
            }
            try {
                db::Attachment(TempDatabase::ServerParams(File)).Drop();
            } catch (const std::exception &) {
            }
        }
    } cleanup{admin, file, user};

    const Result result = sandbox.Run({QStringLiteral("--database"), file, User, user, PasswordStdin, QStringLiteral("--owner"),
                                       QStringLiteral("firebird"), QStringLiteral("--server-login")},
                                      password.toUtf8() + "\nHeslo vlastníka\n" + admin.Password.toUtf8() + "\n");
    ASSERT_EQ(result.ExitCode, 0) << result.Output.toStdString();

    TMDBServerUser names;
    GetServerUserInfo(QStringLiteral("localhost"), 0, user, password, &names);
    EXPECT_EQ(names.UserName, user);
    db::ConnectParams login = TempDatabase::ServerParams(file);
    login.User = user;
    login.Password = password;
    db::Attachment attachment(login);
    EXPECT_EQ(db::Statement::QueryValue(attachment, nullptr, QStringLiteral("select MAJORVERSION from POPISDB")).toInt(), 4);
    // The file belongs to the owner login here too.
    EXPECT_EQ(TFIBDatabaseHelper(attachment, TMDBBuild::IBDAC).GetDatabaseOwner(), DBOwner);
}

// The installer run from the build tree finds the library in the "setup"
// folder beside its own.
TEST(Installer, FindsTheLibraryInTheBuildTree)
{
    const TInstallerSandbox sandbox;
    const QString file = sandbox.Path(QStringLiteral("wendlor.fdb"));
    const Result result = sandbox.RunProgram(QStringLiteral(WENDLOR_INSTALLER),
                                             {QStringLiteral("--database"), file, QStringLiteral("--user"), QStringLiteral("novak"),
                                              QStringLiteral("--password-stdin")},
                                             "heslo\nvlastník\n");
    ASSERT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    ExpectDatabase(file, QStringLiteral("NOVAK"), QStringLiteral("heslo"), QStringLiteral("vlastník"));
}

// The library's messages (the restore's lines) on standard output, the
// installer's own texts on standard error.
TEST(Installer, LibraryMessagesOnStandardOutputTheRestOnStandardError)
{
    const TInstallerSandbox sandbox;
    const QString file = sandbox.Path(QStringLiteral("wendlor.fdb"));
    QString errors;
    const Result result = sandbox.RunProgram(sandbox.Program(),
                                             {QStringLiteral("--database"), file, QStringLiteral("--user"), QStringLiteral("novak"),
                                              QStringLiteral("--password-stdin")},
                                             "heslo\nvlastník\n", &errors);
    ASSERT_EQ(result.ExitCode, 0) << errors.toStdString();
    EXPECT_TRUE(result.Output.contains(QStringLiteral("gbak:"), Qt::CaseInsensitive)) << result.Output.toStdString();
    EXPECT_FALSE(result.Output.contains(QLatin1Char('\r')));
    EXPECT_FALSE(result.Output.contains(QStringLiteral("Databáze je připravena"))) << result.Output.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Vytvářím databázi"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Databáze je připravena, uživatel NOVAK."))) << errors.toStdString();
}

// Without its library, with a library that lacks the exports or without
// the empty database's backup the installer says what is missing and makes
// nothing.
enum class Broken { NoLibrary, LibraryWithoutExports, NoBackup };

struct MissingFile
{
    const char *Name;
    Broken What;
    QString Says;
};

void PrintTo(const MissingFile &ARow, std::ostream *AOut)
{
    *AOut << ARow.Name;
}

class InstallerWithoutItsFiles : public ::testing::TestWithParam<MissingFile>
{
};

TEST_P(InstallerWithoutItsFiles, SaysWhatIsMissingAndMakesNothing)
{
    const TInstallerSandbox sandbox;
    const QString library = sandbox.Path(QStringLiteral("tools/libKolvrin.so"));
    switch (GetParam().What) {
    case Broken::NoLibrary:
        ASSERT_TRUE(QFile::remove(library));
        break;
    case Broken::LibraryWithoutExports: {
        // Any other shared library: here the database client's.
        Dl_info info{};
        ASSERT_NE(dladdr(reinterpret_cast<void *>(&isc_attach_database), &info), 0);
        ASSERT_TRUE(QFile::remove(library));
        ASSERT_TRUE(QFile::copy(QFile::decodeName(info.dli_fname), library));
        break;
    }
    case Broken::NoBackup:
        ASSERT_TRUE(QFile::remove(sandbox.Path(QStringLiteral("tools/wendlor-empty.fbk"))));
        break;
    }
    const Result result =
        sandbox.Run({QStringLiteral("--user"), QStringLiteral("novak"), QStringLiteral("--password-stdin")}, "heslo\nvlastník\n");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Output.contains(GetParam().Says)) << result.Output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sandbox.LocalDatabase()));
    EXPECT_EQ(sandbox.Settings(), QByteArray(1, '\0'));
}

INSTANTIATE_TEST_SUITE_P(
    Installer, InstallerWithoutItsFiles,
    ::testing::Values(MissingFile{"NoLibrary", Broken::NoLibrary, QStringLiteral("knihovna instalace libKolvrin.so")},
                      MissingFile{"LibraryWithoutExports", Broken::LibraryWithoutExports,
                                  QStringLiteral("nemá funkci setup_set_host")},
                      MissingFile{"NoBackup", Broken::NoBackup, QStringLiteral("záloha prázdné databáze wendlor-empty.fbk")}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// A database the installer made, worked on again as its owner.
class InstallerOnItsDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const Result made = Run({QStringLiteral("--user"), QStringLiteral("novak")}, "heslo\n" + OwnerPassword);
        ASSERT_EQ(made.ExitCode, 0) << made.Output.toStdString();
    }

    Result Run(const QStringList &AArguments, const QByteArray &AInput) const
    {
        return Sandbox.Run(QStringList{QStringLiteral("--database"), File, QStringLiteral("--password-stdin")} + AArguments,
                           AInput);
    }

    QVariant Value(const QString &ASQL) const
    {
        db::ConnectParams params;
        params.Database = File;
        db::Attachment attachment(params);
        const QVariant value = db::Statement::QueryValue(attachment, nullptr, ASQL);
        attachment.Detach();
        return value;
    }

    QString ClientFiles() const
    {
        return Value(QStringLiteral("select list(JMENO_SOUBORU, ',') from (select JMENO_SOUBORU from KLIENT_SOUBORY order by 1)"))
            .toString();
    }

    QString Version() const
    {
        return Value(QStringLiteral("select MAJORVERSION || '.' || MINORVERSION || '.' || RELEASEVERSION from POPISDB")).toString();
    }

    // A folder with two client files, one in a subfolder.
    QString ClientFolder() const
    {
        const QString folder = Sandbox.Path(QStringLiteral("klient"));
        QDir().mkpath(folder + QStringLiteral("/sub"));
        for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("sub/b.dat")}) {
            QFile file(folder + QLatin1Char('/') + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }
        return folder;
    }

    // An update script with one SQL item of version 4.5 that makes the
    // table T_NOVA, signed with the key of the settings (the default); with
    // ATampered its text is changed after it was signed.
    QString UpdateScript(bool ATampered = false) const
    {
        TXMLDBSignature signer{QLatin1String(TWendlorRegistry::DefaultXMLDBScriptKey)};
        TXMLDBScript script;
        script.SetProjectName(QStringLiteral("Evidence"));
        script.OnCreateSignature = signer.Creator();
        TXMLDBVersion &item = script.Versions().Add();
        item.SetVersionString(QStringLiteral("4.5"));
        item.SetScriptLanguage(QStringLiteral("SQL"));
        item.SetScriptText(QStringLiteral("create table T_NOVA (ID integer);"));
        item.SetDescription(QStringLiteral("Nová tabulka"));
        EXPECT_TRUE(item.CreateSignature());
        if (ATampered) {
            // Saved without signing again: the old signature stays.
            item.SetScriptText(QStringLiteral("create table T_JINA (ID integer);"));
            script.OnCreateSignature = {};
        }
        const QString file = Sandbox.Path(QStringLiteral("update.xdbs"));
        script.SaveToFile(file);
        return file;
    }

    const QByteArray OwnerPassword = "vlastník\n";
    const TInstallerSandbox Sandbox;
    const QString File = Sandbox.Path(QStringLiteral("wendlor.fdb"));
};

TEST_F(InstallerOnItsDatabase, StoresClientFilesOnlyWithTheOwnersPassword)
{
    const QString folder = ClientFolder();
    const Result refused = Run({QStringLiteral("--client-files"), folder}, "jiné\n");
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_TRUE(refused.Output.contains(QStringLiteral("Uživatelské jméno neexistuje, nebo bylo zadáno chybné heslo")))
        << refused.Output.toStdString();
    EXPECT_EQ(ClientFiles(), QString());

    const Result stored = Run({QStringLiteral("--client-files"), folder}, OwnerPassword);
    ASSERT_EQ(stored.ExitCode, 0) << stored.Output.toStdString();
    EXPECT_TRUE(ClientFiles().contains(QStringLiteral("a.txt"))) << ClientFiles().toStdString();
    EXPECT_TRUE(ClientFiles().contains(QStringLiteral("b.dat"))) << ClientFiles().toStdString();
    // The file keeps its owner-only mode.
    EXPECT_EQ(StatOf(File).st_mode & 0777, 0600u);
}

TEST_F(InstallerOnItsDatabase, RunsASignedUpdateScriptAndRefusesATamperedOne)
{
    const QString before = Version();
    const Result tampered = Run({QStringLiteral("--update-script"), UpdateScript(true)}, OwnerPassword);
    EXPECT_EQ(tampered.ExitCode, 1) << tampered.Output.toStdString();
    EXPECT_EQ(Version(), before);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in ('T_NOVA', 'T_JINA')")).toInt(), 0);

    const Result updated = Run({QStringLiteral("--update-script"), UpdateScript()}, OwnerPassword);
    ASSERT_EQ(updated.ExitCode, 0) << updated.Output.toStdString();
    EXPECT_EQ(Version(), QStringLiteral("4.5.0"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'T_NOVA'")).toInt(), 1);
}

// The data of the database moved into a new one restored from the build's
// empty backup: the users and the client files are there again, the owner
// and the mode stay; the update script given with it then runs on the new
// database.
TEST_F(InstallerOnItsDatabase, CopiesItsDataIntoANewDatabaseThenUpdatesIt)
{
    ASSERT_EQ(Run({QStringLiteral("--client-files"), ClientFolder()}, OwnerPassword).ExitCode, 0);
    const QString files = ClientFiles();
    const Result copied = Run({QStringLiteral("--copy-from-backup"), QStringLiteral(WENDLOR_EMPTY_BACKUP),
                               QStringLiteral("--update-script"), UpdateScript()},
                              OwnerPassword);
    ASSERT_EQ(copied.ExitCode, 0) << copied.Output.toStdString();
    EXPECT_EQ(ClientFiles(), files);
    ExpectDatabase(File, QStringLiteral("NOVAK"), QStringLiteral("heslo"), QStringLiteral("vlastník"));
    EXPECT_EQ(StatOf(File).st_mode & 0777, 0600u);
    EXPECT_EQ(Version(), QStringLiteral("4.5.0"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'T_NOVA'")).toInt(), 1);
}

TEST_F(InstallerOnItsDatabase, CopyNeedsAnExistingDatabase)
{
    const QString missing = Sandbox.Path(QStringLiteral("jina.fdb"));
    const Result result = Sandbox.Run({QStringLiteral("--database"), missing, QStringLiteral("--copy-from-backup"),
                                       QStringLiteral(WENDLOR_EMPTY_BACKUP), QStringLiteral("--user"), QStringLiteral("novak"),
                                       QStringLiteral("--password-stdin")},
                                      "heslo\nvlastník\n");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Output.contains(QStringLiteral("jen z existující databáze"))) << result.Output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
