// A list of 10,000 rows of 5 short texts as a PDF file, against the floor
// of a QPainter on a QPdfWriter drawing the same texts at the same places
// directly (one font, no layout, no primitives). Each step prints its
// ratio to the floor as the counter "x_floor":
// - BM_Prepare: the report engine preparing a list template over a
//   10,000-row dataset of 5 fields (bands, memos, page header and footer
//   with "page N of M", so two passes);
// - BM_PdfExport: the PDF export of prepared pages holding the texts;
// - BM_PrepareAndExport: both, the whole report. Goal: at most 2.
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include "platform/report/PreparedPages.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <stdexcept>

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

double Seconds(const std::function<void()> &ABody)
{
    const auto start = std::chrono::steady_clock::now();
    ABody();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the floor and ABody in turn on every iteration, so that the ratio
// compares the two under the same load of the machine, and reports ABody's
// time and its ratio to the floor.
void Measure(benchmark::State &AState, const std::function<void()> &ABody)
{
    double floor = 0;
    double total = 0;
    for (auto _ : AState) {
        floor += Seconds([] { DrawDirectly(Folder().filePath(QStringLiteral("floor.pdf"))); });
        const double took = Seconds(ABody);
        total += took;
        AState.SetIterationTime(took);
    }
    AState.counters["x_floor"] = total / floor;
}

// The list template: a page header, the rows and a page footer with the
// page count.
const char *const ListTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report Name="Seznam">
  <Page Paper="A4" Orientation="Portrait" Margin="10" Font="DejaVu Sans" FontSize="10">
    <PageHeader Height="5">
      <Memo Width="190" Height="5">Seznam svářečů</Memo>
    </PageHeader>
    <PageFooter Height="5">
      <Memo Width="190" Height="5" HAlign="Right">Strana [Page] z [TotalPages]</Memo>
    </PageFooter>
    <MasterData Name="Radek" DataSet="Rows" Height="5">
      <Memo Width="38" Height="5" WordWrap="false">[Rows['C0']]</Memo>
      <Memo Left="38" Width="38" Height="5" WordWrap="false">[Rows['C1']]</Memo>
      <Memo Left="76" Width="38" Height="5" WordWrap="false">[Rows['C2']]</Memo>
      <Memo Left="114" Width="38" Height="5" WordWrap="false">[Rows['C3']]</Memo>
      <Memo Left="152" Width="38" Height="5" WordWrap="false">[Rows['C4']]</Memo>
    </MasterData>
  </Page>
</Report>)";

// The rows as the program would publish them.
report::ReportMemoryDataSet &ListRows()
{
    static report::ReportMemoryDataSet rows = [] {
        report::ReportMemoryDataSet made;
        for (int column = 0; column < ColumnCount; ++column)
            made.AddField(QStringLiteral("C%1").arg(column));
        for (int row = 0; row < RowCount; ++row) {
            QVariantList values;
            for (int column = 0; column < ColumnCount; ++column)
                values << CellText(row, column);
            made.AddRow(values);
        }
        return made;
    }();
    return rows;
}

void PrepareList(report::Report &AReport)
{
    AReport.LoadFromString(QString::fromUtf8(ListTemplate), QStringLiteral("SEZNAM.fr3"));
    AReport.AddDataSet(&ListRows(), QStringLiteral("Rows"));
    if (!AReport.Prepare())
        throw std::runtime_error("preparation cancelled");
}

void BM_Prepare(benchmark::State &AState)
{
    int pages = 0;
    Measure(AState, [&pages] {
        report::Report report;
        PrepareList(report);
        pages = report.Pages().Count();
    });
    AState.counters["pages"] = pages;
}
BENCHMARK(BM_Prepare)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PrepareAndExport(benchmark::State &AState)
{
    Measure(AState, [] {
        report::Report report;
        PrepareList(report);
        report::ExportToPdf(report.Pages(), Folder().filePath(QStringLiteral("report.pdf")));
    });
}
BENCHMARK(BM_PrepareAndExport)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PdfFloor(benchmark::State &AState)
{
    Measure(AState, [] { DrawDirectly(Folder().filePath(QStringLiteral("floor.pdf"))); });
}
BENCHMARK(BM_PdfFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PdfExport(benchmark::State &AState)
{
    const report::PreparedPages pages = ListPages();
    Measure(AState, [&pages] { report::ExportToPdf(pages, Folder().filePath(QStringLiteral("export.pdf"))); });
}
BENCHMARK(BM_PdfExport)->UseManualTime()->Unit(benchmark::kMillisecond);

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
