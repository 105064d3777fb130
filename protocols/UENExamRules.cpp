/*
 * Works out, for the exam-record dialogs of several welding and brazing standards, which editors
 * are open, which codes they offer, which values a new row or a chosen procedure document brings
 * in, and which required value is missing. Nothing is kept between calls: a row or document goes
 * in as a map, and a fresh state, map or failure comes back. The rule functions hand a lambda to
 * Settle, which repeats it and clears values until the row is stable. The check functions run no
 * rules themselves, so a value the rules would have cleared still counts as filled there.
 */
#include "protocols/UENExamRules.h"

#include "protocols/UExamRecordEngine.h"

#include "examrules/UMEENCodeLists.h"
#include "examrules/UMEExamConvert.h"
#include "examrules/UMEISO4063Methods.h"

#include <algorithm>

namespace {

using TRulePass = std::function<void(TENRecordState &)>;

// Codes are compared with literals such as "FW" or "311" after trimming, so padding blanks make no
// difference. A field missing from the row reaches VarToStr as an invalid variant.
QString Text(const QVariantMap &ARow, const QString &AField)
{
    return examrules::VarToStr(ARow.value(AField)).trimmed();
}

// The standard code of the row; 0 when none is chosen.
int Standard(const QVariantMap &ARow)
{
    // ok stays false for a null and is set to false for text that is no number, so both give 0,
    // which the rules below read as "no standard yet".
    const QVariant v = ARow.value(QStringLiteral("CISLOEN"));
    bool ok = false;
    const int code = v.isNull() ? 0 : v.toInt(&ok);
    return ok ? code : 0;
}

bool IsAnyOf(int ACode, std::initializer_list<int> ACodes)
{
    return std::find(ACodes.begin(), ACodes.end(), ACode) != ACodes.end();
}

// Runs the rules until the row no longer changes: a disabled or hidden
// editor loses its value, a value its lookup no longer offers is cleared,
// and a cleared value may change the state of another editor.
TENRecordState Settle(const QVariantMap &ARow, const TRulePass &APass)
{
    TENRecordState state;
    state.Row = ARow;
    // Every pass either clears a value or ends; the bound only guards
    // against rules that would keep setting each other.
    for (int pass = 0; pass < 16; ++pass) {
        const QVariantMap before = state.Row;
        // The answers of the previous pass are dropped, so the state describes the latest pass
        // alone. A rule may therefore simply leave an entry out, as EN1418Rules does with the
        // group items when no standard is chosen.
        state.Enabled.clear();
        state.Visible.clear();
        state.Allowed.clear();
        state.GroupItems.clear();
        APass(state);
        for (auto it = state.Row.begin(); it != state.Row.end(); ++it) {
            // Nulls are skipped, so a field cleared in one pass causes no further change in the
            // next.
            if (it.value().isNull())
                continue;
            const bool dropped = !state.IsActive(it.key());
            // A field without an entry in Allowed accepts any code, while one with an empty list
            // accepts none. A cleared field keeps its key with a null value, so the caller still
            // finds it in the row. Example: with KOREN1 "ss", changing DRUH from "BW" to "FW"
            // disables KOREN1, and this loop sets it to null in the same pass.
            const auto allowed = state.Allowed.constFind(it.key());
            const bool offered =
                allowed == state.Allowed.constEnd() || allowed->contains(examrules::VarToStr(it.value()).trimmed());
            if (dropped || !offered)
                it.value() = QVariant();
        }
        // An unchanged row means the editor states were computed from exactly these values. A row
        // that needs clearing takes at least two passes: one that changes it and one that confirms
        // it.
        if (state.Row == before)
            break;
    }
    return state;
}

// The row's value when the field is missing from it is null, like a
// field the dialog never filled.
void SetFalseWhenNull(QVariantMap &AValues, const QVariantMap &ARow, const QString &AField)
{
    if (ARow.value(AField).isNull())
        AValues.insert(AField, false);
}

// A column the document lacks is still inserted, as a null, so the key is present in the result
// either way.
void Copy(QVariantMap &AValues, const QVariantMap &ADocument, const QString &AField)
{
    AValues.insert(AField, ADocument.value(AField));
}

// The shielding gas's specification is typed only once there is a gas.
void GasRule(TENRecordState &AState)
{
    // When OCHRPLYN is emptied the specification becomes disabled, and Settle then clears its old
    // text in the same pass.
    AState.Enabled.insert(QStringLiteral("OCHRPLYNSPEC"),
                          ExamRecordRules::HasValue(AState.Row.value(QStringLiteral("OCHRPLYN"))));
}

// The weld type decides the layer count (fillet welds) and the weld
// details (butt welds).
void WeldTypeRule(TENRecordState &AState)
{
    // With no weld type, or one other than "FW" and "BW", all three editors are disabled and lose
    // their values. The answer for KOREN2 is provisional: EN287Rules and EN17660Rules insert their
    // own afterwards, so this function has to run before them.
    const QString druh = Text(AState.Row, QStringLiteral("DRUH"));
    AState.Enabled.insert(QStringLiteral("VICEVRSTVY"), druh == u"FW");
    AState.Enabled.insert(QStringLiteral("KOREN1"), druh == u"BW");
    AState.Enabled.insert(QStringLiteral("KOREN2"), druh == u"BW");
}

// An empty result means the value is present; otherwise the failure names the same field that was
// tested, so the focus goes to the editor that has to be filled.
std::optional<TENRecordFailure> Require(const QVariantMap &ARow, const QString &AField, const QString &AMessage)
{
    if (ExamRecordRules::HasValue(ARow.value(AField)))
        return std::nullopt;
    return TENRecordFailure{AField, AMessage};
}

// The first failure of a list of checks, each run only when asked.
struct TCheck
{
    // Computed when the table is built, from AActive or from other values of the row; false skips
    // the check altogether.
    bool Run;
    const char *Field;
    const char *Message;
};

// The order of the table is the order in which the user meets the messages, because the search
// stops at the first missing value. The array size is deduced, so a check can be added without
// touching a count.
template <size_t N> std::optional<TENRecordFailure> FirstFailure(const QVariantMap &ARow, const TCheck (&AChecks)[N])
{
    for (const TCheck &c : AChecks)
        if (c.Run)
            if (auto failure = Require(ARow, QString::fromUtf8(c.Field), QString::fromUtf8(c.Message)))
                return failure;
    return std::nullopt;
}

// Starts with a blank because it is appended to a complete sentence in EN287Check.
const char *const cFixInWPS = " Upravte příslušnou WPS včetně svarových vrstev!";

QString LayerCode(bool AMultiLayer)
{
    return AMultiLayer ? QStringLiteral("ml") : QStringLiteral("sl");
}

// A null or unreadable count converts to 0 and so counts as a single layer: 0 and 1 give "sl"
// through LayerCode, 2 gives "ml".
bool MultiLayer(const QVariantMap &ADocument)
{
    return ADocument.value(QStringLiteral("POCETHOUSENEK")).toInt() > 1;
}

bool BeforeEN14732(const QDateTime &AServerNow)
{
    // The comparison is strict, so the cut-over day itself already belongs to the new standard: 30
    // April 2014 23:59 is before it, 1 May 2014 00:00 is not.
    return AServerNow < QDateTime(EN14732Since(), QTime(0, 0));
}

// Shared by EN1418Rules, which offers just these codes, and EN1418WPSValues, which converts
// others. If the two differed, a backing taken from a WPS could be cleared again by the rules.
const QStringList cMachineBackings{QStringLiteral("mb"), QStringLiteral("nb")};

} // namespace

