/*
 * Runs TIBCUserAccounts against real databases along three routes: rows of the program's own users
 * table, SQL user statements and the service manager. The embedded fixture makes a new database
 * for a test and judges a password by the program's login check, while the server fixture judges
 * it by attaching as that user. The account calls on the own table take a transaction and commit
 * it themselves, so those tests look at its state after the call as well as at the data. Server
 * accounts are not part of the temporary database, so a guard object drops them when a test ends.
 */
#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMIBDACDatabaseClassHelpers.h"
#include "dbadmin/UMIBDACJobSteps.h"
#include "platform/db/Service.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <optional>

using testsupport::TempDatabase;

namespace {

using testsupport::ErrorOf;

// The last name has a letter outside ASCII, so reading it back, as the service test does, also
// covers the character conversion in both directions. The middle name keeps its default.
TMDBServerUser MakeUser(const QString &AName, bool ADBAdmin)
{
    TMDBServerUser user;
    user.UserName = AName;
    user.FirstName = "Jan";
    user.LastName = "Dvořák";
    user.DBAdmin = ADBAdmin;
    return user;
}

// --- the program's own users table (embedded database) -----------------------

class EmbeddedUsersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The full schema brings the USERS table and the SHA512 domain, which the tests use
        // without creating them.
        FDatabase = TempDatabase::CreateEmbedded(TempDatabase::Schema::Full);
        FAccounts = std::make_unique<TIBCUserAccounts>(FDatabase->Db());
        // As the main data module sets it up for the local version.
        FOptions.UsersTableName = "USERS";
        FOptions.UsernameFieldname = "USER_NAME";
        FOptions.PasswordFieldname = "PASSWD";
        FOptions.FirstnameFieldname = "FIRST_NAME";
        FOptions.MiddlenameFieldname = "MIDDLE_NAME";
        FOptions.LastnameFieldname = "LAST_NAME";
        // The options keep only the address of the hash object, so FHash has to live as long as
        // FOptions is in use. Both are members, and FHash is declared first and therefore
        // destroyed last.
        FOptions.HashStr = &FHash;
        // LogsIn passes the same hash type. The stored form and the form the check expects have to
        // agree, or a right password would be refused.
        FOptions.HashType = mehtBytes;
    }

    static TMDBServerUser User(const QString &AName, bool ADBAdmin = false) { return MakeUser(AName, ADBAdmin); }

    // The login check of the program accepts the name and password.
    bool LogsIn(const QString &AName, const QString &APassword)
    {
        try {
            // Only EMFBDBLoginError counts as a refusal. Another exception leaves the method and
            // fails the test, so a broken query cannot pass for a wrong password.
            IBDACCheckUserPassword(FDatabase->Db(), AName, APassword, mehtBytes, nullptr, FHash);
            return true;
        } catch (const EMFBDBLoginError &) {
            return false;
        }
    }

    // The name is bound as a parameter, so the apostrophe in O'NEIL needs no doubling here.
    int Rows(const QString &AName)
    {
        return db::Statement::QueryValue(FDatabase->Db(), nullptr, "select count(*) from USERS where USER_NAME = :N",
                                         {{"N", AName}})
            .toInt();
    }

    TMDBDCPsha512HashStr FHash;
    TMDBEmbeddedServerSecurityOptions FOptions;
    // FAccounts is built on the attachment of FDatabase. The declaration order makes it go first
    // on destruction, before the database it works on.
    std::unique_ptr<TempDatabase> FDatabase;
    std::unique_ptr<TIBCUserAccounts> FAccounts;
};

