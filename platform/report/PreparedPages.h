#pragma once
// The laid-out pages of a prepared report: for each page its paper and a
// list of positioned primitives (texts, lines, frames, pictures...). The
// engine's layout produces them; the preview, printing, the PDF and
// spreadsheet exports draw or read them, and a prepared report can be
// saved to a stream and shown again without running the report.
//
// All positions and sizes are in millimetres from the page's top-left
// corner; font sizes are in points.

#include <QByteArray>
#include <QColor>
#include <QIODevice>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace report {

enum class PrimitiveKind : quint8 {
    Text,     // Text in Font, aligned and wrapped inside Rect
    Line,     // from Rect.topLeft() to Rect.bottomRight()
    Rect,     // a rectangle (fill and frame)
    Ellipse,  // an ellipse inside Rect (fill and frame)
    Picture,  // ImageData (PNG, JPEG or SVG) inside Rect
    CheckBox, // a box with a cross when Checked
    RichText, // Text is HTML (a subset) laid out in Rect
};

// Which sides of a primitive's rectangle carry the frame.
enum FrameSide : quint8 { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct PreparedFont
{
    QString Family = QStringLiteral("DejaVu Sans");
    double SizePt = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    friend bool operator==(const PreparedFont &, const PreparedFont &) = default;
};

struct Primitive
{
    PrimitiveKind Kind = PrimitiveKind::Text;
    QRectF Rect;              // mm
    QString Name;             // the template object it comes from
    // Text and rich text.
    QString Text;
    PreparedFont Font;
    QColor TextColor = Qt::black;
    int Alignment = 0x0001 | 0x0020; // Qt::AlignLeft | Qt::AlignTop
    bool WordWrap = true;
    // Fill and frame (also the pen of a line).
    QColor FillColor;                // invalid: no fill
    QColor FrameColor = Qt::black;
    double FrameWidth = 0;           // mm; 0: no frame (a line: hairline)
    quint8 FrameSides = 0;           // FrameSide bits; a line ignores them
    int FrameStyle = 1;              // Qt::PenStyle
    // Picture.
    QByteArray ImageData;
    QByteArray ImageFormat;          // "png", "jpeg" or "svg"
    bool KeepAspectRatio = true;
    // Check box.
    bool Checked = false;

    friend bool operator==(const Primitive &, const Primitive &) = default;
};

struct PreparedPage
{
    QSizeF PaperSize{210, 297}; // mm, as the page is oriented
    bool Landscape = false;
    QString PaperName = QStringLiteral("A4"); // A4, C5, C6, DL or "" for a custom size
    std::vector<Primitive> Items;

    friend bool operator==(const PreparedPage &, const PreparedPage &) = default;
};

class PreparedPages
{
public:
    std::vector<PreparedPage> Pages;

    int Count() const { return static_cast<int>(Pages.size()); }
    bool IsEmpty() const { return Pages.empty(); }
    void Clear() { Pages.clear(); }

    // Our own versioned binary stream. Load replaces the pages; a damaged,
    // truncated or foreign stream raises EReportError with a Czech message
    // and leaves the pages as they were.
    void SaveToStream(QIODevice &ADevice) const;
    void LoadFromStream(QIODevice &ADevice);

    friend bool operator==(const PreparedPages &, const PreparedPages &) = default;
};

} // namespace report
