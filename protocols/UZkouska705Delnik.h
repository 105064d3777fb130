#pragma once
// Trained workers: what the main window calls.

// Opens the list window or brings it to the front.
void ShowDelnici();
