/*
 * Writes the visible part of a grid to an .xlsx workbook with libxlsxwriter. ExportGridToXlsx
 * collects the visible columns and rows, writes the header and then the cells row by row, and
 * finally commits. TXlsxFile owns the workbook and its temporary file, so an exception at any step
 * leaves an existing target as it was. Library error codes go through TXlsxFile::Check, which
 * turns them into EcxGridExportError.
 */
#include "core/McxGridExport.h"

#include "core/UMcxGridClassHelpers.h"
#include "core/base/MEUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableView>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Excel's limits: text of one cell (characters), rows of a sheet.
constexpr int MaxCellText = 32767;
// Counts all rows of the sheet, the header row included.
constexpr int MaxRows = LXW_ROW_MAX;

QString WriteErrorText(const QString &AFileName, const QString &AReason)
{
    return MEFormat(QStringLiteral("Soubor \"%1\" se nepodařilo zapsat: %2"), QDir::toNativeSeparators(AFileName), AReason);
}

QString LibraryErrorText(lxw_error AError)
{
    if (AError == LXW_ERROR_CREATING_XLSX_FILE)
        return QStringLiteral("soubor nelze vytvořit (neexistující složka nebo chybějící oprávnění)");
    return QString::fromUtf8(lxw_strerror(AError));
}

// A workbook being written to a temporary file beside the target. Unless
// Commit succeeds, the temporary file is removed.
class TXlsxFile
{
public:
    // The temporary file shares the target's folder so that the final rename stays within one file
    // system. For "list.xlsx" and the random number 0xbeef it is ".list.xlsx.0000beef.tmp". The
    // constructor does not throw; CheckOpen has to be called before the sheet is used.
    explicit TXlsxFile(const QString &AFileName) : FFileName(AFileName)
    {
        const QFileInfo target(AFileName);
        FTempName = target.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                              .arg(target.fileName())
                                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const QByteArray path = QFile::encodeName(FTempName);
        // Rows are written in order and each is given to the file at once,
        // so that a long list does not have to fit in memory.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        FWorkbook = workbook_new_opt(path.constData(), &options);
        FSheet = FWorkbook ? workbook_add_worksheet(FWorkbook, nullptr) : nullptr;
    }

    ~TXlsxFile()
    {
        // Closing frees the workbook but also writes the file, so the removal has to follow it.
        // After a successful Commit the workbook is null and the temporary name is gone, and both
        // steps do nothing.
        if (FWorkbook)
            workbook_close(FWorkbook);
        QFile::remove(FTempName);
    }

    // A copy would close the same workbook a second time.
    TXlsxFile(const TXlsxFile &) = delete;
    TXlsxFile &operator=(const TXlsxFile &) = delete;

