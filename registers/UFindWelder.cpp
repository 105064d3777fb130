#include "registers/UFindWelder.h"

#include "core/UMNotBuiltYet.h"

void FindAndShowWelder()
{
    RaiseNotBuiltYet();
}

bool FindWelderID(qint64 &AWelderID)
{
    Q_UNUSED(AWelderID)
    RaiseNotBuiltYet();
}
