// The data module linked to the main window: the status bar after login
// and logout, and the errors the window shows written to the event log.
#include "tests/core/dm1_fixture.h"

#include "core/UDM1MainFormLink.h"
#include "core/MEExceptions.h"
#include "core/UMNotBuiltYet.h"
#include "core/UMain.h"
#include "dbadmin/UMIBDACDBLoginDlg.h"
#include "platform/db/DataSet.h"
#include "tests/core/CoreTestApp.h"

#include <QPushButton>
#include <QLineEdit>
#include <QTimer>

// Links a data module to a real TMainForm and points it at the fixture's database, so a test can
// follow one action into three places: the window's status bar, the message boxes recorded in
// Questions and the event log table UDALOSTI. Nothing is connected in SetUp; each test logs in
// itself, because some of them need a refused or cancelled login.
class DM1MainFormTest : public DM1Test
{
protected:
    void SetUp() override
    {
        // Qt allows no widget without a QApplication, so this has to come before the window is
        // built.
        EnsureWidgetApp();
        DM1Test::SetUp();
        Form = std::make_unique<TMainForm>(QStringList{QStringLiteral("connect=false")});
        // The module takes the window by reference and the registry as a bare pointer, so both
        // must exist by now.
        DM = CreateDM1(*Form, Registry.get());
        DM->SetDatabaseName(Db->FilePath());
    }
    void TearDown() override
    {
        // Reverse of SetUp: the module refers to the window and to what the base fixture set up,
        // so it goes first and the base cleans up last.
        DM.reset();
        Form.reset();
        DM1Test::TearDown();
    }
    std::unique_ptr<TMainForm> Form;
};

TEST_F(DM1MainFormTest, StatusBarShowsTheUserAndTheDatabaseVersion)
{
    EXPECT_EQ(DM1(), DM.get());
    Login();
    EXPECT_TRUE(Form->DataModule()->IsConnected());
    EXPECT_EQ(Form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Přihlášen uživatel \"Jan Novák\""));
    EXPECT_EQ(Form->SBText(TMainForm::SBPanelDBVersion), QStringLiteral("4.4.0u"));
    // Login locks the window's updates while it works; the lock must be gone once it has
    // succeeded.
    EXPECT_FALSE(Form->IsUpdateLocked());

    DM->DBDisconnect(true);
    EXPECT_EQ(Form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Databáze není aktivní"));
    // The version is emptied on disconnect, so the bar never shows that of a database no longer
    // open.
    EXPECT_TRUE(Form->SBText(TMainForm::SBPanelDBVersion).isEmpty());
}

TEST_F(DM1MainFormTest, FailedLoginReleasesTheBusyLock)
{
    // The user exists and just the password is wrong. The error leaves Login as an exception, so
    // the lock checked next has to be released on that path too.
    EXPECT_THROW(Login(QStringLiteral("NOVAK"), QStringLiteral("spatne")), Exception);
    EXPECT_FALSE(Form->IsUpdateLocked());
    EXPECT_EQ(Form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Databáze není aktivní"));
}

TEST_F(DM1MainFormTest, ControlDataErrorIsAWarningThatFocusesItsControl)
{
    Login();
    Form->show();
    // A child of the window, yet on the stack: it is destroyed at the end of the test, before
    // TearDown deletes the window, and takes itself off the parent's list of children, so it is
    // not deleted twice.
    QLineEdit edit(Form.get());
    edit.show();
    try {
        CheckControlFilled(&edit, QStringLiteral("Příjmení je nutno zadat"));
        // Reached when the check let the empty field pass.
        FAIL();
    } catch (const EMEControlDataError &e) {
        Form->HandleException(e);
    }
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Příjmení je nutno zadat"));
    // Flags hold the buttons and the icon together; the mask leaves the icon bits to compare.
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconWarning);
    // focusWidget() of the window names the child that last took the focus inside it, so the test
    // does not depend on the desktop making the window active.
    EXPECT_EQ(Form->focusWidget(), &edit);
    // A log entry is the class name, CR LF and the message. Errors the window handled are stored
    // with KOD 0, which keeps other events out of the query.
    EXPECT_EQ(Value(QStringLiteral("select POPIS from UDALOSTI where KOD = 0")).toString(),
              QStringLiteral("EMEControlDataError\r\nPříjmení je nutno zadat"));
}

TEST_F(DM1MainFormTest, ErrorsTheWindowShowsAreLogged)
{
    Login();
    Form->HandleException(Exception(QStringLiteral("Něco se nepovedlo")));
    // A silent abort must leave no trace. Had it been logged, list() would return two entries
    // joined by '|' below, and Asked would hold two boxes.
    Form->HandleException(EAbort(QStringLiteral("tiše")));
    EXPECT_EQ(Value(QStringLiteral("select list(POPIS, '|') from UDALOSTI where KOD = 0")).toString(),
              QStringLiteral("Exception\r\nNěco se nepovedlo"));
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Něco se nepovedlo"));
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconError);
}

