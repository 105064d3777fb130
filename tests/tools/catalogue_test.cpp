// The database the installer makes (restored from the build's backup of
// the empty database) has the catalogue of the one the database scripts
// build.
#include "platform/db/SqlScript.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"
#include "tests/tools/InstallerSandbox.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

using namespace installertest;

// Every row of ASQL as one line: AKind, then the values joined by "|"
// (texts trimmed, null as "∅").
QStringList Lines(db::Attachment &ADatabase, const QString &AKind, const QString &ASQL)
{
    // The result keeps the order in which the engine returns the rows; Catalogue sorts the
    // collected lines later.
    QStringList lines;
    db::Statement statement(ADatabase, nullptr, ASQL);
    statement.Execute();
    while (statement.Fetch()) {
        // The kind leads the line, so rows of different queries stay apart once they are sorted
        // into one list. A table USERS of type 0 without view source or description becomes
        // "relation|USERS|0|∅|∅".
        QStringList values{AKind};
        for (int i = 0; i < statement.ColumnCount(); ++i) {
            // Null gets a mark of its own because an empty text leaves nothing between two bars:
            // "a||b" and "a|∅|b" must count as different. Byte arrays are decoded as UTF-8.
            // Trimming drops the blanks that pad fixed-length system names, and with them any
            // white space at the ends of source texts.
            const QVariant value = statement.Value(i);
            values << (value.isNull() ? QStringLiteral("∅")
                       : value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()).trimmed()
                                                                 : value.toString().trimmed());
        }
        lines << values.join(QLatin1Char('|'));
    }
    statement.Close();
    return lines;
}

// A name the engine made up (RDB$..., INTEG_...) says nothing: a restore
// may number it anew. Such names are left out of the lines.
const QString MadeUpName = QStringLiteral(
    "iif(%1 starting with 'RDB$' or %1 starting with 'INTEG_' or %1 starting with 'CHECK_', '*', trim(%1))");

QString Named(const QString &AColumn)
{
    // One arg() call fills all four %1 places with the column. The result is an SQL expression,
    // not a name: INTEG_12 comes out as "*", PK_USERS as itself, and null stays null because the
    // condition is then not true and trim(null) is null.
    return MadeUpName.arg(AColumn);
}

// The columns of a type in RDB$FIELDS (alias f). A restore writes 0 where
// the engine left a flag or a size empty: both mean the same.
const QString TypeColumns = QStringLiteral(
    "f.RDB$FIELD_TYPE, coalesce(f.RDB$FIELD_SUB_TYPE, 0), f.RDB$FIELD_LENGTH, coalesce(f.RDB$FIELD_PRECISION, 0), coalesce(f.RDB$FIELD_SCALE, 0), "
    "f.RDB$CHARACTER_LENGTH, f.RDB$CHARACTER_SET_ID, f.RDB$COLLATION_ID, coalesce(f.RDB$SEGMENT_LENGTH, 0), coalesce(f.RDB$DIMENSIONS, 0)");

// The index's columns in order.
QString Segments(const QString &AIndex)
{
    // AIndex is an SQL expression naming an index of the outer query, so this works as a
    // correlated subselect. The inner select sorts by position before list() joins the names, so a
    // key on (A, B) reads "A,B" and differs from one on (B, A). When the index name is null no
    // segment matches and the value is null.
    return QStringLiteral("(select list(trim(s.RDB$FIELD_NAME), ',') from (select s.RDB$FIELD_NAME from RDB$INDEX_SEGMENTS s "
                          "where s.RDB$INDEX_NAME = %1 order by s.RDB$FIELD_POSITION) s)")
        .arg(AIndex);
}

