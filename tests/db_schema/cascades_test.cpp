// Keys, cascades and generators: what goes with a deleted welder, company,
// term or qualification kind, what follows a changed key, and the numbers the
// database hands out.

#include "SchemaTestBase.h"

#include "platform/db/FbError.h"

namespace {

// Seeds linked rows for the tests below. Tests that need both helpers call AddCustomersWithExamsOf
// first, because the terms stored by AddRecordsOf name the customers 1-1-5 and 1-1-7 created
// there.
class CascadeTest : public SchemaTest
{
protected:
    // Binds one ID to the parameter :I, the name the statements here share. Tests also use it for
    // company and question group IDs.
    static QVariantMap Id(qint64 id) { return {{QStringLiteral("I"), id}}; }

    // A school 1-1-5 and a technologist 1-1-7 with a protocol or course of
    // every kind numbered 1, each holding one exam of the welder.
    void AddCustomersWithExamsOf(qint64 welder)
    {
        // ATBPLASTY 3 is the value that the ATB column of the TPG927 rows below repeats; a later
        // test changes it to 9 and expects the exam to follow.
        Exec(QStringLiteral("INSERT INTO SKOLY (ZO, DIVIZE, EVCISLO, ATBPLASTY) VALUES (1, 1, 5, 3)"));
        Exec(QStringLiteral("INSERT INTO TECHNOLOGOVE (ZO, DIVIZE, EVCISLO) VALUES (1, 1, 7)"));
        // The protocol goes in before its exam, and both carry the key 1-1-5 with protocol number
        // 1. The same parent-first order holds for the other pairs below.
        Exec(QStringLiteral("INSERT INTO APROTOKOLYZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES (1, 1, 5, 1)"));
        Exec(QStringLiteral("INSERT INTO AZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE, CISLOZKOUSKY) "
                            "VALUES (1, 1, 5, 1, :I, 12)"), Id(welder));
        Exec(QStringLiteral("INSERT INTO APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES (1, 1, 7, 1)"));
        // The exam in APERIODY is stored through its procedure, while the other exams here are
        // plain inserts.
        Exec(QStringLiteral("EXECUTE PROCEDURE PROC_NOVAPERIODA(1, 1, 7, 1, :I, 'Firma', 1, 0, 0, 0, 0, 1, 'A000001')"), Id(welder));
        Exec(QStringLiteral("INSERT INTO APROTOKOLYDELNICI (ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES (1, 1, 7, 1)"));
        Exec(QStringLiteral("INSERT INTO ADELNICI (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE) VALUES (1, 1, 7, 1, :I)"), Id(welder));
        // The course and exam tables in this loop serve both kinds of customer and tell them apart
        // by TYPODBER. 'S' pairs with number 5 and 'T' with 7, so each of the four tables ends up
        // with two rows.
        for (const char *type : {"S", "T"}) {
            const QVariantMap customer{{QStringLiteral("T"), QString::fromLatin1(type)},
                                       {QStringLiteral("E"), *type == 'S' ? 5 : 7}};
            // The course statements have no :I, so the welder goes into a copy of the map used for
            // the exams alone.
            QVariantMap exam = customer;
            exam.insert(QStringLiteral("I"), welder);
            Exec(QStringLiteral("INSERT INTO AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES (:T, 1, 1, :E, 1)"), customer);
            Exec(QStringLiteral("INSERT INTO APROTOKOLYEN287 (TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, PROTOKOL, IDSVARECE) "
                                "VALUES (:T, 1, 1, :E, 1, 1, :I)"), exam);
            Exec(QStringLiteral("INSERT INTO AKURZYTNZ (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES (:T, 1, 1, :E, 1)"), customer);
            Exec(QStringLiteral("INSERT INTO APROTOKOLYTNZ (TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, CISLOEN, PROTOKOL, IDSVARECE) "
                                "VALUES (:T, 1, 1, :E, 1, 50715, 1, :I)"), exam);
        }
        // These rows carry no ZO, DIVIZE or EVCISLO. They are tied to the school by ATB and to
        // each other by ATB and CISLOKURZU.
        Exec(QStringLiteral("INSERT INTO APROTOKOLYTPG927 (ATB, CISLOKURZU) VALUES (3, 1)"));
        Exec(QStringLiteral("INSERT INTO ATPG927 (ATB, CISLOKURZU, IDSVARECE, CISLOZKOUSKY) VALUES (3, 1, :I, 4)"), Id(welder));
    }

