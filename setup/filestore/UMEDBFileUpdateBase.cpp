/*
 * Moves program files between folders and a database table and brings local copies up to date from
 * it. Saving goes from the public calls, through the folder walk for a tree, to the descendant's
 * row writer, with one commit or rollback per call. Updating decodes each row's stored name to a
 * path, checks it against AppDir and compares hashes; new content is then written at once, held in
 * memory for UpdateAfterDisconnectFiles, or copied to the restart folder for ApplyRestartFiles.
 * The table and field names and AppDir must be set before an update.
 */
#include "setup/filestore/UMEDBFileUpdateBase.h"

#include "core/base/Exception.h"
#include "dbadmin/UMDBCompressor.h"
#include "setup/filestore/UMEFileReplace.h"
#include "setup/filestore/UMESQLNames.h"
#include "setup/filestore/UMEStoredFileNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Accepts both separators, also mixed: "C:\app/bin\a.dll" gives "a.dll". Without a separator
// lastIndexOf answers -1, so mid starts at 0 and returns the whole text.
QString FileNamePart(const QString &APath)
{
    QString path = APath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder's own delimiter style: "\\" when it uses it, else "/".
QChar DelimiterOf(const QString &AFolder)
{
    return AFolder.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
}

// An empty folder stays empty, so names stored without a destination folder gain no leading
// delimiter. "data\img" becomes "data\img\", and "data" becomes "data/".
QString WithDelimiter(const QString &AFolder)
{
    if (AFolder.isEmpty() || AFolder.endsWith(QLatin1Char('/')) || AFolder.endsWith(QLatin1Char('\\')))
        return AFolder;
    return AFolder + DelimiterOf(AFolder);
}

QByteArray ReadWholeFile(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(APath, file.errorString()));
    return file.readAll();
}

void DeleteCompressor(IMDBCompressor *ACompressor)
{
    delete dynamic_cast<TMDBCompressor *>(ACompressor);
}

} // namespace

TMEDBFileUpdateBase::TMEDBFileUpdateBase(const QString &AName) : FName(AName)
{
}

TMEDBFileUpdateBase::~TMEDBFileUpdateBase() = default;

void TMEDBFileUpdateBase::SetCompressExt(const QString &AValue)
{
    const QString trimmed = AValue.trimmed();
    FCompressExt = !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('.')) ? QLatin1Char('.') + trimmed : AValue;
}

void TMEDBFileUpdateBase::SetRestartFilesDir(const QString &AValue)
{
    QString folder = AValue;
    // The size test keeps a lone "/" from turning into an empty name; "/var/upd//" becomes
    // "/var/upd".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    if (folder.compare(FRestartFilesDir, Qt::CaseInsensitive) == 0)
        return;
    // An empty value switches the restart folder off without touching the disk: ApplyRestartFiles
    // then answers 0. Any other value is stored only once the folder is known to exist, so a
    // failure leaves the former folder in force.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        if (!QFileInfo(folder).isDir())
            RaiseError(QStringLiteral("Adresář \"%1\" neexistuje ani nejde vytvořit").arg(folder));
    }
    FRestartFilesDir = folder;
}

void TMEDBFileUpdateBase::RaiseError(const QString &AMsg) const
{
    throw Exception(QStringLiteral("%1:\r\n%2").arg(FName, AMsg));
}

// SHA-512 gives the 64 bytes of HashSizeBytes. UpdateRow compares this digest of the file on disk
// with the row's hash, so the table must hold the digest of the uncompressed content.
QByteArray TMEDBFileUpdateBase::HashOf(const QByteArray &AContent)
{
    return QCryptographicHash::hash(AContent, QCryptographicHash::Sha512);
}

// --- statements -------------------------------------------------------------

