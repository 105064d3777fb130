#pragma once
// Code lists of the EN/ISO exam designation fields (product forms, weld
// types, brazed-joint types, weld details, backings, layers, welding
// direction, weld metal), the layer record and the backings allowed after a
// weld-detail code.

#include "examrules/UMECodeList.h"
#include "examrules/UMEISO4063Methods.h"

#include <QString>
#include <QVariant>

enum class TENCodeListKind : uint8_t {
    Forms,          // Tvar
    WeldTypes,      // Druh
    JointTypes,     // Druh of EN ISO 13585
    WeldDetails,    // Koren1
    Backings,       // Koren2
    RunWelds,       // Vicevrstvy
    WeldDirections, // SmerSvarovani
    WeldMetals      // WeldMetal of EN 287-6
};

// The (code, description) pairs of a list in their fixed order.
TMECodeList GetENCodeList(TENCodeListKind AKind);

// Fillers of the lookup lists: the list's pairs and, when asked, one row of
// Nulls at the end.
TMECodeList AddFormsToDataset(bool AAddEndNullRecord);
TMECodeList AddWeldTypesToDataset(bool AAddEndNullRecord);
TMECodeList AddJointTypesToDataset(bool AAddEndNullRecord);
TMECodeList AddWeldDetailsToDataset(bool AAddEndNullRecord);
TMECodeList AddBackingsToDataset(bool AAddEndNullRecord);
TMECodeList AddWeldDirectionsToDataset(bool AAddEndNullRecord);

// The backing codes allowed after a weld-detail code under the standard, as
// a list of texts; Null for a standard the rule does not cover.
QVariant GetWeldDetailBackings(const TENNorm &AEN, const QString &ADetail);

// Single or multi-layer weld: "", "sl" or "ml".
class TENMultiRunWeld
{
public:
    TENMultiRunWeld() = default;
    // The trimmed text; a non-empty one must be a layer code (any letter
    // case, stored as the list spells it), else "Chybný kód vícevrstvého
    // svařování \"%s\"" is raised.
    static TENMultiRunWeld FromString(const QString &AValue);
    // True gives "ml", False "sl".
    static TENMultiRunWeld FromBool(bool AValue);
    // Null gives the empty code, a Boolean or a text converts as above, any
    // other value leaves the code empty.
    static TENMultiRunWeld FromVariant(const QVariant &AValue);

    const QString &Value() const { return FValue; }
    void Clear() { FValue.clear(); }
    void CheckValue() const;
    // Null for the empty code, else whether it is "ml".
    QVariant AsVariantBool() const;

    // Null passes unchanged; any other value gives whether it equals "ml".
    static QVariant VarStrToVarBool(const QVariant &AValue);
    // The layer list with the Boolean of each code in BoolValue.
    static TMECodeList AddRunWeldsToDataset(bool AAddEndNullRecord);

private:
    QString FValue;
};
