/*
 * Tests the runner that brings a database to a newer version with signed script items, and the
 * functions those scripts can call. The fixture attaches the module to an embedded database at
 * version 4.0.0 and keeps a connection of its own for preparing and checking data. Items are added
 * and signed in memory, Run saves them to a file and hands it to the runner, and the tests then
 * look at T_LOG, the version in POPISDB, the memo of the fake host and the module's transaction.
 * The later tests call the Pascal and SQL functions directly, without a file.
 */
#include "setup/impl/UDMSetupScripts.h"

#include "core/base/UWendlorRegistry.h"
#include "dbadmin/XMLDBSignature.h"
#include "dbadmin/XMLDBVersions.h"
#include "platform/db/Statement.h"
#include "setup/impl/UDMSetup.h"
#include "tests/setup/FakeSetupHost.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using testsupport::ErrorOf;
using testsupport::TempDatabase;

namespace {

constexpr SetupWindowId Memo = 11;
constexpr SetupWindowId Label = 12;
constexpr SetupWindowId Progress = 13;

// What AddItem needs for one item; the version also goes into the description.
struct TItemSpec
{
    QString Version;
    QString Language;
    QString Text;
    bool Enabled = true;
};

// The module attached to an embedded database with a table the items write
// to; scripts are written to a file signed with the settings' key.
class SetupScriptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDatabase = TempDatabase::CreateEmbedded();
        // The table and the starting version are in place before the module attaches, so its
        // connection finds both. FScripts comes after that because it works on the attached
        // module.
        Exec(QStringLiteral("create table T_LOG (ID integer not null primary key, TXT varchar(100))"));
        SetVersion(4, 0, 0);
        FDM.IBCConVezedoru().Attach(FDatabase->Params());
        FScripts = std::make_unique<setup::TDMSetupScripts>(FDM);
        FDM.SetMemo(Memo);
        FScript.SetProjectName(QStringLiteral("Evidence"));
        FScript.OnCreateSignature = FSigner.Creator();
    }
    void TearDown() override
    {
        // The scripts object refers to the module and goes first. Some tests leave a transaction
        // open, so the detach rolls it back instead of failing on it.
        FScripts.reset();
        if (FDM.IBCConVezedoru().IsConnected())
            FDM.IBCConVezedoru().Detach(db::Attachment::OpenTransactions::RollBack);
    }

    // These run on the test's own connection, not the module's. What the checks see through them
    // has therefore been committed by the module.
    void Exec(const QString &ASQL) { db::Statement::ExecuteSql(FDatabase->Db(), nullptr, ASQL); }
    QVariant Value(const QString &ASQL) { return db::Statement::QueryValue(FDatabase->Db(), nullptr, ASQL); }
    void SetVersion(int AMajor, int AMinor, int ARelease)
    {
        Exec(QStringLiteral("update POPISDB set MAJORVERSION = %1, MINORVERSION = %2, RELEASEVERSION = %3")
                 .arg(AMajor)
                 .arg(AMinor)
                 .arg(ARelease));
    }
    QString Version()
    {
        return Value(QStringLiteral("select MAJORVERSION || '.' || MINORVERSION || '.' || RELEASEVERSION from POPISDB"))
            .toString();
    }
    QString LogIds()
    {
        // list joins the numbers into one text such as 41,42. Over no rows it gives null, which
        // becomes the empty string that the tests expect when nothing ran.
        return Value(QStringLiteral("select list(ID, ',') from (select ID from T_LOG order by ID)")).toString();
    }

    TXMLDBVersion &AddItem(const TItemSpec &ASpec)
    {
        TXMLDBVersion &item = FScript.Versions().Add();
        item.SetVersionString(ASpec.Version);
        item.SetScriptLanguage(ASpec.Language);
        item.SetScriptText(ASpec.Text);
        item.SetEnabled(ASpec.Enabled);
        item.SetDescription(QStringLiteral("Verze %1").arg(ASpec.Version));
        // Signing comes last, after the fields are set; a change to a signed field afterwards
        // makes the item fail its check.
        EXPECT_TRUE(item.CreateSignature());
        return item;
    }
    TXMLDBVersion &AddSQL(const QString &AVersion, const QString &AText, bool AEnabled = true)
    {
        return AddItem({AVersion, QStringLiteral("SQL"), AText, AEnabled});
    }

    // Writes the script and runs it; the error's text, empty on success.
    // AEdit changes the file's text after it was written and signed.
    QString Run(const std::function<QString(QString)> &AEdit = {})
    {
        const QString file = FFolder.filePath(QStringLiteral("update.xdbs"));
        FScript.SaveToFile(file);
        // The edit works on the saved file, so the signatures in it still belong to the text as it
        // was before.
        if (AEdit) {
            QFile data(file);
            EXPECT_TRUE(data.open(QIODevice::ReadOnly));
            const QString text = AEdit(QString::fromUtf8(data.readAll()));
            data.close();
            // Truncate matters when the edit shortens the text; otherwise the end of the old file
            // would stay behind it.
            EXPECT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
            data.write(text.toUtf8());
        }
        return ErrorOf([&] { FScripts->RunXMLDBScript(file, Memo, Label, Progress); });
    }
    QString MemoText() { return FHost.Controls[Memo].Text; }

    // The order of members is also the order of dependence: the host outlives the module, the
    // module the scripts that refer to it, and the signer the script that uses its creator.
    TFakeSetupHost FHost;
    QTemporaryDir FFolder;
    std::unique_ptr<TempDatabase> FDatabase;
    setup::TDM1 FDM;
    std::unique_ptr<setup::TDMSetupScripts> FScripts;
    TXMLDBSignature FSigner{WendlorRegistry().XMLDBScriptKey()};
    TXMLDBScript FScript;
};

