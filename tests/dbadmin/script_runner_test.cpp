/*
 * Runs database update scripts against an embedded database and checks what they leave behind. The
 * fixture builds a script in memory, signs each item as it is added, and gives the script, the
 * connection and the key to a runner whose callbacks record states and messages. Run turns a
 * raised error into text, so a test can compare the error, the rows of T_LOG and the item states
 * with each other. Table tests call SetUp again for each case, which therefore has to rebuild
 * whatever a case may have changed.
 */
#include "dbadmin/UMDBScriptRunner.h"

#include "core/base/UWendlorRegistry.h"
#include "dbadmin/XMLDBSignature.h"
#include "dbadmin/XMLDBVersions.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using testsupport::TempDatabase;

namespace {

// The signer and the runner both use this key; with two different keys the items would be refused
// before the first one ran.
const QString Key = QString::fromLatin1(TWendlorRegistry::DefaultXMLDBScriptKey);

// Filled by position in braces, so the order of the fields matters. The defaults let a case name
// just the language and the text; the disabled item gives all four values.
struct TItemSpec
{
    QString Language;
    QString Text;
    QString Condition = {};
    bool Enabled = true;
};

// An embedded database with one table the items write to, a script built
// in memory and signed with the default key, and a runner that records the
// states and messages.
class ScriptRunnerTest : public ::testing::Test
{
protected:
    // Called by the test framework and again by the tests that loop over cases. Anything a test
    // changes in the fixture must be put back here, or it would leak into the next case.
    void SetUp() override
    {
        // The database starts without a schema, so T_LOG is its single table of the tests' own.
        // Its primary key is what makes a repeated ID fail.
        FDatabase = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        Exec(QStringLiteral("create table T_LOG (ID integer not null primary key, TXT varchar(100))"));
        // The cases of a table run one after another on a fresh fixture.
        FScript.Versions().Clear();
        FStateLog.clear();
        FMessages.clear();
        // A case that needs another database version has to set it after SetUp, because this line
        // puts 4.4 back.
        FDBVersion = TMDBVersion::Create(QStringLiteral("4.4"));
        FScript.SetProjectName(QStringLiteral("Evidence"));
        FScript.SetDescription(QStringLiteral("Aktualizace databáze"));
        // Must be set before the first AddItem, which signs at once. The signature test swaps this
        // hook for others, so each case gets the right one again.
        FScript.OnCreateSignature = FSigner.Creator();
        // A new runner for each case, so no item state of the previous case is left. It gets the
        // same FScript object that the tests go on filling afterwards.
        FRunner = std::make_unique<TMDBScriptRunner>(FScript, FDatabase->Db(), Key);
        // Reads the member when the runner asks, so a version set after SetUp still takes effect.
        FRunner->OnGetDBVersion = [this] { return FDBVersion; };
        // The state is logged as its number, so the expected strings depend on the order of the
        // enumerators: item 0 going to Done is logged as "0:2".
        FRunner->OnItemState = [this](int AIndex, TMDBScriptItemState AState) {
            FStateLog << QStringLiteral("%1:%2").arg(AIndex).arg(int(AState));
        };
        FRunner->OnMessage = [this](const QString &AMsg) { FMessages << AMsg; };
    }

    // Adds an item, fills it and signs it. The caller may change the returned item afterwards; a
    // change to its text or condition then no longer fits the signature.
    TXMLDBVersion &AddItem(const TItemSpec &ASpec)
    {
        // The failure test keeps such a reference while it adds a further item, so adding must
        // leave the earlier items where they are.
        TXMLDBVersion &item = FScript.Versions().Add();
        item.SetScriptLanguage(ASpec.Language);
        item.SetScriptText(ASpec.Text);
        item.SetCondition(ASpec.Condition);
        item.SetEnabled(ASpec.Enabled);
        // The count already includes this item, so the names start at 1: the second item is
        // "Položka 2", the name looked for in error texts.
        item.SetDescription(QStringLiteral("Položka %1").arg(FScript.Versions().Count()));
        // Signing comes last because the signature depends on the values set above.
        EXPECT_TRUE(item.CreateSignature());
        return item;
    }
    TXMLDBVersion &AddSQL(const QString &AText, const QString &ACondition = QString())
    {
        return AddItem({QString::fromLatin1(XMLDBLanguageSQL), AText, ACondition});
    }
    TXMLDBVersion &AddPascal(const QString &AText)
    {
        return AddItem({QString::fromLatin1(XMLDBLanguagePascal), AText, QString()});
    }

