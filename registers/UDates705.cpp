#include "registers/UDates705.h"

#include "core/UMNotBuiltYet.h"

void ShowDates705()
{
    RaiseNotBuiltYet();
}
