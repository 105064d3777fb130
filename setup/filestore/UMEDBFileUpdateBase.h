#pragma once
// The client-files store: program files kept in a database table (one row
// per file: stored name, SHA-512 of the content, the content, flags) that
// the installer writes and every workstation compares with its own copies,
// writing out what differs.
//
// This class holds everything but the data access: the stored names and
// where they land, the hash comparison, compression, the folder walk, the
// update from the table with its after-disconnect list and restart list,
// and the progress protocol. A descendant supplies the transaction, the
// statements and the content transfer.
//
// Files are written safely: a stored name lands only inside AppDir; each
// file is written beside its target and renamed over it; a file that must
// wait for a restart goes to a uniquely named copy in RestartFilesDir with
// an entry in the list RestartBatFileName names, which ApplyRestartFiles
// puts in place after checking each copy again.

#include "dbadmin/UMDBUtilsIntf.h"
#include "setup/filestore/UMERestartManifest.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IMDBCompressor;

// Flags of a stored file (bit values); a set is one byte.
enum TFileUpdateFlag : uint8_t {
    fufAfterDisconnect = 1,    // written by UpdateAfterDisconnectFiles
    fufOnlyIfDoesntExists = 2, // an existing file is never compared or replaced
    fufOnlyIfExists = 4,       // a missing file is not created
    fufAfterRestart = 8,       // replaced through the restart folder
    fufFlexCompress = 16       // the content is stored compressed
};
using TFileUpdateFlags = uint8_t;

enum TMOSPlatform : uint8_t { MOSNONE, MOSWIN32, MOSWIN64, MOSWOW64 };
// A set of platforms: bit 1 shifted left by the platform's ordinal.
using TMOSPlatforms = uint8_t;

// Operation codes of the progress event.
namespace MEDBFileUpdateOp {
constexpr int SaveFile = 1;
constexpr int VerifyFile = 2;
constexpr int ReadStart = 3;
constexpr int ReadEnd = 4;
constexpr int BlobRead = 5;
constexpr int WriteStart = 6;
constexpr int BlobWrite = 7;
constexpr int WriteEnd = 8;
constexpr int Replaced = 9;
constexpr int Compress = 10;
constexpr int Decompress = 11;
} // namespace MEDBFileUpdateOp

class TMEDBFileUpdateBase;

using TMEProgressEvent =
    std::function<bool(TMEDBFileUpdateBase *Sender, const QString &Msg, int ProgressType, int Progress)>;
using TMEDBFUBeforeSaveFileToDB = std::function<void(TMEDBFileUpdateBase *Sender, QString &AFilename, bool &AContinue,
                                                     TFileUpdateFlags &AFlags, TMOSPlatforms &APlatforms)>;
using TMEDBFUBeforeLoadFileFromDB = TMEDBFUBeforeSaveFileToDB;

// One row of the table as the update reads it.
struct TMEStoredFileRow
{
    QString Name;
    QByteArray Hash;
    TFileUpdateFlags Flags = 0;
    TMOSPlatforms Platforms = 0;
};

class TMEDBFileUpdateBase : public IMDBProgress
{
public:
    static constexpr int HashSizeBytes = 64;

    explicit TMEDBFileUpdateBase(const QString &AName);
    ~TMEDBFileUpdateBase() override;
    TMEDBFileUpdateBase(const TMEDBFileUpdateBase &) = delete;
    TMEDBFileUpdateBase &operator=(const TMEDBFileUpdateBase &) = delete;

    // The component's name, put before every error text.
    const QString &Name() const { return FName; }
    void SetName(const QString &AValue) { FName = AValue; }

