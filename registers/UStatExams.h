#pragma once
// Exam-count statistics: what the main window calls.

// Opens the statistics window or brings it to the front.
void ShowStatExams();
