#pragma once
// The list of files to be put in place after a restart: each entry names
// a copy in the restart folder, the file it replaces and the SHA-512 of
// the copy. Kept as a JSON file ("restart.json") in the restart folder;
// no batch file and no shell are involved.

#include <QByteArray>
#include <QList>
#include <QString>

struct TMERestartEntry
{
    QString Copy;
    QString Target;
    QByteArray Digest; // SHA-512 of the copy's content
};

class TMERestartManifest
{
public:
    // The entries of AFile; none when it does not exist. An unreadable
    // file raises.
    static QList<TMERestartEntry> Load(const QString &AFile);
    // Writes the entries (replacing the file whole); no entries remove it.
    static void Save(const QString &AFile, const QList<TMERestartEntry> &AEntries);
};
