#pragma once
// Fonts and text measuring shared by the layout and whatever draws the
// prepared pages, so that a text is wrapped the same way when its height is
// measured and when it is drawn:
// - ReportFont: the QFont of a prepared font; a family that is not
//   installed falls back to DejaVu Sans (it has the Czech letters), and
//   hinting is off so widths do not depend on the resolution;
// - TextFlags: the QPainter::drawText flags of a text primitive;
// - ReportTextDocument: the rich-text document of RichText primitives; it
//   loads no resources (pictures, style sheets), so a template's HTML
//   cannot make it read files.
// Needs a QGuiApplication.

#include "platform/report/PreparedPages.h"

#include <QFont>
#include <QTextDocument>

namespace report {

// The family used when the template's family is not installed.
QString FallbackFontFamily();
// The installed family for AFamily: itself, or the fallback.
QString ResolveFontFamily(const QString &AFamily);

QFont ReportFont(const PreparedFont &AFont);
int TextFlags(int AAlignment, bool AWordWrap);

class ReportTextDocument : public QTextDocument
{
public:
    // The document of AHtml in the base font, laid out APaintDevice's way.
    ReportTextDocument(const QString &AHtml, const PreparedFont &ABaseFont, QPaintDevice *APaintDevice = nullptr);

protected:
    QVariant loadResource(int AType, const QUrl &AName) override;
};

// Heights in millimetres of a text laid out in AWidth millimetres.
double MeasureTextHeight(const QString &AText, const PreparedFont &AFont, double AWidth, int AAlignment, bool AWordWrap);
double MeasureRichTextHeight(const QString &AHtml, const PreparedFont &ABaseFont, double AWidth);

} // namespace report
