#pragma once
// Post codes: what the main window calls.

// Opens the post-code window or brings it to the front.
void ShowPSC();
