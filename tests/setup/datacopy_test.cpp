/*
 * Tests moving the data of an old database into a new one that is restored from a backup of an
 * empty schema. Each fixture backs up a fresh database, fills an old one, detaches it, and lets DM
 * attach to it, since the copy works through DM's connection and refuses when somebody else is
 * attached. A test then runs the copy and judges it by what a newly opened attachment reads from
 * the same path, by the file's mode and owner, and by the error text. The first fixture uses
 * embedded databases; the second needs a configured server and root.
 */
#include "setup/impl/UDMSetupCopy.h"

#include "platform/db/Service.h"
#include "platform/db/Statement.h"
#include "setup/impl/UDMSetup.h"
#include "tests/setup/FakeSetupHost.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using testsupport::ErrorOf;
using testsupport::TempDatabase;

namespace {

constexpr SetupWindowId Memo = 31;
constexpr SetupWindowId Label = 32;
// 2^40 = 1099511627776. Its lower 32 bits are zero, so an id or generator value squeezed through a
// 32-bit integer on the way would come out as 0 and the comparison would fail.
const qint64 Big = qint64(1) << 40;

// What both the old database and the new one's backup add to the schema.
void AddTestObjects(db::Attachment &ADb)
{
    // T_KEY has to exist before T_REF, whose column K refers to its primary key. The same
    // dependency holds for the rows: a T_REF row can't go in before the T_KEY row it names.
    for (const char *sql : {"create table T_BIG (ID bigint not null primary key, DATA blob sub_type 0)",
                            "create table T_KEY (ID integer not null primary key, TXT varchar(20))",
                            "create table T_REF (ID integer not null primary key, K integer references T_KEY)",
                            "create sequence G_BIG", "create sequence G_NEG", "create role R_TEST"})
        db::Statement::ExecuteSql(ADb, nullptr, QString::fromLatin1(sql));
}

// An old database filled with data, and the backup of a new empty one.
class DataCopyTest : public ::testing::Test
{
protected:
    // The order matters: the schema and rows go in through Old's own attachment, the checksum is
    // read through it too, and then it is detached so that DM is the sole user of the database.
    // With Old still attached the copy would refuse to start.
    void SetUp() override
    {
        auto fresh = TempDatabase::CreateEmbedded();
        AddTestObjects(fresh->Db());
        Backup = Folder.filePath(QStringLiteral("new.fbk"));
        // Empty service parameters, with no host, user or password, are enough here because the
        // database is embedded.
        db::Service(db::ServiceParams{}).Backup(fresh->FilePath(), Backup, false);

        Old = TempDatabase::CreateEmbedded();
        AddTestObjects(Old->Db());
        Exec(QStringLiteral("insert into T_KEY values (1, 'jedna')"));
        Exec(QStringLiteral("insert into T_KEY values (2, 'dva')"));
        Exec(QStringLiteral("insert into T_REF values (10, 2)"));
        // The ids are Big, Big + 1 and Big + 2, each with a blob of different length and content,
        // so swapped or shortened blobs change the checksum.
        for (int i = 0; i < 3; ++i)
            db::Statement::ExecuteSql(Old->Db(), nullptr, QStringLiteral("insert into T_BIG values (:I, :D)"),
                                      {{QStringLiteral("I"), Big + i}, {QStringLiteral("D"), BlobOf(i)}});
        Exec(QStringLiteral("alter sequence G_BIG restart with %1").arg(Big));
        // A negative value checks that the sign survives the move as well as the size.
        Exec(QStringLiteral("alter sequence G_NEG restart with -11000000"));
        Exec(QStringLiteral("grant R_TEST to TESTER"));
        Exec(QStringLiteral("update POPISDB set CLIENTSETUPHASH = 'stara'"));
        File = Old->FilePath();
        // An explicit mode, set by path on the file, gives the tests a fixed value to expect of
        // both the saved copy and the database that ends up at this path.
        ASSERT_EQ(::chmod(QFile::encodeName(File).constData(), 0640), 0);
        Checksum = Sums(Old->Db());
        Old->Db().Detach();
        DM.IBCConVezedoru().Attach(Old->Params());
    }
    void TearDown() override
    {
        // Copy was built on DM, so it is destroyed before DM's connection is closed.
        Copy.reset();
        // Tests leave DM in different states: a finished copy has disconnected it, while a missing
        // backup leaves it connected.
        if (DM.IBCConVezedoru().IsConnected())
            DM.IBCConVezedoru().Detach(db::Attachment::OpenTransactions::RollBack);
        Old->Db().Attach(Old->Params()); // the folder's database is dropped
    }

