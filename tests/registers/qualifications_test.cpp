// Other qualifications on a real database: the kind list window with its
// validity filters (one window per kind, a missing kind leaves none), the
// kinds' selection dialog deleting a kind with and without holders, the
// kind editor's checks, and the list's printout.
#include "core/MEExceptions.h"
#include "core/UAppSettings.h"
#include "core/UAppSettingsListPages.h"
#include "core/UDMPrintReport.h"
#include "core/UMEditRepository.h"
#include "core/UMReportScriptFunctions.h"
#include "core/UMain.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UEditPresetQualification.h"
#include "registers/UQualifications.h"
#include "registers/URegisterForms.h"
#include "registers/USelectQualification.h"
#include "tests/registers/reexam_pdf.h"
#include "tests/registers/registers_fixture.h"
#include "tests/support/ErrorOf.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Builds two kinds of qualification with five holders, one for each validity case, and a main form
// that hosts the list windows. The tests then work at three levels: the list window of a kind, the
// dialog that selects and deletes kinds, and the editor of a single kind. Where the program would
// open a modal editor, a test installs a callback that receives the dataset row and reports by its
// result whether the row was saved. Results are checked in the form and again by SQL, which shows
// whether a change really reached the database.
class QualificationsTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        TFunctions::Register();
        RegistersDBTest::SetUp();
        // The kinds differ in validity: this one lasts 730 days, the next leaves PLATNOST null.
        Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV, POPIS, PLATNOST) values (gen_id(GEN_OPRAVNENIDRUHY_ID, 1), 'Jeřábník', 'Obsluha jeřábu', 730)"));
        Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV, POPIS) values (gen_id(GEN_OPRAVNENIDRUHY_ID, 1), 'Vazač', 'Vázání břemen')"));
        // All the end dates are counted from today, so the expected sets don't age with the
        // calendar.
        const QDate today = QDate::currentDate();
        // (kinds 1 and 2 from the generator, as the program makes them)
        // One worker per validity case, all of kind 1; one of kind 2.
        const struct {
            int ID;
            const char *Prijmeni;
            // A null of date type stands for a qualification without an end, and the type tells
            // the database layer what kind of null it binds.
            QVariant PlatnostDo;
            int Druh;
        } rows[] = {{11, "Bezkonce", QVariant(QMetaType(QMetaType::QDate)), 1},
                    {22, "Prosly", today.addDays(-10), 1},
                    {33, "Mesic", today.addMonths(1), 1},
                    {44, "Trimesice", today.addMonths(3), 1},
                    {55, "Vazac", today.addMonths(3), 2}};
        for (const auto &r : rows) {
            const QVariantMap params{{QStringLiteral("I"), r.ID},
                                     {QStringLiteral("D"), r.PlatnostDo},
                                     {QStringLiteral("K"), r.Druh}};
            // The worker's number shifts the birth date, so no two workers share one: 11 days
            // after 1970-01-01 gives 12 January 1970.
            Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) "
                                "values (:I, dateadd(:I day to date '1970-01-01'), 'A', :P, 'Jan')"),
                 {{QStringLiteral("I"), r.ID}, {QStringLiteral("P"), QString::fromLatin1(r.Prijmeni)}});
            // The number also makes the certificate unique, for example OS-11.
            Exec(QStringLiteral("insert into OPRAVNENIZKOUSKY (IDSVARECE, IDDRUHU, DATUMZKOUSKY, PLATNOSTDO, OSVEDCENI) "
                                "values (:I, :K, '2020-01-01', :D, 'OS-' || :I)"),
                 params);
        }
        Main = std::make_unique<TMainForm>(QStringList{});
    }

    void TearDown() override
    {
        // Deleting destroys each window at once, while closing could merely hide it or leave its
        // destruction to the event loop. The windows go first, then the main form, and the base
        // class takes down its part last.
        for (QMdiSubWindow *window : Main->MDIArea()->subWindowList())
            delete window;
        Main.reset();
        RegistersDBTest::TearDown();
    }

    // Returns a set, so the filter tests check which rows remain and not their order.
    static QSet<QString> Surnames(const TFormQualifications &AForm)
    {
        QSet<QString> names;
        const db::DataSet &rows = *AForm.pFIBdsOpravneniZkousky;
        // The name column holds surname and first name, so the part before the first blank turns
        // "Bezkonce Jan" into "Bezkonce".
        for (int r = 0; r < rows.RecordCount(); ++r)
            names << rows.RowValue(r, rows.FieldIndex(QStringLiteral("C_JMENO"))).toString().section(QLatin1Char(' '), 0, 0);
        return names;
    }

    int WindowCount() const { return static_cast<int>(Main->MDIArea()->subWindowList().size()); }

    // Held by pointer so that TearDown decides when it is destroyed, ahead of the base class's
    // teardown.
    std::unique_ptr<TMainForm> Main;
};

