#pragma once
// The signature of an update-script item: the script's project name and
// description, the item's version text, script text (lines ended by CR LF)
// and condition, as UTF-8, joined and stripped of bytes <= 32 at both ends;
// enciphered with RC6 in 8-bit cipher feedback (key: SHA-1 of the key text's
// UTF-8 bytes, register: E(16 zero bytes)); the ciphertext in Base64, hashed
// with SHA-512, as 128 upper-case hexadecimal digits.
//
// The key text is the setting XMLDBScriptKey (TWendlorRegistry); the same
// text must be used where scripts are signed and where they are checked.
// This program only checks signatures.

#include "dbadmin/XMLDBVersions.h"

#include <QByteArray>
#include <QString>

class TXMLDBSignature
{
public:
    explicit TXMLDBSignature(const QString &AKeyText);

    // The bytes that are signed (steps before the cipher).
    static QByteArray SignedText(const TXMLDBVersion &AItem);
    // The 8-bit cipher feedback encryption of AData under the key.
    QByteArray EncryptCFB8(const QByteArray &AData) const;
    // The signature of an item, and of given signed bytes.
    QString Compute(const TXMLDBVersion &AItem) const;
    QString ComputeFor(const QByteArray &ASignedText) const;
    // True when ASignature equals the item's signature exactly (case
    // included); an empty signature never does.
    bool Check(const TXMLDBVersion &AItem, const QString &ASignature) const;

    // The handler for TXMLDBScript::OnCheckSignature.
    TXMLDBVersionCheckSignatureEvent Checker() const;
    // A handler for TXMLDBScript::OnCreateSignature that signs with the key
    // text, for whoever writes scripts (the tests); the program itself never
    // installs it.
    TXMLDBVersionCreateSignatureEvent Creator() const;

private:
    QByteArray FKey;
};
