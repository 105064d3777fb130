#include "platform/report/PreparedPages.h"

#include "platform/report/ReportError.h"

#include <QCryptographicHash>

#include <cmath>
#include <cstring>
#include <utility>

// The stream: a header, then the pages as one block.
//
//   8 bytes   "WRPAGES\x1A"
//   quint32   format version (1)
//   quint64   length of the block in bytes
//   32 bytes  SHA-256 of the block
//   block     the pages
//
// Numbers are little-endian; doubles are IEEE 754 binary64; texts are a
// quint32 count of UTF-16 code units followed by the units; byte arrays a
// quint32 count and the bytes; colours a quint8 (0: none, 1: given) and for
// a given colour its red, green, blue and alpha as one 64-bit RGBA value.
//
// The block: quint32 page count; per page the paper width and height,
// landscape (quint8), the paper name and a quint32 item count; per item its
// kind, the four numbers of its rectangle, name, text, font (family, size,
// a quint8 of bold 1, italic 2, underline 4, strike-out 8), text colour,
// alignment (qint32), word wrap, fill colour, frame colour, frame width,
// frame sides, frame style (qint32), picture bytes and format, keep aspect
// ratio and checked.
//
// The whole block is read into memory and checked against its hash before
// a single page is made of it, so a damaged stream cannot leave half-read
// pages behind, and every length inside is checked against what is left of
// the block before anything is allocated for it.

namespace report {

namespace {

constexpr char Magic[8] = {'W', 'R', 'P', 'A', 'G', 'E', 'S', '\x1A'};
constexpr quint32 FormatVersion = 1;
constexpr int HashSize = 32;

// Bounds of what a stream may hold. A report of these sizes would be far
// beyond anything the program prints; a stream that claims more is
// refused before memory is taken for it.
constexpr quint64 MaxBlockSize = quint64(256) * 1024 * 1024;
constexpr quint32 MaxPages = 100000;
constexpr quint32 MaxItemsPerPage = 1000000;
constexpr quint32 MaxTextUnits = 16 * 1024 * 1024;
constexpr quint32 MaxBytes = 64 * 1024 * 1024;
// Positions, sizes and widths in mm, font sizes in points.
constexpr double MaxCoordinate = 1.0e7;

// The block is read from the device in steps of this size, so a stream
// that claims a long block but ends early takes no more memory than it has.
constexpr qint64 ReadStep = 1024 * 1024;

QString DamagedText()
{
    return QStringLiteral("Uložená sestava je poškozená nebo v neznámém formátu");
}

[[noreturn]] void Damaged()
{
    throw EReportError(DamagedText());
}

[[noreturn]] void TooLarge()
{
    throw EReportError(QStringLiteral("Sestavu nelze uložit, je příliš velká"));
}

class BlockWriter
{
public:
    explicit BlockWriter(QByteArray &ABlock) : FBlock(ABlock) {}

    void Byte(quint8 AValue) { FBlock.append(char(AValue)); }
    void Bool(bool AValue) { Byte(AValue ? 1 : 0); }

    void UInt(quint32 AValue)
    {
        for (int i = 0; i < 4; ++i)
            Byte(quint8(AValue >> (8 * i)));
    }

    void Int(qint32 AValue) { UInt(quint32(AValue)); }

    void UInt64(quint64 AValue)
    {
        UInt(quint32(AValue));
        UInt(quint32(AValue >> 32));
    }

    void Number(double AValue)
    {
        if (!std::isfinite(AValue) || std::fabs(AValue) > MaxCoordinate)
            throw EReportError(QStringLiteral("Sestavu nelze uložit, obsahuje neplatný rozměr"));
        quint64 bits = 0;
        std::memcpy(&bits, &AValue, sizeof bits);
        UInt64(bits);
    }

    void Count(size_t ACount, quint32 AMax)
    {
        if (ACount > AMax)
            TooLarge();
        UInt(quint32(ACount));
    }

    void Text(const QString &AText)
    {
        Count(size_t(AText.size()), MaxTextUnits);
        FBlock.reserve(FBlock.size() + AText.size() * 2);
        for (QChar c : AText) {
            Byte(quint8(c.unicode()));
            Byte(quint8(c.unicode() >> 8));
        }
    }

    void Bytes(const QByteArray &ABytes)
    {
        Count(size_t(ABytes.size()), MaxBytes);
        FBlock.append(ABytes);
    }

    void Color(const QColor &AColor)
    {
        Bool(AColor.isValid());
        if (AColor.isValid())
            UInt64(quint64(AColor.rgba64()));
    }

