/*
 * Shows prepared pages in a scrolling canvas with a tool bar for paging, zoom, printing, export
 * and mail. ReportPreview owns the pages, and the canvas lays them out and paints them through a
 * reference, so each change of pages or zoom has to go through Relayout. The current page is set
 * from two sides: SetPageIndex scrolls to a page, and ScrolledTo derives the page from the scroll
 * position. UpdateControls then brings the buttons and boxes in line. The output commands go
 * through Run, which handles their errors, and the dialog wraps the preview in a modal window.
 */
#include "platform/report/ReportPreview.h"

#include "core/base/Exception.h"
#include "core/base/MEUtils.h"
#include "platform/report/PagePainter.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace report {

namespace {

// Space around and between the pages, in pixels.
constexpr int Gap = 12;
// Limits for fixed and fitting zooms alike.
constexpr double MinZoom = 0.1;
constexpr double MaxZoom = 8.0;
// Must stay in ascending order: ZoomIn and ZoomOut search it by bisection.
constexpr std::array ZoomSteps = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0};
// The zoom box's entries beyond the steps: the two fitting modes.
constexpr double PageWidthEntry = -1;
// Negative, so that neither mode can be mistaken for a real zoom factor.
constexpr double WholePageEntry = -2;

// The program's own Exception carries its text as a QString; other exceptions give bytes, read
// here as UTF-8.
QString ErrorText(const std::exception &AError)
{
    if (const auto *error = dynamic_cast<const Exception *>(&AError))
        return error->Message();
    return QString::fromUtf8(AError.what());
}

// The file name with the extension added when the user typed none.
QString WithExtension(const QString &AFileName, const QString &AExtension)
{
    return QFileInfo(AFileName).suffix().isEmpty() ? AFileName + QLatin1Char('.') + AExtension : AFileName;
}

} // namespace

// The pages one under the other, centred, at the preview's zoom.
class PreviewCanvas : public QWidget
{
public:
    // Holds a reference to the pages, not a copy: they must outlive the canvas, and Relayout must
    // follow any change to them.
    PreviewCanvas(const PreparedPages &APages, QWidget *AParent) : QWidget(AParent), FPages(APages) {}

    double Zoom() const { return FZoom; }

    void SetZoom(double AZoom)
    {
        FZoom = AZoom;
        Relayout();
    }

    // The pages' places after the pages or the zoom changed.
    void Relayout()
    {
        FPageRects.clear();
        const QSizeF largest = LargestPage(FZoom);
        int y = Gap;
        for (const PreparedPage &page : FPages.Pages) {
            const QSize size = PageSize(page, FZoom);
            // Centred against the widest page: with a largest width of 800, a page 600 wide starts
            // at 12 + (800 - 600) / 2 = 112.
            FPageRects.push_back(QRect(Gap + (qRound(largest.width()) - size.width()) / 2, y, size.width(), size.height()));
            y += size.height() + Gap;
        }
        // Without pages y is still one Gap, so the minimum of two gaps applies.
        resize(qRound(largest.width()) + 2 * Gap, std::max(y, 2 * Gap));
        update();
    }

    QRect PageRect(int AIndex) const { return FPageRects.at(size_t(AIndex)); }

    // The page shown at the height AY (the first whose bottom is below it).
    int PageAt(int AY) const
    {
        // The gap under a page counts as part of it. A page at 12 with height 100 has its bottom
        // at 111 and covers heights up to 123; the next one starts at 124.
        for (size_t i = 0; i < FPageRects.size(); ++i)
            if (FPageRects[i].bottom() + Gap >= AY)
                return int(i);
        // Below the last page the answer is the last page; without pages it is 0, which is then no
        // valid index for PageRect.
        return std::max(int(FPageRects.size()) - 1, 0);
    }

