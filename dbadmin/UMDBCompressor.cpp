/*
 * Supplies the shared half of archive handling: finding a compressor by archive extension, and
 * framing each compress or extract run around the format-specific Do* methods. A public operation
 * resets the abort state, checks its input, sets the progress text, runs the Do* method and
 * finally turns a cancellation into an exception. Cancelling only raises a flag that the helpers
 * check at set points. WriteArchiveFile and ExtractToFolder put files in place only when each is
 * complete, and both return quietly on a cancel, leaving the exception to the operation's closing
 * check.
 */
#include "dbadmin/UMDBCompressor.h"

#include "dbadmin/UMDBFlexCompress.h"
#include "dbadmin/UMDBJcl7zCompress.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// Lock guards Classes once the registry exists. The pointers are not owned, so a registered class
// object must outlive every lookup.
struct TCompressorRegistry {
    QMutex Lock;
    std::vector<const TMDBCompressorClass *> Classes;
};

// Takes no lock itself: RegisterCompressor holds it, and the first call of Registry() needs none
// because initialisation of a local static is already serialised. Adding the same pointer twice
// has no effect.
void AddClass(TCompressorRegistry &AReg, const TMDBCompressorClass *AClass)
{
    for (const TMDBCompressorClass *c : AReg.Classes)
        if (c == AClass)
            return;
    AReg.Classes.push_back(AClass);
}

// The list, with the built-in compressors in their registration order.
TCompressorRegistry &Registry()
{
    // Allocated once and never deleted, so the registry stays usable while other static objects
    // are being destroyed at exit.
    static TCompressorRegistry *reg = [] {
        auto *r = new TCompressorRegistry;
        AddClass(*r, &TMDBJcl7zCompressor::Class);
        AddClass(*r, &TMDBJclZipCompressor::Class);
        AddClass(*r, &TFBDBFlexCompressor::Class);
        return r;
    }();
    return *reg;
}

} // namespace

QString MDBCompressFileMissingMsg(const QString &AFilename)
{
    return QStringLiteral("Soubor \"%1\" neexistuje").arg(AFilename);
}

QString MDBWrongArchivePasswordMsg()
{
    return QStringLiteral("Neplatné heslo archivu");
}

QString MDBDamagedArchiveMsg(const QString &AArchiveName)
{
    return QStringLiteral("Archiv \"%1\" je poškozený nebo nemá podporovaný formát").arg(AArchiveName);
}

TMDBCompressor::TMDBCompressor(bool AUseRefCount) : TMDBInterfacedObject(AUseRefCount) {}

void TMDBCompressor::RegisterCompressor(const TMDBCompressorClass *AClass)
{
    TCompressorRegistry &reg = Registry();
    QMutexLocker lock(&reg.Lock);
    AddClass(reg, AClass);
}

// The extension is compared without regard to case and the first match wins, so a built-in class
// takes precedence over one registered later for the same extension. With no match it raises, or
// answers null when ARaiseError is false.
const TMDBCompressorClass *TMDBCompressor::GetCompressorClassForArchiveExt(const QString &AExt, bool ARaiseError)
{
    TCompressorRegistry &reg = Registry();
    {
        QMutexLocker lock(&reg.Lock);
        for (const TMDBCompressorClass *c : reg.Classes)
            if (c->ArchiveExt.compare(AExt, Qt::CaseInsensitive) == 0)
                return c;
    }
    if (ARaiseError)
        throw Exception(QStringLiteral("Pro archiv \"%1\" není registrován žádný kompresor").arg(AExt));
    return nullptr;
}

TMDBCompressor *TMDBCompressor::CreateCompressorForExt(const QString &AExt, bool AUseRefCount)
{
    // Passing true makes an unknown extension raise, so the result can be dereferenced without a
    // null check.
    return GetCompressorClassForArchiveExt(AExt, true)->Create(AUseRefCount);
}

