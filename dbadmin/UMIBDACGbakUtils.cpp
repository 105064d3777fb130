/*
 * Backs up and restores a database by running the external gbak tool on this computer.
 * IBDACGbakBackup and IBDACGbakRestore check the request, fill a worker and wait for it; the
 * worker's Execute builds the argument list and passes it to CreateGbakProcess, which starts the
 * tool, forwards its output and turns cancellation or a bad exit into an exception. Compression
 * follows a finished backup, and extraction comes before a restore. The password travels in the
 * child's environment, not in the arguments.
 */
#include "dbadmin/UMIBDACGbakUtils.h"

#include "dbadmin/UMFIBDatabaseClassHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// How long the tool may take to tell its version.
constexpr int VersionTimeoutMs = 10000;

} // namespace

TMIBDACGbakThread::TMIBDACGbakThread(db::Attachment *AConnection, IMDBProgress *ACBProgress)
    : TMIBDACConnectionThread(TMDBBuild::IBDAC, AConnection, ACBProgress)
{
}

// The database comes before the backup file here, while a restore names them the other way round.
// With boMetadataOnly alone the list is -B -V -METADATA -USER, the user, the database, the file.
QStringList TMIBDACGbakThread::GetGBAKBackupCommandLine(const QString &ADatabase, const QString &ABackupFile,
                                                        const QString &AUserName, TIBCBackupOptions AOptions,
                                                        const QString &ASkipData)
{
    QStringList args{QStringLiteral("-B"), QStringLiteral("-V")};
    // gbak collects garbage during a backup by default; -GARBAGE_COLLECT turns that off, which is
    // why it belongs to boNoGarbageCollection.
    const std::pair<TIBCBackupOption, const char *> switches[] = {
        {boIgnoreChecksums, "-IGNORE"},         {boIgnoreLimbo, "-LIMBO"},
        {boMetadataOnly, "-METADATA"},          {boNoGarbageCollection, "-GARBAGE_COLLECT"},
        {boOldMetadataDesc, "-OLD_DESCRIPTIONS"}, {boNonTransportable, "-NT"},
        {boConvertExtTables, "-CONVERT"},
    };
    ForEachIncluded(AOptions, switches, [&args](const char *ASwitch) { args << QString::fromLatin1(ASwitch); });
    // The expression is an argument of its own, so blanks in it need no quoting. IBDACGbakBackup
    // refuses a blank one, which would leave the switch without a usable value.
    if (AOptions.Contains(boSkipData))
        args << QStringLiteral("-SKIP_DATA") << ASkipData;
    args << QStringLiteral("-USER") << AUserName << ADatabase << ABackupFile;
    return args;
}

QStringList TMIBDACGbakThread::GetGBAKRestoreCommandLine(const QString &ADatabase, const QString &ABackupFile,
                                                         const QString &AUserName, int APageSize,
                                                         TIBCRestoreOptions AOptions, const TMDBVersion &AGbakVersion,
                                                         const QString &AFixFSSCharSet)
{
    // A size outside this list becomes 8192: 0 and 3000 do, 4096 stays. A caller with no known
    // page size may therefore pass 0.
    if (APageSize != 1024 && APageSize != 2048 && APageSize != 4096 && APageSize != 8192 && APageSize != 16384)
        APageSize = 8192;
    QStringList args;
    // From version 2 on, -R creates the database and overwrites an existing one only when
    // OVERWRITE follows. Older tools took -R for replace, so they get the distinct -REP or -C.
    if (AGbakVersion.Major() >= 2) {
        args << QStringLiteral("-R");
        if (AOptions.Contains(roReplace))
            args << QStringLiteral("OVERWRITE");
    } else {
        args << (AOptions.Contains(roReplace) ? QStringLiteral("-REP") : QStringLiteral("-C"));
    }
    args << QStringLiteral("-V") << QStringLiteral("-PAGE_SIZE") << QString::number(APageSize);
    const std::pair<TIBCRestoreOption, const char *> switches[] = {
        {roDeactivateIndexes, "-INACTIVE"},     {roNoShadow, "-KILL"},
        {roNoValidityCheck, "-NO_VALIDITY"},    {roOneRelationAtATime, "-ONE_AT_A_TIME"},
        {roUseAllSpace, "-USE_ALL_SPACE"},
    };
    ForEachIncluded(AOptions, switches, [&args](const char *ASwitch) { args << QString::fromLatin1(ASwitch); });
    // One character set serves both metadata and data: WIN1250 yields -FIX_FSS_METADATA WIN1250
    // -FIX_FSS_DATA WIN1250. A blank one adds neither switch.
    const QString fss = AFixFSSCharSet.trimmed();
    if (!fss.isEmpty())
        args << QStringLiteral("-FIX_FSS_METADATA") << fss << QStringLiteral("-FIX_FSS_DATA") << fss;
    args << QStringLiteral("-USER") << AUserName << ABackupFile << ADatabase;
    return args;
}

