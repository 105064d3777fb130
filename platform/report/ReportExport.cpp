#include "platform/report/ReportExport.h"

#include "core/base/UMDetachedProcess.h"
#include "core/base/UMEQuestions.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace report {

namespace {

QString WriteErrorText(const QString &AFileName, const QString &AReason)
{
    return QStringLiteral("Soubor \"%1\" se nepodařilo zapsat: %2").arg(QDir::toNativeSeparators(AFileName), AReason);
}

void CheckHasPages(const PreparedPages &APages, const QString &AFileName)
{
    if (APages.IsEmpty())
        throw EReportError(WriteErrorText(AFileName, QStringLiteral("sestava nemá žádnou stranu")));
}

// The target opened under a temporary name beside it.
void OpenTarget(QSaveFile &AFile)
{
    if (!AFile.open(QIODevice::WriteOnly))
        throw EReportError(WriteErrorText(AFile.fileName(), AFile.errorString()));
}

// Puts the complete file in the target's place.
void CommitTarget(QSaveFile &AFile)
{
    if (!AFile.commit())
        throw EReportError(WriteErrorText(AFile.fileName(), AFile.errorString()));
}

void SetPageLayout(QPagedPaintDevice &ADevice, const PreparedPage &APage, int APageNo, const QString &AFileName)
{
    const QPageLayout layout = PagePainter::PageLayout(APage);
    if (!layout.isValid() || !ADevice.setPageLayout(layout))
        throw EReportError(WriteErrorText(
            AFileName, QStringLiteral("strana %1 má neplatnou velikost papíru %2 × %3 mm")
                           .arg(APageNo)
                           .arg(APage.PaperSize.width())
                           .arg(APage.PaperSize.height())));
}

// ---------------------------------------------------------------- spreadsheet

// Excel's limit of the text of one cell, in UTF-16 units.
constexpr qsizetype MaxCellText = 32767;
// Edges closer than this (mm) are one row or column.
constexpr double EdgeTolerance = 1.0;
// Digits that a spreadsheet number keeps exactly.
constexpr int MaxNumberDigits = 15;

// Distinct positions grouped: each group starts at its smallest position
// and takes every position less than EdgeTolerance beyond that start.
class EdgeGroups
{
public:
    explicit EdgeGroups(std::vector<double> AEdges)
    {
        std::sort(AEdges.begin(), AEdges.end());
        for (double edge : AEdges)
            if (FStarts.empty() || edge - FStarts.back() >= EdgeTolerance)
                FStarts.push_back(edge);
    }

    int Count() const { return int(FStarts.size()); }

    int IndexOf(double AEdge) const
    {
        return int(std::upper_bound(FStarts.begin(), FStarts.end(), AEdge) - FStarts.begin()) - 1;
    }

private:
    std::vector<double> FStarts;
};

struct SheetCell
{
    int Row = 0;
    int Column = 0;
    QString Text;
};

// The cells of all pages in reading order; texts that fall into one cell
// are joined line by line, so none is lost.
std::vector<SheetCell> LayOutCells(const PreparedPages &APages)
{
    std::vector<double> lefts;
    for (const PreparedPage &page : APages.Pages)
        for (const Primitive &item : page.Items)
            if (item.Kind == PrimitiveKind::Text)
                lefts.push_back(item.Rect.left());
    const EdgeGroups columns(std::move(lefts));

    std::map<std::pair<int, int>, QString> cells;
    int firstRow = 0;
    for (const PreparedPage &page : APages.Pages) {
        std::vector<const Primitive *> texts;
        for (const Primitive &item : page.Items)
            if (item.Kind == PrimitiveKind::Text)
                texts.push_back(&item);
        std::vector<double> tops;
        for (const Primitive *item : texts)
            tops.push_back(item->Rect.top());
        const EdgeGroups rows(std::move(tops));
        std::stable_sort(texts.begin(), texts.end(), [](const Primitive *a, const Primitive *b) {
            return a->Rect.top() != b->Rect.top() ? a->Rect.top() < b->Rect.top() : a->Rect.left() < b->Rect.left();
        });
        for (const Primitive *item : texts) {
            QString &cell = cells[{firstRow + rows.IndexOf(item->Rect.top()), columns.IndexOf(item->Rect.left())}];
            cell += cell.isEmpty() ? item->Text : QLatin1Char('\n') + item->Text;
        }
        firstRow += rows.Count();
    }
    std::vector<SheetCell> result;
    result.reserve(cells.size());
    for (const auto &[position, text] : cells)
        result.push_back({position.first, position.second, text});
    return result;
}

QString LibraryErrorText(lxw_error AError)
{
    return QString::fromUtf8(lxw_strerror(AError));
}

// A workbook with one sheet being written to a file of its own; closed
// (and so written out) by Close, or discarded with the object.
class Workbook
{
public:
    Workbook(const QString &AFileName, const QString &ATarget) : FTarget(ATarget)
    {
        FBook = workbook_new(QFile::encodeName(AFileName).constData());
        FSheet = FBook ? workbook_add_worksheet(FBook, "List1") : nullptr;
        if (!FSheet)
            Fail(LXW_ERROR_CREATING_XLSX_FILE);
    }

