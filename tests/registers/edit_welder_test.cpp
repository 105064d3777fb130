// The welder's personal-data dialog on a real database: what makes a welder
// valid and unique, how he is written (numbered by the database), what the
// open windows hear of a save, and that a failed save leaves nothing
// behind.
#include "core/MEExceptions.h"
#include "core/UDMPresets.h"
#include "core/UMEditRepository.h"
#include "core/UMain.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UOpravaSvarece.h"
#include "registers/UWelderChanged.h"
#include "tests/registers/registers_fixture.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// The tests drive the real dialog and read the database back by a connection of their own, so they
// see what was committed. The state picker and the online search are static hooks of the dialog,
// replaced for the tests and put back afterwards.
class EditWelderTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        // Inserted before the preset data sets are opened. InvitationsFollowTheContactData picks
        // this employer by his name.
        Exec(QStringLiteral("insert into PODNIKY (NAZEV, MESTO) values ('KOVO a.s.', 'Brno')"));
        Presets->OpenDatasets(true);
        FormerSelectState = TFormEditWelder::SelectState;
        FormerFindOnline = TFormEditWelder::FindWelderOnlineByRC;
        // Replaces the picker, so no window waits for a user. It notes the code it was opened on
        // and returns PickedState, where an empty text means closed without a choice. It captures
        // the fixture, so TearDown must take it out.
        TFormEditWelder::SelectState = [this](const QString &ACode) {
            PickerOpenedOn << ACode;
            return PickedState;
        };
    }

    void TearDown() override
    {
        TFormEditWelder::SelectState = FormerSelectState;
        TFormEditWelder::FindWelderOnlineByRC = FormerFindOnline;
        RegistersDBTest::TearDown();
    }

    // Gives a dialog on a new, still unsaved welder. FormCreate comes first, then PrepareInsert
    // starts the new row.
    std::unique_ptr<TFormEditWelder> NewWelderDialog()
    {
        auto dialog = std::make_unique<TFormEditWelder>(*DM);
        dialog->FormCreate();
        dialog->PrepareInsert();
        return dialog;
    }

    // Types a welder into the dialog: the birth number is "left", so that
    // its check runs as when the user moves on.
    static void Type(TFormEditWelder &ADialog, const QString &ARC, const QString &ARC1, const QString &APrijmeni,
                     const QString &AJmeno = QStringLiteral("Jan"), const QString &AMNar = QStringLiteral("Brno"))
    {
        ADialog.cxmeRC->setText(ARC);
        ADialog.cxmeRC1->setText(ARC1);
        // Runs the birth number check, so both parts must be in place before it. It may correct
        // the supplement, for a man 7 becomes 1, and it fills the citizenship of a Czech number,
        // which a save requires.
        ADialog.Prepare();
        ADialog.cxdbtePrijmeni->setText(APrijmeni);
        ADialog.cxdbteJmeno->setText(AJmeno);
        ADialog.cxdbteMNar->setText(AMNar);
    }

    // Saves as the button does: errors are answered with their message.
    static QString Save(TFormEditWelder &ADialog)
    {
        try {
            ADialog.Save();
        } catch (const Exception &e) {
            return e.Message();
        }
        // An empty text means that nothing was thrown, not that the welder was saved: a question
        // answered No also ends here. Tests that care look at ModalResult as well.
        return {};
    }

    // Saves a welder who is expected to pass and returns the ID the database gave him. EXPECT is
    // used because the ASSERT macros can't be used in a function that returns a value. An empty
    // card text means no card.
    qint64 SaveNew(const QString &ARC, const QString &ARC1, const QString &APrijmeni, const QString &ACard = {})
    {
        auto dialog = NewWelderDialog();
        Type(*dialog, ARC, ARC1, APrijmeni);
        dialog->cxmePrukaz->setText(ACard);
        const QString error = Save(*dialog);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(dialog->ModalResult(), mrOk);
        return dialog->ResultWelderID().toLongLong();
    }

    // Reads by the fixture's own connection, so changes not yet committed by the dialog stay
    // invisible. The values come in the order of AColumns, which goes into the SQL as it is.
    QVariantList Row(qint64 AID, const QString &AColumns)
    {
        return db::Statement::QueryValues(Db->Db(), nullptr,
                                          QStringLiteral("select %1 from OSOBNI where IDSVARECE = :I").arg(AColumns),
                                          {{QStringLiteral("I"), AID}});
    }

    decltype(TFormEditWelder::SelectState) FormerSelectState;
    decltype(TFormEditWelder::FindWelderOnlineByRC) FormerFindOnline;
    QStringList PickerOpenedOn;
    QString PickedState;
};