QString TMEDBFileUpdateBase::GetSelectSQL(bool AWithPlatform) const
{
    QString sql = QStringLiteral("select %1, %2, %3, %4")
                      .arg(MECatalogName(FFileNameFieldName), MECatalogName(FHashFieldName), MECatalogName(FFileFieldName),
                           MECatalogName(FFlagsFieldName));
    if (AWithPlatform)
        sql += QStringLiteral(", ") + MECatalogName(FPlatformFieldName);
    sql += QStringLiteral(" from ") + MECatalogName(FTableName);
    // Keeps rows whose platform set shares a bit with the running platform: a row for MOSWIN32 and
    // MOSWIN64 holds 2 + 4 = 6, and bin_and(6,4) = 4 passes in a 64-bit program.
    if (AWithPlatform)
        sql += QStringLiteral(" where (bin_and(%1,%2) <> 0) ")
                   .arg(MECatalogName(FPlatformFieldName))
                   .arg(PlatformFilterBit(GetOSPlatform()));
    if (!FSQLWhere.trimmed().isEmpty())
        sql += (sql.toLower().contains(QLatin1String("where")) ? QStringLiteral(" and ") : QStringLiteral(" where "))
            + FSQLWhere;
    return sql;
}

QString TMEDBFileUpdateBase::GetInsertSQL(bool AWithPlatform) const
{
    QString columns = QStringList{MECatalogName(FFileNameFieldName), MECatalogName(FHashFieldName),
                                  MECatalogName(FFileFieldName), MECatalogName(FFlagsFieldName)}
                          .join(QStringLiteral(", "));
    if (AWithPlatform)
        columns += QStringLiteral(", ") + MECatalogName(FPlatformFieldName);
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(MECatalogName(FTableName), columns, AWithPlatform ? QStringLiteral("?,?,?,?,?") : QStringLiteral("?,?,?,?"));
}

// The new values are bound first and the key last. Without the platform there are five parameters:
// name, hash, content, flags and the name to find. With it there are seven: name, hash, content,
// flags, platform, then the name and platform to find.
QString TMEDBFileUpdateBase::GetUpdateSQL(bool AWithPlatform) const
{
    const QString name = MECatalogName(FFileNameFieldName);
    QString sql = QStringLiteral("update %1 set %2 = ?, %3 = ?, %4 = ?, %5 = ?")
                      .arg(MECatalogName(FTableName), name, MECatalogName(FHashFieldName), MECatalogName(FFileFieldName),
                           MECatalogName(FFlagsFieldName));
    if (AWithPlatform) {
        const QString platform = MECatalogName(FPlatformFieldName);
        return sql + QStringLiteral(", %1 = ? where %2 = ? and %1 = ?").arg(platform, name);
    }
    return sql + QStringLiteral(" where %1 = ?").arg(name);
}

// Extends the insert text, so it takes the same four or five parameters in the same order. The
// matching columns decide between update and insert; with the platform among them, one name can
// have a row for each platform value.
QString TMEDBFileUpdateBase::GetUpdateOrInsertSQL(bool AWithPlatform) const
{
    const QString insert = GetInsertSQL(AWithPlatform);
    QString matching = MECatalogName(FFileNameFieldName);
    if (AWithPlatform)
        matching += QLatin1Char(',') + MECatalogName(FPlatformFieldName);
    return QStringLiteral("update or ") + insert + QStringLiteral(" matching(%1)").arg(matching);
}

// --- platform -----------------------------------------------------------------

TMOSPlatform TMEDBFileUpdateBase::GetOSPlatform()
{
    // Goes by the pointer size of the running build, so a 32-bit program answers MOSWIN32 on a
    // 64-bit system too.
    return sizeof(void *) == 8 ? MOSWIN64 : MOSWIN32;
}

// The bit is 1 shifted left by the ordinal: MOSWIN32 is 1 and gives 2, MOSWIN64 is 2 and gives 4.
// MOSWOW64 shares the bit of MOSWIN32; MOSNONE and unknown values raise an error.
int TMEDBFileUpdateBase::PlatformFilterBit(TMOSPlatform APlatform) const
{
    switch (APlatform) {
    case MOSWIN32:
    case MOSWOW64:
        return 2;
    case MOSWIN64:
        return 4;
    default:
        throw Exception(QStringLiteral("Neznámý kód platformy"));
    }
}

// --- progress -------------------------------------------------------------------

bool TMEDBFileUpdateBase::DoProgress(int AOperation, const QString &AMsg, int AValue)
{
    FCurrentOperation = AOperation;
    if (!FOnProgress)
        return true;
    // The answers to 98 and 99 are dropped; the answer to 100 alone decides whether to go on.
    if (AValue == 100) {
        FOnProgress(this, AMsg, AOperation, 98);
        FOnProgress(this, AMsg, AOperation, 99);
    }
    return FOnProgress(this, AMsg, AOperation, AValue);
}

