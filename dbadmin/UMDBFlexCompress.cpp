/*
 * Writes and reads the ".fxc" container: a 64-byte file header, then per entry a small header and
 * one bzip2 stream, encrypted with AES-256-GCM when a password is set. The compress operations
 * lead to WriteArchive, which goes back to each entry header once its data is written. Extraction
 * and listing go through ReadArchive, which walks the entries in stored order and lets a selector
 * callback choose a target device or skip. Both directions must build the same bytes for the GCM
 * tag, so a layout change has to be made on both sides. FPassword must be set before an operation
 * starts, and FAborted ends either loop early without an error.
 */
#include "dbadmin/UMDBFlexCompress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <bzlib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>


namespace {

constexpr char kMagic[4] = {'W', 'F', 'X', 'C'};
// The reader accepts exactly this number, so a layout change needs a new value here and a reader
// branch if existing archives are to stay readable.
constexpr quint16 kVersion = 1;
constexpr quint16 kFlagEncrypted = 1;
// Used for new archives only. The count is stored in the header and read back from there, so
// raising it keeps existing archives readable as long as it does not pass kMaxIterations.
constexpr quint32 kIterations = 200000;
// Limits how long a damaged header can keep key derivation busy.
constexpr quint32 kMaxIterations = 10000000;
constexpr int kSaltSize = 16;
constexpr int kVerifierSize = 32;
// Comes to 64 bytes: magic at 0, version at 4, flags at 6, iterations at 8, salt at 12, verifier
// at 28 and entry count at 60. ReadArchive uses these offsets directly.
constexpr int kHeaderSize = 4 + 2 + 2 + 4 + kSaltSize + kVerifierSize + 4;
// 12 bytes is the default IV length of GCM in OpenSSL, which is why no call sets the length.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr qint64 kChunk = 64 * 1024;

[[noreturn]] void Damaged(const QString &AArchiveName)
{
    throw EMFBDBCompressError(MDBDamagedArchiveMsg(QFileInfo(AArchiveName).fileName()));
}

// Lowest byte first whatever the machine's byte order: a quint16 of 0x0102 is stored as 02 01.
// Negative values pass through quint64 and keep their two's complement bits.
template <typename T>
void PutLE(QByteArray &AOut, T AValue)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        AOut.append(static_cast<char>((static_cast<quint64>(AValue) >> (8 * i)) & 0xff));
}

// The caller must have checked that sizeof(T) bytes exist at APos. The cast to uchar stops a byte
// such as 0xff from being sign-extended over the higher bytes.
template <typename T>
T GetLE(const QByteArray &AIn, int APos)
{
    quint64 v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<quint64>(static_cast<uchar>(AIn.at(APos + static_cast<int>(i)))) << (8 * i);
    return static_cast<T>(v);
}

void WriteAll(QIODevice *ADev, const char *AData, qint64 ASize)
{
    if (ASize > 0 && ADev->write(AData, ASize) != ASize)
        throw EMFBDBCompressError(QStringLiteral("Zápis archivu selhal: %1").arg(ADev->errorString()));
}

// A short read counts as damage, so a sequential source must have the requested bytes ready when
// this is called.
QByteArray ReadExact(QIODevice *ADev, qint64 ASize, const QString &AArchiveName)
{
    QByteArray buf = ADev->read(ASize);
    if (buf.size() != ASize)
        Damaged(AArchiveName);
    return buf;
}

// Frees the context on every way out, including exceptions and the early return on cancel. It must
// not be copied, because both copies would free the same context.
struct TCipherCtx {
    EVP_CIPHER_CTX *Ctx = EVP_CIPHER_CTX_new();
    ~TCipherCtx() { EVP_CIPHER_CTX_free(Ctx); }
};

// Key (first 32 bytes) and password verifier (last 32) from the password.
QByteArray DeriveKeyMaterial(const QString &APassword, const QByteArray &ASalt, quint32 AIterations)
{
    const QByteArray pw = APassword.toUtf8();
    QByteArray out(32 + kVerifierSize, '\0');
    // The cast to int loses nothing: the writer passes 200000 and the reader rejects counts above
    // kMaxIterations before it gets here.
    if (PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const uchar *>(ASalt.constData()),
                          ASalt.size(), static_cast<int>(AIterations), EVP_sha256(), out.size(),
                          reinterpret_cast<uchar *>(out.data())) != 1)
        throw EMFBDBCompressError(QStringLiteral("Odvození klíče archivu selhalo"));
    return out;
}

} // namespace

