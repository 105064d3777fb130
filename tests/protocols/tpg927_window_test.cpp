// The TPG 927 04 window on a real database: no plastics school closes it;
// the exam save's checks (certificate by exam kind, the designation
// question, a number taken meanwhile); the take-over of the welder's
// latest record and the follow-up kind; the result column; the next
// course and exam numbers of a school and the course header; the close
// dialog's outcomes; and the three printouts.
#include "exam_window_fixture.h"
#include "dialog_helpers.h"
#include "report_capture.h"

#include "core/UMLookupComboBox.h"
#include "core/UMReportScriptFunctions.h"
#include "protocols/UCloseProtocolTPG927.h"
#include "protocols/UEditProtokolTPG927.h"
#include "protocols/UOpravaTPG927.h"
#include "protocols/UZkouskaTPG927.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using dialogtest::CaptureErrors;
using dialogtest::OnDialog;

// Drives the TPG 927 04 exam window against a database seeded with two schools (ATB 11 and 12),
// one employer and two welders. A test puts its courses, exams and older records straight into the
// tables, opens the window for one school, selects a course in the tree and then works through the
// window's editors and actions. Results are checked twice where it matters: in what the window
// shows and in what the tables hold. Rows a test inserts after opening the window play the part of
// another user, because the window has already worked out its proposals by then.
class TPG927WindowTest : public ExamWindowTest
{
protected:
    void SetUp() override
    {
        ExamWindowTest::SetUp();
        // ZO 1 and EVCISLO 3 come back in the class book as "1-003", and the address is looked for
        // in the printed protocol. The second school has no address, so a print test has to use
        // ATB 11.
        Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, ATBPLASTY, MISTOZKOUSKY, ADRESA) "
                            "values (1, 0, 3, 11, 'Brno', 'Kounicova 1, Brno')"));
        Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, ATBPLASTY, MISTOZKOUSKY) values (1, 0, 4, 12, 'Ostrava')"));
        Exec(QStringLiteral("insert into PODNIKY (NAZEV) values ('KOVO a.s.')"));
        // The schools have to be in the table before the presets are opened. A test that changes
        // SKOLY later has to open them again, as the first test below does.
        Presets->OpenDatasets(true);
        // The last argument is the welder's ID, which several tests repeat as a literal in their
        // SQL (IDSVARECE = 11). It has nothing to do with the ATB 11 of the first school, although
        // the numbers are equal.
        Welder1 = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
        Welder2 = AddWelder(QStringLiteral("7001010009"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"), 22);
    }

    void TearDown() override
    {
        // The window goes before the base fixture tears down what the window works on. Left to the
        // destructor of the fixture, it would outlive that step.
        TPG.reset();
        ExamWindowTest::TearDown();
    }

    // One date serves as start, end and exam date. The default system 3 is the one the tree labels
    // GAS. The closed flag and the hours are not written here, so a test that depends on the hours
    // has to set them itself.
    void AddCourse(int AATB, int ANumber, const QDate &ADate = QDate(2025, 4, 7), int ASystem = 3)
    {
        Exec(QStringLiteral("insert into APROTOKOLYTPG927 (ATB, CISLOKURZU, DATUMZKOUSKY, ZACATEK, KONEC, TYPSYSTEMU, "
                            "ZKOUSEJICI, TECHNOLOG, INSTRUKTOR, MISTOZKOUSKY) "
                            "values (:A, :C, :D, :D, :D, :S, 'Ing. Král', 'Ing. Malý', 'Josef Dlouhý', 'Brno')"),
             {{QStringLiteral("A"), AATB}, {QStringLiteral("C"), ANumber}, {QStringLiteral("D"), ADate},
              {QStringLiteral("S"), ASystem}});
    }

    // AResults holds the written theory, the oral theory and the practice, in that order; 1 is
    // passed, 0 failed and an empty QVariant is stored as null, meaning not entered.
    // QVariantList::value() gives an empty variant past the end, so a shorter list also ends in
    // nulls. The designation and the certificate are fixed, and a test that needs no certificate
    // clears it afterwards.
    void AddExam(int AATB, int ACourse, qint64 AWelder, int ANumber, const QVariantList &AResults = {{}, {}, {}},
                 int AKind = 1)
    {
        Exec(QStringLiteral("insert into ATPG927 (ATB, CISLOKURZU, IDSVARECE, TYPZKOUSKY, ZKOUSKA, VYSVEDCENI, CISLOZKOUSKY, "
                            "ZAMESTNAVATEL, TEORIE_PISEMNA, TEORIE_USTNI, PRAXE) "
                            "values (:A, :C, :I, :K, 'C-U/P.e', 'OS-77', :N, 'KOVO a.s.', :T1, :T2, :P)"),
             {{QStringLiteral("A"), AATB},
              {QStringLiteral("C"), ACourse},
              {QStringLiteral("I"), AWelder},
              {QStringLiteral("K"), AKind},
              {QStringLiteral("N"), ANumber},
              {QStringLiteral("T1"), AResults.value(0)},
              {QStringLiteral("T2"), AResults.value(1)},
              {QStringLiteral("P"), AResults.value(2)}});
    }

    // Writes to DTPG927, the welder's own records from which a new exam is proposed, and not to
    // ATPG927, where the exams of the courses are kept.
    void AddRecord(qint64 AWelder, const QString &AZkouska, int AKind, const QDate &ADate, const QString &AVysvedceni)
    {
        Exec(QStringLiteral("insert into DTPG927 (IDSVARECE, ZKOUSKA, TYPZKOUSKY, DATUMZKOUSKY, VYSVEDCENI) "
                            "values (:I, :Z, :K, :D, :V)"),
             {{QStringLiteral("I"), AWelder}, {QStringLiteral("Z"), AZkouska}, {QStringLiteral("K"), AKind},
              {QStringLiteral("D"), ADate}, {QStringLiteral("V"), AVysvedceni}});
    }

    // Goes through the same steps as a user opening the window: create, initialise, then choose
    // the school by its ATB. The choice fills the tree, so Course() finds the courses of this
    // school and no others. The reference stays valid until TPG is reset or replaced.
    TFormZkouskaTPG927 &OpenTPG(int AATB)
    {
        TPG = std::make_unique<TFormZkouskaTPG927>();
        TPG->FormCreate();
        TPG->InitForm();
        TPG->cbxOdber->SetKeyValue(AATB);
        return *TPG;
    }

    // Searches the children of the top-level nodes by the course number held in the node's
    // protocol, not by the caption. Null means the course is not in the tree, which tests use as a
    // result of its own. The item belongs to the model, so look it up again after anything that
    // may rebuild the tree instead of keeping the pointer.
    QStandardItem *Course(int ANumber) const
    {
        // The cast is unchecked: it holds while the view sits directly on a QStandardItemModel and
        // would break with a proxy model in between.
        auto *model = static_cast<QStandardItemModel *>(TPG->cxtvProtocols->model());
        for (int y = 0; y < model->rowCount(); ++y)
            for (int p = 0; p < model->item(y)->rowCount(); ++p)
                if (TPG->GetNodeProtocol(model->item(y)->child(p))->GetProtocolNumber() == ANumber)
                    return model->item(y)->child(p);
        return nullptr;
    }

    // Loads by "ID n", so no birth number or supplement is needed. ASSERT_TRUE returns from this
    // helper only; after a failure the calling test records it but still runs on.
    void LoadWelder(qint64 AID)
    {
        TPG->cxmeRC->setText(QStringLiteral("ID %1").arg(AID));
        ASSERT_TRUE(TPG->LoadWelder());
    }

    // Counts across all courses of the school, so an exam saved under the wrong course would still
    // be counted.
    int ExamCount(int AATB) { return Value(QStringLiteral("select count(*) from ATPG927 where ATB = :A"), {{QStringLiteral("A"), AATB}}).toInt(); }

    std::unique_ptr<TFormZkouskaTPG927> TPG;
};

