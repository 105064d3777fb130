/*
 * Builds a Qt Charts chart in a scene that is not shown on screen and paints it into an SVG held
 * in memory. The points are walked once for the categories and the value range, then again to fill
 * a line or a bar series, which is attached to both axes. The scene owns the chart, and the chart
 * takes over the axes and the series added to it, so they all go when the function returns.
 */
#include "platform/report/ReportChart.h"

#include "platform/report/ReportTextMetrics.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QSvgGenerator>
#include <QValueAxis>

namespace report {

namespace {

// Charts are drawn as on a screen of 96 dpi, so that their fonts have the
// sizes people know from the screen.
constexpr double ChartDpi = 96.0;

} // namespace

QByteArray RenderChartSvg(ChartKind AKind, const QList<ChartPoint> &APoints, const QString &ATitle, const QString &ASeriesTitle,
                          const QColor &AColor, const QSizeF &ASize)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw EReportError(QStringLiteral("Graf sestavy lze vykreslit jen v programu s grafickým rozhraním"));
    // Millimetres to pixels at 96 dpi: 127 mm / 25.4 * 96 = 480. A zero or tiny size still gives 1
    // pixel.
    const int width = qMax(1, qRound(ASize.width() / 25.4 * ChartDpi));
    const int height = qMax(1, qRound(ASize.height() / 25.4 * ChartDpi));

    QGraphicsScene scene; // owns the chart
    auto *chart = new QChart;
    scene.addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(ATitle);
    chart->setFont(ReportFont(PreparedFont()));
    chart->legend()->setVisible(!ASeriesTitle.isEmpty());

    QStringList categories;
    // Starting from 0 keeps zero on the axis even when the values are all positive or all
    // negative.
    double low = 0, high = 0;
    for (const ChartPoint &point : APoints) {
        categories << point.Category;
        low = qMin(low, point.Value);
        high = qMax(high, point.Value);
    }
    auto *axisX = new QBarCategoryAxis;
    axisX->append(categories);
    chart->addAxis(axisX, Qt::AlignBottom);
    auto *axisY = new QValueAxis;
    // Leaves five per cent of room above the highest value: 200 gives 210. With no points, or just
    // zeros, the range becomes 0 to 1 instead of an empty one.
    axisY->setRange(low, high > low ? high * 1.05 : low + 1);
    chart->addAxis(axisY, Qt::AlignLeft);

    QAbstractSeries *series = nullptr;
    if (AKind == ChartKind::Line) {
        auto *line = new QLineSeries;
        // The category axis puts category i at x = i, so the index places a point over its
        // category.
        for (int i = 0; i < APoints.size(); ++i)
            line->append(i, APoints[i].Value);
        line->setPointsVisible(true);
        line->setColor(AColor);
        series = line;
    } else {
        auto *set = new QBarSet(ASeriesTitle);
        for (const ChartPoint &point : APoints)
            set->append(point.Value);
        set->setColor(AColor);
        auto *bars = new QBarSeries;
        bars->append(set);
        series = bars;
    }
    series->setName(ASeriesTitle);
    // An axis can be attached only to a series that the chart already holds.
    chart->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    chart->setGeometry(0, 0, width, height);

    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setResolution(qRound(ChartDpi));
    QPainter painter(&generator);
    scene.render(&painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height));
    // Ending the painter makes the generator write out the document, so svg is complete only after
    // this.
    painter.end();
    return svg;
}

} // namespace report