    // Gives 71680 + ASeed bytes, more than the 65535 a single blob segment can hold, so the move
    // has to join several segments. Byte i is (31 * i + ASeed) mod 256: seed 1 starts 1, 32, 63.
    // Zero bytes occur among them, which would expose any handling of the data as a C string.
    static QByteArray BlobOf(int ASeed)
    {
        QByteArray data(70 * 1024 + ASeed, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char((i * 31 + ASeed) & 0xff);
        return data;
    }
    // Works just while Old has its own attachment, that is, before SetUp detaches it.
    void Exec(const QString &ASQL) { db::Statement::ExecuteSql(Old->Db(), nullptr, ASQL); }
    // Row counts and content sums of the test tables and POPISDB.
    static QString Sums(db::Attachment &ADb)
    {
        // For the rows of SetUp the middle parts read 2:1jedna,2dva and 10>2, and the last is
        // stara. In SQL a null operand makes the whole concatenation null, so an empty T_REF,
        // whose list() is null, turns the complete result null instead of dropping one part.
        return db::Statement::QueryValue(
                   ADb, nullptr,
                   QStringLiteral("select (select count(*) || ':' || sum(hash(DATA)) from T_BIG) || '|' || "
                                  "(select count(*) || ':' || list(ID || TXT) from T_KEY) || '|' || "
                                  "(select list(ID || '>' || K) from T_REF) || '|' || "
                                  "(select CLIENTSETUPHASH from POPISDB) from RDB$DATABASE"))
            .toString();
    }
    QString Run()
    {
        // Gives the text of the error the copy raised, or an empty string when it went through.
        return ErrorOf([&] { Copy->CopyDataToNewDatabase(Backup, Memo, Label); });
    }
    std::unique_ptr<db::Attachment> OpenOld()
    {
        // A second attachment beside DM's. Tests use it to read the file after the copy, or open
        // it beforehand to play the other user.
        auto db = std::make_unique<db::Attachment>();
        db->Attach(Old->Params());
        return db;
    }

    TFakeSetupHost Host;
    QTemporaryDir Folder;
    QString Backup;
    QString File;
    QString Checksum;
    std::unique_ptr<TempDatabase> Old;
    setup::TDM1 DM;
    // Takes DM in its constructor, so it must be declared after DM; members are initialised in the
    // order of declaration.
    std::unique_ptr<setup::TDMSetupCopy> Copy = std::make_unique<setup::TDMSetupCopy>(DM);
};

TEST_F(DataCopyTest, MovesEveryRowGeneratorAndRoleIntoTheNewDatabase)
{
    EXPECT_EQ(Run(), QString());
    // A finished copy leaves DM disconnected, so the results are read through a new attachment
    // with the old parameters: the new database has taken over the old path.
    EXPECT_FALSE(DM.IBCConVezedoru().IsConnected());
    const auto db = OpenOld();
    EXPECT_EQ(Sums(*db), Checksum);
    // A step of 0 reads the generator without moving it.
    EXPECT_EQ(db::Statement::QueryValue(*db, nullptr, QStringLiteral("select gen_id(G_BIG, 0) from RDB$DATABASE")).toLongLong(), Big);
    EXPECT_EQ(db::Statement::QueryValue(*db, nullptr, QStringLiteral("select gen_id(G_NEG, 0) from RDB$DATABASE")).toLongLong(),
              -11000000LL);
    // Privilege M in RDB$USER_PRIVILEGES is membership of a role, so this counts the grant of
    // R_TEST to TESTER, which lies in the system tables and not in any table's rows.
    EXPECT_EQ(db::Statement::QueryValue(*db, nullptr,
                                        QStringLiteral("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'TESTER' "
                                                       "and RDB$RELATION_NAME = 'R_TEST' and RDB$PRIVILEGE = 'M'"))
                  .toInt(),
              1);
    // The triggers are active again.
    EXPECT_EQ(db::Statement::QueryValue(*db, nullptr,
                                        QStringLiteral("select count(*) from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                                       "and RDB$TRIGGER_INACTIVE = 1"))
                  .toInt(),
              0);
    // The original stays beside the database under its own name plus the suffix. The mask 0777
    // strips the file type bits from st_mode before the comparison.
    const QString copy = File + setup::TDMSetupCopy::CopySuffix();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The restore made the database anew: it keeps the old one's mode.
    ASSERT_EQ(::stat(QFile::encodeName(File).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_TRUE(Host.Controls[Memo].Text.contains(QStringLiteral("Převádím data tabulky 'T_BIG'")));
}

TEST_F(DataCopyTest, FailureMidMovePutsTheOriginalBack)
{
    int rows = 0;
    // The hook is called before each record and stops the move at the fourth. The test tables
    // alone hold 3 + 2 + 1 = 6 rows, so the stop comes while data is still outstanding.
    Copy->MIBDACBatchMove1().Mover().BeforeMoveRecord = [&rows](TFIBMoveData &, db::Statement &, db::Statement &, qint64,
                                                                  qint64, TBatchAction &AAction) {
        if (++rows == 4)
            AAction = baStop;
    };
    const QString error = Run();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Chyba při převodu dat:\r\n"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Původní databáze byla obnovena"))) << error.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(File).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The file put back belongs to the account that runs the test, and the content check below
    // shows it is the old data and not a half-filled new database.
    EXPECT_EQ(info.st_uid, ::geteuid());
    const auto db = OpenOld();
    EXPECT_EQ(Sums(*db), Checksum);
}

TEST_F(DataCopyTest, AnotherAttachmentRefusesTheCopy)
{
    // Together with DM's connection this makes two attachments, which is what the copy has to
    // refuse.
    const auto other = OpenOld();
    const QString error = Run();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nelze pokračovat, k databázi jsou připojeni jiní uživatelé:"))) << error.toStdString();
    // The refusal comes before any file is made, so no copy is left behind.
    EXPECT_FALSE(QFile::exists(File + setup::TDMSetupCopy::CopySuffix()));
    EXPECT_EQ(Sums(*other), Checksum);
}

TEST_F(DataCopyTest, MissingBackupChangesNothing)
{
    // Replaces the path that SetUp prepared with one where no file exists.
    Backup = Folder.filePath(QStringLiteral("nic.fbk"));
    EXPECT_TRUE(Run().contains(QStringLiteral("nic.fbk")));
    EXPECT_FALSE(QFile::exists(File + setup::TDMSetupCopy::CopySuffix()));
    // The backup is checked before the connection is given up: DM is still attached and can go on
    // reading the old data.
    EXPECT_TRUE(DM.IBCConVezedoru().IsConnected());
    EXPECT_EQ(Sums(DM.IBCConVezedoru()), Checksum);
}

TEST_F(DataCopyTest, DatabaseOnAnotherMachineIsRefused)
{
    struct TCase
    {
        QString Database;
        bool Local;
    };
    // A path without a host counts as local, and a port after the host makes no difference: the
    // loopback address with /3050 is still this machine.
    const TCase cases[] = {{QStringLiteral("/data/db.fdb"), true},
                           {QStringLiteral("localhost:/data/db.fdb"), true},
                           {QStringLiteral("127.0.0.1/3050:/data/db.fdb"), true},
                           {QStringLiteral("server2:/data/db.fdb"), false},
                           {QStringLiteral("10.1.2.3/3051:alias"), false}};
    for (const TCase &c : cases)
        EXPECT_EQ(setup::TDMSetupCopy::IsThisMachine(setup::TDMSetupCopy::HostOf(c.Database)), c.Local)
            << c.Database.toStdString();
}

} // namespace

namespace {

// The copy of a database that the server works with: the copy and the
// original go back as files the server's own account can open.
class ServerDataCopyTest : public ::testing::Test
{
protected:
    // Old and fresh get the same tables from here, so each row of the old database finds its table
    // in the restored one.
    static void Make(db::Attachment &ADb)
    {
        for (const char *sql : {"create table USERS (USER_NAME varchar(31) not null primary key, PASSWD varchar(200))",
                                "create table T_KEY (ID integer not null primary key, TXT varchar(20))",
                                "create table T_REF (ID integer not null primary key, K integer references T_KEY)",
                                "create sequence G_BIG"})
            db::Statement::ExecuteSql(ADb, nullptr, QString::fromLatin1(sql));
    }
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so the members below stay unset; TearDown runs
        // all the same.
        if (!TempDatabase::ServerConfigured())
            GTEST_SKIP() << "no database server configured (WENDLOR_FB_SERVER_PASSWORD)";
        if (::geteuid() != 0)
            GTEST_SKIP() << "the copy of a server's file keeps the server's account as owner: only root can";
        auto fresh = TempDatabase::CreateOnServer(TempDatabase::Schema::None);
        Make(fresh->Db());
        // Detached for the backup and attached again after it, before Fresh takes over the object.
        fresh->Db().Detach();
        db::ServiceParams service;
        // The service needs the bare host, while Params().Database holds the host and path
        // together.
        service.Host = setup::TDMSetupCopy::HostOf(fresh->Params().Database);
        service.User = fresh->Params().User;
        service.Password = fresh->Params().Password;
        // The server's own process writes the backup, so it goes into the directory where the
        // server already keeps this database's file.
        Backup = QFileInfo(fresh->FilePath()).absolutePath() + QStringLiteral("/new.fbk");
        db::Service(service).Backup(fresh->FilePath(), Backup, false);
        fresh->Db().Attach(fresh->Params());
        Fresh = std::move(fresh);

