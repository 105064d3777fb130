// The BPS wizard and its layer dialog over a real database: the rules of
// page 1 in both directions, the technical checks, the overlap length, the
// mechanisation list, the heating suggestions and the filler question.

#include "core/MEExceptions.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "protocols/UBPSVrstva.h"
#include "protocols/UWizardBPS.h"
#include "registers/registers_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QWizard>

namespace {

// Drives the wizard and the layer dialog without a user: tests fill the controls, call the step
// that leaves a page or saves, and compare the resulting message and the record behind the form.
// Header and the wizard work on one transaction, so both depend on Tx and on the database of the
// base fixture, and are torn down before them. Open starts a new record and has to come before a
// test uses the fixture's wizard or LeaveError. The tests of the layer dialog bring a data set of
// their own on the same transaction. Questions that the forms would ask are answered and recorded
// by Questions from the base fixture.
class BPSTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to come first, since Exec and Db below need its database.
        RegistersDBTest::SetUp();
        // Base materials of EN 13133 beside those of the other standards.
        Exec(QStringLiteral("insert into ZAKLMAT (ZAKLMAT, CISLOEN, POPIS) values ('CU1', 13133, 'Měď')"));
        Exec(QStringLiteral("insert into ZAKLMAT (ZAKLMAT, CISLOEN, POPIS) values ('FE1', 13133, 'Ocel')"));
        Tx = std::make_unique<db::Transaction>(Db->Db());
        Tx->Start();
        Header = std::make_unique<db::DataSet>(&Db->Db());
        // Reading and writing go through the same transaction. Header gets only a raw pointer, so
        // Tx has to outlive it.
        Header->SetTransaction(Tx.get());
        Header->SetUpdateTransaction(Tx.get());
        Header->SetSelectSQL(QStringLiteral("select * from BPS where BPS = :BPS"));
    }
    void TearDown() override
    {
        // The order follows the dependencies: the wizard was prepared with Header, Header points
        // to Tx and Tx belongs to the database that the base fixture closes last.
        Wizard.reset();
        Header.reset();
        Tx.reset();
        RegistersDBTest::TearDown();
    }

    TFormWizardBPS &Open()
    {
        // Closing first lets the query be opened anew with a changed parameter. The wizard then
        // receives a record that is appended but not yet posted, which is the state of a new BPS.
        Header->Close();
        Header->SetParam(QStringLiteral("BPS"), QString());
        Header->Open();
        Header->Append();
        Wizard = std::make_unique<TFormWizardBPS>();
        Wizard->FormCreate();
        Wizard->Prepare(*Header);
        // The fixture keeps ownership; the reference is valid until the next Open() or TearDown().
        return *Wizard;
    }

    // Runs the checks for leaving page AFrom towards ATo directly, without turning the page in the
    // wizard. It returns the message of the first rule that fails, or an empty text when the page
    // may be left. Only the control data error is caught, so that another failure ends the test.
    QString LeaveError(int AFrom, int ATo)
    {
        try {
            Wizard->LeavePage(AFrom, ATo);
        } catch (const EMEControlDataError &E) {
            return E.Message();
        }
        return {};
    }

    std::unique_ptr<db::Transaction> Tx;
    std::unique_ptr<db::DataSet> Header;
    std::unique_ptr<TFormWizardBPS> Wizard;
};

} // namespace

TEST_F(BPSTest, MechanisationOffersOnlyManualAndFullyMechanised)
{
    TFormWizardBPS &wizard = Open();
    // SetKeyValue reports whether the list holds the key, so it can test both what is offered and
    // what is left out.
    EXPECT_TRUE(wizard.MechanisationEdit()->SetKeyValue(QStringLiteral("R")));
    EXPECT_TRUE(wizard.MechanisationEdit()->SetKeyValue(QStringLiteral("P")));
    EXPECT_FALSE(wizard.MechanisationEdit()->SetKeyValue(QStringLiteral("A")));
    EXPECT_FALSE(wizard.MechanisationEdit()->SetKeyValue(QStringLiteral("C")));
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Nová BPS \"\""));
    // The two materials are the rows CU1 and FE1 added in SetUp. The comparison with the count
    // from the database ties the list to standard 13133, so materials of the other standards must
    // not appear.
    EXPECT_EQ(wizard.MaterialList().RecordCount(), 2);
    EXPECT_EQ(wizard.MaterialList().RecordCount(),
              Value(QStringLiteral("select count(*) from ZAKLMAT_POPIS ZP where exists(select * from ZAKLMAT ZM where "
                                   "ZAKLMAT = ZP.ZAKLMAT and CISLOEN = 13133)"))
                  .toInt());
}

