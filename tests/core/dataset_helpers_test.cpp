/*
 * Checks the helpers that open, reload, copy and extend datasets, first two pure functions on
 * tables of cases and then the rest mostly against a temporary embedded database. The fixture
 * builds a new five-row table for each test and changes it through separate statements, behind the
 * back of the dataset being tested. Such changes show up only after a reload, so record counts and
 * positions reveal whether a helper really reloaded. The progress window is shared by the whole
 * program: a helper must free one it opened itself and leave one that was already there.
 */
#include "core/UMDataSetHelpers.h"

#include "core/UMDBSimpleProgress.h"
#include "core/base/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "tests/core/CoreTestApp.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

using testsupport::TempDatabase;

namespace {

// The two words must be the first two tokens. Leading comments, line breaks and letter case do not
// matter, but EXECUTE_BLOCK is a single identifier, and the words inside a quoted text or an alias
// do not count.
TEST(ExecuteBlockSQL, OnlyTheStatementsFirstWordsCount)
{
    const QList<std::pair<const char *, bool>> cases = {
        {"EXECUTE BLOCK AS BEGIN END", true},
        {"execute block returns (X integer) as begin X = 1; suspend; end", true},
        {"  /* header */ -- note\n Execute\n\tBlock as begin end", true},
        {"select ID as EXECUTE_COUNT, NAME as BLOCK_NAME from T", false},
        {"select 'execute block' from RDB$DATABASE", false},
        {"EXECUTE PROCEDURE P_X", false},
        {"EXECUTE_BLOCK", false},
        {"", false},
    };
    for (const auto &[sql, expected] : cases)
        EXPECT_EQ(IsExecuteBlockSQL(QString::fromUtf8(sql)), expected) << sql;
}

// The size grows by ppi / 96 and the fraction is dropped: 16 at 144 gives 24, 330 at 120 gives
// 412.5 and so 412, 16 at 100 gives 16.67 and so 16. Below 96 nothing shrinks: 16 at 90 would be
// 15 but stays 16.
TEST(ScaleToScreenPPI, ByResolution)
{
    const QList<std::tuple<int, int, int>> cases = {{16, 96, 16}, {16, 90, 16}, {16, 144, 24}, {330, 120, 412}, {16, 100, 16}};
    for (const auto &[size, ppi, expected] : cases)
        EXPECT_EQ(ScaleToScreenPPI(size, ppi), expected) << size << " at " << ppi;
}

class DataSetHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        Database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        // The primary key lets a dataset find its own key fields, and the computed column C gives
        // the copying test a field that cannot be written.
        Sql("create table T (ID integer not null primary key, NAME varchar(20), NOTE varchar(20), C computed by (ID * 2))");
        for (int id = 1; id <= 5; ++id)
            Sql(QStringLiteral("insert into T (ID, NAME, NOTE) values (%1, 'N%1', 'P%1')").arg(id));
    }

    void Sql(const QString &ASQL) { db::Statement::ExecuteSql(Database->Db(), nullptr, ASQL); }
    int Count() { return db::Statement::QueryValue(Database->Db(), nullptr, QStringLiteral("select count(*) from T")).toInt(); }

    // Returns the dataset closed, so that a test can choose how it is opened. The caller owns it
    // even when a parent is given, so the parent has to outlive it.
    std::unique_ptr<db::DataSet> Query(const QString &ASQL, QObject *AParent = nullptr)
    {
        auto query = std::make_unique<db::DataSet>(&Database->Db(), AParent);
        query->SetSelectSQL(ASQL);
        return query;
    }

    std::unique_ptr<TempDatabase> Database;
};

// A block is run and leaves the dataset closed, its effect being the sixth row; a select is opened
// and returns rows.
TEST_F(DataSetHelpersTest, OpenOrExecute)
{
    auto block = Query(QStringLiteral("EXECUTE BLOCK AS BEGIN insert into T (ID, NAME) values (10, 'B'); END"));
    OpenOrExecute(*block);
    EXPECT_FALSE(block->Active());
    EXPECT_EQ(Count(), 6);

    // A select whose names merely contain the two words is opened.
    for (const char *sql : {"select ID, NAME from T order by ID", "select ID as EXECUTE_COUNT, NAME as BLOCK_NAME from T"}) {
        auto select = Query(QString::fromUtf8(sql));
        OpenOrExecute(*select);
        EXPECT_TRUE(select->Active()) << sql;
        EXPECT_EQ(select->RecordCount(), 6) << sql;
    }
}