    // Raises when the workbook could not be started.
    void CheckOpen() const
    {
        // The sheet is null both when the workbook could not be made and when only the sheet
        // failed, so one test covers the two.
        if (!FSheet)
            Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    lxw_workbook *Workbook() const { return FWorkbook; }
    lxw_worksheet *Sheet() const { return FSheet; }

    void Check(lxw_error AError) const
    {
        if (AError != LXW_NO_ERROR)
            throw EcxGridExportError(WriteErrorText(FFileName, LibraryErrorText(AError)));
    }

    // Finishes the workbook and puts it in the target's place.
    void Commit()
    {
        // The library creates the file only on closing, so a missing folder or permission shows up
        // here. The field is cleared before Check can throw, because workbook_close frees the
        // workbook even when it fails and the destructor must not close it again.
        const lxw_error error = workbook_close(std::exchange(FWorkbook, nullptr));
        Check(error);
        // Unlike QFile::rename, this replaces an existing target, and in one step, so no
        // half-written file appears under the target's name.
        if (std::rename(QFile::encodeName(FTempName).constData(), QFile::encodeName(FFileName).constData()) != 0)
            throw EcxGridExportError(WriteErrorText(FFileName, QString::fromLocal8Bit(std::strerror(errno))));
    }

private:
    QString FFileName;
    QString FTempName;
    lxw_workbook *FWorkbook = nullptr;
    lxw_worksheet *FSheet = nullptr;
};

// The formats belong to the workbook and are freed when it is closed, so they must not be used
// after Commit.
struct TCellFormats
{
    lxw_format *Header = nullptr;
    lxw_format *Date = nullptr;
    lxw_format *DateTime = nullptr;
    lxw_format *Time = nullptr;
};

TCellFormats AddFormats(lxw_workbook *AWorkbook)
{
    TCellFormats formats;
    formats.Header = workbook_add_format(AWorkbook);
    format_set_bold(formats.Header);
    formats.Date = workbook_add_format(AWorkbook);
    format_set_num_format(formats.Date, "dd.mm.yyyy");
    formats.DateTime = workbook_add_format(AWorkbook);
    format_set_num_format(formats.DateTime, "dd.mm.yyyy hh:mm:ss");
    formats.Time = workbook_add_format(AWorkbook);
    format_set_num_format(formats.Time, "hh:mm:ss");
    return formats;
}

lxw_error WriteText(lxw_worksheet *ASheet, lxw_row_t ARow, lxw_col_t ACol, QString AText, lxw_format *AFormat = nullptr)
{
    // Empty text leaves the cell blank instead of storing an empty string.
    if (AText.isEmpty())
        return LXW_NO_ERROR;
    if (AText.size() > MaxCellText) {
        AText.truncate(MaxCellText);
        // The length counts UTF-16 units, so the cut can split a character made of two. If its
        // first half is unit 32767, that half is dropped as well and 32766 units remain.
        if (AText.back().isHighSurrogate())
            AText.chop(1);
    }
    return worksheet_write_string(ASheet, ARow, ACol, AText.toUtf8().constData(), AFormat);
}

lxw_datetime ExcelDateTime(const QDate &ADate, const QTime &ATime)
{
    lxw_datetime value{};
    value.year = ADate.year();
    value.month = ADate.month();
    value.day = ADate.day();
    value.hour = ATime.hour();
    value.min = ATime.minute();
    // Milliseconds become a fraction of the second: 12 s and 250 ms give 12.25.
    value.sec = ATime.second() + ATime.msec() / 1000.0;
    return value;
}

// Excel counts dates from 1900 on.
bool ExcelHasDate(const QDate &ADate)
{
    return ADate.isValid() && ADate.year() >= 1900 && ADate.year() <= 9999;
}

// One cell: AValue is the stored value, AShown the text the grid shows
// (dates before 1900 and values without a cell type of their own are
// written as that text).
lxw_error WriteCell(lxw_worksheet *ASheet, lxw_row_t ARow, lxw_col_t ACol, const QVariant &AValue, const QVariant &AShown,
                    const TCellFormats &AFormats)
{
    // A null value leaves the cell blank without a look at AShown.
    if (AValue.isNull())
        return LXW_NO_ERROR;
    // The type of the stored value picks the kind of cell. A case that returns has settled the
    // cell; one that breaks falls through to the shown text after the switch.
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return worksheet_write_boolean(ASheet, ARow, ACol, AValue.toBool() ? 1 : 0, nullptr);
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = AValue.toDouble();
        // A sheet has no cell for an infinite or undefined number.
        return std::isfinite(number) ? worksheet_write_number(ASheet, ARow, ACol, number, nullptr) : LXW_NO_ERROR;
    }
    case QMetaType::QDate: {
        const QDate date = AValue.toDate();
        if (!ExcelHasDate(date))
            break;
        lxw_datetime value = ExcelDateTime(date, QTime(0, 0));
        return worksheet_write_datetime(ASheet, ARow, ACol, &value, AFormats.Date);
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = AValue.toDateTime();
        if (!ExcelHasDate(dateTime.date()))
            break;
        lxw_datetime value = ExcelDateTime(dateTime.date(), dateTime.time());
        return worksheet_write_datetime(ASheet, ARow, ACol, &value, AFormats.DateTime);
    }
    case QMetaType::QTime: {
        const QTime time = AValue.toTime();
        if (!time.isValid())
            break;
        // Excel keeps a time as a fraction of a day: 18:00 is 64800000 / 86400000 = 0.75.
        return worksheet_write_number(ASheet, ARow, ACol, time.msecsSinceStartOfDay() / 86400000.0, AFormats.Time);
    }
    case QMetaType::QByteArray:
        // Binary data (pictures, documents) has no form in a cell.
        return LXW_NO_ERROR;
    default:
        break;
    }
    return WriteText(ASheet, ARow, ACol, AShown.toString());
}

} // namespace