TEST_F(EditWelderTest, NewWeldersAreNumberedByTheDatabaseAndStoredAsTyped)
{
    const qint64 first = SaveNew(QStringLiteral("85.62.15/0003"), QStringLiteral("7"), QStringLiteral("NOVÁKOVÁ"),
                                 QStringLiteral("1-123456-"));
    const qint64 second = SaveNew(QStringLiteral("85.12.15/0009"), QStringLiteral("2"), QStringLiteral("DVOŘÁK"));
    // The numbers given by the database run downwards, -11 and then -22. The exact values hold as
    // long as no other welder has been numbered in this database before.
    EXPECT_EQ(first, -11);
    EXPECT_EQ(second, -22);

    const QVariantList novakova = Row(first, QStringLiteral("DATUMNAR, DATUMNAR1, PRUKAZ1, PRUKAZ2, PRUKAZ3, STAT, ZAPSAL"));
    // The expected code is computed by the same function that the application has, so this checks
    // that it is stored, not how it is formed.
    const TMEDatumNarRec coded = TMEDatumNarRec::FromRC(TMERCRec::Create(QStringLiteral("8562150003"), QLatin1Char('7')));
    // In a woman's birth number the month is raised by 50, so 85.62.15 is 15 December 1985.
    EXPECT_EQ(novakova.value(0).toDate(), QDate(1985, 12, 15));
    EXPECT_EQ(novakova.value(1).toString().toLatin1(), coded.DatumNar1);
    // The card text is split at its dashes: "1-123456-" gives 1, 123456 and an empty third part,
    // stored as null.
    EXPECT_EQ(novakova.value(2).toInt(), 1);
    EXPECT_EQ(novakova.value(3).toString(), QStringLiteral("123456"));
    EXPECT_TRUE(novakova.value(4).isNull()) << "a card without letter";
    EXPECT_EQ(novakova.value(5).toString(), QStringLiteral("CZ")) << "citizenship of a Czech number";
    EXPECT_EQ(novakova.value(6).toString().trimmed(), QStringLiteral("NOVAK"));
    const QVariantList dvorak = Row(second, QStringLiteral("PRUKAZ1, PRUKAZ2, PRUKAZ3"));
    // An empty card must be stored as three nulls, not as zero or empty texts.
    EXPECT_TRUE(dvorak.value(0).isNull() && dvorak.value(1).isNull() && dvorak.value(2).isNull()) << "no card";
}

// Each row fills one value more than the row before, so the message has to move on to the next
// check. A wrong order of checks shows as the wrong text.
TEST_F(EditWelderTest, RequiredValuesInTheirOrder)
{
    const struct
    {
        QString RC, RC1, Prijmeni, Jmeno, MNar;
        QString Message;
    } cases[] = {
        {"", "", "", "", "", "Rodné číslo je nutno zadat"},
        {"85.12.15/0009", "", "", "", "", "Doplněk rodného čísla je nutno zadat"},
        {"85.12.15/0009", "1", "", "", "", "Příjmení je nutno zadat"},
        {"85.12.15/0009", "1", "DVOŘÁK", "", "", "Jméno je nutno zadat"},
        {"85.12.15/0009", "1", "DVOŘÁK", "Petr", "", "Místo narození je nutno zadat"},
    };
    for (const auto &c : cases) {
        auto dialog = NewWelderDialog();
        dialog->cxmeRC->setText(c.RC);
        if (!c.RC.isEmpty())
            dialog->Prepare(); // citizenship CZ
        // The supplement is set after Prepare on purpose. Prepare turns an empty supplement into 1
        // for this number, and the second row needs it empty to get its message.
        dialog->cxmeRC1->setText(c.RC1);
        dialog->cxdbtePrijmeni->setText(c.Prijmeni);
        dialog->cxdbteJmeno->setText(c.Jmeno);
        dialog->cxdbteMNar->setText(c.MNar);
        EXPECT_EQ(Save(*dialog), c.Message);
        // A refused save must leave the row as a new one, ready to be completed.
        EXPECT_EQ(dialog->pFIBdsEditWelder->State(), db::DataSetState::Insert);
    }
    // Citizenship is required too (a foreign number does not fill it).
    PickedState = QString();
    auto dialog = NewWelderDialog();
    Type(*dialog, QStringLiteral("85.01.01/DE12"), QStringLiteral("1"), QStringLiteral("MÜLLER"));
    // Clears the citizenship whatever the check has put there; the picker itself was closed
    // without a choice.
    dialog->cxdblcbStat->setCurrentIndex(-1);
    EXPECT_EQ(Save(*dialog), QStringLiteral("Státní příslušnost je nutno zadat"));
    // Counts after all the refusals above, so none of them may have written a row.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 0);
}

