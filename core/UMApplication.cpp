/*
 * Wraps Qt's event delivery so that an exception thrown by a handler is reported and the event
 * loop goes on.
 */
#include "core/UMApplication.h"

#include "core/UMain.h"
#include "core/base/Exception.h"

bool TMApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception &e) {
        HandleApplicationException(e);
    } catch (...) {
        HandleApplicationException(Exception(QStringLiteral("Neznámá chyba")));
    }
    return false;
}
