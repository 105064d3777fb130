/*
 * Runs the database helper and its SQL text functions against real embedded databases and against
 * expected strings. The HelpersTest cases run once for the FIBPlus build and once for the IBDAC
 * build, because the two differ in exception classes, generated SQL and some answers. They share
 * one static database, so a test that changes data has to undo it. The HelpersText cases need no
 * connection, and the last test works with a database on a server.
 */
#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

using testsupport::TempDatabase;

namespace {

// A helper that reports a server version of the test's choosing.
class TFakedVersionHelper : public TFIBDatabaseHelper
{
public:
    TFakedVersionHelper(db::Attachment &AConnection, TMDBBuild ABuild, TMDBVersion AVersion)
        : TFIBDatabaseHelper(AConnection, ABuild), FVersion(AVersion)
    {
    }
    // Checks inside the base class that depend on the version see this value, so one real
    // connection can be judged as 2.1 and as 2.5.
    TMDBVersion GetServerVersion() override { return FVersion; }

private:
    TMDBVersion FVersion;
};

// One database with a few objects of every kind, shared by the suite.
class HelpersTest : public ::testing::TestWithParam<TMDBBuild>
{
public:
    // Runs once before the tests of both builds, so objects created here are visible to each of
    // them.
    static void SetUpTestSuite()
    {
        // The static pointer takes ownership; TearDownTestSuite deletes it.
        Database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None).release();
        // The order matters: T_MAIN must exist before the foreign key, view and trigger that refer
        // to it, and IX_DETAIL_OFF before it is switched to inactive.
        const char *ddl[] = {
            "create table T_MAIN (ID integer not null primary key, A integer, C computed by (A * 2))",
            "create table T_DETAIL (ID integer not null, MAIN_ID integer, constraint FK_DETAIL_MAIN foreign key (MAIN_ID) "
            "references T_MAIN (ID))",
            "create index IX_DETAIL_ID on T_DETAIL (ID)",
            "create index IX_DETAIL_OFF on T_DETAIL (MAIN_ID)",
            "alter index IX_DETAIL_OFF inactive",
            "create view V_MAIN as select ID, A from T_MAIN",
            "create generator G_MAIN",
            "create exception E_MAIN 'chyba'",
            "create role R_MAIN",
            "create procedure P_MAIN (X integer = 5) returns (Y integer) as begin Y = X; suspend; end",
            "create trigger TR_MAIN for T_MAIN before insert as begin end",
        };
        for (const char *sql : ddl)
            db::Statement::ExecuteSql(Database->Db(), nullptr, QString::fromUtf8(sql));
        // The only row. Its ID of 1 also makes the expression 1 / (ID - 1) fail with a division by
        // zero, which a later test relies on.
        db::Statement::ExecuteSql(Database->Db(), nullptr, QStringLiteral("insert into T_MAIN (ID, A) values (1, 21)"));
    }
    static void TearDownTestSuite()
    {
        delete Database;
        Database = nullptr;
    }

protected:
    // The name DB1 is what the helper puts in front of its error messages, as in "DB1:" followed
    // by a line break.
    TFIBDatabaseHelper Helper() { return TFIBDatabaseHelper(Database->Db(), GetParam(), QStringLiteral("DB1")); }

    // Runs AFn and answers the message of the helper error it raises.
    template <typename Fn>
    QString ErrorOf(Fn &&AFn)
    {
        // Each build raises its own exception class, so the handler that catches also verifies
        // that the class belongs to the build under test. An error of another type passes through
        // and fails the test.
        try {
            AFn();
        } catch (const EMIBDACClassHelperError &e) {
            EXPECT_EQ(GetParam(), TMDBBuild::IBDAC);
            return e.Message();
        } catch (const EMFIBPlusClassHelperError &e) {
            EXPECT_EQ(GetParam(), TMDBBuild::FIBPlus);
            return e.Message();
        }
        // Reached only when AFn threw nothing; the failure is recorded and the caller then
        // compares against a null string.
        ADD_FAILURE() << "no helper error";
        return QString();
    }

