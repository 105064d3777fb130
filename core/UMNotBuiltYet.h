#pragma once
// The error of a screen or function that this version of the program does
// not contain yet. Its one Czech message is shown like any other error.

#include "core/base/Exception.h"

WENDLOR_DECLARE_EXCEPTION(EMNotBuiltYet, Exception)

// "Tato část programu zatím není k dispozici."
QString NotBuiltYetMessage();
[[noreturn]] void RaiseNotBuiltYet();
