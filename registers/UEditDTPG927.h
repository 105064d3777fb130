#pragma once
// The dialog of a welder's plastics exam by TPG 927 04 (table DTPG927).

#include "registers/UEditRecordBase.h"

class TFormEditDTPG927 : public TFormEditRecordBase
{
    Q_OBJECT
public:
    explicit TFormEditDTPG927(QWidget *AParent = nullptr);

protected:
    // The test systems of TPG 927 04 courses only.
    void Prepare() override;
    // The designation must follow the TPG 927 04 pattern, or the user
    // accepts it as it is.
    void CheckRecord() override;
};

// Shows the dialog on ADataset's current row (in insert or edit state, its
// key columns filled); true when the row was saved.
bool EditDTPG927Record(db::DataSet &ADataset);
