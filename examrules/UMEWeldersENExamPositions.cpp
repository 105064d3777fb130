// Ranges of qualification of an EN/ISO exam: welding positions, thickness,
// pipe diameter and the overlap length of EN ISO 13585. The other ranges
// are in UMEWeldersENExamRanges.cpp.
//
// The rules are fixed tables, one per standard, written row by row as the
// standards' notation gives them; their texts are printed on certificates
// as they stand.

#include "examrules/UMEWeldersENExam.h"

#include "core/base/MEUtils.h"
#include "examrules/UMEENRangeTables.h"
#include "examrules/UMEExamConvert.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

using namespace examrules;

namespace {

// ---------------------------------------------------------------------------
// Positions

// A row of a table of positions. Positions lists the positions of the row
// ("*": any position); Code is the standard the row is for (0: any
// standard). Narrow and Wide are the ranges without and with what widens
// them (the additional fillet weld; under EN 287-1 also the standard's
// narrower table), and NarrowRot and WideRot the part for a rotating tube
// written behind the table's infix (none when empty). "@" as a range is the
// tested position itself.
struct TPositionRow
{
    QStringView Positions;
    int Code;
    QStringView Narrow;
    QStringView Wide;
    QStringView NarrowRot;
    QStringView WideRot;
};

// A row whose ranges do not depend on what widens them.
constexpr TPositionRow Row(QStringView APositions, int ACode, QStringView ARange, QStringView ARot = {})
{
    return {APositions, ACode, ARange, ARange, ARot, ARot};
}

// A row with a narrow and a wide range.
constexpr TPositionRow Pair(QStringView APositions, int ACode, QStringView ANarrow, QStringView AWide,
                            QStringView ANarrowRot = {}, QStringView AWideRot = {})
{
    return {APositions, ACode, ANarrow, AWide, ANarrowRot, AWideRot};
}

constexpr QStringView cItself = u"@";

// The infixes before the positions of a rotating tube of the diameter.
constexpr QStringView cRot150 = u"; rot. T D≥150: ";
constexpr QStringView cRot75 = u"; rot. T D≥75: ";
constexpr QStringView cRot26 = u"; rot. T D≥26: ";

// EN ISO 9606-1, butt welds: Narrow without, Wide with the additional
// fillet weld; the Rot parts for a plate.
constexpr TPositionRow cISO96061ButtPositions[] = {
    Pair(u"PA", 0, u"PA", u"PA,PB", u"PA", u"PA,PB"),
    Pair(u"PC", 0, u"PA,PC", u"PA,PB,PC", u"PA,PC", u"PA,PB,PC"),
    Pair(u"PE", 0, u"PA,PC,PE", u"PA,PB,PC,PE", u"PA,PC", u"PA,PB,PC"),
    Pair(u"PF", 0, u"PA,PF", u"PA,PB,PF", u"PA", u"PA,PB"),
    Pair(u"PH", 0, u"PA,PE,PF,PH", u"PA,PB,PE,PF,PH"),
    Pair(u"PG", 0, u"PG", u"PG"),
    Pair(u"PJ", 0, u"PA,PE,PG,PJ", u"PA,PB,PE,PG,PJ"),
    Pair(u"H-L045", 0, u"PA,PC,PE,PF,PH,H-L045", u"PA,PB,PC,PE,PF,PH,H-L045"),
    Pair(u"PH-L045", 0, u"PA,PC,PE,PF,PH,PH-L045", u"PA,PB,PC,PE,PF,PH,PH-L045"),
    Pair(u"J-L045", 0, u"PA,PC,PE,PG,PJ,J-L045", u"PA,PB,PC,PE,PG,PJ,J-L045"),
    Pair(u"PJ-L045", 0, u"PA,PC,PE,PG,PJ,PJ-L045", u"PA,PB,PC,PE,PG,PJ,PJ-L045"),
    Row(u"*", 0, u""),
};

// EN ISO 9606-1, fillet welds; the Rot parts for a plate.
constexpr TPositionRow cISO96061FilletPositions[] = {
    Row(u"PA", 0, u"PA", u"PA"),
    Row(u"PB", 0, u"PA,PB", u"PA,PB"),
    Row(u"PC", 0, u"PA,PB,PC", u"PA,PB,PC"),
    Row(u"PD PE", 0, u"PA,PB,PC,PD,PE", u"PA,PB,PC,PD"),
    Row(u"PF", 0, u"PA,PB,PF", u"PA,PB"),
    Row(u"PH", 0, u"PA,PB,PC,PD,PE,PF,PH"),
    Row(u"PG", 0, u"PG"),
    Row(u"PJ", 0, u"PA,PB,PD,PE,PG,PJ"),
    Row(u"*", 0, u""),
};

// EN ISO 9606-1, any other weld type.
constexpr TPositionRow cISO96061OtherPositions[] = {
    Row(u"*", 0, cItself),
};

// EN ISO 17660.
constexpr TPositionRow cISO17660Positions[] = {
    Row(u"PA", 0, u"PA"),
    Row(u"PB", 0, u"PA,PB"),
    Row(u"PC", 0, u"PA,PB,PC"),
    Row(u"PD", 0, u"PA,PB,PC,PF,PD"),
    Row(u"PE", 0, u"PA,PC,PE,PF"),
    Row(u"PF", 0, u"PA,PB,PF"),
    Row(u"*", 0, cItself),
};

// EN 287-6.
constexpr TPositionRow cEN2876Positions[] = {
    Row(u"PB", 0, u"PA,PB"),
    Row(u"PC", 0, u"PA,PB,PC"),
    Row(u"PF", 0, u"PA,PB,PF"),
    Row(u"*", 0, cItself),
};

// ISO 24394 by form and weld type; a position that is not listed is an
// error. The Rot parts always follow.
constexpr TPositionRow cISO24394SButtPositions[] = {
    Row(u"PA", 0, u"PA,", u"PA"),
    Row(u"PC", 0, u"PA,PC,", u"PA,PC"),
    Row(u"PE", 0, u"PA,PE,", u"PA,PE"),
    Row(u"PF", 0, u"PA,PF,", u"PA,PF"),
};
constexpr TPositionRow cISO24394SFilletPositions[] = {
    Row(u"PA", 0, u"PA"),       Row(u"PB", 0, u"PA,PB"), Row(u"PC", 0, u"PA,PB,PC"),
    Row(u"PD", 0, u"PA,PB,PD"), Row(u"PF", 0, u"PA,PB,PF"),
};
constexpr TPositionRow cISO24394TButtPositions[] = {
    Row(u"PA", 0, u"PA"),
    Row(u"PC", 0, u"PA,PC"),
    Row(u"PH", 0, u"PH,PA,PF"),
    Row(u"H-L045 PH-L045", 0, u"PH,PA,PF,PC"),
};
constexpr TPositionRow cISO24394TFilletPositions[] = {
    Row(u"PA", 0, u"PA"),       Row(u"PB", 0, u"PA,PB"), Row(u"PD", 0, u"PA,PB,PD"),
    Row(u"PH", 0, u"PA,PB,PH"), Row(u"PJ", 0, u"PA,PB,PJ"),
};

struct TJointPositions
{
    QStringView Form;
    QStringView Type;
    std::span<const TPositionRow> Positions;
};
constexpr TJointPositions cISO24394Joints[] = {
    {u"S", u"BW", cISO24394SButtPositions},
    {u"S", u"FW", cISO24394SFilletPositions},
    {u"T", u"BW", cISO24394TButtPositions},
    {u"T", u"FW", cISO24394TFilletPositions},
};

// Every other standard (EN 287-1, EN ISO 9606-2 to -5, EN 1418, EN 13133,
// EN ISO 13585, ...). Narrow holds only under EN 287-1 without the
// additional fillet weld.

// A tube (any form other than a plate), any weld type other than a fillet
// weld.
constexpr TPositionRow cTubeButtPositions[] = {
    Pair(u"PA", 0, u"PA", u"PA,PB"),
    Pair(u"PC", 0, u"PA,PC", u"PA,PB,PC"),
    Pair(u"PF", 0, u"PA,PE,PF", u"PA,PB,PD,PE,PF"),
    Pair(u"PH", 0, u"PA,PE,PF,PH", u"PA,PB,PD,PE,PF,PH"),
    Pair(u"PG", 1, u"PA,PE,PG", u"PA,PB,PD,PE,PG"),
    Row(u"PG", 3, u""),
    Row(u"PG", 0, u"PG"),
    Pair(u"PJ", 1, u"PA,PE,PG,PJ", u"PA,PB,PD,PE,PG,PJ"),
    Row(u"PJ", 3, u""),
    Row(u"PJ", 0, u"PJ"),
    Pair(u"H-L045", 0, u"PA,PC,PE,PF,PH,H-L045", u"PA,PB,PC,PD,PE,PF,PH,H-L045"),
    Pair(u"PH-L045", 0, u"PA,PC,PE,PF,PH,PH-L045", u"PA,PB,PC,PD,PE,PF,PH,PH-L045"),
    Pair(u"J-L045", 1, u"PA,PC,PE,PG,PJ,J-L045", u"PA,PB,PC,PD,PE,PG,PJ,J-L045"),
    Row(u"J-L045", 4, u"J-L045"),
    Row(u"J-L045", 0, u""),
    Pair(u"PJ-L045", 1, u"PA,PC,PE,PG,PJ,PJ-L045", u"PA,PB,PC,PD,PE,PG,PJ,PJ-L045"),
    Row(u"PJ-L045", 4, u"PJ-L045"),
    Row(u"PJ-L045", 0, u""),
    Pair(u"PF/PC", 0, u"PA,PC,PE,PF", u"PA,PB,PC,PD,PE,PF"),
    Pair(u"PH/PC", 0, u"PA,PC,PE,PF,PH", u"PA,PB,PC,PD,PE,PF,PH"),
    Row(u"*", 0, cItself),
};

// A tube, fillet weld.
constexpr TPositionRow cTubeFilletPositions[] = {
    Row(u"PA", 1, u"PA,PB"),
    Row(u"PA", 0, u"PA"),
    Row(u"PB", 0, u"PA,PB"),
    Row(u"PD", 1, u"PA,PB,PC,PD,PE,PF"),
    Row(u"PD", 0, u""),
    Row(u"PF", 1, u"PA,PB,PD,PE,PF"),
    Row(u"PF", 0, u"PA,PB,PD,PF"),
    Row(u"PH", 1, u"PA,PB,PD,PE,PF,PH"),
    Row(u"PH", 0, u"PA,PB,PD,PF,PH"),
    Row(u"PG", 1, u"PA,PB,PD,PE,PG"),
    Row(u"PG", 3, u""),
    Row(u"PG", 0, u"PG"),
    Row(u"PJ", 1, u"PA,PB,PD,PE,PG,PJ"),
    Row(u"PJ", 3, u""),
    Row(u"PJ", 0, u"PJ"),
    Row(u"H-L045", 2, u"PA,PB,PC,PD,PE,PF,PH,H-L045"),
    Row(u"PH-L045", 2, u"PA,PB,PC,PD,PE,PF,PH,PH-L045"),
    Row(u"*", 0, cItself),
};

// A plate, any weld type other than a fillet weld: the positions, then
// (cPlateButtRotPositions) the part for a rotating tube.
constexpr TPositionRow cPlateButtPositions[] = {
    Pair(u"PA", 0, u"PA", u"PA,PB"),
    Pair(u"PF", 0, u"PA,PF", u"PA,PB,PF"),
    Pair(u"PC", 0, u"PA,PC", u"PA,PB,PC"),
    Pair(u"PE", 0, u"PA,PC,PE,PF,PH", u"PA,PB,PC,PD,PE,PF,PH"),
    Row(u"PG", 3, u""),
    Row(u"PG", 0, u"PG"),
    Row(u"*", 0, u""),
};
constexpr TPositionRow cPlateButtRotPositions[] = {
    Pair(u"PA PF", 1, u"PA", u"PA,PB"),
    Pair(u"PC PE", 1, u"PA,PC", u"PA,PB,PC"),
    Row(u"*", 1, u""),
    Row(u"*", 0, cItself),
};

// A plate, fillet weld; the Rot parts always follow.
constexpr TPositionRow cPlateFilletPositions[] = {
    Row(u"PA", 1, u"PA", u"PA"),
    Row(u"PA", 0, u"PA"),
    Row(u"PB", 0, u"PA,PB", u"PA,PB"),
    Row(u"PC", 1, u"PA,PB,PC", u"PA,PB,PC"),
    Row(u"PC", 0, u"PC"),
    Row(u"PD", 1, u"PA,PB,PC,PD,PE,PF", u"PA,PB,PC"),
    Row(u"PD", 3, u"PA,PB,PD"),
    Row(u"PD", 0, u"PA,PB,PF,PD"),
    Row(u"PE", 1, u"PA,PB,PC,PD,PE,PF,PH", u"PA,PB,PC"),
    Row(u"PE", 0, u"PA,PB,PC,PD,PE,PF,PH"),
    Row(u"PF", 0, u"PA,PB,PF", u"PA,PB"),
    Row(u"PG", 3, u""),
    Row(u"PG", 0, u"PG"),
    Row(u"*", 0, cItself),
};

constexpr QStringView cButtWeld = u"BW";
constexpr QStringView cFilletWeld = u"FW";
constexpr QStringView cPlate = u"P";

// The first row of the position under the standard, or nullptr.
const TPositionRow *FindPosition(std::span<const TPositionRow> ARows, QStringView APosition, int ACode)
{
    for (const TPositionRow &row : ARows)
        if ((row.Code == 0 || row.Code == ACode) && ListHasKey(row.Positions, APosition))
            return &row;
    return nullptr;
}

// A range of a row: the position itself for "@".
QString PositionText(QStringView ARange, const QString &APosition)
{
    return ARange == cItself ? APosition : TableText(ARange);
}

// The range of the position under the standard; with AWithRot the Rot part
// of the row behind AInfix. The tables that use it list every position.
QString PositionRange(std::span<const TPositionRow> ARows, const QString &APosition, int ACode, bool AWide,
                      bool AWithRot = false, QStringView AInfix = {})
{
    const TPositionRow *row = FindPosition(ARows, APosition, ACode);
    QString r = PositionText(AWide ? row->Wide : row->Narrow, APosition);
    const QStringView rot = AWide ? row->WideRot : row->NarrowRot;
    if (AWithRot && !rot.isEmpty()) {
        r += AInfix;
        r += PositionText(rot, APosition);
    }
    return r;
}

// A Boolean read from a variant that must hold one (after VarIntToBool).
bool FlagValue(const QVariant &AValue)
{
    const QVariant flag = VarIntToBool(AValue);
    if (flag.isNull())
        throw EConvertError(QStringLiteral("Není zadáno, zda má zkušební kus doplňkový koutový svar"));
    return flag.toBool();
}

bool FlagIsTrue(const QVariant &AValue) { return !AValue.isNull() && VarIntToBool(AValue).toBool(); }

// The positions under EN ISO 9606-1 (and for mechanised welding under EN
// ISO 14732).
QString ISO96061Positions(const QString &AForm, const QString &AType, const QString &APosition,
                          const QVariant &AAditionalWeld)
{
    const bool plate = AForm == cPlate;
    if (AType == cButtWeld)
        return PositionRange(cISO96061ButtPositions, APosition, 9606, FlagValue(AAditionalWeld), plate, cRot75);
    if (AType == cFilletWeld)
        return PositionRange(cISO96061FilletPositions, APosition, 9606, false, plate, cRot75);
    return PositionRange(cISO96061OtherPositions, APosition, 9606, false);
}

// ---------------------------------------------------------------------------
// Thickness and diameter

// A bound of a range as a function of the tested value v.
struct TBound
{
    enum TKind : quint8 { None, Fixed, Times, LargerOf };
    TKind Kind = None;
    double Value = 0;
    double Factor = 0;
};
// The number c; k times v; the larger of c and k times v.
constexpr TBound Fixed(double c) { return {TBound::Fixed, c, 0}; }
constexpr TBound Times(double k) { return {TBound::Times, 0, k}; }
constexpr TBound LargerOf(double c, double k) { return {TBound::LargerOf, c, k}; }

std::optional<double> BoundValue(const TBound &ABound, double AValue)
{
    switch (ABound.Kind) {
    case TBound::Fixed:
        return ABound.Value;
    case TBound::Times:
        return ABound.Factor * AValue;
    case TBound::LargerOf:
        return std::max(ABound.Value, ABound.Factor * AValue);
    case TBound::None:
        break;
    }
    return std::nullopt;
}

// The tested values of a row: From to To, each end included or not.
struct TInterval
{
    double From = -std::numeric_limits<double>::infinity();
    bool FromIncluded = false;
    double To = std::numeric_limits<double>::infinity();
    bool ToIncluded = false;

