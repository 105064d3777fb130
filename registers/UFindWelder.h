#pragma once
// The find-welder dialog: what the main window calls.

#include <QtGlobal>

// Opens the search dialog and then the card of the chosen welder; nothing when cancelled.
void FindAndShowWelder();
// True when the user picked a welder (his IDSVARECE in AWelderID), false when cancelled.
bool FindWelderID(qint64 &AWelderID);