TEST_F(DataSetHelpersTest, RefreshLocateReturnsToTheSameRecord)
{
    // The fixed order makes row numbers predictable: they count from 0, so ID 3 stands at 2.
    auto query = Query(QStringLiteral("select ID, NAME from T order by ID"));
    Reopen(*query, false);
    ASSERT_TRUE(query->Locate(QStringLiteral("ID"), {3}));
    ASSERT_EQ(query->RecNo(), 2);
    Sql(QStringLiteral("insert into T (ID, NAME) values (0, 'first')"));

    // Without named fields the dataset's own key is used. The new row with ID 0 sorts first, so
    // the same record moves from row 2 to row 3.
    RefreshLocate(*query);
    EXPECT_EQ(query->RecordCount(), 6);
    EXPECT_EQ(query->Value(QStringLiteral("ID")).toInt(), 3);
    EXPECT_EQ(query->RecNo(), 3);

    // Given key fields (any letter case) win over the dataset's own.
    Sql(QStringLiteral("insert into T (ID, NAME) values (-1, 'before')"));
    RefreshLocateWithProgress(*query, QStringLiteral("name"));
    EXPECT_EQ(query->RecordCount(), 7);
    EXPECT_EQ(query->Value(QStringLiteral("NAME")).toString(), QStringLiteral("N3"));
    // The progress window opened for the reload must be gone again.
    EXPECT_EQ(GetMDBSimpleProgress(), nullptr);
}

TEST_F(DataSetHelpersTest, RefreshLocateWithoutKeysSimplyReopens)
{
    // An expression such as ID + 0 has no table column behind it, so the dataset finds no key
    // fields and there is nothing to search by.
    auto query = Query(QStringLiteral("select ID + 0 as X from T order by 1"));
    OpenOrExecute(*query);
    ASSERT_TRUE(query->KeyFields().isEmpty());
    query->Last();
    Sql(QStringLiteral("insert into T (ID) values (0)"));
    RefreshLocate(*query, QString());
    EXPECT_EQ(query->RecordCount(), 6);
    // The cursor stood on the last row before; with no key to return to, it ends on the first one.
    EXPECT_EQ(query->RecNo(), 0);

    // A closed dataset is opened.
    query->Close();
    RefreshLocate(*query);
    EXPECT_TRUE(query->Active());
}

TEST_F(DataSetHelpersTest, OpenWithProgressRestoresTheDatasetAndFreesItsWindow)
{
    // Adds 250 rows to the first five, making 255, enough to pass the progress report at 200 rows.
    for (int id = 100; id < 350; ++id)
        Sql(QStringLiteral("insert into T (ID) values (%1)").arg(id));
    // Declared before the query so that it is destroyed after it; the other way round the parent
    // would delete a dataset the pointer still owns.
    QWidget owner;
    auto query = Query(QStringLiteral("select ID from T"), &owner);
    int ownHandlerCalls = 0;
    // Stands for a handler the program has set itself. It must be silent during the helper's load
    // and back in place afterwards, when a plain Open calls it once for each of the 255 rows.
    query->OnFetchRow = [&ownHandlerCalls](db::DataSet &, int) { ++ownHandlerCalls; };
    OpenWithProgress(*query, QStringLiteral("select count(*) from T"));
    EXPECT_EQ(query->RecordCount(), 255);
    EXPECT_EQ(ownHandlerCalls, 0);
    EXPECT_EQ(GetMDBSimpleProgress(), nullptr);
    ASSERT_TRUE(query->OnFetchRow);
    query->Close();
    query->Open();
    EXPECT_EQ(ownHandlerCalls, 255);

    // A window that was already shown stays, and shows how far the rows
    // came against the count (the last report at 200 of 255 rows).
    TFormMDBSimpleProgress *shown = ShowMDBSimpleProgress(nullptr);
    query->Close();
    OpenWithProgress(*query, QStringLiteral("select count(*) from T"));
    EXPECT_EQ(GetMDBSimpleProgress(), shown);
    EXPECT_EQ(shown->cxlblProgress->text(), QStringLiteral("Načítám data"));
    // Integer division: 20000 / 255 gives 78.
    EXPECT_EQ(shown->cxpbProgress->value(), 200 * 100 / 255);
    // Shown without a parent, so the test has to delete it; left alive, it would be found by later
    // tests that expect no window.
    delete shown;
}

TEST_F(DataSetHelpersTest, GetKeyValues)
{
    auto query = Query(QStringLiteral("select ID, NAME from T where ID = 4"));
    query->Open();
    // The names are split at the semicolon, with blanks and letter case ignored, and the values
    // come back in the order the names were given.
    EXPECT_EQ(GetKeyValues(*query, QStringLiteral("ID; name")), (QVariantList{4, QStringLiteral("N4")}));
}

