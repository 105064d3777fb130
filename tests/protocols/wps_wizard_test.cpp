// The WPS wizard over a real database: the page-leaving rules, the
// uniqueness of the number, the dependency rule, the layers and the
// transaction: nothing is committed before "&Uložit", Storno leaves nothing.

#include "core/MEExceptions.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UWPSImage.h"
#include "protocols/UWizardWPS.h"
#include "registers/registers_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QWizard>

namespace {

// Runs the wizard on a header whose reads and writes go through the fixture's transaction Tx,
// while Value reads outside it, so a test can tell a posted row from a committed one. Open puts
// the header into Append or Edit, prepares a wizard on it and replaces the layer dialog by a
// function that records what was proposed and then posts or refuses. The rules are tested either
// by LeavePage, which throws, or by Next and Back, which move the pages and show the error.
class WPSWizardTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        // Serves both as the number already taken and as the existing document that some tests
        // open.
        Exec(QStringLiteral("insert into WPS (WPS, WPS_TYP, STUPENMECHANIZACE) values ('W-OLD', 'p', 'R')"));
        Tx = std::make_unique<db::Transaction>(Db->Db());
        Tx->Start();
        Header = std::make_unique<db::DataSet>(&Db->Db());
        // Reading and writing share one transaction, so the header can read back its own posts
        // before they are committed.
        Header->SetTransaction(Tx.get());
        Header->SetUpdateTransaction(Tx.get());
        Header->SetSelectSQL(QStringLiteral("select * from WPS where WPS = :WPS"));
    }
    void TearDown() override
    {
        // The wizard works on Header and Header on Tx, so they are destroyed in that order, before
        // the base fixture ends.
        Wizard.reset();
        Header.reset();
        Tx.reset();
        RegistersDBTest::TearDown();
    }

    // A wizard on a new document, or on the document ANumber.
    TFormWizardWPS &Open(const QString &ANumber = QString())
    {
        Header->SetParam(QStringLiteral("WPS"), ANumber);
        Header->Open();
        // Prepare needs a header that is already being edited: a new document gets an appended
        // row, an existing one is put into Edit.
        if (ANumber.isEmpty())
            Header->Append();
        else
            Header->Edit();
        // Replaces the wizard of an earlier call, so a reference returned by that call is no
        // longer valid.
        Wizard = std::make_unique<TFormWizardWPS>();
        Wizard->FormCreate();
        Wizard->Prepare(*Header);
        // Stands in for the layer dialog. The proposed numbers are noted before the answer is
        // given, so a test can check them even when the dialog is refused.
        Wizard->OnEditLayer = [this](db::DataSet &ALayer, db::DataSet &) {
            ++LayerDialogs;
            ProposedLayer = ALayer.Value(QStringLiteral("VRSTVA")).toInt();
            ProposedBeads = {ALayer.Value(QStringLiteral("HOUSENKAOD")).toInt(),
                             ALayer.Value(QStringLiteral("HOUSENKADO")).toInt()};
            // The row is left unposted, and it is up to the wizard to drop it.
            if (!LayerDialogAnswer)
                return false;
            ALayer.SetValue(QStringLiteral("METODA"), 111);
            // The dialog posts the row itself and returns true after that, as the wizard expects a
            // saved layer.
            ALayer.Post();
            return true;
        };
        return *Wizard;
    }

    // Page 1 filled so that it can be left.
    void FillPageOne(TFormWizardWPS &AWizard, const QString &ANumber, const QString &AMechanisation)
    {
        // A pWPS needs no WPQR number, so these three values are enough to leave the page.
        AWizard.NumberEdit()->setText(ANumber);
        AWizard.PWPSRadio()->setChecked(true);
        ASSERT_TRUE(AWizard.MechanisationEdit()->SetKeyValue(AMechanisation));
    }

    // The message of the rules of leaving AFrom for ATo, empty when they pass.
    QString LeaveError(TFormWizardWPS &AWizard, int AFrom, int ATo)
    {
        // Calls the rules directly and does not turn the page, so the message can be compared word
        // for word.
        try {
            AWizard.LeavePage(AFrom, ATo);
        } catch (const EMEControlDataError &E) {
            return E.Message();
        }
        return {};
    }

    int CommittedRows(const QString &ASQL)
    {
        // Value does not run in Tx, so a row that is merely posted there is not counted.
        return Value(ASQL).toInt();
    }

    std::unique_ptr<db::Transaction> Tx;
    std::unique_ptr<db::DataSet> Header;
    std::unique_ptr<TFormWizardWPS> Wizard;
    int LayerDialogs = 0;
    int ProposedLayer = 0;
    // First and last bead that the wizard proposed for the latest layer.
    QPair<int, int> ProposedBeads;
    // Set to false to play a user who cancels the layer dialog.
    bool LayerDialogAnswer = true;
};

} // namespace