using Names = QSet<QString>;

TEST_F(QualificationsTest, ValidityFiltersKeepTheRightRows)
{
    TFormQualifications *form = ShowQualifications(1);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Seznam kvalifikací \"Jeřábník\""));
    // Four of the five records, since Vazac belongs to the other kind.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Seznam kvalifikací \"Jeřábník\", 4 záznamů"));
    const QDate today = QDate::currentDate();
    // The cases run in this order on one window, so each must also undo the bounds set by the one
    // before. A lower bound left over from the first would hide Prosly in the second.
    const struct {
        const char *Case;
        std::function<void()> Apply;
        Names Expected;
    } cases[] = {
        {"Platné kvalifikace", [&] { form->ActionFilterValidQualifications->trigger(); },
         Names{QStringLiteral("Bezkonce"), QStringLiteral("Mesic"), QStringLiteral("Trimesice")}},
        {"Končící platnost", [&] { form->ActionFilterNotValidQualifications->trigger(); },
         Names{QStringLiteral("Prosly"), QStringLiteral("Mesic")}},
        {"od and do together",
         [&] {
             // Both limits at once leave one row: Prosly ended 10 days ago, Trimesice ends after
             // the two months, and Bezkonce has no date to compare. The boxes alone change nothing
             // until the filter is applied.
             TMEditRepository::SetDateValue(*form->cxdePlatnostOd, today);
             TMEditRepository::SetDateValue(*form->cxdePlatnostDo, today.addMonths(2));
             form->ActionApplyFilter->trigger();
         },
         Names{QStringLiteral("Mesic")}},
        {"no filter",
         [&] {
             // The previous case left both boxes filled; an empty value clears them and so lifts
             // the limits.
             TMEditRepository::SetDateValue(*form->cxdePlatnostOd, QVariant());
             TMEditRepository::SetDateValue(*form->cxdePlatnostDo, QVariant());
             form->ActionApplyFilter->trigger();
         },
         Names{QStringLiteral("Bezkonce"), QStringLiteral("Prosly"), QStringLiteral("Mesic"), QStringLiteral("Trimesice")}},
    };
    for (const auto &c : cases) {
        c.Apply();
        EXPECT_EQ(Surnames(*form), c.Expected) << c.Case;
    }
    // The preset filters set the date boxes they promise.
    form->ActionFilterNotValidQualifications->trigger();
    EXPECT_TRUE(TMEditRepository::DateValue(*form->cxdePlatnostOd).isNull());
    // The two-month limit explains the set expected above: an end in one month is inside, in three
    // months outside, and one already past also counts.
    EXPECT_EQ(TMEditRepository::DateValue(*form->cxdePlatnostDo).toDate(), today.addMonths(2));
    form->ActionFilterValidQualifications->trigger();
    // The valid filter is a lower bound of today. Rows without an end date pass it too, as
    // Bezkonce shows above.
    EXPECT_EQ(TMEditRepository::DateValue(*form->cxdePlatnostOd).toDate(), today);
    EXPECT_TRUE(TMEditRepository::DateValue(*form->cxdePlatnostDo).isNull());
}

