#pragma once
// Railway exams: what the main window calls.

// The window of one norm: 50715 ČD TNŽ 05 0715, 50716 TN MHD 05 0715.
void ShowZkouskyTNZ(int ANormCode);
