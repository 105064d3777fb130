#include "platform/db/EmbeddedEngine.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

constexpr char LockVariable[] = "FIREBIRD_LOCK";

// Makes APath a folder that only this user may enter. A link, or a folder
// of another user, is refused: the engine's locks would lie where others
// control them.
bool MakePrivateFolder(const QString &APath)
{
    const QByteArray path = QFile::encodeName(APath);
    if (mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    return (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 || chmod(path.constData(), S_IRWXU) == 0;
}

} // namespace

QString UseUserEngineLockFolder()
{
    if (!qEnvironmentVariableIsEmpty(LockVariable))
        return qEnvironmentVariable(LockVariable);
    // Without a session's runtime folder Qt makes a private one in the temp
    // folder (and says so).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString programFolder = runtime + QStringLiteral("/wendlor");
    const QString lockFolder = programFolder + QStringLiteral("/firebird-lock");
    if (!MakePrivateFolder(programFolder) || !MakePrivateFolder(lockFolder))
        return {};
    qputenv(LockVariable, QFile::encodeName(lockFolder));
    return lockFolder;
}

} // namespace db
