#pragma once
// The client-files store of the main program's data module: the launcher's
// store behind the data module's interface. At the first login of a server
// installation it writes the rows that the data module lets through (those
// the launcher left for it) in place, including those held for after the
// disconnect; at start it puts the files waiting in the restart folder in
// place. Only the interface shows here: the store's own declarations stay
// out of the main program's units.

#include "core/UMEDBFileUpdateIntf.h"

#include <memory>

std::unique_ptr<IMEDBFileUpdate> CreateMainProgramFileUpdate();
