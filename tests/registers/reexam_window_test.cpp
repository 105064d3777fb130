// The re-examination window and its term dialogs over a real database:
// loading, ticking, assigning terms, a failed save, deleting and mailing.

#include "core/UDMPresets.h"
#include "core/UMain.h"
#include "core/UMPresetList.h"
#include "platform/db/DataSet.h"
#include "registers/UDates705.h"
#include "registers/UDatesEN.h"
#include "registers/UDatesTNZ.h"
#include "registers/UReexamDateEdit.h"
#include "registers/UReexamDates705.h"
#include "registers/UReexamDatesEN.h"
#include "registers/UWelderListExams2.h"
#include "registers_fixture.h"

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

namespace {

// Drives the re-examination windows and their dialogs through the steps of a user and checks both
// the visible candidates and the stored rows. Each test starts with one examiner and five welders
// whose validity ends a week apart, which fixes the order in the view. The window loads its
// candidates once; the dialogs work on that loaded view, and a successful save takes the invited
// exams out of it. Questions, mail and the term dialog are answered through hooks, so nothing
// waits for input.
class ReexamWindowTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        Today = QDate::currentDate();
        Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 1, 7, 'Jan', 'Technolog')"));
        // Opened after the insert so that the dataset contains the examiner. A later change in
        // TECHNOLOGOVE needs it opened again.
        Presets->OpenDataset(Presets->List(QStringLiteral("dxmdOdber")), true);
        // Five welders of the arc group, validity ending in 5, 4, 3, 2, 1 weeks.
        for (int i = 1; i <= 5; ++i) {
            // The safety date plus two years ends 7 * (6 - i) days from now: 35 days for welder 11
            // and 7 days for welder 55. Only welder 11 gets an e-mail address, and it contains an
            // ampersand for the mail test.
            Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, POZVANKY, BEZP630, EMAIL) "
                                "values (:ID, :DN, 'A', :P, 'Jan', 'D', :B, :E)"),
                 {{QStringLiteral("ID"), i * 11},
                  {QStringLiteral("DN"), QDate(1970, 1, i)},
                  {QStringLiteral("P"), QStringLiteral("SVÁŘEČ%1").arg(i)},
                  {QStringLiteral("B"), Today.addYears(-2).addDays(7 * (6 - i))},
                  {QStringLiteral("E"), i == 1 ? QVariant(QStringLiteral("jan&x@firma.cz")) : QVariant()}});
            Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (:ID, 'ZK 111 1.1')"), {{QStringLiteral("ID"), i * 11}});
        }
    }

    // Creates, initialises and then filters, in that order; ApplyFilter loads the candidates.
    std::unique_ptr<TFormDates705> OpenWindow()
    {
        auto form = std::make_unique<TFormDates705>();
        form->FormCreate();
        form->InitForm();
        form->ApplyFilter();
        return form;
    }

    // Reads the IDs through the view, so rows hidden by its filters are missing and the order is
    // the displayed one. Only the welder rows are read, not the exams below them.
    static QList<qint64> ViewIDs(TFormDatesBase &AForm)
    {
        QList<qint64> ids;
        for (int r = 0; r < AForm.CandidateView()->rowCount(); ++r)
            ids << AForm.CandidateView()->index(r, ccIDSvarece).data(Qt::EditRole).toLongLong();
        return ids;
    }

    QDate Today;
};

TEST_F(ReexamWindowTest, CandidatesSortedByValidityTickedOnesGoToTheDialog)
{
    auto form = OpenWindow();
    // The validity that ends first is on top, the reverse of the order of the inserts.
    EXPECT_EQ(ViewIDs(*form), (QList<qint64>{55, 44, 33, 22, 11}));
    // Unticked welder 44 is not handed over; the filter goes afterwards.
    for (int r = 0; r < form->CandidateModel()->rowCount(); ++r)
        if (form->CandidateModel()->item(r, ccIDSvarece)->data(Qt::EditRole).toLongLong() == 44)
            form->CandidateModel()->item(r, ccPozvat)->setCheckState(Qt::Unchecked);
    QList<qint64> handed;
    // Stands in for the dialog: it notes what the dialog would see and then fails, so one call
    // tests both the handover and the clean-up.
    form->OnExecuteCreateDates = [&](TFormDatesBase &AForm) -> bool {
        handed = ViewIDs(AForm);
        throw Exception(QStringLiteral("chyba"));
    };
    EXPECT_THROW(form->CreateDates(), Exception);
    // Welder 44 was unticked in the model and is hidden during the handover; the others keep their
    // order.
    EXPECT_EQ(handed, (QList<qint64>{55, 33, 22, 11}));
    EXPECT_EQ(ViewIDs(*form).size(), 5) << "the filter is removed on an error too";
}

