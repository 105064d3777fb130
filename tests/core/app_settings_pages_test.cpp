// The card-position pages (dragging, alignment, the settings they keep) and
// the database lists of the application settings (who may change them, rows
// committed at once).
#include "core/UAppSettingsCardPages.h"
#include "core/UAppSettingsListPages.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableView>

namespace {

// ---------------------------------------------------------------------------
// Card pages

class CardPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        ASSERT_TRUE(SettingsDir.isValid());
        // setPath affects only QSettings objects created later, so both scopes are redirected
        // before the registry is built. The tests then start from empty settings and leave the
        // user's own alone.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, SettingsDir.filePath(QStringLiteral("machine")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, SettingsDir.filePath(QStringLiteral("user")));
        Registry = std::make_unique<TWendlorRegistry>();
    }

    // Sends one left-button event straight to the widget, in the widget's own coordinates. The
    // held buttons are empty on release, because Qt reports the state after the event. sendEvent
    // returns when the widget has handled it, so results can be checked right away.
    static void Mouse(QWidget *AWidget, QEvent::Type AType, const QPoint &APos)
    {
        const Qt::MouseButtons buttons = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(AType, APos, AWidget->mapToGlobal(APos), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(AWidget, &event);
    }

    // Declared before the registry and therefore destroyed after it, so the folder outlives the
    // object that stores its settings there.
    QTemporaryDir SettingsDir;
    std::unique_ptr<TWendlorRegistry> Registry;
};

TEST_F(CardPagesTest, DraggingTheCardSetsTheOffsetsAndTheOffsetsMoveTheCard)
{
    Registry->SetPrintCardsPeriodyLeft(10);
    Registry->SetPrintCardsPeriodyTop(20);
    Registry->SetPrintCardsPeriodyA4(true);
    TFrameSetAppCards page(TFrameSetAppCards::ckPeriody, *Registry);
    page.Load();
    ASSERT_EQ(page.Canvas->CardPos(), QPoint(10, 20));

    // Grab the card 5 mm inside its corner and drag it by (30, 40).
    Mouse(page.Canvas, QEvent::MouseButtonPress, {15, 25});
    // One pixel of the canvas counts as one millimetre here: the move from (15, 25) to (45, 65)
    // takes the card from (10, 20) to (40, 60), and the grabbed point stays 5 mm inside its
    // corner.
    Mouse(page.Canvas, QEvent::MouseMove, {45, 65});
    Mouse(page.Canvas, QEvent::MouseButtonRelease, {45, 65});
    EXPECT_EQ(page.seLeft->value(), 40);
    EXPECT_EQ(page.seTop->value(), 60);
    EXPECT_EQ(page.Canvas->CardPos(), QPoint(40, 60));

    // Dragged far past the sheet, the card stops at the edges.
    Mouse(page.Canvas, QEvent::MouseButtonPress, {45, 65});
    // Unlimited, the card would land at (495, 895). It stops at 210 - 105 = 105 and 297 - 148 =
    // 149, where it touches the right and bottom edges of the A4 sheet.
    Mouse(page.Canvas, QEvent::MouseMove, {500, 900});
    Mouse(page.Canvas, QEvent::MouseButtonRelease, {500, 900});
    EXPECT_EQ(page.Canvas->CardPos(), QPoint(210 - 105, 297 - 148));
    EXPECT_EQ(page.seLeft->value(), 105);
    EXPECT_EQ(page.seTop->value(), 149);
    // The card now covers 105 to 210 across and 149 to 297 down, so the grab has to fall inside
    // that area. To the left and upwards the limit is -20, not 0: the card may stick out by 20 mm.
    Mouse(page.Canvas, QEvent::MouseButtonPress, {150, 200});
    Mouse(page.Canvas, QEvent::MouseMove, {-300, -300});
    Mouse(page.Canvas, QEvent::MouseButtonRelease, {-300, -300});
    EXPECT_EQ(page.Canvas->CardPos(), QPoint(-20, -20));

    // The other direction: a value typed into the boxes moves the card on the canvas.
    page.seLeft->setValue(33);
    page.seTop->setValue(7);
    EXPECT_EQ(page.Canvas->CardPos(), QPoint(33, 7));
}