    static TempDatabase *Database;
};

TempDatabase *HelpersTest::Database = nullptr;

// The lambda turns the parameter into a readable suffix, so results are listed as FIBPlus and
// IBDAC instead of by index.
INSTANTIATE_TEST_SUITE_P(Builds, HelpersTest, ::testing::Values(TMDBBuild::FIBPlus, TMDBBuild::IBDAC),
                         [](const auto &info) { return info.param == TMDBBuild::IBDAC ? "IBDAC" : "FIBPlus"; });

TEST_P(HelpersTest, QueryValueReadsFieldsAndGivesNullWithoutRow)
{
    auto helper = Helper();
    // The column index counts from zero: index 1 of "ID, A" is A, which is 21. The braces hold the
    // value for the question mark.
    EXPECT_EQ(helper.QueryValue(QStringLiteral("select ID, A from T_MAIN where ID = ?"), 1, {1}).toInt(), 21);
    EXPECT_TRUE(helper.QueryValue(QStringLiteral("select ID from T_MAIN where ID = -1"), 0).isNull());
    // A row exists here, but a negative column index still gives null instead of an error.
    EXPECT_TRUE(helper.QueryValue(QStringLiteral("select ID from T_MAIN"), -1).isNull());
    // QueryValues answers the whole row as a list, and null when there is no row.
    EXPECT_EQ(helper.QueryValues(QStringLiteral("select ID, A from T_MAIN")).toList(), (QVariantList{1, 21}));
    EXPECT_TRUE(helper.QueryValues(QStringLiteral("select ID from T_MAIN where ID = -1")).isNull());
}

TEST_P(HelpersTest, QueryValueWithMissingParameterValuesRaisesBeforeRunning)
{
    auto helper = Helper();
    // The statement names P_ID but no value is passed, so the helper itself reports the wrong
    // parameter count, as its own error class and not as a server error.
    const QString msg = ErrorOf([&] { helper.QueryValue(QStringLiteral("select ID from T_MAIN where ID = :P_ID"), 0); });
    EXPECT_EQ(msg, QStringLiteral("DB1:\r\nNesprávný počet parametrů pro dotaz"));
}

