#pragma once
// The re-examination window of the EN and ISO exams.

#include "registers/UDatesBase.h"

class TFormDatesEN : public TFormDatesBase
{
    Q_OBJECT
public:
    explicit TFormDatesEN(QWidget *AParent = nullptr);

    QString TermsSQL() const override;
    QString ReportName(int AKind) const override;

protected:
    QString DetailCaption() const override;
};

// Opens the window (or brings the open one to the front) and loads the
// candidates with the current filter.
void ShowDatesEN();
