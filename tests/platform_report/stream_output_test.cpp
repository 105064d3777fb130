// Prepared pages saved to a stream and loaded back: every field of every
// primitive kind comes back; a damaged, truncated, foreign or hostile
// stream is refused with the Czech message and the pages stay as they were.

#include "platform/report/PreparedPages.h"
#include "platform/report/ReportError.h"
#include "tests/platform_report/OutputTestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace report;

namespace {

// Saves prepared pages to memory, loads them back and compares them, then feeds the loader streams
// that are cut, altered or built by hand. SamplePages is the common reference: it is rebuilt for
// each comparison, so a test can see whether a failed load touched the pages it was given. Saved
// and Load wrap the stream calls in a QBuffer, and ExpectRefused ties a refusal to the message
// below. Envelope, U32, F64 and EmptyPageBlock write the format independently of the saving code,
// so blocks with a correct hash but wrong content can be made.
const QString DamagedMessage = QStringLiteral("Uložená sestava je poškozená nebo v neznámém formátu");

// Pages that use every kind and give every field a value other than its
// default.
PreparedPages SamplePages()
{
    // A field left at its default would compare equal even if the stream dropped it, so a field
    // added to the primitives needs a distinct value here as well.
    PreparedPages pages;
    PreparedPage first = output_test::Page();
    // The emoji lies outside the basic plane and takes two UTF-16 units, so a length counted in
    // characters instead of units would show up here.
    Primitive text = output_test::TextAt(12.5, 20.25, QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy \U0001F600"));
    text.Name = QStringLiteral("Memo1");
    text.Font = {QStringLiteral("Liberation Serif"), 11.5, true, true, true, true};
    text.TextColor = QColor(10, 20, 30, 200);
    text.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    text.WordWrap = false;
    text.FillColor = QColor(Qt::yellow);
    text.FrameColor = QColor(Qt::blue);
    text.FrameWidth = 0.5;
    // Two sides out of four, so that a mask reduced to a plain yes or no is noticed.
    text.FrameSides = FrameLeft | FrameBottom;
    text.FrameStyle = Qt::DashLine;
    first.Items.push_back(text);
    Primitive line;
    line.Kind = PrimitiveKind::Line;
    // Height 0 is legal for a horizontal line; the loader must not refuse it as an empty
    // rectangle.
    line.Rect = QRectF(10, 50, 190, 0);
    line.FrameWidth = 0.3;
    first.Items.push_back(line);
    Primitive rect;
    rect.Kind = PrimitiveKind::Rect;
    // A negative left edge and a height of a thousandth have to survive as they are, without
    // clamping or rounding.
    rect.Rect = QRectF(-5, 0, 300, 1e-3);
    // These are 16-bit channels. Stored in 8 bits, values of 1 to 4 out of 65535 would all become
    // 0, so equality needs the full width.
    rect.FillColor = QColor::fromRgba64(1, 2, 3, 4);
    rect.FrameSides = FrameAll;
    first.Items.push_back(rect);
    Primitive ellipse;
    ellipse.Kind = PrimitiveKind::Ellipse;
    ellipse.Rect = QRectF(30, 60, 20, 10);
    // An invalid QColor is not the same as black or transparent, and the difference has to be
    // kept.
    ellipse.FrameColor = QColor(); // no colour at all
    first.Items.push_back(ellipse);
    pages.Pages.push_back(first);

    PreparedPage second = output_test::Page(297, 210);
    Primitive picture;
    picture.Kind = PrimitiveKind::Picture;
    picture.Rect = QRectF(10, 10, 40, 30);
    picture.ImageData = output_test::PngBytes(3, 2, Qt::red);
    picture.ImageFormat = "png";
    picture.KeepAspectRatio = false;
    second.Items.push_back(picture);
    Primitive check;
    check.Kind = PrimitiveKind::CheckBox;
    check.Rect = QRectF(60, 10, 5, 5);
    check.Checked = true;
    second.Items.push_back(check);
    Primitive rich;
    rich.Kind = PrimitiveKind::RichText;
    rich.Rect = QRectF(10, 50, 100, 40);
    rich.Text = QStringLiteral("<p>Svářeč <b>Jiří</b></p>");
    rich.Text += QChar(0xD800); // a lone surrogate survives as it is
    second.Items.push_back(rich);
    pages.Pages.push_back(second);

    // A page without items, so an item count of zero is also met between filled pages and the end
    // of the block.
    PreparedPage custom = output_test::Page(100, 50, QString());
    pages.Pages.push_back(custom);
    return pages;
}

// The buffer writes straight into bytes, which then holds the header and the block. An error from
// SaveToStream passes on to the caller.
QByteArray Saved(const PreparedPages &APages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    APages.SaveToStream(buffer);
    return bytes;
}

void Load(PreparedPages &APages, const QByteArray &ABytes)
{
    QBuffer buffer;
    // The data must be set before opening, as QBuffer ignores setData on an open buffer.
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    APages.LoadFromStream(buffer);
}

// Loading ABytes is refused with the message, and the pages keep what
// they held.
void ExpectRefused(const QByteArray &ABytes, const std::string &ACase)
{
    // Starts from filled pages, so a loader that cleared or partly replaced them before finding
    // the fault fails the last comparison.
    PreparedPages pages = SamplePages();
    try {
        Load(pages, ABytes);
        // Records the failure without leaving the function, so the pages are compared in this case
        // too. An exception of another type is not caught and fails the test.
        ADD_FAILURE() << ACase << ": loaded";
    } catch (const EReportError &e) {
        EXPECT_EQ(e.Message(), DamagedMessage) << ACase;
    }
    EXPECT_EQ(pages, SamplePages()) << ACase;
}

// The header around a block, as the format puts it.
QByteArray Envelope(const QByteArray &ABlock, quint32 AVersion = 1)
{
    // The length 8 is given so that the marker goes in without the terminating zero. The whole
    // header takes 52 bytes: 8 of marker, 4 of version, 8 of block size and 32 of hash.
    QByteArray bytes("WRPAGES\x1A", 8);
    // Low byte first, whatever the machine's own order: version 1 becomes 01 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.append(char(AVersion >> (8 * i)));
    const quint64 size = quint64(ABlock.size());
    for (int i = 0; i < 8; ++i)
        bytes.append(char(size >> (8 * i)));
    // The hash covers the block alone, not the marker, version or size in front of it.
    bytes += QCryptographicHash::hash(ABlock, QCryptographicHash::Sha256);
    return bytes + ABlock;
}

QByteArray U32(quint32 AValue)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char(AValue >> (8 * i)));
    return bytes;
}

