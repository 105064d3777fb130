// The EN exam-record dialogs of the four standards over a real embedded
// database: a WPS or BPS chosen in the dialog fills the row and composes the
// designation, the standard's rules follow the user's choices, a missing
// value stops the save on its control, and the entry routine refuses an
// unknown exam kind before any dialog exists.
#include "core/MEExceptions.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "protocols/UEditZkouskaEN13133.h"
#include "protocols/UEditZkouskaEN1418.h"
#include "protocols/UEditZkouskaEN17660.h"
#include "protocols/UEditZkouskaEN287.h"
#include "registers/registers_fixture.h"
#include "tests/support/ErrorOf.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// Runs the exam-record dialogs of four standards on a database row and checks the fields, the
// controls and the save's error. A test inserts the WPS or BPS it needs, then calls Open, which
// appends a row, builds the dialog and prepares it on that row. Choosing a procedure or standard
// in the dialog changes the row at once, and RowValue and RowText read it back. SaveError saves
// and reports the message together with the control it concerns. Transaction, row and dialog
// depend on each other in that order and are released in reverse.
class ENRecordDialogTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        Tx = std::make_unique<db::Transaction>(Db->Db());
        Tx->Start();
    }

    void TearDown() override
    {
        // The dialog works on the row and the row on the transaction, so each goes before what it
        // uses, and all of them before the base class closes the database.
        Dialog.reset();
        Row.reset();
        Tx.reset();
        RegistersDBTest::TearDown();
    }

    // A new row of the exam table in insert state.
    db::DataSet &NewRow(const QString &ATable)
    {
        Row = std::make_unique<db::DataSet>(&Db->Db());
        // Reading and writing share the fixture's transaction, which must already be started and
        // must outlive the dataset.
        Row->SetTransaction(Tx.get());
        Row->SetUpdateTransaction(Tx.get());
        // Meant to match no stored exam; the appended row is the one that gets tested.
        Row->SetSelectSQL(QStringLiteral("select * from %1 where ID = -1").arg(ATable));
        Row->Open();
        Row->Append();
        return *Row;
    }

    // The returned reference is valid until the next Open or the teardown, because the dialog is
    // owned by the fixture and a new one replaces it.
    template <class TDialog>
    TDialog &Open(const QString &ATable, TTypZkousky AKind, const std::function<void(TDialog &)> &ABefore = {})
    {
        NewRow(ATable);
        auto dialog = std::make_unique<TDialog>();
        // Has to run before the preparation, which already uses what the hook sets up, such as the
        // clock that decides the standard of a new row.
        if (ABefore)
            ABefore(*dialog);
        PrepareENExamDialog(*dialog, AKind, *Row);
        // Taken while the pointer still has the concrete type. Moving the pointer into Dialog
        // hands over ownership but leaves the object in place, so the reference stays good.
        TDialog &r = *dialog;
        Dialog = std::move(dialog);
        return r;
    }

    QVariant RowValue(const QString &AField) const { return Row->Value(AField); }
    // A null field also gives an empty text, so tests that care about null check RowValue instead.
    std::string RowText(const QString &AField) const { return Row->Value(AField).toString().toStdString(); }

    // The message and control of the save's failure; empty when it passed.
    std::string SaveError(QWidget **AControl = nullptr)
    {
        // Just the error that carries a control is caught; another exception ends the test.
        // AControl is left untouched when the save passes, so callers start it as null.
        try {
            Dialog->SaveRecord();
        } catch (const EMEControlDataError &E) {
            if (AControl)
                *AControl = E.Control();
            return E.Message().toStdString();
        }
        return {};
    }

    // A WPS of manual gas welding, one layer by 311.
    void AddGasWeldingWPS()
    {
        Exec(QStringLiteral("insert into WPS (WPS, STUPENMECHANIZACE, TVAR, DRUH, ZAKLMAT1, TLOUSTKA, POLOHA, KOREN1, "
                            "KOREN2) values ('W-311', 'R', 'P', 'BW', '1.1', 3, 'PF', 'ss', 'nb')"));
        // The layer names the filler G but no filler group. That gap is what later stops the save
        // under EN ISO 9606-1 and does not matter under EN 287-1.
        Exec(QStringLiteral("insert into WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, METODA, PRIDMAT, SMERSVAROVANI) "
                            "values ('W-311', 1, 1, 311, 'G', 'lw')"));
    }

    std::unique_ptr<db::Transaction> Tx;
    std::unique_ptr<db::DataSet> Row;
    std::unique_ptr<TFormEditZkouskaEN> Dialog;
};

