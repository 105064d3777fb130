// The periodic safety-exam window on a real database: its protocol nodes
// (a sent protocol shows its ID, cannot be unlocked), the exam save in its
// order (checks, duplicate and series questions, the procedure, the series,
// one commit), the failed exam that cannot be selected for the cards, the
// norms a loaded welder brings and the correction dialog.
#include "periody_test_fixture.h"

#include "core/UMain.h"
#include "platform/db/DataSetModel.h"
#include "protocols/UOpravaPeriody.h"
#include "protocols/UPeriodyANB.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItem>

namespace {

// Two welders and one open protocol without exams. The window is left closed, so that a test can
// add its own rows first and then call OpenPeriody.
class PeriodyWindowTest : public PeriodyTest
{
protected:
    void SetUp() override
    {
        PeriodyTest::SetUp();
        Welder = AddWelder(QStringLiteral("8005120003"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"));
        Other = AddWelder(QStringLiteral("7505120002"), QLatin1Char('1'), QStringLiteral("ŠŤASTNÝ"));
        AddProtocol(1, QDate(2024, 3, 1));
    }

    // Counts the exams of all protocols together.
    int ExamCount() { return Value(QStringLiteral("select count(*) from APERIODY")).toInt(); }

    qint64 Welder = 0;
    qint64 Other = 0;
};

TEST_F(PeriodyWindowTest, ASentProtocolShowsItsIDAndCannotBeUnlocked)
{
    AddProtocol(2, QDate(2024, 4, 2), true);
    // The ANBID is what the test gives a sent protocol beyond being closed. It is written before
    // the window opens, so that the node is built with it.
    Exec(QStringLiteral("update APROTOKOLYPERIODY set ANBID = 4711 where PROTOKOL = 2"));
    AddExam(2, Welder);
    OpenPeriody();

    // Image is the icon index the node must report: 55 for the open protocol, 16 for the sent one.
    struct Case
    {
        int Protocol;
        bool Exported;
        int Image;
        bool CanUnlock;
    };
    for (const Case &c : {Case{1, false, 55, true}, Case{2, true, 16, false}}) {
        QStandardItem *node = nullptr;
        // The tree has two levels, years and the protocols under them, so a protocol is found by
        // its number among the children of each year.
        auto *model = static_cast<QStandardItemModel *>(Periody->cxtvProtocols->model());
        for (int y = 0; y < model->rowCount(); ++y)
            for (int p = 0; p < model->item(y)->rowCount(); ++p)
                if (TFormZkouska::GetNodeProtocol(model->item(y)->child(p))->GetProtocolNumber() == c.Protocol)
                    node = model->item(y)->child(p);
        ASSERT_NE(node, nullptr) << c.Protocol;
        auto *protocol = dynamic_cast<TProtocolPeriody *>(TFormZkouska::GetNodeProtocol(node));
        ASSERT_NE(protocol, nullptr);
        EXPECT_EQ(protocol->GetExported(), c.Exported) << c.Protocol;
        EXPECT_EQ(protocol->GetImageIndex(), c.Image) << c.Protocol;
        EXPECT_EQ(protocol->GetCanUnlock(), c.CanUnlock) << c.Protocol;
        // Compared with the flag, so this checks both ways: the sent protocol's hint must hold the
        // ID and the other's must not.
        EXPECT_EQ(protocol->GetHint().contains(QStringLiteral("ID protokolu na ANB: 4711")), c.Exported);
        EXPECT_TRUE(protocol->GetCaption().startsWith(QStringLiteral("%1 - ").arg(c.Protocol))) << protocol->GetCaption().toStdString();

        // The window's actions work on the chosen node, so it has to be selected before they are
        // checked or called.
        Periody->SelectNode(node);
        EXPECT_EQ(Periody->ActionSendProtocolOnline->isEnabled(), !c.Exported) << c.Protocol;
        // A snapshot made before another window sent it counts too: the
        // unlock reads the row again.
        const QString error = Run([&] { Periody->UnlockProtocolAction(); });
        if (c.Exported) {
            EXPECT_EQ(error, QStringLiteral("Protokol 2 nelze odemknout, protože již byl odeslán na zkušební org."));
            EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from APROTOKOLYPERIODY where PROTOKOL = 2")).toInt(), 1);
        }
    }
}

TEST_F(PeriodyWindowTest, AFailedExamIsSavedWithoutNormsOrCertificateAndCannotBeSelected)
{
    // Set before the window opens, since the proposal is made from the stored number: A000010
    // gives A000011.
    SetSeries(QStringLiteral("A000010"));
    OpenPeriody();
    EXPECT_EQ(Periody->cxmeOsvedceni->text(), QStringLiteral("A000011")) << "the next number is proposed";

    LoadWelderID(Welder);
    // FillExam unticks the pass first and ticks the norms afterwards, so two norms are ticked at
    // the time of the save. The save itself must leave them out.
    FillExam(false, {Periody->cxcbx610, Periody->cxcbxPlasty});
    EXPECT_TRUE(Periody->cxmeOsvedceni->text().isEmpty()) << "unticking empties the certificate";
    Periody->cxmeOsvedceni->setText(QStringLiteral("A000011")); // typed anyway
    Periody->SaveZkouskaAction();
    const QVariantList failed = DM->QueryValues(QStringLiteral(
        "select PROSPEL, BEZP610, BEZP630, BEZP650, BEZPPLASTY, BEZPOSTATNI, OSVEDCENI from APERIODY"));
    // The values follow the order of the select; the last one, an empty QVariant, is the null
    // certificate in spite of the typed text.
    EXPECT_EQ(failed, (QVariantList{0, 0, 0, 0, 0, 0, QVariant()}));
    EXPECT_EQ(Series().toString(), QStringLiteral("A000010")) << "no series update for a failed exam";

    LoadWelderID(Other);
    FillExam(true, {Periody->cxcbx630});
    // The failed exam used up no number, so the same one is proposed again.
    EXPECT_EQ(Periody->cxmeOsvedceni->text(), QStringLiteral("A000011"));
    Periody->SaveZkouskaAction();
    EXPECT_EQ(Series().toString(), QStringLiteral("A000011"));
    EXPECT_FALSE(Periody->cxcbx630->isChecked()) << "the norm boxes are cleared after a save";
    // Committed, and the series lock ended with the save.
    auto other = Db->OpenAnother();
    // This write would run into the lock if the save had kept its transaction open. It stores the
    // value already there, so the series does not change.
    db::Statement::ExecuteSql(*other, nullptr,
                              QStringLiteral("update TECHNOLOGOVE set OSVEDCENI_PERIODY = 'A000011' where EVCISLO = 7"));
    EXPECT_EQ(db::Statement::QueryValue(*other, nullptr, QStringLiteral("select count(*) from APERIODY")).toInt(), 2);

    // Both rows shown; only the passed one is selected, also by "all".
    Periody->ResyncProtocol();
    ASSERT_EQ(Periody->DataSourceZkousky->rowCount(), 2);
    // A lambda, because the selection is read anew after each change below.
    auto selected = [this] { return Periody->tvWelder->selectionModel()->selectedRows(); };
    ASSERT_EQ(selected().size(), 1);
    // The column is looked up by its field name, so the check does not depend on the order of the
    // columns.
    EXPECT_EQ(Periody->DataSourceZkousky->index(selected().first().row(), Periody->pFIBDataSetZkousky->FieldIndex(
                                                                                 QStringLiteral("OSVEDCENI")))
                  .data()
                  .toString(),
              QStringLiteral("A000011"));
    Periody->tvWelder->clearSelection();
    Periody->tvWelder->selectRow(0);
    EXPECT_TRUE(selected().isEmpty()) << "the failed row refuses selection";
    // Selecting everything goes another way than selecting one row, and it too must skip the
    // failed exam.
    Periody->tvWelder->selectAll();
    EXPECT_EQ(selected().size(), 1);
}

TEST_F(PeriodyWindowTest, ControlErrorsComeInTheirOrderAndSaveNothing)
{
    OpenPeriody();
    LoadWelderID(Welder);
    FillExam(true, {});
    EXPECT_EQ(Run([&] { Periody->SaveZkouskaAction(); }), QStringLiteral("Není vybrána žádná bezpečnostní norma"));
    // With a norm ticked the first check passes and the save gets as far as the certificate. The
    // field is cleared so that it is empty whatever the window proposed.
    Periody->cxcbxOstatni->setChecked(true);
    Periody->cxmeOsvedceni->clear();
    EXPECT_EQ(Run([&] { Periody->SaveZkouskaAction(); }), QStringLiteral("Číslo osvědčení je nutno zadat"));
    EXPECT_EQ(ExamCount(), 0);
    // This test stores no series, so it must still be null after the two refused saves.
    EXPECT_TRUE(Series().isNull());
}

TEST_F(PeriodyWindowTest, TheSeriesQuestionIsAskedOnlyOffTheSequence)
{
    struct Case
    {
        const char *Last; // null: no number stored yet
        const char *Typed;
        int Answer; // 0: no question expected
        const char *SeriesAfter;
    };
    // A first number and the direct successor raise no question, also across a carry: A000999 is
    // followed by A001000. A000020 after A000010 leaves a gap, so the user decides: Yes moves the
    // series to A000020, No leaves it at A000010.
    const Case cases[] = {
        {nullptr, "B000005", 0, "B000005"},
        {"A000010", "A000011", 0, "A000011"},
        {"A000999", "A001000", 0, "A001000"},
        {"A000010", "A000020", MEMsgResult::idYes, "A000020"},
        {"A000010", "A000020", MEMsgResult::idNo, "A000010"},
        // A stored number that cannot be read asks too.
        {"1/2024", "A000001", MEMsgResult::idYes, "A000001"},
    };
    OpenPeriody();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Typed);
        // The window is already open, so the save has to read the series from the database and not
        // rely on what it was on opening.
        SetSeries(c.Last ? QVariant(QString::fromLatin1(c.Last)) : QVariant());
        // Keeps the count at 1 for each case. It also frees the typed number: A000020 comes twice
        // and would otherwise raise the question about an issued certificate.
        Exec(QStringLiteral("delete from APERIODY"));
        // The questions add up over the cases, so the count before the save is the base for
        // comparison.
        const size_t asked = Questions.Asked.size();
        if (c.Answer)
            Questions.Answers = {c.Answer};
        // The counter alternates the welders: 1 loads Welder, 2 loads Other, 3 Welder again.
        LoadWelderID(++n % 2 ? Welder : Other);
        FillExam(true, {Periody->cxcbx610}, QString::fromLatin1(c.Typed));
        Periody->SaveZkouskaAction();
        EXPECT_EQ(ExamCount(), 1) << "the exam is saved whatever the answer";
        EXPECT_EQ(Series().toString(), QString::fromLatin1(c.SeriesAfter));
        if (c.Answer) {
            ASSERT_EQ(Questions.Asked.size(), asked + 1);
            EXPECT_EQ(Questions.Asked.back().Text,
                      QStringLiteral("Chcete přenastavit číselnou řadu osvědčení na %1 ? Původní řada je %2.")
                          .arg(QString::fromLatin1(c.Typed), QString::fromLatin1(c.Last)));
            EXPECT_EQ(Questions.Asked.back().Flags & MEMsgFlags::mbDefButtonMask, 0) << "Yes is the default";
        } else {
            EXPECT_EQ(Questions.Asked.size(), asked);
        }
    }
}

TEST_F(PeriodyWindowTest, AnIssuedCertificateIsQuestionedAndYesSavesNothing)
{
    // The update below has no condition, as this is the only exam at that point. It makes C123456
    // a number already issued to the other welder.
    AddExam(1, Other);
    Exec(QStringLiteral("update APERIODY set OSVEDCENI = 'C123456'"));
    // One below the typed number, so C123456 is in sequence. The question about the series stays
    // away and the one about the duplicate is the only one to answer.
    SetSeries(QStringLiteral("C123455"));
    OpenPeriody();
    LoadWelderID(Welder);
    FillExam(true, {Periody->cxcbx650}, QStringLiteral("c123456"));
    EXPECT_EQ(Periody->cxmeOsvedceni->text(), QStringLiteral("C123456")) << "upper case";

    // Yes means that the user wants to correct the number, so the save must stop before it writes:
    // the count stays 1 and the series C123455.
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_THROW(Periody->SaveZkouskaAction(), EAbort) << "Yes ends the save silently";
    EXPECT_EQ(Questions.Asked.back().Text,
              QStringLiteral("Číslo osvědčení C123456 již bylo vydáno svářeči ŠŤASTNÝ Jan, chcete opravit číslo osvědčení ?"));
    EXPECT_EQ(ExamCount(), 1);
    EXPECT_EQ(Series().toString(), QStringLiteral("C123455"));

    // Saved again without filling anything in, which shows that the aborted save left the welder
    // and the exam in the form.
    Questions.Answers = {MEMsgResult::idNo};
    Periody->SaveZkouskaAction();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY where OSVEDCENI = 'C123456'")).toInt(), 2)
        << "No keeps the duplicate";
    EXPECT_EQ(Series().toString(), QStringLiteral("C123456"));
}

TEST_F(PeriodyWindowTest, AFailingProcedureLeavesNoRowAndTheSeriesUnchanged)
{
    SetSeries(QStringLiteral("A000010"));
    OpenPeriody();
    LoadWelderID(Welder);
    FillExam(true, {Periody->cxcbx610}, QStringLiteral("A000011"));
    // Another user closes the protocol meanwhile: the procedure refuses.
    Exec(QStringLiteral("update APROTOKOLYPERIODY set UZAVRENO = 1"));
    // The window was opened while the protocol was still open, so its own picture is out of date
    // and the refusal has to come from the database.
    const QString error = Run([&] { Periody->SaveZkouskaAction(); });
    // Only a part of the text is compared, because the message comes from the database procedure.
    EXPECT_TRUE(error.contains(QStringLiteral("je uzavřen"))) << error.toStdString();
    auto other = Db->OpenAnother();
    // Read over a second attachment, which shows what was committed: neither the exam nor the new
    // number A000011.
    EXPECT_EQ(db::Statement::QueryValue(*other, nullptr, QStringLiteral("select count(*) from APERIODY")).toInt(), 0);
    EXPECT_EQ(db::Statement::QueryValue(*other, nullptr,
                                        QStringLiteral("select OSVEDCENI_PERIODY from TECHNOLOGOVE where EVCISLO = 7"))
                  .toString(),
              QStringLiteral("A000010"));
    // The series lock ended with the rollback: another attachment can write.
    db::Statement::ExecuteSql(*other, nullptr,
                              QStringLiteral("update TECHNOLOGOVE set OSVEDCENI_PERIODY = 'A000012' where EVCISLO = 7"));
}

TEST_F(PeriodyWindowTest, ALoadedWelderBringsTheNormsOfHisRecords)
{
    // Zkouska is the text of the welder's record, followed by the norms it must tick. The process
    // number in it decides: 111 ticks 630, 311 ticks 610 and 21 ticks 650. Text without a readable
    // process ticks none.
    struct Case
    {
        const char *Zkouska;
        bool T610, T630, T650;
    };
    const Case cases[] = {
        {"ZK 111 1.1", false, true, false},
        {"ZK 311 1.1", true, false, false},
        {"ZK 21 1.1", false, false, true},
        {"nesmysl", false, false, false},
    };
    OpenPeriody();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Zkouska);
        // Norms are taken from both tables, so both are emptied; a row left in either could tick a
        // box for the next case.
        Exec(QStringLiteral("delete from D705"));
        Exec(QStringLiteral("delete from D705ZASKOLENI"));
        Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (:I, :Z)"),
             {{QStringLiteral("I"), Welder}, {QStringLiteral("Z"), QString::fromLatin1(c.Zkouska)}});
        // The same welder is loaded in each case, so he is cleared first to be loaded afresh. The
        // boxes are unticked by hand, so that a tick from the case before cannot pass for a new
        // one.
        Periody->ClearWelder();
        for (QCheckBox *box : {Periody->cxcbx610, Periody->cxcbx630, Periody->cxcbx650})
            box->setChecked(false);
        LoadWelderID(Welder);
        EXPECT_EQ(Periody->cxcbx610->isChecked(), c.T610);
        EXPECT_EQ(Periody->cxcbx630->isChecked(), c.T630);
        EXPECT_EQ(Periody->cxcbx650->isChecked(), c.T650);
        EXPECT_FALSE(Periody->cxcbxPlasty->isChecked());
    }
    // A training ticks its norm too, and the employer comes with the welder.
    Exec(QStringLiteral("delete from D705"));
    Exec(QStringLiteral("update OSOBNI set ZAMESTNAVATEL = 'Kovárna Žďár' where IDSVARECE = :I"),
         {{QStringLiteral("I"), Welder}});
    // D705 is empty now, so the tick for 630 can only come from this training.
    Exec(QStringLiteral("insert into D705ZASKOLENI (IDSVARECE, ZKOUSKA) values (:I, 'ZP 111 1.1')"),
         {{QStringLiteral("I"), Welder}});
    Periody->ClearWelder();
    Periody->cxcbx630->setChecked(false);
    LoadWelderID(Welder);
    EXPECT_TRUE(Periody->cxcbx630->isChecked());
    EXPECT_EQ(Periody->Zamestnavatel().toString(), QStringLiteral("Kovárna Žďár"));
}

