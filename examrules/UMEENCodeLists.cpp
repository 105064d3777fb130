/*
 * Supplies the fixed code lists of the exam designation fields and the rules that depend on their
 * codes. The constant tables are the single source: GetENCodeList turns one into rows, and the
 * Add... fillers put an optional Null row behind them. TENMultiRunWeld checks its text against the
 * same layer table and converts between code and Boolean. The backing rule picks its codes from
 * the standard's number and the weld detail.
 */
#include "examrules/UMEENCodeLists.h"

#include "core/base/MEUtils.h"
#include "examrules/UMEExamConvert.h"

using namespace examrules;

namespace {

// The order of the pairs here and in the tables below is the order of the rows handed out. The
// descriptions are read as UTF-8.
constexpr TMECodeDesc cForms[] = {
    {"P", "Plech"},
    {"T", "Trubka"},
    {"O", "Jiný spoj"},
};

constexpr TMECodeDesc cWeldTypes[] = {
    {"BW", "Tupý svar"},
    {"FW", "Koutový svar"},
    {"CPC", "Simulovaná trhlina"},
    {"CPH", "Slepý otvor"},
    {"OW", "Jiný spoj"},
};

constexpr TMECodeDesc cJointTypes[] = {
    {"B", "Tupý spoj"},
    {"O", "Přeplátovaný spoj"},
    {"T", "T-spoj"},
};

constexpr TMECodeDesc cWeldDetails[] = {
    {"ss", "Svařování z jedné strany"},
    {"bs", "Oboustranné svařování"},
    {"ci", "Vložení příd. materiálu"},
};

constexpr TMECodeDesc cBackings[] = {
    {"nb", "Svařování bez podložky"},
    {"mb", "Na materiálové podložce"},
    {"ng", "Bez drážkování kořene"},
    {"gg", "S drážkováním kořene"},
    {"fb", "Na tavidlové podložce"},
    {"gb", "S plynnou ochranou kořene"},
};

constexpr TMECodeDesc cRunWelds[] = {
    {"sl", "Jednovrstvý svar"},
    {"ml", "Vícevrstvý svar"},
};

constexpr TMECodeDesc cWeldDirections[] = {
    {"lw", "Svařování vpřed"},
    {"rw", "Svařování vzad"},
};

constexpr TMECodeDesc cWeldMetals[] = {
    {"hw", "Homogenní svarový kov"},
    {"sw", "Polohomogenní svarový kov"},
    {"nw", "Nehomogenní svarový kov"},
};

// Must match the spelling in cRunWelds, because the Boolean conversions compare with it exactly.
const QString cMultiLayer = QStringLiteral("ml");

} // namespace

TMECodeList GetENCodeList(TENCodeListKind AKind)
{
    // The tables are passed with false, so that the Null row comes from WithEndRecord alone and
    // cannot appear twice.
    switch (AKind) {
    case TENCodeListKind::Forms:
        return MECodeListFromTable(cForms, false);
    case TENCodeListKind::WeldTypes:
        return MECodeListFromTable(cWeldTypes, false);
    case TENCodeListKind::JointTypes:
        return MECodeListFromTable(cJointTypes, false);
    case TENCodeListKind::WeldDetails:
        return MECodeListFromTable(cWeldDetails, false);
    case TENCodeListKind::Backings:
        return MECodeListFromTable(cBackings, false);
    case TENCodeListKind::RunWelds:
        return MECodeListFromTable(cRunWelds, false);
    case TENCodeListKind::WeldDirections:
        return MECodeListFromTable(cWeldDirections, false);
    case TENCodeListKind::WeldMetals:
        return MECodeListFromTable(cWeldMetals, false);
    }
    // Reached only by a value that is none of the enumerators; it gives an empty list.
    return {};
}

static TMECodeList WithEndRecord(TMECodeList AList, bool AAddEndNullRecord)
{
    if (AAddEndNullRecord)
        AList.append(TMECodeListItem{});
    return AList;
}

TMECodeList AddFormsToDataset(bool AAddEndNullRecord)
{
    return WithEndRecord(GetENCodeList(TENCodeListKind::Forms), AAddEndNullRecord);
}

TMECodeList AddWeldTypesToDataset(bool AAddEndNullRecord)
{
    return WithEndRecord(GetENCodeList(TENCodeListKind::WeldTypes), AAddEndNullRecord);
}

TMECodeList AddJointTypesToDataset(bool AAddEndNullRecord)
{
    return WithEndRecord(GetENCodeList(TENCodeListKind::JointTypes), AAddEndNullRecord);
}

TMECodeList AddWeldDetailsToDataset(bool AAddEndNullRecord)
{
    return WithEndRecord(GetENCodeList(TENCodeListKind::WeldDetails), AAddEndNullRecord);
}

