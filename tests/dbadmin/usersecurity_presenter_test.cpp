/*
 * Checks the decisions of TMUserSecurityPresenter against a FakeBackend that writes its operations
 * as text into Log, so a test can compare what was done and in which order. Open runs Setup and
 * then InitUserSecurity, Select sets the current row, and an action such as EditUser then calls
 * back into the fixture for a login or for the editor's input. Opening the list is logged too, so
 * tests clear Log before the action they examine. An empty Log afterwards means that a refusal or
 * a cancel came before any logged change.
 */
#include "FakeUserSecurityBackend.h"

#include <gtest/gtest.h>

namespace {

using usersecuritytest::Answers;
using usersecuritytest::FakeBackend;
using usersecuritytest::User;

class UserSecurityPresenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMEQuestions(&FAnswers);
        // ADMIN and SVC are the logins to the database and to the service, as PanelLoginUsers
        // shows, and ROVARODUD is on the protected list that Open gives to Setup. NOVAK is the one
        // user of the six that may be deleted.
        FBackend.Users = {User("SYSDBA"), User("ROVARODUD"), User("OWNER"), User("ADMIN"), User("SVC"),
                          User("NOVAK", "Jan", "Novák")};
        FPresenter.SetOnAskLogin([this](const QString &AUserName, QString &APassword) {
            // The names are recorded in order, so a test sees whom the presenter asked for and how
            // often. FLoginAnswer set to false plays a cancelled login.
            FAskedLogins << AUserName;
            APassword = QStringLiteral("heslo-") + AUserName;
            return FLoginAnswer;
        });
        FPresenter.SetOnEditUser([this](TMDBServerUser &AUser, QString &APassword, const QStringList &AExisting,
                                        TMDBServerUserGrantedRoles &ARoles) {
            // The input is kept before the decision below, so it shows that the editor was opened
            // even when it is then cancelled.
            FEditorExisting = AExisting;
            FEditorRoles = ARoles;
            // With no FEdit set the editor counts as cancelled, and the presenter must save
            // nothing.
            if (!FEdit)
                return false;
            FEdit(AUser, APassword, ARoles);
            return true;
        });
    }
    void TearDown() override { SetMEQuestions(nullptr); }

    void Open(const TMDBUserSecuritySQLRole *ARole = nullptr, bool AEmbedded = false)
    {
        TMDBEmbeddedServerSecurityOptions options;
        FPresenter.Setup(ARole, MakeMDBStringArray({QStringLiteral("ROVARODUD")}), AEmbedded ? &options : nullptr);
        FPresenter.InitUserSecurity();
    }
    // A name that is not listed gives index -1, which the presenter treats as no current row.
    void Select(const QString &AUserName) { FPresenter.SetCurrentIndex(FPresenter.UserNames().indexOf(AUserName)); }

    Answers FAnswers;
    // Declared before FPresenter, which is constructed on it and must be destroyed first.
    FakeBackend FBackend;
    TMUserSecurityPresenter FPresenter{FBackend};
    bool FLoginAnswer = true;
    QStringList FAskedLogins;
    std::function<void(TMDBServerUser &, QString &, TMDBServerUserGrantedRoles &)> FEdit;
    QStringList FEditorExisting;
    TMDBServerUserGrantedRoles FEditorRoles;
};

