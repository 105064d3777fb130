/*
 * Drives the user editor and the user list window through their widgets, with no server behind
 * them. In the editor tests a TMDBServerUser goes in through Prepare, the fields are filled, and
 * OK either reports one message and leaves the record alone or writes the fields back. The list
 * test feeds a FakeBackend to the form and checks rows, columns and the actions that follow the
 * current row. Messages go to the fixture's Answers object, where the tests read them instead of
 * meeting a dialog.
 */
#include "DbAdminTestApp.h"
#include "FakeUserSecurityBackend.h"

#include "dbadmin/UMIBDACEditUser.h"
#include "dbadmin/UMIBDACUserSecurityDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using usersecuritytest::Answers;
using usersecuritytest::FakeBackend;
using usersecuritytest::User;

// Registers its own FAnswers for the questions and messages of the windows. The registration is a
// plain pointer to a member, so TearDown has to withdraw it before the fixture is destroyed.
class UserSecurityWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DbAdminTestApp();
        SetMEQuestions(&FAnswers);
    }
    void TearDown() override { SetMEQuestions(nullptr); }

    Answers FAnswers;
};

TEST_F(UserSecurityWindowTest, EditorRefusesBadInputWithTheRightMessageAndFocus)
{
    struct TCase
    {
        // Each refused row fails at one check, and Focus names the field that must receive the
        // cursor. "novak" clashes with the listed "Novak" because the name is typed into upper
        // case and compared without regard to case. Passwords are compared exactly: "Tajne" and
        // "tajne " both fail to confirm "tajne".
        const char *Name, *Password, *Confirm;
        const char *Message; // empty: accepted
        const char *Focus;
    } cases[] = {
        {"", "tajne", "tajne", "Uživatelské jméno je nutno zadat", "cxteUserName"},
        {"novak", "tajne", "tajne", "Uživatel NOVAK již existuje", "cxteUserName"},
        {"NOVAK2", "  ", "  ", "Heslo je nutno zadat", "cxtePassword"},
        {"NOVAK2", "tajne", "Tajne", "Chybné potvrzení hesla", "cxtePasswordConfirm"},
        {"NOVAK2", "tajne", "tajne ", "Chybné potvrzení hesla", "cxtePasswordConfirm"},
        {"novak2", "tajne", "tajne", "", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name + std::string("/") + c.Password + "/" + c.Confirm);
        TMDBServerUser user;
        // The user name is still empty, so Prepare takes the record for a new one and must wipe
        // this value.
        user.MiddleName = QStringLiteral("stale");
        TFormIBDACEditUser editor;
        editor.Prepare(&user, {QStringLiteral("Novak"), QStringLiteral("SYSDBA")});
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Nový uživatel"));
        EXPECT_TRUE(user.MiddleName.isEmpty()); // a new record starts cleared
        editor.show();
        // Typed key by key so that the field's input rules apply; this is how "novak2" becomes the
        // NOVAK2 expected in the record.
        QTest::keyClicks(editor.cxteUserName, QString::fromUtf8(c.Name));
        editor.cxtePassword->setText(QString::fromUtf8(c.Password));
        editor.cxtePasswordConfirm->setText(QString::fromUtf8(c.Confirm));
        editor.cxteFirstName->setText(QStringLiteral("Jan"));
        editor.cxcbAdmin->setChecked(true);
        // FAnswers serves all rows of the loop, so earlier messages have to go before this row's
        // message can be compared.
        FAnswers.Texts.clear();
        // Called directly because the OK button is disabled for input such as the blank password,
        // and a click on it would never reach the checks.
        editor.btnOKClick();
        if (*c.Message) {
            EXPECT_EQ(FAnswers.Texts, QStringList{QString::fromUtf8(c.Message)});
            // A dialog that was never accepted has this result as well, so the check means that OK
            // did not close the editor with success.
            EXPECT_EQ(editor.result(), QDialog::Rejected);
            ASSERT_NE(editor.focusWidget(), nullptr);
            EXPECT_EQ(editor.focusWidget()->objectName(), QString::fromUtf8(c.Focus));
            // Refused input must not reach the caller's record, not even the fields that were
            // valid.
            EXPECT_TRUE(user.UserName.isEmpty());
        } else {
            EXPECT_TRUE(FAnswers.Texts.isEmpty()) << FAnswers.Texts.join('|').toStdString();
            EXPECT_EQ(editor.result(), QDialog::Accepted);
            EXPECT_EQ(user.UserName, QStringLiteral("NOVAK2"));
            EXPECT_EQ(user.FirstName, QStringLiteral("Jan"));
            EXPECT_TRUE(user.SystemAdmin);
            EXPECT_EQ(editor.Password(), QStringLiteral("tajne"));
        }
    }
}