// Runs in the caller's thread and calls AProgress between rows. Rows and columns are gathered
// before anything is written, so the model must not change during the export, AProgress included.
void ExportGridToXlsx(const QTableView &AGrid, const QString &AFileName, const std::function<void(int APercent)> &AProgress)
{
    const QAbstractItemModel *model = AGrid.model();
    const QList<int> columns = TMcxGridTableViewHelper::VisibleColumns(AGrid);
    QList<int> rows;
    for (int row = 0; model && row < model->rowCount(); ++row)
        if (!AGrid.isRowHidden(row))
            rows << row;
    // The header takes one row, so with a limit of 1048576 a grid of 1048575 rows still fits and
    // one more raises the error. The test comes before TXlsxFile, so no file is started for a list
    // that is too long.
    if (rows.size() + 1 > MaxRows)
        throw EcxGridExportError(MEFormat(QStringLiteral("Soubor \"%1\" nelze vytvořit: tabulka má %2 řádků, list aplikace "
                                                         "Excel jich pojme nejvýše %3."),
                                          QDir::toNativeSeparators(AFileName), rows.size(), MaxRows - 1));

    TXlsxFile file(AFileName);
    file.CheckOpen();
    lxw_worksheet *sheet = file.Sheet();
    const TCellFormats formats = AddFormats(file.Workbook());

    const QHeaderView *header = AGrid.horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        // Sheet columns are numbered without gaps: visible grid columns 0, 2 and 5 become 0, 1 and
        // 2. The header and the model are still asked by the grid's own number.
        const auto col = static_cast<lxw_col_t>(i);
        file.Check(worksheet_set_column_pixels(sheet, col, col, static_cast<uint32_t>(header->sectionSize(columns[i])), nullptr));
        file.Check(WriteText(sheet, 0, col, model->headerData(columns[i], Qt::Horizontal, Qt::DisplayRole).toString(),
                             formats.Header));
    }

    // No real percentage equals -1, so the first report always gets through.
    int reported = -1;
    const auto report = [&](int ADone) {
        // A grid without rows reports 100 at once. With three rows the calls are 0, 33, 66 and
        // 100; with 1000 rows the callback runs at every tenth row, because an unchanged
        // percentage is not repeated.
        const int percent = rows.isEmpty() ? 100 : static_cast<int>(qint64(ADone) * 100 / rows.size());
        if (AProgress && percent != reported)
            AProgress(percent);
        reported = percent;
    };
    report(0);
    for (int i = 0; i < rows.size(); ++i) {
        // Row 0 holds the header. The rows must be written in rising order, since in constant
        // memory mode a finished row cannot be reached again.
        const auto row = static_cast<lxw_row_t>(i + 1);
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model->index(rows[i], columns[c]);
            // The stored value gives the cell its type; text is written as
            // the grid shows it (a code shown by its name).
            QVariant value = index.data(Qt::EditRole);
            const QVariant shown = index.data(Qt::DisplayRole);
            // A stored text "CZ" shown as "Czechia" is written as "Czechia", while a stored number
            // stays a number whatever the grid shows. A cell with no stored value also takes the
            // shown one.
            if (!value.isValid() || value.typeId() == QMetaType::QString)
                value = shown;
            file.Check(WriteCell(sheet, row, static_cast<lxw_col_t>(c), value, shown, formats));
        }
        report(i + 1);
    }
    // The target is replaced only here; leaving earlier by an exception just removes the temporary
    // file. Progress has already reached 100 by now, so that figure does not yet mean the file is
    // in place.
    file.Commit();
}
