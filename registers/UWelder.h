#pragma once
// The welder card window: what the other windows call.

#include <QtGlobal>

// Opens the card of the welder AWelderID (or shows him in the open card).
void ShowWelder(qint64 AWelderID);
