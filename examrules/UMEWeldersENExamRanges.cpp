// Ranges of qualification of an EN/ISO exam: parent material, filler and
// filler group, process, weld type, product form, weld details and the
// brazing variables of EN ISO 13585. Positions and dimensions are in
// UMEWeldersENExamPositions.cpp.
//
// Every rule is a fixed table of the program, one per standard; the tables
// below are written row by row as the standards' notation gives them, and
// their texts (separators and blanks included) are printed on certificates
// as they stand.

#include "examrules/UMEWeldersENExam.h"

#include "core/base/MEUtils.h"
#include "examrules/UMEENRangeTables.h"
#include "examrules/UMEExamConvert.h"
#include "examrules/UMEISO17672Solders.h"

#include <span>

using namespace examrules;

namespace {

// ---------------------------------------------------------------------------
// Parent material

// A row of a table by main group and subgroup ("*": any subgroup).
struct TBaseMatRow
{
    QStringView MainGroups;
    QStringView Subgroups;
    QStringView Range;
};

// EN 287-1 and EN ISO 9606-2. A main group that is not here is looked up
// as an older group (cOlderBaseMats); a subgroup that is not here of a main
// group that is gives no range.
constexpr TBaseMatRow cEN2871BaseMats[] = {
    {u"1", u"1 2 4", u"1.1, 1.2, 1.4"},
    {u"1", u"3", u"1, 2, 3, 9.1, 11"},
    {u"2 3", u"*", u"1, 2, 3, 9.1, 11"},
    {u"4 5 6 7", u"*", u"1, 2, 3, 4, 5, 6, 7, 9.1, 11"},
    {u"8 10", u"*", u"8, 9.2, 9.3, 10"},
    {u"9", u"1", u"1, 2, 3, 9.1, 11"},
    {u"9", u"2 3", u"1.1, 1.2, 1.4, 9.2, 9.3"},
    {u"11", u"*", u"1, 11"},
    {u"21 22", u"*", u"21, 22"},
    {u"23", u"*", u"21, 22, 23"},
    {u"24 25", u"*", u"24, 25"},
    {u"26", u"*", u"24, 25, 26"},
};

// EN 287-6; a material that is not here is its own range.
constexpr TBaseMatRow cEN2876BaseMats[] = {
    {u"71", u"*", u"71, 72, 73"},
    {u"72", u"1 2", u"72.1, 72.2, 73"},
    {u"72", u"3", u"72.1, 72.2, 72.3, 73"},
    {u"72", u"4", u"72, 73"},
    {u"73", u"1", u"73.1"},
    {u"73", u"2", u"72, 73.1, 73.2"},
    {u"73", u"3", u"72, 73"},
    {u"74", u"*", u"74"},
};

// The older group designations (EN ISO 9606-3 to -5, EN 1418, EN ISO 14732
// and any other standard).
constexpr TMERangeRow cOlderBaseMats[] = {
    {u"W01", u"W01"},
    {u"W02", u"W02, W01"},
    {u"W03", u"W03, W02, W01"},
    {u"W04", u"W04, W02, W01"},
    {u"W11", u"W11 - viz ČSN EN 287-1, tab.4"},
    {u"W21", u"W21, W21+W22"},
    {u"W22", u"W22, W21, W22+W21"},
    {u"W23", u"W23, W22, W21"},
    {u"W31", u"W31, W33, W34, W35"},
    {u"W32 W36", u"W32, W36"},
    {u"W33", u"W33"},
    {u"W34 W35", u"W34, W35"},
    {u"W41", u"W41, W42, W43, W44, W45, W46, W47, W11"},
    {u"W42 W43 W44 W45 W46 W47", u"W42, W43, W44, W45, W46, W47, W11"},
    {u"W51 W52 W53 W54 W61 W62", u"W51, W52, W53, W54, W61, W62"},
    {u"51 52 53 54 61 62", u"51, 52, 53, 54, 61, 62"},
};

// EN ISO 13585, by the group (A to F) of the material.
constexpr TMERangeRow cISO13585BaseMats[] = {
    {u"A", u"A-A"}, {u"B", u"A-A,B-B,A-B"}, {u"C", u"C-C"}, {u"D", u"D-D"}, {u"E", u"E-E"}, {u"F", u"F-F"},
};

// EN ISO 13585, two different materials by the pair of their groups; any
// other pair is its own range.
constexpr TMERangeRow cISO13585BaseMatPairs[] = {
    {u"A-B B-A", u"A-A,A-B"}, {u"A-D D-A", u"D-A"}, {u"B-D D-B", u"D-A,D-B"},
    {u"E-D D-E", u"D-E"},     {u"A-E E-A", u"E-A"}, {u"E-B B-E", u"E-A,E-B"},
};

// EN ISO 17660: the material 1.2 and the main group 2; any other material
// is its own range.
constexpr QStringView cISO17660Material12 = u"1.2";
constexpr QStringView cISO17660Material12Range = u"1.1, 1.2";
constexpr int cISO17660MainGroup2 = 2;
constexpr QStringView cISO17660MainGroup2Range = u"2, 1.2, 1.1";

// The main group of a material (the number before the first "."), and its
// subgroup (the number after it); 0 when missing or no number.
int MainGroup(QStringView AMaterial)
{
    int r = 0;
    const qsizetype dot = AMaterial.indexOf(u'.');
    return TryStrToInt(dot < 0 ? AMaterial : AMaterial.left(dot), r) ? r : 0;
}

int Subgroup(QStringView AMaterial)
{
    int r = 0;
    const qsizetype dot = AMaterial.indexOf(u'.');
    return dot >= 0 && TryStrToInt(AMaterial.mid(dot + 1), r) ? r : 0;
}

// The row of the material's main group and subgroup, or nullptr;
// AMainGroupListed tells whether any row is of its main group.
const TBaseMatRow *FindBaseMat(std::span<const TBaseMatRow> ARows, QStringView AMaterial, bool &AMainGroupListed)
{
    const TMENumberKey main(MainGroup(AMaterial));
    const TMENumberKey sub(Subgroup(AMaterial));
    AMainGroupListed = false;
    for (const TBaseMatRow &row : ARows) {
        if (!ListHasNumber(row.MainGroups, main))
            continue;
        AMainGroupListed = true;
        if (ListHasNumber(row.Subgroups, sub))
            return &row;
    }
    return nullptr;
}

QString OlderBaseMatRange(QStringView AMaterial)
{
    const TMERangeRow *row = FindRange(cOlderBaseMats, AMaterial);
    return row ? TableText(row->Range) : QString();
}

// A filler that leaves the parent-material range of EN ISO 9606-1 to the
// material group: none, or "nm".
bool NoFiller(QStringView AFillMat)
{
    const QStringView filler = TrimCtl(AFillMat);
    return filler.isEmpty() || filler == u"nm";
}

// ---------------------------------------------------------------------------
// Filler and process

// A row of a table by process and filler ("*": any).
struct TProcessRow
{
    QStringView Processes;
    QStringView Fillers;
    QStringView Range;
};

// The first row for AProcess and AFillMat; nullptr when none. AProcessListed
// tells whether any row names the process.
const TProcessRow *FindProcessRow(std::span<const TProcessRow> ARows, QStringView AProcess, QStringView AFillMat,
                                  bool &AProcessListed)
{
    const TMENumberKey process(AProcess);
    AProcessListed = false;
    for (const TProcessRow &row : ARows) {
        if (!ListHasNumber(row.Processes, process))
            continue;
        AProcessListed = true;
        if (ListHasKey(row.Fillers, AFillMat))
            return &row;
    }
    return nullptr;
}

// EN 287-1 and EN ISO 9606-1. A process named here takes its range only
// from its own rows; any other process from cEN2871OtherProcessFillMats.
constexpr TProcessRow cEN2871FillMats[] = {
    {u"111", u"A R RA RB RC RR", u"A, RA, RB, RC, RR, R"},
    {u"111", u"B", u"B, A, RA, RB, RC, RR, R"},
    {u"111", u"C", u"C"},
    {u"114", u"R P V W Y Z", u"R, P, V, W, Y, Z"},
    {u"131", u"S", u"S"},
    {u"132 136", u"R P V W Y Z", u"R, P, V, W, Y, Z"},
    {u"132 136", u"M", u"S, M"},
    {u"132 136", u"B", u"B, R, P, V, W, Y, Z"},
    {u"135", u"S", u"S, M"},
    {u"138", u"M", u"M, S"},
    {u"141", u"S", u"S, nm"},
    {u"142", u"*", u"nm"},
    {u"143-147", u"S M", u"S, M, nm"},
    {u"143-147", u"nm", u"nm"},
};
constexpr TMERangeRow cEN2871OtherProcessFillMats[] = {
    {u"S", u"S, nm"},
    {u"nm", u"nm"},
};

// EN ISO 9606-3: by the process group (the first two digits).
constexpr TProcessRow cISO96063FillMats[] = {
    {u"14* 15*", u"S", u"S, nm"},
    {u"14* 15*", u"nm", u"nm"},
    {u"*", u"wm", u"wm"},
};

// EN ISO 17660.
constexpr TProcessRow cISO17660FillMats[] = {
    {u"111", u"A R RA RB RR", u"A, R, RA, RB, RR"},
    {u"111", u"B", u"B"},
    {u"135 136", u"S M", u"S, M"},
    {u"135 136", u"B", u"B, R, P, V, W, Y"},
    {u"135 136", u"R P V W Y", u"R, P, V, W, Y"},
};

// Any other standard, whatever the process.
constexpr TMERangeRow cOtherFillMats[] = {
    {u"nm", u"nm"},
    {u"wm", u"wm"},
    {u"A RA", u"A, RA"},
    {u"R RR RB RC B", u"A,RA,R,RR,RB,RC,B"},
    {u"C", u"C"},
    {u"S", u"S"},
};

// Filler-material groups of EN ISO 9606-1.
constexpr TMERangeRow cISO96061FillMatGroups[] = {
    {u"FM1 FM2", u"FM1,FM2"}, {u"FM3", u"FM1,FM2,FM3"}, {u"FM4", u"FM1,FM2,FM3,FM4"},
    {u"FM5", u"FM5"},         {u"FM6", u"FM5,FM6"},
};

// Processes of EN 287-1; any other process is its own range.
constexpr TProcessRow cEN2871Methods[] = {
    {u"131 133", u"*", u"131, 133"},
    {u"135", u"S", u"135, 138"},
    {u"135", u"*", u"135"},
    {u"138", u"*", u"135, 138"},
    {u"141 143 145", u"*", u"141,142,143,145"},
};

// Processes of EN ISO 9606-2: the process and 142.
constexpr TProcessRow cISO96062Methods[] = {
    {u"141", u"*", u"141,142"},
    {u"143", u"*", u"143,142"},
    {u"145", u"*", u"145,142"},
};

// Processes of EN ISO 9606-1, then the metal transfer of the processes
// that have one.
constexpr TProcessRow cISO96061Methods[] = {
    {u"121 125", u"*", u"121,125"},
    {u"135 138", u"*", u"135,138"},
    {u"141 143 145", u"*", u"141,142,143,145"},
};
constexpr QStringView cMetalTransferProcesses = u"131 135 138";
// A transfer that is not here is written behind "-".
constexpr TMERangeRow cMetalTransfers[] = {
    {u"D", u"-D,G,S,P"},
};

// Processes of EN ISO 14732: the process group.
constexpr TProcessRow cISO14732Methods[] = {
    {u"13*", u"*", u"13"},
};

// ---------------------------------------------------------------------------
// Weld type

// EN ISO 17660 by weld type and joint; any other type has no range.
struct TJointTypeRow
{
    QStringView Type;
    QStringView Joints;
    QStringView Range;
};
constexpr TJointTypeRow cISO17660Types[] = {
    {u"BW", u"*", u"BW-B"},
    {u"FW", u"CJ", u"FW-CJ"},
    {u"FW", u"*", u"FW-LJ,FW-SJ,FW-SLJ,FW-STB,FW-SIB,FW-SOB"},
};

// EN 287-6; any other type is its own range.
constexpr TMERangeRow cEN2876Types[] = {
    {u"CPH", u"CPH"},
    {u"FW", u"FW, CPH"},
    {u"BW", u"BW, FW, CPH"},
    {u"CPC", u"CPC, CPH"},
};

// The rest: a butt weld qualifies fillet welds too, except under EN 287-1
// and EN ISO 9606-1, where only a piece with an additional fillet weld
// does.
constexpr QStringView cButtWeld = u"BW";
constexpr QStringView cButtWeldRange = u"BW / FW";
constexpr QStringView cFilletWeldRange = u"FW";
constexpr QStringView cAdditionalFilletWeldCodes = u"1 9606";

// The fillet-weld positions of a butt-weld piece with an additional fillet
// weld, by standard.
constexpr TMERangeRow cFWPositionsFromBWPiece[] = {
    {u"9606", u"PA,PB"},
};

// ---------------------------------------------------------------------------
// Weld details

// Side and backing ("*": any) under the standards of Codes ("*": any). A
// Suffix follows the range except under cNoSuffixCodes.
struct TDetailRow
{
    QStringView Codes;
    QStringView Side;
    QStringView Backings;
    QStringView Range;
    QStringView Suffix;
};
constexpr TDetailRow cDetails[] = {
    {u"9606", u"ss", u"mb", u"ss-mb; bs", {}},
    {u"9606", u"ss", u"nb", u"ss-nb,mb,gb,fb; bs", {}},
    {u"9606", u"ss", u"gb", u"ss-mb,gb; bs", {}},
    {u"9606", u"ss", u"fb", u"ss-mb,fb; bs", {}},
    {u"9606", u"ss", u"*", u"", {}},
    {u"*", u"ss", u"mb gg", u"ss-mb; bs", u"-gg"},
    {u"*", u"ss", u"nb", u"ss-nb,mb; bs", u"-ng,gg"},
    {u"1 2 9606 17660 17662", u"bs", u"*", u"ss-mb; bs", {}},
    {u"*", u"bs", u"gg", u"ss-mb; bs-gg", {}},
    {u"*", u"bs", u"ng", u"ss-mb; bs-ng,gg", {}},
    {u"*", u"bs", u"*", u"bs", {}},
    {u"*", u"ci", u"*", u"ci", {}},
};
// EN 287-1 and EN ISO 17660.
constexpr QStringView cNoSuffixCodes = u"1 17660 17662";

constexpr QStringView cDetailSeparator = u"; ";

// A layer value (Boolean, "ml", "sl" or a number) as single (False) or
// multi-layer (True); Null for "". Any other text raises.
QVariant MultilineFlag(const QVariant &AValue)
{
    if (AValue.typeId() != QMetaType::QString)
        return VarIntToBool(AValue);
    const QString text = AValue.toString();
    if (text.isEmpty())
        return QVariant();
    if (text == u"ml" || text == u"sl")
        return text == u"ml";
    throw EConvertError(QStringLiteral("Chybný kód vícevrstvého svařování \"%1\"").arg(text));
}

// Appends APart behind "; " (none before the first part).
void AppendDetail(QString &AText, const QString &APart)
{
    if (!AText.isEmpty())
        AText += cDetailSeparator;
    AText += APart;
}

// ---------------------------------------------------------------------------
// Brazing variables of EN ISO 13585

constexpr TMERangeRow cSolderApplyingMethods[] = {
    {u"FF", u"FF,PP"},
    {u"PP", u"PP"},
};
constexpr TMERangeRow cSolderApplyingDirections[] = {
    {u"H", u"H,VD"},
    {u"VD", u"VD"},
    {u"VU", u"H,VD,VU"},
};

// The range of a field's value in a table; Null when the table has none.
QVariant ValueRange(std::span<const TMERangeRow> ARows, const TMEExamValue &AValue)
{
    const TMERangeRow *row = FindRange(ARows, TMEValueText(AValue).View());
    return row ? QVariant(TableText(row->Range)) : QVariant();
}

// ---------------------------------------------------------------------------
// Product form

// "larger" as a variant comparison: Null is smaller than any number.
bool Larger(const TMEExamValue &AValue, double ALimit) { return !AValue.IsNull() && AValue.ToFloat() > ALimit; }

constexpr double cSmallTubeDiameter = 25;

} // namespace

