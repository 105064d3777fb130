// Copying the rows of a select between two embedded databases.

#include "dbadmin/FIBMoveData.h"

#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <functional>

using testsupport::TempDatabase;

namespace {

// Two columns are there to be left out: EXTRA does not exist in DST_ROWS, and DVOJNASOBEK exists
// there only as a computed column.
const QString CopySql = QStringLiteral(
    "select ID, JMENO, POCET, CENA, AKTIVNI, PLATNY, POZNAMKA, DATA, EXTRA, POCET * 2 as DVOJNASOBEK "
    "from SRC_ROWS order by ID");

QString LongCzechText()
{
    // The size is measured in UTF-8 bytes, not characters, because accented letters take two bytes
    // each. The text ends just above 71680 bytes, more than the 65535 that one Firebird blob
    // segment can hold, so it cannot travel in a single segment.
    QString text;
    while (text.toUtf8().size() <= 70 * 1024)
        text += QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy. ");
    return text;
}

QByteArray LongBinary()
{
    QByteArray bytes(100 * 1024, '\0');
    // The i / 256 term shifts the pattern by one in each 256-byte block: index 0 gives 0, and
    // index 256 gives 1792 + 1 = 1793, masked to 1. Neighbouring blocks therefore differ, and a
    // lost or swapped block shows up in the comparison. Zero bytes occur too, so code that stops
    // at a terminator would fail.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// The message of the EFIBMoveDataError that ACall raises; empty when none.
QString RefusalOf(const std::function<void()> &ACall)
{
    return testsupport::ErrorOf<EFIBMoveDataError>(ACall);
}

// Reads the whole result into memory. The tests pass DstTr to see rows that are not committed yet,
// and nullptr once DstTr has been committed or rolled back.
QList<QVariantList> Rows(db::Attachment &ADb, db::Transaction *ATransaction, const QString &ASql)
{
    db::Statement query(ADb, ATransaction, ASql);
    query.Execute();
    QList<QVariantList> rows;
    while (query.Fetch())
        rows << query.Row();
    return rows;
}

// Sorted by ID, so the result can be compared with a literal list whatever order the rows were
// written in.
QList<int> Ids(db::Attachment &ADb, db::Transaction *ATransaction, const QString &ATable = QStringLiteral("DST_ROWS"))
{
    QList<int> ids;
    for (const QVariantList &row : Rows(ADb, ATransaction, QStringLiteral("select ID from %1 order by ID").arg(ATable)))
        ids << row.at(0).toInt();
    return ids;
}

// Two databases shared by the suite: the source rows and a log written by a
// selectable procedure in one, the destination tables in the other.
class DataCopyTest : public ::testing::Test
{
public:
    // GoogleTest calls this once per test suite, and the parameterised fixtures derived from this
    // class inherit it. Each of those suites therefore builds its own pair of databases and drops
    // it in TearDownTestSuite. The databases outlive the single fixture objects, which is why they
    // are static raw pointers released from their unique_ptr.
    static void SetUpTestSuite()
    {
        Src = TempDatabase::CreateEmbedded(TempDatabase::Schema::None).release();
        Dst = TempDatabase::CreateEmbedded(TempDatabase::Schema::None).release();
        const char *srcDdl[] = {
            "create table SRC_ROWS (ID integer not null primary key, JMENO varchar(60), POCET integer, "
            "CENA numeric(12,2), AKTIVNI smallint, PLATNY boolean, POZNAMKA blob sub_type text, "
            "DATA blob sub_type binary, EXTRA varchar(10))",
            "create table SRC_LOG (N integer)",
            "create procedure SRC_WITH_LOG returns (ID integer, JMENO varchar(60)) as begin "
            "for select ID, JMENO from SRC_ROWS order by ID into :ID, :JMENO do begin "
            "insert into SRC_LOG (N) values (:ID); suspend; end end",
        };
        for (const char *sql : srcDdl)
            db::Statement::ExecuteSql(Src->Db(), nullptr, QString::fromUtf8(sql));
        const QString insert = QStringLiteral(
            "insert into SRC_ROWS (ID, JMENO, POCET, CENA, AKTIVNI, PLATNY, POZNAMKA, DATA, EXTRA) "
            "values (:ID, :JMENO, :POCET, :CENA, :AKTIVNI, :PLATNY, :POZNAMKA, :DATA, :EXTRA)");
        // Row 1 fills every column, including both long blobs. Row 2 has nulls in numbers and
        // blobs, and zero and false as flags, so null and false can be told apart. Row 3 has null
        // flags and a null name. Its binary value starts with a zero byte, hence the explicit
        // length of 3.
        const QList<QVariantList> rows = {
            {1, QStringLiteral("Žluťoučký kůň"), 5, 12.5, 1, true, LongCzechText(), LongBinary(), QStringLiteral("x")},
            {2, QStringLiteral("Šárka Říhová"), QVariant(), QVariant(), 0, false, QVariant(), QVariant(), QVariant()},
            {3, QVariant(), 7, 0.01, QVariant(), QVariant(), QStringLiteral("krátká poznámka"),
             QByteArray("\x00\x01\xFF", 3), QVariant()},
        };
        const QStringList names = {QStringLiteral("ID"), QStringLiteral("JMENO"), QStringLiteral("POCET"),
                                   QStringLiteral("CENA"), QStringLiteral("AKTIVNI"), QStringLiteral("PLATNY"),
                                   QStringLiteral("POZNAMKA"), QStringLiteral("DATA"), QStringLiteral("EXTRA")};
        for (const QVariantList &row : rows) {
            // The keys must equal the parameter names in the insert above, and names must keep the
            // order of the values in each row.
            QVariantMap params;
            for (int i = 0; i < names.size(); ++i)
                params[names.at(i)] = row.at(i);
            db::Statement::ExecuteSql(Src->Db(), nullptr, insert, params);
        }

        // The differences from SRC_ROWS are deliberate. AKTIVNI is BOOLEAN here and SMALLINT
        // there, the CHECK on POCET lets a test make one chosen row fail, and ONLY_DEST shows
        // whether defaults apply. DST_OTHER shares no column name with the source, and the last
        // table needs quoted identifiers with doubled quotes inside.
        const char *dstDdl[] = {
            "create table DST_ROWS (ID integer not null primary key, JMENO varchar(60), "
            "POCET integer check (POCET is null or POCET >= 0), CENA numeric(12,2), AKTIVNI boolean, PLATNY boolean, "
            "POZNAMKA blob sub_type text, DATA blob sub_type binary, DVOJNASOBEK computed by (POCET * 2), "
            "ONLY_DEST varchar(10) default 'výchozí')",
            "create table DST_OTHER (KOD varchar(5))",
            "create table \"Tabulka \"\"s\"\" mezerou\" (ID integer, \"Sloupec A\" varchar(10))",
        };
        // fromUtf8 matters here: the default of ONLY_DEST contains accented letters.
        for (const char *sql : dstDdl)
            db::Statement::ExecuteSql(Dst->Db(), nullptr, QString::fromUtf8(sql));
    }
    static void TearDownTestSuite()
    {
        delete Src;
        delete Dst;
        // Null again, so the next derived suite starts from a clear state.
        Src = Dst = nullptr;
    }

protected:
    void SetUp() override
    {
        // Some tests commit into DST_ROWS, and the databases are shared, so leftovers are removed
        // before each test. This happens before SrcTr and DstTr start, so both begin with the
        // tables already emptied. SRC_ROWS is not refilled, because the tests only read it; a test
        // that changed it would disturb the ones after it.
        db::Statement::ExecuteSql(Dst->Db(), nullptr, QStringLiteral("delete from DST_ROWS"));
        db::Statement::ExecuteSql(Src->Db(), nullptr, QStringLiteral("delete from SRC_LOG"));
        SrcTr = std::make_unique<db::Transaction>(Src->Db());
        DstTr = std::make_unique<db::Transaction>(Dst->Db());
        SrcTr->Start();
        DstTr->Start();
        // Move gets raw pointers. The databases belong to the suite and the transactions to this
        // fixture, so all four must stay alive while Move can use them.
        Move.SetSourceDatabase(&Src->Db());
        Move.SetSourceTransaction(SrcTr.get());
        Move.SetDestDatabase(&Dst->Db());
        Move.SetDestTransaction(DstTr.get());
    }
    // Runs while the transactions and both databases still exist; the fixture's members are
    // destroyed only after TearDown.
    void TearDown() override { Move.FreeHandles(); }

    // A select whose row with the given ID breaks the destination's CHECK.
    static QString SqlFailingAt(int AId)
    {
        // With AId 2 the rows carry POCET 5, -1 and 7, so row 1 is written, row 2 breaks the CHECK
        // and row 3 would pass. With AId 3 the null of row 2 is accepted, because the CHECK allows
        // null, and only the last row fails. The order by makes sure which rows come before the
        // failure.
        return QStringLiteral("select ID, case when ID = %1 then -1 else POCET end as POCET from SRC_ROWS order by ID")
            .arg(AId);
    }

    static TempDatabase *Src;
    static TempDatabase *Dst;
    std::unique_ptr<db::Transaction> SrcTr;
    std::unique_ptr<db::Transaction> DstTr;
    // Declared after the transactions so that it is destroyed before them, as members go in
    // reverse order.
    TFIBMoveData Move;
};

TempDatabase *DataCopyTest::Src = nullptr;
TempDatabase *DataCopyTest::Dst = nullptr;

TEST_F(DataCopyTest, CopiesEveryKindOfValueAndRecreatesBlobs)
{
    EXPECT_EQ(Move.MoveSQLToTable(CopySql, QStringLiteral("DST_ROWS")), 3);
    // The extra source column, the computed column and the destination-only
    // column are not written.
    EXPECT_EQ(Move.DestParams(), QStringList({"ID", "JMENO", "POCET", "CENA", "AKTIVNI", "PLATNY", "POZNAMKA", "DATA"}));
    // The commit has to come before the check below, which reads without DstTr. The source was
    // only read, so its transaction can be rolled back.
    DstTr->Commit();
    SrcTr->Rollback();

    const auto rows = Rows(Dst->Db(), nullptr,
                           QStringLiteral("select ID, JMENO, POCET, CENA, AKTIVNI, PLATNY, POZNAMKA, DATA, DVOJNASOBEK, "
                                          "ONLY_DEST from DST_ROWS order by ID"));
    ASSERT_EQ(rows.size(), 3);
    const QVariantList &r1 = rows.at(0);
    EXPECT_EQ(r1.at(1).toString(), QStringLiteral("Žluťoučký kůň"));
    EXPECT_EQ(r1.at(2).toInt(), 5);
    EXPECT_DOUBLE_EQ(r1.at(3).toDouble(), 12.5);
    EXPECT_EQ(r1.at(4), QVariant(true)); // SMALLINT 1 into BOOLEAN
    EXPECT_EQ(r1.at(5), QVariant(true));
    EXPECT_EQ(r1.at(6).toString(), LongCzechText());
    EXPECT_EQ(r1.at(7).toByteArray(), LongBinary());
    // 5 * 2, computed by the destination table itself and not taken from the select.
    EXPECT_EQ(r1.at(8).toInt(), 10);
    // The insert does not name ONLY_DEST, so the column default applies; an explicit null would
    // have suppressed it.
    EXPECT_EQ(r1.at(9).toString(), QStringLiteral("výchozí"));

    const QVariantList &r2 = rows.at(1);
    EXPECT_EQ(r2.at(1).toString(), QStringLiteral("Šárka Říhová"));
    EXPECT_TRUE(r2.at(2).isNull());
    EXPECT_TRUE(r2.at(3).isNull());
    EXPECT_EQ(r2.at(4), QVariant(false)); // SMALLINT 0 into BOOLEAN
    EXPECT_EQ(r2.at(5), QVariant(false));
    EXPECT_TRUE(r2.at(6).isNull());
    EXPECT_TRUE(r2.at(7).isNull());

    const QVariantList &r3 = rows.at(2);
    EXPECT_TRUE(r3.at(1).isNull());
    EXPECT_DOUBLE_EQ(r3.at(3).toDouble(), 0.01);
    EXPECT_TRUE(r3.at(4).isNull()); // SMALLINT null into BOOLEAN
    EXPECT_TRUE(r3.at(5).isNull());
    EXPECT_EQ(r3.at(6).toString(), QStringLiteral("krátká poznámka"));
    EXPECT_EQ(r3.at(7).toByteArray(), QByteArray("\x00\x01\xFF", 3));
    EXPECT_EQ(Move.MoveState(), fmdsReady);
}

TEST_F(DataCopyTest, UpdateOrInsertUpdatesChangedRowsWithoutDuplicates)
{
    // These rows stay uncommitted in DstTr, and both following copies work on top of them in the
    // same transaction.
    ASSERT_EQ(Move.MoveSQLToTable(CopySql, QStringLiteral("DST_ROWS")), 3);
    // A plain insert of the same rows again fails on the key.
    EXPECT_THROW(Move.MoveSQLToTable(CopySql, QStringLiteral("DST_ROWS")), EFIBMoveDataError);

    // The same three IDs are now accepted, and updated rows count as moved, so the result is 3
    // again.
    Move.SetOptions({fmdoUseUpdateOrInsert});
    // Only the name in row 2 changes. CENA, AKTIVNI, PLATNY and POZNAMKA are left out on purpose,
    // to check below that an update does not reset them.
    const QString changed = QStringLiteral(
        "select ID, case when ID = 2 then 'Nové jméno' else JMENO end as JMENO, POCET, DATA from SRC_ROWS order by ID");
    EXPECT_EQ(Move.MoveSQLToTable(changed, QStringLiteral("DST_ROWS")), 3);
    DstTr->Commit();

    const auto rows = Rows(Dst->Db(), nullptr, QStringLiteral("select ID, JMENO, AKTIVNI, DATA from DST_ROWS order by ID"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).at(1).toString(), QStringLiteral("Žluťoučký kůň"));
    EXPECT_EQ(rows.at(1).at(1).toString(), QStringLiteral("Nové jméno"));
    // Columns the second select does not return keep their values.
    EXPECT_EQ(rows.at(0).at(2), QVariant(true));
    EXPECT_EQ(rows.at(0).at(3).toByteArray(), LongBinary());
}

TEST_F(DataCopyTest, DeleteFirstEmptiesTheDestination)
{
    // The old row is inserted through DstTr, so the delete requested by the last argument must run
    // in that same transaction to find it. With row 99 left behind, the IDs would be 1, 2, 3 and
    // 99.
    db::Statement::ExecuteSql(Dst->Db(), DstTr.get(), QStringLiteral("insert into DST_ROWS (ID, JMENO) values (99, 'starý')"));
    EXPECT_EQ(Move.MoveSQLToTable(QStringLiteral("select ID, JMENO from SRC_ROWS"), QStringLiteral("DST_ROWS"), {}, {}, true),
              3);
    EXPECT_EQ(Ids(Dst->Db(), DstTr.get()), QList<int>({1, 2, 3}));
}

TEST_F(DataCopyTest, CountsRowsBeforeCopyingAndLeavesNothingBehind)
{
    QList<qint64> reported;
    // The last qint64 is the total found by the counting run before the copy, so each of the three
    // calls must report the full 3 and not a running number.
    Move.BeforeMoveRecord = [&](TFIBMoveData &, db::Statement &, db::Statement &, qint64, qint64 count, TBatchAction &) {
        reported << count;
    };
    // The procedure logs every row it returns: the counting run must not
    // leave its log rows in the source transaction.
    EXPECT_EQ(Move.MoveSQLToTable(QStringLiteral("select ID, JMENO from SRC_WITH_LOG"), QStringLiteral("DST_ROWS")), 3);
    EXPECT_EQ(Move.TotalRecordCount(), 3);
    EXPECT_EQ(reported, QList<qint64>({3, 3, 3}));
    // Counting reads the procedure to its end and so logs three rows as well. If that work were
    // kept, the log would hold 6 rows instead of the 3 from the real copy.
    EXPECT_EQ(db::Statement::QueryValue(Src->Db(), SrcTr.get(), QStringLiteral("select count(*) from SRC_LOG")).toInt(), 3);

    // A handler that empties the counting statement: no count (-1).
    reported.clear();
    Move.OnGetRecordCount = [](TFIBMoveData &, QString &sql) { sql.clear(); };
    Move.BeforeMoveRecord = [&](TFIBMoveData &, db::Statement &, db::Statement &, qint64, qint64 count, TBatchAction &action) {
        reported << count;
        // Skipping is decided before the write: the handler is still called for all three rows,
        // but none is written and the result is 0. The three rows of the first copy are gone too,
        // since this call also deletes first.
        action = baSkip;
    };
    EXPECT_EQ(Move.MoveSQLToTable(QStringLiteral("select ID from SRC_ROWS"), QStringLiteral("DST_ROWS"), {}, {}, true), 0);
    EXPECT_EQ(reported, QList<qint64>({-1, -1, -1}));
    EXPECT_TRUE(Ids(Dst->Db(), DstTr.get()).isEmpty());
}

struct TRowErrorCase
{
    const char *Name;
    TBatchAction Action; // the OnError handler's answer
    bool Throws;
    QList<int> Left;     // rows in the destination transaction afterwards
    // Compared only when Throws is false, because a copy that throws returns no count.
    int Written;
};

class DataCopyRowErrorTest : public DataCopyTest, public ::testing::WithParamInterface<TRowErrorCase>
{
};

TEST_P(DataCopyRowErrorTest, FailingRowIsSkippedOrEndsTheCopy)
{
    const TRowErrorCase c = GetParam();
    Move.SetName(QStringLiteral("Kopie"));
    // ID exists in the select and NEZNAMY does not. The error text must list both, the first with
    // the value of the failing row, the second as not found, instead of failing on the unknown
    // name.
    Move.SetErrorFieldNames({QStringLiteral("ID"), QStringLiteral("NEZNAMY")});
    QStringList messages;
    Move.OnError = [&](TFIBMoveData &, db::Statement &, db::Statement &, const Exception &e, TBatchAction &action) {
        messages << e.Message();
        // The answer is preset to baStop, so a handler that leaves it alone ends the copy.
        EXPECT_EQ(action, baStop);
        action = c.Action;
    };
    int written = -1;
    try {
        written = Move.MoveSQLToTable(SqlFailingAt(2), QStringLiteral("DST_ROWS"));
        EXPECT_FALSE(c.Throws);
    } catch (const EFIBMoveDataError &e) {
        EXPECT_TRUE(c.Throws);
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Kopie:\r\n"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\r\nID=2;Field NEZNAMY not found"))) << e.Message().toStdString();
    }
    // One failing row means one call of the handler, also when the copy goes on to row 3.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().endsWith(QStringLiteral("\r\nID=2;Field NEZNAMY not found")));
    // The state must be ready again after an exception as well, or the object could not be used
    // for another copy.
    EXPECT_EQ(Move.MoveState(), fmdsReady);
    if (!c.Throws) {
        EXPECT_EQ(written, c.Written);
    }
    // Rows written before a failure stay in the destination transaction.
    EXPECT_EQ(Ids(Dst->Db(), DstTr.get()), c.Left);
}

