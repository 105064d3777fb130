/*
 * Shows a message, a percentage bar and a cancel action for a running job, driven by the progress
 * sink's reports. Each report comes through DoShowProgress, which updates the controls and passes
 * positions on to the main window. Control flows back through FAborted: triggering ActionCancel
 * only sets the flag, and the job has to ask for it and stop itself.
 */
#include "core/USimpleProgress.h"

#include "core/UMProgressWindowUtils.h"
#include "core/UMain.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormSimpleProgress::TFormSimpleProgress(QWidget *AOwner)
    : QWidget(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Kept as a copy, because the application's cursor object need not live until the caller wants
    // it back.
    if (const QCursor *cursor = QGuiApplication::overrideCursor())
        FOldCursor = *cursor;

    lblMsg = new QLabel(this);
    lblMsg->setTextFormat(Qt::PlainText);
    // The text's width is ignored in the layout, so a long message is cut instead of widening the
    // window.
    lblMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cxpbProgress = new QProgressBar(this);
    cxpbProgress->setRange(0, 100);
    cxpbProgress->setMinimumWidth(300);
    TMProgressWindowUtils::SetLedStyle(*cxpbProgress, QColor(Qt::cyan), QColor(0, 0, 128));
    cxpbProgress->hide();

    ActionCancel = new QAction(QStringLiteral("Storno"), this);
    ActionCancel->setToolTip(QStringLiteral("Stornovat operaci"));
    ActionCancel->setEnabled(FCanAbort);
    connect(ActionCancel, &QAction::triggered, this, [this] { FAborted = true; });
    btnCancel = new QPushButton(ActionCancel->text(), this);
    btnCancel->setToolTip(ActionCancel->toolTip());
    // Only later changes reach the button; at the start both are enabled because FCanAbort begins
    // as true.
    connect(ActionCancel, &QAction::changed, btnCancel, [this] { btnCancel->setEnabled(ActionCancel->isEnabled()); });
    connect(btnCancel, &QPushButton::clicked, ActionCancel, &QAction::trigger);

    auto *row = new QHBoxLayout;
    row->addWidget(cxpbProgress, 1);
    row->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMsg);
    layout->addLayout(row);
}

std::shared_ptr<TFormSimpleProgress> TFormSimpleProgress::CreateInterfaced(QWidget *AOwner)
{
    auto *window = new TFormSimpleProgress(AOwner);
    // The deleter goes through the QPointer: when the owner has already deleted the window, the
    // guard is null and the delete does nothing.
    return std::shared_ptr<TFormSimpleProgress>(
        window, [guard = QPointer<TFormSimpleProgress>(window)](TFormSimpleProgress *) { delete guard.data(); });
}

void TFormSimpleProgress::DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    switch (AKind) {
    case pkProgress: {
        const int position = AData.toInt(); // Null counts as 0
        lblMsg->setText(AMsg);
        TMProgressWindowUtils::SetBarPosition(*cxpbProgress, position);
        if (TMainForm *main = MainForm())
            main->ShowProgress(pkProgress, position, AMsg);
        break;
    }
    case pkShowProgressBar:
        cxpbProgress->setVisible(AData.toBool());
        break;
    case pkSetCanAbort:
        FCanAbort = AData.toBool();
        ActionCancel->setEnabled(FCanAbort);
        break;
    default:
        break;
    }
    TMProgressWindowUtils::ShowInFront(*this);
}
