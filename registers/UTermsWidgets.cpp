/*
 * Fills a combo box from one column of a presets list, leaving it empty when the list is missing.
 */
#include "registers/UTermsWidgets.h"

#include "core/UDMPresets.h"
#include "core/UMPresetList.h"

#include <QCollator>
#include <QComboBox>
#include <QLocale>

#include <algorithm>

void FillComboFromPreset(QComboBox &ACombo, const QString &AList, const QString &AField)
{
    ACombo.clear();
    TDMPresets *presets = DMPresets();
    TMPresetList *list = presets ? presets->List(AList) : nullptr;
    if (!list)
        return;
    QStringList values;
    for (int i = 0; i < list->RowCount(); ++i) {
        const QString value = list->Value(i, AField).toString();
        if (!value.isEmpty())
            values << value;
    }
    values.removeDuplicates();
    QCollator czech{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    // Digit runs compare as numbers, so "Firma 2" comes before "Firma 10".
    czech.setNumericMode(true);
    std::sort(values.begin(), values.end(), [&](const QString &A, const QString &B) { return czech.compare(A, B) < 0; });
    ACombo.addItems(values);
    // Adding items to an empty combo selects the first one, so the choice is taken back here.
    ACombo.setCurrentIndex(-1);
}
