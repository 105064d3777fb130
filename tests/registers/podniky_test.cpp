// The address book: the company, contact and category dialogs against the
// database, the window's category filter, the register's company already
// present, the e-mail address and the label settings.
#include "core/MEExceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UEditKategorie.h"
#include "registers/UEditPodnik.h"
#include "registers/UEditPodnikKontakt.h"
#include "registers/UPodniky.h"
#include "registers/UPrintLabelsDialog.h"
#include "support/ErrorOf.h"
#include "tests/registers/ares_replies.h"
#include "tests/registers/ares_test_server.h"
#include "tests/registers/registers_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::ErrorOf;

// Checks the address book from its smallest part up: the mailto address, then the edit dialogs
// over one dataset row, then the window with those dialogs replaced by callbacks, and last the
// label settings. The database tests share a fixture whose transaction carries their datasets, and
// the window tests extend it with companies and categories. Instead of running a dialog modally, a
// test fills its fields, calls the save or action method itself and reads the outcome back with a
// query of its own. Questions get their answers from a list set beforehand and are recorded for
// checking.
TEST(PodnikyMail, MailtoKeepsEveryAddressOneRecipient)
{
    const struct {
        QStringList Addresses;
        const char *Url;
    } cases[] = {
        {{QStringLiteral("info@kovo.cz")}, "mailto:info@kovo.cz"},
        {{QStringLiteral("a@b.cz"), QStringLiteral("c@d.cz")}, "mailto:a@b.cz,c@d.cz"},
        {{QStringLiteral("x@y.cz?subject=Ahoj&body=zlo")}, "mailto:x@y.cz%3Fsubject%3DAhoj%26body%3Dzlo"},
        {{QStringLiteral("a&cc=b@c.cz")}, "mailto:a%26cc%3Db@c.cz"},
        {{QStringLiteral("--attach=/etc/passwd@x.cz")}, "mailto:--attach%3D%2Fetc%2Fpasswd@x.cz"},
        {{QStringLiteral("a,b@c.cz")}, "mailto:a%2Cb@c.cz"},
    };
    for (const auto &c : cases) {
        const QUrl url = MailtoUrl(c.Addresses);
        // Compared fully encoded, since the default form of toString may show some escapes
        // decoded.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.Url));
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        // An empty query means that no part of an address turned into a subject, a body or a
        // further recipient.
        EXPECT_TRUE(url.query().isEmpty());
    }
}

class PodnikyDBTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        Tr = std::make_unique<db::Transaction>(DM->Database());
    }
    void TearDown() override
    {
        // The transaction was started on the fixture's database, so it ends before the base class
        // cleans up.
        Tr.reset();
        RegistersDBTest::TearDown();
    }

    // Opens an editable dataset. Tr serves both reading and writing, so the result must be gone
    // before TearDown; ATable and the key ID say which row a posted change goes to.
    std::unique_ptr<db::DataSet> Query(const QString &ASQL, const QString &ATable)
    {
        auto ds = std::make_unique<db::DataSet>(&DM->Database());
        ds->SetTransaction(Tr.get());
        ds->SetUpdateTransaction(Tr.get());
        ds->SetSelectSQL(ASQL);
        ds->SetUpdateTable(ATable);
        ds->SetKeyFields({QStringLiteral("ID")});
        ds->Open();
        return ds;
    }

    // Takes the ID from the generator first, so that it can be returned without searching for the
    // new row. An empty AIC is stored as null, not as an empty text.
    int AddFirm(const QString &AName, const QString &AIC = QString())
    {
        const int id = Value(QStringLiteral("select gen_id(GEN_PODNIKY_ID, 1) from RDB$DATABASE")).toInt();
        Exec(QStringLiteral("insert into PODNIKY (ID, NAZEV, MESTO, ICO) values (:I, :N, 'Brno', :C)"),
             {{QStringLiteral("I"), id}, {QStringLiteral("N"), AName}, {QStringLiteral("C"), AIC.isEmpty() ? QVariant() : AIC}});
        return id;
    }
    // The insert does not name an ID, so it is read back by the name; the names used within one
    // test have to differ.
    int AddCategory(const QString &AName)
    {
        Exec(QStringLiteral("insert into KATEGORIEADRESAR (NAZEV) values (:N)"), {{QStringLiteral("N"), AName}});
        return Value(QStringLiteral("select ID from KATEGORIEADRESAR where NAZEV = :N"), {{QStringLiteral("N"), AName}}).toInt();
    }

    std::unique_ptr<db::Transaction> Tr;
};

