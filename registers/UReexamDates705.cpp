/*
 * Supplies the ČSN 05 0705 variant of the term dialog: it fixes the allowed examiners and the
 * assignment rule, and leaves the rest to the base class.
 */
#include "registers/UReexamDates705.h"

#include "registers/UDatesBase.h"

TFormReexamDates705::TFormReexamDates705(TFormDatesBase &AFormDates, QWidget *AParent)
    : TFormReexamDatesBase(AFormDates, false, true, AParent)
{
    setObjectName(QStringLiteral("FormReexamDates705"));
    setWindowTitle(QStringLiteral("Termíny zkoušek podle ČSN 050705"));
}

TTermAssignment TFormReexamDates705::AssignWelders(const std::vector<TCandidateWelder> &AWelders)
{
    // The maximum is read from the form at each save, so consecutive terms may differ in size.
    return Assign705(AWelders, GetMaxPocet());
}

bool ExecuteReexamDates705(TFormDatesBase &AFormDates)
{
    TFormReexamDates705 dialog(AFormDates);
    return ExecuteReexamDatesDialog(dialog);
}
