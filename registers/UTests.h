#pragma once
// Theory tests: what the main window calls.

// Opens the list of theory-test questions or brings it to the front.
void ShowTests();