TEST_F(ENRecordDialogTest, AWPSChosenInTheEN287DialogComposesTheDesignation)
{
    AddGasWeldingWPS();
    // The WPS is inserted before the dialog is opened, so that its lookup can offer it.
    auto &dialog = Open<TFormEditZkouskaEN287>(QStringLiteral("APROTOKOLYEN287"), tzEN287);
    EXPECT_EQ(RowValue(QStringLiteral("EN12732")).toInt(), 0) << "a null check box starts unticked";
    ASSERT_TRUE(dialog.cxDBlcbWPS->SetKeyValue(QStringLiteral("W-311")));

    // The WPS's base material 1.1 implies EN ISO 9606-1; the gas welding
    // asks for a direction, which the layer gave.
    EXPECT_EQ(RowValue(QStringLiteral("CISLOEN")).toInt(), 9606);
    // Process and direction come from the WPS's layer, not from its header row.
    EXPECT_EQ(RowValue(QStringLiteral("METODA1")).toInt(), 311);
    EXPECT_EQ(RowText(QStringLiteral("SMERSVAROVANI")), "lw");
    EXPECT_TRUE(dialog.cxDBlcbSmerSvarovani->isEnabled());
    EXPECT_TRUE(dialog.cxDBlcbKoren2->isEnabled());
    EXPECT_FALSE(dialog.cxDBcbDoplnkovySvar->isHidden()) << "a butt weld of ISO 9606-1";
    EXPECT_EQ(RowValue(QStringLiteral("DOPLNKOVYSVAR")).toInt(), 0);

    // ISO 9606-1 wants the filler group from the WPS, on its control, and
    // the dialog stays usable.
    QWidget *control = nullptr;
    EXPECT_EQ(SaveError(&control),
              "Skupinu přídavného materiálu je nutno zadat. Upravte příslušnou WPS včetně svarových vrstev!");
    EXPECT_EQ(control, dialog.cxDBtePridMatSkupina1.data());

    // EN 287-1 does not; the designation follows the standard.
    ASSERT_TRUE(dialog.cxDBlcbCisloEN->SetKeyValue(1));
    // The same row passes once the standard is changed; no filler group was added in between.
    EXPECT_EQ(SaveError(), "");
    // Composed from the chosen WPS: process 311, form P, weld BW, material 1.1, filler G,
    // thickness 3 as "t3", position PF, backing "ss nb" and the layer's direction "lw".
    EXPECT_EQ(RowText(QStringLiteral("ZKOUSKA")), "EN 287-1 311 P BW 1.1 G t3 PF ss nb lw");
    EXPECT_EQ(Row->State(), db::DataSetState::Insert) << "the caller posts";

    // EN ISO 9606-2 has no additional fillet weld: hidden and cleared.
    dialog.cxDBcbDoplnkovySvar->setChecked(true);
    // Ticked first, so that the null expected after the switch is a real change.
    EXPECT_EQ(RowValue(QStringLiteral("DOPLNKOVYSVAR")).toInt(), 1);
    ASSERT_TRUE(dialog.cxDBlcbCisloEN->SetKeyValue(2));
    EXPECT_TRUE(dialog.cxDBcbDoplnkovySvar->isHidden());
    // Cleared to null and not to 0: 0 would mean that the question applies and was answered with
    // no.
    EXPECT_TRUE(RowValue(QStringLiteral("DOPLNKOVYSVAR")).isNull());
}

