#pragma once
// The EN exam-record dialog: edits one row of an EN exam table, composing
// its designation from the WPS/BPS and the elements typed. The row stays in
// insert or edit state for the caller to post or cancel.

#include "core/base/METypes.h"

namespace db {
class DataSet;
}

// Opens the record dialog of the exam kind (kinds 4-8; the dialogs of the
// four standards and the EN 13067 one) on a row in insert or edit
// state; true when the user confirmed it.
bool EditENExamRecord(TTypZkousky AExamType, db::DataSet &ADataset);