QProcessEnvironment TMIBDACGbakThread::GetGbakEnvironment(const QString &APassword)
{
    // Starts from this program's environment, so that the tool still finds its libraries and
    // settings, and changes only the two login variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), APassword);
    // The user goes on the command line; a user from the environment must
    // not be taken instead.
    env.remove(QStringLiteral("ISC_USER"));
    return env;
}

TMDBVersion TMIBDACGbakThread::GetGbakVersion(const QString &AGbakFilename)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AGbakFilename, {QStringLiteral("-z")});
    // The wait also returns false when the tool could not be started, so a wrong path and a
    // timeout end in the same error.
    if (!process.waitForFinished(VersionTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        throw EMIBDACGbakError(QStringLiteral("Verzi programu \"%1\" nelze zjistit").arg(AGbakFilename));
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    // "gbak:gbak version LI-V3.0.11.33637 Firebird 3.0"
    const qsizetype at = output.indexOf(QLatin1String("version"), 0, Qt::CaseInsensitive);
    // The search begins at the word "version", so digits printed before it, such as those in a
    // path, are not taken for the number.
    const QString number = at < 0 ? QString() : ExtractVersionNumber(output.mid(at));
    if (number.isEmpty())
        throw EMIBDACGbakError(QStringLiteral("Verzi programu \"%1\" nelze zjistit").arg(AGbakFilename));
    return TMDBVersion::Create(number);
}

// Code 0 is success and 259 is reported as a cancellation. Others, such as 1, give only a general
// error; the details are in the output lines already passed on.
void TMIBDACGbakThread::CheckGbakExitCode(int AExitCode)
{
    if (AExitCode == 0)
        return;
    if (AExitCode == 259)
        throw EMIBDACGbakError(MDBCancelledMsg());
    throw EMIBDACGbakError(QStringLiteral("Chyba"));
}

QString TMIBDACGbakThread::ConnectString() const
{
    // This attachment is not opened here; it only carries the worker's parameters to the helper
    // that forms the connect string.
    db::Attachment connection;
    connection.SetParams(DatabaseParams());
    return TFIBDatabaseHelper(connection, TMDBBuild::IBDAC).GetDatabaseConnectString();
}

void TMIBDACGbakThread::CreateGbakProcess(const QStringList &AArguments)
{
    if (!QFileInfo::exists(FGbakFilename))
        throw EMIBDACGbakError(QStringLiteral("Soubor \"%1\" neexistuje").arg(FGbakFilename));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A relative path among the arguments is resolved by the tool against its own folder, so
    // callers should pass full paths.
    process.setWorkingDirectory(QFileInfo(FGbakFilename).absolutePath());
    process.setProcessEnvironment(GetGbakEnvironment(DatabaseParams().Password));
    process.start(FGbakFilename, AArguments);
    if (!process.waitForStarted())
        throw EMIBDACGbakError(process.errorString());

    // The tool's lines go to the sink as they come; a cancel ends it.
    const auto passLines = [&](bool AAll) {
        // While the tool runs, only complete lines are taken, so half a line waits for its rest.
        // With AAll the last piece is taken even without a line end.
        while (process.canReadLine() || (AAll && process.bytesAvailable() > 0)) {
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            if (!AddMsgToBuffer(pkMsg, 0, line) || Terminated()) {
                // The wait after the kill lets the process really end before the exception
                // destroys its QProcess object.
                process.kill();
                process.waitForFinished();
                throw EMIBDACGbakError(MDBCancelledMsg());
            }
        }
    };
    // Wakes at least every half second to forward output. The wait also returns false for a
    // process that has already ended, so the state test keeps the loop from running forever.
    while (!process.waitForFinished(500)) {
        if (process.state() == QProcess::NotRunning)
            break;
        passLines(false);
        // passLines notices a cancel only when a line arrives; this test covers a tool that is
        // silent.
        if (IsAborted() || Terminated()) {
            process.kill();
            process.waitForFinished();
            throw EMIBDACGbakError(MDBCancelledMsg());
        }
    }
    // Output left over from the last interval must go out before the exit is judged, since it
    // often holds the tool's own error message.
    passLines(true);
    SendMsgBuffer(0);
    // The exit code means something only after a normal exit, so a crash is sorted out first.
    if (process.exitStatus() != QProcess::NormalExit)
        throw EMIBDACGbakError(QStringLiteral("Chyba"));
    CheckGbakExitCode(process.exitCode());
}

// ---- backup ---------------------------------------------------------------------

TMIBDACGbakBackupThread::TMIBDACGbakBackupThread(db::Attachment *AConnection, IMDBProgress *ACBProgress)
    : TMIBDACGbakThread(AConnection, ACBProgress)
{
}

void TMIBDACGbakBackupThread::Execute()
{
    AddMsgToBuffer(pkShowProgressBar, false, QString());
    AddMsgToBuffer(pkMsgProgress, 0, QStringLiteral("Zálohuji databázi \"%1\"").arg(DatabaseParams().Database));
    SendMsgBuffer(0);

    // gbak writes on this computer: into a private temporary folder for an
    // archive, else beside the file, which is replaced only when complete.
    std::unique_ptr<TMDBJobTempDir> tempDir;
    // Both holders are declared outside the branches so that they outlive the tool run and the
    // compression or commit that follows.
    std::unique_ptr<TMDBReplacementFile> replacement;
    QString output;
    if (GetBackupIsCompressed()) {
        tempDir = std::make_unique<TMDBJobTempDir>();
        output = tempDir->FileFor(FBackupFile, QStringLiteral(".fbk"));
    } else {
        replacement = std::make_unique<TMDBReplacementFile>(FBackupFile);
        output = replacement->Path();
    }
    // Throws on failure or cancel, so the compression and the commit below are reached only with a
    // finished backup.
    CreateGbakProcess(GetGBAKBackupCommandLine(ConnectString(), output, DatabaseParams().User, FOptions, FSkipData));
    SendMsgBuffer(0);
    if (GetBackupIsCompressed()) {
        AddMsgToBuffer(pkShowProgressBar, true, QString());
        AddMsgToBuffer(pkMsgProgress, 0, QStringLiteral("Zálohuji databázi, komprese souborů"));
        SendMsgBuffer(0);
        AddMsgToBuffer(pkMsgProgress, 0, QStringLiteral("Komprese typu %1").arg(FCompressor->GetCompressType()));
        CompressOnWorker(*this, *FCompressor, output, FBackupFile);
    } else {
        replacement->Commit();
    }
    AddMsgToBuffer(pkMsg, 0, QStringLiteral("Zálohování databáze bylo úspěšné"));
    SendMsgBuffer(0);
}

void IBDACGbakBackup(db::Attachment &AConnection, const QString &AGbakFilename, const QString &ABackupFile,
                     bool AAskBeforeOverwrite, const QString &ASkipData, IMDBProgress *ACBProgress,
                     IMDBCompressor *ACompressor, TIBCBackupOptions AOptions)
{
    // Without an open connection the rights cannot be asked for here; the tool then logs in by
    // itself with the connection's parameters.
    if (AConnection.IsConnected())
        TFIBDatabaseHelper(AConnection, TMDBBuild::IBDAC).CheckIsAdmin();
    if (AOptions.Contains(boSkipData) && ASkipData.trimmed().isEmpty())
        throw EMIBDACGbakError(
            QStringLiteral("Pokud je při zálohování zadán parametr skip_data je třeba zadat výraz pro vynechání dat"));
    // gbak runs here and writes the file here, whatever server it reads.
    if (AAskBeforeOverwrite)
        AskBeforeOverwrite(ABackupFile);
    TMIBDACGbakBackupThread worker(&AConnection, ACBProgress);
    worker.FGbakFilename = AGbakFilename;
    worker.FBackupFile = ABackupFile;
    worker.FOptions = AOptions;
    worker.FSkipData = ASkipData;
    worker.FCompressor = ACompressor;
    worker.StartAndWait();
}

// ---- restore ---------------------------------------------------------------------

TMIBDACGbakRestoreThread::TMIBDACGbakRestoreThread(db::Attachment *AConnection, IMDBProgress *ACBProgress)
    : TMIBDACGbakThread(AConnection, ACBProgress)
{
}

void TMIBDACGbakRestoreThread::Execute()
{
    std::unique_ptr<TMDBJobTempDir> tempDir;
    QString backupFile = FBackupFile;
    if (GetBackupIsCompressed()) {
        AddMsgToBuffer(pkShowProgressBar, true, QString());
        AddMsgToBuffer(pkMsgProgress, 0, QStringLiteral("Obnovuji databázi ze zálohy, extrakce souborů"));
        SendMsgBuffer(0);
        tempDir = std::make_unique<TMDBJobTempDir>();
        // Only the first extracted file is used as the backup. The folder must live until the tool
        // has read it, hence tempDir at the top.
        backupFile = ExtractOnWorker(*this, *FCompressor, FBackupFile, tempDir->Path()).constFirst();
        if (!QFileInfo::exists(backupFile))
            throw EMIBDACGbakError(QStringLiteral("Soubor \"%1\" neexistuje").arg(backupFile));
    }
    AddMsgToBuffer(pkShowProgressBar, false, QString());
    AddMsgToBuffer(pkMsgProgress, 0, QStringLiteral("Obnovuji databázi \"%1\" ze zálohy").arg(DatabaseParams().Database));
    SendMsgBuffer(0);
    // GetGbakVersion runs the tool once before the restore, because the version decides how
    // replacing is spelled. If it cannot be read, the restore does not start.
    CreateGbakProcess(GetGBAKRestoreCommandLine(ConnectString(), backupFile, DatabaseParams().User, FPageSize, FOptions,
                                                GetGbakVersion(FGbakFilename), FFixFSSDataCharSet));
    SendMsgBuffer(0);
    AddMsgToBuffer(pkMsg, 0, QStringLiteral("Obnovení databáze bylo úspěšné"));
    SendMsgBuffer(0);
}

void IBDACGbakRestore(db::Attachment &AConnection, const QString &ARestoreUser, const QString &AGbakFilename,
                      const QString &AFixFSSDataCharSet, int APageSize, IMDBProgress *ACBProgress,
                      IMDBCompressor *ACompressor, TIBCRestoreOptions AOptions, const QString &ABackupFile)
{
    if (AConnection.IsConnected()) {
        TFIBDatabaseHelper helper(AConnection, TMDBBuild::IBDAC);
        helper.CheckIsAdmin();
        // The page size must be read before Detach. With 0 given and a connected database of 4096,
        // the restore keeps 4096; without a connection the 0 goes on and becomes 8192.
        if (APageSize < 1)
            APageSize = AConnection.PageSize();
        // Asked while still connected; the own connection is then closed too, so that it does not
        // hold the database during the restore.
        helper.CheckNoOtherUsers();
        AConnection.Detach();
    }
    LoginForRestore(AConnection, ARestoreUser, true);
    // Created only after LoginForRestore has been given the connection and the restoring user. The
    // worker is local, and StartAndWait keeps this function waiting while it runs.
    TMIBDACGbakRestoreThread worker(&AConnection, ACBProgress);
    worker.FGbakFilename = AGbakFilename;
    worker.FBackupFile = ABackupFile;
    worker.FCompressor = ACompressor;
    worker.FOptions = AOptions;
    worker.FPageSize = APageSize;
    worker.FFixFSSDataCharSet = AFixFSSDataCharSet;
    worker.StartAndWait();
}