        Old = TempDatabase::CreateOnServer(TempDatabase::Schema::None);
        Make(Old->Db());
        // The T_KEY row comes before the T_REF row that refers to it. The sequence value is 2^40,
        // too large for 32 bits.
        for (const char *sql : {"insert into USERS values ('A', 'x')", "insert into T_KEY values (1, 'jedna')",
                                "insert into T_REF values (5, 1)", "alter sequence G_BIG restart with 1099511627776"})
            db::Statement::ExecuteSql(Old->Db(), nullptr, QString::fromLatin1(sql));
        Old->Db().Detach();
        DM.IBCConVezedoru().Attach(Old->Params());
    }
    void TearDown() override
    {
        Copy.reset();
        if (DM.IBCConVezedoru().IsConnected())
            DM.IBCConVezedoru().Detach(db::Attachment::OpenTransactions::RollBack);
        // Old is null when SetUp skipped the test.
        if (Old)
            Old->Db().Attach(Old->Params());
    }
    QString Rows()
    {
        // The attachment is local and ends with the call. One left open would count as another
        // user and make the next copy refuse.
        db::Attachment db;
        db.Attach(Old->Params());
        return db::Statement::QueryValue(db, nullptr,
                                         QStringLiteral("select (select list(ID || TXT) from T_KEY) || '|' || "
                                                        "(select list(ID || '>' || K) from T_REF) || '|' || "
                                                        "gen_id(G_BIG, 0) from RDB$DATABASE"))
            .toString();
    }

