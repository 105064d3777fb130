#pragma once
// The ".zip" compressor (libarchive; WinZip AES-256 when a password is set)
// and the ".7z" compressor (the 7-Zip program 7zz: LZMA2, AES-256 with
// encrypted headers; the password goes to its standard input, never on its
// command line).

#include "dbadmin/UMDBCompressor.h"

class TMDBJclSevenZipCompressor : public TMDBCompressor
{
public:
    using TMDBCompressor::TMDBCompressor;

    // The user cannot cancel; a "stop" answer still ends the operation.
    bool GetCanAbort() const override { return false; }
    void CancelOperation() override { FAborted = true; }
    QString GetCompressType() const override { return QStringLiteral("Jcl 7-zip"); }
    void SetPassword(const QString &AValue) override { FPassword = AValue; }
    // 7 above 2000 MiB of memory, 4 above 1000 MiB, otherwise 1.
    static int CompressionLevel() { return LevelByMemory(2000, 7, 1000, 4, 1); }

protected:
    QString FPassword;
};

class TMDBJclZipCompressor : public TMDBJclSevenZipCompressor
{
public:
    using TMDBJclSevenZipCompressor::TMDBJclSevenZipCompressor;
    static const TMDBCompressorClass Class;
    int GetArchiveFilenames(const QString &AZipFilename, QStringList *AFileList) override;

protected:
    void DoCompressFiles(const QStringList &AFilenames, const QString &AZipFilename,
                         const QString &ARootDir) override;
    void DoCompressStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) override;
    int DoExtractFiles(const QString &AZipFilename, const QString &ADestDir, QStringList *AFileList,
                       const QStringList &AFileMask) override;
    void DoExtractStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) override;
};

class TMDBJcl7zCompressor : public TMDBJclSevenZipCompressor
{
public:
    using TMDBJclSevenZipCompressor::TMDBJclSevenZipCompressor;
    static const TMDBCompressorClass Class;
    int GetArchiveFilenames(const QString &AZipFilename, QStringList *AFileList) override;
    // The 7-Zip program that is run (7zz on the PATH).
    static QString SevenZipProgram();

protected:
    void DoCompressFiles(const QStringList &AFilenames, const QString &AZipFilename,
                         const QString &ARootDir) override;
    void DoCompressStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) override;
    int DoExtractFiles(const QString &AZipFilename, const QString &ADestDir, QStringList *AFileList,
                       const QStringList &AFileMask) override;
    void DoExtractStream(QIODevice *ASrc, QIODevice *ADest, const QString &AFilename) override;
};
