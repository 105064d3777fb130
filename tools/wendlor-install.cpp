// Command-line installer: creates the local database the way the outside
// installer does, from the database scripts, with its first user and its
// owner login ROVARODUD.
//
//   wendlor-install [--if-missing] [--user NAME] [--password-stdin]
//                   [--database FILE] [--scripts FOLDER] [--owner LOGIN]
//                   [--server-login]
//
// Without --user it asks on the terminal. The passwords come from the
// terminal or, with --password-stdin, from standard input, one line each:
// the first user's, then the owner's (ROVARODUD signs in for backups,
// restores and the upkeep of the database); never from the command line,
// where every user of the computer can read them. The database is created
// as ROVARODUD, so that login owns it, and the program's USERS table gets
// both logins. It never overwrites an existing database.
//
// Without --database it makes the program's local database and then sets
// the local version up: in the machine's settings, or in the user's own
// when he may not write the machine's. A computer whose machine settings
// name a database server is left as it is. With --database it makes that
// file and touches no settings; --server-login then also gives the first
// user his login on this computer's Firebird server (with the password of
// the server's SYSDBA, asked after the owner's or read as the third line of
// standard input).

#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBHash.h"
#include "dbadmin/UMIBDACDBLoginDlg.h"
#include "platform/db/EmbeddedEngine.h"
#include "platform/db/FbError.h"
#include "platform/db/Service.h"
#include "platform/db/SqlScript.h"
#include "platform/db/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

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

QTextStream &Out()
{
    static QTextStream out(stdout);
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

// The engine makes the login that creates the database its owner: the
// embedded engine takes the name as given, so the scripts run as the owner
// and the database is his. The local version checks logins against the
// USERS table's SHA-512 digest: the owner and the first user go there.
void CreateDatabase(const QString &AFile, const QString &AScripts, const TLogin &AOwner, const TLogin &AFirstUser)
{
    const TOwnerOnlyFiles ownerOnly;
    Out() << "Vytvářím databázi " << AFile << Qt::endl;
    db::ConnectParams params;
    params.Database = AFile;
    params.User = AOwner.Name;
    db::Attachment attachment;
    db::CreateDatabaseFromScripts(attachment, params, AScripts);
    try {
        TMDBDCPsha512HashStr hash;
        for (const TLogin &login : {AOwner, AFirstUser})
            db::Statement::ExecuteSql(
                attachment, nullptr, QStringLiteral("INSERT INTO USERS (USER_NAME, PASSWD) VALUES (:P_USER, :P_PASSWD)"),
                {{QStringLiteral("P_USER"), login.Name},
                 {QStringLiteral("P_PASSWD"), hash.SaveHashToField(hash.HashString(login.Password), mehtBytes)}});
        attachment.Detach();
    } catch (...) {
        // A database nobody can sign in to is no use: it goes again.
        try {
            attachment.Drop();
        } catch (...) {
        }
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
                       "čte po řádcích ze standardního vstupu."));
    // Refused: a password on the command line is visible to every user.
    QCommandLineOption passwordOption(QStringLiteral("password"), QString(), QStringLiteral("password"));
    passwordOption.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("Soubor databáze (pro server); nastavení se nemění."),
                                            QStringLiteral("file"));
    const QCommandLineOption scriptsOption(QStringLiteral("scripts"), QStringLiteral("Složka skriptů databáze."), QStringLiteral("folder"),
                                           QStringLiteral(WENDLOR_RESOURCES_DIR "/db"));
    const QCommandLineOption ownerOption(QStringLiteral("owner"), QStringLiteral("Přihlášení, kterému databáze patří."), QStringLiteral("login"));
    const QCommandLineOption serverLoginOption(
        QStringLiteral("server-login"),
        QStringLiteral("Vytvoří prvnímu uživateli i přihlášení na databázovém serveru tohoto počítače (zeptá se na heslo SYSDBA)."));
    parser.addOptions({ifMissing, userOption, passwordStdinOption, passwordOption, databaseOption, scriptsOption, ownerOption,
                       serverLoginOption});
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
        if (local && TWendlorRegistry::MachineDBIsEmbedded() == false) {
            const QString message =
                QStringLiteral("Tento počítač pracuje s databází na serveru (nastavení počítače), lokální databáze se nevytváří.");
            if (!parser.isSet(ifMissing))
                throw Exception(message);
            Out() << message << Qt::endl;
            return 0;
        }
        const QString file = local ? TWendlorRegistry::LocalDBFilename() : parser.value(databaseOption);
        const QFileInfo info(file);
        if (info.isSymLink())
            throw Exception(QStringLiteral("%1 je symbolický odkaz; instalace do něj databázi nevytvoří.").arg(file));
        if (info.exists()) {
            if (parser.isSet(ifMissing))
                return 0;
            throw Exception(QStringLiteral("Databáze %1 již existuje, instalace ji nepřepíše.").arg(file));
        }
        const std::optional<TOwner> owner =
            parser.isSet(ownerOption) ? std::optional<TOwner>(FindOwner(parser.value(ownerOption))) : std::nullopt;
        const bool forRunner = !owner || owner->Uid == geteuid();

        const bool fromStdin = parser.isSet(passwordStdinOption);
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
        CreateDatabase(file, parser.value(scriptsOption), {DBOwner, ownerPassword}, {user, password});
        SetModeAndOwner(file, S_IRUSR | S_IWUSR, owner);
        // A folder that was there before keeps its owner.
        if (owner && folderIsNew)
            SetModeAndOwner(folder, std::nullopt, owner);
        if (server) {
            db::ServiceUser login;
            login.UserName = user;
            server->AddUser(login, password);
            Out() << "Na databázovém serveru je vytvořeno přihlášení " << user << "." << Qt::endl;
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
