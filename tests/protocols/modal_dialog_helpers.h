#pragma once
// What the window tests catch while a modal dialog an action opens stands
// open (dialog_runner.h runs their work on it): the messages the central
// error handler would show meanwhile.

#include "core/base/Exception.h"
#include "dbadmin/UMDBUtilsIntf.h"

#include <QStringList>

#include <functional>

namespace dialogtest {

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