// A refused row lacks one thing and has the rest in order, so its message can come from one rule.
// The taken number is tested with a complete pWPS, so that the check against the table is reached.
TEST_F(WPSWizardTest, LeavingPageOneForward)
{
    const struct
    {
        const char *Name;
        const char *Number;
        int Type; // 0 none, 1 pWPS, 2 qualified
        const char *Mechanisation;
        const char *WPQR;
        const char *Error;
    } cases[] = {
        {"no number", "", 1, "R", "", "WPS je nutno zadat"},
        {"no type", "W-1", 0, "R", "", "Je nutno zadat, zda se jedná o pWPS nebo kvalifikovanou WPS"},
        {"no mechanisation", "W-1", 1, "", "", "Stupeň mechanizace je nutno zadat"},
        {"qualified without WPQR", "W-1", 2, "R", "", "U kvalifikované WPS je nutno zadat č. schvalovacího protokolu WPQR"},
        {"number taken", "W-OLD", 1, "R", "", "Nelze pokračovat, WPS č. \"W-OLD\" již existuje"},
        {"qualified with WPQR", "W-1", 2, "A", "Q-7", ""},
        {"pWPS", "W-1", 1, "R", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The set is closed so that Open can set its parameter and read anew.
        Header->Close();
        TFormWizardWPS &wizard = Open();
        wizard.NumberEdit()->setText(QString::fromUtf8(c.Number));
        // Type 0 leaves both buttons unchecked, as they are in a fresh wizard.
        wizard.PWPSRadio()->setChecked(c.Type == 1);
        wizard.QualifiedRadio()->setChecked(c.Type == 2);
        // An empty key is not set at all, because a lookup has no row to select for it.
        if (*c.Mechanisation) {
            ASSERT_TRUE(wizard.MechanisationEdit()->SetKeyValue(QString::fromUtf8(c.Mechanisation)));
        }
        wizard.WPQREdit()->setText(QString::fromUtf8(c.WPQR));
        EXPECT_EQ(LeaveError(wizard, TFormWizardWPS::wcpWelcome, TFormWizardWPS::wcpWPS), QString::fromUtf8(c.Error));
        if (!*c.Error) {
            // Leaving the page has to write the chosen button to the header as q or p.
            EXPECT_EQ(Header->Value(QStringLiteral("WPS_TYP")).toString(), QString(c.Type == 2 ? "q" : "p"));
        }
        // Discards the appended row, so that the next case does not start with it pending.
        Header->Cancel();
    }
}

// Here the page is left by Next, which catches the error, shows it and answers false, so the same
// wizard can be corrected and go on.
TEST_F(WPSWizardTest, AnErrorKeepsThePageAndIsShown)
{
    TFormWizardWPS &wizard = Open();
    FillPageOne(wizard, QStringLiteral("W-OLD"), QStringLiteral("R"));
    EXPECT_FALSE(wizard.Next());
    EXPECT_EQ(wizard.Wizard()->currentId(), TFormWizardWPS::wcpWelcome);
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("WPS č. \"W-OLD\" již existuje")), 1);
    wizard.NumberEdit()->setText(QStringLiteral("W-NEW"));
    EXPECT_TRUE(wizard.Next());
    EXPECT_EQ(wizard.Wizard()->currentId(), TFormWizardWPS::wcpWPS);
    // Back keeps what was typed.
    EXPECT_TRUE(wizard.Back());
    EXPECT_EQ(wizard.NumberEdit()->text(), QStringLiteral("W-NEW"));
    EXPECT_TRUE(wizard.PWPSRadio()->isChecked());
}

