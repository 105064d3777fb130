// The page painter, drawn into an image of 10 pixels per millimetre: each
// primitive lands where its millimetres say, frames on the sides asked
// for, pictures keep their proportions, texts follow their alignment, and
// rich text loads nothing from outside.

#include "platform/report/PagePainter.h"
#include "tests/platform_report/OutputTestSupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Ties every expected pixel to a page coordinate: at zoom 1 the point 12.5 mm from the edge is
// pixel 125. The probes below are written as plain numbers, so changing this value shifts them
// all.
constexpr int DotsPerMm = 10;

class PagePainterTest : public ::testing::Test
{
protected:
    void SetUp() override { layout_test::EnsureApp(); }

    // Draws one page to an image that covers the whole paper. A 50 x 40 mm page gives 500 x 400
    // pixels, or 1000 x 800 at zoom 2.
    static QImage Render(const PreparedPage &APage, double AZoom = 1.0)
    {
        QImage image(qRound(APage.PaperSize.width() * DotsPerMm * AZoom),
                     qRound(APage.PaperSize.height() * DotsPerMm * AZoom), QImage::Format_ARGB32);
        // The resolution leaves out AZoom, so the enlargement has to come from the zoom handed to
        // PaintPage. 10 dots per mm are 10000 per metre, about 254 dpi.
        image.setDotsPerMeterX(DotsPerMm * 1000);
        image.setDotsPerMeterY(DotsPerMm * 1000);
        // A new QImage holds undefined pixels, and the tests take white to mean that nothing was
        // drawn there.
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePainter::PaintPage(painter, APage, AZoom);
        return image;
    }

    // The paper is 50 x 40 mm, so column probes have to stay below 500 and row probes below 400 at
    // zoom 1.
    static PreparedPage PageWith(const Primitive &AItem)
    {
        PreparedPage page = output_test::Page(50, 40, QString());
        page.Items.push_back(AItem);
        return page;
    }

    // Only kind and rectangle are set here; a test that depends on another field sets it itself or
    // checks the default.
    static Primitive Box(PrimitiveKind AKind, QRectF ARect)
    {
        Primitive item;
        item.Kind = AKind;
        item.Rect = ARect;
        return item;
    }

    // A red picture in a file of ADir, for primitives that must not read it.
    static QString RedPictureFile(const QTemporaryDir &ADir)
    {
        const QString fileName = ADir.filePath(QStringLiteral("red.png"));
        QFile file(fileName);
        // An ASSERT cannot be used in a function that returns a value. The check matters because,
        // without the file, a test that finds no red would prove nothing. The QFile closes on
        // return, so the picture is complete on disk by then.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(output_test::PngBytes(50, 50, Qt::red)) > 0);
        return fileName;
    }

    // Goes by brightness, not by colour: pure red has a grey value of 87 and counts as dark, just
    // like black text. Tests that must tell red from text use PixelsOf as well.
    static bool IsDark(QRgb APixel) { return qGray(APixel) < 128; }

    // Dark pixels in the columns [AFrom, ATo).
    static int DarkPixels(const QImage &AImage, int AFrom, int ATo)
    {
        int count = 0;
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = AFrom; x < ATo; ++x)
                count += IsDark(AImage.pixel(x, y));
        return count;
    }

    // Counts exact matches only. Edge pixels blended with the background are missed, so a count of
    // 0 means no solid area of the colour.
    static int PixelsOf(const QImage &AImage, QColor AColor)
    {
        int count = 0;
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = 0; x < AImage.width(); ++x)
                count += AImage.pixelColor(x, y) == AColor;
        return count;
    }
};

TEST_F(PagePainterTest, FillAndZoomPlaceARectangleByItsMillimetres)
{
    // 10 to 15 mm becomes pixels 100 to 150, with the centre at 125; 95 lies just left of the
    // square and 155 just below it.
    Primitive rect = Box(PrimitiveKind::Rect, QRectF(10, 10, 5, 5));
    rect.FillColor = Qt::red;
    const QImage natural = Render(PageWith(rect));
    EXPECT_EQ(natural.pixelColor(125, 125), QColor(Qt::red));
    EXPECT_EQ(natural.pixelColor(95, 125), QColor(Qt::white));
    EXPECT_EQ(natural.pixelColor(125, 155), QColor(Qt::white));
    // At zoom 2 both position and size double: the square covers 200 to 300, so 250 is inside and
    // 195 outside.
    const QImage zoomed = Render(PageWith(rect), 2.0);
    EXPECT_EQ(zoomed.pixelColor(250, 250), QColor(Qt::red));
    EXPECT_EQ(zoomed.pixelColor(195, 250), QColor(Qt::white));
}