    // The largest page's width and height at AZoom, in pixels.
    QSizeF LargestPage(double AZoom) const
    {
        // Width and height are maximized separately, so they may come from two different pages,
        // say one portrait and one landscape.
        QSizeF largest;
        for (const PreparedPage &page : FPages.Pages)
            largest = largest.expandedTo(QSizeF(PageSize(page, AZoom)));
        return largest;
    }

protected:
    void paintEvent(QPaintEvent *AEvent) override
    {
        QPainter painter(this);
        painter.fillRect(AEvent->rect(), QColor(0x80, 0x80, 0x80));
        for (size_t i = 0; i < FPageRects.size(); ++i) {
            const QRect rect = FPageRects[i];
            // The 3 pixels take in the shadow, so a page is repainted even when only its shadow is
            // in the exposed area.
            if (!rect.adjusted(0, 0, 3, 3).intersects(AEvent->rect()))
                continue;
            painter.fillRect(rect.translated(3, 3), QColor(0x40, 0x40, 0x40));
            painter.fillRect(rect, Qt::white);
            // PaintPage draws from the page's own top left corner. Restoring removes the shift and
            // the clip; otherwise they would carry over to the next page.
            painter.save();
            painter.setClipRect(rect);
            painter.translate(rect.topLeft());
            PagePainter::PaintPage(painter, FPages.Pages[i], FZoom);
            painter.restore();
        }
    }

private:
    QSize PageSize(const PreparedPage &APage, double AZoom) const
    {
        // Layout and the fitting zooms both take their sizes from here, so they agree on the
        // rounding to whole pixels.
        return PagePainter::PageSizeInDots(APage, QPointF(logicalDpiX(), logicalDpiY()), AZoom).toSize();
    }

    const PreparedPages &FPages;
    double FZoom = 1.0;
    std::vector<QRect> FPageRects;
};

// The order matters: the tool bar needs the layout, and ApplyZoomMode and UpdateControls need the
// canvas, the scroll area and the tool bar's controls to exist.
ReportPreview::ReportPreview(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("ReportPreview"));
    // Both hooks get a default and can be replaced by the owner, for example to supply a file name
    // without a dialog.
    OnGetSaveFileName = [this](const QString &ACaption, const QString &AFilter, const QString &AFileName) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QFileDialog::getSaveFileName(this, ACaption, QDir(folder).filePath(AFileName), AFilter);
    };
    OnError = [](const std::exception &AError) { ShowError(ErrorText(AError)); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolBar();
    FScrollArea = new QScrollArea(this);
    FScrollArea->setObjectName(QStringLiteral("ScrollArea"));
    FScrollArea->setAlignment(Qt::AlignHCenter);
    FScrollArea->setBackgroundRole(QPalette::Dark);
    FCanvas = new PreviewCanvas(FPages, FScrollArea);
    FScrollArea->setWidget(FCanvas);
    // The fitting zooms follow the size of the visible area, which the
    // layout sets after this widget's own resize.
    FScrollArea->viewport()->installEventFilter(this);
    layout->addWidget(FScrollArea, 1);
    connect(FScrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::ScrolledTo);
    ApplyZoomMode();
    UpdateControls();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::CreateToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    layout()->addWidget(bar);

    // A button with an icon shows the icon alone, with its text as a hint.
    auto add = [this, bar](const QString &AText, const QString &AHint, auto ASlot,
                           QStyle::StandardPixmap AIcon = QStyle::SP_CustomBase) {
        QAction *action = bar->addAction(AText);
        action->setToolTip(AHint);
        if (AIcon != QStyle::SP_CustomBase)
            action->setIcon(style()->standardIcon(AIcon));
        connect(action, &QAction::triggered, this, ASlot);
        return action;
    };
    FActionPrint = add(QStringLiteral("Tisk"), QStringLiteral("Vytisknout sestavu"), &ReportPreview::Print);
    FActionPrint->setShortcut(QKeySequence::Print);
    FActionPdf = add(QStringLiteral("PDF"), QStringLiteral("Uložit sestavu do souboru PDF"), &ReportPreview::ExportPdf);
    FActionXlsx = add(QStringLiteral("Excel"), QStringLiteral("Uložit sestavu do sešitu Excelu"), &ReportPreview::ExportXlsx);
    FActionEMail = add(QStringLiteral("E-mail"), QStringLiteral("Poslat sestavu e-mailem jako PDF"), &ReportPreview::SendEMail);
    bar->addSeparator();
    FActionFirst = add(QStringLiteral("První strana"), QStringLiteral("První strana"), &ReportPreview::FirstPage,
                       QStyle::SP_MediaSkipBackward);
    FActionPrior = add(QStringLiteral("Předchozí strana"), QStringLiteral("Předchozí strana"), &ReportPreview::PriorPage,
                       QStyle::SP_MediaSeekBackward);
    FPageBox = new QSpinBox(bar);
    FPageBox->setObjectName(QStringLiteral("PageBox"));
    FPageBox->setToolTip(QStringLiteral("Strana"));
    bar->addWidget(FPageBox);
    FPageCountLabel = new QLabel(bar);
    bar->addWidget(FPageCountLabel);
    // The box counts pages from 1, the index from 0. UpdateControls blocks this signal while it
    // sets the box, so its own updates do not come back as page requests.
    connect(FPageBox, &QSpinBox::valueChanged, this, [this](int AValue) { SetPageIndex(AValue - 1); });
    FActionNext = add(QStringLiteral("Další strana"), QStringLiteral("Další strana"), &ReportPreview::NextPage,
                      QStyle::SP_MediaSeekForward);
    FActionLast = add(QStringLiteral("Poslední strana"), QStringLiteral("Poslední strana"), &ReportPreview::LastPage,
                      QStyle::SP_MediaSkipForward);
    bar->addSeparator();
    add(QStringLiteral("-"), QStringLiteral("Zmenšit"), &ReportPreview::ZoomOut);
    FZoomBox = new QComboBox(bar);
    FZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    FZoomBox->setToolTip(QStringLiteral("Lupa"));
    for (double step : ZoomSteps)
        FZoomBox->addItem(QStringLiteral("%1 %").arg(qRound(step * 100)), step);
    FZoomBox->addItem(QStringLiteral("Šířka stránky"), PageWidthEntry);
    FZoomBox->addItem(QStringLiteral("Celá stránka"), WholePageEntry);
    bar->addWidget(FZoomBox);
    // The activated signal comes only from the user's choice, so setCurrentIndex in UpdateControls
    // does not start another zoom change.
    connect(FZoomBox, &QComboBox::activated, this, &ReportPreview::ZoomChosen);
    add(QStringLiteral("+"), QStringLiteral("Zvětšit"), &ReportPreview::ZoomIn);
}