// Create is a plain function pointer, so the lambda must not capture anything.
const TMDBCompressorClass TFBDBFlexCompressor::Class{
    QStringLiteral(".fxc"), [](bool AUseRefCount) -> TMDBCompressor * { return new TFBDBFlexCompressor(AUseRefCount); }};

// The level doubles as the bzip2 block size in units of 100 kB. A computer with 1024 MiB is above
// 500 but not above 1500, so it gets level 6 and 600 kB blocks.
TFBDBFlexCompressor::TFBDBFlexCompressor(bool AUseRefCount)
    : TMDBCompressor(AUseRefCount), FLevel(LevelByMemory(1500, 9, 500, 6, 1))
{
}

QString TFBDBFlexCompressor::GetCompressType() const
{
    return QStringLiteral("%1 level %2").arg(QStringLiteral("FXC BZIP")).arg(FLevel);
}

void TFBDBFlexCompressor::WriteArchive(QIODevice *ADest, const QString &AArchiveName, const QList<TMDBArchiveSource> &ASources)
{
    // The CRC-32 and stored size are patched in after each entry's data, which needs a device that
    // can seek back.
    if (ADest->isSequential())
        throw EMFBDBCompressError(QStringLiteral("Archiv lze zapsat jen do souboru nebo paměti"));
    const bool encrypted = !FPassword.isEmpty();
    QByteArray header(kMagic, 4);
    PutLE<quint16>(header, kVersion);
    PutLE<quint16>(header, encrypted ? kFlagEncrypted : 0);
    PutLE<quint32>(header, encrypted ? kIterations : 0);
    // Without a password the salt and verifier stay as zero filler, so the header keeps its fixed
    // size and the entry count stays at offset 60.
    QByteArray salt(kSaltSize, '\0'), key, verifier(kVerifierSize, '\0');
    if (encrypted) {
        RAND_bytes(reinterpret_cast<uchar *>(salt.data()), kSaltSize);
        const QByteArray material = DeriveKeyMaterial(FPassword, salt, kIterations);
        key = material.left(32);
        verifier = material.mid(32);
    }
    header += salt;
    header += verifier;
    PutLE<quint32>(header, static_cast<quint32>(ASources.size()));
    WriteAll(ADest, header.constData(), header.size());

    qint64 total = 0, done = 0;
    for (const TMDBArchiveSource &s : ASources)
        total += s.Device->size();
    int lastPercent = -1;

    for (int index = 0; index < ASources.size(); ++index) {
        const TMDBArchiveSource &s = ASources.at(index);
        const QByteArray name = s.Name.toUtf8();
        // The limit is on UTF-8 bytes, not characters, because the length is stored in 16 bits. A
        // name of 40000 two-byte letters would need 80000 and is refused.
        if (name.size() > 0xffff)
            throw EMFBDBCompressError(QStringLiteral("Příliš dlouhé jméno souboru \"%1\"").arg(s.Name));
        // The entry header; its CRC-32 is filled in once the data is read.
        QByteArray entry;
        PutLE<quint16>(entry, static_cast<quint16>(name.size()));
        entry += name;
        PutLE<quint64>(entry, static_cast<quint64>(s.Device->size()));
        // A missing time is stored as 0, which reads back as the start of 1970 in UTC.
        PutLE<qint64>(entry, s.Modified.isValid() ? s.Modified.toMSecsSinceEpoch() : 0);
        const qint64 headerPos = ADest->pos();
        PutLE<quint32>(entry, 0);
        PutLE<quint64>(entry, 0);
        WriteAll(ADest, entry.constData(), entry.size());

        TCipherCtx cipher;
        QByteArray nonce(kNonceSize, '\0');
        if (encrypted) {
            RAND_bytes(reinterpret_cast<uchar *>(nonce.data()), kNonceSize);
            EVP_EncryptInit_ex(cipher.Ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
            EVP_EncryptInit_ex(cipher.Ctx, nullptr, nullptr, reinterpret_cast<const uchar *>(key.constData()),
                               reinterpret_cast<const uchar *>(nonce.constData()));
            // The tag also covers the file header and this entry's name,
            // size and time, so they cannot be changed unnoticed.
            const QByteArray aad = header + entry.left(entry.size() - 12) + QByteArray::number(index);
            int len = 0;
            // Additional data goes in with a null output pointer and before any content. The last
            // 12 bytes of the entry header, CRC-32 and stored size, are left out because they are
            // not known yet. The index ties the entry to its place, so reordered entries fail the
            // tag check.
            EVP_EncryptUpdate(cipher.Ctx, nullptr, &len, reinterpret_cast<const uchar *>(aad.constData()),
                              aad.size());
            WriteAll(ADest, nonce.constData(), kNonceSize);
        }
        // Counts everything that follows the entry header. An encrypted entry takes 28 bytes more
        // than its bzip2 stream: 12 for the nonce and 16 for the tag.
        quint64 stored = encrypted ? kNonceSize : 0;
        auto put = [&](const char *AData, int ASize) {
            if (ASize <= 0)
                return;
            if (encrypted) {
                QByteArray out(ASize + 16, '\0');
                int outLen = 0;
                EVP_EncryptUpdate(cipher.Ctx, reinterpret_cast<uchar *>(out.data()), &outLen,
                                  reinterpret_cast<const uchar *>(AData), ASize);
                WriteAll(ADest, out.constData(), outLen);
                stored += static_cast<quint64>(outLen);
            } else {
                WriteAll(ADest, AData, ASize);
                stored += static_cast<quint64>(ASize);
            }
        };

        bz_stream bz{};
        if (BZ2_bzCompressInit(&bz, FLevel, 0, 0) != BZ_OK)
            throw EMFBDBCompressError(QStringLiteral("Komprese bzip2 selhala"));
        auto bzGuard = qScopeGuard([&] { BZ2_bzCompressEnd(&bz); });
        QByteArray outBuf(static_cast<int>(kChunk), '\0');
        uLong crc = crc32(0L, Z_NULL, 0);
        quint64 read = 0;
        // BZ_RUN repeats until the input is used up, so the caller's buffer may be released
        // afterwards. BZ_FINISH repeats until the stream's end has been written out. Negative
        // results are errors; the positive ones only tell the state.
        auto pump = [&](int AAction) {
            int rc;
            do {
                bz.next_out = outBuf.data();
                bz.avail_out = static_cast<unsigned>(outBuf.size());
                rc = BZ2_bzCompress(&bz, AAction);
                if (rc < 0)
                    throw EMFBDBCompressError(QStringLiteral("Komprese bzip2 selhala"));
                put(outBuf.constData(), outBuf.size() - static_cast<int>(bz.avail_out));
            } while ((AAction == BZ_RUN && bz.avail_in > 0) || (AAction == BZ_FINISH && rc != BZ_STREAM_END));
        };
        // The whole device is stored, whatever its current position, which matches the size
        // already written to the entry header.
        s.Device->seek(0);
        while (true) {
            QByteArray in = s.Device->read(kChunk);
            if (in.isEmpty())
                break;
            read += static_cast<quint64>(in.size());
            crc = crc32(crc, reinterpret_cast<const Bytef *>(in.constData()), static_cast<uInt>(in.size()));
            bz.next_in = in.data();
            bz.avail_in = static_cast<unsigned>(in.size());
            pump(BZ_RUN);
            done += in.size();
            // With 65536 of 250000 bytes done this gives 26. A report goes out only when the whole
            // number changes.
            const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
            if (percent != lastPercent) {
                lastPercent = percent;
                if (!ReportPercent(AArchiveName, percent))
                    FAborted = true;
            }
            // Leaves an unfinished archive in ADest with the CRC-32 and stored size of this entry
            // still 0; the caller has to discard it.
            if (FAborted)
                return;
        }
        // An empty read may mean an error as well as the end of the data, so only the byte count
        // shows that the file was read whole.
        if (read != static_cast<quint64>(s.Device->size()))
            throw EMFBDBCompressError(QStringLiteral("Čtení souboru \"%1\" selhalo").arg(s.Name));
        // For an empty file this is the only call, and it still produces a valid, empty bzip2
        // stream that the reader requires.
        pump(BZ_FINISH);

        if (encrypted) {
            QByteArray tail(32, '\0');
            int outLen = 0;
            EVP_EncryptFinal_ex(cipher.Ctx, reinterpret_cast<uchar *>(tail.data()), &outLen);
            WriteAll(ADest, tail.constData(), outLen);
            QByteArray tag(kTagSize, '\0');
            EVP_CIPHER_CTX_ctrl(cipher.Ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data());
            WriteAll(ADest, tag.constData(), kTagSize);
            stored += static_cast<quint64>(outLen) + kTagSize;
        }
        // Fill in CRC-32 and stored size.
        const qint64 endPos = ADest->pos();
        QByteArray fix;
        PutLE<quint32>(fix, static_cast<quint32>(crc));
        PutLE<quint64>(fix, stored);
        // Skips the name length, the name, the size and the time. For a 5-byte name that is 2 + 5
        // + 8 + 8 = 23 bytes after headerPos.
        const qint64 crcPos = headerPos + 2 + name.size() + 8 + 8;
        if (!ADest->seek(crcPos))
            throw EMFBDBCompressError(QStringLiteral("Zápis archivu selhal: %1").arg(ADest->errorString()));
        WriteAll(ADest, fix.constData(), fix.size());
        // Without going back to the end, the next entry would overwrite this one's data.
        ADest->seek(endPos);
    }
}

// Reads from the current position of ASrc, which must be the start of the archive. ADone runs for
// a decoded entry even when its final check fails, and also on cancel, but not when an exception
// interrupts the decoding, so callers must handle both.
void TFBDBFlexCompressor::ReadArchive(QIODevice *ASrc, const QString &AArchiveName,
                                      const std::function<QIODevice *(const TEntry &)> &ASelect,
                                      const std::function<void(const TEntry &, bool)> &ADone)
{
    const QByteArray header = ASrc->read(kHeaderSize);
    if (header.size() != kHeaderSize || !header.startsWith(QByteArray(kMagic, 4)))
        throw EMFBDBCompressError(QStringLiteral("Soubor \"%1\" není archiv .fxc, který umí tento program číst")
                                      .arg(QFileInfo(AArchiveName).fileName()));
    if (GetLE<quint16>(header, 4) != kVersion)
        throw EMFBDBCompressError(QStringLiteral("Archiv \"%1\" má nepodporovanou verzi formátu")
                                      .arg(QFileInfo(AArchiveName).fileName()));
    const quint16 flags = GetLE<quint16>(header, 6);
    const quint32 iterations = GetLE<quint32>(header, 8);
    const bool encrypted = flags == kFlagEncrypted;
    // After this check flags is 0 or 1. A value of 3 would make encrypted false above, but its
    // unknown bit 2 is caught here.
    if (flags & ~kFlagEncrypted)
        Damaged(AArchiveName);
    QByteArray key;
    if (encrypted) {
        if (FPassword.isEmpty())
            throw EMFBDBCompressError(MDBWrongArchivePasswordMsg());
        if (iterations == 0 || iterations > kMaxIterations)
            Damaged(AArchiveName);
        const QByteArray material = DeriveKeyMaterial(FPassword, header.mid(12, kSaltSize), iterations);
        // Comparing the verifier first reports a wrong password as such, before any entry is read,
        // instead of as a damaged archive.
        if (CRYPTO_memcmp(material.constData() + 32, header.constData() + 12 + kSaltSize, kVerifierSize) != 0)
            throw EMFBDBCompressError(MDBWrongArchivePasswordMsg());
        key = material.left(32);
    }
    const quint32 count = GetLE<quint32>(header, kHeaderSize - 4);
    const qint64 srcSize = ASrc->isSequential() ? -1 : ASrc->size();
    quint64 total = 0, done = 0;
    int lastPercent = -1;
    if (srcSize > 0)
        total = static_cast<quint64>(srcSize);

    for (quint32 index = 0; index < count; ++index) {
        const QByteArray lenBytes = ReadExact(ASrc, 2, AArchiveName);
        const quint16 nameLen = GetLE<quint16>(lenBytes, 0);
        const QByteArray name = ReadExact(ASrc, nameLen, AArchiveName);
        const QByteArray fields = ReadExact(ASrc, 28, AArchiveName);
        TEntry entry;
        entry.Name = QString::fromUtf8(name);
        entry.Name = CheckedEntryName(entry.Name);
        entry.Size = GetLE<quint64>(fields, 0);
        entry.Modified = QDateTime::fromMSecsSinceEpoch(GetLE<qint64>(fields, 8), Qt::UTC);
        entry.Crc = GetLE<quint32>(fields, 16);
        const quint64 stored = GetLE<quint64>(fields, 20);
        // An encrypted entry shorter than 28 bytes would make the later subtraction of nonce and
        // tag wrap around. With a known source size, a length beyond the remaining bytes is
        // refused before it is used for seeking.
        if ((encrypted && stored < kNonceSize + kTagSize) ||
            (srcSize >= 0 && stored > static_cast<quint64>(srcSize - ASrc->pos())))
            Damaged(AArchiveName);

        QIODevice *dest = ASelect(entry);
        // A skipped entry is passed over without being decrypted or decompressed. A sequential
        // source cannot seek, so its bytes are read in chunks and dropped.
        if (!dest) {
            if (srcSize >= 0)
                ASrc->seek(ASrc->pos() + static_cast<qint64>(stored));
            else
                for (quint64 left = stored; left > 0;) {
                    const qint64 n = static_cast<qint64>(qMin<quint64>(left, kChunk));
                    ReadExact(ASrc, n, AArchiveName);
                    left -= static_cast<quint64>(n);
                }
            done += stored;
            continue;
        }

        TCipherCtx cipher;
        quint64 left = stored;
        if (encrypted) {
            const QByteArray nonce = ReadExact(ASrc, kNonceSize, AArchiveName);
            EVP_DecryptInit_ex(cipher.Ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const uchar *>(key.constData()),
                               reinterpret_cast<const uchar *>(nonce.constData()));
            // Must equal the writer's additional data byte for byte. The first 16 bytes of fields
            // are size and time, followed there by the CRC-32 and stored size, which are not
            // included.
            QByteArray aad = header + lenBytes + name + fields.left(16) + QByteArray::number(index);
            int len = 0;
            EVP_DecryptUpdate(cipher.Ctx, nullptr, &len, reinterpret_cast<const uchar *>(aad.constData()), aad.size());
            left -= kNonceSize + kTagSize;
        }
        bz_stream bz{};
        if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK)
            throw EMFBDBCompressError(QStringLiteral("Dekomprese bzip2 selhala"));
        auto bzGuard = qScopeGuard([&] { BZ2_bzDecompressEnd(&bz); });
        QByteArray outBuf(static_cast<int>(kChunk), '\0');
        uLong crc = crc32(0L, Z_NULL, 0);
        quint64 produced = 0;
        bool streamEnd = false;
        // After the nonce and tag are taken off, left covers only the bzip2 stream: 150000 bytes
        // come as 65536, 65536 and 18928. Decoded data reaches dest before the tag and CRC-32 are
        // checked, so it is provisional until ADone reports true.
        while (left > 0) {
            const qint64 n = static_cast<qint64>(qMin<quint64>(left, kChunk));
            QByteArray in = ReadExact(ASrc, n, AArchiveName);
            left -= static_cast<quint64>(n);
            if (encrypted) {
                QByteArray plain(in.size() + 16, '\0');
                int outLen = 0;
                EVP_DecryptUpdate(cipher.Ctx, reinterpret_cast<uchar *>(plain.data()), &outLen,
                                  reinterpret_cast<const uchar *>(in.constData()), in.size());
                plain.truncate(outLen);
                in = plain;
            }
            bz.next_in = in.data();
            bz.avail_in = static_cast<unsigned>(in.size());
            // Output still held back when a chunk runs out follows with the next chunk; the
            // stream's trailer comes after the last block, so input remains until all output has
            // been delivered.
            while (bz.avail_in > 0 && !streamEnd) {
                bz.next_out = outBuf.data();
                bz.avail_out = static_cast<unsigned>(outBuf.size());
                const int rc = BZ2_bzDecompress(&bz);
                if (rc != BZ_OK && rc != BZ_STREAM_END)
                    Damaged(AArchiveName);
                streamEnd = rc == BZ_STREAM_END;
                const int got = outBuf.size() - static_cast<int>(bz.avail_out);
                produced += static_cast<quint64>(got);
                // Checked before writing, so dest never gets more bytes than the entry header
                // declares.
                if (produced > entry.Size)
                    Damaged(AArchiveName);
                crc = crc32(crc, reinterpret_cast<const Bytef *>(outBuf.constData()), static_cast<uInt>(got));
                WriteAll(dest, outBuf.constData(), got);
            }
            // Input left over here lies behind the end of the bzip2 stream; an entry holds exactly
            // one stream.
            if (bz.avail_in > 0)
                Damaged(AArchiveName);
            done += static_cast<quint64>(n);
            // done counts entry data but not headers, so the figure stays below 100. With a
            // sequential source the total is unknown and 0 is reported.
            const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
            if (percent != lastPercent) {
                lastPercent = percent;
                if (!ReportPercent(AArchiveName, percent))
                    FAborted = true;
            }
            if (FAborted) {
                if (ADone)
                    ADone(entry, false);
                return;
            }
        }
        bool ok = streamEnd && produced == entry.Size && static_cast<quint32>(crc) == entry.Crc;
        if (encrypted) {
            QByteArray tag = ReadExact(ASrc, kTagSize, AArchiveName);
            // The expected tag has to be set before the final call, which does the comparison.
            // That call stands first in the condition so that it runs even when ok is already
            // false.
            EVP_CIPHER_CTX_ctrl(cipher.Ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data());
            QByteArray tail(32, '\0');
            int outLen = 0;
            ok = EVP_DecryptFinal_ex(cipher.Ctx, reinterpret_cast<uchar *>(tail.data()), &outLen) == 1 && ok;
        }
        if (ADone)
            ADone(entry, ok);
        if (!ok)
            Damaged(AArchiveName);
    }
}

