#include "platform/report/ReportPrint.h"

#include "platform/report/PagePainter.h"
#include "platform/report/ReportError.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <vector>

namespace report {

namespace {

// The paper of a page (numbered from 1), which must have a usable size.
QPageLayout CheckedPageLayout(const PreparedPage &APage, int APageNo)
{
    const QPageLayout layout = PagePainter::PageLayout(APage);
    if (!layout.isValid())
        throw EReportError(QStringLiteral("Sestavu nelze vytisknout, strana %1 má neplatnou velikost papíru %2 × %3 mm")
                               .arg(APageNo)
                               .arg(APage.PaperSize.width())
                               .arg(APage.PaperSize.height()));
    return layout;
}

bool ExecPrintDialog(QPrinter &APrinter, int APageCount, QWidget *AParent)
{
    QPrintDialog dialog(&APrinter, AParent);
    dialog.setMinMax(1, APageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

// The pages of one print run in the order they go out (indexes from 0):
// the chosen range, its order, and the copies when the printer does not
// make them itself.
std::vector<int> PrintOrder(const QPrinter &APrinter, int APageCount)
{
    int first = 0;
    int last = APageCount - 1;
    if (APrinter.printRange() == QPrinter::PageRange && APrinter.fromPage() > 0) {
        first = std::clamp(APrinter.fromPage() - 1, 0, APageCount - 1);
        last = std::clamp(APrinter.toPage() > 0 ? APrinter.toPage() - 1 : last, first, APageCount - 1);
    }
    std::vector<int> pages;
    for (int i = first; i <= last; ++i)
        pages.push_back(i);
    if (APrinter.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    const int copies = APrinter.supportsMultipleCopies() ? 1 : std::max(APrinter.copyCount(), 1);
    std::vector<int> order;
    if (APrinter.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            order.insert(order.end(), pages.begin(), pages.end());
    } else {
        for (int page : pages)
            order.insert(order.end(), size_t(copies), page);
    }
    return order;
}

} // namespace

ReportPrinter::ReportPrinter() : OnPrintDialog(ExecPrintDialog)
{
}

bool ReportPrinter::Print(const PreparedPages &APages, const QString &ADocName, QWidget *AParent)
{
    if (APages.IsEmpty())
        throw EReportError(QStringLiteral("Sestava nemá žádnou stranu k tisku"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ADocName);
    printer.setFullPage(true);
    printer.setPageLayout(CheckedPageLayout(APages.Pages.front(), 1));
    if (!OnPrintDialog(printer, APages.Count(), AParent))
        return false;
    return PrintOn(printer, APages);
}

bool ReportPrinter::PrintOn(QPrinter &APrinter, const PreparedPages &APages)
{
    const std::vector<int> order = PrintOrder(APrinter, APages.Count());
    if (order.empty())
        return false;
    // Origin at the paper's corner, as the pages are laid out.
    APrinter.setFullPage(true);
    // Every paper is checked before anything goes to the printer. A paper
    // the printer does not know is left to its own choice.
    std::vector<QPageLayout> layouts;
    for (int index : order)
        layouts.push_back(CheckedPageLayout(APages.Pages[size_t(index)], index + 1));
    APrinter.setPageLayout(layouts.front());
    QPainter painter;
    if (!painter.begin(&APrinter))
        throw EReportError(QStringLiteral("Sestavu se nepodařilo vytisknout, tiskárna \"%1\" není dostupná")
                               .arg(APrinter.printerName()));
    for (size_t n = 0; n < order.size(); ++n) {
        const PreparedPage &page = APages.Pages[size_t(order[n])];
        if (n > 0) {
            APrinter.setPageLayout(layouts[n]);
            APrinter.newPage();
        }
        if (OnPrintProgress && !OnPrintProgress(int(n) + 1, int(order.size()))) {
            APrinter.abort();
            painter.end();
            return false;
        }
        PagePainter::PaintPage(painter, page);
    }
    painter.end();
    if (APrinter.printerState() == QPrinter::Error)
        throw EReportError(QStringLiteral("Sestavu se nepodařilo vytisknout na tiskárně \"%1\"").arg(APrinter.printerName()));
    return true;
}

} // namespace report