// ---------------------------------------------------------------------------
// Parent material

QVariant TMEWeldersENExam::RangeBaseMat() const
{
    return NullOnError([&]() -> QVariant {
        const TENNorm norm = Norm();
        if (FZaklmat2.IsNull() || FZaklmat2.Value().SameAs(FZaklmat1.Value()))
            return GetRangeBaseMatEx(norm, TENZaklmat::FromString(FZaklmat1.Value().ToString()),
                                     FPridmat1.Value().ToString());
        // Two different parent materials.
        const QString material1 = FZaklmat1.Value().ToString();
        const QString material2 = FZaklmat2.Value().ToString();
        switch (norm.ENCode()) {
        case 9606:
            if (NoFiller(TMEValueText(FPridmat1.Value()).View()))
                return material1 + QStringLiteral(" / ") + material2;
            return TranslateStr(QStringLiteral("-"));
        case 13585: {
            const QString pair = TENZaklmat::GetISO13585Group(material1) + u'-' + TENZaklmat::GetISO13585Group(material2);
            const TMERangeRow *row = FindRange(cISO13585BaseMatPairs, pair);
            return row ? TableText(row->Range) : pair;
        }
        default:
            return material1 + QStringLiteral(" / ") + material2;
        }
    });
}

QString TMEWeldersENExam::GetRangeBaseMatEx(const TENNorm &AEN, const TENZaklmat &ABaseMat,
                                            const QString &AFillMat) const
{
    try {
        const QString &material = ABaseMat.Value();
        bool mainGroupListed = false;
        switch (AEN.ENCode()) {
        case 1:
        case 2: {
            if (const TBaseMatRow *row = FindBaseMat(cEN2871BaseMats, material, mainGroupListed))
                return TableText(row->Range);
            if (!mainGroupListed && material.startsWith(u'W'))
                return OlderBaseMatRange(material);
            return QString();
        }
        case 6: {
            const TBaseMatRow *row = FindBaseMat(cEN2876BaseMats, material, mainGroupListed);
            return row ? TableText(row->Range) : material;
        }
        case 9606: {
            if (!NoFiller(AFillMat))
                return TranslateStr(QStringLiteral("-"));
            // A material without a main group (none given, an older "W"
            // group) has no group to qualify: no range rather than "0".
            const int mainGroup = MainGroup(material);
            return mainGroup > 0 ? QString::number(mainGroup) : QString();
        }
        case 13133:
        case 24394:
            return material;
        case 13585: {
            const TMERangeRow *row = FindRange(cISO13585BaseMats, TENZaklmat::ISO13585GroupOf(material));
            return row ? TableText(row->Range) : QString();
        }
        case 17660:
        case 17662:
            if (material == cISO17660Material12)
                return TableText(cISO17660Material12Range);
            if (MainGroup(material) == cISO17660MainGroup2)
                return TableText(cISO17660MainGroup2Range);
            return material;
        default:
            return OlderBaseMatRange(material);
        }
    } catch (const Exception &) {
        return QString();
    }
}

