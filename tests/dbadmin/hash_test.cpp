/*
 * Checks that the SHA-512 hash class gives a fixed text form for a password and that this text
 * survives storage in a database column. HashString makes the text, SaveHashToField turns it into
 * a column value, and LoadHashFromField and CompareHashField read that value back using the same
 * hash type. Bytes and text columns are covered, along with the refused hex type.
 */
#include "core/base/Exception.h"
#include "core_base/TestPrinters.h"
#include "dbadmin/UMDBHash.h"

#include <gtest/gtest.h>

namespace {

struct THashCase
{
    const char *Text;
    const char *Expected; // computed independently of this code
};

TEST(TMDBHashStrTest, Sha512TextForm)
{
    const THashCase cases[] = {
        {"", "z4PhNX7vuL3xVChQ1m2AB9Yg5AULVxXcg/SpIdNs6c5H0NE8XYXysP+DGNKHfuwvY7kxvUdBeoGl\r\nODJ6+SfaPg=="},
        {"Příliš žluťoučký kůň úpěl ďábelské ódy",
         "ghB+QTgDi3+GCcOhWiQxsBQ1jtbgiOA25rRAu0XzRH1fcDN5yRp54OJQgAex+pso5ysb1/m4ENqF\r\ncXApYKcwrw=="},
    };
    const TMDBDCPsha512HashStr hash;
    EXPECT_EQ(hash.GetHashSize(), 64);
    for (const THashCase &c : cases) {
        const QString text = hash.HashString(QString::fromUtf8(c.Text));
        EXPECT_EQ(text, QString::fromLatin1(c.Expected)) << c.Text;
        // The 64 hash bytes become 88 Base64 characters; with one CRLF after the 76th the length
        // is 76 + 2 + 12 = 90.
        EXPECT_EQ(text.size(), 90);
        EXPECT_EQ(text.indexOf("\r\n"), 76);
        EXPECT_EQ(text.count("\r\n"), 1);
    }
}

TEST(TMDBHashStrTest, BytesColumnRoundTrip)
{
    const TMDBDCPsha512HashStr hash;
    const QString text = hash.HashString(QStringLiteral("heslo"));
    const QVariant column = hash.SaveHashToField(text, mehtBytes);
    // The bytes column holds the raw hash, not its 90-character text.
    EXPECT_EQ(column.toByteArray().size(), 64);
    EXPECT_EQ(hash.LoadHashFromField(column, mehtBytes), text);
    EXPECT_TRUE(hash.CompareHashField(column, text, mehtBytes));
    EXPECT_FALSE(hash.CompareHashField(column, hash.HashString("Heslo"), mehtBytes));
}

TEST(TMDBHashStrTest, TextColumnComparesWithoutLetterCase)
{
    const TMDBDCPsha512HashStr hash;
    const QString text = hash.HashString(QStringLiteral("heslo"));
    const QVariant column = hash.SaveHashToField(text.toLower(), mehtMimeString);
    EXPECT_EQ(column, QVariant(text.toLower()));
    EXPECT_TRUE(hash.CompareHashField(column, text, mehtMimeString));
    // A null column matches no hash.
    EXPECT_FALSE(hash.CompareHashField(QVariant(), text, mehtMimeString));
}

TEST(TMDBHashStrTest, HexTypeIsRefused)
{
    const TMDBDCPsha512HashStr hash;
    // Returns the error's message, or a null string when nothing is thrown, so a missing refusal
    // fails the comparison.
    const auto message = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    const QString expected = QStringLiteral("Neznámý typ DB Hashe");
    EXPECT_EQ(message([&] { hash.LoadHashFromField("x", mehtHexString); }), expected);
    EXPECT_EQ(message([&] { hash.SaveHashToField("x", mehtHexString); }), expected);
    EXPECT_EQ(message([&] { hash.CompareHashField("x", "x", mehtHexString); }), expected);
}

TEST(TMDBHashStrTest, AlwaysOwnedByItsCreator)
{
    // Even when constructed with true, the object does no reference counting: AddRef and Release
    // answer -1.
    TMDBDCPsha512HashStr hash(true);
    EXPECT_FALSE(hash.UseRefCount());
    EXPECT_EQ(hash.AddRef(), -1);
    EXPECT_EQ(hash.Release(), -1);
}

} // namespace