// A report arrives here without an operation code, so it goes out under the one last set by
// DoProgress or SetCurrentOperation. The sink's answer is handed back to the reporter unchanged.
bool TMEDBFileUpdateBase::ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    Q_UNUSED(AKind);
    return DoProgress(FCurrentOperation, AMsg, AData.toInt());
}

// The compressor is given this store as its progress sink, so the result must not outlive the
// store. The flags say only that content is compressed; the store's own CompressExt picks the
// compressor.
std::unique_ptr<IMDBCompressor, void (*)(IMDBCompressor *)> TMEDBFileUpdateBase::CompressorFor(TFileUpdateFlags AFlags)
{
    if (!(AFlags & fufFlexCompress))
        return {nullptr, DeleteCompressor};
    TMDBCompressor *compressor = TMDBCompressor::CreateCompressorForExt(FCompressExt, false);
    compressor->SetCBProgress(this);
    return {compressor, DeleteCompressor};
}

// --- saving -----------------------------------------------------------------------

void TMEDBFileUpdateBase::SaveFileToDB(const QString &FileName, const QString &FileNameInDB, TFileUpdateFlags aFlags,
                                       TMOSPlatforms APlatforms)
{
    // Stands outside the try block, so its error reaches the caller without a rollback.
    CheckDatabase();
    try {
        SaveFileToDBInternal(FileName, FileNameInDB, FCompressFiles ? aFlags | fufFlexCompress : aFlags, APlatforms);
        CommitTransaction();
    } catch (...) {
        RollbackTransaction();
        throw;
    }
}

void TMEDBFileUpdateBase::SaveDirToDB(const QString &ASrcDir, const QString &ADBDestDir, TFileUpdateFlags AFlags,
                                      const QString &AFileExt, TMOSPlatforms APlatforms)
{
    SaveDirToDB2(ASrcDir, ADBDestDir, QStringLiteral("*") + AFileExt, AFlags, true, APlatforms);
}

void TMEDBFileUpdateBase::SaveDirToDB2(const QString &ASrcDir, const QString &ADBDestDir, const QString &AFileMask,
                                       TFileUpdateFlags AFlags, bool ARecurseDirs, TMOSPlatforms APlatforms)
{
    CheckDatabase();
    const TFileUpdateFlags flags = FCompressFiles ? AFlags | fufFlexCompress : AFlags;
    try {
        WalkFolder(ASrcDir, ADBDestDir, AFileMask.isEmpty() ? QStringLiteral("*") : AFileMask, flags, ARecurseDirs,
                   APlatforms);
        CommitTransaction();
    } catch (...) {
        RollbackTransaction();
        throw;
    }
}

// Stores the matching files of one folder in name order, then calls itself for each subfolder. The
// mask applies to file names only, so a folder is entered whatever its name. Nothing is committed
// here; SaveDirToDB2 does that after the whole tree.
void TMEDBFileUpdateBase::WalkFolder(const QString &ASrcDir, const QString &ADBDestDir, const QString &AFileMask,
                                     TFileUpdateFlags AFlags, bool ARecurseDirs, TMOSPlatforms APlatforms)
{
    const QString source = WithDelimiter(ASrcDir);
    const QString dest = WithDelimiter(ADBDestDir);
    const QDir folder(source);
    if (!folder.exists())
        throw Exception(QStringLiteral("Adresář \"%1\" neexistuje").arg(ASrcDir));
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files)
        if (TMDBCompressor::IsFileNameMatch(file.fileName(), AFileMask, false))
            SaveFileToDBInternal(file.filePath(), dest + file.fileName(), AFlags, APlatforms);
    if (!ARecurseDirs)
        return;
    const QFileInfoList folders = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // Keeps the destination's own delimiter: with dest "data\" the subfolder "img" is walked as
    // "data\img\", and its file a.png is stored as "data\img\a.png".
    for (const QFileInfo &sub : folders)
        WalkFolder(sub.filePath(), dest + sub.fileName() + DelimiterOf(dest), AFileMask, AFlags, ARecurseDirs, APlatforms);
}

// --- names --------------------------------------------------------------------------

