#pragma once
// Worker lists with filters: what the main window calls.

// Opens the filtered worker lists or brings them to the front.
void ShowWeldersListExam2();
