#pragma once
// Course presets: what the main window calls.

// The presets of basic exams (0) or trained workers (1); true when saved.
bool EditPresetZakladni(int AKind);
