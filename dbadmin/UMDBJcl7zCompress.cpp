/*
 * Packs files or streams into archives and takes them out again, in two ways. The zip class works
 * in-process: ZipWrite and ZipRead drive libarchive through the callbacks WriteCb and ReadCb, so
 * any QIODevice can be the archive. The 7z class starts the external 7zz through RunSevenZip and
 * works on real files, so its stream methods pass the data through a temporary folder. In both,
 * the progress lambda turns a false answer from ReportPercent into FAborted; the loops test
 * GetAborted() and return early without an exception, so callers look at FAborted before they use
 * a result.
 */
#include "dbadmin/UMDBJcl7zCompress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>

namespace {

// Hands libarchive's output to the device. The count returned is what QIODevice::write took, and
// its -1 on failure is also libarchive's sign of a failed write, so the error surfaces in the
// archive call that caused it.
la_ssize_t WriteCb(struct archive *, void *AData, const void *ABuf, size_t ASize)
{
    auto *dev = static_cast<QIODevice *>(AData);
    return dev->write(static_cast<const char *>(ABuf), static_cast<qint64>(ASize));
}

// The state ReadCb needs between calls; ZipRead keeps it on its stack for as long as the archive
// is being read.
struct TReadCtx {
    QIODevice *Dev;
    // Owns the last block handed out. libarchive goes on using the pointer after ReadCb has
    // returned, so the bytes must stay here until the next call replaces them; a local buffer in
    // ReadCb would leave it dangling.
    QByteArray Buf;
};

la_ssize_t ReadCb(struct archive *, void *AData, const void **ABuf)
{
    auto *ctx = static_cast<TReadCtx *>(AData);
    ctx->Buf = ctx->Dev->read(64 * 1024);
    *ABuf = ctx->Buf.constData();
    // A size of 0 tells libarchive that the input has ended.
    return ctx->Buf.size();
}

QString ArchiveError(struct archive *AArchive)
{
    // libarchive gives a null pointer when no error text is set; the caller then gets an empty
    // string and leaves out the bracketed detail.
    const char *msg = archive_error_string(AArchive);
    return msg ? QString::fromUtf8(msg) : QString();
}

// A libarchive failure: a wrong or missing password has its own text.
[[noreturn]] void RaiseZipError(struct archive *AArchive, const QString &AArchiveName)
{
    const QString msg = ArchiveError(AArchive);
    // The first letter is left out so that both spellings match: "Passphrase required..." as well
    // as "Incorrect passphrase".
    if (msg.contains(QLatin1String("assphrase")))
        throw EMFBDBCompressError(MDBWrongArchivePasswordMsg());
    throw EMFBDBCompressError(MDBDamagedArchiveMsg(QFileInfo(AArchiveName).fileName()) +
                              (msg.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(msg)));
}

} // namespace

// Pairs the extension with a factory that returns a newly allocated compressor; AUseRefCount is
// passed on to its constructor. The 7z entry below has the same form.
const TMDBCompressorClass TMDBJclZipCompressor::Class{
    QStringLiteral(".zip"), [](bool AUseRefCount) -> TMDBCompressor * { return new TMDBJclZipCompressor(AUseRefCount); }};
const TMDBCompressorClass TMDBJcl7zCompressor::Class{
    QStringLiteral(".7z"), [](bool AUseRefCount) -> TMDBCompressor * { return new TMDBJcl7zCompressor(AUseRefCount); }};

// ---------------------------------------------------------------- zip

