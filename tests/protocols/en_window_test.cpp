// The EN and ISO exam windows on a real database: courses of a school and a
// technologist with equal numbers kept apart, course numbers of the own or
// shared series (proposed, checked again at save), the header's required
// values, an exam saved with its stamp and booked card in one commit and
// nothing left when any step fails, the exam box's checks, the correction
// dialog and its standard codes, the close dialog, the consent's welders
// over all five EN tables, the validity colours, the windows opened from the
// main menu and every template they print.
#include "dialog_helpers.h"
#include "exam_window_fixture.h"
#include "report_capture.h"

#include "core/MEExceptions.h"
#include "core/UMAppOpeners.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/UMReportScriptFunctions.h"
#include "core/UMain.h"
#include "protocols/UCloseProtocolUredni.h"
#include "protocols/UEditProtokolUredni.h"
#include "protocols/UOpravaEN.h"
#include "protocols/UOpravaZakladni.h"
#include "protocols/UZkouskaEN.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

using dialogtest::CaptureErrors;
using dialogtest::OnDialog;

namespace {

// Serves as the default designation in AddExam and as the answer of the replaced record dialog. It
// names EN ISO 9606-1 and so belongs to the code 9606 that both places store with it.
const QString cDesignation = QStringLiteral("EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb");

} // namespace

class ENWindowTest : public ExamWindowTest
{
protected:
    // The customers are chosen for their numbers. A course number taken by school 5 is also taken
    // for school 4, school 3 stands alone, and school 7 shares its EVCISLO with a technologist, so
    // only TYPODBER tells the two apart.
    void SetUp() override
    {
        ExamWindowTest::SetUp();
        // School 3 counts its own numbers, 4 and 5 share theirs; school 7
        // has the same numbers as the fixture's technologist 1-0-7.
        for (int evcislo : {3, 4, 5, 7})
            Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, SPOLCISELNARADA, ADRESA, PRUKAZ2) "
                                "values (1, 0, :E, :S, :A, '0')"),
                 {{QStringLiteral("E"), evcislo},
                  {QStringLiteral("S"), evcislo == 4 || evcislo == 5 ? 1 : 0},
                  {QStringLiteral("A"), QStringLiteral("Brno, Školní %1").arg(evcislo)}});
        AddCompanyAndThreeWelders();
    }

    void TearDown() override
    {
        // The window works on the fixture's database and has to be gone before the base takes that
        // down.
        EN.reset();
        ExamWindowTest::TearDown();
    }

    // Writes the course straight into the table, past the window and its number checks, so a test
    // can also play another user who saves a course in the meantime. In this table PROTOKOL is the
    // number of the course.
    void AddCourse(QChar AType, int AEvCislo, int ANumber, const QDate &ADate = QDate(2025, 3, 10))
    {
        Exec(QStringLiteral("insert into AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL, DATUMZKOUSKY, ADRESA, "
                            "PREDSEDA) values (:T, 1, 0, :E, :P, :D, 'Brno', 'Ing. Král')"),
             {{QStringLiteral("T"), QString(AType)},
              {QStringLiteral("E"), AEvCislo},
              {QStringLiteral("P"), ANumber},
              {QStringLiteral("D"), ADate}});
    }

    // In the exam tables PROTOKOL is the number of the exam, and the course is in CISLOKURZU, so
    // ACourse and ANumber must not be swapped. AResult goes into both theory and practice; left
    // out, it stores null in both, an exam without a result. The exam date is fixed and does not
    // follow the course's date.
    void AddExam(const QString &ATable, QChar AType, int AEvCislo, int ACourse, int ANumber, qint64 AWelder,
                 const QVariant &AResult = {}, const QString &AZkouska = cDesignation, int ACisloEN = 9606)
    {
        // The table name comes from the tests' own list.
        Exec(QStringLiteral("insert into %1 (TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, PROTOKOL, IDSVARECE, ZKOUSKA, "
                            "CISLOEN, DATUMZKOUSKY, TEORIE, PRAXE, WPS) values (:T, 1, 0, :E, :K, :P, :I, :Z, :C, "
                            "'2025-03-10', :R, :R, 'W-1')")
                 .arg(ATable),
             {{QStringLiteral("T"), QString(AType)},
              {QStringLiteral("E"), AEvCislo},
              {QStringLiteral("K"), ACourse},
              {QStringLiteral("P"), ANumber},
              {QStringLiteral("I"), AWelder},
              {QStringLiteral("Z"), AZkouska},
              {QStringLiteral("C"), ACisloEN},
              {QStringLiteral("R"), AResult}});
    }

    // Builds the window, initialises it and only then chooses the customer, whose key is type, ZO,
    // DIVIZE and EVCISLO in that order. A second call destroys the earlier window, so a reference
    // or tree item kept from before is no longer valid.
    TFormZkouskaEN &OpenEN(TTypZkousky AKind, QChar AType, int AEvCislo)
    {
        EN.reset();
        EN = std::make_unique<TFormZkouskaEN>(AKind);
        EN->FormCreate();
        EN->InitForm();
        EN->cbxOdber->SetKeyValue(QVariantList{QString(AType), 1, 0, AEvCislo});
        // The record dialogs come later: the test fills the row itself.
        EN->EditExamRecord = [this](TTypZkousky AExamKind, db::DataSet &ARow) {
            // The kind is noted before the answer is given, so a cancelled dialog counts as opened
            // too. An empty list therefore proves that the save never got as far as the record
            // dialog.
            RecordKinds << AExamKind;
            // False plays the user who cancels the record dialog, and the row is left without a
            // designation. With true, the three fields below are the least the tests need for a
            // save.
            if (!RecordAnswer)
                return false;
            ARow.SetValue(QStringLiteral("ZKOUSKA"), cDesignation);
            ARow.SetValue(QStringLiteral("CISLOEN"), 9606);
            ARow.SetValue(QStringLiteral("WPS"), QStringLiteral("W-1"));
            return true;
        };
        return *EN;
    }

    // The courses are the children of the tree's top rows, so the search goes two levels deep. It
    // returns null when the number is not there. The item belongs to the model and should be
    // looked up again after the tree was reloaded.
    QStandardItem *Course(int ANumber) const
    {
        auto *model = static_cast<QStandardItemModel *>(EN->cxtvProtocols->model());
        for (int y = 0; y < model->rowCount(); ++y)
            for (int p = 0; p < model->item(y)->rowCount(); ++p)
                if (EN->GetNodeProtocol(model->item(y)->child(p))->GetProtocolNumber() == ANumber)
                    return model->item(y)->child(p);
        return nullptr;
    }

    // Adds up the children only. The top rows just group the courses and are not counted.
    int CourseCount() const
    {
        auto *model = static_cast<QStandardItemModel *>(EN->cxtvProtocols->model());
        int count = 0;
        for (int y = 0; y < model->rowCount(); ++y)
            count += model->item(y)->rowCount();
        return count;
    }

    // The welder in the welder box, by ID.
    void LoadWelder(qint64 AWelder)
    {
        // With the "ID " prefix the box takes the welder's database ID, so a test needs no birth
        // number. A failed ASSERT leaves only this helper, and the calling test carries on.
        EN->cxmeRC->setText(QStringLiteral("ID %1").arg(AWelder));
        ASSERT_TRUE(EN->LoadWelder());
    }

    // A null reads as 0. The helper also serves for single flags such as UZAVRENO and not just for
    // counts.
    int Count(const QString &ASQL) { return Value(ASQL).toInt(); }

    bool RecordAnswer = true;
    QList<TTypZkousky> RecordKinds;
    std::unique_ptr<TFormZkouskaEN> EN;
};

