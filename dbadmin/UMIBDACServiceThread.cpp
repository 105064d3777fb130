/*
 * Backs up, restores and rebuilds databases through the Firebird service manager, on a worker that
 * the caller waits for. The entry functions do their checks and questions first, then fill in a
 * worker's fields and start it. Its Execute prepares the files and makes the service call through
 * RunService, which relays the output lines and detaches the service afterwards. A restore that
 * replaces a database first builds a copy and opens it, then renames it over a local database or
 * restores a second time on a server. A rebuild chains a backup and a replacing restore over one
 * file.
 */
#include "dbadmin/UMIBDACServiceThread.h"

#include "dbadmin/UMFIBDatabaseClassHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

QString Native(const QString &APath)
{
    return QDir::toNativeSeparators(APath);
}

// Restores the sink's cancel state when it goes.
class TCanAbortRestore
{
public:
    // Reads the state at construction, so the object must be created before the first
    // MDBSetCanAbort it is meant to undo.
    explicit TCanAbortRestore(IMDBProgress *ASink) : FSink(ASink), FCanAbort(MDBGetCanAbort(ASink)) {}
    ~TCanAbortRestore() { MDBSetCanAbort(FSink, FCanAbort); }

private:
    IMDBProgress *FSink;
    bool FCanAbort;
};

// Closes an open connection for a job that needs it closed; a page size
// below 1 becomes the open database's own first.
void CloseForJob(db::Attachment &AConnection, int *APageSize)
{
    if (!AConnection.IsConnected())
        return;
    // The page size can be read only while the connection is open, hence before Detach. A null
    // APageSize skips the step, and a connection that was already closed leaves a value below 1 as
    // it is.
    if (APageSize && *APageSize < 1)
        *APageSize = AConnection.PageSize();
    AConnection.Detach();
}

} // namespace

void AssignConnectionToService(db::Service &AService, const db::Attachment &AConnection)
{
    AService.Attach(ServiceParamsOf(AConnection.Params()));
}

// ---- base ---------------------------------------------------------------------

TMIBDACCustomServiceThread::TMIBDACCustomServiceThread(db::Attachment *AConnection, IMDBProgress *ACBProgress)
    : TMIBDACConnectionThread(TMDBBuild::IBDAC, AConnection, ACBProgress), FService(std::make_unique<db::Service>())
{
}

// Runs one service action and leaves the service detached on success and failure alike, so a
// further action needs a new Attach first. Both paths also send the buffered lines, which lets the
// tool's last messages reach the sink before an error is raised.
void TMIBDACCustomServiceThread::RunService(const std::function<void(const db::Service::LineCallback &)> &AAction)
{
    try {
        // A cancel throws from inside this callback, passes out through the service call and lands
        // in the handler below.
        AAction([this](const QString &ALine) { CheckCBProgressResult(AddMsgToBuffer(pkMsg, 0, ALine)); });
    } catch (...) {
        FService->Detach();
        SendMsgBuffer(0);
        throw;
    }
    FService->Detach();
    SendMsgBuffer(0);
}

// ---- backup ---------------------------------------------------------------------

TMIBDACBackupServiceThread::TMIBDACBackupServiceThread(db::Attachment *AConnection, IMDBProgress *ACBProgress)
    : TMIBDACCustomServiceThread(AConnection, ACBProgress)
{
    CheckThreadDoesntExists(AConnection);
    // The service logs in here, on the thread that constructs the worker, so a refused login
    // raises before the job starts. The connection's parameters must therefore be final by now.
    AssignConnectionToService(*FService, *AConnection);
}

