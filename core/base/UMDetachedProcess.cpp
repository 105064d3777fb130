#include "core/base/UMDetachedProcess.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace {

// Owns the attributes and file actions of one posix_spawn call.
class TSpawnSetup
{
public:
    TSpawnSetup()
    {
        posix_spawnattr_init(&Attr);
        posix_spawn_file_actions_init(&Actions);
    }
    ~TSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attr);
    }
    TSpawnSetup(const TSpawnSetup &) = delete;
    TSpawnSetup &operator=(const TSpawnSetup &) = delete;

    posix_spawnattr_t Attr;
    posix_spawn_file_actions_t Actions;
};

} // namespace

bool StartDetachedProcess(const QString &AProgram, const QStringList &AArgs, const QString &AWorkDir, QString *AError,
                          int APassFd)
{
    const QByteArray program = QFile::encodeName(AProgram);
    QList<QByteArray> args;
    args.reserve(AArgs.size() + 1);
    args.append(program);
    for (const QString &arg : AArgs)
        args.append(arg.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    TSpawnSetup setup;
    int error = 0;
    // Its own session, no blocked signals and every signal at its default,
    // whatever this program has set for itself.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    error = posix_spawnattr_setflags(&setup.Attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&setup.Attr, &noSignals);
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&setup.Attr, &allSignals);
    const QByteArray workDir = QFile::encodeName(AWorkDir);
    if (error == 0 && !workDir.isEmpty())
        error = posix_spawn_file_actions_addchdir_np(&setup.Actions, workDir.constData());

    // The passed descriptor is first copied above the target number (the
    // copy closes on exec), so that the child's dup2 always makes a new,
    // inheritable descriptor 3; everything above it is closed.
    int passCopy = -1;
    if (error == 0 && APassFd >= 0) {
        passCopy = ::fcntl(APassFd, F_DUPFD_CLOEXEC, DetachedPassedFd + 1);
        if (passCopy < 0)
            error = errno;
        if (error == 0)
            error = posix_spawn_file_actions_adddup2(&setup.Actions, passCopy, DetachedPassedFd);
        if (error == 0)
            error = posix_spawn_file_actions_addclosefrom_np(&setup.Actions, DetachedPassedFd + 1);
    }

    pid_t pid = 0;
    if (error == 0)
        error = posix_spawn(&pid, program.constData(), &setup.Actions, &setup.Attr, argv.data(), environ);
    if (passCopy >= 0)
        ::close(passCopy);
    if (error != 0) {
        if (AError)
            *AError = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