// The own table decides the mode whatever the version is. Otherwise versions 3 and 4 use SQL and
// 2.x uses the service; 2.5 still shows the administrator column, while 2.1 has neither column.
// The plugin name is empty for 2.x.
TEST_F(UserSecurityPresenterTest, ModeAndColumnsFollowTheEngineAndServerVersion)
{
    struct TCase
    {
        bool Embedded;
        int Major, Minor;
        TMSecOpType Mode;
        bool DBAdminColumn, ActiveColumn;
        const char *Plugin;
    } cases[] = {
        {true, 3, 0, sotEmbedded, true, true, "Srp"}, {false, 4, 0, sotSQL, true, true, "Srp"},
        {false, 3, 0, sotSQL, true, true, "Srp"},     {false, 2, 5, sotService, true, false, ""},
        {false, 2, 1, sotService, false, false, ""},
    };
    for (const TCase &c : cases) {
        FakeBackend backend;
        backend.Version = TMDBVersion::Create(c.Major, c.Minor, 0, 0);
        backend.Users = {User("NOVAK")};
        TMUserSecurityPresenter presenter(backend);
        TMDBEmbeddedServerSecurityOptions options;
        presenter.Setup(nullptr, {}, c.Embedded ? &options : nullptr);
        presenter.InitUserSecurity();
        SCOPED_TRACE(testing::Message() << c.Major << "." << c.Minor << " embedded " << c.Embedded);
        EXPECT_EQ(presenter.SecOpType(), c.Mode);
        // The first logged operation is the listing, and the number in it is the mode. So the
        // backend must be asked in the same mode that the presenter reports.
        EXPECT_EQ(backend.Log.value(0), QStringLiteral("list %1").arg(c.Mode));
        EXPECT_EQ(presenter.DBAdminColumnVisible(), c.DBAdminColumn);
        EXPECT_EQ(presenter.ActiveColumnVisible(), c.ActiveColumn);
        EXPECT_EQ(presenter.SecPlugin(), QString::fromUtf8(c.Plugin));
    }
}

// The refusal must come before the first backend operation, so the log is empty and no user was
// read.
TEST_F(UserSecurityPresenterTest, NonAdministratorIsRefused)
{
    FBackend.Admin = false;
    try {
        Open();
        // Reached only when Open did not throw.
        FAIL() << "no refusal";
    } catch (const EMIBDACUserSecurityError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Správu uživatelských účtů může otevřít jen vlastník databáze nebo člen role RDB$ADMIN."));
    }
    EXPECT_TRUE(FBackend.Log.isEmpty()) << FBackend.Log.join(';').toStdString();
}

// Managing server accounts needs a server administrator. The second case lacks one, so SYSDBA is
// asked for once; the third lacks one too but works on the own table, so nobody is asked.
TEST_F(UserSecurityPresenterTest, ServerAdministratorIsAskedOnlyWhenMissingAndNotForTheOwnTable)
{
    struct TCase
    {
        bool Embedded, ServerAdmin;
        QStringList Asked;
    } cases[] = {
        {false, true, {}},
        {false, false, {QStringLiteral("SYSDBA")}},
        {true, false, {}},
    };
    for (const TCase &c : cases) {
        FakeBackend backend;
        backend.ServerAdmin = c.ServerAdmin;
        TMUserSecurityPresenter presenter(backend);
        QStringList asked;
        presenter.SetOnAskLogin([&](const QString &AUserName, QString &APassword) {
            asked << AUserName;
            APassword = QStringLiteral("tajne");
            return true;
        });
        // The editor is always cancelled here, so NewUser goes no further than the login step that
        // the test is about.
        presenter.SetOnEditUser([](TMDBServerUser &, QString &, const QStringList &, TMDBServerUserGrantedRoles &) {
            return false;
        });
        TMDBEmbeddedServerSecurityOptions options;
        presenter.Setup(nullptr, {}, c.Embedded ? &options : nullptr);
        presenter.InitUserSecurity();
        presenter.NewUser();
        EXPECT_EQ(asked, c.Asked) << "embedded " << c.Embedded << " server admin " << c.ServerAdmin;
        // The password typed into the login must reach the backend, and no server login may happen
        // when nobody was asked.
        EXPECT_EQ(backend.Log.contains(QStringLiteral("login-server tajne")), !c.Asked.isEmpty());
        presenter.NewUser(); // logged in now: never asked twice
        EXPECT_EQ(asked, c.Asked);
    }
}

TEST_F(UserSecurityPresenterTest, CancelledLoginEndsTheActionQuietly)
{
    FBackend.ServerAdmin = false;
    FLoginAnswer = false;
    // The editor would deliver a complete user if it opened. The empty log below is therefore due
    // to the cancelled login and not to missing input.
    FEdit = [](TMDBServerUser &AUser, QString &APassword, TMDBServerUserGrantedRoles &) {
        AUser.UserName = QStringLiteral("NEW");
        APassword = QStringLiteral("x");
    };
    Open();
    // Opening has already logged the listing, which would hide whether NewUser did anything.
    FBackend.Log.clear();
    FPresenter.NewUser();
    EXPECT_EQ(FAskedLogins, QStringList{QStringLiteral("SYSDBA")});
    EXPECT_TRUE(FBackend.Log.isEmpty()) << FBackend.Log.join(';').toStdString();
    EXPECT_TRUE(FEditorExisting.isEmpty()); // the editor never opened
}

