// The qualification record dialog on a real database: the worker chosen by
// birth number or ID (a new welder when the number is unknown, the
// national body asked for an unknown ID), the validity from the kind, and
// the row saved or dropped in the caller's transaction.
#include "core/UDMPresets.h"
#include "core/UMDMANBIntf.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UEditQualification.h"
#include "registers/UOpravaSvarece.h"
#include "tests/registers/new_welder_dialog.h"
#include "tests/registers/registers_fixture.h"
#include "tests/support/ErrorOf.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// Rows and its transaction play the part of the caller: the dialog works on a row of this data set
// and ends its work in this transaction. The tests read the result through Value.
class EditQualificationTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        // PLATNOST is the validity in days. The three kinds cover a long validity, none at all and
        // a single day, and the tests refer to them by these IDs.
        Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV, PLATNOST) values (1, 'Jeřábník', 730)"));
        Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV, PLATNOST) values (2, 'Vazač', null)"));
        Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV, PLATNOST) values (3, 'Den', 1)"));
        FormerImport = TFormEditQualification::ImportWelderFromANB;

        Transaction = std::make_unique<db::Transaction>(DM->Database());
        Rows = std::make_unique<db::DataSet>(&DM->Database());
        Rows->SetTransaction(Transaction.get());
        Rows->SetUpdateTransaction(Transaction.get());
        Rows->SetSelectSQL(QStringLiteral("select * from OPRAVNENIZKOUSKY"));
        Rows->SetUpdateTable(QStringLiteral("OPRAVNENIZKOUSKY"));
        Rows->Open();
    }

    void TearDown() override
    {
        // A test's hook and service capture its local variables by reference, so they are taken
        // out before anything else is torn down.
        TFormEditQualification::ImportWelderFromANB = FormerImport;
        SetDMANBService({});
        // Rows holds a plain pointer to Transaction, so it goes first. Both are released here
        // because members would be destroyed after the base teardown, too late for objects built
        // on the database of DM.
        Rows.reset();
        Transaction.reset();
        RegistersDBTest::TearDown();
    }

    // Writes a welder directly, without a dialog, and returns his ID. The birth number comes as
    // plain digits and is stored as a date and a code, the form FromRC gives. With AID 0 the
    // database procedure chooses the ID; otherwise the given one is used, and just that path sets
    // an employer.
    qint64 AddWelder(const QString &ARC, QChar ARC1, const QString &APrijmeni, qint64 AID = 0)
    {
        const TMEDatumNarRec coded = TMEDatumNarRec::FromRC(TMERCRec::Create(ARC, ARC1));
        QVariantMap params{{QStringLiteral("D"), coded.DatumNar},
                           {QStringLiteral("C"), QString::fromLatin1(coded.DatumNar1)},
                           {QStringLiteral("P"), APrijmeni}};
        if (AID != 0) {
            // The parameter is added on this path alone, because the procedure call below has no
            // :I.
            params.insert(QStringLiteral("I"), AID);
            Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, ZAMESTNAVATEL) "
                                "values (:I, :D, :C, :P, 'Jan', 'KOVO a.s.')"),
                 params);
            return AID;
        }
        return Value(QStringLiteral("execute procedure PROC_PRIDEJSVARECE(:D, :C, :P, 'Jan')"), params).toLongLong();
    }

    // The row is appended before Prepare, which takes the data set at its current row. Rows
    // belongs to the fixture and outlives the dialog.
    std::unique_ptr<TFormEditQualification> NewRowDialog(bool AKindEditable = true)
    {
        Rows->Append();
        auto dialog = std::make_unique<TFormEditQualification>(*DM);
        dialog->FormCreate();
        dialog->Prepare(*Rows, AKindEditable);
        return dialog;
    }


    std::unique_ptr<db::Transaction> Transaction;
    std::unique_ptr<db::DataSet> Rows;
    decltype(TFormEditQualification::ImportWelderFromANB) FormerImport;
};