// The catalogue as sorted lines: tables and views, columns with their
// types and sizes, domains, indices, constraints, procedures and their
// parameters, triggers, generators with their values, exceptions,
// functions, roles and privileges.
QStringList Catalogue(db::Attachment &ADatabase)
{
    QStringList lines;
    lines << Lines(ADatabase, QStringLiteral("charset"), QStringLiteral("select RDB$CHARACTER_SET_NAME from RDB$DATABASE"));
    // The system flag may be null as well as 0 for an object of the user, hence the coalesce here
    // and in the queries below.
    lines << Lines(ADatabase, QStringLiteral("relation"),
                   QStringLiteral("select RDB$RELATION_NAME, RDB$RELATION_TYPE, RDB$VIEW_SOURCE, RDB$DESCRIPTION from RDB$RELATIONS "
                                  "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    // A column declared with a plain type rests on a domain the engine names itself. That name is
    // masked, and the type is compared through the joined RDB$FIELDS row instead. Null flag and
    // default are read from both the column and its domain, as either may set them. The
    // two-argument arg() replaces %1 and %2 in one pass.
    lines << Lines(ADatabase, QStringLiteral("column"),
                   QStringLiteral("select rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, rf.RDB$FIELD_POSITION, %1, %2, "
                                  "coalesce(rf.RDB$NULL_FLAG, 0), coalesce(f.RDB$NULL_FLAG, 0), rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE, "
                                  "f.RDB$COMPUTED_SOURCE, rf.RDB$COLLATION_ID, rf.RDB$IDENTITY_TYPE, rf.RDB$DESCRIPTION "
                                  "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                  "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                                  "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0")
                       .arg(Named(QStringLiteral("rf.RDB$FIELD_SOURCE")), TypeColumns));
    // Domains the engine made for single columns or parameters are left out here; their types
    // already appear in the column and parameter lines.
    lines << Lines(ADatabase, QStringLiteral("domain"),
                   QStringLiteral("select f.RDB$FIELD_NAME, %1, coalesce(f.RDB$NULL_FLAG, 0), f.RDB$DEFAULT_SOURCE, f.RDB$VALIDATION_SOURCE "
                                  "from RDB$FIELDS f where coalesce(f.RDB$SYSTEM_FLAG, 0) = 0 "
                                  "and f.RDB$FIELD_NAME not starting with 'RDB$'")
                       .arg(TypeColumns));
    // For a foreign key the last value is the table that owns the referenced index, not that
    // index's name, which may itself be made up.
    lines << Lines(ADatabase, QStringLiteral("index"),
                   QStringLiteral("select %1, i.RDB$RELATION_NAME, coalesce(i.RDB$UNIQUE_FLAG, 0), coalesce(i.RDB$INDEX_TYPE, 0), coalesce(i.RDB$INDEX_INACTIVE, 0), "
                                  "i.RDB$EXPRESSION_SOURCE, %2, (select r.RDB$RELATION_NAME from RDB$INDICES r "
                                  "where r.RDB$INDEX_NAME = i.RDB$FOREIGN_KEY) from RDB$INDICES i "
                                  "where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0")
                       .arg(Named(QStringLiteral("i.RDB$INDEX_NAME")), Segments(QStringLiteral("i.RDB$INDEX_NAME"))));
    // Rows of RDB$REF_CONSTRAINTS exist for foreign keys alone, so the left join keeps the other
    // constraints with null rules. A check is stored as one trigger for insert and one for update
    // with the same source; type 1, before insert, picks one of them. For NOT NULL, the trigger
    // name column of RDB$CHECK_CONSTRAINTS holds the column's name, which tells such constraints
    // apart when their own names are masked.
    lines << Lines(ADatabase, QStringLiteral("constraint"),
                   QStringLiteral("select %1, c.RDB$CONSTRAINT_TYPE, c.RDB$RELATION_NAME, %2, rc.RDB$UPDATE_RULE, "
                                  "rc.RDB$DELETE_RULE, (select list(trim(t.RDB$TRIGGER_SOURCE), ';') from RDB$CHECK_CONSTRAINTS cc "
                                  "join RDB$TRIGGERS t on t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME "
                                  "where cc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME and t.RDB$TRIGGER_TYPE = 1), "
                                  "(select list(trim(cc.RDB$TRIGGER_NAME), ',') from RDB$CHECK_CONSTRAINTS cc "
                                  "where cc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME and c.RDB$CONSTRAINT_TYPE = 'NOT NULL') "
                                  "from RDB$RELATION_CONSTRAINTS c "
                                  "left join RDB$REF_CONSTRAINTS rc on rc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME "
                                  "join RDB$RELATIONS r on r.RDB$RELATION_NAME = c.RDB$RELATION_NAME "
                                  "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0")
                       .arg(Named(QStringLiteral("c.RDB$CONSTRAINT_NAME")), Segments(QStringLiteral("c.RDB$INDEX_NAME"))));
    lines << Lines(ADatabase, QStringLiteral("procedure"),
                   QStringLiteral("select RDB$PROCEDURE_NAME, RDB$PROCEDURE_TYPE, RDB$PROCEDURE_SOURCE, RDB$PACKAGE_NAME "
                                  "from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    // Parameters take their type from RDB$FIELDS in the same way as columns, with a made-up domain
    // name masked.
    lines << Lines(ADatabase, QStringLiteral("parameter"),
                   QStringLiteral("select p.RDB$PROCEDURE_NAME, p.RDB$PARAMETER_NAME, p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER, "
                                  "%1, %2, coalesce(p.RDB$NULL_FLAG, 0), p.RDB$DEFAULT_SOURCE, coalesce(p.RDB$PARAMETER_MECHANISM, 0), p.RDB$COLLATION_ID "
                                  "from RDB$PROCEDURE_PARAMETERS p join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
                                  "where coalesce(p.RDB$SYSTEM_FLAG, 0) = 0")
                       .arg(Named(QStringLiteral("p.RDB$FIELD_SOURCE")), TypeColumns));
    // A trigger whose name is masked can still be recognised by its table, type, position and
    // source.
    lines << Lines(ADatabase, QStringLiteral("trigger"),
                   QStringLiteral("select %1, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, coalesce(RDB$TRIGGER_SEQUENCE, 0), coalesce(RDB$TRIGGER_INACTIVE, 0), "
                                  "RDB$TRIGGER_SOURCE from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0")
                       .arg(Named(QStringLiteral("RDB$TRIGGER_NAME"))));
    // The loop after this query reads the current values. It passes an empty kind, so a generator
    // G comes back as "|G": with the bar it completes the prefix "generator value|G", and mid(1)
    // removes the bar for the SQL. The quotes keep the exact spelling of the name, and gen_id with
    // step 0 reads the value without advancing it.
    lines << Lines(ADatabase, QStringLiteral("generator"),
                   QStringLiteral("select %1, RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT, RDB$DESCRIPTION from RDB$GENERATORS "
                                  "where coalesce(RDB$SYSTEM_FLAG, 0) = 0")
                       .arg(Named(QStringLiteral("RDB$GENERATOR_NAME"))));
    // The values of the named generators.
    for (const QString &name :
         Lines(ADatabase, QString(), QStringLiteral("select RDB$GENERATOR_NAME from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                                    "and RDB$GENERATOR_NAME not starting with 'RDB$'")))
        lines << Lines(ADatabase, QStringLiteral("generator value") + name,
                       QStringLiteral("select gen_id(\"%1\", 0) from RDB$DATABASE").arg(name.mid(1)));
    lines << Lines(ADatabase, QStringLiteral("exception"),
                   QStringLiteral("select RDB$EXCEPTION_NAME, RDB$MESSAGE from RDB$EXCEPTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    // A function written in SQL has a source, an external one a module and entry point; the values
    // that do not apply show as null.
    lines << Lines(ADatabase, QStringLiteral("function"),
                   QStringLiteral("select RDB$FUNCTION_NAME, RDB$FUNCTION_SOURCE, RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$PACKAGE_NAME "
                                  "from RDB$FUNCTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    // The owner is part of the line, so both databases must be created under the same user name to
    // match.
    lines << Lines(ADatabase, QStringLiteral("role"),
                   QStringLiteral("select RDB$ROLE_NAME, RDB$OWNER_NAME from RDB$ROLES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    lines << Lines(ADatabase, QStringLiteral("privilege"),
                   QStringLiteral("select RDB$USER, RDB$GRANTOR, RDB$PRIVILEGE, coalesce(RDB$GRANT_OPTION, 0), %1, RDB$FIELD_NAME, RDB$USER_TYPE, "
                                  "RDB$OBJECT_TYPE from RDB$USER_PRIVILEGES where RDB$RELATION_NAME not starting with 'RDB$' "
                                  "and RDB$RELATION_NAME not starting with 'MON$' and RDB$RELATION_NAME not starting with 'SEC$'")
                       .arg(Named(QStringLiteral("RDB$RELATION_NAME"))));
    // The queries set no order for their rows, so sorting is what makes the lists, and the failure
    // messages drawn from them, come out in a stable order.
    lines.sort();
    return lines;
}

// The lines of AFirst that are not in ASecond.
QStringList Missing(const QStringList &AFirst, const QStringList &ASecond)
{
    // The comparison is by set: the position of a line does not matter, nor how often it occurs.
    const QSet<QString> second(ASecond.begin(), ASecond.end());
    QStringList missing;
    for (const QString &line : AFirst)
        if (!second.contains(line))
            missing << line;
    return missing;
}

// Attaches to both databases at once, compares their catalogues in both directions, then alters
// one of them to prove that the comparison can fail.
TEST(InstallerCatalogue, EqualsTheScriptBuiltDatabases)
{
    // Declared first and so destroyed last: both database files lie in its temp folder, which is
    // removed with it.
    const TInstallerSandbox sandbox;
    const QString installed = sandbox.Path(QStringLiteral("installed.fdb"));
    // The two input lines reach the installer through standard input, which the sandbox closes
    // after writing, so a further read meets the end of input instead of waiting.
    const Result result = sandbox.Run({QStringLiteral("--database"), installed, QStringLiteral("--user"), QStringLiteral("novak"),
                                       QStringLiteral("--password-stdin")},
                                      "heslo\nvlastník\n");
    // Nothing below can run without the installed database, so a failure ends the test here and
    // prints the installer's merged output.
    ASSERT_EQ(result.ExitCode, 0) << result.Output.toStdString();

    // Built from the scripts by the same owner, so that owners and
    // grantors can be compared too.
    db::ConnectParams params;
    params.Database = sandbox.Path(QStringLiteral("scripts.fdb"));
    params.User = QStringLiteral("ROVARODUD");
    db::Attachment scripts;
    db::CreateDatabaseFromScripts(scripts, params, testsupport::DatabaseScriptsDir());
    // Copying the parameters keeps the user the same for both attachments; the path alone differs.
    db::ConnectParams installedParams = params;
    installedParams.Database = installed;
    db::Attachment restored(installedParams);

    const QStringList expected = Catalogue(scripts);
    const QStringList actual = Catalogue(restored);
    // The comparison sees the schema: tables, keys and grants are there.
    EXPECT_TRUE(expected.contains(QStringLiteral("relation|USERS|0|∅|∅"))) << expected.join(QLatin1Char('\n')).toStdString();
    // A filter by part of the line is used because more values, such as the update and delete
    // rules, follow the key's columns.
    EXPECT_TRUE(expected.filter(QStringLiteral("constraint|PK_USERS|PRIMARY KEY|USERS|USER_NAME")).size() == 1);
    // The bar is escaped because a plain one would mean "or" with an empty alternative, which
    // matches any line.
    EXPECT_FALSE(expected.filter(QRegularExpression(QStringLiteral("^privilege\\|"))).isEmpty());
    // An object that differs shows up in both checks, once in each database's form; one that is
    // absent from a side shows up in a single check.
    EXPECT_TRUE(Missing(expected, actual).isEmpty())
        << "only in the script-built database:\n" << Missing(expected, actual).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Missing(actual, expected).isEmpty())
        << "only in the installed database:\n" << Missing(actual, expected).join(QLatin1Char('\n')).toStdString();

    // A changed column shows.
    db::Statement::ExecuteSql(scripts, nullptr, QStringLiteral("alter table USERS alter FIRST_NAME type varchar(40)"));
    const QStringList changed = Catalogue(scripts);
    // The new length belongs to the line of that column alone, so exactly one line is new. The
    // installed catalogue read earlier serves as the unchanged side, which relies on the two
    // checks above having found no difference.
    EXPECT_EQ(Missing(changed, actual).size(), 1) << Missing(changed, actual).join(QLatin1Char('\n')).toStdString();
    // Both attachments let go of their files before the sandbox removes the folder.
    restored.Detach();
    scripts.Detach();
}

} // namespace
