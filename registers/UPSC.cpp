#include "registers/UPSC.h"

#include "core/UMNotBuiltYet.h"

void ShowPSC()
{
    RaiseNotBuiltYet();
}
