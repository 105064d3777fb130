#pragma once
// The preview of a prepared report: the pages one under the other, drawn by
// the page painter, with zoom, fit to width or whole page, page
// navigation, and buttons to print, save as PDF or spreadsheet, and send
// by e-mail. It tells its owner whether the report was printed from it.
//
// The file dialogs, the print dialog and the mail program can be replaced
// (tests); errors of the buttons go to OnError, by default a message box
// through the question interface.

#include "platform/report/PreparedPages.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrint.h"

#include <QDialog>
#include <QWidget>

#include <exception>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace report {

class PreviewCanvas;

class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    enum class ZoomMode { Fixed, PageWidth, WholePage };

    explicit ReportPreview(QWidget *AParent = nullptr);
    ~ReportPreview() override;

    const PreparedPages &Pages() const { return FPages; }
    void SetPages(PreparedPages APages);

    // The report's name: the title of the print job and exported files,
    // and the default name of the files.
    QString ReportName() const { return FReportName; }
    void SetReportName(const QString &AValue) { FReportName = AValue; }

    // The page at the top of the view (from 0).
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int AValue);

    double Zoom() const { return FZoom; }
    void SetZoom(double AValue);
    ZoomMode GetZoomMode() const { return FZoomMode; }
    void SetZoomMode(ZoomMode AValue);

    // Whether the report went to a printer from this preview.
    bool Printed() const { return FPrinted; }

    ReportPrinter &Printer() { return FPrinter; }
    ReportMailer &Mailer() { return FMailer; }

    // Asks for the name of a file to save (caption, filter, suggested
    // name); "" cancels. The default is the file dialog.
    std::function<QString(const QString &ACaption, const QString &AFilter, const QString &AFileName)> OnGetSaveFileName;
    // An error of a button's work.
    std::function<void(const std::exception &AError)> OnError;

    QAction *ActionPrint() const { return FActionPrint; }
    QAction *ActionExportPdf() const { return FActionPdf; }
    QAction *ActionExportXlsx() const { return FActionXlsx; }
    QAction *ActionEMail() const { return FActionEMail; }

signals:
    // The report was printed from the preview.
    void ReportPrinted();
    void PageIndexChanged(int APageIndex);

public slots:
    void Print();
    void ExportPdf();
    void ExportXlsx();
    void SendEMail();
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void ZoomIn();
    void ZoomOut();

protected:
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void CreateToolBar();
    void Run(const std::function<void()> &AWork);
    void ApplyZoomMode();
    void UpdateControls();
    void ScrolledTo(int AValue);
    void ZoomChosen(int AIndex);

    PreparedPages FPages;
    QString FReportName;
    int FPageIndex = 0;
    double FZoom = 1.0;
    ZoomMode FZoomMode = ZoomMode::PageWidth;
    bool FPrinted = false;
    ReportPrinter FPrinter;
    ReportMailer FMailer;
    QScrollArea *FScrollArea = nullptr;
    PreviewCanvas *FCanvas = nullptr;
    QAction *FActionPrint = nullptr;
    QAction *FActionPdf = nullptr;
    QAction *FActionXlsx = nullptr;
    QAction *FActionEMail = nullptr;
    QAction *FActionFirst = nullptr;
    QAction *FActionPrior = nullptr;
    QAction *FActionNext = nullptr;
    QAction *FActionLast = nullptr;
    QSpinBox *FPageBox = nullptr;
    QLabel *FPageCountLabel = nullptr;
    QComboBox *FZoomBox = nullptr;
};

// The preview in a window of its own, shown modally; its caption is
// "Náhled" and the report's name.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreviewDialog(QWidget *AParent = nullptr);

    ReportPreview *Preview() const { return FPreview; }

    // Shows APages until the window is closed; answers whether the report
    // was printed from it.
    bool Execute(PreparedPages APages, const QString &AReportName);

private:
    ReportPreview *FPreview = nullptr;
};

} // namespace report
