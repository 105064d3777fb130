// The database as scripts see it: the connection object with its helper
// methods, transactions, queries and datasets under both sets of class
// names, on an embedded database.

#include "dbadmin/script/UMDBScriptDataAccess.h"
#include "dbadmin/script/fs_fibdbrtti.h"
#include "dbadmin/script/fs_iibdacrtti.h"

#include "platform/db/Statement.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptErrors.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

using testsupport::TempDatabase;

namespace {

// One database serves the whole suite, and tests are kept apart by numbered table names instead of
// by fresh files. Whatever a test commits stays for the later ones, so new objects should carry
// the suffix as well.
class ScriptDatabaseTest : public ::testing::Test
{
protected:
    // release() hands ownership to the static pointer, and TearDownTestSuite has to delete it.
    static void SetUpTestSuite() { FShared = TempDatabase::CreateEmbedded(TempDatabase::Schema::None).release(); }
    static void TearDownTestSuite()
    {
        delete FShared;
        FShared = nullptr;
    }

    void SetUp() override
    {
        // Each test gets its own tables (names with the test's number).
        static int counter = 0;
        // The counter outlives the fixture object, which gtest makes anew for each test. The first
        // test to run gets T_1, the next T_2, and so on.
        FSuffix = QString::number(++counter);
        // T_NOPK has no primary key, for the lookup that must find none. The view comes after the
        // table it selects from, and arg() fills both of its %1 marks with the same suffix.
        const QString ddl[] = {
            QStringLiteral("create table T_%1 (ID integer not null primary key, NAZEV varchar(20))"),
            QStringLiteral("create table T_NOPK_%1 (A integer)"),
            QStringLiteral("create view V_%1 as select ID from T_%1"),
        };
        for (const QString &sql : ddl)
            Exec(sql.arg(FSuffix));
        // The tests count on exactly these rows: IDs 1 to 3, with one name that is not plain ASCII
        // to exercise the text conversion.
        Exec(QStringLiteral("insert into T_%1 values (1, 'jedna')").arg(FSuffix));
        Exec(QStringLiteral("insert into T_%1 values (2, 'dva')").arg(FSuffix));
        Exec(QStringLiteral("insert into T_%1 values (3, 'tři')").arg(FSuffix));
    }

    db::Attachment &Db() { return FShared->Db(); }
    void Exec(const QString &ASQL) { db::Statement::ExecuteSql(Db(), nullptr, ASQL); }
    // Reads without a transaction, so it shows only what has been committed. Tests use it to see
    // the database as an outsider would.
    QVariant Value(const QString &ASQL) { return db::Statement::QueryValue(Db(), nullptr, ASQL); }
    // The script text with %1 replaced by the test's table suffix.
    QString Text(const char *AText) const
    {
        const QString text = QString::fromUtf8(AText);
        // QString::arg prints a warning when the text has no place marker, so it is called only
        // when there is something to fill.
        return text.contains(QStringLiteral("%1")) ? text.arg(FSuffix) : text;
    }

    // Runs a program and answers its variable R (Empty when it has none).
    ScriptValue Run(Script &AScript, const char *AProgram)
    {
        AScript.SetText(Text(AProgram));
        AScript.Run();
        // The test is a plain search for "var R" in the text, so a program that wants to answer
        // must declare R first in its var section. With "var Q: TpFIBQuery; R: string" the answer
        // would be Empty.
        return AScript.Text().contains(QStringLiteral("var R")) ? AScript.Variable(QStringLiteral("R")) : ScriptValue();
    }

