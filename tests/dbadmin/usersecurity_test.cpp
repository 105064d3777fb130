/*
 * Compares the SQL text that a TMDBServerUser builds for server versions 2.5 and 3.0 with exact
 * expected strings, so a change of one space or clause order fails a test. The small helpers for
 * full names, privilege bits, string arrays and icons are checked by their return values, without
 * a database. The last two tests execute the generated statements instead: the one for an own
 * users table on an embedded database, the one for server users through TFIBDatabaseHelper.
 * Novak() supplies the user that most statement tests start from and then alter.
 */
#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMFBDBUserSecurity.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include "DbAdminTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPixmap>

namespace {

// The statements differ between these two: with V30 they name the authentication plugin, with V25
// they leave it out even though the user has one set.
const TMDBVersion V25 = TMDBVersion::Create(2, 5, 0, 0);
const TMDBVersion V30 = TMDBVersion::Create(3, 0, 0, 0);

// Leaves Active and SystemAdmin at their defaults, and the expected texts rely on that: the plain
// create statement has neither INACTIVE nor an admin role clause.
TMDBServerUser Novak()
{
    TMDBServerUser user;
    user.UserName = QStringLiteral("NOVAK");
    user.FirstName = QStringLiteral("Jan");
    user.LastName = QStringLiteral("Novák");
    user.SecPlugin = QStringLiteral("Srp");
    return user;
}

TEST(UserSecurity, CreateStatementByServerVersion)
{
    const TMDBServerUser user = Novak();
    EXPECT_EQ(user.GetSQLStrForCreate(V30, QStringLiteral("heslo")),
              QStringLiteral("create USER \"NOVAK\" PASSWORD 'heslo' FIRSTNAME 'Jan' LASTNAME 'Novák' USING PLUGIN Srp"));
    EXPECT_EQ(user.GetSQLStrForCreate(V25, QStringLiteral("heslo")),
              QStringLiteral("create USER \"NOVAK\" PASSWORD 'heslo' FIRSTNAME 'Jan' LASTNAME 'Novák'"));

    TMDBServerUser admin = user;
    admin.Active = false;
    admin.SystemAdmin = true;
    // A name of blanks counts as missing, so the whole FIRSTNAME clause disappears and LASTNAME
    // follows the password directly.
    admin.FirstName = QStringLiteral(" ");
    admin.LastName = QStringLiteral("O'Neil");
    EXPECT_EQ(admin.GetSQLStrForCreate(V30, QStringLiteral("h")),
              QStringLiteral("create USER \"NOVAK\" PASSWORD 'h' LASTNAME 'O''Neil' grant ADMIN ROLE INACTIVE USING PLUGIN Srp"));
}

TEST(UserSecurity, AlterStatementByServerVersion)
{
    TMDBServerUser user = Novak();
    EXPECT_EQ(user.GetSQLStrForAlter(V25, QStringLiteral("heslo"), true),
              QStringLiteral("alter USER \"NOVAK\" PASSWORD 'heslo' FIRSTNAME 'Jan' LASTNAME 'Novák' revoke ADMIN ROLE"));
    // The inactive state appears in the alter text only through this flag; the same user built
    // active for V25 above gives no such word.
    user.Active = false;
    EXPECT_EQ(user.GetSQLStrForAlter(V30, QStringLiteral("heslo"), true),
              QStringLiteral("alter USER \"NOVAK\" PASSWORD 'heslo' FIRSTNAME 'Jan' LASTNAME 'Novák' revoke ADMIN ROLE "
                             "INACTIVE USING PLUGIN Srp"));
    // The user is still inactive here, so the missing word comes from the third argument alone.
    // The search text "ACTIVE " with its blank also matches inside "INACTIVE USING", so one check
    // covers both words.
    EXPECT_FALSE(user.GetSQLStrForAlter(V30, QStringLiteral("heslo"), false).contains(QStringLiteral("ACTIVE ")));
}

TEST(UserSecurity, DeleteAndExistsStatements)
{
    TMDBServerUser user = Novak();
    EXPECT_EQ(user.GetSQLStrForDelete(V30), QStringLiteral("drop user \"NOVAK\" USING PLUGIN Srp"));
    EXPECT_EQ(user.GetSQLStrForDelete(V25), QStringLiteral("drop user \"NOVAK\""));
    // Here the name is compared as a string value and stands in apostrophes, while create, alter
    // and drop write it as an identifier in double quotes. Each form needs its own escaping.
    EXPECT_EQ(user.GetSQLStrForExists(V30),
              QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME = 'NOVAK' and SEC$PLUGIN = 'Srp'"));
    EXPECT_EQ(user.GetSQLStrForExists(V25), QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME = 'NOVAK'"));
}

TEST(UserSecurity, NamesAndPasswordsCannotLeaveTheirQuotes)
{
    TMDBServerUser user;
    // The quote after X is doubled, so X" becomes X"" and the words PASSWORD 'a remain part of the
    // identifier instead of starting a clause.
    user.UserName = QStringLiteral("X\" PASSWORD 'a");
    const QString sql = user.GetSQLStrForCreate(V25, QStringLiteral("p' grant ADMIN ROLE --"));
    EXPECT_EQ(sql, QStringLiteral("create USER \"X\"\" PASSWORD 'a\" PASSWORD 'p'' grant ADMIN ROLE --'"));
    // Redaction has to tell identifiers from literals: PASSWORD 'a inside the quoted name stays,
    // and the real password is replaced as a whole, including the part after its doubled
    // apostrophe.
    EXPECT_EQ(MDBRedactPasswords(sql), QStringLiteral("create USER \"X\"\" PASSWORD 'a\" PASSWORD '***'"));
    // The plugin name goes into the statement without quotes, so no escaping could hold it
    // together; a name like this one has to raise an exception.
    user.SecPlugin = QStringLiteral("Srp; drop database");
    EXPECT_THROW(user.GetSQLStrForDelete(V30), Exception);
}

TEST(UserSecurity, StatementsNeedNameAndPassword)
{
    TMDBServerUser user = Novak();
    try {
        // Two blanks count as no password. FAIL() ends the test if nothing is thrown, which would
        // otherwise pass unnoticed.
        user.GetSQLStrForCreate(V30, QStringLiteral("  "));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Pro vytvoření uživatele musí být zadáno uživatelské jméno a heslo"));
    }
    // Now the password is present and the name missing; the alter statement has its own wording of
    // the message.
    user.UserName.clear();
    try {
        user.GetSQLStrForAlter(V30, QStringLiteral("x"), false);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Pro úpravu uživatele musí být zadáno uživatelské jméno a heslo"));
    }
}

TEST(UserSecurity, FullNameAndClear)
{
    TMDBServerUser user;
    user.FirstName = QStringLiteral("Jan");
    // A blank middle name must add neither text nor a second space, and the blanks around the last
    // name are trimmed.
    user.MiddleName = QStringLiteral("  ");
    user.LastName = QStringLiteral(" Novák ");
    EXPECT_EQ(user.GetFullUserName(), QStringLiteral("Jan Novák"));
    user.MiddleName = QStringLiteral("Petr");
    EXPECT_EQ(user.GetFullUserName(), QStringLiteral("Jan Petr Novák"));
    // Both flags are moved away from the values that Clear has to restore, so a Clear that skipped
    // one would be noticed.
    user.Active = false;
    user.DBAdmin = true;
    user.Clear();
    EXPECT_TRUE(user.Active);
    EXPECT_FALSE(user.DBAdmin);
    EXPECT_TRUE(user.FirstName.isEmpty());
}

TEST(UserSecurity, PrivilegeText)
{
    using P = TFBDBPrivileges;
    // Value is a sum of privilege bits, and the names come out from the lowest bit up: 2 + 8 + 256
    // = 266 gives SELECT, UPDATE, GRANT. Bit 1 has no name of its own and is shown as UNKNOWN;
    // zero gives an empty text.
    struct TCase
    {
        int Value;
        const char *Text;
    } cases[] = {{2 + 8 + 256, "SELECT,UPDATE,GRANT"}, {64 + 128, "USAGE,REFERENCES"}, {0, ""}, {1 + 32, "UNKNOWN,EXECUTE"}};
    for (const TCase &c : cases)
        EXPECT_EQ(P(c.Value).ToString(), QString::fromUtf8(c.Text)) << c.Value;
    P p;
    EXPECT_TRUE(p.IsEmpty());
    p.Set(P::fpDelete, true);
    p.Set(P::fpInsert, true);
    // Clearing one bit must leave the others alone: with delete gone, only the 4 of insert
    // remains.
    p.Set(P::fpDelete, false);
    EXPECT_EQ(p.AsInteger(), 4);
    EXPECT_EQ(P::FromVariant(p.AsVariant()).ToString(), QStringLiteral("INSERT"));
}

TEST(UserSecurity, StringArrays)
{
    TMDBStringArray a = MakeMDBStringArray({QStringLiteral("SYSDBA")});
    a = MDBStringArrayAdd(a, QStringLiteral("sysdba"));
    // Three names go in and one is added: SYSDBA is already in the array, and the second NOVAK
    // repeats the first within the same list. Comparison is case-sensitive, which is why sysdba
    // could join SYSDBA before.
    a = MDBStringArrayAddMany(a, {QStringLiteral("SYSDBA"), QStringLiteral("NOVAK"), QStringLiteral("NOVAK")});
    EXPECT_EQ(a, (TMDBStringArray{QStringLiteral("SYSDBA"), QStringLiteral("sysdba"), QStringLiteral("NOVAK")}));
    EXPECT_TRUE(MDBStringArrayContains(QStringLiteral("NOVAK"), a));
    EXPECT_FALSE(MDBStringArrayContains(QStringLiteral("novak"), a));
}

TEST(UserSecurity, IconHelpers)
{
    // Has to come before the pixmap, because Qt needs a GUI application to exist before a QPixmap
    // is made.
    DbAdminTestApp();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    const QIcon icon(pixmap);
    QList<QIcon> images;
    // A null icon is not appended, so the next one still gets index 0. The same icon added again
    // gets a new index; the list is not searched for duplicates.
    EXPECT_EQ(AddIconToImageList(images, QIcon()), -1);
    EXPECT_EQ(AddIconToImageList(images, icon), 0);
    EXPECT_EQ(AddIconToImageList(images, icon), 1);
    QAction action;
    EXPECT_EQ(SetActionIcon(nullptr, icon), -1);
    EXPECT_EQ(SetActionIcon(&action, icon), 0);
    EXPECT_FALSE(action.icon().isNull());
}

TEST(UserSecurity, OwnUsersTableStatementsRun)
{
    auto database = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::Full);
    TMDBEmbeddedServerSecurityOptions options;
    options.UsersTableName = QStringLiteral("USERS");
    options.UsernameFieldname = QStringLiteral("USER_NAME");
    options.PasswordFieldname = QStringLiteral("PASSWD");
    options.FirstnameFieldname = QStringLiteral("FIRST_NAME");
    options.MiddlenameFieldname = QStringLiteral("MIDDLE_NAME");
    options.LastnameFieldname = QStringLiteral("LAST_NAME");
    EXPECT_EQ(options.GetTableSelectUsersStmt(),
              QStringLiteral("select USER_NAME, PASSWD, FIRST_NAME, MIDDLE_NAME, LAST_NAME from USERS "));
    // The apostrophe is doubled because this is a literal in SQL text. The query below passes the
    // name as a parameter, where it stands undoubled, and must find the same row.
    db::Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("insert into USERS (USER_NAME) values ('O''NEIL')"));
    EXPECT_EQ(db::Statement::QueryValue(database->Db(), nullptr, options.GetTableExistsUserStmt(),
                                        {{QStringLiteral("P_USERNAME"), QStringLiteral("O'NEIL")}})
                  .toInt(),
              1);
}

TEST(UserSecurity, CreateAndDropUserOnTheServer)
{
    WENDLOR_REQUIRE_SERVER();
    auto database = testsupport::TempDatabase::CreateOnServer();
    TFIBDatabaseHelper helper(database->Db(), TMDBBuild::IBDAC);
    // Asking the server keeps the statements in the syntax of whichever version the test meets.
    const TMDBVersion version = helper.GetServerVersion();
    TMDBServerUser user = Novak();
    // The quote tests both forms against a real server: doubled in the identifier when creating,
    // unchanged in the string when counting. A count of 1 proves that they mean the same user.
    user.UserName = QStringLiteral("WENDLOR_TEST_O\"K");
    helper.ExecuteStatement(user.GetSQLStrForCreate(version, QStringLiteral("it's")));
    EXPECT_EQ(helper.QueryValue(user.GetSQLStrForExists(version), 0).toInt(), 1);
    helper.ExecuteStatement(user.GetSQLStrForAlter(version, QStringLiteral("jiné"), true));
    // A server user is not part of the temporary database and would outlive it, so the test drops
    // the user itself and then counts again.
    helper.ExecuteStatement(user.GetSQLStrForDelete(version));
    EXPECT_EQ(helper.QueryValue(user.GetSQLStrForExists(version), 0).toInt(), 0);
}

} // namespace
