#pragma once
// The re-examination window of the railway (ČD TNŽ 05 0715, TN MHD 05 0715) exams.

#include "registers/UDatesBase.h"

class TFormDatesTNZ : public TFormDatesBase
{
    Q_OBJECT
public:
    explicit TFormDatesTNZ(QWidget *AParent = nullptr);

    QString TermsSQL() const override;
    QString ReportName(int AKind) const override;

protected:
    QString DetailCaption() const override;
};

// Opens the window (or brings the open one to the front) and loads the
// candidates with the current filter.
void ShowDatesTNZ();
