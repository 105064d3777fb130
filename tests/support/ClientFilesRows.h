#pragma once
// What the tests of the client-files store share: files written and read
// back, their SHA-512, and a row put straight into KLIENT_SOUBORY.

#include "platform/db/Statement.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testsupport {

inline QByteArray Sha512(const QByteArray &AContent)
{
    return QCryptographicHash::hash(AContent, QCryptographicHash::Sha512);
}

// Writes the file, making its folders.
inline void WriteFile(const QString &APath, const QByteArray &AContent)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AContent);
}

// The file's content; empty when it cannot be read.
inline QByteArray ReadFile(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A row of the client-files table with the content's SHA-512 and the flags.
inline void InsertClientFileRow(db::Attachment &ADatabase, const QString &AName, const QByteArray &AContent, int AFlags)
{
    db::Statement::ExecuteSql(ADatabase, nullptr,
                              QStringLiteral("insert into KLIENT_SOUBORY (JMENO_SOUBORU, HASH, SOUBOR, PRIZNAK) "
                                             "values (:N, :H, :S, :F)"),
                              {{QStringLiteral("N"), AName},
                               {QStringLiteral("H"), Sha512(AContent)},
                               {QStringLiteral("S"), AContent},
                               {QStringLiteral("F"), AFlags}});
}

} // namespace testsupport