TEST_F(BPSTest, PageOneRulesRunInBothDirections)
{
    // This row exists only to make the number "B-OLD" a duplicate.
    Exec(QStringLiteral("insert into BPS (BPS, BPS_TYP) values ('B-OLD', 'p')"));
    TFormWizardBPS &wizard = Open();
    // Each step below corrects just the value the last message asked for, so the sequence also
    // fixes the order of the rules: number, duplicate, type and then the BPAR number.
    EXPECT_EQ(LeaveError(TFormWizardBPS::wcpWelcome, TFormWizardBPS::wcpBPS), QStringLiteral("BPS je nutno zadat"));
    wizard.NumberEdit()->setText(QStringLiteral("B-OLD"));
    EXPECT_EQ(LeaveError(TFormWizardBPS::wcpWelcome, TFormWizardBPS::wcpBPS),
              QStringLiteral("Nelze pokračovat, BPS č. \"B-OLD\" již existuje"));
    wizard.NumberEdit()->setText(QStringLiteral("B-1"));
    EXPECT_EQ(LeaveError(TFormWizardBPS::wcpWelcome, TFormWizardBPS::wcpBPS),
              QStringLiteral("Je nutno zadat, zda se jedná o pBPS nebo kvalifikovanou BPS"));
    wizard.QualifiedRadio()->setChecked(true);
    EXPECT_EQ(LeaveError(TFormWizardBPS::wcpWelcome, TFormWizardBPS::wcpBPS),
              QStringLiteral("U kvalifikované BPS je nutno zadat č. schvalovacího protokolu BPAR"));
    wizard.BPAREdit()->setText(QStringLiteral("BPAR-1"));
    // Next() goes through the real page change, unlike LeaveError. Only after it is the choice of
    // the radio button expected in the record.
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(Header->Value(QStringLiteral("BPS_TYP")).toString(), QStringLiteral("q"));

    // Back to page 1 and forward again: the BPAR rule runs again.
    ASSERT_TRUE(wizard.Back());
    wizard.BPAREdit()->clear();
    // In the real page change a failed rule is no exception for the caller: Next() returns false,
    // the wizard stays on its page and the message goes through Questions. The count of 1 also
    // shows that the earlier LeaveError calls recorded no message of this kind.
    EXPECT_FALSE(wizard.Next());
    EXPECT_EQ(wizard.Wizard()->currentId(), TFormWizardBPS::wcpWelcome);
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("schvalovacího protokolu BPAR")), 1);
    // The BPAR number is still empty here. Switching the type to pBPS is enough to pass, and the
    // record has to change from "q" to "p".
    wizard.PRadio()->setChecked(true);
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(Header->Value(QStringLiteral("BPS_TYP")).toString(), QStringLiteral("p"));
}

TEST_F(BPSTest, TechnicalChecksAndTheOverlapLength)
{
    TFormWizardBPS &wizard = Open();
    wizard.NumberEdit()->setText(QStringLiteral("B-2"));
    wizard.PRadio()->setChecked(true);
    // The same page is left again after each change. A failed check must keep the values already
    // entered, or the messages would not advance from one field to the next.
    auto error = [&] { return LeaveError(TFormWizardBPS::wcpBPS, TFormWizardBPS::wcpImages); };
    EXPECT_EQ(error(), QStringLiteral("Stupeň mechanizace je nutno zadat"));
    ASSERT_TRUE(wizard.MechanisationEdit()->SetKeyValue(QStringLiteral("R")));
    EXPECT_EQ(error(), QStringLiteral("Tvar zkuzkušebního vzorku je nutno zadat"));
    ASSERT_TRUE(wizard.ShapeEdit()->SetKeyValue(QStringLiteral("T")));
    EXPECT_EQ(error(), QStringLiteral("Druh pájeného spoje je nutno zadat"));
    // The text is set directly and not chosen from the list; the overlap field has to react to it
    // at once, before the page is left.
    wizard.KindEdit()->setEditText(QStringLiteral("O"));
    EXPECT_TRUE(wizard.OverlapEdit()->isEnabled());
    EXPECT_EQ(error(), QStringLiteral("Základní materiál je nutno zadat"));
    // Takes the key of the list's current row, so the test does not depend on which material comes
    // first.
    ASSERT_TRUE(wizard.BaseMaterial1Edit()->SetKeyValue(wizard.MaterialList().Value(QStringLiteral("ZAKLMAT"))));
    EXPECT_EQ(error(), QStringLiteral("Tloušťku zkušebního kusu je nutno zadat"));
    wizard.ThicknessEdit()->setText(QStringLiteral("2"));
    EXPECT_EQ(error(), QStringLiteral("Průměr trubky zkušebního kusu je nutno zadat"));
    wizard.DiameterEdit()->setText(QStringLiteral("22"));
    // With kind "O" the overlap length is the last value missing. The same empty field is accepted
    // a few lines below, where only the kind has changed.
    EXPECT_EQ(error(), QStringLiteral("Délku přeplátování je nutno zadat"));

    // "OB" enables the overlap length but does not require it.
    wizard.KindEdit()->setEditText(QStringLiteral("OB"));
    EXPECT_TRUE(wizard.OverlapEdit()->isEnabled());
    EXPECT_EQ(error(), QString());
    wizard.OverlapEdit()->setText(QStringLiteral("6,5"));
    EXPECT_EQ(error(), QString());
    // The text uses a decimal comma and the record holds the number 6.5. It gets there through the
    // call of error() above, which has passed all the checks by now.
    EXPECT_DOUBLE_EQ(Header->Value(QStringLiteral("PREPLATOVANI")).toDouble(), 6.5);

    // A kind without overlap disables and clears it, so that no hidden
    // length goes on into exam records.
    wizard.KindEdit()->setEditText(QStringLiteral("B"));
    EXPECT_FALSE(wizard.OverlapEdit()->isEnabled());
    EXPECT_TRUE(wizard.OverlapEdit()->text().isEmpty());
    EXPECT_EQ(error(), QString());
    // Null, not 0: the record must show that there is no length. The field had 6.5 a moment ago,
    // so the clearing has to reach the record as well as the control.
    EXPECT_TRUE(Header->IsNull(QStringLiteral("PREPLATOVANI")));
}