TEST_F(CardPagesTest, AlignmentFollowsTheCardSize)
{
    // Expected offsets on a sheet 210 mm wide. An upright card of 105 mm is centred at 105 / 2,
    // cut down to 52, and right-aligned at 210 - 105 = 105. The wide card of 148 mm gives 62 / 2 =
    // 31 and 62.
    struct TCase
    {
        TFrameSetAppCards::TCardKind Kind;
        bool Rotated;
        int Center, Right;
    };
    for (const TCase &c : {TCase{TFrameSetAppCards::ckPeriody, false, 52, 105},
                           TCase{TFrameSetAppCards::ckDelnici, false, 31, 62},
                           TCase{TFrameSetAppCards::ckDelnici, true, 52, 105}}) {
        // The registry is set before the page is loaded, since Load takes the rotation and the A4
        // switch from it. Without A4 the alignment actions would be disabled and do nothing.
        Registry->SetPrintCardsDelniciRotated(c.Rotated);
        Registry->SetPrintCardsPeriodyA4(true);
        Registry->SetPrintCardsDelniciA4(true);
        TFrameSetAppCards page(c.Kind, *Registry);
        page.Load();
        page.ActionAlignCenter->trigger();
        EXPECT_EQ(page.seLeft->value(), c.Center) << c.Kind << c.Rotated;
        EXPECT_EQ(page.Canvas->CardPos().x(), c.Center) << c.Kind << c.Rotated;
        page.ActionAlignRight->trigger();
        EXPECT_EQ(page.seLeft->value(), c.Right) << c.Kind << c.Rotated;
        page.ActionAlignLeft->trigger();
        EXPECT_EQ(page.seLeft->value(), 0) << c.Kind << c.Rotated;
    }
}

TEST_F(CardPagesTest, TurningTheWorkerCardCentresItAndItsRangeFollows)
{
    Registry->SetPrintCardsDelniciA4(true);
    Registry->SetPrintCardsDelniciRotated(false);
    TFrameSetAppCards page(TFrameSetAppCards::ckDelnici, *Registry);
    page.Load();
    page.cbRotated->setChecked(true);
    EXPECT_EQ(page.Canvas->CardSize(), QSize(105, 148));
    // Turning centres the card again, rounding down: (210 - 105) / 2 gives 52 and (297 - 148) / 2
    // gives 74.
    EXPECT_EQ(page.Canvas->CardPos(), QPoint(52, 74));
    EXPECT_EQ(page.seLeft->maximum(), 105) << "the turned card is narrower: it may go further right";
    EXPECT_EQ(page.seTop->maximum(), 149);
    page.cbRotated->setChecked(false);
    EXPECT_EQ(page.Canvas->CardSize(), QSize(148, 105));
    EXPECT_EQ(page.seLeft->maximum(), 62) << "a wide card cannot stay past the sheet's right edge";
    // Turning back centres it once more: (210 - 148) / 2 = 31 and (297 - 105) / 2 = 96. The old
    // left offset of 52 would have fitted under the new maximum of 62, so 31 shows that the card
    // is centred and not merely limited.
    EXPECT_EQ(page.Canvas->CardPos(), QPoint(31, 96));
}