// For a failing row baSkip and baContinue end the same way: row 2 is missing, rows 1 and 3 are
// written, and the count is 2. With baStop row 3 is never reached, so only row 1 is left.
INSTANTIATE_TEST_SUITE_P(Actions, DataCopyRowErrorTest,
                         ::testing::Values(TRowErrorCase {"Skip", baSkip, false, {1, 3}, 2},
                                           TRowErrorCase {"Continue", baContinue, false, {1, 3}, 2},
                                           TRowErrorCase {"Stop", baStop, true, {1}, 0}),
                         [](const auto &info) { return std::string(info.param.Name); });

struct TCommitCase
{
    // 0 means that nothing is committed along the way.
    int CommitAfterEach;
    QList<int> Committed; // rows left after the caller rolls back the failed run
};

class DataCopyCommitTest : public DataCopyTest, public ::testing::WithParamInterface<TCommitCase>
{
};

TEST_P(DataCopyCommitTest, CommitsRetainingEveryNRows)
{
    Move.SetCommitAfterEach(GetParam().CommitAfterEach);
    // Rows 1 and 2 are written before row 3 fails. An interval of 1 commits after each of them,
    // and 2 commits once after row 2, so both survive the rollback. An interval of 5 is never
    // reached, and 0 never commits, so nothing remains.
    EXPECT_THROW(Move.MoveSQLToTable(SqlFailingAt(3), QStringLiteral("DST_ROWS")), EFIBMoveDataError);
    // The intermediate commits retain the transaction, and the failure does not end it: the caller
    // still decides about the rows since the last commit.
    EXPECT_TRUE(DstTr->Active());
    DstTr->Rollback();
    EXPECT_EQ(Ids(Dst->Db(), nullptr), GetParam().Committed);
}

