#include "updater/common/UMMutex.h"

#include "core/base/UMUserRuntime.h"

#include <QLockFile>
#include <QUrl>

#include <atomic>

namespace {
// Handles are small numbers that are unique within the process.
std::atomic<quintptr> GNextHandle{1};
} // namespace

TMMutex::TMMutex(QObject *AOwner) : QObject(AOwner) {}

TMMutex::~TMMutex()
{
    Close(5000);
}

QString TMMutex::LockFileName(const QString &AMutexName)
{
    const QString folder = UserRuntimeFolder(QStringLiteral("mutex"));
    if (folder.isEmpty())
        return {};
    // Any character may occur in a name; the file name keeps it readable
    // and cannot leave the folder.
    return folder + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(AMutexName)) +
           QStringLiteral(".lock");
}

void TMMutex::RaiseError(const QString &AText) const
{
    const QString name = objectName().isEmpty() ? QStringLiteral("MMutex") : objectName();
    throw EMMutexError(QStringLiteral("%1:\r\n%2").arg(name, AText));
}

bool TMMutex::Open(bool &AExists)
{
    AExists = false;
    if (FMutexName.trimmed().isEmpty())
        RaiseError(QStringLiteral("Jméno mutexu je nutno zadat"));
    if (FHandle != 0)
        RaiseError(QStringLiteral("Mutex je již otevřen"));

    const QString fileName = LockFileName(FMutexName);
    if (fileName.isEmpty())
        return false;
    auto lock = std::make_unique<QLockFile>(fileName);
    // Only a dead owner makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        FLock = std::move(lock);
        FHandle = GNextHandle++;
        return true;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return false;
    AExists = true;
    FHandle = GNextHandle++;
    if (OnExists)
        OnExists(this);
    return true;
}

bool TMMutex::Open()
{
    bool exists = false;
    return Open(exists);
}

void TMMutex::Close(int AWaitForMSec)
{
    Q_UNUSED(AWaitForMSec) // releasing a lock file does not block
    if (FHandle == 0)
        return;
    if (FLock)
        FLock->unlock();
    FLock.reset();
    FHandle = 0;
}