TEST_F(PeriodyWindowTest, TheCorrectionDialogChecksAPassedExamAndClearsAFailedOnesCertificate)
{
    AddExam(1, Welder);
    Exec(QStringLiteral("update APERIODY set OSVEDCENI = 'A000001', ZAMESTNAVATEL = 'Stará firma'"));
    OpenPeriody();
    ASSERT_EQ(Periody->DataSourceZkousky->rowCount(), 1);
    db::DataSet &exams = *Periody->pFIBDataSetZkousky;
    // The dialog works on the dataset's current row, so the row is put into edit first, then
    // handed over and loaded. The dialog is not run modally here; the test calls its methods
    // directly.
    exams.Edit();
    TFormOpravaPeriody dialog;
    dialog.SetDataset(&exams);
    dialog.LoadRow();
    EXPECT_EQ(dialog.cxDBmeOsvedceni->text(), QStringLiteral("A000001"));
    EXPECT_TRUE(dialog.DBcb610->isChecked());
    EXPECT_TRUE(dialog.cxDBmeOsvedceni->isEnabled());

    dialog.DBcb610->setChecked(false);
    EXPECT_EQ(Run([&] { dialog.Save(); }), QStringLiteral("Není vybrána žádná bezpečnostní norma"));
    // One norm is enough for the first check, so the next save gets to the missing certificate.
    dialog.DBcbOstatni->setChecked(true);
    dialog.cxDBmeOsvedceni->clear();
    EXPECT_EQ(Run([&] { dialog.Save(); }), QStringLiteral("Číslo osvědčení je nutno zadat"));
    // A refused save must not set a result, since that would close the dialog with the error still
    // in it.
    EXPECT_EQ(dialog.ModalResult(), mrNone);

    // Failed: the certificate goes, the checks do not apply.
    dialog.cxDBcbxProspel->setChecked(false);
    // Called by hand, because setChecked does not emit the clicked signal.
    dialog.ProspelClicked();
    EXPECT_FALSE(dialog.cxDBmeOsvedceni->isEnabled());
    dialog.cxDBlcbZamestnavatel->setEditText(QStringLiteral("Nová firma"));
    dialog.Save();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    // The dialog is used without the window, so the test commits its change itself.
    Periody->pFIBTransactionProtokoly->CommitRetaining();
    // Unlike the save of a new failed exam, the correction keeps the norms as they are ticked:
    // BEZPOSTATNI stays 1, and BEZP610 is 0 only because it was unticked above. Just the
    // certificate is emptied.
    EXPECT_EQ(DM->QueryValues(QStringLiteral("select PROSPEL, OSVEDCENI, BEZP610, BEZPOSTATNI, ZAMESTNAVATEL from APERIODY")),
              (QVariantList{0, QVariant(), 0, 1, QStringLiteral("Nová firma")}));
}

