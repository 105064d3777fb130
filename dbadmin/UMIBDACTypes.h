#pragma once
// Error class of the jobs of the library's IBDAC flavour.

#include "core/base/Exception.h"

WENDLOR_DECLARE_EXCEPTION(EMIBDACError, Exception)