// Run returns the text of the error raised inside it, or an empty string when there is none.
TEST_F(TPG927WindowTest, WithoutAPlasticsSchoolTheWindowClosesWithItsMessage)
{
    Exec(QStringLiteral("update SKOLY set ATBPLASTY = null"));
    Presets->OpenDatasets(true);
    // The window is built by hand because OpenTPG would call InitForm outside Run, and the
    // expected error would escape the check.
    TPG = std::make_unique<TFormZkouskaTPG927>();
    TPG->FormCreate();
    EXPECT_EQ(Run([&] { TPG->InitForm(); }),
              QStringLiteral("Pro zadávání zkoušek svářečů plastů je třeba nejprve zadat školu v nastavení aplikace a "
                             "přiřadit ji číslo ATB"));
}

TEST_F(TPG927WindowTest, TheSchoolsListedAreThoseWithAnATBAndTheChoiceIsKept)
{
    AddCourse(11, 1);
    AddCourse(12, 2);
    OpenTPG(12);
    EXPECT_EQ(TPG->cbxOdber->count(), 2);
    // An assertion rather than an expectation, since the item is dereferenced two lines down.
    ASSERT_NE(Course(2), nullptr);
    EXPECT_EQ(Course(1), nullptr);
    EXPECT_EQ(Course(2)->text(), QStringLiteral("Kurz č. 2 v systému GAS"));
    TPG->close();
    TPG.reset();
    // The second window is opened without OpenTPG, which would choose a school itself. ATB 12 can
    // therefore only come from the choice kept from the first window.
    TPG = std::make_unique<TFormZkouskaTPG927>();
    TPG->FormCreate();
    TPG->InitForm();
    EXPECT_EQ(TPG->SelectedATB().toInt(), 12);
    // 1, 0 and 4 are the ZO, DIVIZE and EVCISLO of the school seeded with ATB 12, so the kept
    // choice leads to the right school and not just to the right number.
    EXPECT_EQ(TPG->GetSelectedCustomer(), TCustomer::Create(QStringLiteral("S"), 1, 0, 4));
}