TEST_F(PeriodyWindowTest, ASendWithoutTheNationalBodyLeavesTheWindowAsItWas)
{
    // The protocol needs an exam, or the send would end at the refusal of an empty protocol
    // checked further down.
    AddExam(1, Welder);
    OpenPeriody();
    // No national-body module can be taken here: the connection fails.
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_FALSE(Run([&] { SendProtocolOnline(*Periody, Periody->GetSelectedProtocolNode()); }).isEmpty());
    // The failed send may leave nothing behind: the tree can be used, no module is kept, the
    // protocol is open and has no ID, and the action is enabled for another try.
    EXPECT_TRUE(Periody->cxtvProtocols->isEnabled());
    EXPECT_EQ(Periody->DMANB(), nullptr);
    EXPECT_EQ(DM->QueryValues(QStringLiteral("select UZAVRENO, ANBID from APROTOKOLYPERIODY")), (QVariantList{0, QVariant()}));
    EXPECT_TRUE(Periody->ActionSendProtocolOnline->isEnabled());

    // An empty protocol is refused before anything is asked.
    Exec(QStringLiteral("delete from APERIODY"));
    // The exams were deleted by plain SQL behind the window's back, so its protocols are read
    // again before the send.
    Periody->RefreshProtocols();
    const size_t asked = Questions.Asked.size();
    EXPECT_EQ(Run([&] { SendProtocolOnline(*Periody, Periody->GetSelectedProtocolNode()); }),
              QStringLiteral("Nelze exportovat prázdný protokol"));
    EXPECT_EQ(Questions.Asked.size(), asked);
}