INSTANTIATE_TEST_SUITE_P(Every, DataCopyCommitTest,
                         ::testing::Values(TCommitCase {0, {}}, TCommitCase {1, {1, 2}}, TCommitCase {2, {1, 2}},
                                           TCommitCase {5, {}}));

struct TRefusalCase
{
    const char *Name;
    QString Sql;
    QString Table;
    QStringList Ignore;
    // Without the leading object name, which the test adds.
    QString Message;
};

class DataCopyRefusalTest : public DataCopyTest, public ::testing::WithParamInterface<TRefusalCase>
{
};

TEST_P(DataCopyRefusalTest, RefusesWithCzechMessageAndWritesNothing)
{
    const TRefusalCase c = GetParam();
    // No name is set on Move here, so the message starts with FIBMoveData; the row error test,
    // which sets one, expects its own name there.
    EXPECT_EQ(RefusalOf([&] { Move.MoveSQLToTable(c.Sql, c.Table, c.Ignore); }),
              QStringLiteral("FIBMoveData:\r\n") + c.Message);
    EXPECT_EQ(Move.MoveState(), fmdsReady);
    EXPECT_TRUE(Ids(Dst->Db(), DstTr.get()).isEmpty());
}

// The first two cases differ in when the columns run out: DST_OTHER has no match at all, while ID
// matches DST_ROWS and is then removed by the ignore list. POCET is a real column of DST_ROWS, but
// the select does not return it, so ignoring it is refused. DVOJNASOBEK has the same name on both
// sides, yet a computed column does not count as common.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataCopyRefusalTest,
    ::testing::Values(
        TRefusalCase {"NoCommonColumn", "select ID, JMENO from SRC_ROWS", "DST_OTHER", {},
                      QStringLiteral("Dotaz nemá s tabulkou DST_OTHER žádný společný sloupec")},
        TRefusalCase {"AllColumnsIgnored", "select ID from SRC_ROWS", "DST_ROWS", {"ID"},
                      QStringLiteral("Pro tabulku DST_ROWS nezbývá žádný sloupec k zápisu")},
        TRefusalCase {"MissingTable", "select ID from SRC_ROWS", "NEEXISTUJE", {},
                      QStringLiteral("Cílová relace \"NEEXISTUJE\" neexistuje")},
        TRefusalCase {"IgnoredColumnNotCopied", "select ID, JMENO from SRC_ROWS", "DST_ROWS", {"POCET"},
                      QStringLiteral("Atribut POCET není v seznamu")},
        TRefusalCase {"ComputedColumnOnly", "select POCET * 2 as DVOJNASOBEK from SRC_ROWS", "DST_ROWS", {},
                      QStringLiteral("Dotaz nemá s tabulkou DST_ROWS žádný společný sloupec")}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(DataCopyTest, MissingDestinationIsRefused)
{
    const auto copy = [&] { Move.MoveSQLToTable(CopySql, QStringLiteral("DST_ROWS")); };
    // The order of the two steps matters. With only the transaction missing, its message appears;
    // once both are missing, the database is reported, so it is checked first.
    Move.SetDestTransaction(nullptr);
    EXPECT_EQ(RefusalOf(copy), QStringLiteral("FIBMoveData:\r\nCílová transakce není přiřazena"));
    Move.SetDestDatabase(nullptr);
    EXPECT_EQ(RefusalOf(copy), QStringLiteral("FIBMoveData:\r\nCílová databáze není přiřazena"));
}

TEST_F(DataCopyTest, QuotedNamesAndReturningColumns)
{
    // A table and a column whose names need quoting: they reach the
    // statement quoted, the value as a parameter.
    const QString table = QStringLiteral("Tabulka \"s\" mezerou");
    QStringList returned;
    Move.AfterMoveRecord = [&](TFIBMoveData &, db::Statement &, db::Statement &dest, qint64, qint64, TBatchAction &) {
        // Value(0) is the first returning column, read from the destination statement after the
        // row was written.
        returned << dest.Value(0).toString();
    };
    // In the SQL literal the doubled apostrophe stands for one, so the value is Šíp 'a" x. The
    // returning column is given in lower case and must still find "Sloupec A".
    EXPECT_EQ(Move.MoveSQLToTable(QStringLiteral("select ID, 'Šíp ''a\" x' as \"Sloupec A\" from SRC_ROWS where ID = 1"),
                                  table, {}, {QStringLiteral("sloupec a")}),
              1);
    EXPECT_EQ(returned, QStringList({QStringLiteral("Šíp 'a\" x")}));
    const auto rows = Rows(Dst->Db(), DstTr.get(), QStringLiteral("select ID, \"Sloupec A\" from \"Tabulka \"\"s\"\" mezerou\""));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first(), QVariantList({1, QStringLiteral("Šíp 'a\" x")}));
}