// ---------------------------------------------------------------------------
// Filler material and its group

QVariant TMEWeldersENExam::RangeFillMat1() const
{
    return NullOnError([&]() -> QVariant {
        return GetRangeFillMatEx(Norm(), TENMethod::FromVariant(Metoda1()), FPridmat1.Value().ToString());
    });
}

QVariant TMEWeldersENExam::RangeFillMat2() const
{
    return NullOnError([&]() -> QVariant {
        if (FPridmat2.IsNull() || FMetoda2.IsNull())
            return QString();
        return GetRangeFillMatEx(Norm(), TENMethod::FromVariant(Metoda2()), FPridmat2.Value().ToString());
    });
}

QString TMEWeldersENExam::GetRangeFillMatEx(const TENNorm &AEN, const TENMethod &AMethod, const QString &AFillMat)
{
    const QString &process = AMethod.Value();
    bool processListed = false;
    const TProcessRow *row = nullptr;
    switch (AEN.ENCode()) {
    case 1:
    case 9606:
        row = FindProcessRow(cEN2871FillMats, process, AFillMat, processListed);
        if (!row && !processListed) {
            const TMERangeRow *other = FindRange(cEN2871OtherProcessFillMats, AFillMat);
            return other ? TableText(other->Range) : AFillMat;
        }
        break;
    case 3:
        row = FindProcessRow(cISO96063FillMats, process, AFillMat, processListed);
        break;
    case 4:
    case 13133:
        return AFillMat;
    case 6:
        return QString();
    case 13585:
        return TENSolderRec::GetSolderGroup(AFillMat);
    case 17660:
    case 17662:
        row = FindProcessRow(cISO17660FillMats, process, AFillMat, processListed);
        break;
    default: {
        const TMERangeRow *other = FindRange(cOtherFillMats, AFillMat);
        return other ? TableText(other->Range) : AFillMat;
    }
    }
    return row ? TableText(row->Range) : AFillMat;
}