QString TMEDBFileUpdateBase::DoDecodeFileName(const QString &szFilename, const QString &ARootDir) const
{
    const TMEDecodedName decoded =
        MEDecodeStoredName(szFilename, FAppDir, ARootDir.isEmpty() ? FAppDir : ARootDir);
    // RaiseError never returns, so the error cases need no break.
    switch (decoded.Error) {
    case TMEStoredNameError::BadSpecialDir:
        RaiseError(SpecialDirError(szFilename));
    case TMEStoredNameError::BadName:
        RaiseError(QStringLiteral("Chybná název souboru:\r\n%1").arg(szFilename));
    case TMEStoredNameError::None:
        break;
    }
    return decoded.Path;
}

QString TMEDBFileUpdateBase::SpecialDirError(const QString &AStored) const
{
    const qsizetype close = AStored.indexOf(QLatin1Char('>'));
    return QStringLiteral("Chybný speciální adresář:\r\n%1").arg(AStored.mid(1, close - 1));
}

void TMEDBFileUpdateBase::CheckTarget(const QString &ATarget) const
{
    if (!MEIsInsideFolder(ATarget, FAppDir))
        RaiseError(QStringLiteral("Chybná název souboru:\r\n%1").arg(ATarget));
}

// --- update from the database ---------------------------------------------------------

int TMEDBFileUpdateBase::CheckAndUpdateFilesFromDB(const QString &RootDir, bool AUsePlatform)
{
    CheckDatabase();
    FAfterDisconnect.clear();
    int count = 0;
    QList<TMERestartEntry> restart;
    FRestartListed = false;
    // A reference, not a copy: UpdateRow sets FRestartListed, and the saves below see the change
    // through this name.
    bool &restartChanged = FRestartListed;
    try {
        OpenSelect(GetSelectSQL(AUsePlatform), AUsePlatform);
        TMEStoredFileRow row;
        while (NextRow(row))
            if (UpdateRow(row, RootDir, restart))
                ++count;
        CloseSelect();
        CommitTransaction();
    } catch (...) {
        // An error from closing is swallowed here so that the first error is the one rethrown
        // below.
        try {
            CloseSelect();
        } catch (...) {
        }
        RollbackTransaction();
        // Saved even after a failure, because new copies already lie in the restart folder and
        // replaced ones are deleted. The old list would omit the former and still name the latter.
        if (restartChanged)
            TMERestartManifest::Save(RestartBatFileName(), restart);
        throw;
    }
    if (restartChanged)
        TMERestartManifest::Save(RestartBatFileName(), restart);
    return count;
}

// The event handler may change the path, flags and platforms, so the folder check and all flag
// tests come after it. A row the handler declines answers true and is counted; an unchanged file,
// or one its flags rule out, answers false.
bool TMEDBFileUpdateBase::UpdateRow(TMEStoredFileRow &ARow, const QString &ARootDir, QList<TMERestartEntry> &ARestart)
{
    QString target = DoDecodeFileName(ARow.Name, ARootDir);
    bool goOn = true;
    if (FOnBeforeLoadFileFromDB)
        FOnBeforeLoadFileFromDB(this, target, goOn, ARow.Flags, ARow.Platforms);
    if (!goOn)
        return true;
    CheckTarget(target);
    const QString fileName = FileNamePart(target);
    DoProgress(MEDBFileUpdateOp::VerifyFile, QStringLiteral("Ověřuji soubor \"%1\"").arg(fileName), 0);

    const QFileInfo info(target);
    const bool exists = info.exists();
    if (exists && !info.isFile())
        RaiseError(QStringLiteral("Chybná název souboru:\r\n%1").arg(target));
    if (exists) {
        if (ARow.Flags & fufOnlyIfDoesntExists)
            return false;
        if (HashOf(ReadWholeFile(target)) == ARow.Hash)
            return false;
    } else {
        if (ARow.Flags & fufOnlyIfExists)
            return false;
        // The parent folders must exist before the write, as MEReplaceFileContent creates its
        // temporary file beside the target.
        if (!QDir().mkpath(info.absolutePath()))
            throw Exception(QStringLiteral("Adresář \"%1\" nelze vytvořit").arg(info.absolutePath()));
    }

    const QByteArray content = ReadContent(ARow, target);
    // Only an existing file waits for the restart. With flags 9 (1 + 8) an existing target goes to
    // the restart list, while a missing one falls through to the last branch and is written at
    // once, because the second test excludes fufAfterRestart.
    if ((ARow.Flags & fufAfterRestart) && exists) {
        if (FRestartFilesDir.isEmpty())
            RaiseError(QStringLiteral("Adresář \"%1\" neexistuje ani nejde vytvořit").arg(FRestartFilesDir));
        // The saved list is loaded once, at the run's first restart row. Entries of earlier runs
        // are thus kept, and later rows do not overwrite those added in this run.
        if (!FRestartListed)
            ARestart = TMERestartManifest::Load(RestartBatFileName());
        const QString copy = MEWriteUniqueFile(FRestartFilesDir, fileName, content);
        // A newer copy for the same target replaces the one listed before.
        for (qsizetype i = ARestart.size() - 1; i >= 0; --i)
            if (ARestart.at(i).Target == target) {
                QFile::remove(ARestart.at(i).Copy);
                // Counting down keeps the indexes still to be visited valid after a removal.
                ARestart.removeAt(i);
            }
        ARestart.append({copy, target, HashOf(content)});
        FRestartListed = true;
    } else if ((ARow.Flags & fufAfterDisconnect) && !(ARow.Flags & fufAfterRestart)) {
        FAfterDisconnect.append({target, content});
    } else {
        MEReplaceFileContent(target, content);
        DoProgress(MEDBFileUpdateOp::Replaced, QStringLiteral("Nahrazuji soubor \"%1\"").arg(fileName), 0);
    }
    return true;
}