    void Rect(const QRectF &ARect)
    {
        Number(ARect.x());
        Number(ARect.y());
        Number(ARect.width());
        Number(ARect.height());
    }

    void CheckSize() const
    {
        if (quint64(FBlock.size()) > MaxBlockSize)
            TooLarge();
    }

private:
    QByteArray &FBlock;
};

// Reads the block; every read checks that the block holds what is asked
// for, and every value that has a fixed set of meanings is checked.
class BlockReader
{
public:
    explicit BlockReader(const QByteArray &ABlock) : FBlock(ABlock) {}

    bool AtEnd() const { return FPos == FBlock.size(); }

    quint8 Byte()
    {
        Need(1);
        return quint8(FBlock[FPos++]);
    }

    bool Bool()
    {
        const quint8 value = Byte();
        if (value > 1)
            Damaged();
        return value == 1;
    }

    quint32 UInt()
    {
        Need(4);
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value |= quint32(quint8(FBlock[FPos + i])) << (8 * i);
        FPos += 4;
        return value;
    }

    qint32 Int() { return qint32(UInt()); }

    quint64 UInt64()
    {
        const quint64 low = UInt();
        return low | (quint64(UInt()) << 32);
    }

    double Number()
    {
        const quint64 bits = UInt64();
        double value = 0;
        static_assert(sizeof value == sizeof bits);
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value) || std::fabs(value) > MaxCoordinate)
            Damaged();
        return value;
    }

    quint32 Count(quint32 AMax)
    {
        const quint32 count = UInt();
        if (count > AMax)
            Damaged();
        return count;
    }

