#pragma once
// The re-examination window of the ČSN 05 0705 (basic and trained-worker exams, safety re-examinations) exams.

#include "registers/UDatesBase.h"

class TFormDates705 : public TFormDatesBase
{
    Q_OBJECT
public:
    explicit TFormDates705(QWidget *AParent = nullptr);

    QString TermsSQL() const override;
    QString ReportName(int AKind) const override;

protected:
    QString DetailCaption() const override;
};

// Opens the window (or brings the open one to the front) and loads the
// candidates with the current filter.
void ShowDates705();
