/*
 * Checks the comparison of a generator with the extreme key of its table, first on the generator
 * classes and then through the frame that lists the results. The fixture keeps one embedded
 * Firebird database for the whole suite, so rows and generator values carry over from test to
 * test. Tests that depend on them therefore set them first, and those that fill tables empty them
 * at the end. Values read from the database are cached, which is why the tests distinguish between
 * asking again, clearing and showing again.
 */
#include "core/UMIBDACDBGeneratorsFrame.h"
#include "dbadmin/UMIBDACDBGenerators.h"
#include "platform/db/Statement.h"
#include "tests/core/CoreTestApp.h"
#include "tests/support/TempDatabase.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

using testsupport::TempDatabase;

namespace {

// A 31-character generator name: the longest Firebird 3 allows.
const QString LongGenName = QStringLiteral("GEN_T_GEN_ID_ABCDEFGHIJKLMNOPQR");

// One database of the program's schema with a small table of our own.
class GeneratorCheckTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // The raw static pointer takes over ownership from here; TearDownTestSuite deletes it.
        Database = TempDatabase::CreateEmbedded(TempDatabase::Schema::Full).release();
        Exec(QStringLiteral("create table T_GEN (ID bigint)"));
        Exec(QStringLiteral("create generator GEN_T_GEN_ID"));
        // This generator exists but T_GEN has no column NOSUCH, so the frame can add the entry and
        // fails only when it reads the table value.
        Exec(QStringLiteral("create generator GEN_T_GEN_NOSUCH"));
        Exec(QStringLiteral("create generator %1").arg(LongGenName));
    }
    static void TearDownTestSuite()
    {
        delete Database;
        Database = nullptr;
    }

protected:
    // Needs the suite's database, so it works only between SetUpTestSuite and TearDownTestSuite.
    static void Exec(const QString &ASQL) { db::Statement::ExecuteSql(Database->Db(), nullptr, ASQL); }
    static void SetGen(const QString &AName, qint64 AValue)
    {
        Exec(QStringLiteral("set generator %1 to %2").arg(AName).arg(AValue));
    }
    // The welder rows with the given IDs (and no others).
    static void SetWelderIDs(const QList<qint64> &AIDs)
    {
        // Replaces the whole content, so an empty list just clears the table. Row i is born i days
        // after 1980-01-01; the third gets 1980-01-03.
        Exec(QStringLiteral("delete from OSOBNI"));
        // Birth dates differ: the register keeps them unique.
        for (int i = 0; i < AIDs.size(); ++i)
            Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, PRIJMENI, JMENO) "
                                "values (%1, date '1980-01-01' + %2, 'Novák', 'Jan')")
                     .arg(AIDs.at(i))
                     .arg(i));
    }
    static void SetTestIDs(const QList<qint64> &AIDs)
    {
        Exec(QStringLiteral("delete from T_GEN"));
        for (qint64 id : AIDs)
            Exec(QStringLiteral("insert into T_GEN (ID) values (%1)").arg(id));
    }
    static TempDatabase *Database;
};

TempDatabase *GeneratorCheckTest::Database = nullptr;