    // One record of every kind kept beside a welder.
    void AddRecordsOf(qint64 welder)
    {
        // The same map serves each statement with an :I; the inserts of terms and of the
        // qualification kind take no parameters.
        const QVariantMap id = Id(welder);
        Exec(QStringLiteral("INSERT INTO D705 (IDSVARECE, ZKOUSKA) VALUES (:I, 'ZK 111 1.1')"), id);
        Exec(QStringLiteral("INSERT INTO D705ZASKOLENI (IDSVARECE, ZKOUSKA) VALUES (:I, 'ZP 111 - 2 1.1')"), id);
        Exec(QStringLiteral("INSERT INTO D710 (IDSVARECE, ZKOUSKA) VALUES (:I, 'x')"), id);
        Exec(QStringLiteral("INSERT INTO DEN (IDSVARECE, ZKOUSKA, CISLOEN) VALUES (:I, 'x', 9606)"), id);
        Exec(QStringLiteral("INSERT INTO DTNZ (IDSVARECE, ZKOUSKA) VALUES (:I, 'x')"), id);
        Exec(QStringLiteral("INSERT INTO DTPG927 (IDSVARECE, ZKOUSKA) VALUES (:I, 'x')"), id);
        Exec(QStringLiteral("INSERT INTO RAZIDLA (IDSVARECE, RAZIDLO, DATUMVYDANI) VALUES (:I, '12', CURRENT_DATE)"), id);
        Exec(QStringLiteral("INSERT INTO PRUKAZY_VYDAT (IDSVARECE, PRUKAZ1, PRUKAZ2) VALUES (:I, 1, '005001')"), id);
        Exec(QStringLiteral("INSERT INTO OPRAVNENIDRUHY (NAZEV) VALUES ('Jeřábník')"));
        // The kind's ID is assigned by the database, so the exam finds it by the name inserted
        // just before.
        Exec(QStringLiteral("INSERT INTO OPRAVNENIZKOUSKY (IDSVARECE, IDDRUHU) "
                            "SELECT :I, ID FROM OPRAVNENIDRUHY WHERE NAZEV = 'Jeřábník'"), id);
        Exec(QStringLiteral("INSERT INTO TERMINYPERIODY (ZO, DIVIZE, EVCISLO, DATUMZKOUSKY) VALUES (1, 1, 7, CURRENT_DATE)"));
        // MAX(ID) picks the term inserted just above, and the aggregate without GROUP BY yields
        // exactly one invitation. The invitations to the EN and TNZ terms are made the same way.
        Exec(QStringLiteral("INSERT INTO POZVANKYPERIODY (IDTERMINU, IDSVARECE) SELECT MAX(ID), :I FROM TERMINYPERIODY"), id);
        // The EN and TNZ terms belong to the school 1-1-5, the periodic term above to the
        // technologist 1-1-7. The test of changed customer keys counts on this split.
        Exec(QStringLiteral("INSERT INTO TERMINYEN (TYPODBER, ZO, DIVIZE, EVCISLO, DATUMZKOUSKY) VALUES ('S', 1, 1, 5, CURRENT_DATE)"));
        Exec(QStringLiteral("INSERT INTO POZVANKYEN (IDTERMINU, IDSVARECE, ZKOUSKA) SELECT MAX(ID), :I, 'x' FROM TERMINYEN"), id);
        Exec(QStringLiteral("INSERT INTO TERMINYTNZ (TYPODBER, ZO, DIVIZE, EVCISLO, DATUMZKOUSKY) VALUES ('S', 1, 1, 5, CURRENT_DATE)"));
        Exec(QStringLiteral("INSERT INTO POZVANKYTNZ (IDTERMINU, IDSVARECE, ZKOUSKA) SELECT MAX(ID), :I, 'x' FROM TERMINYTNZ"), id);
        Exec(QStringLiteral("INSERT INTO APROTOKOLY710 (IDSVARECE, ZKOUSKA, WPS) VALUES (:I, 'x', 'W1')"), id);
    }

