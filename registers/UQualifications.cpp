#include "registers/UQualifications.h"

#include "core/UMNotBuiltYet.h"

bool ExecuteOtherQualification()
{
    RaiseNotBuiltYet();
}