TEST_F(PodnikyDBTest, NewCompanyTypedNameLeadsTheAddressAndIsSaved)
{
    auto podniky = Query(QStringLiteral("select * from PODNIKY"), QStringLiteral("PODNIKY"));
    // The row has to be in insert state before the dialog is built: the title then says a new
    // company, while a row under Edit gives the company's name.
    podniky->Append();
    TFormEditPodnik dialog(*podniky);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nový podnik"));
    EXPECT_FALSE(dialog.Tabs->isTabVisible(2));
    EXPECT_EQ(dialog.edNazev->maxLength(), 100); // the column's length
    // Typed key by key, because QLineEdit reports such input as edited by the user, which setText
    // does not.
    QTest::keyClicks(dialog.edNazev, QStringLiteral("Kovo"));
    EXPECT_EQ(dialog.mmAdresa->toPlainText(), QStringLiteral("Kovo"));
    dialog.mmAdresa->setPlainText(QStringLiteral("Kovo\nDlouhá 1\n602 00 Brno"));
    // The first line of the address still equals the name, so it follows the typing from "Kovo" to
    // "Kovo s.r.o." while the street and the town below stay as they were.
    QTest::keyClicks(dialog.edNazev, QStringLiteral(" s.r.o."));
    EXPECT_EQ(dialog.mmAdresa->toPlainText(), QStringLiteral("Kovo s.r.o.\nDlouhá 1\n602 00 Brno"));

    // A refused save leaves the dialog usable: the same one is completed and saved next.
    EXPECT_EQ(ErrorOf([&] { dialog.SaveExecute(); }), QStringLiteral("Město je nutno zadat"));
    dialog.edMesto->setText(QStringLiteral("Brno"));
    dialog.SaveExecute();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    // Committed keeping the transaction's context.
    EXPECT_EQ(Value(QStringLiteral("select ADRESA from PODNIKY where NAZEV = 'Kovo s.r.o.'")).toString(),
              QStringLiteral("Kovo s.r.o.\nDlouhá 1\n602 00 Brno"));
    // The test never set an ID, so it must have been filled in on the way to the database.
    EXPECT_FALSE(Value(QStringLiteral("select ID from PODNIKY where NAZEV = 'Kovo s.r.o.'")).isNull());
}

TEST_F(PodnikyDBTest, RegisterRecordKeepsTheStreetUnderTheName)
{
    auto podniky = Query(QStringLiteral("select * from PODNIKY"), QStringLiteral("PODNIKY"));
    podniky->Append();
    TFormEditPodnik dialog(*podniky);
    TARESFirmRec firm;
    firm.Jmeno = QStringLiteral("Kovo & Syn s.r.o.");
    firm.DIC = QStringLiteral("CZ12345678");
    firm.Adresa.Ulice = QStringLiteral("Pražská");
    firm.Adresa.CisloDomovni = QStringLiteral("1234");
    firm.Adresa.Psc = QStringLiteral("53002");
    firm.Adresa.Obec = QStringLiteral("Pardubice");
    // Fills the fields from a record without asking a server. The name, the street with its number
    // and the postal code with the town each make one line, and 53002 is written as 530 02.
    dialog.ApplyFirmRec(firm);
    EXPECT_EQ(dialog.mmAdresa->toPlainText(), QStringLiteral("Kovo & Syn s.r.o.\nPražská 1234\n530 02 Pardubice"));
    EXPECT_EQ(dialog.edMesto->text(), QStringLiteral("Pardubice"));
    EXPECT_EQ(dialog.edDIC->text(), QStringLiteral("CZ12345678"));
    // The record carried no IČ, so there is nothing to look up yet; entering one enables the
    // action.
    EXPECT_FALSE(dialog.ActionLoadFromAres->isEnabled());
    dialog.edICO->setText(QStringLiteral("12345678"));
    EXPECT_TRUE(dialog.ActionLoadFromAres->isEnabled());
}

