/*
 * Implements the block cipher and the string form built on it. The key is expanded once into the
 * round words FS, which EncryptBlock and DecryptBlock then only read. TMEStringCipher derives its
 * starting block from the keyed cipher, so the cipher has to be ready first, and Process chains
 * the blocks in either direction. The string methods wrap that byte path in a code page and
 * Base64.
 */
#include "core/base/UMECipher.h"

#include "core/base/Exception.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <bit>

namespace {

// Little-endian whatever the host's byte order: bytes 01 02 03 04 give 0x04030201. Store32 is the
// exact inverse.
uint32_t Load32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Store32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

struct TWords
{
    uint32_t A, B, C, D;
};

TWords LoadBlock(const TMERC6::TBlock &AIn)
{
    return {Load32(&AIn[0]), Load32(&AIn[4]), Load32(&AIn[8]), Load32(&AIn[12])};
}

TMERC6::TBlock StoreBlock(const TWords &AW)
{
    TMERC6::TBlock out;
    Store32(&out[0], AW.A);
    Store32(&out[4], AW.B);
    Store32(&out[8], AW.C);
    Store32(&out[12], AW.D);
    return out;
}

// Only the low five bits of the count matter, so 35 rotates by 3. The callers pass whole 32-bit
// words as counts.
uint32_t Rotl(uint32_t v, uint32_t n)
{
    return std::rotl(v, int(n & 31));
}

uint32_t Rotr(uint32_t v, uint32_t n)
{
    return std::rotr(v, int(n & 31));
}

const char *const CodePage = "windows-1250";

} // namespace

TMERC6::TMERC6(const QByteArray &AKey)
{
    constexpr uint32_t P32 = 0xB7E15163, Q32 = 0x9E3779B9;
    const int keyLen = int(std::min<qsizetype>(AKey.size(), 255));
    // A 20-byte key fills (20 + 3) / 4 = 5 words, and 255 bytes fill all 64 words of L. An empty
    // key still counts as one zero word, which keeps the modulo by c valid.
    const int c = std::max(1, (keyLen + 3) / 4);
    std::array<uint32_t, 64> L{};
    for (int i = 0; i < keyLen; ++i)
        L[i / 4] |= uint32_t(uint8_t(AKey[i])) << (8 * (i % 4));
    const int t = int(FS.size());
    FS[0] = P32;
    for (int i = 1; i < t; ++i)
        FS[i] = FS[i - 1] + Q32;
    uint32_t A = 0, B = 0;
    int i = 0, j = 0;
    // With 44 round words and 5 key words this runs 132 times, passing over FS three times while L
    // wraps round more often.
    for (int s = 0; s < 3 * std::max(c, t); ++s) {
        A = FS[i] = Rotl(FS[i] + A + B, 3);
        B = L[j] = Rotl(L[j] + A + B, A + B);
        i = (i + 1) % t;
        j = (j + 1) % c;
    }
}

// FS[0] and FS[1] go in before the rounds, FS[2] to FS[41] in the 20 rounds, and FS[42] and FS[43]
// after them. DecryptBlock must use them in exactly the reverse order.
TMERC6::TBlock TMERC6::EncryptBlock(const TBlock &AIn) const
{
    auto [A, B, C, D] = LoadBlock(AIn);
    B += FS[0];
    D += FS[1];
    for (int i = 1; i <= Rounds; ++i) {
        const uint32_t t = Rotl(B * (2 * B + 1), 5);
        const uint32_t u = Rotl(D * (2 * D + 1), 5);
        A = Rotl(A ^ t, u) + FS[2 * i];
        C = Rotl(C ^ u, t) + FS[2 * i + 1];
        const uint32_t a = A;
        A = B;
        B = C;
        C = D;
        D = a;
    }
    A += FS[2 * Rounds + 2];
    C += FS[2 * Rounds + 3];
    return StoreBlock({A, B, C, D});
}