void TFBDBFlexCompressor::DoCompressFiles(const QStringList &AFilenames, const QString &AZipFilename,
                                          const QString &ARootDir)
{
    WriteArchiveFile(AFilenames, AZipFilename, ARootDir, [&](QIODevice *AOut, const QList<TMDBArchiveSource> &ASources) {
        WriteArchive(AOut, AZipFilename, ASources);
    });
}

void TFBDBFlexCompressor::DoCompressStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename)
{
    auto *file = qobject_cast<QFile *>(ASrc);
    const QString archiveName = file ? file->fileName() : QStringLiteral("stream");
    WriteArchive(ADest, archiveName,
                 {{AFilename.isEmpty() ? QStringLiteral("stream") : AFilename, ASrc, QDateTime::currentDateTimeUtc()}});
}

int TFBDBFlexCompressor::DoExtractFiles(const QString &AZipFilename, const QString &ADestDir, QStringList *AFileList,
                                        const QStringList &AFileMask)
{
    QFile in(AZipFilename);
    if (!in.open(QIODevice::ReadOnly))
        throw EMFBDBCompressError(QStringLiteral("Archiv \"%1\" nelze otevřít: %2").arg(AZipFilename, in.errorString()));
    return ExtractToFolder(ADestDir, AFileList, AFileMask, [&](const TEntrySelect &ASelect, const TEntryDone &ADone) {
        ReadArchive(
            &in, AZipFilename, [&](const TEntry &AEntry) { return ASelect(AEntry.Name); },
            [&](const TEntry &AEntry, bool AOk) {
                if (AOk)
                    ADone(AEntry.Modified);
            });
    });
}