TEST_F(DataCopyTest, StopFromEventsAndOptionsDuringTheCopy)
{
    Move.OnMoveStart = [](TFIBMoveData &, db::Statement &, db::Statement &, TBatchAction &action) { action = baStop; };
    EXPECT_EQ(RefusalOf([&] { Move.MoveSQLToTable(CopySql, QStringLiteral("DST_ROWS")); }),
              QStringLiteral("FIBMoveData:\r\nStornováno uživatelem"));
    // Without this reset the next copy would stop at its start and never reach BeforeMoveRecord.
    Move.OnMoveStart = nullptr;

    QString refused;
    Move.BeforeMoveRecord = [&](TFIBMoveData &sender, db::Statement &, db::Statement &, qint64, qint64, TBatchAction &action) {
        // The exception is caught inside the handler, so the refused setter does not itself end
        // the copy; the baStop below does.
        try {
            sender.SetOptions({fmdoUseUpdateOrInsert});
        } catch (const EFIBMoveDataError &e) {
            refused = e.Message();
        }
        action = baStop;
    };
    EXPECT_THROW(Move.MoveSQLToTable(CopySql, QStringLiteral("DST_ROWS")), EFIBMoveDataError);
    EXPECT_EQ(refused, QStringLiteral("FIBMoveData:\r\nNelze nastavit vlastnost \"Options\""));
    EXPECT_FALSE(Move.Options().Contains(fmdoUseUpdateOrInsert));
    EXPECT_TRUE(Ids(Dst->Db(), DstTr.get()).isEmpty());
}

