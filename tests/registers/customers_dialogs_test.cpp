// The school and technologist dialogs: the checks in their order, the
// division rule, posting without committing, a school's key change
// reaching its closed course, and the technologist's welder import.
#include "core/MEExceptions.h"
#include "core/UMDMANBIntf.h"
#include "core/UMLookupComboBox.h"
#include "core/UMNotBuiltYet.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UOdberSkola.h"
#include "registers/UOdberTechnolog.h"
#include "tests/registers/registers_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Gives values that pass every check for the kind, so that each case spoils just what it is about.
// The card parts are filled for a school and the names for a technologist; the fields of the other
// kind stay as the struct leaves them.
TOdberValues Valid(TOdberKind AKind)
{
    TOdberValues v;
    v.ZO = QStringLiteral("12");
    v.Divize = QStringLiteral("1");
    v.EvCislo = QStringLiteral("7");
    v.Adresa = QStringLiteral("Dlouhá 1, Brno");
    if (AKind == TOdberKind::Skola) {
        v.Prukaz2 = QStringLiteral("15");
        v.Prukaz3 = QStringLiteral("B");
    } else {
        v.Prijmeni = QStringLiteral("Novák");
        v.Jmeno = QStringLiteral("Jan");
    }
    return v;
}

} // namespace

TEST(CustomerChecks, EightChecksInTheirOrderWithTheirTexts)
{
    using K = TOdberKind;
    // An empty Field with an empty Message means that the values pass. Where a case spoils two
    // values, the expected field is the one checked first: clearing ZO and Adresa must report ZO,
    // which pins the order of the checks. The limits are tried on both sides, as with card number
    // 999 accepted and 1000 refused.
    const struct {
        K Kind;
        std::function<void(TOdberValues &)> Change;
        const char *Field;
        const char *Message;
    } cases[] = {
        {K::Skola, [](TOdberValues &v) { v.ZO.clear(); v.Adresa.clear(); }, "ZO", "Číslo zkušební organizace je nutno zadat"},
        {K::Technolog, [](TOdberValues &v) { v.ZO = QStringLiteral("0"); }, "ZO", "Číslo zkušební organizace musí být větší než 0"},
        {K::Skola, [](TOdberValues &v) { v.Divize.clear(); v.EvCislo.clear(); }, "DIVIZE", "Číslo divize zkušební organizace je nutno zadat"},
        {K::Skola, [](TOdberValues &v) { v.Divize = QStringLiteral("0"); }, "DIVIZE", "Číslo divize zkušební organizace musí být 1 až 3"},
        {K::Technolog, [](TOdberValues &v) { v.Divize = QStringLiteral("4"); }, "DIVIZE", "Číslo divize zkušební organizace musí být 1 až 3"},
        {K::Technolog, [](TOdberValues &v) { v.EvCislo = QStringLiteral(" "); v.Jmeno.clear(); }, "EVCISLO", "Evidenční číslo je nutno zadat"},
        {K::Skola, [](TOdberValues &v) { v.Adresa = QStringLiteral("\n"); v.Prukaz3.clear(); }, "ADRESA", "Adresu je nutno zadat"},
        {K::Technolog, [](TOdberValues &v) { v.Adresa.clear(); v.Prijmeni.clear(); }, "ADRESA", "Adresu  je nutno zadat"},
        {K::Skola, [](TOdberValues &v) { v.Prukaz2 = QStringLiteral("1000"); }, "PRUKAZ2", "Číslo průkazu musí být 0 až 999"},
        {K::Skola, [](TOdberValues &v) { v.Prukaz2.clear(); }, "PRUKAZ2", "Číslo průkazu musí být 0 až 999"},
        {K::Skola, [](TOdberValues &v) { v.Prukaz2 = QStringLiteral("0"); }, "", ""},
        {K::Skola, [](TOdberValues &v) { v.Prukaz2 = QStringLiteral("999"); }, "", ""},
        {K::Skola, [](TOdberValues &v) { v.Prukaz3.clear(); }, "PRUKAZ3", "Doplněk průkazu musí být A až Z"},
        {K::Skola, [](TOdberValues &v) { v.Prukaz3 = QStringLiteral("a"); }, "PRUKAZ3", "Doplněk průkazu musí být A až Z"},
        {K::Technolog, [](TOdberValues &v) { v.Prijmeni.clear(); v.Jmeno.clear(); }, "PRIJMENI", "Příjmení je nutno zadat"},
        {K::Technolog, [](TOdberValues &v) { v.Jmeno.clear(); }, "JMENO", "Jméno je nutno zadat"},
        {K::Technolog, [](TOdberValues &) {}, "", ""},
    };
    int i = 0;
    for (const auto &c : cases) {
        TOdberValues values = Valid(c.Kind);
        // Each case gets a fresh copy of the valid values, so nothing spoiled by one row reaches
        // the next.
        c.Change(values);
        const TOdberCheck check = CheckOdber(c.Kind, values);
        EXPECT_EQ(check.Field, QString::fromUtf8(c.Field)) << "case " << i;
        // The texts are compared exactly. The address message of the technologist has two blanks
        // after its first word and that of the school has one, so they can't be merged.
        EXPECT_EQ(check.Message, QString::fromUtf8(c.Message)) << "case " << i;
        ++i;
    }
}