TEST_F(EditWelderTest, ASecondWelderWithTheSameBirthNumberIsRefused)
{
    const qint64 novak = SaveNew(QStringLiteral("85.12.15/0009"), QStringLiteral("1"), QStringLiteral("NOVÁK"),
                                 QStringLiteral("1-111111-"));
    // Another welder shares the card and the surname; the one with the
    // same birth number is named all the same.
    SaveNew(QStringLiteral("85.12.15/1000"), QStringLiteral("1"), QStringLiteral("SVOBODA"), QStringLiteral("2-222222-"));
    auto dialog = NewWelderDialog();
    Type(*dialog, QStringLiteral("85.12.15/0009"), QStringLiteral("1"), QStringLiteral("NOVÁK"));
    // The card belongs to SVOBODA and the birth number to NOVÁK, so two welders match. The message
    // has to name the second, as the birth number is what forbids the save.
    dialog->cxmePrukaz->setText(QStringLiteral("2-222222-"));
    const QString error = Save(*dialog);
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("Nelze pokračovat v zadávání, svářeč s tímto rodným číslem již existuje:\r\n\"NOVÁK Jan\", ID: %1")
            .arg(novak)))
        << error.toStdString();
    // The dialog stays open after a refusal.
    EXPECT_EQ(dialog->ModalResult(), mrNone);

    // Editing: his own row never counts; another welder's number is refused.
    TFormEditWelder edit(*DM);
    edit.FormCreate();
    ASSERT_TRUE(edit.LoadWelder(novak));
    // Here the number is checked and saved unchanged, so the search for duplicates must leave out
    // the welder being edited.
    edit.Prepare();
    EXPECT_TRUE(Save(edit).isEmpty());
    TFormEditWelder other(*DM);
    other.FormCreate();
    ASSERT_TRUE(other.LoadWelder(novak));
    // Takes the number of SVOBODA. Prepare is not called, so the save itself has to find the
    // duplicate.
    other.cxmeRC->setText(QStringLiteral("85.12.15/1000"));
    EXPECT_TRUE(Save(other).startsWith(QStringLiteral("Nelze pokračovat v zadávání")));
}

// The numbers 85.12.15/0009 and 85.12.15/1010 differ but share the birth date. That is allowed
// after a question, unlike an equal birth number, which is refused.
TEST_F(EditWelderTest, WeldersBornTheSameDayWithTheSameSurnameAreListedInAQuestion)
{
    const qint64 first = SaveNew(QStringLiteral("85.12.15/0009"), QStringLiteral("1"), QStringLiteral("NOVÁK"),
                                 QStringLiteral("3-333333-"));
    auto dialog = NewWelderDialog();
    Type(*dialog, QStringLiteral("85.12.15/1010"), QStringLiteral("1"), QStringLiteral("NOVÁK"));
    // Same card too: he is found by both ways and listed twice.
    dialog->cxmePrukaz->setText(QStringLiteral("3-333333-"));
    // Emptied so that the count below covers this save alone.
    Questions.Asked.clear();
    Questions.Answers = {MEMsgResult::idNo};
    EXPECT_TRUE(Save(*dialog).isEmpty()) << "No ends silently";
    ASSERT_EQ(Questions.Asked.size(), 1u);
    const QString line = QStringLiteral("\"NOVÁK Jan\", ID: %1").arg(first);
    EXPECT_TRUE(Questions.Asked[0].Text.startsWith(
        QStringLiteral("Opravdu chcete pokračovat v zadání nového svářeče? V databázi již existují tito svářeči, kteří mají "
                       "stajné datum narození a příjmení:\r\n")));
    // The welder is listed once for his birth date and surname and once for his card; the list is
    // not reduced to distinct welders.
    EXPECT_EQ(Questions.Asked[0].Text.count(line), 2);
    // The second button, No, is the default, so pressing Enter without reading creates no second
    // record.
    EXPECT_TRUE(Questions.Asked[0].Flags & MEMsgFlags::mbDefButton2);
    // Since No raises no error, the result and the row count are what show that nothing was saved.
    EXPECT_EQ(dialog->ModalResult(), mrNone);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 1);

    // The same dialog is saved again: No must leave it usable, and Yes must go through to the
    // write.
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_TRUE(Save(*dialog).isEmpty());
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 2);
}