TEST_F(PagePainterTest, FrameIsDrawnOnTheChosenSidesOnly)
{
    // The rectangle's edges are at columns 100 and 300 and rows 100 and 200. Each probe sits on
    // the middle of one edge, and as no fill is set, a side that was not asked for stays white.
    Primitive rect = Box(PrimitiveKind::Rect, QRectF(10, 10, 20, 10));
    rect.FrameColor = Qt::blue;
    rect.FrameWidth = 1;
    rect.FrameSides = FrameLeft | FrameBottom;
    const QImage image = Render(PageWith(rect));
    EXPECT_EQ(image.pixelColor(100, 150), QColor(Qt::blue)) << "left";
    // Row 200 is the first one past the rectangle, so a 10-pixel frame kept wholly inside the edge
    // would miss this probe.
    EXPECT_EQ(image.pixelColor(200, 200), QColor(Qt::blue)) << "bottom";
    EXPECT_EQ(image.pixelColor(200, 100), QColor(Qt::white)) << "top";
    EXPECT_EQ(image.pixelColor(300, 150), QColor(Qt::white)) << "right";

    rect.FrameWidth = 0; // no width: no frame, whatever the sides
    rect.FrameSides = FrameAll;
    EXPECT_EQ(PixelsOf(Render(PageWith(rect)), Qt::blue), 0);
}

TEST_F(PagePainterTest, PicturesKeepTheirProportionsWhenAsked)
{
    struct Case
    {
        const char *Name;
        QByteArray Data;
        QByteArray Format;
        QColor Color;
    };
    const Case cases[] = {
        {"png", output_test::PngBytes(100, 50, Qt::green), "png", Qt::green},
        {"svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\">"
         "<rect width=\"20\" height=\"10\" fill=\"#ff0000\"/></svg>",
         "svg", Qt::red},
        {"png without format", output_test::PngBytes(100, 50, Qt::green), "", Qt::green},
    };
    for (const Case &c : cases) {
        // KeepAspectRatio is not touched for the first drawing, so that one also checks that
        // keeping the proportions is the default.
        Primitive picture = Box(PrimitiveKind::Picture, QRectF(10, 10, 20, 20));
        picture.ImageData = c.Data;
        picture.ImageFormat = c.Format;
        // A picture twice as wide as high in a square: a band across the
        // middle.
        const QImage kept = Render(PageWith(picture));
        // The square covers pixels 100 to 300 both ways. A 2:1 picture fitted to its width is 200
        // x 100 pixels and, centred, takes rows 150 to 250, so rows 120 and 280 stay white.
        EXPECT_EQ(kept.pixelColor(200, 200), c.Color) << c.Name;
        EXPECT_EQ(kept.pixelColor(200, 120), QColor(Qt::white)) << c.Name;
        EXPECT_EQ(kept.pixelColor(200, 280), QColor(Qt::white)) << c.Name;
        picture.KeepAspectRatio = false;
        const QImage stretched = Render(PageWith(picture));
        // Stretched, the picture fills rows 100 to 300, so the two probes that were white now show
        // its colour.
        EXPECT_EQ(stretched.pixelColor(200, 120), c.Color) << c.Name;
        EXPECT_EQ(stretched.pixelColor(200, 280), c.Color) << c.Name;
    }
}

TEST_F(PagePainterTest, AnUnreadablePictureLeavesTheRestOfThePage)
{
    PreparedPage page = output_test::Page(50, 40, QString());
    // The bad picture comes first on the page, so a painter that gave up or threw at it would
    // never reach the red rectangle after it.
    Primitive picture = Box(PrimitiveKind::Picture, QRectF(0, 0, 20, 20));
    picture.ImageData = "not a picture";
    picture.ImageFormat = "png";
    page.Items.push_back(picture);
    Primitive rect = Box(PrimitiveKind::Rect, QRectF(30, 30, 5, 5));
    rect.FillColor = Qt::red;
    page.Items.push_back(rect);
    EXPECT_EQ(Render(page).pixelColor(325, 325), QColor(Qt::red));
}

