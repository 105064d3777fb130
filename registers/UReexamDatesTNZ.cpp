/*
 * Railway variant of the term dialog: it admits technologists but not schools as examiners and
 * hands the candidates to AssignTNZ with the maximum taken unchanged from the base class.
 */
#include "registers/UReexamDatesTNZ.h"

#include "registers/UDatesBase.h"

TFormReexamDatesTNZ::TFormReexamDatesTNZ(TFormDatesBase &AFormDates, QWidget *AParent)
    : TFormReexamDatesBase(AFormDates, false, true, AParent)
{
    setObjectName(QStringLiteral("FormReexamDatesTNZ"));
    setWindowTitle(QStringLiteral("Termíny zkoušek podle TNŽ"));
}

TTermAssignment TFormReexamDatesTNZ::AssignWelders(const std::vector<TCandidateWelder> &AWelders)
{
    return AssignTNZ(AWelders, GetMaxPocet());
}

bool ExecuteReexamDatesTNZ(TFormDatesBase &AFormDates)
{
    TFormReexamDatesTNZ dialog(AFormDates);
    return ExecuteReexamDatesDialog(dialog);
}
