#pragma once
// Pick lists of the exam designations: what the main window calls.

// Welding processes; true when confirmed.
bool EditPresetMetody();
// Base materials; true when confirmed.
bool EditPresetZaklmat();
// Filler materials; true when confirmed.
bool EditPresetPridmat();
// Shielding gases; true when confirmed.
bool EditPresetOchrPlyny();
