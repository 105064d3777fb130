/*
 * Runs the setup's database helpers against an embedded Firebird database: filling a statement's
 * input variables, carrying blobs between Qt streams and the database, reading keys and the
 * character set, and switching triggers. Each suite built on the fixture creates one database,
 * which its tests share one after another, so a test that commits rows to T_V empties the table at
 * its end. The blob round trip writes a stream, puts the resulting id in a row, commits, reads the
 * id back from the row and then compares the content.
 */
#include "dbadmin/UMDBCompressor.h"
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "setup/filestore/UMEBlobTransfer.h"
#include "setup/filestore/UMESQLVarSetters.h"
#include "setup/impl/UMESetupSQL.h"
#include "tests/setup/ProgressRecorder.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cstring>
#include <memory>

using testsupport::ErrorOf;
using testsupport::TempDatabase;

namespace {

// The static pair below runs once per suite, not once per test. BlobTransferTest inherits it and
// so gets a database of its own.
class SetupSqlTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // The raw pointer takes over ownership here; TearDownTestSuite deletes it.
        Database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None).release();
        // The tests count on details of this schema: the key of T_PK names B before A, and there
        // are two table triggers and one database trigger, which give the counts 2 and 3.
        const char *ddl[] = {
            "create table T_V (V varchar(10) character set UTF8, C char(4) character set WIN1250, "
            "O char(4) character set octets, VO varchar(4) character set octets, I integer, B bigint, "
            "BL blob sub_type binary, S smallint)",
            "create table T_PK (A integer not null, B integer not null, C integer, constraint PK_T_PK primary key (B, A))",
            "create table T_NOPK (A integer)",
            "create trigger TR_V1 for T_V before insert as begin end",
            "create trigger TR_V2 for T_V after insert as begin end",
            "create trigger TR_DB on connect as begin end",
        };
        for (const char *sql : ddl)
            db::Statement::ExecuteSql(Database->Db(), nullptr, QString::fromUtf8(sql));
    }
    static void TearDownTestSuite()
    {
        delete Database;
        Database = nullptr;
    }

protected:
    static inline TempDatabase *Database = nullptr;
};

// Copies the raw buffer of one input variable, as long as its sqllen says. The comparisons
// therefore check the length a setter leaves as well as the bytes: "čřab" in a VARCHAR must give
// 8, the two-byte length and six bytes of text.
QByteArray DataOf(db::Statement &AStatement, int AIndex)
{
    const XSQLVAR &var = AStatement.InputDescriptor()->sqlvar[AIndex];
    return QByteArray(var.sqldata, var.sqllen);
}

