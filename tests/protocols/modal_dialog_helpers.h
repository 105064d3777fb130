#pragma once
// What the window tests do with the modal dialogs an action opens: work on
// the dialog while it stands open, and catch the messages the central
// error handler would show meanwhile.

#include "core/UFormModalDialog.h"
#include "core/base/Exception.h"
#include "dbadmin/UMDBUtilsIntf.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace dialogtest {

// Runs AWork on the first visible top-level window of class T that AAction
// opens; it is closed afterwards when AWork left it open.
template <class T>
bool OnDialog(const std::function<void()> &AAction, const std::function<void(T &)> &AWork)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<T *>(w); dialog && w->isVisible()) {
                shown = true;
                AWork(*dialog);
                if (dialog->ModalResult() == mrNone)
                    dialog->close();
                return;
            }
    });
    AAction();
    return shown;
}

// The messages of the errors (not the silent aborts) that reach the
// central handler while AWork runs.
inline QStringList CaptureErrors(const std::function<void()> &AWork)
{
    QStringList messages;
    SetMDBExceptionHandler([&](const std::exception &E) {
        if (const auto *own = dynamic_cast<const Exception *>(&E); own && !dynamic_cast<const EAbort *>(&E))
            messages << own->Message();
    });
    AWork();
    SetMDBExceptionHandler({});
    return messages;
}

} // namespace dialogtest