TEST_F(ReexamWindowTest, TermsAreSavedAndInvitedWeldersLeaveTheView)
{
    auto form = OpenWindow();
    // Sets the filter by hand, because the dialog is created directly here and not through
    // CreateDates.
    form->CandidateView()->SetPozvatOnly(true);
    TFormReexamDates705 dialog(*form);
    // Room for two welders in each term.
    dialog.cxseMaxPocet->setValue(2);
    // No date: the control error, nothing saved.
    EXPECT_THROW(dialog.SaveTerm(), Exception);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TERMINYPERIODY")).toInt(), 0);

    dialog.cxdeDatumZkousky->setDate(Today.addDays(20));
    dialog.SaveTerm();
    // The first two in view order, 55 and 44, were invited and have left.
    EXPECT_EQ(ViewIDs(*form), (QList<qint64>{33, 22, 11}));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from POZVANKYPERIODY")).toInt(), 2);
    // The date field goes back to 1 January 100, which stands for an empty date, so the next term
    // cannot take over the old day by accident.
    EXPECT_FALSE(dialog.cxdeDatumZkousky->date() > QDate(100, 1, 1)) << "the date is entered again";

    // Another user's new term is not one of this dialog's.
    Exec(QStringLiteral("insert into TERMINYPERIODY (ZO, DIVIZE, EVCISLO, DATUMZKOUSKY) values (1, 1, 7, current_date)"));

    // A save that fails (welder 33 deleted meanwhile) leaves no term and
    // every candidate in the view.
    Exec(QStringLiteral("delete from OSOBNI where IDSVARECE = 33"));
    // The date was cleared by the first save. Without a new one the next save would fail on the
    // date and not on the missing welder.
    dialog.cxdeDatumZkousky->setDate(Today.addDays(21));
    EXPECT_THROW(dialog.SaveTerm(), std::exception);
    // Welder 33 is still shown although his row is deleted, because the view was loaded earlier
    // and a failed save removes nobody.
    EXPECT_EQ(ViewIDs(*form), (QList<qint64>{33, 22, 11}));
    // The two are the dialog's first term and the other user's; the failed save added none.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TERMINYPERIODY")).toInt(), 2);
    // Only the term saved by this dialog counts as created, although the table holds two.
    EXPECT_EQ(dialog.CreatedTerms().size(), 1);
}

TEST_F(ReexamWindowTest, DeletingSelectedTermsAsksAndDeletesAll)
{
    // Terms for today, tomorrow and the day after; the trigger further down picks out the middle
    // one.
    for (int i = 0; i < 3; ++i)
        Exec(QStringLiteral("insert into TERMINYPERIODY (ZO, DIVIZE, EVCISLO, DATUMZKOUSKY) values (1, 1, 7, :D)"),
             {{QStringLiteral("D"), Today.addDays(i)}});
    auto form = OpenWindow();
    // Nothing is selected after opening, so the actions that need a term are off.
    EXPECT_FALSE(form->ActionDeleteDate->isEnabled());
    EXPECT_FALSE(form->ActionPrintDates->isEnabled());
    form->TermsGrid()->selectAll();
    ASSERT_EQ(form->SelectedTermIDs().size(), 3);
    EXPECT_TRUE(form->ActionPrintInvitations->isEnabled());
    // The answer is prepared before the call, since the question comes up inside DeleteDates.
    Questions.Answers = {MEMsgResult::idNo};
    form->DeleteDates();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TERMINYPERIODY")).toInt(), 3);
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("Opravdu chcete odstranit 3 vybraných termínů?")), 1);
    // One of the three refuses to go: none goes.
    Exec(QStringLiteral("create trigger TEST_TERMINY_BD for TERMINYPERIODY before delete as begin "
                        "if (old.DATUMZKOUSKY = current_date + 1) then exception EX_VEZEDORU 'drzeno'; end"));
    // The selection is made again before each attempt, so no try depends on what the last one left
    // selected.
    form->TermsGrid()->selectAll();
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_THROW(form->DeleteDates(), std::exception);
    // Only tomorrow's term was refused, yet all three are there: the deletion runs as a whole.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TERMINYPERIODY")).toInt(), 3);
    // With the trigger gone the same steps succeed, so the refusal was the only obstacle.
    Exec(QStringLiteral("drop trigger TEST_TERMINY_BD"));
    form->TermsGrid()->selectAll();
    Questions.Answers = {MEMsgResult::idYes};
    form->DeleteDates();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TERMINYPERIODY")).toInt(), 0);
}

