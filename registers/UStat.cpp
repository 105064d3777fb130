#include "registers/UStat.h"

#include "core/UMNotBuiltYet.h"

void ShowStat()
{
    RaiseNotBuiltYet();
}
