#pragma once
// The block cipher of the remembered passwords: RC6 (32-bit words, 20
// rounds, 128-bit blocks) written from its published definition, used in the
// string form the settings have always stored: the key text's SHA-1 digest
// as a 160-bit key, CBC from the initial vector E(0), a last partial block
// XORed with the enciphered chaining value, the result in Base64.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

class TMERC6
{
public:
    static constexpr int BlockSize = 16;
    static constexpr int Rounds = 20;
    using TBlock = std::array<uint8_t, BlockSize>;

    // A key of 0 to 255 bytes.
    explicit TMERC6(const QByteArray &AKey);
    TBlock EncryptBlock(const TBlock &AIn) const;
    TBlock DecryptBlock(const TBlock &AIn) const;

private:
    std::array<uint32_t, 2 * Rounds + 4> FS{};
};

class TMEStringCipher
{
public:
    // The cipher keyed from a key text (its UTF-16LE bytes through SHA-1).
    explicit TMEStringCipher(const QString &AKey);

    QByteArray Encrypt(const QByteArray &AData) const;
    QByteArray Decrypt(const QByteArray &AData) const;

    // The text in the Windows-1250 code page, enciphered, in Base64. A text
    // with characters that code page cannot hold raises an Exception rather
    // than being stored changed.
    QString EncryptString(const QString &AText) const;
    QString DecryptString(const QString &ABase64) const;

private:
    QByteArray Process(const QByteArray &AData, bool AEncrypt) const;
    TMERC6 FCipher;
    TMERC6::TBlock FIV{};
};