    const QString &AppDir() const { return FAppDir; }
    void SetAppDir(const QString &AValue) { FAppDir = AValue; }
    // ".7z" at creation; a value without a leading "." gets one.
    const QString &CompressExt() const { return FCompressExt; }
    void SetCompressExt(const QString &AValue);
    bool CompressFiles() const { return FCompressFiles; }
    void SetCompressFiles(bool AValue) { FCompressFiles = AValue; }
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &AValue) { FTableName = AValue; }
    const QString &FileNameFieldName() const { return FFileNameFieldName; }
    void SetFileNameFieldName(const QString &AValue) { FFileNameFieldName = AValue; }
    const QString &HashFieldName() const { return FHashFieldName; }
    void SetHashFieldName(const QString &AValue) { FHashFieldName = AValue; }
    const QString &FileFieldName() const { return FFileFieldName; }
    void SetFileFieldName(const QString &AValue) { FFileFieldName = AValue; }
    const QString &FlagsFieldName() const { return FFlagsFieldName; }
    void SetFlagsFieldName(const QString &AValue) { FFlagsFieldName = AValue; }
    const QString &PlatformFieldName() const { return FPlatformFieldName; }
    void SetPlatformFieldName(const QString &AValue) { FPlatformFieldName = AValue; }
    int HashSize() const { return HashSizeBytes; }
    // Without a trailing delimiter; the folder is created with its parents
    // ("Adresář "%s" neexistuje ani nejde vytvořit").
    const QString &RestartFilesDir() const { return FRestartFilesDir; }
    void SetRestartFilesDir(const QString &AValue);
    const QString &SQLWhere() const { return FSQLWhere; }
    void SetSQLWhere(const QString &AValue) { FSQLWhere = AValue; }

    const TMEProgressEvent &OnProgress() const { return FOnProgress; }
    void SetOnProgress(const TMEProgressEvent &AValue) { FOnProgress = AValue; }
    const TMEDBFUBeforeSaveFileToDB &OnBeforeSaveFileToDB() const { return FOnBeforeSaveFileToDB; }
    void SetOnBeforeSaveFileToDB(const TMEDBFUBeforeSaveFileToDB &AValue) { FOnBeforeSaveFileToDB = AValue; }
    const TMEDBFUBeforeLoadFileFromDB &OnBeforeLoadFileFromDB() const { return FOnBeforeLoadFileFromDB; }
    void SetOnBeforeLoadFileFromDB(const TMEDBFUBeforeLoadFileFromDB &AValue) { FOnBeforeLoadFileFromDB = AValue; }

    // Stores one file and commits; a failure rolls the store's work back.
    virtual void SaveFileToDB(const QString &FileName, const QString &FileNameInDB, TFileUpdateFlags aFlags,
                              TMOSPlatforms APlatforms);
    // Stores a folder tree (files whose extension, with its dot, equals
    // AFileExt in any letter case; every file when empty) under ADBDestDir
    // and commits once at the end; a failure leaves none of its rows.
    virtual void SaveDirToDB(const QString &ASrcDir, const QString &ADBDestDir, TFileUpdateFlags AFlags,
                             const QString &AFileExt, TMOSPlatforms APlatforms);
    // The same with a file mask ("*" when empty), entering subfolders only
    // with ARecurseDirs.
    void SaveDirToDB2(const QString &ASrcDir, const QString &ADBDestDir, const QString &AFileMask,
                      TFileUpdateFlags AFlags, bool ARecurseDirs, TMOSPlatforms APlatforms);
    // Brings the files under the program folder up to date from the table;
    // answers the number of rows handled (skipped or written).
    virtual int CheckAndUpdateFilesFromDB(const QString &RootDir, bool AUsePlatform);
    // Writes the files held for after the disconnect; answers their number.
    int UpdateAfterDisconnectFiles();
    // Puts every checked restart copy in place; an entry whose copy is
    // missing or changed, or whose target is outside the program folder,
    // stays listed. Answers the number of files put in place.
    int ApplyRestartFiles();
    // The restart list: RestartFilesDir and "restart.json".
    QString RestartBatFileName() const;
    // The path of a stored name (see UMEStoredFileNames); a plain name is
    // taken under ARootDir (AppDir when empty).
    QString DoDecodeFileName(const QString &szFilename, const QString &ARootDir = QString()) const;
    // The number of files held for after the disconnect.
    int AfterDisconnectCount() const { return static_cast<int>(FAfterDisconnect.size()); }

    // The current platform and its bit in the select's filter.
    static TMOSPlatform GetOSPlatform();
    int PlatformFilterBit(TMOSPlatform APlatform) const;

    // Statement texts (with or without the platform column).
    virtual QString GetSelectSQL(bool AWithPlatform) const;
    virtual QString GetInsertSQL(bool AWithPlatform) const;
    virtual QString GetUpdateSQL(bool AWithPlatform) const;
    virtual QString GetUpdateOrInsertSQL(bool AWithPlatform) const;

    // IMDBProgress: the sink handed to the content transfer and the
    // compressors; reports go on under the current operation code.
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;
    bool IsAborted() override { return false; }