// Translates the mask into a regular expression that must cover the whole name: * becomes .*, ?
// becomes a single dot, and other characters are escaped to stand for themselves.
bool TMDBCompressor::IsFileNameMatch(const QString &AFileName, const QString &AMask, bool ACaseSensitive)
{
    if (AMask.isEmpty() || AMask == QLatin1String("*") || AMask == QLatin1String("*.*"))
        return true;
    QString name = AFileName;
    // A name without a dot gets one at the end, so that masks with an extension part can match it:
    // "readme" becomes "readme." and fits "read*.*".
    if (!name.contains(QLatin1Char('.')))
        name += QLatin1Char('.');
    QString pattern;
    for (const QChar ch : AMask) {
        if (ch == QLatin1Char('*'))
            pattern += QLatin1String(".*");
        else if (ch == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(ch));
    }
    QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                          ACaseSensitive ? QRegularExpression::DotMatchesEverythingOption
                                         : QRegularExpression::DotMatchesEverythingOption |
                                               QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// One matching mask is enough. An empty list matches nothing, so a caller for whom no masks means
// all files has to test for that first, as ExtractToFolder does.
bool TMDBCompressor::IsFileNameMatch(const QString &AFileName, const QStringList &AMasks, bool ACaseSensitive)
{
    for (const QString &mask : AMasks)
        if (IsFileNameMatch(AFileName, mask, ACaseSensitive))
            return true;
    return false;
}

void TMDBCompressor::CheckAborted()
{
    if (FAborted)
        throw EMFBDBCompressError(QStringLiteral("Stornováno uživatelem"));
}

void TMDBCompressor::ResetState()
{
    FAborted = false;
    FLastErrorCode = 0;
    FLastErrorMsg.clear();
}

// AResetFirst only decides whether the state is cleared before or after the progress object is
// told that cancelling is impossible. Either way a cancel left over from an earlier run is gone
// before the Do* method starts.
void TMDBCompressor::PrepareOperation(bool AResetFirst)
{
    if (AResetFirst)
        ResetState();
    if (!GetCanAbort())
        MDBSetCanAbort(FCBProgress, false);
    if (!AResetFirst)
        ResetState();
}

void TMDBCompressor::CompressFiles(const QStringList &AFilenames, const QString &AZipFilename,
                                   const QString &ARootDir)
{
    // The previous archive is not deleted first: the new one replaces it
    // only when it is complete.
    PrepareOperation(false);
    // The whole list is checked before any compression begins; a directory is refused here just
    // like a missing file.
    for (const QString &f : AFilenames)
        if (!QFileInfo(f).isFile())
            throw EMFBDBCompressError(MDBCompressFileMissingMsg(f));
    FCurrentProgressMsg = QStringLiteral("Komprimuji soubor \"%1\", hotovo %2%");
    DoCompressFiles(AFilenames, AZipFilename, ARootDir);
    CheckAborted();
}

void TMDBCompressor::CompressStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename)
{
    PrepareOperation(false);
    ASrc->seek(0);
    FCurrentProgressMsg = QStringLiteral("Komprimuji soubor \"%1\", hotovo %2%");
    DoCompressStream(ASrc, ADest, AFilename);
    // Both streams are rewound before the abort check, so they stand at the start even when a
    // cancellation raises. An exception from DoCompressStream itself skips this.
    ASrc->seek(0);
    ADest->seek(0);
    CheckAborted();
}

int TMDBCompressor::ExtractFiles(const QString &AZipFilename, const QString &ADestDir, QStringList *AFileList,
                                 const QStringList &AFileMask)
{
    PrepareOperation(true);
    if (!QFileInfo(AZipFilename).isFile())
        throw EMFBDBCompressError(MDBCompressFileMissingMsg(AZipFilename));
    FCurrentProgressMsg = QStringLiteral("Dekomprimuji soubor \"%1\", hotovo %2%");
    // Cleared up front so that a failed run does not leave the caller with names from an earlier
    // one.
    if (AFileList)
        AFileList->clear();
    const int n = DoExtractFiles(AZipFilename, ADestDir, AFileList, AFileMask);
    CheckAborted();
    return n;
}

void TMDBCompressor::ExtractStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename)
{
    PrepareOperation(true);
    ASrc->seek(0);
    FCurrentProgressMsg = QStringLiteral("Dekomprimuji soubor \"%1\", hotovo %2%");
    DoExtractStream(ASrc, ADest, AFilename);
    ASrc->seek(0);
    ADest->seek(0);
    CheckAborted();
}