TEST_F(GeneratorCheckTest, LaggingGeneratorFlaggedInBothDirections)
{
    struct Case
    {
        bool WelderTable; // OSOBNI.IDSVARECE with step -11, else T_GEN.ID with step 1
        QList<qint64> IDs;
        qint64 GenValue;
        // The expected extreme follows the sign of the step: the maximum for step 1, so 5, 120, 7
        // give 120, and the minimum for step -11, so -11, -352, -99 give -352.
        qint64 TableValue;
        // True when the generator has reached or passed the extreme in the direction of its step.
        // With step 1 and maximum 120, 120 and 500 pass and 119 fails; with step -11 and minimum
        // -352, -363 passes and -341 fails.
        bool OK;
    } cases[] = {
        {false, {5, 120, 7}, 120, 120, true},
        {false, {5, 120, 7}, 119, 120, false},
        {false, {5, 120, 7}, 500, 120, true},
        {false, {}, 0, 0, true},  // an empty table counts as 0
        {false, {}, -1, 0, false},
        {true, {-11, -352, -99}, -363, -352, true},
        {true, {-11, -352, -99}, -352, -352, true},
        {true, {-11, -352, -99}, -341, -352, false}, // behind the minimum, though below the maximum
        {true, {-11, -352, -99}, -11, -352, false},
        {true, {}, 0, 0, true},
    };
    for (const Case &c : cases) {
        const QString genName = c.WelderTable ? QStringLiteral("GEN_OSOBNI_IDSVARECE") : QStringLiteral("GEN_T_GEN_ID");
        if (c.WelderTable)
            SetWelderIDs(c.IDs);
        else
            SetTestIDs(c.IDs);
        SetGen(genName, c.GenValue);
        // A fresh list for each case: an old one would refuse the repeated generator name, and its
        // generators would answer from cached values.
        TMIBDACTableGenerators generators;
        TMIBDACTableGenerator *gen =
            c.WelderTable ? generators.AddTableFieldGen(genName, QStringLiteral("OSOBNI"), QStringLiteral("IDSVARECE"), -11)
                          : generators.AddTableFieldGen(genName, QStringLiteral("T_GEN"), QStringLiteral("ID"), 1);
        const QString label = QStringLiteral("%1 = %2").arg(genName).arg(c.GenValue);
        EXPECT_EQ(gen->GetTableValue(Database->Db()), c.TableValue) << label.toStdString();
        EXPECT_EQ(gen->GetGenValue(Database->Db()), c.GenValue) << label.toStdString();
        EXPECT_EQ(gen->IsGenOK(Database->Db()), c.OK) << label.toStdString();

        // The listing statement reports the same extreme as the check.
        const QVariantList row = db::Statement::QueryValues(Database->Db(), nullptr, generators.SelectSQL());
        // The columns come in the order generator, table, field, table.field, generator value,
        // field value, hence the indexes 4 and 5 below.
        ASSERT_EQ(row.size(), 6);
        EXPECT_EQ(row.at(0).toString().trimmed(), genName);
        EXPECT_EQ(row.at(4).toLongLong(), c.GenValue);
        EXPECT_EQ(row.at(5).toLongLong(), c.TableValue) << label.toStdString();
    }
    SetWelderIDs({});
    SetTestIDs({});
}

TEST_F(GeneratorCheckTest, ValuesAreReadOnceUntilCleared)
{
    SetTestIDs({10});
    SetGen(QStringLiteral("GEN_T_GEN_ID"), 10);
    TMIBDACTableGenerator gen(QStringLiteral("GEN_T_GEN_ID"), QStringLiteral("T_GEN"), QStringLiteral("ID"), 1);
    EXPECT_TRUE(gen.IsGenOK(Database->Db()));
    // The table now runs ahead of the generator, 11 against 10, yet the next check still passes
    // because it uses the values read before.
    SetTestIDs({11});
    EXPECT_TRUE(gen.IsGenOK(Database->Db()));
    // Forces a new read, which finds 10 behind 11.
    gen.ClearDBValues();
    EXPECT_FALSE(gen.IsGenOK(Database->Db()));
    SetTestIDs({});
}

TEST_F(GeneratorCheckTest, SelectSQLTakesFullLengthNames)
{
    SetTestIDs({4});
    // Generator and table values differ on purpose, so swapped columns would be noticed.
    SetGen(LongGenName, 9);
    TMIBDACTableGenerators generators;
    generators.AddTableFieldGen(LongGenName, QStringLiteral("T_GEN"), QStringLiteral("ID"), 1);
    const QVariantList row = db::Statement::QueryValues(Database->Db(), nullptr, generators.SelectSQL());
    ASSERT_EQ(row.size(), 6);
    EXPECT_EQ(row.at(0).toString().trimmed(), LongGenName);
    // The joined name is why C_FIELD_NAME is declared 63 characters long: 31 for the table, a dot
    // and 31 for the field.
    EXPECT_EQ(row.at(3).toString().trimmed(), QStringLiteral("T_GEN.ID"));
    EXPECT_EQ(row.at(4).toLongLong(), 9);
    EXPECT_EQ(row.at(5).toLongLong(), 4);
    SetTestIDs({});
}

