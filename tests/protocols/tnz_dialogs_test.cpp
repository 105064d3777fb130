// The railway course, exam, correction and close dialogs on a real
// database: course numbers of the own and the shared series (checked again
// at save), the customer's address, the required values in their order;
// the designations each code offers and the description of a typed one;
// a certificate number that passes both results; the four close checks in
// grid order, and "Uložit" that keeps the course open.
#include "dialog_runner.h"
#include "tnz_test_fixture.h"

#include "protocols/UCloseProtocolTNZ.h"
#include "protocols/UEditKurzTNZ.h"
#include "protocols/UEditZkouskaTNZ.h"
#include "protocols/UOpravaTNZ.h"

#include <QAction>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// Takes the railway dialogs through a real window and database. Tests add courses and exams first,
// then open the window for a code and a school. Some dialogs are opened by a window action or
// function and handled in the second callback of OnDialog; others are built directly and given a
// dataset row through Prepare, without being shown. Outcomes are read from the modal result, from
// the dataset row and from the tables, which tells apart what was only entered and what was saved.
class TNZDialogsTest : public TNZTest
{
protected:
    // The exam rows of the course in the window, the course chosen.
    db::DataSet &ExamsOf(int ACode, int ASchool, int ACourse)
    {
        // The course must already be in the database, because its node is looked up in the tree of
        // the window opened here. The returned dataset belongs to that window, so fetch it again
        // after another OpenTNZ.
        OpenTNZ(ACode, ASchool);
        TNZ->SelectNode(Node(ACourse));
        return *TNZ->pFIBDataSetZkousky;
    }
};

TEST_F(TNZDialogsTest, CourseNumbersOfTheOwnAndTheSharedSeries)
{
    // School 4 counts on from the course of school 5, so it is offered 12 + 1 = 13. School 3 has
    // only the course of type T, numbered 30, which does not count, so it starts at 1.
    AddCourse(5, 12);
    AddCourse(3, 30, QDate(2025, 5, 12), QStringLiteral("T")); // a technologist's series is another one
    struct TCase
    {
        int School;
        QString Number;
    };
    for (const TCase &c : {TCase{3, QStringLiteral("1")}, TCase{4, QStringLiteral("13")}}) {
        SCOPED_TRACE(c.School);
        OpenTNZ(50715, c.School);
        // OnDialog reports whether the dialog came up. Without checking that, a dialog that never
        // opened would pass unnoticed, as the expectations in the callback would not run.
        const bool shown = OnDialog<TFormEditProtokolTNZ>([&] { TNZ->NewProtocolAction(); }, [&](TFormEditProtokolTNZ &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Nový protokol"));
            EXPECT_EQ(d.cxDBteProtokol->text(), c.Number);
            EXPECT_EQ(d.lblCustomer->text(), QStringLiteral("Škola:"));
            // The school number is padded to three digits: 3 gives "1-003".
            EXPECT_EQ(d.cxteCustomer->text(), QStringLiteral("1-%1").arg(c.School, 3, 10, QLatin1Char('0')));
            EXPECT_EQ(d.cxDBMemoAdresa->toPlainText(), QStringLiteral("Nádražní %1, Přerov").arg(c.School));
            d.ActionCancel->trigger();
        });
        EXPECT_TRUE(shown);
    }
    EXPECT_EQ(Count(QStringLiteral("AKURZYTNZ")), 2) << "cancelled: nothing saved";
}

