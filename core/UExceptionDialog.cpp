/*
 * Decides how an exception reaches the user and shows the full error window for those that deserve
 * a report. ExceptionHandler() is the entry: it drops silent aborts, sends cancels and errors
 * raised during an open dialog to a simple box, and leaves the rest to ShowException(). The report
 * is built in two stages: Prepare() fills in the message and header, and CompleteReport() adds the
 * slower parts once the window is visible. The exception is held by pointer between the two, so it
 * must stay alive until then. Copying and mailing both use the text the window displays.
 */
#include "core/UExceptionDialog.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UExceptionReport.h"
#include "core/UMErrorDisplay.h"
#include "core/UMErrorReportMail.h"
#include "core/UPicture.h"
#include "core/UMain.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Set while a dialog is shown (the GUI thread only).
bool DialogShowing = false;

// A local static is created on first use, so the address can be set or read at any point of the
// program's start. The reference serves both the getter and the setter.
QString &SupportAddressValue()
{
    static QString address;
    return address;
}

const QString DetailsCaption = QStringLiteral("&Detaily");

// The report's CR LF as the memos show it.
QString ForDisplay(const QString &AText)
{
    // ReportAsText() passes the text through NormalizeLineBreaks() before it leaves the window.
    QString text = AText;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A long operation stopped by the user: told as it is, not reported.
bool IsUserCancel(const std::exception &E)
{
    // A cancel is recognised by its exact message. If the wording changes where it is raised, it
    // must change here too, or a cancel opens the full error window.
    const auto *own = dynamic_cast<const Exception *>(&E);
    return own && own->Message() == QStringLiteral("Stornováno uživatelem");
}

} // namespace