TEST_F(SetupScriptsTest, RunsEnabledNewerItemsInVersionOrder)
{
    // Added out of order on purpose of the check: this item stores the minor version that it
    // finds, so 1 in the row proves that 4.1 ran and wrote its version first.
    AddSQL(QStringLiteral("4.2"), QStringLiteral("insert into T_LOG values (42, (select MINORVERSION from POPISDB));"));
    AddSQL(QStringLiteral("4.1"), QStringLiteral("insert into T_LOG values (41, 'a');"));
    // Disabled, so it is passed over although it is newer than the database.
    AddSQL(QStringLiteral("4.3"), QStringLiteral("insert into T_LOG values (43, 'a');"), false);
    // Equal to the database's version. An item has to be strictly newer to run.
    AddSQL(QStringLiteral("4.0"), QStringLiteral("insert into T_LOG values (40, 'a');"));

    EXPECT_EQ(Run(), QString());
    EXPECT_EQ(LogIds(), QStringLiteral("41,42"));
    // The 4.2 item saw the version the 4.1 item wrote.
    EXPECT_EQ(Value(QStringLiteral("select TXT from T_LOG where ID = 42")).toString(), QStringLiteral("1"));
    EXPECT_EQ(Version(), QStringLiteral("4.2.0"));
    const QString memo = MemoText();
    EXPECT_LT(memo.indexOf(QStringLiteral("update na verzi 4.1.0.0")), memo.indexOf(QStringLiteral("update na verzi 4.2.0.0")));
    EXPECT_FALSE(memo.contains(QStringLiteral("verzi 4.0.0.0")));
    EXPECT_TRUE(memo.contains(QStringLiteral("Potvrzuji transakci")));
    // The windows belong to the run only.
    EXPECT_EQ(FDM.Memo(), 0);
    EXPECT_EQ(FDM.Label(), 0);
}

TEST_F(SetupScriptsTest, NothingNewerLeavesTheMemoWithoutHeaders)
{
    AddSQL(QStringLiteral("3.9"), QStringLiteral("insert into T_LOG values (39, 'a');"));
    EXPECT_EQ(Run(), QString());
    EXPECT_FALSE(MemoText().contains(QStringLiteral("update na verzi")));
    EXPECT_EQ(Version(), QStringLiteral("4.0.0"));
}

TEST_F(SetupScriptsTest, HeaderIsPaddedAlternately)
{
    const QString header = setup::TDMSetupScripts::ItemHeader(TMDBVersion::Create(4, 3, 9, 0));
    // The text with its two spaces has 25 characters and gets 29 stars. An odd count puts the
    // extra star on the left: 15, 25 and 14 make 54.
    EXPECT_EQ(header, QString(15, QLatin1Char('*')) + QStringLiteral(" update na verzi 4.3.9.0 ") + QString(14, QLatin1Char('*')));
}

