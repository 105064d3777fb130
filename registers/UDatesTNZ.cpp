#include "registers/UDatesTNZ.h"

#include "core/UMNotBuiltYet.h"

void ShowDatesTNZ()
{
    RaiseNotBuiltYet();
}