QDate EN14732Since()
{
    return QDate(2014, 5, 1);
}

// ---------------------------------------------------------------------------
// EN 287 and EN ISO 9606

QList<int> EN287Codes()
{
    return {1, 9606, 2, 3, 4, 5};
}

QVariantMap EN287InitialValues(const QVariantMap &ARow)
{
    // The result holds just the fields that have to change, so it is empty when both boxes already
    // have a value.
    QVariantMap r;
    SetFalseWhenNull(r, ARow, QStringLiteral("EN12732"));
    SetFalseWhenNull(r, ARow, QStringLiteral("TLAKOVAZARIZENI"));
    return r;
}

TENRecordState EN287Rules(const QVariantMap &ARow)
{
    return Settle(ARow, [](TENRecordState &s) {
        const int standard = Standard(s.Row);
        const QString druh = Text(s.Row, QStringLiteral("DRUH"));
        // The renewal method belongs to EN ISO 9606-1 only.
        s.Enabled.insert(QStringLiteral("ZPUSOBOBNOVENI"), standard == 9606);
        WeldTypeRule(s);
        // Only the first method decides this; METODA2 is not looked at.
        s.Enabled.insert(QStringLiteral("SMERSVAROVANI"), Text(s.Row, QStringLiteral("METODA1")) == u"311");
        GasRule(s);

        // The backings allowed after the weld detail (no standard yet: as
        // for EN ISO 9606-1).
        const QString detail =
            s.IsEnabled(QStringLiteral("KOREN1")) ? Text(s.Row, QStringLiteral("KOREN1")) : QString();
        // The replacement serves the list of backings and the backing rule. The fillet-weld rule
        // further down keeps the real standard, so that box stays hidden until a standard is
        // chosen.
        const int listStandard = standard == 0 ? 9606 : standard;
        QStringList backings;
        // A code TENNorm does not know leaves KOREN2 without a list, and thus unrestricted. A null
        // answer from GetWeldDetailBackings does the same, but an answer that holds no usable code
        // inserts an empty list, and Settle then clears whatever backing the row has.
        if (TENNorm::IndexOfENCode(listStandard) >= 0) {
            const QVariant allowed = TENNorm::GetWeldDetailBackings(TENNorm(listStandard), detail);
            for (const QVariant &code : allowed.toList())
                if (!code.toString().isEmpty())
                    backings << code.toString();
            if (!allowed.isNull())
                s.Allowed.insert(QStringLiteral("KOREN2"), backings);
        }
        // Replaces the answer of WeldTypeRule. Detail "ss" opens the backing under each standard;
        // "bs" opens it for the offered codes 3, 4 and 5 but not for 1, 9606 and 2. Example: "bs"
        // with standard 3 leaves KOREN2 enabled, and changing the standard to 2 disables and
        // clears it. Since detail is empty while KOREN1 is disabled, a leftover weld detail of a
        // fillet weld cannot open the backing.
        bool backing = false;
        if (detail == u"ss")
            backing = true;
        else if (detail == u"bs")
            backing = !IsAnyOf(listStandard, {1, 9606, 2});
        s.Enabled.insert(QStringLiteral("KOREN2"), backing);

        // The additional fillet weld of a butt-weld exam (EN 287-1, EN ISO
        // 9606-1): shown unticked, hidden (and so cleared) otherwise.
        const bool fillet = IsAnyOf(standard, {1, 9606}) && druh == u"BW";
        s.Visible.insert(QStringLiteral("DOPLNKOVYSVAR"), fillet);
        // The default changes the row, so Settle runs another pass; that one finds the value
        // filled and the row stable. A box already ticked is left as it is.
        if (fillet && s.Row.value(QStringLiteral("DOPLNKOVYSVAR")).isNull())
            s.Row.insert(QStringLiteral("DOPLNKOVYSVAR"), false);
    });
}