QVariant TMEWeldersENExam::RangeFillMatGroup1() const
{
    if (FFillMatGroup1.IsNull() || FPridmat1.Value().TextIs(u"nm"))
        return QString();
    return GetRangeFillMatGroupEx(Norm(), TENFillMatGroup::FromString(FFillMatGroup1.Value().ToString()));
}

QVariant TMEWeldersENExam::RangeFillMatGroup2() const
{
    if (FFillMatGroup2.IsNull() || FPridmat2.Value().TextIs(u"nm"))
        return QString();
    return GetRangeFillMatGroupEx(Norm(), TENFillMatGroup::FromString(FFillMatGroup2.Value().ToString()));
}

QString TMEWeldersENExam::GetRangeFillMatGroupEx(const TENNorm &AEN, const TENFillMatGroup &AFillMatGroup)
{
    if (AEN.ENCode() != 9606)
        return QString();
    const TMERangeRow *row = FindRange(cISO96061FillMatGroups, AFillMatGroup.FValue);
    return row ? TableText(row->Range) : QString();
}

// ---------------------------------------------------------------------------
// Process

QVariant TMEWeldersENExam::RangeMethod1() const
{
    return NullOnError([&]() -> QVariant {
        return GetRangeMethodEx(Norm(),
                                TENMethod::Create(FMetoda1.Value().ToString(), FMetalTransfer1.Value().ToString()),
                                FPridmat1.Value().ToString());
    });
}