// The fields named in the call are left out of the copy. An unknown name must be refused before
// the insert begins, which the unchanged state and row count show.
TEST_F(DataSetHelpersTest, CopyCurrentRecord)
{
    auto query = Query(QStringLiteral("select ID, NAME, NOTE, C from T order by ID"));
    query->Open();
    query->Locate(QStringLiteral("ID"), {2});

    try {
        CopyCurrentRecord(*query, {QStringLiteral("ID"), QStringLiteral("NOPE")});
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Atribut NOPE neexistuje"));
    }
    EXPECT_EQ(query->State(), db::DataSetState::Browse);
    EXPECT_EQ(query->RecordCount(), 5);

    CopyCurrentRecord(*query, {QStringLiteral("id"), QStringLiteral("Note")});
    EXPECT_EQ(query->State(), db::DataSetState::Insert);
    EXPECT_TRUE(query->IsNull(QStringLiteral("ID")));
    EXPECT_EQ(query->Value(QStringLiteral("NAME")).toString(), QStringLiteral("N2"));
    EXPECT_TRUE(query->IsNull(QStringLiteral("NOTE")));
    // C was not named, yet it stays null, because a computed column cannot take a copied value.
    EXPECT_TRUE(query->IsNull(QStringLiteral("C")));
    // The key was left out of the copy, and the table accepts no row without one.
    query->SetValue(QStringLiteral("ID"), 20);
    query->Post();
    EXPECT_EQ(db::Statement::QueryValue(Database->Db(), nullptr, QStringLiteral("select NAME from T where ID = 20")).toString(),
              QStringLiteral("N2"));
}

TEST_F(DataSetHelpersTest, CreateCalculatedField)
{
    auto query = Query(QStringLiteral("select ID, NAME, NOTE from T order by ID"));
    // Each row gives the name, kind, requested size, expected SQL type and stored size. Only the
    // text field keeps its size; the -5 asked for RATIO is stored as 0.
    const QList<std::tuple<const char *, TMCalcFieldKind, int, short, int>> cases = {
        {"TEXT", TMCalcFieldKind::String, 40, SQL_VARYING, 40},
        {"COUNT", TMCalcFieldKind::Integer, 0, SQL_LONG, 0},
        {"RATIO", TMCalcFieldKind::Float, -5, SQL_DOUBLE, 0},
        {"DAY", TMCalcFieldKind::Date, 0, SQL_TYPE_DATE, 0},
        {"FLAG", TMCalcFieldKind::Boolean, 0, SQL_BOOLEAN, 0},
    };
    for (const auto &[name, kind, size, sqlType, storedSize] : cases) {
        const db::FieldDef &field = query->Field(CreateCalculatedField(*query, QString::fromLatin1(name), kind, size));
        EXPECT_EQ(field.Name, QString::fromLatin1(name));
        EXPECT_TRUE(field.Calculated) << name;
        EXPECT_EQ(field.SqlType, sqlType) << name;
        EXPECT_EQ(field.Size, storedSize) << name;
    }

    // After the select's fields, given values by the dataset's handler, and
    // left out of a copied record.
    query->OnCalcFields = [](db::DataSet &ADataSet) {
        ADataSet.SetValue(QStringLiteral("TEXT"), ADataSet.Value(QStringLiteral("NAME")).toString() + QStringLiteral("/")
                                                      + ADataSet.Value(QStringLiteral("NOTE")).toString());
        ADataSet.SetValue(QStringLiteral("COUNT"), ADataSet.Value(QStringLiteral("ID")).toInt() * 10);
    };
    query->Open();
    // The select's three fields take 0 to 2, so the first calculated one is at 3.
    EXPECT_EQ(query->FieldIndex(QStringLiteral("TEXT")), 3);
    query->Locate(QStringLiteral("ID"), {2});
    EXPECT_EQ(query->Value(QStringLiteral("TEXT")).toString(), QStringLiteral("N2/P2"));
    EXPECT_EQ(query->Value(QStringLiteral("COUNT")).toInt(), 20);
    EXPECT_TRUE(query->IsNull(QStringLiteral("FLAG")));
    CopyCurrentRecord(*query, {QStringLiteral("ID")});
    query->SetValue(QStringLiteral("ID"), 30);
    query->Post();
    EXPECT_EQ(query->Value(QStringLiteral("TEXT")).toString(), QStringLiteral("N2/P2"));
    // Worked out again for the new record as 30 * 10; a copied value would have been 20.
    EXPECT_EQ(query->Value(QStringLiteral("COUNT")).toInt(), 300);
}

// The search goes from the dataset's parent widget up to its window, here from panel to form. A
// parent that is not a widget has no window, so the answer is null.
TEST(GetOwnerForm, TheOwnersWindowOrNone)
{
    EnsureWidgetApp();
    QWidget form;
    QWidget panel(&form);
    db::DataSet owned(nullptr, &panel);
    EXPECT_EQ(GetOwnerForm(owned), &form);
    QObject notAWidget;
    db::DataSet plain(nullptr, &notAWidget);
    EXPECT_EQ(GetOwnerForm(plain), nullptr);
}

} // namespace