namespace {

// Writes all sources as one zip to ADest. The answer of AReport is not looked at here: a stop
// arrives through ASelf.GetAborted(), which is why the callers' lambdas set FAborted themselves.
void ZipWrite(TMDBJclSevenZipCompressor &ASelf, const QString &APassword, QIODevice *ADest,
              const QString &AArchiveName, const QList<TMDBArchiveSource> &ASources,
              const std::function<bool(int)> &AReport)
{
    struct archive *a = archive_write_new();
    // Frees the writer on every way out: the normal end, a stop and a throw.
    auto guard = qScopeGuard([&] { archive_write_free(a); });
    archive_write_set_format_zip(a);
    // Keeps libarchive from padding the last block, so the output ends with the archive's own last
    // byte.
    archive_write_set_bytes_in_last_block(a, 1);
    const QByteArray level = QByteArray::number(TMDBJclSevenZipCompressor::CompressionLevel());
    archive_write_set_format_option(a, "zip", "compression-level", level.constData());
    // Format options and the passphrase have to be set before the archive is opened. Both results
    // are checked: if AES-256 is not available, the call must fail and not go on to write an
    // unencrypted archive.
    if (!APassword.isEmpty()) {
        if (archive_write_set_format_option(a, "zip", "encryption", "aes256") != ARCHIVE_OK ||
            archive_write_set_passphrase(a, APassword.toUtf8().constData()) != ARCHIVE_OK)
            RaiseZipError(a, AArchiveName);
    }
    if (archive_write_open2(a, ADest, nullptr, WriteCb, nullptr, nullptr) != ARCHIVE_OK)
        RaiseZipError(a, AArchiveName);
    // The total is summed over all sources first, so the percentage runs once from start to end
    // and not once per file.
    qint64 total = 0, done = 0;
    for (const TMDBArchiveSource &s : ASources)
        total += s.Device->size();
    int last = -1;
    for (const TMDBArchiveSource &s : ASources) {
        struct archive_entry *e = archive_entry_new();
        auto eg = qScopeGuard([&] { archive_entry_free(e); });
        archive_entry_set_pathname_utf8(e, s.Name.toUtf8().constData());
        // The header goes out before the data and carries the whole size of the device, so the
        // data that follows must be the whole device too.
        archive_entry_set_size(e, s.Device->size());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_mtime(e, s.Modified.toSecsSinceEpoch(), 0);
        if (archive_write_header(a, e) != ARCHIVE_OK)
            RaiseZipError(a, AArchiveName);
        // The caller may have left the device at another position; the size announced above counts
        // from the beginning.
        s.Device->seek(0);
        while (true) {
            const QByteArray chunk = s.Device->read(64 * 1024);
            if (chunk.isEmpty())
                break;
            if (archive_write_data(a, chunk.constData(), static_cast<size_t>(chunk.size())) < 0)
                RaiseZipError(a, AArchiveName);
            done += chunk.size();
            // Whole percent, rounded down. With a total of 200000 bytes the 64 KiB chunks give
            // 65536 * 100 / 200000 = 32, then 65, 98 and, after the short last chunk, 100. The
            // comparison with last keeps small chunks of a large archive from reporting the same
            // number again.
            const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
            if (percent != last) {
                last = percent;
                AReport(percent);
            }
            // Tested after the report, so a stop answered there takes effect before another chunk
            // is read.
            if (ASelf.GetAborted())
                return;
        }
    }
    // Closing writes the zip's central directory, so it can fail as well. Without this explicit
    // call the close would happen inside archive_write_free, where the guard ignores the result.
    if (archive_write_close(a) != ARCHIVE_OK)
        RaiseZipError(a, AArchiveName);
}

// Reads every entry; ASelect answers the device for an entry's checked
// name, or nullptr to skip it.
void ZipRead(TMDBJclSevenZipCompressor &ASelf, const QString &APassword, QIODevice *ASrc,
             const QString &AArchiveName, const std::function<QIODevice *(const QString &)> &ASelect,
             const std::function<void()> &ADone, const std::function<bool(int)> &AReport)
{
    struct archive *a = archive_read_new();
    auto guard = qScopeGuard([&] { archive_read_free(a); });
    archive_read_support_format_zip(a);
    if (!APassword.isEmpty())
        archive_read_add_passphrase(a, APassword.toUtf8().constData());
    // The archive gets the plain address of ctx, so ctx must live until the reading ends.
    TReadCtx ctx{ASrc, {}};
    if (archive_read_open(a, &ctx, nullptr, ReadCb, nullptr) != ARCHIVE_OK)
        RaiseZipError(a, AArchiveName);
    // A sequential device has no usable total size; 0 turns the percentage off below.
    const qint64 total = ASrc->isSequential() ? 0 : ASrc->size();
    int last = -1;
    struct archive_entry *e = nullptr;
    int rc;
    // Any result other than ARCHIVE_OK ends the loop, warnings included. The test after the loop
    // accepts ARCHIVE_EOF alone, so a damaged header is not taken for the end of the archive.
    while ((rc = archive_read_next_header(a, &e)) == ARCHIVE_OK) {
        // The UTF-8 form is null when the stored name cannot be converted; the raw bytes are used
        // then, and an empty name if there are none either.
        const char *utf8 = archive_entry_pathname_utf8(e);
        const char *raw = utf8 ? utf8 : archive_entry_pathname(e);
        const QString rawName = QString::fromUtf8(raw ? raw : "");
        // Checked before the entry's type is looked at, so the names of folders and of entries
        // that are later skipped go through the check too.
        const QString name = TMDBCompressor::CheckedEntryName(rawName);
        // Folders carry no data and do not reach ASelect, so they are neither listed nor counted.
        // Other special entries, such as symbolic links, end the whole read with an error.
        if (archive_entry_filetype(e) == AE_IFDIR)
            continue;
        if (archive_entry_filetype(e) != AE_IFREG)
            throw EMFBDBCompressError(QStringLiteral("Archiv obsahuje nepřípustnou položku \"%1\"").arg(rawName));
        QIODevice *dest = ASelect(name);
        // The unread data need no handling: the next archive_read_next_header steps over them.
        if (!dest)
            continue;
        char buf[64 * 1024];
        la_ssize_t n;
        // Returns 0 at the end of the entry and a negative value on an error, such as a password
        // that does not fit. An empty file skips the loop but still reaches ADone.
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0) {
            if (dest->write(buf, n) != n)
                throw EMFBDBCompressError(QStringLiteral("Zápis souboru selhal: %1").arg(dest->errorString()));
            // Measures the position in the packed source, not the unpacked bytes, whose total is
            // not known ahead. For an archive of 1000000 bytes the divisor is 10000, so position
            // 655360 gives 65. The condition also keeps the divisor from being 0 for tiny
            // archives.
            const int percent = total > 100 ? static_cast<int>(ASrc->pos() / (total / 100)) : 0;
            if (percent != last) {
                last = percent;
                AReport(percent);
            }
            // Leaves before ADone, so a half-written entry is not announced as finished.
            if (ASelf.GetAborted())
                return;
        }
        if (n < 0)
            RaiseZipError(a, AArchiveName);
        ADone();
    }
    if (rc != ARCHIVE_EOF)
        RaiseZipError(a, AArchiveName);
}

} // namespace

