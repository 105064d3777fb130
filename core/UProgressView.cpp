/*
 * Shows the progress of a job in a dialog with a status line, a bar, a log and an error tab made
 * of coloured line views. Reports enter through DoShowProgress, which catches exceptions and
 * leaves the work to ReportProgress; that method switches on the kind of report and passes some on
 * to the main form. Two flags steer the window: FAborted records that the user asked to stop,
 * FDone that the job has ended. Until FDone is set the button triggers the abort action and reject
 * does nothing; JobDone then turns the same button into the closing one.
 */
#include "core/UProgressView.h"

#include "core/UMProgressWindowUtils.h"
#include "core/UMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

// ---------------------------------------------------------- TMColorLineView

TMColorLineView::TMColorLineView(QWidget *AParent) : QPlainTextEdit(AParent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(8 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
}

void TMColorLineView::AddLines(const QString &AText, int AColor)
{
    if (AText.isEmpty())
        return;
    // The pair \r\n stands first so that it counts as one break. "a\r\nb\n" splits into "a", "b"
    // and an empty rest, which is dropped, leaving two lines; a lone "\n" leaves one empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = AText.split(lineBreak);
    if (lines.last().isEmpty()) // the text's closing line break
        lines.removeLast();

    QTextCharFormat format;
    if (AColor != ColorNormal)
        format.setForeground(ColorFromColorRef(AColor));
    const QString blanks(8, QLatin1Char(' '));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (QString line : lines) {
        line.replace(QChar(8), blanks);
        // An empty document already has one block, which takes the first line; a new block is
        // inserted only from the second line on. The colour is kept as the block's user state,
        // where LineColor finds it.
        if (FLineCount > 0)
            cursor.insertBlock(QTextBlockFormat(), format);
        cursor.block().setUserState(AColor);
        cursor.insertText(line, format);
        ++FLineCount;
    }
    cursor.endEditBlock();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

int TMColorLineView::LineColor(int ALine) const
{
    const QTextBlock block = document()->findBlockByNumber(ALine);
    // The line count is tested as well because an empty document still has a valid block, whose
    // state was never set to a colour.
    return block.isValid() && ALine < FLineCount ? block.userState() : ColorNormal;
}

// Red sits in the lowest byte, the reverse of QRgb: 0xFF8000 gives red 0, green 128 and blue 255.
QColor TMColorLineView::ColorFromColorRef(int AColor)
{
    return QColor(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF);
}

// -------------------------------------------------------- TFormProgressView

TFormProgressView::TFormProgressView(QWidget *AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    lblProgress = new QLabel(this);
    lblProgress->setTextFormat(Qt::PlainText);
    // Long lines of the job do not widen the window.
    lblProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    PageControl = new QTabWidget(this);
    SynEditLog = new TMColorLineView(PageControl);
    SynEditErrors = new TMColorLineView(PageControl);
    PageControl->addTab(SynEditLog, QStringLiteral("&Log"));
    PageControl->addTab(SynEditErrors, QStringLiteral("&Chyby"));
    PageControl->setTabVisible(1, false);
    PageControl->setMinimumSize(520, 260);

    cxPBProgress = new QProgressBar(this);
    cxPBProgress->setRange(0, 100);
    TMProgressWindowUtils::SetLedStyle(*cxPBProgress, QColor(Qt::cyan), QColor(0, 0, 128));
    cxPBProgress->hide();

    cxcbxPowerOff = new QCheckBox(QStringLiteral("Po skončení akce počítač"), this);
    cxcbPowerOff = new QComboBox(this);
    cxcbPowerOff->addItem(QStringLiteral("přepnout do úsporného režimu"), int(roSuspend));
    cxcbPowerOff->addItem(QStringLiteral("přepnout do režimu spánku"), int(roHibernate));
    cxcbPowerOff->setCurrentIndex(0);
    cxcbPowerOff->setEnabled(false);
    connect(cxcbxPowerOff, &QCheckBox::toggled, cxcbPowerOff, &QWidget::setEnabled);

    ActionAbort = new QAction(QStringLiteral("Storno"), this);
    ActionAbort->setEnabled(FCanAbort);
    // Aborting only sets a flag here; the window stays open until the job has reported its end.
    connect(ActionAbort, &QAction::triggered, this, [this] { FAborted = true; });
    btnClose = new QPushButton(ActionAbort->text(), this);
    btnClose->setEnabled(ActionAbort->isEnabled());
    // The button follows the action while the job runs. Once FDone is set the link is ignored, so
    // a late change of the action cannot disable the closing button.
    connect(ActionAbort, &QAction::changed, this, [this] {
        if (!FDone)
            btnClose->setEnabled(ActionAbort->isEnabled());
    });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (FDone)
            done(QDialog::Accepted);
        else
            ActionAbort->trigger();
    });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cxcbxPowerOff);
    bottom->addWidget(cxcbPowerOff);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblProgress);
    layout->addWidget(PageControl, 1);
    layout->addWidget(cxPBProgress);
    layout->addLayout(bottom);
}