TEST_F(SetupScriptsTest, TamperedItemRefusesTheWholeRun)
{
    AddSQL(QStringLiteral("4.1"), QStringLiteral("insert into T_LOG values (41, 'a');"));
    AddSQL(QStringLiteral("4.2"), QStringLiteral("insert into T_LOG values (42, 'a');"));

    // Only the second item is changed and the first is still valid. That 41 is missing as well
    // shows that all signatures are checked before any item runs.
    const QString error =
        Run([](QString AText) { return AText.replace(QStringLiteral("(42, 'a')"), QStringLiteral("(666, 'a')")); });
    EXPECT_TRUE(error.contains(QStringLiteral("4.2"))) << error.toStdString();
    EXPECT_EQ(LogIds(), QString());
    EXPECT_EQ(Version(), QStringLiteral("4.0.0"));
}

TEST_F(SetupScriptsTest, UnsignedItemIsRefused)
{
    AddSQL(QStringLiteral("4.1"), QStringLiteral("insert into T_LOG values (41, 'a');"));
    // An item without a signature is treated like one with a wrong signature, and the error names
    // its version.
    const QString error = Run([](QString AText) {
        return AText.remove(QRegularExpression(QStringLiteral("<SIGNATURE>[^<]*</SIGNATURE>"),
                                               QRegularExpression::CaseInsensitiveOption));
    });
    EXPECT_TRUE(error.contains(QStringLiteral("4.1"))) << error.toStdString();
    EXPECT_EQ(LogIds(), QString());
}

TEST_F(SetupScriptsTest, FailingItemKeepsTheOneBeforeAndNothingOfItself)
{
    AddSQL(QStringLiteral("4.1"), QStringLiteral("insert into T_LOG values (41, 'a');"));
    // The first statement succeeds and the second names a table that does not exist. Row 42 has to
    // vanish with it, because the item's statements share one transaction.
    AddSQL(QStringLiteral("4.2"), QStringLiteral("insert into T_LOG values (42, 'a');\ninsert into T_NIC values (1);"));
    AddSQL(QStringLiteral("4.3"), QStringLiteral("insert into T_LOG values (43, 'a');"));

    EXPECT_TRUE(Run().contains(QStringLiteral("T_NIC")));
    // Each item commits together with its version number, so 4.1 stays complete and a later run
    // can start from there. Item 4.3 is not tried after the failure.
    EXPECT_EQ(LogIds(), QStringLiteral("41"));
    EXPECT_EQ(Version(), QStringLiteral("4.1.0"));
    EXPECT_TRUE(MemoText().contains(QStringLiteral("Odvolávám transakci")));
    EXPECT_TRUE(FDM.LastSQLErr().contains(QStringLiteral("T_NIC")));
    // No transaction is left open after the error, so the module can be used again.
    EXPECT_FALSE(FDM.IBCTrVezedoru().Active());
}

TEST_F(SetupScriptsTest, LanguageIsMatchedAsTheRunnerDefines)
{
    struct TCase
    {
        QString Language;
        QString Error;
    };
    // SQL must be written in capitals, while the name of the Pascal language is accepted in any
    // case.
    const TCase cases[] = {
        {QStringLiteral("sql"), QStringLiteral("Neznámý skriptovací jazyk \"sql\"")},
        {QStringLiteral("PascalScript"), QString()},
        {QStringLiteral("SQL"), QString()},
    };
    // Rises after the refused case too, so each item is newer than the database and cannot be
    // passed over for its version.
    int version = 1;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Language.toStdString());
        FScript.Versions().Clear();
        // This only picks the text of the script; whether the language is accepted is left to the
        // runner.
        const bool pascal = c.Language.compare(QStringLiteral("PASCALSCRIPT"), Qt::CaseInsensitive) == 0;
        AddItem({QStringLiteral("4.%1").arg(version), c.Language,
                 pascal ? QStringLiteral("begin ExecSQL('insert into T_LOG values (%1, ''p'')'); end.").arg(version)
                        : QStringLiteral("insert into T_LOG values (%1, 's');").arg(version)});
        EXPECT_EQ(Run(), c.Error);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from T_LOG where ID = %1").arg(version)).toInt(),
                  c.Error.isEmpty() ? 1 : 0);
        ++version;
    }
}