TEST(GeneratorList, EmptySelectSQLAndRefusals)
{
    TMIBDACTableGenerators generators;
    // An empty list still yields a complete statement, a block with an empty body that returns no
    // rows.
    EXPECT_EQ(generators.SelectSQL(),
              QStringLiteral("execute block returns(GEN_NAME Varchar(31),TABLE_NAME Varchar(31),FIELD_NAME Varchar(31),"
                             "C_FIELD_NAME Varchar(63),GEN_VALUE Bigint,FIELD_VALUE Bigint)as begin end"));
    generators.AddTableFieldGen(QStringLiteral("GEN_A_ID"), QStringLiteral("A"), QStringLiteral("ID"), 1);
    // The generator name alone decides about a duplicate; a different table does not help.
    EXPECT_THROW(generators.AddTableFieldGen(QStringLiteral("GEN_A_ID"), QStringLiteral("B"), QStringLiteral("ID"), 1),
                 EMIBDACTableGeneratorError);
    // Names go into the statements as they are, so only plain identifiers of
    // at most 31 characters are taken.
    for (const QString &bad : {QStringLiteral("A;DROP"), QStringLiteral("a\"b"), QStringLiteral(""),
                               QStringLiteral("GEN_") + QString(28, QLatin1Char('X'))})
        EXPECT_THROW(generators.AddTableFieldGen(QStringLiteral("GEN_B_ID"), bad, QStringLiteral("ID"), 1),
                     EMIBDACTableGeneratorError)
            << bad.toStdString();
    // None of the refused calls left an entry behind. The last name tried has 4 + 28 = 32
    // characters, one over the limit.
    EXPECT_EQ(generators.Count(), 1);
    // The search is case-sensitive: GEN_A_ID is in the list, but its lower-case form is not found.
    EXPECT_EQ(generators.FindGenName(QStringLiteral("gen_a_id")), nullptr);
}