TEST_F(PeriodyWindowTest, AnExamIsCorrectedFromTheGridAndStornoKeepsItAsItWas)
{
    AddExam(1, Welder);
    Exec(QStringLiteral("update APERIODY set OSVEDCENI = 'A000001'"));
    OpenPeriody();
    ASSERT_EQ(Periody->DataSourceZkousky->rowCount(), 1);
    // Like OnNextHeader, but it presses no button itself. AWork has to trigger Save or Cancel, or
    // the modal dialog stays open and EditZkouskaAction does not return.
    auto onDialog = [](const std::function<void(TFormOpravaPeriody &)> &AWork) {
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, AWork] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<TFormOpravaPeriody *>(widget); dialog && dialog->isVisible()) {
                    // Stopped before the work, so that no further tick can reach the same dialog.
                    timer->stop();
                    timer->deleteLater();
                    AWork(*dialog);
                    return;
                }
        });
        timer->start();
    };
    onDialog([](TFormOpravaPeriody &ADialog) {
        ADialog.cxDBmeOsvedceni->setText(QStringLiteral("B999999"));
        ADialog.ActionCancel->trigger();
    });
    Periody->EditZkouskaAction();
    // Cancelling must also take the dataset out of editing; the second correction below starts
    // from there.
    EXPECT_EQ(Periody->pFIBDataSetZkousky->State(), db::DataSetState::Browse);
    EXPECT_EQ(Value(QStringLiteral("select OSVEDCENI from APERIODY")).toString(), QStringLiteral("A000001"));

    onDialog([](TFormOpravaPeriody &ADialog) {
        ADialog.cxDBmeOsvedceni->setText(QStringLiteral("B000002"));
        ADialog.DBcbPlasty->setChecked(true);
        ADialog.ActionSave->trigger();
    });
    Periody->EditZkouskaAction();
    // Nothing is committed by the test here, so the new values are visible to another attachment
    // only if the window's action has committed them.
    auto other = Db->OpenAnother();
    EXPECT_EQ(db::Statement::QueryValues(*other, nullptr, QStringLiteral("select OSVEDCENI, BEZPPLASTY from APERIODY")),
              (QVariantList{QStringLiteral("B000002"), 1}));
}

