/*
 * Converts the list of waiting file replacements between memory and a JSON array of objects with
 * the keys "copy", "target" and "sha512". Load and Save must agree on these keys. An empty list is
 * represented by the absence of the file, which Load reads back as no entries.
 */
#include "setup/filestore/UMERestartManifest.h"

#include "core/base/Exception.h"
#include "setup/filestore/UMEFileReplace.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QList<TMERestartEntry> TMERestartManifest::Load(const QString &AFile)
{
    QList<TMERestartEntry> entries;
    QFile file(AFile);
    if (!file.exists())
        return entries;
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(AFile, file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // An empty file is not valid JSON, so it raises here instead of passing for an empty list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw Exception(QStringLiteral("Soubor \"%1\" není platný seznam souborů k nahrazení").arg(AFile));
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        // Reverses the toHex of Save: 128 hex digits become the 64 bytes of a SHA-512.
        entries.append({object.value(QStringLiteral("copy")).toString(), object.value(QStringLiteral("target")).toString(),
                        QByteArray::fromHex(object.value(QStringLiteral("sha512")).toString().toLatin1())});
    }
    return entries;
}

void TMERestartManifest::Save(const QString &AFile, const QList<TMERestartEntry> &AEntries)
{
    if (AEntries.isEmpty()) {
        // A file that is already gone is no error, so an empty list may be saved repeatedly.
        if (QFile::exists(AFile) && !QFile::remove(AFile))
            throw Exception(QStringLiteral("Soubor \"%1\" nelze odstranit").arg(AFile));
        return;
    }
    QJsonArray array;
    for (const TMERestartEntry &entry : AEntries)
        array.append(QJsonObject{{QStringLiteral("copy"), entry.Copy},
                                 {QStringLiteral("target"), entry.Target},
                                 {QStringLiteral("sha512"), QString::fromLatin1(entry.Digest.toHex())}});
    MEReplaceFileContent(AFile, QJsonDocument(array).toJson());
}