    ~Workbook()
    {
        if (FBook)
            workbook_close(FBook);
    }

    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    void WriteText(const SheetCell &ACell)
    {
        QString text = ACell.Text.left(MaxCellText);
        if (text.size() == MaxCellText && text.back().isHighSurrogate())
            text.chop(1);
        Check(worksheet_write_string(FSheet, lxw_row_t(ACell.Row), lxw_col_t(ACell.Column), text.toUtf8().constData(),
                                     nullptr));
    }

    void WriteNumber(const SheetCell &ACell, double AValue, int ADecimals, bool AGrouped)
    {
        Check(worksheet_write_number(FSheet, lxw_row_t(ACell.Row), lxw_col_t(ACell.Column), AValue,
                                     NumberFormat(ADecimals, AGrouped)));
    }

    void Close()
    {
        Check(workbook_close(std::exchange(FBook, nullptr)));
    }

private:
    // The display format that shows the number as the report did; one
    // format per kind, shared by the cells.
    lxw_format *NumberFormat(int ADecimals, bool AGrouped)
    {
        if (ADecimals == 0 && !AGrouped)
            return nullptr;
        const QString pattern = (AGrouped ? QStringLiteral("#,##0") : QStringLiteral("0"))
                                + (ADecimals > 0 ? QLatin1Char('.') + QString(ADecimals, QLatin1Char('0')) : QString());
        lxw_format *&format = FFormats[pattern];
        if (!format) {
            format = workbook_add_format(FBook);
            format_set_num_format(format, pattern.toLatin1().constData());
        }
        return format;
    }

    void Check(lxw_error AError) const
    {
        if (AError != LXW_NO_ERROR)
            Fail(AError);
    }

    [[noreturn]] void Fail(lxw_error AError) const
    {
        throw EReportError(WriteErrorText(FTarget, LibraryErrorText(AError)));
    }

    QString FTarget;
    lxw_workbook *FBook = nullptr;
    lxw_worksheet *FSheet = nullptr;
    QHash<QString, lxw_format *> FFormats;
};

QString SafeFileNamePart(const QString &AText)
{
    QString name = AText.trimmed();
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    // No hidden file and no way up out of the folder.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

} // namespace

// ---------------------------------------------------------------- PDF

void ExportToPdf(const PreparedPages &APages, const QString &AFileName, const QString &ATitle)
{
    CheckHasPages(APages, AFileName);
    QSaveFile file(AFileName);
    OpenTarget(file);
    {
        QPdfWriter writer(&file);
        writer.setTitle(ATitle);
        writer.setCreator(ProgramTitle());
        SetPageLayout(writer, APages.Pages.front(), 1, AFileName);
        QPainter painter;
        if (!painter.begin(&writer))
            throw EReportError(WriteErrorText(AFileName, QStringLiteral("PDF nelze vytvořit")));
        for (size_t i = 0; i < APages.Pages.size(); ++i) {
            if (i > 0) {
                SetPageLayout(writer, APages.Pages[i], int(i) + 1, AFileName);
                writer.newPage();
            }
            PagePainter::PaintPage(painter, APages.Pages[i]);
        }
        if (!painter.end())
            throw EReportError(WriteErrorText(AFileName, file.errorString()));
    }
    CommitTarget(file);
}

// ---------------------------------------------------------------- spreadsheet

bool ReadCzechNumber(const QString &AText, double *AValue, int *ADecimals, bool *AGrouped)
{
    // Sign, the whole part (plain, or in groups of three separated by a
    // space, a no-break space or a narrow no-break space), decimal comma.
    static const QRegularExpression number(QStringLiteral(
        "^\\s*(-?)(\\d{1,3}(?:[ \\x{00A0}\\x{202F}]\\d{3})+|\\d+)(?:,(\\d+))?\\s*$"));
    const QRegularExpressionMatch match = number.match(AText);
    if (!match.hasMatch())
        return false;
    const QString written = match.captured(2);
    QString whole = written;
    whole.remove(QRegularExpression(QStringLiteral("[ \\x{00A0}\\x{202F}]")));
    const bool grouped = whole.size() != written.size();
    const QString fraction = match.captured(3);
    // A leading zero marks a code ("007"), not an amount; more digits than
    // a spreadsheet keeps would change the number.
    if ((whole.size() > 1 && whole.front() == QLatin1Char('0')) || whole.size() + fraction.size() > MaxNumberDigits)
        return false;
    for (QChar c : whole + fraction)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false; // digits of other scripts stay text
    bool ok = false;
    const double value = (match.captured(1) + whole + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction))
                             .toDouble(&ok);
    if (!ok)
        return false;
    if (AValue)
        *AValue = value;
    if (ADecimals)
        *ADecimals = int(fraction.size());
    if (AGrouped)
        *AGrouped = grouped;
    return true;
}