TEST_F(PodnikyDBTest, CompanyTakenFromTheRegisterServer)
{
    TAresTestServer server;
    server.SetReply(QStringLiteral("12345678"), aresreplies::Basic("12345678", QStringLiteral("Kovo & Syn s.r.o.")));
    // A reply with a count of zero and no content, which the dialog has to report as not found.
    server.SetReply(QStringLiteral("87654321"), aresreplies::Root("basic", 0, QByteArray()));
    auto podniky = Query(QStringLiteral("select * from PODNIKY"), QStringLiteral("PODNIKY"));
    podniky->Append();
    TFormEditPodnik dialog(*podniky);
    // Directs the lookup to the test server, so the public register is not contacted.
    dialog.AresBaseURL = server.BaseURL();
    dialog.edICO->setText(QStringLiteral("87654321"));
    EXPECT_EQ(ErrorOf([&] { dialog.ActionLoadFromAresExecute(); }), QStringLiteral("Záznam nebyl v databázi ARES nalezen"));
    // The failed lookup has to leave the form untouched; the next one uses the same dialog.
    EXPECT_TRUE(dialog.edNazev->text().isEmpty());
    dialog.edICO->setText(QStringLiteral("12345678"));
    dialog.ActionLoadFromAresExecute();
    EXPECT_EQ(server.Requests().back().Path, QStringLiteral("/cgi-bin/ares/darv_bas.cgi"));
    EXPECT_EQ(dialog.edNazev->text(), QStringLiteral("Kovo & Syn s.r.o."));
    // The town is required for saving and was not typed here, so it has to come from the
    // register's reply.
    dialog.SaveExecute();
    EXPECT_EQ(Value(QStringLiteral("select ADRESA from PODNIKY where ICO = '12345678'")).toString(),
              QStringLiteral("Kovo & Syn s.r.o.\nPražská 1234/5\n530 02 Pardubice")); // the memo's lines end in LF
    EXPECT_EQ(Value(QStringLiteral("select DIC || ' ' || MESTO from PODNIKY where ICO = '12345678'")).toString(),
              QStringLiteral("CZ12345678 Pardubice"));
}

TEST_F(PodnikyDBTest, ContactRoundTripWithCapitalsAndDisplayName)
{
    const int firm = AddFirm(QStringLiteral("Kovo"));
    auto kontakty = Query(QStringLiteral("select * from KONTAKTY"), QStringLiteral("KONTAKTY"));
    kontakty->Append();
    // The caller links the contact to its company before the dialog opens; the dialog itself is
    // given only the company's name.
    kontakty->SetValue(QStringLiteral("IDPODNIKU"), firm);
    TFormEditPodnikKontakt dialog(*kontakty, QStringLiteral("Kovo"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nový kontakt"));
    EXPECT_EQ(ErrorOf([&] { dialog.SaveExecute(); }), QStringLiteral("Křestní jméno je nutno zadat"));
    // Typed in small letters on purpose: the capitals come from the fields, and the display name
    // is put together from both, "jan" and "novak" giving "Jan Novak".
    QTest::keyClicks(dialog.edJmeno, QStringLiteral("jan"));
    QTest::keyClicks(dialog.edPrijmeni, QStringLiteral("novak"));
    EXPECT_EQ(dialog.edJmeno->text(), QStringLiteral("Jan"));
    EXPECT_EQ(dialog.edPrijmeni->text(), QStringLiteral("Novak"));
    EXPECT_EQ(dialog.edCeleJmeno->text(), QStringLiteral("Jan Novak"));
    dialog.SaveExecute();
    EXPECT_EQ(Value(QStringLiteral("select CELEJMENO from KONTAKTY where IDPODNIKU = :F"), {{QStringLiteral("F"), firm}})
                  .toString(),
              QStringLiteral("Jan Novak"));
}

TEST_F(PodnikyDBTest, CategoryRoundTripAndMembershipThroughTheCompanyDialog)
{
    auto kategorie = Query(QStringLiteral("select * from KATEGORIEADRESAR"), QStringLiteral("KATEGORIEADRESAR"));
    kategorie->Append();
    {
        TFormEditKategorie dialog(*kategorie);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nová kategorie"));
        EXPECT_EQ(ErrorOf([&] { dialog.SaveExecute(); }), QStringLiteral("Název kategorie je nutno zadat"));
        dialog.edNazev->setText(QStringLiteral("Zákazníci"));
        dialog.SaveExecute();
    }
    const int category = Value(QStringLiteral("select ID from KATEGORIEADRESAR where NAZEV = 'Zákazníci'")).toInt();
    // A missing row would give a null and so 0, which makes this also the check that the category
    // was saved.
    ASSERT_GT(category, 0);

    const int firm = AddFirm(QStringLiteral("Kovo"));
    auto podniky = Query(QStringLiteral("select * from PODNIKY"), QStringLiteral("PODNIKY"));
    ASSERT_TRUE(podniky->Locate(QStringLiteral("ID"), {firm}));
    podniky->Edit();
    TFormEditPodnik dialog(*podniky);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Podnik \"Kovo\""));
    // The company belongs to no category yet, so the dialog lists every category and not only
    // those it is a member of.
    ASSERT_EQ(dialog.IBCQueryKategorie->RecordCount(), 1);
    const int ano = dialog.IBCQueryKategorie->FieldIndex(QStringLiteral("ANO"));
    // Emits the view's signal by hand in place of a mouse click on the ANO cell, which ticks the
    // only category.
    emit dialog.tvKategorie->clicked(dialog.tvKategorie->model()->index(0, ano));
    dialog.SaveExecute();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from KATEGORIEPODNIKY where PODNIK = :P and KATEGORIE = :K"),
                    {{QStringLiteral("P"), firm}, {QStringLiteral("K"), category}})
                  .toInt(),
              1);
}

