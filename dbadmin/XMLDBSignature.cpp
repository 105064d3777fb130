/*
 * Computes the signature of an update-script item and compares it with a given one. Compute
 * collects the item's bytes with SignedText and hands them to ComputeFor, which enciphers them,
 * turns the result into Base64 and hashes that. Checker and Creator wrap the same computation as
 * handlers for a script, so signing and checking agree as long as the key text is the same.
 */
#include "dbadmin/XMLDBSignature.h"

#include "core/base/UMECipher.h"

#include <QCryptographicHash>

TXMLDBSignature::TXMLDBSignature(const QString &AKeyText)
    : FKey(QCryptographicHash::hash(AKeyText.toUtf8(), QCryptographicHash::Sha1))
{
}

QByteArray TXMLDBSignature::SignedText(const TXMLDBVersion &AItem)
{
    const TXMLDBScript *script = AItem.XMLDBScript();
    QByteArray text;
    // An item without a script is signed by its own fields alone.
    if (script)
        text += script->ProjectName().toUtf8() + script->Description().toUtf8();
    text += AItem.VersionString().toUtf8();
    text += AItem.ScriptText().toUtf8();
    text += AItem.Condition().toUtf8();
    qsizetype from = 0, to = text.size();
    // The cast matters: where char is signed, UTF-8 bytes from 128 up would be negative and be
    // stripped as blanks.
    while (from < to && uint8_t(text[from]) <= 32)
        ++from;
    while (to > from && uint8_t(text[to - 1]) <= 32)
        --to;
    return text.mid(from, to - from);
}

QByteArray TXMLDBSignature::EncryptCFB8(const QByteArray &AData) const
{
    const TMERC6 cipher(FKey);
    TMERC6::TBlock reg = cipher.EncryptBlock(TMERC6::TBlock{});
    QByteArray out(AData.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < AData.size(); ++i) {
        const TMERC6::TBlock keystream = cipher.EncryptBlock(reg);
        const uint8_t c = uint8_t(AData[i]) ^ keystream[0];
        out[i] = char(c);
        // The register drops its oldest byte and takes in the ciphertext byte, so each output byte
        // affects the following ones.
        std::move(reg.begin() + 1, reg.end(), reg.begin());
        reg.back() = c;
    }
    return out;
}

QString TXMLDBSignature::ComputeFor(const QByteArray &ASignedText) const
{
    const QByteArray base64 = EncryptCFB8(ASignedText).toBase64();
    return QString::fromLatin1(QCryptographicHash::hash(base64, QCryptographicHash::Sha512).toHex().toUpper());
}

QString TXMLDBSignature::Compute(const TXMLDBVersion &AItem) const
{
    return ComputeFor(SignedText(AItem));
}

bool TXMLDBSignature::Check(const TXMLDBVersion &AItem, const QString &ASignature) const
{
    return !ASignature.isEmpty() && ASignature == Compute(AItem);
}

TXMLDBVersionCheckSignatureEvent TXMLDBSignature::Checker() const
{
    // Captures a copy, so the handler may outlive this object.
    return [signature = *this](const TXMLDBVersion &AItem, const QString &ASignature, bool &AIsValid) {
        AIsValid = signature.Check(AItem, ASignature);
    };
}

TXMLDBVersionCreateSignatureEvent TXMLDBSignature::Creator() const
{
    return [signature = *this](const TXMLDBVersion &AItem, QString &ASignature) {
        ASignature = signature.Compute(AItem);
        return true;
    };
}
