/*
 * Tests the RC6 block cipher and the string cipher built on it. The block cipher is compared with
 * fixed vectors in both directions. The string cipher is then rebuilt step by step from single
 * block operations to pin down its key derivation, chaining and handling of a partial last block.
 * The remaining tests check text round trips and the refusal of characters that cannot be encoded.
 */
#include "core/base/Exception.h"
#include "core/base/UMECipher.h"
#include "core_base/TestPrinters.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace {

// Key, plain text and cipher text as hexadecimal digits; the key also serves as the name in the
// test output.
struct TKat
{
    const char *Key, *Plain, *Cipher;
    friend void PrintTo(const TKat &k, std::ostream *os) { *os << k.Key; }
};

// The copy does not check the length, so the hex text must not decode to more bytes than a block
// holds; a shorter one is filled up with zeros.
TMERC6::TBlock Block(const QByteArray &AHex)
{
    const QByteArray b = QByteArray::fromHex(AHex);
    TMERC6::TBlock out{};
    std::copy(b.begin(), b.end(), out.begin());
    return out;
}

class RC6KnownAnswerTest : public ::testing::TestWithParam<TKat>
{
};

// The vectors published with the cipher's definition.
TEST_P(RC6KnownAnswerTest, EncryptsAndDecrypts)
{
    const TKat &k = GetParam();
    const TMERC6 rc6(QByteArray::fromHex(k.Key));
    EXPECT_EQ(rc6.EncryptBlock(Block(k.Plain)), Block(k.Cipher));
    EXPECT_EQ(rc6.DecryptBlock(Block(k.Cipher)), Block(k.Plain));
}

// Two vectors for each key length of 16, 24 and 32 bytes.
INSTANTIATE_TEST_SUITE_P(
    Published, RC6KnownAnswerTest,
    ::testing::Values(
        TKat{"00000000000000000000000000000000", "00000000000000000000000000000000",
             "8fc3a53656b1f778c129df4e9848a41e"},
        TKat{"0123456789abcdef0112233445566778", "02132435465768798a9bacbdcedfe0f1",
             "524e192f4715c6231f51f6367ea43f18"},
        TKat{"000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
             "6cd61bcb190b30384e8a3f168690ae82"},
        TKat{"0123456789abcdef0112233445566778899aabbccddeeff0", "02132435465768798a9bacbdcedfe0f1",
             "688329d019e505041e52e92af95291d4"},
        TKat{"0000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000", "8f5fbd0510d15fa893fa3fda6e857ec2"},
        TKat{"0123456789abcdef0112233445566778899aabbccddeeff01032547698badcfe",
             "02132435465768798a9bacbdcedfe0f1", "c8241816f0d7e48920ad16a1674e5d48"}));

TEST(TMEStringCipherTest, ChainsBlocksFromTheEncipheredZeroVector)
{
    const QString key = QStringLiteral("!#*QwN^%&zRk");
    // The key is hashed in its UTF-16 form, two bytes a character: 12 characters give 24 bytes,
    // and SHA-1 turns them into a 20-byte cipher key.
    const QByteArray keyBytes(reinterpret_cast<const char *>(key.utf16()), key.size() * 2);
    const TMERC6 rc6(QCryptographicHash::hash(keyBytes, QCryptographicHash::Sha1));
    const TMERC6::TBlock iv = rc6.EncryptBlock({});
    const QByteArray plain = "0123456789abcdefXYZ"; // one block and a partial one
    const QByteArray enc = TMEStringCipher(key).Encrypt(plain);
    ASSERT_EQ(enc.size(), plain.size());
    TMERC6::TBlock first{};
    // Cipher block chaining: the plain block is mixed with the previous cipher block, or with the
    // start vector for the first one, before it is enciphered.
    for (int i = 0; i < 16; ++i)
        first[i] = uint8_t(plain[i]) ^ iv[i];
    const TMERC6::TBlock c1 = rc6.EncryptBlock(first);
    EXPECT_EQ(enc.left(16), QByteArray(reinterpret_cast<const char *>(c1.data()), 16));
    // The 3 bytes left over are mixed with the enciphered last block instead of being padded, so
    // 19 bytes in give 19 bytes out.
    const TMERC6::TBlock pad = rc6.EncryptBlock(c1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(uint8_t(enc[16 + i]), uint8_t(plain[16 + i]) ^ pad[i]);
}

TEST(TMEStringCipherTest, StringsRoundTripAndDependOnTheKey)
{
    const TMEStringCipher cipher(QStringLiteral("!#*QwN^%&zRk"));
    // The lengths matter: nothing, less than a block, 21 characters for a block and a rest, and
    // exactly 16 for a full block without a rest.
    for (const QString &s : {QString(), QStringLiteral("a"), QStringLiteral("Heslo čř Ž 16 znaků!!"),
                             QStringLiteral("přesně šestnáct.")}) {
        const QString enc = cipher.EncryptString(s);
        EXPECT_EQ(cipher.DecryptString(enc), s);
        if (!s.isEmpty()) {
            EXPECT_NE(enc, s);
        }
    }
    EXPECT_EQ(cipher.EncryptString(QString()), QString());
    EXPECT_NE(TMEStringCipher(QStringLiteral("jiný klíč")).EncryptString("heslo"), cipher.EncryptString("heslo"));
    // One byte per character of the code page.
    EXPECT_EQ(QByteArray::fromBase64(cipher.EncryptString(QStringLiteral("žluť")).toLatin1()).size(), 4);
}

TEST(TMEStringCipherTest, TextOutsideTheCodePageIsRefused)
{
    const TMEStringCipher cipher(QStringLiteral("k"));
    // The call must raise rather than replace the characters, since a replaced text could not be
    // deciphered back to the original.
    EXPECT_THROW(cipher.EncryptString(QStringLiteral("heslo 日本")), Exception);
}

} // namespace
