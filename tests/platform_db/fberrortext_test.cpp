// The Czech explanations of the engine's errors, checked on the errors the
// engine really reports wherever a test can bring them about.
#include "platform/db/FbErrorText.h"
#include "platform/db/Service.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using namespace db;
using testsupport::TempDatabase;

namespace {

// The error that AAction raises.
EFbError Raised(const std::function<void()> &AAction)
{
    // Anything AAction returns is dropped; what counts is the exception. An exception of another
    // type is not caught here and reaches the test framework as a failure of the running test.
    try {
        AAction();
    } catch (const EFbError &error) {
        return error;
    }
    // Reached when AAction ends without an error. The failure is recorded without stopping the
    // test, and the empty error returned here lets the caller go on to its comparisons, which then
    // fail as well.
    ADD_FAILURE() << "no error";
    return EFbError(QString());
}

// A table T with a unique column V and a table C that refers to it, one
// row in each.
class FbErrorTextTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so no test sees rows or changes left by another.
    void SetUp() override
    {
        Database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        // The order matters: the unique index and the reference need T to exist, and the row of C
        // refers to ID 1, so T's row must be there first. The cases further down count on exactly
        // these values, such as V = 1 in row 1.
        for (const char *sql : {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)",
                                "CREATE UNIQUE INDEX UX_T_V ON T (V)",
                                "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, TID INTEGER REFERENCES T (ID))",
                                "INSERT INTO T VALUES (1, 1)", "INSERT INTO C VALUES (1, 1)"})
            Exec(Db(), QString::fromLatin1(sql));
    }

    Attachment &Db() { return Database->Db(); }
    // Joins the name to the folder of the temporary database without checking it, so a name may
    // stand for a file that does not exist or may hold a further slash.
    QString Path(const QString &AName) const { return Database->Folder() + QLatin1Char('/') + AName; }
    static void Exec(Attachment &AAttachment, const QString &ASql, Transaction *ATransaction = nullptr)
    {
        Statement::ExecuteSql(AAttachment, ATransaction, ASql);
    }
    // Fills in the database alone; user, character set and the rest keep the defaults of
    // ConnectParams.
    static ConnectParams Params(const QString &ADatabase)
    {
        ConnectParams params;
        params.Database = ADatabase;
        return params;
    }
    // A new database file of its own, detached.
    QString NewDatabase(const QString &AName)
    {
        // The attachment is local, so it is gone when the path is returned. The callers rely on
        // that: they go on to take away the file's write permission or to shut the database down.
        Attachment attachment;
        attachment.Create(Params(Path(AName)));
        return Path(AName);
    }
    // The error of a second attachment that writes the row a running
    // transaction of the first one has changed.
    EFbError BlockedBy(const TransactionOptions &AOptions, const QString &ASql)
    {
        // Nothing commits this transaction, so the change to row 1 stays pending for as long as
        // the function runs. Its update must not last either: the later case that inserts (2, 1)
        // violates the unique index only while row 1 still has V = 1.
        Transaction holder(Db());
        holder.Start();
        Exec(Db(), QStringLiteral("UPDATE T SET V = 2 WHERE ID = 1"), &holder);
        // Declared after the holder and so destroyed before it: the holder still keeps its lock
        // when the blocked statement fails and its transaction ends.
        auto other = Database->OpenAnother();
        Transaction waiting(*other, AOptions);
        waiting.Start();
        // QueryValue runs whatever statement the case passes, an UPDATE as well as a SELECT; its
        // result does not matter because the lock conflict has to raise.
        return Raised([&] { Statement::QueryValue(*other, &waiting, ASql); });
    }

    std::unique_ptr<TempDatabase> Database;
};

// The texts kept as constants here are each expected by two cases, reached by different errors;
// the others stand in the table beside their single case.
const QString LostConnection = QStringLiteral(
    "Spojení s databází bylo přerušeno; co nebylo uloženo, se neuložilo. Zkontrolujte připojení k síti, případně "
    "počkejte, až bude databázový server opět v provozu, a přihlaste se k databázi znovu.");