    static QStringList WelderTables()
    {
        // Lists the tables with an IDSVARECE column that the two helpers fill. A table added here
        // needs a row from one of them: the import test demands rows under the new ID, whereas the
        // deletion test would pass on an empty table.
        return {QStringLiteral("D705"), QStringLiteral("D705ZASKOLENI"), QStringLiteral("D710"), QStringLiteral("DEN"),
                QStringLiteral("DTNZ"), QStringLiteral("DTPG927"), QStringLiteral("RAZIDLA"), QStringLiteral("PRUKAZY_VYDAT"),
                QStringLiteral("OPRAVNENIZKOUSKY"), QStringLiteral("POZVANKYPERIODY"), QStringLiteral("POZVANKYEN"),
                QStringLiteral("POZVANKYTNZ"), QStringLiteral("AZAKLADNI"), QStringLiteral("APERIODY"),
                QStringLiteral("ADELNICI"), QStringLiteral("APROTOKOLYEN287"), QStringLiteral("APROTOKOLYTNZ"),
                QStringLiteral("ATPG927"), QStringLiteral("APROTOKOLY710")};
    }
};

TEST_F(CascadeTest, LocalWelderNumbersAreNegativeMultiplesOfEleven)
{
    // In a fresh database the first two numbers are 1 × -11 and 2 × -11. Other tests rely on
    // nothing but the returned value.
    EXPECT_EQ(AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234")), -11);
    EXPECT_EQ(AddWelder(QStringLiteral("DVOŘÁK"), QDate(1981, 3, 4), QStringLiteral("5678")), -22);
    // C_JMENO joins surname and first name in that order; "Jan" comes from AddWelder.
    EXPECT_EQ(Value(QStringLiteral("SELECT C_JMENO FROM OSOBNI WHERE IDSVARECE = -22")).toString(), QStringLiteral("DVOŘÁK Jan"));
}

TEST_F(CascadeTest, NewWelderSkipsAnIdAlreadyTaken)
{
    // A direct insert takes -11, the number the procedure would hand out first. The procedure must
    // step over it to -22 rather than fail on the duplicate key.
    Exec(QStringLiteral("INSERT INTO OSOBNI (IDSVARECE, DATUMNAR, PRIJMENI, JMENO) VALUES (-11, '1970-01-01', 'A', 'B')"));
    EXPECT_EQ(AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234")), -22);
}

TEST_F(CascadeTest, SecondWelderWithTheSameBirthNumberIsRefused)
{
    AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    try {
        // The birth date and the code together repeat the first welder's birth number.
        AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
        FAIL() << "duplicate birth number accepted";
    } catch (const db::EFbError &error) {
        // Checking the kind of error matters, since a mistake in the SQL would raise EFbError as
        // well.
        EXPECT_TRUE(error.IsKeyViolation()) << error.Message().toStdString();
    }
}

TEST_F(CascadeTest, DeletingAWelderRemovesEverythingOfHis)
{
    const qint64 welder = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    // The second welder is the control: his D705 row must outlive the deletion of the first.
    const qint64 other = AddWelder(QStringLiteral("DVOŘÁK"), QDate(1981, 3, 4), QStringLiteral("5678"));
    AddCustomersWithExamsOf(welder);
    AddRecordsOf(welder);
    Exec(QStringLiteral("INSERT INTO D705 (IDSVARECE, ZKOUSKA) VALUES (:I, 'ZK 135 1.1')"), Id(other));

    Exec(QStringLiteral("DELETE FROM OSOBNI WHERE IDSVARECE = :I"), Id(welder));

    // One DELETE on OSOBNI has to empty all these tables for the welder; the table name in the
    // message tells which pass of the loop failed.
    for (const QString &table : WelderTables())
        EXPECT_EQ(Count(table, QStringLiteral("IDSVARECE = :I"), Id(welder)), 0) << table.toStdString();
    // D705 held two rows, one for each welder, and only the other welder's is left.
    EXPECT_EQ(Count(QStringLiteral("D705")), 1);
    // Deletion runs from the welder down to his exams and stops there, so the protocol remains
    // even with no exam in it.
    EXPECT_EQ(Count(QStringLiteral("APROTOKOLYZAKLADNI")), 1) << "the protocol stays";
    EXPECT_EQ(Count(QStringLiteral("OPRAVNENIDRUHY")), 1) << "the qualification kind stays";
}

TEST_F(CascadeTest, ImportedIdReplacesTheLocalIdInEveryRecord)
{
    const qint64 local = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    AddCustomersWithExamsOf(local);
    AddRecordsOf(local);

    // The birth date, code and names equal those of the local welder, so the import is expected to
    // renumber his row from -11 to 4455 instead of adding a second one.
    Exec(QStringLiteral("EXECUTE PROCEDURE PROC_IMPORTOSOBNI(:P_IDSVARECE, :P_DATUMNAR, :P_DATUMNAR1, :P_PRIJMENI, :P_JMENO)"),
         {{QStringLiteral("P_IDSVARECE"), 4455},
          {QStringLiteral("P_DATUMNAR"), QDate(1980, 1, 2)},
          {QStringLiteral("P_DATUMNAR1"), QStringLiteral("1234")},
          {QStringLiteral("P_PRIJMENI"), QStringLiteral("NOVÁK")},
          {QStringLiteral("P_JMENO"), QStringLiteral("Jan")}});

    EXPECT_EQ(Count(QStringLiteral("OSOBNI")), 1);
    // The one remaining row must have the new ID and a filled AKTUALIZACEANB.
    EXPECT_EQ(Count(QStringLiteral("OSOBNI"), QStringLiteral("IDSVARECE = 4455 AND AKTUALIZACEANB IS NOT NULL")), 1);
    for (const QString &table : WelderTables()) {
        // No rows under the old ID could also mean that they were deleted; the next check proves
        // that they moved to 4455.
        EXPECT_EQ(Count(table, QStringLiteral("IDSVARECE = :I"), Id(local)), 0) << table.toStdString();
        EXPECT_GT(Count(table, QStringLiteral("IDSVARECE = 4455")), 0) << table.toStdString();
    }
}

TEST_F(CascadeTest, ChangedCustomerKeyReachesItsProtocolsOnly)
{
    const qint64 welder = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    AddCustomersWithExamsOf(welder);
    AddRecordsOf(welder);

    // The school changes its number and the technologist his division, so the two effects can be
    // told apart: 1-1-5 becomes 1-1-6 and 1-1-7 becomes 1-2-7.
    Exec(QStringLiteral("UPDATE SKOLY SET EVCISLO = 6 WHERE EVCISLO = 5"));
    Exec(QStringLiteral("UPDATE TECHNOLOGOVE SET DIVIZE = 2 WHERE EVCISLO = 7"));

    struct Expected { const char *table; const char *where; qint64 rows; };
    // Tables shared by both customers need TYPODBER in the condition to single out one row.
    // AKURZYUREDNI holds two rows: after the updates none has EVCISLO 5, and one still has DIVIZE
    // 1.
    const Expected cases[] = {
        {"APROTOKOLYZAKLADNI", "EVCISLO = 6", 1},
        {"AZAKLADNI", "EVCISLO = 6", 1},
        {"AKURZYUREDNI", "TYPODBER = 'S' AND EVCISLO = 6", 1},
        {"APROTOKOLYEN287", "TYPODBER = 'S' AND EVCISLO = 6", 1},
        {"AKURZYTNZ", "TYPODBER = 'S' AND EVCISLO = 6", 1},
        {"APROTOKOLYTNZ", "TYPODBER = 'S' AND EVCISLO = 6", 1},
        {"TERMINYEN", "EVCISLO = 6", 1},
        {"TERMINYTNZ", "EVCISLO = 6", 1},
        {"APROTOKOLYPERIODY", "DIVIZE = 2", 1},
        {"APERIODY", "DIVIZE = 2", 1},
        {"APROTOKOLYDELNICI", "DIVIZE = 2", 1},
        {"ADELNICI", "DIVIZE = 2", 1},
        {"TERMINYPERIODY", "DIVIZE = 2", 1},
        {"AKURZYUREDNI", "TYPODBER = 'T' AND DIVIZE = 2 AND EVCISLO = 7", 1},
        {"APROTOKOLYEN287", "TYPODBER = 'T' AND DIVIZE = 2", 1},
        {"AKURZYTNZ", "TYPODBER = 'T' AND DIVIZE = 2", 1},
        {"AKURZYUREDNI", "EVCISLO = 5", 0},
        {"AKURZYUREDNI", "DIVIZE = 1", 1}, // the school's course keeps its division
    };
    // The names and conditions are plain ASCII, which QString::fromLatin1 converts unchanged.
    for (const Expected &c : cases)
        EXPECT_EQ(Count(QString::fromLatin1(c.table), QString::fromLatin1(c.where)), c.rows) << c.table << " " << c.where;

    // The TPG927 exam follows a different column of the school, so the change of EVCISLO above
    // does not test it.
    Exec(QStringLiteral("UPDATE SKOLY SET ATBPLASTY = 9 WHERE ATBPLASTY = 3"));
    EXPECT_EQ(Count(QStringLiteral("ATPG927"), QStringLiteral("ATB = 9")), 1);
}

TEST_F(CascadeTest, ClosedBasicProtocolIsKeptButFollowsItsSchool)
{
    const qint64 welder = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    AddCustomersWithExamsOf(welder);
    // Closes the school's protocol, whose key is 1-1-5 with number 1.
    Exec(QStringLiteral("EXECUTE PROCEDURE PROC_UZAVRIPROTOKOLZAKLADNI(1, 1, 5, 1)"));

    // A direct edit of a closed protocol must fail. No WHERE is needed, because the helper stored
    // a single row in this table.
    EXPECT_THROW(Exec(QStringLiteral("UPDATE APROTOKOLYZAKLADNI SET PREDSEDA = 'Ing. Nový'")), db::EFbError);

    // The new key has to reach the closed protocol and its exam although direct edits are refused,
    // and UZAVRENO must still be 1 afterwards.
    Exec(QStringLiteral("UPDATE SKOLY SET EVCISLO = 8 WHERE EVCISLO = 5"));
    EXPECT_EQ(Count(QStringLiteral("APROTOKOLYZAKLADNI"), QStringLiteral("EVCISLO = 8 AND UZAVRENO = 1")), 1);
    EXPECT_EQ(Count(QStringLiteral("AZAKLADNI"), QStringLiteral("EVCISLO = 8")), 1);

    // Reopening is itself an update of a closed row, so it has to be let through. The edit refused
    // earlier then succeeds.
    Exec(QStringLiteral("UPDATE APROTOKOLYZAKLADNI SET UZAVRENO = 0, ZAPSAL = 'NOVAK'"));
    Exec(QStringLiteral("UPDATE APROTOKOLYZAKLADNI SET PREDSEDA = 'Ing. Nový'"));
    EXPECT_EQ(Count(QStringLiteral("APROTOKOLYZAKLADNI"), QStringLiteral("PREDSEDA = 'Ing. Nový'")), 1);
}

TEST_F(CascadeTest, RenumberedProtocolKeepsItsExams)
{
    const qint64 welder = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    AddCustomersWithExamsOf(welder);
    // Number 1 becomes 11, and the exam in APERIODY must take the new number with it.
    Exec(QStringLiteral("UPDATE APROTOKOLYPERIODY SET PROTOKOL = PROTOKOL + 10"));
    EXPECT_EQ(Count(QStringLiteral("APERIODY"), QStringLiteral("PROTOKOL = 11")), 1);
}

TEST_F(CascadeTest, ProtocolWithExamsCannotBeDeleted)
{
    const qint64 welder = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    AddCustomersWithExamsOf(welder);
    // Unlike a deleted welder, a deleted protocol or course does not take its exams along; the
    // statement is refused while exams refer to it.
    EXPECT_THROW(Exec(QStringLiteral("DELETE FROM APROTOKOLYZAKLADNI")), db::EFbError);
    EXPECT_THROW(Exec(QStringLiteral("DELETE FROM AKURZYUREDNI")), db::EFbError);
    // The exam is still there, so the deletion was refused as a whole.
    EXPECT_EQ(Count(QStringLiteral("AZAKLADNI")), 1);
}

TEST_F(CascadeTest, DeletingATermOrAKindRemovesWhatHangsOnIt)
{
    const qint64 welder = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    AddCustomersWithExamsOf(welder);
    AddRecordsOf(welder);

    // Each of these four parent tables holds one row from AddRecordsOf, so the deletes need no
    // condition.
    Exec(QStringLiteral("DELETE FROM TERMINYEN"));
    Exec(QStringLiteral("DELETE FROM TERMINYPERIODY"));
    Exec(QStringLiteral("DELETE FROM TERMINYTNZ"));
    Exec(QStringLiteral("DELETE FROM OPRAVNENIDRUHY"));

    for (const char *table : {"POZVANKYEN", "POZVANKYPERIODY", "POZVANKYTNZ", "OPRAVNENIZKOUSKY"})
        EXPECT_EQ(Count(QString::fromLatin1(table)), 0) << table;
    // Invitations and qualification exams also refer to the welder, but removing them must not
    // reach him.
    EXPECT_EQ(Count(QStringLiteral("OSOBNI")), 1);
}

TEST_F(CascadeTest, CompanyCategoriesThroughTheViewAndDeletion)
{
    const qint64 company = Value(QStringLiteral("INSERT INTO PODNIKY (NAZEV) VALUES ('Svařovna') RETURNING ID")).toLongLong();
    // GEN_ID with step 0 reads the generator without advancing it. Equality shows that the new
    // company's ID is the last number from GEN_PODNIKY_ID.
    EXPECT_EQ(company, Value(QStringLiteral("SELECT GEN_ID(GEN_PODNIKY_ID, 0) FROM RDB$DATABASE")).toLongLong());
    Exec(QStringLiteral("INSERT INTO KATEGORIEADRESAR (NAZEV) VALUES ('Odběratelé')"));
    Exec(QStringLiteral("INSERT INTO KATEGORIEADRESAR (NAZEV) VALUES ('Dodavatelé')"));
    Exec(QStringLiteral("INSERT INTO KONTAKTY (IDPODNIKU, JMENO, PRIJMENI) VALUES (:I, 'Eva', 'Malá')"), Id(company));
    // CELEJMENO puts the first name before the surname, the reverse of C_JMENO in OSOBNI.
    EXPECT_EQ(Value(QStringLiteral("SELECT CELEJMENO FROM KONTAKTY")).toString(), QStringLiteral("Eva Malá"));

    // The view offers a row for each category even when the company has none: two categories and
    // no links give two rows with ANO = 0.
    EXPECT_EQ(Count(QStringLiteral("VW_KATEGORIEPODNIKY"), QStringLiteral("PODNIK = :I AND ANO = 0"), Id(company)), 2);
    // Setting ANO to 1 through the view stores a link row in KATEGORIEPODNIKY, taking its count
    // from 0 to 1.
    Exec(QStringLiteral("UPDATE VW_KATEGORIEPODNIKY SET ANO = 1 WHERE PODNIK = :I AND NAZEVKATEGORIE = 'Odběratelé'"), Id(company));
    EXPECT_EQ(Count(QStringLiteral("KATEGORIEPODNIKY")), 1);
    EXPECT_EQ(Count(QStringLiteral("VW_KATEGORIEPODNIKY"), QStringLiteral("ANO = 1 AND NAZEVKATEGORIE = 'Odběratelé'")), 1);
    Exec(QStringLiteral("UPDATE VW_KATEGORIEPODNIKY SET ANO = 1 WHERE PODNIK = :I AND NAZEVKATEGORIE = 'Odběratelé'"), Id(company));
    EXPECT_EQ(Count(QStringLiteral("KATEGORIEPODNIKY")), 1) << "ticking twice adds no second row";
    // This clears both categories at once, though only one was ticked, so clearing an unticked one
    // must do no harm.
    Exec(QStringLiteral("UPDATE VW_KATEGORIEPODNIKY SET ANO = 0 WHERE PODNIK = :I"), Id(company));
    EXPECT_EQ(Count(QStringLiteral("KATEGORIEPODNIKY")), 0);

    // Ticking both again gives the deletion two link rows and a contact to remove, while the
    // categories themselves must stay.
    Exec(QStringLiteral("UPDATE VW_KATEGORIEPODNIKY SET ANO = 1 WHERE PODNIK = :I"), Id(company));
    Exec(QStringLiteral("DELETE FROM PODNIKY WHERE ID = :I"), Id(company));
    EXPECT_EQ(Count(QStringLiteral("KONTAKTY")), 0);
    EXPECT_EQ(Count(QStringLiteral("KATEGORIEPODNIKY")), 0);
    EXPECT_EQ(Count(QStringLiteral("KATEGORIEADRESAR")), 2);
}

TEST_F(CascadeTest, TestQuestionsGoWithTheirGroup)
{
    const qint64 group = Value(QStringLiteral("INSERT INTO TESTYOKRUHY (JMENO) VALUES ('Bezpečnost') RETURNING ID")).toLongLong();
    // The insert gave no POCETODPOVEDI, so the 3 is filled in by the database, as is VYTVORENO in
    // TESTY below.
    EXPECT_EQ(Value(QStringLiteral("SELECT POCETODPOVEDI FROM TESTYOKRUHY")).toInt(), 3);
    Exec(QStringLiteral("INSERT INTO TESTYOTAZKY (IDOKRUHU, PORADI, OTAZKA) VALUES (:I, 1, 'Otázka?')"), Id(group));
    Exec(QStringLiteral("INSERT INTO TESTY (IDOKRUHU, POCETOTAZEK, POCETODPOVEDI) VALUES (:I, 10, 3)"), Id(group));
    EXPECT_FALSE(Value(QStringLiteral("SELECT VYTVORENO FROM TESTY")).isNull());
    Exec(QStringLiteral("DELETE FROM TESTYOKRUHY"));
    EXPECT_EQ(Count(QStringLiteral("TESTYOTAZKY")), 0);
    EXPECT_EQ(Count(QStringLiteral("TESTY")), 0);
}

TEST_F(CascadeTest, DocumentLayersFollowTheDocument)
{
    // A document is identified by its name, which its layers repeat in a column of the same name
    // as the document table.
    Exec(QStringLiteral("INSERT INTO WPS (WPS) VALUES ('W1')"));
    Exec(QStringLiteral("INSERT INTO WPSVRSTVY (WPS, VRSTVA, METODA) VALUES ('W1', 1, 141)"));
    Exec(QStringLiteral("INSERT INTO WPSVRSTVY (WPS, VRSTVA, METODA) VALUES ('W1', 2, 135)"));
    // W1 exists and has no layer 7 yet, so neither a missing document nor a duplicate accounts for
    // this refusal.
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO WPSVRSTVY (WPS, VRSTVA) VALUES ('W1', 7)")), db::EFbError);
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO WPS (WPS) VALUES ('W1')")), db::EFbError);

    // Renaming W1 must carry both of its layers to W9, and deleting the document must then remove
    // them.
    Exec(QStringLiteral("UPDATE WPS SET WPS = 'W9'"));
    EXPECT_EQ(Count(QStringLiteral("WPSVRSTVY"), QStringLiteral("WPS = 'W9'")), 2);
    Exec(QStringLiteral("DELETE FROM WPS"));
    EXPECT_EQ(Count(QStringLiteral("WPSVRSTVY")), 0);

    // BPS documents follow the same rules for renaming and deletion, with one layer in place of
    // two.
    Exec(QStringLiteral("INSERT INTO BPS (BPS) VALUES ('B1')"));
    Exec(QStringLiteral("INSERT INTO BPSVRSTVY (BPS, VRSTVA, METODA) VALUES ('B1', 1, 912)"));
    Exec(QStringLiteral("UPDATE BPS SET BPS = 'B2'"));
    EXPECT_EQ(Count(QStringLiteral("BPSVRSTVY"), QStringLiteral("BPS = 'B2'")), 1);
    Exec(QStringLiteral("DELETE FROM BPS"));
    EXPECT_EQ(Count(QStringLiteral("BPSVRSTVY")), 0);
}

} // namespace