TEST_F(BPSTest, HeatingSuggestionsOfferPropaneWithAir)
{
    TFormWizardBPS &wizard = Open();
    QStringList items;
    for (int i = 0; i < wizard.HeatingEdit()->count(); ++i)
        items << wizard.HeatingEdit()->itemText(i);
    EXPECT_TRUE(items.contains(QStringLiteral("propan / vzduch")));
    EXPECT_FALSE(items.contains(QStringLiteral("propan / vyduch")));
    // The exact count finds a surplus or missing entry that the two checks of single texts would
    // let pass.
    EXPECT_EQ(items.size(), 6);
}

TEST_F(BPSTest, LayerDialogAsksAboutAnUnknownFiller)
{
    // The layers refer to this BPS by its number, so it is added before the first of them.
    Exec(QStringLiteral("insert into BPS (BPS, BPS_TYP) values ('B-L', 'p')"));
    db::DataSet layers(&Db->Db());
    layers.SetTransaction(Tx.get());
    layers.SetUpdateTransaction(Tx.get());
    layers.SetSelectSQL(QStringLiteral("select * from BPSVRSTVY where BPS = 'B-L'"));
    layers.Open();
    // One filler passes without a question, and two are doubtful for different reasons: "Ag" has a
    // listed prefix but no number after it, "Sn60" has an unknown prefix. "Sn60" comes twice, so
    // that both answers are tried on the same input.
    const struct
    {
        const char *Filler;
        int Answer; // 0: no question expected
        const char *Question;
        bool Saved;
    } cases[] = {
        {"Ag155", 0, "", true},
        {"Ag", MEMsgResult::idNo, "Označení pájky musí mít formát typu Al105 dle EN ISO 17672", false},
        {"Sn60", MEMsgResult::idNo, "Označení pájky musí začínat na: Al,Mg,Ag,CuP,Cu,Ni,Pd nebo Au", false},
        {"Sn60", MEMsgResult::idYes, "Označení pájky musí začínat na", true},
    };
    // Counts the saved layers only. A refused case leaves it unchanged, so the next case uses the
    // same layer number again: the numbers tried are 1, 2, 2 and 2.
    int layer = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Filler);
        layers.Append();
        layers.SetValue(QStringLiteral("BPS"), QStringLiteral("B-L"));
        layers.SetValue(QStringLiteral("VRSTVA"), layer + 1);
        TFormEditBPSVrstva dialog;
        dialog.FormCreate();
        dialog.Prepare(layers);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("BPS \"B-L\" - nová vrstva"));
        // The process list holds the processes of EN 13133 only.
        EXPECT_EQ(dialog.ProcessList().RecordCount(),
                  Value(QStringLiteral("select count(*) from METODY_POPIS MP where exists(select * from METODY ZM where "
                                       "METODA = MP.METODA and CISLOEN = 13133)"))
                      .toInt());
        ASSERT_TRUE(dialog.MetodaEdit()->SetKeyValue(912));
        dialog.PridmatEdit()->setText(QString::fromUtf8(c.Filler));
        ASSERT_TRUE(dialog.ZpusobEdit()->SetKeyValue(QStringLiteral("FF")));
        ASSERT_TRUE(dialog.SmerEdit()->SetKeyValue(QStringLiteral("H")));
        // The list of questions grows over all cases, so each case compares it with its own
        // starting size.
        const size_t asked = Questions.Asked.size();
        if (c.Answer)
            Questions.Answers = {c.Answer};
        dialog.Save();
        // This has to be an ASSERT, because the code below reads the last question and must not do
        // so when none was asked.
        ASSERT_EQ(Questions.Asked.size(), asked + (c.Answer ? 1 : 0));
        if (c.Answer) {
            const QString text = Questions.Asked.back().Text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("Označení pájky \"%1\" není platné. ").arg(QString::fromUtf8(c.Filler))));
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.Question)));
            EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nOpravdu chcete pokračovat?")));
        }
        // The dialog counts as confirmed only when the layer was saved; the answer "no" has to
        // leave it unconfirmed with the row still being edited.
        EXPECT_EQ(dialog.ModalResult() == mrOk, c.Saved);
        // After a refusal the appended row is still pending. Cancel() drops it, so that the next
        // pass can append its own row and the final count is 2, from the first and the last case.
        if (c.Saved)
            ++layer;
        else
            layers.Cancel();
    }
    EXPECT_EQ(layers.RecordCount(), 2);
}