    static TempDatabase *FShared;
    QString FSuffix;
};

// A static data member needs this definition outside the class; it stays null until SetUpTestSuite
// runs.
TempDatabase *ScriptDatabaseTest::FShared = nullptr;

TEST_F(ScriptDatabaseTest, ConstantsHaveTheirValues)
{
    Script script;
    // Constructing the module is enough to make its constants known to the script. No connection
    // is involved.
    TfsFIBFunctions module(script);
    // The priv_ values are single bits and can be added together, as in SELECT + UPDATE = 2 + 8 =
    // 10. The obj_ values are codes for one kind of object each and must not be combined.
    const std::pair<const char *, qint64> cases[] = {
        {"priv_UNKNOWN", 1},   {"priv_SELECT", 2},  {"priv_INSERT", 4},      {"priv_UPDATE", 8},
        {"priv_DELETE", 16},   {"priv_EXECUTE", 32}, {"priv_REFERENCES", 64}, {"obj_relation", 0},
        {"obj_view", 1},       {"obj_procedure", 5}, {"obj_user", 8},         {"obj_field", 9},
        {"obj_user_group", 12}, {"obj_sql_role", 13},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.second, script.Evaluate(QString::fromUtf8(c.first)).ToInt()) << c.first;
    EXPECT_EQ(QStringLiteral("\r\n"), script.Evaluate(QStringLiteral("CRLF")).ToString());
    EXPECT_EQ(2, script.Evaluate(QStringLiteral("qoTrimCharFields")).ToInt());
    // Added to the same script as the first module, so both sets of constants have to live side by
    // side in one script.
    TfsIBDACFunctions second(script);
    EXPECT_EQ(1, script.Evaluate(QStringLiteral("gmPost")).ToInt());
    EXPECT_EQ(2, script.Evaluate(QStringLiteral("lmLockDelayed")).ToInt());
    EXPECT_EQ(1, script.Evaluate(QStringLiteral("NetBEUI")).ToInt());
}

// A query walked row by row and a dataset walked the same way, under each
// set of class names: every name reaches the same implementation.
TEST_F(ScriptDatabaseTest, QueriesAndDataSetsWalkTheirRowsUnderBothNames)
{
    // CLS stands for the class name and is filled in per case, while the variable keeps its
    // declared type. With P_OD = 2 the loop passes rows 2 and 3, giving "dva/2;tři/3;", and the
    // record count appended at the end is 2.
    const char *queryProgram = R"(var R: string; Q: TpFIBQuery;
begin
  Q := CLS.Create(nil);
  Q.Database := Database;
  Q.SQL.Text := 'select ID, NAZEV from T_%1 where ID >= :P_OD order by ID';
  Q.ParamByName('P_OD').AsInteger := 2;
  Q.ExecQuery;
  while not Q.Eof do
  begin
    R := R + Q.FieldByName('NAZEV').AsString + '/' + IntToStr(Q.Fields(0).AsInteger) + ';';
    Q.Next;
  end;
  R := R + IntToStr(Q.RecordCount);
  Q.Free;
end.)";
    // Rows come in descending order, so "tři" is first, and the count of 3 is appended after the
    // loop. The field is asked for as 'nazev' in lower case, which must find NAZEV.
    const char *dataSetProgram = R"(var R: string; D: TpFIBDataSet;
begin
  D := CLS.Create(nil);
  D.Database := Database;
  D.SQL.Text := 'select ID, NAZEV from T_%1 order by ID desc';
  D.Open;
  D.First;
  while not D.Eof do
  begin
    R := R + D.FieldByName('nazev').AsString + ';';
    D.Next;
  end;
  R := R + IntToStr(D.RecordCount);
  D.Close;
end.)";
    // TIBCQuery runs the data set program and not the query one: despite its name, the second
    // set's query is opened and walked like a data set.
    const struct
    {
        const char *Class;
        const char *Program;
        const char *Expected;
    } cases[] = {
        {"TFIBQuery", queryProgram, "dva/2;tři/3;2"},
        {"TpFIBQuery", queryProgram, "dva/2;tři/3;2"},
        {"TpFIBDataSet", dataSetProgram, "tři;dva;jedna;3"},
        {"TFIBDataSet", dataSetProgram, "tři;dva;jedna;3"},
        {"TIBCQuery", dataSetProgram, "tři;dva;jedna;3"},
        {"TCustomIBCDataSet", dataSetProgram, "tři;dva;jedna;3"},
    };
    for (const auto &c : cases) {
        Script script;
        RegisterDBScriptDatabase(script, Db(), nullptr);
        // Text fills in the table suffix first and then the class name replaces CLS. The
        // replacement hits every occurrence of those letters, so they must not be used elsewhere
        // in the programs.
        script.SetText(Text(c.Program).replace(QStringLiteral("CLS"), QString::fromUtf8(c.Class)));
        script.Run();
        EXPECT_EQ(QString::fromUtf8(c.Expected), script.Variable(QStringLiteral("R")).ToString()) << c.Class;
    }
}

