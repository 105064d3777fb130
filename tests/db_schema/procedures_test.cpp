// Stored procedures and computed columns, as their callers use them.

#include "SchemaTestBase.h"

#include "platform/db/FbError.h"

namespace {

using ProcedureTest = SchemaTest;

TEST_F(ProcedureTest, EventLogFillsUserTimeAndKeepsItsLimit)
{
    // With P_MAXPOCET 3 the fourth call has to push out row 1, leaving rows 2 to 4. The counts
    // hold only if UDALOSTI is empty at the start.
    for (int i = 1; i <= 4; ++i)
        Exec(QStringLiteral("EXECUTE PROCEDURE PROC_NOVAUDALOST(:P_KOD, :P_POPIS, :P_JMENOPC, :P_DATA, :P_MAXPOCET)"),
             {{QStringLiteral("P_KOD"), 1},
              {QStringLiteral("P_POPIS"), QStringLiteral("Přihlášení uživatele %1").arg(i)},
              {QStringLiteral("P_JMENOPC"), QStringLiteral("PC1")},
              {QStringLiteral("P_DATA"), QVariant()},
              {QStringLiteral("P_MAXPOCET"), 3}});
    EXPECT_EQ(Count(QStringLiteral("UDALOSTI")), 3);
    EXPECT_EQ(Count(QStringLiteral("UDALOSTI"), QStringLiteral("POPIS = 'Přihlášení uživatele 1'")), 0) << "the oldest row goes";
    // Neither the user nor the time is an argument of the call, so the database must have filled
    // in both, in each of the three rows.
    EXPECT_EQ(Count(QStringLiteral("UDALOSTI"), QStringLiteral("UZIVATEL = CURRENT_USER AND JMENOPC = 'PC1' AND DATUM IS NOT NULL")), 3);

    // A NULL limit removes nothing: the three rows stay and this one makes four.
    Exec(QStringLiteral("EXECUTE PROCEDURE PROC_NOVAUDALOST(0, 'bez limitu', 'PC1', NULL, NULL)"));
    EXPECT_EQ(Count(QStringLiteral("UDALOSTI")), 4);
    EXPECT_EQ(Value(QStringLiteral("SELECT FIRST 1 POPIS FROM UDALOSTI ORDER BY ID DESCENDING")).toString(), QStringLiteral("bez limitu"));
}

TEST_F(ProcedureTest, Decodes705Designations)
{
    // An empty QVariant stands for an expected NULL. Both sides are compared as text, so the
    // number 111 matches "111", and NULL and an empty text count as equal.
    struct Case { const char *zkouska; QVariant metoda; QVariant zaklmat; QVariant bezp; };
    // Rows to note when changing the decoder: "135/111" yields the first method only, "- 2 8"
    // yields 8, and "P1; S2" yields 1 with its letter dropped. An unknown prefix, or a method that
    // is not a number, gives NULL in all three columns, not an error.
    const Case cases[] = {
        {"ZK 111 1.1", 111, QStringLiteral("1.1"), 2},
        {"ZP 311 - 2 8", 311, QStringLiteral("8"), 1},
        {"ZK 135/111 21", 135, QStringLiteral("21"), 2},
        {"ZK 21 1.1", 21, QStringLiteral("1.1"), 3},
        {"ZK 912 31", 912, QStringLiteral("31"), 1},
        {"ZK 52 1.1", 52, QStringLiteral("1.1"), 0},
        {"ZK 11 P1; S2", 11, QStringLiteral("1"), 4},
        {"ZK 12 M 6", 12, QStringLiteral("6"), 4},
        {"XY 111 1.1", QVariant(), QVariant(), QVariant()},
        {"ZK abc", QVariant(), QVariant(), QVariant()},
        {"", QVariant(), QVariant(), QVariant()},
    };
    for (const Case &c : cases) {
        const QVariantMap p{{QStringLiteral("Z"), QString::fromUtf8(c.zkouska)}};
        EXPECT_EQ(Value(QStringLiteral("SELECT P_METODA FROM PROC_DECODE705ZKOUSKA(:Z)"), p).toString(), c.metoda.toString()) << c.zkouska;
        EXPECT_EQ(Value(QStringLiteral("SELECT P_ZAKLMAT FROM PROC_DECODE705ZKOUSKA(:Z)"), p).toString(), c.zaklmat.toString()) << c.zkouska;
        EXPECT_EQ(Value(QStringLiteral("SELECT P_BEZP FROM PROC_DECODE705ZKOUSKA(:Z)"), p).toString(), c.bezp.toString()) << c.zkouska;
    }
}

TEST_F(ProcedureTest, DecodesEnDesignations)
{
    // The expected text is P_METODA1|P_METODA2|P_ZAKLMAT1|P_ZAKLMAT2 with nothing between the bars
    // for NULL; "111||1.2|8" means one method and two materials.
    struct Case { const char *zkouska; const char *expected; };
    // A slash splits both methods (141/135) and materials (1.2/8), and a hyphen splits materials
    // too (101-102). Tokens such as "ČSN", "O" or "BW-P" must not shift the result, and a
    // designation that stops after the method leaves the materials empty. The last three rows
    // decode to nothing without raising.
    const Case cases[] = {
        {"EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb", "135|||"},
        {"EN ISO 9606-1 141/135 T BW 8 S t10 D100 PF ss nb", "141|135|8|"},
        {"EN 287-1 111 T BW 1.2/8 B t10 D100 PF ss nb", "111||1.2|8"},
        {"ČSN EN 287-1 111 P FW 1 B t10 PB ml", "111||1|"},
        {"EN ISO 17660-1 135 BW-P 1.1 S d10 PA ss", "135||1.1|"},
        {"EN 13133 912 T 101/102 Ag155 t1 D12", "912||101|102"},
        {"EN ISO 13585 912 T O 101-102 Ag155 FF t1 D12 L5 H", "912||101|102"},
        {"EN ISO 13585 311", "311|||"},
        {"EN 13067 3.4/3.6", "|||"},
        {"EN 999 111 P BW 1.1", "|||"},
        {"nesmysl", "|||"},
    };
    // COALESCE is needed because one NULL would turn the whole concatenation into NULL and hide
    // the other three values. The designation goes through fromUtf8 since "ČSN" does not fit
    // Latin-1.
    for (const Case &c : cases)
        EXPECT_EQ(Value(QStringLiteral("SELECT COALESCE(P_METODA1, '') || '|' || COALESCE(P_METODA2, '') || '|' || "
                                       "COALESCE(P_ZAKLMAT1, '') || '|' || COALESCE(P_ZAKLMAT2, '') "
                                       "FROM PROC_DECODEENZKOUSKA(:Z)"),
                        {{QStringLiteral("Z"), QString::fromUtf8(c.zkouska)}})
                      .toString(),
                  QString::fromLatin1(c.expected))
            << c.zkouska;
}

TEST_F(ProcedureTest, EnValidityFollowsStandardAndRenewal)
{
    const qint64 welder = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    // A null obnoveni is bound as NULL, and an invalid QDate in expected means that no validity
    // date comes out.
    struct Case { int cisloen; const char *obnoveni; QDate expected; };
    // The exams are all dated 2020-03-31 and validity ends a day before the anniversary: two years
    // give 2022-03-30, three give 2023-03-30, six give 2026-03-30. Case 9606 "c" is six months: 31
    // March leads to 30 September, as there is no 31st, and a day less is 2020-09-29.
    const Case cases[] = {
        {9606, "a", QDate(2023, 3, 30)}, {9606, "b", QDate(2022, 3, 30)}, {9606, "c", QDate(2020, 9, 29)},
        {13585, nullptr, QDate(2023, 3, 30)}, {13133, nullptr, QDate(2023, 3, 30)},
        {14732, "a", QDate(2026, 3, 30)}, {14732, "b", QDate(2023, 3, 30)}, {14732, "c", QDate()},
        {1, nullptr, QDate(2022, 3, 30)}, {17660, nullptr, QDate(2022, 3, 30)},
    };
    for (const Case &c : cases) {
        // RETURNING hands back the computed column from the insert itself, so each case reads its
        // own row although the rows of earlier cases stay in DEN.
        const QVariant validity = Value(
            QStringLiteral("INSERT INTO DEN (IDSVARECE, ZKOUSKA, CISLOEN, DATUMZKOUSKY, ZPUSOBOBNOVENI) "
                           "VALUES (:I, 'x', :E, '2020-03-31', :O) RETURNING C_DATUMPLATNOSTI"),
            {{QStringLiteral("I"), welder},
             {QStringLiteral("E"), c.cisloen},
             {QStringLiteral("O"), c.obnoveni ? QVariant(QString::fromLatin1(c.obnoveni)) : QVariant()}});
        EXPECT_EQ(validity.toDate(), c.expected) << c.cisloen << " " << (c.obnoveni ? c.obnoveni : "-");
    }
}

TEST_F(ProcedureTest, DocumentParametersAndLayerCopy)
{
    Exec(QStringLiteral("INSERT INTO WPS (WPS, TLOUSTKA) VALUES ('W1', 10)"));
    Exec(QStringLiteral("INSERT INTO WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA, PRIDMAT, POLARITA, OCHRPLYN) "
                        "VALUES ('W1', 1, 1, 1, 141, 'W2Si', 'DC/-', 'I1')"));
    Exec(QStringLiteral("INSERT INTO WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA, PRIDMAT, PRENOS_KOVU_OBLOUK) "
                        "VALUES ('W1', 2, 2, 5, 135, 'G3Si1', 'S')"));
    Exec(QStringLiteral("INSERT INTO WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA, PRIDMAT) "
                        "VALUES ('W1', 3, 6, 7, 135, 'G4Si1')"));
    // Traced from the layers: 3 rows; 7 is the last HOUSENKADO and also the sum of the ranges 1, 4
    // and 2; 135 appears once, as the second method, with PRIDMAT G3Si1 and S from layer 2, not
    // G4Si1 from layer 3. There is no COALESCE, so a NULL in one of the columns makes the whole
    // text empty and fails the test.
    EXPECT_EQ(Value(QStringLiteral("SELECT P_POCETVRSTEV || ';' || P_POCETHOUSENEK || ';' || P_METODA1 || ';' || P_METODA2 || ';' || "
                                   "P_PRIDMAT1 || ';' || P_PRIDMAT2 || ';' || P_POLARITA1 || ';' || P_PRENOS_KOVU_OBLOUK2 || ';' || "
                                   "P_OCHRPLYN FROM PROC_GETWPSPARAMS('W1')"))
                  .toString(),
              QStringLiteral("3;7;141;135;W2Si;G3Si1;DC/-;S;I1"));

    Exec(QStringLiteral("INSERT INTO WPS (WPS) VALUES ('$#1')"));
    EXPECT_EQ(Value(QStringLiteral("EXECUTE PROCEDURE PROC_KLONUJVRSTVYWPS('W1', '$#1')")).toInt(), 3);
    EXPECT_EQ(Count(QStringLiteral("WPSVRSTVY"), QStringLiteral("WPS = '$#1'")), 3);

    // The list query of the WPS window: one row per document, also without layers.
    Exec(QStringLiteral("INSERT INTO WPS (WPS) VALUES ('W2')"));
    // Three documents exist here: W1, $#1 and W2. LIST skips NULLs, so W2 is counted only if its
    // P_POCETVRSTEV is a number; a NULL would leave two items. Only the size is compared, as LIST
    // promises no order here. The join condition is always true because the procedure's argument
    // already ties it to the document.
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(WPS.WPS || '=' || P.P_POCETVRSTEV, ',') FROM WPS "
                                   "LEFT OUTER JOIN PROC_GETWPSPARAMS(WPS.WPS) AS P ON 1 = 1"))
                  .toString()
                  .split(QLatin1Char(','))
                  .size(),
              3);

    Exec(QStringLiteral("INSERT INTO BPS (BPS) VALUES ('B1')"));
    Exec(QStringLiteral("INSERT INTO BPSVRSTVY (BPS, VRSTVA, METODA, PRIDMAT, TAVIDLO, ZPUSOBNANASENIPAJKY, SMERNANASENIPAJKY) "
                        "VALUES ('B1', 1, 912, 'Ag155', 'FH 10', 'FF', 'H')"));
    EXPECT_EQ(Value(QStringLiteral("SELECT P_POCETVRSTEV || ';' || P_METODA1 || ';' || P_PRIDMAT1 || ';' || P_TAVIDLO || ';' || "
                                   "P_ZPUSOBNANASENIPAJKY || ';' || P_SMERNANASENIPAJKY FROM PROC_GETBPSPARAMS('B1')"))
                  .toString(),
              QStringLiteral("1;912;Ag155;FH 10;FF;H"));
    Exec(QStringLiteral("INSERT INTO BPS (BPS) VALUES ('$#2')"));
    EXPECT_EQ(Value(QStringLiteral("EXECUTE PROCEDURE PROC_KLONUJVRSTVYBPS('B1', '$#2')")).toInt(), 1);
}

