#pragma once
// The web updater's orders from its command line, and the rule whether a
// check is due.

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TMUpdaterArgs
{
    QString URL;
    // As given; VersionText() reads it as four parts.
    QString Version;
    // The state key: "Software\niravel\Quillan3", followed by "\" and the
    // caller's sub-key when one is given.
    QString RegKey;
    // Without a trailing delimiter; empty means the default folder.
    QString DownloadDir;
    int Timeout = 3600;
    // The caller's process id; 0 means no receiver.
    qint64 AppRecHandle = 0;
    QString MutexName;
    bool Silent = false;
    bool Force = false;
};

// Every "name=value" argument is one setting and "silent"/"force" are flags;
// names are compared without regard to case, at any position; a value in
// double quotes loses them.
TMUpdaterArgs ParseUpdaterArgs(const QStringList &AArgs);

// The current version in four parts; a text that is not a version number
// raises the version error.
QString UpdaterVersionText(const QString &AVersion);

// Due when more than ATimeout seconds lie between ALastCheck and ANow (in
// either direction; an invalid time is the earliest), when no last version
// is known, or when the last version found is newer than ACurrent.
bool CheckNeeded(const QDateTime &ALastCheck, const QString &ALastVersion, const QString &ACurrent, int ATimeout,
                 const QDateTime &ANow);
