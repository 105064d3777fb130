#pragma once
// Rows handed out by the code-table fillers ("Add...ToDataset"): the callers
// (the presets module, the edit windows) turn them into their own models.

#include <QList>
#include <QString>
#include <QVariant>

// One row of a code table: the code and its description. The closing Null
// row that a filler may add has both values Null.
struct TMECodeListItem
{
    QVariant Code;
    QVariant Description;
    // Only the layer list fills it (True for the multi-layer code).
    QVariant BoolValue;

    friend bool operator==(const TMECodeListItem &, const TMECodeListItem &) = default;
};

using TMECodeList = QList<TMECodeListItem>;

// A fixed (code, description) pair of a code table.
struct TMECodeDesc
{
    const char *Code;
    const char *Description;
};

// Appends the pairs of a code table in order and, when asked, one row with
// Null values.
template <size_t N>
TMECodeList MECodeListFromTable(const TMECodeDesc (&ATable)[N], bool AAddEndNullRecord)
{
    TMECodeList r;
    r.reserve(qsizetype(N) + 1);
    for (const TMECodeDesc &d : ATable)
        r.append(TMECodeListItem{QString::fromUtf8(d.Code), QString::fromUtf8(d.Description), {}});
    if (AAddEndNullRecord)
        r.append(TMECodeListItem{});
    return r;
}