TEST_P(HelpersTest, ExistenceTestsFindEachKindOfObject)
{
    auto helper = Helper();
    struct TCase
    {
        TFBDBObjectType Type;
        const char *Name;
        bool Expected;
    };
    // Names are matched exactly as stored, so "t_main" is not found. The type counts too: T_MAIN
    // is no view, and a plain index is no expression index. Fields are given as table, dot,
    // column. O'NEIL must give a plain false, which needs its quote to be escaped in the
    // statement.
    const TCase cases[] = {
        {obj_relation, "T_MAIN", true},        {obj_relation, "T_NONE", false},      {obj_relation, "t_main", false},
        {obj_view, "V_MAIN", true},            {obj_view, "T_MAIN", false},          {obj_trigger, "TR_MAIN", true},
        {obj_procedure, "P_MAIN", true},       {obj_exception, "E_MAIN", true},      {obj_field, "T_MAIN.A", true},
        {obj_field, "T_MAIN.B", false},        {obj_index, "IX_DETAIL_ID", true},    {obj_sql_role, "R_MAIN", true},
        {obj_expression_index, "IX_DETAIL_ID", false}, {obj_relation, "O'NEIL", false},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(helper.ObjectExists(c.Type, QString::fromUtf8(c.Name)), c.Expected) << c.Type << " " << c.Name;

    EXPECT_TRUE(helper.GeneratorExists(QStringLiteral("G_MAIN")));
    EXPECT_FALSE(helper.GeneratorExists(QStringLiteral("G_NONE")));
    EXPECT_FALSE(helper.FunctionExists(QStringLiteral("F_NONE")));
    EXPECT_TRUE(helper.ForeignKeyConstraintExists(QStringLiteral("FK_DETAIL_MAIN")));
    // The test is for foreign keys by constraint name; an unknown name gives false and no error.
    EXPECT_FALSE(helper.ForeignKeyConstraintExists(QStringLiteral("PK_NONE")));
    EXPECT_TRUE(helper.ProcedureParamExists(QStringLiteral("P_MAIN"), QStringLiteral("X")));
    EXPECT_TRUE(helper.FieldExists(QStringLiteral("T_MAIN"), QStringLiteral("ID")));
    // Table and column names are case-sensitive here in both builds, unlike TableExists in the
    // IBDAC build.
    EXPECT_FALSE(helper.FieldExists(QStringLiteral("t_main"), QStringLiteral("id")));
}

TEST_P(HelpersTest, TableExistsDiffersBetweenBuilds)
{
    auto helper = Helper();
    EXPECT_TRUE(helper.TableExists(QStringLiteral("T_MAIN")));
    // TableExists is wider than its name: views and system tables count as well.
    EXPECT_TRUE(helper.TableExists(QStringLiteral("V_MAIN")));
    EXPECT_TRUE(helper.TableExists(QStringLiteral("RDB$DATABASE")));
    // Only the IBDAC build finds the table under a lower-case name. Code that switches builds
    // cannot rely on the same answer.
    EXPECT_EQ(helper.TableExists(QStringLiteral("t_main")), GetParam() == TMDBBuild::IBDAC);
}

TEST_P(HelpersTest, FieldNameWithoutDotCannotBeDecoded)
{
    auto helper = Helper();
    // A field needs both parts, so a name without a dot is an error and not a false result. This
    // message carries no connection name in front.
    EXPECT_EQ(ErrorOf([&] { helper.ObjectExists(obj_field, QStringLiteral("T_MAIN")); }),
              QStringLiteral("Nelze dekódovat atribut \"T_MAIN\""));
}

TEST_P(HelpersTest, CheckObjectExistsNamesTheConnectionAndTheObject)
{
    auto helper = Helper();
    // An existing object makes the check return quietly; only the missing view below raises.
    helper.CheckObjectExists(obj_relation, QStringLiteral("T_MAIN"));
    EXPECT_EQ(ErrorOf([&] { helper.CheckObjectExists(obj_view, QStringLiteral("V_NONE")); }),
              QStringLiteral("DB1:\r\nDatabázový objekt \"V_NONE\" neexistuje"));
}

TEST_P(HelpersTest, NameLists)
{
    auto helper = Helper();
    QStringList names;
    // The first flag asks for tables and the second for views. T_MAIN and T_DETAIL qualify, the
    // ignore list removes T_DETAIL, and the returned count is the one name left.
    EXPECT_EQ(helper.GetRelationNames(names, true, false, false, {QStringLiteral("T_DETAIL")}), 1);
    EXPECT_EQ(names, QStringList{QStringLiteral("T_MAIN")});
    // The list still holds T_MAIN at this point; the exact comparison below shows that each call
    // replaces the contents instead of appending.
    helper.GetRelationNames(names, false, true, false);
    EXPECT_EQ(names, QStringList{QStringLiteral("V_MAIN")});

    // The first flag admits active indexes and the second inactive ones, so both test indexes must
    // appear here and only IX_DETAIL_OFF in the next call.
    helper.GetIndexNames(names, true, true, false, QStringLiteral("T_DETAIL"));
    EXPECT_TRUE(names.contains(QStringLiteral("IX_DETAIL_ID")));
    EXPECT_TRUE(names.contains(QStringLiteral("IX_DETAIL_OFF")));
    helper.GetIndexNames(names, false, true, false, QStringLiteral("T_DETAIL"));
    EXPECT_EQ(names, QStringList{QStringLiteral("IX_DETAIL_OFF")});
    // With neither active nor inactive indexes requested, the result is zero and the list is
    // emptied, not left as it was.
    EXPECT_EQ(helper.GetIndexNames(names, false, false, true), 0);
    EXPECT_TRUE(names.isEmpty());

    helper.GetGeneratorNames(names, false);
    EXPECT_EQ(names, QStringList{QStringLiteral("G_MAIN")});
    // The only procedure is on the ignore list, so the generator name from the previous call must
    // vanish too.
    helper.GetProcedureNames(names, {QStringLiteral("P_MAIN")});
    EXPECT_TRUE(names.isEmpty());
    helper.GetRoleNames(names);
    // Tested with contains, since the server defines roles of its own that may be listed as well.
    EXPECT_TRUE(names.contains(QStringLiteral("R_MAIN")));
    helper.GetRoleNames(names, {QStringLiteral("R_MAIN")});
    EXPECT_FALSE(names.contains(QStringLiteral("R_MAIN")));
}

TEST_P(HelpersTest, PrimaryKeyAndComputedColumn)
{
    auto helper = Helper();
    const QString constraint = helper.GetTablePrimaryKeyConstraint(QStringLiteral("T_MAIN"));
    // The key was declared without a name, so the server generated one. Its number is not fixed,
    // hence only the prefix is compared, and likewise for the index below.
    EXPECT_TRUE(constraint.startsWith(QStringLiteral("INTEG_"))) << constraint.toStdString();
    EXPECT_EQ(helper.GetTablePrimaryKeyIndex(QStringLiteral("T_MAIN")).left(8), QStringLiteral("RDB$PRIM"));
    // A table without a primary key gives an empty name and no error.
    EXPECT_EQ(helper.GetTablePrimaryKeyConstraint(QStringLiteral("T_DETAIL")), QString());

    QString description, source;
    int position = 0;
    EXPECT_TRUE(helper.GetComputedFieldInfo(QStringLiteral("T_MAIN"), QStringLiteral("C"), description, source, position));
    // The source comes back with the parentheses of the declaration.
    EXPECT_EQ(source, QStringLiteral("(A * 2)"));
    // Positions count from one: ID is 1, A is 2 and C is 3.
    EXPECT_EQ(position, 3);
    // A exists but is an ordinary column, and for that the function answers false.
    EXPECT_FALSE(helper.GetComputedFieldInfo(QStringLiteral("T_MAIN"), QStringLiteral("A"), description, source, position));

    QString def;
    EXPECT_TRUE(helper.GetProcedureParamDefault(QStringLiteral("P_MAIN"), QStringLiteral("X"), def));
    // The default is returned as declared, including the equals sign.
    EXPECT_EQ(def, QStringLiteral("= 5"));
    // Asking about the default of an unknown parameter raises an error, so a misspelt name cannot
    // pass for a parameter without a default.
    EXPECT_EQ(ErrorOf([&] { helper.ProcedureParamHasDefault(QStringLiteral("P_MAIN"), QStringLiteral("Z")); }),
              QStringLiteral("DB1:\r\nParametr procedury \"P_MAIN\".\"Z\" neexistuje"));
}

TEST_P(HelpersTest, IdentityVersionAndChecks)
{
    auto helper = Helper();
    EXPECT_EQ(helper.GetCurrentUser(), QStringLiteral("SYSDBA"));
    EXPECT_TRUE(helper.IsAdmin());
    EXPECT_TRUE(helper.IsSystemAdmin());
    EXPECT_TRUE(helper.IsFirebirdConnect());
    EXPECT_TRUE(helper.IsServer30OrLater());
    EXPECT_GE(helper.ServerMajorVersion(), 3);
    EXPECT_GE(helper.GetClientVersion().Major(), 3);
    // Compares the server's clock with the local one; the minute of tolerance absorbs the time the
    // query takes.
    EXPECT_LT(qAbs(helper.GetServerTime().secsTo(QDateTime::currentDateTime())), 60);
    helper.CheckMinServerVersion(3, 0, 0, 0);
    EXPECT_EQ(ErrorOf([&] { helper.CheckMinServerVersion(TMDBVersion::Create(99, 0, 0, 0)); }),
              QStringLiteral("DB1:\r\nPro tuto operaci je třeba minimální verze serveru 99.0.0.0"));
    // This check is meant to fail on an open connection, which the shared database has.
    EXPECT_EQ(ErrorOf([&] { helper.CheckNotConnected(); }), QStringLiteral("DB1:\r\nPřipojení k databázi je aktivní"));
}

TEST_P(HelpersTest, CheckNoOtherUsersListsTheAttachedUsers)
{
    auto helper = Helper();
    helper.CheckNoOtherUsers();
    // The second connection must stay open until the end of the test; with it gone, the checks
    // below would find a single user.
    auto second = Database->OpenAnother();
    QStringList users;
    EXPECT_FALSE(helper.GetAttachedUsers(&users));
    // The list has one entry per connection, the helper's own included, so SYSDBA appears twice
    // here and in the message.
    EXPECT_EQ(users.size(), 2);
    EXPECT_EQ(ErrorOf([&] { helper.CheckNoOtherUsers(); }),
              QStringLiteral("DB1:\r\nNelze pokračovat, k databázi jsou připojeni jiní uživatelé\r\nSYSDBA\r\nSYSDBA"));
}

TEST_P(HelpersTest, TransactionOfAnotherDatabaseIsRefused)
{
    auto other = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    db::Transaction transaction(other->Db());
    auto helper = Helper();
    // The transaction is open on another connection, so the helper refuses it with its own error
    // before the server could answer with a less clear one.
    EXPECT_EQ(ErrorOf([&] { helper.QueryValue(QStringLiteral("select 1 from RDB$DATABASE"), 0, {}, &transaction); }),
              QStringLiteral("DB1:\r\n\"Transakce\" je přiřazen k jiné databázi!"));
}

TEST_P(HelpersTest, FailedHelperLeavesNoTransactionOpen)
{
    auto helper = Helper();
    // Counts the transactions of this very connection, so other attachments cannot disturb the
    // result. The one running the count may be included, but equally in both readings.
    const QString count = QStringLiteral("select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = current_connection");
    const int before = helper.QueryValue(count, 0).toInt();
    // With ID 1 the divisor is zero, so the server fails the query after the helper has started
    // work. A transaction left behind would raise the final count.
    EXPECT_THROW(helper.QueryValue(QStringLiteral("select 1 / (ID - 1) from T_MAIN"), 0), db::EFbError);
    EXPECT_THROW(helper.GetNameList(*std::make_unique<QStringList>(), QStringLiteral("select 1 / (ID - 1) from T_MAIN")),
                 db::EFbError);
    EXPECT_EQ(helper.QueryValue(count, 0).toInt(), before);
}

TEST_P(HelpersTest, CallerTransactionIsUsedAndNotCommitted)
{
    auto helper = Helper();
    db::Transaction transaction(Database->Db());
    // The row is inserted in the caller's transaction, so the count of 2 below is visible through
    // that same transaction.
    helper.ExecuteStatement(QStringLiteral("insert into T_MAIN (ID, A) values (2, 4)"), &transaction);
    EXPECT_EQ(helper.QueryValue(QStringLiteral("select count(*) from T_MAIN"), 0, {}, &transaction).toInt(), 2);
    transaction.Rollback();
    // If the helper had committed, the rollback would have come too late: this count would be 2
    // and the extra row would stay in the shared database for later tests.
    EXPECT_EQ(helper.QueryValue(QStringLiteral("select count(*) from T_MAIN"), 0).toInt(), 1);
}

TEST_P(HelpersTest, FailedStatementShowsNoPassword)
{
    auto helper = Helper();
    try {
        // The trailing word makes the statement invalid, so no user is altered. The doubled quote
        // checks that the whole literal is masked: stopping at the first quote would leave part of
        // the password behind.
        helper.ExecuteStatement(QStringLiteral("alter user NOVAK password 'Tajne''1' nonsense"));
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("Tajne"))) << e.Message().toStdString();
        // Only the FIBPlus build is held to this wording, with the statement quoted and its
        // password literal replaced by three asterisks.
        if (GetParam() == TMDBBuild::FIBPlus) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("DB1:\r\nChyba při vykonání SQL příkazu \"alter user NOVAK "
                                                              "password '***' nonsense\"\r\n")))
                << e.Message().toStdString();
        }
    }
}

