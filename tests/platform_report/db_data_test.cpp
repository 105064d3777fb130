// Reports over a real (embedded) Firebird database: the template's queries
// with parameters from variables and from the master record, SQL set by
// the script, pictures from blobs, the transaction rules (reads only) and
// a db::DataSet published by the program.

#include "LayoutTestSupport.h"

#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"


using namespace layout_test;
using testsupport::TempDatabase;

namespace {

// Called both to fill the blob and to check the report's picture, so it must give the same bytes
// each time.
QByteArray Png()
{
    return ImageBytes("PNG", 3, 2, Qt::blue);
}

// Gives each test a fresh database with firms 1 Alfa, 2 Beta and 3 Gama. Eva and Jan belong to
// firm 2, Petr to firm 1 and nobody to firm 3, which covers a master record without details. Only
// Eva has a photo.
class DbReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        db::Attachment &a = database->Db();
        // The tables are created outside any transaction of the fixture, since Firebird lets rows
        // be inserted into a table only once its creation is committed.
        db::Statement::ExecuteSql(a, nullptr, QStringLiteral("CREATE TABLE FIRMY (ID INTEGER NOT NULL PRIMARY KEY, NAZEV VARCHAR(40))"));
        db::Statement::ExecuteSql(a, nullptr, QStringLiteral("CREATE TABLE OSOBY (ID INTEGER NOT NULL PRIMARY KEY, IDFIRMY INTEGER, "
                                                             "JMENO VARCHAR(40), FOTO BLOB SUB_TYPE 0)"));
        for (const auto &[id, name] : std::vector<std::pair<int, QString>>{{1, QStringLiteral("Alfa")}, {2, QStringLiteral("Beta")},
                                                                           {3, QStringLiteral("Gama")}})
            db::Statement::ExecuteSql(a, nullptr, QStringLiteral("INSERT INTO FIRMY (ID, NAZEV) VALUES (:ID, :N)"),
                                      {{QStringLiteral("ID"), id}, {QStringLiteral("N"), name}});
        // The values are ID, IDFIRMY, JMENO and FOTO in that order, and the insert below picks
        // them by position. An empty QVariant means no photo.
        const QVariantList people[] = {{1, 2, QStringLiteral("Eva"), Png()}, {2, 2, QStringLiteral("Jan"), QVariant()},
                                       {3, 1, QStringLiteral("Petr"), QVariant()}};
        for (const QVariantList &p : people)
            db::Statement::ExecuteSql(a, nullptr, QStringLiteral("INSERT INTO OSOBY (ID, IDFIRMY, JMENO, FOTO) VALUES (:ID, :F, :J, :FOTO)"),
                                      {{QStringLiteral("ID"), p[0]}, {QStringLiteral("F"), p[1]}, {QStringLiteral("J"), p[2]},
                                       {QStringLiteral("FOTO"), p[3]}});
    }

    // Joins all names in ID order, so one comparison with "Alfa,Beta,Gama" shows that no firm was
    // deleted, renamed or added.
    QString FirmNames()
    {
        return db::Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT LIST(NAZEV, ',') FROM (SELECT NAZEV FROM FIRMY ORDER BY ID)"))
            .toString();
    }

    // Builds a master and detail report whose firm query is the caller's and must return ID and
    // NAZEV. The query for people holds only a placeholder, which the script replaces with
    // SQL_OSOBY, so the caller has to add that variable before preparing. Master="Firmy" lets the
    // people query take :ID from the current firm.
    static QString FirmsReport(const QString &AFirmsSql)
    {
        // The SQL is escaped because it becomes XML text: "ID >= :OD" is written as "ID &gt;=
        // :OD", and reading the template turns it back.
        return OnePage(QStringLiteral(R"(
  <MasterData Name="Firma" DataSet="Firmy" Height="6">
    <Memo Name="Nazev" Width="50" Height="6">[Firmy['NAZEV']]</Memo>
    <DetailData Name="Osoba" DataSet="Osoby" Height="20">
      <Memo Name="Jmeno" Left="5" Width="50" Height="6">[Osoby['JMENO']]</Memo>
      <Picture Name="Foto" Left="60" Width="15" Height="20" DataSet="Osoby" Field="FOTO"/>
    </DetailData>
  </MasterData>)"),
                       QStringLiteral(R"(
<Variable Name="Od" Value="1"/>
<Query Name="Firmy"><Sql>%1</Sql><Param Name="OD" Value="Od"/></Query>
<Query Name="Osoby" Master="Firmy"><Sql>select 'nahrazeno skriptem' from RDB$DATABASE</Sql></Query>
<Script>begin Osoby.SQL := SQL_OSOBY; end.</Script>)")
                           .arg(AFirmsSql.toHtmlEscaped()));
    }

    // Reports and transactions are locals of the tests, so they are destroyed before the database
    // they use.
    std::unique_ptr<TempDatabase> database;
};