TEST_F(CardPagesTest, OffsetsAndAlignmentOnlyForA4)
{
    TFrameSetAppCards page(TFrameSetAppCards::ckPeriody, *Registry);
    // Changed after the page was built, so it is Load that has to pick the value up.
    Registry->SetPrintCardsPeriodyA4(false);
    page.Load();
    for (QAction *a : {page.ActionAlignLeft, page.ActionAlignCenter, page.ActionAlignRight})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(page.seLeft->isEnabled());
    // Ticking the box has to enable the offsets and actions at once, without another Load.
    page.cbA4->setChecked(true);
    for (QAction *a : {page.ActionAlignLeft, page.ActionAlignCenter, page.ActionAlignRight})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(page.seTop->isEnabled());
}

TEST_F(CardPagesTest, SaveStoresTheValuesAndLoadReadsThemBack)
{
    {
        TFrameSetAppCards page(TFrameSetAppCards::ckDelnici, *Registry);
        page.Save(); // never shown: the stored values stay
        // With empty settings this is the default, which centres the wide worker card: (210 - 148)
        // / 2 = 31. A Save that wrote the boxes of a page not yet loaded would replace it.
        EXPECT_EQ(Registry->PrintCardsDelniciLeft(), 31);
        page.Load();
        page.cbA4->setChecked(true);
        page.cbRotated->setChecked(true);
        // A negative offset is a valid value and must survive storing and reading back.
        page.seLeft->setValue(-5);
        page.seTop->setValue(120);
        page.Save();
    }
    EXPECT_EQ(Registry->PrintCardsDelniciLeft(), -5);
    EXPECT_EQ(Registry->PrintCardsDelniciTop(), 120);
    EXPECT_TRUE(Registry->PrintCardsDelniciA4());
    EXPECT_TRUE(Registry->PrintCardsDelniciRotated());
    // 52 is this card's own default, (210 - 105) / 2 rounded down.
    EXPECT_EQ(Registry->PrintCardsPeriodyLeft(), 52) << "the other card's values are not touched";

    Registry->StoreProperties();
    // A second registry object has none of the first one's values in memory, so what it returns
    // comes from what StoreProperties wrote.
    TWendlorRegistry reread;
    TFrameSetAppCards page(TFrameSetAppCards::ckDelnici, reread);
    page.Load();
    EXPECT_EQ(page.seLeft->value(), -5);
    EXPECT_EQ(page.seTop->value(), 120);
    EXPECT_EQ(page.Canvas->CardPos(), QPoint(-5, 120));
    EXPECT_EQ(page.Canvas->CardSize(), QSize(105, 148));
    EXPECT_TRUE(page.cbA4->isChecked());
    EXPECT_TRUE(page.cbRotated->isChecked());
}

// ---------------------------------------------------------------------------
// List pages

class ListPagesTest : public DM1Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
    }

    void TearDown() override
    {
        // The transaction works on the data module's database, so it has to go before the base
        // class takes that down.
        Transaction.reset();
        DM1Test::TearDown();
    }

    // Opens and loads a page on a transaction that is created with the first page and shared by
    // later ones. The tests log in before calling it, and their pages are gone before the
    // transaction is reset.
    std::unique_ptr<TFrameSetAppList> OpenPage(TFrameSetAppList::TListKind AKind)
    {
        if (!Transaction)
            Transaction = std::make_unique<db::Transaction>(DM->Database());
        auto page = std::make_unique<TFrameSetAppList>(AKind, *DM, *Transaction);
        page->Load();
        return page;
    }

    std::unique_ptr<db::Transaction> Transaction;
};

