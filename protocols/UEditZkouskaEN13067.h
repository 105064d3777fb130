#pragma once
// The EN 13067 exam-record dialog (plastics welders): the row stays in
// insert or edit state for the caller to post or cancel.

namespace db {
class DataSet;
}

// Opens the EN 13067 record dialog on a row in insert or edit state; true
// when the user confirmed it.
bool EditEN13067ExamRecord(db::DataSet &ADataset);
