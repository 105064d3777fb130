/*
 * Holds a fixed table of solder designations and answers questions about designation texts. The
 * group rows expand once into a flat list of symbols with descriptions, which callers receive as a
 * copy. Finding a group and validating a designation do not use that list: both go by FindPrefix,
 * so a designation absent from the table still has a group and can pass the check. A designation
 * object merely carries its cleaned text from one variant to another and checks nothing.
 */
#include "examrules/UMEISO17672Solders.h"

#include "examrules/UMEExamConvert.h"

#include <QStringList>

using namespace examrules;

namespace {

// Group prefixes in the order in which they are tried ("CuP" before "Cu").
const char *const cPrefixes[] = {"Al", "Mg", "Ag", "CuP", "Cu", "Ni", "Pd", "Au"};

// One description shared by several designations: each number is joined to Prefix, so Al with "105
// 107" yields Al105 and Al107. Exactly one blank may stand between numbers, since the split keeps
// empty parts and a second blank would add a row with the bare prefix.
struct TSolderGroup
{
    const char *Prefix;
    const char *Description;
    const char *Numbers; // blank-separated, as written in the symbols
};

const TSolderGroup cSolderGroups[] = {
    {"Al", "Slitina Al-Si", "105 107 110 112"},
    {"Al", "Slitina Al-Si-Cu", "210"},
    {"Al", "Slitina Al-Si-Mg", "310 311 315 317"},
    {"Al", "Slitina Al-Si-Zn", "410 415"},
    {"Mg", "Slitina Mg", "001"},
    {"Ag", "Slitina Ag-Cu-Zn-Sn", "125 130 134 138 140 145 155 156 160"},
    {"Ag", "Slitina Ag-Cu-Zn", "205 212 225 230 235 244 245 250 265 270 272"},
    {"Ag", "Slitina Ag-Cu-Zn-Cd", "326 330 335 340 345 350 351"},
    {"Ag", "Slitina Ag-Cu-Zn-Ni-Mn", "425 427 440 449 450 454 456 463 485"},
    {"CuP", "Slitina CuP", "178 179 180 181 182"},
    {"CuP", "Slitina Ag-CuP", "279 280 281 282 283 283a 284 285 286"},
    {"CuP", "Slitina CuSn-Si-Sb", "385 386 389"},
    {"Cu", "Měď-kysličník měďný", "087 099"},
    {"Cu", "Měď (99,9% min.)", "102 110 141"},
    {"Cu", "Slitina Cu-Ag", "188"},
    {"Cu", "Slitina Cu-Ni", "186"},
    {"Cu", "Slitina Cu-Sn", "922 925"},
    {"Cu", "Slitina Cu-Zn", "470 470a 471 670 680 681 773"},
    {"Cu", "Slitina Cu-Si-Mn", "511 521 541"},
    {"Cu", "Slitina Cu-Al", "551 561 565"},
    {"Cu", "Slitina Cu-Mn-Ni", "571 595"},
    {"Ni", "Slitina Ni-Cr-B", "600 610 612 620"},
    {"Ni", "Slitina Ni-Si-B", "630 631"},
    {"Ni", "Slitina Ni-Cr-Si", "650 655 660 661"},
    {"Ni", "Slitina Ni-W-Cr", "670 671"},
    {"Ni", "Slitina Ni-P", "700 710 720"},
    {"Ni", "Slitina Ni-Mn-Si-Cu alloys", "800"},
    {"Ni", "Slitina Ni-Cr-B-Si-Cu-Mo-Nb", "810"},
    {"Ni", "Slitina Co-Ni-Si-W", "900"},
    {"Pd", "Palladiová tvrdá pájka", "287 288 387 388 481 483 484 485 496 587 597 647 657"},
    {"Au", "Tvrdá pájka se zlatem", "295 300 351 354 375 503 507 625 700 752 755 800 801 827 927"},
};

// The symbol = description list, built once on first use.
const TMECodeList &SolderTable()
{
    static const TMECodeList table = [] {
        TMECodeList r;
        for (const TSolderGroup &g : cSolderGroups) {
            const QString description = QString::fromUtf8(g.Description);
            for (const QString &n : QString::fromLatin1(g.Numbers).split(u' '))
                r.append(TMECodeListItem{QString::fromLatin1(g.Prefix) + n, description, {}});
        }
        return r;
    }();
    return table;
}

// The prefix with which the text begins, ignoring case, or "".
QString FindPrefix(const QString &AText)
{
    // The first match wins: with Cu tried first, "cup279" would answer Cu.
    for (const char *p : cPrefixes)
        if (AText.startsWith(QLatin1String(p), Qt::CaseInsensitive))
            return QString::fromLatin1(p);
    return QString();
}

} // namespace

TENSolderRec TENSolderRec::FromVariant(const QVariant &AValue)
{
    TENSolderRec r;
    r.FValue = TrimCtl(VarToStr(AValue)).remove(u' ');
    return r;
}

QVariant TENSolderRec::ToVariant() const { return TrimToVarNull(FValue).isNull() ? QVariant() : QVariant(FValue); }

TMECodeList TENSolderRec::AddSoldersToDataset(bool AAddEndNullRecord)
{
    // Works on a copy, so the extra row never reaches the shared static table.
    TMECodeList r = SolderTable();
    if (AAddEndNullRecord)
        r.append(TMECodeListItem{});
    return r;
}

QString TENSolderRec::GetSolderGroup(const QString &ASolder)
{
    const QString t = TrimCtl(ASolder);
    const QString prefix = FindPrefix(t);
    return prefix.isEmpty() ? t : prefix;
}

bool TENSolderRec::ValidateForISO13585(const QString &AValue, QString &AError)
{
    // The start common to both messages is set before the checks; a failing check adds its reason,
    // and success clears the text again.
    AError = QStringLiteral("Označení pájky \"%1\" není platné. ").arg(AValue);
    const QString t = TrimCtl(AValue);
    if (FindPrefix(t).isEmpty()) {
        AError += QStringLiteral("Označení pájky musí začínat na: Al,Mg,Ag,CuP,Cu,Ni,Pd nebo Au");
        return false;
    }
    // Five characters are the length of the shortest table symbols, a two-letter prefix with three
    // digits.
    if (t.size() < 5) {
        AError += QStringLiteral("Označení pájky musí mít formát typu Al105 dle EN ISO 17672");
        return false;
    }
    AError.clear();
    return true;
}