// W-OLD is in the table as the very document being edited. If the number were looked up without
// regard to that, the document would refuse itself; a change to W-2, which belongs to another row,
// must still be refused.
TEST_F(WPSWizardTest, UnchangedNumberSkipsTheUniquenessTest)
{
    Exec(QStringLiteral("insert into WPS (WPS, WPS_TYP, STUPENMECHANIZACE) values ('W-2', 'q', 'R')"));
    TFormWizardWPS &wizard = Open(QStringLiteral("W-OLD"));
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("WPS \"W-OLD\""));
    EXPECT_TRUE(wizard.PWPSRadio()->isChecked());
    EXPECT_EQ(LeaveError(wizard, TFormWizardWPS::wcpWelcome, TFormWizardWPS::wcpWPS), QString());
    wizard.NumberEdit()->setText(QStringLiteral("W-2"));
    EXPECT_EQ(LeaveError(wizard, TFormWizardWPS::wcpWelcome, TFormWizardWPS::wcpWPS),
              QStringLiteral("Nelze pokračovat, WPS č. \"W-2\" již existuje"));
}

TEST_F(WPSWizardTest, UnknownTypeRaisesBeforeTheWizardOpens)
{
    Header->SetParam(QStringLiteral("WPS"), QStringLiteral("W-OLD"));
    Header->Open();
    Header->Edit();
    Header->SetValue(QStringLiteral("WPS_TYP"), QStringLiteral("x"));
    // Built by hand and not by Open, so that the call of Prepare stands inside the try.
    TFormWizardWPS wizard;
    wizard.FormCreate();
    try {
        wizard.Prepare(*Header);
        // Reached when Prepare accepts the type; without it the test would pass with no error
        // raised.
        FAIL() << "no error";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Neznámý typ WPS"));
    }
}

// R and C go straight to the page wcpTepelneZpracovani, P and A go to wcpAutomatWelding first. The
// choice also decides which base materials are offered.
TEST_F(WPSWizardTest, PageThreeOnlyForAutomaticWelding)
{
    for (const char *mechanisation : {"R", "C", "P", "A"}) {
        SCOPED_TRACE(mechanisation);
        Header->Close();
        TFormWizardWPS &wizard = Open();
        FillPageOne(wizard, QStringLiteral("W-%1").arg(QString::fromLatin1(mechanisation)), QString::fromLatin1(mechanisation));
        ASSERT_TRUE(wizard.Next());
        const bool automatic = std::string(mechanisation) == "P" || std::string(mechanisation) == "A";
        // nextId tells which page would follow the current one, so the branch is checked without
        // entering it.
        EXPECT_EQ(wizard.Wizard()->nextId(),
                  automatic ? TFormWizardWPS::wcpAutomatWelding : TFormWizardWPS::wcpTepelneZpracovani);
        // The two conditions are not opposites: a row with CISLOEN 13133 meets neither of them.
        EXPECT_EQ(wizard.MaterialCondition(), automatic ? QStringLiteral("CISLOEN in (1418,14732)")
                                                        : QStringLiteral("not CISLOEN in (1418,14732,13133,13585,13067)"));
        // The expected count comes from the table with the wizard's own condition, so the test
        // does not depend on how many materials the register holds. It checks that the list is
        // really filtered by that condition.
        const int expected = Value(QStringLiteral("select count(*) from ZAKLMAT_POPIS ZP where exists(select * from "
                                                  "ZAKLMAT ZM where ZAKLMAT = ZP.ZAKLMAT and ")
                                   + wizard.MaterialCondition() + QStringLiteral(")"))
                                 .toInt();
        EXPECT_EQ(wizard.MaterialList().RecordCount(), expected);
        Header->Cancel();
    }
}

