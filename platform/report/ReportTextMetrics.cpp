#include "platform/report/ReportTextMetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <vector>

namespace report {

namespace {

// Texts are measured on a 1200-dpi device: fine enough that rounding does
// not change where lines break.
constexpr double MeasureDpi = 1200.0;
constexpr double MmPerInch = 25.4;

QPaintDevice *MeasureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(MeasureDpi / MmPerInch * 1000.0);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

double MmToDevice(double AMm)
{
    return AMm / MmPerInch * MeasureDpi;
}

double DeviceToMm(double APixels)
{
    return APixels / MeasureDpi * MmPerInch;
}

} // namespace

QString FallbackFontFamily()
{
    return QStringLiteral("DejaVu Sans");
}

QString ResolveFontFamily(const QString &AFamily)
{
    // Asking the font database goes to fontconfig every time; a report asks
    // for the same few families once per text, so the answers are kept.
    // Reports are prepared and drawn on the GUI thread only.
    static QHash<QString, QString> resolved;
    auto found = resolved.constFind(AFamily);
    if (found == resolved.constEnd()) {
        const bool installed = !AFamily.isEmpty() && QFontDatabase::hasFamily(AFamily);
        found = resolved.insert(AFamily, installed ? AFamily : FallbackFontFamily());
    }
    return *found;
}

QFont ReportFont(const PreparedFont &AFont)
{
    QFont font(ResolveFontFamily(AFont.Family));
    font.setPointSizeF(AFont.SizePt > 0 ? AFont.SizePt : 10);
    font.setBold(AFont.Bold);
    font.setItalic(AFont.Italic);
    font.setUnderline(AFont.Underline);
    font.setStrikeOut(AFont.StrikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

int TextFlags(int AAlignment, bool AWordWrap)
{
    return AAlignment | (AWordWrap ? int(Qt::TextWordWrap) : 0);
}

ReportTextDocument::ReportTextDocument(const QString &AHtml, const PreparedFont &ABaseFont, QPaintDevice *APaintDevice)
{
    setDocumentMargin(0);
    setDefaultFont(ReportFont(ABaseFont));
    if (APaintDevice)
        documentLayout()->setPaintDevice(APaintDevice);
    setHtml(AHtml);
}

QVariant ReportTextDocument::loadResource(int AType, const QUrl &AName)
{
    Q_UNUSED(AType)
    Q_UNUSED(AName)
    return QVariant();
}

double MeasureTextHeight(const QString &AText, const PreparedFont &AFont, double AWidth, int AAlignment, bool AWordWrap)
{
    if (AText.isEmpty())
        return 0;
    // The metrics of the last few fonts, as making them is dear.
    static std::vector<std::pair<PreparedFont, QFontMetricsF>> cache;
    auto found = std::find_if(cache.begin(), cache.end(), [&](const auto &AEntry) { return AEntry.first == AFont; });
    if (found == cache.end()) {
        if (cache.size() >= 16)
            cache.erase(cache.begin());
        cache.emplace_back(AFont, QFontMetricsF(ReportFont(AFont), MeasureDevice()));
        found = cache.end() - 1;
    }
    const QFontMetricsF &metrics = found->second;
    const QRectF box(0, 0, MmToDevice(qMax(AWidth, 0.0)), 1e9);
    return DeviceToMm(metrics.boundingRect(box, TextFlags(AAlignment, AWordWrap), AText).height());
}

double MeasureRichTextHeight(const QString &AHtml, const PreparedFont &ABaseFont, double AWidth)
{
    if (AHtml.isEmpty())
        return 0;
    ReportTextDocument document(AHtml, ABaseFont, MeasureDevice());
    document.setTextWidth(MmToDevice(qMax(AWidth, 0.0)));
    return DeviceToMm(document.size().height());
}

} // namespace report
