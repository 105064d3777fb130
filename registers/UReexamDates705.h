#pragma once
// Term assignment of the ČSN 05 0705 window: technologists examine; one
// invitation per welder.

#include "registers/UReexamDatesBase.h"

class TFormReexamDates705 : public TFormReexamDatesBase
{
    Q_OBJECT
public:
    explicit TFormReexamDates705(TFormDatesBase &AFormDates, QWidget *AParent = nullptr);

protected:
    TTermAssignment AssignWelders(const std::vector<TCandidateWelder> &AWelders) override;
    QString TermsListReport() const override { return QStringLiteral("EV$SEZNAM_TERMINU_705"); }
    bool TermsListHasValidity() const override { return false; }
};

// Shows the dialog over the window's view of ticked candidates; true when
// it created a term.
bool ExecuteReexamDates705(TFormDatesBase &AFormDates);
