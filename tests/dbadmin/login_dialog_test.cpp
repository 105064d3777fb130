/*
 * Drives the login dialog in two ways: directly, by setting its edits and reading its button and
 * role state, and through the modal functions that return a bool and fill in the caller's
 * variables or connection. Those functions block until the dialog closes, so a test first queues
 * its answer with WhenShown and only then makes the call. The queued lambda checks what the dialog
 * offers, types into it and clicks a button; the test then checks what came back to the caller.
 */
#include "DbAdminTestApp.h"

#include "dbadmin/UMIBDACDBLoginDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Acts on the dialog once it is shown modally.
void WhenShown(std::function<void(TFormDBLoginDialog &)> AAction)
{
    // The zero timer fires only when an event loop runs, which is the dialog's own loop, so this
    // must be called before the blocking call. AAction is captured by copy because WhenShown has
    // returned by then. A failed ASSERT_NE leaves only the lambda, so the action is skipped.
    QTimer::singleShot(0, [AAction] {
        auto *dialog = qobject_cast<TFormDBLoginDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        AAction(*dialog);
    });
}

TMDBUserSecuritySQLRoleArray Roles()
{
    TMDBUserSecuritySQLRole a, b;
    a.RoleName = QStringLiteral("R_ZAPIS");
    a.RoleDescription = QStringLiteral("Zápis");
    b.RoleName = QStringLiteral("R_CTENI");
    return {a, b};
}

class LoginDialogTest : public ::testing::Test
{
protected:
    // Qt widgets can be built only once an application object exists, so this runs ahead of each
    // test body.
    void SetUp() override { DbAdminTestApp(); }
};

TEST_F(LoginDialogTest, OkNeedsUserAndPasswordBeyondBlanks)
{
    TFormDBLoginDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Přihlášení k databázi"));
    // Blanks alone count as empty: two spaces as the user, or as the password, keep OK disabled.
    struct TCase
    {
        const char *User, *Password;
        bool Enabled;
    } cases[] = {{"", "", false}, {"  ", "x", false}, {"NOVAK", "", false}, {"NOVAK", "  ", false}, {"NOVAK", "x", true}};
    for (const TCase &c : cases) {
        dialog.cxmeUserName->setText(QString::fromUtf8(c.User));
        dialog.cxtePassword->setText(QString::fromUtf8(c.Password));
        EXPECT_EQ(dialog.btnOK->isEnabled(), c.Enabled) << c.User << "/" << c.Password;
    }
    EXPECT_TRUE(dialog.btnCancel->isEnabled());
}

TEST_F(LoginDialogTest, UserNameMaskAllowsLettersDigitsSlashAndDot)
{
    TFormDBLoginDialog dialog;
    // QValidator::validate takes both the text and the position by non-const reference, hence the
    // named variables here and in the loops.
    int pos = 0;
    const QValidator *validator = dialog.cxmeUserName->validator();
    // The empty name is acceptable to the mask; it is the OK button that insists on a user.
    for (const char *ok : {"SYSDBA", "a.b/c9", ""}) {
        QString s = QString::fromUtf8(ok);
        EXPECT_EQ(validator->validate(s, pos), QValidator::Acceptable) << ok;
    }
    // Invalid, unlike Intermediate, makes a line edit refuse the input while it is typed.
    for (const char *bad : {"O'NEIL", "a b", "Žluť"}) {
        QString s = QString::fromUtf8(bad);
        EXPECT_EQ(validator->validate(s, pos), QValidator::Invalid) << bad;
    }
    QString tooLong(33, QLatin1Char('A'));
    EXPECT_EQ(validator->validate(tooLong, pos), QValidator::Invalid);
}

TEST_F(LoginDialogTest, EmptyRolesHideTheRoleBox)
{
    TFormDBLoginDialog dialog;
    dialog.SetRoles({});
    // isVisible is true only when the parents are visible too, so without show the two checks
    // below would pass for any dialog.
    dialog.show();
    EXPECT_FALSE(dialog.cxlcbRole->isVisible());
    EXPECT_FALSE(dialog.lblRole->isVisible());
    // The buttons stand right under the password edit.
    EXPECT_GT(dialog.btnOK->y(), dialog.cxtePassword->y());
    // A gap smaller than one edit's height shows that the hidden role row leaves no hole.
    EXPECT_LT(dialog.btnOK->y() - dialog.cxtePassword->geometry().bottom(), dialog.cxtePassword->height());
    EXPECT_EQ(dialog.btnCancel->y(), dialog.btnOK->y());

    dialog.SetRoles(Roles());
    EXPECT_TRUE(dialog.cxlcbRole->isVisible());
    EXPECT_EQ(dialog.cxlcbRole->count(), 2);
    // Filling the box selects nothing: it has two entries, yet the value stays empty until one is
    // set.
    EXPECT_EQ(dialog.RoleValue(), QString());
    dialog.SetRoleValue(QStringLiteral("R_CTENI"));
    EXPECT_EQ(dialog.RoleValue(), QStringLiteral("R_CTENI"));
}