QVariantMap EN287WPSValues(const QVariantMap &ADocument)
{
    QVariantMap r;
    r.insert(QStringLiteral("CISLOEN"), TENNorm::GetENCodeFromBaseMat(ADocument.value(QStringLiteral("ZAKLMAT1"))));
    Copy(r, ADocument, QStringLiteral("POLOHA"));
    // For other weld types the key is present with a null, so a second thickness left from an
    // earlier choice is not kept alongside the new WPS.
    r.insert(QStringLiteral("TLOUSTKA2"), Text(ADocument, QStringLiteral("DRUH")) == u"FW"
                                              ? ADocument.value(QStringLiteral("TLOUSTKA2"))
                                              : QVariant());
    // The document carries these columns with a prefix: P_POLARITA1 there becomes POLARITA1 in the
    // row.
    for (const char *field : {"PRENOS_KOVU_OBLOUK1", "PRENOS_KOVU_OBLOUK2", "POLARITA1", "POLARITA2",
                              "PRIDMAT_SKUPINA1", "PRIDMAT_SKUPINA2"})
        r.insert(QString::fromUtf8(field), ADocument.value(QStringLiteral("P_") + QString::fromUtf8(field)));
    Copy(r, ADocument, QStringLiteral("KOREN1"));
    Copy(r, ADocument, QStringLiteral("KOREN2"));
    return r;
}

