#include "registers/UEditPresetEN.h"

#include "core/UMNotBuiltYet.h"

bool EditPresetMetody()
{
    RaiseNotBuiltYet();
}

bool EditPresetZaklmat()
{
    RaiseNotBuiltYet();
}

bool EditPresetPridmat()
{
    RaiseNotBuiltYet();
}

bool EditPresetOchrPlyny()
{
    RaiseNotBuiltYet();
}
