#pragma once
// Runs a test's work on the modal dialog an action opens.

#include "core/UFormModalDialog.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs AWork on the first visible top-level window of class T that AAction
// opens; it is closed afterwards when AWork left it open. Answers whether
// such a dialog was shown.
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