TEST_F(LoginDialogTest, ShowDBLoginDialogHandsBackTheTexts)
{
    QString user, password = QStringLiteral("old");
    WhenShown([](TFormDBLoginDialog &d) {
        EXPECT_TRUE(d.cxmeUserName->isEnabled());
        d.cxmeUserName->setText(QStringLiteral("NOVAK"));
        d.cxtePassword->setText(QStringLiteral("tajne"));
        d.btnOK->click();
    });
    EXPECT_TRUE(ShowDBLoginDialog(user, password));
    EXPECT_EQ(user, QStringLiteral("NOVAK"));
    EXPECT_EQ(password, QStringLiteral("tajne"));

    // A user passed in locks the name edit, whereas the empty one above left it open.
    user = QStringLiteral("SYSDBA");
    WhenShown([](TFormDBLoginDialog &d) {
        EXPECT_FALSE(d.cxmeUserName->isEnabled());
        EXPECT_EQ(d.cxmeUserName->text(), QStringLiteral("SYSDBA"));
        d.cxtePassword->setText(QStringLiteral("jine"));
        d.btnCancel->click();
    });
    EXPECT_FALSE(ShowDBLoginDialog(user, password));
    EXPECT_EQ(user, QStringLiteral("SYSDBA"));
    // The typed "jine" is dropped on cancel, so the password of the first call remains.
    EXPECT_EQ(password, QStringLiteral("tajne"));
}

TEST_F(LoginDialogTest, FixedUserWinsAndForcedRoleReplacesTheChosenOne)
{
    db::ConnectParams connection;
    connection.User = QStringLiteral("X");
    WhenShown([](TFormDBLoginDialog &d) {
        EXPECT_EQ(d.cxmeUserName->text(), QStringLiteral("ADMIN"));
        EXPECT_FALSE(d.cxmeUserName->isEnabled());
        EXPECT_EQ(d.RoleValue(), QStringLiteral("R_ZAPIS"));
        d.cxtePassword->setText(QStringLiteral("h"));
        d.btnOK->click();
    });
    // ADMIN, the last argument, beats NOVAK and locks the name. The dialog preselects R_ZAPIS, but
    // the connection gets RDB$ADMIN, the forced role.
    EXPECT_TRUE(IBDACLoginDialogWithRoles(connection, Roles(), QStringLiteral("NOVAK"), QStringLiteral("RDB$ADMIN"),
                                          QStringLiteral("R_ZAPIS"), QStringLiteral("ADMIN")));
    EXPECT_EQ(connection.User, QStringLiteral("ADMIN"));
    EXPECT_EQ(connection.Password, QStringLiteral("h"));
    EXPECT_EQ(connection.Role, QStringLiteral("RDB$ADMIN"));

    WhenShown([](TFormDBLoginDialog &d) {
        EXPECT_EQ(d.cxmeUserName->text(), QStringLiteral("NOVAK"));
        EXPECT_TRUE(d.cxmeUserName->isEnabled());
        d.SetRoleValue(QStringLiteral("R_CTENI"));
        d.cxtePassword->setText(QStringLiteral("p"));
        d.btnOK->click();
    });
    // With no forced role and no fixed user, the role picked in the dialog counts and the name
    // stays editable. The blanks around NOVAK are trimmed before it is shown. The connection still
    // holds ADMIN and RDB$ADMIN from the first call, so both must be overwritten.
    EXPECT_TRUE(FIBLoginDialogWithRoles(connection, Roles(), QStringLiteral(" NOVAK "), QString(), QString(), QString()));
    EXPECT_EQ(connection.User, QStringLiteral("NOVAK"));
    EXPECT_EQ(connection.Role, QStringLiteral("R_CTENI"));
}

TEST_F(LoginDialogTest, CancelLeavesTheConnectionAlone)
{
    db::ConnectParams connection;
    connection.User = QStringLiteral("X");
    connection.Password = QStringLiteral("Y");
    WhenShown([](TFormDBLoginDialog &d) {
        d.cxmeUserName->setText(QStringLiteral("NOVAK"));
        d.cxtePassword->setText(QStringLiteral("p"));
        d.btnCancel->click();
    });
    // The "R" passed here must not reach the connection either: Role is still empty after the
    // cancel.
    EXPECT_FALSE(IBDACLoginDialog(connection, QString(), QString(), QStringLiteral("R")));
    EXPECT_EQ(connection.User, QStringLiteral("X"));
    EXPECT_EQ(connection.Password, QStringLiteral("Y"));
    EXPECT_EQ(connection.Role, QString());
}

} // namespace
