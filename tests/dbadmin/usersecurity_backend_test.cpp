/*
 * Joins TMUserSecurityPresenter to TMIBDACUserSecurityBackend and drives the logic of the user
 * window, with no window, on real databases. A callback takes the place of the editor: a test
 * stores what the editor should fill in, calls NewUser or EditUser, and then checks the
 * presenter's rows and a real password check or login. The fixture works on the embedded USERS
 * table, and the last test on server accounts through SQL. Questions to the operator go to an
 * Answers object registered with SetMEQuestions, which has to be unregistered before that object
 * dies.
 */
#include "FakeUserSecurityBackend.h"

#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMIBDACUserSecurityBackend.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>

using testsupport::TempDatabase;

namespace {

// The editor of the presenter fills the record and the password by AEdit.
void AnswerEditorWith(TMUserSecurityPresenter &APresenter, std::function<void(TMDBServerUser &, QString &)> &AEdit)
{
    // AEdit is captured by reference, so a test can assign a new function between two actions
    // without registering again. The function object must therefore live as long as the presenter
    // may open the editor.
    APresenter.SetOnEditUser([&AEdit](TMDBServerUser &AUser, QString &APassword, const QStringList &,
                                      TMDBServerUserGrantedRoles &) {
        AEdit(AUser, APassword);
        // True stands for an editor that was confirmed, so the presenter goes on to save.
        return true;
    });
}

// The window's logic over a real embedded database and its own USERS table.
class UserSecurityBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // DeleteUser asks for confirmation, so the answers have to be in place before a test acts.
        SetMEQuestions(&FAnswers);
        FDatabase = TempDatabase::CreateEmbedded(TempDatabase::Schema::Full);
        FOptions.UsersTableName = QStringLiteral("USERS");
        FOptions.UsernameFieldname = QStringLiteral("USER_NAME");
        FOptions.PasswordFieldname = QStringLiteral("PASSWD");
        FOptions.FirstnameFieldname = QStringLiteral("FIRST_NAME");
        FOptions.MiddlenameFieldname = QStringLiteral("MIDDLE_NAME");
        FOptions.LastnameFieldname = QStringLiteral("LAST_NAME");
        FOptions.HashStr = &FHash;
        FOptions.HashType = mehtBytes;
    }
    // FAnswers is a member and is destroyed after TearDown. Unregistering it here keeps a pointer
    // to a dead object from staying behind.
    void TearDown() override { SetMEQuestions(nullptr); }

    bool PasswordWorks(const QString &AUser, const QString &APassword)
    {
        // A login error alone means a wrong password; other exceptions pass through and fail the
        // test.
        try {
            IBDACCheckUserPassword(FDatabase->Db(), AUser, APassword, mehtBytes, nullptr, FHash);
            return true;
        } catch (const EMFBDBLoginError &) {
            return false;
        }
    }

    usersecuritytest::Answers FAnswers;
    std::unique_ptr<TempDatabase> FDatabase;
    TMDBDCPsha512HashStr FHash;
    TMDBEmbeddedServerSecurityOptions FOptions;
};

