/*
 * Checks the lower level of Statement, where a caller works with the engine's own descriptors and
 * blob ids instead of Qt values. One test writes raw bytes into the described input variables and
 * executes with them. The other takes the id of a blob from a fetched row and reads the content
 * through Blob in the same transaction, also when the statement was told not to load blobs itself.
 */
#include "platform/db/Blob.h"
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <cstring>

using testsupport::TempDatabase;

namespace {

// A caller fills the described input variables itself; what it leaves
// unset goes as NULL, and the values of SetParam play no part.
TEST(StatementDescriptorTest, ExecutesWithTheCallersInputData)
{
    auto database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    db::Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("create table T_D (I integer, V varchar(10))"));
    db::Transaction transaction(database->Db());
    transaction.Start();
    db::Statement insert(database->Db(), &transaction, QStringLiteral("insert into T_D (I, V) values (?, ?)"));
    XSQLDA *in = insert.InputDescriptor();
    ASSERT_EQ(in->sqld, 2);
    // The lowest bit of sqltype tells whether the variable may be NULL; it is masked out so that
    // just the type is compared.
    EXPECT_EQ(in->sqlvar[0].sqltype & ~1, SQL_LONG);
    EXPECT_EQ(in->sqlvar[1].sqltype & ~1, SQL_VARYING);

    const int32_t value = 42;
    // The data goes in the engine's own layout, here the four bytes of a 32-bit integer. V is not
    // set before the first execution and must arrive as NULL.
    insert.SetInputData(0, QByteArray(reinterpret_cast<const char *>(&value), sizeof(value)));
    insert.ExecuteDescriptor();
    // A VARCHAR value starts with its length in two bytes, here 2, followed by "ab". The literal
    // is split because "ab" would otherwise be read as part of the hexadecimal escape, and the
    // size 4 is given because of the zero byte.
    insert.SetInputData(1, QByteArray("\x02\x00" "ab", 4));
    insert.ExecuteDescriptor();
    transaction.Commit();

    const QVariantList rows = db::Statement::QueryValues(database->Db(), nullptr,
                                                         QStringLiteral("select count(*), sum(I), max(V), "
                                                                        "sum(iif(V is null, 1, 0)) from T_D"));
    EXPECT_EQ(rows.value(0).toInt(), 2);
    EXPECT_EQ(rows.value(1).toInt(), 84);
    EXPECT_EQ(rows.value(2).toString(), QStringLiteral("ab"));
    EXPECT_EQ(rows.value(3).toInt(), 1);
    // Two variables have the indexes 0 and 1, so 2 must be refused.
    EXPECT_THROW(insert.SetInputData(2, QByteArray("x")), db::EFbError);
}

// The id of a fetched blob reads the same content in segments later.
TEST(StatementDescriptorTest, BlobIdOfTheCurrentRow)
{
    auto database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    db::Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("create table T_B (N integer, B blob sub_type binary)"));
    // 70000 bytes are more than one blob segment can hold (65535), so writing and reading have to
    // work in several pieces.
    db::Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("insert into T_B values (1, :B)"),
                              {{QStringLiteral("B"), QByteArray(70000, 'b')}});
    db::Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("insert into T_B values (2, null)"));
    db::Transaction transaction(database->Db());
    transaction.Start();
    db::Statement select(database->Db(), &transaction, QStringLiteral("select B, N from T_B order by N"));
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    // The id belongs to the current row, so it is taken before the next Fetch, and it is read in
    // the transaction that the select runs in.
    const ISC_QUAD id = select.BlobId(0);
    EXPECT_EQ(db::Blob::ReadAll(database->Db(), transaction, id), QByteArray(70000, 'b'));
    // Column 1 is the integer N; asking for a blob id there must raise rather than return the
    // number's bytes.
    EXPECT_THROW(select.BlobId(1), db::EFbError);
    ASSERT_TRUE(select.Fetch());
    // The second row holds NULL, which is given as an id of zeros and not as an error.
    const ISC_QUAD none = select.BlobId(0);
    EXPECT_EQ(none.gds_quad_high, 0);
    EXPECT_EQ(none.gds_quad_low, 0u);
    select.Close();

    // Without reading the contents the value is null and the id the same.
    db::Statement ids(database->Db(), &transaction, QStringLiteral("select B from T_B where N = 1"));
    // Set before Execute, so that the rows are fetched without their blob contents.
    ids.SetReadBlobs(false);
    ids.Execute();
    ASSERT_TRUE(ids.Fetch());
    EXPECT_TRUE(ids.Value(0).isNull());
    const ISC_QUAD same = ids.BlobId(0);
    EXPECT_EQ(db::Blob::ReadAll(database->Db(), transaction, same), QByteArray(70000, 'b'));
    ids.Close();
}

} // namespace
