// The EN exam-record dialog's base over a real database: the summary
// columns of the document query, applying a WPS (also again after the
// document changed in another transaction), the dependent controls, the
// manual designation and the save's checks. The dialog never posts.

#include "core/MEExceptions.h"
#include "core/UMLookupComboBox.h"
#include "examrules/UMEWeldersENExam.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "protocols/UEditZkouskaEN.h"
#include "registers/registers_fixture.h"
#include "tests/protocols/en_record_rows.h"
#include "tests/support/ErrorOf.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// A WPS dialog as a standard builds it: the documents of EN 287 and the
// process values and weld details copied from the layers.
class TTestENDialog : public TFormEditZkouskaEN
{
public:
    // The list sets which standard codes this dialog accepts. The tests below put 1, 2 and 9606
    // into CISLOEN, so those three have to stay in it.
    TTestENDialog() { SetAllowedENCodes({1, 9606, 2, 3, 4, 5}); }

    // The base set-up comes first, because the query is put on the WPS dataset that it leaves
    // behind. The left join keeps a document for which the procedure returns no row, but its
    // POCETVRSTEV is then null, and the outer condition drops it just like a zero. The fixture's
    // inserts leave BETONARSKA out and rely on the database to give 0.
    void InitDialog() override
    {
        TFormEditZkouskaEN::InitDialog();
        WPSDataset()->SetSelectSQL(QStringLiteral(
            "select * from (select WPS.*, P.*, P.P_POCETVRSTEV as POCETVRSTEV, P.P_POCETHOUSENEK as POCETHOUSENEK "
            "from WPS left outer join PROC_GETWPSPARAMS(WPS.WPS) as p on 1 = 1 "
            "where STUPENMECHANIZACE in ('R','C') and BETONARSKA = 0) where POCETVRSTEV > 0 order by WPS"));
        WPSDataset()->Open();
        Engine().ShowRow();
    }

    // A false from the base ends the method before anything is copied here, so an unknown name
    // leaves the row's values alone. After a true, this class adds what the base leaves to a
    // standard: the position, the process values and the two root fields.
    bool ApplyWPS(const QString &AName) override
    {
        if (!TFormEditZkouskaEN::ApplyWPS(AName))
            return false;
        {
            // Composing is held back while the fields arrive one by one, or the designation would
            // be built from a half-filled row. The inner braces matter: the suspension ends with
            // them, before the single ComposeDesignation call that follows.
            TExamRecordEngine::TSuspendComposing suspend(Engine());
            CopyWPSField(QStringLiteral("POLOHA"), true);
            CopyWPSParams();
            CopyWPSField(QStringLiteral("KOREN1"), true);
            CopyWPSField(QStringLiteral("KOREN2"), true);
        }
        ComposeDesignation(false);
        return true;
    }

    // Counts each handled change by editor and then lets the base do its work. Counting first
    // means that a change raised from within the base handler gets its own count as well.
    void EditValueChanged(QWidget *AEditor) override
    {
        ++Changes[AEditor];
        TFormEditZkouskaEN::EditValueChanged(AEditor);
    }

    // "Upravit WPS" without the wizard.
    void EditDocument(const QString &ANumber) override
    {
        // Stands in for the wizard: it keeps the document number for the test to check and then
        // runs whatever the test wants to happen during the edit. The hook is tested first because
        // calling an empty std::function throws.
        EditedDocument = ANumber;
        if (OnEditDocument)
            OnEditDocument();
    }

    using TFormEditZkouskaEN::ComposeDesignation;
    using TFormEditZkouskaEN::EnableControls;
    using TFormEditZkouskaEN::ShowControls;

    // An editor that never changed has no entry, and value() then gives 0, which is what the WPS
    // editor's check relies on.
    QMap<QWidget *, int> Changes;
    QString EditedDocument;
    std::function<void()> OnEditDocument;
};