// Everything a test opens or posts goes through one transaction, Tr, while Value and Exec of the
// base fixture work outside it. That is how a test tells a posted row from a committed one.
class CustomersDBTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        Tr = std::make_unique<db::Transaction>(DM->Database());
        // The import is a global hook that a test replaces, so the former one is kept to be put
        // back.
        FormerImport = TechnologistWeldersImport;
    }
    void TearDown() override
    {
        // The service and the import hook set by a test capture its local variables by reference.
        // Those are gone by now, so both must be replaced before anything could call them.
        SetDMANBService({});
        TechnologistWeldersImport = FormerImport;
        // Tr was built on the database of DM and has to go before the base fixture tears down. The
        // data sets that point to it are locals of the test body and are already destroyed.
        Tr.reset();
        RegistersDBTest::TearDown();
    }

    TTechnologistWeldersImport FormerImport;

    // Reads and updates share Tr, so a posted row waits there until the test commits. The table
    // name goes into the SQL as it is, and the table must have the three key columns used for the
    // order. The caller owns the data set, which must not outlive Tr.
    std::unique_ptr<db::DataSet> Open(const QString &ATable)
    {
        auto ds = std::make_unique<db::DataSet>(&DM->Database());
        ds->SetTransaction(Tr.get());
        ds->SetUpdateTransaction(Tr.get());
        ds->SetSelectSQL(QStringLiteral("select * from %1 order by ZO, DIVIZE, EVCISLO").arg(ATable));
        ds->Open();
        return ds;
    }

    std::unique_ptr<db::Transaction> Tr;
};

TEST_F(CustomersDBTest, DivisionFollowsTheOrganisationNumber)
{
    auto skoly = Open(QStringLiteral("SKOLY"));
    skoly->Append();
    TFormEditSkola dialog;
    dialog.SetRecord(*skoly);
    // Any number other than DividedOrganisationZO locks the division at 1.
    dialog.edZO->setText(QStringLiteral("5"));
    EXPECT_FALSE(dialog.cbDivize->isEnabled());
    EXPECT_EQ(dialog.cbDivize->KeyValue().toInt(), 1);
    dialog.edZO->setText(QString::number(DividedOrganisationZO));
    ASSERT_TRUE(dialog.cbDivize->isEnabled());
    ASSERT_TRUE(dialog.cbDivize->SetKeyValue(3));
    dialog.edEvCislo->setText(QStringLiteral("4"));
    // Typing the registration number must not reset the chosen division. The key text pads that
    // number to three digits, 4 to 004, and leaves the division out.
    EXPECT_EQ(dialog.cbDivize->KeyValue().toInt(), 3);
    EXPECT_EQ(dialog.edKlicSkoly->text(), QStringLiteral("%1-004").arg(DividedOrganisationZO));
    dialog.edZO->setText(QStringLiteral("12"));
    // Leaving the divided organisation drops the chosen 3 and brings back 1; otherwise a locked
    // control would keep a division that the user can't correct.
    EXPECT_EQ(dialog.cbDivize->KeyValue().toInt(), 1);
    // The registration number is still 4, but without an organisation there is no key to show.
    dialog.edZO->clear();
    EXPECT_TRUE(dialog.edKlicSkoly->text().isEmpty());
}

TEST_F(CustomersDBTest, FailedCheckFocusesItsControlAndNewSchoolIsPostedNotCommitted)
{
    auto skoly = Open(QStringLiteral("SKOLY"));
    skoly->Append();
    TFormEditSkola dialog;
    dialog.SetRecord(*skoly);
    dialog.UpdateCaption();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nová svářečská škola"));
    dialog.edZO->setText(QStringLiteral("12"));
    dialog.edEvCislo->setText(QStringLiteral("7"));
    try {
        // The number, the division and the registration number are valid by now, so the address is
        // the first check to fail. FAIL returns from the test instead of throwing, so the handler
        // below can't swallow it.
        dialog.SaveExecute();
        FAIL() << "no check failed";
    } catch (const EMEControlDataError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Adresu je nutno zadat"));
        EXPECT_EQ(e.Control(), dialog.mmAdresa);
    }
    // A refused save leaves the new row pending, which lets the same dialog be corrected and saved
    // again below.
    EXPECT_EQ(skoly->State(), db::DataSetState::Insert);
    dialog.mmAdresa->setPlainText(QStringLiteral("Dlouhá 1\r\nBrno"));
    dialog.edPrukaz2->setText(QStringLiteral("15"));
    // The letter is raised to a capital on entry; the check itself accepts A to Z and refuses a
    // small letter.
    dialog.edPrukaz3->setText(QStringLiteral("c"));
    EXPECT_EQ(dialog.edPrukaz3->text(), QStringLiteral("C"));
    dialog.SaveExecute();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(skoly->State(), db::DataSetState::Browse);
    EXPECT_EQ(skoly->Value(QStringLiteral("SPOLCISELNARADA")).toInt(), 0);
    // Posted in the caller's transaction, not committed.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from SKOLY where ZO = 12 and EVCISLO = 7")).toInt(), 0);
    // Commits but keeps the transaction context, so the open data set stays usable. From here on
    // Value sees the row.
    Tr->CommitRetaining();
    EXPECT_EQ(Value(QStringLiteral("select PRUKAZ2 || PRUKAZ3 from SKOLY where ZO = 12 and EVCISLO = 7")).toString(),
              QStringLiteral("15C"));
}

