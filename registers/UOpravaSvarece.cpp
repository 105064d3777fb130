#include "registers/UOpravaSvarece.h"

#include "core/UMNotBuiltYet.h"

void ExecuteInsertWelder()
{
    RaiseNotBuiltYet();
}

void ExecuteEditWelder()
{
    RaiseNotBuiltYet();
}