protected:
    virtual void InitTransaction() = 0;
    // "Databáze není přiřazena" / "Databáze není aktivní".
    virtual void CheckDatabase() = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;
    // Stores one row (the steps after the checks); the transaction stays
    // open for the caller.
    virtual void SaveFileToDBInternal(const QString &FileName, const QString &FileNameInDB, TFileUpdateFlags aFlags,
                                      TMOSPlatforms APlatforms) = 0;
    virtual bool OwnsTransaction() const = 0;
    // The rows of the select, one by one; the content of the current row
    // is read by ReadRowContent (decompressed by ACompressor when given).
    virtual void OpenSelect(const QString &ASQL, bool AUsePlatform) = 0;
    virtual bool NextRow(TMEStoredFileRow &ARow) = 0;
    virtual QByteArray ReadRowContent(IMDBCompressor *ACompressor) = 0;
    virtual void CloseSelect() = 0;

    // Reports AMsg with AValue under operation AOperation; a value of 100
    // is preceded by 98 and 99. The answer is whether to go on.
    bool DoProgress(int AOperation, const QString &AMsg, int AValue);
    int CurrentOperation() const { return FCurrentOperation; }
    void SetCurrentOperation(int AValue) { FCurrentOperation = AValue; }
    // The compressor for CompressExt reporting to this store, or none
    // unless AFlags carries fufFlexCompress.
    std::unique_ptr<IMDBCompressor, void (*)(IMDBCompressor *)> CompressorFor(TFileUpdateFlags AFlags);
    // The store's own error: "%s:\r\n%s" of the name and the text.
    [[noreturn]] void RaiseError(const QString &AMsg) const;
    static QByteArray HashOf(const QByteArray &AContent);

private:
    struct THeldFile
    {
        QString Target;
        QByteArray Content;
    };

    void WalkFolder(const QString &ASrcDir, const QString &ADBDestDir, const QString &AFileMask, TFileUpdateFlags AFlags,
                    bool ARecurseDirs, TMOSPlatforms APlatforms);
    // The target path checked against the program folder.
    void CheckTarget(const QString &ATarget) const;
    // Handles one row; true when the file was written, held or listed.
    bool UpdateRow(TMEStoredFileRow &ARow, const QString &ARootDir, QList<TMERestartEntry> &ARestart);
    QByteArray ReadContent(const TMEStoredFileRow &ARow, const QString &ATarget);
    QString SpecialDirError(const QString &AStored) const;

    QString FName;
    QString FAppDir;
    QString FCompressExt = QStringLiteral(".7z");
    bool FCompressFiles = false;
    QString FTableName;
    QString FFileNameFieldName;
    QString FHashFieldName;
    QString FFileFieldName;
    QString FFlagsFieldName;
    QString FPlatformFieldName;
    QString FRestartFilesDir;
    QString FSQLWhere;
    TMEProgressEvent FOnProgress;
    TMEDBFUBeforeSaveFileToDB FOnBeforeSaveFileToDB;
    TMEDBFUBeforeLoadFileFromDB FOnBeforeLoadFileFromDB;
    QList<THeldFile> FAfterDisconnect;
    int FCurrentOperation = 0;
    bool FRestartListed = false; // the running update added to the restart list
};