void TMIBDACBackupServiceThread::Execute()
{
    const QString database = ServiceDatabaseName(DatabaseParams());
    AddMsgToBuffer(pkShowProgressBar, false, QString());
    AddMsgToBuffer(pkMsgProgress, 0, QStringLiteral("Zálohuji databázi \"%1\"").arg(database));

    // A compressed backup goes through a private temporary folder; a plain
    // one that this process writes replaces the file only when complete.
    std::unique_ptr<TMDBJobTempDir> tempDir;
    // Both owners are declared outside the branches because target points into them until the
    // packing or the Commit at the end.
    std::unique_ptr<TMDBReplacementFile> replacement;
    QString target = FBackupFilename;
    // With a compressor, "/bak/shop.zip" is first written as "shop.fbk" in the temporary folder
    // and packed afterwards. Without one, a plain database path writes to a hidden file beside the
    // target, and a database name with a server hands FBackupFilename to the service unchanged.
    if (FCompressor) {
        tempDir = std::make_unique<TMDBJobTempDir>();
        target = tempDir->FileFor(FBackupFilename, QStringLiteral(".fbk"));
    } else if (!db::Attachment::IsRemoteName(DatabaseParams().Database)) {
        replacement = std::make_unique<TMDBReplacementFile>(FBackupFilename);
        target = replacement->Path();
    }

    db::BackupRequest request;
    request.Database = database;
    request.BackupFile = target;
    request.Options = ServiceBackupFlags(FOptions);
    RunService([&](const db::Service::LineCallback &AOnLine) { FService->Backup(request, AOnLine); });

    if (FCompressor) {
        AddMsgToBuffer(pkShowProgressBar, true, QString());
        AddMsgToBuffer(pkMsgProgress, 0, QStringLiteral("Zálohuji databázi, komprese souborů"));
        AddMsgToBuffer(pkMsgProgress, 0, QStringLiteral("Komprese typu %1").arg(FCompressor->GetCompressType()));
        CompressOnWorker(*this, *FCompressor, target, FBackupFilename);
    } else if (replacement) {
        // Reached only when RunService returned normally; an exception skips it, and the
        // replacement's destructor discards the partial backup.
        replacement->Commit();
    }
    AddMsgToBuffer(pkMsg, 0, QStringLiteral("Zálohování databáze bylo úspěšné"));
    // RunService sent the buffer before the success line was added, so it is sent once more.
    SendMsgBuffer(0);
}

void IBDACServiceBackup(db::Attachment &AConnection, const QString &ABackupFile, TIBCBackupOptions AOptions,
                        bool AAskBeforeOverwrite, IMDBProgress *ACBProgress, IMDBCompressor *ACompressor)
{
    // The administrator check needs an open connection; for a closed one it is skipped.
    if (AConnection.IsConnected())
        TFIBDatabaseHelper(AConnection, TMDBBuild::IBDAC).CheckIsAdmin();
    // The service writes the file on the database's computer: only a file
    // there can be asked about.
    if (AAskBeforeOverwrite && IsDatabaseOnThisComputer(AConnection))
        AskBeforeOverwrite(ABackupFile);
    // Built after the question, because the constructor already attaches to the service and a No
    // should end the operation before that.
    TMIBDACBackupServiceThread worker(&AConnection, ACBProgress);
    worker.FCompressor = ACompressor;
    worker.FBackupFilename = ABackupFile;
    worker.FOptions = AOptions;
    worker.StartAndWait();
}

// ---- restore ---------------------------------------------------------------------

TMIBDACRestoreServiceThread::TMIBDACRestoreServiceThread(db::Attachment *AConnection, IMDBProgress *ACBProgress)
    : TMIBDACCustomServiceThread(AConnection, ACBProgress)
{
    AssignConnectionToService(*FService, *AConnection);
    CheckThreadDoesntExists(AConnection);
}

void TMIBDACRestoreServiceThread::Execute()
{
    // Lives until Execute returns: the extracted files are read by the restore, and twice when a
    // database on a server is replaced.
    std::unique_ptr<TMDBJobTempDir> tempDir;
    QStringList files{FBackupFilename};
    if (FCompressor) {
        AddMsgToBuffer(pkShowProgressBar, true, QString());
        AddMsgToBuffer(pkMsgProgress, 0, QStringLiteral("Obnovuji databázi ze zálohy, extrakce souborů"));
        tempDir = std::make_unique<TMDBJobTempDir>();
        // One archive may hold several files; their order in the archive is the order in which the
        // restore request lists them.
        files = ExtractOnWorker(*this, *FCompressor, FBackupFilename, tempDir->Path());
    }
    const QString database = ServiceDatabaseName(DatabaseParams());
    AddMsgToBuffer(pkShowProgressBar, false, QString());
    AddMsgToBuffer(pkMsgProgress, 0, QStringLiteral("Obnovuji databázi \"%1\" ze zálohy").arg(database.trimmed()));

    // Without roReplace the database is created directly. With it, "/db/shop.fdb" goes to
    // RestoreReplacingLocal and "srv:/db/shop.fdb" to RestoreReplacingOnServer.
    if (!FOptions.Contains(roReplace))
        Restore(files, database, ServiceRestoreFlags(FOptions));
    else if (db::Attachment::IsRemoteName(DatabaseParams().Database))
        RestoreReplacingOnServer(files);
    else
        RestoreReplacingLocal(files);

    AddMsgToBuffer(pkMsg, 0, QStringLiteral("Obnovení databáze bylo úspěšné"));
    SendMsgBuffer(0);
}

