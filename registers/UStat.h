#pragma once
// Database statistics: what the main window calls.

// The modal statistics dialog.
void ShowStat();
