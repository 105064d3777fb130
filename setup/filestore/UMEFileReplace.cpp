/*
 * Puts new content in place of a file by renaming a finished file over it, so the target is not
 * opened for writing. Content goes first into a uniquely named temporary file that gets its
 * permissions before the rename. Restart copies take the same path in two calls: MEWriteUniqueFile
 * makes the copy, and MEMoveFileOver later moves it to its target.
 */
#include "setup/filestore/UMEFileReplace.h"

#include "core/base/Exception.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr QFileDevice::Permissions ReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
    | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions Executable =
    ReadWrite | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

[[noreturn]] void RaiseFileError(const QString &AFile, const QString &AReason)
{
    throw Exception(QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(AFile, AReason));
}

// Source and target must lie on one file system, since rename does not copy data across.
void RenameOver(const QString &ASource, const QString &ATarget)
{
    if (std::rename(QFile::encodeName(ASource).constData(), QFile::encodeName(ATarget).constData()) != 0)
        RaiseFileError(ATarget, QString::fromLocal8Bit(std::strerror(errno)));
}

// Writes AContent into a new temporary file from ATemplate and answers its
// path; the file is flushed to the disk.
QString WriteTemporary(const QString &ATemplate, const QString &AFor, const QByteArray &AContent,
                       QFileDevice::Permissions APermissions)
{
    QTemporaryFile file(ATemplate);
    // Automatic removal stays on until content and permissions are complete, so each error raised
    // before that also deletes the partial file.
    file.setAutoRemove(true);
    if (!file.open())
        RaiseFileError(AFor, file.errorString());
    if (file.write(AContent) != AContent.size() || !file.flush())
        RaiseFileError(AFor, file.errorString());
    if (!file.setPermissions(APermissions))
        RaiseFileError(AFor, file.errorString());
    file.setAutoRemove(false);
    const QString path = file.fileName();
    file.close();
    return path;
}

QFileDevice::Permissions TargetPermissions(const QString &ATarget, const QByteArray &AContent)
{
    const QFileInfo info(ATarget);
    return info.exists() ? info.permissions() : MENewFilePermissions(AContent);
}

} // namespace

QFileDevice::Permissions MENewFilePermissions(const QByteArray &AContent)
{
    // The literal is split because a hex escape takes every hex digit that follows, and "E" would
    // be read as part of it. A script starting "#!" gets 0755, plain or empty content 0644.
    return AContent.startsWith("\x7f" "ELF") || AContent.startsWith("#!") ? Executable : ReadWrite;
}

void MEReplaceFileContent(const QString &ATarget, const QByteArray &AContent)
{
    const QFileInfo info(ATarget);
    const QString temp = WriteTemporary(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                            + QStringLiteral(".XXXXXX"),
                                        ATarget, AContent, TargetPermissions(ATarget, AContent));
    try {
        RenameOver(temp, ATarget);
    } catch (...) {
        // WriteTemporary has switched automatic removal off by now, so a failed rename must delete
        // the file here.
        QFile::remove(temp);
        throw;
    }
}

void MEMoveFileOver(const QString &ASource, const QString &ATarget)
{
    QFile source(ASource);
    QFileDevice::Permissions permissions;
    if (QFileInfo::exists(ATarget)) {
        permissions = QFileInfo(ATarget).permissions();
    } else {
        if (!source.open(QIODevice::ReadOnly))
            RaiseFileError(ATarget, source.errorString());
        // Four bytes are enough for both signatures: the ELF mark has four, "#!" two.
        permissions = MENewFilePermissions(source.read(4));
        source.close();
    }
    if (!source.setPermissions(permissions))
        RaiseFileError(ATarget, source.errorString());
    RenameOver(ASource, ATarget);
}

// The random suffix lets files of the same name from different folders wait side by side.
// MEMoveFileOver sets the final permissions later.
QString MEWriteUniqueFile(const QString &AFolder, const QString &AName, const QByteArray &AContent)
{
    return WriteTemporary(AFolder + QLatin1Char('/') + AName + QStringLiteral(".XXXXXX"), AFolder + QLatin1Char('/') + AName,
                          AContent, ReadWrite);
}
