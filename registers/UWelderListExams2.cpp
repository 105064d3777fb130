#include "registers/UWelderListExams2.h"

#include "core/UMNotBuiltYet.h"

void ShowWeldersListExam2()
{
    RaiseNotBuiltYet();
}