    bool Holds(double AValue) const
    {
        return (FromIncluded ? AValue >= From : AValue > From) && (ToIncluded ? AValue <= To : AValue < To);
    }
};
constexpr double cInfinity = std::numeric_limits<double>::infinity();
constexpr TInterval LessThan(double x) { return {-cInfinity, false, x, false}; }
constexpr TInterval AtMost(double x) { return {-cInfinity, false, x, true}; }
constexpr TInterval AtLeast(double x) { return {x, true, cInfinity, false}; }
constexpr TInterval MoreThan(double x) { return {x, false, cInfinity, false}; }
// a ≤ v ≤ b; a ≤ v < b; a < v ≤ b.
constexpr TInterval FromTo(double a, double b) { return {a, true, b, true}; }
constexpr TInterval FromBelow(double a, double b) { return {a, true, b, false}; }
constexpr TInterval AboveTo(double a, double b) { return {a, false, b, true}; }

enum class TWeldIs : quint8 { Any, Fillet, NotFillet };
enum class TFormIs : quint8 { Any, Plate, NotPlate };
// Process 311 is oxy-fuel gas welding.
enum class TProcessIs : quint8 { Any, P311 };
// The text of a row: the bounds, the tested value itself, or none.
enum class TDimensionText : quint8 { Bounds, Itself, Empty };

// A row of a table of dimensions: the standards (codes), the weld type,
// form, process and tested values it is for, and the bounds it gives; with
// process 311 the upper bound is Upper311 when one is given.
struct TDimensionRow
{
    QStringView Codes;
    TWeldIs Weld = TWeldIs::Any;
    TFormIs Form = TFormIs::Any;
    TProcessIs Process = TProcessIs::Any;
    TInterval Values = {};
    TDimensionText Text = TDimensionText::Bounds;
    TBound Lower = {};
    TBound Upper = {};
    std::optional<TBound> Upper311 = std::nullopt;
};

// Thickness t; a standard that is not here is an error of the input.
constexpr TDimensionRow cThicknesses[] = {
    // EN ISO 9606-1
    {.Codes = u"9606", .Weld = TWeldIs::Fillet, .Values = LessThan(3), .Lower = Times(1), .Upper = LargerOf(3, 2)},
    {.Codes = u"9606", .Weld = TWeldIs::Fillet, .Values = AtLeast(3), .Lower = Fixed(3)},
    {.Codes = u"9606",
     .Weld = TWeldIs::NotFillet,
     .Values = LessThan(3),
     .Lower = Times(1),
     .Upper = LargerOf(3, 2),
     .Upper311 = Times(1.5)},
    {.Codes = u"9606",
     .Weld = TWeldIs::NotFillet,
     .Values = FromBelow(3, 12),
     .Lower = Fixed(3),
     .Upper = Times(2),
     .Upper311 = Times(1.5)},
    {.Codes = u"9606", .Weld = TWeldIs::NotFillet, .Values = AtLeast(12), .Lower = Fixed(3)},
    // EN 287-1, EN ISO 9606-4
    {.Codes = u"1 4", .Weld = TWeldIs::Fillet, .Values = LessThan(3), .Lower = Times(1), .Upper = Fixed(3)},
    {.Codes = u"1 4", .Weld = TWeldIs::Fillet, .Values = AtLeast(3), .Lower = Fixed(3)},
    {.Codes = u"1 4",
     .Weld = TWeldIs::NotFillet,
     .Values = LessThan(3),
     .Lower = Times(1),
     .Upper = Times(2),
     .Upper311 = Times(1.5)},
    {.Codes = u"1 4",
     .Weld = TWeldIs::NotFillet,
     .Values = FromTo(3, 12),
     .Lower = Fixed(3),
     .Upper = Times(2),
     .Upper311 = Times(1.5)},
    {.Codes = u"1 4", .Weld = TWeldIs::NotFillet, .Values = MoreThan(12), .Lower = Fixed(5)},
    // EN ISO 9606-2
    {.Codes = u"2", .Weld = TWeldIs::Fillet, .Values = LessThan(3), .Lower = Times(1), .Upper = Fixed(3)},
    {.Codes = u"2", .Weld = TWeldIs::Fillet, .Values = AtLeast(3), .Lower = Fixed(3)},
    {.Codes = u"2", .Weld = TWeldIs::NotFillet, .Values = AtMost(6), .Lower = Times(0.5), .Upper = Times(2)},
    {.Codes = u"2", .Weld = TWeldIs::NotFillet, .Values = MoreThan(6), .Lower = Fixed(6)},
    // EN ISO 9606-3
    {.Codes = u"3", .Process = TProcessIs::P311, .Text = TDimensionText::Itself},
    {.Codes = u"3", .Lower = Times(0.5), .Upper = Times(1.5)},
    // EN ISO 9606-5
    {.Codes = u"5", .Values = AtMost(3), .Lower = Times(1), .Upper = Times(2.5)},
    {.Codes = u"5", .Values = MoreThan(3), .Lower = Fixed(3)},
    // EN 287-6
    {.Codes = u"6", .Text = TDimensionText::Empty},
    // EN 13133
    {.Codes = u"13133", .Form = TFormIs::Plate, .Upper = Times(1)},
    {.Codes = u"13133", .Form = TFormIs::NotPlate, .Lower = Times(0.5), .Upper = Times(1.5)},
    // EN ISO 13585
    {.Codes = u"13585", .Values = LessThan(3), .Lower = Times(0.5), .Upper = Times(2)},
    {.Codes = u"13585", .Values = FromTo(3, 10), .Lower = Fixed(1.5), .Upper = Times(2)},
    {.Codes = u"13585", .Values = MoreThan(10), .Lower = Fixed(5), .Upper = Times(2)},
    // EN ISO 17660
    {.Codes = u"17660 17662", .Values = FromTo(6, 8), .Lower = Times(1), .Upper = Times(2)},
    {.Codes = u"17660 17662", .Values = FromTo(10, 32), .Lower = LargerOf(10, 0.5), .Upper = Times(2)},
    {.Codes = u"17660 17662", .Text = TDimensionText::Itself},
    // ISO 24394
    {.Codes = u"24394", .Values = LessThan(25), .Lower = Times(0.67), .Upper = Times(4)},
    {.Codes = u"24394", .Values = AtLeast(25), .Lower = Times(0.67)},
};

// Outside pipe diameter D; a standard that is not here is an error of the
// input.
constexpr TDimensionRow cDiameters[] = {
    {.Codes = u"1 2 9606 3 4", .Values = AtMost(25), .Lower = Times(1), .Upper = Times(2)},
    {.Codes = u"1 2 9606 3 4", .Values = MoreThan(25), .Lower = LargerOf(25, 0.5)},
    {.Codes = u"5", .Values = AtMost(25), .Lower = Times(1), .Upper = Times(2)},
    {.Codes = u"5", .Values = AboveTo(25, 50), .Lower = Fixed(25)},
    {.Codes = u"5", .Values = MoreThan(50), .Lower = Fixed(30)},
    {.Codes = u"13133", .Lower = Times(0.5), .Upper = Times(1.5)},
    {.Codes = u"13585", .Lower = Fixed(0), .Upper = Times(1)},
};

// A plate without a diameter: the diameters of a tube it qualifies.
constexpr TMERangeRow cPlateDiameters[] = {
    {u"1 2 5 9606", u"≥500"},
    {u"3 4", u">500"},
};

// Standards whose diameter range from 0 is written "≤ D" (elsewhere "< D").
constexpr QStringView cUpToDiameterCodes = u"13585";

// The standard under which the thickness is written with the exam's own
// precision.
constexpr int cOwnPrecisionCode = 24394;

const QString cInputError = QStringLiteral("Chyba v zadání EN!!!");

// The first row for the tested value, or nullptr. AMethod is compared with
// 311 only where a row asks for it.
const TDimensionRow *FindDimension(std::span<const TDimensionRow> ARows, int ACode, double AValue,
                                   QStringView AType, QStringView AForm, const TENMethod *AMethod)
{
    const TMENumberKey code(ACode);
    for (const TDimensionRow &row : ARows) {
        if (!row.Values.Holds(AValue) || !ListHasNumber(row.Codes, code))
            continue;
        if ((row.Weld == TWeldIs::Fillet && AType != cFilletWeld) ||
            (row.Weld == TWeldIs::NotFillet && AType == cFilletWeld))
            continue;
        if ((row.Form == TFormIs::Plate && AForm != cPlate) || (row.Form == TFormIs::NotPlate && AForm == cPlate))
            continue;
        if (row.Process == TProcessIs::P311 && !(AMethod && *AMethod == 311))
            continue;
        return &row;
    }
    return nullptr;
}

// The exam's thickness or diameter precision, set for a while and restored
// when the scope ends, also by an error.
class TPrecisionScope
{
public:
    using TGetter = TENFloatPrecision (TMEWeldersExam::*)() const;
    using TSetter = void (TMEWeldersExam::*)(TENFloatPrecision);