// Kind 1 is a periodic exam and kind 2 an approval exam; both are refused without a certificate,
// while kind 0 is saved without one.
TEST_F(TPG927WindowTest, ACertificateIsNeededForPeriodicAndApprovalExamsOnly)
{
    AddCourse(11, 1);
    OpenTPG(11);
    TPG->SelectNode(Course(1));
    struct Case
    {
        int Kind;
        QString Osvedceni;
        QString Error;
    };
    const Case cases[] = {
        {0, QString(), QString()},
        {1, QString(), QStringLiteral("Je třeba zadat číslo osvědčení")},
        {2, QString(), QStringLiteral("Je třeba zadat číslo osvědčení")},
        {1, QStringLiteral("OS-1"), QString()},
        {2, QStringLiteral("OS-2"), QString()},
    };
    // Follows the number of rows expected after each case: 1, 1, 1, 2, 3. Comparing it after the
    // refused cases as well shows that a refusal leaves no row behind.
    int saved = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        // Welder and designation are entered anew in every round, because a successful save
        // empties the exam editors.
        LoadWelder(Welder1);
        TPG->cxteZkouska->setText(QStringLiteral("C-U/P.e.x"));
        TPG->cxlcbTypZkousky->SetKeyValue(c.Kind);
        TPG->cxteOsvedceni->setText(c.Osvedceni);
        EXPECT_EQ(Run([&] { TPG->SaveZkouskaAction(); }), c.Error);
        if (c.Error.isEmpty())
            ++saved;
        EXPECT_EQ(ExamCount(11), saved);
    }
    // An empty certificate editor ends up as null in the table, not as an empty text.
    EXPECT_TRUE(Value(QStringLiteral("select VYSVEDCENI from ATPG927 where TYPZKOUSKY = 0")).isNull());
    EXPECT_EQ(Value(QStringLiteral("select VYSVEDCENI from ATPG927 where TYPZKOUSKY = 2")).toString(), QStringLiteral("OS-2"));
    // The test never enters an employer; it is filled in when the welder is loaded.
    EXPECT_EQ(Value(QStringLiteral("select ZAMESTNAVATEL from ATPG927 where TYPZKOUSKY = 2")).toString(),
              QStringLiteral("KOVO a.s."));
    // The save leaves the exam editors empty for the next welder.
    EXPECT_TRUE(TPG->cxteZkouska->text().isEmpty());
    EXPECT_TRUE(TPG->cxteOsvedceni->text().isEmpty());
    EXPECT_TRUE(TPG->cxlcbTypZkousky->KeyValue().isNull());
}

// The checks stop at the first missing value: designation, then kind, then number. Whether the
// designation is valid is asked only once all three are there.
TEST_F(TPG927WindowTest, RequiredValuesComeInTheirOrderAndAnInvalidDesignationIsAskedAbout)
{
    AddCourse(11, 1);
    OpenTPG(11);
    TPG->SelectNode(Course(1));
    LoadWelder(Welder1);
    EXPECT_EQ(Run([&] { TPG->SaveZkouskaAction(); }), QStringLiteral("Označení zkoušky je nutno zadat"));
    // Not empty, so it satisfies the required check and the next complaint is about the kind,
    // although the designation itself is not valid.
    TPG->cxteZkouska->setText(QStringLiteral("X-Y"));
    EXPECT_EQ(Run([&] { TPG->SaveZkouskaAction(); }), QStringLiteral("Typ zkoušky je nutno zadat"));
    TPG->cxlcbTypZkousky->SetKeyValue(0);
    // The window proposes a number by itself, so it has to be cleared to reach this check.
    TPG->cxmeCisloZkousky->clear();
    EXPECT_EQ(Run([&] { TPG->SaveZkouskaAction(); }), QStringLiteral("Číslo zkoušky je nutno zadat"));
    TPG->cxmeCisloZkousky->setText(QStringLiteral("1"));

    // Yes: the user corrects it; nothing is saved and nothing said.
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_TRUE(CaptureErrors([&] { TPG->ActionSaveZkouska->trigger(); }).isEmpty());
    // One question in total: the three refused saves before did not ask about "X-Y".
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Označení zkoušky \"X-Y\" není platné, chcete ho zadat znovu?"));
    EXPECT_EQ(ExamCount(11), 0);
    // No: stored as it is.
    Questions.Answers = {MEMsgResult::idNo};
    TPG->ActionSaveZkouska->trigger();
    EXPECT_EQ(Value(QStringLiteral("select ZKOUSKA from ATPG927")).toString(), QStringLiteral("X-Y"));
}

