/*
 * Checks the helper that recognises the kind of an SQL statement, splits SQL text into tokens and
 * builds insert, select and update-or-insert statements. Most checks compare plain strings and
 * need no database. The last test creates an embedded one, because the writeable columns come from
 * its catalogue and the built statement is executed there. Text positions are counted from 1
 * throughout, and the token functions move the position passed to them forward, so successive
 * calls walk through a statement.
 */
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/Statement.h"
#include "setup/impl/UMESQLGenerator.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

using testsupport::TempDatabase;

namespace {

struct KindCase
{
    const char *Sql;
    TSQLKind Kind;
};

// GoogleTest finds this overload by the argument's type and prints the SQL text instead of the raw
// bytes of the struct.
void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << '"' << c.Sql << '"';
}

class SqlKindTest : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(SqlKindTest, ClassifiesByKeywords)
{
    EXPECT_EQ(TMIBDACSQLGen::GetSQLKind(QString::fromUtf8(GetParam().Sql)), GetParam().Kind) << GetParam().Sql;
}

// The forms of several words must win over the single keywords they contain: "update or insert" is
// neither an update nor an insert. Blanks, line ends and comments in front do not matter, nor do
// extra blanks or line ends between the words. "execute" alone decides nothing; only a following
// "procedure" or "block" gives a kind.
INSTANTIATE_TEST_SUITE_P(
    Texts, SqlKindTest,
    ::testing::Values(
        KindCase{"select * from T", skSelect},
        KindCase{"  \r\n\tSELECT 1 from RDB$DATABASE", skSelect},
        KindCase{"-- vložení nebo oprava\r\nupdate or insert into T (A) values (1)", skUpdateOrInsert},
        KindCase{"/* opravy */ UPDATE  Or\r\n INSERT into T (A) values (1) matching (A)", skUpdateOrInsert},
        KindCase{"update T set A = 1", skUpdate},
        KindCase{"delete from T", skDelete},
        KindCase{"insert into T (A) values (1)", skInsert},
        KindCase{"execute procedure P_X 1, 2", skExecuteProc},
        KindCase{"EXECUTE\r\nPROCEDURE P_X;", skExecuteProc},
        KindCase{"execute block as begin end", skExecuteBlock},
        KindCase{"execute statement 'x'", skUnknown},
        KindCase{"create table T (A integer)", skUnknown},
        // The keyword counts anywhere after the start as a word:
        KindCase{"insert into T (A) select A from U", skSelect},
        // but not right after "(", which is no word start:
        KindCase{"insert into T (A) (select A from U)", skInsert},
        // nor inside a longer word:
        KindCase{"insert into SELECTED (A) values (1)", skInsert},
        KindCase{"update \"SELECT\" set A = 1", skSelect},
        // An unterminated comment ends at the text's end.
        KindCase{"/* select", skUnknown},
        KindCase{"-- select", skUnknown},
        KindCase{"", skUnknown}));

TEST(SqlTokenTest, ReadsTokensAndStopsAtTheirEnd)
{
    const QString sql = QStringLiteral("execute procedure P_NEXT;");
    int position = 1;
    EXPECT_EQ(TMIBDACSQLGen::GetSQLToken(sql, position), QStringLiteral("execute"));
    // Seven letters were read from position 1, so 8 is the blank after the word. The next call
    // skips that blank itself.
    EXPECT_EQ(position, 8);
    EXPECT_EQ(TMIBDACSQLGen::GetSQLToken(sql, position), QStringLiteral("procedure"));
    EXPECT_EQ(TMIBDACSQLGen::GetSQLToken(sql, position), QStringLiteral("P_NEXT"));
    // The semicolon ended P_NEXT without being consumed, and now forms a token of its own.
    EXPECT_EQ(TMIBDACSQLGen::GetSQLToken(sql, position), QStringLiteral(";"));
    EXPECT_EQ(TMIBDACSQLGen::GetSQLToken(sql, position), QString());

    // The first character always belongs to the token, even a stop character.
    int p = 1;
    EXPECT_EQ(TMIBDACSQLGen::GetSQLToken(QStringLiteral("(A)"), p), QStringLiteral("(A)"));
    p = 1;
    // A quoted name ends before its closing quote.
    EXPECT_EQ(TMIBDACSQLGen::GetSQLToken(QStringLiteral("/* x */ \"Jméno\"x"), p), QStringLiteral("\"Jméno"));
}

