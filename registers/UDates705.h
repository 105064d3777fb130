#pragma once
// Re-examination candidates of ČSN 05 0705: what the main window calls.

// Opens the window and refreshes it.
void ShowDates705();
