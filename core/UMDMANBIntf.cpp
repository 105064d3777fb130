/*
 * Routes uses of the shared module through a replaceable pair of callbacks; taking a use without
 * one raises an error.
 */
#include "core/UMDMANBIntf.h"

#include "core/UMNotBuiltYet.h"

namespace {
TMDMANBService &Service()
{
    static TMDMANBService service;
    return service;
}
} // namespace

void SetDMANBService(TMDMANBService AService)
{
    Service() = std::move(AService);
}

TDMANB *GetDMANB(bool AConnect)
{
    if (!Service().Get)
        RaiseNotBuiltYet();
    return Service().Get(AConnect);
}

int FreeDMANB()
{
    return Service().Free ? Service().Free() : 0;
}