TEST_F(SetupSqlTest, SettersStoreTheEnginesFormByType)
{
    db::Transaction transaction(Database->Db());
    transaction.Start();
    db::Statement insert(Database->Db(), &transaction,
                         QStringLiteral("insert into T_V (V, C, O, VO, I, B, BL, S) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    // Four letters of which two take two bytes: the length 6, then 6 bytes.
    SQLVARSetString(insert, 0, QStringLiteral("čřab"));
    EXPECT_EQ(DataOf(insert, 0), QByteArray("\x06\x00", 2) + QStringLiteral("čřab").toUtf8());
    // The explicit size keeps the zero byte, at which a plain literal would end. A CHAR column has
    // no length in front, so the four bytes stand alone.
    SQLVARSetBytes(insert, 2, QByteArray("\x01\x00\xff\x7f", 4));
    EXPECT_EQ(DataOf(insert, 2), QByteArray("\x01\x00\xff\x7f", 4));
    SQLVARSetBytes(insert, 3, QByteArray("\x00\x01", 2));
    // A VARCHAR of octets carries its length too: 02 00, then the two data bytes 00 01.
    EXPECT_EQ(DataOf(insert, 3), QByteArray("\x02\x00\x00\x01", 4));
    SQLVARSetInteger(insert, 4, -5);
    EXPECT_EQ(DataOf(insert, 4).size(), 4);
    SQLVARSetInteger(insert, 5, 7);
    EXPECT_EQ(DataOf(insert, 5).size(), 8);

    // Types a setter does not take.
    SQLVARSetBytes(insert, 4, QByteArray("xy"));
    EXPECT_EQ(DataOf(insert, 4).size(), 4) << "bytes on an integer change nothing";
    // The subtype holds the character set, which depends on the attachment, so the expected
    // message takes it from the descriptor. The 452 is SQL_TEXT without the nullable bit.
    const XSQLVAR &fixed = insert.InputDescriptor()->sqlvar[1];
    EXPECT_EQ(ErrorOf([&] { SQLVARSetInteger(insert, 1, 1); }),
              QStringLiteral("Chybný datový typ 452 nebo podtyp %1").arg(fixed.sqlsubtype));
    // 500 is SQL_SHORT: the integer setter takes INTEGER and BIGINT, but not SMALLINT.
    EXPECT_EQ(ErrorOf([&] { SQLVARSetInteger(insert, 7, 1); }), QStringLiteral("Chybný datový typ 500 nebo podtyp 0"));
    EXPECT_FALSE(ErrorOf([&] { SQLVARSetBytes(insert, 0, QByteArray("x")); }).isEmpty())
        << "bytes need the octets character set";
    EXPECT_EQ(ErrorOf([&] { SQLVARSetBlobID(insert, 6, ISC_QUAD{0, 0}); }), QStringLiteral("Chybné BLOB ID = 0"));
    // The id is not zero here, so the error comes from the integer variable and not from the check
    // for an empty id.
    EXPECT_FALSE(ErrorOf([&] { SQLVARSetBlobID(insert, 4, ISC_QUAD{0, 1}); }).isEmpty());

    QBuffer content;
    content.setData(QByteArray(100, 'z'));
    content.open(QIODevice::ReadOnly);
    ISC_QUAD id{};
    // The blob has to be written in the transaction that runs the insert, because until a row
    // refers to it its id is temporary and belongs to that transaction.
    IBDACWriteStreamToBlob(Database->Db(), transaction, &content, nullptr, nullptr, id);
    SQLVARSetBlobID(insert, 6, id);
    insert.ExecuteDescriptor();
    transaction.Commit();

    // C and S come last here, so positions 6 and 7 are not those of the insert. They are the two
    // variables for which every setter call failed.
    const QVariantList row = db::Statement::QueryValues(Database->Db(), nullptr,
                                                        QStringLiteral("select V, O, VO, I, B, BL, C, S from T_V"));
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("čřab"));
    EXPECT_EQ(row.value(1).toByteArray(), QByteArray("\x01\x00\xff\x7f", 4));
    EXPECT_EQ(row.value(2).toByteArray(), QByteArray("\x00\x01", 2));
    // Still -5: neither the bytes nor the blob id offered to this variable replaced the value.
    EXPECT_EQ(row.value(3).toInt(), -5);
    EXPECT_EQ(row.value(4).toLongLong(), 7);
    EXPECT_EQ(row.value(5).toByteArray(), QByteArray(100, 'z'));
    EXPECT_TRUE(row.value(6).isNull()) << "a variable never set goes as NULL";
    EXPECT_TRUE(row.value(7).isNull());
    db::Statement::ExecuteSql(Database->Db(), nullptr, QStringLiteral("delete from T_V"));
}

TEST_F(SetupSqlTest, TextGoesInTheVariablesOwnCharacterSet)
{
    // An attachment in WIN1250 describes its text parameters in WIN1250.
    db::ConnectParams params = Database->Params();
    params.Charset = QStringLiteral("WIN1250");
    db::Attachment win(params);
    db::Transaction transaction(win);
    transaction.Start();
    db::Statement insert(win, &transaction, QStringLiteral("insert into T_V (C) values (?)"));
    // The low byte of the subtype is the character set id, 51 for WIN1250. The byte comparison
    // below makes sense only if this holds, hence the assertion that ends the test.
    ASSERT_EQ(insert.InputDescriptor()->sqlvar[0].sqlsubtype & 0xFF, 51);
    SQLVARSetString(insert, 0, QStringLiteral("čš"));
    // One byte for each letter, and the length is 2 although the column is CHAR(4).
    EXPECT_EQ(DataOf(insert, 0), QByteArray("\xe8\x9a", 2));
    insert.ExecuteDescriptor();
    transaction.Commit();
    // The stored CHAR(4) is padded with blanks, so this equality also expects the reading side to
    // drop them.
    EXPECT_EQ(db::Statement::QueryValue(Database->Db(), nullptr, QStringLiteral("select C from T_V")).toString(),
              QStringLiteral("čš"));
    win.Detach();
    db::Statement::ExecuteSql(Database->Db(), nullptr, QStringLiteral("delete from T_V"));
}

TEST_F(SetupSqlTest, PrimaryKeyColumnsComeInKeyOrder)
{
    // The names are joined by semicolons in the order of the constraint, not of the table's
    // columns.
    EXPECT_EQ(IBDACGetPrimaryKeyFields(Database->Db(), QStringLiteral("T_PK")), QStringLiteral("B;A"));
    EXPECT_EQ(IBDACGetPrimaryKeyFields(Database->Db(), QStringLiteral("T_NOPK")), QString());
    // The apostrophes belong to the name that is looked up, and the message repeats it unchanged.
    // An unknown table raises an error, while a table without a key does not.
    EXPECT_TRUE(ErrorOf([] { IBDACGetPrimaryKeyFields(Database->Db(), QStringLiteral("T_X' or ''='")); })
                    .endsWith(QStringLiteral("Databázový objekt \"T_X' or ''='\" neexistuje")));
}

TEST_F(SetupSqlTest, DatabaseCharsetAndTriggerSwitching)
{
    EXPECT_EQ(IBDACGetDatabaseCharset(Database->Db()), QStringLiteral("UTF8"));
    // Counts inactive user triggers straight from the catalogue, to check the returned numbers
    // independently. The coalesce treats a NULL system flag as a user trigger.
    auto inactive = [] {
        return db::Statement::QueryValue(Database->Db(), nullptr,
                                         QStringLiteral("select count(*) from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                                        "and RDB$TRIGGER_INACTIVE = 1"))
            .toInt();
    };
    TProgressRecorder progress;
    // With false the database trigger TR_DB is left alone, so 2 of the 3 triggers change, with one
    // progress report for each.
    EXPECT_EQ(IBDACDeactivateTriggers(Database->Db(), false, nullptr, &progress), 2);
    EXPECT_EQ(inactive(), 2);
    EXPECT_EQ(progress.Reports.size(), 2);
    EXPECT_EQ(IBDACActivateTriggers(Database->Db(), false), 2);
    EXPECT_EQ(inactive(), 0);
    EXPECT_EQ(IBDACDeactivateTriggers(Database->Db(), true), 3);
    EXPECT_EQ(inactive(), 3);
    // Leaves all three triggers active again for the tests that share the database.
    EXPECT_EQ(IBDACActivateTriggers(Database->Db(), true), 3);
    EXPECT_EQ(inactive(), 0);
}

// A content size given relative to the page size, which is known only once the database exists: 3
// and 1 mean three pages and one byte.
struct BlobCase
{
    int Pages;
    int Extra;
    bool Compressed;
};

void PrintTo(const BlobCase &c, std::ostream *os)
{
    *os << c.Pages << " pages + " << c.Extra << (c.Compressed ? " compressed" : "");
}

// Uses WithParamInterface because the fixture already derives from Test; TestWithParam would bring
// in a second Test base.
class BlobTransferTest : public SetupSqlTest, public ::testing::WithParamInterface<BlobCase>
{
};

TEST_P(BlobTransferTest, RoundTripReachesHundredOnce)
{
    const BlobCase c = GetParam();
    const int size = c.Pages * Database->Db().PageSize() + c.Extra;
    QByteArray original(size, '\0');
    // The i / 251 term shifts the pattern, which would otherwise repeat every 256 bytes: byte 0 is
    // 0 but byte 256 is 1. Blocks that are swapped or written twice then show up in the
    // comparison.
    for (int i = 0; i < size; ++i)
        original[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    std::unique_ptr<TMDBCompressor> compressor(c.Compressed ? TMDBCompressor::CreateCompressorForExt(QStringLiteral(".fxc"), false)
                                                            : nullptr);

    db::Transaction transaction(Database->Db());
    transaction.Start();
    QBuffer source(&original);
    source.open(QIODevice::ReadOnly);
    ISC_QUAD id{};
    TProgressRecorder written;
    const qint64 bytes = IBDACWriteStreamToBlob(Database->Db(), transaction, &source, compressor.get(), &written, id);
    // With compression the count may differ from the source size, so it is only compared with what
    // the read returns later.
    if (!c.Compressed) {
        EXPECT_EQ(bytes, size);
    }
    EXPECT_EQ(written.PercentCount(100), 1);
    // Compression puts stages 0 and 1 before the two of the plain write; on the read, unpacking
    // adds 6 and 7 after 4 and 5.
    EXPECT_EQ(written.Stages(), c.Compressed ? (QList<int>{0, 1, 2, 3}) : (QList<int>{2, 3}));
    db::Statement insert(Database->Db(), &transaction, QStringLiteral("insert into T_V (I, BL) values (-1, ?)"));
    SQLVARSetBlobID(insert, 0, id);
    insert.ExecuteDescriptor();
    transaction.Commit();
    db::Statement select(Database->Db(), nullptr, QStringLiteral("select BL from T_V where I = -1"));
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    // The id is taken from the stored row, since the one from the write was temporary and is not
    // the blob's permanent id.
    id = select.BlobId(0);
    select.Close();

    // The read starts and ends a transaction of its own.
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    // These 21 bytes are longer than the smallest contents and leave the position behind them, so
    // the read must both rewind and truncate the target.
    target.write("old content that goes");
    TProgressRecorder read;
    EXPECT_EQ(IBDACReadBlobToStream(Database->Db(), transaction, id, &target, compressor.get(), &read), bytes);
    EXPECT_FALSE(transaction.Active());
    EXPECT_EQ(target.data(), original);
    EXPECT_EQ(read.PercentCount(100), 1);
    EXPECT_EQ(read.Stages(), c.Compressed ? (QList<int>{4, 5, 6, 7}) : (QList<int>{4, 5}));
    int last = -1;
    // Reports of 0 are passed over, as they may repeat; above that, a new stage must not start the
    // percentage again.
    for (const TRecordedReport &r : read.Reports)
        if (r.Kind == pkProgress && r.Data.toInt() > 0) {
            EXPECT_GT(r.Data.toInt(), last) << "percentages only grow";
            last = r.Data.toInt();
        }
    db::Statement::ExecuteSql(Database->Db(), nullptr, QStringLiteral("delete from T_V"));
}

// The sizes sit around the page boundary: empty, exactly three pages, one byte more, and less than
// one page.
INSTANTIATE_TEST_SUITE_P(Sizes, BlobTransferTest,
                         ::testing::Values(BlobCase{0, 0, false}, BlobCase{3, 0, false}, BlobCase{3, 1, false},
                                           BlobCase{0, 3, false}, BlobCase{3, 5, true}, BlobCase{0, 0, true}));

TEST(StatusErrorTest, RaisesTheEnginesErrorOnlyForAPositiveResult)
{
    const ISC_STATUS status[] = {isc_arg_gds, isc_login, isc_arg_end};
    // A zero result raises nothing, even though the vector holds an error.
    IBDACRaiseStatusError(0, status);
    try {
        IBDACRaiseStatusError(status[1], status);
        FAIL() << "no error raised";
    } catch (const db::EFbError &e) {
        EXPECT_TRUE(e.HasCode(isc_login));
        EXPECT_FALSE(e.Message().isEmpty());
    }
}

TEST_F(SetupSqlTest, StopAnswerEndsTheWrite)
{
    db::Transaction transaction(Database->Db());
    transaction.Start();
    QByteArray data(Database->Db().PageSize() * 3, 'q');
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    TProgressRecorder progress;
    progress.Answer = false;
    ISC_QUAD id{};
    EXPECT_EQ(ErrorOf([&] { IBDACWriteStreamToBlob(Database->Db(), transaction, &source, nullptr, &progress, id); }),
              QStringLiteral("Stornováno uživatelem"));
    // The final 100 is reported once even when the write is stopped.
    EXPECT_EQ(progress.PercentCount(100), 1);
    transaction.Rollback();
}

} // namespace
