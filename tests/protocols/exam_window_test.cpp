// The base exam window on a real database through a small window over the
// periodic-safety tables: the customer combo, the protocol tree with its
// filter and reselection, the protocol actions and their refusals, the exam
// box following the protocol, and the search by birth number.
#include "exam_window_fixture.h"

#include <QAction>
#include "core/UMLookupComboBox.h"
#include "examrules/UMEWelderPersonData.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Turns the base constructor's choice round: schools are accepted, technologists are not. The
// protocol queries stay those of the base window.
class TSchoolWindow : public TFormTestZkouska
{
public:
    TSchoolWindow()
    {
        FAllowTechnologist = false;
        FAllowSchool = true;
    }
};

// SetUp inserts a technologist but no school, so a window for schools finds nobody to work for and
// must stop with a message.
TEST_F(ExamWindowTest, NoCustomerOfAnAllowedKindEndsTheWindow)
{
    TSchoolWindow window;
    // Called outside Run, so an error here would fail the test and could not pass for the expected
    // one, which has to come from Open.
    window.FormCreate();
    EXPECT_EQ(Run([&] { window.Open(); }),
              QStringLiteral("Pro zadávání zkoušek svářečů je třeba nejprve zadat školu nebo technika v nastavení aplikace"));
}

// Uses two technologists and one school, so that the filter by kind and the remembered choice both
// show. The choice has to survive the window object itself.
TEST_F(ExamWindowTest, TheChosenCustomerIsRememberedForTheUser)
{
    Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 0, 9, 'Petr', 'Malý')"));
    Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO) values (1, 0, 3)"));
    // The presets were opened in SetUp, before the two inserts above.
    Presets->OpenDatasets(true);
    AddProtocol(1, QDate(2024, 1, 1));
    OpenWindow();
    EXPECT_EQ(Window->cbxOdber->count(), 2) << "technologists only";
    EXPECT_EQ(Window->GetSelectedCustomer().EvCislo, 7) << "the first one at first";
    // Two rows: the year 2024 and protocol 1 under it.
    EXPECT_EQ(VisibleTree().size(), 2);

    // Another customer: his protocols (none) and no protocol chosen.
    Window->cbxOdber->SetKeyValue(QVariantList{QStringLiteral("T"), 1, 0, 9});
    EXPECT_EQ(Window->GetSelectedCustomer().EvCislo, 9);
    EXPECT_TRUE(VisibleTree().isEmpty());
    EXPECT_EQ(Window->GetSelectedProtocol(), nullptr);

    Window->close(); // closing stores the choice
    // Destroys the old window before OpenWindow builds the next; otherwise the new one would be
    // constructed while the old still existed.
    Window.reset();
    OpenWindow();
    EXPECT_EQ(Window->GetSelectedCustomer().EvCislo, 9);
}

// Checks both ends of an edit: the stored row and the protocol object in the tree, which would
// keep 1 January if it were not refreshed.
TEST_F(ExamWindowTest, AnEditedProtocolIsReadAgain)
{
    AddProtocol(1, QDate(2024, 1, 1));
    OpenWindow();
    // Plays the user's part, since the window's EditProtocol posts without asking for anything.
    Window->pFIBDataSetProtokoly->BeforePost = [](db::DataSet &ARow) {
        ARow.SetValue(QStringLiteral("DATUMZKOUSKY"), QDate(2024, 1, 15));
    };
    Window->ActionEditProtocol->trigger();
    EXPECT_EQ(Value(QStringLiteral("select DATUMZKOUSKY from APROTOKOLYPERIODY")).toDate(), QDate(2024, 1, 15));
    ASSERT_NE(Window->GetSelectedProtocol(), nullptr);
    EXPECT_EQ(Window->GetSelectedProtocol()->GetDate().date(), QDate(2024, 1, 15));
}