TEST_F(ProcedureTest, ClosedProtocolTakesNoNewExamAndUnknownOneCannotBeClosed)
{
    const qint64 welder = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    Exec(QStringLiteral("INSERT INTO TECHNOLOGOVE (ZO, DIVIZE, EVCISLO) VALUES (1, 1, 7)"));
    Exec(QStringLiteral("INSERT INTO APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, DATUMZKOUSKY) VALUES (1, 1, 7, 3, '2024-05-06')"));
    const QString add = QStringLiteral("EXECUTE PROCEDURE PROC_NOVAPERIODA(1, 1, 7, 3, :I, 'Firma', 1, 0, 1, 0, 0, 1, ' ')");
    Exec(add, {{QStringLiteral("I"), welder}});
    EXPECT_EQ(Count(QStringLiteral("APERIODY"), QStringLiteral("BEZP610 = 1 AND BEZP650 = 1 AND PROSPEL = 1 AND OSVEDCENI IS NULL")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT C_ROK FROM APROTOKOLYPERIODY")).toInt(), 2024);

    Exec(QStringLiteral("EXECUTE PROCEDURE PROC_UZAVRIPROTOKOLPERIODY(1, 1, 7, 3)"));
    EXPECT_EQ(Value(QStringLiteral("SELECT UZAVRENO FROM APROTOKOLYPERIODY")).toInt(), 1);
    // The call that worked before the close now has to raise, and the count after it shows that
    // the refused exam left no row.
    EXPECT_THROW(Exec(add, {{QStringLiteral("I"), welder}}), db::EFbError);
    EXPECT_EQ(Count(QStringLiteral("APERIODY")), 1);
    // Protocol 99 does not exist; closing it has to raise, where a plain UPDATE would touch no row
    // and succeed quietly.
    EXPECT_THROW(Exec(QStringLiteral("EXECUTE PROCEDURE PROC_UZAVRIPROTOKOLPERIODY(1, 1, 7, 99)")), db::EFbError);
}

TEST_F(ProcedureTest, EveryCloseProcedureClosesItsProtocol)
{
    // The rows in SKOLY (EVCISLO 5) and TECHNOLOGOVE (EVCISLO 7) go in before the protocols that
    // repeat their keys. APROTOKOLYTPG927 has no such key and uses ATB 3, the ATBPLASTY of the
    // SKOLY row.
    Exec(QStringLiteral("INSERT INTO SKOLY (ZO, DIVIZE, EVCISLO, ATBPLASTY) VALUES (1, 1, 5, 3)"));
    Exec(QStringLiteral("INSERT INTO TECHNOLOGOVE (ZO, DIVIZE, EVCISLO) VALUES (1, 1, 7)"));
    Exec(QStringLiteral("INSERT INTO APROTOKOLYZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES (1, 1, 5, 1)"));
    Exec(QStringLiteral("INSERT INTO APROTOKOLYDELNICI (ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES (1, 1, 7, 1)"));
    Exec(QStringLiteral("INSERT INTO AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES ('S', 1, 1, 5, 1)"));
    Exec(QStringLiteral("INSERT INTO AKURZYTNZ (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES ('S', 1, 1, 5, 1)"));
    Exec(QStringLiteral("INSERT INTO APROTOKOLYTPG927 (ATB, CISLOKURZU) VALUES (3, 1)"));

    struct Case { const char *call; const char *table; };
    const Case cases[] = {
        {"PROC_UZAVRIPROTOKOLZAKLADNI(1, 1, 5, 1)", "APROTOKOLYZAKLADNI"},
        {"PROC_UZAVRIPROTOKOLDELNICI(1, 1, 7, 1)", "APROTOKOLYDELNICI"},
        {"PROC_UZAVRIPROTOKOLUREDNI('S', 1, 1, 5, 1)", "AKURZYUREDNI"},
        {"PROC_UZAVRIPROTOKOLTNZ('S', 1, 1, 5, 1)", "AKURZYTNZ"},
        {"PROC_UZAVRIPROTOKOLTPG927(3, 1)", "APROTOKOLYTPG927"},
    };
    // Each table holds a single row here, so UZAVRENO is read without a WHERE. Names of procedures
    // and tables cannot be bound as parameters, so they are joined into the text.
    for (const Case &c : cases) {
        Exec(QStringLiteral("EXECUTE PROCEDURE ") + QString::fromLatin1(c.call));
        EXPECT_EQ(Value(QStringLiteral("SELECT UZAVRENO FROM ") + QString::fromLatin1(c.table)).toInt(), 1) << c.table;
    }
}

TEST_F(ProcedureTest, ImportedExamIsStoredOnceAndMarked)
{
    // Five arguments are passed here and fourteen in the next test, so the later parameters must
    // keep their defaults.
    Exec(QStringLiteral("EXECUTE PROCEDURE PROC_IMPORTOSOBNI(:P_IDSVARECE, :P_DATUMNAR, :P_DATUMNAR1, :P_PRIJMENI, :P_JMENO)"),
         {{QStringLiteral("P_IDSVARECE"), 77},
          {QStringLiteral("P_DATUMNAR"), QDate(1975, 6, 7)},
          {QStringLiteral("P_DATUMNAR1"), QStringLiteral("42")},
          {QStringLiteral("P_PRIJMENI"), QStringLiteral("MALÝ")},
          {QStringLiteral("P_JMENO"), QStringLiteral("Petr")}});
    EXPECT_EQ(Count(QStringLiteral("OSOBNI"), QStringLiteral("IDSVARECE = 77 AND ZAPSAL = 'AUTO_IMPORT'")), 1);

    const QString import = QStringLiteral(
        "EXECUTE PROCEDURE PROC_IMPORTDEN(:P_IDSVARECE, :P_ZKOUSKA, :P_CISLOEN, :P_TYPODBER, :P_ZO, :P_DIVIZE, "
        ":P_CISLOZK, :P_VYSVEDCENI, :P_DATUMZKOUSKY, :P_ZPUSOBOBNOVENI)");
    QVariantMap row{{QStringLiteral("P_IDSVARECE"), 77},   {QStringLiteral("P_ZKOUSKA"), QStringLiteral("EN ISO 9606-1 135 P BW")},
                    {QStringLiteral("P_CISLOEN"), 9606},    {QStringLiteral("P_TYPODBER"), QStringLiteral("S")},
                    {QStringLiteral("P_ZO"), 1},            {QStringLiteral("P_DIVIZE"), 1},
                    {QStringLiteral("P_CISLOZK"), 5},       {QStringLiteral("P_VYSVEDCENI"), QStringLiteral("123")},
                    {QStringLiteral("P_DATUMZKOUSKY"), QDate(2023, 1, 2)}, {QStringLiteral("P_ZPUSOBOBNOVENI"), QStringLiteral("a")}};
    Exec(import, row);
    // Only P_VYSVEDCENI differs in the second import, so it must update the stored exam: one row,
    // now with 124, and not a second one.
    row[QStringLiteral("P_VYSVEDCENI")] = QStringLiteral("124");
    Exec(import, row);
    EXPECT_EQ(Count(QStringLiteral("DEN")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT VYSVEDCENI || ';' || ZAPSAL FROM DEN")).toString(), QStringLiteral("124;AUTO_IMPORT"));
}

TEST_F(ProcedureTest, ImportKeepsTheLaterSafetyDateAndLocalValuesTheServerLacks)
{
    const qint64 local = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
    // One local date is later than the imported one and one is earlier: 2024-05-01 beats
    // 2023-01-01, while 2019-01-01 gives way to 2022-06-01. MNAR and ZAMESTNAVATEL are set on the
    // local row alone.
    Exec(QStringLiteral("UPDATE OSOBNI SET BEZP610 = '2024-05-01', BEZP630 = '2019-01-01', MNAR = 'Brno', "
                        "ZAMESTNAVATEL = 'Svařovna' WHERE IDSVARECE = :I"),
         {{QStringLiteral("I"), local}});
    const QString import = QStringLiteral(
        "EXECUTE PROCEDURE PROC_IMPORTOSOBNI(:P_IDSVARECE, :P_DATUMNAR, :P_DATUMNAR1, :P_PRIJMENI, :P_JMENO, "
        "NULL, NULL, :P_PRUKAZ1, :P_PRUKAZ2, NULL, NULL, 'CZ', :P_BEZP610, :P_BEZP630)");
    // The import repeats the surname, the date and "1234" of the local welder under ID 99. Finding
    // Brno and Svařovna under 99 afterwards shows that the two were matched and the local values
    // carried over.
    Exec(import, {{QStringLiteral("P_IDSVARECE"), 99},
                  {QStringLiteral("P_DATUMNAR"), QDate(1980, 1, 2)},
                  {QStringLiteral("P_DATUMNAR1"), QStringLiteral("1234")},
                  {QStringLiteral("P_PRIJMENI"), QStringLiteral("NOVÁK")},
                  {QStringLiteral("P_JMENO"), QStringLiteral("Jan")},
                  {QStringLiteral("P_PRUKAZ1"), 1},
                  {QStringLiteral("P_PRUKAZ2"), QStringLiteral("005001")},
                  {QStringLiteral("P_BEZP610"), QDate(2023, 1, 1)},
                  {QStringLiteral("P_BEZP630"), QDate(2022, 6, 1)}});
    // C_PRUKAZ joins 1 and "005001"; the second part is passed as text, so its leading zeros stay.
    // Firebird turns a DATE into yyyy-mm-dd when it is concatenated.
    EXPECT_EQ(Value(QStringLiteral("SELECT BEZP610 || ';' || BEZP630 || ';' || MNAR || ';' || ZAMESTNAVATEL || ';' || "
                                   "C_PRUKAZ || ';' || STAT FROM OSOBNI WHERE IDSVARECE = 99"))
                  .toString(),
              QStringLiteral("2024-05-01;2022-06-01;Brno;Svařovna;1-005001;CZ"));

    EXPECT_THROW(Exec(import, {{QStringLiteral("P_IDSVARECE"), -33},
                               {QStringLiteral("P_DATUMNAR"), QDate(1990, 1, 2)},
                               {QStringLiteral("P_DATUMNAR1"), QStringLiteral("1")},
                               {QStringLiteral("P_PRIJMENI"), QStringLiteral("X")},
                               {QStringLiteral("P_JMENO"), QStringLiteral("Y")},
                               {QStringLiteral("P_PRUKAZ1"), QVariant()},
                               {QStringLiteral("P_PRUKAZ2"), QVariant()},
                               {QStringLiteral("P_BEZP610"), QVariant()},
                               {QStringLiteral("P_BEZP630"), QVariant()}}),
                 db::EFbError)
        << "a national ID is positive";
}

TEST_F(ProcedureTest, FreshDatabaseHasItsStartingLists)
{
    // Nothing is inserted in this test: the rows must already be there once the database is built.
    EXPECT_EQ(Value(QStringLiteral("SELECT NAZEV FROM STATY WHERE STAT = 'CZ'")).toString(), QStringLiteral("Česká republika"));
    EXPECT_GT(Count(QStringLiteral("METODY"), QStringLiteral("CISLOEN = 9606")), 0);
    EXPECT_GT(Count(QStringLiteral("METODY"), QStringLiteral("CISLOEN = 13133")), 0);
    EXPECT_GT(Count(QStringLiteral("POLOHY")), 0);
    // The presets list of base materials runs on the view.
    EXPECT_GT(Count(QStringLiteral("(select trim(ZAKLMAT) as ZAKLMAT, trim(POPIS) as POPIS from ZAKLMAT_POPIS) as Z")), 0);
}

} // namespace