TEST_F(PeriodyWindowTest, AnEmptyOpenProtocolIsDeletedAndAClosedOneIsRefused)
{
    // Closed and later than protocol 1, in the same year. The window chooses it on opening, so the
    // refusal can be tested without selecting a node.
    AddProtocol(2, QDate(2024, 5, 1), true);
    OpenPeriody();
    ASSERT_EQ(Periody->GetSelectedProtocol()->GetProtocolNumber(), 2);
    EXPECT_EQ(Run([&] { Periody->DeleteProtocolAction(); }), QStringLiteral("Nelze odstranit již uzavřený protokol"));

    auto *model = Periody->FTreeModel;
    QStandardItem *first = model->item(0)->child(0);
    // Checked before the delete, because the action removes whichever protocol is chosen.
    ASSERT_EQ(TFormZkouska::GetNodeProtocol(first)->GetProtocolNumber(), 1);
    Periody->SelectNode(first);
    Questions.Answers = {MEMsgResult::idYes};
    Periody->DeleteProtocolAction();
    auto other = Db->OpenAnother();
    // LIST joins the numbers into one string, so the result "2" shows at once that protocol 1 is
    // gone and the closed one is still there.
    EXPECT_EQ(db::Statement::QueryValue(*other, nullptr, QStringLiteral("select list(PROTOKOL) from APROTOKOLYPERIODY"))
                  .toString(),
              QStringLiteral("2"));
    // The node has to leave the tree together with the row; the test does not refresh it.
    EXPECT_EQ(model->item(0)->rowCount(), 1);
}

TEST_F(PeriodyWindowTest, TheOpenerKeepsOneWindowInTheMainWindow)
{
    // The main window must exist before ShowPeriody is called, which is not given it and has to
    // find it by itself.
    TMainForm main(QStringList{});
    ShowPeriody();
    ShowPeriody();
    // The second call must come back to the window the first one opened and not add another.
    ASSERT_EQ(main.MDIArea()->subWindowList().size(), 1);
    auto *window = qobject_cast<TFormPeriody *>(main.MDIArea()->subWindowList().first()->widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Doškolení a přezkoušení z bezpečnosti"));
    ASSERT_NE(window->GetSelectedProtocol(), nullptr);
    EXPECT_EQ(window->GetSelectedProtocol()->GetProtocolNumber(), 1);
    // This window is not the fixture's Periody, so TearDown would not reset it and the test closes
    // it here. The list is returned by value, so closing a window does not change the list being
    // walked.
    for (QMdiSubWindow *sub : main.MDIArea()->subWindowList())
        sub->close();
}

} // namespace
