/*
 * Keeps one progress window behind a file-wide pointer that the constructor sets and the
 * destructor clears. Starting a job resets the message and the cancel state; from then on the job
 * drives the window with progress messages, and the cancel button only raises a flag that the job
 * has to poll. The end of a job closes the window, and the next request finds it hidden and starts
 * it again.
 */
#include "core/UMDBSimpleProgress.h"

#include "core/UMProgressWindowUtils.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TFormMDBSimpleProgress *GCurrent = nullptr;

} // namespace

TFormMDBSimpleProgress::TFormMDBSimpleProgress(QWidget *AOwner)
    : QWidget(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
{
    cxpbProgress = new QProgressBar(this);
    cxpbProgress->setRange(0, 100);
    cxpbProgress->setMinimumWidth(300);
    cxlblProgress = new QLabel(this);
    cxlblProgress->setTextFormat(Qt::PlainText);
    btnCancel = new QPushButton(QStringLiteral("Storno"), this);
    connect(btnCancel, &QPushButton::clicked, this, [this] { FAborted = true; });

    auto *layout = new QVBoxLayout(this);
    // With a fixed size constraint the window follows its content as the bar, the message and the
    // button change.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(cxpbProgress);
    layout->addWidget(cxlblProgress);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);

    // A window still current when the program ends goes with it.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (GCurrent == this)
                delete this;
        });
    GCurrent = this;
}

TFormMDBSimpleProgress::~TFormMDBSimpleProgress()
{
    // A later window may have taken over the pointer, so only its own entry is cleared.
    if (GCurrent == this)
        GCurrent = nullptr;
}

void TFormMDBSimpleProgress::StartJob()
{
    cxlblProgress->clear();
    FAborted = false;
    btnCancel->hide();
    TMProgressWindowUtils::ShowInFront(*this);
    QCoreApplication::processEvents();
}

bool TFormMDBSimpleProgress::CanAbort()
{
    // isHidden answers for the button's own state; isVisible would also be false whenever the
    // window around it is hidden.
    return !btnCancel->isHidden();
}

void TFormMDBSimpleProgress::DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    switch (AKind) {
    case pkProgress:
        cxlblProgress->setText(AMsg);
        TMProgressWindowUtils::SetBarPosition(*cxpbProgress, AData.toInt());
        break;
    case pkShowProgressBar:
        cxpbProgress->setVisible(AData.toBool());
        break;
    case pkDone:
        close();
        return;
    case pkSetCanAbort:
        btnCancel->setVisible(AData.toBool());
        break;
    default:
        break;
    }
    if (!isHidden())
        raise();
}

TFormMDBSimpleProgress *ShowMDBSimpleProgress(QWidget *AOwner)
{
    if (GCurrent) {
        // Hidden means that the last job is over. A visible window belongs to a running job, whose
        // message and cancel flag must not be reset.
        if (GCurrent->isHidden())
            GCurrent->StartJob();
        return GCurrent;
    }
    auto *window = new TFormMDBSimpleProgress(AOwner);
    window->StartJob();
    return window;
}

TFormMDBSimpleProgress *GetMDBSimpleProgress()
{
    return GCurrent;
}
