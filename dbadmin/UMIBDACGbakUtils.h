#pragma once
// Backup and restore of a database through the gbak tool of a Firebird
// installation, run as a child process on a worker. The tool's output lines
// go to the caller's sink; the password reaches the tool in its
// environment (ISC_PASSWORD), never on its command line, which every local
// user can read.

#include "core/base/UMDBVersionUtils.h"
#include "dbadmin/UMFBDBBaseThread.h"
#include "dbadmin/UMIBDACJobSteps.h"

#include <QProcessEnvironment>

class TMIBDACGbakThread : public TMIBDACConnectionThread
{
    Q_OBJECT

public:
    IMDBCompressor *FCompressor = nullptr; // not owned; none: a plain backup file
    QString FGbakFilename;

    bool GetBackupIsCompressed() const { return FCompressor != nullptr; }

    // The arguments of a backup: "-B -V", the options' switches, "-USER"
    // with the user, then the database and the file.
    static QStringList GetGBAKBackupCommandLine(const QString &ADatabase, const QString &ABackupFile,
                                                const QString &AUserName, TIBCBackupOptions AOptions,
                                                const QString &ASkipData);
    // The arguments of a restore (the file before the database); a page
    // size other than 1024 to 16384 becomes 8192.
    static QStringList GetGBAKRestoreCommandLine(const QString &ADatabase, const QString &ABackupFile,
                                                 const QString &AUserName, int APageSize, TIBCRestoreOptions AOptions,
                                                 const TMDBVersion &AGbakVersion, const QString &AFixFSSCharSet);
    // The environment of the tool: this process's, with the password.
    static QProcessEnvironment GetGbakEnvironment(const QString &APassword);
    // The tool's version as it reports it ("gbak -z").
    static TMDBVersion GetGbakVersion(const QString &AGbakFilename);
    // 0 passes; 259 raises "Stornováno uživatelem", anything else "Chyba".
    static void CheckGbakExitCode(int AExitCode);

protected:
    TMIBDACGbakThread(db::Attachment *AConnection, IMDBProgress *ACBProgress);
    // Runs the tool with AArguments and the connection's password, passing
    // its output lines to the sink; a cancel ends the tool and the job.
    void CreateGbakProcess(const QStringList &AArguments);
    QString ConnectString() const;
};

class TMIBDACGbakBackupThread : public TMIBDACGbakThread
{
    Q_OBJECT

public:
    TMIBDACGbakBackupThread(db::Attachment *AConnection, IMDBProgress *ACBProgress);

    QString FBackupFile;
    TIBCBackupOptions FOptions;
    QString FSkipData;

protected:
    void Execute() override;
};

class TMIBDACGbakRestoreThread : public TMIBDACGbakThread
{
    Q_OBJECT

public:
    TMIBDACGbakRestoreThread(db::Attachment *AConnection, IMDBProgress *ACBProgress);

    QString FBackupFile;
    QString FFixFSSDataCharSet;
    TIBCRestoreOptions FOptions;
    int FPageSize = 8192;

protected:
    void Execute() override;
};

void IBDACGbakBackup(db::Attachment &AConnection, const QString &AGbakFilename, const QString &ABackupFile,
                     bool AAskBeforeOverwrite, const QString &ASkipData, IMDBProgress *ACBProgress,
                     IMDBCompressor *ACompressor, TIBCBackupOptions AOptions);
void IBDACGbakRestore(db::Attachment &AConnection, const QString &ARestoreUser, const QString &AGbakFilename,
                      const QString &AFixFSSDataCharSet, int APageSize, IMDBProgress *ACBProgress,
                      IMDBCompressor *ACompressor, TIBCRestoreOptions AOptions, const QString &ABackupFile);
