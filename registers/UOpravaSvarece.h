#pragma once
// The welder personal-data dialog: what the main window calls.

// Opens the new-worker dialog with an empty birth number.
void ExecuteInsertWelder();
// Lets the user find a welder and opens his edit dialog.
void ExecuteEditWelder();