// Escape ends up here too, so it cannot close the window while the job is running.
void TFormProgressView::reject()
{
    if (FDone)
        QDialog::reject();
}

void TFormProgressView::DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    // A failing report is shown, and the job goes on.
    try {
        TMProgressWindowUtils::ShowInFront(*this);
        ReportProgress(AKind, AData, AMsg);
    } catch (const std::exception &e) {
        HandleError(e);
    }
}

void TFormProgressView::ReportProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    TMainForm *main = MainForm();
    switch (AKind) {
    case pkMsg:
        AddLogLines(AMsg, TMColorLineView::ColorNormal);
        break;
    case pkProgress:
        if (cxPBProgress)
            TMProgressWindowUtils::SetBarPosition(*cxPBProgress, AData.toInt());
        // A line of the job's log indented by a tab is shown without it.
        lblProgress->setText(AMsg.startsWith(QLatin1Char('\t')) ? AMsg.mid(1).trimmed() : AMsg);
        if (main)
            main->ShowProgress(AKind, AData, AMsg);
        break;
    case pkShowProgressBar:
        if (cxPBProgress)
            cxPBProgress->setVisible(AData.toBool());
        if (main)
            main->ShowProgress(AKind, AData, AMsg);
        break;
    case pkError:
        AddErrorLines(AMsg, TMColorLineView::ColorRed);
        break;
    case pkDone:
        // The main form's status text is cleared before JobDone, which may throw from the power
        // action.
        if (main)
            main->SetSBText(QString());
        JobDone(AMsg);
        break;
    case pkSetCanAbort:
        SetCanAbort(AData.toBool());
        break;
    case pkMsgProgress: // split by the sink base
    case pkGetCanAbort: // answered by the sink base
    case pkPrepareDestSQL:
        break;
    }
}

void TFormProgressView::AddLogLines(const QString &AText, int AColor)
{
    SynEditLog->AddLines(AText, AColor);
}

void TFormProgressView::AddErrorLines(const QString &AText, int AColor)
{
    SynEditErrors->AddLines(AText, AColor);
    // The error tab is hidden until the first error. A hidden tab keeps its index, so indexOf
    // finds it, and showing it again on later errors changes nothing.
    PageControl->setTabVisible(PageControl->indexOf(SynEditErrors), true);
}

void TFormProgressView::SetCanAbort(bool AValue)
{
    FCanAbort = AValue;
    ActionAbort->setEnabled(FCanAbort);
    // Lets the button repaint and waiting clicks be handled before the caller goes on. Slots, the
    // abort included, can therefore run inside this call.
    QCoreApplication::processEvents();
}

void TFormProgressView::JobDone(const QString &AMsg)
{
    lblProgress->clear();
    // The pointer turns null when the bar is deleted, which is what the tests in ReportProgress
    // rely on if a progress report still arrives after the end.
    delete cxPBProgress.data();
    // Set before the button is enabled and renamed, so that a click can only mean closing from
    // then on. The power action comes last: if it throws, the window is already in its finished
    // state and can be closed.
    FDone = true;
    btnClose->setEnabled(true);
    btnClose->setText(QStringLiteral("&Zavřít"));
    AddLogLines(AMsg, TMColorLineView::ColorNormal);
    if (cxcbxPowerOff->isChecked())
        DoPowerAction();
}

void TFormProgressView::DoPowerAction()
{
    // An aborted job does not power down the computer, even with the box ticked.
    if (!cxcbxPowerOff->isChecked() || FAborted)
        return;
    // The combo box items carry the operation as their data, so their order and wording can change
    // without touching this line.
    FMWinReboot1.SetOperation(TRebootOperation(cxcbPowerOff->currentData().toInt()));
    if (!FMWinReboot1.Execute())
        throw EMWinRebootError(QStringLiteral("Akci napájení nelze provést: %1").arg(FMWinReboot1.LastError()));
}

void TFormProgressView::HandleError(const std::exception &AError)
{
    HandleApplicationException(AError);
}