// What the window shows for an error and what the event log keeps of it:
// an engine's error gets its Czech explanation above the engine's text (the
// log keeps the engine's text), a key violation the datasets explained
// already stays as it is, and the part that is not built yet is information
// that is not logged at all.
TEST_F(DM1MainFormTest, ErrorsAreShownAsTheUserNeedsThemAndLoggedAsTheyCame)
{
    Login();
    // Provokes a real key violation in the database and returns a copy of the error. Each call
    // makes a fresh one, so one can be explained while the other stays as the engine raised it.
    const auto duplicateUser = [this] {
        try {
            Exec(QStringLiteral("insert into USERS (USER_NAME) values ('NOVAK')"));
        } catch (const db::EFbError &e) {
            return e;
        }
        // FAIL() contains a plain return and cannot be used in a lambda that returns a value,
        // hence ADD_FAILURE and an empty error.
        ADD_FAILURE() << "the user exists already";
        return db::EFbError(QString());
    };
    const db::EFbError raw = duplicateUser();
    db::EFbError explained = duplicateUser();
    db::DataSet anyDataSet(&DM->Database());
    // Puts the explanation into the error it is given, in place. The data set is never opened; it
    // just fills the parameter.
    DM->DataSetsContainer().DatabaseError(anyDataSet, explained);
    const EMNotBuiltYet notice(NotBuiltYetMessage());

    // Error is a reference: the three errors above must outlive the table.
    const struct
    {
        const std::exception &Error;
        // The text is checked at both ends, because the raw error is shown as explanation,
        // "Podrobnosti:" and engine text. For the other two the whole message serves as both start
        // and end.
        QString ShownStart, ShownEnd;
        int Icon;
        QString Logged; // empty: not logged
    } cases[] = {
        {raw, QStringLiteral("Záznam se stejnou hodnotou již v databázi existuje"),
         QStringLiteral("\n\nPodrobnosti:\n") + raw.Message(), MEMsgFlags::mbIconError,
         QStringLiteral("EFbError\r\n") + raw.Message()},
        {explained, explained.Message(), explained.Message(), MEMsgFlags::mbIconError,
         QStringLiteral("EFbError\r\n") + explained.Message()},
        {notice, NotBuiltYetMessage(), NotBuiltYetMessage(), MEMsgFlags::mbIconInformation, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ShownStart.toStdString());
        // Each case starts with no boxes and no error entries; otherwise the counts and the joined
        // log text would include the cases before it.
        Questions.Asked.clear();
        Exec(QStringLiteral("delete from UDALOSTI where KOD = 0"));
        Form->HandleException(c.Error);
        ASSERT_EQ(Questions.Asked.size(), 1u);
        const TMEQuestion &box = Questions.Asked[0];
        EXPECT_TRUE(box.Text.startsWith(c.ShownStart)) << box.Text.toStdString();
        EXPECT_TRUE(box.Text.endsWith(c.ShownEnd)) << box.Text.toStdString();
        EXPECT_EQ(box.Flags, MEMsgFlags::mbOK | c.Icon);
        EXPECT_EQ(box.Caption, QStringLiteral("Taru"));
        // For the notice no row matches: list() then gives NULL, which toString() turns into an
        // empty string equal to the QString() in the table.
        EXPECT_EQ(Value(QStringLiteral("select list(POPIS, '|') from UDALOSTI where KOD = 0")).toString(), c.Logged);
    }
}

namespace {

// Fills the login dialog once it is shown: the password, and the user name
// when the dialog leaves it open; or cancels it.
void AnswerLoginDialog(const QString &AUserName, const QString &APassword, QString *AOfferedUser = nullptr)
{
    // The login processes pending events before it shows the dialog: look
    // for it until it is there.
    auto *timer = new QTimer;
    // Captures by value, because the timer fires after this function has returned, from the event
    // loop of the dialog. What AOfferedUser points to must therefore live until DBConnect returns.
    QObject::connect(timer, &QTimer::timeout, [=] {
        TFormDBLoginDialog *dialog = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *login = qobject_cast<TFormDBLoginDialog *>(widget); login && login->isVisible())
                dialog = login;
        if (!dialog)
            return;
        // The timer cannot be deleted inside its own signal, so deletion is deferred; stop() makes
        // sure no further tick answers a second time.
        timer->deleteLater();
        timer->stop();
        // Read before the name is overwritten below, so the caller gets what the dialog itself
        // offered.
        if (AOfferedUser)
            *AOfferedUser = dialog->UserName();
        // An empty password is this helper's sign for cancelling.
        if (APassword.isEmpty()) {
            dialog->reject();
            return;
        }
        if (dialog->cxmeUserName->isEnabled())
            dialog->cxmeUserName->setText(AUserName);
        dialog->cxtePassword->setText(APassword);
        dialog->btnOK->click();
    });
    timer->start(10);
}

} // namespace

TEST_F(DM1MainFormTest, LoginDialogAsksForThePassword)
{
    Registry->SetLastUser(QStringLiteral("NOVAK"));
    QString offered;
    // Has to be armed first: DBConnect does not return before the dialog is answered.
    AnswerLoginDialog(QStringLiteral("NOVAK"), QStringLiteral("spatne"), &offered);
    EXPECT_THROW(DM->DBConnect(QString(), QString(), {ccODS}), Exception);
    EXPECT_EQ(offered, QStringLiteral("NOVAK")) << "the last user is offered";
    EXPECT_FALSE(DM->IsConnected());

    AnswerLoginDialog(QString(), QString());
    // Cancelling raises EAbort, which the window neither shows nor logs, unlike the refused
    // password above.
    EXPECT_THROW(DM->DBConnect(QString(), QString(), {ccODS}), EAbort);
    EXPECT_FALSE(DM->IsConnected());

    AnswerLoginDialog(QStringLiteral("NOVAK"), QStringLiteral("heslo"));
    // The name is given but the password is not, so the dialog still appears.
    DM->DBConnect(QStringLiteral("NOVAK"), QString(), {ccODS});
    EXPECT_TRUE(DM->IsConnected());
    EXPECT_EQ(Form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Přihlášen uživatel \"Jan Novák\""));
}
