#include "platform/db/EmbeddedEngine.h"

#include "core/base/UMUserRuntime.h"

#include <QFile>
#include <QFileInfo>

#include <ibase.h>

#include <cstdlib>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

constexpr char LockVariable[] = "FIREBIRD_LOCK";

// A folder that only this user may enter: a link, or a folder of another
// user, is refused, since the engine's locks would lie where others control
// them.
bool IsPrivateFolder(const QString &APath)
{
    const QByteArray path = QFile::encodeName(APath);
    struct stat info {};
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()
        && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

QString UseUserEngineLockFolder()
{
    if (!qEnvironmentVariableIsEmpty(LockVariable))
        return qEnvironmentVariable(LockVariable);
    const QString lockFolder = UserRuntimeFolder(QStringLiteral("firebird-lock"));
    if (lockFolder.isEmpty() || !IsPrivateFolder(QFileInfo(lockFolder).path()) || !IsPrivateFolder(lockFolder))
        return {};
    qputenv(LockVariable, QFile::encodeName(lockFolder));
    return lockFolder;
}

void ShutdownClientAtExit()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        std::atexit([] { fb_shutdown(10000, fb_shutrsn_app_stopped); });
    });
}

} // namespace db