TEST_F(TNZDialogsTest, CourseDialogChecksInOrderAndRefusesANumberAPartnerTookMeanwhile)
{
    AddCourse(5, 12);
    OpenTNZ(50716, 4);
    QStringList errors;
    const bool shown = OnDialog<TFormEditProtokolTNZ>([&] { TNZ->NewProtocolAction(); }, [&](TFormEditProtokolTNZ &d) {
        // The dialog comes up with the customer's address filled in, so it has to be cleared for
        // the address check to fail.
        d.cxDBMemoAdresa->clear();
        // Date and address are both missing here, and only the date is reported: it is checked
        // first.
        errors << testsupport::ErrorOf([&] { d.Save(); });
        d.cxDBdeDatumZkousky->setDate(QDate(2025, 6, 2));
        errors << testsupport::ErrorOf([&] { d.Save(); });
        d.cxDBMemoAdresa->setPlainText(QStringLiteral("Brno, vozovna"));
        // The partner school saves course 13 while the dialog is open.
        AddCourse(5, 13);
        errors << testsupport::ErrorOf([&] { d.Save(); });
        // The refusal leaves the dialog usable: a free number is enough to save it.
        d.cxDBteProtokol->setText(QStringLiteral("14"));
        d.ActionSave->trigger();
        EXPECT_EQ(d.ModalResult(), mrOk);
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(errors, (QStringList{QStringLiteral("Datum zkoušky je nutno zadat"),
                                   QStringLiteral("Adresu zkoušek je nutno zadat"),
                                   QStringLiteral("Protokol číslo 13 již v číselné řadě existuje")}));
    EXPECT_EQ(Value(QStringLiteral("select ADRESA from AKURZYTNZ where EVCISLO = 4 and PROTOKOL = 14")).toString(),
              QStringLiteral("Brno, vozovna"));
    // One row only: none of the three refused saves left anything behind.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from AKURZYTNZ where EVCISLO = 4")).toInt(), 1);
    ASSERT_NE(Node(14), nullptr) << "the new course is in the tree";
    EXPECT_EQ(TNZ->GetSelectedProtocol()->GetProtocolNumber(), 14);

    // An existing course is captioned by its number.
    const bool edited = OnDialog<TFormEditProtokolTNZ>([&] { TNZ->EditProtocolAction(); }, [&](TFormEditProtokolTNZ &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Protokol č. 14"));
        d.ActionCancel->trigger();
    });
    EXPECT_TRUE(edited);
}

TEST_F(TNZDialogsTest, AWrongCustomerTypeIsRefusedBeforeTheCourseDialogShows)
{
    OpenTNZ(50715, 3);
    db::DataSet &courses = *TNZ->pFIBDataSetProtokoly;
    // The row is filled by hand and passed straight to EditProtokolTNZ, so the type X reaches the
    // dialog's own check.
    courses.Append();
    courses.SetValue(QStringLiteral("TYPODBER"), QStringLiteral("X"));
    courses.SetValue(QStringLiteral("ZO"), 1);
    courses.SetValue(QStringLiteral("DIVIZE"), 0);
    courses.SetValue(QStringLiteral("EVCISLO"), 3);
    bool result = true;
    QString error;
    // The error is caught inside the opening callback, so OnDialog returns normally and can report
    // that no dialog was shown.
    const bool shown = OnDialog<TFormEditProtokolTNZ>(
        [&] { error = testsupport::ErrorOf([&] { result = EditProtokolTNZ(courses); }); }, [](TFormEditProtokolTNZ &) {});
    EXPECT_FALSE(shown);
    EXPECT_EQ(error, QStringLiteral("Chybný typ odběratele"));
    EXPECT_EQ(courses.State(), db::DataSetState::Browse) << "the row is cancelled";
}

TEST_F(TNZDialogsTest, EachCodeOffersItsDesignationsWithTheirDescriptions)
{
    AddCourse(3, 1);
    struct TCase
    {
        int Code;
        int Rows;
        QString Caption;
        QString First;
    };
    const TCase cases[] = {
        {50715, 6, QStringLiteral("Nová zkouška podle ČD TNŽ 05 0715"), QStringLiteral("C-I K/2")},
        {50716, 10, QStringLiteral("Nová zkouška podle TN MHD 05 0715"), QStringLiteral("TNŽ 05 0715 C-I 2/K")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Code);
        // Every pass opens the window anew for its code, so the exam dataset is fetched again too.
        db::DataSet &exams = ExamsOf(c.Code, 3, 1);
        exams.Append();
        TFormEditZkouskaTNZ d;
        // Prepare sets up the caption, the code in the row and the list without showing the
        // dialog, so the widgets can be checked directly.
        d.Prepare(exams, c.Code);
        EXPECT_EQ(d.windowTitle(), c.Caption);
        EXPECT_EQ(exams.Value(QStringLiteral("CISLOEN")).toInt(), c.Code);
        ASSERT_EQ(d.dxmdZkousky->RowCount(), c.Rows) << "the basic-course rows are left out";
        auto *list = qobject_cast<QTableView *>(d.cxDBlcbZkouska->view());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Popis"));
        EXPECT_TRUE(list->isColumnHidden(2)) << "the validity is not shown";
        EXPECT_EQ(d.dxmdZkousky->Value(0, QStringLiteral("ZKOUSKA")).toString(), c.First);
        d.cxDBlcbZkouska->setCurrentIndex(1);
        // The description has to come from the same list row as the chosen designation, here row 1
        // of dxmdZkousky.
        EXPECT_EQ(d.cxDBtePopisZkousky->text(), d.dxmdZkousky->Value(1, QStringLiteral("POPIS")).toString());
        // A designation the list does not have clears the description.
        d.cxDBlcbZkouska->setEditText(QStringLiteral("Z-I/1"));
        // The text of row 1 must not stay beside a designation it does not describe.
        EXPECT_TRUE(d.cxDBtePopisZkousky->text().isEmpty());
        // The dialog leaves the appended row pending, so the test drops it before the next pass.
        exams.Cancel();
    }
    db::DataSet &exams = *TNZ->pFIBDataSetZkousky;
    exams.Append();
    TFormEditZkouskaTNZ d;
    // The error comes from Prepare itself, with the row still in Insert; the caller has to cancel
    // it.
    EXPECT_EQ(testsupport::ErrorOf([&] { d.Prepare(exams, 50717); }), QStringLiteral("Neznámý kód normy 50717"));
    exams.Cancel();
}

TEST_F(TNZDialogsTest, ExamDialogChecksInOrderAndTakesTheExamDateForTheOtherDates)
{
    AddCourse(3, 1);
    db::DataSet &exams = ExamsOf(50715, 3, 1);
    exams.Append();
    TFormEditZkouskaTNZ d;
    d.Prepare(exams, 50715);
    // One step of filling in the dialog, and the error the next save gives; an empty text means
    // the save went through.
    struct TStep
    {
        std::function<void()> Fill;
        QString Error;
    };
    // The steps build on each other: each adds one value and keeps the earlier ones, so each error
    // shows which check comes next. With designation and base material set, for example, the
    // filler material is reported although the date is missing as well.
    const TStep steps[] = {
        {[] {}, QStringLiteral("Označení zkoušky je nutno zadat")},
        {[&] { d.cxDBlcbZkouska->setCurrentIndex(2); }, QStringLiteral("Základní materiál je nutno zadat")},
        {[&] { d.cxDBteZaklMat1->setText(QStringLiteral("R260")); }, QStringLiteral("Přídavný materiál je nutno zadat")},
        {[&] { d.cxDBtePridMat1->setText(QStringLiteral("Thermit SkV")); }, QStringLiteral("Datum zkoušky je nutno zadat")},
        {[&] { d.cxDBdeDatumZkousky->setDate(QDate(2025, 6, 3)); }, QString()},
    };
    for (const TStep &s : steps) {
        s.Fill();
        EXPECT_EQ(testsupport::ErrorOf([&] { d.Save(); }), s.Error);
    }
    EXPECT_EQ(d.ModalResult(), mrOk);
    // Index 2, chosen in the second step, is this designation; its description is stored in the
    // row along with it.
    EXPECT_EQ(exams.Value(QStringLiteral("ZKOUSKA")).toString(), QStringLiteral("C-E K/1"));
    EXPECT_EQ(exams.Value(QStringLiteral("POPIS_ZKOUSKY")).toString(),
              QStringLiteral("Úřední zkouška svářeče kolejnic ručně elektrickým obloukem obalenou elektrodou"));
    // No step entered the visual and theory dates, so both must have been taken from the exam
    // date.
    for (const char *field : {"DATUMZKOUSKY", "DATUMVIZUALNI", "DATUMTEORIE"})
        EXPECT_EQ(exams.Value(QString::fromLatin1(field)).toDate(), QDate(2025, 6, 3)) << field;
    // Posting is left to the caller: a modal result of mrOk alone does not mean the exam is in the
    // table.
    EXPECT_EQ(exams.State(), db::DataSetState::Insert) << "the dialog neither posts nor cancels";
    exams.Cancel();
}

TEST_F(TNZDialogsTest, ACertificateNumberPassesBothResultsAndOKCommits)
{
    AddCourse(3, 1);
    // The theory starts as failed, so the test shows that a typed certificate number overrides a
    // result already there and does not merely fill an empty one.
    AddExam(3, 1, 50715, 7, Novak, {{QStringLiteral("TEORIE"), 0}});
    db::DataSet &exams = ExamsOf(50715, 3, 1);
    // The row has to be in edit before Prepare, as the dialog and the hook write into it.
    exams.Edit();
    TFormOpravaTNZ d;
    d.Prepare(exams);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Oprava zkoušky podle TNŽ"));
    EXPECT_EQ(d.lblZO->text(), QStringLiteral("1/"));
    EXPECT_EQ(d.cxDBteJmeno->text(), QStringLiteral("NOVÁK Jan"));
    // Sent as key presses, like a user's typing. Qt's line edit does not emit textEdited for a
    // text set by setText.
    QTest::keyClicks(d.cxDBteVysvedceni, QStringLiteral("T-15"));
    EXPECT_EQ(d.cxDBlcbTeorie->KeyValue(), QVariant(true));
    EXPECT_EQ(d.cxDBlcbPraxe->KeyValue(), QVariant(true));
    // "&Zkouška" edits the same row and shows what it changed.
    int code = 0;
    // Stands in for the exam dialog, so no second window opens. It records the code it is given
    // and changes the protocol number from 1 to 8, which the dialog must show afterwards.
    TFormOpravaTNZ::EditExamHook = [&](db::DataSet &ARow, int ACode) {
        code = ACode;
        EXPECT_EQ(ARow.Value(QStringLiteral("VYSVEDCENI")).toString(), QStringLiteral("T-15")) << "typed values reach the row";
        ARow.SetValue(QStringLiteral("PROTOKOL"), 8);
        return true;
    };
    d.ActionEditExam->trigger();
    // The hook is static and outlives the test, while the lambda above refers to the local
    // variable code. It must be replaced before the test returns.
    TFormOpravaTNZ::EditExamHook = [](db::DataSet &ARow, int ACode) { return EditZkouskaTNZ(ARow, ACode); };
    EXPECT_EQ(code, 50715);
    EXPECT_EQ(d.cxDBteProtokol->text(), QStringLiteral("8"));
    d.ActionSave->trigger();
    EXPECT_EQ(d.ModalResult(), mrOk);
    // Read from the table, not from the dataset: the number set by the hook, the typed certificate
    // and both results were all stored.
    EXPECT_EQ(db::Statement::QueryValues(Db->Db(), nullptr,
                                         QStringLiteral("select PROTOKOL, VYSVEDCENI, TEORIE, PRAXE from APROTOKOLYTNZ")),
              (QVariantList{8, QStringLiteral("T-15"), 1, 1}));
}

namespace {

// The values entered for one exam row, in the order of the model's columns 3 to 6. An empty
// variant means the cell is left alone.
struct TCloseRow
{
    QVariant Datum, Teorie, Praxe, Vysvedceni;
};

} // namespace

TEST_F(TNZDialogsTest, CloseChecksEveryRowInGridOrderAndSavesNothingOnAFailure)
{
    AddCourse(3, 1);
    AddExam(3, 1, 50715, 1, Novak);
    AddExam(3, 1, 50715, 2, Dvorak);
    const QDate day(2025, 6, 10);
    struct TCase
    {
        const char *Name;
        TCloseRow First, Second;
        QString Error;
    };
    // The first four cases each leave out one value of the first row. Their second row is empty,
    // yet NOVÁK is always the one reported, even for the certificate, his last check: rows are
    // checked one after the other, not column by column. In "second row" DVOŘÁK lacks theory and
    // certificate, and theory is reported first. In the last case his theory is 0, so a missing
    // certificate is no obstacle, although his practice passed.
    const TCase cases[] = {
        {"no date", {{}, 1, 1, QStringLiteral("T-1")}, {}, QStringLiteral("Nelze uzavřít protokol, svářeč NOVÁK Jan nemá zadáno datum vyhodnocení zkoušky")},
        {"no theory", {day, {}, 1, QStringLiteral("T-1")}, {}, QStringLiteral("Nelze uzavřít protokol, svářeč NOVÁK Jan nemá zadán výsledek teoretické zkoušky")},
        {"no practice", {day, 1, {}, QStringLiteral("T-1")}, {}, QStringLiteral("Nelze uzavřít protokol, svářeč NOVÁK Jan nemá zadán výsledek praktické zkoušky")},
        {"no certificate", {day, 1, 1, {}}, {}, QStringLiteral("Nelze uzavřít protokol, svářeč NOVÁK Jan, který vyhověl, nemá zadáno číslo osvědčení")},
        {"second row", {day, 1, 1, QStringLiteral("T-1")}, {day, {}, 0, {}}, QStringLiteral("Nelze uzavřít protokol, svářeč DVOŘÁK Jan nemá zadán výsledek teoretické zkoušky")},
        {"failed theory, no certificate", {day, 1, 1, QStringLiteral("T-1")}, {day, 0, 1, {}}, QString()},
    };
    db::DataSet &exams = ExamsOf(50715, 3, 1);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears what an earlier pass may have saved. The update goes past the window's dataset,
        // which shows it only after the Refresh below.
        Exec(QStringLiteral("update APROTOKOLYTNZ set DATUMVYHODNOCENI = null, TEORIE = null, PRAXE = null, VYSVEDCENI = null"));
        exams.Refresh();
        bool closed = false;
        QString error;
        // closed gets its value only after the dialog has ended, so it is checked outside the
        // callback.
        const bool shown = OnDialog<TFormCloseProtocolTNZ>([&] { closed = CloseProtocolTNZ(exams); }, [&](TFormCloseProtocolTNZ &d) {
            ASSERT_EQ(d.Model->rowCount(), 2);
            EXPECT_EQ(d.Model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID svářeče"));
            EXPECT_FALSE(d.Model->flags(d.Model->index(0, 1)) & Qt::ItemIsEditable) << "the exam number is read-only";
            const TCloseRow rows[] = {c.First, c.Second};
            for (int row = 0; row < 2; ++row) {
                const QVariant values[] = {rows[row].Datum, rows[row].Teorie, rows[row].Praxe, rows[row].Vysvedceni};
                // Nulls are skipped because the cells are already empty after the reset. The
                // offset 3 passes the leading columns, so i = 1 writes the theory into column 4.
                for (int i = 0; i < 4; ++i)
                    if (!values[i].isNull()) {
                        EXPECT_TRUE(d.Model->setData(d.Model->index(row, 3 + i), values[i]));
                    }
            }
            // On success this also ends the dialog, so only a failed case has to be closed by hand
            // below.
            error = testsupport::ErrorOf([&] { d.CheckAndClose(); });
            if (!error.isEmpty()) {
                EXPECT_EQ(d.ModalResult(), mrNone) << "the dialog stays open";
                // Asked of the table while the dialog is still open, to separate the values
                // entered in the model from those stored.
                EXPECT_EQ(Value(QStringLiteral("select count(*) from APROTOKOLYTNZ where TEORIE is not null or "
                                               "DATUMVYHODNOCENI is not null")).toInt(),
                          0)
                    << "nothing is saved";
                EXPECT_EQ(d.Model->index(0, 4).data(Qt::EditRole).isNull(), rows[0].Teorie.isNull())
                    << "rows stay as entered";
                // Leaves the dialog without saving; otherwise OnDialog would go on waiting for it.
                d.btnNeukladat->click();
            }
        });
        ASSERT_TRUE(shown);
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(closed, c.Error.isEmpty());
    }
    // Only the last case was saved and nothing reset it, so this row holds the values of its
    // second entry: theory 0, practice 1 and no certificate.
    EXPECT_EQ(db::Statement::QueryValues(Db->Db(), nullptr,
                                         QStringLiteral("select DATUMVYHODNOCENI, TEORIE, PRAXE, VYSVEDCENI from APROTOKOLYTNZ "
                                                        "where IDSVARECE = 22")),
              (QVariantList{day, 0, 1, QVariant()}));
}

TEST_F(TNZDialogsTest, SaveInTheCloseDialogKeepsTheCourseOpenAndTheWindowStopsSilently)
{
    AddCourse(3, 1);
    AddExam(3, 1, 50715, 1, Novak);
    OpenTNZ(50715, 3);
    TNZ->SelectNode(Node(1));
    const bool shown = OnDialog<TFormCloseProtocolTNZ>([&] { TNZ->ActionCloseProtocol->trigger(); },
                                                       [](TFormCloseProtocolTNZ &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Uzavření protokolu"));
        EXPECT_EQ(d.btnNeukladat->toolTip(), QStringLiteral("Nekládat žádné změny"));
        // Makes the first exam current before ActionProspel, which then sets both of its results.
        d.cxGrid->setCurrentIndex(d.Model->index(0, 0));
        d.ActionProspel->trigger();
        d.btnUlozit->click();
    });
    EXPECT_TRUE(shown);
    // The close function reports that the course was not closed, and the window must then stop
    // before its own confirmation.
    EXPECT_TRUE(Questions.Asked.empty()) << "no question and no message";
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from AKURZYTNZ")).toInt(), 0);
    // In SQL a sum with a null is null and would read as 0 here, so 2 needs both results stored as
    // 1.
    EXPECT_EQ(Value(QStringLiteral("select TEORIE + PRAXE from APROTOKOLYTNZ")).toInt(), 2) << "the results are saved";

    // Complete rows and "Uzavřít": the window's close follows.
    Exec(QStringLiteral("update APROTOKOLYTNZ set DATUMVYHODNOCENI = '2025-06-10', VYSVEDCENI = 'T-9'"));
    // The rows were changed by SQL, so the window has to read them again before the dialog checks
    // them.
    TNZ->ActionRefreshExams->trigger();
    Questions.Answers = {MEMsgResult::idYes};
    OnDialog<TFormCloseProtocolTNZ>([&] { TNZ->ActionCloseProtocol->trigger(); },
                                    [](TFormCloseProtocolTNZ &d) { d.btnUzavrit->click(); });
    // Counts both rounds: the first asked nothing, so the one question belongs to this close. It
    // comes from the window after the dialog's checks have passed, and the yes queued above lets
    // the course be marked closed.
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text,
              QStringLiteral("Po uzavření nebude možno protokol upravit!\r\nOpravdu chcete uzavřít protokol 1?"));
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from AKURZYTNZ")).toInt(), 1);
}