// One user passes through its whole life. The apostrophe in the name has to survive the row
// statements as well as the granting and revoking of RDB$ADMIN.
TEST_F(EmbeddedUsersTest, AddModifyDeleteAsTheLoginReadsIt)
{
    db::Transaction transaction(FDatabase->Db());
    // The transaction is not started here, so the call has to start it and also finish it.
    FAccounts->AddEmbeddedUser(User("O'NEIL", true), "Heslo 1", FOptions, &transaction);
    EXPECT_FALSE(transaction.Active()) << "a transaction it started must end committed";
    EXPECT_TRUE(LogsIn("O'NEIL", "Heslo 1"));
    // The user was added with DBAdmin true and is looked up with false, so the match cannot depend
    // on that flag.
    EXPECT_TRUE(FAccounts->EmbeddedUserExists(User("O'NEIL"), &transaction, FOptions));
    EXPECT_TRUE(FAccounts->UserHasRole("RDB$ADMIN", "O'NEIL"));

    EXPECT_EQ(ErrorOf([&] { FAccounts->AddEmbeddedUser(User("O'NEIL"), "x", FOptions, &transaction); }),
              "Uživatel \"O'NEIL\" už v databázi existuje");

    // Clearing DBAdmin means that the modification must revoke RDB$ADMIN besides updating the row,
    // which the role check below confirms.
    TMDBServerUser changed = User("O'NEIL", false);
    changed.FirstName = "Petr";
    FAccounts->ModifyEmbeddedUser(changed, "Heslo 2", FOptions, &transaction);
    EXPECT_FALSE(LogsIn("O'NEIL", "Heslo 1"));
    EXPECT_TRUE(LogsIn("O'NEIL", "Heslo 2"));
    // The query has no where clause and relies on O'NEIL being the row that comes back.
    EXPECT_EQ(db::Statement::QueryValue(FDatabase->Db(), nullptr, "select FIRST_NAME from USERS").toString(), "Petr");
    EXPECT_FALSE(FAccounts->UserHasRole("RDB$ADMIN", "O'NEIL"));

    FAccounts->DeleteEmbeddedUser(changed, &transaction, FOptions);
    EXPECT_EQ(Rows("O'NEIL"), 0);
    // The row is gone now. Deleting or modifying a missing user must raise an error that names it
    // instead of passing as a change of zero rows.
    EXPECT_EQ(ErrorOf([&] { FAccounts->DeleteEmbeddedUser(changed, &transaction, FOptions); }),
              "Uživatel \"O'NEIL\" v databázi neexistuje");
    EXPECT_EQ(ErrorOf([&] { FAccounts->ModifyEmbeddedUser(changed, "x", FOptions, &transaction); }),
              "Uživatel \"O'NEIL\" v databázi neexistuje");
}

// Three cases of who owns the transaction: none given, one already running, and one the call
// starts itself.
TEST_F(EmbeddedUsersTest, TransactionDiscipline)
{
    EXPECT_EQ(ErrorOf([&] { FAccounts->AddEmbeddedUser(User("NOVAK"), "x", FOptions, nullptr); }),
              "Je třeba přiřadit transakci");
    EXPECT_EQ(Rows("NOVAK"), 0);

    // An active transaction stays active with the work committed.
    db::Transaction transaction(FDatabase->Db());
    transaction.Start();
    FAccounts->AddEmbeddedUser(User("NOVAK"), "x", FOptions, &transaction);
    EXPECT_TRUE(transaction.Active());
    // The rollback proves the commit. Had the insert been only pending in this transaction, the
    // count below would be 0 and not 1.
    transaction.Rollback();
    EXPECT_EQ(Rows("NOVAK"), 1);

    // A failure rolls back what it started: the role step is after the
    // commit, the row insert before it fails on a too long name.
    db::Transaction other(FDatabase->Db());
    // The message text comes from a failing insert and is not fixed here, so the test asks only
    // that there is one.
    EXPECT_FALSE(ErrorOf([&] { FAccounts->AddEmbeddedUser(User(QString(40, 'X')), "x", FOptions, &other); }).isEmpty());
    EXPECT_FALSE(other.Active());
}

// A change by name must hit exactly one row. With two matches the call reports the user as not
// existing and leaves both rows as they were.
TEST_F(EmbeddedUsersTest, TwoRowsOfOneNameAreNotChanged)
{
    // USERS2 has no key on USER_NAME, which is what allows the duplicate.
    db::Statement::ExecuteSql(FDatabase->Db(), nullptr,
                              "create table USERS2 (USER_NAME varchar(32), PASSWD SHA512, FIRST_NAME varchar(32), "
                              "MIDDLE_NAME varchar(32), LAST_NAME varchar(32))");
    // RDB$DATABASE holds a single row, so each select yields one record. The first names A and B
    // let the final count recognise both.
    db::Statement::ExecuteSql(FDatabase->Db(), nullptr,
                              "insert into USERS2 (USER_NAME, FIRST_NAME) select 'DVOJ', 'A' from RDB$DATABASE union all "
                              "select 'DVOJ', 'B' from RDB$DATABASE");
    FOptions.UsersTableName = "USERS2";
    db::Transaction transaction(FDatabase->Db());
    EXPECT_EQ(ErrorOf([&] { FAccounts->ModifyEmbeddedUser(User("DVOJ"), "x", FOptions, &transaction); }),
              "Uživatel \"DVOJ\" v databázi neexistuje");
    EXPECT_EQ(ErrorOf([&] { FAccounts->DeleteEmbeddedUser(User("DVOJ"), &transaction, FOptions); }),
              "Uživatel \"DVOJ\" v databázi neexistuje");
    // One count covers both calls. A deletion would lower it, and a modification would too,
    // because MakeUser sets the first name to Jan, which is neither A nor B.
    EXPECT_EQ(db::Statement::QueryValue(FDatabase->Db(), nullptr,
                                        "select count(*) from USERS2 where FIRST_NAME in ('A', 'B')")
                  .toInt(),
              2);
}