// The rules stop at the first missing value, so the test fills one gap at a time and the next
// message shows the order of the checks.
TEST_F(WPSWizardTest, TechnicalChecksInTheirOrder)
{
    TFormWizardWPS &wizard = Open();
    FillPageOne(wizard, QStringLiteral("W-T"), QStringLiteral("R"));
    ASSERT_TRUE(wizard.Next());
    auto error = [&] { return LeaveError(wizard, TFormWizardWPS::wcpWPS, TFormWizardWPS::wcpTepelneZpracovani); };
    EXPECT_EQ(error(), QStringLiteral("Tvar zkušebního vzorku je nutno zadat"));
    // The shape matters later: T keeps the diameter in use, so it is asked for, while shape P
    // disables it.
    ASSERT_TRUE(wizard.ShapeEdit()->SetKeyValue(QStringLiteral("T")));
    EXPECT_EQ(error(), QStringLiteral("Druh svaru je nutno zadat"));
    ASSERT_TRUE(wizard.KindEdit()->SetKeyValue(QStringLiteral("BW")));
    EXPECT_EQ(error(), QStringLiteral("Polohu svařování je nutno zadat"));
    ASSERT_TRUE(wizard.PositionEdit()->SetKeyValue(QStringLiteral("PA")));
    EXPECT_EQ(error(), QStringLiteral("Základní materiál je nutno zadat"));
    ASSERT_TRUE(wizard.BaseMaterial1Edit()->SetKeyValue(QStringLiteral("1.1")));
    EXPECT_EQ(error(), QStringLiteral("Tloušťku zkušebního kusu je nutno zadat"));
    // Typed once with a comma and once with a point, the two thicknesses are the same number,
    // 10.5, and the second is therefore cleared.
    wizard.ThicknessEdit()->setText(QStringLiteral("10,5"));
    wizard.Thickness2Edit()->setText(QStringLiteral("10.5"));
    EXPECT_EQ(error(), QStringLiteral("Průměr trubky je nutno zadat"));
    // The clearing has taken place although the page was refused for the diameter, so a refused
    // attempt can already change the header.
    EXPECT_TRUE(Header->IsNull(QStringLiteral("TLOUSTKA2"))) << "a second thickness equal to the first is cleared";
    wizard.DiameterEdit()->setText(QStringLiteral("60"));
    EXPECT_EQ(error(), QStringLiteral("Úpravu kořenu je nutno zadat"));
    ASSERT_TRUE(wizard.Root1Edit()->SetKeyValue(QStringLiteral("ss")));
    ASSERT_TRUE(wizard.Root2Edit()->SetKeyValue(QStringLiteral("nb")));
    EXPECT_EQ(error(), QString());
    // Reinforcing steel needs the joint type.
    wizard.BetonarskaCheck()->setChecked(true);
    // Asks whether the editor was hidden explicitly. The wizard is not shown in this test, so
    // isVisible would be false in either case.
    EXPECT_FALSE(wizard.JointTypeEdit()->isHidden());
    EXPECT_EQ(error(), QStringLiteral("U betonářských ocelí je třeba zadat druh spoje"));
    wizard.BetonarskaCheck()->setChecked(false);
    EXPECT_TRUE(wizard.JointTypeEdit()->isHidden());
    EXPECT_DOUBLE_EQ(Header->Value(QStringLiteral("TLOUSTKA")).toDouble(), 10.5);
}

