/*
 * Runs a db::DataSet against a real embedded database and checks its records, state and errors as
 * well as what ends up in the table. The fixture builds table OSOBA with three rows for each test
 * and puts a dataset with a recording container over it. Tests edit through the dataset, then look
 * at the table with separate Statement calls, which also play the part of another user. Calls
 * without a transaction stand outside the caller's update transaction, so that transaction has to
 * be committed before they can see its work.
 */
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

using namespace db;
using testsupport::TempDatabase;

namespace {

// Records what reaches the central handlers.
class RecordingContainer : public DataSetsContainer
{
public:
    void DataSetEventOccurred(DataSet &, DataSetEvent event) override { events << event; }
    // Returning true means the field has been filled here. False leaves the default to the
    // dataset, which is how STAV still gets its 3.
    bool ApplyDefaultValue(DataSet &dataSet, int field) override
    {
        if (dataSet.Field(field).DefaultSource.contains(QStringLiteral("CURRENT_USER"), Qt::CaseInsensitive)) {
            dataSet.SetValue(field, QStringLiteral("OPERATOR"));
            return true;
        }
        return false;
    }
    // The error arrives by reference, so the text set here is the one that the caller of Post()
    // catches.
    void DatabaseError(DataSet &, EFbError &error) override
    {
        if (error.IsKeyViolation())
            error.SetMessage(QStringLiteral("Zadaná hodnota klíče již existuje"));
    }
    QList<DataSetEvent> events;
};

class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        // Each column serves a case: STAV has a constant default, ZAPSAL one that depends on the
        // user, KOD a unique key, and C_CELE is computed by the server.
        Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral(
            "CREATE TABLE OSOBA (ID BIGINT NOT NULL PRIMARY KEY, JMENO VARCHAR(40) NOT NULL, PRIJMENI VARCHAR(40), "
            "STAV INTEGER DEFAULT 3, ZAPSAL VARCHAR(31) DEFAULT CURRENT_USER, KOD VARCHAR(10) UNIQUE, "
            "C_CELE COMPUTED BY (JMENO || ' ' || COALESCE(PRIJMENI, '')))"));
        Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("CREATE SEQUENCE GEN_OSOBA_ID"));
        // Only a null ID is filled from the sequence. The three rows below get 1, 2 and 3, the
        // next insert gets 4, and an insert that brings its own ID keeps it.
        Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral(
            "CREATE TRIGGER OSOBA_BI FOR OSOBA BEFORE INSERT AS BEGIN "
            "IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_OSOBA_ID; END"));
        // One value for :J fills both columns, so the codes "Adam", "Běla" and "Cyril" are already
        // taken in the unique KOD.
        for (const char *name : {"Adam", "Běla", "Cyril"})
            Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("INSERT INTO OSOBA (JMENO, KOD) VALUES (:J, :J)"),
                                  {{"J", QString::fromUtf8(name)}});
        dataSet = std::make_unique<DataSet>(&database->Db());
        dataSet->setObjectName(QStringLiteral("dsOsoba"));
        dataSet->SetContainer(&container);
        // Ordering by ID makes positions predictable: record numbers start at 0, so the row with
        // ID 1 is record 0.
        dataSet->SetSelectSQL(QStringLiteral("SELECT O.ID, O.JMENO, O.PRIJMENI, O.STAV, O.ZAPSAL, O.KOD, O.C_CELE FROM OSOBA O ORDER BY O.ID"));
    }

    int CountRows()
    {
        return Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT COUNT(*) FROM OSOBA")).toInt();
    }

    // Members are destroyed in reverse order: the dataset goes first, while the container and the
    // database it points to still exist.
    std::unique_ptr<TempDatabase> database;
    RecordingContainer container;
    std::unique_ptr<DataSet> dataSet;
};