TEST_F(SetupScriptsTest, ParameterCountIsCheckedBeforeExecuting)
{
    // Two values for three question marks. The exact message shows that the count is compared by
    // the function and not reported by the database.
    const QVariantList two{1, 2};
    EXPECT_EQ(ErrorOf([&] {
                  FScripts->ExecSQLParams(QStringLiteral("insert into T_LOG (ID, TXT) values (? + ?, ?)"), &two);
              }),
              QStringLiteral("Nesprávný počet parametrů pro funkci ExexSQLParams"));
    const QVariantList three{5, 2, QStringLiteral("x")};
    // The first two values are added by the statement, 5 + 2 = 7, and one row is affected. No
    // transaction was open before the call, so it commits its own work.
    EXPECT_EQ(FScripts->ExecSQLParams(QStringLiteral("insert into T_LOG (ID, TXT) values (? + ?, ?)"), &three), 1);
    EXPECT_EQ(LogIds(), QStringLiteral("7"));
    EXPECT_FALSE(FDM.IBCTrVezedoru().Active());
}

TEST_F(SetupScriptsTest, DDLThroughExecSQLReconnectsAfterTheItem)
{
    // A table created through ExecSQL is counted as a structure change, which makes the runner
    // disconnect and connect again after the item. The next item can then use T_NEW.
    AddItem({QStringLiteral("4.1"), QStringLiteral("PASCALSCRIPT"),
             QStringLiteral("begin ExecSQL('create table T_NEW (ID integer)'); end.")});
    AddSQL(QStringLiteral("4.2"), QStringLiteral("insert into T_NEW values (1);"));
    EXPECT_EQ(Run(), QString());
    const QString memo = MemoText();
    // One disconnect for two items: the second item only inserts and causes none. The counter is
    // back at 0 after the reconnect.
    EXPECT_EQ(memo.count(QStringLiteral("Odpojuji databázi")), 1);
    EXPECT_TRUE(memo.contains(QStringLiteral("Připojuji databázi")));
    EXPECT_EQ(FDM.DDLCount(), 0);
    EXPECT_TRUE(FDM.IBCConVezedoru().IsConnected());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from T_NEW")).toInt(), 1);
}

TEST_F(SetupScriptsTest, MissingReleaseColumnIsAddedWithItsDescription)
{
    // The module lets go of the database while the column is dropped, so its connection neither
    // holds the table nor keeps the old structure in mind.
    FDM.IBCConVezedoru().Detach();
    Exec(QStringLiteral("alter table POPISDB drop RELEASEVERSION"));
    FDM.IBCConVezedoru().Attach(FDatabase->Params());
    AddSQL(QStringLiteral("4.1.3"), QStringLiteral("insert into T_LOG values (41, 'a');"));

    EXPECT_EQ(Run(), QString());
    // The test's own connection is renewed as well, so it reads the table with the column that the
    // runner has added.
    FDatabase->Db().Detach();
    FDatabase->Db().Attach(FDatabase->Params());
    EXPECT_EQ(Value(QStringLiteral("select trim(RDB$DESCRIPTION) || '/' || RDB$FIELD_POSITION from RDB$RELATION_FIELDS "
                                   "where RDB$RELATION_NAME = 'POPISDB' and RDB$FIELD_NAME = 'RELEASEVERSION'"))
                  .toString(),
              QStringLiteral("Číslo release/3"));
    EXPECT_EQ(Version(), QStringLiteral("4.1.3"));
}

TEST_F(SetupScriptsTest, AddFieldRefusesNamesThatAreNotPlain)
{
    // A table name cannot be passed as a parameter and becomes part of the statement's text, so it
    // has to be a plain name. The count of two columns below shows that nothing was altered.
    EXPECT_FALSE(ErrorOf([&] { FScripts->AddField(QStringLiteral("T_LOG; drop table X"), QStringLiteral("A"),
                                                  QStringLiteral("integer"), QString(), 1); })
                     .isEmpty());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'T_LOG'")).toInt(), 2);
}