// Each category holds one company, Kovo in Zákazníci and Plast in Dodavatelé, and Dřevo is in
// none, so the row count tells which ticks took effect. The form is created only after these rows
// exist, because InitForm loads them. The default edit callback counts its calls and answers as if
// the dialog had been cancelled; a test that needs more replaces it.
class PodnikyWindowTest : public PodnikyDBTest
{
protected:
    void SetUp() override
    {
        PodnikyDBTest::SetUp();
        Kovo = AddFirm(QStringLiteral("Kovo"), QStringLiteral("12345678"));
        Plast = AddFirm(QStringLiteral("Plast"));
        AddFirm(QStringLiteral("Dřevo"));
        Zakaznici = AddCategory(QStringLiteral("Zákazníci"));
        Dodavatele = AddCategory(QStringLiteral("Dodavatelé"));
        Exec(QStringLiteral("insert into KATEGORIEPODNIKY (PODNIK, KATEGORIE) values (%1, %2)").arg(Kovo).arg(Zakaznici));
        Exec(QStringLiteral("insert into KATEGORIEPODNIKY (PODNIK, KATEGORIE) values (%1, %2)").arg(Plast).arg(Dodavatele));
        Form = std::make_unique<TFormPodniky>();
        Form->FormCreate();
        Form->InitForm();
        Form->OnEditPodnik = [this](db::DataSet &) {
            ++Edited;
            return false;
        };
    }
    void TearDown() override
    {
        // The form goes first, while the database its datasets use is still there.
        Form.reset();
        PodnikyDBTest::TearDown();
    }

    int Kovo = 0, Plast = 0, Zakaznici = 0, Dodavatele = 0, Edited = 0;
    std::unique_ptr<TFormPodniky> Form;
};

