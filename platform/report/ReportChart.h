#pragma once
// A chart of a report drawn with Qt Charts into SVG bytes (the picture a
// chart object puts on the page). Needs a QApplication.

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QList>

namespace report {

struct ChartPoint
{
    QString Category;
    double Value = 0;
};

// One series over the categories in the order given; the value axis
// starts at 0 unless a value is negative. ASize in millimetres.
QByteArray RenderChartSvg(ChartKind AKind, const QList<ChartPoint> &APoints, const QString &ATitle, const QString &ASeriesTitle,
                          const QColor &AColor, const QSizeF &ASize);

} // namespace report