TEST_F(SetupScriptsTest, EveryScriptFunctionWorks)
{
    // Quotes are doubled once for Pascal, so ''a'' reaches the database as 'a'. The bytes C5 BE
    // are the UTF-8 form of ž, which checks that the script's text is decoded and not shown byte
    // by byte.
    FScripts->RunPascalScript(QStringLiteral(
        "var c: Char; s: string;\n"
        "begin\n"
        "  WriteMsg(UTF8Decode(#$C5#$BE));\n"
        "  ExecSQL('insert into T_LOG values (1, ''a'')');\n"
        "  ExecSQLParams('insert into T_LOG values (?, ?)', [2, 'b']);\n"
        "  WriteMsgFmt('hodnota %s', [QueryValue('select TXT from T_LOG where ID = 2', 0)]);\n"
        "  AddField('T_LOG', 'POZN', 'varchar(10)', 'Poznámka ''x''', 2);\n"
        "  s := DecodeRC(EncodeDate(1985, 3, 7), '1234', c);\n"
        "  WriteMsg(s + '/' + c);\n"
        "  ShowProgress('Krok', 40);\n"
        "  HideProgress();\n"
        "end."));
    // The script leaves its transaction open. Without this commit the test's own connection would
    // see neither the rows nor the new column.
    FDM.IBCTrVezedoru().Commit();
    const QString memo = MemoText();
    EXPECT_TRUE(memo.contains(QStringLiteral("ž")));
    EXPECT_TRUE(memo.contains(QStringLiteral("hodnota b")));
    EXPECT_TRUE(memo.contains(QStringLiteral("Přidávám pole POZN do tabulky T_LOG na pozici 2")));
    EXPECT_EQ(LogIds(), QStringLiteral("1,2"));
    EXPECT_EQ(FHost.Controls[Memo].Text.count(QLatin1Char('/')), 1);
    // ShowProgress had set the label and the bar; HideProgress empties the one and hides the
    // other.
    EXPECT_EQ(FHost.Controls[Label].Text, QString());
    EXPECT_FALSE(FHost.Controls[Progress].Visible);
    // The two ALTER statements and the comment.
    EXPECT_EQ(FDM.DDLCount(), 3);
    EXPECT_EQ(Value(QStringLiteral("select trim(RDB$DESCRIPTION) from RDB$RELATION_FIELDS "
                                   "where RDB$RELATION_NAME = 'T_LOG' and RDB$FIELD_NAME = 'POZN'"))
                  .toString(),
              QStringLiteral("Poznámka 'x'"));
}

TEST_F(SetupScriptsTest, ScriptsSeeTheModulesConnectionAndTransaction)
{
    // The objects named transaction and database are the module's own: the count of 2 includes row
    // 6, which is not committed yet at that point.
    FScripts->RunPascalScript(QStringLiteral("begin\n"
                                             "  ExecSQL('insert into T_LOG values (5, ''t'')');\n"
                                             "  transaction.StartTransaction;\n"
                                             "  ExecSQL('insert into T_LOG values (6, ''t'')');\n"
                                             "  WriteMsg(database.QueryValue('select count(*) from T_LOG', 0));\n"
                                             "  if transaction.Active then transaction.Commit;\n"
                                             "end."));
    // The commit made by the script ended the module's transaction, so the test's connection sees
    // both rows without a commit here.
    EXPECT_FALSE(FDM.IBCTrVezedoru().Active());
    EXPECT_EQ(LogIds(), QStringLiteral("5,6"));
    EXPECT_TRUE(MemoText().contains(QStringLiteral("2")));
}

TEST_F(SetupScriptsTest, ScriptsDatasetReadsInTheModulesTransaction)
{
    // The row is not committed: the dataset sees it only inside the
    // module's transaction.
    FScripts->RunPascalScript(QStringLiteral("begin\n"
                                             "  ExecSQL('insert into T_LOG values (7, ''t'')');\n"
                                             "  dataset.SQL.Text := 'select ID from T_LOG';\n"
                                             "  dataset.Open;\n"
                                             "  WriteMsg('ID=' + dataset.FieldByName('ID').AsString);\n"
                                             "  dataset.Close;\n"
                                             "end."));
    EXPECT_TRUE(MemoText().contains(QStringLiteral("ID=7"))) << MemoText().toStdString();
    // Closing the dataset does not end the transaction that it read in. TearDown rolls the row
    // back.
    EXPECT_TRUE(FDM.IBCTrVezedoru().Active());
}

TEST_F(SetupScriptsTest, PascalFailureNamesThePosition)
{
    const QString error = ErrorOf([&] { FScripts->RunPascalScript(QStringLiteral("begin\n  x := ;\nend.")); });
    // The faulty expression stands on the second line of the script; the column follows after the
    // colon.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Chyba při spuštění pascal scriptu pozice: 2:"))) << error.toStdString();
}

TEST_F(SetupScriptsTest, EvaluateSeesTheLastProgram)
{
    FScripts->RunPascalScript(QStringLiteral("var n: integer; begin n := 6; end."));
    // Evaluate works with the variables left by the last program, so n is still 6 and the result
    // is 42.
    EXPECT_EQ(FScripts->Evaluate(QStringLiteral("n * 7")).ToInt(), 42);
}

} // namespace