// The follow-up kind depends on the kind of the record found: 1 leads to 2, while 2 and 0 both
// lead to 1. The certificate is taken over from the same record.
TEST_F(TPG927WindowTest, TheLatestRecordOfTheDesignationIsTakenOverWithItsFollowUpKind)
{
    AddCourse(11, 1);
    // Two periodic records of the designation: the later one counts.
    AddRecord(Welder1, QStringLiteral("C-U/P.e"), 1, QDate(2023, 5, 1), QStringLiteral("OS-NEW"));
    // Inserted after the newer record on purpose. A take-over that used the last row inserted, and
    // not the latest date, would bring OS-OLD.
    AddRecord(Welder1, QStringLiteral("C-U/P.e"), 1, QDate(2019, 5, 1), QStringLiteral("OS-OLD"));
    AddRecord(Welder1, QStringLiteral("C-U/V.t"), 2, QDate(2024, 5, 1), QStringLiteral("OS-V"));
    AddRecord(Welder1, QStringLiteral("C-U/V.x"), 0, QDate(2024, 5, 1), QStringLiteral("OS-FIRST"));
    OpenTPG(11);
    TPG->SelectNode(Course(1));
    LoadWelder(Welder1);
    ASSERT_TRUE(TPG->pFIBdsDTPG927->Active());
    // Both records of C-U/P.e are listed. The older one is passed over when the designation is
    // taken over, not filtered out of the list.
    EXPECT_EQ(TPG->pFIBdsDTPG927->RecordCount(), 4);
    // Not a stored value: AddRecord writes no validity, and none of the dates inserted above is 1
    // May 2026.
    EXPECT_EQ(TPG->pFIBdsDTPG927->Value(QStringLiteral("C_PLATNOST")).toDate(), QDate(2026, 5, 1));
    EXPECT_EQ(static_cast<TMLookupComboBox *>(TPG->cxlcbZamestnavatel)->KeyValue().toString(), QStringLiteral("KOVO a.s."));

    struct Case
    {
        QString Zkouska;
        int Kind;
        QString Osvedceni;
    };
    // For C-U/P.e the records of 2023 and 2019 compete; 2023 wins, so its kind 1 turns into 2 and
    // its certificate OS-NEW is filled in.
    for (const Case &c : {Case{QStringLiteral("C-U/P.e"), 2, QStringLiteral("OS-NEW")},
                          Case{QStringLiteral("C-U/V.t"), 1, QStringLiteral("OS-V")},
                          Case{QStringLiteral("C-U/V.x"), 1, QStringLiteral("OS-FIRST")}}) {
        SCOPED_TRACE(c.Zkouska.toStdString());
        TPG->cxteZkouska->setText(c.Zkouska);
        // Called directly, so the test does not depend on which signal of the editor starts the
        // take-over.
        TPG->ZkouskaChanged();
        EXPECT_EQ(TPG->cxlcbTypZkousky->KeyValue().toInt(), c.Kind);
        EXPECT_EQ(TPG->cxteOsvedceni->text(), c.Osvedceni);
    }

    // The pop-up action on a focused record: a periodic one proposes an
    // approval exam with its designation and certificate.
    TPG->cxteZkouska->clear();
    // An empty variant clears the choice. Without emptying both editors, values left by the loop
    // could pass for the proposal of the action.
    TPG->cxlcbTypZkousky->SetKeyValue(QVariant());
    const int latest = 0; // ordered by validity, the latest first
    TPG->tvDTPG927->setCurrentIndex(TPG->tvDTPG927->model()->index(latest, 0));
    // The state of the pop-up actions is brought up to date by hand after the row has been focused
    // from code; the trigger below needs the action enabled.
    TPG->UpdateDTPG927Actions();
    ASSERT_TRUE(TPG->ActionProlongDTPGExam->isEnabled());
    TPG->ActionProlongDTPGExam->trigger();
    EXPECT_FALSE(TPG->cxteZkouska->text().isEmpty());
    // Nothing is typed before this save. It goes through only if the action supplied the kind as
    // well, and a certificate where that kind needs one, since the save refuses either when
    // missing.
    TPG->ActionSaveZkouska->trigger();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from ATPG927 where IDSVARECE = 11")).toInt(), 1);
}