TEST_F(CustomersDBTest, SchoolKeyChangeMovesItsClosedBasicCourse)
{
    Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, ADRESA, PRUKAZ2, PRUKAZ3) values (12, 1, 7, 'Brno', '1', 'A')"));
    // The course carries the same key as the school, 12, 1, 7, and is closed. The save has to
    // change its key all the same.
    Exec(QStringLiteral("insert into APROTOKOLYZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL, UZAVRENO) values (12, 1, 7, 1, 1)"));
    auto skoly = Open(QStringLiteral("SKOLY"));
    skoly->Edit();
    TFormEditSkola dialog;
    dialog.SetRecord(*skoly);
    dialog.UpdateCaption();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Svářečská škola 12-007"));
    dialog.edEvCislo->setText(QStringLiteral("8"));
    dialog.SaveExecute();
    Tr->CommitRetaining();
    // The course is looked up by its protocol number, because its key is what changes, from 7 to
    // 8.
    EXPECT_EQ(Value(QStringLiteral("select EVCISLO from APROTOKOLYZAKLADNI where PROTOKOL = 1")).toInt(), 8);
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from APROTOKOLYZAKLADNI where PROTOKOL = 1")).toInt(), 1);
    // The trigger must exist and be active after the save: a count of 0 would mean that it was
    // dropped or left switched off for every later change of a course.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = "
                                   "'TR_APROTOKOLYZAKLADNI_BIUD' and RDB$TRIGGER_INACTIVE = 0"))
                  .toInt(),
              1);
}

TEST_F(CustomersDBTest, ImportOfWeldersGivesTheModuleBackOnEveryPath)
{
    int uses = 0;
    // The first function hands the module out and the second takes it back, so uses is 0 when the
    // calls balance. The pointer is merely a non-null address and must never be dereferenced; the
    // import hooks below ignore it.
    SetDMANBService({[&](bool AConnect) -> TDMANB * {
                         EXPECT_TRUE(AConnect);
                         ++uses;
                         return reinterpret_cast<TDMANB *>(&uses);
                     },
                     [&] { return --uses; }});
    auto technologove = Open(QStringLiteral("TECHNOLOGOVE"));
    technologove->Append();
    TFormEditTechnolog dialog;
    dialog.SetRecord(*technologove);
    // The import needs a complete key. It stays disabled with nothing typed and with the
    // organisation alone; the division needs no typing, since organisation 12 sets it to 1.
    EXPECT_FALSE(dialog.ActionImportWelders->isEnabled());
    dialog.edZO->setText(QStringLiteral("12"));
    EXPECT_FALSE(dialog.ActionImportWelders->isEnabled());
    dialog.edEvCislo->setText(QStringLiteral("9"));
    ASSERT_TRUE(dialog.ActionImportWelders->isEnabled());

    TCustomer seen;
    TechnologistWeldersImport = [&](TDMANB &, const TCustomer &ACustomer) {
        EXPECT_EQ(uses, 1);
        seen = ACustomer;
        return 7;
    };
    dialog.ActionImportWeldersExecute();
    EXPECT_EQ(uses, 0);
    EXPECT_EQ(seen, TCustomer::Create(QStringLiteral("T"), 12, 1, 9));
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("Ze serveru ANB bylo získáno 7 svářečů")), 1);

    // The body just throws, so without the stated return type the lambda would return void and not
    // fit the hook.
    TechnologistWeldersImport = [](TDMANB &, const TCustomer &) -> int { throw Exception(QStringLiteral("PIN nesouhlasí")); };
    // The error has to reach the caller, and the module must be given back on the way out, which
    // the next line checks.
    EXPECT_THROW(dialog.ActionImportWeldersExecute(), Exception);
    EXPECT_EQ(uses, 0);
    // Still the one message of the first import: a failed import reports no number of welders.
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("Ze serveru ANB")), 1);
}
