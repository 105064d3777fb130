#include "protocols/UZkouska705Zakladni.h"

#include "core/UMNotBuiltYet.h"

void ShowZakladni()
{
    RaiseNotBuiltYet();
}
