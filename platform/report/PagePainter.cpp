#include "platform/report/PagePainter.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportPictures.h"
#include "platform/report/ReportTextMetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace report {

namespace {

constexpr double MmPerInch = 25.4;
// The sides a paper may have, in mm (a PDF page is at most 200 inches).
constexpr double MinPaperSide = 1;
constexpr double MaxPaperSide = 5080;

// The fonts of one page: a page uses few, and making a QFont of a
// prepared font asks the font configuration every time.
class FontCache
{
public:
    QFont Font(const PreparedFont &AFont)
    {
        for (const auto &[prepared, font] : FFonts)
            if (prepared == AFont)
                return font;
        if (FFonts.size() >= MaxFonts)
            FFonts.clear();
        FFonts.emplace_back(AFont, ReportFont(AFont));
        return FFonts.back().second;
    }

    // The metrics of a font on the device drawn on (made once per font).
    const QFontMetricsF &Metrics(const PreparedFont &AFont, QPaintDevice *ADevice)
    {
        for (const auto &[prepared, metrics] : FMetrics)
            if (prepared == AFont)
                return metrics;
        if (FMetrics.size() >= MaxFonts)
            FMetrics.clear();
        FMetrics.emplace_back(AFont, QFontMetricsF(Font(AFont), ADevice));
        return FMetrics.back().second;
    }

private:
    static constexpr size_t MaxFonts = 32;
    std::vector<std::pair<PreparedFont, QFont>> FFonts;
    std::vector<std::pair<PreparedFont, QFontMetricsF>> FMetrics;
};

Qt::PenStyle PenStyle(int AStyle)
{
    return AStyle >= Qt::NoPen && AStyle <= Qt::CustomDashLine ? Qt::PenStyle(AStyle) : Qt::SolidLine;
}

// The pen of a frame or a line; a width of 0 is the thinnest line the
// device draws.
QPen FramePen(const Primitive &AItem, double ADotsPerMm)
{
    QPen pen(AItem.FrameColor.isValid() ? AItem.FrameColor : QColor(Qt::black));
    pen.setWidthF(std::max(AItem.FrameWidth, 0.0) * ADotsPerMm);
    pen.setStyle(PenStyle(AItem.FrameStyle));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void Fill(QPainter &APainter, const Primitive &AItem, const QRectF &ARect)
{
    if (AItem.FillColor.isValid())
        APainter.fillRect(ARect, AItem.FillColor);
}

void Frame(QPainter &APainter, const Primitive &AItem, const QRectF &ARect, double ADotsPerMm)
{
    const int sides = AItem.FrameSides & FrameAll;
    if (AItem.FrameWidth <= 0 || sides == 0)
        return;
    APainter.setPen(FramePen(AItem, ADotsPerMm));
    APainter.setBrush(Qt::NoBrush);
    if (sides == FrameAll) {
        APainter.drawRect(ARect);
        return;
    }
    if (sides & FrameLeft)
        APainter.drawLine(ARect.topLeft(), ARect.bottomLeft());
    if (sides & FrameTop)
        APainter.drawLine(ARect.topLeft(), ARect.topRight());
    if (sides & FrameRight)
        APainter.drawLine(ARect.topRight(), ARect.bottomRight());
    if (sides & FrameBottom)
        APainter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
}

void DrawText(QPainter &APainter, const Primitive &AItem, const QRectF &ARect, FontCache &AFonts)
{
    // Font and pen change only when they differ: on a PDF every change is
    // written into the page.
    const QFont font = AFonts.Font(AItem.Font);
    if (APainter.font() != font)
        APainter.setFont(font);
    const QColor color = AItem.TextColor.isValid() ? AItem.TextColor : QColor(Qt::black);
    if (APainter.pen().color() != color || APainter.pen().style() != Qt::SolidLine)
        APainter.setPen(color);
    // A text is kept inside its box; a line that only reaches a little into
    // the box's padding (a descender) is not cut. Clipping costs much on a
    // PDF, so it is set only for a text that really does not fit.
    const int flags = TextFlags(AItem.Alignment, AItem.WordWrap);
    const QFontMetricsF &metrics = AFonts.Metrics(AItem.Font, APainter.device());
    const double tolerance = metrics.height() * 0.25;
    const QRectF allowed = ARect.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    const bool oneLine = !AItem.WordWrap && !AItem.Text.contains(QLatin1Char('\n'));
    const bool fits = oneLine ? metrics.height() <= allowed.height()
                                    && metrics.horizontalAdvance(AItem.Text) <= allowed.width()
                              : allowed.contains(APainter.boundingRect(ARect, flags, AItem.Text));
    if (fits) {
        APainter.drawText(ARect, flags | Qt::TextDontClip, AItem.Text);
        return;
    }
    APainter.save();
    APainter.setClipRect(allowed, Qt::IntersectClip);
    APainter.drawText(ARect, flags | Qt::TextDontClip, AItem.Text);
    APainter.restore();
}

void DrawRichText(QPainter &APainter, const Primitive &AItem, const QRectF &ARect)
{
    ReportTextDocument document(AItem.Text, AItem.Font, APainter.device());
    document.setTextWidth(ARect.width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, AItem.TextColor.isValid() ? AItem.TextColor : QColor(Qt::black));
    APainter.save();
    APainter.translate(ARect.topLeft());
    document.documentLayout()->draw(&APainter, context);
    APainter.restore();
}

// Where a picture of ASize goes in ARect: the whole rectangle, or the
// largest rectangle of the picture's proportions centred in it.
QRectF PictureTarget(const QSizeF &ASize, const QRectF &ARect, bool AKeepAspectRatio)
{
    if (!AKeepAspectRatio || ASize.isEmpty())
        return ARect;
    const QSizeF size = ASize.scaled(ARect.size(), Qt::KeepAspectRatio);
    return {ARect.x() + (ARect.width() - size.width()) / 2, ARect.y() + (ARect.height() - size.height()) / 2,
            size.width(), size.height()};
}

// A picture that cannot be read is left out; the rest of the page is
// still drawn. A picture whose format is not named, and every SVG, first
// passes the check of the layout's pictures: an SVG that refers to files
// would make the renderer read them.
void DrawPicture(QPainter &APainter, const Primitive &AItem, const QRectF &ARect)
{
    if (AItem.ImageData.isEmpty())
        return;
    QByteArray data = AItem.ImageData;
    QByteArray format = AItem.ImageFormat.toLower();
    if (format.isEmpty() || format == "svg") {
        try {
            data = NormalizePicture(AItem.ImageData, format);
        } catch (const EReportError &) {
            return;
        }
    }
    if (format == "svg") {
        QSvgRenderer renderer(data);
        if (renderer.isValid())
            renderer.render(&APainter, PictureTarget(renderer.viewBoxF().size(), ARect, AItem.KeepAspectRatio));
        return;
    }
    const QImage image = QImage::fromData(data, format.constData());
    if (!image.isNull())
        APainter.drawImage(PictureTarget(image.size(), ARect, AItem.KeepAspectRatio), image);
}

// A square box in the middle of the rectangle, crossed when checked.
void DrawCheckBox(QPainter &APainter, const Primitive &AItem, const QRectF &ARect, double ADotsPerMm)
{
    const double side = std::min(ARect.width(), ARect.height());
    const QRectF box(ARect.center().x() - side / 2, ARect.center().y() - side / 2, side, side);
    QPen pen(AItem.TextColor.isValid() ? AItem.TextColor : QColor(Qt::black));
    pen.setWidthF(std::max(AItem.FrameWidth, 0.2) * ADotsPerMm);
    APainter.setPen(pen);
    APainter.setBrush(Qt::NoBrush);
    APainter.drawRect(box);
    if (AItem.Checked) {
        const QRectF cross = box.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
        APainter.drawLine(cross.topLeft(), cross.bottomRight());
        APainter.drawLine(cross.topRight(), cross.bottomLeft());
    }
}

// What a box shows inside its fill and frame.
void DrawContent(QPainter &APainter, const Primitive &AItem, const QRectF &ARect, double ADotsPerMm, FontCache &AFonts)
{
    switch (AItem.Kind) {
    case PrimitiveKind::Text:
        DrawText(APainter, AItem, ARect, AFonts);
        break;
    case PrimitiveKind::RichText:
        DrawRichText(APainter, AItem, ARect);
        break;
    case PrimitiveKind::Picture:
        DrawPicture(APainter, AItem, ARect);
        break;
    case PrimitiveKind::CheckBox:
        DrawCheckBox(APainter, AItem, ARect, ADotsPerMm);
        break;
    default: // a rectangle is fill and frame only
        break;
    }
}

// One primitive; ADotsPerMm device units per millimetre, no zoom.
void PaintPrimitive(QPainter &APainter, const Primitive &AItem, const QPointF &ADotsPerMm, FontCache &AFonts)
{
    const QRectF rect(AItem.Rect.x() * ADotsPerMm.x(), AItem.Rect.y() * ADotsPerMm.y(),
                      AItem.Rect.width() * ADotsPerMm.x(), AItem.Rect.height() * ADotsPerMm.y());
    const double dotsPerMm = (ADotsPerMm.x() + ADotsPerMm.y()) / 2;
    // A plain text (the most of a list) sets all it uses itself; the rest
    // keep their changes to the painter to themselves.
    if (AItem.Kind == PrimitiveKind::Text && !AItem.FillColor.isValid()
        && (AItem.FrameWidth <= 0 || (AItem.FrameSides & FrameAll) == 0)) {
        DrawText(APainter, AItem, rect, AFonts);
        return;
    }
    APainter.save();
    switch (AItem.Kind) {
    case PrimitiveKind::Line:
        APainter.setPen(FramePen(AItem, dotsPerMm));
        APainter.drawLine(rect.topLeft(), rect.bottomRight());
        break;
    case PrimitiveKind::Ellipse:
        // An ellipse has no sides: its frame is the whole outline.
        APainter.setBrush(AItem.FillColor.isValid() ? QBrush(AItem.FillColor) : QBrush(Qt::NoBrush));
        if (AItem.FrameWidth > 0)
            APainter.setPen(FramePen(AItem, dotsPerMm));
        else
            APainter.setPen(Qt::NoPen);
        APainter.drawEllipse(rect);
        break;
    default:
        // The boxes: fill, content, frame on top.
        Fill(APainter, AItem, rect);
        DrawContent(APainter, AItem, rect, dotsPerMm, AFonts);
        Frame(APainter, AItem, rect, dotsPerMm);
        break;
    }
    APainter.restore();
}

struct NamedPaper
{
    const char *Name;
    QPageSize::PageSizeId Id;
};

constexpr NamedPaper NamedPapers[] = {
    {"A3", QPageSize::A3}, {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
    {"B5", QPageSize::B5}, {"C5", QPageSize::C5E},        {"C6", QPageSize::EnvelopeC6},
    {"DL", QPageSize::DLE}, {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
};

} // namespace

void PagePainter::PaintPage(QPainter &APainter, const PreparedPage &APage, double AZoom)
{
    const QPaintDevice *device = APainter.device();
    const QPointF dotsPerMm(device->logicalDpiX() / MmPerInch, device->logicalDpiY() / MmPerInch);
    APainter.save();
    APainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    APainter.scale(AZoom, AZoom);
    FontCache fonts;
    for (const Primitive &item : APage.Items)
        PaintPrimitive(APainter, item, dotsPerMm, fonts);
    APainter.restore();
}

QPageLayout PagePainter::PageLayout(const PreparedPage &APage)
{
    const double width = APage.PaperSize.width();
    const double height = APage.PaperSize.height();
    if (!(std::min(width, height) >= MinPaperSide && std::max(width, height) <= MaxPaperSide))
        return {};
    const bool landscape = width > height || (width == height && APage.Landscape);
    const QSizeF portrait(std::min(width, height), std::max(width, height));
    QPageSize pageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    for (const NamedPaper &paper : NamedPapers) {
        if (APage.PaperName.compare(QLatin1String(paper.Name), Qt::CaseInsensitive) != 0)
            continue;
        const QSizeF named = QPageSize(paper.Id).size(QPageSize::Millimeter);
        if (std::fabs(named.width() - portrait.width()) < 1 && std::fabs(named.height() - portrait.height()) < 1)
            pageSize = QPageSize(paper.Id);
        break;
    }
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

QSizeF PagePainter::PageSizeInDots(const PreparedPage &APage, const QPointF &ADotsPerInch, double AZoom)
{
    return {APage.PaperSize.width() / MmPerInch * ADotsPerInch.x() * AZoom,
            APage.PaperSize.height() / MmPerInch * ADotsPerInch.y() * AZoom};
}

} // namespace report
