#pragma once
// Toolbar actions bound to a grid. The program uses the export of a grid
// to Excel.

#include <QAction>
#include <QPointer>
#include <QTableView>

#include <functional>

class QWidget;

// An action that works on one grid. It is enabled exactly when it has a
// grid, and forgets the grid (becoming disabled) when the grid is
// destroyed. Triggering it runs Execute.
class TcxGridAction : public QAction
{
    Q_OBJECT
public:
    explicit TcxGridAction(QObject *AParent = nullptr);

    QTableView *Grid() const { return FGrid; }
    void SetGrid(QTableView *AGrid);

    // What the action does with its grid. Errors are raised to the caller
    // (from a trigger, to the program's error handling).
    virtual void Execute() = 0;

private:
    QPointer<QTableView> FGrid;
    QMetaObject::Connection FGridDestroyed;
};

// The export's progress: 0 to 100.
using TcxGridExportProgressEvent = std::function<void(QObject *ASender, int APercent)>;

// An action that exports its grid to a file and then opens the file.
class TcxGridExportAction : public TcxGridAction
{
    Q_OBJECT
public:
    explicit TcxGridExportAction(QObject *AParent = nullptr);

    bool OpenAfterExport() const { return FOpenAfterExport; }
    void SetOpenAfterExport(bool AValue) { FOpenAfterExport = AValue; }

    TcxGridExportProgressEvent OnExportProgress;
    // Opens an exported file in the program the desktop assigns to it;
    // answers whether it could. Tests replace it.
    std::function<bool(const QString &AFileName)> OpenFile;

protected:
    void DoExportProgress(int APercent);
    // With OpenAfterExport, opens the file; a file that cannot be opened is
    // reported as a warning (the export itself succeeded).
    void FileExported(const QString &AFileName);

private:
    bool FOpenAfterExport = true;
};

enum TcxGridExportType { getXLS, getXLSX };

// Exports the grid to an Excel workbook chosen in a save dialog. Only the
// .xlsx format is written; getXLS raises an error.
class TcxGridExportToExcelAction : public TcxGridExportAction
{
    Q_OBJECT
public:
    // Asks for the file to write: AFileName is the proposed name; answers
    // the chosen path, or an empty text when the user cancels.
    using TSaveDialog = std::function<QString(QWidget *AParent, const QString &ACaption, const QString &AFileName,
                                              const QString &AFilter, const QString &ADefaultSuffix)>;

    explicit TcxGridExportToExcelAction(QObject *AParent = nullptr);

    TcxGridExportType ExportType() const { return FExportType; }
    void SetExportType(TcxGridExportType AValue) { FExportType = AValue; }

    // The save dialog (by default a file dialog); tests replace it.
    TSaveDialog SaveDialog;

    void Execute() override;

private:
    TcxGridExportType FExportType = getXLSX;
};
