#pragma once
// The dialog of a welder's stamp (table RAZIDLA). Unlike the exam dialogs
// it leaves a row not saved to its caller.

#include "registers/UEditRecordBase.h"

class TFormEditRazidlo : public TFormEditRecordBase
{
    Q_OBJECT
public:
    explicit TFormEditRazidlo(QWidget *AParent = nullptr);
};

// Shows the dialog on ADataset's current row (in insert or edit state, its
// key columns filled); true when the row was saved.
bool EditRazidloRecord(db::DataSet &ADataset);