TEST_F(GeneratorCheckTest, FrameMarksLaggingAndUnreadableRowsAndNeverAddsTwice)
{
    EnsureWidgetApp();
    // Created before the frame is shown, so that the message about the unreadable row ends up in
    // Asked.
    TRecordingQuestions questions;
    SetWelderIDs({-352});
    SetGen(QStringLiteral("GEN_OSOBNI_IDSVARECE"), -341);
    SetTestIDs({120});
    SetGen(QStringLiteral("GEN_T_GEN_ID"), 120);
    // Entries carry no generator name; it is composed as GEN_table_field, so T_GEN and NOSUCH lead
    // to GEN_T_GEN_NOSUCH. The unreadable entry stands in the middle to show that reading goes on
    // after it.
    const QList<TMProgramGenerator> list = {
        {QStringLiteral("OSOBNI"), QStringLiteral("IDSVARECE"), -11, QStringLiteral("Osobní data - ID svářeče")},
        {QStringLiteral("T_GEN"), QStringLiteral("NOSUCH"), 1, QStringLiteral("Chybný sloupec")},
        {QStringLiteral("T_GEN"), QStringLiteral("ID"), 1, QStringLiteral("Zkušební tabulka")},
    };
    TFrameGenerators frame(Database->Db(), nullptr, list);
    frame.ShowGenerators();
    QTreeWidget *view = frame.GeneratorList();
    ASSERT_EQ(view->topLevelItemCount(), 3);
    EXPECT_TRUE(frame.RowMarked(0)); // -341 is behind the minimum -352
    EXPECT_EQ(view->topLevelItem(0)->text(TFrameGenerators::colTable), QStringLiteral("-352"));
    EXPECT_EQ(view->topLevelItem(0)->text(TFrameGenerators::colGenerator), QStringLiteral("-341"));
    // A lagging row comes up checked, and it loses the check once its generator has caught up.
    EXPECT_EQ(view->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(frame.RowMarked(1)); // cannot be read
    EXPECT_FALSE(view->topLevelItem(1)->toolTip(0).isEmpty());
    EXPECT_FALSE(frame.RowMarked(2)); // the row after the failure is still read
    EXPECT_EQ(view->topLevelItem(2)->text(TFrameGenerators::colGenerator), QStringLiteral("120"));
    // Only the unreadable row raises a message; the lagging one is just marked.
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_TRUE(questions.Asked.at(0).Text.contains(QStringLiteral("GEN_T_GEN_NOSUCH")));

    // The next showing reads the values again and adds no row.
    SetGen(QStringLiteral("GEN_OSOBNI_IDSVARECE"), -363);
    // Rows 0 and 2 swap their states: -363 lies one step beyond -352, while generator 120 now lags
    // behind 121.
    SetTestIDs({121});
    frame.ShowGenerators();
    ASSERT_EQ(view->topLevelItemCount(), 3);
    EXPECT_EQ(frame.Generators().Count(), 3);
    EXPECT_FALSE(frame.RowMarked(0));
    EXPECT_EQ(view->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(frame.RowMarked(2));
    SetWelderIDs({});
    SetTestIDs({});
}

// Entries are added in list order, and the first one lacking its generator or table stops the
// building with an exception. Rows added before it stay, and the next showing continues from
// there.
TEST_F(GeneratorCheckTest, MissingGeneratorStopsBuildingAndResumesLater)
{
    EnsureWidgetApp();
    TRecordingQuestions questions;
    const QList<TMProgramGenerator> list = {
        {QStringLiteral("T_GEN"), QStringLiteral("ID"), 1, QStringLiteral("Zkušební tabulka")},
        {QStringLiteral("T_GEN"), QStringLiteral("LATER"), 1, QStringLiteral("Bez generátoru")},
        {QStringLiteral("NO_TABLE"), QStringLiteral("ID"), 1, QStringLiteral("Bez tabulky")},
    };
    TFrameGenerators frame(Database->Db(), nullptr, list);
    // The message of the error that stops the building, empty without one.
    auto showError = [&frame]() -> QString {
        // Only this exception type is turned into text; any other escapes and fails the test.
        try {
            frame.ShowGenerators();
        } catch (const EMIBDACTableGeneratorError &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(showError(), QStringLiteral("Generátor \"GEN_T_GEN_LATER\" neexistuje"));
    ASSERT_EQ(frame.GeneratorList()->topLevelItemCount(), 1);
    // The row added before the stop has its values filled in, despite the exception.
    EXPECT_FALSE(frame.GeneratorList()->topLevelItem(0)->text(TFrameGenerators::colGenerator).isEmpty());

    Exec(QStringLiteral("create generator GEN_T_GEN_LATER"));
    // With its generator in place, the third entry lacks nothing but the table, so the next error
    // must name the table.
    Exec(QStringLiteral("create generator GEN_NO_TABLE_ID"));
    EXPECT_EQ(showError(), QStringLiteral("Tabulka \"NO_TABLE\" neexistuje"));
    // The first entry was not added again and the second now is, although T_GEN has no column
    // LATER: a missing column does not stop the building.
    EXPECT_EQ(frame.GeneratorList()->topLevelItemCount(), 2);
    // The entry that failed is not left behind in the generator list, so rows and generators stay
    // equal in number.
    EXPECT_EQ(frame.Generators().Count(), 2);
}

} // namespace