TEST_F(PodnikyWindowTest, FilterByTickedCategories)
{
    EXPECT_EQ(Form->RowCount(), 3);
    ASSERT_EQ(Form->tvKategorie->count(), 2);
    Form->SetFilterKategorie(true);
    // The filter with nothing ticked shows no company, rather than all of them.
    EXPECT_EQ(Form->RowCount(), 0);
    Form->SetKategorieChecked(Zakaznici, true);
    EXPECT_EQ(Form->RowCount(), 1);
    EXPECT_EQ(Form->IBCQueryPodniky->Value(QStringLiteral("NAZEV")).toString(), QStringLiteral("Kovo"));
    Form->SetKategorieChecked(Dodavatele, true);
    // Ticked categories add up: a company in either one is shown, so Kovo and Plast make 2.
    EXPECT_EQ(Form->RowCount(), 2);

    // Refreshing unchecks every category (the filter stays on).
    Form->RefreshKategorie();
    for (int i = 0; i < Form->tvKategorie->count(); ++i)
        EXPECT_EQ(Form->tvKategorie->item(i)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Form->RowCount(), 0);
    Form->SetFilterKategorie(false);
    EXPECT_EQ(Form->RowCount(), 3);
}

TEST_F(PodnikyWindowTest, RegisterCompanyAlreadyPresentAsksAndNoFocusesIt)
{
    // Takes the place of the register search; true means that a company was chosen. Its name
    // differs from the stored "Kovo", so only the IČ can reveal the duplicate.
    Form->OnSearchFirmInARES = [](TARESFirmRec &AFirm) {
        AFirm.IC = QStringLiteral("12345678");
        AFirm.Jmeno = QStringLiteral("Kovo a.s.");
        return true;
    };
    Questions.Answers = {MEMsgResult::idNo};
    Form->ActionInsertPodnikFromARESExecute();
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text,
              QStringLiteral("V databázi již existuje firma \"Kovo\" IČ 12345678, opravdu chcete pokračovat v přidání firmy?"));
    // No default button is requested here, whereas the question before deleting sets mbDefButton2.
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbDefButtonMask, 0);
    EXPECT_EQ(Edited, 0);
    // After No the user ends on the company already present, and the edit callback was not
    // reached.
    EXPECT_EQ(Form->FocusedValue(QStringLiteral("ID")).toInt(), Kovo);

    // Yes goes on with a new row carrying the register's name as its
    // address's first line.
    Questions.Answers = {MEMsgResult::idYes};
    QString address;
    // Reads the address while the row is still being inserted, then cancels.
    Form->OnEditPodnik = [&](db::DataSet &ADataSet) {
        address = ADataSet.Value(QStringLiteral("ADRESA")).toString();
        return false;
    };
    Form->ActionInsertPodnikFromARESExecute();
    // The window writes CR LF here, while an address saved from the dialog's memo has LF alone.
    EXPECT_TRUE(address.startsWith(QStringLiteral("Kovo a.s.\r\n")));
    // Cancelling must drop the started row: the dataset is out of insert state and the table still
    // has its 3 companies.
    EXPECT_EQ(Form->IBCQueryPodniky->State(), db::DataSetState::Browse);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from PODNIKY")).toInt(), 3);
}

TEST_F(PodnikyWindowTest, NewCompanyIsCommittedSelectedAndInThePresets)
{
    Form->OnEditPodnik = [](db::DataSet &ADataSet) {
        EXPECT_FALSE(ADataSet.Value(QStringLiteral("ID")).isNull()); // from the generator
        ADataSet.SetValue(QStringLiteral("NAZEV"), QStringLiteral("Armatury"));
        ADataSet.SetValue(QStringLiteral("MESTO"), QStringLiteral("Brno"));
        // The callback only posts; committing and reloading are left to the window, which is what
        // the checks below rely on.
        ADataSet.Post();
        return true;
    };
    Form->ActionInsertPodnikExecute();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from PODNIKY where NAZEV = 'Armatury'")).toInt(), 1);
    EXPECT_EQ(Form->RowCount(), 4);
    EXPECT_EQ(Form->FocusedValue(QStringLiteral("NAZEV")).toString(), QStringLiteral("Armatury"));
    // The new row is the whole selection, so a following print or mail would concern just this
    // company.
    EXPECT_EQ(Form->SelectedCount(), 1);
    TMPresetList *list = Presets->List(QStringLiteral("dxmdPodniky"));
    bool inPresets = false;
    // The shared presets have to learn of the company too, without the test reopening them.
    for (int r = 0; r < list->RowCount(); ++r)
        inPresets = inPresets || list->Value(r, QStringLiteral("NAZEV")).toString() == QStringLiteral("Armatury");
    EXPECT_TRUE(inPresets);
}