// The rule acts as soon as a lookup changes; no page is left here. For a fillet weld the root
// editors are disabled, but the stored values differ: manual welding clears both, mechanisation A
// keeps the first.
TEST_F(WPSWizardTest, DependencyRuleForFilletWeldAndPlate)
{
    for (const char *mechanisation : {"R", "A"}) {
        SCOPED_TRACE(mechanisation);
        Header->Close();
        TFormWizardWPS &wizard = Open();
        FillPageOne(wizard, QStringLiteral("W-D"), QString::fromLatin1(mechanisation));
        ASSERT_TRUE(wizard.KindEdit()->SetKeyValue(QStringLiteral("BW")));
        // Both roots get a value first, so that the change to FW has something to clear.
        ASSERT_TRUE(wizard.Root1Edit()->SetKeyValue(QStringLiteral("ss")));
        ASSERT_TRUE(wizard.Root2Edit()->SetKeyValue(QStringLiteral("nb")));
        ASSERT_TRUE(wizard.KindEdit()->SetKeyValue(QStringLiteral("FW")));
        const bool automatic = std::string(mechanisation) == "A";
        // With R the first root ends empty, with A it stays ss. Trimming makes trailing blanks of
        // the stored value irrelevant.
        EXPECT_EQ(Header->Value(QStringLiteral("KOREN1")).toString().trimmed(), automatic ? QStringLiteral("ss") : QString());
        EXPECT_TRUE(Header->IsNull(QStringLiteral("KOREN2")));
        EXPECT_FALSE(wizard.Root1Edit()->isEnabled());
        EXPECT_FALSE(wizard.Root2Edit()->isEnabled());
        EXPECT_FALSE(wizard.RootLabel()->isEnabled());
        ASSERT_TRUE(wizard.KindEdit()->SetKeyValue(QStringLiteral("BW")));
        EXPECT_TRUE(wizard.Root1Edit()->isEnabled());

        ASSERT_TRUE(wizard.ShapeEdit()->SetKeyValue(QStringLiteral("T")));
        EXPECT_TRUE(wizard.DiameterEdit()->isEnabled());
        // Filled so that the change to P can be seen to clear both the editor and the column.
        wizard.DiameterEdit()->setText(QStringLiteral("33.7"));
        ASSERT_TRUE(wizard.ShapeEdit()->SetKeyValue(QStringLiteral("P")));
        EXPECT_FALSE(wizard.DiameterEdit()->isEnabled());
        EXPECT_TRUE(wizard.DiameterEdit()->text().isEmpty());
        EXPECT_TRUE(Header->IsNull(QStringLiteral("PRUMER")));
        Header->Cancel();
    }
}

// O and OW can be chosen under mechanisation A but are not in the manual lists. After the step
// back to R they must not stay in the header, where no manual list could show them.
TEST_F(WPSWizardTest, AutomaticToManualClearsShapeAndKindOutsideTheManualLists)
{
    TFormWizardWPS &wizard = Open();
    FillPageOne(wizard, QStringLiteral("W-M"), QStringLiteral("A"));
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(wizard.ShapeEdit()->SetKeyValue(QStringLiteral("O")));
    ASSERT_TRUE(wizard.KindEdit()->SetKeyValue(QStringLiteral("OW")));
    ASSERT_TRUE(wizard.Back());
    ASSERT_TRUE(wizard.MechanisationEdit()->SetKeyValue(QStringLiteral("R")));
    ASSERT_TRUE(wizard.Next());
    EXPECT_TRUE(Header->IsNull(QStringLiteral("TVAR")));
    EXPECT_TRUE(Header->IsNull(QStringLiteral("DRUH")));
    // SetKeyValue answers false for a key that its list does not offer, which shows that the list
    // itself has changed.
    EXPECT_FALSE(wizard.ShapeEdit()->SetKeyValue(QStringLiteral("O"))) << "manual welding offers P and T only";
    EXPECT_TRUE(wizard.ShapeEdit()->SetKeyValue(QStringLiteral("T")));
}

