// The protocol snapshot of a tree node: what it reads from the row of
// whatever protocol query a window has, how it reads the row again without
// moving the dataset, how two snapshots compare, and what the node shows.
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "protocols/UZkouska.h"
#include "protocols/UZkouska705.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

// Checks TProtocol and TProtocol705 against rows of a throwaway embedded database. A test opens a
// query with Open, hands the dataset to a snapshot through Init or the constructor, and reads back
// what the snapshot took from the current row. The snapshot goes on using that dataset when it
// refreshes, so the dataset has to outlive it; the tests declare the dataset first for that
// reason. The last test needs no database and checks only how a result value is put into words.
class ProtocolModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Db = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::None);
        db::Statement::ExecuteSql(Db->Db(), nullptr,
                                  QStringLiteral("create table PROT (PROTOKOL integer not null primary key, "
                                                 "DATUMZKOUSKY date, UZAVRENO smallint, POCETZKOUSEK integer)"));
        db::Statement::ExecuteSql(Db->Db(), nullptr,
                                  QStringLiteral("insert into PROT values (1, '2024-03-01', 0, 0)"));
        // Protocol 2 sorts last, which the re-reading test relies on when it calls Last(). It
        // starts with two exams, so an update to 3 is a visible change.
        db::Statement::ExecuteSql(Db->Db(), nullptr,
                                  QStringLiteral("insert into PROT values (2, '2024-04-01', 0, 2)"));
    }

    // The caller owns the open dataset, which holds a pointer to the fixture's database. Keep it
    // local to the test body, so that it is gone before Db is.
    std::unique_ptr<db::DataSet> Open(const QString &ASelect)
    {
        auto dataSet = std::make_unique<db::DataSet>(&Db->Db());
        dataSet->SetSelectSQL(ASelect);
        dataSet->Open();
        return dataSet;
    }

    std::unique_ptr<testsupport::TempDatabase> Db;
};

TEST_F(ProtocolModelTest, RefreshReadsTheColumnsTheQueryHas)
{
    // RDB$DATABASE holds exactly one row, so each query yields one row of constants. Columns left
    // out of a query are part of the case: the snapshot must cope without them and answer 0, false
    // or a null QChar.
    const struct
    {
        const char *Select;
        bool Kind705;
        QDate Date;
        QChar Type;
        int ZO, EvCislo, Number, Count;
        bool Closed;
    } cases[] = {
        {"select cast('2024-05-01' as date) as DATUM, 'T' as TYPODBER, 1 as ZO, 0 as DIVIZE, 7 as EVCISLO, "
         "12 as PROTOKOL, 1 as UZAVRENO, 3 as POCETZKOUSEK from RDB$DATABASE",
         false, QDate(2024, 5, 1), QLatin1Char('T'), 1, 7, 12, 3, true},
        // No closed flag and no count: open and empty.
        {"select cast('2024-05-01' as date) as DATUMZKOUSKY, 'S' as TYPODBER, 2 as ZO, 0 as DIVIZE, 9 as EVCISLO, "
         "5 as PROTOKOL from RDB$DATABASE",
         false, QDate(2024, 5, 1), QLatin1Char('S'), 2, 9, 5, 0, false},
        // A course number stands for the protocol number.
        {"select cast('2023-01-02' as date) as DATUMZKOUSKY, 44 as CISLOKURZU from RDB$DATABASE", false,
         QDate(2023, 1, 2), QChar(), 0, 0, 44, 0, false},
        // DATUM wins in the base, DATUMZKOUSKY in the ČSN 05 0705 kind.
        {"select cast('2020-01-01' as date) as DATUM, cast('2021-02-02' as date) as DATUMZKOUSKY, 1 as PROTOKOL "
         "from RDB$DATABASE",
         false, QDate(2020, 1, 1), QChar(), 0, 0, 1, 0, false},
        {"select cast('2020-01-01' as date) as DATUM, cast('2021-02-02' as date) as DATUMZKOUSKY, 1 as PROTOKOL "
         "from RDB$DATABASE",
         true, QDate(2021, 2, 2), QChar(), 0, 0, 1, 0, false},
    };
    for (const auto &c : cases) {
        auto rows = Open(QString::fromUtf8(c.Select));
        // The first parentheses fetch the factory of the class, the second call it. Both kinds are
        // then used through the base pointer, as the last two cases need: the same row gives
        // 2020-01-01 in one and 2021-02-02 in the other.
        std::unique_ptr<TProtocol> p = c.Kind705 ? ProtocolClass<TProtocol705>()() : ProtocolClass<TProtocol>()();
        p->Init(ntProtocol, rows.get());
        SCOPED_TRACE(c.Select);
        EXPECT_EQ(p->GetDate().date(), c.Date);
        EXPECT_EQ(p->GetCustomer().CustType, c.Type);
        EXPECT_EQ(p->GetCustomer().ZO, c.ZO);
        EXPECT_EQ(p->GetCustomer().EvCislo, c.EvCislo);
        EXPECT_EQ(p->GetProtocolNumber(), c.Number);
        EXPECT_EQ(p->GetRecordCount(), c.Count);
        EXPECT_EQ(p->GetClosed(), c.Closed);
        // Both permissions are the opposite of the closed flag: UZAVRENO 1 in the first case
        // forbids editing and deleting, the other four cases allow both.
        EXPECT_EQ(p->GetCanEdit(), !c.Closed);
        EXPECT_EQ(p->GetCanDelete(), !c.Closed);
    }
}