// With a validity of 730 days, an exam on 1 January 2024 is valid until 31 December 2025: 2024 has
// 366 days, which leads to 1 January 2025, and the remaining 364 lead to the last day of that
// year.
TEST_F(EditQualificationTest, TheValidityFollowsTheKindInWholeDays)
{
    auto dialog = NewRowDialog();
    const struct
    {
        int Kind;
        QDate Exam;
        QDate Typed;
        QDate Expected;
    } cases[] = {
        {1, QDate(2024, 1, 1), QDate(), QDate(2025, 12, 31)},
        // Across the autumn clock change, a day is still a day.
        {3, QDate(2024, 10, 26), QDate(), QDate(2024, 10, 27)},
        {3, QDate(2024, 3, 30), QDate(), QDate(2024, 3, 31)},
        // A kind without a validity keeps the typed date.
        {2, QDate(2024, 1, 1), QDate(2030, 5, 5), QDate(2030, 5, 5)},
    };
    // One dialog serves all the cases, so values of the previous row are still in it when the next
    // begins. The date is checked after both kind and exam are set.
    for (const auto &c : cases) {
        // The typed date goes in before the kind and the exam, so the last case proves that
        // neither of them overwrites it.
        if (c.Typed.isValid())
            TMEditRepository::SetDateValue(*dialog->cxdePlatnostDo, c.Typed);
        dialog->cxlcbDruh->SetKeyValue(c.Kind);
        TMEditRepository::SetDateValue(*dialog->cxdeDatumZkousky, c.Exam);
        EXPECT_EQ(TMEditRepository::DateValue(*dialog->cxdePlatnostDo).toDate(), c.Expected) << c.Kind;
    }
}