const QString NoPermission = QStringLiteral(
    "K této akci nemáte v databázi oprávnění, nebo do souboru databáze nesmíte zapisovat. Požádejte správce "
    "databáze o přidělení práv; u místní databáze ověřte, že do souboru databáze a do složky s daty smíte "
    "zapisovat.");
const QString RecordInUse = QStringLiteral("Záznam právě upravuje jiný uživatel nebo jiné okno programu. Počkejte, až "
                                           "úpravu dokončí, načtěte data znovu a akci opakujte.");
const QString DuplicateValue = QStringLiteral("Záznam se stejnou hodnotou již v databázi existuje a hodnota musí být "
                                              "jedinečná. Zadejte jinou hodnotu, nebo upravte existující záznam.");

// Goes through a table of errors and compares the advice, and the full text for the user, with the
// expected Czech wording. The cases share one database in table order, so a case must leave T and
// C as it found them; the statements meant to change them fail or are not committed.
TEST_F(FbErrorTextTest, EachKnownErrorIsExplainedInCzechAboveTheEnginesText)
{
    struct TCase
    {
        const char *Name;
        // A function and not a ready error, so that the error is brought about when the loop
        // reaches the case, under the trace that names it. The lambdas capture by reference, which
        // holds because they are called before this test returns.
        std::function<EFbError()> Error; // the engine's own where it can be had here
        QString Advice;
    };
    const TCase cases[] = {
        {"missing database file", [&] { return Raised([&] { Attachment(Params(Path("chybi.fdb"))); }); },
         QStringLiteral("Soubor databáze nelze otevřít: neexistuje, nebo k němu nemáte přístup. Zkontrolujte umístění "
                        "databáze v nastavení programu a práva k souboru databáze a ke složce s daty.")},
        {"database file in a folder that cannot be made",
         [&] {
             // An ordinary file takes the name that the path below uses as a folder. So
             // soubor/nova.fdb has no folder to go into and none can be made, and creating the
             // database has to fail.
             QFile file(Path("soubor"));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return Raised([&] { Attachment().Create(Params(Path("soubor/nova.fdb"))); });
         },
         QStringLiteral("Soubor databáze nelze vytvořit. Zkontrolujte, zda cílová složka existuje a zda do ní smíte "
                        "zapisovat.")},
        {"read-only database file",
         [&] {
             // The database is created while the folder and file are writable, and the write
             // permission is taken away afterwards. The case relies on the system enforcing the
             // permission bits for the account that runs the tests.
             const QString file = NewDatabase(QStringLiteral("jen_cteni.fdb"));
             QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
             return Raised([&] { Attachment(Params(file)); });
         },
         NoPermission},
        {"no right to a table",
         [&] {
             // The copy keeps the path and the other settings and changes the user. The attachment
             // itself stands outside Raised, so it has to succeed; the error comes from the
             // SELECT, for which this user holds no right on T.
             ConnectParams params = Database->Params();
             params.User = QStringLiteral("NEKDO");
             Attachment stranger(params);
             return Raised([&] { Statement::QueryValue(stranger, nullptr, QStringLiteral("SELECT COUNT(*) FROM T")); });
         },
         NoPermission},
        {"file that is no database",
         [&] {
             // The file is there and can be read, but its 4096 bytes are the letter x instead of a
             // database header. It is closed before the attempt so that the buffered bytes are on
             // disk.
             QFile file(Path("text.fdb"));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
             file.close();
             return Raised([&] { Attachment(Params(file.fileName())); });
         },
         QStringLiteral("Soubor není databází tohoto programu, nebo je poškozený. Zkontrolujte umístění databáze "
                        "v nastavení programu; poškozenou databázi obnovte ze zálohy.")},
        {"server not reachable",
         [&] { return Raised([&] { Attachment(Params(QStringLiteral("localhost/1:") + Path("x.fdb"))); }); },
         QStringLiteral("Databázový server není dostupný. Zkontrolujte připojení k síti a název serveru v nastavení "
                        "programu a ověřte, že server běží; nepomůže-li to, obraťte se na správce sítě.")},
        {"connection lost",
         [&] {
             // One attachment ends the other: the second reads its own connection number, the
             // first deletes the row with that number from MON$ATTACHMENTS, which makes the engine
             // close that connection, and the next query on the second one fails.
             auto other = Database->OpenAnother();
             const QVariant id =
                 Statement::QueryValue(*other, nullptr, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
             Statement::ExecuteSql(Db(), nullptr, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :I"),
                                   {{QStringLiteral("I"), id}});
             return Raised([&] { Statement::QueryValue(*other, nullptr, QStringLiteral("SELECT COUNT(*) FROM T")); });
         },
         LostConnection},
        {"database shut down",
         [&] {
             // The file is detached already, and a forced full shutdown with a time of 0 does not
             // wait for anyone. After it the database refuses new attachments, so the attachment
             // itself is what Raised runs.
             const QString file = NewDatabase(QStringLiteral("udrzba.fdb"));
             Service(ServiceParams{}).Shutdown(file, Service::ShutdownMode::Full, Service::ShutdownKind::Force, 0);
             return Raised([&] { Attachment(Params(file)); });
         },
         QStringLiteral("Databáze je odpojena kvůli údržbě. Počkejte, až ji správce databáze opět zpřístupní, "
                        "a přihlaste se znovu.")},
        {"record changed by another transaction",
         [&] {
             // Without waiting, the update of row 1 fails at once on the pending change of the
             // holder.
             TransactionOptions noWait;
             noWait.Wait = false;
             return BlockedBy(noWait, QStringLiteral("UPDATE T SET V = 3 WHERE ID = 1"));
         },
         RecordInUse},
        {"lock time-out",
         [&] {
             // This isolation level locks whole tables, so even a plain SELECT on T collides with
             // the holder's pending write. The time limit is essential: the holder ends only after
             // BlockedBy returns, on the same thread, so a wait without a limit would not end.
             TransactionOptions stable;
             stable.IsolationLevel = TransactionOptions::Isolation::SnapshotTableStability;
             stable.LockTimeout = 1;
             return BlockedBy(stable, QStringLiteral("SELECT COUNT(*) FROM T"));
         },
         RecordInUse},
        {"primary key violated", [&] { return Raised([&] { Exec(Db(), QStringLiteral("INSERT INTO T VALUES (1, 5)")); }); },
         DuplicateValue},
        {"unique index violated", [&] { return Raised([&] { Exec(Db(), QStringLiteral("INSERT INTO T VALUES (2, 1)")); }); },
         DuplicateValue},
        {"reference to a missing record",
         [&] { return Raised([&] { Exec(Db(), QStringLiteral("INSERT INTO C VALUES (2, 99)")); }); },
         QStringLiteral("Záznam odkazuje na položku, která v databázi neexistuje (mohl ji mezitím odstranit jiný "
                        "uživatel). Vyberte existující položku a uložte záznam znovu.")},
        {"record still referred to",
         [&] { return Raised([&] { Exec(Db(), QStringLiteral("DELETE FROM T WHERE ID = 1")); }); },
         QStringLiteral("Záznam nelze odstranit ani změnit jeho klíč, protože na něj odkazují jiné záznamy. Nejprve "
                        "odstraňte nebo upravte záznamy, které na něj odkazují.")},
        // The codes below as the engine reports them, for the cases a test
        // cannot bring about here.
        {"wrong password on the server",
         [] {
             // The constructor takes the text, the engine's codes and the SQL code. The advice is
             // looked up from the codes alone, so the text matters here just for the part shown
             // under the explanation.
             return EFbError(QStringLiteral("Your user name and password are not defined. Ask your database "
                                            "administrator to set up a Firebird login."),
                             {isc_login}, -902);
         },
         QStringLiteral("Uživatelské jméno nebo heslo není správné, nebo uživatel na databázovém serveru neexistuje. "
                        "Zkontrolujte je (záleží na velikosti písmen) a přihlaste se znovu; chybějící účet nebo "
                        "zapomenuté heslo vyřeší správce databáze.")},
        {"lock folder refused",
         [] {
             // The advice says that the folder is named in the details, which holds because the
             // engine's text, with its path in the last line, is put below the explanation.
             return EFbError(QStringLiteral("operating system directive access failed\nPermission denied\n/tmp/firebird/"),
                             {isc_sys_request, isc_random}, -902);
         },
         QStringLiteral("Databázový stroj nemá přístup ke své složce zámků (je uvedena v podrobnostech). Ověřte, že "
                        "složka existuje a že do ní smíte zapisovat; nepomůže-li to, obraťte se na správce počítače.")},
        {"connection to the server broken",
         [] {
             // The general network code comes first here, yet the expected advice is the one for a
             // lost connection and not for an unreachable server: the read error beside it means
             // that a connection existed and broke.
             return EFbError(QStringLiteral("Unable to complete network request to host \"srv\".\nError reading data "
                                            "from the connection."),
                             {isc_network_error, isc_net_read_err}, -902);
         },
         LostConnection},
        {"read-only database",
         [] { return EFbError(QStringLiteral("attempted update on read-only database"), {isc_read_only_database}, -817); },
         QStringLiteral("Databáze je jen pro čtení, změny do ní nelze zapsat. Požádejte správce databáze, aby ji "
                        "přepnul do režimu pro čtení i zápis.")},
        {"file cut short",
         [] {
             return EFbError(QStringLiteral("I/O error during \"read\" operation for file \"/data/x.fdb\"\nFile size "
                                            "is less than expected"),
                             {isc_io_error, isc_random}, -902);
         },
         QStringLiteral("Při čtení nebo zápisu souboru databáze došlo k chybě. Zkontrolujte, zda je disk dostupný a zda "
                        "na něm zbývá volné místo; nepomůže-li to, obraťte se na správce počítače.")},
        {"reference violated",
         [] {
             // The two cases above with real references expect advice for one side each, the
             // missing record or the record still referred to. With this code alone the side is
             // not known, so the expected wording covers both.
             return EFbError(QStringLiteral("violation of FOREIGN KEY constraint \"FK\" on table \"C\""),
                             {isc_foreign_key}, -530);
         },
         QStringLiteral("Změna by porušila vazbu mezi záznamy. Zkontrolujte, zda odkazované záznamy existují a zda na "
                        "měněný záznam neodkazují jiné.")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Brought about once and kept for the checks below, since a second call would repeat steps
        // such as creating the same database file.
        const EFbError error = c.Error();
        EXPECT_EQ(FbErrorAdvice(error.Codes()), c.Advice);
        // The error keeps the engine's text; what the user reads has the
        // explanation first and that text below it.
        EXPECT_FALSE(error.Message().isEmpty());
        // Guards the layout checked next: if the message already held the advice, the user would
        // read it twice.
        EXPECT_FALSE(error.Message().contains(c.Advice));
        EXPECT_EQ(FbErrorUserText(error), c.Advice + QStringLiteral("\n\nPodrobnosti:\n") + error.Message());
    }
}

// The other half of the contract: where no explanation is known, the advice is empty and the user
// gets the bare message, without the heading for details.
TEST_F(FbErrorTextTest, OtherErrorsKeepTheirText)
{
    // Left unattached on purpose, so that the second error comes from using a connection that was
    // not opened, while the first is a syntax error reported for a live one.
    Attachment closed;
    const EFbError errors[] = {
        Raised([&] { Statement::QueryValue(Db(), nullptr, QStringLiteral("SELECT FROM")); }),
        Raised([&] { Statement::QueryValue(closed, nullptr, QStringLiteral("SELECT 1 FROM RDB$DATABASE")); }),
    };
    for (const EFbError &error : errors) {
        SCOPED_TRACE(error.what());
        EXPECT_TRUE(FbErrorAdvice(error.Codes()).isEmpty());
        EXPECT_EQ(FbErrorUserText(error), error.Message());
    }
}

} // namespace