// DDL through the helpers and DML through a query run in the host's
// transaction: invisible elsewhere until the host commits, gone when it
// rolls back.
TEST_F(ScriptDatabaseTest, ChangesStayInTheHostsTransaction)
{
    // The doubled quotes are the script language's way to write one quote inside a string, so the
    // server receives 'deset'.
    const char *program = R"(var Q: TpFIBQuery;
begin
  Database.CreateGenerator('G_SCRIPT_%1', 5, '');
  Database.AddField('T_%1', 'NOVE', 'integer', 'Nové pole', 3);
  Q := TpFIBQuery.Create(nil);
  Q.Database := Database;
  Q.SQL.Text := 'insert into T_%1 (ID, NAZEV) values (10, ''deset'')';
  Q.ExecQuery;
end.)";
    const QString generator = Text("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'G_SCRIPT_%1'");
    const QString row = Text("select count(*) from T_%1 where ID = 10");
    // The order matters: the rollback round leaves nothing behind, so the second round can create
    // the same generator, column and row again. With the commit first, the second round would fail
    // because they already exist.
    for (const bool commit : {false, true}) {
        // Start is not called here, yet the transaction is expected to be active after the script
        // has run: it is started on the way, by first use at the latest.
        db::Transaction transaction(Db());
        {
            // An inner scope, so that the script and its objects are destroyed while the
            // transaction is still open. The check after it shows that their end neither commits
            // nor rolls back the host's work.
            Script script;
            auto database = RegisterDBScriptDatabase(script, Db(), &transaction);
            // Addresses are compared because it must be the host's own object, not another
            // transaction of the same connection.
            EXPECT_EQ(&transaction, &database->DefaultTransaction());
            Run(script, program);
            EXPECT_TRUE(transaction.Active());
            // Read through the host's transaction, so the uncommitted row is seen. The same query
            // without it, after the scope, must give 0.
            EXPECT_EQ(1, db::Statement::QueryValue(Db(), &transaction, row).toInt());
            EXPECT_TRUE(database->Helper().GeneratorExists(Text("G_SCRIPT_%1"), &transaction));
        }
        // The script and its objects are gone; the transaction is the host's.
        ASSERT_TRUE(transaction.Active());
        EXPECT_EQ(0, Value(row).toInt()) << "visible before the commit";
        if (!commit) {
            transaction.Rollback();
            EXPECT_EQ(0, Value(generator).toInt());
            EXPECT_EQ(0, Value(row).toInt());
        } else {
            transaction.Commit();
            EXPECT_EQ(1, Value(generator).toInt());
            EXPECT_EQ(1, Value(row).toInt());
            // A step of 0 reads the generator without moving it, so the answer is the starting
            // value 5.
            EXPECT_EQ(5, Value(Text("select gen_id(G_SCRIPT_%1, 0) from RDB$DATABASE")).toInt());
            EXPECT_EQ(QStringLiteral("Nové pole"),
                      Value(Text("select RDB$DESCRIPTION from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T_%1' "
                                 "and RDB$FIELD_NAME = 'NOVE'"))
                          .toString());
        }
    }
}

// Without a host transaction the connection's default transaction holds
// the work: a script that does not commit leaves nothing, one that commits
// through Transaction (or the second set's CommitRetaining) keeps it.
TEST_F(ScriptDatabaseTest, DefaultTransactionCommitsOnlyWhenTheScriptSaysSo)
{
    // The third member is the number of rows expected after the script is gone: 1 if it was
    // committed, 0 if not. CommitRetaining is tried on the default transaction in one build and on
    // the connection itself in the other.
    const struct
    {
        const char *Commit;
        TMDBBuild Build;
        int Expected;
    } cases[] = {
        {"", TMDBBuild::FIBPlus, 0},
        {"Transaction.Commit;", TMDBBuild::FIBPlus, 1},
        {"Database.DefaultTransaction.CommitRetaining;", TMDBBuild::FIBPlus, 1},
        {"Database.CommitRetaining;", TMDBBuild::IBDAC, 1},
        {"Database.RollbackRetaining;", TMDBBuild::IBDAC, 0},
    };
    // The cases share one table and its primary key, so each takes its own ID from 101 to 105,
    // clear of the rows 1 to 3 from SetUp.
    int id = 100;
    for (const auto &c : cases) {
        ++id;
        {
            // The scope ends the script before the rows are counted. Without a commit, the pending
            // insert has to be gone with it, which is what the first case relies on.
            Script script;
            RegisterDBScriptDatabase(script, Db(), nullptr, QStringLiteral("Database"), c.Build);
            // COMMIT and [ID] are markers replaced after the table suffix. The search takes the
            // brackets along, so the column name (ID) is left alone. For the fourth case the call
            // ends in [104] and is followed by Database.CommitRetaining.
            script.SetText(Text("begin Database.ExecSQLEx('insert into T_%1 (ID) values (?)', [ID]); COMMIT end.")
                               .replace(QStringLiteral("COMMIT"), QString::fromUtf8(c.Commit))
                               .replace(QStringLiteral("[ID]"), QStringLiteral("[%1]").arg(id)));
            // Replaces the text set above. The marker here is ID_ with an underscore, which again
            // keeps it apart from the column name ID.
            if (c.Build == TMDBBuild::FIBPlus) {
                // ExecSQLEx belongs to the second set; the first set inserts through a query.
                script.SetText(Text("var Q: TpFIBQuery; begin Q := TpFIBQuery.Create(nil); Q.Database := Database; "
                                    "Q.SQL.Text := 'insert into T_%1 (ID) values (ID_)'; Q.ExecSQL; COMMIT end.")
                                   .replace(QStringLiteral("COMMIT"), QString::fromUtf8(c.Commit))
                                   .replace(QStringLiteral("ID_"), QString::number(id)));
            }
            script.Run();
        }
        EXPECT_EQ(c.Expected, Value(Text("select count(*) from T_%1 where ID = ") + QString::number(id)).toInt())
            << c.Commit;
    }
}

