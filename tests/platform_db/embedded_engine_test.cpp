// The embedded engine's lock folder: private to the user who runs the
// program, and enough for a user outside the server's group to open a
// database.
#include "platform/db/EmbeddedEngine.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDatabase;

// The engine's lock files of the databases open at the moment.
QStringList DatabaseLocks(const QString &AFolder)
{
    return QDir(AFolder).entryList({QStringLiteral("fb_lock_*")}, QDir::Files | QDir::System);
}

// Checks that the lock folder the program set belongs to this user alone
// and that the engine keeps the locks of an open database there.
void CheckLockFolderIsPrivateAndUsed(db::Attachment &AOpen)
{
    ASSERT_TRUE(AOpen.IsConnected());
    const QString folder = qEnvironmentVariable("FIREBIRD_LOCK");
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(db::UseUserEngineLockFolder(), folder);
    struct stat info {};
    ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(DatabaseLocks(folder).isEmpty()) << folder.toStdString();
}

TEST(EmbeddedEngine, LockFolderIsPrivateAndUsed)
{
    auto database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    CheckLockFolderIsPrivateAndUsed(database->Db());
}

// The part that runs as the unprivileged user, in the process the test
// below starts: registered only there.
constexpr char ChildDatabase[] = "WENDLOR_ENGINE_TEST_DATABASE";

class OpenAsThisUser : public ::testing::Test
{
public:
    void TestBody() override
    {
        db::ConnectParams params;
        params.Database = qEnvironmentVariable(ChildDatabase);
        db::Attachment attachment(params);
        EXPECT_EQ(db::Statement::QueryValue(attachment, nullptr, QStringLiteral("select MAJORVERSION from POPISDB")).toInt(), 4);
        CheckLockFolderIsPrivateAndUsed(attachment);
    }
};

const bool ChildRegistered = [] {
    if (qEnvironmentVariableIsEmpty(ChildDatabase))
        return false;
    ::testing::RegisterTest("EmbeddedEngineChild", "OpenAsThisUser", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test * { return new OpenAsThisUser; });
    return true;
}();

// A user outside the server's group opens a database built from the
// scripts: as root the test hands a fresh database to "nobody" and opens
// it in a process of that user, with none of root's folders.
TEST(EmbeddedEngine, AUserOutsideTheServerGroupOpensADatabase)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "runs as an unprivileged user already: LockFolderIsPrivateAndUsed opens a database as this user";
    const passwd *nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("wendlor.fdb"));
    {
        auto built = TempDatabase::CreateEmbedded(TempDatabase::Schema::Full);
        built->Db().Detach();
        ASSERT_TRUE(QFile::copy(built->FilePath(), file));
    }
    // The test program itself may lie where that user cannot reach it.
    const QString program = home.filePath(QStringLiteral("test_platform_db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/proc/self/exe"), program));
    for (const QString &path : {home.path(), file, program})
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), uid, gid), 0) << path.toStdString();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FIREBIRD_LOCK"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    environment.insert(QLatin1String(ChildDatabase), file);
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier([uid, gid] {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(126);
    });
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {QStringLiteral("--gtest_filter=EmbeddedEngineChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
