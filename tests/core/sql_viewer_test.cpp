// The window "SQL dotaz" over a real database: only what the server calls a
// select runs, and it runs read-only; the builder, the history and the
// export of the result.
#include "core/McxGridActions.h"
#include "core/UMFBDBSQLViewer.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/core/CoreTestApp.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/XlsxReadBack.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using testsupport::ErrorOf;

// The complete refusal text. Tests compare it both ways: a statement that is no select must give
// exactly this, while a select that fails on the server must give something else.
const QString Refused = QStringLiteral("Lze spouštět pouze výběrové dotazy");

// One database serves the whole suite, while each test gets a fresh window. Tests therefore share
// the two rows of SV_ITEMS and must leave them as they were.
class SQLViewerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureWidgetApp();
        // The suite takes over the database as a plain pointer, because the static functions hand
        // it from one to the other; TearDownTestSuite deletes it.
        Database = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::None).release();
        db::Attachment &attachment = Database->Db();
        // Two tables for the list, a view that must not show up in it, and a procedure that can be
        // read like a table yet writes.
        for (const char *sql : {
                 "create table SV_ITEMS (ID integer not null primary key, NAZEV varchar(40), CENA numeric(9,2))",
                 "create table SV_WIDE (PRVNI_DLOUHY_SLOUPEC_A integer, DRUHY_DLOUHY_SLOUPEC_B integer, "
                 "TRETI_DLOUHY_SLOUPEC_C integer, CTVRTY_DLOUHY_SLOUPEC_D integer)",
                 "create view SV_VIEW as select ID from SV_ITEMS",
                 // A selectable procedure that writes before it returns a row.
                 "create procedure SV_WRITE returns (X integer) as begin "
                 "insert into SV_ITEMS (ID, NAZEV) values (99, 'zapsano'); X = 1; suspend; end",
             })
            db::Statement::ExecuteSql(attachment, nullptr, QString::fromLatin1(sql));
        db::Statement::ExecuteSql(attachment, nullptr,
                                  QStringLiteral("insert into SV_ITEMS (ID, NAZEV, CENA) values (1, 'Šroub', 12.5)"));
        db::Statement::ExecuteSql(attachment, nullptr,
                                  QStringLiteral("insert into SV_ITEMS (ID, NAZEV, CENA) values (2, 'Matice', 3)"));
    }

    static void TearDownTestSuite()
    {
        delete Database;
        Database = nullptr;
    }

    void SetUp() override
    {
        // The window works on the suite's connection and so must go first: TearDown drops it after
        // each test, well before the database is deleted.
        Form = std::make_unique<TFormFBDBSQLViewer>(Database->Db());
        Form->FormCreate();
        Form->LoadTables();
    }

    void TearDown() override { Form.reset(); }

    // Calls the handler directly instead of triggering the action, so an exception comes straight
    // back to the test, where ErrorOf can catch it.
    void Run(const QString &ASQL)
    {
        Form->SynEditSQL->setText(ASQL);
        Form->ActionExecSQLExecute();
    }

    // The window's own transaction is not passed in, so the count does not depend on what that
    // transaction sees.
    qint64 ItemCount()
    {
        return db::Statement::QueryValue(Database->Db(), nullptr, QStringLiteral("select count(*) from SV_ITEMS"))
            .toLongLong();
    }

    // A hidden result is a page taken out of the tab control, for which indexOf gives -1.
    bool ResultShown() const { return Form->cxpc1->indexOf(Form->tsResult) >= 0; }

    static testsupport::TempDatabase *Database;
    std::unique_ptr<TFormFBDBSQLViewer> Form;
};

testsupport::TempDatabase *SQLViewerTest::Database = nullptr;

TEST_F(SQLViewerTest, ASelectRunsAndItsRowsAreShown)
{
    Run(QStringLiteral("select ID, NAZEV from SV_ITEMS order by ID"));
    const QAbstractItemModel *model = Form->cxGridSQL->model();
    // An assertion, because the cells read below exist only if both rows arrived.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Šroub"));
    EXPECT_EQ(model->index(1, 0).data().toInt(), 2);
    EXPECT_TRUE(ResultShown());
    EXPECT_EQ(Form->cxpc1->currentWidget(), Form->tsResult);
    // The select leaves its transaction open, so there is something to commit; rows in the result
    // are what allows the export.
    EXPECT_TRUE(Form->ActionCommit->isEnabled());
    EXPECT_TRUE(Form->ActionExportToExcel->isEnabled());
}