void TMDBJclZipCompressor::DoCompressFiles(const QStringList &AFilenames, const QString &AZipFilename,
                                           const QString &ARootDir)
{
    WriteArchiveFile(AFilenames, AZipFilename, ARootDir, [&](QIODevice *AOut, const QList<TMDBArchiveSource> &ASources) {
        // The comma expression sets FAborted when ReportPercent answers false, and still yields
        // false.
        ZipWrite(*this, FPassword, AOut, AZipFilename, ASources,
                 [&](int APercent) { return ReportPercent(AZipFilename, APercent) || (FAborted = true, false); });
    });
}

// AFilename becomes the name stored in the archive. The local name serves progress and error
// texts: the path if the source is a QFile, otherwise "stream".
void TMDBJclZipCompressor::DoCompressStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename)
{
    auto *file = qobject_cast<QFile *>(ASrc);
    const QString name = file ? file->fileName() : QStringLiteral("stream");
    ZipWrite(*this, FPassword, ADest, name, {{AFilename, ASrc, QDateTime::currentDateTimeUtc()}},
             [&](int APercent) { return ReportPercent(name, APercent) || (FAborted = true, false); });
}

int TMDBJclZipCompressor::DoExtractFiles(const QString &AZipFilename, const QString &ADestDir, QStringList *AFileList,
                                         const QStringList &AFileMask)
{
    QFile in(AZipFilename);
    if (!in.open(QIODevice::ReadOnly))
        throw EMFBDBCompressError(MDBCompressFileMissingMsg(AZipFilename));
    const int n = ExtractToFolder(ADestDir, AFileList, AFileMask, [&](const TEntrySelect &ASelect, const TEntryDone &ADone) {
        // Passes an invalid date for each finished entry: the time stored in the zip is not handed
        // on.
        ZipRead(*this, FPassword, &in, AZipFilename, ASelect, [&] { ADone(QDateTime()); },
                [&](int APercent) { return ReportPercent(AZipFilename, APercent) || (FAborted = true, false); });
    });
    // Nothing extracted is an error unless the user stopped the operation, which can also leave
    // the count at 0.
    if (n == 0 && !FAborted)
        throw EMFBDBCompressError(QStringLiteral("Žádné soubory k extrakci"));
    return n;
}