TEST_F(UserSecurityWindowTest, EditorOkNeedsNamePasswordAndConfirmationAndTakesOnlyTheMask)
{
    TMDBServerUser user;
    TFormIBDACEditUser editor;
    editor.Prepare(&user, {});
    editor.show();
    EXPECT_FALSE(editor.btnOK->isEnabled());
    QTest::keyClicks(editor.cxteUserName, QStringLiteral("ab."));
    // QTest::keyClicks works with Latin-1 characters, which do not include this letter, so it is
    // sent as the text of an unknown key.
    QTest::sendKeyEvent(QTest::Click, editor.cxteUserName, Qt::Key_unknown, QStringLiteral("č"), Qt::NoModifier);
    QTest::keyClicks(editor.cxteUserName, QStringLiteral("/9 x"));
    // Of the typed ab. č /9 x, the accented letter and the space are dropped, the dot and slash
    // are kept, and the letters are raised to upper case.
    EXPECT_EQ(editor.cxteUserName->text(), QStringLiteral("AB./9X"));
    editor.cxtePassword->setText(QStringLiteral("a"));
    EXPECT_FALSE(editor.btnOK->isEnabled());
    // A blank confirmation counts as none, so the button stays disabled until real text is
    // entered.
    editor.cxtePasswordConfirm->setText(QStringLiteral(" "));
    EXPECT_FALSE(editor.btnOK->isEnabled());
    editor.cxtePasswordConfirm->setText(QStringLiteral("a"));
    EXPECT_TRUE(editor.btnOK->isEnabled());
    // The field already holds 6 characters, so only 26 of these 40 fit before the limit of 32.
    QTest::keyClicks(editor.cxteUserName, QString(40, QLatin1Char('A')));
    EXPECT_EQ(editor.cxteUserName->text().size(), 32);
}

TEST_F(UserSecurityWindowTest, EditingKeepsTheNameAndMiddleNameAndCopiesTheRoles)
{
    TMDBServerUser user;
    user.Clear();
    user.UserName = QStringLiteral("NOVAK");
    user.FirstName = QStringLiteral("Jan");
    user.MiddleName = QStringLiteral("Karel");
    user.LastName = QStringLiteral("Novák");
    TMDBServerUserGrantedRoles roles;
    // One role for each case that matters: granted and changeable, not granted but changeable, and
    // granted but locked.
    for (const auto &[name, granted, changeable] :
         {std::tuple{"R_A", true, true}, std::tuple{"R_B", false, true}, std::tuple{"R_C", true, false}}) {
        TMDBServerUserGrantedRole role;
        role.RoleName = QString::fromUtf8(name);
        role.RoleGranted = granted;
        role.RoleGranCanBeChanged = changeable;
        roles.Append(role);
    }
    TFormIBDACEditUser editor;
    editor.SetRoles(roles);
    editor.Prepare(&user, {QStringLiteral("NOVAK")});
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Editace uživatele"));
    EXPECT_FALSE(editor.cxteUserName->isEnabled());
    EXPECT_TRUE(editor.cxpcPages->isTabVisible(1));
    // The locked role stays in the list without a checkbox the user could toggle, and its granted
    // state must come back unchanged from GetRoles.
    EXPECT_FALSE(editor.cxclbRoles->item(2)->flags() & Qt::ItemIsUserCheckable);
    editor.cxclbRoles->item(0)->setCheckState(Qt::Unchecked);
    editor.cxclbRoles->item(1)->setCheckState(Qt::Checked);
    editor.cxteLastName->setText(QStringLiteral("Nováková"));
    editor.cxtePassword->setText(QStringLiteral("nove"));
    editor.cxtePasswordConfirm->setText(QStringLiteral("nove"));
    editor.btnOKClick(); // its own name in the list is no clash
    EXPECT_TRUE(FAnswers.Texts.isEmpty()) << FAnswers.Texts.join('|').toStdString();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Reads the ticks back into the same collection; the indexes below rely on the roles keeping
    // their order.
    editor.GetRoles(roles);
    EXPECT_FALSE(roles.GetRole(0).RoleGranted);
    EXPECT_TRUE(roles.GetRole(1).RoleGranted);
    EXPECT_TRUE(roles.GetRole(2).RoleGranted);
    EXPECT_EQ(user.UserName, QStringLiteral("NOVAK"));
    // The test enters nothing for the middle name, so the old one has to survive the saving,
    // unlike in a new record.
    EXPECT_EQ(user.MiddleName, QStringLiteral("Karel"));
    EXPECT_EQ(user.LastName, QStringLiteral("Nováková"));

    // Without roles the second tab has nothing to show and is hidden.
    TFormIBDACEditUser noRoles;
    noRoles.SetRoles({});
    EXPECT_FALSE(noRoles.cxpcPages->isTabVisible(1));
}