// The test database is created by SYSDBA, its owner and so its administrator.
TEST_F(ListPagesTest, OnlyTheAdministratorMayChangeTheLists)
{
    // Each list gets exactly one row, so a record added or deleted by mistake shows in the count.
    Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, ZASTUPCE) values (1, 1, 5, 'Škola')"));
    Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO) values (1, 1, 6, 'Petr')"));
    Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV) values (1, 'Plasty')"));
    struct TCase
    {
        const char *User, *Password;
        bool Editable;
    };
    for (const TCase &c : {TCase{"NOVAK", "heslo", false}, TCase{"SYSDBA", "masterkey", true}}) {
        Login(QString::fromUtf8(c.User), QString::fromUtf8(c.Password));
        for (auto kind : {TFrameSetAppList::lkSchools, TFrameSetAppList::lkTechnics, TFrameSetAppList::lkQualifications}) {
            auto page = OpenPage(kind);
            // A row is made current first, so that edit and delete have something to act on and
            // their state depends on the user's rights.
            page->Grid->setCurrentIndex(page->Grid->model()->index(0, 0));
            EXPECT_EQ(page->DataSet().RecordCount(), 1) << c.User << kind;
            EXPECT_EQ(page->Editable(), c.Editable) << c.User << kind;
            EXPECT_EQ(page->DataSet().ReadOnly(), !c.Editable) << c.User << kind;
            for (QAction *a : {page->ActionAdd, page->ActionEdit, page->ActionDelete})
                EXPECT_EQ(a->isEnabled(), c.Editable) << c.User << kind << a->text().toStdString();

            // Even called directly, nothing changes for a reader.
            bool editorShown = false;
            // The assignment also returns true, as if the dialog had been saved. An editor opened
            // by mistake would therefore go on to add a row.
            page->OnEditRecord = [&](QWidget *, db::DataSet &) { return editorShown = true; };
            if (!c.Editable) {
                // Both delete questions would be answered Yes, so what keeps the row is the page's
                // own check and not a refusal.
                Questions.Answers = {MEMsgResult::idYes, MEMsgResult::idYes};
                page->AddRecord();
                page->DeleteRecord();
                EXPECT_FALSE(editorShown);
                EXPECT_EQ(page->DataSet().RecordCount(), 1);
                // The answers were not used up, and left in place they would reach the next page.
                Questions.Answers.clear();
            }
        }
        EXPECT_EQ(Value(QStringLiteral("select count(*) from SKOLY")).toInt(), 1);
        // The transaction belongs to the connection about to be closed, so it is released first.
        // OpenPage then makes a new one for the next user.
        Transaction.reset();
        DM->DBDisconnect(true);
    }
}

