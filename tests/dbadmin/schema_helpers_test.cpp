/*
 * Runs the schema helper against a real embedded database, once for the IBDAC build and once for
 * the FIBPlus build. The fixture creates the database and a few objects in it, then builds the
 * helper on that connection. Tests change something through the helper and read it back, either
 * with the helper's own lookups or with queries on the RDB$ system tables that do not go through
 * it. Where a test passes its own transaction it must commit or roll back before reading, because
 * the fixture's queries run outside that transaction. Privilege tests compare the generated
 * statement text as well as the rights that the server then reports.
 */
#include "dbadmin/UMFBDBSchemaHelpers.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using testsupport::TempDatabase;

namespace {

// A fresh embedded database per test with a table, a procedure and a role
// to change and to grant on.
class SchemaHelpersTest : public ::testing::TestWithParam<TMDBBuild>
{
protected:
    // gtest calls this before each test, and EachChangeIsMadeAndReadBack calls it again for each
    // of its cases. It therefore has to work on a fixture that is already filled, replacing both
    // the database and the helper.
    void SetUp() override
    {
        FDatabase = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        // The table comes first because the trigger refers to it. Column order matters to the
        // tests: C is the third column, and AlterComputedField is expected to leave it there.
        const char *ddl[] = {
            "create table T_MAIN (ID integer not null primary key, A integer, C computed by (A * 2), E integer)",
            "create procedure P_MAIN returns (Y integer) as begin Y = 1; suspend; end",
            "create trigger TR_MAIN for T_MAIN before insert as begin end",
            "create role R_MAIN",
        };
        for (const char *sql : ddl)
            db::Statement::ExecuteSql(FDatabase->Db(), nullptr, QString::fromUtf8(sql));
        // The helper is built on the connection of the database just made, so it has to be renewed
        // whenever FDatabase is.
        FHelper = std::make_unique<TMDBSchemaHelper>(FDatabase->Db(), GetParam(), QStringLiteral("DB1"));
    }

    // Passes no transaction, so work still pending in a test's own transaction does not show here.
    // Commit or roll back first, then ask.
    QVariant Value(const QString &ASQL) { return db::Statement::QueryValue(FDatabase->Db(), nullptr, ASQL); }
    // Trimming drops blanks at both ends, and a NULL becomes an empty string. A test that must
    // tell NULL from an empty text uses Value and isNull instead.
    QString Text(const QString &ASQL) { return Value(ASQL).toString().trimmed(); }