TEST_F(UserSecurityWindowTest, ListWindowShowsRowsAndFollowsTheCurrentRow)
{
    FakeBackend backend;
    backend.Version = TMDBVersion::Create(2, 5, 0, 0);
    backend.Users = {User("SYSDBA"), User("NOVAK", "Jan", "Novák")};
    // NOVAK holds the RDB$ADMIN role, and the row for NOVAK is the one expected to have the tick
    // in the DBAdmin column.
    backend.Grants[QStringLiteral("NOVAK")] = {{QStringLiteral("RDB$ADMIN"), QStringLiteral("SYSDBA"), false}};
    TFormIBDACUserSecurity form(backend);
    // The presenter is set up first, then the users are loaded, and only then is the window shown
    // and read.
    form.Presenter().Setup(nullptr, {}, nullptr);
    form.InitUserSecurity();
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Správa uživateských účtů"));
    ASSERT_EQ(form.dxmdUsers->rowCount(), 2);
    EXPECT_EQ(form.dxmdUsers->item(1, TFormIBDACUserSecurity::colFullName)->text(), QStringLiteral("Jan Novák"));
    EXPECT_EQ(form.dxmdUsers->item(1, TFormIBDACUserSecurity::colDBAdmin)->data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_TRUE(form.cxgUsers->isColumnHidden(TFormIBDACUserSecurity::colAccess));
    EXPECT_FALSE(form.cxgUsers->isColumnHidden(TFormIBDACUserSecurity::colDBAdmin));
    EXPECT_TRUE(form.cxgUsers->isColumnHidden(TFormIBDACUserSecurity::colActive));
    EXPECT_FALSE(form.ActionAccess->isVisible());
    EXPECT_EQ(form.PanelUserCount()->text(), QStringLiteral("Nalezeno 2 uživatelů"));

    // SYSDBA is in row 0: it may be edited but not deleted, so moving between the rows has to
    // switch the delete action.
    form.cxgUsers->setCurrentIndex(form.dxmdUsers->index(0, 1));
    EXPECT_TRUE(form.ActionEditUser->isEnabled());
    EXPECT_FALSE(form.ActionDeleteUser->isEnabled());
    form.cxgUsers->setCurrentIndex(form.dxmdUsers->index(1, 1));
    EXPECT_TRUE(form.ActionDeleteUser->isEnabled());
    // Reloading must return to the row that was current. If it fell back to row 0, the delete
    // action would be disabled again.
    form.ActionReload->trigger();
    EXPECT_EQ(form.cxgUsers->currentIndex().row(), 1);
    EXPECT_TRUE(form.ActionDeleteUser->isEnabled());
}

} // namespace