TEST_F(UserSecurityPresenterTest, ProtectedAndOwnUsersCannotBeDeleted)
{
    Open();
    // Protection has several grounds, such as the list given to Setup or being one of the current
    // logins. The outcome must be the same for every name here.
    for (const char *name : {"SYSDBA", "ROVARODUD", "OWNER", "ADMIN", "SVC"}) {
        Select(QString::fromUtf8(name));
        ASSERT_NE(FPresenter.CurrentRow(), nullptr) << name;
        EXPECT_FALSE(FPresenter.CanDelete()) << name;
        FBackend.Log.clear();
        try {
            // DeleteUser has to refuse by itself. CanDelete only tells the window what to offer
            // and does not stop a direct call.
            FPresenter.DeleteUser();
            // ADD_FAILURE does not leave the loop, so the remaining names are still tried.
            ADD_FAILURE() << "deleted " << name;
        } catch (const EMIBDACUserSecurityError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Nelze odstranit uživatele %1").arg(QString::fromUtf8(name)));
        }
        EXPECT_FALSE(FBackend.Log.join(';').contains(QStringLiteral("delete"))) << name;
    }
    Select(QStringLiteral("NOVAK"));
    EXPECT_TRUE(FPresenter.CanDelete());
}

TEST_F(UserSecurityPresenterTest, DeleteAsksFirstAndWithdrawsTheGrants)
{
    Open();
    Select(QStringLiteral("NOVAK"));
    // Answering no must leave the backend untouched, with the question asked exactly once.
    FAnswers.Answer = MEMsgResult::idNo;
    FBackend.Log.clear();
    FPresenter.DeleteUser();
    EXPECT_EQ(FAnswers.Texts, QStringList{QStringLiteral("Opravdu chcete odstranit uživatele \"NOVAK\" ?")});
    EXPECT_TRUE(FBackend.Log.isEmpty());

    FAnswers.Answer = MEMsgResult::idYes;
    FPresenter.DeleteUser();
    // The grants are withdrawn after the user is deleted but before the one commit, so both take
    // effect together. The list is reloaded only afterwards; the number is the mode.
    EXPECT_EQ(FBackend.Log, (QStringList{"delete NOVAK", "withdraw-all NOVAK", "commit", "list 3"}));
    EXPECT_FALSE(FPresenter.UserNames().contains(QStringLiteral("NOVAK")));
    // The deleted user was the current one, and no neighbour may take its place, or a second
    // delete would hit someone else.
    EXPECT_EQ(FPresenter.CurrentIndex(), -1);
}

TEST_F(UserSecurityPresenterTest, ProtectedUserKeepsItsAdministratorRights)
{
    FBackend.Users[0].SystemAdmin = true; // SYSDBA
    FBackend.Roles = {QStringLiteral("RDB$ADMIN")};
    // A grant consists of the role, the grantor and an option flag.
    FBackend.Grants[QStringLiteral("SYSDBA")] = {{QStringLiteral("RDB$ADMIN"), QStringLiteral("OWNER"), false}};
    Open();
    Select(QStringLiteral("SYSDBA"));
    struct TCase
    {
        const char *What;
        std::function<void(TMDBServerUser &, QString &, TMDBServerUserGrantedRoles &)> Edit;
    } cases[] = {
        {"system admin cleared",
         [](TMDBServerUser &AUser, QString &APassword, TMDBServerUserGrantedRoles &) {
             AUser.SystemAdmin = false;
             // A password is supplied in both cases, so the refusal cannot come from a missing
             // one.
             APassword = QStringLiteral("x");
         }},
        {"RDB$ADMIN withdrawn",
         [](TMDBServerUser &, QString &APassword, TMDBServerUserGrantedRoles &ARoles) {
             // GetRole gives a value that is copied here, so the change counts only after SetRole
             // writes it back. Index 0 is RDB$ADMIN because it is the only role the backend
             // offers.
             TMDBServerUserGrantedRole role = ARoles.GetRole(0);
             role.RoleGranted = false;
             ARoles.SetRole(0, role);
             APassword = QStringLiteral("x");
         }},
    };
    for (const TCase &c : cases) {
        FEdit = c.Edit;
        FBackend.Log.clear();
        // The editor was confirmed, yet the exception must come before the first statement.
        // Otherwise the user would be half changed, as the empty log checks.
        EXPECT_THROW(FPresenter.EditUser(), EMIBDACUserSecurityError) << c.What;
        EXPECT_TRUE(FBackend.Log.isEmpty()) << c.What << ": " << FBackend.Log.join(';').toStdString();
    }
}

