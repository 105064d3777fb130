#include "core/base/UMUserRuntime.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString UserRuntimeFolder(const QString &ASubFolder)
{
    // Asked once: without a session's runtime folder Qt makes a private one
    // in the temp folder (and says so).
    static const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        return {};
    const QString path = base + QStringLiteral("/wendlor/") + ASubFolder;
    QDir dir;
    if (!dir.mkpath(path))
        return {};
    // Only the owner may see who runs and talk to his programs.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(base + QStringLiteral("/wendlor"), ownerOnly);
    QFile::setPermissions(path, ownerOnly);
    return path;
}