TEST_P(HelpersTest, AdministratorRoleCountsFromServer25)
{
    db::Statement::ExecuteSql(Database->Db(), nullptr, QStringLiteral("grant RDB$ADMIN to NOVAK"));
    db::ConnectParams params = Database->Params();
    params.User = QStringLiteral("NOVAK");
    params.Role = QStringLiteral("RDB$ADMIN");
    db::Attachment novak(params);
    // Both helpers use the same connection with the same role and differ only in the claimed
    // version, so any difference in their answers comes from the version rule.
    TFakedVersionHelper v21(novak, GetParam(), TMDBVersion::Create(2, 1, 0, 0));
    TFakedVersionHelper v25(novak, GetParam(), TMDBVersion::Create(2, 5, 0, 0));
    EXPECT_EQ(v25.GetCurrentRole(), QStringLiteral("RDB$ADMIN"));
    EXPECT_FALSE(v21.IsAdmin());
    EXPECT_TRUE(v25.IsAdmin());
    // Before 3.0 only SYSDBA administers the server's users.
    EXPECT_FALSE(v25.IsSystemAdmin());
    // These helpers were created without a name, so the message begins with "Database:" where the
    // others have "DB1:".
    EXPECT_EQ(ErrorOf([&] { v21.CheckIsAdmin(); }), QStringLiteral("Database:\r\nPro tuto operaci musíte být přihlášen jako admin"));

    // The grant remains, but the new connection does not ask for the role. Being granted RDB$ADMIN
    // is not enough; it must be active in the connection.
    params.Role.clear();
    db::Attachment plain(params);
    EXPECT_FALSE(TFIBDatabaseHelper(plain, GetParam()).IsAdmin());
}

