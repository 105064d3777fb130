// Command-line installer: creates the local database the way the outside
// installer does, from the database scripts, with its first user.
//
//   wendlor-install [--if-missing] [--user NAME] [--password PASSWORD]
//                   [--database FILE] [--scripts FOLDER] [--owner LOGIN]
//
// Without --user or --password it asks on the terminal. It never overwrites
// an existing database.

#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBHash.h"
#include "platform/db/FbError.h"
#include "platform/db/SqlScript.h"
#include "platform/db/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <termios.h>
#include <unistd.h>

namespace {

QTextStream &Out()
{
    static QTextStream out(stdout);
    return out;
}

QString Ask(const QString &prompt, bool secret)
{
    Out() << prompt << Qt::flush;
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (secret && terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString answer = in.readLine();
    if (secret && terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        Out() << Qt::endl;
    }
    return answer;
}

// Hands the data folder and the database to the login that will use them
// (the installer may run as root for the machine settings).
void GiveTo(const QString &login, const QStringList &paths)
{
    const passwd *user = getpwnam(login.toLocal8Bit().constData());
    if (!user)
        throw Exception(QStringLiteral("Uživatel %1 neexistuje").arg(login));
    for (const QString &path : paths)
        if (chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0)
            throw Exception(QStringLiteral("Nelze předat %1 uživateli %2").arg(path, login));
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
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("Heslo prvního uživatele."), QStringLiteral("password"));
    const QCommandLineOption databaseOption(QStringLiteral("database"), QStringLiteral("Soubor databáze."), QStringLiteral("file"));
    const QCommandLineOption scriptsOption(QStringLiteral("scripts"), QStringLiteral("Složka skriptů databáze."), QStringLiteral("folder"),
                                           QStringLiteral(WENDLOR_RESOURCES_DIR "/db"));
    const QCommandLineOption ownerOption(QStringLiteral("owner"), QStringLiteral("Přihlášení, kterému databáze patří."), QStringLiteral("login"));
    parser.addOptions({ifMissing, userOption, passwordOption, databaseOption, scriptsOption, ownerOption});
    parser.process(app);

    try {
        TWendlorRegistry settings;
        // The local version: the embedded engine opens the database file.
        if (!settings.DBIsEmbedded())
            settings.SetDBIsEmbedded(true);
        const QString file = parser.isSet(databaseOption) ? parser.value(databaseOption) : settings.DBFilename();
        if (QFileInfo::exists(file)) {
            if (parser.isSet(ifMissing))
                return 0;
            throw Exception(QStringLiteral("Databáze %1 již existuje, instalace ji nepřepíše.").arg(file));
        }

        QString user = parser.value(userOption).trimmed();
        while (user.isEmpty())
            user = Ask(QStringLiteral("Jméno prvního uživatele programu: "), false).trimmed();
        QString password = parser.value(passwordOption);
        while (password.isEmpty() && !parser.isSet(passwordOption)) {
            password = Ask(QStringLiteral("Heslo: "), true);
            if (password.isEmpty())
                continue;
            if (Ask(QStringLiteral("Heslo znovu: "), true) != password) {
                Out() << "Hesla se neshodují." << Qt::endl;
                password.clear();
            }
        }

        const QString folder = QFileInfo(file).absolutePath();
        if (!QDir().mkpath(folder))
            throw Exception(QStringLiteral("Nelze vytvořit složku %1").arg(folder));
        Out() << "Vytvářím databázi " << file << Qt::endl;
        db::ConnectParams params;
        params.Database = file;
        db::Attachment attachment;
        db::CreateDatabaseFromScripts(attachment, params, parser.value(scriptsOption));
        // The local version checks logins against this table's SHA-512 digest.
        TMDBDCPsha512HashStr hash;
        db::Statement::ExecuteSql(attachment, nullptr,
                                  QStringLiteral("INSERT INTO USERS (USER_NAME, PASSWD) VALUES (:P_USER, :P_PASSWD)"),
                                  {{QStringLiteral("P_USER"), user.toUpper()},
                                   {QStringLiteral("P_PASSWD"), hash.SaveHashToField(hash.HashString(password), mehtBytes)}});
        attachment.Detach();
        if (parser.isSet(ownerOption))
            GiveTo(parser.value(ownerOption), {folder, file});
        Out() << "Databáze je připravena, uživatel " << user.toUpper() << "." << Qt::endl;
        return 0;
    } catch (const Exception &error) {
        QTextStream(stderr) << error.Message() << Qt::endl;
        return 1;
    }
}