// Spreads ten protocols over two years so that the cut falls exactly between them: 1 to 4 in 2023,
// 5 to 10 in 2024. Keeping six leaves 2023 with nothing to show, and its own row must go too.
TEST_F(ExamWindowTest, TheFilterKeepsTheSixLatestProtocolsAndHidesAnEmptiedYear)
{
    for (int n = 1; n <= 10; ++n)
        AddProtocol(n, n <= 4 ? QDate(2023, n, 1) : QDate(2024, n, 1));
    OpenWindow();
    EXPECT_EQ(Window->GetSelectedProtocol()->GetProtocolNumber(), 10) << "the last protocol is chosen";
    // Ten protocols and two years make 12 rows.
    EXPECT_EQ(VisibleTree().size(), 12);

    Window->ActionFilterProtocols->trigger();
    EXPECT_EQ(VisibleTree(), (QStringList{QStringLiteral("2024"), QStringLiteral("  5"), QStringLiteral("  6"),
                                          QStringLiteral("  7"), QStringLiteral("  8"), QStringLiteral("  9"),
                                          QStringLiteral("  10")}));
    // The caption names what the next click will do, so it changes with the filter's state.
    EXPECT_EQ(Window->ActionFilterProtocols->text(), QStringLiteral("Vypnout filtr protokolů"));

    Window->ActionFilterProtocols->trigger();
    EXPECT_EQ(VisibleTree().size(), 12) << "switched off: everything again";
    EXPECT_EQ(Window->ActionFilterProtocols->text(), QStringLiteral("Zapnout filtr protokolů"));
}

// A reload restores the selection as long as the chosen protocol still matches its former
// snapshot. Protocol 2 is chosen because it is not the last one: staying on it and falling back to
// 3 can be told apart.
TEST_F(ExamWindowTest, AReloadKeepsTheSelectionUnlessTheProtocolChanged)
{
    const qint64 welder = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"));
    for (int n = 1; n <= 3; ++n)
        AddProtocol(n, QDate(2024, n, 1));
    AddExam(2, welder);
    OpenWindow();
    Window->SelectNode(ProtocolNode(2));
    EXPECT_EQ(Window->tvWelder->selectionModel()->selectedRows().size(), 1) << "its exams marked for printing";
    EXPECT_TRUE(Window->ActionPreviewCertificate->isEnabled());
    // Takes the print marks away; with no exam marked the certificate preview has nothing to work
    // on and is disabled.
    Window->ActionUnselectPrintAllZk->trigger();
    EXPECT_FALSE(Window->ActionPreviewCertificate->isEnabled());

    // Nothing has changed in the database yet, so protocol 2 stays chosen.
    Window->ActionRefreshProtocols->trigger();
    EXPECT_EQ(Window->GetSelectedProtocol()->GetProtocolNumber(), 2);

    // Another user adds an exam to it: the snapshot no longer matches.
    auto other = Db->OpenAnother();
    db::Statement::ExecuteSql(*other, nullptr,
                              QStringLiteral("insert into APERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE) values "
                                             "(1, 0, 7, 2, :I)"),
                              {{QStringLiteral("I"), welder}});
    Window->ActionRefreshProtocols->trigger();
    // The exam count of protocol 2 went from 1 to 2, so it is no longer taken for the same
    // protocol and the last one, 3, is chosen instead.
    EXPECT_EQ(Window->GetSelectedProtocol()->GetProtocolNumber(), 3);
}