// A supplement that doesn't fit the sex in the number is replaced, by 6 for a woman and 1 for a
// man, and an empty one is filled the same way. One that fits is kept, as 8 for a woman and 0 for
// a man.
TEST_F(EditWelderTest, TheBirthNumberCheckSetsSupplementAndCitizenship)
{
    const struct
    {
        QString RC, RC1, RC1After;
    } cases[] = {
        {"85.62.15/0003", "3", "6"}, // a woman
        {"85.62.15/0003", "8", "8"},
        {"85.62.15/0003", "", "6"},
        {"85.12.15/0009", "7", "1"}, // a man
        {"85.12.15/0009", "0", "0"},
        {"85.12.15/0009", "", "1"},
    };
    for (const auto &c : cases) {
        // A new dialog for each row keeps the supplement and citizenship of one case out of the
        // next.
        auto dialog = NewWelderDialog();
        dialog->cxmeRC->setText(c.RC);
        dialog->cxmeRC1->setText(c.RC1);
        dialog->Prepare();
        EXPECT_EQ(dialog->cxmeRC1->text(), c.RC1After) << c.RC.toStdString() << " " << c.RC1.toStdString();
        EXPECT_EQ(dialog->cxdblcbStat->currentText().isEmpty(), false);
    }

    // A foreign number whose letters are no state: the picker opens on them
    // and the chosen state goes into the number and the empty citizenship.
    PickedState = QStringLiteral("DE");
    auto dialog = NewWelderDialog();
    dialog->cxmeRC->setText(QStringLiteral("85.01.01/XY12"));
    dialog->cxmeRC1->setText(QStringLiteral("1"));
    dialog->Prepare();
    EXPECT_EQ(PickerOpenedOn, QStringList{QStringLiteral("XY")});
    // Just the letters are replaced, XY by DE; the date and the digits 12 stay.
    EXPECT_EQ(dialog->cxmeRC->text(), QStringLiteral("85.01.01/DE12"));
    EXPECT_EQ(dialog->pFIBdsEditWelder->Value(QStringLiteral("STAT")).toString(), QStringLiteral("DE"));
    // Closed without a choice: nothing changes.
    PickedState.clear();
    // A new dialog is needed, as the first one already holds the chosen state.
    auto again = NewWelderDialog();
    again->cxmeRC->setText(QStringLiteral("85.01.01/XY12"));
    again->Prepare();
    EXPECT_EQ(again->cxmeRC->text(), QStringLiteral("85.01.01/XY12"));
    // The citizenship stays empty, so a save would still ask for it.
    EXPECT_TRUE(again->cxdblcbStat->currentText().isEmpty());
}

TEST_F(EditWelderTest, AnInvalidNumberAsksWhenTheEditorIsLeft)
{
    auto dialog = NewWelderDialog();
    // A birth number of ten digits must be divisible by 11. 8512150009 is, while 8512150001 leaves
    // 3, so this one is invalid. Setting the text from code does not count as a change made by the
    // user.
    dialog->cxmeRC->setText(QStringLiteral("85.12.15/0001"));
    // Not changed since the last check: nothing is asked.
    EXPECT_TRUE(dialog->CheckRC(true));
    EXPECT_TRUE(Questions.Asked.empty());
    Questions.Answers = {MEMsgResult::idNo};
    dialog->Prepare(); // marks it changed; the prepare step does not ask
    EXPECT_TRUE(Questions.Asked.empty());
    // The number is marked as wrong although nothing was asked, so the user sees the fault without
    // being stopped.
    EXPECT_TRUE(dialog->cxmeRC->property("rcError").toBool());
    // The user types the last digit again.
    QTest::keyClick(dialog->cxmeRC, Qt::Key_Backspace);
    // The text ends up the same as before, but real key presses make it count as changed, and the
    // check may ask again.
    QTest::keyClicks(dialog->cxmeRC, QStringLiteral("1"));
    Questions.Answers = {MEMsgResult::idYes};
    // Yes means that the user wants to type the number again, so the check reports false.
    EXPECT_FALSE(dialog->CheckRC(true));
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Rodné číslo 85.12.15/0001 je neplatné, chcete jej zadat znovu?"));
    EXPECT_FALSE(Questions.Asked[0].Flags & MEMsgFlags::mbDefButton2) << "Yes is the default";
    // The mark is taken off once the user has chosen to enter the number again.
    EXPECT_FALSE(dialog->cxmeRC->property("rcError").toBool());
}

