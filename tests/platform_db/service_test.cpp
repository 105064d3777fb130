/*
 * Exercises the engine's service functions: backup, restore and the management of logins. The file
 * tests fill a small table, back it up, restore it and read the rows back through a normal
 * attachment, once with embedded service parameters and once through a local server. The login
 * tests add, list, use and delete a user on that server, and check that a failed action does not
 * block the next one on the same service.
 */
#include "platform/db/FbError.h"
#include "platform/db/Service.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace db;
using testsupport::TempDatabase;

namespace {

// Makes the three rows that the tests count afterwards. The texts hold Czech letters, so reading
// back "řádek 3" also shows that the characters survive the backup.
void FillTable(Attachment &attachment)
{
    Statement::ExecuteSql(attachment, nullptr, QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))"));
    for (int i = 1; i <= 3; ++i)
        Statement::ExecuteSql(attachment, nullptr, QStringLiteral("INSERT INTO T VALUES (:I, :V)"), {{"I", i}, {"V", QStringLiteral("řádek %1").arg(i)}});
}

TEST(Service, EmbeddedBackupThenRestoreKeepsTheRows)
{
    auto database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    FillTable(database->Db());
    database->Db().Detach();

    const QString backup = database->Folder() + QStringLiteral("/copy.fbk");
    const QString restored = database->Folder() + QStringLiteral("/restored.fdb");
    Service service(ServiceParams{});
    QStringList lines;
    // With true as the third argument progress lines are expected through the callback; the other
    // backups pass false and give no callback.
    service.Backup(database->FilePath(), backup, true, [&](const QString &line) { lines << line; });
    EXPECT_TRUE(QFileInfo(backup).size() > 0);
    EXPECT_FALSE(lines.isEmpty());
    // The page size is given here and checked on the restored copy, which shows that it is
    // applied; the other restores pass 0 and do not check the size.
    service.Restore(backup, restored, false, 16384, false);

    ConnectParams params;
    params.Database = restored;
    Attachment copy(params);
    EXPECT_EQ(copy.PageSize(), 16384);
    EXPECT_EQ(Statement::QueryValue(copy, nullptr, QStringLiteral("SELECT V FROM T WHERE ID = 3")).toString(), QStringLiteral("řádek 3"));
    EXPECT_EQ(Statement::QueryValue(copy, nullptr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
    copy.Drop();
    // Attaches the temporary database again, so that it is left in the state in which it was
    // created.
    database->Db().Attach(database->Params());
}

TEST(Service, RestoreOverExistingDatabaseNeedsReplace)
{
    auto database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    FillTable(database->Db());
    // The second restore below writes over this very file, so the test's own attachment to it has
    // to be closed first.
    database->Db().Detach();
    const QString backup = database->Folder() + QStringLiteral("/copy.fbk");
    Service service(ServiceParams{});
    service.Backup(database->FilePath(), backup, false);
    // The third argument allows replacing. With false the restore over an existing file must
    // raise; the same service then has to accept the call with true, and the three rows come back.
    EXPECT_THROW(service.Restore(backup, database->FilePath(), false, 0, false), EFbError);
    service.Restore(backup, database->FilePath(), true, 0, false);
    database->Db().Attach(database->Params());
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
}

TEST(Service, ServerBackupRestoreAndUsers)
{
    WENDLOR_REQUIRE_SERVER();
    auto database = TempDatabase::CreateOnServer();
    ASSERT_TRUE(database);
    FillTable(database->Db());

    // A service logs in on its own, apart from the database attachment, so host, user and password
    // are passed to it separately.
    ServiceParams params;
    params.Host = QStringLiteral("localhost");
    params.User = database->Params().User;
    params.Password = database->Params().Password;
    Service service(params);
    EXPECT_TRUE(service.ServerVersion().contains(QStringLiteral("3.0")));

    // The server process reads and writes these files itself. The paths fit both sides because the
    // server is on the local machine.
    const QString backup = database->Folder() + QStringLiteral("/server.fbk");
    const QString restored = database->Folder() + QStringLiteral("/restored.fdb");
    service.Backup(database->FilePath(), backup, false);
    service.Restore(backup, restored, false, 0, false);
    Attachment copy(TempDatabase::ServerParams(restored));
    EXPECT_EQ(Statement::QueryValue(copy, nullptr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
    copy.Drop();

    // The process number keeps test runs at the same time from using the same login.
    const QString name = QStringLiteral("WLTEST_%1").arg(QCoreApplication::applicationPid());
    ServiceUser user;
    user.UserName = name;
    user.FirstName = QStringLiteral("Jan");
    user.LastName = QStringLiteral("Novák");
    // Removes a login left behind by an earlier run that stopped halfway. Usually there is none
    // and the deletion raises, which is expected and ignored.
    try {
        service.DeleteUser(name);
    } catch (const EFbError &) {
    }
    service.AddUser(user, QStringLiteral("heslo"));
    QList<ServiceUser> users = service.Users();
    // Looks into users by reference, so after the list is read again below the same lambda
    // searches the new one. A login that is not found gives an empty ServiceUser, which is how the
    // deletion is checked.
    auto find = [&](const QString &n) {
        for (const ServiceUser &u : users)
            if (u.UserName.compare(n, Qt::CaseInsensitive) == 0)
                return u;
        return ServiceUser{};
    };
    EXPECT_EQ(find(QStringLiteral("SYSDBA")).UserName, QStringLiteral("SYSDBA"));
    EXPECT_EQ(find(name).LastName, QStringLiteral("Novák"));

    // The new login works against the server.
    ConnectParams login = TempDatabase::ServerParams(database->FilePath());
    login.User = name;
    login.Password = QStringLiteral("heslo");
    Attachment asUser(login);
    EXPECT_TRUE(asUser.IsConnected());
    // The login's own connection is closed before the login is deleted.
    asUser.Detach();

    service.DeleteUser(name);
    users = service.Users();
    EXPECT_TRUE(find(name).UserName.isEmpty());
}

} // namespace

namespace {

// Takes just the user and password from the server's settings; the database path passed in plays
// no part in a service login.
ServiceParams ServerServiceParams()
{
    const ConnectParams login = TempDatabase::ServerParams(QString());
    ServiceParams params;
    params.Host = QStringLiteral("localhost");
    params.User = login.User;
    params.Password = login.Password;
    return params;
}

// A failed action (deleting a login that does not exist) must not leave the
// service "busy" for the next one on the same handle.
TEST(Service, NextActionAfterAFailedOneIsNotRefusedAsBusy)
{
    WENDLOR_REQUIRE_SERVER();
    Service service(ServerServiceParams());
    const QString missing = QStringLiteral("WLNOSUCH_%1").arg(QCoreApplication::applicationPid());
    // The rounds share one service, with a failed deletion followed at once by a listing, so that
    // a busy state that shows only now and then has many chances to appear.
    for (int round = 0; round < 200; ++round) {
        try {
            service.DeleteUser(missing);
            ADD_FAILURE() << "deleting a missing login succeeded";
        } catch (const EFbError &error) {
            // An error is expected here, as the login does not exist; the one that must not come
            // is the refusal because the service is in use.
            ASSERT_FALSE(error.HasCode(isc_svc_in_use)) << "round " << round << ": " << error.Message().toStdString();
        }
        try {
            const QList<ServiceUser> users = service.Users();
            ASSERT_FALSE(users.isEmpty());
        } catch (const EFbError &error) {
            FAIL() << "round " << round << ": " << error.Message().toStdString();
        }
    }
}

} // namespace