    // These helpers use the same connection that the runner was given, not a second one.
    void Exec(const QString &ASQL) { db::Statement::ExecuteSql(FDatabase->Db(), nullptr, ASQL); }
    QVariant Value(const QString &ASQL) { return db::Statement::QueryValue(FDatabase->Db(), nullptr, ASQL); }
    QString LogIds()
    {
        // The inner query sorts the rows before they are joined, so the result can be compared as
        // text, such as "1,3". With no rows LIST gives null, which becomes an empty string and
        // equals QString().
        return Value(QStringLiteral("select list(ID, ',') from (select ID from T_LOG order by ID)")).toString();
    }
    bool TableExists(const QString &AName)
    {
        // The system tables hold unquoted names in upper case, so the name must be passed that
        // way; a name in lower case would be reported as absent.
        return Value(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '%1'").arg(AName))
                   .toInt() > 0;
    }
    bool FieldExists(const QString &ATable, const QString &AField)
    {
        return Value(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1' "
                                    "and RDB$FIELD_NAME = '%2'")
                         .arg(ATable, AField))
                   .toInt() > 0;
    }
    // Runs and answers the error's text (empty when the run succeeded).
    QString Run()
    {
        // Catches the Exception class and its descendants. Anything else leaves the helper and
        // fails the test as an unexpected exception.
        try {
            FRunner->RunAllItems();
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }
    std::vector<TMDBScriptItemState> States()
    {
        // Asks for one state per item, including those that the run did not reach, so the result
        // lines up with the script by index.
        std::vector<TMDBScriptItemState> states;
        for (int i = 0; i < FScript.Versions().Count(); ++i)
            states.push_back(FRunner->ItemState(i));
        return states;
    }

    std::unique_ptr<TempDatabase> FDatabase;
    TXMLDBScript FScript;
    TXMLDBSignature FSigner{Key};
    // Declared after the database and the script, and so destroyed before them; it was built on
    // both.
    std::unique_ptr<TMDBScriptRunner> FRunner;
    TMDBVersion FDBVersion = TMDBVersion::Create(QStringLiteral("4.4"));
    QStringList FStateLog;
    QStringList FMessages;
};

using S = TMDBScriptItemState;

TEST_F(ScriptRunnerTest, AllItemsRunInOrderAndStayCommitted)
{
    // Both statements stand in one item, so the runner has to split the text at the semicolon.
    AddSQL(QStringLiteral("insert into T_LOG (ID, TXT) values (1, 'a');\r\ninsert into T_LOG (ID, TXT) values (2, 'b');"));
    // A table the item creates is usable after the item's own COMMIT; SET
    // TERM lets a procedure body hold semicolons.
    AddSQL(QStringLiteral("create table T_NEW (X integer);\r\nCOMMIT;\r\ninsert into T_NEW (X) values (7);\r\n"
                          "SET TERM ^ ;\r\ncreate procedure P_NEW returns (Y integer) as begin Y = 1; suspend; end^\r\n"
                          "SET TERM ; ^\r\n"));
    // Compared as a std::string so that a failure prints the error text in readable form.
    EXPECT_EQ(Run().toStdString(), "");
    EXPECT_EQ(LogIds(), QStringLiteral("1,2"));
    EXPECT_EQ(Value(QStringLiteral("select X from T_NEW")).toInt(), 7);
    EXPECT_EQ(Value(QStringLiteral("select Y from P_NEW")).toInt(), 1);
    EXPECT_EQ(States(), (std::vector<S>{S::Done, S::Done}));
    // Each item reports two states, 1 when it starts and 2 when it is done, and the second item
    // starts after the first has finished.
    EXPECT_EQ(FStateLog, (QStringList{QStringLiteral("0:1"), QStringLiteral("0:2"), QStringLiteral("1:1"),
                                      QStringLiteral("1:2")}));
}

// The second of three items fails after doing some work (rows, DDL through
// SQL, through ExecSQL, through the Database helpers): the first stays
// applied, nothing of the second remains, the third does not run, and the
// error names the failing item.
TEST_F(ScriptRunnerTest, FailingItemLeavesNothingAndStopsTheRun)
{
    // Five ways to fail. The first repeats ID 1, which the item before it has already written, so
    // the primary key refuses it after a row and a table were made. The second raises by itself,
    // and the third queries a missing table after adding a field. The fourth does not compile, and
    // the fifth names a language that the runner does not know.
    const QList<TItemSpec> failing = {
        {QStringLiteral("SQL"),
         QStringLiteral("insert into T_LOG (ID, TXT) values (2, 'b');\r\ncreate table T_HALF (X integer);\r\n"
                        "insert into T_LOG (ID, TXT) values (1, 'duplicate');")},
        {QStringLiteral("PASCALSCRIPT"),
         QStringLiteral("begin\r\n  ExecSQL('insert into T_LOG (ID, TXT) values (2, ''b'')');\r\n"
                        "  ExecSQL('create table T_HALF (X integer)');\r\n  raise Exception.Create('stop');\r\nend.")},
        {QStringLiteral("PASCALSCRIPT"),
         QStringLiteral("begin\r\n  Database.AddField('T_LOG', 'EXTRA', 'integer', '', 3);\r\n"
                        "  Database.QueryValue('select ID from NO_SUCH_TABLE', 0);\r\nend.")},
        {QStringLiteral("PASCALSCRIPT"), QStringLiteral("begin\r\n  ExecSQL('insert into T_LOG (ID) values (2)');\r\n  x := ;\r\nend.")},
        {QStringLiteral("LUA"), QStringLiteral("insert into T_LOG (ID) values (2)")},
    };
    for (const TItemSpec &spec : failing) {
        SCOPED_TRACE(spec.Text.toStdString());
        // Each case needs a new database, since the checks expect exactly the row of the first
        // item.
        SetUp();
        AddSQL(QStringLiteral("insert into T_LOG (ID, TXT) values (1, 'a')"));
        const TXMLDBVersion &second = AddItem(spec);
        AddSQL(QStringLiteral("insert into T_LOG (ID, TXT) values (3, 'c')"));

        const QString error = Run();
        // The error has to name the item in both ways, by its version string and by its
        // description.
        EXPECT_TRUE(error.contains(second.VersionString())) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Položka 2"))) << error.toStdString();
        EXPECT_EQ(LogIds(), QStringLiteral("1"));
        EXPECT_FALSE(TableExists(QStringLiteral("T_HALF")));
        EXPECT_FALSE(FieldExists(QStringLiteral("T_LOG"), QStringLiteral("EXTRA")));
        EXPECT_EQ(States(), (std::vector<S>{S::Done, S::Failed, S::NotRun}));
        // The flag must be cleared on the way out through an exception too, or the second run
        // below could not be told from a nested one.
        EXPECT_FALSE(FRunner->IsRunning());
        // Nothing of the failed item is committed by a later run either.
        FScript.Versions().Delete(0);
        // The indexes move up after the first Delete, so this second Delete(0) removes the failed
        // item and leaves the third.
        FScript.Versions().Delete(0);
        EXPECT_EQ(Run().toStdString(), "") << "second run";
        // The remaining item adds 3 to the existing 1. If row 2 had merely been left pending, the
        // commit of this run would have brought it in.
        EXPECT_EQ(LogIds(), QStringLiteral("1,3"));
        EXPECT_FALSE(TableExists(QStringLiteral("T_HALF")));
    }
}

TEST_F(ScriptRunnerTest, ConditionDecidesWhetherAnItemRuns)
{
    struct Case
    {
        const char *Condition;
        bool Runs;
    };
    // An empty or blank condition counts as none. DBVersion is text in three parts, so 4.4 reads
    // as '4.4.0'. That is above '4.3.9', so the comparison gives 1, the test for less than 0 is
    // false and the item does not run.
    const Case cases[] = {
        {"", true},
        {"  ", true},
        {"1 = 1", true},
        {"1 = 2", false},
        {"DBVersion = '4.4.0'", true},
        {"CompareVersionsStr(DBVersion, '4.3.9') < 0", false},
        {"Database.TableExists('T_LOG')", true},
        {"Database.TableExists('T_NONE')", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Condition);
        SetUp();
        AddSQL(QStringLiteral("insert into T_LOG (ID) values (1)"), QString::fromUtf8(c.Condition));
        EXPECT_EQ(Run().toStdString(), "");
        // The inserted row shows whether the text ran; the state cannot, since it is Done either
        // way.
        EXPECT_EQ(LogIds(), c.Runs ? QStringLiteral("1") : QString());
        // A false condition counts as done.
        EXPECT_EQ(FRunner->ItemState(0), S::Done);
    }
}

TEST_F(ScriptRunnerTest, ConditionThatIsNoBooleanExpressionStopsTheRun)
{
    struct Case
    {
        const char *Condition;
        const char *Message;
    };
    // The first condition does not compile, and the message quotes it. The second compiles but
    // yields a string, and the message names the type that was wanted.
    const Case cases[] = {
        {"1 +", "Chyba při kompilaci podmínky \"1 +\""},
        {"'abc'", "Boolean"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Condition);
        SetUp();
        AddSQL(QStringLiteral("insert into T_LOG (ID) values (1)"), QString::fromUtf8(c.Condition));
        const QString error = Run();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Message))) << error.toStdString();
        EXPECT_EQ(LogIds(), QString());
        // Unlike a false condition, which ends as Done, a condition that cannot be decided fails
        // the item.
        EXPECT_EQ(FRunner->ItemState(0), S::Failed);
    }
}