TEST_F(EditQualificationTest, AWorkerIsFoundByBirthNumberOrID)
{
    const qint64 novak = AddWelder(QStringLiteral("8512150009"), QLatin1Char('1'), QStringLiteral("NOVÁK"));
    auto dialog = NewRowDialog();
    dialog->cxmeRC->setText(QStringLiteral("85.12.15/0009"));
    dialog->cxmeRC1->setText(QStringLiteral("1"));
    dialog->Lookup();
    // Lookup writes the worker into the row at once, without waiting for a save.
    EXPECT_EQ(Rows->Value(QStringLiteral("IDSVARECE")).toLongLong(), novak);
    EXPECT_EQ(dialog->lblJmeno->text(), QStringLiteral("NOVÁK Jan"));
    EXPECT_TRUE(dialog->ActionEditWorker->isEnabled());

    // The ID is given here so that the text typed below can name it. This path of AddWelder also
    // sets the employer checked at the end.
    const qint64 known = AddWelder(QStringLiteral("9003040002"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"), 242);
    dialog->cxmeRC->setText(QStringLiteral("ID 242"));
    dialog->Lookup();
    EXPECT_EQ(Rows->Value(QStringLiteral("IDSVARECE")).toLongLong(), known);
    EXPECT_EQ(dialog->cxmeRC->text(), QStringLiteral("90.03.04/0002")) << "his birth number is shown";
    EXPECT_EQ(dialog->lblZamestnavatel->text(), QStringLiteral("KOVO a.s."));

    // An ID that is no welder ID: refused with the number selected.
    dialog->cxmeRC->setText(QStringLiteral("ID 12"));
    EXPECT_EQ(testsupport::ErrorOf([&] { dialog->Lookup(); }), QStringLiteral("ID svářeče 12 není platné"));
    // The selection covers the number without its "ID " prefix, so typing replaces just the wrong
    // part.
    EXPECT_EQ(dialog->cxmeRC->selectedText(), QStringLiteral("12"));
    EXPECT_TRUE(dialog->cxmeRC->property("rcError").toBool());
}

TEST_F(EditQualificationTest, AnUnknownIDIsOfferedFromTheNationalBody)
{
    int uses = 0;
    TMDMANBService service;
    // The import hook below never touches its module, so a null pointer will do; what matters is
    // the count of modules held.
    service.Get = [&uses](bool) -> TDMANB * {
        ++uses;
        return nullptr;
    };
    service.Free = [&uses] { return --uses; };
    SetDMANBService(service);
    QList<qint64> asked;
    // Plays the national body, which knows welder 363 alone. Like a real import it leaves him in
    // the database before returning true, because the dialog then has to find him there by this
    // ID.
    TFormEditQualification::ImportWelderFromANB = [&](TDMANB *, qint64 AID) {
        asked << AID;
        EXPECT_EQ(uses, 1) << "the module is held during the import";
        if (AID == 363)
            AddWelder(QStringLiteral("7561010006"), QLatin1Char('6'), QStringLiteral("ČERNÁ"), 363);
        return AID == 363;
    };
    auto dialog = NewRowDialog();

    // No: the worker stays empty, nothing is fetched.
    Questions.Answers = {MEMsgResult::idNo};
    dialog->cxmeRC->setText(QStringLiteral("ID 33"));
    dialog->Lookup();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(Rows->Value(QStringLiteral("IDSVARECE")).isNull());
    // The editor is emptied along with the worker, so no refused ID stays on view beside an empty
    // row.
    EXPECT_TRUE(dialog->cxmeRC->text().isEmpty());
    ASSERT_FALSE(Questions.Asked.empty());
    EXPECT_EQ(Questions.Asked.back().Text,
              QStringLiteral("Svářeč s ID 33 nebyl v databázi nalezen. Chcete získat svářeče ze serveru ANB ?"));

    // Yes, and the national body has him.
    Questions.Answers = {MEMsgResult::idYes};
    dialog->cxmeRC->setText(QStringLiteral("ID 363"));
    dialog->Lookup();
    EXPECT_EQ(Rows->Value(QStringLiteral("IDSVARECE")).toLongLong(), 363);
    EXPECT_EQ(uses, 0) << "given back";

    // Yes, and it does not: a warning, the worker empty.
    Questions.Answers = {MEMsgResult::idYes};
    dialog->cxmeRC->setText(QStringLiteral("ID 44"));
    dialog->Lookup();
    // The last text asked is the warning, which comes after the question whether to fetch him.
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Svářeč ID 44 v databázi ANB neexistuje"));
    EXPECT_TRUE(Rows->Value(QStringLiteral("IDSVARECE")).isNull());
    // The module is given back also when the import finds nobody.
    EXPECT_EQ(uses, 0);
}

TEST_F(EditQualificationTest, AnUnknownBirthNumberOpensTheNewWelderDialog)
{
    auto dialog = NewRowDialog();
    // Cancelled: the worker is cleared.
    AnswerNewWelderDialog(false);
    dialog->cxmeRC->setText(QStringLiteral("85.12.15/1000"));
    dialog->cxmeRC1->setText(QStringLiteral("1"));
    // The answer has to be arranged before this call, since Lookup itself opens the new welder
    // dialog.
    dialog->Lookup();
    EXPECT_TRUE(dialog->cxmeRC->text().isEmpty());
    EXPECT_TRUE(Rows->Value(QStringLiteral("IDSVARECE")).isNull());

    // Saved: the new welder becomes the worker.
    AnswerNewWelderDialog(true);
    // Both parts are typed again because the cancelled dialog cleared the number.
    dialog->cxmeRC->setText(QStringLiteral("85.12.15/1000"));
    dialog->cxmeRC1->setText(QStringLiteral("1"));
    dialog->Lookup();
    // The worker is looked up by a queued call, so without this the checks below would run too
    // early.
    QCoreApplication::processEvents(); // the lookup asked for after the dialog
    EXPECT_EQ(dialog->lblJmeno->text(), QStringLiteral("NOVÝ Karel"));
    EXPECT_EQ(Rows->Value(QStringLiteral("IDSVARECE")).toLongLong(),
              Value(QStringLiteral("select IDSVARECE from OSOBNI where PRIJMENI = 'NOVÝ'")).toLongLong());
}

TEST_F(EditQualificationTest, SavingNeedsAWorkerAndCommitsTheRow)
{
    const qint64 novak = AddWelder(QStringLiteral("8512150009"), QLatin1Char('1'), QStringLiteral("NOVÁK"));
    auto dialog = NewRowDialog();
    // Kind and exam date are filled first, so that the missing worker is the reason for the
    // refusal.
    dialog->cxlcbDruh->SetKeyValue(1);
    TMEditRepository::SetDateValue(*dialog->cxdeDatumZkousky, QDate(2024, 1, 1));
    EXPECT_EQ(testsupport::ErrorOf([&] { dialog->Save(); }), QStringLiteral("Pracovníka je nutno zadat"));
    dialog->cxmeRC->setText(QStringLiteral("ID ") + QString::number(novak));
    dialog->Lookup();
    // An empty QVariant clears the kind, while the worker found above stays.
    dialog->cxlcbDruh->SetKeyValue(QVariant());
    EXPECT_EQ(testsupport::ErrorOf([&] { dialog->Save(); }), QStringLiteral("Druh kvalifikace je nutno zadat"));
    dialog->cxlcbDruh->SetKeyValue(1);
    // ErrorOf returns an empty text when nothing is thrown. The two refusals before must leave the
    // dialog able to save.
    EXPECT_TRUE(testsupport::ErrorOf([&] { dialog->Save(); }).isEmpty());
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    EXPECT_TRUE(Transaction->Active()) << "committed keeping its context";
    EXPECT_EQ(Value(QStringLiteral("select PLATNOSTDO from OPRAVNENIZKOUSKY where IDSVARECE = :I"),
                    {{QStringLiteral("I"), novak}})
                  .toDate(),
              QDate(2025, 12, 31));

    // Storno of a new row leaves no row.
    auto second = NewRowDialog();
    second->cxmeRC->setText(QStringLiteral("ID ") + QString::number(novak));
    second->Lookup();
    second->Cancel();
    EXPECT_EQ(second->ModalResult(), mrCancel);
    // The one row is that of the first dialog. Browse in the next check shows that the appended
    // row was dropped and is not still pending.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY")).toInt(), 1);
    EXPECT_EQ(Rows->State(), db::DataSetState::Browse);
}

TEST_F(EditQualificationTest, AProlongationKeepsItsKind)
{
    const qint64 novak = AddWelder(QStringLiteral("8512150009"), QLatin1Char('1'), QStringLiteral("NOVÁK"));
    // The row is filled before Prepare, as a caller prolonging a qualification would do.
    // NewRowDialog appends an empty row and would not serve here.
    Rows->Append();
    Rows->SetValue(QStringLiteral("IDSVARECE"), novak);
    // Kind 2 has no validity, and the test types no end date; the save below passes nevertheless.
    Rows->SetValue(QStringLiteral("IDDRUHU"), 2);
    TFormEditQualification dialog(*DM);
    dialog.FormCreate();
    dialog.Prepare(*Rows, false);
    // The kind is locked but still shown by its name, and the locked value must be the one that is
    // saved.
    EXPECT_FALSE(dialog.cxlcbDruh->isEnabled());
    EXPECT_EQ(dialog.cxlcbDruh->currentText(), QStringLiteral("Vazač"));
    EXPECT_EQ(dialog.lblJmeno->text(), QStringLiteral("NOVÁK Jan")) << "the row's worker is shown";
    TMEditRepository::SetDateValue(*dialog.cxdeDatumZkousky, QDate(2024, 6, 1));
    EXPECT_TRUE(testsupport::ErrorOf([&] { dialog.Save(); }).isEmpty());
    EXPECT_EQ(Value(QStringLiteral("select IDDRUHU from OPRAVNENIZKOUSKY")).toInt(), 2);
}

} // namespace