TEST_F(DataSetTest, OpensAndFindsItsKey)
{
    dataSet->Open();
    EXPECT_EQ(dataSet->RecordCount(), 3);
    // Nothing in the fixture names the table or its key; the dataset has to work out both from the
    // select.
    EXPECT_EQ(dataSet->UpdateTable(), QStringLiteral("OSOBA"));
    EXPECT_EQ(dataSet->KeyFields(), QStringList{QStringLiteral("ID")});
    EXPECT_TRUE(dataSet->Field(dataSet->FieldIndex(QStringLiteral("C_CELE"))).Computed);
    EXPECT_EQ(dataSet->Value(QStringLiteral("jmeno")).toString(), QStringLiteral("Adam"));
    // With both flags set, the lower-case beginning "bě" finds "Běla", which is record 1.
    EXPECT_TRUE(dataSet->Locate(QStringLiteral("JMENO"), {QStringLiteral("bě")}, true, true));
    EXPECT_EQ(dataSet->RecNo(), 1);
    EXPECT_FALSE(dataSet->Locate(QStringLiteral("JMENO"), {QStringLiteral("Zora")}));
    EXPECT_THROW(dataSet->Value(QStringLiteral("NEEXISTUJE")), EFbError);
    EXPECT_TRUE(container.events.contains(DataSetEvent::AfterOpen));
}

TEST_F(DataSetTest, InsertAppliesDefaultsAndReadsBackTriggerValues)
{
    dataSet->Open();
    dataSet->Append();
    // Defaults are already visible after Append(), before anything is written.
    EXPECT_EQ(dataSet->Value(QStringLiteral("STAV")).toInt(), 3);
    EXPECT_EQ(dataSet->Value(QStringLiteral("ZAPSAL")).toString(), QStringLiteral("OPERATOR"));
    dataSet->SetValue(QStringLiteral("JMENO"), QStringLiteral("Dana"));
    dataSet->SetValue(QStringLiteral("PRIJMENI"), QString()); // empty text is stored as null
    dataSet->Post();
    EXPECT_EQ(dataSet->State(), DataSetState::Browse);
    EXPECT_EQ(dataSet->RecordCount(), 4);
    EXPECT_EQ(dataSet->RecNo(), 3);
    // The test never sets ID. The 4 comes from the trigger, so Post() must have read the stored
    // row back.
    EXPECT_EQ(dataSet->Value(QStringLiteral("ID")).toLongLong(), 4);
    // The trailing space is right: 'Dana' || ' ' || '' with the null surname replaced by an empty
    // text.
    EXPECT_EQ(dataSet->Value(QStringLiteral("C_CELE")).toString(), QStringLiteral("Dana "));
    EXPECT_TRUE(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT PRIJMENI FROM OSOBA WHERE ID = 4")).isNull());
    const QList<DataSetEvent> expected{DataSetEvent::BeforeInsert, DataSetEvent::OnNewRecord, DataSetEvent::AfterInsert,
                                       DataSetEvent::BeforePost, DataSetEvent::AfterPost};
    EXPECT_EQ(container.events.mid(container.events.indexOf(DataSetEvent::BeforeInsert), 5), expected);
}

TEST_F(DataSetTest, EditWritesOnlyChangedColumns)
{
    dataSet->Open();
    dataSet->Edit();
    dataSet->SetValue(QStringLiteral("PRIJMENI"), QStringLiteral("Novák"));
    // Another user changes a column this edit does not touch.
    Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("UPDATE OSOBA SET STAV = 9 WHERE ID = 1"));
    dataSet->Post();
    // Writing all columns would have put the loaded STAV, 3, back over the other user's 9.
    EXPECT_EQ(Statement::QueryValues(database->Db(), nullptr, QStringLiteral("SELECT PRIJMENI, STAV FROM OSOBA WHERE ID = 1")),
              (QVariantList{QStringLiteral("Novák"), 9}));
    EXPECT_EQ(dataSet->Value(QStringLiteral("STAV")).toInt(), 9);
    EXPECT_EQ(dataSet->Value(QStringLiteral("C_CELE")).toString(), QStringLiteral("Adam Novák"));
}