class ENRecordTest : public RegistersDBTest
{
protected:
    // The documents are in the database before the dialog is built. W-1 has one process, and W-2
    // has two, so switching between them shows or hides whatever depends on a second process.
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        // EN 287-1 311 P BW 1.1 G t3 PF ss nb lw, with one layer.
        Exec(QStringLiteral("insert into WPS (WPS, STUPENMECHANIZACE, TVAR, DRUH, ZAKLMAT1, ZAKLMAT1SPEC, TLOUSTKA, "
                            "POLOHA, KOREN1, KOREN2) values ('W-1', 'R', 'P', 'BW', '1.1', 'S235', 3, 'PF', 'ss', 'nb')"));
        Exec(QStringLiteral("insert into WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, METODA, PRIDMAT, SMERSVAROVANI) "
                            "values ('W-1', 1, 1, 311, 'G', 'lw')"));
        // Two processes, a second thickness and a diameter.
        Exec(QStringLiteral("insert into WPS (WPS, STUPENMECHANIZACE, TVAR, DRUH, ZAKLMAT1, TLOUSTKA, TLOUSTKA2, PRUMER, "
                            "POLOHA) values ('W-2', 'R', 'T', 'FW', '8', 12.5, 15.5, 114.3, 'PH')"));
        Exec(QStringLiteral("insert into WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA, PRIDMAT) "
                            "values ('W-2', 1, 1, 1, 141, 'W')"));
        Exec(QStringLiteral("insert into WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA, PRIDMAT) "
                            "values ('W-2', 2, 2, 3, 135, 'M')"));
        // No exam is meant to match ID = -1, so the dataset opens empty and Append makes its only
        // row. That row stays in the Insert state, and several tests check it to prove that
        // nothing was posted.
        Exams = std::make_unique<db::DataSet>(&Db->Db());
        Exams->SetSelectSQL(QStringLiteral("select * from APROTOKOLYEN287 where ID = -1"));
        Exams->Open();
        Exams->Append();
        Dialog = std::make_unique<TTestENDialog>();
    }
    void TearDown() override
    {
        // The dialog goes first, since Prepare handed it a reference to the exam row. The dataset
        // goes next, because it points to the connection that the base fixture takes down last.
        Dialog.reset();
        Exams.reset();
        RegistersDBTest::TearDown();
    }

    // Kept out of SetUp so that a test can write values into the row before the dialog first reads
    // it, as the tests of the initial change list and of the first process's thickness do.
    void Prepare() { PrepareENExamDialog(*Dialog, tzEN287, *Exams); }
    QVariant Field(const char *AName) const { return Exams->Value(QString::fromLatin1(AName)); }
    // The user chooses the WPS in the lookup.
    void ChooseWPS(const QString &AName) { ASSERT_TRUE(Dialog->cxDBlcbWPS->SetKeyValue(AName)); }

    std::unique_ptr<db::DataSet> Exams;
    std::unique_ptr<TTestENDialog> Dialog;
};

} // namespace