TEST_F(BPSTest, LayerDialogRequiresItsValuesInOrder)
{
    Exec(QStringLiteral("insert into BPS (BPS, BPS_TYP) values ('B-R', 'p')"));
    db::DataSet layers(&Db->Db());
    layers.SetTransaction(Tx.get());
    layers.SetUpdateTransaction(Tx.get());
    layers.SetSelectSQL(QStringLiteral("select * from BPSVRSTVY where BPS = 'B-R'"));
    layers.Open();
    layers.Append();
    layers.SetValue(QStringLiteral("BPS"), QStringLiteral("B-R"));
    layers.SetValue(QStringLiteral("VRSTVA"), 1);
    TFormEditBPSVrstva dialog;
    dialog.FormCreate();
    dialog.Prepare(layers);
    // Saves the same dialog again and again on the same row. A failed Save() must leave both
    // usable, since the next value is entered into them.
    auto error = [&]() -> QString {
        try {
            dialog.Save();
        } catch (const EMEControlDataError &E) {
            return E.Message();
        }
        return {};
    };
    // The required values are checked in the order process, filler, way of applying and direction;
    // each step supplies only the one just asked for.
    EXPECT_EQ(error(), QStringLiteral("Metodu pájení je nutno zadat"));
    ASSERT_GT(dialog.ProcessList().RecordCount(), 0);
    ASSERT_TRUE(dialog.MetodaEdit()->SetKeyValue(dialog.ProcessList().Value(QStringLiteral("METODA"))));
    EXPECT_EQ(error(), QStringLiteral("Pájku je nutno zadat"));
    // Has a listed prefix and a number, like "Ag155" in the test above, so this save is not
    // interrupted by the filler question.
    dialog.PridmatEdit()->setText(QStringLiteral("Cu141"));
    EXPECT_EQ(error(), QStringLiteral("Způsob nanášení pájky je nutno zadat"));
    ASSERT_TRUE(dialog.ZpusobEdit()->SetKeyValue(QStringLiteral("PP")));
    EXPECT_EQ(error(), QStringLiteral("Směr nanášení pájky je nutno zadat"));
    ASSERT_TRUE(dialog.SmerEdit()->SetKeyValue(QStringLiteral("VU")));
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

TEST_F(BPSTest, EditBPSByNumberRefusesAnUnknownNumberAndAnUnknownType)
{
    // The number is looked up before a wizard is shown, so the call has to end with this error;
    // FAIL() stops the test if it returns.
    try {
        EditBPSByNumber(QStringLiteral("B-X"));
        FAIL() << "no error";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), QStringLiteral("BPS č. \"B-X\" neexistuje"));
    }
    Exec(QStringLiteral("insert into BPS (BPS, BPS_TYP) values ('B-T', 'p')"));
    Header->SetParam(QStringLiteral("BPS"), QStringLiteral("B-T"));
    Header->Open();
    // The stored row has the valid type "p". The unknown "z" is set only in the record being
    // edited and never posted, which is enough because Prepare reads the type from Header.
    Header->Edit();
    Header->SetValue(QStringLiteral("BPS_TYP"), QStringLiteral("z"));
    // A wizard of its own instead of Open(), which would append a new record; here an existing one
    // has to be edited.
    TFormWizardBPS wizard;
    wizard.FormCreate();
    try {
        wizard.Prepare(*Header);
        FAIL() << "no error";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Neznámý typ BPS"));
    }
}