    TPrecisionScope(TMEWeldersExam &AExam, TGetter AGetter, TSetter ASetter, TENFloatPrecision AValue)
        : FExam(AExam), FSetter(ASetter), FSaved((AExam.*AGetter)())
    {
        (FExam.*FSetter)(AValue);
    }
    ~TPrecisionScope() { (FExam.*FSetter)(FSaved); }
    TPrecisionScope(const TPrecisionScope &) = delete;
    TPrecisionScope &operator=(const TPrecisionScope &) = delete;

private:
    TMEWeldersExam &FExam;
    TSetter FSetter;
    TENFloatPrecision FSaved;
};

TPrecisionScope ThicknessPrecisionScope(TMEWeldersExam &AExam, TENFloatPrecision AValue)
{
    return TPrecisionScope(AExam, &TMEWeldersExam::ThicknessPrecision, &TMEWeldersExam::SetThicknessPrecision, AValue);
}

TPrecisionScope DiameterPrecisionScope(TMEWeldersExam &AExam, TENFloatPrecision AValue)
{
    return TPrecisionScope(AExam, &TMEWeldersExam::DiameterPrecision, &TMEWeldersExam::SetDiameterPrecision, AValue);
}

// The text of a thickness range.
QString ThicknessBoundsText(const TMEWeldersExam &AExam, std::optional<double> ALower, std::optional<double> AUpper)
{
    if (ALower && AUpper)
        return AExam.FormatThickness(*ALower) + AExam.TranslateStr(QStringLiteral(" až ")) +
               AExam.FormatThickness(*AUpper);
    if (ALower)
        return QStringLiteral("≥ ") + AExam.FormatThickness(*ALower);
    if (AUpper)
        return QStringLiteral("≤ ") + AExam.FormatThickness(*AUpper);
    return AExam.TranslateStr(QStringLiteral("bez omezení"));
}

// A field's number; Null and a text that is no number raise.
double NumberOf(const TMEExamValue &AValue) { return AValue.ToFloat(); }

// The thickness range of a process of the exam: of both thicknesses when
// the exam has a second one, else of AThickness; Null when it fails.
QVariant ThicknessRange(TMEWeldersENExam &AExam, const QVariant &AMethod, const QVariant &AThickness)
{
    return NullOnError([&]() -> QVariant {
        const TENNorm norm = TENNorm::FromVariant(AExam.CisloEN());
        const TENMethod method = TENMethod::FromVariant(AMethod);
        const QString type = VarToStr(AExam.Druh());
        const QString form = VarToStr(AExam.Tvar());
        if (!AExam.Tloustka2().isNull())
            return AExam.GetRangeThicknessEx2(norm, method, VarToFloat(AExam.Tloustka()),
                                              VarToFloat(AExam.Tloustka2()), type, form);
        return AExam.GetRangeThicknessEx(norm, method, VarToFloat(AThickness), type, form);
    });
}

} // namespace