TEST_F(DbReport, QueriesTakeParametersFromVariablesAndTheMasterRecord)
{
    report::Report report;
    // Takes precedence over the value 1 in the template, so :OD is 2 and Alfa is left out.
    report.GetScript().AddVariable(QStringLiteral("Od"), QStringLiteral("Variant"), ScriptValue(2));
    report.GetScript().AddVariable(QStringLiteral("SQL_OSOBY"), QStringLiteral("string"),
                                   ScriptValue(QStringLiteral("select JMENO, FOTO from OSOBY where IDFIRMY = :ID order by ID")));
    report.LoadFromString(FirmsReport(QStringLiteral("select ID, NAZEV from FIRMY where ID >= :OD order by ID")));
    report.SetDatabase(&database->Db());
    ASSERT_TRUE(report.Prepare());
    const report::PreparedPage &page = report.Pages().Pages.at(0);
    // Details follow their master: Beta with Eva and Jan, then Gama with nobody. Petr is missing
    // because his firm, Alfa, was not selected.
    EXPECT_EQ((QStringList{"Beta", "Eva", "Jan", "Gama"}), Texts(page)) << Joined(Texts(page));
    const auto photos = Named(page, QStringLiteral("Foto"), report::PrimitiveKind::Picture);
    // Jan's row has no photo and must produce no picture at all, not an empty one.
    ASSERT_EQ(1u, photos.size());
    // The blob must arrive byte for byte, without being encoded again. The format comes from the
    // data, as the template does not name one.
    EXPECT_EQ(Png(), photos[0].ImageData);
    EXPECT_EQ(QByteArray("png"), photos[0].ImageFormat);
}

TEST_F(DbReport, QueriesOnlyRead)
{
    struct Case
    {
        QString sql;
        QString expected;
    };
    // Each case gets past a simpler check: a plain update, a delete whose first word is hidden
    // behind a comment, a block that returns the right columns but deletes first, and a select
    // that locks rows. The expected Czech text says that the query may only read data.
    const std::vector<Case> cases{
        {QStringLiteral("update FIRMY set NAZEV = 'x'"), QStringLiteral("smí data jen číst")},
        {QStringLiteral("/* komentář */ delete from FIRMY"), QStringLiteral("smí data jen číst")},
        {QStringLiteral("execute block returns (ID integer, NAZEV varchar(40)) as begin delete from FIRMY; ID = 1; NAZEV = 'x'; suspend; end"),
         QStringLiteral("smí data jen číst")},
        {QStringLiteral("select ID, NAZEV from FIRMY where ID >= :OD for update with lock"), QStringLiteral("smí data jen číst")},
    };
    for (const Case &c : cases) {
        report::Report report;
        // The script refers to SQL_OSOBY in each run, so it needs a harmless value even though the
        // firm query is the one under test.
        report.GetScript().AddVariable(QStringLiteral("SQL_OSOBY"), QStringLiteral("string"), ScriptValue(QStringLiteral("select 1 from RDB$DATABASE")));
        report.LoadFromString(FirmsReport(c.sql), QStringLiteral("EV$CTENI.fr3"));
        report.SetDatabase(&database->Db());
        // The message has to name the band Firma too, so that a template's author can find the
        // query at fault.
        const QString message = ErrorOf([&] { report.Prepare(); });
        EXPECT_TRUE(message.contains(c.expected)) << c.sql.toStdString() << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("objekt Firma"))) << message.toStdString();
    }
    // Checked once after the loop, since all the cases ran against the same table and any write
    // that got through would show here.
    EXPECT_EQ(QStringLiteral("Alfa,Beta,Gama"), FirmNames());
}

