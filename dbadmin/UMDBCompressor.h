#pragma once
// Archive compressors: the abstract compressor with its public operations,
// the interface callers use, the process-wide registry of compressor classes
// by archive extension, and the wildcard matching of extraction masks.
// Concrete compressors: UMDBJcl7zCompress (".7z", ".zip"), UMDBFlexCompress
// (".fxc").
//
// Every compressor writes an archive to a temporary file beside the target
// and renames it only when it is complete, and never writes an extracted
// file outside the destination folder (absolute names and names with ".."
// are refused).

#include "core/base/UWendlorRegistry.h"
#include "core/base/Exception.h"
#include "dbadmin/UMDBUtilsIntf.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

WENDLOR_DECLARE_EXCEPTION(EMFBDBCompressError, Exception)

// The archive password that backups and restores use unless the machine
// settings give another one (TWendlorRegistry::ArchivePassword()).
inline constexpr const char *MDBDefaultArchivePassword = TWendlorRegistry::DefaultArchivePassword;

class IMDBCompressor
{
public:
    virtual ~IMDBCompressor() = default;
    virtual void CompressFiles(const QStringList &AFilenames, const QString &AZipFilename,
                               const QString &ARootDir = QString()) = 0;
    virtual void CompressStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) = 0;
    virtual void CancelOperation() = 0;
    virtual bool GetAborted() const = 0;
    virtual int GetArchiveFilenames(const QString &AZipFilename, QStringList *AFileList) = 0;
    virtual bool GetCanAbort() const = 0;
    virtual IMDBProgress *GetCBProgress() const = 0;
    virtual QString GetCompressType() const = 0;
    virtual int ExtractFiles(const QString &AZipFilename, const QString &ADestDir,
                             QStringList *AFileList = nullptr, const QStringList &AFileMask = {}) = 0;
    virtual void ExtractStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) = 0;
    virtual void SetCBProgress(IMDBProgress *AValue) = 0;
    virtual void SetPassword(const QString &AValue) = 0;
};

class TMDBCompressor;

// One file going into an archive.
struct TMDBArchiveSource {
    QString Name; // the stored name
    QIODevice *Device;
    QDateTime Modified;
};

// A registered compressor class: its extension (with the dot) and its
// constructor.
struct TMDBCompressorClass {
    QString ArchiveExt;
    TMDBCompressor *(*Create)(bool AUseRefCount);
};

class TMDBCompressor : public TMDBInterfacedObject, public IMDBCompressor
{
public:
    explicit TMDBCompressor(bool AUseRefCount);

    // --- the class registry (thread-safe) ---
    // Adds the class unless it is already listed. The built-in compressors
    // are listed before the first lookup.
    static void RegisterCompressor(const TMDBCompressorClass *AClass);
    // The first class whose extension equals AExt (letter case ignored);
    // none: an error with ARaiseError, else nullptr.
    static const TMDBCompressorClass *GetCompressorClassForArchiveExt(const QString &AExt, bool ARaiseError);
    static TMDBCompressor *CreateCompressorForExt(const QString &AExt, bool AUseRefCount);

    // Empty, "*" and "*.*" match every name; a name without a dot is
    // matched as if it ended with a dot; "*" and "?" are wildcards.
    static bool IsFileNameMatch(const QString &AFileName, const QString &AMask, bool ACaseSensitive);
    static bool IsFileNameMatch(const QString &AFileName, const QStringList &AMasks, bool ACaseSensitive);

    // --- IMDBCompressor ---
    void CompressFiles(const QStringList &AFilenames, const QString &AZipFilename,
                       const QString &ARootDir = QString()) override;
    void CompressStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) override;
    void CancelOperation() override;
    bool GetAborted() const override { return FAborted; }
    bool GetCanAbort() const override { return true; }
    IMDBProgress *GetCBProgress() const override { return FCBProgress; }
    void SetCBProgress(IMDBProgress *AValue) override { FCBProgress = AValue; }
    int ExtractFiles(const QString &AZipFilename, const QString &ADestDir, QStringList *AFileList = nullptr,
                     const QStringList &AFileMask = {}) override;
    void ExtractStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) override;

    const TMDBProgressEvent &OnProgress() const { return FOnProgress; }
    void SetOnProgress(const TMDBProgressEvent &AValue) { FOnProgress = AValue; }
    const QString &LastErrorMsg() const { return FLastErrorMsg; }

    // Reports through FOnProgress and then the sink; a "stop" answer to a
    // message or progress report cancels the operation.
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg);

    // The safe relative form of a stored entry name ("/" separators), or an
    // error when the name is absolute, has a ".." part or is empty.
    static QString CheckedEntryName(const QString &AName);
    // The full path of a stored entry under ADestDir.
    static QString EntryDestPath(const QString &ADestDir, const QString &AEntryName);
    // The stored name of AFilename: its name alone, or its path relative to
    // ARootDir when given.
    static QString StoredName(const QString &AFilename, const QString &ARootDir);
    // The compression level by the computer's memory in whole MiB: above
    // AHigh AHighLevel, above AMid AMidLevel, otherwise ALowLevel.
    static int LevelByMemory(uint64_t AHighMiB, int AHighLevel, uint64_t AMidMiB, int AMidLevel, int ALowLevel);

protected:
    virtual void CheckAborted();
    virtual void ResetState();
    virtual void DoCompressFiles(const QStringList &AFilenames, const QString &AZipFilename,
                                 const QString &ARootDir) = 0;
    virtual void DoCompressStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) = 0;
    virtual int DoExtractFiles(const QString &AZipFilename, const QString &ADestDir, QStringList *AFileList,
                               const QStringList &AFileMask) = 0;
    virtual void DoExtractStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) = 0;

    // Opens the files, writes the archive through AWrite into a temporary
    // file and puts it in place of AZipFilename unless cancelled.
    void WriteArchiveFile(const QStringList &AFilenames, const QString &AZipFilename, const QString &ARootDir,
                          const std::function<void(QIODevice *, const QList<TMDBArchiveSource> &)> &AWrite);
    // The device for an entry's checked name (nullptr: skip the entry).
    using TEntrySelect = std::function<QIODevice *(const QString &AName)>;
    // Called when the selected entry was read whole and checked.
    using TEntryDone = std::function<void(const QDateTime &AModified)>;
    // Extracts what AReader reads into ADestDir: each selected file is
    // written whole or not at all, and a failed or cancelled run removes
    // the files it wrote. The answer is the number of files written.
    int ExtractToFolder(const QString &ADestDir, QStringList *AFileList, const QStringList &AFileMask,
                        const std::function<void(const TEntrySelect &, const TEntryDone &)> &AReader);

    // Reports the percentage with the current format and the archive name.
    bool ReportPercent(const QString &AArchiveName, int APercent);

    bool FAborted = false;
    int32_t FLastErrorCode = 0;
    QString FLastErrorMsg;
    QString FCurrentProgressMsg;
    IMDBProgress *FCBProgress = nullptr;
    TMDBProgressEvent FOnProgress;

private:
    void PrepareOperation(bool AResetFirst);
};

// The standard texts of the compressors.
QString MDBCompressFileMissingMsg(const QString &AFilename);
QString MDBWrongArchivePasswordMsg();
QString MDBDamagedArchiveMsg(const QString &AArchiveName);