TEST_F(ReexamWindowTest, MailGoesThroughXdgEmailWithOneEncodedAddress)
{
    auto form = OpenWindow();
    QString program;
    QStringList args;
    // Records the program and its arguments instead of starting it, and reports success.
    form->OnLaunchProgram = [&](const QString &AProgram, const QStringList &AArgs) {
        program = AProgram;
        args = AArgs;
        return true;
    };
    // Row 4 is the last in validity order and therefore welder 11, the one with an address.
    const QModelIndex welder11 = form->CandidateView()->index(4, ccJmeno);
    form->CandidateTree()->setCurrentIndex(welder11);
    ASSERT_TRUE(form->ActionSendEmailToWelder->isEnabled());
    form->SendEmailToWelder();
    EXPECT_EQ(program, QStringLiteral("xdg-email"));
    // The ampersand in the address becomes %26 so that it is not read as part of the link's
    // syntax. Address and subject travel in a single argument.
    EXPECT_EQ(args, QStringList{QStringLiteral("mailto:jan%26x@firma.cz?subject=TARU")});
    // Row 0 is welder 55, whose address is Null, so the action has to switch off with the current
    // row.
    form->CandidateTree()->setCurrentIndex(form->CandidateView()->index(0, ccJmeno));
    EXPECT_FALSE(form->ActionSendEmailToWelder->isEnabled());
}

TEST_F(ReexamWindowTest, TermEditorRefusesAnEmptyDateAndSavesTheRest)
{
    Exec(QStringLiteral("insert into TERMINYPERIODY (ZO, DIVIZE, EVCISLO, DATUMZKOUSKY, MAXPOCET) values (1, 1, 7, :D, 3)"),
         {{QStringLiteral("D"), Today}});
    auto form = OpenWindow();
    // A reference to the window's own dataset. It has to stand on the term and be in edit mode
    // before the editor is built on it.
    db::DataSet &dates = *form->TermsDataSet();
    dates.First();
    dates.Edit();
    TFormEditReexamDate705 dialog(dates);
    // This day stands for an empty date and has to be refused. The refusal leaves the edit open,
    // so the same dialog can be corrected and saved.
    dialog.cxdbdeDatumZkousky->setDate(QDate(100, 1, 1));
    EXPECT_THROW(dialog.Save(), Exception);
    dialog.cxdbdeDatumZkousky->setDate(Today.addDays(3));
    dialog.cxdbseMaxPocet->setValue(8);
    dialog.Save();
    // The 8 replaces the inserted 3, read back from the table and not from the dataset.
    EXPECT_EQ(Value(QStringLiteral("select MAXPOCET from TERMINYPERIODY")).toInt(), 8);
    EXPECT_EQ(Value(QStringLiteral("select DATUMZKOUSKY from TERMINYPERIODY")).toDate(), Today.addDays(3));
}

} // namespace

namespace {

TEST_F(ReexamWindowTest, NoExaminerNoDialog)
{
    Exec(QStringLiteral("delete from TECHNOLOGOVE"));
    // The dataset was opened in SetUp with the examiner in it; it is opened again to take in the
    // deletion.
    Presets->OpenDataset(Presets->List(QStringLiteral("dxmdOdber")), true);
    auto form = OpenWindow();
    // Caught by hand because the message is checked as well. The exception is expected from the
    // constructor, so reaching the next statement is a failure.
    try {
        TFormReexamDates705 dialog(*form);
        FAIL() << "the dialog opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Pro zadavání zkoušek musíte nejprve zadat školu nebo technologa"));
    }
}