// Whatever the text looks like, the server's classification decides; none
// of these may change a row or leave a result behind.
TEST_F(SQLViewerTest, EverythingButASelectIsRefusedBeforeItRuns)
{
    // The word select inside a comment must not help, nor must returning rows, as the insert with
    // RETURNING does. Procedure calls, blocks without output and changes to the schema are refused
    // as well.
    const QStringList statements = {
        QStringLiteral("/* select * from SV_ITEMS */ update SV_ITEMS set NAZEV = 'x'"),
        QStringLiteral("-- select\ndelete from SV_ITEMS"),
        QStringLiteral("insert into SV_ITEMS (ID, NAZEV) values (50, 'a') returning ID"),
        QStringLiteral("execute block as begin insert into SV_ITEMS (ID) values (51); end"),
        QStringLiteral("execute procedure SV_WRITE"),
        QStringLiteral("create table SV_NEW (A integer)"),
    };
    // A proper select runs first, so that there is a result to take away and one entry in the
    // history to compare with at the end.
    Run(QStringLiteral("select * from SV_ITEMS"));
    for (const QString &sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(ErrorOf([&] { Run(sql); }), Refused);
        // A refused statement also removes the earlier result, so old rows are never shown beside
        // a new text.
        EXPECT_FALSE(ResultShown());
        // The editor keeps what the user wrote.
        EXPECT_EQ(Form->SynEditSQL->text(), sql);
    }
    Form->ActionRollbackExecute();
    EXPECT_EQ(ItemCount(), 2);
    // Only the select that ran is remembered; none of the six refused texts enters the history.
    EXPECT_EQ(Form->History().List(), QStringList{QStringLiteral("select * from SV_ITEMS")});
}

// A select that writes (through a procedure, or an EXECUTE BLOCK with
// output that the server classifies as a select) fails in the read-only
// transaction and writes nothing.
TEST_F(SQLViewerTest, ASelectThatWritesFailsInTheReadOnlyTransaction)
{
    EXPECT_TRUE(Form->SQLTransaction().Options().ReadOnly);
    for (const QString &sql :
         {QStringLiteral("select X from SV_WRITE"),
          QStringLiteral("execute block returns (X integer) as begin insert into SV_ITEMS (ID) values (52); X = 1; "
                         "suspend; end")}) {
        SCOPED_TRACE(sql.toStdString());
        // Two checks on the error: there must be one, and it must not be the refusal. Together
        // they show that the statement passed as a select and was stopped only when it tried to
        // write.
        const QString error = ErrorOf([&] { Run(sql); });
        EXPECT_FALSE(error.isEmpty());
        EXPECT_NE(error, Refused);
        EXPECT_TRUE(Form->History().List().isEmpty());
        // Ends the transaction of the failed statement so that the next one starts from a clean
        // state.
        Form->ActionRollbackExecute();
    }
    EXPECT_EQ(ItemCount(), 2);
}