TExceptionDialog::TExceptionDialog(QWidget *AParent)
    : QDialog(AParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FMail(std::make_unique<TMErrorReportMail>())
{
    setObjectName(QStringLiteral("ExceptionDialog"));
    setWindowTitle(QStringLiteral("%1 - application error").arg(ProgramTitle()));
    setMinimumWidth(200);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    TextLabel = new QPlainTextEdit(this);
    TextLabel->setObjectName(QStringLiteral("TextLabel"));
    TextLabel->setReadOnly(true);
    TextLabel->setFrameShape(QFrame::NoFrame);
    TextLabel->setToolTip(QStringLiteral("Use Ctrl+C to copy the report to the clipboard"));
    TextLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TextLabel->viewport()->setAutoFillBackground(false);
    // Room for four lines: with a line spacing of 16 the field is 16 * 4 + 8 = 72 pixels high, and
    // longer messages scroll.
    TextLabel->setFixedHeight(fontMetrics().lineSpacing() * 4 + 8);

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    SendBtn = new QPushButton(QStringLiteral("&Poslat"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SendBtn->setToolTip(QStringLiteral("Send bug report using default mail client"));
    DetailsBtn = new QPushButton(DetailsCaption, this);
    DetailsBtn->setObjectName(QStringLiteral("DetailsBtn"));
    DetailsBtn->setToolTip(QStringLiteral("Show or hide additional information"));
    // Stays off until CompleteReport() has run, since the memo holds only the header before that.
    DetailsBtn->setEnabled(false);
    BevelDetails = new QFrame(this);
    BevelDetails->setObjectName(QStringLiteral("BevelDetails"));
    BevelDetails->setFrameShape(QFrame::HLine);
    BevelDetails->setFrameShadow(QFrame::Sunken);

    FDetailsPanel = new QWidget(this);
    DetailsMemo = new QPlainTextEdit(FDetailsPanel);
    DetailsMemo->setObjectName(QStringLiteral("DetailsMemo"));
    DetailsMemo->setReadOnly(true);
    DetailsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DetailsMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ScreenshotView = new QLabel(FDetailsPanel);
    ScreenshotView->setObjectName(QStringLiteral("ScreenshotView"));
    ScreenshotCheck = new QCheckBox(QStringLiteral("Přiložit ke zprávě tento snímek oken programu"), FDetailsPanel);
    ScreenshotCheck->setObjectName(QStringLiteral("ScreenshotCheck"));
    // Both screenshot widgets stay hidden until SetScreenshot() receives a picture.
    ScreenshotCheck->setVisible(false);
    ScreenshotView->setVisible(false);
    auto *detailsLayout = new QVBoxLayout(FDetailsPanel);
    detailsLayout->setContentsMargins(0, 0, 0, 3);
    detailsLayout->addWidget(DetailsMemo, 1);
    detailsLayout->addWidget(ScreenshotCheck);
    detailsLayout->addWidget(ScreenshotView);

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(15);
    top->addWidget(TextLabel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(SendBtn);
    buttons->addWidget(DetailsBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(BevelDetails);
    layout->addWidget(FDetailsPanel, 1);

    // Ctrl+C anywhere in the window copies the report, also in the memos.
    TextLabel->installEventFilter(this);
    DetailsMemo->installEventFilter(this);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(DetailsBtn, &QPushButton::clicked, this, [this] { SetDetailsVisible(!FDetailsVisible); });
    connect(SendBtn, &QPushButton::clicked, this, [this] {
        // An exception must not escape from a slot into Qt's event loop, so a failed send is told
        // in the simple box and the dialog stays open.
        try {
            SendReport();
        } catch (const std::exception &e) {
            ShowExceptionBox(e);
        }
    });
    // Comes last, because the collapsed height is measured from the finished layout.
    SetDetailsVisible(false);
}

TExceptionDialog::~TExceptionDialog() = default;

// ------------------------------------------------------------------ routing

bool TExceptionDialog::Showing()
{
    return DialogShowing;
}

QString TExceptionDialog::SupportAddress()
{
    return SupportAddressValue();
}

void TExceptionDialog::SetSupportAddress(const QString &AValue)
{
    SupportAddressValue() = AValue;
}

void TExceptionDialog::Install(TMainForm &AMainForm, const QString &ASupportAddress)
{
    SetSupportAddress(ASupportAddress);
    // The handler is static and needs no dialog object; a new dialog is created for each error
    // that needs one.
    AMainForm.OnException = &TExceptionDialog::ExceptionHandler;
}

void TExceptionDialog::ExceptionHandler(const std::exception &E)
{
    if (dynamic_cast<const EAbort *>(&E))
        return;
    // The dialog runs its own event loop, so another error can arrive while it is open. That one
    // gets the simple box instead of a second dialog on top.
    if (DialogShowing || IsUserCancel(E)) {
        ShowExceptionBox(E);
        return;
    }
    DialogShowing = true;
    // The flag is cleared on every way out; left set, it would send all later errors to the simple
    // box.
    const auto clearFlag = qScopeGuard([] { DialogShowing = false; });
    try {
        ShowException(E);
    } catch (const std::exception &e) {
        // The dialog itself failed: the error still reaches the user.
        ShowExceptionBox(E);
        ShowExceptionBox(e);
    }
}

void TExceptionDialog::ShowException(const std::exception &E)
{
    TDM1 *dataModule = DM1();
    if (const auto *dataError = dynamic_cast<const EMEControlDataError *>(&E)) {
        // The warning path: the message, the control focused, the log.
        if (dataModule) {
            // With a data module the whole warning is left to it; without one the message and the
            // focus are handled here.
            dataModule->HandleException(E);
        } else {
            ShowWarning(dataError->Message());
            dataError->FocusErrorControl();
        }
        return;
    }
    // A notice ends with its box: it gets no report and is not passed to the data module.
    if (IsNoticeException(E)) {
        ShowExceptionBox(E);
        return;
    }
    // The focused control and the picture are taken before the dialog exists; later the dialog
    // itself would hold the focus and cover the program's windows.
    const QWidget *active = QApplication::focusWidget();
    const QImage screenshot = CaptureScreen();
    {
        // The inner block destroys the dialog, with its temporary attachment folder, before the
        // data module handles the error.
        TExceptionDialog dialog;
        dialog.Prepare(E, active);
        dialog.SetScreenshot(screenshot);
        dialog.exec();
    }
    if (dataModule)
        dataModule->HandleException(E);
}

// ------------------------------------------------------------------- report

void TExceptionDialog::Prepare(const std::exception &E, const QWidget *AActiveControl)
{
    // Only the address is kept. ShowException() satisfies this, because E outlives the dialog's
    // exec().
    FException = &E;
    FLastActiveControl = AActiveControl;
    FReportCompleted = false;
    const auto *own = dynamic_cast<const Exception *>(&E);
    // The thread is described only for an exception created outside the main thread; otherwise the
    // text stays empty.
    FThreadID = own && !own->CreatedOnMainThread() ? own->ThreadDescription() : QString();
    TextLabel->setPlainText(ForDisplay(TExceptionReport::MessageText(E)));
    DetailsMemo->setPlainText(ForDisplay(TExceptionReport::JoinLines(TExceptionReport::HeaderLines(E))));
}

void TExceptionDialog::CompleteReport()
{
    // Runs once per Prepare(), and does nothing when no exception has been prepared.
    if (FReportCompleted || !FException)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DetailsMemo->setUpdatesEnabled(false);
    // Runs even if collecting the details raises, so the user gets back the cursor and can close
    // the window. The send button is left out on purpose of the order below: it is enabled only
    // when the report is complete.
    const auto done = qScopeGuard([this] {
        DetailsMemo->setUpdatesEnabled(true);
        OkBtn->setEnabled(true);
        DetailsBtn->setEnabled(true);
        OkBtn->setFocus();
        QApplication::restoreOverrideCursor();
    });
    const std::exception &E = *FException;
    const QStringList lines = TExceptionReport::StackLines(E) + TExceptionReport::SystemLines()
                              + TExceptionReport::ModuleLines(TExceptionReport::LoadedModules())
                              + TExceptionReport::ActiveControlLines(FLastActiveControl.data());
    // The header written by Prepare() stays in front and the new lines follow it.
    QString text = DetailsMemo->toPlainText();
    text += ForDisplay(TExceptionReport::JoinLines(lines));
    DetailsMemo->setPlainText(text);
    DetailsMemo->moveCursor(QTextCursor::Start);
    DetailsMemo->ensureCursorVisible();
    // The text now holds everything needed, so the pointer is dropped and the exception may go.
    FException = nullptr;
    FReportCompleted = true;
    SendBtn->setEnabled(true);
}

QString TExceptionDialog::ReportAsText() const
{
    // Built from the two text fields, so what is copied or mailed is what the user can read in the
    // window.
    return TExceptionReport::ReportText(TExceptionReport::NormalizeLineBreaks(TextLabel->toPlainText()),
                                        TExceptionReport::NormalizeLineBreaks(DetailsMemo->toPlainText()));
}

void TExceptionDialog::CopyReportToClipboard()
{
    QApplication::clipboard()->setText(ReportAsText());
    QApplication::beep();
}

// ------------------------------------------------------------------ details

void TExceptionDialog::SetDetailsVisible(bool AValue)
{
    FDetailsVisible = AValue;
    DetailsMemo->setEnabled(AValue);
    if (AValue) {
        // A zero height means the collapsed size has not been measured yet.
        if (FNonDetailsHeight == 0)
            FNonDetailsHeight = height();
        DetailsBtn->setText(QStringLiteral("<< ") + DetailsCaption);
        FDetailsPanel->show();
        // The new limits lift the fixed height of the collapsed state; without them the resize
        // below would have no effect.
        setMinimumHeight(FNonDetailsHeight + 100);
        const QScreen *screen = this->screen();
        setMaximumHeight(screen ? screen->availableGeometry().height() : QWIDGETSIZE_MAX);
        // Collapsed at 150, the window opens at 150 + 300 = 450. If the user had stretched it to
        // 600 before collapsing it, it opens at 600 again.
        resize(width(), qMax(FFullHeight, FNonDetailsHeight + 300));
    } else {
        // The first call comes from the constructor, when the height is not yet one the user has
        // seen, so it is not remembered.
        if (FNonDetailsHeight != 0)
            FFullHeight = height();
        DetailsBtn->setText(DetailsCaption + QStringLiteral(" >>"));
        FDetailsPanel->hide();
        // Recomputes the layout without the hidden panel; otherwise the size hint could still
        // include it.
        layout()->activate();
        FNonDetailsHeight = minimumSizeHint().height();
        // Collapsed, the window cannot be resized vertically.
        setFixedHeight(FNonDetailsHeight);
    }
}

// --------------------------------------------------------------------- mail

void TExceptionDialog::SetScreenshot(const QImage &AImage)
{
    FScreenshot = AImage;
    // The user sees the picture before it can go with the mail.
    const bool has = !AImage.isNull();
    ScreenshotCheck->setVisible(has);
    ScreenshotCheck->setChecked(has);
    ScreenshotView->setVisible(has);
    // Only the preview is reduced: 1920 x 1080 becomes 320 x 180. The mail gets the picture in
    // full size.
    if (has)
        ScreenshotView->setPixmap(QPixmap::fromImage(AImage.scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QString TExceptionDialog::AttachmentFolder() const
{
    return FAttachmentFolder ? FAttachmentFolder->path() : QString();
}

void TExceptionDialog::SendReport()
{
    QStringList attachments;
    // The user's tick decides; without it the mail carries the text alone.
    if (ScreenshotCheck->isChecked() && !FScreenshot.isNull()) {
        // A folder only this user can read, removed with the dialog; a
        // picture that cannot be written leaves the mail without it.
        auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("wendlor-chyba-XXXXXX")));
        if (folder->isValid()
            && QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            const QString file = folder->filePath(QStringLiteral("error.jpg"));
            if (PictureSaveToFile(FScreenshot, file)) {
                attachments << file;
                // Handing the folder to the dialog keeps the file in place after this method
                // returns, while the mail client may still need it. In the failing cases the local
                // pointer removes the folder at the end of the block.
                FAttachmentFolder = std::move(folder);
            }
        }
    }
    FMail->Send(SupportAddress(), ReportAsText(), attachments);
}

// ------------------------------------------------------------------- events

void TExceptionDialog::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // A window shown again after completion keeps its finished report.
    if (FReportCompleted)
        return;
    // The report cannot be sent half built; CompleteReport() enables the button again.
    SendBtn->setEnabled(false);
    QApplication::beep();
    // The report is completed once the window is on the screen.
    QMetaObject::invokeMethod(this, &TExceptionDialog::CompleteReport, Qt::QueuedConnection);
}

void TExceptionDialog::keyPressEvent(QKeyEvent *AEvent)
{
    // Reached when the focus is outside the two text fields, for example on a button.
    if (AEvent->matches(QKeySequence::Copy)) {
        CopyReportToClipboard();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

bool TExceptionDialog::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Accepting the shortcut override makes Qt deliver the keys as an ordinary key press. Only
    // that press copies, so the report is copied once.
    if (AEvent->type() == QEvent::ShortcutOverride || AEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->matches(QKeySequence::Copy)) {
            if (AEvent->type() == QEvent::KeyPress)
                CopyReportToClipboard();
            AEvent->accept();
            // Stops the event here, so the text field does not put its own selection on the
            // clipboard over the report.
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
