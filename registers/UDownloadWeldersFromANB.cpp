#include "registers/UDownloadWeldersFromANB.h"

#include "core/UMNotBuiltYet.h"

void ShowDownloadWeldersFromANB()
{
    RaiseNotBuiltYet();
}