// Copies the bits of the double and writes the low half first. For 1.0 the bits are
// 3FF0000000000000, so the bytes are six zeros, then F0 and 3F.
QByteArray F64(double AValue)
{
    quint64 bits = 0;
    std::memcpy(&bits, &AValue, sizeof bits);
    return U32(quint32(bits)) + U32(quint32(bits >> 32));
}

// One page of the given paper holding nothing, as a block.
QByteArray EmptyPageBlock(double AWidth, double AHeight)
{
    // The order is page count, width, height, landscape flag, length of the paper name and item
    // count, 29 bytes in all. The item count comes last, so a case can chop four bytes and append
    // its own.
    return U32(1) + F64(AWidth) + F64(AHeight) + QByteArray(1, '\0') + U32(0) + U32(0);
}

} // namespace

// Loading into pages that already hold one shows that the old content is replaced: three pages
// must come back, not four.
TEST(PreparedPagesStream, RoundTripKeepsEveryFieldOfEveryKind)
{
    const PreparedPages original = SamplePages();
    PreparedPages loaded;
    loaded.Pages.push_back(output_test::Page()); // replaced, not added to
    Load(loaded, Saved(original));
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded, original);
    EXPECT_EQ(loaded.Pages[1].Items[0].ImageData, original.Pages[1].Items[0].ImageData);
}

// Zero pages is a valid stream, and loading it empties pages that were filled before.
TEST(PreparedPagesStream, EmptyPagesRoundTrip)
{
    PreparedPages loaded = SamplePages();
    Load(loaded, Saved(PreparedPages()));
    EXPECT_TRUE(loaded.IsEmpty());
}

TEST(PreparedPagesStream, LoadsFromTheDevicePositionAndStopsAtItsEnd)
{
    // As a stream kept in a database field: after other data, followed by
    // more.
    const QByteArray saved = Saved(SamplePages());
    QBuffer buffer;
    buffer.setData("before" + saved + "after");
    buffer.open(QIODevice::ReadOnly);
    // Skips the six bytes of "before". The loader must neither rewind nor read past its block, or
    // the final readAll would not return exactly "after".
    buffer.seek(6);
    PreparedPages loaded;
    loaded.LoadFromStream(buffer);
    EXPECT_EQ(loaded, SamplePages());
    EXPECT_EQ(buffer.readAll(), QByteArray("after"));
}

