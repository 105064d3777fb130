#include "protocols/UZkouska705Delnik.h"

#include "core/UMNotBuiltYet.h"

void ShowDelnici()
{
    RaiseNotBuiltYet();
}