TEST_F(PagePainterTest, TextFollowsItsAlignment)
{
    // The box spans the full 500 columns, and column 250 halves it. One 20-point letter is only
    // about 70 pixels high, so it fits into either half, and the other half must stay empty.
    Primitive text = output_test::TextAt(0, 0, QStringLiteral("Ž"), 50, 10);
    text.Font.SizePt = 20;
    text.Alignment = Qt::AlignLeft | Qt::AlignTop;
    const QImage left = Render(PageWith(text));
    EXPECT_GT(DarkPixels(left, 0, 250), 50);
    EXPECT_EQ(DarkPixels(left, 250, 500), 0);
    text.Alignment = Qt::AlignRight | Qt::AlignTop;
    const QImage right = Render(PageWith(text));
    EXPECT_EQ(DarkPixels(right, 0, 250), 0);
    EXPECT_GT(DarkPixels(right, 250, 500), 50);
}

TEST_F(PagePainterTest, ShapesFillAndCross)
{
    Primitive ellipse = Box(PrimitiveKind::Ellipse, QRectF(10, 10, 20, 10));
    ellipse.FillColor = Qt::red;
    const QImage oval = Render(PageWith(ellipse));
    EXPECT_EQ(oval.pixelColor(200, 150), QColor(Qt::red));
    // Measured from the centre (200, 150) with half axes of 100 and 50, this point gives 0.97² +
    // 0.94², about 1.8. Anything above 1 is outside the ellipse.
    EXPECT_EQ(oval.pixelColor(103, 103), QColor(Qt::white)) << "outside the ellipse, inside its rectangle";

    // The line runs from the top left corner of its rectangle to the bottom right one. (100, 100)
    // is on it, while (150, 50) is on the other diagonal and must stay light.
    Primitive line = Box(PrimitiveKind::Line, QRectF(0, 0, 20, 20));
    line.FrameWidth = 1;
    const QImage diagonal = Render(PageWith(line));
    EXPECT_TRUE(IsDark(diagonal.pixel(100, 100)));
    EXPECT_FALSE(IsDark(diagonal.pixel(150, 50)));

    Primitive check = Box(PrimitiveKind::CheckBox, QRectF(10, 10, 10, 10));
    const QImage empty = Render(PageWith(check));
    EXPECT_TRUE(IsDark(empty.pixel(100, 150))) << "box";
    EXPECT_FALSE(IsDark(empty.pixel(150, 150))) << "no cross";
    // The centre is where the strokes of a cross meet, so the same pixel tells the ticked box from
    // the empty one.
    check.Checked = true;
    EXPECT_TRUE(IsDark(Render(PageWith(check)).pixel(150, 150))) << "cross";
}

TEST_F(PagePainterTest, RichTextDrawsItsTextButLoadsNoFile)
{
    QTemporaryDir dir;
    const QString pictureFile = RedPictureFile(dir);
    Primitive rich = Box(PrimitiveKind::RichText, QRectF(0, 0, 40, 30));
    // The source is a valid file URL to a picture that exists, so its absence from the page cannot
    // come from a wrong path.
    rich.Text = QStringLiteral("<p><b>Svářeč</b></p><p><img src=\"%1\" width=\"50\" height=\"50\"></p>")
                    .arg(QUrl::fromLocalFile(pictureFile).toString());
    const QImage image = Render(PageWith(rich));
    // Shows that the document was drawn at all; otherwise the check for red would also pass on an
    // empty page.
    EXPECT_GT(DarkPixels(image, 0, 400), 50);
    EXPECT_EQ(PixelsOf(image, Qt::red), 0);
}

TEST_F(PagePainterTest, AnSvgThatRefersToAFileIsNotDrawn)
{
    QTemporaryDir dir;
    const QString pictureFile = RedPictureFile(dir);
    // Run once with the format named and once with none, because the data can be taken for an SVG
    // either way.
    for (const QByteArray &format : {QByteArray("svg"), QByteArray()}) {
        Primitive picture = Box(PrimitiveKind::Picture, QRectF(0, 0, 20, 20));
        picture.ImageFormat = format;
        // The linked image fills the whole view box, so if it were loaded, it would cover about
        // 200 x 200 pixels in red.
        picture.ImageData = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 10 10\">"
                                           "<image xlink:href=\"%1\" width=\"10\" height=\"10\"/></svg>")
                                .arg(pictureFile)
                                .toUtf8();
        EXPECT_EQ(PixelsOf(Render(PageWith(picture)), Qt::red), 0) << format.constData();
    }
}

