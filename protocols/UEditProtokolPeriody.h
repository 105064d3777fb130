#pragma once
// The header dialog of a periodic safety-exam protocol.

namespace db {
class DataSet;
}

// Shows the dialog on the protocol dataset (in insert or edit state); OK
// commits, anything else cancels the row. True on OK.
bool EditProtokolPeriody(db::DataSet &AProtocols);