// Relayout is called directly because ApplyZoomMode returns at once in Fixed mode and would leave
// the old pages' places in use.
void ReportPreview::SetPages(PreparedPages APages)
{
    FPages = std::move(APages);
    FPageIndex = 0;
    FCanvas->Relayout();
    ApplyZoomMode();
    FScrollArea->verticalScrollBar()->setValue(0);
    UpdateControls();
}

void ReportPreview::SetPageIndex(int AValue)
{
    if (FPages.IsEmpty())
        return;
    // Out-of-range requests are clamped, so PriorPage and NextPage need no checks of their own.
    const int index = std::clamp(AValue, 0, FPages.Count() - 1);
    // Moving the scroll bar calls ScrolledTo at once, which may already set FPageIndex and emit
    // the signal. The comparison below comes after it, so the same change is not announced twice.
    FScrollArea->verticalScrollBar()->setValue(FCanvas->PageRect(index).top() - Gap);
    // The last pages may not reach the top of the view; they are still the
    // page asked for.
    const bool changed = index != FPageIndex;
    FPageIndex = index;
    UpdateControls();
    if (changed)
        emit PageIndexChanged(FPageIndex);
}

void ReportPreview::ScrolledTo(int AValue)
{
    if (FPages.IsEmpty())
        return;
    // SetPageIndex scrolls to a page's top less Gap; adding Gap back gives the page's own top, so
    // both directions agree on the page.
    const int index = FCanvas->PageAt(AValue + Gap);
    if (index == FPageIndex)
        return;
    FPageIndex = index;
    UpdateControls();
    emit PageIndexChanged(FPageIndex);
}

