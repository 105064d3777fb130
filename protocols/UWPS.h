#pragma once
// WPS and BPS lists: what the main window calls.

// The list of one kind: 0 WPS, 1 BPS.
void ShowWPS(int AKind);
