#pragma once
// TPG 927 04 exams: what the main window calls.

// Opens the exam window or brings it to the front.
void ShowZkouskyTPG927();
