#pragma once
// Prints prepared pages: the print dialog chooses the printer, the pages
// and the copies; each page goes out on its own paper and orientation.

#include "platform/report/PreparedPages.h"

#include <functional>

class QPrinter;
class QWidget;

namespace report {

class ReportPrinter
{
public:
    // Lets the user set up APrinter for a report of APageCount pages;
    // answers whether to print. The default shows the print dialog.
    using TPrintDialog = std::function<bool(QPrinter &APrinter, int APageCount, QWidget *AParent)>;
    // Before each page goes out: the number of the page in this print run
    // (from 1) and how many there are; false stops printing.
    using TPrintProgress = std::function<bool(int APage, int ACount)>;

    ReportPrinter();

    TPrintDialog OnPrintDialog;
    TPrintProgress OnPrintProgress;

    // Asks for the printer and prints. Answers whether the report was
    // printed: false when the dialog was cancelled or printing stopped on
    // the progress's answer; neither is an error. A printer that cannot
    // print raises EReportError.
    bool Print(const PreparedPages &APages, const QString &ADocName, QWidget *AParent = nullptr);

    // Prints on a printer already set up (its page range, copies and page
    // order are kept), without asking.
    bool PrintOn(QPrinter &APrinter, const PreparedPages &APages);
};

} // namespace report
