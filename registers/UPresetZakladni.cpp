#include "registers/UPresetZakladni.h"

#include "core/UMNotBuiltYet.h"

bool EditPresetZakladni(int AKind)
{
    Q_UNUSED(AKind)
    RaiseNotBuiltYet();
}