TEST(HelpersText, ExistenceStatementByBuildAndServer)
{
    // The last argument permits a boolean result, which the IBDAC build uses. Without it, as in
    // the next case, the statement wraps the test in iif and yields 1 or 0. The quote in the name
    // is doubled.
    EXPECT_EQ(TFIBDatabaseHelper::ObjectExistsStatement(TMDBBuild::IBDAC, obj_relation, QStringLiteral("O'X"), true),
              QStringLiteral("select exists(select * from RDB$RELATIONS where RDB$RELATION_NAME = 'O''X') from RDB$DATABASE"));
    EXPECT_EQ(TFIBDatabaseHelper::ObjectExistsStatement(TMDBBuild::IBDAC, obj_view, QStringLiteral("V"), false),
              QStringLiteral("select iif(exists(select * from RDB$VIEW_RELATIONS where RDB$VIEW_NAME = 'V'),1,0) from RDB$DATABASE"));
    // The FIBPlus build keeps the 1 or 0 form even when booleans are permitted. The name T.F is
    // split at the dot into two conditions.
    EXPECT_EQ(TFIBDatabaseHelper::ObjectExistsStatement(TMDBBuild::FIBPlus, obj_field, QStringLiteral("T.F"), true),
              QStringLiteral("select iif(exists(select * from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T' and "
                             "RDB$FIELD_NAME = 'F'),1,0) from RDB$DATABASE"));
}