TEST(SqlTokenTest, SkipsCommentsAndBlanksUpToTheLimit)
{
    const QString sql = QStringLiteral("/* a */ -- b\r\n  X");
    int position = 1;
    TMIBDACSQLGen::SkipCommentsAndBlanks(sql, static_cast<int>(sql.size()), position);
    // The text has 17 characters and X is the last, so the position rests on X and not behind it.
    EXPECT_EQ(position, sql.size());
    // An unterminated comment takes the rest of the text.
    for (const QString &open : {QStringLiteral("  /* x"), QStringLiteral("-- x\n y")}) {
        // Here the position ends one past the last character: 7 for the first text of six
        // characters. The second text shows that a lone line feed does not close a line comment,
        // so the y is skipped too.
        int p = 1;
        TMIBDACSQLGen::SkipCommentsAndBlanks(open, static_cast<int>(open.size()), p);
        EXPECT_EQ(p, open.size() + 1) << open.toStdString();
    }
    // The limit stops the skip.
    int limited = 1;
    // Of five blanks only those before position 3 are passed, and the position never goes beyond
    // the limit.
    TMIBDACSQLGen::SkipCommentsAndBlanks(QStringLiteral("     X"), 3, limited);
    EXPECT_EQ(limited, 3);
}

TEST(SqlTokenTest, QuotedToken)
{
    EXPECT_TRUE(TMIBDACSQLGen::IsQuotedToken(QStringLiteral("\"a b\"")));
    EXPECT_TRUE(TMIBDACSQLGen::IsQuotedToken(QStringLiteral("\"\"")));
    // A single quote character cannot serve as both the opening and the closing one.
    EXPECT_FALSE(TMIBDACSQLGen::IsQuotedToken(QStringLiteral("\"")));
    EXPECT_FALSE(TMIBDACSQLGen::IsQuotedToken(QStringLiteral("\"ab")));
}