void ReportPreview::SetZoom(double AValue)
{
    FZoomMode = ZoomMode::Fixed;
    // Resizing the canvas can move the scroll bar, and ScrolledTo would then change FPageIndex;
    // the page is remembered to return to it.
    const int page = FPageIndex;
    FCanvas->SetZoom(std::clamp(AValue, MinZoom, MaxZoom));
    // Read back so that FZoom holds the clamped value: a request for 10 gives 8.
    FZoom = FCanvas->Zoom();
    SetPageIndex(page);
    // Needed although SetPageIndex updates the controls too: without pages that method returns
    // early and the zoom box would keep its old entry.
    UpdateControls();
}

// Switching to Fixed keeps the present zoom, as ApplyZoomMode does nothing in that mode.
void ReportPreview::SetZoomMode(ZoomMode AValue)
{
    FZoomMode = AValue;
    ApplyZoomMode();
    UpdateControls();
}

// Computes the fitting zoom from the largest page, so that one zoom suits all pages. It has to run
// again whenever the pages, the mode or the visible area change.
void ReportPreview::ApplyZoomMode()
{
    if (FZoomMode == ZoomMode::Fixed || FPages.IsEmpty())
        return;
    const QSizeF natural = FCanvas->LargestPage(1.0);
    // Leaves a Gap on each side. A viewport of 824 x 624 offers 800 x 600; for a largest page of
    // 800 x 1200 the page width gives 1.0, the whole page min(1.0, 0.5) = 0.5.
    const QSize view = FScrollArea->viewport()->size() - QSize(2 * Gap, 2 * Gap);
    double zoom = natural.width() > 0 ? view.width() / natural.width() : 1.0;
    if (FZoomMode == ZoomMode::WholePage && natural.height() > 0)
        zoom = std::min(zoom, view.height() / natural.height());
    const int page = FPageIndex;
    FCanvas->SetZoom(std::clamp(zoom, MinZoom, MaxZoom));
    FZoom = FCanvas->Zoom();
    SetPageIndex(page);
}

void ReportPreview::ZoomChosen(int AIndex)
{
    const double entry = FZoomBox->itemData(AIndex).toDouble();
    // Comparing doubles exactly is fine here: the item data holds the very constants that were
    // stored.
    if (entry == PageWidthEntry)
        SetZoomMode(ZoomMode::PageWidth);
    else if (entry == WholePageEntry)
        SetZoomMode(ZoomMode::WholePage);
    else
        SetZoom(entry);
}

void ReportPreview::ZoomIn()
{
    // The tolerance keeps a zoom that equals a step, up to rounding, from finding that step again.
    // From 1.0 the next is 1.5, from 0.6 it is 0.75, and at 4.0 it stays.
    const auto next = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), FZoom + 1e-6);
    SetZoom(next != ZoomSteps.end() ? *next : ZoomSteps.back());
}

void ReportPreview::ZoomOut()
{
    // The mirror of ZoomIn: lower_bound finds the current step or the one above, and the step
    // before it is taken. From 1.0 this gives 0.75, from 0.6 it gives 0.5, and at 0.25 it stays.
    const auto next = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), FZoom - 1e-6);
    SetZoom(next != ZoomSteps.begin() ? *(next - 1) : ZoomSteps.front());
}

void ReportPreview::FirstPage()
{
    SetPageIndex(0);
}

void ReportPreview::PriorPage()
{
    SetPageIndex(FPageIndex - 1);
}

void ReportPreview::NextPage()
{
    SetPageIndex(FPageIndex + 1);
}

void ReportPreview::LastPage()
{
    // Without pages this passes -1, but SetPageIndex returns before using it.
    SetPageIndex(FPages.Count() - 1);
}

void ReportPreview::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    ApplyZoomMode();
}

// The viewport also changes size when a scroll bar appears or goes, without a resize of this
// widget. The event is only observed and still reaches the viewport.
bool ReportPreview::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FScrollArea->viewport() && AEvent->type() == QEvent::Resize)
        ApplyZoomMode();
    return QWidget::eventFilter(AWatched, AEvent);
}