TEST_F(DbReport, OwnTransactionIsReadOnlyAndTheProgramsIsLeftAsItWas)
{
    // A selectable procedure may write; in the report's own read-only
    // transaction the engine refuses it.
    db::Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral(
        "CREATE PROCEDURE SMAZ RETURNS (ID INTEGER, NAZEV VARCHAR(40)) AS BEGIN DELETE FROM FIRMY; ID = 1; NAZEV = 'x'; SUSPEND; END"));
    {
        report::Report report;
        report.GetScript().AddVariable(QStringLiteral("SQL_OSOBY"), QStringLiteral("string"), ScriptValue(QStringLiteral("select 1 from RDB$DATABASE")));
        report.LoadFromString(FirmsReport(QStringLiteral("select ID, NAZEV from SMAZ where ID >= :OD")));
        report.SetDatabase(&database->Db());
        // The SQL text is an ordinary select, so nothing in it reveals the write, unlike the cases
        // in QueriesOnlyRead. Only the type of the error is checked.
        EXPECT_THROW(report.Prepare(), report::EReportError);
    }
    EXPECT_EQ(QStringLiteral("Alfa,Beta,Gama"), FirmNames());

    // The program's transaction: the report sees its uncommitted row; a
    // running one stays running, one the report had to start is ended.
    db::Transaction transaction(database->Db());
    transaction.Start();
    db::Statement::ExecuteSql(database->Db(), &transaction, QStringLiteral("INSERT INTO FIRMY (ID, NAZEV) VALUES (4, 'Delta')"));
    report::Report report;
    report.GetScript().AddVariable(QStringLiteral("SQL_OSOBY"), QStringLiteral("string"),
                                   ScriptValue(QStringLiteral("select JMENO, FOTO from OSOBY where IDFIRMY = :ID")));
    report.LoadFromString(FirmsReport(QStringLiteral("select ID, NAZEV from FIRMY where ID >= :OD order by ID")));
    // Makes the report read inside the program's transaction. Any other transaction would not see
    // firm 4, which is still uncommitted.
    report.SetDatabase(&database->Db(), &transaction);
    ASSERT_TRUE(report.Prepare());
    EXPECT_TRUE(AllTexts(report.Pages()).contains(QStringLiteral("Delta")));
    EXPECT_TRUE(transaction.Active());
    // Removes Delta, so the second run below must not find it.
    transaction.Rollback();

    db::Transaction idle(database->Db(), db::TransactionOptions::ReadOnlyCommitted());
    // The same report object is prepared again with a transaction that has not been started. The
    // report must start it, end it and build its pages anew, or Delta from the first run would
    // still be there.
    report.SetDatabase(&database->Db(), &idle);
    ASSERT_TRUE(report.Prepare());
    EXPECT_FALSE(idle.Active());
    EXPECT_FALSE(AllTexts(report.Pages()).contains(QStringLiteral("Delta")));
}

TEST_F(DbReport, ProgramDataSetReturnsToItsRecord)
{
    db::DataSet firms(&database->Db());
    firms.SetSelectSQL(QStringLiteral("select ID, NAZEV from FIRMY order by ID"));
    firms.Open();
    firms.SetRecNo(1);
    QList<int> moves;
    // Connected after SetRecNo, so the test's own positioning is not recorded and only moves
    // caused by the report are.
    QObject::connect(&firms, &db::DataSet::CurrentRowChanged, [&moves](int ARow) { moves << ARow; });

    report::ReportDbDataSet adapter(firms);
    // Differs on purpose from the name used in the template: the one passed to AddDataSet below is
    // what the expressions find.
    adapter.SetUserName(QStringLiteral("frxDBDataset1"));
    report::Report report;
    report.LoadFromString(OnePage(QStringLiteral(
        "<MasterData DataSet=\"Dataset\" Height=\"6\"><Memo Width=\"50\" Height=\"6\">[Dataset['NAZEV']] [Dataset.FieldByName('ID').AsInteger]</Memo>"
        "</MasterData>")));
    report.AddDataSet(&adapter, QStringLiteral("Dataset"));
    ASSERT_TRUE(report.Prepare());
    // Each text joins the two ways of reading a field, by index and through FieldByName, so the
    // first record gives "Alfa 1".
    EXPECT_EQ((QStringList{"Alfa 1", "Beta 2", "Gama 3"}), AllTexts(report.Pages()));
    // Back on its record; the grid saw no step of the walk, only the return.
    EXPECT_EQ(1, firms.RecNo());
    EXPECT_EQ(QList<int>{1}, moves);
    // The program opened the data set, so the report must leave it open when it finishes.
    EXPECT_TRUE(firms.Active());
}

} // namespace
