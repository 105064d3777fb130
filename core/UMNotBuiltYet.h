#pragma once
// The notice of a screen or function that this version of the program does
// not contain yet. It travels as an error, but its one Czech message is
// shown as information and not logged as an error (UMErrorDisplay).

#include "core/base/Exception.h"

WENDLOR_DECLARE_EXCEPTION(EMNotBuiltYet, Exception)

// "Tato část programu zatím není k dispozici."
QString NotBuiltYetMessage();
[[noreturn]] void RaiseNotBuiltYet();
