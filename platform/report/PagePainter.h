#pragma once
// Draws a prepared page with a QPainter: the one drawing of the preview,
// the printer and the PDF export, so that all three show the same.
//
// The page is drawn at the device's own resolution (its logical DPI) times
// a zoom, with the page's top-left corner at the painter's origin. Text is
// laid out at the device's resolution and only then zoomed, so lines break
// the same at every zoom and on every device. Fonts and text flags are the
// layout's own (ReportTextMetrics), so a text breaks where it was measured.

#include "platform/report/PreparedPages.h"

#include <QPageLayout>

class QPainter;

namespace report {

class PagePainter
{
public:
    // Draws APage at AZoom (1: natural size on the painter's device).
    static void PaintPage(QPainter &APainter, const PreparedPage &APage, double AZoom = 1.0);

    // The page layout of a page for a printer or PDF writer: its named
    // paper when the name and size agree, else a custom size; the
    // orientation; no margins. A page whose sides are not between 1 mm and
    // the 5080 mm of a PDF page gets an invalid layout.
    static QPageLayout PageLayout(const PreparedPage &APage);

    // The page's size in device pixels of a device with the given DPI.
    static QSizeF PageSizeInDots(const PreparedPage &APage, const QPointF &ADotsPerInch, double AZoom = 1.0);
};

} // namespace report