// Only sets the flag, and does nothing when the compressor cannot abort. The running operation
// stops when it next looks at FAborted.
void TMDBCompressor::CancelOperation()
{
    if (GetCanAbort())
        FAborted = true;
}

// Asks FOnProgress first, then FCBProgress. A refusal from FOnProgress counts only for the message
// and progress kinds, and then FCBProgress is not asked; for other kinds it is ignored. The answer
// of FCBProgress is returned for every kind but cancels only for those same kinds.
bool TMDBCompressor::ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    const bool cancellable = AKind == pkMsg || AKind == pkProgress || AKind == pkMsgProgress;
    if (FOnProgress && !FOnProgress(nullptr, AKind, AData, AMsg) && cancellable) {
        CancelOperation();
        return false;
    }
    if (!FCBProgress)
        return true;
    const bool answer = FCBProgress->ShowProgress(AKind, AData, AMsg);
    if (!answer && cancellable)
        CancelOperation();
    return answer;
}

// Fills the template set by the running operation: %1 takes the bare archive name and %2 the
// percentage, so 40 ends the text with "hotovo 40%".
bool TMDBCompressor::ReportPercent(const QString &AArchiveName, int APercent)
{
    return ShowProgress(pkProgress, QVariant::fromValue<qint64>(APercent),
                        FCurrentProgressMsg.arg(QFileInfo(AArchiveName).fileName()).arg(APercent));
}

// Normalises an entry name to a relative path with forward slashes that cannot climb out of the
// folder it is joined to. "dir\.\a.txt" becomes "dir/a.txt", while "/a", "C:a" and "x/../a" raise.
QString TMDBCompressor::CheckedEntryName(const QString &AName)
{
    QString name = AName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool absolute = name.startsWith(QLatin1Char('/')) ||
                          (name.size() >= 2 && name.at(1) == QLatin1Char(':'));
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool bad = absolute || parts.isEmpty() || name.contains(QChar(0));
    for (const QString &p : parts)
        if (p == QLatin1String(".."))
            bad = true;
    if (bad)
        throw EMFBDBCompressError(
            QStringLiteral("Archiv obsahuje nepřípustné jméno souboru \"%1\"").arg(AName));
    QStringList kept;
    for (const QString &p : parts)
        if (p != QLatin1String("."))
            kept << p;
    // A name made only of "." parts passes the first test but leaves nothing to name a file.
    if (kept.isEmpty())
        throw EMFBDBCompressError(
            QStringLiteral("Archiv obsahuje nepřípustné jméno souboru \"%1\"").arg(AName));
    return kept.join(QLatin1Char('/'));
}

QString TMDBCompressor::EntryDestPath(const QString &ADestDir, const QString &AEntryName)
{
    return QDir::cleanPath(ADestDir + QLatin1Char('/') + CheckedEntryName(AEntryName));
}

// Without a root only the bare file name is stored. With root /data, /data/sub/a.fdb is stored as
// sub/a.fdb; a file outside the root gives a path starting with "..", which CheckedEntryName
// refuses.
QString TMDBCompressor::StoredName(const QString &AFilename, const QString &ARootDir)
{
    if (ARootDir.isEmpty())
        return QFileInfo(AFilename).fileName();
    const QString rel = QDir(ARootDir).relativeFilePath(QFileInfo(AFilename).absoluteFilePath());
    return CheckedEntryName(rel);
}

// Picks a level by physical memory; both limits are exclusive, and AHighMiB must not be below
// AMidMiB for the middle level to be reachable. For example, 1048576 pages of 4096 bytes give 4096
// MiB, which does not exceed a high limit of 4096 and so falls to the middle test.
int TMDBCompressor::LevelByMemory(uint64_t AHighMiB, int AHighLevel, uint64_t AMidMiB, int AMidLevel,
                                  int ALowLevel)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 on failure; the size then counts as 0, which exceeds no limit and selects
    // the low level.
    const uint64_t mib =
        pages > 0 && pageSize > 0 ? (static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)) >> 20 : 0;
    if (mib > AHighMiB)
        return AHighLevel;
    if (mib > AMidMiB)
        return AMidLevel;
    return ALowLevel;
}