TEST(HelpersText, RelationListStatementHasTheBuildsSystemFilter)
{
    const QStringList ignore{QStringLiteral("A"), QStringLiteral("B")};
    // Only the IBDAC build also leaves out relations whose names start with PLG$; the two
    // statements are otherwise equal.
    EXPECT_EQ(TFIBDatabaseHelper::RelationNamesStatement(TMDBBuild::IBDAC, true, false, false, ignore),
              QStringLiteral("select Trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$VIEW_BLR is null and "
                             "RDB$SYSTEM_FLAG = 0 and (not RDB$RELATION_NAME starting with 'PLG$') and not "
                             "RDB$RELATION_NAME in ('A','B')"));
    EXPECT_EQ(TFIBDatabaseHelper::RelationNamesStatement(TMDBBuild::FIBPlus, true, false, false, ignore),
              QStringLiteral("select Trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$VIEW_BLR is null and "
                             "RDB$SYSTEM_FLAG = 0 and not RDB$RELATION_NAME in ('A','B')"));
    // An empty list yields no text at all, since "in ()" is not valid SQL.
    EXPECT_EQ(BuildInList({}), QString());
    EXPECT_EQ(BuildInList({QStringLiteral("O'X")}), QStringLiteral("in ('O''X')"));
}

TEST(HelpersText, ParseDatabaseName)
{
    struct TCase
    {
        const char *Text;
        TFBDBProtocol Protocol;
        const char *Server;
        const char *Path;
    };
    // A single letter before the colon is read as a drive, so "C:\data\db.fdb" is local, while
    // "server:C:\data\db.fdb" is split at the first colon. An at sign marks SPX and leading double
    // backslashes NetBEUI. A port such as localhost/3051 stays in the server part, and surrounding
    // blanks are dropped.
    const TCase cases[] = {
        {"server:C:\\data\\db.fdb", fbpTCP, "server", "C:\\data\\db.fdb"},
        {"localhost/3051:/var/db/x.fdb", fbpTCP, "localhost/3051", "/var/db/x.fdb"},
        {"C:\\data\\db.fdb", fbpLocal, "", "C:\\data\\db.fdb"},
        {" /var/db/x.fdb ", fbpLocal, "", "/var/db/x.fdb"},
        {"srv@vol:db.fdb", fbpSPX, "srv", "vol:db.fdb"},
        {"\\\\srv\\:C:\\db.fdb", fbpNetBEUI, "srv", "C:\\db.fdb"},
    };
    for (const TCase &c : cases) {
        const TFBDBDatabaseName name = ParseDatabaseName(QString::fromUtf8(c.Text));
        EXPECT_EQ(name.Protocol, c.Protocol) << c.Text;
        EXPECT_EQ(name.Server, QString::fromUtf8(c.Server)) << c.Text;
        EXPECT_EQ(name.Path, QString::fromUtf8(c.Path)) << c.Text;
    }
    // The first name has the leading backslashes but no colon to end the server part; the second
    // has two at signs.
    for (const char *bad : {"\\\\srv\\db.fdb", "a@b@c"}) {
        try {
            ParseDatabaseName(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const EMFIBPlusClassHelperError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Chybný název databáze \"%1\"").arg(QString::fromUtf8(bad)));
        }
    }
}