QVariant TMEWeldersENExam::RangeMethod2() const
{
    return NullOnError([&]() -> QVariant {
        if (FMetoda2.IsNull())
            return QString();
        const TMEExamField &filler = FPridmat2.IsNull() ? FPridmat1 : FPridmat2;
        return GetRangeMethodEx(Norm(),
                                TENMethod::Create(FMetoda2.Value().ToString(), FMetalTransfer2.Value().ToString()),
                                filler.Value().ToString());
    });
}

QString TMEWeldersENExam::GetRangeMethodEx(const TENNorm &AEN, const TENMethod &AMethod, const QString &AFillMat)
{
    const QString &process = AMethod.Value();
    const auto range = [&](std::span<const TProcessRow> ARows) {
        bool processListed = false;
        const TProcessRow *row = FindProcessRow(ARows, process, AFillMat, processListed);
        return row ? TableText(row->Range) : process;
    };
    switch (AEN.ENCode()) {
    case 1:
        return range(cEN2871Methods);
    case 2:
        return range(cISO96062Methods);
    case 9606: {
        QString r = range(cISO96061Methods);
        const QString &transfer = AMethod.MetalTransfer();
        if (!transfer.isEmpty() && ListHasNumber(cMetalTransferProcesses, TMENumberKey(process))) {
            if (r.size() > 3)
                r += u';';
            const TMERangeRow *row = FindRange(cMetalTransfers, transfer);
            r += row ? TableText(row->Range) : u'-' + transfer;
        }
        return r;
    }
    case 14732:
        return range(cISO14732Methods);
    default:
        return process;
    }
}