TEST(ENRecordRulesTest, SummaryColumns)
{
    TMEWeldersENExam format;
    const struct
    {
        // A row holds just the fields that its case needs, so the cases also cover columns that
        // are absent, not only null ones. A blank such as the " " in ZAKLMAT2 counts as no value:
        // the material reads "8", without a slash.
        QVariantMap Row;
        // True for a welding document, false for a brazing one. Only the first kind gets the
        // addition: three runs give "ml", and a single run or no run count at all gives "sl" for a
        // fillet weld.
        bool WPSKind;
        // The expected columns. A nullptr stands for a null value and not for an empty text, so a
        // summary that returned "" for a missing part would fail.
        const char *Metoda, *ZaklMat, *PridMat, *Rozmer, *Dodatek, *Zkouska;
    } cases[] = {
        // Thickness, second thickness and diameter stay whole.
        {{{"P_METODA1", 141}, {"P_METODA2", 135}, {"TVAR", "T"}, {"DRUH", "FW"}, {"ZAKLMAT1", "8"}, {"ZAKLMAT2", " "},
          {"P_PRIDMAT1", "W"}, {"P_PRIDMAT2", "M"}, {"TLOUSTKA", 12.5}, {"TLOUSTKA2", 15.5}, {"PRUMER", 114.3},
          {"POLOHA", "PH"}, {"KOREN1", QVariant()}, {"KOREN2", QVariant()}, {"POCETHOUSENEK", 3}},
         true, "141/135", "8", "W/M", "t12,5/15,5 D114,3", "ml", "141/135 T FW 8 W/M t12,5/15,5 D114,3 PH ml"},
        // A second thickness without a diameter; a pair written only with
        // its second value; single-run fillet weld with a direction.
        {{{"P_METODA1", 111}, {"DRUH", "FW"}, {"ZAKLMAT1", "1.1"}, {"ZAKLMAT2", "8"}, {"TLOUSTKA", 10},
          {"TLOUSTKA2", 5}, {"KOREN1", "ss"}, {"KOREN2", "nb"}, {"POCETHOUSENEK", 1}, {"P_SMERSVAROVANI", "lw"}},
         true, "111", "1.1/8", nullptr, "t10/5", "ss nb sl lw", "111 FW 1.1/8 t10/5 ss nb sl lw"},
        // A diameter without a thickness.
        {{{"PRUMER", 60.3}}, true, nullptr, nullptr, nullptr, "D60,3", nullptr, "D60,3"},
        // Reinforcing steel: no form, the weld type with the joint type.
        {{{"BETONARSKA", 1}, {"P_METODA1", 111}, {"TVAR", "P"}, {"DRUH", "FW"}, {"DRUHSPOJE", "CJ"},
          {"ZAKLMAT1", "B500"}, {"TLOUSTKA", 12}},
         true, "111", "B500", nullptr, "t12", "sl", "111 FW-CJ B500 t12 sl"},
        // A brazing document has no addition.
        {{{"P_METODA1", 912}, {"TVAR", "P"}, {"KOREN1", "ss"}, {"TLOUSTKA", 2}}, false, "912", nullptr, nullptr, "t2",
         nullptr, "912 P t2"},
        // Nothing at all.
        {{}, true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    // The texts are read as UTF-8, and a nullptr becomes an invalid QVariant, which does not
    // compare equal to one that holds an empty string.
    const auto text = [](const char *AText) { return AText ? QVariant(QString::fromUtf8(AText)) : QVariant(); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Zkouska ? c.Zkouska : "(empty)");
        const ENRecordRules::TWPSSummary s = ENRecordRules::WPSSummary(TValuesRow(c.Row), format, c.WPSKind);
        EXPECT_EQ(s.Metoda, text(c.Metoda));
        EXPECT_EQ(s.ZaklMat, text(c.ZaklMat));
        EXPECT_EQ(s.PridMat, text(c.PridMat));
        EXPECT_EQ(s.Rozmer, text(c.Rozmer));
        EXPECT_EQ(s.Dodatek, text(c.Dodatek));
        EXPECT_EQ(s.Zkouska, text(c.Zkouska));
    }
}

TEST(ENRecordRulesTest, DependentControlStates)
{
    using ENRecordRules::ENRecordStates;
    // ZAKLMAT2 holds two spaces and must count as empty, so its specification stays disabled.
    // PRIDMAT2 is missing from the row altogether and has to give the same result as a null.
    const auto s1 = ENRecordStates(TValuesRow({{"ZAKLMAT1", "1.1"}, {"ZAKLMAT2", "  "}, {"PRIDMAT1", "G"},
                                           {"METODA2", QVariant()}, {"TLOUSTKA2", QVariant()}}));
    EXPECT_TRUE(s1.ZaklMat1Spec);
    EXPECT_FALSE(s1.ZaklMat2Spec);
    EXPECT_TRUE(s1.PridMat1Spec);
    EXPECT_FALSE(s1.PridMat2Spec);
    EXPECT_FALSE(s1.TloustkaMetodou1);
    EXPECT_FALSE(s1.SecondThickness);
    const auto s2 = ENRecordStates(TValuesRow({{"METODA2", 135}, {"TLOUSTKA2", 5}}));
    EXPECT_TRUE(s2.TloustkaMetodou1);
    EXPECT_TRUE(s2.SecondThickness);
    // A table without the second thickness never shows its box.
    EXPECT_FALSE(ENRecordStates(TValuesRow({{"TLOUSTKA", 5}})).SecondThickness);
}

TEST_F(ENRecordTest, AfterChangeListRunsOnceAtInitAndComposingStaysOffMeanwhile)
{
    // Written before Prepare on purpose: if composing were active during the set-up, this text
    // would be replaced and the check further down would fail.
    Exams->SetValue(QStringLiteral("ZKOUSKA"), QStringLiteral("ruční text"));
    Prepare();
    for (const QPointer<QWidget> &editor : Dialog->Engine().AfterChangeList())
        EXPECT_EQ(Dialog->Changes.value(editor), 1) << editor->toolTip().toStdString();
    // The WPS editor is hooked but not on the list.
    EXPECT_TRUE(Dialog->Engine().IsHooked(Dialog->cxDBlcbWPS));
    EXPECT_FALSE(Dialog->Engine().AfterChangeList().contains(Dialog->cxDBlcbWPS));
    // A count of 1 here would mean that merely opening the dialog had been handled as the choice
    // of a document.
    EXPECT_EQ(Dialog->Changes.value(Dialog->cxDBlcbWPS), 0);
    // Nothing was composed while the dialog was set up.
    EXPECT_EQ(Field("ZKOUSKA"), QStringLiteral("ruční text"));
    EXPECT_TRUE(Dialog->EnableCalcZkouska());
}

TEST_F(ENRecordTest, ChoosingAWPSFillsTheRowAndTheDesignation)
{
    Prepare();
    // Code 1 is what puts "EN 287-1" in front of the designation. It is set before the choice, so
    // the composing at the end of ApplyWPS already finds it.
    Exams->SetValue(QStringLiteral("CISLOEN"), 1);
    ChooseWPS(QStringLiteral("W-1"));
    EXPECT_EQ(Field("WPS"), QStringLiteral("W-1"));
    EXPECT_EQ(Field("TVAR"), QStringLiteral("P"));
    EXPECT_EQ(Field("ZAKLMAT1SPEC"), QStringLiteral("S235"));
    // The 311 was inserted only into the layer table, so this value shows that the process values
    // reached the row through the document query and not from the WPS table.
    EXPECT_EQ(Field("METODA1").toInt(), 311);
    EXPECT_EQ(Field("ZKOUSKA"), QStringLiteral("EN 287-1 311 P BW 1.1 G t3 PF ss nb lw"));
    EXPECT_EQ(Dialog->cxDBteZkouska->text(), QStringLiteral("EN 287-1 311 P BW 1.1 G t3 PF ss nb lw"));
    EXPECT_EQ(Dialog->cxDBteTloustka->text(), QStringLiteral("3"));
    EXPECT_TRUE(Dialog->cxDBteZaklMat1Spec->isEnabled());
    EXPECT_TRUE(Dialog->ActionEditExamWPS->isEnabled());
    // A name that is no document leaves the row as it was.
    EXPECT_FALSE(Dialog->ApplyWPS(QStringLiteral("W-neni")));
    EXPECT_EQ(Field("TVAR"), QStringLiteral("P"));
    // The dialog never posts.
    EXPECT_EQ(Exams->State(), db::DataSetState::Insert);
}

TEST_F(ENRecordTest, SummaryOfTheDocumentQueryIsNotCut)
{
    Prepare();
    // W-2 has process 141 with run 1 and process 135 with runs 2 to 3. That makes three runs,
    // hence "ml", and the pair "141/135". The sizes need 17 characters in full.
    ASSERT_TRUE(Dialog->WPSDataset()->Locate(QStringLiteral("WPS"), {QStringLiteral("W-2")}));
    EXPECT_EQ(Dialog->WPSDataset()->Value(QStringLiteral("C_ROZMER")), QStringLiteral("t12,5/15,5 D114,3"));
    EXPECT_EQ(Dialog->WPSDataset()->Value(QStringLiteral("C_METODA")), QStringLiteral("141/135"));
    EXPECT_EQ(Dialog->WPSDataset()->Value(QStringLiteral("C_ZKOUSKA")),
              QStringLiteral("141/135 T FW 8 W/M t12,5/15,5 D114,3 PH ml"));
}

TEST_F(ENRecordTest, ReappliedDocumentChangedInAnotherTransactionKeepsTheStandard)
{
    Prepare();
    Exams->SetValue(QStringLiteral("CISLOEN"), 1);
    ChooseWPS(QStringLiteral("W-1"));
    // The standard goes from 1 to 2 after the document was applied, and the hook then sets 9606 as
    // the wizard would. Only a reapply that restores the value from before the edit ends with 2.
    Dialog->Engine().SetFieldValue(QStringLiteral("CISLOEN"), 2);
    // The wizard saves the document in its own transaction; the standard
    // the document would give is taken back.
    Dialog->OnEditDocument = [this] {
        // A connection of its own with its own transaction makes the change arrive from outside,
        // so the dialog has to read the document again to see a thickness of 4 instead of 3.
        auto other = Db->OpenAnother();
        db::Transaction tx(*other);
        tx.Start();
        db::Statement::ExecuteSql(*other, &tx, QStringLiteral("update WPS set TLOUSTKA = 4 where WPS = 'W-1'"));
        tx.Commit();
        Dialog->Engine().SetFieldValue(QStringLiteral("CISLOEN"), 9606);
    };
    // Runs the whole path: the dialog's EditDocument override is called with the row's WPS, the
    // hook commits the new thickness, and the document is then applied again.
    Dialog->EditExamWPS();
    EXPECT_EQ(Dialog->EditedDocument, QStringLiteral("W-1"));
    EXPECT_DOUBLE_EQ(Field("TLOUSTKA").toDouble(), 4.0);
    EXPECT_EQ(Field("CISLOEN").toInt(), 2);
    EXPECT_EQ(Dialog->cxDBteTloustka->text(), QStringLiteral("4"));
    ASSERT_TRUE(Dialog->WPSDataset()->Locate(QStringLiteral("WPS"), {QStringLiteral("W-1")}));
    // The row alone could have been updated by the copy. The computed column proves that the
    // document query itself was read again as well.
    EXPECT_EQ(Dialog->WPSDataset()->Value(QStringLiteral("C_ROZMER")), QStringLiteral("t4"));
}

TEST_F(ENRecordTest, DisabledOrHiddenMeansEmpty)
{
    Prepare();
    ChooseWPS(QStringLiteral("W-1"));
    ASSERT_EQ(Field("ZAKLMAT1SPEC"), QStringLiteral("S235"));
    // Disabling has to empty both the field and its editor. A value left in either would be saved,
    // or shown, for a control that the user can no longer reach.
    Dialog->EnableControls({Dialog->cxDBteZaklMat1Spec}, false);
    EXPECT_TRUE(Field("ZAKLMAT1SPEC").isNull());
    EXPECT_TRUE(Dialog->cxDBteZaklMat1Spec->text().isEmpty());
    ASSERT_EQ(Field("DRUH"), QStringLiteral("BW"));
    Dialog->ShowControls({Dialog->cxDBteDruh}, false);
    EXPECT_TRUE(Field("DRUH").isNull());
    // A material without text disables and clears its specification.
    Exams->SetValue(QStringLiteral("ZAKLMAT2SPEC"), QStringLiteral("x"));
    Dialog->cxDBteZaklmat2->setText(QStringLiteral("  "));
    EXPECT_FALSE(Dialog->cxDBteZaklmat2Spec->isEnabled());
    EXPECT_TRUE(Field("ZAKLMAT2SPEC").isNull());
}

TEST_F(ENRecordTest, OneProcessHidesTheThicknessOfTheFirstProcess)
{
    Exams->SetValue(QStringLiteral("METODA2"), 135);
    Exams->SetValue(QStringLiteral("TLOUSTKAMETODOU1"), 4);
    Prepare();
    // The tests ask for isHidden and not isVisible because the dialog is never shown here:
    // isVisible would be false for each of its controls, whatever the dialog had decided.
    EXPECT_FALSE(Dialog->cxDBceTloustkaMetodou1->isHidden());
    EXPECT_TRUE(Dialog->cxDBceTloustkaMetodou1->isEnabled());
    EXPECT_EQ(Dialog->cxDBceTloustkaMetodou1->text(), QStringLiteral("4"));
    // The user types the thickness with the decimal comma.
    Dialog->cxDBceTloustkaMetodou1->setText(QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(Field("TLOUSTKAMETODOU1").toDouble(), 2.5);
    // W-1 has the single process 311, so the second process is gone from the row. The box and its
    // label hide, and the typed 2.5 is cleared with them. W-2 brings 135 back as a second process,
    // and the box returns.
    ChooseWPS(QStringLiteral("W-1"));
    EXPECT_TRUE(Dialog->cxDBceTloustkaMetodou1->isHidden());
    EXPECT_TRUE(Dialog->lblTloustkaMetodou1->isHidden());
    EXPECT_TRUE(Field("TLOUSTKAMETODOU1").isNull());
    ChooseWPS(QStringLiteral("W-2"));
    EXPECT_FALSE(Dialog->cxDBceTloustkaMetodou1->isHidden());
}

TEST_F(ENRecordTest, SecondThicknessBoxFollowsTheValue)
{
    Prepare();
    EXPECT_TRUE(Dialog->cxDBteTloustka2->isHidden());
    ChooseWPS(QStringLiteral("W-2"));
    // The base does not copy the second thickness: a standard does.
    Dialog->Engine().SetFieldValue(QStringLiteral("TLOUSTKA2"), 15.5);
    // The handler is called by hand after the field was written, so the check does not depend on
    // whether a write through the engine raises a change by itself.
    Dialog->EditValueChanged(Dialog->cxDBteTloustka);
    EXPECT_FALSE(Dialog->cxDBteTloustka2->isHidden());
    EXPECT_EQ(Dialog->cxDBteTloustka2->text(), QStringLiteral("15,5"));
    Dialog->Engine().SetFieldValue(QStringLiteral("TLOUSTKA2"), QVariant());
    Dialog->EditValueChanged(Dialog->cxDBteTloustka);
    EXPECT_TRUE(Dialog->cxDBteTloustka2->isHidden());
}

TEST_F(ENRecordTest, ManualDesignationIsSavedUncheckedAndUntickingComposesAgain)
{
    Prepare();
    Exams->SetValue(QStringLiteral("CISLOEN"), 1);
    ChooseWPS(QStringLiteral("W-1"));
    const QVariant composed = Field("ZKOUSKA");
    ASSERT_FALSE(composed.isNull());
    // Ticking the box hands the designation over to the user: its editor becomes enabled, and
    // composing leaves the text alone until the box is unticked.
    Dialog->cxcbZkouska->setChecked(true);
    EXPECT_TRUE(Dialog->cxDBteZkouska->isEnabled());
    Dialog->cxDBteZkouska->setText(QStringLiteral("cokoli"));
    // Changes no longer replace it, and the save keeps it as typed.
    Dialog->Engine().SetFieldValue(QStringLiteral("TLOUSTKA"), 5);
    Dialog->EditValueChanged(Dialog->cxDBteTloustka);
    // "cokoli" is no valid designation, yet the save accepts it because the box is ticked. The
    // next test shows the opposite case, where a composed designation that does not validate stops
    // the save.
    Dialog->SaveRecord();
    EXPECT_EQ(Field("ZKOUSKA"), QStringLiteral("cokoli"));
    // The thickness goes back to 3 before the box is unticked. With the 5 from above, the newly
    // composed text would contain t5 and could not equal the first one.
    Dialog->Engine().SetFieldValue(QStringLiteral("TLOUSTKA"), 3);
    Dialog->cxcbZkouska->setChecked(false);
    EXPECT_FALSE(Dialog->cxDBteZkouska->isEnabled());
    EXPECT_EQ(Field("ZKOUSKA"), composed);
}

TEST_F(ENRecordTest, SaveReportsRequiredValuesOneAtATimeAndTheDesignationError)
{
    Prepare();
    // Saves and returns the message with the control it belongs to. An empty message means that
    // the save passed, and a null control means an error tied to no editor. The casts give every
    // return the same pair type, which the deduced return type requires.
    const auto error = [this] {
        try {
            Dialog->SaveRecord();
        } catch (const EMEControlDataError &e) {
            return std::make_pair(e.Message(), static_cast<QWidget *>(e.Control()));
        } catch (const Exception &e) {
            return std::make_pair(e.Message(), static_cast<QWidget *>(nullptr));
        }
        return std::make_pair(QString(), static_cast<QWidget *>(nullptr));
    };
    // Both the WPS and the standard are missing at this point, but only the first is reported.
    // Each later call gets one step further, because the value named before has been supplied.
    auto e = error();
    EXPECT_EQ(e.first, QStringLiteral("WPS je nutno zadat"));
    EXPECT_EQ(e.second, Dialog->cxDBlcbWPS.data());
    ChooseWPS(QStringLiteral("W-1"));
    e = error();
    EXPECT_EQ(e.first, QStringLiteral("Zkušební normu je nutno zadat"));
    EXPECT_EQ(e.second, Dialog->cxDBlcbCisloEN.data());
    ASSERT_TRUE(Dialog->cxDBlcbCisloEN->SetKeyValue(1));
    EXPECT_EQ(Field("CISLOEN").toInt(), 1);
    EXPECT_EQ(error().first, QString());
    EXPECT_EQ(Field("ZKOUSKA"), QStringLiteral("EN 287-1 311 P BW 1.1 G t3 PF ss nb lw"));
    // A designation that does not validate stops the save with its message.
    Dialog->Engine().SetFieldValue(QStringLiteral("METODA1"), QVariant());
    e = error();
    EXPECT_FALSE(e.first.isEmpty());
    EXPECT_EQ(Exams->State(), db::DataSetState::Insert);
}

TEST_F(ENRecordTest, StornoLeavesTheRowToTheCaller)
{
    Exams->SetValue(QStringLiteral("POZNAMKA"), QStringLiteral("poznámka"));
    // The timer has to be set before the dialog opens, because RunENExamDialog returns only when
    // the dialog has closed. The callback then runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        // The fixture's own dialog has the same base class and may be in this list too. It is
        // never shown, so the isVisible test leaves it out and cancels only the one that is
        // running.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFormEditZkouskaEN *>(w); d && d->isVisible())
                d->ActionCancel->trigger();
    });
    // False tells the caller that the user gave up. The row is still in the Insert state with its
    // note, so cancelling or keeping it remains the caller's decision.
    EXPECT_FALSE(RunENExamDialog(std::make_unique<TTestENDialog>(), tzEN287, *Exams));
    EXPECT_EQ(Exams->State(), db::DataSetState::Insert);
    EXPECT_EQ(Field("POZNAMKA"), QStringLiteral("poznámka"));
}
