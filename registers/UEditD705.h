#pragma once
// The dialog of a welder's basic exam by ČSN 05 0705 (table D705).

#include "registers/UEditRecordBase.h"

class TFormEditD705 : public TFormEditRecordBase
{
    Q_OBJECT
public:
    explicit TFormEditD705(QWidget *AParent = nullptr);

protected:
    // The designation must suit a basic exam or a training, or the user
    // accepts it as it is.
    void CheckRecord() override;
};

// The course fields that a basic exam and a training share (ZO, DIVIZE,
// EVCISLO under its label, CISLOZKOUSKY, DATUMZKOUSKY).
std::vector<TRecordFieldDef> D705CourseFields(const QString &AEvCisloLabel);

// Shows the dialog on ADataset's current row (in insert or edit state, its
// key columns filled); true when the row was saved.
bool EditD705Record(db::DataSet &ADataset);
