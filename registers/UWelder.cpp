#include "registers/UWelder.h"

#include "core/UMNotBuiltYet.h"

void ShowWelder(qint64 AWelderID)
{
    Q_UNUSED(AWelderID)
    RaiseNotBuiltYet();
}
