#pragma once
// Re-examination candidates of the TNŽ standards: what the main window calls.

// Opens the window and refreshes it.
void ShowDatesTNZ();