TEST_F(PodnikyWindowTest, PrintingAndMailNeedASelection)
{
    EXPECT_FALSE(Form->ActionPrintEnvelopeC5->isEnabled());
    EXPECT_FALSE(Form->ActionEmailPodnik->isEnabled());
    // Only the second address is filled, and for one company only. The change bypasses the form,
    // hence the refresh.
    Exec(QStringLiteral("update PODNIKY set EMAIL2 = 'info@kovo.cz' where ID = %1").arg(Kovo));
    Form->RefreshPodniky();
    Form->tvPodnik->selectAll();
    EXPECT_TRUE(Form->ActionPrintEnvelopeC5->isEnabled());
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Adresář firem, 3 záznamů, vybráno 3 záznamů"));
    QStringList launched;
    // Records the program and its arguments instead of starting it.
    Form->OnLaunchProgram = [&](const QString &AProgram, const QStringList &AArgs) {
        launched << AProgram << AArgs;
        return true;
    };
    Form->ActionEmailPodnikExecute();
    // Three companies are selected but one has an address; the other two add no empty recipients.
    EXPECT_EQ(launched, (QStringList{QStringLiteral("xdg-email"), QStringLiteral("mailto:info@kovo.cz")}));
}

TEST_F(PodnikyWindowTest, DeletingAsksWithNoAsDefault)
{
    ASSERT_TRUE(Form->FocusPodnik(Plast));
    Questions.Answers = {MEMsgResult::idNo};
    Form->ActionDeletePodnikExecute();
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Opravdu chcete odstranit firmu \"Plast\" ?"));
    // The second button is No, so pressing Enter by mistake deletes nothing.
    EXPECT_EQ(Questions.Asked.back().Flags & MEMsgFlags::mbDefButtonMask, MEMsgFlags::mbDefButton2);
    EXPECT_EQ(Form->RowCount(), 3);
    Questions.Answers = {MEMsgResult::idYes};
    Form->ActionDeletePodnikExecute();
    // Asked keeps growing over both attempts, so 2 means one question each.
    EXPECT_EQ(Questions.Asked.size(), 2u); // no second question from the dataset
    EXPECT_EQ(Value(QStringLiteral("select count(*) from PODNIKY")).toInt(), 2);
    // Plast's membership in Dodavatelé has to go with the company.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from KATEGORIEPODNIKY where PODNIK = %1").arg(Plast)).toInt(), 0);
}

TEST(PrintLabels, RemembersAfterOKOnly)
{
    // This test has no fixture to prepare the application object that widgets need.
    EnsureWidgetApp();
    {
        TFormPrintLabelsDialog dialog;
        // A null value leaves the number of rows to what was remembered earlier; a number, as with
        // 12 below, takes its place.
        dialog.LoadValues(QVariant());
        dialog.seHorni->setValue(5);
        dialog.sePocetRadku->setValue(8);
        // Accepting is what stores the values. Each dialog lives in its own block, so the next one
        // can get them only from that store.
        dialog.OKExecute();
    }
    {
        TFormPrintLabelsDialog dialog;
        dialog.LoadValues(QVariant());
        EXPECT_EQ(dialog.Values().HorniOkraj, 5);
        EXPECT_EQ(dialog.Values().PocetRadku, 8);
        dialog.seHorni->setValue(20); // then Storno: nothing stored
    }
    TFormPrintLabelsDialog dialog;
    dialog.LoadValues(12);
    // The top margin is still 5, not the 20 of the abandoned dialog, and the 12 passed in replaced
    // the remembered 8 for the rows only.
    EXPECT_EQ(dialog.Values().HorniOkraj, 5);
    EXPECT_EQ(dialog.Values().PocetRadku, 12);
    const TReportParams params = dialog.Values().ReportParams();
    // The parameters form an ordered list of name and value pairs; the count with the first and
    // the last name guards against a lost or moved one.
    ASSERT_EQ(params.size(), 7u);
    EXPECT_EQ(params[0].first, QStringLiteral("Horni_okraj"));
    EXPECT_EQ(params[6].first, QStringLiteral("Tisknout_okraje"));
}