TEST_F(ENRecordDialogTest, ANewIso14732RowFollowsTheServersDate)
{
    Exec(QStringLiteral("insert into WPS (WPS, STUPENMECHANIZACE, TVAR, DRUH, ZAKLMAT1, TLOUSTKA, POLOHA, KOREN2) "
                        "values ('W-A', 'A', 'P', 'FW', '1.1', 10, 'PB', 'gb')"));
    // Runs 1 to 3 in a single layer; this range is what makes the weld "ml" below.
    Exec(QStringLiteral("insert into WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA, PRIDMAT) "
                        "values ('W-A', 1, 1, 3, 135, 'S')"));
    // Builds the hook for Open. The time is captured by value at both levels, because ServerNow is
    // called after this lambda and its parameter are gone.
    const auto at = [](const QDateTime &ANow) {
        return [ANow](TFormEditZkouskaEN1418 &ADialog) { ADialog.ServerNow = [ANow] { return ANow; }; };
    };

    // Noon on 30 April 2014 still gives EN 1418, and midnight starting 1 May gives 14732, so the
    // two cases enclose the change of standard closely.
    auto &before = Open<TFormEditZkouskaEN1418>(QStringLiteral("APROTOKOLYEN1418"), tzEN1418,
                                                at(QDateTime(QDate(2014, 4, 30), QTime(12, 0))));
    EXPECT_EQ(RowValue(QStringLiteral("CISLOEN")).toInt(), 1418);
    // Before the change both standards can be chosen and the old one is preset; from 1 May on a
    // new row is offered 14732 alone.
    EXPECT_EQ(before.AllowedENCodes(), (QList<int>{1418, 14732}));
    EXPECT_EQ(before.QualificationCodes(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(before.windowTitle(), QStringLiteral("Nová zkouška podle EN 1418"));
    EXPECT_EQ(RowValue(QStringLiteral("PRIMAVT")).toInt(), 1);
    EXPECT_FALSE(before.cxDBlcbZpusobObnoveni->isEnabled());
    before.ChooseQualification(QStringLiteral("3"));
    EXPECT_EQ(RowText(QStringLiteral("ZPUSOBKVALIFIKACE")), "3");

    // This replaces the dialog and the row, so the reference "before" must not be used from here
    // on.
    auto &after = Open<TFormEditZkouskaEN1418>(QStringLiteral("APROTOKOLYEN1418"), tzEN1418,
                                               at(QDateTime(QDate(2014, 5, 1), QTime(0, 0))));
    EXPECT_EQ(RowValue(QStringLiteral("CISLOEN")).toInt(), 14732);
    EXPECT_EQ(after.AllowedENCodes(), QList<int>{14732});
    // The qualification methods follow the standard: digits for 1418, letters for 14732. A code
    // from one set has no meaning in the other.
    EXPECT_EQ(after.QualificationCodes(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(after.cxDBlcbZpusobObnoveni->isEnabled());
    // A control the dialog does not have is a null pointer, so code shared by these dialogs must
    // test it before use.
    EXPECT_EQ(after.cxDBteMetoda2, nullptr) << "one process only";

    // The WPS's hand-welding backing of a fillet weld becomes "no backing",
    // its runs make the weld multi-layer.
    ASSERT_TRUE(after.cxDBlcbWPS->SetKeyValue(QStringLiteral("W-A")));
    EXPECT_EQ(RowText(QStringLiteral("KOREN2")), "nb");
    EXPECT_EQ(RowText(QStringLiteral("VICEVRSTVY")), "ml");
    QWidget *control = nullptr;
    // The WPS does not supply the welding unit, so it has to be typed, and the error points at its
    // field.
    EXPECT_EQ(SaveError(&control), "Svařovací jednotku je nutno zadat");
    EXPECT_EQ(control, after.cxDBteSvarJednotka.data());
}

TEST_F(ENRecordDialogTest, ACorrectedEN1418ExamKeepsItsStandardAndSwitchingToIso14732ClearsItsMethod)
{
    // Welder 11 and the course come first, because the exam row inserted below refers to both.
    Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, PRIJMENI, JMENO) values (11, '1980-01-01', 'Novák', 'Jan')"));
    Exec(QStringLiteral("insert into AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) values ('S', 1, 1, 1, 1)"));
    Exec(QStringLiteral("insert into APROTOKOLYEN1418 (ID, TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, PROTOKOL, "
                        "IDSVARECE, CISLOEN, ZPUSOBKVALIFIKACE, KOREN2) values (1, 'S', 1, 1, 1, 1, 1, 11, 1418, '2', 'gb')"));
    // Open is not used here: it appends a new row, while this test needs the stored exam in edit
    // state.
    Row = std::make_unique<db::DataSet>(&Db->Db());
    Row->SetTransaction(Tx.get());
    Row->SetUpdateTransaction(Tx.get());
    Row->SetSelectSQL(QStringLiteral("select * from APROTOKOLYEN1418 where ID = 1"));
    Row->Open();
    // Edit state has to come before the preparation, which already writes to the row: it clears
    // KOREN2.
    Row->Edit();
    auto dialog = std::make_unique<TFormEditZkouskaEN1418>();
    // The clock is set well past the change of standard, to show that the stored 1418 wins over
    // the date when an exam is corrected.
    dialog->ServerNow = [] { return QDateTime(QDate(2024, 1, 15), QTime(9, 0)); };
    PrepareENExamDialog(*dialog, tzEN1418, *Row);
    TFormEditZkouskaEN1418 &d = *dialog;
    Dialog = std::move(dialog);

    EXPECT_EQ(RowValue(QStringLiteral("CISLOEN")).toInt(), 1418);
    EXPECT_EQ(d.AllowedENCodes(), (QList<int>{1418, 14732}));
    EXPECT_EQ(d.QualificationCodes(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(RowText(QStringLiteral("ZPUSOBKVALIFIKACE")), "2");
    // The stored "gb" is dropped as soon as the dialog is prepared, without any action by the
    // user.
    EXPECT_TRUE(RowValue(QStringLiteral("KOREN2")).isNull()) << "a hand-welding backing is no machine backing";
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Oprava zkoušky podle EN 1418"));

    ASSERT_TRUE(d.cxDBlcbCisloEN->SetKeyValue(14732));
    // The stored method "2" is not among a to d, so it is nulled and a new one has to be chosen.
    EXPECT_TRUE(RowValue(QStringLiteral("ZPUSOBKVALIFIKACE")).isNull());
    EXPECT_EQ(d.QualificationCodes(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(d.cxDBlcbZpusobObnoveni->isEnabled());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Oprava zkoušky podle EN 14732"));
}

TEST_F(ENRecordDialogTest, ABrazingRowStartsAsIso13585AndAnOverlapJointNeedsItsOverlap)
{
    // An overlap joint, "O", without an overlap length; the save at the end has to notice that.
    Exec(QStringLiteral("insert into BPS (BPS, STUPENMECHANIZACE, TVAR, DRUH, ZAKLMAT1, TLOUSTKA) "
                        "values ('B-1', 'R', 'P', 'O', '31', 1.5)"));
    Exec(QStringLiteral(
        "insert into BPSVRSTVY (BPS, VRSTVA, HOUSENKAOD, METODA, PRIDMAT, TAVIDLO, "
        "ZPUSOBNANASENIPAJKY, SMERNANASENIPAJKY) values ('B-1', 1, 1, 912, 'B-Cu94P', 'FH 10', 'FF', 'H')"));
    auto &dialog = Open<TFormEditZkouskaEN13133>(QStringLiteral("APROTOKOLYEN13133"), tzEN13133);
    EXPECT_EQ(RowValue(QStringLiteral("CISLOEN")).toInt(), 13585);
    EXPECT_EQ(RowText(QStringLiteral("FORMAPAJKY")), "tyčinka");
    EXPECT_EQ(dialog.AllowedENCodes(), QList<int>{13585});
    // Without a flux there is nothing to specify; the field opens once the BPS brings "FH 10".
    EXPECT_FALSE(dialog.cxDBteTavidloSpec->isEnabled());

    // The brazing dialog reuses the WPS lookup for its BPS, so the key here is a BPS number.
    ASSERT_TRUE(dialog.cxDBlcbWPS->SetKeyValue(QStringLiteral("B-1")));
    EXPECT_EQ(RowText(QStringLiteral("TAVIDLO")), "FH 10");
    EXPECT_TRUE(dialog.cxDBteTavidloSpec->isEnabled());
    QWidget *control = nullptr;
    EXPECT_EQ(SaveError(&control), "Délku přeplátování je nutno zadat. Je třeba upravit příslušnou BPS");
    // The missing value has to come from the BPS, but the error still names the control that shows
    // it.
    EXPECT_EQ(control, dialog.cxDBtePreplatovani.data());
}

TEST_F(ENRecordDialogTest, AnIso17660DialogComposesWithoutFormDiameterOrThicknessByTheFirstProcess)
{
    Exec(QStringLiteral("insert into WPS (WPS, STUPENMECHANIZACE, BETONARSKA, DRUH, DRUHSPOJE, ZAKLMAT1, TLOUSTKA, "
                        "POLOHA) values ('W-B', 'R', 1, 'FW', 'CJ', 'B500', 12, 'PB')"));
    Exec(QStringLiteral(
        "insert into WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, METODA, PRIDMAT) values ('W-B', 1, 1, 111, 'E')"));
    auto &dialog = Open<TFormEditZkouskaEN17660>(QStringLiteral("APROTOKOLYEN17660"), tzEN17660);
    // Three controls are absent from this dialog, and both the preparation and the save have to
    // cope with the null pointers.
    EXPECT_EQ(dialog.cxDBteTvar, nullptr);
    EXPECT_EQ(dialog.cxDBtePrumer, nullptr);
    EXPECT_EQ(dialog.cxDBceTloustkaMetodou1, nullptr);
    EXPECT_EQ(RowValue(QStringLiteral("CISLOEN")).toInt(), 17660);

    ASSERT_TRUE(dialog.cxDBlcbWPS->SetKeyValue(QStringLiteral("W-B")));
    EXPECT_TRUE(dialog.cxDBlcbVicevrstvy->isEnabled());
    EXPECT_FALSE(dialog.cxDBlcbKoren1->isEnabled());
    EXPECT_EQ(SaveError(), "");
    // Weld type and joint type are joined as "FW-CJ", and the thickness 12 is written as "d12,0"
    // with one decimal and a comma. The single run 1 gives "sl", where the runs 1 to 3 of W-A gave
    // "ml".
    EXPECT_EQ(RowText(QStringLiteral("ZKOUSKA")), "EN ISO 17660-1 111 FW-CJ B500 E d12,0 PB sl");
}

TEST_F(ENRecordDialogTest, AnUnknownExamKindIsRefusedBeforeAnyDialog)
{
    NewRow(QStringLiteral("APROTOKOLYEN287"));
    // Counted before the calls, so windows left over from elsewhere do not disturb the comparison.
    const int windows = QApplication::topLevelWidgets().size();
    // Kinds that have no dialog among the four standards; the row is prepared but the kind has to
    // be refused first.
    for (TTypZkousky kind : {tz050705Zakladni, tzPrukazy, tzTNZ050715, tzUnknown}) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(testsupport::ErrorOf([&] { EditENExamRecord(kind, *Row); }), QStringLiteral("Chybný typ zkoušky"));
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    }
}

} // namespace
