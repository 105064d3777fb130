#include "registers/UTests.h"

#include "core/UMNotBuiltYet.h"

void ShowTests()
{
    RaiseNotBuiltYet();
}
