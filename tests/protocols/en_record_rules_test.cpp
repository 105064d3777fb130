// The rules of the EN exam-record dialogs of the four standards, without a
// window: a row goes in, the editors' states and the values that follow
// come out.
#include "protocols/UENExamRules.h"
#include "protocols/UExamRecordEngine.h"

#include <gtest/gtest.h>

namespace {

// Stands for a null in expected texts. A null variant converts to an empty string, so without this
// marker a cleared value would compare equal to a stored empty one.
const QString cNull = QStringLiteral("<null>");

// Turns a value into text so that an expectation does not depend on the variant's type: the number
// 3 and the text "3" both show as 3, while a null shows as the marker.
QString Show(const QVariant &AValue)
{
    return AValue.isNull() ? cNull : AValue.toString();
}

TENFieldActive ActiveIn(const TENRecordState &AState)
{
    // The state is captured by copy, so the predicate keeps answering for the rules' outcome even
    // after the caller's state is changed or gone.
    return [AState](const QString &AField) { return AState.IsActive(AField); };
}

QString FailureOf(const std::optional<TENRecordFailure> &AFailure)
{
    // A passed check becomes an empty string. A failure can never look like that, because the ": "
    // separator is always part of it, so one string comparison covers the field, the wording and
    // the absence of a failure.
    return AFailure ? AFailure->Field + QStringLiteral(": ") + AFailure->Message : QString();
}

// ---------------------------------------------------------------------------
// EN 287 and EN ISO 9606

TEST(EN287RulesTest, TheRenewalMethodBelongsToIso9606_1Only)
{
    // A null standard is treated like the other standards and not like 9606: the renewal is closed
    // and its value goes.
    const struct
    {
        QVariant Standard;
        bool Enabled;
    } cases[] = {{9606, true}, {1, false}, {2, false}, {5, false}, {QVariant(), false}};
    for (const auto &c : cases) {
        // One EXPECT line serves the whole loop, so the trace is what tells which standard a
        // failure belongs to.
        SCOPED_TRACE(Show(c.Standard).toStdString());
        // The row comes in with renewal "a" whatever the standard, so a null afterwards can only
        // come from the rules clearing it.
        const TENRecordState s = EN287Rules(
            {{QStringLiteral("CISLOEN"), c.Standard}, {QStringLiteral("ZPUSOBOBNOVENI"), QStringLiteral("a")}});
        EXPECT_EQ(s.IsEnabled(QStringLiteral("ZPUSOBOBNOVENI")), c.Enabled);
        // Closing the editor is not enough, the stored value has to go as well: for 9606 the "a"
        // survives, for 1 the row shows the marker.
        EXPECT_EQ(Show(s.Row.value(QStringLiteral("ZPUSOBOBNOVENI"))), c.Enabled ? QStringLiteral("a") : cNull);
    }
}

TEST(EN287RulesTest, TheWeldTypeOpensTheLayersOrTheWeldDetails)
{
    // Layers and weld details are filled at the same time, a mix that neither weld type keeps.
    // Both halves of the test start from it, so whatever is null at the end was cleared by the
    // rules.
    const QVariantMap row{{QStringLiteral("CISLOEN"), 9606},
                          {QStringLiteral("KOREN1"), QStringLiteral("ss")},
                          {QStringLiteral("KOREN2"), QStringLiteral("mb")},
                          {QStringLiteral("VICEVRSTVY"), QStringLiteral("ml")}};
    QVariantMap fillet = row;
    fillet.insert(QStringLiteral("DRUH"), QStringLiteral("FW"));
    const TENRecordState fw = EN287Rules(fillet);
    // For FW the layers "ml" stay, while "ss" and "mb" are cleared together with their closed
    // editors.
    EXPECT_TRUE(fw.IsEnabled(QStringLiteral("VICEVRSTVY")));
    EXPECT_FALSE(fw.IsEnabled(QStringLiteral("KOREN1")));
    EXPECT_FALSE(fw.IsEnabled(QStringLiteral("KOREN2")));
    EXPECT_EQ(Show(fw.Row.value(QStringLiteral("VICEVRSTVY"))), QStringLiteral("ml"));
    EXPECT_EQ(Show(fw.Row.value(QStringLiteral("KOREN1"))), cNull);
    // The backing follows its weld detail out.
    EXPECT_EQ(Show(fw.Row.value(QStringLiteral("KOREN2"))), cNull);

    // The same start values with the opposite outcome: BW keeps "ss" and "mb" and loses "ml".
    QVariantMap butt = row;
    butt.insert(QStringLiteral("DRUH"), QStringLiteral("BW"));
    const TENRecordState bw = EN287Rules(butt);
    EXPECT_FALSE(bw.IsEnabled(QStringLiteral("VICEVRSTVY")));
    EXPECT_TRUE(bw.IsEnabled(QStringLiteral("KOREN1")));
    EXPECT_TRUE(bw.IsEnabled(QStringLiteral("KOREN2")));
    EXPECT_EQ(Show(bw.Row.value(QStringLiteral("VICEVRSTVY"))), cNull);
    EXPECT_EQ(Show(bw.Row.value(QStringLiteral("KOREN2"))), QStringLiteral("mb"));
}

TEST(EN287RulesTest, GasWeldingAloneHasAWeldingDirectionAndAGasItsSpecification)
{
    // The process may arrive as a number or as text, so 311 and "311" must act alike. In the last
    // case the gas consists of three blanks, which counts as no gas: the specification is closed
    // and cleared.
    const struct
    {
        QVariant Method;
        QVariant Gas;
        // Used twice for the welding direction: as the expected enabled state and, negated, as the
        // expected null state of the value.
        bool Direction;
        bool GasSpec;
    } cases[] = {
        {311, QVariant(), true, false},
        {QStringLiteral("311"), QStringLiteral("I1"), true, true},
        {135, QStringLiteral("M21"), false, true},
        {QVariant(), QStringLiteral("   "), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((Show(c.Method) + u' ' + Show(c.Gas)).toStdString());
        const TENRecordState s = EN287Rules({{QStringLiteral("METODA1"), c.Method},
                                             {QStringLiteral("OCHRPLYN"), c.Gas},
                                             {QStringLiteral("SMERSVAROVANI"), QStringLiteral("lw")},
                                             {QStringLiteral("OCHRPLYNSPEC"), QStringLiteral("ISO 14175")}});
        EXPECT_EQ(s.IsEnabled(QStringLiteral("SMERSVAROVANI")), c.Direction);
        // The direction was filled with "lw" before the rules ran, so it must be null exactly
        // where its editor is closed. The gas specification is held to the same pairing below.
        EXPECT_EQ(s.Row.value(QStringLiteral("SMERSVAROVANI")).isNull(), !c.Direction);
        EXPECT_EQ(s.IsEnabled(QStringLiteral("OCHRPLYNSPEC")), c.GasSpec);
        EXPECT_EQ(s.Row.value(QStringLiteral("OCHRPLYNSPEC")).isNull(), !c.GasSpec);
    }
}

TEST(EN287RulesTest, TheBackingsFollowTheWeldDetailAndTheStandard)
{
    // With detail "ss" the backing is open and the standard narrows the list. With "bs" it opens
    // for 3 and 5 but stays closed for 9606, 1 and 2. Detail "fb" closes it under 9606. A missing
    // standard narrows nothing: "ss" then offers all four codes.
    const struct
    {
        QVariant Standard;
        const char *Detail;
        const char *Backing; // the row's backing before the rules
        bool Enabled;
        // Order matters here, since string lists compare element by element. For a closed backing
        // the expected list is empty.
        QStringList Offered;
        // A null pointer means that the rules clear the value. Under standard 1 the list is "nb",
        // "mb", so a stored "gb" is dropped and a stored "mb" stays; under 3 with "bs" the list is
        // "ng", "gg", so "mb" is dropped although the editor is open.
        const char *Kept;
    } cases[] = {
        {9606, "ss", "gb", true, {"nb", "mb", "gb", "fb"}, "gb"},
        {1, "ss", "gb", true, {"nb", "mb"}, nullptr},
        {1, "ss", "mb", true, {"nb", "mb"}, "mb"},
        {QVariant(), "ss", "fb", true, {"nb", "mb", "gb", "fb"}, "fb"},
        {9606, "bs", "ng", false, {}, nullptr},
        {1, "bs", "ng", false, {}, nullptr},
        {2, "bs", "ng", false, {}, nullptr},
        {3, "bs", "ng", true, {"ng", "gg"}, "ng"},
        {3, "bs", "mb", true, {"ng", "gg"}, nullptr},
        {5, "bs", "gg", true, {"ng", "gg"}, "gg"},
        {9606, "fb", "mb", false, {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((Show(c.Standard) + u' ' + QString::fromUtf8(c.Detail) + u' ' + QString::fromUtf8(c.Backing))
                         .toStdString());
        // The weld type has to be BW in these cases: a fillet weld closes the weld detail and
        // takes the backing with it, which would hide the effect of the detail and the standard.
        const TENRecordState s = EN287Rules({{QStringLiteral("CISLOEN"), c.Standard},
                                             {QStringLiteral("DRUH"), QStringLiteral("BW")},
                                             {QStringLiteral("KOREN1"), QString::fromUtf8(c.Detail)},
                                             {QStringLiteral("KOREN2"), QString::fromUtf8(c.Backing)}});
        EXPECT_EQ(s.IsEnabled(QStringLiteral("KOREN2")), c.Enabled);
        EXPECT_EQ(s.Allowed.value(QStringLiteral("KOREN2")), c.Offered);
        // A null Kept is swapped for the marker by hand, because fromUtf8 of a null pointer yields
        // an empty text, which would not equal what Show returns for a null.
        EXPECT_EQ(Show(s.Row.value(QStringLiteral("KOREN2"))), c.Kept ? QString::fromUtf8(c.Kept) : cNull);
    }
}

TEST(EN287RulesTest, TheAdditionalFilletWeldIsOfferedForButtWeldsOfEN287AndIso9606_1)
{
    // Two conditions have to meet: a butt weld, and standard 9606 or 1. FW under 9606 fails the
    // first, BW under 2 or without a standard fails the second.
    const struct
    {
        QVariant Standard;
        const char *Druh;
        // The value before the rules. Where the field is shown, a null is filled with false and a
        // true is left alone; where it is hidden, both true and false end as null.
        QVariant Value;
        bool Shown;
        // Compared as text, because a boolean variant renders as "true" or "false" and so an
        // unticked box stays distinct from a null one.
        QString Result;
    } cases[] = {
        {9606, "BW", QVariant(), true, QStringLiteral("false")},
        {1, "BW", true, true, QStringLiteral("true")},
        {9606, "FW", false, false, cNull},
        {2, "BW", true, false, cNull},
        {QVariant(), "BW", false, false, cNull},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((Show(c.Standard) + u' ' + QString::fromUtf8(c.Druh)).toStdString());
        const TENRecordState s = EN287Rules({{QStringLiteral("CISLOEN"), c.Standard},
                                             {QStringLiteral("DRUH"), QString::fromUtf8(c.Druh)},
                                             {QStringLiteral("DOPLNKOVYSVAR"), c.Value}});
        // Visibility is tested here, not the enabled state that the other fields are tested for.
        EXPECT_EQ(s.IsVisible(QStringLiteral("DOPLNKOVYSVAR")), c.Shown);
        EXPECT_EQ(Show(s.Row.value(QStringLiteral("DOPLNKOVYSVAR"))), c.Result);
    }
}

TEST(EN287RulesTest, SwitchingIso9606_1To9606_2DropsTheFilletWeldAndTheRenewal)
{
    TENRecordState s = EN287Rules({{QStringLiteral("CISLOEN"), 9606},
                                   {QStringLiteral("DRUH"), QStringLiteral("BW")},
                                   {QStringLiteral("ZPUSOBOBNOVENI"), QStringLiteral("b")}});
    // The null box has become false in the first pass. Were this not so, the null expected at the
    // end might just be the start value, so the test stops here if it fails.
    ASSERT_EQ(Show(s.Row.value(QStringLiteral("DOPLNKOVYSVAR"))), QStringLiteral("false"));
    // The box is ticked to show that the later clearing drops a true as well, not just the default
    // false.
    s.Row.insert(QStringLiteral("DOPLNKOVYSVAR"), true);
    s.Row.insert(QStringLiteral("CISLOEN"), 2);
    // The rules' own output row goes in again, so this also covers applying them repeatedly to one
    // row with a changed standard in between.
    s = EN287Rules(s.Row);
    EXPECT_FALSE(s.IsVisible(QStringLiteral("DOPLNKOVYSVAR")));
    EXPECT_EQ(Show(s.Row.value(QStringLiteral("DOPLNKOVYSVAR"))), cNull);
    EXPECT_EQ(Show(s.Row.value(QStringLiteral("ZPUSOBOBNOVENI"))), cNull);
}

TEST(EN287RulesTest, NullCheckBoxesStartUnticked)
{
    // Only the null field comes back: EN12732 turns into false, while TLAKOVAZARIZENI already
    // holds 1 and is left out, so merging the result into the row overwrites nothing. Comparing
    // the whole map also rules out extra keys.
    const QVariantMap values =
        EN287InitialValues({{QStringLiteral("EN12732"), QVariant()}, {QStringLiteral("TLAKOVAZARIZENI"), 1}});
    EXPECT_EQ(values, (QVariantMap{{QStringLiteral("EN12732"), false}}));
}

// A complete ISO 9606-1 butt-weld exam by 135 with a 111 root, all of it
// given; each case takes one value away.
QVariantMap Complete9606()
{
    // This row must pass the save as it stands, otherwise a case could not blame its own change
    // for the failure it gets. Having both processes filled is what brings the thickness by the
    // first one into play.
    return {
        {QStringLiteral("CISLOEN"), 9606},
        {QStringLiteral("DRUH"), QStringLiteral("BW")},
        {QStringLiteral("METODA1"), 135},
        {QStringLiteral("METODA2"), 111},
        {QStringLiteral("TLOUSTKAMETODOU1"), 3.0},
        {QStringLiteral("KOREN1"), QStringLiteral("ss")},
        {QStringLiteral("KOREN2"), QStringLiteral("nb")},
        {QStringLiteral("PRENOS_KOVU_OBLOUK1"), QStringLiteral("S")},
        {QStringLiteral("POLARITA1"), QStringLiteral("DC+")},
        {QStringLiteral("POLARITA2"), QStringLiteral("DC-")},
        {QStringLiteral("PRIDMAT1"), QStringLiteral("G 3Si1")},
        {QStringLiteral("PRIDMAT_SKUPINA1"), QStringLiteral("FM1")},
        {QStringLiteral("PRIDMAT2"), QStringLiteral("E 42 0 RR 12")},
        {QStringLiteral("PRIDMAT_SKUPINA2"), QStringLiteral("FM1")},
        {QStringLiteral("ZPUSOBOBNOVENI"), QStringLiteral("a")},
    };
}

TEST(EN287RulesTest, TheSaveNamesTheFirstMissingValueOnItsEditor)
{
    // Common ending of the messages about metal transfer, polarity and filler group, values that
    // the dialog takes over from the WPS. Messages about the other values come without it.
    const QString fix = QStringLiteral(" Upravte příslušnou WPS včetně svarových vrstev!");
    const struct
    {
        const char *Name;
        // Entries laid over the complete row. A null takes a value away; other entries change
        // which values are asked for. Setting the filler metal to "nm", for example, makes a
        // missing filler group acceptable, and standard 1 does the same for the metal transfer and
        // the polarity.
        QVariantMap Change;
        // Field and message as FailureOf joins them; an empty string means that the save must go
        // through.
        QString Expected;
    } cases[] = {
        {"complete", {}, QString()},
        {"two processes, no thickness by the first",
         {{QStringLiteral("TLOUSTKAMETODOU1"), QVariant()}},
         QStringLiteral("TLOUSTKAMETODOU1: Tloušťku svařovanou první metodou je nutno zadat")},
        {"no weld detail",
         {{QStringLiteral("KOREN1"), QVariant()}},
         QStringLiteral("KOREN1: Úpravu kořenu je nutno zadat")},
        {"a fillet weld without layers",
         {{QStringLiteral("DRUH"), QStringLiteral("FW")}},
         QStringLiteral("VICEVRSTVY: Jedno / vícevrstvý svar je nutno zadat")},
        {"gas welding without direction",
         {{QStringLiteral("METODA1"), 311}, {QStringLiteral("METODA2"), QVariant()}},
         QStringLiteral("SMERSVAROVANI: Směr svařování je nutno zadat")},
        {"no metal transfer",
         {{QStringLiteral("PRENOS_KOVU_OBLOUK1"), QVariant()}},
         QStringLiteral("PRENOS_KOVU_OBLOUK1: Přenos kovu v oblouku pro tuto metodu svařování je nutno zadat.") + fix},
        {"no polarity",
         {{QStringLiteral("POLARITA1"), QStringLiteral(" ")}},
         QStringLiteral("POLARITA1: Druh proudu a polaritu pro tuto metodu svařování je nutno zadat.") + fix},
        {"no polarity of the second process",
         {{QStringLiteral("POLARITA2"), QVariant()}},
         QStringLiteral("POLARITA2: Druh proudu a polaritu pro tuto metodu svařování je nutno zadat.") + fix},
        {"no filler group",
         {{QStringLiteral("PRIDMAT_SKUPINA2"), QVariant()}},
         QStringLiteral("PRIDMAT_SKUPINA2: Skupinu přídavného materiálu je nutno zadat.") + fix},
        {"no filler metal needs no group",
         {{QStringLiteral("PRIDMAT2"), QStringLiteral("nm")}, {QStringLiteral("PRIDMAT_SKUPINA2"), QVariant()}},
         QString()},
        {"no renewal",
         {{QStringLiteral("ZPUSOBOBNOVENI"), QVariant()}},
         QStringLiteral("ZPUSOBOBNOVENI: Způsob obnovení platnosti zkoušky je nutno zadat")},
        {"EN 287-1 asks for none of the ISO 9606-1 values",
         {{QStringLiteral("CISLOEN"), 1},
          {QStringLiteral("PRENOS_KOVU_OBLOUK1"), QVariant()},
          {QStringLiteral("POLARITA1"), QVariant()}},
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QVariantMap row = Complete9606();
        // Inserting a map replaces the values of keys already present, so the case's change wins
        // over the complete row.
        row.insert(c.Change);
        // The rules have to run before the check, because they can create the gap. With DRUH
        // changed to FW they close and clear the weld detail and open the layers, which the
        // complete row does not have, so the check reports VICEVRSTVY and not KOREN1.
        const TENRecordState s = EN287Rules(row);
        // The thickness by the first process is shown while there is a
        // second process (the base dialog's rule).
        const TENFieldActive active = [&](const QString &AField) {
            // In the gas-welding case METODA2 is null, so this answers false and the thickness
            // counts as inactive. With 111 as the second process it is active, and taking the
            // thickness away gives the first failure in the table.
            if (AField == u"TLOUSTKAMETODOU1")
                return ExamRecordRules::HasValue(s.Row.value(QStringLiteral("METODA2")));
            // The state is captured by reference, unlike in ActiveIn, so this predicate is good
            // only within the current pass of the loop.
            return s.IsActive(AField);
        };
        // The check is given the row that the rules returned, not the one put in, so values that
        // the rules cleared count as missing.
        EXPECT_EQ(FailureOf(EN287Check(s.Row, active)), c.Expected);
    }
}

TEST(EN287RulesTest, AChosenWPSBringsItsStandardLayersAndWeldDetails)
{
    // Some keys carry the prefix P_ in the document and must come out without it: P_POLARITA1
    // arrives as POLARITA1. Keys such as POLOHA keep their names.
    const QVariantMap document{
        {QStringLiteral("ZAKLMAT1"), QStringLiteral("23.1")},
        {QStringLiteral("POLOHA"), QStringLiteral("PA")},
        {QStringLiteral("DRUH"), QStringLiteral("BW")},
        {QStringLiteral("TLOUSTKA2"), 4.0},
        {QStringLiteral("KOREN1"), QStringLiteral("ss")},
        {QStringLiteral("KOREN2"), QStringLiteral("mb")},
        {QStringLiteral("P_PRENOS_KOVU_OBLOUK1"), QStringLiteral("S")},
        {QStringLiteral("P_POLARITA1"), QStringLiteral("DC+")},
        {QStringLiteral("P_PRIDMAT_SKUPINA1"), QStringLiteral("FM21")},
    };
    QVariantMap values = EN287WPSValues(document);
    // The document has no CISLOEN, so the standard is derived: base material 23.1 in a butt weld
    // leads to 2, while 1.2 in the fillet weld below leads to 9606.
    EXPECT_EQ(values.value(QStringLiteral("CISLOEN")), QVariant(2));
    EXPECT_EQ(values.value(QStringLiteral("POLOHA")), QVariant(QStringLiteral("PA")));
    EXPECT_TRUE(values.value(QStringLiteral("TLOUSTKA2")).isNull()) << "a butt weld has one thickness";
    EXPECT_EQ(values.value(QStringLiteral("PRENOS_KOVU_OBLOUK1")), QVariant(QStringLiteral("S")));
    EXPECT_EQ(values.value(QStringLiteral("POLARITA1")), QVariant(QStringLiteral("DC+")));
    EXPECT_EQ(values.value(QStringLiteral("PRIDMAT_SKUPINA1")), QVariant(QStringLiteral("FM21")));
    // Presence is tested and not the value, since looking up an absent key gives a null too. Only
    // a key that is present lets a merge into the row overwrite a polarity left from an earlier
    // WPS.
    EXPECT_TRUE(values.contains(QStringLiteral("POLARITA2"))) << "a value the WPS no longer has is cleared";
    EXPECT_EQ(values.value(QStringLiteral("KOREN2")), QVariant(QStringLiteral("mb")));

    // The document's second thickness of 4.0, which the butt weld lost, has to come through once
    // the weld type is FW.
    QVariantMap fillet = document;
    fillet.insert(QStringLiteral("DRUH"), QStringLiteral("FW"));
    fillet.insert(QStringLiteral("ZAKLMAT1"), QStringLiteral("1.2"));
    values = EN287WPSValues(fillet);
    EXPECT_EQ(values.value(QStringLiteral("TLOUSTKA2")), QVariant(4.0));
    EXPECT_EQ(values.value(QStringLiteral("CISLOEN")), QVariant(9606));
}

// ---------------------------------------------------------------------------
// EN ISO 14732 and EN 1418

QStringList Codes(const QList<QPair<QString, QString>> &AItems)
{
    // Reduces the pairs to their first halves and keeps the order, so the tests pin which codes
    // are offered and in what sequence, but not the texts next to them.
    QStringList r;
    for (const auto &item : AItems)
        r << item.first;
    return r;
}

TEST(EN1418RulesTest, TheStandardBuildsTheQualificationGroupAndClearsAMethodOfTheOther)
{
    // A method stays only if it is in the list of the chosen standard: "a" is cleared under 1418,
    // whose codes are 1 to 4, and "2" under 14732, whose codes are a to d. Without a standard the
    // list is empty, yet the stored "b" stays.
    const struct
    {
        QVariant Standard;
        const char *Method;
        QString Caption;
        QStringList Items;
        QString Kept;
        // The renewal is filled with "a" on the way in, so it must survive under 14732 and be null
        // under 1418 and without a standard.
        bool Renewal;
    } cases[] = {
        {1418,
         "3",
         QStringLiteral("Způsob kvalifikace dle EN 1418 článek:"),
         {"1", "2", "3", "4"},
         QStringLiteral("3"),
         false},
        {1418, "a", QStringLiteral("Způsob kvalifikace dle EN 1418 článek:"), {"1", "2", "3", "4"}, cNull, false},
        {14732,
         "d",
         QStringLiteral("Způsob kvalifikace dle EN ISO 14732 článek 4.1 bod:"),
         {"a", "b", "c", "d"},
         QStringLiteral("d"),
         true},
        {14732,
         "2",
         QStringLiteral("Způsob kvalifikace dle EN ISO 14732 článek 4.1 bod:"),
         {"a", "b", "c", "d"},
         cNull,
         true},
        {QVariant(), "b", QStringLiteral("Způsob kvalifikace:"), {}, QStringLiteral("b"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((Show(c.Standard) + u' ' + QString::fromUtf8(c.Method)).toStdString());
        // The last argument tells a new row from an existing one; these cases are all existing
        // exams.
        const TENRecordState s = EN1418Rules({{QStringLiteral("CISLOEN"), c.Standard},
                                              {QStringLiteral("ZPUSOBKVALIFIKACE"), QString::fromUtf8(c.Method)},
                                              {QStringLiteral("ZPUSOBOBNOVENI"), QStringLiteral("a")}},
                                             false);
        EXPECT_EQ(s.GroupCaption, c.Caption);
        EXPECT_EQ(Codes(s.GroupItems), c.Items);
        EXPECT_EQ(Show(s.Row.value(QStringLiteral("ZPUSOBKVALIFIKACE"))), c.Kept);
        EXPECT_EQ(s.IsEnabled(QStringLiteral("ZPUSOBOBNOVENI")), c.Renewal);
        EXPECT_EQ(Show(s.Row.value(QStringLiteral("ZPUSOBOBNOVENI"))), c.Renewal ? QStringLiteral("a") : cNull);
    }
}

TEST(EN1418RulesTest, SwitchingIso14732To1418ClearsTheRenewalAndAnIsoMethod)
{
    TENRecordState s = EN1418Rules({{QStringLiteral("CISLOEN"), 14732},
                                    {QStringLiteral("ZPUSOBKVALIFIKACE"), QStringLiteral("b")},
                                    {QStringLiteral("ZPUSOBOBNOVENI"), QStringLiteral("a")}},
                                   false);
    // Confirms that "b" is accepted under 14732, so its absence after the switch is due to the new
    // standard and not to the first pass.
    ASSERT_EQ(Show(s.Row.value(QStringLiteral("ZPUSOBKVALIFIKACE"))), QStringLiteral("b"));
    s.Row.insert(QStringLiteral("CISLOEN"), 1418);
    s = EN1418Rules(s.Row, false);
    // The method "b" is not among the codes 1 to 4 of EN 1418, and this standard has no renewal,
    // so both values go in the same pass.
    EXPECT_EQ(Show(s.Row.value(QStringLiteral("ZPUSOBKVALIFIKACE"))), cNull);
    EXPECT_EQ(Show(s.Row.value(QStringLiteral("ZPUSOBOBNOVENI"))), cNull);
    EXPECT_EQ(s.Caption, QStringLiteral("Oprava zkoušky podle EN 1418"));
}

TEST(EN1418RulesTest, TheCaptionSaysNewOrCorrectionAndTheStandard)
{
    // Varies the two inputs of the caption, the standard and the new-row flag, over a row that
    // holds nothing else.
    const auto caption = [](const QVariant &AStandard, bool ANew) {
        return EN1418Rules({{QStringLiteral("CISLOEN"), AStandard}}, ANew).Caption;
    };
    EXPECT_EQ(caption(1418, true), QStringLiteral("Nová zkouška podle EN 1418"));
    EXPECT_EQ(caption(14732, true), QStringLiteral("Nová zkouška podle EN ISO 14732"));
    EXPECT_EQ(caption(14732, false), QStringLiteral("Oprava zkoušky podle EN 14732"));
    EXPECT_EQ(caption(QVariant(), true), QString()) << "no standard: the base dialog's caption";
}

TEST(EN1418RulesTest, ANewRowTakesTheStandardInForceOnTheServersDate)
{
    // The two moments are one second apart and pin the boundary from both sides: the last second
    // before midnight still gives 1418, midnight itself already gives 14732. Passing them in keeps
    // the test independent of the machine's clock.
    const QDateTime lastDay(QDate(2014, 4, 30), QTime(23, 59, 59));
    const QDateTime cutOver(QDate(2014, 5, 1), QTime(0, 0));
    EXPECT_EQ(EN1418NewRowValues(lastDay).value(QStringLiteral("CISLOEN")), QVariant(1418));
    EXPECT_EQ(EN1418NewRowValues(cutOver).value(QStringLiteral("CISLOEN")), QVariant(14732));
    // Before the change of standards a new row may choose either one; from that moment on only
    // 14732 is offered to it.
    EXPECT_EQ(EN1418Codes(true, lastDay), (QList<int>{1418, 14732}));
    EXPECT_EQ(EN1418Codes(true, cutOver), QList<int>{14732});
    // An existing EN 1418 exam keeps its standard on offer.
    EXPECT_EQ(EN1418Codes(false, cutOver), (QList<int>{1418, 14732}));

    // Check boxes of a new row start with a real false and not with a null. PRIMAVT is the one
    // tested here that starts ticked.
    const QVariantMap values = EN1418NewRowValues(cutOver);
    EXPECT_EQ(values.value(QStringLiteral("SNIMACSPOJE")), QVariant(false));
    EXPECT_EQ(values.value(QStringLiteral("SNIMACOBLOUKU")), QVariant(false));
    EXPECT_EQ(values.value(QStringLiteral("TLAKOVAZARIZENI")), QVariant(false));
    EXPECT_EQ(values.value(QStringLiteral("PRIMAVT")), QVariant(true));

    // A WPS document brings no standard of its own, so copying one has to set it by the date in
    // the same way as a new row does.
    const QVariantMap document{{QStringLiteral("POCETHOUSENEK"), 1}};
    EXPECT_EQ(EN1418WPSValues(document, lastDay).value(QStringLiteral("CISLOEN")), QVariant(1418));
    EXPECT_EQ(EN1418WPSValues(document, cutOver).value(QStringLiteral("CISLOEN")), QVariant(14732));
}

TEST(EN1418RulesTest, AMachineWeldIsBackedOrNot)
{
    // Of the hand-welding codes tried here, none survives. A fillet weld turns "gb" into "nb", a
    // butt weld drops it to null, and "mb" passes unchanged. A null is not replaced, even for a
    // fillet weld.
    const struct
    {
        const char *Druh;
        QVariant Backing;
        QString Copied;
    } cases[] = {
        {"FW", QStringLiteral("gb"), QStringLiteral("nb")},
        {"BW", QStringLiteral("gb"), cNull},
        {"BW", QStringLiteral("mb"), QStringLiteral("mb")},
        {"FW", QVariant(), cNull},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((QString::fromUtf8(c.Druh) + u' ' + Show(c.Backing)).toStdString());
        const QVariantMap values = EN1418WPSValues(
            {{QStringLiteral("DRUH"), QString::fromUtf8(c.Druh)}, {QStringLiteral("KOREN2"), c.Backing}},
            QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        EXPECT_EQ(Show(values.value(QStringLiteral("KOREN2"))), c.Copied);
    }
    // A stored hand-welding backing is dropped when the dialog opens, and
    // so is a hand-welding mechanisation degree.
    const TENRecordState s = EN1418Rules({{QStringLiteral("CISLOEN"), 1418},
                                          {QStringLiteral("KOREN2"), QStringLiteral("fb")},
                                          {QStringLiteral("STUPENMECHANIZACE"), QStringLiteral("R")}},
                                         false);
    // Opening a stored row drops "fb" without replacing it; the row names no weld type here, so
    // the fillet-weld change to "nb" has no part in this.
    EXPECT_EQ(Show(s.Row.value(QStringLiteral("KOREN2"))), cNull);
    // The degree "R" is cleared here, while "A" gets through the save test for EN ISO 14732 below.
    // The brazing rules do the reverse: they keep "R" and clear "A".
    EXPECT_EQ(Show(s.Row.value(QStringLiteral("STUPENMECHANIZACE"))), cNull);
    // The code "nb" is valid for a machine weld and stays, even though the row has no standard.
    EXPECT_EQ(
        EN1418Rules({{QStringLiteral("KOREN2"), QStringLiteral("nb")}}, false).Row.value(QStringLiteral("KOREN2")),
        QVariant(QStringLiteral("nb")));
}

TEST(EN1418RulesTest, TheWPSRunsSayWhetherTheWeldHasLayersAndNullSensorsAreUnticked)
{
    const QDateTime now(QDate(2024, 3, 1), QTime(10, 0));
    // Three runs give "ml" and the single run below gives "sl". The sensor set to 1 is copied as
    // it is, while the one that the document lacks comes out as false and not as null.
    QVariantMap values =
        EN1418WPSValues({{QStringLiteral("POCETHOUSENEK"), 3}, {QStringLiteral("SNIMACSPOJE"), 1}}, now);
    EXPECT_EQ(values.value(QStringLiteral("VICEVRSTVY")), QVariant(QStringLiteral("ml")));
    EXPECT_EQ(values.value(QStringLiteral("SNIMACSPOJE")), QVariant(1));
    EXPECT_EQ(values.value(QStringLiteral("SNIMACOBLOUKU")), QVariant(false));
    values = EN1418WPSValues({{QStringLiteral("POCETHOUSENEK"), 1}}, now);
    EXPECT_EQ(values.value(QStringLiteral("VICEVRSTVY")), QVariant(QStringLiteral("sl")));
}

TEST(EN1418RulesTest, TheSaveNamesTheFirstMissingValue)
{
    // The row that must pass under 14732. Its method "a" and renewal "b" fit that standard, so the
    // rules leave both in place.
    const QVariantMap complete{
        {QStringLiteral("CISLOEN"), 14732},
        {QStringLiteral("STUPENMECHANIZACE"), QStringLiteral("A")},
        {QStringLiteral("SVARJEDNOTKA"), QStringLiteral("J1")},
        {QStringLiteral("RIDICIJEDNOTKA"), QStringLiteral("R1")},
        {QStringLiteral("ROBOT"), QStringLiteral("KR 16")},
        {QStringLiteral("KOREN2"), QStringLiteral("mb")},
        {QStringLiteral("VICEVRSTVY"), QStringLiteral("ml")},
        {QStringLiteral("ZPUSOBKVALIFIKACE"), QStringLiteral("a")},
        {QStringLiteral("ZPUSOBOBNOVENI"), QStringLiteral("b")},
    };
    const struct
    {
        // A value can be missing in more ways than a null. An empty text counts, and so does
        // method "1": it does not belong to 14732, so the rules clear it and the save asks for the
        // method. In the last case, 1418 with method "2" passes although the renewal "b" is
        // cleared, since that standard asks for none.
        QVariantMap Change;
        QString Expected;
    } cases[] = {
        {{}, QString()},
        {{{QStringLiteral("STUPENMECHANIZACE"), QVariant()}},
         QStringLiteral("STUPENMECHANIZACE: Stupeň mechanizace je nutno zadat")},
        {{{QStringLiteral("SVARJEDNOTKA"), QString()}},
         QStringLiteral("SVARJEDNOTKA: Svařovací jednotku je nutno zadat")},
        {{{QStringLiteral("RIDICIJEDNOTKA"), QVariant()}},
         QStringLiteral("RIDICIJEDNOTKA: Rídící jednotku je nutno zadat")},
        {{{QStringLiteral("ROBOT"), QVariant()}}, QStringLiteral("ROBOT: Typ robotu je nutno zadat")},
        {{{QStringLiteral("KOREN2"), QVariant()}},
         QStringLiteral("KOREN2: Informaci o podložení svaru je nutno zadat")},
        {{{QStringLiteral("VICEVRSTVY"), QVariant()}},
         QStringLiteral("VICEVRSTVY: Jedno / vícevrstvý svar je nutno zadat")},
        {{{QStringLiteral("ZPUSOBKVALIFIKACE"), QStringLiteral("1")}},
         QStringLiteral("ZPUSOBKVALIFIKACE: Je nutno zadat způsob kvalifikace")},
        {{{QStringLiteral("ZPUSOBOBNOVENI"), QVariant()}},
         QStringLiteral("ZPUSOBOBNOVENI: Je nutno zadat způsob obnovení kvalifikace")},
        {{{QStringLiteral("CISLOEN"), 1418}, {QStringLiteral("ZPUSOBKVALIFIKACE"), QStringLiteral("2")}}, QString()},
    };
    for (const auto &c : cases) {
        QVariantMap row = complete;
        row.insert(c.Change);
        // The expected failure doubles as the name of the case, so the two cases that should pass
        // show an empty trace.
        SCOPED_TRACE(c.Expected.toStdString());
        const TENRecordState s = EN1418Rules(row, false);
        // The row and the predicate come from the same state, so the check sees values and open
        // editors that belong together. Mixing in the original row would bring back values that
        // the rules had cleared.
        EXPECT_EQ(FailureOf(EN1418Check(s.Row, ActiveIn(s))), c.Expected);
    }
}

// ---------------------------------------------------------------------------
// EN ISO 17660

TEST(EN17660RulesTest, TheWeldTypeOpensTheLayersOrTheWeldDetails)
{
    // Layers belong to FW and the weld detail to BW. Within BW the backing depends on the detail:
    // "ss" opens it and "bs" closes it. Under FW with a standard it closes along with the detail,
    // even though the row holds "ss".
    const struct
    {
        QVariant Standard;
        const char *Druh;
        const char *Detail;
        bool Layers;
        bool Detail1;
        bool Backing;
    } cases[] = {
        {17660, "BW", "ss", false, true, true},
        {17660, "BW", "bs", false, true, false},
        {17662, "FW", "ss", true, false, false},
        // Before a standard is chosen the backing stays open.
        {QVariant(), "FW", "ss", true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            (Show(c.Standard) + u' ' + QString::fromUtf8(c.Druh) + u' ' + QString::fromUtf8(c.Detail)).toStdString());
        // Each field under test is filled beforehand, so the null checks below show what the rules
        // removed.
        const TENRecordState s = EN17660Rules({{QStringLiteral("CISLOEN"), c.Standard},
                                               {QStringLiteral("DRUH"), QString::fromUtf8(c.Druh)},
                                               {QStringLiteral("KOREN1"), QString::fromUtf8(c.Detail)},
                                               {QStringLiteral("KOREN2"), QStringLiteral("mb")},
                                               {QStringLiteral("VICEVRSTVY"), QStringLiteral("sl")}});
        EXPECT_EQ(s.IsEnabled(QStringLiteral("VICEVRSTVY")), c.Layers);
        EXPECT_EQ(s.IsEnabled(QStringLiteral("KOREN1")), c.Detail1);
        EXPECT_EQ(s.IsEnabled(QStringLiteral("KOREN2")), c.Backing);
        EXPECT_EQ(s.Row.value(QStringLiteral("KOREN2")).isNull(), !c.Backing);
        EXPECT_EQ(s.Row.value(QStringLiteral("VICEVRSTVY")).isNull(), !c.Layers);
    }
    // No date is passed, unlike for EN ISO 14732: a new row simply starts with 17660.
    EXPECT_EQ(EN17660NewRowValues().value(QStringLiteral("CISLOEN")), QVariant(17660));
    EXPECT_TRUE(EN17660Rules({}).Allowed.isEmpty()) << "no backing list and no renewal";
}

TEST(EN17660RulesTest, TheSaveAsksForTheWeldDetailOrTheLayers)
{
    // The row holds just the standard and the weld type, so the first failure shows which field
    // that type makes mandatory.
    const auto check = [](const char *ADruh) {
        const TENRecordState s =
            EN17660Rules({{QStringLiteral("CISLOEN"), 17660}, {QStringLiteral("DRUH"), QString::fromUtf8(ADruh)}});
        return FailureOf(EN17660Check(s.Row, ActiveIn(s)));
    };
    EXPECT_EQ(check("BW"), QStringLiteral("KOREN1: Úpravu kořenu je nutno zadat"));
    EXPECT_EQ(check("FW"), QStringLiteral("VICEVRSTVY: Jedno / vícevrstvý svar je nutno zadat"));
    // With an empty weld type neither the weld detail nor the layers are asked for, and the save
    // goes through.
    EXPECT_EQ(check(""), QString());
}

// ---------------------------------------------------------------------------
// EN ISO 13585 and EN 13133

TEST(EN13133RulesTest, ANewRowStartsAsIso13585WithARodSolder)
{
    // A new exam can only be made to 13585, whereas an existing one is also offered 13133 so that
    // it can keep its standard.
    EXPECT_EQ(EN13133Codes(true), QList<int>{13585});
    EXPECT_EQ(EN13133Codes(false), (QList<int>{13133, 13585}));
    // An empty row gets the full set of defaults, among them a false for the check box that it
    // does not hold.
    const QVariantMap values = EN13133NewRowValues({});
    EXPECT_EQ(values.value(QStringLiteral("CISLOEN")), QVariant(13585));
    EXPECT_EQ(values.value(QStringLiteral("FORMAPAJKY")), QVariant(QStringLiteral("tyčinka")));
    EXPECT_EQ(values.value(QStringLiteral("TLAKOVAZARIZENI")), QVariant(false));
    // A box that already has a value is left out of the result altogether, so merging the defaults
    // cannot untick it.
    EXPECT_FALSE(
        EN13133NewRowValues({{QStringLiteral("TLAKOVAZARIZENI"), 1}}).contains(QStringLiteral("TLAKOVAZARIZENI")));
}

TEST(EN13133RulesTest, TheFluxOpensItsSpecificationAndTheMechanisationIsManualOrPartly)
{
    TENRecordState s = EN13133Rules({{QStringLiteral("TAVIDLO"), QStringLiteral("FH 10")},
                                     {QStringLiteral("TAVIDLOSPEC"), QStringLiteral("ISO 18496")},
                                     {QStringLiteral("STUPENMECHANIZACE"), QStringLiteral("P")}});
    // The first pass shows both fields in their accepted form: a flux opens its specification, and
    // the degree "P" is kept.
    EXPECT_TRUE(s.IsEnabled(QStringLiteral("TAVIDLOSPEC")));
    EXPECT_EQ(s.Row.value(QStringLiteral("STUPENMECHANIZACE")), QVariant(QStringLiteral("P")));
    // The specification is still filled from the first pass when the flux is taken away, so the
    // null expected below proves that the rules clear it.
    s.Row.insert(QStringLiteral("TAVIDLO"), QVariant());
    s.Row.insert(QStringLiteral("STUPENMECHANIZACE"), QStringLiteral("A"));
    s = EN13133Rules(s.Row);
    EXPECT_FALSE(s.IsEnabled(QStringLiteral("TAVIDLOSPEC")));
    EXPECT_TRUE(s.Row.value(QStringLiteral("TAVIDLOSPEC")).isNull());
    EXPECT_TRUE(s.Row.value(QStringLiteral("STUPENMECHANIZACE")).isNull());
}

TEST(EN13133RulesTest, TheIso13585VariablesComeFromTheBPS)
{
    // The full stop opens this tail, so the messages without it, those for the mechanisation
    // degree and the process, end with no full stop.
    const QString fix = QStringLiteral(". Je třeba upravit příslušnou BPS");
    // The row has no CISLOEN. What the save asks for here follows from the process: 912 needs the
    // variables from TVAR down to SMERNANASENIPAJKY as far as the joint calls for them.
    const QVariantMap complete{
        {QStringLiteral("STUPENMECHANIZACE"), QStringLiteral("R")},
        {QStringLiteral("METODA1"), 912},
        {QStringLiteral("TVAR"), QStringLiteral("T")},
        {QStringLiteral("DRUH"), QStringLiteral("O")},
        {QStringLiteral("ZAKLMAT1"), QStringLiteral("31")},
        {QStringLiteral("PRIDMAT1"), QStringLiteral("B-Cu94P")},
        {QStringLiteral("TLOUSTKA"), 1.5},
        {QStringLiteral("PRUMER"), 22.0},
        {QStringLiteral("PREPLATOVANI"), 8.0},
        {QStringLiteral("ZPUSOBNANASENIPAJKY"), QStringLiteral("FF")},
        {QStringLiteral("SMERNANASENIPAJKY"), QStringLiteral("H")},
    };
    const struct
    {
        // Two values are conditional. The outer diameter is asked for with TVAR "T" but not with
        // "P", and the overlap with DRUH "O" but not with "B". That is why taking one away alone
        // fails, while taking it away together with the matching change passes.
        QVariantMap Change;
        QString Expected;
    } cases[] = {
        {{}, QString()},
        {{{QStringLiteral("STUPENMECHANIZACE"), QVariant()}},
         QStringLiteral("STUPENMECHANIZACE: Stupeň mechanizace je nutno zadat")},
        {{{QStringLiteral("METODA1"), QVariant()}}, QStringLiteral("METODA1: Metodu pájení je třeba zadat")},
        {{{QStringLiteral("TVAR"), QVariant()}}, QStringLiteral("TVAR: Tvar spoje je nutno zadat") + fix},
        {{{QStringLiteral("DRUH"), QVariant()}}, QStringLiteral("DRUH: Druh spoje je nutno zadat") + fix},
        {{{QStringLiteral("ZAKLMAT1"), QVariant()}},
         QStringLiteral("ZAKLMAT1: Základní materiál je nutno zadat") + fix},
        {{{QStringLiteral("PRIDMAT1"), QVariant()}}, QStringLiteral("PRIDMAT1: Přídavný kov je nutno zadat") + fix},
        {{{QStringLiteral("TLOUSTKA"), QVariant()}}, QStringLiteral("TLOUSTKA: Celkovou tlušťku je nutno zadat") + fix},
        {{{QStringLiteral("PRUMER"), QVariant()}}, QStringLiteral("PRUMER: Vnější průměr trubky je nutno zadat") + fix},
        {{{QStringLiteral("PRUMER"), QVariant()}, {QStringLiteral("TVAR"), QStringLiteral("P")}}, QString()},
        {{{QStringLiteral("PREPLATOVANI"), QVariant()}},
         QStringLiteral("PREPLATOVANI: Délku přeplátování je nutno zadat") + fix},
        {{{QStringLiteral("PREPLATOVANI"), QVariant()}, {QStringLiteral("DRUH"), QStringLiteral("B")}}, QString()},
        {{{QStringLiteral("ZPUSOBNANASENIPAJKY"), QVariant()}},
         QStringLiteral("ZPUSOBNANASENIPAJKY: Způsob nanaášení pájky je nutno zadat") + fix},
        {{{QStringLiteral("SMERNANASENIPAJKY"), QVariant()}},
         QStringLiteral("SMERNANASENIPAJKY: Směr nanaášení pájky je nutno zadat") + fix},
        // A process without the ISO 13585 variables asks for none of them.
        {{{QStringLiteral("METODA1"), 911},
          {QStringLiteral("PREPLATOVANI"), QVariant()},
          {QStringLiteral("TVAR"), QVariant()}},
         QString()},
    };
    for (const auto &c : cases) {
        QVariantMap row = complete;
        row.insert(c.Change);
        SCOPED_TRACE(c.Expected.toStdString());
        const TENRecordState s = EN13133Rules(row);
        // With several values missing, the check returns one failure at most. The last case lacks
        // two, yet returns none, because process 911 does not ask for them.
        EXPECT_EQ(FailureOf(EN13133Check(s.Row, ActiveIn(s))), c.Expected);
    }
}

} // namespace
