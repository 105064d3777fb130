#pragma once
// Small widget helpers of the re-examination and worker-list windows.

#include <QString>

class QComboBox;

// Fills an editable combo with the distinct values of one column of a
// presets list (e.g. the companies' NAZEV), sorted, nothing chosen.
void FillComboFromPreset(QComboBox &ACombo, const QString &AList, const QString &AField);
