#include "registers/UPodniky.h"

#include "core/UMNotBuiltYet.h"

void ShowPodniky()
{
    RaiseNotBuiltYet();
}