TEST(PreparedPagesStream, EveryTruncationIsRefused)
{
    const QByteArray saved = Saved(SamplePages());
    // Runs from the empty stream to one byte short of the whole, so the cut falls at each place in
    // the header and in the block.
    for (qsizetype length = 0; length < saved.size(); ++length)
        ExpectRefused(saved.left(length), "length " + std::to_string(length));
}

TEST(PreparedPagesStream, EveryDamagedByteIsRefused)
{
    const QByteArray saved = Saved(SamplePages());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        QByteArray damaged = saved;
        // Flipping one bit always changes the byte, so no round passes an undamaged stream. Damage
        // in the block no longer fits the hash, while damage in the header hits the marker,
        // version, size or the hash itself.
        damaged[i] = char(damaged[i] ^ 0x10);
        ExpectRefused(damaged, "byte " + std::to_string(i));
    }
}

TEST(PreparedPagesStream, ForeignAndHostileStreamsAreRefused)
{
    struct Case
    {
        const char *Name;
        QByteArray Bytes;
    };
    // Drops the 52 bytes of header, leaving a good block that can be wrapped again under another
    // version.
    const QByteArray validBlock = Saved(SamplePages()).mid(8 + 4 + 8 + 32);
    // Blocks passed whole to Envelope get a matching size and hash, so their content or version
    // has to cause the refusal. Two cases keep just the first 12 bytes and claim their own size:
    // the hexadecimal one, read low byte first, is 2 to the 40th, and the other announces 200 MB
    // with 10 bytes behind it. Counts such as 0xFFFFFFFF must be refused, not used to reserve
    // memory.
    const Case cases[] = {
        {"zip file", QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + QByteArray(200, 'x')},
        {"text", QByteArray("<?xml version=\"1.0\"?><TfrxReport/>")},
        {"newer format version", Envelope(validBlock, 2)},
        {"block longer than any report", Envelope({}).left(12) + QByteArray::fromHex("0000000000010000") + QByteArray(32, 0)},
        {"claims 200 MB, holds 10 bytes",
         Envelope({}).left(12) + U32(200 * 1024 * 1024) + U32(0) + QByteArray(32, 0) + QByteArray(10, 'x')},
        {"page count beyond the bound", Envelope(U32(0xFFFFFFFF))},
        {"pages announced but missing", Envelope(U32(100000))},
        {"item count beyond the bound", Envelope(EmptyPageBlock(210, 297).chopped(4) + U32(0x7FFFFFFF))},
        {"paper name longer than the block", Envelope(U32(1) + F64(210) + F64(297) + QByteArray(1, '\0') + U32(0x00FFFFFF))},
        {"paper width not a number", Envelope(EmptyPageBlock(std::nan(""), 297))},
        {"paper height infinite", Envelope(EmptyPageBlock(210, HUGE_VAL))},
        {"landscape flag neither 0 nor 1",
         Envelope(U32(1) + F64(210) + F64(297) + QByteArray(1, '\x02') + U32(0) + U32(0))},
        {"bytes after the last page", Envelope(EmptyPageBlock(210, 297) + "x")},
        {"unknown primitive kind", Envelope(EmptyPageBlock(210, 297).chopped(4) + U32(1) + QByteArray(1, '\x07')
                                            + F64(0) + F64(0) + F64(1) + F64(1))},
    };
    for (const Case &c : cases)
        ExpectRefused(c.Bytes, c.Name);
}

TEST(PreparedPagesStream, AnEmptyPageBlockIsAccepted)
{
    // The hand-made blocks of the refusal cases differ from a good one
    // only in what each case spoils.
    PreparedPages pages;
    Load(pages, Envelope(EmptyPageBlock(210, 297)));
    ASSERT_EQ(pages.Count(), 1);
    EXPECT_EQ(pages.Pages[0].PaperSize, QSizeF(210, 297));
    EXPECT_TRUE(pages.Pages[0].Items.empty());
}

// The buffer is open for reading only, so the write fails, and that must reach the caller as an
// exception, not as a silently missing report.
TEST(PreparedPagesStream, SaveReportsADeviceThatCannotBeWritten)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(SamplePages().SaveToStream(buffer), EReportError);
}

// The loader refuses sizes that are not numbers, so saving one would make a stream nobody could
// read back; the error comes while the pages still exist.
TEST(PreparedPagesStream, SaveRefusesSizesThatCouldNotBeLoaded)
{
    PreparedPages pages = SamplePages();
    pages.Pages[0].Items[0].Rect.setWidth(std::nan(""));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(pages.SaveToStream(buffer), EReportError);
}