TEST_F(UserSecurityBackendTest, AddChangeAndDeleteAUserOfTheOwnTable)
{
    TMIBDACUserSecurityBackend backend(FDatabase->Db(), &FOptions);
    TMUserSecurityPresenter presenter(backend);
    std::function<void(TMDBServerUser &, QString &)> edit;
    AnswerEditorWith(presenter, edit);
    // Giving the options selects the mode of the own table, which the assertion on SecOpType
    // confirms.
    presenter.Setup(nullptr, MakeMDBStringArray({QStringLiteral("ROVARODUD")}), &FOptions);
    presenter.InitUserSecurity();
    ASSERT_EQ(presenter.SecOpType(), sotEmbedded);
    // The counts are compared relative to this number, so the test does not depend on how many
    // users the schema starts with.
    const int before = presenter.Rows().size();

    edit = [](TMDBServerUser &AUser, QString &APassword) {
        AUser.UserName = QStringLiteral("O'NEIL");
        AUser.FirstName = QStringLiteral("Jan");
        AUser.LastName = QStringLiteral("Novák");
        // The password has letters outside ASCII, so it is accepted later only if storing and
        // checking turn it into the same bytes before hashing.
        APassword = QStringLiteral("Žluť 1");
    };
    presenter.NewUser();
    ASSERT_EQ(presenter.Rows().size(), before + 1);
    // The row is found by name, so no order of the list is assumed.
    const int row = presenter.UserNames().indexOf(QStringLiteral("O'NEIL"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(presenter.Rows().at(row).FullName(), QStringLiteral("Jan Novák"));
    EXPECT_TRUE(PasswordWorks(QStringLiteral("O'NEIL"), QStringLiteral("Žluť 1")));

    // EditUser and DeleteUser work on the current row, so it has to be selected first.
    presenter.SetCurrentIndex(row);
    edit = [](TMDBServerUser &AUser, QString &APassword) {
        // The user name is left alone: the editor gets the existing record and changes only parts
        // of it.
        AUser.LastName = QStringLiteral("Nováková");
        APassword = QStringLiteral("nové");
    };
    presenter.EditUser();
    // Saving reloads the list, and the edited user must still be the current one afterwards.
    ASSERT_NE(presenter.CurrentRow(), nullptr);
    EXPECT_EQ(presenter.CurrentRow()->User.LastName, QStringLiteral("Nováková"));
    EXPECT_FALSE(PasswordWorks(QStringLiteral("O'NEIL"), QStringLiteral("Žluť 1")));
    EXPECT_TRUE(PasswordWorks(QStringLiteral("O'NEIL"), QStringLiteral("nové")));

    EXPECT_TRUE(presenter.CanDelete());
    presenter.DeleteUser();
    EXPECT_FALSE(presenter.UserNames().contains(QStringLiteral("O'NEIL")));
    EXPECT_FALSE(PasswordWorks(QStringLiteral("O'NEIL"), QStringLiteral("nové")));
}

TEST_F(UserSecurityBackendTest, OnlyAnAdministratorOpensTheWindow)
{
    // The embedded engine takes any name: NOVAK is neither the owner nor in
    // RDB$ADMIN.
    db::ConnectParams params = FDatabase->Params();
    params.User = QStringLiteral("NOVAK");
    // The role is cleared so that nothing taken over from the fixture's login can make NOVAK an
    // administrator.
    params.Role.clear();
    db::Attachment novak(params);
    TMIBDACUserSecurityBackend backend(novak, &FOptions);
    TMUserSecurityPresenter presenter(backend);
    // The refusal comes from Setup, before InitUserSecurity has listed a single user.
    EXPECT_THROW(presenter.Setup(nullptr, {}, &FOptions), EMIBDACUserSecurityError);

    // The counterpart on the same database: the fixture's own login does count as an
    // administrator.
    TMIBDACUserSecurityBackend owner(FDatabase->Db(), &FOptions);
    EXPECT_TRUE(owner.IsAdmin());
}

TEST_F(UserSecurityBackendTest, OwnerLoginChecksThePasswordOfTheOwnTable)
{
    TMIBDACUserSecurityBackend backend(FDatabase->Db(), &FOptions);
    // The name is read from the database, so the test does not depend on the account that created
    // it.
    const QString owner = backend.DatabaseOwner();
    // The password is stored in the form the options describe, hashed by FHash and saved as
    // mehtBytes, because the login below compares against that.
    db::Statement::ExecuteSql(FDatabase->Db(), nullptr,
                              QStringLiteral("insert into USERS (USER_NAME, PASSWD) values (:N, :P)"),
                              {{QStringLiteral("N"), owner},
                               {QStringLiteral("P"), FHash.SaveHashToField(FHash.HashString(QStringLiteral("spravne")), mehtBytes)}});
    // The embedded engine accepts any name, so it is the hash in USERS that turns the wrong
    // password down.
    EXPECT_THROW(backend.LoginDBAdmin(owner, QStringLiteral("spatne")), EMFBDBLoginError);
    backend.LoginDBAdmin(owner, QStringLiteral("spravne"));
    EXPECT_EQ(backend.CurrentUser(), owner);
    EXPECT_TRUE(backend.IsAdmin());
}

} // namespace

namespace {

// The SQL mode on the server: the window as SYSDBA adds, changes and deletes
// a user of the "Srp" plugin.
TEST(UserSecurityServerTest, AddChangeAndDeleteAUserBySQL)
{
    WENDLOR_REQUIRE_SERVER();
    // Declared before the guard below, so it is still alive when the guard's destructor
    // unregisters it.
    usersecuritytest::Answers answers;
    SetMEQuestions(&answers);
    auto database = TempDatabase::CreateOnServer(TempDatabase::Schema::None);
    ASSERT_NE(database, nullptr);
    // The last eight digits of the clock in milliseconds make the name, so 1700000012345 gives
    // WUS12345. A number comes round again only after 100000000 ms, about 28 hours.
    const QString name = QStringLiteral("WUS%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    // No options means no own users table, so the backend has to manage the accounts of the
    // server.
    TMIBDACUserSecurityBackend backend(database->Db(), nullptr);
    // The user goes even when the test fails half-way.
    struct TDrop
    {
        db::Attachment &Db;
        QString Name;
        // The guard uses its own TIBCUserAccounts and not the presenter, whose state is unknown
        // after a failure. It is declared after the database, so the attachment is still open when
        // it runs.
        ~TDrop()
        {
            try {
                TIBCUserAccounts accounts(Db);
                TMDBServerUser user;
                user.UserName = Name;
                // On the normal path the test has already deleted the user, so there is nothing
                // left to drop.
                if (accounts.SQLUserExists(user))
                    accounts.DropSQLUser(user);
            } catch (const std::exception &) {
            }
            SetMEQuestions(nullptr);
        }
    } drop{database->Db(), name};

    TMUserSecurityPresenter presenter(backend);
    std::function<void(TMDBServerUser &, QString &)> edit;
    AnswerEditorWith(presenter, edit);
    presenter.Setup(nullptr, {}, nullptr);
    presenter.InitUserSecurity();
    ASSERT_EQ(presenter.SecOpType(), sotSQL);
    // SYSDBA shows that the list comes from the server's accounts, since this database was created
    // without the program's schema.
    EXPECT_TRUE(presenter.UserNames().contains(QStringLiteral("SYSDBA")));

    edit = [&](TMDBServerUser &AUser, QString &APassword) {
        AUser.UserName = name;
        AUser.FirstName = QStringLiteral("Jan");
        AUser.LastName = QStringLiteral("Novák");
        APassword = QStringLiteral("Heslo-1");
    };
    presenter.NewUser();
    const int row = presenter.UserNames().indexOf(name);
    ASSERT_GE(row, 0);
    EXPECT_EQ(presenter.Rows().at(row).FullName(), QStringLiteral("Jan Novák"));
    EXPECT_TRUE(presenter.Rows().at(row).User.Active);

    presenter.SetCurrentIndex(row);
    edit = [](TMDBServerUser &AUser, QString &APassword) {
        AUser.LastName = QStringLiteral("Nováková");
        APassword = QStringLiteral("Heslo-2");
    };
    presenter.EditUser();
    ASSERT_NE(presenter.CurrentRow(), nullptr);
    EXPECT_EQ(presenter.CurrentRow()->User.LastName, QStringLiteral("Nováková"));
    db::ConnectParams params = database->Params();
    params.User = name;
    params.Password = QStringLiteral("Heslo-2");
    params.Role.clear();
    // The temporary attachment proves the new password and is detached at once, so the user has no
    // open session when it is deleted below.
    EXPECT_NO_THROW(db::Attachment(params).Detach());

    presenter.DeleteUser();
    EXPECT_FALSE(presenter.UserNames().contains(name));
}

} // namespace
