/*
 * Binds toolbar actions to a grid and runs the export to Excel. SetGrid enables the action, a
 * trigger calls Execute, and the Excel action then asks for a file name, writes the workbook
 * through ExportGridToXlsx and hands the finished file to FileExported. The dialog and the opening
 * of the file are replaceable functions that the constructors fill with the desktop versions.
 */
#include "core/McxGridActions.h"

#include "core/McxGridExport.h"
#include "core/base/MEUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QTableView>
#include <QUrl>

namespace {

QString FileDialogSaveFileName(QWidget *AParent, const QString &ACaption, const QString &AFileName, const QString &AFilter,
                               const QString &ADefaultSuffix)
{
    QFileDialog dialog(AParent, ACaption, QString(), AFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the user types a name without an extension: "list" becomes "list.xlsx".
    dialog.setDefaultSuffix(ADefaultSuffix);
    dialog.selectFile(AFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool DesktopOpenFile(const QString &AFileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName));
}

} // namespace

// ------------------------------------------------------------ grid action

TcxGridAction::TcxGridAction(QObject *AParent) : QAction(AParent)
{
    setEnabled(false);
    // Checked again here because other code can enable the action while it has no grid.
    connect(this, &QAction::triggered, this, [this] {
        if (FGrid)
            Execute();
    });
}

void TcxGridAction::SetGrid(QTableView *AGrid)
{
    if (FGrid == AGrid)
        return;
    // Without this, the destruction of the previous grid would clear and disable the action while
    // it serves the new one.
    disconnect(FGridDestroyed);
    FGrid = AGrid;
    // The QPointer would become null by itself; the connection is needed to disable the action as
    // well.
    if (AGrid)
        FGridDestroyed = connect(AGrid, &QObject::destroyed, this, [this] {
            FGrid = nullptr;
            setEnabled(false);
        });
    setEnabled(AGrid != nullptr);
}

// ----------------------------------------------------------- export action

TcxGridExportAction::TcxGridExportAction(QObject *AParent) : TcxGridAction(AParent), OpenFile(DesktopOpenFile)
{
}

void TcxGridExportAction::DoExportProgress(int APercent)
{
    if (OnExportProgress)
        OnExportProgress(this, APercent);
}

void TcxGridExportAction::FileExported(const QString &AFileName)
{
    if (!FOpenAfterExport || !OpenFile)
        return;
    if (!OpenFile(AFileName))
        ShowWarningFmt(QStringLiteral("Soubor \"%1\" se nepodařilo otevřít."), QDir::toNativeSeparators(AFileName));
}

// ------------------------------------------------------------ Excel export

TcxGridExportToExcelAction::TcxGridExportToExcelAction(QObject *AParent)
    : TcxGridExportAction(AParent), SaveDialog(FileDialogSaveFileName)
{
}

void TcxGridExportToExcelAction::Execute()
{
    // Held weakly because the dialog runs its own event loop, in which the grid can be destroyed.
    QPointer<QTableView> grid = Grid();
    if (!grid)
        return;
    // The old binary format is not written: a file of that name holding
    // anything else would not open.
    if (FExportType == getXLS)
        throw EcxGridExportError(QStringLiteral("Formát .xls není podporován, použijte .xlsx"));
    const QString extension = QStringLiteral(".xlsx");
    // A grid named "Orders" proposes "Orders.xlsx". The suffix is passed without its dot, as
    // QFileDialog expects it.
    const QString fileName =
        SaveDialog(grid->window(), QStringLiteral("Export do excelu"), grid->objectName() + extension,
                   QStringLiteral("Soubory MS Excel (*%1)").arg(extension), extension.mid(1));
    // The window may have been closed while the dialog was open.
    if (fileName.isEmpty() || !grid)
        return;
    // A failed export throws out of Execute, so FileExported is reached only with a complete file.
    ExportGridToXlsx(*grid, fileName, [this](int APercent) { DoExportProgress(APercent); });
    FileExported(fileName);
}
