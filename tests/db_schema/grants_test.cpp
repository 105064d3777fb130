// An ordinary login, local or on a server, works through the grants to PUBLIC and
// cannot write the tables kept for the owner, the administrators and the
// event-log procedure.

#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A server login that lives as long as the object.
class TemporaryLogin
{
public:
    // The process ID in the name keeps test runs going on at the same time from sharing a login.
    // The password is 16 hexadecimal digits of a random UUID, so it holds no quote that could
    // break the SQL literal.
    explicit TemporaryLogin(db::Attachment &admin)
        : m_admin(admin),
          m_name(QStringLiteral("WTEST%1").arg(QCoreApplication::applicationPid())),
          m_password(QUuid::createUuid().toString(QUuid::Id128).left(16))
    {
        // OR ALTER lets a login left behind under the same name be taken over with the new
        // password.
        db::Statement::ExecuteSql(m_admin, nullptr,
                                  QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'").arg(m_name, m_password));
    }
    ~TemporaryLogin()
    {
        // An exception leaving a destructor would end the program, so a failed DROP USER is
        // swallowed.
        try {
            db::Statement::ExecuteSql(m_admin, nullptr, QStringLiteral("DROP USER %1").arg(m_name));
        } catch (const Exception &) {
        }
    }
    // Takes the parameters by value, so the caller's own set keeps its user and password.
    db::ConnectParams Params(db::ConnectParams params) const
    {
        params.User = m_name;
        params.Password = m_password;
        return params;
    }

private:
    // Held by reference and used again in the destructor, so the attachment must outlive this
    // object.
    db::Attachment &m_admin;
    QString m_name;
    QString m_password;
};

// What an ordinary login can and cannot do in a database built from the scripts.
void CheckOrdinaryLogin(db::Attachment &user, db::Attachment &admin)
{
    const QVariant id = db::Statement::QueryValue(
        user, nullptr, QStringLiteral("EXECUTE PROCEDURE PROC_PRIDEJSVARECE('1980-01-02', '1234', 'NOVÁK', 'Jan')"));
    // -11 is the first number of a fresh database, so each call of this function needs a new one.
    EXPECT_EQ(id.toLongLong(), -11);
    db::Statement::ExecuteSql(user, nullptr, QStringLiteral("INSERT INTO D705 (IDSVARECE, ZKOUSKA) VALUES (-11, 'ZK 111 1.1')"));
    db::Statement::ExecuteSql(user, nullptr, QStringLiteral("EXECUTE PROCEDURE PROC_NOVAUDALOST(1, 'Přihlášení uživatele', 'PC', NULL, 1000)"));
    // The log is read through its view: the login's own events and the
    // backups, not other logins' events.
    db::Statement::ExecuteSql(admin, nullptr, QStringLiteral("EXECUTE PROCEDURE PROC_NOVAUDALOST(0, 'cizí chyba', 'PC', NULL, 1000)"));
    db::Statement::ExecuteSql(admin, nullptr, QStringLiteral("EXECUTE PROCEDURE PROC_NOVAUDALOST(3, 'Zálohování databáze', 'PC', NULL, 1000)"));
    // Of the events 1, 0 and 3 the login sees its own 1 and the backup 3, but not the
    // administrator's 0. The inner ORDER BY fixes the order of the list.
    EXPECT_EQ(db::Statement::QueryValue(user, nullptr, QStringLiteral("SELECT LIST(KOD, ',') FROM (SELECT KOD FROM UDALOSTI_UZIVATELE ORDER BY ID)")).toString(),
              QStringLiteral("1,3"));
    EXPECT_EQ(db::Statement::QueryValue(admin, nullptr, QStringLiteral("SELECT COUNT(*) FROM UDALOSTI_UZIVATELE")).toInt(), 3);
    // The table beneath the view is closed to the login even for reading.
    EXPECT_THROW(db::Statement::QueryValue(user, nullptr, QStringLiteral("SELECT COUNT(*) FROM UDALOSTI")), db::EFbError);
    db::Statement::ExecuteSql(user, nullptr, QStringLiteral("INSERT INTO USERS (USER_NAME) VALUES ('NOVAK')"));
    EXPECT_FALSE(db::Statement::QueryValue(user, nullptr, QStringLiteral("SELECT MAJORVERSION FROM POPISDB")).isNull());

    // The view is readable but must refuse writes too, or it would open a way around the protected
    // table.
    for (const char *sql : {"INSERT INTO UDALOSTI (KOD, POPIS) VALUES (0, 'podvrh')", "DELETE FROM UDALOSTI",
                            "DELETE FROM UDALOSTI_UZIVATELE", "UPDATE UDALOSTI_UZIVATELE SET POPIS = 'x'",
                            "UPDATE POPISDB SET MAJORVERSION = 9", "DELETE FROM KLIENT_SOUBORY"})
        EXPECT_THROW(db::Statement::ExecuteSql(user, nullptr, QString::fromLatin1(sql)), db::EFbError) << sql;

    EXPECT_EQ(db::Statement::QueryValue(admin, nullptr,
                                        QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES "
                                                       "WHERE RDB$USER = 'ROVARODUD' AND RDB$RELATION_NAME = 'RDB$ADMIN'"))
                  .toInt(),
              1);
}

TEST(Grants, LocalLoginWorksButCannotWriteProtectedTables)
{
    auto database = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::Full);
    ASSERT_TRUE(database);
    db::ConnectParams params = database->Params();
    // An embedded connection checks no password; the user name alone decides which privileges
    // apply.
    params.User = QStringLiteral("NOVAK");
    params.Password.clear();
    db::Attachment user(params);
    CheckOrdinaryLogin(user, database->Db());
}

TEST(Grants, ServerLoginWorksButCannotWriteProtectedTables)
{
    WENDLOR_REQUIRE_SERVER();
    auto database = testsupport::TempDatabase::CreateOnServer(testsupport::TempDatabase::Schema::Full);
    ASSERT_TRUE(database);
    // Declared after the database so that it is destroyed first, while the attachment it needs for
    // DROP USER still exists.
    TemporaryLogin login(database->Db());
    db::Attachment user(login.Params(database->Params()));
    CheckOrdinaryLogin(user, database->Db());
    // Ends the login's session before the destructor of TemporaryLogin drops the account.
    user.Detach();
}

} // namespace