// EN: process 111 limited to 2, 135 left without a limit: only 111 exams
// are invited; a welder with both stays in the view with his 135 exam.
TEST_F(ReexamWindowTest, ENDialogInvitesWithinProcessLimits)
{
    const QDate exam = Today.addMonths(-24).addDays(20);
    // Adds an exam of the given process. The date lies 24 months back plus 20 days, so every exam
    // is valid for about 20 more days.
    const auto den = [&](int AID, int AMetoda) {
        Exec(QStringLiteral("insert into DEN (IDSVARECE, ZKOUSKA, CISLOEN, DATUMZKOUSKY) values (:ID, :Z, 9606, :D)"),
             {{QStringLiteral("ID"), AID},
              {QStringLiteral("Z"), QStringLiteral("EN ISO 9606-1 %1 P BW FM1 S s10 PA ss nb").arg(AMetoda)},
              {QStringLiteral("D"), exam}});
    };
    den(11, 111);
    den(11, 135);
    den(22, 135);
    // The EN window is opened by the same three steps as in OpenWindow, which is tied to the other
    // family.
    TFormDatesEN form;
    form.FormCreate();
    form.InitForm();
    form.ApplyFilter();
    // Both filters are set by hand, as the dialog does not come from CreateDates here.
    form.CandidateView()->SetPozvatOnly(true);
    form.CandidateView()->SetMetodaOnly(true);
    TFormReexamDatesEN dialog(form);
    // Collects the processes of the shown candidates: 111 once and 135 twice give two rows.
    dialog.PrepareMethods();
    ASSERT_EQ(dialog.Methods()->rowCount(), 2);
    // Looks the row up by its process, so the order of the rows does not matter.
    for (int i = 0; i < 2; ++i)
        if (dialog.Methods()->item(i, TFormReexamDatesEN::mcMetoda)->data(Qt::EditRole).toInt() == 111)
            dialog.Methods()->item(i, TFormReexamDatesEN::mcMaxPocet)->setText(QStringLiteral("2"));
    // Well above the process limit of 2, so the limit decides and not this value.
    dialog.cxseMaxPocet->setValue(10);
    dialog.cxdeDatumZkousky->setDate(Today.addDays(10));
    dialog.SaveTerm();
    // Process 111 has two places but only one exam, and 135 has no limit, so a single invitation
    // is made.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from POZVANKYEN")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("select METODA from POZVANKYEN")).toInt(), 111);
    EXPECT_EQ(Value(QStringLiteral("select CISLOEN from POZVANKYEN")).toInt(), 9606);
    // The term also stores the start of the validity range that was set in the window.
    EXPECT_EQ(Value(QStringLiteral("select DATUMOD from TERMINYEN")).toDate(), form.PlatnostOd());
    // Nobody leaves the view: welder 11 lost only one of his exams, and 22 was not invited.
    EXPECT_EQ(ViewIDs(form), (QList<qint64>{11, 22}));
    // The view still holds welder 11's 135 exam.
    for (int r = 0; r < form.CandidateView()->rowCount(); ++r)
        if (form.CandidateView()->index(r, ccIDSvarece).data(Qt::EditRole).toLongLong() == 11) {
            // The exams are child rows, and their parent index is taken in column 0.
            const QModelIndex master = form.CandidateView()->index(r, 0);
            ASSERT_EQ(form.CandidateView()->rowCount(master), 1);
            EXPECT_EQ(form.CandidateView()->index(0, ccDetail, master).data(Qt::EditRole).toInt(), 135);
        }

    // All limits empty: the save refuses a maximum of 0, nothing saved.
    for (int i = 0; i < 2; ++i)
        dialog.Methods()->item(i, TFormReexamDatesEN::mcMaxPocet)->setText(QString());
    // The first save cleared the date; it is set again so that the maximum is what stops this
    // save.
    dialog.cxdeDatumZkousky->setDate(Today.addDays(11));
    try {
        dialog.SaveTerm();
        FAIL() << "saved";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Maximální počet svářečů na termín nesmí být 0"));
    }
    // The one term is from the first save.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TERMINYEN")).toInt(), 1);
}

} // namespace

namespace {

// The main menu's openers: one window each, the candidates loaded at once.
TEST_F(ReexamWindowTest, OpenersShowOneWindowEach)
{
    // The openers place their windows into this main form, so it has to exist before they are
    // called.
    TMainForm main(QStringList{});
    ShowDates705();
    ShowDates705();
    ShowDatesEN();
    ShowDatesTNZ();
    ShowWeldersListExam2();
    // Five calls give four windows, as the second ShowDates705 makes no new one.
    ASSERT_EQ(main.MDIArea()->subWindowList().size(), 4);
    for (QMdiSubWindow *window : main.MDIArea()->subWindowList())
        if (auto *form = qobject_cast<TFormDates705 *>(window->widget())) {
            // The test never calls ApplyFilter here, so the five welders show that the opener
            // loaded them.
            EXPECT_EQ(form->CandidateView()->rowCount(), 5);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Termíny přezkoušení podle ČSN 050705"));
        }
    // Closes the windows while the main form still exists. The loop runs over a returned list, so
    // closing does not disturb it.
    for (QMdiSubWindow *window : main.MDIArea()->subWindowList())
        window->close();
}

} // namespace