TEST_F(ENWindowTest, CoursesOfASchoolAndATechnologistWithEqualNumbersAreKeptApart)
{
    AddCourse(QLatin1Char('S'), 7, 1);
    AddCourse(QLatin1Char('T'), 7, 1, QDate(2025, 3, 11));
    AddCourse(QLatin1Char('T'), 7, 2);
    AddExam(QStringLiteral("APROTOKOLYEN287"), QLatin1Char('T'), 7, 1, 1, Welder1);
    AddExam(QStringLiteral("APROTOKOLYEN1418"), QLatin1Char('T'), 7, 2, 2, Welder2);

    OpenEN(tzEN287, QLatin1Char('T'), 7);
    // Both of the technologist's courses are listed although only the first has an exam in this
    // window's table. The number of exams comes from that table alone, so course 2 shows 0.
    ASSERT_EQ(CourseCount(), 2);
    EXPECT_EQ(EN->GetNodeProtocol(Course(1))->GetRecordCount(), 1);
    EXPECT_EQ(EN->GetNodeProtocol(Course(2))->GetRecordCount(), 0) << "a course of ISO 14732 exams only";
    // The expected date is built with the same locale call instead of a fixed text, so the test
    // does not depend on the machine's date format.
    EXPECT_EQ(Course(1)->text(), QStringLiteral("1 - ") + QLocale().toString(QDate(2025, 3, 11), QLocale::ShortFormat));
    EN->SelectNode(Course(1));
    EXPECT_EQ(EN->pFIBDataSetZkousky->RecordCount(), 1);
    EXPECT_EQ(EN->sbProtocol->text(), QLocale().toString(QDate(2025, 3, 11), QLocale::ShortFormat) +
                                           QStringLiteral(", 1 zkoušek"));

    // The school's course of the same number holds none of them and may go.
    EN->cbxOdber->SetKeyValue(QVariantList{QStringLiteral("S"), 1, 0, 7});
    ASSERT_EQ(CourseCount(), 1);
    EXPECT_EQ(EN->GetNodeProtocol(Course(1))->GetRecordCount(), 0);
    EN->SelectNode(Course(1));
    EXPECT_EQ(EN->pFIBDataSetZkousky->RecordCount(), 0);
    // The window's question, then the data module's.
    Questions.Answers = {MEMsgResult::idYes, MEMsgResult::idYes};
    // The school's course can go because its own count is 0. Two counts follow, since a delete by
    // EVCISLO and number without TYPODBER would also have taken the technologist's course 1.
    EXPECT_EQ(Run([&] { EN->DeleteProtocolAction(); }), QString());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from AKURZYUREDNI where TYPODBER = 'S'")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from AKURZYUREDNI where TYPODBER = 'T'")), 2);
}