TEST_F(DataSetTest, KeyViolationGoesThroughTheContainerAndKeepsTheEdit)
{
    dataSet->Open();
    // Record 1 is Běla with ID 2, so the code "Adam" collides with the row of ID 1.
    dataSet->SetRecNo(1);
    dataSet->Edit();
    dataSet->SetValue(QStringLiteral("KOD"), QStringLiteral("Adam"));
    try {
        dataSet->Post();
        FAIL() << "posted";
    } catch (const EFbError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Zadaná hodnota klíče již existuje"));
    }
    // The failed post keeps the edit open, so the value can be corrected below without another
    // Edit().
    EXPECT_EQ(dataSet->State(), DataSetState::Edit);
    // The user corrects the value and saves again.
    dataSet->SetValue(QStringLiteral("KOD"), QStringLiteral("Bela"));
    dataSet->Post();
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT KOD FROM OSOBA WHERE ID = 2")).toString(),
              QStringLiteral("Bela"));
}

TEST_F(DataSetTest, DeleteCanBeDeclinedBeforeItHappens)
{
    dataSet->Open();
    // Abort() raises EAbort from the handler before any row is touched. The handler must be
    // cleared again for the second Delete() to go through.
    dataSet->BeforeDelete = [](DataSet &) { Abort(); };
    EXPECT_THROW(dataSet->Delete(), EAbort);
    EXPECT_EQ(CountRows(), 3);
    dataSet->BeforeDelete = nullptr;
    dataSet->Last();
    dataSet->Delete();
    EXPECT_EQ(CountRows(), 2);
    EXPECT_EQ(dataSet->RecordCount(), 2);
    // Deleting record 2, the last one, moves the dataset to the new last record, 1.
    EXPECT_EQ(dataSet->RecNo(), 1);
}

TEST_F(DataSetTest, ChangedOrDeletedRowIsNotReportedAsSaved)
{
    dataSet->Open();
    dataSet->Edit();
    dataSet->SetValue(QStringLiteral("PRIJMENI"), QStringLiteral("X"));
    Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("DELETE FROM OSOBA WHERE ID = 1"));
    EXPECT_THROW(dataSet->Post(), EFbError);
    dataSet->Cancel();
    EXPECT_THROW(dataSet->Delete(), EFbError);
    // The table now has two rows, but the failed delete must not drop the record from the dataset.
    EXPECT_EQ(dataSet->RecordCount(), 3);
}

TEST_F(DataSetTest, UpdateTransactionOfTheCallerIsLeftOpen)
{
    Transaction transaction(database->Db());
    dataSet->SetUpdateTransaction(&transaction);
    dataSet->Open();
    dataSet->Append();
    dataSet->SetValue(QStringLiteral("JMENO"), QStringLiteral("Eva"));
    dataSet->Post();
    // Post() must not commit a transaction it was handed; the rollback then takes Eva away again.
    EXPECT_TRUE(transaction.Active());
    transaction.Rollback();
    EXPECT_EQ(CountRows(), 3);
}

// A write that succeeds and a read-back that fails (here a computed column
// of the table that divides by zero for one surname) in the caller's update
// transaction: the write is undone with the error, so a corrected post, a
// retry or a cancel leaves the database as the dataset says.
class DataSetFailedReadBackTest : public DataSetTest
{
protected:
    void SetUp() override
    {
        DataSetTest::SetUp();
        // Reading the column computes 1 / 0 only for 'CHYBA'. Other surnames, and a null one, take
        // the ELSE branch and give 1.
        Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral(
            "ALTER TABLE OSOBA ADD C_KONTROLA COMPUTED BY (CASE WHEN PRIJMENI = 'CHYBA' THEN 1 / 0 ELSE 1 END)"));
        transaction = std::make_unique<Transaction>(database->Db());
        dataSet->SetUpdateTransaction(transaction.get());
        dataSet->Open();
    }

    // Reads inside the update transaction, so it sees rows that are posted but not yet committed.
    QVariant InTransaction(const QString &sql)
    {
        return Statement::QueryValue(database->Db(), transaction.get(), sql);
    }

    std::unique_ptr<Transaction> transaction;
};