// One protocol per case: 1 is closed, 2 holds two exams, 3 is empty and may go. The two refusals
// have to leave the rows in place, as the count of 3 after the declined question confirms.
TEST_F(ExamWindowTest, DeletingIsRefusedForAClosedProtocolAndOneWithExams)
{
    const qint64 welder = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"));
    AddProtocol(1, QDate(2024, 1, 1), true);
    AddProtocol(2, QDate(2024, 2, 1));
    AddProtocol(3, QDate(2024, 3, 1));
    AddExam(2, welder);
    AddExam(2, welder);
    OpenWindow();

    Window->SelectNode(ProtocolNode(1));
    // The action's method is called directly rather than through trigger, because an exception
    // must not travel through Qt's signal delivery.
    EXPECT_EQ(Run([&] { Window->DeleteProtocolAction(); }), QStringLiteral("Nelze odstranit již uzavřený protokol"));
    Window->SelectNode(ProtocolNode(2));
    // The first 2 in the message is the protocol's number, the second the count of its exams.
    EXPECT_EQ(Run([&] { Window->DeleteProtocolAction(); }),
              QStringLiteral("Protokol 2 nelze odstranit, protože je na něj vázáno 2 zkoušek. Před odstraněním "
                             "protokolu je nutno odstranit všechny zkoušky"));

    // Empty, but another user adds an exam meanwhile: the count is read again.
    Window->SelectNode(ProtocolNode(3));
    auto other = Db->OpenAnother();
    db::Statement::ExecuteSql(*other, nullptr,
                              QStringLiteral("insert into APERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE) values "
                                             "(1, 0, 7, 3, :I)"),
                              {{QStringLiteral("I"), welder}});
    EXPECT_TRUE(Run([&] { Window->DeleteProtocolAction(); }).startsWith(QStringLiteral("Protokol 3 nelze odstranit")));
    // Empties protocol 3 again, so that the next attempts get as far as the question.
    db::Statement::ExecuteSql(*other, nullptr, QStringLiteral("delete from APERIODY where PROTOKOL = 3"));

    // Declined: nothing happens; confirmed: gone.
    Questions.Answers = {MEMsgResult::idNo};
    // A No raises no error, so Run gives an empty text; that nothing was deleted is checked by the
    // count.
    EXPECT_TRUE(Run([&] { Window->DeleteProtocolAction(); }).isEmpty());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APROTOKOLYPERIODY")).toInt(), 3);
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Opravdu chcete odstranit protokol ?"));
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_TRUE(Run([&] { Window->DeleteProtocolAction(); }).isEmpty());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APROTOKOLYPERIODY")).toInt(), 2);
    EXPECT_EQ(ProtocolNode(3), nullptr);
}

// Follows one protocol from open to closed and back, and checks the database, the snapshot and the
// controls at each change. The table holds a single protocol, so the selects need no condition.
TEST_F(ExamWindowTest, ClosingAndUnlockingSwitchTheExamBox)
{
    AddProtocol(1, QDate(2024, 1, 1));
    OpenWindow();
    EXPECT_TRUE(Window->GetCanInsertZkouska());
    EXPECT_TRUE(Window->btnSave->isEnabled());

    // Declined: still open.
    Questions.Answers = {MEMsgResult::idNo};
    // The question must name the protocol, and after No the box still accepts exams.
    Window->CloseProtocolAction();
    EXPECT_EQ(Questions.Asked.back().Text,
              QStringLiteral("Po uzavření nebude možno protokol upravit!\r\nOpravdu chcete uzavřít protokol 1?"));
    EXPECT_TRUE(Window->GetCanInsertZkouska());

    Questions.Answers = {MEMsgResult::idYes};
    Window->CloseProtocolAction();
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from APROTOKOLYPERIODY")).toInt(), 1);
    // The database value alone would not do: the exam box goes by the protocol object, which has
    // to be refreshed as well.
    EXPECT_TRUE(Window->GetSelectedProtocol()->GetClosed());
    EXPECT_FALSE(Window->GetCanInsertZkouska());
    EXPECT_FALSE(Window->btnSave->isEnabled());
    EXPECT_FALSE(Window->cxmeRC->isEnabled());
    EXPECT_FALSE(Window->btnNewProtocol->testAttribute(Qt::WA_ForceDisabled)) << "a control with its own state keeps it";
    // Closing locks the exam entry of this protocol; adding another protocol and unlocking this
    // one remain possible.
    EXPECT_TRUE(Window->ActionNewProtocol->isEnabled());
    EXPECT_TRUE(Window->ActionUnlockProtocol->isEnabled());
    EXPECT_EQ(Window->property("StatusText").toString(), QStringLiteral("protokol 1, 0 zkoušek"));

    Window->UnlockProtocolAction();
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from APROTOKOLYPERIODY")).toInt(), 0);
    EXPECT_TRUE(Window->GetCanInsertZkouska());
    EXPECT_TRUE(Window->btnSave->isEnabled());
}