void TMIBDACRestoreServiceThread::Restore(const QStringList &AFiles, const QString &ADatabase, unsigned AFlags)
{
    db::RestoreRequest request;
    request.BackupFiles = AFiles;
    request.Database = ADatabase;
    request.Options = AFlags;
    request.PageSize = FPageSize;
    request.FixFssCharset = FFixFSSDataCharSet;
    // The first call uses the attachment made in the constructor. RunService detaches after each
    // run, so the second restore of RestoreReplacingOnServer has to attach again.
    if (!FService->IsAttached())
        FService->Attach(ServiceParamsOf(DatabaseParams()));
    RunService([&](const db::Service::LineCallback &AOnLine) { FService->Restore(request, AOnLine); });
}

void TMIBDACRestoreServiceThread::RestoreReplacingLocal(const QStringList &AFiles)
{
    TIBCRestoreOptions options = FOptions;
    // The restore goes to a file that does not exist yet, so the flags must say create instead of
    // replace.
    options.Exclude(roReplace);
    const QString database = DatabaseParams().Database;
    try {
        // Declared inside the try block, so on failure the new file is removed before the handler
        // adds its text.
        TMDBReplacementFile replacement(database);
        Restore(AFiles, replacement.Path(), ServiceRestoreFlags(options));
        db::ConnectParams params = DatabaseParams();
        params.Database = replacement.Path();
        // Opening the copy proves that the engine accepts it; a failure here throws while the old
        // database is still in place.
        db::Attachment(params).Detach();
        // An attachment still open on the old file would go on writing
        // into it after the swap, and its work would be lost.
        if (QFileInfo::exists(database)) {
            db::Attachment current(DatabaseParams());
            TFIBDatabaseHelper(current, TMDBBuild::IBDAC).CheckNoOtherUsers();
            // This check's own attachment must be closed as well before the file is swapped.
            current.Detach();
        }
        replacement.Commit();
    } catch (const Exception &e) {
        throw Exception(e.Message() + QStringLiteral("\r\nDatabáze \"%1\" zůstala beze změny.").arg(Native(database)));
    }
}

void TMIBDACRestoreServiceThread::RestoreReplacingOnServer(const QStringList &AFiles)
{
    // The server's files cannot be renamed from here: the backup is
    // restored into a new file first, and the database is replaced only
    // when that copy is whole and opens. The copy stays if the replacing
    // restore fails.
    TIBCRestoreOptions options = FOptions;
    options.Exclude(roReplace);
    const TFBDBDatabaseName name = ParseDatabaseName(DatabaseParams().Database);
    // "/db/shop.fdb" with 0x2f gives "/db/shop.fdb.0000002f.new", in the same folder on the
    // server.
    const QString copyPath = QStringLiteral("%1.%2.new").arg(name.Path).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                             QLatin1Char('0'));
    db::ConnectParams copyParams = DatabaseParams();
    // The service takes the bare path on its server, but an attachment needs the server in front:
    // "srv:/db/shop.fdb.0000002f.new".
    copyParams.Database = name.Server + QLatin1Char(':') + copyPath;
    try {
        Restore(AFiles, copyPath, ServiceRestoreFlags(options));
        db::Attachment(copyParams).Detach();
    } catch (const Exception &e) {
        try {
            // Removes a copy that was created but is incomplete or does not open. An error here is
            // swallowed so that the original one is reported.
            db::Attachment(copyParams).Drop();
        } catch (const std::exception &) {
            // The restore did not create it.
        }
        throw Exception(e.Message() + QStringLiteral("\r\nDatabáze \"%1\" zůstala beze změny.").arg(name.Path));
    }
    try {
        // The second restore reads the same backup files with the unchanged options, so roReplace
        // now applies to the real database. From here a failure may leave that database damaged,
        // which is why the message names the copy instead of promising no change.
        Restore(AFiles, name.Path, ServiceRestoreFlags(FOptions));
    } catch (const Exception &e) {
        throw Exception(e.Message()
                        + QStringLiteral("\r\nÚplná kopie databáze obnovená ze zálohy je na serveru v souboru \"%1\".")
                              .arg(copyPath));
    }
    // The copy is dropped only after the replacing restore has succeeded.
    db::Attachment(copyParams).Drop();
}