// ---------------------------------------------------------------------------
// Positions

QVariant TMEWeldersENExam::RangePosition() const
{
    return NullOnError([&]() -> QVariant {
        const TENNorm norm = Norm();
        const QVariant additionalWeld = VarIntToBool(DoplnkovySvar());
        const QString position = FPoloha.Value().ToString();
        if (TENNorm::IsEN17660Code(norm.ENCode()))
            return GetRangePositionEx(norm, QString(), QString(), position, additionalWeld);
        return GetRangePositionEx(norm, FTvar.Value().ToString(), FDruh.Value().ToString(), position,
                                  additionalWeld);
    });
}

QString TMEWeldersENExam::GetRangePositionEx(const TENNorm &AEN, const QString &AForm, const QString &AType,
                                             const QString &APosition, const QVariant &AAditionalWeld) const
{
    const int code = AEN.ENCode();
    switch (code) {
    case 9606:
        return ISO96061Positions(AForm, AType, APosition, AAditionalWeld);
    case 14732: {
        if (!IsISO14732MechanizedWelding())
            return TranslateStr(QStringLiteral("-"));
        const QString r = ISO96061Positions(AForm, AType, APosition, false);
        return TrimCtl(r).isEmpty() ? APosition : r;
    }
    case 17660:
    case 17662:
        return PositionRange(cISO17660Positions, APosition, code, false);
    case 6:
        return PositionRange(cEN2876Positions, APosition, code, false);
    case 24394:
        for (const TJointPositions &joint : cISO24394Joints) {
            if (AForm != joint.Form || AType != joint.Type)
                continue;
            if (!FindPosition(joint.Positions, APosition, code))
                throw Exception(QStringLiteral("Chybná poloha \"%1\"").arg(APosition));
            return PositionRange(joint.Positions, APosition, code, false, true, cRot26);
        }
        throw Exception(QStringLiteral("Chybná typ spoje \"%1 %2\"").arg(AForm, AType));
    default:
        break;
    }
    const bool wide = code != 1 || FlagIsTrue(AAditionalWeld);
    const bool fillet = AType == cFilletWeld;
    if (AForm != cPlate)
        return PositionRange(fillet ? std::span<const TPositionRow>(cTubeFilletPositions) : cTubeButtPositions,
                             APosition, code, wide);
    if (fillet)
        return PositionRange(cPlateFilletPositions, APosition, code, wide, true, cRot150);
    QString r = PositionRange(cPlateButtPositions, APosition, code, wide);
    const TPositionRow *rot = FindPosition(cPlateButtRotPositions, APosition, code);
    const QStringView rotRange = wide ? rot->Wide : rot->Narrow;
    if (!rotRange.isEmpty()) {
        r += cRot150;
        r += PositionText(rotRange, APosition);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Thickness

QVariant TMEWeldersENExam::RangeThicknessMethod1()
{
    return ThicknessRange(*this, Metoda1(), FMetoda2.IsNull() ? Tloustka() : TloustkaMetodou1());
}

QVariant TMEWeldersENExam::RangeThicknessMethod2()
{
    if (FMetoda2.IsNull())
        return QString();
    return ThicknessRange(*this, Metoda2(), TloustkaMetodou2());
}

QString TMEWeldersENExam::GetRangeThicknessEx(const TENNorm &AEN, const TENMethod &AMethod, double AThickness,
                                              const QString &AType, const QString &AForm)
{
    const int code = AEN.ENCode();
    const TPrecisionScope precision = ThicknessPrecisionScope(
        *this, code == cOwnPrecisionCode ? ThicknessPrecision() : GetIdealFloatPrecision(AThickness));
    const TDimensionRow *row = FindDimension(cThicknesses, code, AThickness, AType, AForm, &AMethod);
    if (!row)
        return TranslateStr(cInputError);
    switch (row->Text) {
    case TDimensionText::Empty:
        return QString();
    case TDimensionText::Itself:
        return FormatThickness(AThickness);
    case TDimensionText::Bounds:
        break;
    }
    const TBound &upper = row->Upper311 && AMethod == 311 ? *row->Upper311 : row->Upper;
    return ThicknessBoundsText(*this, BoundValue(row->Lower, AThickness), BoundValue(upper, AThickness));
}

QString TMEWeldersENExam::GetRangeThicknessEx2(const TENNorm &AEN, const TENMethod &AMethod, double AThickness,
                                               double AThickness2, const QString &AType, const QString &AForm)
{
    const double t = AThickness;
    const double t2 = AThickness2;
    // A second thickness within 0.1 % of the first is the same.
    if (t2 == 0 || (t2 >= 0.999 * t && t2 <= 1.001 * t))
        return GetRangeThicknessEx(AEN, AMethod, t, AType, AForm);
    const int code = AEN.ENCode();
    if (code == 13585) {
        // The lower bound of the thinner part, the upper bound of the
        // thicker one.
        const TPrecisionScope precision = ThicknessPrecisionScope(*this, GetIdealFloatPrecision(t));
        const double thinner = std::min(t, t2);
        const double thicker = std::max(t, t2);
        const TDimensionRow *lowerRow = FindDimension(cThicknesses, code, thinner, AType, AForm, &AMethod);
        const TDimensionRow *upperRow = FindDimension(cThicknesses, code, thicker, AType, AForm, &AMethod);
        if (!lowerRow || !upperRow)
            return TranslateStr(cInputError);
        return ThicknessBoundsText(*this, BoundValue(lowerRow->Lower, thinner), BoundValue(upperRow->Upper, thicker));
    }
    if (code == 9606 && AType == cFilletWeld)
        return GetRangeThicknessEx(AEN, AMethod, t, AType, AForm) + QStringLiteral(" / ") +
               GetRangeThicknessEx(AEN, AMethod, t2, AType, AForm);
    return GetRangeThicknessEx(AEN, AMethod, t, AType, AForm);
}

// ---------------------------------------------------------------------------
// Diameter

QVariant TMEWeldersENExam::RangeDiameterMethod1()
{
    // A Null standard gives Null here too: the plate without a diameter
    // reads the standard inside the same protection as the rest.
    return NullOnError([&]() -> QVariant {
        if (FPrumer.IsNull()) {
            if (!FTvar.Value().TextIs(cPlate))
                return QString();
            const int code = Norm().ENCode();
            for (const TMERangeRow &row : cPlateDiameters)
                if (ListHasNumber(row.Keys, code))
                    return TableText(row.Range);
            return QString();
        }
        const double diameter = NumberOf(FPrumer.Value());
        if (FTloustkaMetodou1.IsNull())
            return GetRangeDiameterEx(Norm(), diameter);
        // The first process welds on the diameter inside what the second
        // one deposits.
        return GetRangeDiameterEx(Norm(), diameter - 2 * VarToFloat(TloustkaMetodou2()));
    });
}

QVariant TMEWeldersENExam::RangeDiameterMethod2()
{
    return NullOnError([&]() -> QVariant {
        if (FPrumer.IsNull() || FTloustkaMetodou1.IsNull())
            return QString();
        return GetRangeDiameterEx(Norm(), NumberOf(FPrumer.Value()));
    });
}

QString TMEWeldersENExam::GetRangeDiameterEx(const TENNorm &AEN, double ADiameter)
{
    const int code = AEN.ENCode();
    const TPrecisionScope precision = DiameterPrecisionScope(*this, GetIdealFloatPrecision(ADiameter));
    const TDimensionRow *row = FindDimension(cDiameters, code, ADiameter, {}, {}, nullptr);
    if (!row)
        return TranslateStr(cInputError);
    const double lower = BoundValue(row->Lower, ADiameter).value_or(0);
    const std::optional<double> upper = BoundValue(row->Upper, ADiameter);
    if (!upper)
        return QStringLiteral("≥ ") + FormatDiameter(lower);
    if (lower != 0)
        return FormatDiameter(lower) + TranslateStr(QStringLiteral(" až ")) + FormatDiameter(*upper);
    return (ListHasNumber(cUpToDiameterCodes, code) ? QStringLiteral("≤ ") : QStringLiteral("< ")) +
           FormatDiameter(*upper);
}

// ---------------------------------------------------------------------------
// Overlap length

QVariant TMEWeldersENExam::RangeLengthOverlap()
{
    return NullOnError([&]() -> QVariant {
        if (FLengthOverlap.IsNull() || Norm().ENCode() != 13585)
            return QVariant();
        const TPrecisionScope precision = ThicknessPrecisionScope(*this, 1);
        return QStringLiteral("≤ ") + FormatThickness(NumberOf(FLengthOverlap.Value()));
    });
}
