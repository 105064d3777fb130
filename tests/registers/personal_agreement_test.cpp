// The consent with the use of personal data on a real database: the
// welders without a consent are preselected, a printed consent stores
// today's date for exactly the printed welders, a preview closed without
// printing stores nothing, the customer comes from the protocol (or from
// the school of its plastics testing body), and the consent form renders
// one sheet per welder.
#include "core/UMReportScriptFunctions.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UPersonalAgreement.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"
#include "tests/registers/welder_report_text.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>

// Runs the consent dialog against welders inserted into a test database, with its static preview
// hook replaced by a lambda that counts the calls, keeps the rendered pages and answers whether
// they were printed. SetUp builds the welder and protocol datasets on one shared transaction. The
// tests open the dialog over them, trigger its actions and compare the selection, the stored
// SOUHLAS dates and the text of the pages. TearDown puts the former hook back and releases the
// datasets ahead of their transaction.
class PersonalAgreementTest : public DM1Test
{
protected:
    void SetUp() override
    {
        // Qt allows no widget before a QApplication exists, and the dialog under test is a widget.
        EnsureWidgetApp();
        TFunctions::Register();
        DM1Test::SetUp();
        Login();
        SetDM1(DM.get());
        // The hook is static and so outlives the fixture. The former one is kept for TearDown, as
        // the lambda set next captures this and must not stay behind.
        FormerPreview = TFormPersonalAgreement::OnShowPreview;
        TFormPersonalAgreement::OnShowPreview = [this](const report::PreparedPages &APages, const QString &) {
            ++Previews;
            Pages = APages;
            // The result plays the user's answer: true for printed, false for closed without
            // printing.
            return PrintFromPreview;
        };
        // Five welders of a protocol; the second and the fourth signed a
        // consent long ago.
        const char *const names[] = {"ADAM", "BENEŠ", "CIBULKA", "DOLEŽAL", "EBEN"};
        // The IDs run -11, -22, -33, -44, -55. An odd i (1 and 3) gets the old date, so -22 and
        // -44 have a consent, while -11, -33 and -55 keep a null and are the expected
        // preselection.
        for (int i = 0; i < 5; ++i)
            Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, MNAR, SOUHLAS) "
                                "values (:ID, :DN, 'A1', :P, 'Jan', 'Brno', :S)"),
                 {{QStringLiteral("ID"), -11 * (i + 1)},
                  {QStringLiteral("DN"), QDate(1980 + i, 1, 1)},
                  {QStringLiteral("P"), QString::fromUtf8(names[i])},
                  {QStringLiteral("S"), i % 2 == 1 ? QVariant(cOldConsent) : QVariant()}});
        // ATBPLASTY 7 is what the plastics test's protocol refers to with its ATB 7; the customer
        // found that way is school 33, division 2, number 44.
        Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, ATBPLASTY) values (33, 2, 44, 7)"));
        Tr = std::make_unique<db::Transaction>(DM->Database());
        Welders = std::make_unique<db::DataSet>(&DM->Database());
        Welders->SetTransaction(Tr.get());
        Welders->SetUpdateTransaction(Tr.get());
        Welders->SetSelectSQL(QStringLiteral("select IDSVARECE, C_JMENO, DATUMNAR, MNAR, SOUHLAS from OSOBNI "
                                             "order by IDSVARECE desc"));
        Welders->Open();
        Master = std::make_unique<db::DataSet>(&DM->Database());
        Master->SetTransaction(Tr.get());
        // RDB$DATABASE has exactly one row in Firebird, so constants selected from it make a
        // one-row protocol without inserting one.
        Master->SetSelectSQL(QStringLiteral("select 'S' as TYPODBER, 12 as ZO, 1 as DIVIZE, 5 as EVCISLO from RDB$DATABASE"));
        Master->Open();
    }

    void TearDown() override
    {
        TFormPersonalAgreement::OnShowPreview = FormerPreview;
        // Both datasets were given the raw pointer of the transaction, so they are destroyed
        // before it.
        Welders.reset();
        Master.reset();
        Tr.reset();
        SetDM1(nullptr);
        DM1Test::TearDown();
    }

    // Does by hand what opening the window would need: FormCreate first, then Prepare. The dialog
    // works on the fixture's own Welders dataset, so it has to be gone before TearDown resets
    // that; a local variable of the test body is.
    std::unique_ptr<TFormPersonalAgreement> Dialog(const db::DataSet &AMaster)
    {
        auto dialog = std::make_unique<TFormPersonalAgreement>(*Welders, AMaster);
        dialog->FormCreate();
        dialog->Prepare();
        return dialog;
    }
    std::unique_ptr<TFormPersonalAgreement> Dialog() { return Dialog(*Master); }

    // The welder IDs of the selected grid rows, in ID order.
    static QList<qint64> Selected(const TFormPersonalAgreement &ADialog)
    {
        QList<qint64> ids;
        const QAbstractItemModel *model = ADialog.tvWelder->model();
        // selectedRows gives one index per selected row but promises no order, hence the sort
        // below. Ascending order puts -55 first in the expected lists.
        for (const QModelIndex &row : ADialog.tvWelder->selectionModel()->selectedRows())
            ids << model->index(row.row(), 0).data(Qt::EditRole).toLongLong();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The welders with a consent date of today in the database.
    QList<qint64> StampedToday()
    {
        QList<qint64> ids;
        // Visits the five IDs of SetUp. Today is asked from the database server, so a client clock
        // in another time zone does not matter. A null SOUHLAS becomes an invalid QDate, which
        // never equals a valid one.
        for (qint64 id = -11; id >= -55; id -= 11)
            if (Value(QStringLiteral("select SOUHLAS from OSOBNI where IDSVARECE = :I"), {{QStringLiteral("I"), id}}).toDate()
                == Value(QStringLiteral("select CURRENT_DATE from RDB$DATABASE")).toDate())
                ids << id;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    const QDate cOldConsent = QDate(2018, 5, 25);
    std::unique_ptr<db::Transaction> Tr;
    std::unique_ptr<db::DataSet> Welders;
    std::unique_ptr<db::DataSet> Master;
    decltype(TFormPersonalAgreement::OnShowPreview) FormerPreview;
    // Read by the hook when it is called, so a test can still change it after SetUp.
    bool PrintFromPreview = true;
    int Previews = 0;
    report::PreparedPages Pages;
};

TEST_F(PersonalAgreementTest, TheWeldersWithoutAConsentArePreselected)
{
    auto dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tisk souhlasu s použitím osobních údajů"));
    EXPECT_EQ(Selected(*dialog), (QList<qint64>{-55, -33, -11}));
    EXPECT_TRUE(dialog->ActionPreviewAccept->isEnabled());
    EXPECT_TRUE(dialog->ActionUnselectAll->isEnabled());

    // Nothing selected: nothing to print.
    dialog->ActionUnselectAll->trigger();
    EXPECT_FALSE(dialog->ActionPreviewAccept->isEnabled());
    EXPECT_FALSE(dialog->ActionUnselectAll->isEnabled());
    EXPECT_TRUE(dialog->ActionSelectAll->isEnabled());
    dialog->ActionSelectAll->trigger();
    EXPECT_EQ(Selected(*dialog).size(), 5);
    // Starts from all five rows, so the action has to drop -22 and -44 and not merely add the
    // welders without a consent.
    dialog->ActionSelectNoPrinted->trigger();
    EXPECT_EQ(Selected(*dialog), (QList<qint64>{-55, -33, -11}));
}

TEST_F(PersonalAgreementTest, APrintedConsentStoresTodayForThePrintedWeldersOnly)
{
    auto dialog = Dialog();
    dialog->ActionPreviewAccept->trigger();
    ASSERT_EQ(Previews, 1);
    EXPECT_EQ(StampedToday(), (QList<qint64>{-55, -33, -11}));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI where SOUHLAS = :D"), {{QStringLiteral("D"), cOldConsent}}).toInt(), 2)
        << "the earlier consents stay";
    // The grid shows the new dates and nobody is left to preselect.
    EXPECT_TRUE(Selected(*dialog).isEmpty());
    EXPECT_FALSE(dialog->ActionPreviewAccept->isEnabled());
    // Looks into the caller's dataset, not the grid: the new date has to be there without the test
    // reopening it.
    ASSERT_TRUE(Welders->Locate(QStringLiteral("IDSVARECE"), {-33}));
    EXPECT_FALSE(Welders->IsNull(QStringLiteral("SOUHLAS")));
    // Committed: another connection's view.
    Tr->Commit();
    EXPECT_EQ(StampedToday().size(), 3);

    // One sheet per printed welder, with the protocol's customer.
    ASSERT_EQ(Pages.Pages.size(), 3u);
    const QString text = WelderReportText(Pages);
    for (const QString &part : {QStringLiteral("Souhlas se zpracováním osobních údajů"), QStringLiteral("ADAM Jan"),
                                QStringLiteral("CIBULKA Jan"), QStringLiteral("EBEN Jan"),
                                QStringLiteral("Svářečská škola 12-005, divize 1")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // BENEŠ (-22) is in the dataset but was not selected, so the sheets follow the selection.
    EXPECT_FALSE(text.contains(QStringLiteral("BENEŠ")));
}

TEST_F(PersonalAgreementTest, APreviewClosedWithoutPrintingStoresNothing)
{
    PrintFromPreview = false;
    auto dialog = Dialog();
    dialog->ActionPreviewAccept->trigger();
    // The preview did open once, so the missing dates come from its answer and not from a print
    // that never started.
    EXPECT_EQ(Previews, 1);
    EXPECT_TRUE(StampedToday().isEmpty());
    EXPECT_EQ(Selected(*dialog), (QList<qint64>{-55, -33, -11})) << "still waiting for their consent";
}

TEST_F(PersonalAgreementTest, APlasticsTestingBodyPrintsWithItsSchool)
{
    db::DataSet atb(&DM->Database());
    atb.SetTransaction(Tr.get());
    // This protocol has no customer columns, only the testing body's number, so the customer has
    // to be looked up among the schools.
    atb.SetSelectSQL(QStringLiteral("select 7 as ATB from RDB$DATABASE"));
    atb.Open();
    // For contrast, the fixture's own protocol gives its four columns directly. The temporary
    // dialog ends with this statement.
    EXPECT_EQ(Dialog()->GetCustomer(), TCustomer::Create(QStringLiteral("S"), 12, 1, 5));
    auto dialog = Dialog(atb);
    EXPECT_EQ(dialog->GetCustomer(), TCustomer::Create(QStringLiteral("S"), 33, 2, 44));
    dialog->ActionPreviewAccept->trigger();
    ASSERT_EQ(Pages.Pages.size(), 3u);
    const QString text = WelderReportText(Pages);
    // EVCISLO is printed with three digits, so 44 appears as 044.
    EXPECT_TRUE(text.contains(QStringLiteral("Svářečská škola 33-044, divize 2"))) << text.toStdString();
}

TEST_F(PersonalAgreementTest, ATechnologistsProtocolNamesTheTechnologist)
{
    db::DataSet technologist(&DM->Database());
    technologist.SetTransaction(Tr.get());
    technologist.SetSelectSQL(QStringLiteral("select 'T' as TYPODBER, 12 as ZO, 3 as DIVIZE, 5 as EVCISLO from RDB$DATABASE"));
    technologist.Open();
    auto dialog = Dialog(technologist);
    EXPECT_EQ(dialog->GetCustomer(), TCustomer::Create(QStringLiteral("T"), 12, 3, 5));
    dialog->ActionPreviewAccept->trigger();
    const QString text = WelderReportText(Pages);
    // The type also decides the number's form: a technologist gets 12/005 with a slash, a school
    // 12-005 with a hyphen.
    EXPECT_TRUE(text.contains(QStringLiteral("Svářečský technolog 12/005, divize 3"))) << text.toStdString();
}
