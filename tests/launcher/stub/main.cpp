// A stand-in for the main program in the launcher's tests. Before anything
// else it notes the descriptors it inherited; then it reads the password
// line from the descriptor "password_fd=" names, attaches the database that
// WENDLOR_STUB_DB names (when set) with the user and the password it was
// given, and writes everything into the file WENDLOR_STUB_REPORT names:
//   fds=0,1,2,3
//   arg=<each argument>
//   password=<the line read>
//   password_in_env=0|1, password_in_cmdline=0|1
//   attach=ok | attach=<error>
#include "platform/db/Attachment.h"
#include "platform/db/EmbeddedEngine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

extern char **environ;

namespace {

QString InheritedFds()
{
    QList<int> fds;
    // Listing the folder opens one descriptor of its own: list the names
    // first, then drop the one that is gone again.
    const QStringList names = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &name : names) {
        const int fd = name.toInt();
        if (::fcntl(fd, F_GETFD) != -1)
            fds << fd;
    }
    std::sort(fds.begin(), fds.end());
    QStringList texts;
    for (int fd : fds)
        texts << QString::number(fd);
    return texts.join(QLatin1Char(','));
}

QByteArray ReadLine(int AFd)
{
    QByteArray data;
    char c = 0;
    while (::read(AFd, &c, 1) == 1 && c != '\n')
        data.append(c);
    ::close(AFd);
    return data;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString fds = InheritedFds();
    QStringList report{QStringLiteral("fds=") + fds};
    QString user;
    int passwordFd = -1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        report << QStringLiteral("arg=") + arg;
        if (arg.startsWith(QLatin1String("password_fd=")))
            passwordFd = arg.mid(12).toInt();
        if (arg.startsWith(QLatin1String("user_name=")))
            user = arg.mid(10);
    }
    QByteArray password;
    if (passwordFd >= 0)
        password = ReadLine(passwordFd);
    report << QStringLiteral("password=") + QString::fromUtf8(password);
    bool inEnv = false;
    for (char **e = environ; *e; ++e)
        inEnv = inEnv || (!password.isEmpty() && QByteArray(*e).contains(password));
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    const bool inCmdline = cmdline.open(QIODevice::ReadOnly) && !password.isEmpty() && cmdline.readAll().contains(password);
    report << QStringLiteral("password_in_env=%1").arg(inEnv ? 1 : 0)
           << QStringLiteral("password_in_cmdline=%1").arg(inCmdline ? 1 : 0);
    const QString database = qEnvironmentVariable("WENDLOR_STUB_DB");
    if (!database.isEmpty()) {
        db::UseUserEngineLockFolder();
        try {
            db::ConnectParams params;
            params.Database = database;
            params.User = user;
            params.Password = QString::fromUtf8(password);
            db::Attachment attachment(params);
            report << QStringLiteral("attach=ok");
        } catch (const std::exception &e) {
            report << QStringLiteral("attach=") + QString::fromUtf8(e.what());
        }
    }
    QSaveFile out(qEnvironmentVariable("WENDLOR_STUB_REPORT"));
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    out.write(report.join(QLatin1Char('\n')).toUtf8());
    return out.commit() ? 0 : 2;
}
