#pragma once
// The embedded engine's set-up for the user who runs the program.

#include <QString>

namespace db {

// Gives the embedded engine a lock folder of the program's user:
// "wendlor/firebird-lock" in the user's private runtime folder, created
// owner-only, named in FIREBIRD_LOCK. The engine's default, the folder
// "firebird" in the system's temp folder, belongs to the server's group,
// and a user outside it cannot open a local database there. A lock folder
// already named in FIREBIRD_LOCK is kept.
//
// Every program that opens a local database calls it once at start, before
// its first attachment: the engine reads the folder when it starts. In its
// default mode the engine lets one process at a time open a database file,
// so processes that use different folders never share a database.
//
// Answers the lock folder in use; empty when none could be made (the
// engine then keeps its default).
QString UseUserEngineLockFolder();

// Has the client library stop its engine and service threads when the
// process exits, before the library's own static objects are destroyed:
// a backup or restore that was cancelled can otherwise leave a thread that
// crashes the exit. Programs (not libraries, which may be unloaded before
// the exit) call it once; later calls do nothing.
void ShutdownClientAtExit();

} // namespace db