TMECodeList AddBackingsToDataset(bool AAddEndNullRecord)
{
    return WithEndRecord(GetENCodeList(TENCodeListKind::Backings), AAddEndNullRecord);
}

TMECodeList AddWeldDirectionsToDataset(bool AAddEndNullRecord)
{
    return WithEndRecord(GetENCodeList(TENCodeListKind::WeldDirections), AAddEndNullRecord);
}

QVariant GetWeldDetailBackings(const TENNorm &AEN, const QString &ADetail)
{
    const int code = AEN.ENCode();
    // Covers the codes 1 to 6 and 9606. Any other standard gives Null, which differs from the list
    // with one empty text built below.
    if (!(code == 1 || code == 6 || code == 9606 || (code >= 2 && code <= 5)))
        return QVariant();
    QStringList r;
    if (ADetail == u"ss") {
        r << QStringLiteral("nb") << QStringLiteral("mb");
        // Under 9606 a single-sided weld thus offers nb, mb, gb, fb in this order; under the other
        // covered codes only nb and mb.
        if (code == 9606)
            r << QStringLiteral("gb") << QStringLiteral("fb");
    } else if (ADetail == u"bs" && !(code == 1 || code == 2 || code == 9606)) {
        r << QStringLiteral("ng") << QStringLiteral("gg");
    } else {
        // Taken by any other detail, such as "ci" or an empty one, and by "bs" under the codes 1,
        // 2 and 9606: the only choice is then an empty backing. Under code 3, "bs" still gives ng
        // and gg.
        r << QString();
    }
    QVariant list;
    VarArrayAddStrings(list, r);
    return list;
}

QVariant TENNorm::GetWeldDetailBackings(const TENNorm &AEN, const QString &ADetail)
{
    // The leading :: is needed: without it the name would find this member again and the call
    // would never end.
    return ::GetWeldDetailBackings(AEN, ADetail);
}

// ---------------------------------------------------------------------------
// TENMultiRunWeld

void TENMultiRunWeld::CheckValue() const
{
    // The empty code is valid and means that no layer was given.
    if (FValue.isEmpty())
        return;
    for (const TMECodeDesc &d : cRunWelds)
        if (FValue.compare(QLatin1String(d.Code), Qt::CaseInsensitive) == 0)
            return;
    throw Exception(QStringLiteral("Chybný kód vícevrstvého svařování \"%1\"").arg(FValue));
}

TENMultiRunWeld TENMultiRunWeld::FromString(const QString &AValue)
{
    TENMultiRunWeld r;
    r.FValue = TrimCtl(AValue);
    // Checked before lowering, so the error shows the text as typed, only trimmed. " ML " passes
    // as "ML" and is then stored as "ml".
    r.CheckValue();
    // A code typed in capitals means the same layer: store it as the list
    // spells it, so that "ML" reads as multi-layer and not as single-layer.
    r.FValue = r.FValue.toLower();
    return r;
}

TENMultiRunWeld TENMultiRunWeld::FromBool(bool AValue)
{
    TENMultiRunWeld r;
    r.FValue = AValue ? cMultiLayer : QStringLiteral("sl");
    return r;
}

TENMultiRunWeld TENMultiRunWeld::FromVariant(const QVariant &AValue)
{
    // Tested before the type, since a Null of Boolean type would otherwise read as False and
    // become "sl".
    if (AValue.isNull())
        return TENMultiRunWeld();
    if (AValue.typeId() == QMetaType::Bool)
        return FromBool(AValue.toBool());
    if (AValue.typeId() == QMetaType::QString)
        return FromString(AValue.toString());
    // Numbers end here too: 1 gives the empty code, not "ml".
    return TENMultiRunWeld();
}

QVariant TENMultiRunWeld::AsVariantBool() const
{
    if (FValue.isEmpty())
        return QVariant();
    // An exact comparison is enough, as FromString and FromBool store the code only in lower case.
    return FValue == cMultiLayer;
}

QVariant TENMultiRunWeld::VarStrToVarBool(const QVariant &AValue)
{
    if (AValue.isNull())
        return AValue;
    // Compares the text exactly, so the caller must pass the list's lower-case spelling. An empty
    // text is not Null and gives False here, while AsVariantBool gives Null for an empty code.
    return AValue.toString() == cMultiLayer;
}

TMECodeList TENMultiRunWeld::AddRunWeldsToDataset(bool AAddEndNullRecord)
{
    TMECodeList r = GetENCodeList(TENCodeListKind::RunWelds);
    // Gives False to "sl" and True to "ml". The closing row is appended afterwards and keeps its
    // BoolValue Null.
    for (TMECodeListItem &item : r)
        item.BoolValue = VarStrToVarBool(item.Code);
    return WithEndRecord(r, AAddEndNullRecord);
}