TEST_F(ScriptRunnerTest, PascalItemUsesDatabaseAndHostFunctions)
{
    AddPascal(QStringLiteral(
        "var n: Integer;\r\n"
        "begin\r\n"
        "  CheckDBVersion('4.0', '4.4');\r\n"
        "  WriteMsg('Databáze ' + DBVersion);\r\n"
        "  n := ExecSQL('insert into T_LOG (ID, TXT) values (5, ''p'')');\r\n"
        "  Database.AddField('T_LOG', 'EXTRA', 'integer', '', 3);\r\n"
        "  WriteMsgFmt('%d řádek, tabulka %d, porovnání %d %d %d',\r\n"
        "    [n, Database.QueryValue('select count(*) from T_LOG', 0),\r\n"
        "     CompareVersionsStr('4.3', '4.3.0.0'), CompareVersionsStr('4.2.9', '4.3'),\r\n"
        "     CompareVersions(2, 1)]);\r\n"
        "end."));
    // The column the first item added is there for the next one.
    AddSQL(QStringLiteral("update T_LOG set EXTRA = 9"));
    EXPECT_EQ(Run().toStdString(), "");
    // The bar marks the border between the two messages, so their number and order are checked
    // together with their text.
    EXPECT_EQ(FMessages.join(QLatin1Char('|')).toStdString(), "Databáze 4.4.0|1 řádek, tabulka 1, porovnání 0 -1 1");
    EXPECT_EQ(Value(QStringLiteral("select EXTRA from T_LOG where ID = 5")).toInt(), 9);
}