std::optional<TENRecordFailure> EN287Check(const QVariantMap &ARow, const TENFieldActive &AActive)
{
    const TCheck checks[] = {
        {AActive(QStringLiteral("TLOUSTKAMETODOU1")), "TLOUSTKAMETODOU1",
         "Tloušťku svařovanou první metodou je nutno zadat"},
        {AActive(QStringLiteral("KOREN1")), "KOREN1", "Úpravu kořenu je nutno zadat"},
        {AActive(QStringLiteral("VICEVRSTVY")), "VICEVRSTVY", "Jedno / vícevrstvý svar je nutno zadat"},
        {AActive(QStringLiteral("SMERSVAROVANI")), "SMERSVAROVANI", "Směr svařování je nutno zadat"},
    };
    if (auto failure = FirstFailure(ARow, checks))
        return failure;
    // The remaining checks apply to EN ISO 9606-1 alone; for the other standards the record is
    // complete once the table above has passed.
    if (Standard(ARow) != 9606)
        return std::nullopt;

    // EN ISO 9606-1 designates the metal transfer, the current and the
    // filler group: they come from the WPS's layers.
    const QString fix = QString::fromUtf8(cFixInWPS);
    // The suffix picks the first or the second set of columns. A method left empty is skipped, so
    // an exam with one method is not asked for the second one's values.
    for (const QString &n : {QStringLiteral("1"), QStringLiteral("2")}) {
        const QString method = Text(ARow, QStringLiteral("METODA") + n);
        if (method.isEmpty())
            continue;
        if (TENMethod::CanUseMetalTransferWithMethod(method))
            if (auto failure =
                    Require(ARow, QStringLiteral("PRENOS_KOVU_OBLOUK") + n,
                            QStringLiteral("Přenos kovu v oblouku pro tuto metodu svařování je nutno zadat.") + fix))
                return failure;
        if (TENMethod::CanUseCurrentTypeWithMethod(method))
            if (auto failure =
                    Require(ARow, QStringLiteral("POLARITA") + n,
                            QStringLiteral("Druh proudu a polaritu pro tuto metodu svařování je nutno zadat.") + fix))
                return failure;
    }
    for (const QString &n : {QStringLiteral("1"), QStringLiteral("2")}) {
        const QString filler = Text(ARow, QStringLiteral("PRIDMAT") + n);
        // The filler code "nm", in either letter case, needs no group, just like an empty filler.
        if (filler.isEmpty() || filler.compare(u"nm", Qt::CaseInsensitive) == 0)
            continue;
        if (auto failure = Require(ARow, QStringLiteral("PRIDMAT_SKUPINA") + n,
                                   QStringLiteral("Skupinu přídavného materiálu je nutno zadat.") + fix))
            return failure;
    }
    // Tested without asking AActive: EN287Rules enables this editor exactly when the standard is
    // 9606, and other standards have already returned.
    return Require(ARow, QStringLiteral("ZPUSOBOBNOVENI"),
                   QStringLiteral("Způsob obnovení platnosti zkoušky je nutno zadat"));
}

// ---------------------------------------------------------------------------
// EN ISO 14732 and EN 1418

QList<int> EN1418Codes(bool ANewRow, const QDateTime &AServerNow)
{
    // An existing row keeps both codes whatever the date, so an old exam under EN 1418 can still
    // be opened and saved with its own standard.
    if (ANewRow && !BeforeEN14732(AServerNow))
        return {14732};
    return {1418, 14732};
}

QVariantMap EN1418NewRowValues(const QDateTime &AServerNow)
{
    // Uses the same date test as EN1418Codes, so the proposed standard is among those offered:
    // 1418 out of both before the cut-over, 14732 as the sole code from then on.
    return {
        {QStringLiteral("CISLOEN"), BeforeEN14732(AServerNow) ? 1418 : 14732},
        {QStringLiteral("SNIMACSPOJE"), false},
        {QStringLiteral("SNIMACOBLOUKU"), false},
        {QStringLiteral("TLAKOVAZARIZENI"), false},
        {QStringLiteral("PRIMAVT"), true},
    };
}

