// The registers' dialogs that reach the national body: the personal-data
// dialog's "Načíst z ANB", the qualification dialog's welder fetched by ID
// and the technologist dialog's welder import, against the stand-in of the
// national body's database on the server.
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UEditQualification.h"
#include "registers/UInputPIN.h"
#include "registers/UOdberTechnolog.h"
#include "registers/UOpravaSvarece.h"
#include "tests/registers/anb_fixture.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Runs three dialogs against welder rows planted on the server side and checks what each brings
// over: fields and dataset state, a qualification's worker, or a count of imported people. The
// tests plant a row with AddServerWelder where they need a particular welder, then drive the
// dialog's own methods without showing it. Questions holds the scripted answers and records the
// messages asked. Two of the tests end by checking that the connection module was released, while
// the third takes and frees it itself.
class ANBWelderRecordsTest : public ANBTest
{
protected:
    void AddServerWelder(qint64 AID, const TMERCRec &ARC, const QString &APrijmeni)
    {
        // The birth number is not stored as such: FromRC turns it into the two birth columns, so a
        // row is found only if the dialog derives the same pair from what is typed.
        const TMEDatumNarRec stored = TMEDatumNarRec::FromRC(ARC);
        ServerExec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) "
                                  "values (:I, :D, :D1, :P, 'Jan')"),
                   {{QStringLiteral("I"), AID},
                    {QStringLiteral("D"), stored.DatumNar},
                    {QStringLiteral("D1"), QString::fromLatin1(stored.DatumNar1)},
                    {QStringLiteral("P"), APrijmeni}});
    }
};

// The two halves differ only in the extra character after the birth number, 1 against 2, which
// shows that it takes part in the match.
TEST_F(ANBWelderRecordsTest, ANewWelderIsReplacedByTheOneTheNationalBodyKnows)
{
    ANB_REQUIRE_SERVER();
    AddServerWelder(1100, TMERCRec::Create(QStringLiteral("8005121234"), QLatin1Char('1')), QStringLiteral("ŠŤASTNÝ"));
    TFormEditWelder dialog(*DM);
    dialog.FormCreate();
    dialog.PrepareInsert();
    // The masked form with dots and slash stands for the same digits as the plain 8005121234
    // planted above.
    dialog.cxmeRC->setText(QStringLiteral("80.05.12/1234"));
    dialog.cxmeRC1->setText(QStringLiteral("1"));
    dialog.LoadWelderFromANB();
    EXPECT_EQ(dialog.pFIBdsEditWelder->State(), db::DataSetState::Edit) << "now editing the imported welder";
    EXPECT_EQ(dialog.cxdbteIDSvarece->text(), QStringLiteral("1100"));
    EXPECT_EQ(dialog.cxdbtePrijmeni->text(), QStringLiteral("ŠŤASTNÝ"));

    // A number the national body does not know.
    TFormEditWelder other(*DM);
    other.FormCreate();
    other.PrepareInsert();
    other.cxmeRC->setText(QStringLiteral("80.05.12/1234"));
    other.cxmeRC1->setText(QStringLiteral("2"));
    other.LoadWelderFromANB();
    // A miss must leave the dialog inserting, so that the user can go on typing the new welder.
    EXPECT_EQ(other.pFIBdsEditWelder->State(), db::DataSetState::Insert);
    ASSERT_FALSE(Questions.Asked.empty());
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Svářeč nebyl v databázi ANB nalezen"));
    EXPECT_FALSE(IsDMANBConnected()) << "the module is given back";
}

TEST_F(ANBWelderRecordsTest, AQualificationsWorkerMissingHereIsFetchedByID)
{
    ANB_REQUIRE_SERVER();
    AddServerWelder(2200, TMERCRec::Create(QStringLiteral("7561010006"), QLatin1Char('6')), QStringLiteral("ČERNÁ"));
    // Declared before the dataset and the dialog, so it is destroyed after both of them, which
    // still refer to it.
    db::Transaction transaction(DM->Database());
    db::DataSet rows(&DM->Database());
    rows.SetTransaction(&transaction);
    rows.SetUpdateTransaction(&transaction);
    rows.SetSelectSQL(QStringLiteral("select * from OPRAVNENIZKOUSKY"));
    rows.SetUpdateTable(QStringLiteral("OPRAVNENIZKOUSKY"));
    rows.Open();
    rows.Append();
    TFormEditQualification dialog(*DM);
    dialog.FormCreate();
    dialog.Prepare(rows, true);
    // The answer has to be in place before Lookup, which asks during the call.
    Questions.Answers = {MEMsgResult::idYes};
    // The prefix ID makes the birth number box take a welder's key: ID 2200 ends up as 2200 in
    // IDSVARECE.
    dialog.cxmeRC->setText(QStringLiteral("ID 2200"));
    dialog.Lookup();
    EXPECT_EQ(rows.Value(QStringLiteral("IDSVARECE")).toLongLong(), 2200);
    EXPECT_EQ(dialog.lblJmeno->text(), QStringLiteral("ČERNÁ Jan"));
    EXPECT_FALSE(IsDMANBConnected()) << "the module is given back";
}

TEST_F(ANBWelderRecordsTest, TheTechnologistDialogsImportAsksThePINAndBringsHisWelders)
{
    ANB_REQUIRE_SERVER();
    TDMANB *module = GetDMANB(true);
    // Registered before the import, because the PIN dialog opens inside that call and would
    // otherwise find nobody to fill it in.
    AcceptNextDialog<TFormInputPIN>([](TFormInputPIN &ADialog) { ADialog.cxmePIN->setText(QStringLiteral("12345")); });
    EXPECT_EQ(TechnologistWeldersImport(*module, TCustomer::Create(QStringLiteral("T"), 1, 0, 5)), 3);
    // This test took the module with GetDMANB, so it also gives it back; the import only borrows
    // it.
    FreeDMANB();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 3);
}

} // namespace