void ExportToXlsx(const PreparedPages &APages, const QString &AFileName)
{
    CheckHasPages(APages, AFileName);
    const std::vector<SheetCell> cells = LayOutCells(APages);
    for (const SheetCell &cell : cells)
        if (cell.Row >= int(LXW_ROW_MAX) || cell.Column >= int(LXW_COL_MAX))
            throw EReportError(WriteErrorText(AFileName, QStringLiteral("sestava má více řádků nebo sloupců, než pojme list sešitu")));

    QSaveFile file(AFileName);
    OpenTarget(file);
    // The library writes to a file name of its own; the finished workbook
    // is then put in the target's place in one step.
    QTemporaryDir work;
    if (!work.isValid())
        throw EReportError(WriteErrorText(AFileName, work.errorString()));
    const QString workFile = work.filePath(QStringLiteral("sestava.xlsx"));
    {
        Workbook book(workFile, AFileName);
        for (const SheetCell &cell : cells) {
            double value = 0;
            int decimals = 0;
            bool grouped = false;
            if (ReadCzechNumber(cell.Text, &value, &decimals, &grouped))
                book.WriteNumber(cell, value, decimals, grouped);
            else
                book.WriteText(cell);
        }
        book.Close();
    }
    QFile written(workFile);
    if (!written.open(QIODevice::ReadOnly))
        throw EReportError(WriteErrorText(AFileName, written.errorString()));
    if (file.write(written.readAll()) != written.size())
        throw EReportError(WriteErrorText(AFileName, file.errorString()));
    CommitTarget(file);
}

QString ReportFileName(const QString &AReportName, const QString &AExtension)
{
    QString name = SafeFileNamePart(AReportName);
    if (name.isEmpty())
        name = QStringLiteral("sestava");
    return name + QLatin1Char('.') + AExtension;
}

// ---------------------------------------------------------------- e-mail

ReportMailer::ReportMailer()
    : OnRunProgram([](const QString &AProgram, const QStringList &AArgs, QString *AError) {
          const QString path = QStandardPaths::findExecutable(AProgram);
          if (path.isEmpty()) {
              *AError = QStringLiteral("program %1 nebyl nalezen").arg(AProgram);
              return false;
          }
          return StartDetachedProcess(path, AArgs, QDir::homePath(), AError);
      })
    , FTempDir(QDir::tempPath())
{
}

QString ReportMailer::Send(const PreparedPages &APages, const QString &AReportName)
{
    if (!QDir().mkpath(FTempDir))
        throw EReportError(WriteErrorText(FTempDir, QStringLiteral("složku nelze vytvořit")));
    // A folder of its own for each mail, so the attachment keeps the
    // report's name and no two mails share a file.
    QTemporaryDir folder(QDir(FTempDir).filePath(QStringLiteral("email-XXXXXX")));
    if (!folder.isValid())
        throw EReportError(WriteErrorText(FTempDir, folder.errorString()));
    const QString fileName = folder.filePath(ReportFileName(AReportName, QStringLiteral("pdf")));
    ExportToPdf(APages, fileName, AReportName);
    QString error;
    if (!OnRunProgram(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), fileName}, &error))
        throw EReportError(QStringLiteral("Poštovní program se nepodařilo spustit: %1").arg(error));
    folder.setAutoRemove(false);
    return fileName;
}

} // namespace report
