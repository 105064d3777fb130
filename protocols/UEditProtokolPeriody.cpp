#include "protocols/UEditProtokolPeriody.h"

#include "core/UMNotBuiltYet.h"

bool EditProtokolPeriody(db::DataSet &)
{
    RaiseNotBuiltYet();
}
