#pragma once
// Re-examination candidates of the EN standards: what the main window calls.

// Opens the window and refreshes it.
void ShowDatesEN();