TEST_F(QualificationsTest, OneWindowPerKind)
{
    TFormQualifications *first = ShowQualifications(1);
    // The same pointer proves that the open window was found again and no second one was made.
    EXPECT_EQ(ShowQualifications(1), first);
    EXPECT_EQ(WindowCount(), 1);
    TFormQualifications *second = ShowQualifications(2);
    EXPECT_NE(second, first);
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_EQ(Surnames(*second), Names{QStringLiteral("Vazac")});
    EXPECT_EQ(ShowQualifications(1), first);
    // Asking for an open kind must also bring its window to the front, as the window of kind 2 was
    // active until now.
    EXPECT_EQ(Main->MDIArea()->activeSubWindow()->widget(), first);
    EXPECT_EQ(WindowCount(), 2);
}

TEST_F(QualificationsTest, ListRowsAreAddedWithTheirKindAndDeletedAfterTheQuestions)
{
    TFormQualifications *form = ShowQualifications(2);
    ASSERT_EQ(form->RowCount(), 1);
    // A new row gets the window's kind and the record dialog may not change it.
    form->OnEditQualification = [](db::DataSet &ARow, bool AKindEditable) {
        EXPECT_FALSE(AKindEditable);
        // The kind is already filled in when the callback gets the row, so the callback supplies
        // only the worker.
        EXPECT_EQ(ARow.Value(QStringLiteral("IDDRUHU")).toInt(), 2);
        ARow.SetValue(QStringLiteral("IDSVARECE"), 11);
        ARow.Post();
        // The commit makes the row visible to the count query below, while the retaining form
        // keeps the open list usable.
        CommitRetaining(ARow);
        return true;
    };
    form->ActionInsertQualification->trigger();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY where IDDRUHU = 2")).toInt(), 2);
    // Worker 11 now holds both kinds, and the refreshed list shows his name although the callback
    // set only his number.
    EXPECT_EQ(Surnames(*form), (Names{QStringLiteral("Vazac"), QStringLiteral("Bezkonce")}));

    // The window's question names the worker; the central one follows.
    ASSERT_TRUE(form->pFIBdsOpravneniZkousky->Locate(QStringLiteral("IDSVARECE"), {11}));
    // Answers are used up in order: Yes to the window's question, No to the central one. One No is
    // enough to keep the row.
    Questions.Answers = {MEMsgResult::idYes, MEMsgResult::idNo};
    form->ActionDeleteQualificationExecute();
    // Asserted, because the next line indexes into the list.
    ASSERT_EQ(Questions.Asked.size(), 2u);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Opravdu chcete odstranit kvalifikaci pracovníka Bezkonce Jan ?"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY where IDDRUHU = 2")).toInt(), 2);
    Questions.Answers = {MEMsgResult::idYes, MEMsgResult::idYes};
    form->ActionDeleteQualificationExecute();
    // The condition names the kind as well, since worker 11 also has a record of kind 1 from
    // SetUp.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY where IDDRUHU = 2 and IDSVARECE = 11")).toInt(),
              0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Seznam kvalifikací \"Vazač\", 1 záznamů"));
}

TEST_F(QualificationsTest, AKindDeletedMeanwhileOpensNoWindow)
{
    Exec(QStringLiteral("delete from OPRAVNENIDRUHY where ID = 2"));
    // The error reaches the caller and names the missing ID.
    EXPECT_EQ(testsupport::ErrorOf([] { ShowQualifications(2); }), QStringLiteral("Kvalifikace ID = 2 neexistuje"));
    // The failed opening must not leave an empty window in the area.
    EXPECT_EQ(WindowCount(), 0);
    // The next kind opens normally afterwards.
    ASSERT_TRUE(ShowQualifications(1));
    EXPECT_EQ(WindowCount(), 1);
}

