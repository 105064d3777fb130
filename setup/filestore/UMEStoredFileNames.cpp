/*
 * Turns a stored name into a disk path and, as a separate step, tells whether a path lies inside a
 * folder. MEDecodeStoredName works on the text alone, while MEIsInsideFolder asks the file system.
 * Decoding therefore does not replace the folder check, since a link on the way can lead
 * elsewhere.
 */
#include "setup/filestore/UMEStoredFileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

bool HasParentPart(const QString &APath)
{
    // Only a whole part counts: "a/../b" is found, "a..b/c" is not. Backslashes must have been
    // converted before.
    const QStringList parts = APath.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

bool IsAbsoluteName(const QString &AName)
{
    // Catches "/x" as well as "C:/x" and "C:x".
    return AName.startsWith(QLatin1Char('/')) || (AName.size() >= 2 && AName.at(1) == QLatin1Char(':'));
}

// The canonical form of APath: the deepest part that exists with its links
// followed, and the rest as it stands.
QString CanonicalPath(const QString &APath)
{
    // Works upwards from the full path. If only /opt/app exists, "/opt/app/new/a.txt" first moves
    // "/a.txt" and then "/new" into rest, and the result is the canonical /opt/app followed by
    // "/new/a.txt".
    QString existing = QDir::cleanPath(QFileInfo(APath).absoluteFilePath());
    QString rest;
    while (!existing.isEmpty()) {
        const QFileInfo info(existing);
        // exists() follows links and is false for a dangling one; without isSymLink such a link
        // would pass for a name not yet created.
        if (info.exists() || info.isSymLink()) {
            const QString canonical = info.canonicalFilePath();
            if (canonical.isEmpty())
                return QString(); // a dangling link: nowhere to check
            return rest.isEmpty() ? canonical : canonical + rest;
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QString();
        rest = existing.mid(slash) + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
        if (existing == QLatin1String("/") && !QFileInfo::exists(existing))
            return QString();
    }
    return QString();
}

} // namespace

TMEDecodedName MEDecodeStoredName(const QString &AStored, const QString &AAppDir, const QString &ARootDir)
{
    TMEDecodedName result;
    QString name = AStored;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString base;
    QString rest;
    if (name.startsWith(QLatin1Char('<'))) {
        const qsizetype close = name.indexOf(QLatin1Char('>'));
        if (close < 0) {
            result.Error = TMEStoredNameError::BadName;
            return result;
        }
        if (name.mid(1, close - 1).toLower() != QLatin1String("app")) {
            result.Error = TMEStoredNameError::BadSpecialDir;
            return result;
        }
        base = AAppDir;
        while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
            base.chop(1);
        rest = name.mid(close + 1);
    } else {
        if (IsAbsoluteName(name)) {
            result.Error = TMEStoredNameError::BadName;
            return result;
        }
        base = ARootDir;
        while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
            base.chop(1);
        rest = QLatin1Char('/') + name;
    }
    // An empty rest comes from a bare "<app>", which would name the folder itself.
    if (base.isEmpty() || rest.isEmpty() || HasParentPart(rest)) {
        result.Error = TMEStoredNameError::BadName;
        return result;
    }
    result.Path = base + rest;
    return result;
}

bool MEIsInsideFolder(const QString &APath, const QString &ADir)
{
    if (APath.isEmpty() || ADir.isEmpty() || HasParentPart(QString(APath).replace(QLatin1Char('\\'), QLatin1Char('/'))))
        return false;
    // ADir has to exist, as canonicalFilePath is empty for a missing folder and the answer is then
    // false.
    const QString dir = QFileInfo(ADir).canonicalFilePath();
    const QString path = CanonicalPath(APath);
    if (dir.isEmpty() || path.isEmpty())
        return false;
    // The closing slash keeps "/opt/app2/x" from matching the folder "/opt/app".
    const QString prefix = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}