// The window's snapshot says the protocol may be unlocked, while the row was sent meanwhile. The
// refusal can come about only if the row is read again before unlocking.
TEST_F(ExamWindowTest, UnlockingIsRefusedOnceAnotherUserSentTheProtocol)
{
    AddProtocol(4, QDate(2024, 1, 1), true);
    OpenWindow();
    // Makes sure the test starts from the stale state; if the snapshot already refused, the later
    // check would prove nothing.
    ASSERT_TRUE(Window->GetSelectedProtocol()->GetCanUnlock()) << "the snapshot knows nothing of it";
    auto other = Db->OpenAnother();
    // Any value that is not null marks the protocol as sent. There is one protocol, so no
    // condition is needed.
    db::Statement::ExecuteSql(*other, nullptr, QStringLiteral("update APROTOKOLYPERIODY set ANBID = 77"));
    EXPECT_EQ(Run([&] { Window->UnlockProtocolAction(); }),
              QStringLiteral("Protokol 4 nelze odemknout, protože již byl odeslán na zkušební org."));
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from APROTOKOLYPERIODY")).toInt(), 1);
    // A refused unlock must not leave the dataset in edit state, or the next action would meet an
    // unfinished edit.
    EXPECT_EQ(Window->pFIBDataSetProtokoly->State(), db::DataSetState::Browse);
}

// The customer has no protocols, so the tree is empty and nothing can be selected or inserted.
TEST_F(ExamWindowTest, NoProtocolSelectedShowsItsStatusText)
{
    OpenWindow();
    EXPECT_EQ(Window->GetSelectedProtocol(), nullptr);
    // The expected text contains a soft hyphen, U+00AD, after the first word. It is usually
    // invisible on screen, but the comparison fails without it.
    EXPECT_EQ(Window->property("StatusText").toString(), QStringLiteral("Není\u00AD vybrán žádný protokol"));
    EXPECT_FALSE(Window->GetCanInsertZkouska());
}

// Both welders were born on 12 May 1985: a woman's birth number has 50 added to the month, so 55
// stands for May as 05 does. Their supplements are 7 and 2, and the typed number carries neither,
// so the search must manage without it.
TEST_F(ExamWindowTest, AWelderIsFoundByHisMaskedBirthNumberWhateverHisSupplement)
{
    const qint64 woman = AddWelder(QStringLiteral("8555120002"), QLatin1Char('7'), QStringLiteral("NOVÁKOVÁ"));
    const qint64 man = AddWelder(QStringLiteral("8505120008"), QLatin1Char('2'), QStringLiteral("NOVÁK"));
    AddProtocol(1, QDate(2024, 1, 1));
    AddExam(1, woman);
    AddExam(1, man);
    OpenWindow();
    Window->PageControl1->setCurrentWidget(Window->tsFind);
    const struct
    {
        const char *Typed;
        const char *Name;
    } cases[] = {{"85.55.12/0002", "NOVÁKOVÁ Jan"}, {"85.05.12/0008", "NOVÁK Jan"}};
    // Each search must return one exam out of two; a condition left over from the first would make
    // the second find nothing.
    for (const auto &c : cases) {
        Window->cxmeFindRC->setText(QString::fromUtf8(c.Typed));
        ASSERT_TRUE(Window->ActionFindRC->isEnabled());
        // The number is passed on as a message, so that a failure tells which of the two cases
        // broke.
        EXPECT_TRUE(Run([&] { Window->FindRC(); }).isEmpty()) << c.Typed;
        ASSERT_EQ(Window->pFIBDataSetFindZkouska->RecordCount(), 1) << c.Typed;
        EXPECT_EQ(Window->pFIBDataSetFindZkouska->Value(QStringLiteral("C_JMENO")).toString(), QString::fromUtf8(c.Name));
    }
    EXPECT_EQ(Window->property("StatusText").toString(), QStringLiteral("Nalezeno 1 zkoušek"));

    // NOVÁK is also the beginning of NOVÁKOVÁ, yet one row may come back and not two.
    Window->cxteFindPrijmeni->setText(QStringLiteral("NOVÁK"));
    Window->FindPrijmeni();
    EXPECT_EQ(Window->pFIBDataSetFindZkouska->RecordCount(), 1);
}