// Access to the application is a grant of one role. With no role given to Setup there is nothing
// to switch, and every user counts as allowed.
TEST_F(UserSecurityPresenterTest, AccessToggleNeedsARoleAndAnOrdinaryUser)
{
    Open();
    Select(QStringLiteral("NOVAK"));
    EXPECT_FALSE(FPresenter.AccessVisible());
    EXPECT_FALSE(FPresenter.CanToggleAccess());
    EXPECT_TRUE(FPresenter.Rows().at(FPresenter.CurrentIndex()).AppGranted); // no role: everybody

    TMDBUserSecuritySQLRole role;
    role.RoleName = QStringLiteral("R_APP");
    role.IncludedUsers = MakeMDBStringArray({QStringLiteral("ADMIN")});
    role.ExcludedUsers = MakeMDBStringArray({QStringLiteral("SVC")});
    FBackend.Grants[QStringLiteral("NOVAK")] = {{QStringLiteral("R_APP"), QStringLiteral("OWNER"), false}};
    // A second presenter is needed because the fixture's own was set up without a role. Both share
    // the backend and its log.
    TMUserSecurityPresenter presenter(FBackend);
    presenter.Setup(&role, {}, nullptr);
    presenter.InitUserSecurity();
    struct TCase
    {
        const char *User;
        // NOVAK holds the role and can lose it; ROVARODUD lacks it and can get it. ADMIN and SVC
        // are named in the role's included and excluded lists, so their switch is fixed, and both
        // read as unchecked here.
        bool Enabled, Checked;
    } cases[] = {{"NOVAK", true, true}, {"ROVARODUD", true, false}, {"ADMIN", false, false}, {"SVC", false, false}};
    for (const TCase &c : cases) {
        presenter.SetCurrentIndex(presenter.UserNames().indexOf(QString::fromUtf8(c.User)));
        EXPECT_TRUE(presenter.AccessVisible());
        EXPECT_EQ(presenter.CanToggleAccess(), c.Enabled) << c.User;
        EXPECT_EQ(presenter.AccessChecked(), c.Checked) << c.User;
    }
    presenter.SetCurrentIndex(presenter.UserNames().indexOf(QStringLiteral("NOVAK")));
    FBackend.Log.clear();
    presenter.ToggleAccess();
    // Only the first two entries are compared: the change and its commit. What follows them is
    // left open.
    EXPECT_EQ(FBackend.Log.mid(0, 2), (QStringList{"withdraw R_APP NOVAK", "commit"}));
    presenter.SetCurrentIndex(presenter.UserNames().indexOf(QStringLiteral("ROVARODUD")));
    FBackend.Log.clear();
    presenter.ToggleAccess();
    EXPECT_EQ(FBackend.Log.mid(0, 2), (QStringList{"grant R_APP ROVARODUD", "commit"}));
    presenter.SetCurrentIndex(presenter.UserNames().indexOf(QStringLiteral("SVC")));
    FBackend.Log.clear();
    // A fixed user is skipped silently: no exception and no statement, unlike the refusal in
    // DeleteUser.
    presenter.ToggleAccess();
    EXPECT_TRUE(FBackend.Log.isEmpty());
}

