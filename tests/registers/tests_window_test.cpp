// The theory-test window on a real database: a drawn test stored with its
// number and printed again unchanged after its questions change, too large
// a test refused with nothing stored, a damaged stored test, a group
// deleted with its questions and tests; the question dialog's saving.
#include "core/UMReportScriptFunctions.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/report/PreparedPages.h"
#include "platform/report/ReportError.h"
#include "registers/UTaruDragDrop.h"
#include "registers/UTests.h"
#include "registers/UTestsGroup.h"
#include "registers/UTestsQuestion.h"
#include "tests/registers/reexam_pdf.h"
#include "tests/registers/registers_fixture.h"
#include "tests/support/ErrorOf.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Drives the theory-test window through its own actions and checks the outcome both in the form
// and by SQL on the tables. The fixture seeds two groups, the first with 45 questions and the
// second empty, and puts callbacks in place of the preview and the question-count dialog, so
// nothing waits for a user. CreateTest asks for a count through Asked, draws the questions, shows
// the pages, which land in Shown, and then stores the row. Tests therefore set Asked and focus a
// group before they create a test.
class TestsWindowTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        TFunctions::Register();
        RegistersDBTest::SetUp();
        // On the fresh database the generator hands out 1 and then 2, and the tests use these
        // numbers directly as group keys.
        Exec(QStringLiteral("insert into TESTYOKRUHY (ID, JMENO, POCETODPOVEDI) values (gen_id(GEN_TESTYOKRUHY_ID, 1), 'Svařování', 3)"));
        Exec(QStringLiteral("insert into TESTYOKRUHY (ID, JMENO, POCETODPOVEDI) values (gen_id(GEN_TESTYOKRUHY_ID, 1), 'Bezpečnost', 2)"));
        // The position is also part of the text, so question 7 reads "Otázka 7" and can be
        // recognised after copying. The first answer is the correct one in every row.
        for (int i = 1; i <= 45; ++i)
            Exec(QStringLiteral("insert into TESTYOTAZKY (IDOKRUHU, PORADI, OTAZKA, ODPOVED1, ODPOVED2, ODPOVED3, ODPOVED1SPRAVNE) "
                                "values (1, :P, 'Otázka ' || :P, 'ano', 'ne', 'nevím', 1)"),
                 {{QStringLiteral("P"), i}});
        Form = std::make_unique<TFormTests>();
        Form->FormCreate();
        Form->InitForm();
        // A fixed seed makes the draws the same in every run, so the comparison of two tests
        // cannot fail by chance.
        Form->FRandom.seed(2024);
        Form->OnShowPreview = [this](const report::PreparedPages &APages, const QString &) { Shown = APages; };
        // Keeps the number of questions the window offers and answers with Asked, which a test may
        // change at any time before CreateTest.
        Form->OnAskQuestionCount = [this](int AAvailable) {
            Available = AAvailable;
            return Asked;
        };
        // A failed assertion here keeps the test body from running, so no test works on the wrong
        // group.
        ASSERT_TRUE(Form->FocusGroup(1));
    }
    void TearDown() override
    {
        // The form must go while the data module and presets still exist; the base TearDown
        // destroys both.
        Form.reset();
        RegistersDBTest::TearDown();
    }
    QString Text(const report::PreparedPages &APages) { return ReportPdfText(APages, QDir(Dir.path())); }

    QTemporaryDir Dir;
    std::unique_ptr<TFormTests> Form;
    report::PreparedPages Shown;
    int Asked = 30;
    int Available = 0;
};