// With piNone the target is derived from the contact data: P when there is an employer, even
// beside an address, D with an address alone and N with neither. piNikdy gives N whatever is
// filled in. An explicit choice without its contact data is refused.
TEST_F(EditWelderTest, InvitationsFollowTheContactData)
{
    const struct
    {
        TFormEditWelder::TPozvanky Choice;
        bool Employer;
        bool Address;
        QString Stored;  // POZVANKY, or the message
    } cases[] = {
        {TFormEditWelder::piNone, true, true, "P"},
        {TFormEditWelder::piNone, false, true, "D"},
        {TFormEditWelder::piNone, false, false, "N"},
        {TFormEditWelder::piNikdy, true, true, "N"},
        {TFormEditWelder::piDomu, true, false, "Pokud chcete posílat pozvánky domů, je nutno zadat adresu domů"},
        {TFormEditWelder::piPodnik, false, true,
         "Pokud chcete posílat pozvánky do podniku, je nutno zadat zaměstnavatele"},
    };
    // One number for each case, because the saved welders stay in the database and a repeated
    // birth number would be refused. A new case needs a new number here as well.
    const QString numbers[] = {"85.12.15/0009", "85.12.15/1000", "85.12.15/1010", "85.12.15/1021", "90.03.04/0002",
                               "75.61.01/0006"};
    int n = 0;
    for (const auto &c : cases) {
        auto dialog = NewWelderDialog();
        const QString rc = numbers[n++];
        // 75.61.01 is a woman's number, month 11 plus 50, so it takes supplement 6, the others 1.
        // The surnames differ by n, since several of these welders share a birth date and equal
        // names would raise a question.
        Type(*dialog, rc, rc.startsWith(QLatin1String("75")) ? QStringLiteral("6") : QStringLiteral("1"),
             QStringLiteral("SVÁŘEČ%1").arg(n));
        if (c.Employer)
            dialog->cxdblcbZamestnavatel->setCurrentIndex(dialog->cxdblcbZamestnavatel->findText(QStringLiteral("KOVO a.s.")));
        if (c.Address)
            dialog->cxdbmAdresa->setPlainText(QStringLiteral("Dlouhá 1, Brno"));
        dialog->SetPozvanky(c.Choice);
        const QString error = Save(*dialog);
        // A single character is the value expected in POZVANKY, a longer text the message of a
        // refused save.
        if (c.Stored.size() == 1) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(Row(dialog->ResultWelderID().toLongLong(), QStringLiteral("POZVANKY")).value(0).toString(), c.Stored);
        } else {
            EXPECT_EQ(error, c.Stored);
        }
    }
}