TEST_F(UserSecurityPresenterTest, ReloadKeepsTheCurrentUser)
{
    Open();
    Select(QStringLiteral("NOVAK"));
    // The new first entry moves NOVAK from index 5 to 6 in the backend's list. Keeping the old
    // index would then point at SVC, so the row has to be found again by name.
    FBackend.Users.prepend(User("ADAM"));
    FPresenter.ReloadUsers();
    ASSERT_NE(FPresenter.CurrentRow(), nullptr);
    EXPECT_EQ(FPresenter.CurrentRow()->User.UserName, QStringLiteral("NOVAK"));
    EXPECT_EQ(FPresenter.CurrentRow()->FullName(), QStringLiteral("Jan Novák"));
    // Seven are the six users of SetUp and ADAM.
    EXPECT_EQ(FPresenter.PanelUserCount(), QStringLiteral("Nalezeno 7 uživatelů"));
    EXPECT_EQ(FPresenter.PanelLoginUsers(), QStringLiteral("Přihlášen k databázi: ADMIN, ke službě: SVC"));

    // NOVAK is the last entry and disappears. The reload must then leave no current row instead of
    // choosing another user.
    FBackend.Users.removeLast();
    FPresenter.ReloadUsers();
    EXPECT_EQ(FPresenter.CurrentRow(), nullptr);
}

// Each part is trimmed and empty parts are left out, so the blank middle name in the second case
// does not leave a double space between Jan and Novák.
TEST_F(UserSecurityPresenterTest, FullNameJoinsTheNonEmptyNamesOnce)
{
    struct TCase
    {
        const char *First, *Middle, *Last, *Full;
    } cases[] = {{"Jan", "", "Novák", "Jan Novák"},
                 {"Jan", "  ", " Novák ", "Jan Novák"},
                 {"", "Karel", "Novák", "Karel Novák"},
                 {" Jan ", "", "", "Jan"},
                 {"", "", "", ""}};
    for (const TCase &c : cases) {
        TMUserSecurityRow row;
        row.User.FirstName = QString::fromUtf8(c.First);
        row.User.MiddleName = QString::fromUtf8(c.Middle);
        row.User.LastName = QString::fromUtf8(c.Last);
        EXPECT_EQ(row.FullName(), QString::fromUtf8(c.Full));
    }
}

TEST_F(UserSecurityPresenterTest, NewUserIsAddedWithThePluginAndItsRoles)
{
    FBackend.Roles = {QStringLiteral("R_A"), QStringLiteral("R_B")};
    FEdit = [](TMDBServerUser &AUser, QString &APassword, TMDBServerUserGrantedRoles &ARoles) {
        // The plugin is filled in before the editor opens, so the input does not have to supply
        // it.
        EXPECT_EQ(AUser.SecPlugin, QStringLiteral("Srp"));
        AUser.UserName = QStringLiteral("NEW");
        APassword = QStringLiteral("tajne");
        // Index 1 is R_B, as the roles keep the order of FBackend.Roles.
        TMDBServerUserGrantedRole role = ARoles.GetRole(1);
        role.RoleGranted = true;
        ARoles.SetRole(1, role);
    };
    Open();
    FBackend.Log.clear();
    FPresenter.NewUser();
    // The editor got the names as they were before the addition. The list now has NEW at its end,
    // so its first six entries must equal what the editor saw.
    EXPECT_EQ(FEditorExisting, FPresenter.UserNames().mid(0, 6));
    // Each offered role is written out, granted or withdrawn, even though a new user holds none
    // yet: R_A was left unticked and is withdrawn. One commit closes it all before the reload.
    EXPECT_EQ(FBackend.Log, (QStringList{"add NEW tajne", "withdraw R_A NEW", "grant R_B NEW", "commit", "list 3"}));
}