TEST_F(QualificationsTest, DeletingAKindAsksWithItsHoldersAndTakesTheirRecords)
{
    // The generator has already given 1 and 2, so this kind gets ID 3, used below. Nobody holds
    // it.
    Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV, POPIS) values (gen_id(GEN_OPRAVNENIDRUHY_ID, 1), 'Prázdná', 'Nikdo')"));
    TFormSelectQualification dialog(*DM);
    dialog.OpenKinds();
    ASSERT_EQ(dialog.RowCount(), 3);

    // No keeps the kind and its holders.
    ASSERT_TRUE(dialog.FocusKind(1));
    Questions.Answers = {MEMsgResult::idNo};
    dialog.ActionDeleteQualification->trigger();
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked.back().Text,
              QStringLiteral("Opravdu chcete odstranit kvalifikaci ?\nKvalifikiaci má přižazenu 4 pracovníků!"));
    // The mask isolates the default-button bits of the flags. The second button must be the
    // default, so that a hasty Enter doesn't delete a kind together with its holders' records.
    EXPECT_EQ(Questions.Asked.back().Flags & MEMsgFlags::mbDefButtonMask, MEMsgFlags::mbDefButton2);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY where IDDRUHU = 1")).toInt(), 4);

    // Yes deletes the kind with its four records, committed.
    Questions.Answers = {MEMsgResult::idYes};
    // After the No the focus is still on kind 1, so the action can be triggered again without
    // choosing the row.
    dialog.ActionDeleteQualification->trigger();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIDRUHY where ID = 1")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY where IDDRUHU = 1")).toInt(), 0);
    // Five records less the four of kind 1 leave Vazac's, which shows that the deletion didn't
    // touch other kinds.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY")).toInt(), 1);

    // A kind nobody holds: the plain question.
    ASSERT_TRUE(dialog.FocusKind(3));
    Questions.Answers = {MEMsgResult::idYes};
    dialog.ActionDeleteQualification->trigger();
    // The second line with the number of workers appears only when there are some.
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Opravdu chcete odstranit kvalifikaci ?"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIDRUHY where ID = 3")).toInt(), 0);
    EXPECT_EQ(dialog.RowCount(), 1);
}