TEST_F(SQLViewerTest, TheTablesAreTheUserTablesWithoutViewsAndAChosenTableListsItsFields)
{
    // SV_ITEMS and SV_WIDE only: the view SV_VIEW and the system tables are left out.
    EXPECT_EQ(Form->cbxTables->count(), 2);
    EXPECT_EQ(Form->cbxTables->itemText(0), QStringLiteral("SV_ITEMS"));
    EXPECT_EQ(Form->cbxTables->itemText(1), QStringLiteral("SV_WIDE"));
    // With no table chosen there is nothing to build from.
    EXPECT_FALSE(Form->ActionBuildSQL->isEnabled());
    // Choosing a table fills the field list in column order, with every field checked at first.
    Form->cbxTables->setCurrentIndex(0);
    ASSERT_EQ(Form->clbFields->count(), 3);
    EXPECT_EQ(Form->clbFields->item(2)->text(), QStringLiteral("CENA"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Form->clbFields->item(i)->checkState(), Qt::Checked);
    // When all fields are checked the builder writes an asterisk instead of their names.
    Form->ActionBuildSQLExecute();
    EXPECT_EQ(Form->SynEditSQL->text(), QStringLiteral("select *\nfrom SV_ITEMS\n"));
    // Item 1 is NAZEV. Without it the remaining names are listed, separated by commas without
    // spaces.
    Form->clbFields->item(1)->setCheckState(Qt::Unchecked);
    Form->ActionBuildSQLExecute();
    EXPECT_EQ(Form->SynEditSQL->text(), QStringLiteral("select ID,CENA\nfrom SV_ITEMS\n"));
    // The built statement runs.
    Form->ActionExecSQLExecute();
    EXPECT_EQ(Form->cxGridSQL->model()->columnCount(), 2);
}

TEST(SQLViewerBuildTest, SelectsAreBuiltFromTheCheckedFields)
{
    // Counted with their commas, the first three names bring the select line to 30, 53 and 76
    // characters. The third is thus the first to pass 60, and the fourth name moves to a new line.
    const QStringList wide = {QStringLiteral("PRVNI_DLOUHY_SLOUPEC_A"), QStringLiteral("DRUHY_DLOUHY_SLOUPEC_B"),
                              QStringLiteral("TRETI_DLOUHY_SLOUPEC_C"), QStringLiteral("CTVRTY_DLOUHY_SLOUPEC_D"),
                              QStringLiteral("PATY")};
    // Checked runs parallel to the field names by position. Empty Lines mean that no statement is
    // built, which happens without a table name or without a checked field.
    struct Case
    {
        QString Table;
        QList<bool> Checked;
        QStringList Lines;
    } cases[] = {
        {QStringLiteral("T"), {true, true, true, true, true}, {QStringLiteral("select *"), QStringLiteral("from T")}},
        {QString(), {true, true, true, true, true}, {}},
        {QStringLiteral("T"), {false, false, false, false, false}, {}},
        // The line grows past 60 characters only after the third field.
        {QStringLiteral("T"),
         {true, true, true, true, false},
         {QStringLiteral("select PRVNI_DLOUHY_SLOUPEC_A,DRUHY_DLOUHY_SLOUPEC_B,TRETI_DLOUHY_SLOUPEC_C,"),
          QStringLiteral("CTVRTY_DLOUHY_SLOUPEC_D"), QStringLiteral("from T")}},
        {QStringLiteral("T"),
         {false, true, false, false, true},
         {QStringLiteral("select DRUHY_DLOUHY_SLOUPEC_B,PATY"), QStringLiteral("from T")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Lines.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(BuildSelectSQL(c.Table, wide, c.Checked), c.Lines);
    }
}

TEST(SQLViewerHistoryTest, HoldsEachStatementOnceAndAtMost21)
{
    TMSQLHistory history;
    // -1 means no current entry, so neither direction is open.
    EXPECT_EQ(history.Index(), -1);
    EXPECT_FALSE(history.CanPrior());
    EXPECT_FALSE(history.CanNext());
    // Surrounding blanks and the line break are cut off on adding; Prior below returns the bare
    // text.
    history.Add(QStringLiteral("  select 1 from RDB$DATABASE \n"));
    history.Add(QStringLiteral("select 2 from RDB$DATABASE"));
    // The same text in other letter case neither adds nor moves.
    EXPECT_EQ(history.Prior(), QStringLiteral("select 1 from RDB$DATABASE"));
    // Prior has moved the position to 0, and this repeat leaves it there with the list still at
    // two entries. The first spelling is kept, as Next shows.
    history.Add(QStringLiteral("SELECT 2 FROM rdb$database"));
    EXPECT_EQ(history.List().size(), 2);
    EXPECT_EQ(history.Index(), 0);
    EXPECT_EQ(history.Next(), QStringLiteral("select 2 from RDB$DATABASE"));
    EXPECT_FALSE(history.CanNext());

    // Twenty more entries make 22, one above the limit of 21. The oldest, select 1, drops out, and
    // the list runs from 2 to 22 with the position on the last entry, index 20.
    for (int i = 3; i <= 22; ++i)
        history.Add(QStringLiteral("select %1 from RDB$DATABASE").arg(i));
    ASSERT_EQ(history.List().size(), TMSQLHistory::MaxCount);
    EXPECT_EQ(history.List().first(), QStringLiteral("select 2 from RDB$DATABASE"));
    EXPECT_EQ(history.List().last(), QStringLiteral("select 22 from RDB$DATABASE"));
    EXPECT_EQ(history.Index(), TMSQLHistory::MaxCount - 1);
}

TEST_F(SQLViewerTest, PreviousAndNextPutHistoryEntriesIntoTheEditor)
{
    Run(QStringLiteral("select ID from SV_ITEMS"));
    Run(QStringLiteral("select NAZEV from SV_ITEMS"));
    // After two runs the position is on the newer statement: there is a way back but none forward.
    // One step back reverses that.
    EXPECT_TRUE(Form->ActionPreviousSQL->isEnabled());
    EXPECT_FALSE(Form->ActionNextSQL->isEnabled());
    Form->ActionPreviousSQLExecute();
    EXPECT_EQ(Form->SynEditSQL->text(), QStringLiteral("select ID from SV_ITEMS"));
    EXPECT_FALSE(Form->ActionPreviousSQL->isEnabled());
    Form->ActionNextSQLExecute();
    EXPECT_EQ(Form->SynEditSQL->text(), QStringLiteral("select NAZEV from SV_ITEMS"));
}

TEST_F(SQLViewerTest, TheResultIsExportedToXlsxAndAnEmptyResultCannotBe)
{
    // No row has ID 99, so the result is empty and the export stays disabled.
    Run(QStringLiteral("select ID, NAZEV, CENA from SV_ITEMS where ID = 99"));
    EXPECT_FALSE(Form->ActionExportToExcel->isEnabled());

    Run(QStringLiteral("select ID, NAZEV, CENA from SV_ITEMS order by ID"));
    // Triggering a disabled action does nothing, so the rest of the test would be pointless
    // without this.
    ASSERT_TRUE(Form->ActionExportToExcel->isEnabled());
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("vysledek.xlsx"));
    QString opened;
    // Takes the place of the save dialog and answers with the path at once. OpenFile is replaced
    // too, so no spreadsheet program starts and the path it receives can be checked.
    Form->ActionExportToExcel->SaveDialog = [&](QWidget *, const QString &, const QString &, const QString &,
                                                const QString &) { return fileName; };
    Form->ActionExportToExcel->OpenFile = [&](const QString &AFileName) {
        opened = AFileName;
        return true;
    };
    Form->ActionExportToExcel->trigger();
    EXPECT_EQ(opened, fileName);
    // The file is unpacked and read back. Row 1 holds the field names and data starts in row 2, so
    // A3 is the ID of the second record. The price must be stored as a number, not as text.
    const auto cells = xlsx_test::ReadSheet(xlsx_test::ReadZip(fileName));
    EXPECT_EQ(cells.value(QStringLiteral("A1")).Value, QStringLiteral("ID"));
    EXPECT_EQ(cells.value(QStringLiteral("B2")).Value, QStringLiteral("Šroub"));
    EXPECT_FALSE(xlsx_test::IsTextCell(cells.value(QStringLiteral("C2"))));
    EXPECT_DOUBLE_EQ(cells.value(QStringLiteral("C2")).Value.toDouble(), 12.5);
    EXPECT_EQ(cells.value(QStringLiteral("A3")).Value, QStringLiteral("2"));
}

TEST_F(SQLViewerTest, CommitAndRollbackEndTheTransactionAndHideTheResult)
{
    Run(QStringLiteral("select ID from SV_ITEMS"));
    // Reading alone keeps a transaction open until the user ends it.
    EXPECT_TRUE(Form->SQLTransaction().Active());
    Form->ActionCommitExecute();
    EXPECT_FALSE(Form->SQLTransaction().Active());
    EXPECT_FALSE(ResultShown());
    // With no transaction left, there is nothing for either button to end.
    EXPECT_FALSE(Form->ActionCommit->isEnabled());
    EXPECT_FALSE(Form->ActionRollback->isEnabled());
}

TEST_F(SQLViewerTest, OnlyAnAdministratorMayOpenTheWindow)
{
    // Same database and settings with only the user changed, on a second connection, so the
    // window's check meets an ordinary login.
    db::ConnectParams params = Database->Params();
    params.User = QStringLiteral("NOVAK");
    db::Attachment ordinary(params);
    EXPECT_TRUE(ErrorOf([&] { ShowSQLViewer(ordinary); }).contains(QStringLiteral("musíte být přihlášen jako admin")));
}

} // namespace