TEST_F(ListPagesTest, AnAddedSchoolIsCommittedAtOnceWithItsDefaults)
{
    Login(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    auto page = OpenPage(TFrameSetAppList::lkSchools);
    QList<bool> ownerShown;
    page->OnShowOwner = [&](bool AVisible) { ownerShown << AVisible; };
    // Takes the place of the edit dialog: it receives the data set already in insert state, fills
    // in the fields, and its result says whether to save.
    page->OnEditRecord = [](QWidget *, db::DataSet &ADataSet) {
        EXPECT_EQ(ADataSet.State(), db::DataSetState::Insert);
        ADataSet.SetValue(QStringLiteral("ZO"), 2);
        ADataSet.SetValue(QStringLiteral("DIVIZE"), 3);
        ADataSet.SetValue(QStringLiteral("EVCISLO"), 7);
        ADataSet.SetValue(QStringLiteral("ZASTUPCE"), QStringLiteral("Ing. Dvořák"));
        return true;
    };
    page->AddRecord();
    // The owner window is hidden while the editor is open and shown again afterwards, once each
    // and in that order.
    EXPECT_EQ(ownerShown, (QList<bool>{false, true}));
    // Seen from another connection: committed.
    EXPECT_EQ(Value(QStringLiteral("select ZASTUPCE from SKOLY where EVCISLO = 7")).toString(), QStringLiteral("Ing. Dvořák"));
    // The callback set neither this column nor the next one, so 1 and 0 are defaults given to a
    // new school.
    EXPECT_EQ(Value(QStringLiteral("select UREDNI from SKOLY where EVCISLO = 7")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("select AZAKLADNICISLOZKOUSKY from SKOLY where EVCISLO = 7")).toInt(), 0);
    // The displayed number joins ZO and EVCISLO, the latter padded to three digits: 2 and 7 give
    // 2-007. DIVIZE, here 3, does not appear in it.
    EXPECT_EQ(page->DataSet().Value(QStringLiteral("C_EVCISLO")).toString(), QStringLiteral("2-007"));

    // A dialog closed without saving leaves nothing behind.
    page->OnEditRecord = [](QWidget *, db::DataSet &ADataSet) {
        ADataSet.SetValue(QStringLiteral("ZO"), 9);
        ADataSet.SetValue(QStringLiteral("DIVIZE"), 9);
        ADataSet.SetValue(QStringLiteral("EVCISLO"), 9);
        return false;
    };
    page->AddRecord();
    EXPECT_EQ(page->DataSet().State(), db::DataSetState::Browse);
    EXPECT_EQ(page->DataSet().RecordCount(), 1);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from SKOLY")).toInt(), 1);
}

TEST_F(ListPagesTest, ADeletedRowIsCommittedOnlyAfterBothQuestions)
{
    Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV) values (1, 'Plasty')"));
    Login(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    auto page = OpenPage(TFrameSetAppList::lkQualifications);
    // Answers holds the replies in the order of the questions, Asked how many must come up, and
    // Left the rows remaining. A No to the first question stops before the second. The case that
    // really deletes has to be last, since all three share a single row.
    struct TCase
    {
        std::deque<int> Answers;
        int Asked, Left;
    };
    for (const TCase &c : {TCase{{MEMsgResult::idNo}, 1, 1}, TCase{{MEMsgResult::idYes, MEMsgResult::idNo}, 2, 1},
                           TCase{{MEMsgResult::idYes, MEMsgResult::idYes}, 2, 0}}) {
        // The list of asked questions keeps growing, so it is emptied before each case.
        Questions.Asked.clear();
        Questions.Answers = c.Answers;
        page->DeleteRecord();
        // An ASSERT, because the next check reads the first element and must not run on an empty
        // list.
        ASSERT_EQ(static_cast<int>(Questions.Asked.size()), c.Asked);
        EXPECT_EQ(Questions.Asked[0].Text,
                  QStringLiteral("Opravdu chcete odstranit kvalifikaci včetně všech přiřazených kvalifikací?"));
        EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIDRUHY")).toInt(), c.Left);
    }
}

TEST_F(ListPagesTest, DeletingAQualificationNamesItsWorkers)
{
    Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV) values (1, 'Plasty')"));
    // Five workers numbered 11 to 55, with the same name but birth dates from 1980-01-02 to
    // 1980-01-06. Each holds one record of qualification 1, so the number of workers to be named
    // is 5.
    for (int i = 1; i <= 5; ++i) {
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, PRIJMENI, JMENO) values (:W, dateadd(:I day to date '1980-01-01'), 'Svářeč', 'Jan')"),
             {{QStringLiteral("W"), i * 11}, {QStringLiteral("I"), i}});
        Exec(QStringLiteral("insert into OPRAVNENIZKOUSKY (ID, IDSVARECE, IDDRUHU) values (:I, :W, 1)"),
             {{QStringLiteral("I"), i}, {QStringLiteral("W"), i * 11}});
    }
    Login(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    auto page = OpenPage(TFrameSetAppList::lkQualifications);
    // One No is enough: the count of workers is part of the first question, and refusing that one
    // ends the deletion.
    Questions.Answers = {MEMsgResult::idNo};
    page->DeleteRecord();
    ASSERT_EQ(Questions.Asked.size(), 1u);
    // The second line appears because workers hold the qualification; in the test above, with
    // none, the question ends after its first sentence.
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Opravdu chcete odstranit kvalifikaci včetně všech přiřazených "
                                                      "kvalifikací?\nKvalifikiaci má přiřazenu 5 pracovníků!"));
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbDefButton2, MEMsgFlags::mbDefButton2) << "No is the default";
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY")).toInt(), 5);
}

} // namespace
