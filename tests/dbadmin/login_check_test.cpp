/*
 * Checks user names and passwords in two ways: against the hashes in a USERS table, and against
 * the Firebird server's own user accounts. The table tests store a hash through the same hash
 * object that later verifies it, and they expect a login error for bad credentials and a helper
 * error for a closed connection. The server tests log in with real accounts, where a refusal
 * arrives as a database error. Successful checks can also fill in the user's names.
 */
#include "dbadmin/UMFBDBLoginCheck.h"
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

using testsupport::TempDatabase;

namespace {

// One text for an unknown user and for a wrong password, so the message does not reveal which
// names exist.
const QString LoginFailed = QStringLiteral("Uživatelské jméno neexistuje, nebo bylo zadáno chybné heslo");

// USERS of the program's schema, with one user whose name holds a quote.
class LocalLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh database, so changes such as closing the connection do not reach
        // the others. The blanks around Jan and the absent middle name are there for the name
        // checks below.
        Database = TempDatabase::CreateEmbedded(TempDatabase::Schema::Full);
        db::Statement::ExecuteSql(Database->Db(), nullptr,
                                  QStringLiteral("insert into USERS (USER_NAME, PASSWD, FIRST_NAME, LAST_NAME) values "
                                                 "(:N, :P, ' Jan ', 'Novák')"),
                                  {{QStringLiteral("N"), QStringLiteral("O'NEIL")},
                                   {QStringLiteral("P"), Hash.SaveHashToField(Hash.HashString(QStringLiteral("Žluť 1")), mehtBytes)}});
    }

    QString Check(const QString &AUser, const QString &APassword, std::optional<TMDBHashType> AType,
                  TMDBServerUser *ANames = nullptr)
    {
        // Only login errors become text; a null result means success, and any other exception goes
        // on to the test.
        try {
            IBDACCheckUserPassword(Database->Db(), AUser, APassword, AType, ANames, Hash);
        } catch (const EMFBDBLoginError &e) {
            return e.Message();
        }
        return QString();
    }

    std::unique_ptr<TempDatabase> Database;
    TMDBDCPsha512HashStr Hash;
};

TEST_F(LocalLoginTest, RightPasswordFillsTheNames)
{
    // With no type given, the check has to work out for itself how the column is stored; both ways
    // must accept the same row.
    for (std::optional<TMDBHashType> type : {std::optional<TMDBHashType>(mehtBytes), std::optional<TMDBHashType>()}) {
        TMDBServerUser names;
        EXPECT_EQ(Check(QStringLiteral("O'NEIL"), QStringLiteral("Žluť 1"), type, &names), QString());
        EXPECT_EQ(names.UserName, QStringLiteral("O'NEIL"));
        // The stored value is " Jan ", so the names are trimmed, and a null middle name becomes an
        // empty string.
        EXPECT_EQ(names.FirstName, QStringLiteral("Jan"));
        EXPECT_EQ(names.MiddleName, QString());
        EXPECT_EQ(names.LastName, QStringLiteral("Novák"));
    }
}

TEST_F(LocalLoginTest, NameIsComparedLikeAServerLogin)
{
    TMDBServerUser names;
    EXPECT_EQ(Check(QStringLiteral("o'neil"), QStringLiteral("Žluť 1"), mehtBytes, &names), QString());
    // The caller gets the name as stored, not as typed.
    EXPECT_EQ(names.UserName, QStringLiteral("O'NEIL"));
}

TEST_F(LocalLoginTest, UnknownUserAndWrongPasswordGiveTheSameMessage)
{
    TMDBServerUser names;
    names.UserName = QStringLiteral("keep");
    // The password differs only in the case of its first letter.
    EXPECT_EQ(Check(QStringLiteral("O'NEIL"), QStringLiteral("žluť 1"), mehtBytes, &names), LoginFailed);
    EXPECT_EQ(Check(QStringLiteral("NOVAK"), QStringLiteral("Žluť 1"), mehtBytes, &names), LoginFailed);
    // The quotes must be treated as part of the name; pasted into the SQL as they are, they would
    // change the condition.
    EXPECT_EQ(Check(QStringLiteral("O'NEIL' or '1'='1"), QStringLiteral("x"), std::nullopt, &names), LoginFailed);
    // A failed check leaves the caller's structure untouched.
    EXPECT_EQ(names.UserName, QStringLiteral("keep"));
}

TEST_F(LocalLoginTest, ConnectionCredentialsAreChecked)
{
    db::ConnectParams params = Database->Params();
    params.User = QStringLiteral("SYSDBA");
    params.Password = QStringLiteral("masterkey");
    db::Attachment attachment(params);
    // The connection itself is open, but USERS has no SYSDBA row yet, so the check must fail until
    // the insert below adds one.
    EXPECT_THROW(IBDACCheckConnectionUserPassword(attachment, Hash, nullptr, mehtBytes), EMFBDBLoginError);
    db::Statement::ExecuteSql(attachment, nullptr, QStringLiteral("insert into USERS (USER_NAME, PASSWD) values ('SYSDBA', :P)"),
                              {{QStringLiteral("P"), Hash.SaveHashToField(Hash.HashString(QStringLiteral("masterkey")), mehtBytes)}});
    IBDACCheckConnectionUserPassword(attachment, Hash, nullptr, mehtBytes);
}