// Takes one exam through its whole life: refused without a welder, saved, kept after a No, locked
// while the protocol is closed, and deleted after unlocking.
TEST_F(ExamWindowTest, AnExamIsSavedCorrectedAndDeletedInAnOpenProtocolOnly)
{
    const qint64 welder = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
    AddProtocol(1, QDate(2024, 1, 1));
    OpenWindow();
    EXPECT_EQ(Run([&] { Window->SaveZkouskaAction(); }), QStringLiteral("Je nutno vybrat svářeče"));

    // The box takes a personal ID as well as a birth number; 11 is the ID given to AddWelder
    // above.
    Window->cxmeRC->setText(QStringLiteral("ID 11"));
    ASSERT_TRUE(Window->LoadWelder());
    Window->SaveZkouskaAction();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY where IDSVARECE = :I"), {{QStringLiteral("I"), welder}})
                  .toInt(),
              1);
    EXPECT_TRUE(Window->cxmeRC->text().isEmpty()) << "the box is emptied";
    // The protocol object is refreshed as part of saving, so its count already includes the exam.
    EXPECT_EQ(Window->GetSelectedProtocol()->GetRecordCount(), 1);

    // Delete: the exam's own question only, No ends silently.
    const size_t asked = Questions.Asked.size();
    Questions.Answers = {MEMsgResult::idNo};
    EXPECT_EQ(Run([&] { Window->DeleteZkouskaAction(); }), QString());
    // Exactly one more question than before, which rules out a second confirmation from the
    // dataset itself.
    ASSERT_EQ(Questions.Asked.size(), asked + 1);
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Opravdu chcete odstranit zkoušku svářeče \"NOVÁK Jan\"?"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY")).toInt(), 1);

    // In a closed protocol nothing is corrected or deleted.
    Questions.Answers = {MEMsgResult::idYes};
    // Takes the Yes set just above to close the protocol; the two refusals that follow depend on
    // it.
    Window->CloseProtocolAction();
    EXPECT_EQ(Run([&] { Window->DeleteZkouskaAction(); }), QStringLiteral("Nelze upravovat uzavřený protokool"));
    EXPECT_EQ(Run([&] { Window->EditZkouskaAction(); }), QStringLiteral("Nelze upravovat uzavřený protokool"));
    EXPECT_EQ(Window->pFIBDataSetZkousky->State(), db::DataSetState::Browse) << "the edit is cancelled";
    Window->UnlockProtocolAction();
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_EQ(Run([&] { Window->DeleteZkouskaAction(); }), QString());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY")).toInt(), 0);
}

// The exam select returns eight columns, and the six that hold IDs and keys must not be seen. The
// exam is saved through the window first, so the grid is checked with a real row in it.
TEST_F(ExamWindowTest, TheExamGridShowsOnlyTheColumnsTheWindowNames)
{
    AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
    AddProtocol(1, QDate(2024, 1, 1));
    OpenWindow();
    Window->cxmeRC->setText(QStringLiteral("ID 11"));
    ASSERT_TRUE(Window->LoadWelder());
    Window->SaveZkouskaAction();
    const QAbstractItemModel *model = Window->tvWelder->model();
    // Without a row the column check could pass on a grid that was never filled.
    ASSERT_GT(model->rowCount(), 0);
    QStringList shown;
    // Walks the model's columns and keeps the headings of those the view leaves visible, so an
    // extra column fails the test as surely as a missing one.
    for (int column = 0; column < model->columnCount(); ++column)
        if (!Window->tvWelder->isColumnHidden(column))
            shown << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Jméno"), QStringLiteral("Výsl.")}));
}

