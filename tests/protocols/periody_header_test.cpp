// New periodic safety protocols through the window and its header dialog:
// numbered in the technologist's own series or in the series he shares,
// dated today, placed where the technologist examines; an existing
// protocol edited and closed from the dialog.
#include "periody_test_fixture.h"

#include "core/UMLookupComboBox.h"
#include "protocols/UEditProtokolPeriody.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// Runs AWork on the next header dialog that opens modally, then presses
// OK in it.
void OnNextHeader(const std::function<void(TFormEditProtokolPeriody &)> &AWork)
{
    // The dialog's modal loop blocks whoever opened it, so the work is hung on a timer that this
    // loop keeps running. Call the helper before the action that opens the dialog; until one is
    // visible the timer goes on looking every 20 ms.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // AWork is copied into the lambda because the helper returns before the first tick. What AWork
    // captures by reference must still exist when the dialog opens.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, AWork] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<TFormEditProtokolPeriody *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            // Stopped before AWork runs, so that an event loop started by the work or by the save
            // cannot handle the same dialog twice. The timer is inside its own signal here, hence
            // deleteLater.
            timer->stop();
            timer->deleteLater();
            AWork(*dialog);
            dialog->ActionSave->trigger();
            return;
        }
    });
    timer->start();
}

class PeriodyHeaderTest : public PeriodyTest
{
protected:
    void SetUp() override
    {
        PeriodyTest::SetUp();
        Exec(QStringLiteral("update TECHNOLOGOVE set MISTOZKOUSKY = 'Jihlava' where EVCISLO = 7"));
        for (int evcislo : {8, 9})
            Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, PRIJMENI, SPOLCISELNARADA) "
                                "values (1, 0, :E, 'Partner', 1)"),
                 {{QStringLiteral("E"), evcislo}});
        // These two rows set where counting starts: 3 for technologist 7, and 40 for the series of
        // 8 and 9, stored under 8 alone.
        Exec(QStringLiteral("insert into APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, DATUMZKOUSKY) values "
                            "(1, 0, 7, 3, '2024-01-01')"));
        Exec(QStringLiteral("insert into APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, DATUMZKOUSKY) values "
                            "(1, 0, 8, 40, '2024-01-01')"));
        // Called after the inserts, so that the datasets it opens can see the new technologists.
        Presets->OpenDatasets(true);
    }
};

TEST_F(PeriodyHeaderTest, NewProtocolsAreNumberedInTheOwnOrTheSharedSeries)
{
    struct Case
    {
        int EvCislo;
        int Expected;
    };
    // 7 counts his own; 9 and 8 share one series in which 40 is the last.
    const Case cases[] = {{7, 4}, {9, 41}, {8, 42}, {7, 5}};
    OpenPeriody();
    // The order of the cases matters, as each saved protocol moves its series on. Technologist 9
    // has no protocol yet but gets 41 after the 40 of his partner, then 8 gets 42 after that 41; 7
    // gets 4 and, on his second turn, 5.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.EvCislo);
        ASSERT_TRUE(qobject_cast<TMLookupComboBox *>(Periody->cbxOdber)
                        ->SetKeyValue(QVariantList{QStringLiteral("T"), 1, 0, c.EvCislo}));
        QString proposed, caption, technolog;
        // The dialog's texts are copied while it is open and compared after the action has
        // returned.
        OnNextHeader([&](TFormEditProtokolPeriody &ADialog) {
            proposed = ADialog.cxDBteProtokol->text();
            caption = ADialog.windowTitle();
            technolog = ADialog.cxteTechnolog->text();
            ADialog.cxDBMemoPoznamka->setPlainText(QStringLiteral("Poznámka č. %1").arg(c.Expected));
        });
        Periody->NewProtocolAction();
        EXPECT_EQ(proposed, QString::number(c.Expected));
        EXPECT_EQ(caption, QStringLiteral("Nový protokol"));
        // The number is padded to three digits, so 7 is shown as 1/007.
        EXPECT_EQ(technolog, QStringLiteral("1/%1").arg(c.EvCislo, 3, 10, QLatin1Char('0')));
        // The test does not enter a date, so today's must come from the window. The note carries
        // the expected number, which ties the row to the dialog just saved.
        EXPECT_EQ(DM->QueryValues(QStringLiteral("select DATUMZKOUSKY, POZNAMKA from APROTOKOLYPERIODY where EVCISLO = :E "
                                                 "and PROTOKOL = :P"),
                                  {{QStringLiteral("E"), c.EvCislo}, {QStringLiteral("P"), c.Expected}}),
                  (QVariantList{QDate::currentDate(), QStringLiteral("Poznámka č. %1").arg(c.Expected)}));
        ASSERT_NE(Periody->GetSelectedProtocol(), nullptr);
        EXPECT_EQ(Periody->GetSelectedProtocol()->GetProtocolNumber(), c.Expected) << "the new node is chosen";
        ASSERT_NE(Periody->GetSelectedNode()->parent(), nullptr);
        EXPECT_EQ(Periody->GetSelectedNode()->parent()->text(), QString::number(QDate::currentDate().year()))
            << "under the year of its date";
    }
    // The place was not typed in the dialog either; it has to come from the technologist's row
    // filled in SetUp.
    EXPECT_EQ(Value(QStringLiteral("select MISTOZKOUSKY from APROTOKOLYPERIODY where EVCISLO = 7 and PROTOKOL = 4"))
                  .toString(),
              QStringLiteral("Jihlava"))
        << "the technologist's place of exams";
}

TEST_F(PeriodyHeaderTest, AnEditedProtocolCanBeClosedFromItsDialog)
{
    OpenPeriody();
    ASSERT_EQ(Periody->GetSelectedProtocol()->GetProtocolNumber(), 3);
    QString caption;
    bool closeEnabled = false;
    OnNextHeader([&](TFormEditProtokolPeriody &ADialog) {
        caption = ADialog.windowTitle();
        closeEnabled = ADialog.cxcbxUzavrit->isEnabled();
        // Closing and a new date go into one save, and both must be stored.
        ADialog.cxcbxUzavrit->setChecked(true);
        ADialog.cxDBdeDatumZkousky->setDate(QDate(2024, 1, 9));
    });
    // Prepared beforehand, because the question comes up while EditProtocolAction is still
    // running.
    Questions.Answers = {MEMsgResult::idYes};
    Periody->EditProtocolAction();
    EXPECT_EQ(caption, QStringLiteral("Protokol č. 1/7/3"));
    EXPECT_TRUE(closeEnabled);
    EXPECT_EQ(Questions.Asked.back().Text,
              QStringLiteral("Po uzavření nebude možno protokol upravit!\r\nOpravdu chcete uzavřít protokol 3?"));
    // A second attachment sees committed data only, so the values read here show that the action
    // has committed.
    auto other = Db->OpenAnother();
    EXPECT_EQ(db::Statement::QueryValues(*other, nullptr,
                                         QStringLiteral("select UZAVRENO, DATUMZKOUSKY from APROTOKOLYPERIODY where "
                                                        "EVCISLO = 7 and PROTOKOL = 3")),
              (QVariantList{1, QDate(2024, 1, 9)}));
    ASSERT_NE(Periody->GetSelectedProtocol(), nullptr);
    // The node in the tree must know about the closing too, without a refresh by the test.
    EXPECT_TRUE(Periody->GetSelectedProtocol()->GetClosed());
}

} // namespace
