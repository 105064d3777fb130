/*
 * Ties the work to AOwner, which is both parent of the action and context of the connection, so
 * neither outlives it.
 */
#include "registers/UWelderActions.h"

#include "dbadmin/UMDBUtilsIntf.h"

#include <QAction>

QAction *NewGuardedAction(QObject *AOwner, const QString &ACaption, const QString &AHint, std::function<void()> AWork)
{
    auto *action = new QAction(ACaption, AOwner);
    action->setToolTip(AHint);
    action->setStatusTip(AHint);
    QObject::connect(action, &QAction::triggered, AOwner, [AWork = std::move(AWork)] { MDBGuarded(AWork); });
    return action;
}