// The new protocol falls in a year the tree does not have yet, so a year node must be made along
// with it, placed after 2024, and the new protocol selected.
TEST_F(ExamWindowTest, ANewProtocolIsAddedAndChosen)
{
    AddProtocol(1, QDate(2024, 1, 1));
    OpenWindow();
    // NewProtocol takes these two values in place of a dialog's input; the year of the date, 2025,
    // becomes the caption of the new year node.
    Window->NextNumber = 2;
    Window->NewDate = QDate(2025, 3, 3);
    Window->NewProtocolAction();
    ASSERT_NE(Window->GetSelectedProtocol(), nullptr);
    EXPECT_EQ(Window->GetSelectedProtocol()->GetProtocolNumber(), 2);
    EXPECT_EQ(VisibleTree(), (QStringList{QStringLiteral("2024"), QStringLiteral("  1"), QStringLiteral("2025"),
                                          QStringLiteral("  2")}));
}

// Compares a technologist's window with a school's for the same welder. The same card record is
// passed on through the calls, so what an earlier step left in it would show.
TEST_F(ExamWindowTest, ACardIsBookedForASchoolsWelderOnly)
{
    Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO) values (1, 0, 3)"));
    Presets->OpenDatasets(true);
    AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
    // The test owns this transaction and rolls it back at the end, so the booking leaves no trace
    // in the database.
    db::Transaction transaction(DM->Database());

    // A technologist's welder gets none, and a card held before is cleared.
    OpenWindow();
    Window->cxmeRC->setText(QStringLiteral("ID 11"));
    ASSERT_TRUE(Window->LoadWelder());
    TPrukazRec card;
    // A leftover number put in on purpose: it must come back as 0, not merely stay untouched.
    card.SetPrukaz1(9);
    Window->BookWelderCard(transaction, card);
    EXPECT_EQ(card.Prukaz1(), 0);
    EXPECT_TRUE(card.Prukaz2().isEmpty());

    TSchoolWindow school;
    school.Open();
    // The school's window must really have chosen a school, otherwise the missing card in the next
    // check would have another cause.
    ASSERT_EQ(school.GetSelectedCustomer().CustType, QLatin1Char('S'));
    school.BookWelderCard(transaction, card);
    EXPECT_TRUE(card.Prukaz2().isEmpty()) << "no welder in the box, no card";
    school.cxmeRC->setText(QStringLiteral("ID 11"));
    ASSERT_TRUE(school.LoadWelder());
    school.BookWelderCard(transaction, card);
    // The first card booked gets number 1; the earlier calls without a card must not have used one
    // up.
    EXPECT_EQ(card.Prukaz1(), 1);
    EXPECT_FALSE(card.Prukaz2().isEmpty());
    EXPECT_TRUE(transaction.Active()) << "booked in the transaction given";
    transaction.Rollback();
}

// The consent is printed through a replaceable static hook. As it stands at first the call ends
// with an error; once a hook is set, it must receive an open dataset.
TEST_F(ExamWindowTest, TheConsentGoesThroughItsHook)
{
    AddProtocol(1, QDate(2024, 1, 1));
    OpenWindow();
    // The hook is shared by all windows and outlives this test, so the former one is kept and put
    // back.
    const auto former = TFormZkouska::ShowPersonalAgreementHook;
    EXPECT_FALSE(Run([&] { Window->PrintReport(5, true); }).isEmpty()) << "not available until wired";
    bool shown = false;
    // The lambda refers to the local variable shown, so it must not stay installed after the test
    // returns. It notes whether the dataset is open at the moment of the call, since it is closed
    // again by the time the test can look.
    TFormZkouska::ShowPersonalAgreementHook = [&](db::DataSet &ADataSet, const db::DataSet &) {
        shown = ADataSet.Active();
    };
    EXPECT_TRUE(Run([&] { Window->PrintReport(5, true); }).isEmpty());
    // Restored before the last checks, so a failure in them cannot leave the test's hook behind.
    TFormZkouska::ShowPersonalAgreementHook = former;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Window->pFIBDataSetAccept->Active()) << "closed afterwards";
}

} // namespace
