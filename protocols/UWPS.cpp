#include "protocols/UWPS.h"

#include "core/UMNotBuiltYet.h"

void ShowWPS(int AKind)
{
    Q_UNUSED(AKind)
    RaiseNotBuiltYet();
}
