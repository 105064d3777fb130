#include "protocols/UZkouskaTPG927.h"

#include "core/UMNotBuiltYet.h"

void ShowZkouskyTPG927()
{
    RaiseNotBuiltYet();
}