TEST_F(QualificationsTest, KindEditorChecksBeforeItPosts)
{
    TFormSelectQualification dialog(*DM);
    dialog.OpenKinds();
    // Name, description and validity are checked in this order. Zero, a negative number and a word
    // all get the same message, while an empty validity is allowed, as the insert further down
    // shows.
    const struct {
        const char *Nazev, *Popis, *Platnost, *Error;
    } cases[] = {{"", "Popis", "", "Název kvalifikace je nutno zadat"},
                 {"Svářeč", "", "", "Popis kvalifikace je nutno zadat"},
                 {"Svářeč", "Popis", "0", "Doba platnosti musí být prázdná nebo alespoň 1 den"},
                 {"Svářeč", "Popis", "-5", "Doba platnosti musí být prázdná nebo alespoň 1 den"},
                 {"Svářeč", "Popis", "x", "Doba platnosti musí být prázdná nebo alespoň 1 den"}};
    for (const auto &c : cases) {
        // Runs inside the insert action below, in place of the modal editor. Capturing the case by
        // reference is fine, because the action is called in the same turn of the loop.
        dialog.OnEditPreset = [&](db::DataSet &ARow) {
            TFormEditPresetQualification editor(ARow);
            editor.FormCreate();
            editor.edNAZEV->setText(QString::fromUtf8(c.Nazev));
            editor.edPOPIS->setText(QString::fromUtf8(c.Popis));
            editor.edPLATNOST->setText(QString::fromUtf8(c.Platnost));
            const QString error = testsupport::ErrorOf<EMEControlDataError>([&] { editor.SaveExecute(); });
            EXPECT_EQ(error, QString::fromUtf8(c.Error)) << c.Nazev << "/" << c.Popis << "/" << c.Platnost;
            // The check comes before the post, so a refused row is still being inserted and can be
            // corrected or dropped.
            EXPECT_EQ(ARow.State(), db::DataSetState::Insert);
            // False reports a cancelled edit, and the dialog then has to discard the new row.
            return false;
        };
        dialog.ActionInsertQualificationExecute();
    }
    // Five refused inserts leave only the two kinds from SetUp, and the dataset is no longer in an
    // insert.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIDRUHY")).toInt(), 2);
    EXPECT_EQ(dialog.IBCQueryDruhy->State(), db::DataSetState::Browse);

    // Empty validity is stored as none; a saved kind is committed at once
    // and focused.
    dialog.OnEditPreset = [](db::DataSet &ARow) {
        TFormEditPresetQualification editor(ARow);
        editor.FormCreate();
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Nový záznam"));
        editor.edNAZEV->setText(QStringLiteral("Svářeč plastů"));
        editor.edPOPIS->setText(QStringLiteral("Plasty"));
        editor.SaveExecute();
        return editor.ModalResult() == mrOk;
    };
    dialog.ActionInsertQualificationExecute();
    // The validity box was left empty, and it must be stored as null, not as 0, which the editor
    // itself would refuse.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIDRUHY where NAZEV = 'Svářeč plastů' "
                                   "and PLATNOST is null")).toInt(), 1);
    EXPECT_EQ(dialog.Focused().Nazev, QStringLiteral("Svářeč plastů"));
    // The key was not typed anywhere, so a positive ID shows that the insert supplied it and the
    // dialog read it back.
    EXPECT_GT(dialog.Focused().ID, 0);

    // An edit keeps the row's key and writes the new validity.
    dialog.OnEditPreset = [](db::DataSet &ARow) {
        TFormEditPresetQualification editor(ARow);
        editor.FormCreate();
        // The editor derives its title from the row it is given: a new record above, an edited one
        // here.
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Úprava záznamu"));
        editor.edPLATNOST->setText(QStringLiteral("365"));
        editor.SaveExecute();
        return true;
    };
    // Taken before the edit, so the query below finds the row by its old key and would fail if the
    // edit had changed it.
    const qint64 id = dialog.Focused().ID;
    dialog.ActionEditQualificationExecute();
    EXPECT_EQ(Value(QStringLiteral("select PLATNOST from OPRAVNENIDRUHY where ID = :I"), {{QStringLiteral("I"), id}}).toInt(),
              365);
}