TENRecordState EN1418Rules(const QVariantMap &ARow, bool ANewRow)
{
    // WeldTypeRule is not called here, so KOREN1, KOREN2 and VICEVRSTVY keep the enabled state
    // their dialog gives them, and the backing is limited by its list alone.
    return Settle(ARow, [ANewRow](TENRecordState &s) {
        const int standard = Standard(s.Row);
        GasRule(s);
        s.Allowed.insert(QStringLiteral("STUPENMECHANIZACE"), {QStringLiteral("P"), QStringLiteral("A")});
        s.Allowed.insert(QStringLiteral("ZPUSOBOBNOVENI"), {QStringLiteral("a"), QStringLiteral("b")});
        s.Allowed.insert(QStringLiteral("KOREN2"), cMachineBackings);
        // The renewal of the qualification belongs to EN ISO 14732 only.
        s.Enabled.insert(QStringLiteral("ZPUSOBOBNOVENI"), standard == 14732);
        if (standard == 1418) {
            s.GroupCaption = QStringLiteral("Způsob kvalifikace dle EN 1418 článek:");
            s.GroupItems = {{QStringLiteral("1"), QStringLiteral("4.2.1: Postup svařování")},
                            {QStringLiteral("2"), QStringLiteral("4.2.2: Výrobní zkoušky")},
                            {QStringLiteral("3"), QStringLiteral("4.2.3: Vzorky výroby")},
                            {QStringLiteral("4"), QStringLiteral("4.2.4: Funkční zkoušky")}};
            s.Caption =
                ANewRow ? QStringLiteral("Nová zkouška podle EN 1418") : QStringLiteral("Oprava zkoušky podle EN 1418");
        } else if (standard == 14732) {
            s.GroupCaption = QStringLiteral("Způsob kvalifikace dle EN ISO 14732 článek 4.1 bod:");
            s.GroupItems = {{QStringLiteral("a"), QStringLiteral("a): Postup svařování")},
                            {QStringLiteral("b"), QStringLiteral("b): Předvýrobní zkoušky")},
                            {QStringLiteral("c"), QStringLiteral("c): Zkušební kusy")},
                            {QStringLiteral("d"), QStringLiteral("d): Výrobní zkoušky")}};
            s.Caption = ANewRow ? QStringLiteral("Nová zkouška podle EN ISO 14732")
                                : QStringLiteral("Oprava zkoušky podle EN 14732");
        } else {
            s.GroupCaption = QStringLiteral("Způsob kvalifikace:");
        }
        // A method of the other standard is no method of this one; with no
        // standard the group is not bound and the value waits.
        if (!s.GroupItems.isEmpty()) {
            // The codes of the two standards do not overlap, so changing the standard drops the
            // old choice: "2" chosen under 1418 is not among "a" to "d" and becomes null under
            // 14732.
            QStringList codes;
            for (const auto &item : std::as_const(s.GroupItems))
                codes << item.first;
            s.Allowed.insert(QStringLiteral("ZPUSOBKVALIFIKACE"), codes);
        }
    });
}