void IBDACServiceRestore(db::Attachment &AConnection, const QString &ARestoreUser, const QString &ABackupFile,
                         const QString &AFixFSSDataCharSet, int APageSize, IMDBProgress *ACBProgress,
                         IMDBCompressor *ACompressor, TIBCRestoreOptions AOptions)
{
    // Closing comes first because LoginForRestore insists on a closed connection. APageSize is
    // this function's own copy, so the caller's value does not change.
    CloseForJob(AConnection, &APageSize);
    LoginForRestore(AConnection, ARestoreUser, false);
    // Constructed after the login, since the constructor attaches the service with whatever
    // parameters the connection holds at that moment.
    TMIBDACRestoreServiceThread worker(&AConnection, ACBProgress);
    worker.FBackupFilename = ABackupFile;
    worker.FCompressor = ACompressor;
    worker.FOptions = AOptions;
    worker.FFixFSSDataCharSet = AFixFSSDataCharSet;
    worker.FPageSize = APageSize;
    worker.StartAndWait();
}

// ---- rebuild ---------------------------------------------------------------------

void IBDACServiceRebuild(db::Attachment &AConnection, const QString &ATempBackupFile, IMDBProgress *ACBProgress,
                         const QString &AFixFSSDataCharSet, int APageSize, bool AMetadataOnly)
{
    // Both checks need the open connection, so they precede CloseForJob.
    if (AConnection.IsConnected()) {
        TFIBDatabaseHelper helper(AConnection, TMDBBuild::IBDAC);
        helper.CheckIsAdmin();
        helper.CheckNoOtherUsers();
    }
    CloseForJob(AConnection, &APageSize);
    TFIBDatabaseHelper(AConnection, TMDBBuild::IBDAC).CheckNotConnected();

    // Puts the caller's cancel state back on return and on any exception, after it is switched off
    // for the restore below.
    TCanAbortRestore canAbort(ACBProgress);
    {
        // The block destroys the backup worker and its service before the restore worker is built
        // on the same connection.
        TMIBDACBackupServiceThread backup(&AConnection, ACBProgress);
        backup.FBackupFilename = ATempBackupFile;
        if (AMetadataOnly)
            backup.FOptions = {boMetadataOnly};
        backup.StartAndWait();
    }

    // Cancelling is possible during the backup, which leaves the database untouched, but not
    // during the restore that replaces it.
    MDBSetCanAbort(ACBProgress, false);
    // With a character set given, the set holds roReplace, roFixFssData and roFixFssMetadata: 16 +
    // 512 + 1024 = 1552. Only roReplace turns into a service flag; the character set travels in
    // the restore request.
    TIBCRestoreOptions options{roReplace};
    if (!AFixFSSDataCharSet.trimmed().isEmpty())
        options = options + TIBCRestoreOptions{roFixFssData, roFixFssMetadata};
    try {
        // Asks for nothing when the connection already has a password. It stands inside the try
        // block so that a cancelled login also tells the user where the backup is.
        LoginForRestore(AConnection, AConnection.Params().User, false);
        TMIBDACRestoreServiceThread restore(&AConnection, ACBProgress);
        restore.FBackupFilename = ATempBackupFile;
        restore.FOptions = options;
        restore.FFixFSSDataCharSet = AFixFSSDataCharSet;
        restore.FPageSize = APageSize;
        restore.StartAndWait();
    } catch (const EAbort &) {
        // A silent abort passes on unchanged; the handler below would turn it into an error with a
        // message.
        throw;
    } catch (const Exception &e) {
        throw EMIBDACRebuildRestoreError(e.Message()
                                         + QStringLiteral("\r\nZáloha dat zůstala v souboru \"%1\".").arg(Native(ATempBackupFile)));
    }
}