TEST_F(ScriptRunnerTest, CheckDBVersionRefusesOtherDatabaseVersions)
{
    struct Case
    {
        const char *DBVersion;
        bool Passes;
    };
    // Both bounds are inclusive: 4.0 and 4.3.9 pass, while 3.9.9 lies below the range and 4.4
    // above it.
    const Case cases[] = {{"4.4", false}, {"4.3.9", true}, {"4.0", true}, {"3.9.9", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.DBVersion);
        SetUp();
        FDBVersion = TMDBVersion::Create(QString::fromLatin1(c.DBVersion));
        // The insert stands behind the check, so an empty table proves that the check ended the
        // script and did not merely report.
        AddPascal(QStringLiteral("begin\r\n  CheckDBVersion('4.0', '4.3.9');\r\n"
                                 "  ExecSQL('insert into T_LOG (ID) values (1)');\r\nend."));
        const QString error = Run();
        if (c.Passes) {
            EXPECT_EQ(error.toStdString(), "");
            EXPECT_EQ(LogIds(), QStringLiteral("1"));
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("Skript je určen pouze pro verze 4.0 až 4.3.9"))) << error.toStdString();
            EXPECT_EQ(LogIds(), QString());
        }
    }
}

TEST_F(ScriptRunnerTest, PascalCompileErrorNamesThePosition)
{
    AddPascal(QStringLiteral("begin\r\n  WriteMsg(;\r\nend."));
    const QString error = Run();
    // The argument is missing on the second line of the script. The text is checked up to the line
    // number, so the exact column is left open.
    EXPECT_TRUE(error.contains(QStringLiteral("Chyba při spuštění pascal scriptu pozice: 2:"))) << error.toStdString();
}

TEST_F(ScriptRunnerTest, DisabledItemIsSkipped)
{
    AddSQL(QStringLiteral("insert into T_LOG (ID) values (1)"));
    // This item is signed like the others; Enabled is the one thing that keeps it from running.
    AddItem({QStringLiteral("SQL"), QStringLiteral("insert into T_LOG (ID) values (2)"), QString(), false});
    AddSQL(QStringLiteral("insert into T_LOG (ID) values (3)"));
    EXPECT_EQ(Run().toStdString(), "");
    EXPECT_EQ(LogIds(), QStringLiteral("1,3"));
    // A disabled item is Skipped, which sets it apart from an item whose condition was false.
    EXPECT_EQ(States(), (std::vector<S>{S::Done, S::Skipped, S::Done}));
}

