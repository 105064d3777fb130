/*
 * Supplies the notice's text and throws it as EMNotBuiltYet.
 */
#include "core/UMNotBuiltYet.h"

QString NotBuiltYetMessage()
{
    return QStringLiteral("Tato část programu zatím není k dispozici.");
}

void RaiseNotBuiltYet()
{
    throw EMNotBuiltYet(NotBuiltYetMessage());
}
