#pragma once
// The settings the setup library reads and writes during an installer's
// run: a copy of this computer's (so that it sees their keys) in a temp
// folder, which names the database file (DBFilename under "database" of
// the machine hive). The computer's own settings stay as they are and
// count again in this process when it ends.

#include <QStringList>
#include <QTemporaryDir>

class TPrivateSettings
{
public:
    explicit TPrivateSettings(const QString &ADatabase);
    ~TPrivateSettings();
    TPrivateSettings(const TPrivateSettings &) = delete;
    TPrivateSettings &operator=(const TPrivateSettings &) = delete;

private:
    QTemporaryDir FDir;
    QStringList FSaved; // the machine's and the user's folder
};