// A missing signature, a changed field and a signature made with another
// key are refused before anything runs, also the good items before them.
TEST_F(ScriptRunnerTest, BadSignatureRefusesTheWholeScript)
{
    // Each entry spoils the second item after it was signed correctly. The third changes the
    // description of the script, not of the item, so the signature must cover that too. The last
    // two sign again, once with a foreign key and once with an empty result.
    const std::function<void(TXMLDBVersion &)> spoil[] = {
        [](TXMLDBVersion &AItem) { AItem.SetScriptText(QStringLiteral("insert into T_LOG (ID) values (2)")); },
        [](TXMLDBVersion &AItem) { AItem.SetCondition(QStringLiteral("1 = 1")); },
        [this](TXMLDBVersion &) { FScript.SetDescription(QStringLiteral("Jiný popis")); },
        [this](TXMLDBVersion &AItem) {
            FScript.OnCreateSignature = TXMLDBSignature(QStringLiteral("cizi-klic-123")).Creator();
            AItem.CreateSignature();
        },
        [this](TXMLDBVersion &AItem) {
            // The hook reports success with an empty text, which leaves the item without a
            // signature.
            FScript.OnCreateSignature = [](const TXMLDBVersion &, QString &ASignature) {
                ASignature.clear();
                return true;
            };
            AItem.CreateSignature();
        },
    };
    for (const auto &change : spoil) {
        SetUp();
        AddSQL(QStringLiteral("insert into T_LOG (ID) values (1)"));
        TXMLDBVersion &item = AddSQL(QStringLiteral("insert into T_LOG (ID) values (3)"));
        change(item);
        const QString error = Run();
        EXPECT_TRUE(error.contains(QStringLiteral("Nesouhlasí podpis verze"))) << error.toStdString();
        // Row 1 is missing as well, although its item was good: the signatures are checked for the
        // whole script before the first item runs.
        EXPECT_EQ(LogIds(), QString());
    }
}

TEST_F(ScriptRunnerTest, MinimalVersionsAreHonoured)
{
    struct Case
    {
        const char *MinServer;
        const char *MinDB;
        const char *Message; // empty: runs
    };
    // An empty minimum asks for nothing, and an equal version is enough: 4.4 meets 4.4, but not
    // 4.4.1. The server is the real embedded one, so the test needs it to be at least 2.5.
    const Case cases[] = {
        {"", "4.4", ""},
        {"", "4.4.1", "vyžaduje databázi verze alespoň 4.4.1"},
        {"2.5", "", ""},
        {"99.0", "", "vyžaduje databázový server verze alespoň 99.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.MinServer) + "/" + c.MinDB);
        SetUp();
        TXMLDBVersion &item = AddSQL(QStringLiteral("insert into T_LOG (ID) values (1)"));
        item.SetMinServerVersion(QString::fromLatin1(c.MinServer));
        item.SetMinDBVersion(QString::fromLatin1(c.MinDB));
        const QString error = Run();
        const QString expected = QString::fromUtf8(c.Message);
        if (expected.isEmpty()) {
            EXPECT_EQ(error.toStdString(), "");
            EXPECT_EQ(LogIds(), QStringLiteral("1"));
        } else {
            EXPECT_TRUE(error.contains(expected)) << error.toStdString();
            EXPECT_EQ(LogIds(), QString());
            EXPECT_EQ(FRunner->ItemState(0), S::Failed);
        }
    }
}

// A script of format 1 carries no signatures: it is refused as a whole.
TEST_F(ScriptRunnerTest, ScriptBelowFormatTwoIsRefused)
{
    // The one time stands for each %1 in the text, since arg replaces every occurrence of the same
    // marker.
    const QString now = XMLDBDateTimeToStr(QDateTime::currentDateTime());
    FScript.LoadFromXML(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<DATABASE_UPDATE CREATED_TIME=\"%1\" MODIFIED_TIME=\"%1\">\n"
                                       "  <VERSION_ITEM VERSION=\"1.0.0.0\" CREATED_TIME=\"%1\" MODIFIED_TIME=\"%1\">\n"
                                       "    <SQL_SCRIPT><![CDATA[insert into T_LOG (ID) values (1)\r\n]]></SQL_SCRIPT>\n"
                                       "  </VERSION_ITEM>\n"
                                       "</DATABASE_UPDATE>\n")
                            .arg(now));
    // Makes sure that the XML was read. With no item loaded, the empty table below would prove
    // nothing.
    ASSERT_EQ(FScript.Versions().Count(), 1);
    EXPECT_EQ(Run(), QStringLiteral("Minimální požadovaná verze skriptu je 2, nalezená verze je 1.0.0.0"));
    EXPECT_EQ(LogIds(), QString());
}

} // namespace
