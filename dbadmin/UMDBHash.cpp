/*
 * Hashes text and converts the digest between its text form and the two ways a database field can
 * hold it: raw bytes or the text itself. ToText defines the text form, and both HashString and the
 * loading of raw bytes go through it, so their results can be compared as strings. An unknown
 * field type raises an exception.
 */
#include "dbadmin/UMDBHash.h"

#include "core/base/Exception.h"

namespace {

[[noreturn]] void UnknownHashType()
{
    throw Exception(QStringLiteral("Neznámý typ DB Hashe"));
}

} // namespace

TMDBHashStr::TMDBHashStr(bool AUseRefCount, QCryptographicHash::Algorithm AAlgorithm)
    : TMDBInterfacedObject(AUseRefCount), FAlgorithm(AAlgorithm)
{
}

int TMDBHashStr::GetHashSize() const
{
    return QCryptographicHash::hashLength(FAlgorithm);
}

QString TMDBHashStr::HashString(const QString &AString) const
{
    return ToText(QCryptographicHash::hash(AString.toUtf8(), FAlgorithm));
}

// Base64 in lines of 76 characters, with CRLF between lines but none at the end. A SHA-512 digest
// of 64 bytes gives 88 characters, so 76, a break and 12.
QString TMDBHashStr::ToText(const QByteArray &ADigest)
{
    const QString b64 = QString::fromLatin1(ADigest.toBase64());
    QString text;
    for (qsizetype at = 0; at < b64.size(); at += 76) {
        if (at)
            text += QLatin1String("\r\n");
        text += b64.mid(at, 76);
    }
    return text;
}

QString TMDBHashStr::LoadHashFromField(const QVariant &AField, TMDBHashType AHashType) const
{
    switch (AHashType) {
    case mehtBytes:
        return ToText(AField.toByteArray());
    case mehtMimeString:
        return AField.toString();
    default:
        UnknownHashType();
    }
}

QVariant TMDBHashStr::SaveHashToField(const QString &AValue, TMDBHashType AHashType) const
{
    switch (AHashType) {
    case mehtBytes:
        // Characters outside the Base64 alphabet (the line breaks) are skipped.
        return QByteArray::fromBase64(AValue.toLatin1());
    case mehtMimeString:
        return AValue;
    default:
        UnknownHashType();
    }
}

bool TMDBHashStr::CompareHashField(const QVariant &AField, const QString &AHash, TMDBHashType AHashType) const
{
    return LoadHashFromField(AField, AHashType).compare(AHash, Qt::CaseInsensitive) == 0;
}

TMDBDCPsha512HashStr::TMDBDCPsha512HashStr(bool /*AUseRefCount*/)
    : TMDBHashStr(false, QCryptographicHash::Sha512)
{
}