TEST_F(UserSecurityPresenterTest, RolesChangeableOnlyByTheirGrantorWithoutAdministratorLogin)
{
    FBackend.Roles = {QStringLiteral("R_MINE"), QStringLiteral("R_OPTION"), QStringLiteral("R_OTHER"),
                      QStringLiteral("R_NONE")};
    // The login is ADMIN, which makes R_MINE its own grant. R_OPTION and R_OTHER both come from X
    // and differ only in the option flag, and that flag alone makes the first of them changeable.
    FBackend.Grants[QStringLiteral("NOVAK")] = {{QStringLiteral("R_MINE"), QStringLiteral("ADMIN"), false},
                                                {QStringLiteral("R_OPTION"), QStringLiteral("X"), true},
                                                {QStringLiteral("R_OTHER"), QStringLiteral("X"), false}};
    Open();
    struct TExpected
    {
        bool Granted, Changeable;
    };
    // Switched off only after Open, so the window opens normally and just the loading of roles
    // sees the missing login.
    FBackend.Connected = false; // no database administrator login now
    const TMDBServerUserGrantedRoles roles = FPresenter.LoadUserRoles(QStringLiteral("NOVAK"));
    const TExpected expected[] = {{true, true}, {true, true}, {true, false}, {false, false}};
    ASSERT_EQ(roles.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(roles.GetRole(i).RoleName, FBackend.Roles.at(i));
        EXPECT_EQ(roles.GetRole(i).RoleGranted, expected[i].Granted) << i;
        EXPECT_EQ(roles.GetRole(i).RoleGranCanBeChanged, expected[i].Changeable) << i;
    }
    // With the administrator login every role can be changed, including R_OTHER from another
    // grantor and R_NONE, which is not granted at all.
    FBackend.Connected = true;
    const TMDBServerUserGrantedRoles all = FPresenter.LoadUserRoles(QStringLiteral("NOVAK"));
    for (int i = 0; i < all.Count(); ++i)
        EXPECT_TRUE(all.GetRole(i).RoleGranCanBeChanged) << i;
}

TEST_F(UserSecurityPresenterTest, EditUserChangesPasswordAndRegrantsEveryChangeableRole)
{
    FBackend.Roles = {QStringLiteral("R_A"), QStringLiteral("R_B")};
    FBackend.Grants[QStringLiteral("NOVAK")] = {{QStringLiteral("R_A"), QStringLiteral("OWNER"), false}};
    // Only the password is changed; the roles stay as they were loaded, with R_A ticked and R_B
    // not.
    FEdit = [](TMDBServerUser &, QString &APassword, TMDBServerUserGrantedRoles &) { APassword = QStringLiteral("nove"); };
    Open();
    Select(QStringLiteral("NOVAK"));
    FBackend.Log.clear();
    FPresenter.EditUser();
    // Roles are written in full and not compared with the old state: R_A is granted again although
    // NOVAK has it, and R_B is withdrawn although he does not.
    EXPECT_EQ(FBackend.Log, (QStringList{"modify NOVAK nove", "password NOVAK", "grant R_A NOVAK",
                                         "withdraw R_B NOVAK", "commit", "list 3"}));
    EXPECT_EQ(FPresenter.CurrentRow()->User.UserName, QStringLiteral("NOVAK"));
}

TEST_F(UserSecurityPresenterTest, FailedRoleChangeIsUndoneWhole)
{
    FBackend.Roles = {QStringLiteral("R_A"), QStringLiteral("R_B")};
    // The fake fails at the second of the two roles, so one grant has already been made when the
    // error comes.
    FBackend.FailOnGrant = QStringLiteral("R_B");
    TMDBServerUserGrantedRoles roles;
    for (const QString &name : FBackend.Roles) {
        TMDBServerUserGrantedRole role;
        role.RoleName = name;
        role.RoleGranted = true;
        role.RoleGranCanBeChanged = true;
        roles.Append(role);
    }
    Open();
    FBackend.Log.clear();
    // ApplyUserRoles passes the error on to its caller after undoing the work, so the failure is
    // not hidden.
    EXPECT_THROW(FPresenter.ApplyUserRoles(QStringLiteral("NOVAK"), roles), Exception);
    // The grant of R_A is taken back by the rollback. The failed grant leaves no entry, and there
    // is neither a commit nor a reload after it.
    EXPECT_EQ(FBackend.Log, (QStringList{"grant R_A NOVAK", "rollback"}));
}

} // namespace