TEST_F(ProtocolModelTest, ReReadingTheRowKeepsTheDatasetOnItAndSeesAnAddedExam)
{
    auto rows = Open(QStringLiteral("select * from PROT order by PROTOKOL"));
    rows->Last(); // protocol 2
    std::unique_ptr<TProtocol> p = ProtocolClass<TProtocol705>()();
    p->Init(ntProtocol, rows.get());
    // Taken before the update below, the clone keeps the count of 2 as the reference for the later
    // comparison.
    const std::unique_ptr<TProtocol> before = p->Clone();
    EXPECT_TRUE(before->CompareData(*p));
    EXPECT_NE(dynamic_cast<TProtocol705 *>(before.get()), nullptr) << "a clone keeps its class";

    // Another attachment adds an exam; the protocol reads its row again.
    auto other = Db->OpenAnother();
    db::Statement::ExecuteSql(*other, nullptr, QStringLiteral("update PROT set POCETZKOUSEK = 3 where PROTOKOL = 2"));
    // The new row sorts before the others, so protocol 2 moves from the second place to the third.
    // A refresh that returned to the old position would land on protocol 1.
    db::Statement::ExecuteSql(*other, nullptr, QStringLiteral("insert into PROT values (0, '2024-01-01', 0, 0)"));
    p->Refresh(true);
    EXPECT_EQ(rows->Value(QStringLiteral("PROTOKOL")).toInt(), 2) << "the dataset stays on the protocol's row";
    EXPECT_EQ(p->GetRecordCount(), 3);
    EXPECT_FALSE(before->CompareData(*p)) << "another exam count is another snapshot";

    // Any one differing part makes the snapshots differ.
    rows->First();
    // Whichever row is first now, its protocol number is not 2, so it must differ from p.
    std::unique_ptr<TProtocol> first = ProtocolClass<TProtocol705>()();
    first->Init(ntProtocol, rows.get());
    EXPECT_FALSE(first->CompareData(*p));
    std::unique_ptr<TProtocol> year = ProtocolClass<TProtocol705>()();
    // Same class and same row as first, so the node kind is the only difference left to find.
    year->Init(ntYear, rows.get());
    EXPECT_FALSE(year->CompareData(*first)) << "the node kinds differ";
}

TEST_F(ProtocolModelTest, CaptionsHintsIconsAndReportParameters)
{
    // One query serves every icon case through its two parameters. The casts give them a type,
    // which Firebird cannot infer for a bare parameter in a select list.
    auto rows = Open(QStringLiteral(
        "select cast('2024-05-01' as date) as DATUM, 'T' as TYPODBER, 1 as ZO, 2 as DIVIZE, 7 as EVCISLO, "
        "12 as PROTOKOL, cast(:U as smallint) as UZAVRENO, cast(:N as integer) as POCETZKOUSEK from RDB$DATABASE"));
    // The closed flag outranks the count: closed gives 18 with three exams or none. An open
    // protocol gives 28 with exams and 55 without.
    const struct
    {
        int Closed, Count, Icon;
    } icons[] = {{1, 3, 18}, {1, 0, 18}, {0, 3, 28}, {0, 0, 55}};
    for (const auto &c : icons) {
        // The query runs again with the new values only when it is reopened, so each case closes
        // it first.
        rows->Close();
        rows->SetParam(QStringLiteral("U"), c.Closed);
        rows->SetParam(QStringLiteral("N"), c.Count);
        rows->Open();
        TProtocol p(ntProtocol, rows.get());
        EXPECT_EQ(p.GetImageIndex(), c.Icon) << c.Closed << " " << c.Count;
    }
    // Two snapshots of the same row differ only in kind: the protocol shows its number 12, the
    // year node the year of DATUM.
    TProtocol protocol(ntProtocol, rows.get());
    TProtocol year(ntYear, rows.get());
    EXPECT_EQ(protocol.GetCaption(), QStringLiteral("12"));
    EXPECT_EQ(protocol.GetHint(), QStringLiteral("12"));
    EXPECT_EQ(year.GetCaption(), QStringLiteral("2024"));
    EXPECT_EQ(year.GetHint(), QStringLiteral("Protokoly z roku 2024"));
    EXPECT_EQ(year.GetYear(), 2024);

    const TReportParams params = protocol.GetProtocolReportParams();
    // Fatal on purpose: the loop below indexes two five-element lists by the size of params.
    ASSERT_EQ(params.size(), 5u);
    const QStringList names{QStringLiteral("TypOdber"), QStringLiteral("ZO"), QStringLiteral("Divize"),
                            QStringLiteral("EvCislo"), QStringLiteral("Protokol")};
    const QVariantList values{QStringLiteral("T"), 1, 2, 7, 12};
    for (size_t i = 0; i < params.size(); ++i) {
        EXPECT_EQ(params[i].first, names[int(i)]);
        // Compared as text, so a number may arrive as any variant type that prints the same.
        EXPECT_EQ(params[i].second.toString(), values[int(i)].toString());
    }
    EXPECT_EQ(protocol.GetCustomerReportParams().size(), 4u);
}

TEST(ProspelText, TheResultColumnReadsAsText)
{
    // Null has to be recognised before the value is read as a number: a typed null int converts to
    // 0 and would otherwise read as a failed exam. Any non-zero value here passes, 2 as well as 1.
    const struct
    {
        QVariant Value;
        const char *Text;
    } cases[] = {
        {QVariant(), "nezadáno"}, {QVariant(QMetaType::fromType<int>()), "nezadáno"},
        {1, "vyhověl"},           {2, "vyhověl"},
        {true, "vyhověl"},        {0, "nevyhověl"},
        {false, "nevyhověl"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProspelText(c.Value), QString::fromUtf8(c.Text)) << c.Value.toString().toStdString();
}

} // namespace
