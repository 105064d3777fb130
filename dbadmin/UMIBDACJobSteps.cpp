/*
 * Supplies the steps around a backup or restore: turning option sets into service manager flags,
 * settling the overwrite and login questions, and keeping half-written files away from the real
 * ones. The questions are asked before a worker starts, while the flag, file and archive helpers
 * do their work inside the worker's job. A replacement is written under an invented name and takes
 * the target's name only through Commit; intermediate files live in a job's own folder. Failures
 * and cancels travel as exceptions, so the cleanup rests on destructors.
 */
#include "dbadmin/UMIBDACJobSteps.h"

#include "core/base/UMEQuestions.h"
#include "dbadmin/UMFBDBBaseThread.h"
#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "dbadmin/UMIBDACDBLoginDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

QString MDBCancelledMsg()
{
    return QStringLiteral("Stornováno uživatelem");
}

unsigned ServiceBackupFlags(TIBCBackupOptions AOptions)
{
    unsigned flags = 0;
    // An option without a row here adds no flag, as with boSkipData. {boIgnoreLimbo,
    // boMetadataOnly} yields isc_spb_bkp_ignore_limbo | isc_spb_bkp_metadata_only; an empty set
    // yields 0.
    const std::pair<TIBCBackupOption, unsigned> map[] = {
        {boIgnoreChecksums, isc_spb_bkp_ignore_checksums}, {boIgnoreLimbo, isc_spb_bkp_ignore_limbo},
        {boMetadataOnly, isc_spb_bkp_metadata_only},       {boNoGarbageCollection, isc_spb_bkp_no_garbage_collect},
        {boOldMetadataDesc, isc_spb_bkp_old_descriptions}, {boNonTransportable, isc_spb_bkp_non_transportable},
        {boConvertExtTables, isc_spb_bkp_convert},
    };
    ForEachIncluded(AOptions, map, [&flags](unsigned AFlag) { flags |= AFlag; });
    return flags;
}

unsigned ServiceRestoreFlags(TIBCRestoreOptions AOptions)
{
    // Exactly one of the two modes is the starting value, and roReplace alone decides it:
    // roCreateNewDB is not consulted, so even an empty set means create.
    unsigned flags = AOptions.Contains(roReplace) ? isc_spb_res_replace : isc_spb_res_create;
    const std::pair<TIBCRestoreOption, unsigned> map[] = {
        {roDeactivateIndexes, isc_spb_res_deactivate_idx}, {roNoShadow, isc_spb_res_no_shadow},
        {roNoValidityCheck, isc_spb_res_no_validity},      {roOneRelationAtATime, isc_spb_res_one_at_a_time},
        {roUseAllSpace, isc_spb_res_use_all_space},        {roMetadataOnly, isc_spb_res_metadata_only},
    };
    ForEachIncluded(AOptions, map, [&flags](unsigned AFlag) { flags |= AFlag; });
    return flags;
}

bool IsDatabaseOnThisComputer(const db::Attachment &AConnection)
{
    // A plain path is settled without asking a server. The const_cast below is there because the
    // helper takes a non-const reference.
    if (!db::Attachment::IsRemoteName(AConnection.Params().Database))
        return true;
    return TFIBDatabaseHelper(const_cast<db::Attachment &>(AConnection), TMDBBuild::IBDAC).IsLocalServer();
}

void AskBeforeOverwrite(const QString &AFileName)
{
    if (!QFileInfo::exists(AFileName))
        return;
    TMEQuestion question;
    question.Text = QStringLiteral("Soubor \"%1\" existuje, chcete jej přepsat?").arg(AFileName);
    question.Flags = MEMsgFlags::mbYesNo | MEMsgFlags::mbIconQuestion | MEMsgFlags::mbDefButton2;
    // Anything but an explicit Yes aborts, so a job started after this call may count on consent.
    if (MEQuestions().Ask(question) != MEMsgResult::idYes)
        Abort();
}

void LoginForRestore(db::Attachment &AConnection, const QString &ARestoreUser, bool AGbak)
{
    TFIBDatabaseHelper(AConnection, TMDBBuild::IBDAC).CheckNotConnected();
    db::ConnectParams params = AConnection.Params();
    // A password of spaces only counts as missing and leads to the dialog.
    if (params.User == ARestoreUser && !params.Password.trimmed().isEmpty())
        return;
    if (!IBDACLoginDialog(params, ARestoreUser, ARestoreUser, QString())) {
        if (AGbak)
            throw EMIBDACGbakError(MDBCancelledMsg());
        throw EMFBDBServiceError(MDBCancelledMsg());
    }
    // The role belonged to the previous login and is not carried over to the new one.
    params.Role.clear();
    // The new login is tried on a separate object. If the server refuses it, the exception skips
    // SetParams below and AConnection keeps its old parameters.
    db::Attachment probe;
    probe.SetParams(params);
    if (db::Attachment::IsRemoteName(params.Database))
        IBDACGetServerUserInfo(probe);
    AConnection.SetParams(params);
}

