#include "registers/UWelderIDsOnline.h"

#include "core/UMNotBuiltYet.h"

int UpdateAllWelderIDsOnline(int &ANotFound)
{
    Q_UNUSED(ANotFound)
    RaiseNotBuiltYet();
}