QVariantMap EN1418WPSValues(const QVariantMap &ADocument, const QDateTime &AServerNow)
{
    QVariantMap r;
    // The standard follows the server's date, as for a new row, and is not read from the WPS.
    r.insert(QStringLiteral("CISLOEN"), BeforeEN14732(AServerNow) ? 1418 : 14732);
    r.insert(QStringLiteral("VICEVRSTVY"), LayerCode(MultiLayer(ADocument)));
    for (const char *field :
         {"STUPENMECHANIZACE", "WPAR", "POLOHA", "SVARJEDNOTKA", "ROBOT", "RIDICIJEDNOTKA", "KOREN1"})
        Copy(r, ADocument, QString::fromUtf8(field));
    for (const char *field : {"SNIMACSPOJE", "SNIMACOBLOUKU"}) {
        const QVariant v = ADocument.value(QString::fromUtf8(field));
        r.insert(QString::fromUtf8(field), v.isNull() ? QVariant(false) : v);
    }
    // A machine weld is backed or not: a hand-welding backing becomes "no
    // backing" for a fillet weld and is dropped otherwise.
    QVariant backing = ADocument.value(QStringLiteral("KOREN2"));
    // A null backing stays null even for a fillet weld; the replacement concerns filled codes
    // only. A code other than "mb" and "nb" gives "nb" with DRUH "FW" and null with "BW", in which
    // case EN1418Check asks the user for it.
    if (!backing.isNull() && !cMachineBackings.contains(examrules::VarToStr(backing).trimmed()))
        backing = Text(ADocument, QStringLiteral("DRUH")) == u"FW" ? QVariant(QStringLiteral("nb")) : QVariant();
    r.insert(QStringLiteral("KOREN2"), backing);
    return r;
}

std::optional<TENRecordFailure> EN1418Check(const QVariantMap &ARow, const TENFieldActive &AActive)
{
    Q_UNUSED(AActive)
    const bool iso = Standard(ARow) == 14732;
    // These values are required whatever the state of their editors. The renewal method is the
    // exception, as EN1418Rules enables it for 14732 alone.
    const TCheck checks[] = {
        {true, "STUPENMECHANIZACE", "Stupeň mechanizace je nutno zadat"},
        {true, "SVARJEDNOTKA", "Svařovací jednotku je nutno zadat"},
        {true, "RIDICIJEDNOTKA", "Rídící jednotku je nutno zadat"},
        {true, "ROBOT", "Typ robotu je nutno zadat"},
        {true, "KOREN2", "Informaci o podložení svaru je nutno zadat"},
        {true, "VICEVRSTVY", "Jedno / vícevrstvý svar je nutno zadat"},
        {true, "ZPUSOBKVALIFIKACE", "Je nutno zadat způsob kvalifikace"},
        {iso, "ZPUSOBOBNOVENI", "Je nutno zadat způsob obnovení kvalifikace"},
    };
    return FirstFailure(ARow, checks);
}

// ---------------------------------------------------------------------------
// EN ISO 17660

QList<int> EN17660Codes()
{
    return {17660, 17662};
}

QVariantMap EN17660NewRowValues()
{
    return {{QStringLiteral("CISLOEN"), 17660}};
}

TENRecordState EN17660Rules(const QVariantMap &ARow)
{
    return Settle(ARow, [](TENRecordState &s) {
        // Has to come first: IsEnabled answers true for a field without an entry, so the test of
        // KOREN1 below would otherwise accept the detail of a fillet weld.
        WeldTypeRule(s);
        GasRule(s);
        // The backing follows a weld detail "ss"; before a standard is
        // chosen it stays open.
        const bool detail = s.IsEnabled(QStringLiteral("KOREN1")) && Text(s.Row, QStringLiteral("KOREN1")) == u"ss";
        // Under 17660 a butt weld with "ss" keeps the backing, and any other detail disables and
        // clears it. With standard 0 it is enabled even for a fillet weld, overriding
        // WeldTypeRule.
        s.Enabled.insert(QStringLiteral("KOREN2"), detail || Standard(s.Row) == 0);
    });
}

QVariantMap EN17660WPSValues(const QVariantMap &ADocument)
{
    QVariantMap r;
    // The standard is not part of the result, so choosing a WPS brings none with it.
    for (const char *field : {"DRUHSPOJE", "POLOHA", "KOREN1", "KOREN2"})
        Copy(r, ADocument, QString::fromUtf8(field));
    return r;
}

std::optional<TENRecordFailure> EN17660Check(const QVariantMap &ARow, const TENFieldActive &AActive)
{
    // Under the states of EN17660Rules at most one of these runs: the weld detail for "BW", the
    // layer count for "FW".
    const TCheck checks[] = {
        {AActive(QStringLiteral("KOREN1")), "KOREN1", "Úpravu kořenu je nutno zadat"},
        {AActive(QStringLiteral("VICEVRSTVY")), "VICEVRSTVY", "Jedno / vícevrstvý svar je nutno zadat"},
    };
    return FirstFailure(ARow, checks);
}

