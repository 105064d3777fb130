#include "protocols/UZkouska705Periodicka.h"

#include "core/UMNotBuiltYet.h"

void ShowPeriody()
{
    RaiseNotBuiltYet();
}