// A table name cannot be bound as a parameter and has to become part of the statement text, so a
// name that is not a plain identifier must be refused first.
TEST_F(EmbeddedUsersTest, TableNamesMustBeIdentifiers)
{
    FOptions.UsersTableName = "USERS; delete from USERS";
    db::Transaction transaction(FDatabase->Db());
    EXPECT_TRUE(ErrorOf([&] { FAccounts->AddEmbeddedUser(User("NOVAK"), "x", FOptions, &transaction); })
                    .contains("Neplatný název databázového objektu"));
}

// --- server: SQL statements and the security service -------------------------

// A unique user name; the user is dropped at the end whatever happened.
class ServerUser
{
public:
    // The random number is written as eight hexadecimal digits padded with zeros, for example
    // 0x1A2B gives WT_00001A2B. Upper case matters because the engine folds unquoted names, as in
    // the drop statement below, to upper case.
    explicit ServerUser(db::Attachment &AConnection)
        : FConnection(AConnection),
          FName(QStringLiteral("WT_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')).toUpper())
    {
    }
    ~ServerUser()
    {
        // A destructor is noexcept by default, so an exception leaving it would end the whole test
        // program.
        try {
            db::Statement::ExecuteSql(FConnection, nullptr, QStringLiteral("drop user %1").arg(FName));
        } catch (const Exception &) {
            // Already dropped by the test.
        }
    }
    const QString &Name() const { return FName; }

private:
    // The attachment must outlive the guard. It does when the guard is a local of the test body,
    // since the fixture's members are destroyed later.
    db::Attachment &FConnection;
    QString FName;
};

class ServerUsersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a server both pointers stay null, so every test of this fixture has to begin
        // with WENDLOR_REQUIRE_SERVER before it touches them.
        if (!TempDatabase::ServerConfigured())
            return;
        FDatabase = TempDatabase::CreateOnServer(TempDatabase::Schema::None);
        FAccounts = std::make_unique<TIBCUserAccounts>(FDatabase->Db());
    }

    static TMDBServerUser Record(const QString &AName, bool ADBAdmin) { return MakeUser(AName, ADBAdmin); }

    // The user can log in to the test database with the password.
    bool LogsIn(const QString &AName, const QString &APassword)
    {
        // The copy keeps the path to the test database and changes only who logs in. The role is
        // cleared so that the new user does not ask for the role of the fixture's own login.
        db::ConnectParams params = FDatabase->Params();
        params.User = AName;
        params.Password = APassword;
        params.Role.clear();
        try {
            db::Attachment attachment(params);
            // Reaching this line is the answer: the constructor throws when the login is refused.
            // The attachment is a local and ends with the block.
            return true;
        } catch (const Exception &) {
            return false;
        }
    }

    std::unique_ptr<TempDatabase> FDatabase;
    std::unique_ptr<TIBCUserAccounts> FAccounts;
};

// DBAdmin is carried as the role RDB$ADMIN, so creating with true must grant it and altering with
// false must revoke it.
TEST_F(ServerUsersTest, SqlUsersCreatedChangedAndDropped)
{
    WENDLOR_REQUIRE_SERVER();
    ServerUser name(FDatabase->Db());
    TMDBServerUser user = Record(name.Name(), true);
    EXPECT_FALSE(FAccounts->SQLUserExists(user));
    FAccounts->CreateSQLUser(user, "Heslo-1");
    EXPECT_TRUE(FAccounts->SQLUserExists(user));
    EXPECT_TRUE(FAccounts->UserHasRole("RDB$ADMIN", user.UserName));
    EXPECT_TRUE(LogsIn(user.UserName, "Heslo-1"));

    user.DBAdmin = false;
    user.LastName = "Nová";
    FAccounts->AlterSQLUser(user, "Heslo-2");
    EXPECT_FALSE(FAccounts->UserHasRole("RDB$ADMIN", user.UserName));
    EXPECT_TRUE(LogsIn(user.UserName, "Heslo-2"));
    // The successful login with the new password just above shows that the server answers, so the
    // false here speaks for the old password.
    EXPECT_FALSE(LogsIn(user.UserName, "Heslo-1"));

    FAccounts->GrantPrivileges(user.UserName, "RDB$DATABASE", obj_user, obj_relation,
                               TFBDBPrivileges(TFBDBPrivileges::fpSelect));
    // After this the guard's own drop finds no user, and its exception is swallowed there.
    FAccounts->DropSQLUser(user);
    EXPECT_FALSE(FAccounts->SQLUserExists(user));
    // The drop also withdrew what the user had been granted.
    EXPECT_TRUE(FAccounts->GetPrivileges(user.UserName, "RDB$DATABASE", obj_user, obj_relation).IsEmpty());

    EXPECT_EQ(ErrorOf([&] { FAccounts->AlterSQLUser(user, "x"); }),
              QStringLiteral("Uživatel \"%1\" nenalezen!").arg(user.UserName));
}

