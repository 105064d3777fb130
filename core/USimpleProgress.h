#pragma once
// A small borderless window with a message, a progress bar and a cancel
// button, centred on the main window; the progress also goes to the main
// window's status bar. It lives either under its owner (made with the
// constructor and freed by the owner or the caller) or as a shared sink
// that the last reference frees (CreateInterfaced).

#include "dbadmin/UMDBUtilsIntf.h"

#include <QCursor>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;

class TFormSimpleProgress : public QWidget, public TMDBProgressSink
{
    Q_OBJECT
public:
    explicit TFormSimpleProgress(QWidget *AOwner = nullptr);

    // A window freed when the last reference goes (and not a second time
    // when its owner went first).
    static std::shared_ptr<TFormSimpleProgress> CreateInterfaced(QWidget *AOwner);

    bool IsAborted() override { return FAborted; }

    // The application's override cursor when the window was made (none:
    // the normal cursor), for the caller to restore after the work.
    const std::optional<QCursor> &OldCursor() const { return FOldCursor; }

    QLabel *lblMsg;
    QProgressBar *cxpbProgress;
    QPushButton *btnCancel;
    QAction *ActionCancel;

protected:
    void DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;
    bool CanAbort() override { return FCanAbort; }

private:
    bool FAborted = false;
    bool FCanAbort = true;
    std::optional<QCursor> FOldCursor;
};
