#pragma once
// The national body's data module: what the main window calls.

// True when the module exists and its server database is connected.
bool IsDMANBConnected();
