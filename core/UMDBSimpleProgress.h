#pragma once
// The one small borderless progress window that the database routines
// share: a bar, a message and a cancel button that a job shows when it can
// be cancelled. At most one is current; ShowMDBSimpleProgress reuses it.

#include "dbadmin/UMDBUtilsIntf.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TFormMDBSimpleProgress : public QWidget, public TMDBProgressSink
{
    Q_OBJECT
public:
    // The new window becomes the current one.
    explicit TFormMDBSimpleProgress(QWidget *AOwner = nullptr);
    // Clears the current window when it is this one.
    ~TFormMDBSimpleProgress() override;

    bool IsAborted() override { return FAborted; }

    QProgressBar *cxpbProgress;
    QLabel *cxlblProgress;
    QPushButton *btnCancel;

protected:
    void DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;
    // Whether the cancel button is offered.
    bool CanAbort() override;

private:
    friend TFormMDBSimpleProgress *ShowMDBSimpleProgress(QWidget *AOwner);
    // Empty message, not cancelled, no cancel button; shown in front.
    void StartJob();

    bool FAborted = false;
};

// The current window, shown in front; a new one (owned by AOwner) when
// there is none. A current window that pkDone closed starts afresh.
TFormMDBSimpleProgress *ShowMDBSimpleProgress(QWidget *AOwner);
// The current window, or nullptr.
TFormMDBSimpleProgress *GetMDBSimpleProgress();
