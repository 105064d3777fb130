#pragma once
// The company directory: what the main window calls.

// Opens the company directory or brings it to the front.
void ShowPodniky();
