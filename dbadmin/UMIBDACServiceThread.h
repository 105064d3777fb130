#pragma once
// Backup, restore and rebuild of a database through the server's services
// API (the local version: the embedded engine's service manager), each on
// a worker that reports the engine's verbose lines to the caller's sink.
//
// Every operation is called on the GUI thread and returns when its worker
// has ended; a failure of the job is raised there. A restore that replaces
// a database on this computer restores into a new file beside it and puts
// that file in place only once it is complete and opens; the database is
// never left half-restored.

#include "dbadmin/UMFBDBBaseThread.h"
#include "dbadmin/UMIBDACJobSteps.h"

// Base of the services-API workers: the service, attached on the GUI
// thread when the worker is made, lives as long as the worker.
class TMIBDACCustomServiceThread : public TMIBDACConnectionThread
{
    Q_OBJECT

public:
    db::Service &Service() { return *FService; }

protected:
    TMIBDACCustomServiceThread(db::Attachment *AConnection, IMDBProgress *ACBProgress);
    // Runs one service action: each line of its output is queued as a
    // message and the sink's answer checked (a cancel stops the job); the
    // service is detached afterwards in every case and the queue
    // delivered.
    void RunService(const std::function<void(const db::Service::LineCallback &)> &AAction);

    std::unique_ptr<db::Service> FService;
};

class TMIBDACBackupServiceThread : public TMIBDACCustomServiceThread
{
    Q_OBJECT

public:
    TMIBDACBackupServiceThread(db::Attachment *AConnection, IMDBProgress *ACBProgress);

    QString FBackupFilename;
    IMDBCompressor *FCompressor = nullptr; // not owned
    TIBCBackupOptions FOptions;

protected:
    void Execute() override;
};

class TMIBDACRestoreServiceThread : public TMIBDACCustomServiceThread
{
    Q_OBJECT

public:
    TMIBDACRestoreServiceThread(db::Attachment *AConnection, IMDBProgress *ACBProgress);

    QString FBackupFilename;
    IMDBCompressor *FCompressor = nullptr; // not owned
    TIBCRestoreOptions FOptions;
    QString FFixFSSDataCharSet;
    int FPageSize = 8192;

protected:
    void Execute() override;

private:
    void Restore(const QStringList &AFiles, const QString &ADatabase, unsigned AFlags);
    // Restores into a new file and puts it in place of the database.
    void RestoreReplacingLocal(const QStringList &AFiles);
    // A server's database: the backup is proved on a new copy first.
    void RestoreReplacingOnServer(const QStringList &AFiles);
};

// Backs the database up into ABackupFile (an archive when a compressor is
// given). The connection may be open (then an administrator's login is
// required) or closed.
void IBDACServiceBackup(db::Attachment &AConnection, const QString &ABackupFile, TIBCBackupOptions AOptions,
                        bool AAskBeforeOverwrite, IMDBProgress *ACBProgress, IMDBCompressor *ACompressor);
// Restores the connection's database from ABackupFile as ARestoreUser; a
// page size below 1 takes the open database's own. The connection is left
// closed.
void IBDACServiceRestore(db::Attachment &AConnection, const QString &ARestoreUser, const QString &ABackupFile,
                         const QString &AFixFSSDataCharSet, int APageSize, IMDBProgress *ACBProgress,
                         IMDBCompressor *ACompressor, TIBCRestoreOptions AOptions);
// Backs the database up into ATempBackupFile and restores it from there,
// replacing it (cancel is possible only during the backup). When the
// restore fails the database stays as it was and the error says where the
// backup file is; the caller keeps that file then. The connection is left
// closed.
void IBDACServiceRebuild(db::Attachment &AConnection, const QString &ATempBackupFile, IMDBProgress *ACBProgress,
                         const QString &AFixFSSDataCharSet, int APageSize, bool AMetadataOnly);

// Raised by IBDACServiceRebuild when the backup succeeded and the restore
// failed: the backup file holds the data.
WENDLOR_DECLARE_EXCEPTION(EMIBDACRebuildRestoreError, Exception)

// The connection's server, login and database for a service.
void AssignConnectionToService(db::Service &AService, const db::Attachment &AConnection);