// User statements hold the password as text, so an error message that quotes the statement could
// reveal it. The test provokes two such errors.
TEST_F(ServerUsersTest, PasswordOfAFailingStatementIsRedacted)
{
    WENDLOR_REQUIRE_SERVER();
    ServerUser name(FDatabase->Db());
    const TMDBServerUser user = Record(name.Name(), false);
    FAccounts->CreateSQLUser(user, "Tajne-Heslo-1");
    // The second create fails on the existing user; the statement carried
    // the password as a literal.
    QString message = ErrorOf([&] { FAccounts->CreateSQLUser(user, "Tajne-Heslo-2"); });
    ASSERT_FALSE(message.isEmpty());
    // The common beginning is searched for, which covers the first password and the second one
    // alike.
    EXPECT_FALSE(message.contains("Tajne-Heslo")) << message.toStdString();
    // The engine quotes the key it found: a password that is the user's
    // own name is removed from that quotation too.
    message = ErrorOf([&] { FAccounts->CreateSQLUser(user, user.UserName); });
    // This makes sure that the message still contains the engine's quotation of the key. Without
    // it, the missing name below would prove nothing.
    ASSERT_TRUE(message.contains("PLG$USER_NAME")) << message.toStdString();
    EXPECT_FALSE(message.contains(user.UserName)) << message.toStdString();
}

TEST_F(ServerUsersTest, ServiceUsersCreatedChangedAndDropped)
{
    WENDLOR_REQUIRE_SERVER();
    ServerUser name(FDatabase->Db());
    TMDBServerUser user = Record(name.Name(), true);
    // Each call opens a new service connection and reads the list again, so the result shows the
    // state after the last change. The user is captured by reference, and nullopt means that the
    // name is not listed.
    const auto serviceUser = [&]() -> std::optional<db::ServiceUser> {
        db::Service service(ServiceParamsOf(FDatabase->Params()));
        for (const db::ServiceUser &u : service.Users())
            if (u.UserName == user.UserName)
                return u;
        return std::nullopt;
    };

    FAccounts->AddServiceUser(user, "Heslo-S1");
    // An ASSERT is needed because the next line reads through the optional.
    ASSERT_TRUE(serviceUser().has_value());
    EXPECT_EQ(serviceUser()->LastName, "Dvořák");
    EXPECT_TRUE(LogsIn(user.UserName, "Heslo-S1"));
    EXPECT_TRUE(FAccounts->UserHasRole("RDB$ADMIN", user.UserName));

    user.DBAdmin = false;
    user.FirstName = "Eva";
    // The service's own login given explicitly.
    FAccounts->ModifyServiceUser(user, "Heslo-S2", FDatabase->Params().User, FDatabase->Params().Password);
    EXPECT_EQ(serviceUser()->FirstName, "Eva");
    EXPECT_TRUE(LogsIn(user.UserName, "Heslo-S2"));
    EXPECT_FALSE(FAccounts->UserHasRole("RDB$ADMIN", user.UserName));

    FAccounts->DeleteServiceUser(user);
    EXPECT_FALSE(serviceUser().has_value());

    // A wrong service login fails without its password in the message.
    const QString message = ErrorOf([&] { FAccounts->AddServiceUser(user, "Heslo-S3", "SYSDBA", "Spatne-Heslo"); });
    // The user was deleted above, so this failure cannot come from a duplicate name. The message
    // must hide the service password as well as the one meant for the new user.
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains("Spatne-Heslo") || message.contains("Heslo-S3"));
}

} // namespace
