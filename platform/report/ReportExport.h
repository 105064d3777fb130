#pragma once
// Prepared pages out of the program: as a PDF file, as a spreadsheet
// (.xlsx), and as a PDF attached to a new e-mail in the desktop's mail
// program.
//
// Files are written beside the target under a temporary name and put in
// its place only when complete, so a failure never leaves a half-written
// file nor spoils an existing one. Every failure raises EReportError
// naming the file.

#include "platform/report/PreparedPages.h"

#include <QStringList>

#include <functional>

namespace report {

// The pages as a PDF: each page on its own paper (A4, C5, C6, DL or a
// custom size, portrait or landscape); texts stay texts, so that they can
// be searched and copied. ATitle goes into the document's properties.
void ExportToPdf(const PreparedPages &APages, const QString &AFileName, const QString &ATitle = {});

// The texts of the pages as a spreadsheet: every text becomes a cell. The
// columns are the distinct left edges of the texts over all pages, so a
// column of a list stays one column on every page; the rows are the
// distinct top edges of each page, the pages one under the other. Edges
// closer than a millimetre count as one. A text that reads as a number in
// Czech notation ("1 234,50", "-7", "0,25") becomes a number shown with the
// same decimals and grouping; any other text stays text (also "007" or a
// number with more digits than a spreadsheet keeps).
void ExportToXlsx(const PreparedPages &APages, const QString &AFileName);

// A text of a cell as a number in Czech notation: answers whether it is
// one, and its value, decimals and whether the thousands are separated.
bool ReadCzechNumber(const QString &AText, double *AValue, int *ADecimals = nullptr, bool *AGrouped = nullptr);

// The file name (without folder) that an exported report gets by default:
// the report name with characters other than letters, digits, "-", "_"
// and "." replaced by "_", or "sestava" for no name, and the extension.
QString ReportFileName(const QString &AReportName, const QString &AExtension);

// Sends a report by e-mail: the pages are written as a PDF named after the
// report into a new folder under TempDir, and the desktop's mail program
// is started with it attached ("xdg-email --attach <file>", the arguments
// as a list, never through a shell). The file stays, as the mail program
// reads it after the call; TempDir should be a folder that the program
// empties itself.
class ReportMailer
{
public:
    // Starts the program with the arguments; false with the reason in
    // AError when it cannot be started. The default starts it detached.
    using TRunProgram = std::function<bool(const QString &AProgram, const QStringList &AArgs, QString *AError)>;

    ReportMailer();

    QString TempDir() const { return FTempDir; }
    void SetTempDir(const QString &AValue) { FTempDir = AValue; }

    // Replaces the starting of the mail program (tests).
    TRunProgram OnRunProgram;

    // Answers the attached file.
    QString Send(const PreparedPages &APages, const QString &AReportName);

private:
    QString FTempDir;
};

} // namespace report