// ---------------------------------------------------------------------------
// Weld type

QVariant TMEWeldersENExam::RangeType() const
{
    const TENNorm norm = Norm();
    const QVariant additionalWeld = VarIntToBool(DoplnkovySvar());
    QString r = GetRangeTypeEx(norm, FDruh.Value().ToString(), FDruhSpoje.Value().ToString(), additionalWeld);
    // The positions belong to the fillet weld of a butt-weld piece: a flag
    // left on another weld type qualifies nothing more.
    if (norm.ENCode() == 9606 && FDruh.Value().TextIs(cButtWeld) && !additionalWeld.isNull() &&
        additionalWeld.toBool())
        r += QStringLiteral(" (") + TranslateStr(QStringLiteral("Pouze polohy")) + u' ' +
             GetRangeFWPositionFromBWPiece(norm, FTvar.Value().ToString()) + u')';
    return r;
}

QString TMEWeldersENExam::GetRangeTypeEx(const TENNorm &AEN, const QString &AType1, const QString &AType2,
                                         const QVariant &AAditionalWeld)
{
    const int code = AEN.ENCode();
    if (TENNorm::IsEN17660Code(code)) {
        for (const TJointTypeRow &row : cISO17660Types)
            if (AType1 == row.Type && ListHasKey(row.Joints, AType2))
                return TableText(row.Range);
        return QString();
    }
    if (code == 6) {
        const TMERangeRow *row = FindRange(cEN2876Types, AType1);
        return row ? TableText(row->Range) : AType1;
    }
    if (code == 13585)
        return AType1;
    if (AType1 != cButtWeld)
        return TableText(cFilletWeldRange);
    const bool additionalWeld = !AAditionalWeld.isNull() && VarIntToBool(AAditionalWeld).toBool();
    if (ListHasNumber(cAdditionalFilletWeldCodes, code) && !additionalWeld)
        return TableText(cButtWeld);
    return TableText(cButtWeldRange);
}

