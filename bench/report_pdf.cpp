// A list of 10,000 rows of 5 short texts as a PDF file: the report
// engine's PDF export of prepared pages holding the texts as Text
// primitives, against the floor of a QPainter on a QPdfWriter drawing the
// same texts at the same places directly (one font, no layout, no
// primitives). The export prints its ratio to the floor as the counter
// "x_floor".
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include "platform/report/PreparedPages.h"
#include "platform/report/ReportExport.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int RowCount = 10000;
constexpr int ColumnCount = 5;
// The list on A4 portrait: rows 5 mm apart from 15 mm to 285 mm, columns
// 38 mm wide from 10 mm.
constexpr double Top = 15;
constexpr double RowHeight = 5;
constexpr int RowsPerPage = 54;
constexpr double Left = 10;
constexpr double ColumnWidth = 38;

QString CellText(int ARow, int AColumn)
{
    switch (AColumn) {
    case 0:
        return QString::number(ARow + 1);
    case 1:
        return QStringLiteral("Dvořák %1").arg(ARow % 977);
    case 2:
        return QStringLiteral("Jiří");
    case 3:
        return QStringLiteral("135 P BW");
    default:
        return QStringLiteral("%1,50").arg(ARow % 1000);
    }
}

QRectF CellRect(int ARow, int AColumn)
{
    return {Left + AColumn * ColumnWidth, Top + (ARow % RowsPerPage) * RowHeight, ColumnWidth, RowHeight};
}

report::PreparedPages ListPages()
{
    report::PreparedPages pages;
    for (int row = 0; row < RowCount; ++row) {
        if (row % RowsPerPage == 0)
            pages.Pages.emplace_back();
        for (int column = 0; column < ColumnCount; ++column) {
            report::Primitive item;
            item.Kind = report::PrimitiveKind::Text;
            item.Rect = CellRect(row, column);
            item.Text = CellText(row, column);
            item.WordWrap = false;
            pages.Pages.back().Items.push_back(item);
        }
    }
    return pages;
}

// The floor: the same texts drawn straight onto the PDF writer.
void DrawDirectly(const QString &AFileName)
{
    QPdfWriter writer(AFileName);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    painter.setFont(font);
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int row = 0; row < RowCount; ++row) {
        if (row > 0 && row % RowsPerPage == 0)
            writer.newPage();
        for (int column = 0; column < ColumnCount; ++column) {
            const QRectF cell = CellRect(row, column);
            painter.drawText(QRectF(cell.x() * dotsPerMm, cell.y() * dotsPerMm, cell.width() * dotsPerMm,
                                    cell.height() * dotsPerMm),
                             Qt::AlignLeft | Qt::AlignTop, CellText(row, column));
        }
    }
}

QTemporaryDir &Folder()
{
    static QTemporaryDir folder;
    return folder;
}

double FloorSeconds()
{
    static const double floor = [] {
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            DrawDirectly(Folder().filePath(QStringLiteral("floor.pdf")));
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }();
    return floor;
}

template <typename Body>
void Measure(benchmark::State &AState, Body ABody)
{
    const double floor = FloorSeconds();
    double total = 0;
    for (auto _ : AState) {
        const auto start = std::chrono::steady_clock::now();
        ABody();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    AState.counters["x_floor"] = total / static_cast<double>(AState.iterations()) / floor;
}

void BM_PdfFloor(benchmark::State &AState)
{
    Measure(AState, [] { DrawDirectly(Folder().filePath(QStringLiteral("floor.pdf"))); });
}
BENCHMARK(BM_PdfFloor)->Unit(benchmark::kMillisecond);

void BM_PdfExport(benchmark::State &AState)
{
    const report::PreparedPages pages = ListPages();
    Measure(AState, [&pages] { report::ExportToPdf(pages, Folder().filePath(QStringLiteral("export.pdf"))); });
}
BENCHMARK(BM_PdfExport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