// The first entry whose name matches, ignoring letter case, is decoded; later matches are skipped.
// No ADone is needed because a failed check throws, though ADest may hold part of the data by
// then.
void TFBDBFlexCompressor::DoExtractStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename)
{
    const QString wanted = AFilename.isEmpty() ? QStringLiteral("stream") : AFilename;
    bool found = false;
    ReadArchive(ASrc, QStringLiteral("stream"), [&](const TEntry &AEntry) -> QIODevice * {
        if (found || AEntry.Name.compare(wanted, Qt::CaseInsensitive) != 0)
            return nullptr;
        found = true;
        return ADest;
    });
    if (!found && !FAborted)
        throw EMFBDBCompressError(QStringLiteral("Archiv neobsahuje soubor \"%1\"").arg(wanted));
}

int TFBDBFlexCompressor::GetArchiveFilenames(const QString &AZipFilename, QStringList *AFileList)
{
    QFile in(AZipFilename);
    if (!in.open(QIODevice::ReadOnly))
        throw EMFBDBCompressError(MDBCompressFileMissingMsg(AZipFilename));
    QStringList names;
    // Answering nullptr for each entry lists the names without decoding any data. An encrypted
    // archive still needs the right password, since ReadArchive checks it before the first entry.
    ReadArchive(&in, AZipFilename, [&](const TEntry &AEntry) -> QIODevice * {
        names << AEntry.Name;
        return nullptr;
    });
    // Assigned only after the whole walk succeeded, so an exception leaves the caller's list
    // unchanged.
    if (AFileList)
        *AFileList = names;
    return static_cast<int>(names.size());
}
