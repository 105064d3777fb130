#include "protocols/UEditZkouskaEN13067.h"

#include "core/UMNotBuiltYet.h"

bool EditEN13067ExamRecord(db::DataSet &)
{
    RaiseNotBuiltYet();
}