TEST(DataCopyOptionsTest, AssignCopiesOnlyItsSettings)
{
    TFIBMoveDatabaseOptions source;
    source.SetDeleteOldDatabase(true);
    source.SetDisableTriggers(false);
    source.SetEmptyDestTables(true);
    source.SetMoveGenerators(false);
    source.SetMoveRolePrivileges(false);
    source.SetCreateMissingGenerators(false);
    // The repeated names here and in the generator list must appear once in the result, in the
    // order of their first appearance.
    source.SetIgnoreTables({"A", "B", "A"});
    source.SetIgnoreFields({"F"});
    source.SetIgnoreGenerators({"G", "G"});

    TFIBMoveData move;
    move.SetMoveDatabaseOptions(source);
    const TFIBMoveDatabaseOptions &o = move.MoveDatabaseOptions();
    EXPECT_FALSE(o.DeleteOldDatabase());
    EXPECT_FALSE(o.DisableTriggers());
    EXPECT_TRUE(o.EmptyDestTables());
    EXPECT_FALSE(o.MoveGenerators());
    // This flag and the next were set to false in the source, yet the target still has true:
    // assignment does not carry these two over. The other flags checked here do take the source's
    // values.
    EXPECT_TRUE(o.MoveRolePrivileges());
    EXPECT_TRUE(o.CreateMissingGenerators());
    EXPECT_EQ(o.IgnoreTables(), QStringList({"A", "B"}));
    EXPECT_EQ(o.IgnoreFields(), QStringList({"F"}));
    EXPECT_EQ(o.IgnoreGenerators(), QStringList({"G"}));
    // The test never sets this option on move, so it is on from the start and assigning the
    // database options leaves it on.
    EXPECT_TRUE(move.Options().Contains(fmdoIgnoreMissingDestParamsWithDefaultValue));
}

} // namespace
