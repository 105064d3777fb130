// The event-log window over a real database: who sees which events, the
// pictures, the client address, the count under a filter and the text of
// an event.
#include "core/UDataEvents.h"
#include "core/UMImages.h"
#include "core/UMcxGridClassHelpers.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>

namespace {

// Drives the event-log window over the database that DM1Test prepares, with four events of two
// users written straight into UDALOSTI. Each test logs in, opens the window through OpenWindow and
// reads the grid back through its model with Cell and Ids. The login has to come first, because
// the user decides which rows the window lists. Message boxes are not answered by hand but read
// from Questions.Asked.
class DataEventsTest : public DM1Test
{
protected:
    void SetUp() override
    {
        // The tests create widgets, and Qt needs an application object before the first of them.
        EnsureWidgetApp();
        DM1Test::SetUp();
        // Events of two users; the procedure records the login that writes.
        Exec(QStringLiteral("insert into UDALOSTI (ID, KOD, DATUM, JMENOPC, IPADRESA, UZIVATEL, POPIS) values "
                            "(1, 1, '2026-12-01 08:00', 'PC1', '192.168.1.5', 'NOVAK', 'Přihlášení uživatele')"));
        // The two ascii_char calls put a real line break, CR and LF, into the stored text; the
        // double-click test expects the same \r\n in the message.
        Exec(QStringLiteral("insert into UDALOSTI (ID, KOD, DATUM, JMENOPC, IPADRESA, UZIVATEL, POPIS) values "
                            "(2, 0, '2026-12-01 08:05', 'PC1', '::1', 'NOVAK', 'EAccessViolation' || ascii_char(13) || ascii_char(10) || 'chyba')"));
        Exec(QStringLiteral("insert into UDALOSTI (ID, KOD, DATUM, JMENOPC, IPADRESA, UZIVATEL, POPIS) values "
                            "(3, 4, '2026-12-02 09:00', 'PC2', '10.0.0.2', 'SVOBODA', null)"));
        // Code 3 is the backup event. It belongs to SVOBODA, yet the ordinary user of the first
        // test must see it.
        Exec(QStringLiteral("insert into UDALOSTI (ID, KOD, DATUM, JMENOPC, IPADRESA, UZIVATEL, POPIS) values "
                            "(4, 3, '2026-12-03 10:00', 'PC2', '10.0.0.2', 'SVOBODA', 'Zálohování databáze')"));
    }

    // Needs a finished login. The caller owns the window and must release it before disconnecting,
    // as it works over the database of DM.
    std::unique_ptr<TFormDataEvents> OpenWindow()
    {
        auto form = std::make_unique<TFormDataEvents>(DM->Database());
        form->FormCreate();
        form->ActionExecQueryExecute();
        return form;
    }

    QVariant Cell(TFormDataEvents &AForm, int ARow, int AColumn, int ARole = Qt::DisplayRole)
    {
        return AForm.tvEvents->model()->index(ARow, AColumn).data(ARole);
    }

    // Reads the IDs in the order of the grid rows, so a comparison checks the sorting as well as
    // the selection.
    QList<qint64> Ids(TFormDataEvents &AForm)
    {
        QList<qint64> ids;
        for (int row = 0; row < AForm.tvEvents->model()->rowCount(); ++row)
            ids << Cell(AForm, row, TFormDataEvents::colID, Qt::EditRole).toLongLong();
        return ids;
    }
};

TEST_F(DataEventsTest, AnOrdinaryUserSeesHisEventsAndTheBackupsTheOwnerAll)
{
    Login();
    auto form = OpenWindow();
    // Events 1 and 2 are NOVAK's own and 4 is the backup of SVOBODA; 3, also of SVOBODA but with
    // code 4, stays hidden.
    EXPECT_EQ(Ids(*form), (QList<qint64>{4, 2, 1})) << "newest first, without another user's event";
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Celkem 3 událostí"));
    // The window has to go before the connection it reads from is closed.
    form.reset();
    DM->DBDisconnect(true);

    Login(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"));
    form = OpenWindow();
    EXPECT_EQ(Ids(*form), (QList<qint64>{4, 3, 2, 1}));
}

TEST_F(DataEventsTest, PicturesAddressesAndTheCountUnderAFilter)
{
    Login(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"));
    auto form = OpenWindow();
    EXPECT_TRUE(form->tvEvents->isColumnHidden(TFormDataEvents::colPopis)) << "the text is shown on a double-click";
    // Rows newest first: codes 3, 4, 0, 1.
    struct TCase
    {
        int Row;
        int Image; // -1: no picture
        const char *Address;
    };
    // Row 0 is event 4 and row 3 is event 1. Code 4 in row 1 has no picture, and the loopback
    // address ::1 in row 2 is shown with the prefix "Local: ".
    for (const TCase &c : {TCase{0, imgBackup, "10.0.0.2"}, TCase{1, -1, "10.0.0.2"}, TCase{2, imgError, "Local: ::1"},
                           TCase{3, imgLoggingIn, "192.168.1.5"}}) {
        const QVariant picture = Cell(*form, c.Row, TFormDataEvents::colKod, Qt::DecorationRole);
        EXPECT_EQ(picture.isValid(), c.Image >= 0) << c.Row;
        // The code column shows its picture alone; the number must not appear as text beside it.
        EXPECT_TRUE(Cell(*form, c.Row, TFormDataEvents::colKod).toString().isEmpty());
        EXPECT_EQ(Cell(*form, c.Row, TFormDataEvents::colIPAdresa).toString(), QString::fromUtf8(c.Address)) << c.Row;
    }

    form->cbFilterColumn->setCurrentIndex(form->cbFilterColumn->findText(QStringLiteral("Počítač")));
    // Lower case on purpose: "pc2" has to find PC2, which leaves events 3 and 4. Changing the text
    // is enough to filter and to refresh the count in the status bar.
    form->edFilter->setText(QStringLiteral("pc2"));
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Celkem 2 událostí"));
    form->edFilter->clear();
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Celkem 4 událostí"));
}

TEST_F(DataEventsTest, DoubleClickShowsTheEventTextWithItsIcon)
{
    Login(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"));
    auto form = OpenWindow();
    // Forgets whatever was asked during login and opening, so the counts below start at zero.
    Questions.Asked.clear();
    // Row 1 is event 3, whose POPIS is Null: there is nothing to show, so no box may open.
    form->tvEvents->setCurrentIndex(form->tvEvents->model()->index(1, 1)); // code 4, no text
    form->ShowCurrentDescription();
    EXPECT_TRUE(Questions.Asked.empty());

    form->tvEvents->setCurrentIndex(form->tvEvents->model()->index(2, 1)); // code 0
    form->ShowCurrentDescription();
    // An ASSERT, because the next lines index the first entry and must not run on an empty list.
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Caption, QStringLiteral("Popis události"));
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("EAccessViolation\r\nchyba"));
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconError);

    form->tvEvents->setCurrentIndex(form->tvEvents->model()->index(3, 1)); // code 1
    form->ShowCurrentDescription();
    ASSERT_EQ(Questions.Asked.size(), 2u);
    // The recorded boxes add up, so this one is the second. The icon follows the event: code 0
    // gave the error icon, code 1 gives information.
    EXPECT_EQ(Questions.Asked[1].Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconInformation);
}

} // namespace
