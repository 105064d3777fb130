#include "protocols/UEditZkouskaEN.h"

#include "core/UMNotBuiltYet.h"

bool EditENExamRecord(TTypZkousky, db::DataSet &)
{
    RaiseNotBuiltYet();
}