TEST_F(ENWindowTest, ANewCourseTakesTheNextNumberOfItsSeries)
{
    // Each customer has a different highest number, so a mixed-up series shows at once. School 3
    // goes from 4 to 5. Schools 4 and 5 share theirs, so school 4 gets 9 + 1 = 10 and not 8.
    // School 7 has no course and starts at 1, although the technologist with the same EVCISLO is
    // at 20 and gets 21.
    AddCourse(QLatin1Char('S'), 3, 4);
    AddCourse(QLatin1Char('S'), 4, 7);
    AddCourse(QLatin1Char('S'), 5, 9);
    AddCourse(QLatin1Char('T'), 7, 20);
    struct Case
    {
        QChar Type;
        int EvCislo;
        QString Number, Label, Customer;
    };
    const Case cases[] = {
        {QLatin1Char('S'), 3, QStringLiteral("5"), QStringLiteral("Škola:"), QStringLiteral("1-003")},
        {QLatin1Char('S'), 4, QStringLiteral("10"), QStringLiteral("Škola:"), QStringLiteral("1-004")},
        {QLatin1Char('S'), 7, QStringLiteral("1"), QStringLiteral("Škola:"), QStringLiteral("1-007")},
        {QLatin1Char('T'), 7, QStringLiteral("21"), QStringLiteral("Technolog:"), QStringLiteral("1/007")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Customer.toStdString());
        OpenEN(tzEN1418, c.Type, c.EvCislo);
        // The first function opens the dialog, and the second works on it while it is open. The
        // second must also end it, here by the cancel action. The result tells whether the dialog
        // came up at all, as otherwise the checks inside would be skipped without notice.
        const bool shown = OnDialog<TFormEditProtokolUredni>([&] { EN->NewProtocolAction(); },
                                                             [&](TFormEditProtokolUredni &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Nový protokol"));
            EXPECT_EQ(d.cxDBteProtokol->text(), c.Number);
            EXPECT_EQ(d.lblOdber->text(), c.Label);
            EXPECT_EQ(d.cxteOdber->text(), c.Customer);
            // Only a school has the address inserted by this fixture, so the proposed address is
            // compared for schools alone.
            if (c.Type == QLatin1Char('S')) {
                EXPECT_EQ(d.cxDBteAdresa->text(), QStringLiteral("Brno, Školní %1").arg(c.EvCislo));
            }
            d.ActionCancel->trigger();
        });
        EXPECT_TRUE(shown);
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from AKURZYUREDNI")), 4) << "cancelled headers save nothing";
}

TEST_F(ENWindowTest, HeaderRequiresItsValuesOneAtATimeAndRefusesANumberTakenMeanwhile)
{
    OpenEN(tzEN287, QLatin1Char('S'), 4);
    QStringList errors;
    const bool shown = OnDialog<TFormEditProtokolUredni>([&] { EN->NewProtocolAction(); }, [&](TFormEditProtokolUredni &d) {
        EXPECT_EQ(d.cxDBteProtokol->text(), QStringLiteral("1"));
        struct Step
        {
            std::function<void()> Do;
            QString Error;
        };
        // The steps build on one another in the same open dialog: each one repairs what the step
        // before it left out and leaves the next value missing. Their order must therefore match
        // the order of the dialog's checks.
        const Step steps[] = {
            {[&] { d.cxDBteProtokol->clear(); }, QStringLiteral("Číslo protokolu je nutno zadat")},
            {[&] { d.cxDBteProtokol->setText(QStringLiteral("1")); }, QStringLiteral("Datum zkoušky je nutno zadat")},
            {[&] {
                 TMEditRepository::SetDateValue(*d.cxDBdeDatumZkousky, QDate(2025, 5, 20));
                 d.cxDBteAdresa->clear();
             },
             QStringLiteral("Adresu zkoušek je nutno zadat")},
            // The partner school saves course 1 while the dialog is open.
            {[&] {
                 // The number 1 was free when the dialog proposed it. The course of school 5 takes
                 // it in the shared series afterwards, so only a second check at save time can
                 // notice that.
                 d.cxDBteAdresa->setText(QStringLiteral("Ostrava"));
                 AddCourse(QLatin1Char('S'), 5, 1);
             },
             QStringLiteral("Kurz číslo 1 již v číselné řadě existuje")},
        };
        for (const Step &s : steps) {
            SCOPED_TRACE(s.Error.toStdString());
            s.Do();
            // The comparison with a list of exactly one message proves that the other missing
            // values are not reported together. In the first step the date is missing too, but
            // only the number is named.
            EXPECT_EQ(CaptureErrors([&] { d.ActionSave->trigger(); }), QStringList{s.Error});
            EXPECT_EQ(d.ModalResult(), mrNone) << "the dialog stays open";
        }
        // Number 2 is still free in the shared series, so the same dialog now saves without being
        // opened again, and the address typed in the last step is stored with it.
        d.cxDBteProtokol->setText(QStringLiteral("2"));
        d.ActionSave->trigger();
        EXPECT_EQ(d.ModalResult(), mrOk);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(Value(QStringLiteral("select ADRESA from AKURZYUREDNI where EVCISLO = 4 and PROTOKOL = 2")).toString(),
              QStringLiteral("Ostrava"));
    ASSERT_NE(Course(2), nullptr) << "the new course is in the tree";
    EXPECT_EQ(EN->GetSelectedProtocol()->GetProtocolNumber(), 2);
}

TEST_F(ENWindowTest, AnExamIsSavedWithItsStampAndBookedCardInOneCommit)
{
    // The course has a date other than the helper's usual one, so the checks further down can show
    // that the exam's date and its theory date are both taken from the course.
    AddCourse(QLatin1Char('S'), 3, 1, QDate(2025, 4, 2));
    // Exam 6 is in another standard's table. The EN 287 window still has to propose 7, because the
    // exam numbers run on through all of the EN tables.
    AddExam(QStringLiteral("APROTOKOLYEN13067"), QLatin1Char('S'), 3, 1, 6, Welder2);
    OpenEN(tzEN287, QLatin1Char('S'), 3);
    EXPECT_EQ(EN->cxmeProtokol->text(), QStringLiteral("7")) << "over all five EN tables";
    EN->SelectNode(Course(1));
    LoadWelder(Welder1);
    EXPECT_EQ(EN->cxcbTypDokladu->currentText(), QStringLiteral("občanský průkaz"));
    EXPECT_EQ(EN->cxteCisloDokladu->text(), EN->cxmeRC->text().trimmed());
    EXPECT_TRUE(EN->cxcbVydatPrukaz->isChecked()) << "a welder without a card";
    EXPECT_EQ(EN->cxlcbZamestnavatel->currentText(), QStringLiteral("KOVO a.s."));
    // click() is used instead of setChecked because it also emits clicked, just as the user's
    // mouse does. setChecked emits only toggled, and a handler connected to clicked would not run.
    EN->cxcbRazidlo->click();
    EN->cxteRazidlo->setText(QStringLiteral("R-15"));
    EN->SaveZkouskaAction();

    EXPECT_EQ(RecordKinds, QList<TTypZkousky>{tzEN287});
    // The rows are read from the tables and not from the window's dataset, which would also show
    // values that were never stored. The literal 11 in these queries has to agree with the
    // fixture's Welder1.
    const QVariantList exam = db::Statement::QueryValues(
        Db->Db(), nullptr,
        QStringLiteral("select TYPODBER, CISLOKURZU, PROTOKOL, ZKOUSKA, TYPDOKLADU, VYDATPRUKAZ, ZAMESTNAVATEL, "
                       "DATUMZKOUSKY, DATUMTEORIE, TEORIE, PRAXE from APROTOKOLYEN287 where IDSVARECE = 11"));
    // An ASSERT and not an EXPECT: if no row was found, the indexes 0 to 10 below would reach past
    // the end of the list.
    ASSERT_EQ(exam.size(), 11);
    EXPECT_EQ(exam[0].toString(), QStringLiteral("S"));
    EXPECT_EQ(exam[1].toInt(), 1);
    EXPECT_EQ(exam[2].toInt(), 7);
    EXPECT_EQ(exam[3].toString(), cDesignation);
    EXPECT_EQ(exam[4].toString(), QStringLiteral("občanský průkaz"));
    EXPECT_EQ(exam[5].toInt(), 1);
    EXPECT_EQ(exam[6].toString(), QStringLiteral("KOVO a.s."));
    EXPECT_EQ(exam[7].toDate(), QDate(2025, 4, 2));
    EXPECT_EQ(exam[8].toDate(), QDate(2025, 4, 2));
    EXPECT_TRUE(exam[9].isNull() && exam[10].isNull());
    EXPECT_EQ(Value(QStringLiteral("select RAZIDLO from RAZIDLA where IDSVARECE = 11")).toString(), QStringLiteral("R-15"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from PRUKAZY_VYDAT where IDSVARECE = 11")), 1);
    // After a save the box is ready for the next exam. The proposal moves from 7 to 8, and the
    // stamp is unticked so that it is not given again to the next welder.
    EXPECT_EQ(EN->cxmeProtokol->text(), QStringLiteral("8"));
    EXPECT_FALSE(EN->cxcbRazidlo->isChecked());
    EXPECT_EQ(EN->GetSelectedProtocol()->GetRecordCount(), 1);

    // The booking stays when the window rolls back its next work.
    EN->pFIBTransactionProtokoly->EnsureStarted();
    EN->pFIBTransactionProtokoly->Rollback();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from PRUKAZY_VYDAT where IDSVARECE = 11")), 1);
}

TEST_F(ENWindowTest, AFailedSaveLeavesNeitherExamNorStampNorCard)
{
    // Schools 4 and 5 share one series, which the third case needs: an exam of school 5 has to
    // block the number that school 4 was offered.
    AddCourse(QLatin1Char('S'), 4, 1);
    AddCourse(QLatin1Char('S'), 5, 1);
    struct Case
    {
        const char *Name;
        std::function<void()> Prepare;
        QString Error;
    };
    // The order of the cases matters. The third leaves exam 1 behind in another table, and the
    // fourth leaves a trigger behind that makes each later card booking fail, so it has to stay
    // last.
    const Case cases[] = {
        {"record dialog cancelled", [&] { RecordAnswer = false; }, QString()},
        {"stamp without its number", [&] { EN->cxteRazidlo->clear(); }, QStringLiteral("Číslo razidla je nutno zadat")},
        // The partner school saved exam 1 while the box proposed it.
        {"number taken meanwhile", [&] { AddExam(QStringLiteral("APROTOKOLYEN17660"), QLatin1Char('S'), 5, 1, 1, Welder3); },
         QStringLiteral("Číslo zkoušky 1 již v číselné řadě existuje")},
        {"card booking fails",
         [&] {
             // The trigger lets the save get as far as the card and then breaks it, so this case
             // covers an error from the database and not from a check of the window. The grant
             // lets other users raise the exception, so that its own text arrives instead of a
             // complaint about rights.
             Exec(QStringLiteral("create exception EX_TEST_KARTA 'Karta nejde'"));
             Exec(QStringLiteral("create trigger TEST_KARTA for PRUKAZY_VYDAT before insert as begin "
                                 "exception EX_TEST_KARTA; end"));
             Exec(QStringLiteral("grant usage on exception EX_TEST_KARTA to public"));
             // Number 1 has been taken since the case before. With it, the save would stop at the
             // number check and never come to the card.
             EN->cxmeProtokol->setText(QStringLiteral("2"));
         },
         QStringLiteral("Karta nejde")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The first case sets the answer to false, and without this reset the later cases would
        // also end at a cancelled record dialog.
        RecordAnswer = true;
        OpenEN(tzEN287, QLatin1Char('S'), 4);
        EN->SelectNode(Course(1));
        LoadWelder(Welder1);
        EN->cxcbRazidlo->click();
        EN->cxteRazidlo->setText(QStringLiteral("R-1"));
        // Runs after the box is completely filled in, so each case spoils exactly one thing in a
        // save that would otherwise succeed.
        c.Prepare();
        // A cancelled dialog ends silently; the others show their error.
        const QString error = CaptureErrors([&] { EN->ActionSaveZkouska->trigger(); }).join(QLatin1Char('\n'));
        if (c.Error.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(error.contains(c.Error)) << error.toStdString();
        }
        // The exam taken in the third case is in APROTOKOLYEN17660, so 0 is right for this table
        // in all four cases. The three counts together show that no part of the save was kept.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from APROTOKOLYEN287")), 0);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from RAZIDLA")), 0);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from PRUKAZY_VYDAT")), 0);
        // The failed row must not stay behind as an unfinished insert: the dataset is back in
        // Browse and empty, while the welder is still loaded, so the user can correct the value
        // and save again.
        EXPECT_EQ(EN->pFIBDataSetZkousky->State(), db::DataSetState::Browse);
        EXPECT_EQ(EN->pFIBDataSetZkousky->RecordCount(), 0);
        EXPECT_TRUE(EN->pFIBDataSetOsobni->Active() && !EN->pFIBDataSetOsobni->IsEmpty()) << "the welder stays in the box";
    }
}

TEST_F(ENWindowTest, TheExamBoxRequiresItsValuesOneAtATime)
{
    AddCourse(QLatin1Char('T'), 7, 1);
    OpenEN(tzEN1418, QLatin1Char('T'), 7);
    EN->SelectNode(Course(1));
    LoadWelder(Welder1);
    struct Step
    {
        std::function<void()> Do;
        QString Error;
        std::function<QWidget *()> Control;
    };
    // Each step first repairs the value that the step before had emptied and then empties the next
    // one, so the list follows the order of the window's checks. Emptying everything at once would
    // reach only the first message.
    const Step steps[] = {
        {[&] { EN->cxmeProtokol->clear(); }, QStringLiteral("Číslo zkoušky je nutno zadat"),
         [&]() -> QWidget * { return EN->cxmeProtokol; }},
        {[&] {
             EN->cxmeProtokol->setText(QStringLiteral("5"));
             EN->cxcbTypDokladu->setCurrentText(QString());
         },
         QStringLiteral("Typ průkazu totožnosti je nutno zadat"),
         [&]() -> QWidget * { return EN->cxcbTypDokladu; }},
        {[&] {
             EN->cxcbTypDokladu->setCurrentIndex(1);
             EN->cxteCisloDokladu->clear();
         },
         QStringLiteral("Číslo průkazu totožnosti je nutno zadat"),
         [&]() -> QWidget * { return EN->cxteCisloDokladu; }},
        {[&] {
             EN->cxteCisloDokladu->setText(QStringLiteral("AB123"));
             // The employer is cleared twice because the box can hold a chosen key as well as
             // typed text, and either could count as a value.
             static_cast<TMLookupComboBox *>(EN->cxlcbZamestnavatel)->SetKeyValue(QVariant());
             EN->cxlcbZamestnavatel->setEditText(QString());
         },
         QStringLiteral("Zaměstnavatele svářeče je nutno zadat"),
         [&]() -> QWidget * { return EN->cxlcbZamestnavatel; }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Error.toStdString());
        s.Do();
        try {
            EN->SaveZkouskaAction();
            // Reached only if the save raised nothing. Without it, a check that had disappeared
            // would let the step pass.
            ADD_FAILURE() << "saved";
        } catch (const EMEControlDataError &e) {
            EXPECT_EQ(e.Message(), s.Error);
            EXPECT_EQ(e.Control(), s.Control());
        }
    }
    EXPECT_TRUE(RecordKinds.isEmpty()) << "the record dialog opens only after the checks";
    EXPECT_EQ(Count(QStringLiteral("select count(*) from APROTOKOLYEN1418")), 0);

    // Without a chosen course.
    static_cast<TMLookupComboBox *>(EN->cxlcbZamestnavatel)->SetKeyValue(QStringLiteral("KOVO a.s."));
    // The employer was filled in again just before, so the box is complete and the missing course
    // is the one thing left to report.
    EN->cxtvProtocols->selectionModel()->clearSelection();
    EXPECT_EQ(Run([&] { EN->SaveZkouska(); }), QStringLiteral("Není vybrán žádný protokol"));

    // A foreign welder shows his passport, a Czech one his birth number.
    EN->SelectNode(Course(1));
    LoadWelder(Welder2);
    // The nationality is passed in directly, so no foreign welder is needed in the database. The
    // number stays empty for the user to type, because the birth number that is proposed for a
    // Czech welder is not a passport number.
    EN->WelderLoaded(true, true, QStringLiteral("SK"));
    EXPECT_EQ(EN->cxcbTypDokladu->currentText(), QStringLiteral("Pas"));
    EXPECT_TRUE(EN->cxteCisloDokladu->text().isEmpty());
}

TEST_F(ENWindowTest, StandardCodesChooseTheRecordDialogOfTheCorrection)
{
    struct Case
    {
        QVariant Code;
        TTypZkousky Kind;
    };
    // Several codes lead to one dialog: 1, 6 and 9606 share the EN 287 record, while 14732, 13585
    // and 17662 open the same records as 1418, 13133 and 17660.
    const Case cases[] = {{1, tzEN287},         {6, tzEN287},         {9606, tzEN287},     {1418, tzEN1418},
                          {14732, tzEN1418},    {13067, tzEN13067},   {13133, tzEN13133},  {13585, tzEN13133},
                          {17660, tzEN17660},   {17662, tzEN17660}};
    for (const Case &c : cases)
        EXPECT_EQ(ENExamTypeOfCode(c.Code), c.Kind) << c.Code.toInt();
    // 287 is refused although a table and an exam kind carry that number, because its codes are 1,
    // 6 and 9606. A null code gives the message with nothing after "EN ", as its text is empty.
    for (const QVariant &bad : {QVariant(0), QVariant(7), QVariant(287), QVariant()})
        EXPECT_EQ(testsupport::ErrorOf([&] { ENExamTypeOfCode(bad); }), QStringLiteral("Chybný kód EN ") + bad.toString());
}

TEST_F(ENWindowTest, TheCorrectionPassesACertifiedExamAndOpensTheRecordOfItsStandard)
{
    AddCourse(QLatin1Char('S'), 3, 1);
    // The stored code is 17662 and not 17660, so the dialog kind checked below shows that the code
    // went through the mapping. The results are left null so that the correction has something to
    // fill in.
    AddExam(QStringLiteral("APROTOKOLYEN17660"), QLatin1Char('S'), 3, 1, 4, Welder1, {}, QStringLiteral("x"), 17662);
    OpenEN(tzEN17660, QLatin1Char('S'), 3);
    EN->SelectNode(Course(1));
    db::DataSet &exams = *EN->pFIBDataSetZkousky;
    // The correction dialog works on the caller's row, which therefore has to be in edit mode
    // before Prepare gets it.
    exams.Edit();
    TFormOpravaEN d;
    QList<TTypZkousky> opened;
    d.EditRecord = [&](TTypZkousky AKind, db::DataSet &ARow) {
        opened << AKind;
        ARow.SetValue(QStringLiteral("ZKOUSKA"), QStringLiteral("EN ISO 17660-1 111 P"));
        return true;
    };
    d.Prepare(exams);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Oprava zkoušky podle EN"));
    EXPECT_EQ(d.lblVysvedceniZO->text(), QStringLiteral("1/"));
    d.EditExam();
    EXPECT_EQ(opened, QList<TTypZkousky>{tzEN17660});
    // The test sets no result itself. Entering a certificate number is what turns both theory and
    // practice to 1, and the row read from the table after Save holds both.
    d.cxDBteVysvedceni->setText(QStringLiteral("A123"));
    EXPECT_EQ(d.cxDBlcbTeorie->KeyValue(), ResultFromField(1));
    EXPECT_EQ(d.cxDBlcbPraxe->KeyValue(), ResultFromField(1));
    d.Save();
    EXPECT_EQ(d.ModalResult(), mrOk);
    const QVariantList row = db::Statement::QueryValues(
        Db->Db(), nullptr, QStringLiteral("select VYSVEDCENI, TEORIE, PRAXE, ZKOUSKA from APROTOKOLYEN17660"));
    EXPECT_EQ(row, (QVariantList{QStringLiteral("A123"), 1, 1, QStringLiteral("EN ISO 17660-1 111 P")}));

    // A code outside the table leaves the dialog where it was.
    Exec(QStringLiteral("update APROTOKOLYEN17660 set CISLOEN = 287"));
    // The update went around the dataset, so the row is read again before it is edited. Otherwise
    // the dialog would still see 17662 and open the record as before.
    exams.Refresh();
    exams.Edit();
    TFormOpravaEN bad;
    bad.Prepare(exams);
    EXPECT_EQ(testsupport::ErrorOf([&] { bad.EditExam(); }), QStringLiteral("Chybný kód EN 287"));
    // EditExam failed and the second dialog never saved, so the row is still being edited and is
    // given back unchanged.
    exams.Cancel();
}

TEST_F(ENWindowTest, TheCloseDialogSavesClosesOrDiscards)
{
    AddCourse(QLatin1Char('S'), 3, 1);
    AddExam(QStringLiteral("APROTOKOLYEN287"), QLatin1Char('S'), 3, 1, 4, Welder1);
    struct Case
    {
        const char *Name;
        // A pointer to a member and not to a button, since the table of cases is built before any
        // dialog exists. It is applied to the dialog once that is open.
        QPushButton *TFormCloseProtocolZakladni::*Button;
        bool Saved, Closed;
    };
    const Case cases[] = {
        {"discard", &TFormCloseProtocolZakladni::btnNeukladat, false, false},
        {"save", &TFormCloseProtocolZakladni::btnUlozit, true, false},
        {"close", &TFormCloseProtocolZakladni::btnUzavrit, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // All the cases use the same exam and course. Without this reset, the values stored by one
        // case would still be there for the next one, and a dialog that saved nothing could pass.
        Exec(QStringLiteral("update APROTOKOLYEN287 set TEORIE = null, VYSVEDCENI = null"));
        Exec(QStringLiteral("update AKURZYUREDNI set UZAVRENO = 0"));
        OpenEN(tzEN287, QLatin1Char('S'), 3);
        EN->SelectNode(Course(1));
        // One yes is ready in each case, but only closing may use it up. The number of questions
        // asked is compared at the end, so an unexpected question in the other two cases shows as
        // well.
        Questions.Answers = {MEMsgResult::idYes};
        Questions.Asked.clear();
        const bool shown = OnDialog<TFormCloseProtocolUredni>([&] { EN->ActionCloseProtocol->trigger(); },
                                                              [&](TFormCloseProtocolUredni &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Uzavření protokolu"));
            ASSERT_EQ(d.Model->rowCount(), 1);
            EXPECT_EQ(d.Model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Osvědčení"));
            EXPECT_FALSE(d.Model->flags(d.Model->index(0, 1)) & Qt::ItemIsEditable) << "the exam number is read only";
            // Both edits go through the model, as the grid would send them: column 3 is the theory
            // result and column 5 the certificate. The blanks around V-77 are deliberate, because
            // the stored value must come without them.
            EXPECT_TRUE(d.Model->setData(d.Model->index(0, 3), 1));
            EXPECT_TRUE(d.Model->setData(d.Model->index(0, 5), QStringLiteral(" V-77 ")));
            (d.*(c.Button))->click();
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(Value(QStringLiteral("select VYSVEDCENI from APROTOKOLYEN287")).toString(),
                  c.Saved ? QStringLiteral("V-77") : QString());
        // When discarded, the result has to be still null. When saved or closed, the 1 that was
        // entered has to be there.
        EXPECT_EQ(Value(QStringLiteral("select TEORIE from APROTOKOLYEN287")).isNull(), !c.Saved);
        EXPECT_EQ(Count(QStringLiteral("select UZAVRENO from AKURZYUREDNI")), c.Closed ? 1 : 0);
        EXPECT_EQ(Questions.Asked.size(), c.Closed ? 1u : 0u) << "the close is asked only after \"Uzavřít\"";
    }
}

TEST_F(ENWindowTest, TheConsentOfA17660CourseNamesItsWeldersOfEveryEnTable)
{
    AddCourse(QLatin1Char('S'), 3, 1);
    AddCourse(QLatin1Char('T'), 3, 1);
    Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 0, 3, 'Petr', 'Malý')"));
    // Welder2 has two exams in this course, in two different tables, and must appear once. Welder1
    // has one. Welder3 belongs to the technologist's course and must not appear, although its
    // number and EVCISLO are the same.
    AddExam(QStringLiteral("APROTOKOLYEN17660"), QLatin1Char('S'), 3, 1, 1, Welder1, {}, QStringLiteral("x"), 17660);
    AddExam(QStringLiteral("APROTOKOLYEN13067"), QLatin1Char('S'), 3, 1, 2, Welder2, {}, QStringLiteral("x"), 13067);
    AddExam(QStringLiteral("APROTOKOLYEN17660"), QLatin1Char('S'), 3, 1, 3, Welder2, {}, QStringLiteral("x"), 17660);
    // The technologist's course of the same number is another course.
    AddExam(QStringLiteral("APROTOKOLYEN287"), QLatin1Char('T'), 3, 1, 4, Welder3);
    OpenEN(tzEN17660, QLatin1Char('S'), 3);
    EN->SelectNode(Course(1));
    QList<qint64> welders;
    // The hook is a static member shared by all exam windows, so the earlier value is kept and put
    // back after the preview. Otherwise later tests would call a lambda whose captured variables
    // are gone.
    const auto hook = TFormZkouska::ShowPersonalAgreementHook;
    TFormZkouska::ShowPersonalAgreementHook = [&](db::DataSet &ADataSet, const db::DataSet &) {
        for (int row = 0; row < ADataSet.RecordCount(); ++row)
            welders << ADataSet.RowValue(row, ADataSet.FieldIndex(QStringLiteral("IDSVARECE"))).toLongLong();
    };
    EN->ActionPreviewAccept->trigger();
    TFormZkouska::ShowPersonalAgreementHook = hook;
    // The order in which the tables deliver the welders is no part of the check. A repeated welder
    // would still fail it, because sorting does not remove doubles.
    std::sort(welders.begin(), welders.end());
    EXPECT_EQ(welders, (QList<qint64>{Welder1, Welder2}));
}

TEST_F(ENWindowTest, ValidityColoursCountTheTimeOfDay)
{
    // A validity date counts from its midnight. On 10 June at 14:00 a validity of 10 June 0:00 has
    // therefore already passed. 9 August is 59 days and 10 hours away and still gets the warning
    // style, while 10 August, at 60 days and 10 hours, gets the default one.
    const QDateTime now(QDate(2025, 6, 10), QTime(14, 0));
    struct Case
    {
        QVariant Validity;
        TMGridStyle Style;
    };
    const Case cases[] = {
        {QVariant(), TMGridStyle::DontKnow},
        {QDate(2025, 6, 9), TMGridStyle::Error},
        {QDate(2025, 6, 10), TMGridStyle::Error},
        {QDate(2025, 8, 9), TMGridStyle::DontKnow},
        {QDate(2025, 8, 10), TMGridStyle::Default},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ENValidityStyle(c.Validity, now), c.Style) << c.Validity.toString().toStdString();
}

TEST_F(ENWindowTest, TheWindowsOpenFromTheMainMenuOncePerKind)
{
    auto main = std::make_unique<TMainForm>(QStringList{});
    main->SetDataModule(DM.get());
    main->Openers().ShowZkouskyEN1418 = ShowZkouskyEN1418;
    main->Openers().ShowZkouskyEN13067 = ShowZkouskyEN13067;
    main->Openers().ShowZkouskyEN287 = ShowZkouskyEN287;
    // ActionEN1418 runs twice on purpose: the second run has to lead back to the window that is
    // already open. Only the three kinds used here are given an opener.
    for (const char *name : {"ActionEN1418", "ActionEN1418", "ActionEN13067", "ActionEN287"})
        main->ExecuteAction(main->Action(QString::fromLatin1(name)));
    QMap<QString, TFormZkouskaEN *> windows;
    for (QMdiSubWindow *window : main->MDIArea()->subWindowList())
        if (auto *en = qobject_cast<TFormZkouskaEN *>(window->widget()))
            windows.insert(en->windowTitle(), en);
    // QMap returns its keys sorted, so the expected titles are listed in that order and not in the
    // order of opening.
    ASSERT_EQ(windows.keys(), (QStringList{QStringLiteral("Zkoušky podle EN 13067"),
                                           QStringLiteral("Zkoušky podle EN 287 a EN ISO 9606"),
                                           QStringLiteral("Zkoušky podle EN ISO 14732")}));
    TFormZkouskaEN *plastics = windows.value(QStringLiteral("Zkoušky podle EN 13067"));
    // Actions that do not fit a kind are left null and not merely disabled, so code that uses
    // these members for any window has to test them first.
    EXPECT_EQ(plastics->ActionEditExamWPS, nullptr);
    EXPECT_EQ(plastics->ActionPrintWPS, nullptr);
    EXPECT_NE(plastics->ActionPreviewWeldProtocolEN13067, nullptr);
    TFormZkouskaEN *iso = windows.value(QStringLiteral("Zkoušky podle EN ISO 14732"));
    EXPECT_EQ(iso->ActionPreviewWeldProtocolEN13067, nullptr);
    EXPECT_NE(iso->ActionPrintWPS, nullptr);
    // Calling front() here does no harm when the list is empty: the message is put together only
    // if the check fails, and then there is a question to show.
    EXPECT_TRUE(Questions.Asked.empty()) << Questions.Asked.front().Text.toStdString();
    // The main form was given a plain pointer to the fixture's data module, so it is destroyed
    // here, before the fixture takes that module down.
    main.reset();
}

TEST_F(ENWindowTest, EveryTemplateRenders)
{
    // Has to come before the first preview, because the report scripts look for these functions
    // when a template is run.
    TFunctions::Register();
    struct Case
    {
        TTypZkousky Kind;
        QString Table;
        QDate Date;
        QString Title;
        int CisloEN;
        QString Designation;
    };
    // EN 13133 is there twice, with dates on either side of 1 June 2013: 31 May has to give the
    // old title and 1 June the one of EN ISO 13585. The stored code changes along with the date.
    const Case cases[] = {
        {tzEN287, QStringLiteral("APROTOKOLYEN287"), QDate(2025, 3, 10),
         QStringLiteral("Protokol o zkoušce svářeče podle EN 287 / EN ISO 9606"), 9606, cDesignation},
        {tzEN1418, QStringLiteral("APROTOKOLYEN1418"), QDate(2025, 3, 10),
         QStringLiteral("Protokol o zkoušce operátora svařování podle EN ISO 14732"), 14732, QStringLiteral("x")},
        {tzEN13133, QStringLiteral("APROTOKOLYEN13133"), QDate(2013, 5, 31),
         QStringLiteral("Protokol o zkoušce páječe podle EN 13133"), 13133, QStringLiteral("x")},
        {tzEN13133, QStringLiteral("APROTOKOLYEN13133"), QDate(2013, 6, 1),
         QStringLiteral("Protokol o zkoušce páječe podle EN ISO 13585"), 13585, QStringLiteral("x")},
        {tzEN13067, QStringLiteral("APROTOKOLYEN13067"), QDate(2025, 3, 10),
         QStringLiteral("Protokol o zkoušce svářeče plastů podle EN 13067"), 13067, QStringLiteral("x")},
        {tzEN17660, QStringLiteral("APROTOKOLYEN17660"), QDate(2025, 3, 10),
         QStringLiteral("Protokol o zkoušce svářeče betonářské oceli podle EN ISO 17660"), 17660, QStringLiteral("x")},
    };
    int course = 0;
    QStringList errors;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Title.toStdString());
        // Each case gets a course of its own, numbered from 1 by its place in the list, and an
        // exam with the same number. The prints further down rely on course 5 being the EN 13067
        // one, so the cases cannot be reordered freely.
        ++course;
        AddCourse(QLatin1Char('S'), 3, course, c.Date);
        // The result 1 is what makes the certificate print "vyhověl", one of the texts looked for
        // in every case.
        AddExam(c.Table, QLatin1Char('S'), 3, course, course, Welder1, 1, c.Designation, c.CisloEN);
        OpenEN(c.Kind, QLatin1Char('S'), 3);
        EN->SelectNode(Course(course));
        QString text;
        // An error during the preview is collected and leaves the text empty, so the checks below
        // fail with the case's title and the loop still goes on to the next template.
        errors << CaptureErrors(
            [&] { text = reporttest::PdfText(reporttest::CapturePreview([&] { EN->ActionPreviewCertificate->trigger(); })); });
        for (const QString &part : {c.Title, QStringLiteral("NOVÁK Jan"), QStringLiteral("vyhověl"), QStringLiteral("Ing. Král")})
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        if (c.Kind == tzEN287) {
            EXPECT_TRUE(text.contains(QStringLiteral("Rozsah platnosti"))) << text.toStdString();
            // The WPS of the selected exams.
            Exec(QStringLiteral("insert into WPS (WPS, VYROBCE) values ('W-1', 'KOVO a.s.')"));
            QString wps;
            errors << CaptureErrors(
                [&] { wps = reporttest::PdfText(reporttest::CapturePreview([&] { EN->ActionPrintWPS->trigger(); })); });
            EXPECT_TRUE(wps.contains(QStringLiteral("postupu WPS č. W-1"))) << wps.toStdString();
        }
    }

    // The course prints of the EN 13067 window (its last course).
    AddExam(QStringLiteral("APROTOKOLYEN287"), QLatin1Char('S'), 3, 5, 77, Welder2);
    // The exam added just before is in the EN 287 table but in the same course 5. The course then
    // has two welders in two tables, so the prints must collect beyond the window's own table to
    // name DVOŘÁK Jan.
    OpenEN(tzEN13067, QLatin1Char('S'), 3);
    EN->SelectNode(Course(5));
    struct Print
    {
        const char *Name;
        QAction *Action;
        QStringList Parts;
    };
    // The actions belong to the window opened above, so this table can be built only after OpenEN.
    // The welding record is checked for NOVÁK Jan alone, who has the EN 13067 exam, while the
    // other lists are checked for names or the address of the whole course.
    const Print prints[] = {
        {"record", EN->ActionPreviewProtocol,
         {QStringLiteral("Zápis o zkouškách svářečů podle norem EN"), QStringLiteral("NOVÁK Jan"),
          QStringLiteral("DVOŘÁK Jan"), QStringLiteral("Brno, Školní 3")}},
        {"class book", EN->ActionPrintClassBook,
         {QStringLiteral("Třídní kniha"), QStringLiteral("Zkoušky svářečů podle norem EN"), QStringLiteral("DVOŘÁK Jan"),
          QStringLiteral("Brno, Školní 3")}},
        {"participants", EN->ActionPreviewWeldersList,
         {QStringLiteral("Seznam účastníků kurzu"), QStringLiteral("NOVÁK Jan"), QStringLiteral("DVOŘÁK Jan")}},
        {"welding record", EN->ActionPreviewWeldProtocolEN13067,
         {QStringLiteral("Svařovací protokol - vyplňuje svářeč"), QStringLiteral("NOVÁK Jan")}},
    };
    for (const Print &p : prints) {
        SCOPED_TRACE(p.Name);
        QString text;
        errors << CaptureErrors([&] { text = reporttest::PdfText(reporttest::CapturePreview([&] { p.Action->trigger(); })); });
        for (const QString &part : p.Parts)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
    // The errors of all the previews are checked here at once, so a single failing template does
    // not keep the others from being tried, and the message lists everything that went wrong.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}