TEST_F(DataSetFailedReadBackTest, CorrectedInsertIsWrittenOnce)
{
    dataSet->Append();
    dataSet->SetValue(QStringLiteral("JMENO"), QStringLiteral("Eva"));
    dataSet->SetValue(QStringLiteral("PRIJMENI"), QStringLiteral("CHYBA"));
    EXPECT_THROW(dataSet->Post(), EFbError);
    EXPECT_EQ(dataSet->State(), DataSetState::Insert);
    // Zero proves the first insert was undone within the still open transaction; otherwise the
    // corrected post would leave two Evas.
    EXPECT_EQ(InTransaction(QStringLiteral("SELECT COUNT(*) FROM OSOBA WHERE JMENO = 'Eva'")).toInt(), 0);
    dataSet->SetValue(QStringLiteral("PRIJMENI"), QStringLiteral("Dvořáková"));
    dataSet->Post();
    transaction->Commit();
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT COUNT(*) FROM OSOBA WHERE JMENO = 'Eva'")).toInt(), 1);
    EXPECT_EQ(dataSet->RecordCount(), 4);
}

TEST_F(DataSetFailedReadBackTest, RetriedInsertIsWrittenOnce)
{
    int errors = 0;
    dataSet->OnPostError = [&](DataSet &ds, EFbError &, DataAction &action) {
        // Only the first error is corrected and retried. A second one leaves the action alone, so
        // the handler cannot loop forever.
        if (++errors > 1)
            return;
        ds.SetValue(QStringLiteral("PRIJMENI"), QStringLiteral("Dvořáková"));
        action = DataAction::Retry;
    };
    dataSet->Append();
    dataSet->SetValue(QStringLiteral("JMENO"), QStringLiteral("Eva"));
    dataSet->SetValue(QStringLiteral("PRIJMENI"), QStringLiteral("CHYBA"));
    dataSet->Post();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(InTransaction(QStringLiteral("SELECT COUNT(*) FROM OSOBA WHERE JMENO = 'Eva'")).toInt(), 1);
}

TEST_F(DataSetFailedReadBackTest, CancelledEditLeavesTheRowAsItWas)
{
    dataSet->Edit();
    dataSet->SetValue(QStringLiteral("PRIJMENI"), QStringLiteral("CHYBA"));
    EXPECT_THROW(dataSet->Post(), EFbError);
    dataSet->Cancel();
    EXPECT_TRUE(dataSet->IsNull(QStringLiteral("PRIJMENI")));
    EXPECT_TRUE(InTransaction(QStringLiteral("SELECT PRIJMENI FROM OSOBA WHERE ID = 1")).isNull());
    // The transaction is still usable and the savepoint left nothing behind.
    dataSet->Edit();
    dataSet->SetValue(QStringLiteral("PRIJMENI"), QStringLiteral("Bílý"));
    dataSet->Post();
    transaction->Commit();
    EXPECT_EQ(Statement::QueryValue(database->Db(), nullptr, QStringLiteral("SELECT PRIJMENI FROM OSOBA WHERE ID = 1")).toString(),
              QStringLiteral("Bílý"));
}

TEST_F(DataSetTest, ExplicitStatementsUseNewAndOldValues)
{
    // :JMENO takes the edited value and :OLD_ID the ID from before the edit. The added '!' shows
    // that this statement ran and that its result was read back.
    dataSet->SetUpdateSQL(QStringLiteral("UPDATE OSOBA SET JMENO = :JMENO || '!' WHERE ID = :OLD_ID"));
    dataSet->Open();
    dataSet->Edit();
    dataSet->SetValue(QStringLiteral("JMENO"), QStringLiteral("Alois"));
    dataSet->Post();
    EXPECT_EQ(dataSet->Value(QStringLiteral("JMENO")).toString(), QStringLiteral("Alois!"));
}

TEST_F(DataSetTest, RefreshKeepsTheCurrentRecordAndModelFollows)
{
    dataSet->Open();
    DataSetModel model(dataSet.get());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 7);
    model.SetCaption(QStringLiteral("JMENO"), QStringLiteral("Jméno"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Jméno"));
    dataSet->SetRecNo(2);
    // ID 0 sorts before the others, so Cyril moves from record 2 to record 3.
    Statement::ExecuteSql(database->Db(), nullptr, QStringLiteral("INSERT INTO OSOBA (ID, JMENO) VALUES (0, 'Nula')"));
    dataSet->Refresh();
    EXPECT_EQ(model.rowCount(), 4);
    // Keeping the position instead of the record would show Běla, who is now record 2.
    EXPECT_EQ(dataSet->Value(QStringLiteral("JMENO")).toString(), QStringLiteral("Cyril"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Nula"));
}

} // namespace