// ---------------------------------------------------------------------------
// EN ISO 13585 and EN 13133

QList<int> EN13133Codes(bool ANewRow)
{
    if (ANewRow)
        return {13585};
    return {13133, 13585};
}

QVariantMap EN13133NewRowValues(const QVariantMap &ARow)
{
    // The standard and the solder form are set regardless of what the row holds; the
    // pressure-equipment box is set only when it is null.
    QVariantMap r{{QStringLiteral("CISLOEN"), 13585}, {QStringLiteral("FORMAPAJKY"), QStringLiteral("tyčinka")}};
    SetFalseWhenNull(r, ARow, QStringLiteral("TLAKOVAZARIZENI"));
    return r;
}

TENRecordState EN13133Rules(const QVariantMap &ARow)
{
    return Settle(ARow, [](TENRecordState &s) {
        s.Enabled.insert(QStringLiteral("TAVIDLOSPEC"),
                         ExamRecordRules::HasValue(s.Row.value(QStringLiteral("TAVIDLO"))));
        // The list differs from the one in EN1418Rules, which has "P" and "A" for the same field;
        // here an "A" is cleared.
        s.Allowed.insert(QStringLiteral("STUPENMECHANIZACE"), {QStringLiteral("R"), QStringLiteral("P")});
    });
}

QVariantMap EN13133BPSValues(const QVariantMap &ADocument)
{
    QVariantMap r;
    for (const char *field : {"STUPENMECHANIZACE", "TLOUSTKA2", "PRUMER2", "PREPLATOVANI", "ZPUSOBNANASENIPAJKY",
                              "SMERNANASENIPAJKY", "UCHYCENI", "OHREVPLYNY", "CISTENIPRED", "CISTENIPO", "ZARIZENI"})
        Copy(r, ADocument, QString::fromUtf8(field));
    return r;
}

std::optional<TENRecordFailure> EN13133Check(const QVariantMap &ARow, const TENFieldActive &AActive)
{
    Q_UNUSED(AActive)
    const TCheck first[] = {
        {true, "STUPENMECHANIZACE", "Stupeň mechanizace je nutno zadat"},
        {true, "METODA1", "Metodu pájení je třeba zadat"},
    };
    // The method has to be present before going on, because it decides whether the variables below
    // are needed at all.
    if (auto failure = FirstFailure(ARow, first))
        return failure;
    // The variables of EN ISO 13585 come from the BPS: the message says
    // where to mend them.
    if (!TENMethod::GetISO13585VariablesNeeded(Text(ARow, QStringLiteral("METODA1"))))
        return std::nullopt;
    const QString form = Text(ARow, QStringLiteral("TVAR"));
    const QString joint = Text(ARow, QStringLiteral("DRUH"));
    // The outer diameter is asked for with form "T" and the overlap with joint "O". An empty form
    // or joint skips the dependent check, but its own check stands earlier in the table and fails
    // first.
    const TCheck variables[] = {
        {true, "TVAR", "Tvar spoje je nutno zadat. Je třeba upravit příslušnou BPS"},
        {true, "DRUH", "Druh spoje je nutno zadat. Je třeba upravit příslušnou BPS"},
        {true, "ZAKLMAT1", "Základní materiál je nutno zadat. Je třeba upravit příslušnou BPS"},
        {true, "PRIDMAT1", "Přídavný kov je nutno zadat. Je třeba upravit příslušnou BPS"},
        {true, "TLOUSTKA", "Celkovou tlušťku je nutno zadat. Je třeba upravit příslušnou BPS"},
        {form == u"T", "PRUMER", "Vnější průměr trubky je nutno zadat. Je třeba upravit příslušnou BPS"},
        {joint == u"O", "PREPLATOVANI", "Délku přeplátování je nutno zadat. Je třeba upravit příslušnou BPS"},
        {true, "ZPUSOBNANASENIPAJKY", "Způsob nanaášení pájky je nutno zadat. Je třeba upravit příslušnou BPS"},
        {true, "SMERNANASENIPAJKY", "Směr nanaášení pájky je nutno zadat. Je třeba upravit příslušnou BPS"},
    };
    return FirstFailure(ARow, variables);
}