    TFakeSetupHost Host;
    QString Backup;
    // Kept for the whole test, as Backup lies in the same directory as this database's file.
    std::unique_ptr<TempDatabase> Fresh;
    std::unique_ptr<TempDatabase> Old;
    setup::TDM1 DM;
    std::unique_ptr<setup::TDMSetupCopy> Copy = std::make_unique<setup::TDMSetupCopy>(DM);
};

TEST_F(ServerDataCopyTest, CopiesAndPutsBackFilesTheServerCanOpen)
{
    // The form Rows() returns for the data of SetUp: the key row, the reference 5 to 1, and the
    // generator.
    const QString expected = QStringLiteral("1jedna|5>1|1099511627776");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(Old->FilePath()).constData(), &before), 0);

    int rows = 0;
    // Stopping at the second of the records forces the path that puts the original back, before
    // the same Copy object is used for a complete run.
    Copy->MIBDACBatchMove1().Mover().BeforeMoveRecord = [&rows](TFIBMoveData &, db::Statement &, db::Statement &, qint64,
                                                                  qint64, TBatchAction &AAction) {
        if (++rows == 2)
            AAction = baStop;
    };
    const QString error = ErrorOf([&] { Copy->CopyDataToNewDatabase(Backup, 0, 0); });
    EXPECT_TRUE(error.contains(QStringLiteral("Původní databáze byla obnovena"))) << error.toStdString();
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(Old->FilePath()).constData(), &after), 0);
    // Compared with the state before the copy and not with the test's own account: the test runs
    // as root, and a file left to root could shut the server out.
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 0777, before.st_mode & 0777);
    EXPECT_EQ(Rows(), expected);

    Copy->MIBDACBatchMove1().Mover().BeforeMoveRecord = nullptr;
    // The copy starts from DM's connection to the old database, so it is opened again for the
    // second run.
    DM.IBCConVezedoru().Attach(Old->Params());
    EXPECT_EQ(ErrorOf([&] { Copy->CopyDataToNewDatabase(Backup, 0, 0); }), QString());
    // The same text as after the failed run: the rows read alike whether the original was put back
    // or the data was moved.
    EXPECT_EQ(Rows(), expected);
}

} // namespace