TMERC6::TBlock TMERC6::DecryptBlock(const TBlock &AIn) const
{
    auto [A, B, C, D] = LoadBlock(AIn);
    C -= FS[2 * Rounds + 3];
    A -= FS[2 * Rounds + 2];
    for (int i = Rounds; i >= 1; --i) {
        // The word rotation is undone first: B and D are then the values from which the encrypting
        // round computed t and u.
        const uint32_t d = D;
        D = C;
        C = B;
        B = A;
        A = d;
        const uint32_t u = Rotl(D * (2 * D + 1), 5);
        const uint32_t t = Rotl(B * (2 * B + 1), 5);
        C = Rotr(C - FS[2 * i + 1], t) ^ u;
        A = Rotr(A - FS[2 * i], u) ^ t;
    }
    D -= FS[1];
    B -= FS[0];
    return StoreBlock({A, B, C, D});
}

TMEStringCipher::TMEStringCipher(const QString &AKey)
    : FCipher(QCryptographicHash::hash(
          QByteArray(reinterpret_cast<const char *>(AKey.utf16()), AKey.size() * 2), QCryptographicHash::Sha1))
{
    FIV = FCipher.EncryptBlock(TMERC6::TBlock{});
}

// The output is as long as the input: 20 bytes make one chained block and a tail of 4 bytes.
QByteArray TMEStringCipher::Process(const QByteArray &AData, bool AEncrypt) const
{
    QByteArray out(AData.size(), Qt::Uninitialized);
    TMERC6::TBlock cv = FIV;
    const qsizetype full = AData.size() / TMERC6::BlockSize * TMERC6::BlockSize;
    for (qsizetype at = 0; at < full; at += TMERC6::BlockSize) {
        TMERC6::TBlock in;
        std::copy_n(reinterpret_cast<const uint8_t *>(AData.constData() + at), TMERC6::BlockSize, in.begin());
        TMERC6::TBlock res;
        if (AEncrypt) {
            for (int k = 0; k < TMERC6::BlockSize; ++k)
                in[k] ^= cv[k];
            res = cv = FCipher.EncryptBlock(in);
        } else {
            res = FCipher.DecryptBlock(in);
            for (int k = 0; k < TMERC6::BlockSize; ++k)
                res[k] ^= cv[k];
            // The chain always carries the enciphered block, which when decrypting is the input.
            cv = in;
        }
        std::copy(res.begin(), res.end(), reinterpret_cast<uint8_t *>(out.data() + at));
    }
    // Both directions share this step, because XOR undoes itself and cv holds the same enciphered
    // block either way, or FIV for data under 16 bytes.
    if (full < AData.size()) {
        cv = FCipher.EncryptBlock(cv);
        for (qsizetype k = full; k < AData.size(); ++k)
            out[k] = char(uint8_t(AData[k]) ^ cv[k - full]);
    }
    return out;
}

QByteArray TMEStringCipher::Encrypt(const QByteArray &AData) const
{
    return Process(AData, true);
}

QByteArray TMEStringCipher::Decrypt(const QByteArray &AData) const
{
    return Process(AData, false);
}

QString TMEStringCipher::EncryptString(const QString &AText) const
{
    QStringEncoder encoder(CodePage);
    const QByteArray bytes = encoder.encode(AText);
    // Decoding the bytes again also catches a character that was replaced by a similar one.
    QStringDecoder decoder(CodePage);
    if (encoder.hasError() || QString(decoder.decode(bytes)) != AText)
        throw Exception(QStringLiteral("Text obsahuje znaky, které nelze uložit do nastavení"));
    return QString::fromLatin1(Encrypt(bytes).toBase64());
}

QString TMEStringCipher::DecryptString(const QString &ABase64) const
{
    QStringDecoder decoder(CodePage);
    return decoder.decode(Decrypt(QByteArray::fromBase64(ABase64.toLatin1())));
}