TEST(PagePainterLayout, PapersByNameAndSize)
{
    struct Case
    {
        QSizeF Size;
        QString Name;
        QPageSize::PageSizeId Id;
        QPageLayout::Orientation Orientation;
    };
    // Orientation follows the size, not the name: 162 x 114 is wider than high, so C6 comes out as
    // landscape. A name counts only if its paper has that size in one of the two orientations.
    const Case cases[] = {
        {{210, 297}, QStringLiteral("A4"), QPageSize::A4, QPageLayout::Portrait},
        {{297, 210}, QStringLiteral("A4"), QPageSize::A4, QPageLayout::Landscape},
        {{162, 229}, QStringLiteral("C5"), QPageSize::C5E, QPageLayout::Portrait},
        {{162, 114}, QStringLiteral("C6"), QPageSize::EnvelopeC6, QPageLayout::Landscape},
        {{220, 110}, QStringLiteral("DL"), QPageSize::DLE, QPageLayout::Landscape},
        {{100, 50}, QString(), QPageSize::Custom, QPageLayout::Landscape},
        // A name that does not fit the size: the size holds.
        {{200, 100}, QStringLiteral("A4"), QPageSize::Custom, QPageLayout::Landscape},
    };
    for (const Case &c : cases) {
        const PreparedPage page = output_test::Page(c.Size.width(), c.Size.height(), c.Name);
        const QPageLayout layout = PagePainter::PageLayout(page);
        ASSERT_TRUE(layout.isValid()) << c.Name.toStdString();
        EXPECT_EQ(layout.pageSize().id(), c.Id) << c.Name.toStdString();
        EXPECT_EQ(layout.orientation(), c.Orientation) << c.Name.toStdString();
        // The full rectangle has the orientation already applied. A landscape paper of 100 x 50 mm
        // is a 50 x 100 page turned on its side, so a size passed on unturned would come out
        // swapped here.
        const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
        // QPageSize works in whole points of about 0.35 mm, so the size in millimetres comes back
        // slightly off.
        EXPECT_NEAR(size.width(), c.Size.width(), 0.5) << c.Name.toStdString();
        EXPECT_NEAR(size.height(), c.Size.height(), 0.5) << c.Name.toStdString();
        EXPECT_EQ(layout.margins(), QMarginsF()) << c.Name.toStdString();
    }
}

} // namespace

namespace {

// A text that does not fit its box is cut at the box (with a little room
// for descenders); a line that only reaches into that room is drawn whole.
TEST_F(PagePainterTest, TextStaysInsideItsBoxBarADescender)
{
    // A long line in a 10 mm box: nothing right of the box and its room.
    Primitive text = output_test::TextAt(5, 5, QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy"), 10, 6);
    // With wrapping on, the text would break into lines within the box and never reach its right
    // edge.
    text.WordWrap = false;
    const QImage cut = Render(PageWith(text));
    EXPECT_GT(DarkPixels(cut, 50, 150), 0);
    // The box ends at column 150; the 40 columns after it are left as room for the clipping
    // margin.
    EXPECT_EQ(DarkPixels(cut, 190, 500), 0);

    // "ý" with a 10-point font in a box a little lower than the line: its
    // tail below the box is still drawn.
    Primitive low = output_test::TextAt(5, 5, QStringLiteral("ýýý"), 30, 3.6);
    low.WordWrap = false;
    const QImage whole = Render(PageWith(low));
    int belowBox = 0;
    // The box ends at 5 + 3.6 = 8.6 mm, which is row 86. Dark pixels in the 9 rows from there on
    // can only be the tails.
    for (int y = 86; y < 95; ++y)
        for (int x = 50; x < 350; ++x)
            belowBox += IsDark(whole.pixel(x, y));
    EXPECT_GT(belowBox, 0);
}

} // namespace