void TMDBCompressor::WriteArchiveFile(const QStringList &AFilenames, const QString &AZipFilename,
                                      const QString &ARootDir,
                                      const std::function<void(QIODevice *, const QList<TMDBArchiveSource> &)> &AWrite)
{
    // Owns the open inputs for the whole call, because sources holds plain pointers to them. Each
    // QFile sits on the heap, so growth of the vector does not move it.
    std::vector<std::unique_ptr<QFile>> files;
    QList<TMDBArchiveSource> sources;
    for (const QString &f : AFilenames) {
        files.push_back(std::make_unique<QFile>(f));
        if (!files.back()->open(QIODevice::ReadOnly))
            throw EMFBDBCompressError(QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(f, files.back()->errorString()));
        sources.append({StoredName(f, ARootDir), files.back().get(), QFileInfo(f).lastModified()});
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // exception from AWrite leaves an existing archive as it was.
    QSaveFile out(AZipFilename);
    if (!out.open(QIODevice::WriteOnly))
        throw EMFBDBCompressError(QStringLiteral("Archiv \"%1\" nelze vytvořit: %2").arg(AZipFilename, out.errorString()));
    AWrite(&out, sources);
    if (FAborted) {
        out.cancelWriting();
        return;
    }
    if (!out.commit())
        throw EMFBDBCompressError(QStringLiteral("Archiv \"%1\" nelze uložit: %2").arg(AZipFilename, out.errorString()));
}

// AReader drives the extraction through two callbacks: the first opens the target of an entry, or
// answers null to skip it, and the second completes that target once its data is written.
// AFileList receives the full paths, and only on success.
int TMDBCompressor::ExtractToFolder(const QString &ADestDir, QStringList *AFileList, const QStringList &AFileMask,
                                    const std::function<void(const TEntrySelect &, const TEntryDone &)> &AReader)
{
    QStringList written;
    std::unique_ptr<QSaveFile> current;
    // Runs on an exception and on a cancel: the unfinished file is discarded and the files already
    // completed by this call are removed. It is declared after the variables it uses so that it
    // runs before they are destroyed.
    auto cleanup = qScopeGuard([&] {
        if (current)
            current->cancelWriting();
        for (const QString &f : written)
            QFile::remove(f);
    });
    AReader(
        [&](const QString &AName) -> QIODevice * {
            // Masks are tested against the last part of the entry name, ignoring case, so the
            // folder inside the archive plays no role.
            if (!AFileMask.isEmpty() && !IsFileNameMatch(QFileInfo(AName).fileName(), AFileMask, false))
                return nullptr;
            const QString path = EntryDestPath(ADestDir, AName);
            QDir().mkpath(QFileInfo(path).absolutePath());
            current = std::make_unique<QSaveFile>(path);
            if (!current->open(QIODevice::WriteOnly))
                throw EMFBDBCompressError(
                    QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(path, current->errorString()));
            return current.get();
        },
        [&](const QDateTime &AModified) {
            // Nothing is open after a skipped entry, and after a cancel the file may be
            // incomplete, so it stays uncommitted for the cleanup to discard.
            if (!current || FAborted)
                return;
            if (!current->commit())
                throw EMFBDBCompressError(
                    QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(current->fileName(), current->errorString()));
            if (AModified.isValid()) {
                // The time is set on the finished file. ReadWrite matters, since opening with
                // WriteOnly alone would truncate it; if the file cannot be opened, it simply keeps
                // its current time.
                QFile f(current->fileName());
                if (f.open(QIODevice::ReadWrite))
                    f.setFileTime(AModified, QFileDevice::FileModificationTime);
            }
            written << current->fileName();
            current.reset();
        });
    // Returns with the cleanup still armed, so a cancelled extraction removes its files.
    if (FAborted)
        return 0;
    cleanup.dismiss();
    if (AFileList)
        *AFileList = written;
    return static_cast<int>(written.size());
}