// Starts with layers 1 and 4, a gap on purpose, and follows the numbering through adding, deleting
// and cloning up to the limit.
TEST_F(WPSWizardTest, LayersAreProposedRenumberedAndLimitedToSix)
{
    Exec(QStringLiteral("insert into WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA) values ('W-OLD', 1, 1, 3, 111)"));
    Exec(QStringLiteral("insert into WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA) values ('W-OLD', 4, 4, 5, 111)"));
    TFormWizardWPS &wizard = Open(QStringLiteral("W-OLD"));
    db::DataSet &layers = wizard.Layers();
    ASSERT_EQ(layers.RecordCount(), 2);
    layers.Last();
    EXPECT_EQ(layers.Value(QStringLiteral("VRSTVA")).toInt(), 2) << "opening renumbers";

    wizard.AddLayer();
    EXPECT_EQ(ProposedLayer, 3);
    // The last layer ends with bead 5, so the new one is proposed to start and end at 6.
    EXPECT_EQ(ProposedBeads, qMakePair(6, 6));
    ASSERT_EQ(layers.RecordCount(), 3);

    // Deleting layer 2 of 3 leaves 1 and 2.
    layers.SetRecNo(1);
    Questions.Answers = {MEMsgResult::idYes};
    wizard.DeleteLayer();
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("Opravdu chcete odstranit vrstvu č. 2 ?")), 1);
    ASSERT_EQ(layers.RecordCount(), 2);
    QList<int> numbers;
    // Reads by row index and leaves the current record where it is, which the clone below copies
    // from.
    for (int r = 0; r < layers.RecordCount(); ++r)
        numbers << layers.RowValue(r, layers.FieldIndex(QStringLiteral("VRSTVA"))).toInt();
    EXPECT_EQ(numbers, (QList<int>{1, 2}));

    // A clone copies the layer under the next number.
    wizard.CloneLayer();
    EXPECT_EQ(ProposedLayer, 3);
    // The loop relies on the dialog answering true; with a refusal the count would not grow and it
    // would not end.
    while (layers.RecordCount() < 6)
        wizard.AddLayer();
    EXPECT_FALSE(wizard.AddLayerAction()->isEnabled());
    EXPECT_FALSE(wizard.CloneLayerAction()->isEnabled());
    const int dialogs = LayerDialogs;
    // Called directly, past the disabled action, to show that the method keeps the limit as well.
    wizard.AddLayer();
    EXPECT_EQ(LayerDialogs, dialogs) << "a seventh layer cannot be added";
    // A cancelled layer dialog leaves no row.
    layers.SetRecNo(0);
    // Makes room first: with five layers the missing sixth row is due to the refused dialog and
    // not to the limit.
    Questions.Answers = {MEMsgResult::idYes};
    wizard.DeleteLayer();
    LayerDialogAnswer = false;
    wizard.AddLayer();
    EXPECT_EQ(layers.RecordCount(), 5);
}

// Asks twice with the same document: No leads to the layer dialog and leaves the wizard open, Yes
// saves without a layer.
TEST_F(WPSWizardTest, SaveWithoutLayersAsksAndNoOpensTheLayerDialog)
{
    TFormWizardWPS &wizard = Open();
    // With mechanisation A, shape P and kind FW, the save passes without a position, thickness,
    // diameter or root, so the missing layer is all that is left to ask about.
    FillPageOne(wizard, QStringLiteral("W-S"), QStringLiteral("A"));
    ASSERT_TRUE(wizard.ShapeEdit()->SetKeyValue(QStringLiteral("P")));
    ASSERT_TRUE(wizard.KindEdit()->SetKeyValue(QStringLiteral("FW")));
    wizard.LeavePage(TFormWizardWPS::wcpWelcome, TFormWizardWPS::wcpWPS);
    // The key comes from the current row of the wizard's own list, so it is a material offered for
    // this mechanisation.
    ASSERT_TRUE(wizard.BaseMaterial1Edit()->SetKeyValue(wizard.MaterialList().Value(QStringLiteral("ZAKLMAT"))));

    LayerDialogAnswer = false;
    Questions.Answers = {MEMsgResult::idNo};
    wizard.Save();
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("bez alespoň jedné svarové vrstvy")), 1);
    EXPECT_EQ(LayerDialogs, 1);
    EXPECT_EQ(wizard.ModalResult(), mrNone) << "the wizard stays open";
    EXPECT_EQ(CommittedRows(QStringLiteral("select count(*) from WPS where WPS = 'W-S'")), 0)
        << "nothing is committed before the save";

    Questions.Answers = {MEMsgResult::idYes};
    wizard.Save();
    EXPECT_EQ(wizard.ModalResult(), mrOk);
    EXPECT_EQ(CommittedRows(QStringLiteral("select count(*) from WPS where WPS = 'W-S'")), 1);
}