TEST_F(TestsWindowTest, AStoredTestIsPrintedAgainAsItWasDrawn)
{
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Tvorba testovacích otázek, 45 otázek"));
    const qint64 number = Form->CreateTest();
    EXPECT_EQ(Available, 45);
    EXPECT_GT(number, 0);
    // One string checks both columns: 30 is the count asked for, 3 the number of answers set for
    // the group.
    EXPECT_EQ(Value(QStringLiteral("select POCETOTAZEK || '/' || POCETODPOVEDI from TESTY where ID = :I"),
                    {{QStringLiteral("I"), number}})
                  .toString(),
              QStringLiteral("30/3"));
    // A copy, because Shown is cleared and filled again by the reprint below.
    const report::PreparedPages printed = Shown;
    const QString text = Text(printed);
    EXPECT_TRUE(text.contains(QStringLiteral("Test číslo %1").arg(number))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Počet otázek: 30")));
    EXPECT_TRUE(text.contains(QStringLiteral("c) nevím")));
    // After the draw every question is still listed.
    EXPECT_EQ(Form->QuestionCount(), 45);

    // The questions change; the stored test does not.
    Exec(QStringLiteral("update TESTYOTAZKY set OTAZKA = 'Změněná'"));
    // Cleared so that the comparison below cannot succeed on pages left over from the first
    // printing.
    Shown = {};
    Form->tvTests->selectRow(0);
    Form->PrintPreparedTest();
    // The whole pages are compared, so the reprint must come from what was stored; built from the
    // questions, it would now show the changed text.
    EXPECT_TRUE(Shown == printed);
    EXPECT_FALSE(Text(Shown).contains(QStringLiteral("Změněná")));

    // A second test from the same bank is drawn anew.
    const qint64 second = Form->CreateTest();
    EXPECT_EQ(second, number + 1);
    // The form's generator has moved on since the first draw, so the second test differs although
    // group and count are the same.
    EXPECT_FALSE(Shown == printed);
    EXPECT_EQ(Form->pFIBdsTests->RecordCount(), 2);
}

TEST_F(TestsWindowTest, TooLargeATestStoresNothing)
{
    // One more than the 45 questions in the group, the smallest count that has to be refused.
    Asked = 46;
    EXPECT_EQ(testsupport::ErrorOf([&] { Form->CreateTest(); }),
              QStringLiteral("Nelze vytvořit test o 46 otázkách, k dispozici je pouze 45 otázek"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TESTY")).toInt(), 0);
    EXPECT_EQ(Form->QuestionCount(), 45);
    EXPECT_TRUE(Form->ActionNewTest->isEnabled());
}

TEST_F(TestsWindowTest, ADamagedStoredTestIsRefusedWithItsMessage)
{
    Form->CreateTest();
    Exec(QStringLiteral("update TESTY set TEST = 'poškozeno'"));
    Form->tvTests->selectRow(0);
    // Only an EReportError is expected here. The wording is left open; the test just requires that
    // there is a message.
    const QString error = testsupport::ErrorOf<report::EReportError>([&] { Form->PrintPreparedTest(); });
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(TestsWindowTest, DeletingAGroupTakesItsQuestionsAndTests)
{
    Form->CreateTest();
    // The reply is set before the action, which asks its question while it runs.
    Questions.Answers = {MEMsgResult::idNo};
    Form->ActionDeleteTestGroupExecute();
    EXPECT_EQ(Questions.Asked.back().Text,
              QStringLiteral("Opravdu chcete odstrani okruh \"Svařování\" a všechny otázky okruhu ?"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TESTYOTAZKY")).toInt(), 45);
    // The group is focused again so that the second deletion surely works on the same one.
    ASSERT_TRUE(Form->FocusGroup(1));
    Questions.Answers = {MEMsgResult::idYes};
    Form->ActionDeleteTestGroupExecute();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TESTYOTAZKY")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TESTY")).toInt(), 0);
    // The group left over is the second one, which was seeded without questions; hence the status
    // text below.
    EXPECT_EQ(Form->pFIBdsGroups->RecordCount(), 1);
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Tvorba testovacích otázek, žádné otázky"));
}

TEST_F(TestsWindowTest, QuestionDialogSavesEachQuestionAndChecksItsAnswers)
{
    db::DataSet &rows = *Form->pFIBdsQuestions;
    ASSERT_TRUE(Form->FocusGroup(2)); // two answers a question
    // The dialog edits the row the dataset is on, so the row has to be appended and given its
    // group first. That is also why the title speaks of a new question.
    rows.Append();
    rows.SetValue(QStringLiteral("IDOKRUHU"), 2);
    TFormEditTestQuestion dialog(rows, 2);
    dialog.FormCreate();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nová testovací otázka"));
    // A missing answer of the count.
    dialog.edOTAZKA->setPlainText(QStringLiteral("Q0"));
    dialog.edAnswers[0]->setText(QStringLiteral("ano"));
    // Only the first answer is filled in, and this group needs two, so the message names number 2.
    // The refused question is not saved, and the dialog stays usable for the next ones.
    EXPECT_EQ(testsupport::ErrorOf([&] { dialog.SaveAndNextExecute(); }), QStringLiteral("Odpověď č. 2 je nutno zadat"));
    // Three questions saved one after another, the last without a correct
    // answer after the user's Yes; then Storno.
    for (int i = 1; i <= 3; ++i) {
        dialog.edOTAZKA->setPlainText(QStringLiteral("Q%1").arg(i));
        dialog.edAnswers[0]->setText(QStringLiteral("ano"));
        dialog.edAnswers[1]->setText(QStringLiteral("ne"));
        // True for Q1 and Q2 and false for Q3, so only the third save has to ask about a missing
        // correct answer.
        dialog.cbCorrect[0]->setChecked(i < 3);
        Questions.Answers = {MEMsgResult::idYes};
        dialog.SaveAndNextExecute();
    }
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Není zvolena žádná správná odpověď, opravdu chcete pokračovat?"));
    // No to that question saves nothing.
    dialog.edOTAZKA->setPlainText(QStringLiteral("Q4"));
    dialog.edAnswers[0]->setText(QStringLiteral("ano"));
    dialog.edAnswers[1]->setText(QStringLiteral("ne"));
    Questions.Answers = {MEMsgResult::idNo};
    dialog.SaveAndNextExecute();
    dialog.CancelExecute();
    // Q1 to Q3 count; Q0 was refused for its missing answer and Q4 by the user's No.
    EXPECT_EQ(dialog.SavedCount(), 3);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TESTYOTAZKY where IDOKRUHU = 2")).toInt(), 3);
    EXPECT_EQ(Value(QStringLiteral("select ODPOVED1SPRAVNE + ODPOVED2SPRAVNE from TESTYOTAZKY where OTAZKA = 'Q3'")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("select ODPOVED1SPRAVNE from TESTYOTAZKY where OTAZKA = 'Q1'")).toInt(), 1);
    // Inserts got their keys back.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TESTYOTAZKY where ID is null")).toInt(), 0);
}

} // namespace

namespace {

TEST_F(TestsWindowTest, ADraggedQuestionIsCopiedOnlyToAnotherGroup)
{
    // Positions run from 1 to 45 in the first group only, so this finds exactly one question.
    const qint64 source = Value(QStringLiteral("select ID from TESTYOTAZKY where PORADI = 7")).toLongLong();
    const TTARUDragTestQuestion drag(nullptr, source, 1, -1);
    const std::unique_ptr<QMimeData> data(drag.CreateMimeData());
    // Onto its own group, or foreign data: refused, nothing copied.
    EXPECT_FALSE(TFormTests::CanDropQuestion(data.get(), 1));
    EXPECT_EQ(Form->DropQuestion(data.get(), 1), 0);
    QMimeData foreign;
    foreign.setText(QStringLiteral("7"));
    // The MIME type is the right one but the content is not a question, so the type alone must not
    // be enough to accept a drop.
    foreign.setData(TTARUDragTestQuestion::MimeType, QByteArray("nesmysl"));
    EXPECT_FALSE(TFormTests::CanDropQuestion(&foreign, 2));
    EXPECT_EQ(Form->DropQuestion(&foreign, 2), 0);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TESTYOTAZKY")).toInt(), 45);

    // Onto another group: a copy with a new key and no position.
    ASSERT_TRUE(TFormTests::CanDropQuestion(data.get(), 2));
    const qint64 copy = Form->DropQuestion(data.get(), 2);
    EXPECT_GT(copy, 0);
    EXPECT_NE(copy, source);
    // The copy has no position, and joining a null would turn the whole string into null, so
    // coalesce puts -1 in its place. The rest shows that text and correct answer came along from
    // question 7.
    EXPECT_EQ(Value(QStringLiteral("select IDOKRUHU || ':' || coalesce(PORADI, -1) || ':' || OTAZKA || ':' || ODPOVED1SPRAVNE "
                                   "from TESTYOTAZKY where ID = :I"),
                    {{QStringLiteral("I"), copy}})
                  .toString(),
              QStringLiteral("2:-1:Otázka 7:1"));
    // The source group keeps all 45: a drop copies the question and does not move it.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TESTYOTAZKY where IDOKRUHU = 1")).toInt(), 45);
    // The groups' counts are read anew.
    const int count = Form->pFIBdsGroups->FieldIndex(QStringLiteral("C_POCET"));
    QStringList counts;
    for (int r = 0; r < Form->pFIBdsGroups->RecordCount(); ++r)
        counts << Form->pFIBdsGroups->RowValue(r, count).toString();
    // The first row is the group dropped on, up from 0 to 1; the source group follows with 45.
    EXPECT_EQ(counts, (QStringList{QStringLiteral("1"), QStringLiteral("45")}));
}

} // namespace

namespace {

TEST_F(TestsWindowTest, GroupDialogGivesANewGroupThreeAnswersAndKeepsAnExistingOnesCount)
{
    // Stands in for showing the dialog: it works the dialog by code and returns whether the row
    // was saved, which the window's action waits for.
    Form->OnEditGroup = [this](db::DataSet &ARow) {
        TFormEditTestsGroup dialog(ARow);
        dialog.FormCreate();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nový okruh otázek"));
        EXPECT_EQ(dialog.sePOCETODPOVEDI->value(), 3);
        EXPECT_TRUE(dialog.sePOCETODPOVEDI->isEnabled());
        EXPECT_EQ(testsupport::ErrorOf([&] { dialog.SaveExecute(); }), QStringLiteral("Jméno okruhu je nutno zadat"));
        // The refused save leaves the row in insert state, so the same dialog can still save it
        // once the name is filled in.
        EXPECT_EQ(ARow.State(), db::DataSetState::Insert);
        dialog.edJMENO->setText(QStringLiteral("Plasty"));
        dialog.SaveExecute();
        return dialog.ModalResult() == mrOk;
    };
    Form->ActionNewTestGroupExecute();
    EXPECT_EQ(Value(QStringLiteral("select POCETODPOVEDI from TESTYOKRUHY where JMENO = 'Plasty'")).toInt(), 3);
    // After the save the window stands on the new group, not on the one focused before.
    EXPECT_EQ(Form->pFIBdsGroups->Value(QStringLiteral("JMENO")).toString(), QStringLiteral("Plasty"));

    Form->OnEditGroup = [](db::DataSet &ARow) {
        TFormEditTestsGroup dialog(ARow);
        dialog.FormCreate();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Úprava okruhu otázek"));
        // The number of answers can be chosen only while a group is new.
        EXPECT_FALSE(dialog.sePOCETODPOVEDI->isEnabled());
        dialog.CancelExecute();
        return false;
    };
    Form->ActionEditTestGroupExecute();
    // Cancelling must also end the edit, so that the dataset is not left with an open row.
    EXPECT_EQ(Form->pFIBdsGroups->State(), db::DataSetState::Browse);
}

} // namespace

namespace {

TEST_F(TestsWindowTest, ATestThatCannotBeStoredLeavesNoRow)
{
    // The group goes away meanwhile: the pages are shown, the row refused.
    Exec(QStringLiteral("delete from TESTYOKRUHY where ID = 1"));
    EXPECT_FALSE(testsupport::ErrorOf([&] { Form->CreateTest(); }).isEmpty());
    // The pages were previewed before the insert failed, so a preview alone does not prove that a
    // test was stored.
    EXPECT_FALSE(Shown.Pages.empty());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TESTY")).toInt(), 0);
    // The window's transaction goes on: a new group and its test are stored.
    Exec(QStringLiteral("insert into TESTYOTAZKY (IDOKRUHU, OTAZKA, ODPOVED1, ODPOVED2) values (2, 'Q', 'a', 'b')"));
    ASSERT_TRUE(Form->FocusGroup(2));
    // The second group has just the one question inserted above, so the default of 30 would be
    // refused.
    Asked = 1;
    EXPECT_GT(Form->CreateTest(), 0);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TESTY")).toInt(), 1);
}

} // namespace