TEST_F(EditWelderTest, TheOpenWindowsHearOfEverySave)
{
    // The main window must exist and know DM before the save, as the news of a welder goes to the
    // windows in its MDI area.
    TMainForm mainForm({});
    mainForm.SetDataModule(DM.get());
    struct TListener : QWidget
    {
        QList<TWelderChangedRec> Got;
        bool event(QEvent *AEvent) override
        {
            // Of returns null for other events, and those must go on to QWidget, or the window
            // would not work as a widget.
            if (const TWelderChangedRec *rec = TMWelderChangedEvent::Of(AEvent)) {
                Got << *rec;
                return true;
            }
            return QWidget::event(AEvent);
        }
    };
    // Not deleted by the test: the MDI area wraps it in a subwindow that takes it over, and it
    // ends with the main window.
    auto *listener = new TListener;
    mainForm.MDIArea()->addSubWindow(listener)->show();

    const qint64 id = SaveNew(QStringLiteral("85.12.15/0009"), QStringLiteral("1"), QStringLiteral("NOVÁK"));
    // No event loop runs between the save and this line, so the news must be delivered before Save
    // returns. ASSERT guards the access to the first entry.
    ASSERT_EQ(listener->Got.size(), 1);
    EXPECT_TRUE(listener->Got[0].IsNew);
    EXPECT_EQ(listener->Got[0].WelderID, id);
    // A new welder had no birth number before, which shows as an invalid old date.
    EXPECT_FALSE(listener->Got[0].OldDatumNar.DatumNar.isValid());
    EXPECT_EQ(listener->Got[0].NewDatumNar.DatumNar, QDate(1985, 12, 15));

    TFormEditWelder edit(*DM);
    edit.FormCreate();
    ASSERT_TRUE(edit.LoadWelder(id));
    edit.cxmeRC->setText(QStringLiteral("85.12.15/1000"));
    EXPECT_TRUE(Save(edit).isEmpty());
    ASSERT_EQ(listener->Got.size(), 2);
    EXPECT_FALSE(listener->Got[1].IsNew);
    // The old value has to be the one stored by the first save. Windows can then recognise the
    // welder they know by it, though his number has changed.
    EXPECT_EQ(listener->Got[1].OldDatumNar, listener->Got[0].NewDatumNar);
    EXPECT_EQ(listener->Got[1].NewDatumNar,
              TMEDatumNarRec::FromRC(TMERCRec::Create(QStringLiteral("8512151000"), QLatin1Char('1'))));
}

TEST_F(EditWelderTest, EditingTheWelderOfACallersRowCommitsTheCallersTransaction)
{
    const qint64 id = SaveNew(QStringLiteral("85.12.15/0009"), QStringLiteral("1"), QStringLiteral("NOVÁK"));
    // Declared before the data set and the dialog that use it, so it is destroyed after them.
    db::Transaction callers(DM->Database());
    db::DataSet exams(&DM->Database());
    exams.SetTransaction(&callers);
    exams.SetUpdateTransaction(&callers);
    exams.SetSelectSQL(QStringLiteral("select IDSVARECE from OSOBNI"));
    exams.Open();

    TFormEditWelder dialog(*DM);
    dialog.FormCreate();
    // The transactions are taken over before the welder is loaded, so that loading and saving both
    // run in those of the caller's data set.
    dialog.TakeOverTransactions(exams);
    ASSERT_TRUE(dialog.LoadWelder(id));
    dialog.cxdbteMNar->setText(QStringLiteral("Ostrava"));
    EXPECT_TRUE(Save(dialog).isEmpty());
    EXPECT_TRUE(callers.Active()) << "committed keeping its context";
    // Committed: another connection sees it.
    EXPECT_EQ(Row(id, QStringLiteral("MNAR")).value(0).toString(), QStringLiteral("Ostrava"));
}

// The insert itself succeeds here and the commit fails, the latest point at which a save can
// break. The dialog then has to undo the write and also bring its own row back to the state before
// it.
TEST_F(EditWelderTest, ASaveThatFailsAfterTheWriteLeavesNothingAndCanBeRepeated)
{
    // The commit itself fails while a welder called CHYBA is in the
    // transaction.
    Exec(QStringLiteral("create exception E_TEST_COMMIT 'Potvrzení se nezdařilo'"));
    // A trigger on transaction commit runs when the transaction is about to be committed, and its
    // exception stops the commit. It looks for one surname, so changing the surname is enough to
    // let the next save through.
    Exec(QStringLiteral("create trigger T_TEST_COMMIT on transaction commit as begin "
                        "if (exists(select 1 from OSOBNI where PRIJMENI = 'CHYBA')) then exception E_TEST_COMMIT; end"));
    // The application's connection is opened anew after the trigger is created, before any dialog
    // uses it.
    DM->DBDisconnect(false);
    Login();

    auto dialog = NewWelderDialog();
    Type(*dialog, QStringLiteral("85.12.15/0009"), QStringLiteral("1"), QStringLiteral("CHYBA"));
    // The database wraps the text of the exception in more of its own, so a part of it is looked
    // for.
    EXPECT_TRUE(Save(*dialog).contains(QStringLiteral("Potvrzení se nezdařilo")));
    EXPECT_EQ(dialog->ModalResult(), mrNone);
    EXPECT_EQ(dialog->pFIBdsEditWelder->State(), db::DataSetState::Insert) << "still a new welder";
    EXPECT_EQ(dialog->cxdbtePrijmeni->text(), QStringLiteral("CHYBA"));
    // The ID given during the write must be gone again. It belongs to a row that was rolled back,
    // and the next save has to start as for an unnumbered welder.
    EXPECT_TRUE(dialog->pFIBdsEditWelder->Value(QStringLiteral("IDSVARECE")).isNull());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 0);

    dialog->cxdbtePrijmeni->setText(QStringLiteral("OPRAVENO"));
    EXPECT_TRUE(Save(*dialog).isEmpty());
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    // One row after two attempts: the failed one left none, and the repeated save inserted instead
    // of updating.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("select PRIJMENI from OSOBNI")).toString(), QStringLiteral("OPRAVENO"));
}