TEST(HelpersText, SmallTextHelpers)
{
    QString host;
    int port = 0;
    SplitHostPort(QStringLiteral("db.local/3051"), host, port);
    EXPECT_EQ(host, QStringLiteral("db.local"));
    EXPECT_EQ(port, 3051);
    SplitHostPort(QStringLiteral("db.local"), host, port);
    // The port still held 3051 from the previous call, so this shows that a missing port is
    // actively set to the default 3050.
    EXPECT_EQ(port, 3050);

    // Only the first full version number is taken: the platform prefix and the later "3.0" are
    // dropped.
    EXPECT_EQ(ExtractVersionNumber(QStringLiteral("LI-V3.0.7.33374 Firebird 3.0")), QStringLiteral("3.0.7.33374"));
    EXPECT_EQ(ExtractVersionNumber(QStringLiteral("Firebird 3.0.7.33374 (build)")), QStringLiteral("3.0.7.33374"));

    EXPECT_EQ(JoinQualifiedName(QStringLiteral(" T "), QStringLiteral("F ")), QStringLiteral("T.F"));
    // Blank text becomes null, not an empty string.
    EXPECT_TRUE(TrimToVariant(QStringLiteral("  ")).isNull());
    EXPECT_EQ(TrimToVariant(QStringLiteral(" a ")), QVariant(QStringLiteral("a")));
}

