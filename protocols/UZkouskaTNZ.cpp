#include "protocols/UZkouskaTNZ.h"

#include "core/UMNotBuiltYet.h"

void ShowZkouskyTNZ(int ANormCode)
{
    Q_UNUSED(ANormCode)
    RaiseNotBuiltYet();
}