TEST_F(LocalLoginTest, ClosedConnectionIsRefused)
{
    // A closed connection is a usage error, not a failed login, so each build raises its own
    // helper class.
    Database->Db().Detach();
    EXPECT_THROW(IBDACCheckUserPassword(Database->Db(), QStringLiteral("O'NEIL"), QStringLiteral("x"), mehtBytes, nullptr, Hash),
                 EMIBDACClassHelperError);
    EXPECT_THROW(FIBCheckUserPassword(Database->Db(), QStringLiteral("O'NEIL"), QStringLiteral("x"), nullptr, Hash),
                 EMFIBPlusClassHelperError);
}

TEST(LocalLoginText, StoredTextHashIsComparedWithoutCase)
{
    auto database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    db::Statement::ExecuteSql(database->Db(), nullptr,
                              QStringLiteral("create table USERS (USER_NAME varchar(32), PASSWD varchar(100), FIRST_NAME "
                                             "varchar(32), MIDDLE_NAME varchar(32), LAST_NAME varchar(32))"));
    TMDBDCPsha512HashStr hash;
    // The hash is stored in lower case, unlike the form HashString returns, so a match depends on
    // ignoring letter case.
    db::Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("insert into USERS (USER_NAME, PASSWD) values ('A', :P)"),
                              {{QStringLiteral("P"), hash.HashString(QStringLiteral("heslo")).toLower()}});
    // FIBPlus reads a text column as text; IBDAC as told.
    FIBCheckUserPassword(database->Db(), QStringLiteral("A"), QStringLiteral("heslo"), nullptr, hash);
    IBDACCheckUserPassword(database->Db(), QStringLiteral("A"), QStringLiteral("heslo"), mehtMimeString, nullptr, hash);
    // Ignoring case applies to the hash text only; the password itself stays case-sensitive.
    EXPECT_THROW(FIBCheckUserPassword(database->Db(), QStringLiteral("A"), QStringLiteral("Heslo"), nullptr, hash),
                 EMFBDBLoginError);
}

TEST(ServerLogin, SecurityServiceChecksTheCredentials)
{
    WENDLOR_REQUIRE_SERVER();
    const db::ConnectParams server = TempDatabase::ServerParams(QStringLiteral("/tmp/none.fdb"));
    const QString host = ParseDatabaseName(server.Database).Server;
    TMDBServerUser names;
    GetServerUserInfo(host, 3050, server.User, server.Password, &names);
    // The server reports the account name in upper case, however it was given.
    EXPECT_EQ(names.UserName, server.User.toUpper());
    // The refusal comes from the server, hence a database error instead of EMFBDBLoginError.
    EXPECT_THROW(GetServerUserInfo(host, 0, server.User, server.Password + QStringLiteral("x")), db::EFbError);
}

TEST(ServerLogin, OrdinaryUserReadsOwnNames)
{
    WENDLOR_REQUIRE_SERVER();
    auto database = TempDatabase::CreateOnServer();
    TFIBDatabaseHelper helper(database->Db(), TMDBBuild::IBDAC);
    TMDBServerUser user;
    user.UserName = QStringLiteral("WENDLOR_LOGIN_TEST");
    user.FirstName = QStringLiteral("Jan");
    user.LastName = QStringLiteral("Novák");
    const TMDBVersion version = helper.GetServerVersion();
    // The account belongs to the server, not to the temporary database, so it would outlive the
    // test unless deleted on both paths below.
    helper.ExecuteStatement(user.GetSQLStrForCreate(version, QStringLiteral("Heslo'1")));
    const QString host = ParseDatabaseName(database->Params().Database).Server;
    TMDBServerUser names;
    try {
        GetServerUserInfo(host, 0, user.UserName, QStringLiteral("Heslo'1"), &names);
        EXPECT_THROW(GetServerUserInfo(host, 0, user.UserName, QStringLiteral("heslo'1")), db::EFbError);

        db::ConnectParams params = database->Params();
        params.User = user.UserName;
        params.Password = QStringLiteral("Heslo'1");
        // Declared inside the try block so that the user's connection is closed before the account
        // is deleted.
        db::Attachment attachment(params);
        TMDBServerUser viaConnection;
        IBDACGetServerUserInfo(attachment, &viaConnection);
        EXPECT_EQ(viaConnection.LastName, QStringLiteral("Novák"));
        EXPECT_FALSE(TFIBDatabaseHelper(attachment, TMDBBuild::IBDAC).IsSystemAdmin());
    } catch (...) {
        // Deletes the account before passing the error on. Failed EXPECT checks do not throw, so
        // they take the normal path after the block.
        helper.ExecuteStatement(user.GetSQLStrForDelete(version));
        throw;
    }
    helper.ExecuteStatement(user.GetSQLStrForDelete(version));
    EXPECT_EQ(names.FirstName, QStringLiteral("Jan"));
    EXPECT_EQ(names.LastName, QStringLiteral("Novák"));
}

} // namespace