TEST(HelpersText, SplitQualifiedNameByBuild)
{
    struct TCase
    {
        const char *Text;
        bool IBDACOk, FIBPlusOk;
        const char *Owner, *Object; // of the FIBPlus reading
    };
    // The builds disagree at the edges. With "A.B.C" IBDAC refuses while FIBPlus takes A and B and
    // drops the rest; with "A." IBDAC accepts an empty object name and FIBPlus refuses it.
    const TCase cases[] = {
        {" A . B ", true, true, "A", "B"},
        {"A.B.C", false, true, "A", "B"},
        {"A", false, false, "A", ""},
        {"A.", true, false, "A", ""},
    };
    for (const TCase &c : cases) {
        QString owner, object;
        EXPECT_EQ(SplitQualifiedName(TMDBBuild::IBDAC, QString::fromUtf8(c.Text), owner, object, false), c.IBDACOk) << c.Text;
        EXPECT_EQ(SplitQualifiedName(TMDBBuild::FIBPlus, QString::fromUtf8(c.Text), owner, object, false), c.FIBPlusOk) << c.Text;
        // Both calls write to the same variables, so these are the values of the second, FIBPlus
        // call. They are filled even when it returns false.
        EXPECT_EQ(owner, QString::fromUtf8(c.Owner)) << c.Text;
        EXPECT_EQ(object, QString::fromUtf8(c.Object)) << c.Text;
    }
    QString owner, object;
    // With the last argument true, a bad name raises an error where false only returns a result.
    EXPECT_THROW(SplitQualifiedName(TMDBBuild::IBDAC, QStringLiteral("A.B.C"), owner, object, true),
                 EMIBDACClassHelperError);
}

TEST(HelpersText, ObjectTypeKeywordsByBuild)
{
    EXPECT_EQ(ObjectTypeKeyword(TMDBBuild::FIBPlus, obj_view), QStringLiteral("VIEW"));
    EXPECT_EQ(ObjectTypeKeyword(TMDBBuild::IBDAC, obj_generator), QStringLiteral("GENERATOR"));
    EXPECT_EQ(ObjectTypeKeyword(TMDBBuild::IBDAC, obj_exception), QStringLiteral("EXCEPTION"));
    try {
        // The FIBPlus build has no keyword for exceptions, though IBDAC does. The number in the
        // message is the numeric value of the type.
        ObjectTypeKeyword(TMDBBuild::FIBPlus, obj_exception);
        ADD_FAILURE();
    } catch (const EMFIBPlusClassHelperError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Neznámý typ databázového objektu 7"));
    }
    EXPECT_THROW(ObjectTypeKeyword(TMDBBuild::IBDAC, obj_relation), EMIBDACClassHelperError);
}

TEST(HelpersServer, ConnectStringsAndVersionOnTheServer)
{
    WENDLOR_REQUIRE_SERVER();
    auto database = TempDatabase::CreateOnServer();
    TFIBDatabaseHelper helper(database->Db(), TMDBBuild::IBDAC);
    EXPECT_TRUE(helper.IsServer30OrLater());
    EXPECT_TRUE(helper.IsSystemAdmin());
    EXPECT_EQ(helper.GetDatabaseProtocol(), fbpTCP);
    EXPECT_EQ(helper.GetDatabasePath(), database->FilePath());
    // The server counts as local exactly when the connect string of the test database begins with
    // "localhost:".
    EXPECT_EQ(helper.IsLocalServer(), database->Params().Database.startsWith(QStringLiteral("localhost:")));
    // The composed string reaches the same database.
    db::ConnectParams params = database->Params();
    // Only the database string is replaced; user and password stay, so a failure to attach points
    // to the composed string.
    params.Database = helper.GetDatabaseConnectString();
    db::Attachment again(params);
    EXPECT_TRUE(again.IsConnected());
}

} // namespace
