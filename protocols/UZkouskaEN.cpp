#include "protocols/UZkouskaEN.h"

#include "core/UMNotBuiltYet.h"

void ShowZkouskyEN287()
{
    RaiseNotBuiltYet();
}

void ShowZkouskyEN1418()
{
    RaiseNotBuiltYet();
}

void ShowZkouskyEN17660()
{
    RaiseNotBuiltYet();
}

void ShowZkouskyEN13133()
{
    RaiseNotBuiltYet();
}

void ShowZkouskyEN13067()
{
    RaiseNotBuiltYet();
}