db::ServiceParams ServiceParamsOf(const db::ConnectParams &AParams)
{
    db::ServiceParams service;
    // For "srv:/db/shop.fdb" the host is "srv", and ServiceDatabaseName answers "/db/shop.fdb";
    // the two belong together.
    const TFBDBDatabaseName name = ParseDatabaseName(AParams.Database);
    service.Host = name.Server.trimmed();
    service.User = AParams.User;
    service.Password = AParams.Password;
    service.Role = AParams.Role;
    return service;
}

QString ServiceDatabaseName(const db::ConnectParams &AParams)
{
    return ParseDatabaseName(AParams.Database).Path;
}

// ---- temporary files --------------------------------------------------------

TMDBJobTempDir::TMDBJobTempDir() : FDir(GetTempDirectory() + QStringLiteral("/wendlor-job-XXXXXX"))
{
    if (!FDir.isValid())
        throw Exception(QStringLiteral("Nelze vytvořit dočasnou složku: %1").arg(FDir.errorString()));
}

QString TMDBJobTempDir::FileFor(const QString &AFileName, const QString &AExt) const
{
    // completeBaseName drops only the last extension: "shop.2.zip" with ".fbk" becomes
    // "shop.2.fbk".
    return QDir(FDir.path()).filePath(QFileInfo(AFileName).completeBaseName() + AExt);
}

TMDBReplacementFile::TMDBReplacementFile(const QString &ATarget) : FTarget(ATarget)
{
    const QFileInfo target(ATarget);
    // Hidden, beside the target (a rename never crosses file systems) and
    // not yet existing: the engine creates it.
    do {
        // The number is padded to eight hex digits: "shop.fdb" with 0x2f gives
        // ".shop.fdb.0000002f.new". A name already taken draws another number.
        FPath = target.absoluteDir().filePath(QStringLiteral(".%1.%2.new")
                                                  .arg(target.fileName())
                                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    } while (QFileInfo::exists(FPath));
}

TMDBReplacementFile::~TMDBReplacementFile()
{
    // Runs on exceptions too, so a failed job leaves no partial file; if the engine created none,
    // the removal has no effect.
    if (!FCommitted)
        QFile::remove(FPath);
}

void TMDBReplacementFile::Commit()
{
    // A failed rename throws before FCommitted is set, so the destructor still removes the new
    // file and the target stays as it was.
    if (std::rename(QFile::encodeName(FPath).constData(), QFile::encodeName(FTarget).constData()) != 0)
        throw Exception(QStringLiteral("Soubor \"%1\" nelze nahradit novým: %2")
                            .arg(QDir::toNativeSeparators(FTarget), QString::fromLocal8Bit(std::strerror(errno))));
    FCommitted = true;
}

// ---- archives on a worker ---------------------------------------------------------

namespace {

// Makes the worker the compressor's sink for its lifetime.
class TSinkSwap
{
public:
    TSinkSwap(IMDBCompressor &ACompressor, IMDBProgress *ASink)
        : FCompressor(ACompressor), FPrevious(ACompressor.GetCBProgress())
    {
        // The previous sink was saved in the initializer list, before this call overwrites it.
        FCompressor.SetCBProgress(ASink);
    }
    ~TSinkSwap() { FCompressor.SetCBProgress(FPrevious); }

private:
    IMDBCompressor &FCompressor;
    IMDBProgress *FPrevious;
};

} // namespace

void CompressOnWorker(TFBDBProgressThread &AWorker, IMDBCompressor &ACompressor, const QString &AFile,
                      const QString &AArchive)
{
    {
        // The inner block gives the compressor its own sink back before the cancel check below can
        // throw.
        TSinkSwap swap(ACompressor, &AWorker);
        ACompressor.CompressFiles({AFile}, AArchive);
    }
    AWorker.CheckCBProgressResult(!ACompressor.GetAborted());
}

QStringList ExtractOnWorker(TFBDBProgressThread &AWorker, IMDBCompressor &ACompressor, const QString &AArchive,
                            const QString &ADestDir)
{
    QStringList files;
    {
        TSinkSwap swap(ACompressor, &AWorker);
        ACompressor.ExtractFiles(AArchive, ADestDir, &files);
    }
    // Cancel is checked before the empty list, so a cancelled extraction is not reported as an
    // empty archive.
    AWorker.CheckCBProgressResult(!ACompressor.GetAborted());
    if (files.isEmpty())
        throw Exception(QStringLiteral("Archiv \"%1\" neobsahuje žádný soubor").arg(QDir::toNativeSeparators(AArchive)));
    return files;
}