TEST_F(EditWelderTest, FirstNameGetsItsCapitalWhileTyping)
{
    auto dialog = NewWelderDialog();
    QTest::keyClicks(dialog->cxdbteJmeno, QStringLiteral("jan"));
    EXPECT_EQ(dialog->cxdbteJmeno->text(), QStringLiteral("Jan"));
    // Raising the letter rewrites the text while the user types, and the cursor must stay behind
    // the last typed character.
    EXPECT_EQ(dialog->cxdbteJmeno->cursorPosition(), 3);
    dialog->cxdbteJmeno->setCursorPosition(0);
    // Deleting the J leaves "an", whose new first letter is raised too. QLineEdit moves the cursor
    // to the end when its text is set, so the dialog has to put it back to 0.
    QTest::keyClick(dialog->cxdbteJmeno, Qt::Key_Delete);
    EXPECT_EQ(dialog->cxdbteJmeno->text(), QStringLiteral("An"));
    EXPECT_EQ(dialog->cxdbteJmeno->cursorPosition(), 0);
}

// The six characters are counted without dots and slash: "85.12." has six with its dots but just
// four digits and is not enough, while "85.12.15/" has the whole date and is.
TEST_F(EditWelderTest, LoadingFromTheNationalBodyNeedsSixCharactersAndASupplement)
{
    auto dialog = NewWelderDialog();
    const struct
    {
        QString RC, RC1;
        bool Enabled;
    } cases[] = {
        {"85.12.", "1", false}, {"85.12.15/", "", false}, {"85.12.15/", "1", true}, {"85.12.15/0009", "1", true}};
    for (const auto &c : cases) {
        dialog->cxmeRC->setText(c.RC);
        dialog->cxmeRC1->setText(c.RC1);
        EXPECT_EQ(dialog->ActionLoadWelderFromANB->isEnabled(), c.Enabled) << c.RC.toStdString();
    }
    // A welder the national body does not know.
    TFormEditWelder::FindWelderOnlineByRC = [](const TMERCRec &) -> qint64 { return -1; };
    // The search returns -1 for a welder who was not found. The number typed by the last case
    // above is still in the dialog.
    dialog->LoadWelderFromANB();
    ASSERT_FALSE(Questions.Asked.empty());
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Svářeč nebyl v databázi ANB nalezen"));
    // One it imported (with the national body's ID): the dialog now edits
    // him instead of the new row.
    const TMEDatumNarRec coded = TMEDatumNarRec::FromRC(TMERCRec::Create(QStringLiteral("8512150009"), QLatin1Char('1')));
    // Leaves the row that a successful import would have written, since the hook below returns
    // just an ID.
    Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) values (121, :D, :C, "
                        "'NOVÁK', 'Jan')"),
         {{QStringLiteral("D"), coded.DatumNar}, {QStringLiteral("C"), QString::fromLatin1(coded.DatumNar1)}});
    TFormEditWelder::FindWelderOnlineByRC = [](const TMERCRec &ARC) -> qint64 {
        // The number reaches the search as plain digits, without the dots and slash of the editor.
        return ARC.FRC == QLatin1String("8512150009") && ARC.FRC1 == QLatin1Char('1') ? 121 : -1;
    };
    dialog->cxmeRC->setText(QStringLiteral("85.12.15/0009"));
    dialog->LoadWelderFromANB();
    // The state changes from Insert to Edit, so a save would now update welder 121 and not add him
    // a second time.
    EXPECT_EQ(dialog->pFIBdsEditWelder->State(), db::DataSetState::Edit);
    EXPECT_EQ(dialog->cxdbtePrijmeni->text(), QStringLiteral("NOVÁK"));
}

} // namespace