QByteArray TMEDBFileUpdateBase::ReadContent(const TMEStoredFileRow &ARow, const QString &ATarget)
{
    const QString msg = QStringLiteral("Načítám \"%1\"").arg(FileNamePart(ATarget));
    DoProgress(MEDBFileUpdateOp::ReadStart, msg, 0);
    QByteArray content;
    try {
        auto compressor = CompressorFor(ARow.Flags);
        content = ReadRowContent(compressor.get());
    } catch (...) {
        // Reports the end on failure too, so a sink that saw ReadStart also gets its ReadEnd.
        DoProgress(MEDBFileUpdateOp::ReadEnd, msg, 0);
        throw;
    }
    DoProgress(MEDBFileUpdateOp::ReadEnd, msg, 0);
    return content;
}

// A file leaves the list only after it was written. If the second of three writes throws, indexes
// 0 and 1 stay held and a later call tries them again.
int TMEDBFileUpdateBase::UpdateAfterDisconnectFiles()
{
    int count = 0;
    for (qsizetype i = FAfterDisconnect.size() - 1; i >= 0; --i) {
        MEReplaceFileContent(FAfterDisconnect.at(i).Target, FAfterDisconnect.at(i).Content);
        FAfterDisconnect.removeAt(i);
        ++count;
    }
    return count;
}

// --- restart ----------------------------------------------------------------------------

QString TMEDBFileUpdateBase::RestartBatFileName() const
{
    return FRestartFilesDir + QStringLiteral("/restart.json");
}

int TMEDBFileUpdateBase::ApplyRestartFiles()
{
    if (FRestartFilesDir.isEmpty())
        return 0;
    const QString manifest = RestartBatFileName();
    const QList<TMERestartEntry> entries = TMERestartManifest::Load(manifest);
    QList<TMERestartEntry> pending;
    int applied = 0;
    for (const TMERestartEntry &entry : entries) {
        bool done = false;
        try {
            // The tests stop at the first failure, so a copy is read only when both paths lie
            // inside their folders and the copy is a file. The digest is the one UpdateRow listed
            // with the copy.
            if (MEIsInsideFolder(entry.Copy, FRestartFilesDir) && MEIsInsideFolder(entry.Target, FAppDir)
                && QFileInfo(entry.Copy).isFile() && HashOf(ReadWholeFile(entry.Copy)) == entry.Digest) {
                MEMoveFileOver(entry.Copy, entry.Target);
                done = true;
            }
        } catch (const std::exception &) {
            // An error concerns this entry alone: it stays pending and the loop goes on.
            done = false;
        }
        if (done)
            ++applied;
        else
            pending.append(entry);
    }
    if (!entries.isEmpty())
        TMERestartManifest::Save(manifest, pending);
    return applied;
}