void TMDBJclZipCompressor::DoExtractStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename)
{
    bool found = false;
    ZipRead(
        *this, FPassword, ASrc, QStringLiteral("stream"),
        [&](const QString &AName) -> QIODevice * {
            // Takes the first entry whose name matches, letter case aside, or the first file at
            // all when AFilename is empty. Later matches are skipped, since they would be appended
            // to the same ADest.
            if (found || (!AFilename.isEmpty() && AName.compare(AFilename, Qt::CaseInsensitive) != 0))
                return nullptr;
            found = true;
            return ADest;
        },
        [] {}, [&](int APercent) { return ReportPercent(QStringLiteral("stream"), APercent) || (FAborted = true, false); });
    if (!found && !FAborted)
        throw EMFBDBCompressError(QStringLiteral("Žádné soubory k extrakci"));
}

// Collects names by answering nullptr for each entry, so no file data is unpacked. AFileList may
// be null when the count is enough.
int TMDBJclZipCompressor::GetArchiveFilenames(const QString &AZipFilename, QStringList *AFileList)
{
    QFile in(AZipFilename);
    if (!in.open(QIODevice::ReadOnly))
        throw EMFBDBCompressError(MDBCompressFileMissingMsg(AZipFilename));
    QStringList names;
    ZipRead(
        *this, FPassword, &in, AZipFilename,
        [&](const QString &AName) -> QIODevice * {
            names << AName;
            return nullptr;
        },
        [] {}, [](int) { return true; });
    if (AFileList)
        *AFileList = names;
    return static_cast<int>(names.size());
}

// ---------------------------------------------------------------- 7z

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs 7zz with AArgs and AStdin (the password) on its standard input;
// progress lines ("NN%") are reported; a "stop" answer kills it. The answer
// is the program's standard output.
QByteArray RunSevenZip(TMDBJclSevenZipCompressor &ASelf, const QStringList &AArgs, const QString &AWorkDir,
                       const QString &APassword, const QString &AArchiveName,
                       const std::function<bool(int)> &AReport)
{
    const QString program = TMDBJcl7zCompressor::SevenZipProgram();
    if (program.isEmpty())
        throw EMFBDBCompressError(QStringLiteral("Program 7zz (balíček 7zip) není nainstalován"));
    QProcess p;
    p.setProgram(program);
    p.setArguments(AArgs);
    if (!AWorkDir.isEmpty())
        p.setWorkingDirectory(AWorkDir);
    p.start();
    if (!p.waitForStarted())
        throw EMFBDBCompressError(QStringLiteral("Program 7zz nelze spustit: %1").arg(p.errorString()));
    // The line is sent even without a password, and the channel is then closed, so 7zz cannot stay
    // waiting for input.
    p.write((APassword + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    QByteArray out, err;
    static const QRegularExpression percentRe(QStringLiteral("(\\d+)%"));
    int last = -1;
    bool finished = false;
    while (true) {
        // Waits in steps of 100 ms so that progress and a stop are handled while 7zz works. The
        // output is read after the wait and before finished is tested, so the last piece is not
        // lost.
        finished = p.waitForFinished(100);
        const QByteArray chunk = p.readAllStandardOutput();
        out += chunk;
        QRegularExpressionMatchIterator it = percentRe.globalMatch(QString::fromUtf8(chunk));
        int percent = -1;
        // Keeps the last percentage of the piece: "3% 12% 15%" reports 15 once. Without any match
        // percent stays -1 and nothing is reported.
        while (it.hasNext())
            percent = it.next().captured(1).toInt();
        if (percent >= 0 && percent != last) {
            last = percent;
            AReport(percent);
        }
        if (ASelf.GetAborted()) {
            // Stopped: whatever 7zz wrote is thrown away by the caller.
            p.kill();
            p.waitForFinished();
            // The empty answer looks like empty output, so the caller has to test FAborted.
            return {};
        }
        if (finished)
            break;
    }
    err = p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString text = QString::fromUtf8(err + out);
        // "Break" in the output counts as a password problem only if no password was given; with
        // one, it falls through to the general message, which quotes at most the last 300
        // characters.
        if (text.contains(QLatin1String("Wrong password")) || (APassword.isEmpty() && text.contains(QLatin1String("Break"))))
            throw EMFBDBCompressError(MDBWrongArchivePasswordMsg());
        throw EMFBDBCompressError(MDBDamagedArchiveMsg(QFileInfo(AArchiveName).fileName()) +
                                  QStringLiteral(" (%1)").arg(text.trimmed().right(300)));
    }
    return out;
}

// The stored names of a 7z archive (regular files only; a link is refused).
QStringList SevenZipNames(TMDBJclSevenZipCompressor &ASelf, const QString &AArchive, const QString &APassword)
{
    const QByteArray out = RunSevenZip(ASelf, {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"),
                                               QStringLiteral("--"), AArchive},
                                       {}, APassword, AArchive, [](int) { return true; });
    QStringList names;
    QString path;
    // Each entry comes as "Name = value" lines. "Path = a/b.txt" is kept in path (the prefix is 7
    // characters long) until the entry's "Attributes = " line, 13 characters, decides: a value
    // starting with D is a folder and is left out, anything else that is not a link adds a/b.txt.
    // Clearing path ties each attribute line to its own entry.
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Path = ")))
            path = line.mid(7).trimmed();
        else if (line.startsWith(QLatin1String("Attributes = ")) && !path.isEmpty()) {
            const QString attr = line.mid(13);
            if (attr.contains(QLatin1String("-lrwx")) || attr.contains(QLatin1String(" l")))
                throw EMFBDBCompressError(QStringLiteral("Archiv obsahuje nepřípustnou položku \"%1\"").arg(path));
            if (!attr.startsWith(QLatin1Char('D')))
                names << path;
            path.clear();
        }
    }
    return names;
}

} // namespace

