#pragma once
// Files on disk replaced whole, never truncated in place: the new content
// goes into a temporary file beside the target, which is then renamed over
// it. A program or library that has the old file mapped keeps running on
// the old content, and a reader never sees half a file.
//
// A replaced file keeps its mode; a new one gets 0644, or 0755 when its
// content begins with an ELF header or "#!".

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// The mode of a new file with this content.
QFileDevice::Permissions MENewFilePermissions(const QByteArray &AContent);
// Writes AContent as ATarget (its folder must exist).
void MEReplaceFileContent(const QString &ATarget, const QByteArray &AContent);
// Renames ASource (on the same volume) over ATarget with the target's mode,
// or the mode of a new file when ATarget does not exist.
void MEMoveFileOver(const QString &ASource, const QString &ATarget);
// A new file in AFolder named after AName with a unique ending, holding
// AContent; answers its path.
QString MEWriteUniqueFile(const QString &AFolder, const QString &AName, const QByteArray &AContent);
