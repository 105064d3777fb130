// Command-line installer: creates the local database the way the outside
// installer does, through the setup library libKolvrin.so, with its first
// user and its owner login ROVARODUD.
//
//   wendlor-install [--if-missing] [--user NAME] [--password-stdin]
//                   [--database FILE] [--owner LOGIN] [--server-login]
//                   [--update-script FILE] [--copy-from-backup FILE]
//                   [--client-files FOLDER]
//
// The library is loaded by name (dlopen) from the installer's own folder,
// or from the build tree's "setup" folder beside it, and only its exports
// are called. The database is the backup of the empty database that the
// build makes from the database scripts ("wendlor-empty.fbk" beside the
// installer), restored by the library as ROVARODUD, so that login owns it;
// the library then adds both logins to the program's USERS table. The
// passwords never reach the library: the installer hands it their SHA-512
// digests only.
//
// Without --user it asks on the terminal. The passwords come from the
// terminal or, with --password-stdin, from standard input, one line each:
// the first user's, then the owner's (ROVARODUD signs in for backups,
// restores and the upkeep of the database); never from the command line,
// where every user of the computer can read them. It never overwrites an
// existing database.
//
// Without --database it makes the program's local database and then sets
// the local version up: in the machine's settings, or in the user's own
// when he may not write the machine's. A computer whose machine settings
// name a database server is left as it is. With --database it makes that
// file and touches no settings; --server-login then also gives the first
// user his login on this computer's Firebird server (with the password of
// the server's SYSDBA, asked after the owner's or read as the third line of
// standard input). Either way the library works on a private copy of the
// settings for the run, which names the database file.
//
// --update-script, --copy-from-backup and --client-files work on the
// database: on the one just made, or, when it exists already, on that one
// after asking for the owner's password (one line of standard input with
// --password-stdin). They run the update script, move the data into a new
// database restored from the given backup, and store the client files of a
// folder. The library's messages go to standard output, everything else to
// standard error.

#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBHash.h"
#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMIBDACDBLoginDlg.h"
#include "platform/db/EmbeddedEngine.h"
#include "platform/db/FbError.h"
#include "platform/db/Service.h"
#include "tools/ConsoleHost.h"
#include "tools/PrivateSettings.h"
#include "tools/SetupLibrary.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Texts for the exports.
constexpr auto *U = &TSetupLibrary::U;

// The engine refuses login names longer than this, though the login
// dialog lets 32 characters through.
constexpr int MaxUserNameLength = 31;
// A connection's parameter block holds at most this many bytes of a
// password.
constexpr int MaxPasswordBytes = 255;

// The login that owns the database: backups, restores and restructures
// sign in with it. The server's administrator is SYSDBA.
const QString DBOwner = QStringLiteral("ROVARODUD");
const QString ServerAdmin = QStringLiteral("SYSDBA");

const QString UserNameRule =
    QStringLiteral("Jméno uživatele smí mít 1 až %1 znaků: písmena A–Z bez diakritiky, číslice, „/“ a „.“.")
        .arg(MaxUserNameLength);
const QString PasswordRule =
    QStringLiteral("Heslo nesmí být prázdné ani jen z mezer a smí mít nejvýše %1 bajtů (písmeno s diakritikou zabere dva).")
        .arg(MaxPasswordBytes);

// The installer's own texts: questions, what it does, errors. Standard
// output carries the library's messages only.
QTextStream &Out()
{
    static QTextStream out(stderr);
    return out;
}

// One stream for the whole run: its buffer may already hold the next line.
QTextStream &In()
{
    static QTextStream in(stdin);
    return in;
}

// One line of standard input, without echo for a secret typed on a
// terminal. The end of the input ends the installation: nobody is there to
// answer.
QString ReadLine(const QString &APrompt, const QString &AWhat, bool ASecret)
{
    Out() << APrompt << Qt::flush;
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    const bool quiet = ASecret && terminal && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios noEcho = saved;
        noEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &noEcho);
    }
    QString line;
    const bool read = In().readLineInto(&line);
    if (quiet)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The end of the line that the terminal did not show.
    if (quiet || (!APrompt.isEmpty() && (!terminal || !read)))
        Out() << Qt::endl;
    if (!read)
        throw Exception(QStringLiteral("Vstup skončil dřív, než přišlo %1; databáze nebyla vytvořena.").arg(AWhat));
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// The rules of the login: what its dialog lets through and the connection
// can carry.
bool IsUserName(const QString &AName)
{
    return IsDBLoginUserName(AName) && AName.size() <= MaxUserNameLength;
}

