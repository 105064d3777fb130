#pragma once
// Term assignment of the railway window: technologists examine; a welder is
// invited for all his exams.

#include "registers/UReexamDatesBase.h"

class TFormReexamDatesTNZ : public TFormReexamDatesBase
{
    Q_OBJECT
public:
    explicit TFormReexamDatesTNZ(TFormDatesBase &AFormDates, QWidget *AParent = nullptr);

protected:
    TTermAssignment AssignWelders(const std::vector<TCandidateWelder> &AWelders) override;
    QString TermsListReport() const override { return QStringLiteral("EV$SEZNAM_TERMINU_TNZ"); }
    bool TermsListHasValidity() const override { return false; }
};

bool ExecuteReexamDatesTNZ(TFormDatesBase &AFormDates);