TEST(SqlTextTest, BuildsTheMoveStatements)
{
    // The blank after the bracket separates an optional clause and stays when there is none. The
    // returning clause brings a leading blank of its own, which explains the two blanks in the
    // next expectation.
    EXPECT_EQ(TMIBDACSQLGen::GetTableInsertSQL(QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")}, {}),
              QStringLiteral("insert into T (A, B) values (:A, :B) "));
    EXPECT_EQ(TMIBDACSQLGen::GetTableInsertSQL(QStringLiteral("T"), {QStringLiteral("A")}, {QStringLiteral("ID")}),
              QStringLiteral("insert into T (A) values (:A)  returning ID"));
    EXPECT_EQ(TMIBDACSQLGen::GetTableSelectSQL(QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")}, {}),
              QStringLiteral("select A, B from T "));
    EXPECT_EQ(TMIBDACSQLGen::GetTableSelectSQL(QStringLiteral("T"), {QStringLiteral("A")}, QStringLiteral("where A > 1")),
              QStringLiteral("select A from T where A > 1"));
    EXPECT_EQ(TMIBDACSQLGen::GetReturningValuesClause({}), QString());
    EXPECT_EQ(TMIBDACSQLGen::GetReturningValuesClause({QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral(" returning A, B"));
}

TEST(SqlTextTest, QuotesNamesThatAreNotPlainUpperCase)
{
    // A quote inside a name is doubled. "b c" cannot be a parameter name, so its parameter is
    // called P2 after its position in the list, counted from 1, while A keeps its own name.
    EXPECT_EQ(TMIBDACSQLGen::GetTableInsertSQL(QStringLiteral("Tab\"x"), {QStringLiteral("A"), QStringLiteral("b c")}, {}),
              QStringLiteral("insert into \"Tab\"\"x\" (A, \"b c\") values (:A, :P2) "));
    EXPECT_EQ(TMIBDACSQLGen::GetTableSelectSQL(QStringLiteral("lower"), {QStringLiteral("Čas")}, {}),
              QStringLiteral("select \"Čas\" from \"lower\" "));
}

// Works on a real connection but reports a version chosen by the test, so the version limit can be
// checked whatever engine is running.
class FakedVersionHelper : public TFIBDatabaseHelper
{
public:
    FakedVersionHelper(db::Attachment &AConnection, TMDBVersion AVersion)
        : TFIBDatabaseHelper(AConnection, TMDBBuild::IBDAC), FVersion(AVersion)
    {
    }
    TMDBVersion GetServerVersion() override { return FVersion; }

private:
    TMDBVersion FVersion;
};

TEST(SqlTextDbTest, UpdateOrInsertNeedsServer21AndWriteableFieldsLeaveComputedOut)
{
    auto database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    db::Statement::ExecuteSql(database->Db(), nullptr,
                              QStringLiteral("create table T_X (ID integer not null primary key, A varchar(10), "
                                             "C computed by (ID * 2), \"b c\" integer)"));
    FakedVersionHelper old(database->Db(), TMDBVersion::Create(2, 0, 7, 0));
    // 2.0.7 lies below the limit and 2.1.0, used next, exactly on it, so the pair shows that 2.1
    // itself is accepted.
    EXPECT_THROW(TMIBDACSQLGen::GetTableUpdateOrInsertSQL(old, QStringLiteral("T_X"), {QStringLiteral("ID")}, {}),
                 Exception);
    FakedVersionHelper exact(database->Db(), TMDBVersion::Create(2, 1, 0, 0));
    EXPECT_EQ(TMIBDACSQLGen::GetTableUpdateOrInsertSQL(exact, QStringLiteral("T_X"), {QStringLiteral("ID")}, {}),
              QStringLiteral("update or insert into T_X (ID) values (:ID) "));

    QStringList fields;
    // Three of the four columns count, since the computed C cannot be written.
    EXPECT_EQ(TMIBDACSQLGen::GetWriteableFields(database->Db(), nullptr, QStringLiteral("T_X"), fields), 3);
    // Sorting makes the comparison independent of the order in which the catalogue returns the
    // names; capitals sort before small letters.
    fields.sort();
    EXPECT_EQ(fields, (QStringList{QStringLiteral("A"), QStringLiteral("ID"), QStringLiteral("b c")}));
    // A name with an apostrophe is a parameter, not part of the text.
    EXPECT_EQ(TMIBDACSQLGen::GetWriteableFields(database->Db(), nullptr, QStringLiteral("T_X' or 1=1 --"), fields), 0);

    // The statement built from the catalogue's names runs.
    TFIBDatabaseHelper helper(database->Db(), TMDBBuild::IBDAC);
    QStringList all;
    TMIBDACSQLGen::GetWriteableFields(database->Db(), nullptr, QStringLiteral("T_X"), all);
    // This helper reports the real server version, so the embedded engine must be at least 2.1.
    // There is no matching clause, which makes the engine match by primary key, and so ID has to
    // be among the fields.
    db::Statement insert(database->Db(), nullptr, TMIBDACSQLGen::GetTableUpdateOrInsertSQL(helper, QStringLiteral("T_X"), all, {}));
    // Parameters are set by position, which works because the statement lists the columns in the
    // order of this list. Only A is text; ID and "b c" both get 7, the value the last query looks
    // for.
    for (int i = 0; i < all.size(); ++i)
        insert.SetParam(i, all.at(i) == QLatin1String("A") ? QVariant(QStringLiteral("x")) : QVariant(7));
    insert.Execute();
    EXPECT_EQ(db::Statement::QueryValue(database->Db(), nullptr, QStringLiteral("select \"b c\" from T_X where ID = 7")).toInt(), 7);
}

} // namespace