bool IsPassword(const QString &APassword)
{
    return !APassword.trimmed().isEmpty() && APassword.toUtf8().size() <= MaxPasswordBytes;
}

// Why AName cannot be the first user's name, or nothing when it can. The
// owner and the server's administrator are logins of their own.
QString FirstUserNameFault(const QString &AName)
{
    if (!IsUserName(AName))
        return UserNameRule;
    if (AName.compare(DBOwner, Qt::CaseInsensitive) == 0 || AName.compare(ServerAdmin, Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1 je vlastník databáze a %2 správce databázového serveru; první uživatel programu musí mít jiné jméno.")
            .arg(DBOwner, ServerAdmin);
    return QString();
}

QString FirstUserName(const QCommandLineParser &AParser, const QCommandLineOption &AOption)
{
    if (AParser.isSet(AOption)) {
        const QString name = AParser.value(AOption).trimmed();
        const QString fault = FirstUserNameFault(name);
        if (!fault.isEmpty())
            throw Exception(QStringLiteral("Jméno „%1“ nelze použít. ").arg(name) + fault);
        return name;
    }
    for (;;) {
        const QString name =
            ReadLine(QStringLiteral("Jméno prvního uživatele programu: "), QStringLiteral("jméno prvního uživatele"), false)
                .trimmed();
        const QString fault = FirstUserNameFault(name);
        if (fault.isEmpty())
            return name;
        Out() << fault << Qt::endl;
    }
}

// A new login's password by the rules of the login: typed twice on the
// terminal after APrompt, or the next line of standard input. AWhat names
// it in the errors.
QString NewPassword(bool AFromStdin, const QString &APrompt, const QString &AWhat)
{
    if (AFromStdin) {
        const QString password = ReadLine(QString(), AWhat, true);
        if (!IsPassword(password))
            throw Exception(QStringLiteral("Nelze použít %1. ").arg(AWhat) + PasswordRule);
        return password;
    }
    for (;;) {
        const QString password = ReadLine(APrompt, AWhat, true);
        if (!IsPassword(password))
            Out() << PasswordRule << Qt::endl;
        else if (ReadLine(QStringLiteral("Heslo znovu: "), AWhat, true) == password)
            return password;
        else
            Out() << "Hesla se neshodují." << Qt::endl;
    }
}

// The server's administrator signs the new login in; the attach checks his
// password before anything is made.
std::unique_ptr<db::Service> AttachServerAsAdmin(bool AFromStdin, const QString &AUserName)
{
    const QString password =
        ReadLine(AFromStdin ? QString() : QStringLiteral("Heslo správce databázového serveru (SYSDBA): "),
                 QStringLiteral("heslo správce serveru"), true);
    if (password.isEmpty())
        throw Exception(QStringLiteral("Heslo správce serveru nesmí být prázdné."));
    db::ServiceParams params;
    params.Host = QStringLiteral("localhost");
    params.User = ServerAdmin;
    params.Password = password;
    auto service = std::make_unique<db::Service>();
    try {
        service->Attach(params);
    } catch (const db::EFbError &error) {
        throw Exception(QStringLiteral("Přihlášení správce SYSDBA k databázovému serveru se nezdařilo: %1").arg(error.Message()));
    }
    for (const db::ServiceUser &user : service->Users())
        if (user.UserName.compare(AUserName, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("Přihlášení %1 na databázovém serveru už existuje; zvolte jiné jméno.").arg(AUserName));
    return service;
}

// The login that the database is handed to.
struct TOwner
{
    QString Name;
    uid_t Uid = 0;
    gid_t Gid = 0;
};

TOwner FindOwner(const QString &ALogin)
{
    // The answer lives in storage that the next look-up overwrites.
    const passwd *entry = getpwnam(ALogin.toLocal8Bit().constData());
    if (!entry)
        throw Exception(QStringLiteral("Uživatel %1 neexistuje").arg(ALogin));
    return TOwner{ALogin, entry->pw_uid, entry->pw_gid};
}

// Files made while it lives are for their owner only.
class TOwnerOnlyFiles
{
public:
    TOwnerOnlyFiles() : FSaved(umask(S_IRWXG | S_IRWXO)) {}
    ~TOwnerOnlyFiles() { umask(FSaved); }
    TOwnerOnlyFiles(const TOwnerOnlyFiles &) = delete;
    TOwnerOnlyFiles &operator=(const TOwnerOnlyFiles &) = delete;

private:
    mode_t FSaved;
};

// Gives APath itself, never what a link there points to, the mode AMode
// (when given) and the owner AOwner (when given).
void SetModeAndOwner(const QString &APath, std::optional<mode_t> AMode, const std::optional<TOwner> &AOwner)
{
    const int fd = open(QFile::encodeName(APath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw Exception(errno == ELOOP ? QStringLiteral("%1 je symbolický odkaz; instalace ho nepoužije.").arg(APath)
                                       : QStringLiteral("Nelze otevřít %1").arg(APath));
    const bool modeSet = !AMode || fchmod(fd, *AMode) == 0;
    const bool ownerSet = !AOwner || fchown(fd, AOwner->Uid, AOwner->Gid) == 0;
    close(fd);
    if (!modeSet)
        throw Exception(QStringLiteral("Nelze nastavit práva souboru %1").arg(APath));
    if (!ownerSet)
        throw Exception(QStringLiteral("Nelze předat %1 uživateli %2").arg(APath, AOwner->Name));
}

// A login and the password it signs in with.
struct TLogin
{
    QString Name;
    QString Password;
};

// The first of AFolders (relative to the installer's own folder) that
// holds AName.
QString FindBesideInstaller(const QString &AName, const QStringList &AFolders, const QString &AWhat)
{
    const QDir own(QCoreApplication::applicationDirPath());
    QStringList tried;
    for (const QString &folder : AFolders) {
        const QString path = QDir::cleanPath(own.filePath(folder + QLatin1Char('/') + AName));
        if (QFileInfo(path).isFile())
            return path;
        tried << path;
    }
    throw Exception(QStringLiteral("Nenalezen%1 (hledáno: %2).").arg(AWhat, tried.join(QStringLiteral(", "))));
}

// The database client library this process uses: the library checks that
// the file it is given exists.
QString ClientLibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&isc_attach_database), &info) == 0 || !info.dli_fname)
        throw Exception(QStringLiteral("Nelze zjistit, kde je knihovna databázového klienta."));
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
}

// The statement that gives USERS the logins: each name (by the login's
// rules) in a literal, each password as its SHA-512 digest in a binary
// literal.
QString UsersInsert(const QList<TLogin> &ALogins)
{
    TMDBDCPsha512HashStr hash;
    QString script;
    for (const TLogin &login : ALogins) {
        const QByteArray digest = hash.SaveHashToField(hash.HashString(login.Password), mehtBytes).toByteArray();
        script += QStringLiteral("INSERT INTO USERS (USER_NAME, PASSWD) VALUES (%1, X'%2');\n")
                      .arg(MDBQuotedStr(login.Name), QString::fromLatin1(digest.toHex().toUpper()));
    }
    return script;
}

// What the installer does with the database once it is there.
struct TDatabaseWork
{
    QString UpdateScript;
    QString CopyFromBackup;
    QString ClientFiles;

    bool IsEmpty() const { return UpdateScript.isEmpty() && CopyFromBackup.isEmpty() && ClientFiles.isEmpty(); }
};

// The copy leaves the library disconnected: AReconnect (when given)
// connects it again for the work that follows.
void RunDatabaseWork(TSetupLibrary &ALibrary, const TDatabaseWork &AWork, const std::function<void()> &AReconnect)
{
    using Host = TConsoleHost;
    if (!AWork.CopyFromBackup.isEmpty()) {
        ALibrary.Check(ALibrary.CopyData(U(QFileInfo(AWork.CopyFromBackup).absoluteFilePath()), Host::Memo, Host::Label),
                       QStringLiteral("Převod dat do nové databáze se nezdařil"));
        if (AReconnect && (!AWork.UpdateScript.isEmpty() || !AWork.ClientFiles.isEmpty()))
            AReconnect();
    }
    if (!AWork.UpdateScript.isEmpty())
        ALibrary.Check(ALibrary.XmlScript(U(QFileInfo(AWork.UpdateScript).absoluteFilePath()), Host::Memo, Host::Label,
                                          Host::Progress),
                       QStringLiteral("Aktualizace databáze se nezdařila"));
    if (!AWork.ClientFiles.isEmpty())
        ALibrary.Check(ALibrary.SaveDirToDB(Host::Memo, Host::Label, Host::Progress,
                                            U(QFileInfo(AWork.ClientFiles).absoluteFilePath()), U(QString()), 0, U(QString())),
                       QStringLiteral("Klientské soubory se nepodařilo uložit do databáze"));
}

// Connects the library to the database of the settings as ROVARODUD.
void ConnectAsOwner(TSetupLibrary &ALibrary, const QString &AClientLibrary, const QString &APassword)
{
    ALibrary.Check(ALibrary.Connect(U(AClientLibrary), U(DBOwner), U(APassword), nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, 0),
                   QStringLiteral("Připojení k databázi se nezdařilo"));
}

// Restores the empty database into AFile as its owner, adds the logins to
// USERS, stores the installer's setup hash and does AWork. AOnMade runs
// while the library is still connected, after all that succeeded; the
// client library is unloaded at the end. A failure removes the file again.
void CreateDatabase(TSetupLibrary &ALibrary, const QString &AFile, const QString &ABackup, const TLogin &AOwner,
                    const TLogin &AFirstUser, const TDatabaseWork &AWork, const std::function<void()> &AOnMade)
{
    const TOwnerOnlyFiles ownerOnly;
    Out() << "Vytvářím databázi " << AFile << Qt::endl;
    const QString client = ClientLibraryPath();
    bool made = false;
    try {
        // The embedded engine checks no password: the restore and the
        // connect need none, and neither password reaches the library.
        made = !QFileInfo::exists(AFile);
        ALibrary.Check(ALibrary.Restore(U(client), U(ABackup), U(AFile), nullptr, nullptr, 0, TConsoleHost::Memo,
                                        TConsoleHost::Label),
                       QStringLiteral("Databázi nelze vytvořit"));
        ConnectAsOwner(ALibrary, client, QString());
        ALibrary.Check(ALibrary.ExecuteSqlScript(U(UsersInsert({AOwner, AFirstUser}))),
                       QStringLiteral("Uživatele nelze zapsat do databáze"));
        ALibrary.Check(ALibrary.SetSetupHash(U(QCoreApplication::applicationFilePath())),
                       QStringLiteral("Otisk instalace nelze zapsat do databáze"));
        // No copy here: it moves the data of an existing database.
        RunDatabaseWork(ALibrary, AWork, {});
        if (AOnMade)
            AOnMade();
        ALibrary.Check(ALibrary.Disconnect(1), QStringLiteral("Odpojení od databáze se nezdařilo"));
    } catch (...) {
        // A database nobody can sign in to is no use: it goes again.
        ALibrary.Disconnect(0);
        if (made)
            QFile::remove(AFile);
        throw;
    }
}

// Sets the local version up with its first user offered at the login: in
// the machine's settings, or, for a user who may not write them, in his
// own. When the installer runs for another owner (as root), the runner's
// own settings are not the owner's: the machine's failure stands.
void StoreLocalVersion(const QString &AUserName, bool AForRunner)
{
    try {
        TWendlorRegistry::StoreLocalVersion(TMEHive::Machine, AUserName);
    } catch (const EWendlorRegistryError &) {
        if (!AForRunner)
            throw;
        TWendlorRegistry::StoreLocalVersion(TMEHive::User, AUserName);
        Out() << "Nastavení počítače může měnit jen správce; lokální verze je nastavena pro tohoto uživatele." << Qt::endl;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vytvoří lokální databázi programu."));
    parser.addHelpOption();
    const QCommandLineOption ifMissing(QStringLiteral("if-missing"), QStringLiteral("Nic nedělá, když databáze už existuje."));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Jméno prvního uživatele."), QStringLiteral("name"));
    const QCommandLineOption passwordStdinOption(
        QStringLiteral("password-stdin"),
        QStringLiteral("Heslo prvního uživatele, pak heslo vlastníka databáze ROVARODUD (a s --server-login heslo SYSDBA) "
                       "čte po řádcích ze standardního vstupu; u existující databáze jen heslo vlastníka."));
    // Refused: a password on the command line is visible to every user.
    QCommandLineOption passwordOption(QStringLiteral("password"), QString(), QStringLiteral("password"));
    passwordOption.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("Soubor databáze (pro server); nastavení se nemění."),
                                            QStringLiteral("file"));
    const QCommandLineOption ownerOption(QStringLiteral("owner"), QStringLiteral("Přihlášení, kterému databáze patří."), QStringLiteral("login"));
    const QCommandLineOption serverLoginOption(
        QStringLiteral("server-login"),
        QStringLiteral("Vytvoří prvnímu uživateli i přihlášení na databázovém serveru tohoto počítače (zeptá se na heslo SYSDBA)."));
    const QCommandLineOption updateScriptOption(QStringLiteral("update-script"),
                                                QStringLiteral("Provede aktualizační skript databáze (.xdbs)."),
                                                QStringLiteral("file"));
    const QCommandLineOption copyFromBackupOption(
        QStringLiteral("copy-from-backup"),
        QStringLiteral("Obnoví databázi ze zálohy nové prázdné databáze a převede do ní data existující databáze."),
        QStringLiteral("file"));
    const QCommandLineOption clientFilesOption(QStringLiteral("client-files"),
                                               QStringLiteral("Uloží soubory složky do databáze jako klientské soubory."),
                                               QStringLiteral("folder"));
    parser.addOptions({ifMissing, userOption, passwordStdinOption, passwordOption, databaseOption, ownerOption,
                       serverLoginOption, updateScriptOption, copyFromBackupOption, clientFilesOption});
    parser.process(app);
    db::UseUserEngineLockFolder();

    try {
        if (parser.isSet(passwordOption))
            throw Exception(QStringLiteral("Heslo se na příkazovém řádku nezadává, tam ho vidí každý uživatel počítače. "
                                           "Zadejte ho, až se instalace zeptá, nebo ho pošlete na standardní vstup "
                                           "s volbou --password-stdin."));
        const bool local = !parser.isSet(databaseOption);
        if (local && parser.isSet(serverLoginOption))
            throw Exception(QStringLiteral("Volba --server-login patří k databázi pro server, zadané volbou --database."));
        const TDatabaseWork work{parser.value(updateScriptOption), parser.value(copyFromBackupOption),
                                 parser.value(clientFilesOption)};
        if (local && TWendlorRegistry::MachineDBIsEmbedded() == false) {
            const QString message =
                QStringLiteral("Tento počítač pracuje s databází na serveru (nastavení počítače), lokální databáze se nevytváří.");
            if (!parser.isSet(ifMissing))
                throw Exception(message);
            Out() << message << Qt::endl;
            return 0;
        }
        const QString file = local ? TWendlorRegistry::LocalDBFilename() : QFileInfo(parser.value(databaseOption)).absoluteFilePath();
        const QFileInfo info(file);
        if (info.isSymLink())
            throw Exception(QStringLiteral("%1 je symbolický odkaz; instalace do něj databázi nevytvoří.").arg(file));
        const bool fromStdin = parser.isSet(passwordStdinOption);
        const QString libraryPath = FindBesideInstaller(QStringLiteral("libKolvrin.so"), {QStringLiteral("."), QStringLiteral("../setup")},
                                                        QStringLiteral("a knihovna instalace libKolvrin.so"));

        if (info.exists()) {
            if (work.IsEmpty()) {
                if (parser.isSet(ifMissing))
                    return 0;
                throw Exception(QStringLiteral("Databáze %1 již existuje, instalace ji nepřepíše.").arg(file));
            }
            if (parser.isSet(serverLoginOption) || parser.isSet(userOption) || parser.isSet(ownerOption))
                throw Exception(QStringLiteral("Databáze %1 již existuje; --user, --owner a --server-login patří k vytvoření nové.")
                                    .arg(file));
            // The library signs in as the owner, whose password the local
            // version's login check wants.
            const QString ownerPassword = ReadLine(fromStdin ? QString() : QStringLiteral("Heslo vlastníka databáze ROVARODUD: "),
                                                   QStringLiteral("heslo vlastníka databáze %1").arg(DBOwner), true);
            const TPrivateSettings settings(file);
            TConsoleHost host;
            TSetupLibrary library(libraryPath);
            library.Start(host.Table());
            library.Check(library.SetServer(1, TWendlorRegistry::Local, nullptr), QStringLiteral("Nastavení databáze se nezdařilo"));
            const QString client = ClientLibraryPath();
            ConnectAsOwner(library, client, ownerPassword);
            try {
                RunDatabaseWork(library, work, [&] { ConnectAsOwner(library, client, ownerPassword); });
            } catch (...) {
                library.Disconnect(0);
                throw;
            }
            library.Check(library.Disconnect(1), QStringLiteral("Odpojení od databáze se nezdařilo"));
            Out() << "Databáze " << file << " je upravena." << Qt::endl;
            return 0;
        }
        if (!work.CopyFromBackup.isEmpty())
            throw Exception(QStringLiteral("Databáze %1 neexistuje; převést data lze jen z existující databáze.").arg(file));
        const QString backup = FindBesideInstaller(QStringLiteral("wendlor-empty.fbk"), {QStringLiteral(".")},
                                                   QStringLiteral("a záloha prázdné databáze wendlor-empty.fbk"));
        const std::optional<TOwner> owner =
            parser.isSet(ownerOption) ? std::optional<TOwner>(FindOwner(parser.value(ownerOption))) : std::nullopt;
        const bool forRunner = !owner || owner->Uid == geteuid();

        const QString user = FirstUserName(parser, userOption).toUpper();
        const QString password = NewPassword(fromStdin, QStringLiteral("Heslo: "), QStringLiteral("heslo prvního uživatele"));
        const QString ownerPassword =
            NewPassword(fromStdin, QStringLiteral("Heslo vlastníka databáze ROVARODUD (zálohování, obnova a údržba databáze): "),
                        QStringLiteral("heslo vlastníka databáze %1").arg(DBOwner));
        std::unique_ptr<db::Service> server;
        if (parser.isSet(serverLoginOption))
            server = AttachServerAsAdmin(fromStdin, user);

        const QString folder = info.absolutePath();
        const bool folderIsNew = !QFileInfo::exists(folder);
        if (!QDir().mkpath(folder))
            throw Exception(QStringLiteral("Nelze vytvořit složku %1").arg(folder));
        {
            const TPrivateSettings settings(file);
            TConsoleHost host;
            TSetupLibrary library(libraryPath);
            library.Start(host.Table());
            library.Check(library.SetServer(1, TWendlorRegistry::Local, nullptr), QStringLiteral("Nastavení databáze se nezdařilo"));
            // The file gets its owner and mode, and the server's login is
            // made, while the database client still runs (the library shuts
            // it down when it disconnects) and a failure still takes the
            // file away.
            CreateDatabase(library, file, backup, {DBOwner, ownerPassword}, {user, password}, work, [&] {
                SetModeAndOwner(file, S_IRUSR | S_IWUSR, owner);
                // A folder that was there before keeps its owner.
                if (owner && folderIsNew)
                    SetModeAndOwner(folder, std::nullopt, owner);
                if (!server)
                    return;
                db::ServiceUser login;
                login.UserName = user;
                server->AddUser(login, password);
                server->Detach();
                Out() << "Na databázovém serveru je vytvořeno přihlášení " << user << "." << Qt::endl;
            });
        }
        if (local)
            StoreLocalVersion(user, forRunner);
        Out() << "Databáze je připravena, uživatel " << user << "." << Qt::endl;
        return 0;
    } catch (const Exception &error) {
        QTextStream(stderr) << error.Message() << Qt::endl;
        return 1;
    }
}