// Gets a header, a picture and a layer into the transaction first, so that the cancel has posted
// rows to undo and not just an open edit.
TEST_F(WPSWizardTest, CancelLeavesNoRowLayerOrPicture)
{
    TFormWizardWPS &wizard = Open();
    FillPageOne(wizard, QStringLiteral("W-C"), QStringLiteral("A"));
    wizard.LeavePage(TFormWizardWPS::wcpWelcome, TFormWizardWPS::wcpWPS);
    wizard.Images()->ImageENTvar()->SetPicture(QImage(20, 20, QImage::Format_RGB32));
    ASSERT_TRUE(wizard.ShapeEdit()->SetKeyValue(QStringLiteral("P")));
    ASSERT_TRUE(wizard.KindEdit()->SetKeyValue(QStringLiteral("FW")));
    ASSERT_TRUE(wizard.BaseMaterial1Edit()->SetKeyValue(wizard.MaterialList().Value(QStringLiteral("ZAKLMAT"))));
    // Leaving the picture page posts the header; a layer posts at once.
    wizard.LeavePage(TFormWizardWPS::wcpImages, TFormWizardWPS::wcpVrstvy);
    // The header has been posted in Tx, and the count of 0 from outside shows that it is not
    // committed.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from WPS where WPS = 'W-C'")).toInt(), 0);
    // The layer query is reopened with the number typed in this test, so that the added layer is
    // read back under W-C.
    wizard.Layers().Close();
    wizard.Layers().SetParam(QStringLiteral("WPS"), QStringLiteral("W-C"));
    wizard.Layers().Open();
    wizard.AddLayer();
    ASSERT_EQ(wizard.Layers().RecordCount(), 1);
    wizard.Cancel();
    EXPECT_EQ(wizard.ModalResult(), mrCancel);
    // A transaction begun after the cancel sees just what was committed.
    db::Transaction check(Db->Db());
    check.Start();
    EXPECT_EQ(db::Statement::QueryValue(Db->Db(), &check, QStringLiteral("select count(*) from WPS where WPS = 'W-C'")).toInt(), 0);
    EXPECT_EQ(db::Statement::QueryValue(Db->Db(), &check, QStringLiteral("select count(*) from WPSVRSTVY where WPS = 'W-C'")).toInt(), 0);
    check.Commit();
    // Asked through Tx itself, which would still see its own uncommitted rows; 0 shows that they
    // were rolled back and not merely left pending.
    EXPECT_EQ(db::Statement::QueryValue(Db->Db(), Tx.get(), QStringLiteral("select count(*) from WPS where WPS = 'W-C'")).toInt(), 0);
}

// The number is looked up before any window opens, so the call raises and does not wait for a
// user.
TEST_F(WPSWizardTest, EditWPSByNumberRefusesAnUnknownNumber)
{
    try {
        EditWPSByNumber(QStringLiteral("NENÍ"));
        FAIL() << "no error";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), QStringLiteral("WPS č. \"NENÍ\" neexistuje"));
    }
}

TEST_F(WPSWizardTest, EditWPSCancelledRollsBackAndAnswersFalse)
{
    Header->SetParam(QStringLiteral("WPS"), QString());
    Header->Open();
    Header->Append();
    Header->SetValue(QStringLiteral("WPS"), QStringLiteral("W-E"));
    Header->SetValue(QStringLiteral("WPS_TYP"), QStringLiteral("p"));
    // Posted but not committed, so that the rollback has a row to remove; the header then goes
    // back into Edit, as the wizard needs it.
    Header->Post();
    Header->Edit();
    // EditWPS waits in its own event loop and does not hand out its wizard. The timer is queued
    // beforehand and fires inside that loop, where it finds the wizard among the top-level windows
    // and cancels it; without it the test would wait for a user.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *wizard = qobject_cast<TFormWizardWPS *>(w))
                wizard->Cancel();
    });
    EXPECT_FALSE(EditWPS(*Header));
    EXPECT_EQ(Header->State(), db::DataSetState::Browse);
    EXPECT_EQ(db::Statement::QueryValue(Db->Db(), Tx.get(), QStringLiteral("select count(*) from WPS where WPS = 'W-E'")).toInt(), 0)
        << "the post before the wizard was rolled back to the last commit";
}