void ReportPreview::UpdateControls()
{
    const bool hasPages = !FPages.IsEmpty();
    for (QAction *action : {FActionPrint, FActionPdf, FActionXlsx, FActionEMail})
        action->setEnabled(hasPages);
    FActionFirst->setEnabled(hasPages && FPageIndex > 0);
    FActionPrior->setEnabled(hasPages && FPageIndex > 0);
    FActionNext->setEnabled(hasPages && FPageIndex < FPages.Count() - 1);
    FActionLast->setEnabled(hasPages && FPageIndex < FPages.Count() - 1);
    // Without the blocker, setting the box would call SetPageIndex, and a user scrolling through a
    // page would be thrown back to its top.
    const QSignalBlocker blockPage(FPageBox);
    // The range is set before the value, as the box would cut a value to the old range.
    FPageBox->setRange(hasPages ? 1 : 0, FPages.Count());
    FPageBox->setValue(hasPages ? FPageIndex + 1 : 0);
    FPageBox->setEnabled(hasPages);
    FPageCountLabel->setText(QStringLiteral(" z %1 ").arg(FPages.Count()));
    // Stays -1 when a fixed zoom equals none of the steps, such as 0.6; the box then shows no
    // entry.
    int entry = -1;
    if (FZoomMode == ZoomMode::PageWidth)
        entry = FZoomBox->findData(PageWidthEntry);
    else if (FZoomMode == ZoomMode::WholePage)
        entry = FZoomBox->findData(WholePageEntry);
    else
        for (int i = 0; i < FZoomBox->count(); ++i)
            if (std::fabs(FZoomBox->itemData(i).toDouble() - FZoom) < 1e-6)
                entry = i;
    FZoomBox->setCurrentIndex(entry);
}

// The common frame of the output commands: an exception derived from std::exception ends here and
// does not reach Qt's event loop.
void ReportPreview::Run(const std::function<void()> &AWork)
{
    try {
        // EAbort ends the work silently and is caught ahead of the general handler, so OnError
        // does not hear of it.
        AWork();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        if (OnError)
            OnError(e);
    }
}

void ReportPreview::Print()
{
    Run([this] {
        // Only a true result marks the report as printed, which Execute later returns to its
        // caller.
        if (FPrinter.Print(FPages, FReportName, this)) {
            FPrinted = true;
            emit ReportPrinted();
        }
    });
}

void ReportPreview::ExportPdf()
{
    Run([this] {
        const QString fileName = OnGetSaveFileName(QStringLiteral("Uložit do PDF"), QStringLiteral("Dokument PDF (*.pdf)"),
                                                   ReportFileName(FReportName, QStringLiteral("pdf")));
        // An empty name means the dialog was cancelled; nothing is written then.
        if (!fileName.isEmpty())
            ExportToPdf(FPages, WithExtension(fileName, QStringLiteral("pdf")), FReportName);
    });
}

void ReportPreview::ExportXlsx()
{
    Run([this] {
        const QString fileName = OnGetSaveFileName(QStringLiteral("Uložit do Excelu"),
                                                   QStringLiteral("Sešit Excelu (*.xlsx)"),
                                                   ReportFileName(FReportName, QStringLiteral("xlsx")));
        if (!fileName.isEmpty())
            ExportToXlsx(FPages, WithExtension(fileName, QStringLiteral("xlsx")));
    });
}

void ReportPreview::SendEMail()
{
    Run([this] { FMailer.Send(FPages, FReportName); });
}

// ---------------------------------------------------------------- dialog

ReportPreviewDialog::ReportPreviewDialog(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPreview = new ReportPreview(this);
    layout->addWidget(FPreview);
    // The size for when the user restores the window, since Execute shows it maximized.
    resize(900, 1000);
}

// Runs modally and answers whether the report was printed, not how the dialog was closed. The
// pages are taken over by the preview.
bool ReportPreviewDialog::Execute(PreparedPages APages, const QString &AReportName)
{
    setWindowTitle(AReportName.isEmpty() ? QStringLiteral("Náhled") : QStringLiteral("Náhled - %1").arg(AReportName));
    FPreview->SetReportName(AReportName);
    FPreview->SetPages(std::move(APages));
    showMaximized();
    exec();
    return FPreview->Printed();
}

} // namespace report