QString TMEWeldersENExam::GetRangeFWPositionFromBWPiece(const TENNorm &AEN, const QString &)
{
    for (const TMERangeRow &row : cFWPositionsFromBWPiece)
        if (ListHasNumber(row.Keys, AEN.ENCode()))
            return TableText(row.Range);
    return QString();
}

// ---------------------------------------------------------------------------
// Product form

QVariant TMEWeldersENExam::RangeForm() const
{
    QString r;
    try {
        const int code = Norm().ENCode();
        const TMEValueText form(FTvar.Value());
        switch (code) {
        case 1:
        case 9606:
            if (form.View() == u"T")
                r = Larger(FPrumer.Value(), cSmallTubeDiameter) ? QStringLiteral("T / P") : QStringLiteral("T");
            else
                r = QStringLiteral("P, T D≥500");
            break;
        case 3:
        case 5:
            if (form.View() == u"P") {
                const TMEValueText position(FPoloha.Value());
                r = position.View() == u"PE" || position.View() == u"PF" ? QStringLiteral("P / T D > 500")
                                                                         : QStringLiteral("P");
            } else {
                r = Larger(FPrumer.Value(), cSmallTubeDiameter) ? QStringLiteral("T / P") : QStringLiteral("T");
            }
            break;
        case 13585:
            r = form.View().toString();
            break;
        default:
            r = form.View() == u"P" ? QStringLiteral("P") : QStringLiteral("T / P");
            break;
        }
    } catch (const Exception &) {
    }
    return r;
}

// ---------------------------------------------------------------------------
// Weld details

QVariant TMEWeldersENExam::RangeDetailsMethod1() const
{
    return NullOnError([&]() -> QVariant {
        return GetRangeDetailsEx(Norm(), Koren1(), Koren2(), Vicevrstvy(), SmerSvarovani(), WeldMetal());
    });
}

QVariant TMEWeldersENExam::RangeDetailsMethod2() const
{
    return NullOnError([&]() -> QVariant {
        if (FMetoda2.IsNull())
            return QString();
        // The second process of a butt weld welds from one side on the
        // material of the first.
        const bool buttWeld = FDruh.Value().TextIs(cButtWeld);
        return GetRangeDetailsEx(Norm(), buttWeld ? QVariant(QStringLiteral("ss")) : QVariant(),
                                 buttWeld ? QVariant(QStringLiteral("mb")) : QVariant(), Vicevrstvy(), SmerSvarovani(),
                                 WeldMetal());
    });
}

QString TMEWeldersENExam::GetRangeDetailsEx(const TENNorm &AEN, const QVariant &ARoot1, const QVariant &ARoot2,
                                            const QVariant &AMultiline, const QVariant &ARun,
                                            const QVariant &AWeldMetal)
{
    const TMENumberKey code(AEN.ENCode());
    const QString side = VarToStr(ARoot1);
    const QString backing = VarToStr(ARoot2);
    QString r;
    for (const TDetailRow &row : cDetails) {
        if (ListHasNumber(row.Codes, code) && row.Side == side && ListHasKey(row.Backings, backing)) {
            r = TableText(row.Range);
            if (!row.Suffix.isEmpty() && !ListHasNumber(cNoSuffixCodes, code))
                r += row.Suffix;
            break;
        }
    }
    if (!AMultiline.isNull()) {
        const QVariant multiline = MultilineFlag(AMultiline);
        if (!multiline.isNull())
            AppendDetail(r, multiline.toBool() ? QStringLiteral("sl,ml") : QStringLiteral("sl"));
    }
    if (!ARun.isNull())
        AppendDetail(r, VarToStr(ARun));
    if (!AWeldMetal.isNull())
        AppendDetail(r, VarToStr(AWeldMetal));
    return r;
}

// ---------------------------------------------------------------------------
// Brazing variables of EN ISO 13585

QVariant TMEWeldersENExam::RangeSolderApplyingMethod() const
{
    return ValueRange(cSolderApplyingMethods, FSolderApplyingMethod.Value());
}

QVariant TMEWeldersENExam::RangeSolderApplyingDirection() const
{
    return ValueRange(cSolderApplyingDirections, FSolderApplyingDirection.Value());
}