// Exam numbers run per school and not per course. School 11 has 5 and 9 in two courses, so 10 is
// proposed; the 40 of school 12 plays no part.
TEST_F(TPG927WindowTest, AnExamNumberTakenMeanwhileIsRefusedAndNothingIsSaved)
{
    AddCourse(11, 1);
    AddCourse(11, 2);
    AddCourse(12, 1);
    AddExam(11, 1, Welder2, 5);
    AddExam(11, 2, Welder2, 9);
    AddExam(12, 1, Welder2, 40);
    OpenTPG(11);
    // Across all the school's courses.
    EXPECT_EQ(TPG->cxmeCisloZkousky->text(), QStringLiteral("10"));
    TPG->SelectNode(Course(1));
    // The window still shows the 10 it proposed on opening. The row goes into course 2 while the
    // welder is saved in course 1, so the refusal also shows that the check spans the school's
    // courses.
    AddExam(11, 2, Welder2, 10); // another user saves number 10
    LoadWelder(Welder1);
    TPG->cxteZkouska->setText(QStringLiteral("C-U/P.e"));
    TPG->cxlcbTypZkousky->SetKeyValue(0);
    // The number is checked against the table at the moment of saving. A check against the rows of
    // the selected course would miss the new one.
    EXPECT_EQ(Run([&] { TPG->SaveZkouskaAction(); }), QStringLiteral("Číslo zkoušky 10 již v číselné řadě existuje"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from ATPG927 where IDSVARECE = 11")).toInt(), 0);
    TPG->cxmeCisloZkousky->setText(QStringLiteral("11"));
    TPG->SaveZkouskaAction();
    EXPECT_EQ(Value(QStringLiteral("select CISLOZKOUSKY from ATPG927 where IDSVARECE = 11")).toInt(), 11);
    // A successful save moves the proposal on, so a series of welders can be entered without
    // touching the number.
    EXPECT_EQ(TPG->cxmeCisloZkousky->text(), QStringLiteral("12"));
}

// A failed part outweighs a missing one: null, 1, 0 is already "nevyhověl", while null, 1, 1 stays
// "nezadáno" because the missing part may still go either way.
TEST_F(TPG927WindowTest, TheResultColumnFailsOnAnyFailedPartAndIsOpenOnAMissingOne)
{
    AddCourse(11, 1);
    struct Case
    {
        QVariantList Results;
        QString Text;
    };
    const Case cases[] = {
        {{1, 1, 1}, QStringLiteral("vyhověl")},
        {{0, 1, 1}, QStringLiteral("nevyhověl")},
        {{1, 1, 0}, QStringLiteral("nevyhověl")},
        {{QVariant(), 1, 0}, QStringLiteral("nevyhověl")},
        {{QVariant(), 1, 1}, QStringLiteral("nezadáno")},
        {{QVariant(), QVariant(), QVariant()}, QStringLiteral("nezadáno")},
    };
    // Numbers 1 to 6 are given in the order of the cases, so that row n of the exam list can be
    // compared with case n.
    int number = 0;
    for (const Case &c : cases)
        AddExam(11, 1, Welder1, ++number, c.Results);
    OpenTPG(11);
    TPG->SelectNode(Course(1));
    db::DataSet &exams = *TPG->pFIBDataSetZkousky;
    // Has to stop the test on a difference: the loop uses the row number as an index into cases
    // and would otherwise read past its end.
    ASSERT_EQ(exams.RecordCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < exams.RecordCount(); ++row)
        EXPECT_EQ(ProspelText(exams.RowValue(row, exams.FieldIndex(QStringLiteral("C_PROSPEL")))), cases[row].Text) << row;
}

// The proposed number is one above the highest of the school: 1 and 4 give 5, without filling the
// gap at 2. Courses 7 and 8 belong to the other school and do not count.
TEST_F(TPG927WindowTest, ANewCourseGetsTheSchoolsNextNumberAndPlaceAndATakenNumberIsRefused)
{
    AddCourse(11, 1);
    AddCourse(11, 4);
    AddCourse(12, 7);
    Exec(QStringLiteral("insert into APROTOKOLYTPG927 (ATB, CISLOKURZU, ZKOUSEJICI, TECHNOLOG) values (12, 8, 'Ing. Král', 'Ing. Pokorný')"));
    OpenTPG(11);
    QStringList errors;
    // The action opens a modal dialog and does not return until it is closed. The second function
    // therefore works on the dialog from within that call, and the errors of all its saves gather
    // in one list.
    const bool shown = OnDialog<TFormEditProtokolTPG927>(
        [&] { errors = CaptureErrors([&] { TPG->ActionNewProtocol->trigger(); }); },
        [&](TFormEditProtokolTPG927 &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Nový kurz"));
            EXPECT_EQ(d.cxDBteCisloKurzu->text(), QStringLiteral("5"));
            EXPECT_EQ(d.cxDBteATB->text(), QStringLiteral("11"));
            EXPECT_EQ(d.cxDBteMistoZkousky->text(), QStringLiteral("Brno"));
            // A course cannot be created closed; the row saved at the end has UZAVRENO 0.
            EXPECT_FALSE(d.cxDBcbUzavreno->isEnabled());
            // The most frequent names first.
            ASSERT_GE(d.cxDBcbZkousejici->count(), 1);
            EXPECT_EQ(d.cxDBcbZkousejici->itemText(0), QStringLiteral("Ing. Král"));
            // Test systems 0, 1 and 3 only.
            QList<int> systems;
            // Blank entries are skipped, so the count covers the real systems and not an empty
            // choice.
            for (int i = 0; i < d.cxDBlcbTypSystemu->count(); ++i)
                if (!d.cxDBlcbTypSystemu->itemText(i).isEmpty())
                    systems << i;
            EXPECT_EQ(systems.size(), 3);
            // The first save is missing the test system. mrNone means the dialog has stayed open
            // and kept its values, so the test can go on filling it in.
            d.ActionSave->trigger();
            EXPECT_EQ(d.ModalResult(), mrNone);
            d.cxDBlcbTypSystemu->SetKeyValue(3);
            d.cxDBteTeorie->setText(QStringLiteral("8"));
            d.cxDBtePraxe->setText(QStringLiteral("16"));
            d.cxDBdeZacatek->setDate(QDate(2025, 9, 1));
            d.cxDBdeKonec->setDate(QDate(2025, 9, 5));
            d.cxDBdeDatumZkousky->setDate(QDate(2025, 9, 5));
            // Number 5 is already shown in the open dialog, and it was free when proposed. Only a
            // check made while saving can notice that it has been taken.
            AddCourse(11, 5); // another user takes number 5
            d.ActionSave->trigger();
            EXPECT_EQ(d.ModalResult(), mrNone);
            d.cxDBteCisloKurzu->setText(QStringLiteral("6"));
            // The third attempt is accepted; it adds no error to the list checked below.
            d.ActionSave->trigger();
        });
    ASSERT_TRUE(shown);
    EXPECT_EQ(errors, (QStringList{QStringLiteral("Zkušební systém je nutno zadat"),
                                   QStringLiteral("Kurz číslo 5 již v číselné řadě existuje")}));
    // Three columns are compared as one text. In SQL a concatenation with null is null, so a
    // column left unset would fail the comparison too.
    EXPECT_EQ(Value(QStringLiteral("select MISTOZKOUSKY || '/' || UZAVRENO || '/' || TYPSYSTEMU from APROTOKOLYTPG927 "
                                   "where ATB = 11 and CISLOKURZU = 6"))
                  .toString(),
              QStringLiteral("Brno/0/3"));
    // The window was not reopened, so the new course must have been added to the tree after the
    // save.
    ASSERT_NE(Course(6), nullptr);
}

// Closing from the course header goes through the same save, with the place of the exam required
// on top.
TEST_F(TPG927WindowTest, TheHeadersCloseBoxStoresTheCourseClosedAndNeedsThePlace)
{
    AddCourse(11, 1);
    // AddCourse fills in the place but no hours. Setting the hours and removing the place leaves
    // the place as the one value to be complained about.
    Exec(QStringLiteral("update APROTOKOLYTPG927 set HODINTEORIE = 8, HODINPRAXE = 16, MISTOZKOUSKY = null"));
    OpenTPG(11);
    TPG->SelectNode(Course(1));
    QStringList errors;
    OnDialog<TFormEditProtokolTPG927>([&] { errors = CaptureErrors([&] { TPG->ActionEditProtocol->trigger(); }); },
                                     [&](TFormEditProtokolTPG927 &d) {
                                         EXPECT_EQ(d.windowTitle(), QStringLiteral("Kurz číslo 1"));
                                         ASSERT_TRUE(d.cxDBcbUzavreno->isEnabled());
                                         d.cxDBcbUzavreno->setChecked(true);
                                         d.ActionSave->trigger();
                                         EXPECT_EQ(d.ModalResult(), mrNone);
                                         d.cxDBteMistoZkousky->setText(QStringLiteral("Zlín"));
                                         d.ActionSave->trigger();
                                     });
    EXPECT_EQ(errors, QStringList{QStringLiteral("Místo zkoušky je nutno zadat")});
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from APROTOKOLYTPG927 where ATB = 11")).toInt(), 1);
    ASSERT_NE(Course(1), nullptr);
    // Read from the protocol behind the tree node, which shows that the tree took over the closed
    // state and not just the table.
    EXPECT_TRUE(TPG->GetNodeProtocol(Course(1))->GetClosed());
}

// The outcomes run as a chain on the same two exams, each case starting from what the previous one
// left.
TEST_F(TPG927WindowTest, TheCloseDialogSavesDiscardsOrLeadsToTheClose)
{
    AddCourse(11, 1);
    AddExam(11, 1, Welder1, 1);
    AddExam(11, 1, Welder2, 2);
    OpenTPG(11);
    // Both helpers query the table at every call, so they see what the dialog has stored and not
    // what the window remembers.
    auto closed = [&] { return Value(QStringLiteral("select UZAVRENO from APROTOKOLYTPG927 where ATB = 11")).toInt(); };
    auto praxe = [&](qint64 AWelder) {
        return Value(QStringLiteral("select PRAXE from ATPG927 where IDSVARECE = :I"), {{QStringLiteral("I"), AWelder}});
    };
    struct Case
    {
        QString Button;
        std::deque<int> Answers;
        QVariant Praxe;
        int Closed;
        size_t Asked;
    };
    // The practice result stays null after the first case and is 1 from the second on. The
    // confirmed close has to come last, because nothing here opens the course again.
    const Case cases[] = {
        {QStringLiteral("Neukládat"), {}, QVariant(), 0, 0},
        {QStringLiteral("Uložit"), {}, 1, 0, 0},
        {QString(), {}, 1, 0, 0}, // the window closed: nothing more happens
        {QStringLiteral("Uzavřít"), {MEMsgResult::idNo}, 1, 0, 1},
        {QStringLiteral("Uzavřít"), {MEMsgResult::idYes}, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Button.toStdString());
        // The condition on :B makes this a reset for the first case alone; for the other captions
        // it matches no row.
        Exec(QStringLiteral("update ATPG927 set TEORIE_PISEMNA = null, TEORIE_USTNI = null, PRAXE = null "
                            "where IDSVARECE = 11 and :B = 'Neukládat'"),
             {{QStringLiteral("B"), c.Button}});
        // The node is looked up afresh in every round, since the previous one may have rebuilt the
        // tree.
        TPG->SelectNode(Course(1));
        Questions.Asked.clear();
        Questions.Answers = c.Answers;
        QStringList errors;
        const bool shown = OnDialog<TFormCloseProtocolTPG927>(
            [&] { errors = CaptureErrors([&] { TPG->ActionCloseProtocol->trigger(); }); },
            [&](TFormCloseProtocolTPG927 &d) {
                EXPECT_EQ(d.windowTitle(), QStringLiteral("Uzavření protokolu"));
                // ActionProspel works on the focused row. Row 0 is exam number 1, that is Welder1,
                // and the check on Welder2 below shows that the result goes no further.
                d.cxGrid->setCurrentIndex(d.Model->index(0, 0));
                d.ActionProspel->trigger();
                // Buttons are found by their caption. The empty caption of the third case matches
                // none of them, so the dialog ends without a choice.
                for (QPushButton *b : {d.btnUlozit, d.btnUzavrit, d.btnNeukladat})
                    if (b->text() == c.Button)
                        b->click();
            });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        // One question belongs to "Uzavřít" alone. Answered No, it leaves the course open;
        // answered Yes, it closes it.
        EXPECT_EQ(Questions.Asked.size(), c.Asked);
        EXPECT_EQ(praxe(Welder1), c.Praxe);
        EXPECT_TRUE(praxe(Welder2).isNull()) << "the other row stays as it was";
        EXPECT_EQ(closed(), c.Closed);
    }
}

// Starts from kind 0 without a certificate, which is a valid exam, and makes it invalid by
// changing the kind.
TEST_F(TPG927WindowTest, TheCorrectionChecksTheCertificateAndSetsAllResultsPassed)
{
    AddCourse(11, 1);
    // One failed, one missing and one passed part, so setting all results to passed has to
    // overwrite a 0 as well as fill a null.
    AddExam(11, 1, Welder1, 1, {0, QVariant(), 1}, 0);
    Exec(QStringLiteral("update ATPG927 set VYSVEDCENI = null"));
    OpenTPG(11);
    TPG->SelectNode(Course(1));
    QStringList errors;
    OnDialog<TFormOpravaTPG927>([&] { errors = CaptureErrors([&] { TPG->ActionEditZkouska->trigger(); }); },
                               [&](TFormOpravaTPG927 &d) {
                                   EXPECT_EQ(d.windowTitle(), QStringLiteral("Oprava zkoušky podle TPG G 927 04"));
                                   EXPECT_TRUE(d.ActionProspel->isEnabled());
                                   // The change to a periodic exam makes the certificate required,
                                   // so the save that follows is refused and the dialog stays
                                   // open.
                                   d.cxDBlcbTypZkousky->SetKeyValue(1);
                                   d.ActionSave->trigger();
                                   EXPECT_EQ(d.ModalResult(), mrNone);
                                   d.cxDBteVysvedceni->setText(QStringLiteral("OS-9"));
                                   d.ActionProspel->trigger();
                                   // With all three parts passed there is nothing left to set, and
                                   // the action switches itself off.
                                   EXPECT_FALSE(d.ActionProspel->isEnabled());
                                   d.ActionSave->trigger();
                               });
    EXPECT_EQ(errors, QStringList{QStringLiteral("Je třeba zadat číslo osvědčení")});
    // Certificate, kind and the three results in one text: OS-9, 1 and 111.
    EXPECT_EQ(Value(QStringLiteral("select VYSVEDCENI || '/' || TYPZKOUSKY || '/' || TEORIE_PISEMNA || TEORIE_USTNI || PRAXE "
                                   "from ATPG927"))
                  .toString(),
              QStringLiteral("OS-9/1/111"));
}

TEST_F(TPG927WindowTest, TheProtocolTheRequestAndTheClassBookPrint)
{
    // The report scripts call these functions, so they are registered before the first preview is
    // made.
    TFunctions::Register();
    AddCourse(11, 1);
    // Failed practice and kind 1 here, all passed and kind 2 in the next row: between them they
    // give the protocol both exam kinds and the word "nevyhověl".
    AddExam(11, 1, Welder1, 7, {1, 1, 0});
    AddExam(11, 1, Welder2, 8, {1, 1, 1}, 2);
    OpenTPG(11);
    TPG->SelectNode(Course(1));
    TPG->tvWelder->selectAll();
    // The preview is captured and turned into plain text, so the checks cover the wording of the
    // print and not its layout.
    const QString protocol = reporttest::PdfText(reporttest::CapturePreview([&] { TPG->ActionPreviewCertificate->trigger(); }));
    for (const QString &part : {QStringLiteral("Protokol o zkoušce svářeče plastů"), QStringLiteral("11/7"),
                                QStringLiteral("NOVÁK"), QStringLiteral("DVOŘÁK"), QStringLiteral("Periodická zkouška"),
                                QStringLiteral("Schvalovací zkouška"), QStringLiteral("nevyhověl"), QStringLiteral("GAS"),
                                QStringLiteral("Kounicova 1, Brno")})
        EXPECT_TRUE(protocol.contains(part)) << part.toStdString() << "\n" << protocol.toStdString();

    // Only the chosen rows.
    TPG->tvWelder->clearSelection();
    EXPECT_FALSE(TPG->ActionPreviewRequestForExam->isEnabled());
    // Row 1 is exam number 8, so the request must name DVOŘÁK and leave out NOVÁK.
    TPG->tvWelder->selectRow(1);
    ASSERT_TRUE(TPG->ActionPreviewRequestForExam->isEnabled());
    const QString request = reporttest::PdfText(reporttest::CapturePreview([&] { TPG->ActionPreviewRequestForExam->trigger(); }));
    EXPECT_TRUE(request.contains(QStringLiteral("Žádost o složení zkoušky"))) << request.toStdString();
    EXPECT_TRUE(request.contains(QStringLiteral("DVOŘÁK")));
    EXPECT_FALSE(request.contains(QStringLiteral("NOVÁK")));
    EXPECT_TRUE(request.contains(QStringLiteral("ATB 11")));

    // DVOŘÁK is still the only row selected, yet both names are expected: the class book covers
    // the whole course, whatever is selected.
    const QString book = reporttest::PdfText(reporttest::CapturePreview([&] { TPG->ActionPrintClassBook->trigger(); }));
    for (const QString &part : {QStringLiteral("Třídní kniha"), QStringLiteral("Kurz svářeče plastů podle TPG G 927 04"),
                                QStringLiteral("1-003"), QStringLiteral("NOVÁK"), QStringLiteral("DVOŘÁK")})
        EXPECT_TRUE(book.contains(part)) << part.toStdString() << "\n" << book.toStdString();
}

TEST_F(TPG927WindowTest, DeletingAWeldersRecordAsksFirst)
{
    AddCourse(11, 1);
    AddRecord(Welder1, QStringLiteral("C-U/P.e"), 1, QDate(2023, 5, 1), QStringLiteral("OS-1"));
    OpenTPG(11);
    TPG->SelectNode(Course(1));
    LoadWelder(Welder1);
    TPG->tvDTPG927->setCurrentIndex(TPG->tvDTPG927->model()->index(0, 0));
    TPG->UpdateDTPG927Actions();
    ASSERT_TRUE(TPG->ActionDeleteDTPG927Exam->isEnabled());
    // Counts the whole table; the record added above is the only one in it.
    auto records = [&] { return Value(QStringLiteral("select count(*) from DTPG927")).toInt(); };
    Questions.Answers = {MEMsgResult::idNo};
    TPG->ActionDeleteDTPG927Exam->trigger();
    EXPECT_EQ(records(), 1);
    // The question is recorded even though it was answered No, and the record is still there.
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Opravdu chcete odstranit zkoušku?"));
    Questions.Answers = {MEMsgResult::idYes};
    TPG->ActionDeleteDTPG927Exam->trigger();
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(Questions.Asked.size(), 2u) << "asked once per delete";
    // Deleting the last record disables the action by itself; the test does not refresh the
    // actions again.
    EXPECT_FALSE(TPG->ActionDeleteDTPG927Exam->isEnabled());
}

// No course is selected before the search, so it works from the school's exams and not from the
// course on display.
TEST_F(TPG927WindowTest, TheSearchFindsAWeldersExamsWithTheirCourse)
{
    AddCourse(11, 3);
    AddExam(11, 3, Welder1, 1, {1, 1, 0});
    OpenTPG(11);
    TPG->cxteFindPrijmeni->setText(QStringLiteral("NOVÁK"));
    TPG->FindPrijmeni();
    db::DataSet &found = *TPG->pFIBDataSetFindZkouska;
    ASSERT_EQ(found.RecordCount(), 1);
    // ATB and course number, the course the exam was found in; the exam number is not part of it.
    EXPECT_EQ(found.Value(QStringLiteral("C_PROTOKOL")).toString(), QStringLiteral("11/3"));
    EXPECT_EQ(found.Value(QStringLiteral("ZKOUSKA")).toString(), QStringLiteral("C-U/P.e"));
    EXPECT_EQ(ProspelText(found.Value(QStringLiteral("C_PROSPEL"))), QStringLiteral("nevyhověl"));
    // The exam row has no date of its own here. The value is the default exam date of AddCourse,
    // so the search must have joined the course.
    EXPECT_EQ(found.Value(QStringLiteral("DATUMZKOUSKY")).toDate(), QDate(2025, 4, 7));
}