// The edge cases of the helper methods, each through a script.
TEST_F(ScriptDatabaseTest, HelperMethodsFromScripts)
{
    db::Transaction transaction(Db());
    Script script;
    RegisterDBScriptDatabase(script, Db(), &transaction);
    // Answers are compared as display text, so that booleans, numbers and strings fit into one
    // table. A table without a primary key gives an empty text, not an error.
    const struct
    {
        const char *Expression;
        const char *Expected;
    } cases[] = {
        {"database.TABLEEXISTS('T_%1')", "True"},     // names without regard to case
        {"Database.TableExists('V_%1')", "True"},     // a view is a relation in this build
        {"Database.ViewExists('T_%1')", "False"},
        {"Database.FieldExists('T_%1', 'NAZEV')", "True"},
        {"Database.GetTablePrimaryKeyIndex('T_NOPK_%1')", ""},
        {"Database.QueryValue('select count(*) from T_%1', 0)", "3"},
        {"Database.IsFirebirdConnect", "True"},
        {"Database.DBSQLDialect", "3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QString::fromUtf8(c.Expected), script.Evaluate(Text(c.Expression)).ToDisplayString()) << c.Expression;

    // CreateIndex with three arguments: plain, ascending, not unique.
    Run(script, "begin Database.CreateIndex('IX_%1', 'T_%1', 'NAZEV'); end.");
    // The index is not committed yet, so it has to be read through the host's transaction. The
    // call returns one entry per selected column, hence the size of 3 checked before the list is
    // indexed.
    const QVariantList index = db::Statement::QueryValues(
        Db(), &transaction,
        Text("select coalesce(RDB$UNIQUE_FLAG, 0), coalesce(RDB$INDEX_TYPE, 0), RDB$DESCRIPTION from RDB$INDICES "
             "where RDB$INDEX_NAME = 'IX_%1'"));
    ASSERT_EQ(3, index.size());
    EXPECT_EQ(0, index[0].toInt());
    EXPECT_EQ(0, index[1].toInt());
    EXPECT_TRUE(index[2].isNull());

    // GetIndexNames fills the script's list and answers the count.
    const ScriptValue r = Run(script, R"(var R: string; L: TStringList; N: integer;
begin
  L := TStringList.Create;
  N := Database.GetIndexNames(L, True, True, False, '', []);
  if (N = L.Count) and (L.IndexOf('IX_%1') >= 0) then R := 'ok' else R := IntToStr(N) + L.Text;
  L.Free;
end.)");
    EXPECT_EQ(QStringLiteral("ok"), r.ToString());
    // Takes back the index made by the script, along with the rest of its work.
    transaction.Rollback();
}

TEST_F(ScriptDatabaseTest, SecondSetReachesTheSameConnection)
{
    db::Transaction transaction(Db());
    Script script;
    RegisterDBScriptDatabase(script, Db(), &transaction, QStringLiteral("Database"), TMDBBuild::IBDAC);
    // The build passed on registration decides the class under which the connection appears, while
    // the attachment behind it is the same.
    EXPECT_EQ(QStringLiteral("TIBCConnection"), script.Evaluate(QStringLiteral("Database")).Class()->Name());
    EXPECT_TRUE(script.Evaluate(Text("Database.TableExists('T_%1')")).ToBool());
    // The second set's own members: a statement with parameters, a
    // procedure call and the generator list.
    EXPECT_EQ(2, script.Evaluate(Text("Database.ExecSQLEx('select count(*) from T_%1 where ID > ?', [1])")).ToInt());
    // Made outside the host's transaction. The script can call the procedure and list the
    // generator only because this work is already committed when it runs.
    Exec(Text("create procedure P_%1 (A integer) as begin insert into T_%1 (ID) values (:A); end"));
    Exec(Text("create generator G_LIST_%1"));
    const ScriptValue r = Run(script, R"(var R: string; L: TStringList;
begin
  Database.ExecProc('P_%1', [42]);
  L := TStringList.Create;
  Database.GetGeneratorNames(L);
  if L.IndexOf('G_LIST_%1') >= 0 then R := 'ok';
  L.Free;
end.)");
    EXPECT_EQ(QStringLiteral("ok"), r.ToString());
    // The row was inserted by the stored procedure. It is seen through the host's transaction and
    // gone after the rollback below, so ExecProc must not open or commit a transaction of its own.
    EXPECT_EQ(1, db::Statement::QueryValue(Db(), &transaction, Text("select count(*) from T_%1 where ID = 42")).toInt());
    transaction.Rollback();
    EXPECT_EQ(0, Value(Text("select count(*) from T_%1 where ID = 42")).toInt());
}

// A parameter value travels as a parameter, never as SQL text.
TEST_F(ScriptDatabaseTest, ParameterValuesAreNotSql)
{
    Script script;
    RegisterDBScriptDatabase(script, Db(), nullptr);
    // Once the script has resolved the doubled quotes, the value is x' or '1'='1. Pasted into the
    // statement it would make the condition true for all three rows and R would be 3; as a
    // parameter it is compared as a plain name, matches none and gives 0.
    const ScriptValue r = Run(script, R"(var R: string; Q: TpFIBQuery;
begin
  Q := TpFIBQuery.Create(nil);
  Q.Database := Database;
  Q.SQL.Text := 'select count(*) from T_%1 where NAZEV = :N';
  Q.ParamByName('N').AsString := 'x'' or ''1''=''1';
  Q.ExecQuery;
  R := IntToStr(Q.Fields(0).AsInteger);
end.)");
    EXPECT_EQ(QStringLiteral("0"), r.ToString());
}

TEST_F(ScriptDatabaseTest, ErrorsReachTheScript)
{
    // The cases fail at different points: in a helper method that refuses a name, in a query that
    // was given no connection, and in a result that has no such column.
    const struct
    {
        const char *Program;
        const char *Message;
    } cases[] = {
        {"begin Database.AddField('T_%1', 'X; drop table T_%1', 'integer', '', 1); end.",
         "Neplatný název databázového objektu"},
        {"var Q: TpFIBQuery; begin Q := TpFIBQuery.Create(nil); Q.SQL.Text := 'select 1 from RDB$DATABASE'; Q.ExecQuery; end.",
         "Není přiřazena databáze"},
        {"var Q: TpFIBQuery; begin Q := TpFIBQuery.Create(nil); Q.Database := Database; "
         "Q.SQL.Text := 'select 1 as A from RDB$DATABASE'; Q.ExecQuery; Q.FieldByName('B'); end.",
         "Pole \"B\" neexistuje"},
    };
    for (const auto &c : cases) {
        Script script;
        RegisterDBScriptDatabase(script, Db(), nullptr);
        script.SetText(Text(c.Program));
        try {
            script.Run();
            ADD_FAILURE() << "no error: " << c.Program;
        } catch (const EScriptRuntimeError &e) {
            // The message is searched and not compared whole, since the script error may add text
            // of its own. Only EScriptRuntimeError is caught, so an error that reached the host as
            // another type would fail the test.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << e.Message().toStdString();
        }
    }
}

TEST_F(ScriptDatabaseTest, VersionOfAClosedConnectionIsAnError)
{
    // A second attachment to the shared database, given its parameters but not opened. It is
    // declared before the script so that it outlives it.
    db::Attachment closed;
    closed.SetParams(FShared->Params());
    Script script;
    RegisterDBScriptDatabase(script, closed, nullptr, QStringLiteral("Database"), TMDBBuild::IBDAC);
    try {
        // Registering on a closed connection is allowed; the error is due when a member needs the
        // server. Reading the version must not connect silently.
        script.Evaluate(QStringLiteral("Database.ServerMajorVersion"));
        ADD_FAILURE() << "no error";
    } catch (const EScriptRuntimeError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Připojení k databázi není aktivní"))) << e.Message().toStdString();
    }
    // Open attaches with the connection's parameters.
    script.SetText(QStringLiteral("begin Database.Open; end."));
    // Runs on the same script object after the failed evaluation, so an error must leave the
    // script usable. The open acts on the host's attachment itself, as the next check shows.
    script.Run();
    EXPECT_TRUE(closed.IsConnected());
    // The expression that raised the error above now gets its answer, so the earlier failure must
    // not have been remembered.
    EXPECT_EQ(3, script.Evaluate(QStringLiteral("Database.ServerMajorVersion")).ToInt());
}

} // namespace