TEST_F(QualificationsTest, ListPrintoutFollowsTheFilter)
{
    TFunctions::Register();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormQualifications *form = ShowQualifications(1);
    // Prints with a new report module on each call. The preview callback only keeps the prepared
    // pages, so no preview window opens. The parameters are read from the window at the time of
    // the call, which is how the current filter gets into the printout.
    const auto print = [&] {
        report::PreparedPages shown;
        TDMPrintReport module(*DM, nullptr, false);
        module.OnShowPreview = [&](const report::PreparedPages &APages, const QString &) { shown = APages; };
        module.LoadReport(QStringLiteral("EV$SEZNAM_PRACOVNIKU_A_KVALIFIKACI"));
        module.InitReportDB();
        module.Execute(true, nullptr, form->ReportParams());
        return shown;
    };
    report::PreparedPages pages = print();
    EXPECT_EQ(pages.Pages.size(), 1u);
    // The pages are exported to a PDF in the temporary folder and its text is read back, so the
    // test checks what the paper would show.
    QString text = ReportPdfText(pages, QDir(dir.path()));
    for (const char *name : {"Bezkonce", "Prosly", "Mesic", "Trimesice"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Vazac")));
    EXPECT_TRUE(text.contains(QStringLiteral("Jeřábník")));
    // The report's own total must match the rows printed, four for this kind.
    EXPECT_TRUE(text.contains(QStringLiteral("Počet pracovníků: 4")));

    form->ActionFilterNotValidQualifications->trigger();
    text = ReportPdfText(print(), QDir(dir.path()));
    EXPECT_TRUE(text.contains(QStringLiteral("Prosly"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Mesic")));
    // A qualification without an end date can't be running out, so it is missing from this
    // printout.
    EXPECT_FALSE(text.contains(QStringLiteral("Bezkonce")));
    EXPECT_FALSE(text.contains(QStringLiteral("Trimesice")));

    form->ActionFilterValidQualifications->trigger();
    text = ReportPdfText(print(), QDir(dir.path()));
    EXPECT_TRUE(text.contains(QStringLiteral("Bezkonce")));
    // The second filter has replaced the first: the expired Prosly is gone and the unlimited
    // Bezkonce is back.
    EXPECT_FALSE(text.contains(QStringLiteral("Prosly")));
}

} // namespace

namespace {

TEST_F(QualificationsTest, SettingsWindowEditsKindsThroughTheKindEditor)
{
    // Counts the callback's runs, because its inner checks would prove nothing if it were never
    // called.
    int calls = 0;
    SetAppSettingsQualificationEditor([&](db::DataSet &ARow) {
        ++calls;
        TFormEditPresetQualification editor(ARow);
        editor.FormCreate();
        editor.edNAZEV->setText(QStringLiteral("Svářeč plastů"));
        editor.edPOPIS->setText(QStringLiteral("Plasty"));
        editor.edPLATNOST->setText(QStringLiteral("0"));
        // The editor's own check, not the table's refusal.
        EXPECT_EQ(testsupport::ErrorOf<EMEControlDataError>([&] { editor.SaveExecute(); }),
                  QStringLiteral("Doba platnosti musí být prázdná nebo alespoň 1 den"));
        // The same editor goes on after the refusal: only the validity is corrected, and the
        // second save must succeed.
        editor.edPLATNOST->setText(QStringLiteral("365"));
        editor.SaveExecute();
        return editor.ModalResult() == mrOk;
    });
    {
        // The inner block destroys the settings window, the transaction and the dataset before the
        // callback is removed. Being declared later, the dataset goes before the transaction it
        // uses.
        auto form = std::make_unique<TFormSetApp>(*Registry, &DM->Database(), DM.get());
        ASSERT_NE(form->FrameQualifications, nullptr);
        ASSERT_TRUE(form->FrameQualifications->OnEditRecord);
        // The page's row editor over a new kind (the page itself lets only
        // an administrator add one).
        db::Transaction transaction(DM->Database());
        db::DataSet kinds(&DM->Database());
        // Reading and writing share one transaction, so the single commit below completes the
        // insert.
        kinds.SetTransaction(&transaction);
        kinds.SetUpdateTransaction(&transaction);
        kinds.SetSelectSQL(QStringLiteral("select * from OPRAVNENIDRUHY"));
        // The dataset needs the table and its key to write the new row, as only a select statement
        // is given.
        kinds.SetUpdateTable(QStringLiteral("OPRAVNENIDRUHY"));
        kinds.SetKeyFields({QStringLiteral("ID")});
        transaction.EnsureStarted();
        kinds.Open();
        // Puts the dataset into insert state, so the editor receives a new row to fill.
        kinds.Append();
        EXPECT_TRUE(form->FrameQualifications->OnEditRecord(form.get(), kinds));
        // The editor only posts into this transaction; without the commit the final query might
        // not see the row.
        transaction.Commit();
    }
    // The callback refers to a local counter, so it must be removed before the test returns.
    SetAppSettingsQualificationEditor({});
    EXPECT_EQ(calls, 1);
    // 365 and not 0: only the corrected validity reached the table.
    EXPECT_EQ(Value(QStringLiteral("select PLATNOST from OPRAVNENIDRUHY where NAZEV = 'Svářeč plastů'")).toInt(), 365);
}

} // namespace