    // Declared before FHelper so that it is destroyed after it: members go in reverse order, and
    // the helper was built with this database's connection.
    std::unique_ptr<TempDatabase> FDatabase;
    std::unique_ptr<TMDBSchemaHelper> FHelper;
};

// Every helper that makes, alters and drops an object, read back through
// the metadata helpers or the system tables. Each case runs in a
// transaction that the test commits, so nothing in the helpers may commit
// on its own: a rollback afterwards is checked separately.
struct TSchemaCase
{
    // Shown by SCOPED_TRACE, so that a failure inside the shared loop names the case it came from.
    const char *Name;
    // Must hand the given transaction on to the helper. The loop commits that transaction and
    // checks beforehand that it is still active.
    std::function<void(TMDBSchemaHelper &, db::Transaction *)> Change;
    // Called after the commit and without the transaction, so it sees what really reached the
    // database.
    std::function<bool(TMDBSchemaHelper &)> Done;
};

// Each case gets a database of its own, which keeps the expected positions independent of the
// order of the table. If the column B that the first case puts in front stayed, C would be fourth
// in the AlterComputedField case and not third.
TEST_P(SchemaHelpersTest, EachChangeIsMadeAndReadBack)
{
    const TSchemaCase cases[] = {
        {"AddField with position and description",
         [](TMDBSchemaHelper &h, db::Transaction *t) { h.AddField("T_MAIN", "B", "varchar(10)", "Popis 'B'", 1, t); },
         [this](TMDBSchemaHelper &h) {
             // The helper counts positions from 1 and the system table from 0, so position 1 is
             // stored as 0. The apostrophes in the description show that the text is carried over
             // whole and does not end a string literal early.
             return h.FieldExists("T_MAIN", "B")
                    && Value("select RDB$FIELD_POSITION from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T_MAIN' "
                             "and RDB$FIELD_NAME = 'B'")
                               .toInt()
                           == 0
                    && Text("select RDB$DESCRIPTION from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T_MAIN' and "
                            "RDB$FIELD_NAME = 'B'")
                           == "Popis 'B'";
         }},
        {"DropField", [](TMDBSchemaHelper &h, db::Transaction *t) { h.DropField("T_MAIN", "E", t); },
         [](TMDBSchemaHelper &h) { return !h.FieldExists("T_MAIN", "E"); }},
        {"AlterComputedField",
         [](TMDBSchemaHelper &h, db::Transaction *t) { h.AlterComputedField("T_MAIN", "C", "computed by (A * 3)", t); },
         [](TMDBSchemaHelper &h) {
             QString description, source;
             int position = 0;
             // The three variables are filled by the call. Position is counted from 1 here too: C
             // follows ID and A, so it is 3, and changing the expression must not move the column
             // to the end, after E.
             return h.GetComputedFieldInfo("T_MAIN", "C", description, source, position)
                    && source.contains("A * 3") && position == 3;
         }},
        {"CreateDomain with description",
         [](TMDBSchemaHelper &h, db::Transaction *t) { h.CreateDomain("D_KOD", "varchar(5)", "Kód", t); },
         [this](TMDBSchemaHelper &) {
             return Text("select RDB$DESCRIPTION from RDB$FIELDS where RDB$FIELD_NAME = 'D_KOD'") == "Kód";
         }},
        {"CreateGenerator with value and description",
         [](TMDBSchemaHelper &h, db::Transaction *t) { h.CreateGenerator("G_NEW", 1000, "Řada", t); },
         [this](TMDBSchemaHelper &h) {
             // GenID with a step of 0 reads the generator without advancing it, so the answer is
             // the starting value, 1000. A step of 1 would give 1001 and change the generator.
             return h.GeneratorExists("G_NEW") && h.GenID("G_NEW", 0) == 1000
                    && Text("select RDB$DESCRIPTION from RDB$GENERATORS where RDB$GENERATOR_NAME = 'G_NEW'") == "Řada";
         }},
        {"CreateIndex unique over two columns",
         [](TMDBSchemaHelper &h, db::Transaction *t) { h.CreateIndex("X_MAIN", "T_MAIN", "A, ID", "", true, false, t); },
         [this](TMDBSchemaHelper &h) {
             // The list "A, ID" has to become two index segments. An empty description must be
             // left as NULL, hence isNull on Value. The index type may be NULL for an ascending
             // index, so coalesce turns that into the 0 that is compared.
             return h.IndexExists("X_MAIN")
                    && Value("select RDB$UNIQUE_FLAG from RDB$INDICES where RDB$INDEX_NAME = 'X_MAIN'").toInt() == 1
                    && Value("select coalesce(RDB$INDEX_TYPE, 0) from RDB$INDICES where RDB$INDEX_NAME = 'X_MAIN'")
                               .toInt()
                           == 0
                    && Value("select count(*) from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = 'X_MAIN'").toInt() == 2
                    && Value("select RDB$DESCRIPTION from RDB$INDICES where RDB$INDEX_NAME = 'X_MAIN'").isNull();
         }},
        {"CreateIndex descending with description",
         [](TMDBSchemaHelper &h, db::Transaction *t) { h.CreateIndex("X_DESC", "T_MAIN", "A", "Sestupně", false, true, t); },
         [this](TMDBSchemaHelper &) {
             // Type 1 in RDB$INDICES marks a descending index. The two flags of CreateIndex are
             // easy to swap: unique comes first, descending second.
             return Value("select RDB$INDEX_TYPE from RDB$INDICES where RDB$INDEX_NAME = 'X_DESC'").toInt() == 1
                    && Text("select RDB$DESCRIPTION from RDB$INDICES where RDB$INDEX_NAME = 'X_DESC'") == "Sestupně";
         }},
        {"CreateRole with description",
         [](TMDBSchemaHelper &h, db::Transaction *t) { h.CreateRole("R_NEW", "Role", t); },
         [this](TMDBSchemaHelper &h) {
             return h.RoleExists("R_NEW")
                    && Text("select RDB$DESCRIPTION from RDB$ROLES where RDB$ROLE_NAME = 'R_NEW'") == "Role";
         }},
        {"SetObjectDescription of a procedure",
         [](TMDBSchemaHelper &h, db::Transaction *t) { h.SetObjectDescription("P_MAIN", "Výpočet", obj_procedure, t); },
         [this](TMDBSchemaHelper &) {
             // The object type passed with the name tells the helper what kind of object P_MAIN
             // is; here the text must arrive in RDB$PROCEDURES.
             return Text("select RDB$DESCRIPTION from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'P_MAIN'") == "Výpočet";
         }},
        {"SetTriggerActive off",
         [](TMDBSchemaHelper &h, db::Transaction *t) { h.SetTriggerActive("TR_MAIN", false, nullptr, t); },
         [this](TMDBSchemaHelper &) {
             // The system column holds the opposite of the argument: active = false is stored as
             // RDB$TRIGGER_INACTIVE = 1.
             return Value("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TR_MAIN'").toInt()
                    == 1;
         }},
    };
    for (const TSchemaCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Has to run before the transaction below is constructed, because that transaction belongs
        // to the connection of the new database. It goes out of scope at the end of the round,
        // before the next SetUp replaces the database.
        SetUp();
        db::Transaction transaction(FDatabase->Db());
        transaction.Start();
        c.Change(*FHelper, &transaction);
        // Checked before the commit, since a helper that committed or rolled back by itself would
        // leave the transaction inactive. An ASSERT leaves the test function, so the remaining
        // cases are not run after this failure, whereas the EXPECT below lets them go on.
        ASSERT_TRUE(transaction.Active()) << "the helper ended the caller's transaction";
        transaction.Commit();
        EXPECT_TRUE(c.Done(*FHelper));
    }
}

// The counterpart of the commit cases: DDL made in the caller's transaction must vanish when the
// caller rolls back.
TEST_P(SchemaHelpersTest, DropDomainAndRollbackLeaveNothing)
{
    db::Transaction transaction(FDatabase->Db());
    transaction.Start();
    FHelper->CreateGenerator("G_ROLLED", 5, "", &transaction);
    transaction.Rollback();
    EXPECT_FALSE(FHelper->GeneratorExists("G_ROLLED"));

    // Called without a transaction, so the helper has to complete the work itself: the next line
    // already looks for the domain from outside.
    FHelper->CreateDomain("D_GONE", "integer", "");
    // An ASSERT, because the count of 0 after DropDomain proves nothing unless the domain was
    // there before.
    ASSERT_EQ(Value("select count(*) from RDB$FIELDS where RDB$FIELD_NAME = 'D_GONE'").toInt(), 1);
    FHelper->DropDomain("D_GONE");
    EXPECT_EQ(Value("select count(*) from RDB$FIELDS where RDB$FIELD_NAME = 'D_GONE'").toInt(), 0);
}

TEST_P(SchemaHelpersTest, FieldNamesFollowTheFlavour)
{
    // The IBDAC flavour quotes, so a lower-case name stays lower case; the
    // FIBPlus flavour leaves it to the server, which upper-cases it.
    FHelper->AddField("T_MAIN", "novy", "integer", "", 2);
    const bool ibdac = GetParam() == TMDBBuild::IBDAC;
    // FieldExists compares the name exactly as stored. After the same AddField call, IBDAC finds
    // only "novy" and FIBPlus finds only "NOVY".
    EXPECT_EQ(FHelper->FieldExists("T_MAIN", "novy"), ibdac);
    EXPECT_EQ(FHelper->FieldExists("T_MAIN", "NOVY"), !ibdac);
}

// Covers clearing a description, the check that AlterComputedField makes before it touches a
// column, and an object type that SetObjectDescription turns down.
TEST_P(SchemaHelpersTest, DescriptionsAreClearedAndComputedCheckFirst)
{
    FHelper->SetObjectDescription("T_MAIN.ID", "Klíč", obj_field);
    // A column is named as table, dot, column. The blanks around the name must be trimmed or the
    // column would not be found, and a description of blanks alone has to be stored as NULL,
    // removing the text set just before.
    FHelper->SetObjectDescription(" T_MAIN.ID ", "  ", obj_field);
    EXPECT_TRUE(Value("select RDB$DESCRIPTION from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T_MAIN' and "
                      "RDB$FIELD_NAME = 'ID'")
                    .isNull());

    try {
        // A is an ordinary stored column, so the helper must refuse before changing anything. Were
        // it replaced by a computed column, the values stored in it would be lost.
        FHelper->AlterComputedField("T_MAIN", "A", "computed by (1)");
        FAIL() << "a stored column was altered";
    } catch (const Exception &e) {
        // Only the end of the message is compared, which leaves room for a prefix in front of it.
        EXPECT_TRUE(e.Message().endsWith("Atribut \"T_MAIN\".\"A\" není typu computed")) << e.Message().toStdString();
    }
    EXPECT_TRUE(FHelper->FieldExists("T_MAIN", "A"));
    EXPECT_THROW(FHelper->SetObjectDescription("G_X", "x", obj_generator), Exception);
}

// Names placed bare into a statement must be plain identifiers; quoted
// names are taken as they are, whatever they contain.
TEST_P(SchemaHelpersTest, NamesThatAreNotIdentifiersAreRefusedOrQuoted)
{
    // Pasted unchecked into "create generator", this would end the name at the semicolon and carry
    // a second statement along.
    const char *hostile = "G; drop table T_MAIN";
    // The bad text sits in different places: a generator name, the column list of an index, and a
    // trigger name with a comment mark that would cut off the rest of the statement. The column
    // list must be checked too, not just the name of the index.
    const std::function<void()> refused[] = {
        [&] { FHelper->CreateGenerator(hostile, 1, ""); },
        [&] { FHelper->SetGenerator(hostile, 1); },
        [&] { FHelper->GenID(hostile, 1); },
        [&] { FHelper->CreateIndex("X_1", "T_MAIN", "A) computed by (1", ""); },
        [&] { FHelper->SetTriggerActive("TR_MAIN ACTIVE; --", true, nullptr); },
    };
    for (const auto &call : refused) {
        try {
            call();
            // ADD_FAILURE records the fault and carries on, so the remaining calls are still
            // tried.
            ADD_FAILURE() << "a name that is not an identifier was accepted";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains("Neplatný název databázového objektu")) << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(FHelper->TableExists("T_MAIN"));

    // Quoted: the odd name becomes the role's name, nothing else runs.
    FHelper->CreateRole("R\"; drop table T_MAIN; --");
    // The name holds a double quote, which has to be doubled inside the quoted identifier, or the
    // name would end after R. The lookup takes the raw name, without any quoting.
    EXPECT_TRUE(FHelper->RoleExists("R\"; drop table T_MAIN; --"));
    EXPECT_TRUE(FHelper->TableExists("T_MAIN"));
}

// The privilege texts, each run on the database to prove that it parses
// and does what it says.
TEST_P(SchemaHelpersTest, GrantRevokeAndGrantOptionTexts)
{
    using P = TFBDBPrivileges;
    // fpUnknown is included on purpose: it has no word in SQL and must drop out of both the
    // statement and the result.
    const TFBDBPrivileges selectInsert(P::fpSelect | P::fpInsert | P::fpUnknown);
    const QString grant = FHelper->GrantStatement("NOVAK", "T_MAIN", obj_user, obj_relation, selectInsert);
    // The two blanks after "on" and "to" are part of the expected text. The word for the kind of
    // object or grantee stands between them, and it is empty for a table and a user; compare
    // PROCEDURE and ROLE in the revoke text further down.
    EXPECT_EQ(grant, "grant SELECT,INSERT on  \"T_MAIN\" to  \"NOVAK\"");

    // Grantee type 0 is accepted for an ordinary user, like obj_user in the statement above.
    TFBDBPrivileges result = FHelper->GrantPrivileges("NOVAK", "T_MAIN", 0, obj_relation, selectInsert);
    EXPECT_EQ(result.AsInteger(), P::fpSelect | P::fpInsert);

    // The grant option is a clause, never a privilege word.
    const TFBDBPrivileges withOption(P::fpUpdate | P::fpGrant);
    const QString optionText = FHelper->GrantStatement("NOVAK", "T_MAIN", obj_user, obj_relation, withOption);
    EXPECT_FALSE(optionText.contains("GRANT,") || optionText.contains(",GRANT") || optionText.contains("UNKNOWN"));
    EXPECT_TRUE(optionText.endsWith(" WITH GRANT OPTION"));
    result = FHelper->GrantPrivileges("NOVAK", "T_MAIN", obj_user, obj_relation, withOption);
    // The answer is what the grantee holds after the call, not what this call granted: SELECT and
    // INSERT from the first grant are still in it.
    EXPECT_EQ(result.AsInteger(), P::fpSelect | P::fpInsert | P::fpUpdate | P::fpGrant);

    // Procedure with a role as grantee; then everything withdrawn.
    result = FHelper->GrantPrivileges("R_MAIN", "P_MAIN", obj_sql_role, obj_procedure, TFBDBPrivileges(P::fpExecute));
    EXPECT_EQ(result.AsInteger(), P::fpExecute);
    EXPECT_EQ(FHelper->RevokeAllStatement("R_MAIN", "P_MAIN", obj_sql_role, obj_procedure),
              "revoke execute on PROCEDURE \"P_MAIN\" from ROLE \"R_MAIN\"");
    // The calls that end in Statement only build the text. This one runs the revoke, and the next
    // line shows that no right is left.
    FHelper->RevokeAllPrivileges("R_MAIN", "P_MAIN", obj_sql_role, obj_procedure);
    EXPECT_TRUE(FHelper->GetPrivileges("R_MAIN", "P_MAIN", obj_sql_role, obj_procedure).IsEmpty());

    // SetPrivileges replaces the set.
    FHelper->SetPrivileges("NOVAK", "T_MAIN", obj_user, obj_relation, TFBDBPrivileges(P::fpDelete));
    EXPECT_EQ(FHelper->GetPrivileges("NOVAK", "T_MAIN", obj_user, obj_relation).AsInteger(), P::fpDelete);

    // An empty set runs nothing and reads what there is.
    EXPECT_TRUE(FHelper->GrantStatement("NOVAK", "T_MAIN", obj_user, obj_relation, TFBDBPrivileges(P::fpUnknown))
                    .isEmpty());
    // There is nothing to grant, and a statement without a privilege word would not parse. The
    // call therefore just reports the DELETE left by SetPrivileges.
    EXPECT_EQ(FHelper->GrantPrivileges("NOVAK", "T_MAIN", obj_user, obj_relation, TFBDBPrivileges()).AsInteger(),
              P::fpDelete);
}

TEST_P(SchemaHelpersTest, ColumnPrivilegesNameTheColumnForEachWord)
{
    using P = TFBDBPrivileges;
    const QString text =
        FHelper->GrantStatement("NOVAK", "T_MAIN.A", obj_user, obj_field, TFBDBPrivileges(P::fpUpdate | P::fpReferences));
    // In SQL a column list applies only to the privilege word in front of it. Written once after
    // the last word, it would leave UPDATE granted on the whole table.
    EXPECT_EQ(text, "grant UPDATE ( \"A\" ) ,REFERENCES ( \"A\" )  on  \"T_MAIN\" to  \"NOVAK\"");
    const TFBDBPrivileges result =
        FHelper->GrantPrivileges("NOVAK", "T_MAIN.A", obj_user, obj_field, TFBDBPrivileges(P::fpUpdate));
    // REFERENCES is missing here because the statement that named it was only built, never run.
    EXPECT_EQ(result.AsInteger(), P::fpUpdate);
    // Nothing on the table as a whole.
    EXPECT_TRUE(FHelper->GetPrivileges("NOVAK", "T_MAIN", obj_user, obj_relation).IsEmpty());
}

// Ordinary users are stored with user type 8; callers may say 0 or 8.
TEST_P(SchemaHelpersTest, GetPrivilegesFindsUsersByTheStoredType)
{
    // Granted with plain SQL, so that reading is tested apart from the helper's own way of
    // granting.
    db::Statement::ExecuteSql(FDatabase->Db(), nullptr, "grant select, update on T_MAIN to NOVAK");
    ASSERT_EQ(Value("select min(RDB$USER_TYPE) from RDB$USER_PRIVILEGES where RDB$USER = 'NOVAK'").toInt(), obj_user);
    // The set is a sum of bits: SELECT is 2 and UPDATE is 8, which makes 10.
    EXPECT_EQ(FHelper->GetPrivileges("NOVAK", "T_MAIN", 0, obj_relation).AsInteger(), 10);
    EXPECT_EQ(FHelper->GetPrivileges("NOVAK", "T_MAIN", obj_user, obj_relation).AsInteger(), 10);
    // Another grantee kind with the same name has nothing.
    EXPECT_TRUE(FHelper->GetPrivileges("NOVAK", "T_MAIN", obj_procedure, obj_relation).IsEmpty());

    try {
        // A missing object must raise an error. An empty set would look the same as an existing
        // table on which the user has no rights.
        FHelper->GetPrivileges("NOVAK", "T_NONE", 0, obj_relation);
        FAIL() << "a missing object was read";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("Databázový objekt \"T_NONE\" neexistuje"));
    }
}

// Mind the order of arguments: UserHasRole takes the role first and then the user, while GrantRole
// and WithdrawRole take the user first.
TEST_P(SchemaHelpersTest, RoleMembership)
{
    EXPECT_FALSE(FHelper->UserHasRole("R_MAIN", "NOVAK"));
    FHelper->GrantRole("NOVAK", "R_MAIN");
    EXPECT_TRUE(FHelper->UserHasRole("R_MAIN", "NOVAK"));
    FHelper->WithdrawRole("NOVAK", "R_MAIN");
    EXPECT_FALSE(FHelper->UserHasRole("R_MAIN", "NOVAK"));

    // Through the privilege operations: GRANT on a role is its membership.
    using P = TFBDBPrivileges;
    EXPECT_TRUE(FHelper->GrantPrivileges("NOVAK", "R_MAIN", obj_user, obj_sql_role, TFBDBPrivileges(P::fpGrant))
                    .Has(P::fpGrant));
    FHelper->GrantPrivileges("NOVAK", "T_MAIN", obj_user, obj_relation, TFBDBPrivileges(P::fpSelect));
    // Has to remove both kinds of grant made just above, the role membership and the SELECT on the
    // table, as the two checks below show.
    FHelper->WithdrawAllFromUser("NOVAK");
    EXPECT_FALSE(FHelper->UserHasRole("R_MAIN", "NOVAK"));
    EXPECT_TRUE(FHelper->GetPrivileges("NOVAK", "T_MAIN", obj_user, obj_relation).IsEmpty());

    if (GetParam() == TMDBBuild::IBDAC) {
        // No grant to this role is made in the test, so the rights reported do not come from one
        // here. The check is made for the IBDAC build alone.
        EXPECT_EQ(FHelper->GetPrivileges("rdb$admin", "T_MAIN", obj_sql_role, obj_relation).AsInteger(), 382);
    }
}

// Runs each test above once per build. The function supplies the last part of the test name, as in
// Builds/SchemaHelpersTest.RoleMembership/IBDAC; gtest needs these names to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Builds, SchemaHelpersTest, ::testing::Values(TMDBBuild::IBDAC, TMDBBuild::FIBPlus),
                         [](const auto &AInfo) {
                             return std::string(AInfo.param == TMDBBuild::IBDAC ? "IBDAC" : "FIBPlus");
                         });

} // namespace
