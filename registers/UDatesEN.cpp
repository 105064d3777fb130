#include "registers/UDatesEN.h"

#include "core/UMNotBuiltYet.h"

void ShowDatesEN()
{
    RaiseNotBuiltYet();
}