QString TMDBJcl7zCompressor::SevenZipProgram()
{
    // Empty when 7zz is not found; RunSevenZip turns that into an error.
    return QStandardPaths::findExecutable(QStringLiteral("7zz"));
}

void TMDBJcl7zCompressor::DoCompressFiles(const QStringList &AFilenames, const QString &AZipFilename,
                                          const QString &ARootDir)
{
    // 7zz writes a temporary archive beside the target; it replaces the
    // target only when complete.
    const QFileInfo target(AZipFilename);
    // In the target's own folder, because rename works only within one file system. The folder is
    // removed with tmp, so a failure or a stop leaves an existing target as it was. The absolute
    // path also matters: 7zz may run in ARootDir, where a relative one would point elsewhere.
    QTemporaryDir tmp(target.absolutePath() + QStringLiteral("/.archiv-XXXXXX"));
    if (!tmp.isValid())
        throw EMFBDBCompressError(QStringLiteral("Archiv \"%1\" nelze vytvořit").arg(AZipFilename));
    const QString tmpArchive = tmp.filePath(QStringLiteral("a.7z"));
    // -spd takes * and ? in file names literally, -bsp1 sends the progress to standard output,
    // where RunSevenZip looks for it, and -y answers questions that would otherwise block.
    QStringList args{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-m0=lzma2"),
                     QStringLiteral("-mx=%1").arg(CompressionLevel()), QStringLiteral("-mmt=on"),
                     QStringLiteral("-spd"), QStringLiteral("-bsp1"), QStringLiteral("-y")};
    // A bare -p makes 7zz ask for the password, which it then reads from standard input.
    if (!FPassword.isEmpty())
        args << QStringLiteral("-mhe=on") << QStringLiteral("-p");
    // Ends the switches, so a file name beginning with "-" is not read as one.
    args << QStringLiteral("--") << tmpArchive;
    // With a root the names are relative to it, which works because ARootDir is also the working
    // directory of 7zz below.
    for (const QString &f : AFilenames) {
        if (ARootDir.isEmpty())
            args << QFileInfo(f).absoluteFilePath();
        else
            args << StoredName(f, ARootDir);
    }
    RunSevenZip(*this, args, ARootDir, FPassword, AZipFilename,
                [&](int APercent) { return ReportPercent(AZipFilename, APercent) || (FAborted = true, false); });
    // After a stop there may be no complete archive, so the rename must not be reached.
    if (FAborted)
        return;
    if (::rename(QFile::encodeName(tmpArchive).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw EMFBDBCompressError(QStringLiteral("Archiv \"%1\" nelze uložit").arg(AZipFilename));
}

// 7zz gets a real file: the source is copied from its current position to in/<name>, and "in"
// serves as the root, so the archive holds just the name. The name is checked first because it
// becomes a path in the temporary folder.
void TMDBJcl7zCompressor::DoCompressStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename)
{
    QTemporaryDir tmp;
    const QString name = CheckedEntryName(AFilename.isEmpty() ? QStringLiteral("stream") : AFilename);
    const QString src = tmp.filePath(QStringLiteral("in/") + name);
    QDir().mkpath(QFileInfo(src).absolutePath());
    {
        // The inner block closes the file, and so flushes it, before 7zz reads it.
        QFile f(src);
        if (!f.open(QIODevice::WriteOnly))
            throw EMFBDBCompressError(QStringLiteral("Dočasný soubor nelze vytvořit"));
        while (!ASrc->atEnd())
            f.write(ASrc->read(64 * 1024));
    }
    const QString archive = tmp.filePath(QStringLiteral("out.7z"));
    DoCompressFiles({src}, archive, tmp.filePath(QStringLiteral("in")));
    if (FAborted)
        return;
    QFile a(archive);
    a.open(QIODevice::ReadOnly);
    while (!a.atEnd())
        ADest->write(a.read(64 * 1024));
}

// Lists the archive first and then asks 7zz for the chosen names alone. The mask is compared with
// the bare file name, without its folders.
int TMDBJcl7zCompressor::DoExtractFiles(const QString &AZipFilename, const QString &ADestDir, QStringList *AFileList,
                                        const QStringList &AFileMask)
{
    QStringList selected;
    for (const QString &n : SevenZipNames(*this, AZipFilename, FPassword)) {
        const QString name = CheckedEntryName(n);
        if (AFileMask.isEmpty() || IsFileNameMatch(QFileInfo(name).fileName(), AFileMask, false))
            selected << name;
    }
    if (selected.isEmpty())
        throw EMFBDBCompressError(QStringLiteral("Žádné soubory k extrakci"));
    // Extracted into a private folder first, then moved into place.
    QDir().mkpath(ADestDir);
    // Inside the destination, so that the renames below stay on one file system.
    QTemporaryDir tmp(QDir(ADestDir).absolutePath() + QStringLiteral("/.archiv-XXXXXX"));
    // The path has to follow -o directly, with no space, hence the joined argument.
    QStringList args{QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-spd"), QStringLiteral("-bsp1"),
                     QStringLiteral("-o") + tmp.path(), QStringLiteral("--"), AZipFilename};
    args << selected;
    RunSevenZip(*this, args, {}, FPassword, AZipFilename,
                [&](int APercent) { return ReportPercent(AZipFilename, APercent) || (FAborted = true, false); });
    if (FAborted)
        return 0;
    QStringList written;
    for (const QString &name : selected) {
        const QString from = tmp.filePath(name);
        const QString to = EntryDestPath(ADestDir, name);
        QDir().mkpath(QFileInfo(to).absolutePath());
        // A name that 7zz did not deliver as a file counts as a failure, like a failed rename. The
        // files already moved in this call are then removed.
        if (!QFileInfo(from).isFile() ||
            ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            for (const QString &f : written)
                QFile::remove(f);
            throw EMFBDBCompressError(QStringLiteral("Soubor \"%1\" nelze zapsat").arg(to));
        }
        written << to;
    }
    if (AFileList)
        *AFileList = written;
    return static_cast<int>(written.size());
}

// The source is copied to a temporary in.7z, since 7zz needs a file, and the first matching name
// is looked up in its list.
void TMDBJcl7zCompressor::DoExtractStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename)
{
    QTemporaryDir tmp;
    const QString archive = tmp.filePath(QStringLiteral("in.7z"));
    {
        QFile f(archive);
        f.open(QIODevice::WriteOnly);
        while (!ASrc->atEnd())
            f.write(ASrc->read(64 * 1024));
    }
    const QStringList names = SevenZipNames(*this, archive, FPassword);
    QString wanted;
    for (const QString &n : names)
        if (AFilename.isEmpty() || n.compare(AFilename, Qt::CaseInsensitive) == 0) {
            wanted = n;
            break;
        }
    if (wanted.isEmpty())
        throw EMFBDBCompressError(QStringLiteral("Žádné soubory k extrakci"));
    QStringList list;
    // The mask holds just the file name, so other folders' files may come along: for b/x.txt,
    // a/x.txt is extracted too. The full path below picks the right one.
    DoExtractFiles(archive, tmp.filePath(QStringLiteral("out")), &list, {QFileInfo(wanted).fileName()});
    if (FAborted)
        return;
    QFile f(EntryDestPath(tmp.filePath(QStringLiteral("out")), wanted));
    f.open(QIODevice::ReadOnly);
    while (!f.atEnd())
        ADest->write(f.read(64 * 1024));
}

int TMDBJcl7zCompressor::GetArchiveFilenames(const QString &AZipFilename, QStringList *AFileList)
{
    const QStringList names = SevenZipNames(*this, AZipFilename, FPassword);
    if (AFileList)
        *AFileList = names;
    return static_cast<int>(names.size());
}
