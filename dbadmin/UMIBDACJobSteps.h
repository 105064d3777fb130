#pragma once
// What the backup, restore and rebuild jobs share: their option sets and
// error classes, the question and the login asked before a job, the
// temporary files of a job, the packing and unpacking of an archive on a
// worker, and the replacement of a local database by a restored copy.

#include "core/base/Exception.h"
#include "core/base/METypes.h"
#include "dbadmin/UMDBCompressor.h"
#include "platform/db/Attachment.h"
#include "platform/db/Service.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TFBDBProgressThread;

WENDLOR_DECLARE_EXCEPTION(EMIBDACGbakError, Exception)
WENDLOR_DECLARE_EXCEPTION(EMFBDBServiceError, Exception)

// Backup options (bit 0 first).
enum TIBCBackupOption : uint8_t {
    boIgnoreChecksums,
    boIgnoreLimbo,
    boMetadataOnly,
    boNoGarbageCollection,
    boOldMetadataDesc,
    boNonTransportable,
    boConvertExtTables,
    boSkipData
};
using TIBCBackupOptions = TMEEnumSet<TIBCBackupOption>;

// Restore options (bit 0 first: roReplace is 16, roCreateNewDB 32).
enum TIBCRestoreOption : uint8_t {
    roDeactivateIndexes,
    roNoShadow,
    roNoValidityCheck,
    roOneRelationAtATime,
    roReplace,
    roCreateNewDB,
    roUseAllSpace,
    roValidationCheck,
    roMetadataOnly,
    roFixFssData,
    roFixFssMetadata,
    roSkipData
};
using TIBCRestoreOptions = TMEEnumSet<TIBCRestoreOption>;

// The service manager's isc_spb_bkp_* and isc_spb_res_* flags of a set
// (create unless the set asks to replace).
unsigned ServiceBackupFlags(TIBCBackupOptions AOptions);
unsigned ServiceRestoreFlags(TIBCRestoreOptions AOptions);

// The database a connection names lies on this computer: a plain path
// (the embedded engine) or a server reached as localhost.
bool IsDatabaseOnThisComputer(const db::Attachment &AConnection);

// Asks "Soubor "%s" existuje, chcete jej přepsat?" when the file exists;
// No ends the operation silently. The file itself is left as it is: a job
// replaces it only with a complete new one.
void AskBeforeOverwrite(const QString &AFileName);

// Makes the closed connection's login that of ARestoreUser: nothing is
// asked when it already is with a password; otherwise the login dialog
// asks for the password with the user fixed and the server's security
// service checks it. A cancel raises "Stornováno uživatelem" as AGbak
// says (EMIBDACGbakError or EMFBDBServiceError). The embedded engine checks
// no passwords: its callers check the program's own users first.
void LoginForRestore(db::Attachment &AConnection, const QString &ARestoreUser, bool AGbak);

// The service manager that serves the connection's database, with its
// login (the embedded engine's for a plain path).
db::ServiceParams ServiceParamsOf(const db::ConnectParams &AParams);
// The database as the service manager names it (the path on its server).
QString ServiceDatabaseName(const db::ConnectParams &AParams);

// A private folder (mode 0700) for the temporary files of one job under
// the temporary folder, removed with everything in it when the object
// goes.
class TMDBJobTempDir
{
public:
    TMDBJobTempDir();
    QString Path() const { return FDir.path(); }
    // ADir/<the name of AFileName with its extension replaced by AExt>.
    QString FileFor(const QString &AFileName, const QString &AExt) const;

private:
    QTemporaryDir FDir;
};

// A new file beside ATarget that becomes ATarget only when it is complete:
// Commit renames it over ATarget in one step; otherwise it is removed.
class TMDBReplacementFile
{
public:
    explicit TMDBReplacementFile(const QString &ATarget);
    ~TMDBReplacementFile();
    TMDBReplacementFile(const TMDBReplacementFile &) = delete;
    TMDBReplacementFile &operator=(const TMDBReplacementFile &) = delete;

    const QString &Path() const { return FPath; }
    void Commit();

private:
    QString FTarget;
    QString FPath;
    bool FCommitted = false;
};

// Packs AFile into AArchive with ACompressor, whose reports go through the
// worker's queue meanwhile; the compressor gets its own sink back on every
// path. A cancel raises "Stornováno uživatelem".
void CompressOnWorker(TFBDBProgressThread &AWorker, IMDBCompressor &ACompressor, const QString &AFile,
                      const QString &AArchive);
// Unpacks every file of AArchive into ADestDir the same way; answers the
// files in the archive's order. An archive without a file raises.
QStringList ExtractOnWorker(TFBDBProgressThread &AWorker, IMDBCompressor &ACompressor, const QString &AArchive,
                            const QString &ADestDir);

// "Stornováno uživatelem".
QString MDBCancelledMsg();
