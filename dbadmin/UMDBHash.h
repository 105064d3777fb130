#pragma once
// One-way hashes of strings (the stored form of the local users'
// passwords): the digest of the text's UTF-8 bytes as Base64 text, and its
// transfer between that text and a column holding the raw bytes or the text.

#include "dbadmin/UMDBUtilsIntf.h"

#include <QCryptographicHash>
#include <QString>
#include <QVariant>

#include <cstdint>

// How a hash is kept in a column.
enum TMDBHashType : uint8_t {
    mehtBytes,      // the raw digest bytes (blob or octets column)
    mehtMimeString, // the text form (character column)
    mehtHexString   // declared only; the column operations refuse it
};

class IMDBHashStr
{
public:
    virtual ~IMDBHashStr() = default;
    // The digest size in bytes.
    virtual int GetHashSize() const = 0;
    // The text form of the digest of the text's UTF-8 bytes.
    virtual QString HashString(const QString &AString) const = 0;
};

class TMDBHashStr : public TMDBInterfacedObject, public IMDBHashStr
{
public:
    TMDBHashStr(bool AUseRefCount, QCryptographicHash::Algorithm AAlgorithm);

    int GetHashSize() const override;
    QString HashString(const QString &AString) const override;

    // Base64 with a CR LF after every 76 characters, none at the end.
    static QString ToText(const QByteArray &ADigest);

    // The hash held by a column (its value), in the text form.
    QString LoadHashFromField(const QVariant &AField, TMDBHashType AHashType) const;
    // The value to store in the column for a hash in the text form.
    QVariant SaveHashToField(const QString &AValue, TMDBHashType AHashType) const;
    // The column holds AHash (letter case aside).
    bool CompareHashField(const QVariant &AField, const QString &AHash, TMDBHashType AHashType) const;

private:
    QCryptographicHash::Algorithm FAlgorithm;
};

// SHA-512; always owned by its creator (no reference counting).
class TMDBDCPsha512HashStr : public TMDBHashStr
{
public:
    explicit TMDBDCPsha512HashStr(bool AUseRefCount = false);
};