    QString Text()
    {
        const quint32 units = Count(MaxTextUnits);
        Need(qint64(units) * 2);
        QString text(qsizetype(units), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        for (quint32 i = 0; i < units; ++i, FPos += 2)
            out[i] = char16_t(quint8(FBlock[FPos]) | (quint8(FBlock[FPos + 1]) << 8));
        return text;
    }

    QByteArray Bytes()
    {
        const quint32 size = Count(MaxBytes);
        Need(size);
        QByteArray bytes = FBlock.mid(FPos, qsizetype(size));
        FPos += qsizetype(size);
        return bytes;
    }

    QColor Color()
    {
        if (!Bool())
            return {};
        return QColor::fromRgba64(QRgba64::fromRgba64(UInt64()));
    }

    QRectF Rect()
    {
        const double x = Number();
        const double y = Number();
        const double w = Number();
        const double h = Number();
        return {x, y, w, h};
    }

private:
    void Need(qint64 ABytes) const
    {
        if (ABytes > FBlock.size() - FPos)
            Damaged();
    }

    const QByteArray &FBlock;
    qsizetype FPos = 0;
};

void WriteItem(BlockWriter &AOut, const Primitive &AItem)
{
    AOut.Byte(quint8(AItem.Kind));
    AOut.Rect(AItem.Rect);
    AOut.Text(AItem.Name);
    AOut.Text(AItem.Text);
    AOut.Text(AItem.Font.Family);
    AOut.Number(AItem.Font.SizePt);
    AOut.Byte(quint8((AItem.Font.Bold ? 1 : 0) | (AItem.Font.Italic ? 2 : 0) | (AItem.Font.Underline ? 4 : 0)
                     | (AItem.Font.StrikeOut ? 8 : 0)));
    AOut.Color(AItem.TextColor);
    AOut.Int(AItem.Alignment);
    AOut.Bool(AItem.WordWrap);
    AOut.Color(AItem.FillColor);
    AOut.Color(AItem.FrameColor);
    AOut.Number(AItem.FrameWidth);
    AOut.Byte(AItem.FrameSides);
    AOut.Int(AItem.FrameStyle);
    AOut.Bytes(AItem.ImageData);
    AOut.Bytes(AItem.ImageFormat);
    AOut.Bool(AItem.KeepAspectRatio);
    AOut.Bool(AItem.Checked);
}

Primitive ReadItem(BlockReader &AIn)
{
    Primitive item;
    const quint8 kind = AIn.Byte();
    if (kind > quint8(PrimitiveKind::RichText))
        Damaged();
    item.Kind = PrimitiveKind(kind);
    item.Rect = AIn.Rect();
    item.Name = AIn.Text();
    item.Text = AIn.Text();
    item.Font.Family = AIn.Text();
    item.Font.SizePt = AIn.Number();
    const quint8 style = AIn.Byte();
    if (style > 15)
        Damaged();
    item.Font.Bold = style & 1;
    item.Font.Italic = style & 2;
    item.Font.Underline = style & 4;
    item.Font.StrikeOut = style & 8;
    item.TextColor = AIn.Color();
    item.Alignment = AIn.Int();
    item.WordWrap = AIn.Bool();
    item.FillColor = AIn.Color();
    item.FrameColor = AIn.Color();
    item.FrameWidth = AIn.Number();
    item.FrameSides = AIn.Byte();
    if (item.FrameSides > FrameAll)
        Damaged();
    item.FrameStyle = AIn.Int();
    if (item.FrameStyle < Qt::NoPen || item.FrameStyle > Qt::CustomDashLine)
        Damaged();
    item.ImageData = AIn.Bytes();
    item.ImageFormat = AIn.Bytes();
    item.KeepAspectRatio = AIn.Bool();
    item.Checked = AIn.Bool();
    return item;
}

QByteArray WriteBlock(const std::vector<PreparedPage> &APages)
{
    QByteArray block;
    BlockWriter out(block);
    out.Count(APages.size(), MaxPages);
    for (const PreparedPage &page : APages) {
        out.Number(page.PaperSize.width());
        out.Number(page.PaperSize.height());
        out.Bool(page.Landscape);
        out.Text(page.PaperName);
        out.Count(page.Items.size(), MaxItemsPerPage);
        for (const Primitive &item : page.Items)
            WriteItem(out, item);
        out.CheckSize();
    }
    out.CheckSize();
    return block;
}

std::vector<PreparedPage> ReadBlock(const QByteArray &ABlock)
{
    BlockReader in(ABlock);
    std::vector<PreparedPage> pages;
    const quint32 pageCount = in.Count(MaxPages);
    for (quint32 p = 0; p < pageCount; ++p) {
        PreparedPage page;
        const double width = in.Number();
        const double height = in.Number();
        page.PaperSize = QSizeF(width, height);
        page.Landscape = in.Bool();
        page.PaperName = in.Text();
        const quint32 itemCount = in.Count(MaxItemsPerPage);
        for (quint32 i = 0; i < itemCount; ++i)
            page.Items.push_back(ReadItem(in));
        pages.push_back(std::move(page));
    }
    if (!in.AtEnd())
        Damaged();
    return pages;
}

QByteArray Hash(const QByteArray &ABlock)
{
    return QCryptographicHash::hash(ABlock, QCryptographicHash::Sha256);
}

void Write(QIODevice &ADevice, const char *AData, qint64 ASize)
{
    if (ADevice.write(AData, ASize) != ASize)
        throw EReportError(QStringLiteral("Sestavu se nepodařilo uložit: %1").arg(ADevice.errorString()));
}

// Exactly ASize bytes from the device (the device may deliver them in
// parts); fewer mean the stream ended early.
QByteArray ReadExactly(QIODevice &ADevice, qint64 ASize)
{
    QByteArray data;
    while (data.size() < ASize) {
        const QByteArray part = ADevice.read(qMin(ReadStep, ASize - data.size()));
        if (part.isEmpty() && !ADevice.waitForReadyRead(30000))
            Damaged();
        data += part;
    }
    return data;
}

} // namespace

void PreparedPages::SaveToStream(QIODevice &ADevice) const
{
    const QByteArray block = WriteBlock(Pages);
    QByteArray header(Magic, sizeof Magic);
    BlockWriter out(header);
    out.UInt(FormatVersion);
    out.UInt64(quint64(block.size()));
    header += Hash(block);
    Write(ADevice, header.constData(), header.size());
    Write(ADevice, block.constData(), block.size());
}

void PreparedPages::LoadFromStream(QIODevice &ADevice)
{
    const QByteArray header = ReadExactly(ADevice, qint64(sizeof Magic) + 4 + 8 + HashSize);
    if (!header.startsWith(QByteArray::fromRawData(Magic, sizeof Magic)))
        Damaged();
    BlockReader in(header);
    for (size_t i = 0; i < sizeof Magic; ++i)
        in.Byte();
    if (in.UInt() != FormatVersion)
        Damaged();
    const quint64 size = in.UInt64();
    if (size > MaxBlockSize)
        Damaged();
    const QByteArray hash = header.right(HashSize);
    const QByteArray block = ReadExactly(ADevice, qint64(size));
    if (Hash(block) != hash)
        Damaged();
    Pages = ReadBlock(block);
}

} // namespace report
