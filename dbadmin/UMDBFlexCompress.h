#pragma once
// The ".fxc" compressor: our own container (layout in dbadmin/README.md):
// bzip2 per entry, AES-256-GCM with a key derived from the password by
// PBKDF2-HMAC-SHA-256, UTF-8 relative names, sizes, times and CRC-32.

#include "dbadmin/UMDBCompressor.h"

#include <QDateTime>

#include <functional>

class TFBDBFlexCompressor : public TMDBCompressor
{
public:
    explicit TFBDBFlexCompressor(bool AUseRefCount);

    static const TMDBCompressorClass Class;
    static QString GetArchiveExt() { return QStringLiteral(".fxc"); }

    int GetArchiveFilenames(const QString &AZipFilename, QStringList *AFileList) override;
    QString GetCompressType() const override;
    void SetPassword(const QString &AValue) override { FPassword = AValue; }
    int CompressionLevel() const { return FLevel; }

    // One entry as read from an archive.
    struct TEntry {
        QString Name;
        quint64 Size = 0;
        QDateTime Modified;
        quint32 Crc = 0;
    };
    // Reads an archive from ASrc. ASelect is asked for each entry and
    // answers the device to decode it into, or nullptr to skip it; every
    // entry is checked (CRC-32 and, when encrypted, the GCM tag).
    void ReadArchive(QIODevice *ASrc, const QString &AArchiveName,
                     const std::function<QIODevice *(const TEntry &)> &ASelect,
                     const std::function<void(const TEntry &, bool AOk)> &ADone = {});

protected:
    void DoCompressFiles(const QStringList &AFilenames, const QString &AZipFilename,
                         const QString &ARootDir) override;
    void DoCompressStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) override;
    int DoExtractFiles(const QString &AZipFilename, const QString &ADestDir, QStringList *AFileList,
                       const QStringList &AFileMask) override;
    void DoExtractStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) override;

private:
    void WriteArchive(QIODevice *ADest, const QString &AArchiveName, const QList<TMDBArchiveSource> &ASources);

    QString FPassword;
    int FLevel;
};
