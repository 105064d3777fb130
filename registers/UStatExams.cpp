#include "registers/UStatExams.h"

#include "core/UMNotBuiltYet.h"

void ShowStatExams()
{
    RaiseNotBuiltYet();
}
