// Number series, welder cards, certificate numbers and the small helpers of
// the main data module; two attachments booking numbers at once.
#include "tests/core/dm1_fixture.h"

#include <QDate>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace {

// A customer of type S with ZO 1 and DIVIZE 0, so that AEvCislo alone tells the schools of a test
// apart.
TCustomer School(int AEvCislo)
{
    return TCustomer::Create(QStringLiteral("S"), 1, 0, AEvCislo);
}

// Technologist(1) and School(1) differ in the type alone, which shows up any query that forgets to
// compare TYPODBER.
TCustomer Technologist(int AEvCislo)
{
    return TCustomer::Create(QStringLiteral("T"), 1, 0, AEvCislo);
}

// The customer's key as named SQL parameters. SKOLY, TECHNOLOGOVE and the basic exam tables are
// keyed without a type, so their callers remove T before use.
QVariantMap Key(const TCustomer &ACustomer)
{
    return {{QStringLiteral("T"), QString(ACustomer.CustType)},
            {QStringLiteral("Z"), ACustomer.ZO},
            {QStringLiteral("D"), ACustomer.Divize},
            {QStringLiteral("E"), ACustomer.EvCislo}};
}

} // namespace

// Starts each test logged in and with welder -11 in the database; the protocols and exams added by
// the helpers all belong to that welder. The helpers write rows straight into the tables, so the
// number series are tested against known data rather than against their own output.
class DM1SeriesTest : public DM1Test
{
protected:
    void SetUp() override
    {
        DM1Test::SetUp();
        Login();
        AddWelder(-11);
    }

    // AShared goes into SPOLCISELNARADA, which decides whether the customer numbers alone or
    // together with others. AATB is stored for schools and ignored for technologists; left out, it
    // is NULL.
    void AddCustomer(const TCustomer &ACustomer, bool AShared, QVariant AATB = {})
    {
        QVariantMap params = Key(ACustomer);
        params.remove(QStringLiteral("T"));
        params.insert(QStringLiteral("S"), AShared ? 1 : 0);
        if (ACustomer.CustType == QLatin1Char('S')) {
            params.insert(QStringLiteral("A"), AATB);
            Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, SPOLCISELNARADA, ATBPLASTY) values (:Z, :D, :E, :S, :A)"),
                 params);
        } else {
            Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, SPOLCISELNARADA) values (:Z, :D, :E, :S)"),
                 params);
        }
    }

    void AddWelder(qint64 AID)
    {
        // The welders share one name, so the birth date is made to differ with the ID: -11 gives
        // 12 January 1960, -22 gives 23 January.
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, PRIJMENI, JMENO) values (:I, :N, 'Novák', 'Jan')"),
             {{QStringLiteral("I"), AID}, {QStringLiteral("N"), QDate(1960, 1, 1).addDays(-AID)}});
    }

    // A protocol numbered AProtocol in the EN/ISO table ATable (or the
    // railway table) of the customer.
    void AddProtocol(const QString &ATable, const TCustomer &ACustomer, int AProtocol)
    {
        // The railway table hangs on a course table of its own and has one more column, CISLOEN.
        const bool railway = ATable == QLatin1String("APROTOKOLYTNZ");
        const QString courses = railway ? QStringLiteral("AKURZYTNZ") : QStringLiteral("AKURZYUREDNI");
        // Course 1 is created by the first protocol and merely matched by later ones, so a test
        // can add several protocols to one customer.
        Exec(QStringLiteral("update or insert into %1 (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) values (:T, :Z, :D, :E, 1) "
                            "matching (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL)")
                 .arg(courses),
             Key(ACustomer));
        QVariantMap params = Key(ACustomer);
        params.insert(QStringLiteral("P"), AProtocol);
        // %2 and %3 are filled or left empty together, which keeps the column list and the value
        // list the same length. Each piece brings its own comma.
        Exec(QStringLiteral("insert into %1 (TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, %2 PROTOKOL, IDSVARECE) "
                            "values (:T, :Z, :D, :E, 1, %3 :P, -11)")
                 .arg(ATable, railway ? QStringLiteral("CISLOEN,") : QString(), railway ? QStringLiteral("50715,") : QString()),
             params);
    }

    void AddBasicExam(const TCustomer &ASchool, int ANumber)
    {
        QVariantMap params = Key(ASchool);
        params.remove(QStringLiteral("T"));
        // Same approach as in AddProtocol: the parent row with PROTOKOL 1 is shared by all exams
        // of the school.
        Exec(QStringLiteral("update or insert into APROTOKOLYZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL) values (:Z, :D, :E, 1) "
                            "matching (ZO, DIVIZE, EVCISLO, PROTOKOL)"),
             params);
        // Added after the first statement has run, since that one has no parameter N.
        params.insert(QStringLiteral("N"), ANumber);
        Exec(QStringLiteral("insert into AZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE, CISLOZKOUSKY) "
                            "values (:Z, :D, :E, 1, -11, :N)"),
             params);
    }
};

TEST_F(DM1SeriesTest, ProtocolNumbersOwnAndSharedSeries)
{
    AddCustomer(School(1), false);
    AddCustomer(School(2), false);
    AddCustomer(School(3), true);
    AddCustomer(School(4), false);
    AddCustomer(Technologist(1), false);
    AddCustomer(Technologist(2), true);
    // School 1 gets 3 and 7 in different tables, so its own series must answer 7. The
    // technologists' 50 lies above the schools' 20, so a shared series that mixed the two types
    // would give 50 for School(3).
    AddProtocol(QStringLiteral("APROTOKOLYEN287"), School(1), 3);
    AddProtocol(QStringLiteral("APROTOKOLYEN13067"), School(1), 7);
    AddProtocol(QStringLiteral("APROTOKOLYEN1418"), School(2), 20);
    AddProtocol(QStringLiteral("APROTOKOLYEN17660"), Technologist(1), 50);
    AddProtocol(QStringLiteral("APROTOKOLYEN13133"), Technologist(1), 40);
    AddProtocol(QStringLiteral("APROTOKOLYTNZ"), School(1), 9);
    AddProtocol(QStringLiteral("APROTOKOLYTNZ"), School(2), 4);

    struct Case
    {
        TCustomer Customer;
        int EN, TNZ;
    };
    const Case cases[] = {
        {School(1), 7, 9},        // own: across all five EN/ISO tables
        {School(2), 20, 4},
        {School(3), 20, 0},       // shared: every school's highest EN; railway only of the schools sharing it
        {School(4), 0, 0},        // own, none yet
        {Technologist(1), 50, 0},
        {Technologist(2), 50, 0}, // shared over the technologists only
    };
    for (const Case &c : cases) {
        // The type is added to the trace because schools and technologists use the same numbers
        // here.
        SCOPED_TRACE(c.Customer.ToString().toStdString() + QString(c.Customer.CustType).toStdString());
        EXPECT_EQ(DM->GetLastENProtocol(c.Customer), c.EN);
        EXPECT_EQ(DM->GetLastTNZProtocol(c.Customer), c.TNZ);
    }
}

// With no protocol there is no highest number to find. The answer must be 0, not null, so that a
// caller adding one begins at 1.
TEST_F(DM1SeriesTest, SharedSeriesWithNoProtocolsStartsAtZero)
{
    AddCustomer(School(3), true);
    AddCustomer(Technologist(3), true);
    EXPECT_EQ(DM->GetLastENProtocol(School(3)), 0);
    EXPECT_EQ(DM->GetLastTNZProtocol(Technologist(3)), 0);
    EXPECT_EQ(DM->NumberSeries().GetLastZakladniCisloZkousky(School(3)).toInt(), 0);
}

TEST_F(DM1SeriesTest, BasicExamAndTPGNumbers)
{
    // ATB 11 ties this school to the TPG 927 series tested below.
    AddCustomer(School(1), false, 11);
    AddCustomer(School(2), true);
    AddCustomer(School(3), true);
    AddCustomer(School(4), false);
    AddBasicExam(School(1), 30);
    AddBasicExam(School(2), 5);
    AddBasicExam(School(3), 8);
    TDM1NumberSeries &series = DM->NumberSeries();
    // School(1) numbers alone, so its 30 is its own affair and must not reach the shared series of
    // schools 2 and 3, where the higher of 5 and 8 counts.
    EXPECT_EQ(series.GetLastZakladniCisloZkousky(School(1)).toInt(), 30);
    EXPECT_EQ(series.GetLastZakladniCisloZkousky(School(2)).toInt(), 8); // shared schools only
    EXPECT_EQ(series.GetLastZakladniCisloZkousky(School(4)).toInt(), 0);

    // These tables carry an ATB number in place of the customer's key, so the series is asked for
    // by ATB and not by customer.
    Exec(QStringLiteral("insert into APROTOKOLYTPG927 (ATB, CISLOKURZU) values (11, 1)"));
    Exec(QStringLiteral("insert into ATPG927 (ATB, CISLOKURZU, IDSVARECE, CISLOZKOUSKY) values (11, 1, -11, 12)"));
    EXPECT_EQ(series.GetLastTPG927CisloZkousky(11).toInt(), 12);
    EXPECT_EQ(series.GetLastTPG927CisloZkousky(12).toInt(), 0);
    EXPECT_EQ(series.GetCustomerFromATB(11), School(1));
    // An ATB no school has gives an empty customer, not an exception; callers have to test for it.
    EXPECT_TRUE(series.GetCustomerFromATB(12).IsEmpty());
}

TEST_F(DM1SeriesTest, TechnologistCertificateNumbers)
{
    AddCustomer(Technologist(1), false);
    TDM1NumberSeries &series = DM->NumberSeries();
    // Null means that no number has been stored yet. Unlike the protocol series there is no 0 to
    // start from, as these numbers begin with a letter.
    EXPECT_TRUE(series.GetLastDelniciOsv(Technologist(1)).isNull());
    series.SetLastDelniciOsv(Technologist(1), QStringLiteral("A000009"));
    series.SetLastPeriodyOsv(Technologist(1), QStringLiteral("C123456"));
    EXPECT_EQ(series.GetLastDelniciOsv(Technologist(1)).toString(), QStringLiteral("A000009"));
    EXPECT_EQ(series.GetLastPeriodyOsv(Technologist(1)).toString(), QStringLiteral("C123456"));
    // Storing null clears the number again.
    series.SetLastPeriodyOsv(Technologist(1), QVariant());
    EXPECT_TRUE(series.GetLastPeriodyOsv(Technologist(1)).isNull());
}

// IncOsv is static and needs no database, hence no fixture. The number is a letter and six digits:
// A000009 is followed by A000010, and A999999 carries into the letter and gives B000000. Spaces
// and lower case are accepted and tidied, so " c 000 001 " gives C000002. Blank or null input has
// no successor and gives null.
TEST(DM1IncOsvTest, NextCertificateNumber)
{
    const std::pair<QVariant, QVariant> cases[] = {
        {QStringLiteral("B1123456"), QStringLiteral("D123457")},
        {QStringLiteral("a000009"), QStringLiteral("A000010")},
        {QStringLiteral("A999999"), QStringLiteral("B000000")},
        {QStringLiteral(" c 000 001 "), QStringLiteral("C000002")},
        {QStringLiteral("   "), QVariant()},
        {QVariant(), QVariant()},
    };
    for (const auto &[given, next] : cases)
        EXPECT_EQ(TDM1::IncOsv(given), next) << given.toString().toStdString();
    // Caught by hand rather than with EXPECT_THROW, because the text with the offending number in
    // it matters as well.
    try {
        TDM1::IncOsv(QStringLiteral("ZZ12345"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Číslo kartičky \"ZZ12345\" je neplatné"));
    }
}

TEST_F(DM1SeriesTest, CardsAreBookedInTheSchoolsSeries)
{
    AddCustomer(School(123), false);
    AddWelder(-22);
    AddWelder(-33);
    // Puts the series just before its turn. The last number is 998 with letter B, so the next card
    // is 999-B and the one after that starts again at 000 with letter C.
    Exec(QStringLiteral("update SKOLY set PRUKAZ2 = '998', PRUKAZ3 = 'B' where EVCISLO = 123"));

    const TPrukazRec first = DM->BookNewCard(-11, School(123));
    EXPECT_EQ(TPrukazRec::EncodePrukaz(first.Prukaz1(), first.Prukaz2(), first.Prukaz3()), QStringLiteral("1-123999-B"));
    const TPrukazRec second = DM->BookNewCard(-22, School(123));
    EXPECT_EQ(TPrukazRec::EncodePrukaz(second.Prukaz1(), second.Prukaz2(), second.Prukaz3()), QStringLiteral("1-123000-C"));
    // The school row keeps the last number issued without leading zeros: 0 here, where the card
    // reads 000.
    EXPECT_EQ(Value(QStringLiteral("select PRUKAZ2 || '/' || PRUKAZ3 from SKOLY where EVCISLO = 123")).toString(),
              QStringLiteral("0/C"));

    // A welder who has a card keeps it and the school's series stays.
    const TPrukazRec again = DM->BookNewCard(-11, School(123));
    EXPECT_EQ(TPrukazRec::EncodePrukaz(again.Prukaz1(), again.Prukaz2(), again.Prukaz3()), QStringLiteral("1-123999-B"));
    EXPECT_EQ(Value(QStringLiteral("select PRUKAZ2 from SKOLY where EVCISLO = 123")).toString(), QStringLiteral("0"));

    // Technologists issue no cards; a school that does not exist raises.
    EXPECT_TRUE(DM->BookNewCard(-33, Technologist(1)).Prukaz2().isEmpty());
    // Welder -33 is used for both refusals because he has no card; one who has a card would simply
    // get it back.
    EXPECT_THROW(DM->BookNewCard(-33, School(999)), Exception);
    // Just the two cards booked first: neither the repeated booking nor the two refusals left a
    // row.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from PRUKAZY_VYDAT")).toInt(), 2);
}

TEST_F(DM1SeriesTest, TwoAttachmentsBookingCardsAtOnceGetDifferentNumbers)
{
    AddCustomer(School(5), false);
    // Thirty welders in all, fifteen for each worker.
    constexpr int perAttachment = 15;
    for (int i = 0; i < 2 * perAttachment; ++i)
        AddWelder(-11 * (i + 2));
    // One list per worker, so the threads need no lock; the lists are read after both have been
    // joined.
    std::vector<QString> numbers[2];
    std::atomic<bool> failed{false};
    auto book = [&](int AWorker) {
        try {
            // Every worker opens its attachment on its own thread, so the two meet in the database
            // alone, as two users would.
            auto attachment = Db->OpenAnother();
            TDM1NumberSeries series(*attachment);
            // Worker 0 takes the even indexes and worker 1 the odd ones. No welder is booked
            // twice, since a second booking would return the existing card and spoil the count.
            // Index 0 is welder -22, as -11 comes from SetUp.
            for (int i = AWorker; i < 2 * perAttachment; i += 2) {
                const TPrukazRec card = series.BookNewCard(-11 * (i + 2), School(5));
                numbers[AWorker].push_back(card.Prukaz2() + card.Prukaz3());
            }
        } catch (const std::exception &e) {
            // An exception leaving a thread function would end the whole program, so it is turned
            // into a test failure here.
            failed = true;
            ADD_FAILURE() << e.what();
        }
    };
    std::thread first(book, 0), second(book, 1);
    first.join();
    second.join();
    ASSERT_FALSE(failed);
    // A set drops duplicates: 30 entries left from 30 bookings means that no number was given out
    // twice.
    std::set<QString> distinct(numbers[0].begin(), numbers[0].end());
    distinct.insert(numbers[1].begin(), numbers[1].end());
    EXPECT_EQ(distinct.size(), size_t(2 * perAttachment));
    // The series began empty, so ending at exactly 30 shows that none was skipped either.
    EXPECT_EQ(Value(QStringLiteral("select PRUKAZ2 from SKOLY where EVCISLO = 5")).toString(),
              QString::number(2 * perAttachment));
}

// Reading the last number inside a transaction must hold the series until that transaction ends;
// otherwise two users would both read 0 and both write protocol 1. Schools 3 and 4 share one
// series, so they compete although the customers differ.
TEST_F(DM1SeriesTest, SecondUserWaitsForTheFirstUsersProtocolNumber)
{
    AddCustomer(School(3), true);
    AddCustomer(School(4), true);
    auto other = Db->OpenAnother();
    db::Transaction mine(Db->Db());
    TDM1NumberSeries series(Db->Db());
    // Passing the transaction is what ties the hold on the series to it.
    const int number = series.GetLastENProtocol(School(3), &mine) + 1;
    EXPECT_EQ(number, 1);

    // -1 stands for no answer yet; the handler below sets 0, so a failed thread is not mistaken
    // for a waiting one.
    std::atomic<int> theirs{-1};
    std::thread user([&] {
        try {
            db::Transaction transaction(*other);
            TDM1NumberSeries otherSeries(*other);
            theirs = otherSeries.GetLastENProtocol(School(4), &transaction) + 1;
            transaction.Commit();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
            theirs = 0;
        }
    });
    // Gives the second user time to reach the series and wait there.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(theirs, -1) << "the second user must wait for the first one's transaction";
    // The protocol is written in the same transaction that read the number, so the commit
    // publishes the number and lets the other user go on at the same moment.
    db::Statement::ExecuteSql(Db->Db(), &mine,
                              QStringLiteral("insert into AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) values "
                                             "('S', 1, 0, 3, 1)"));
    db::Statement::ExecuteSql(Db->Db(), &mine,
                              QStringLiteral("insert into APROTOKOLYEN287 (TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, "
                                             "PROTOKOL, IDSVARECE) values ('S', 1, 0, 3, 1, :P, -11)"),
                              {{QStringLiteral("P"), number}});
    mine.Commit();
    user.join();
    // The waiting read sees the committed protocol 1, not the empty series it met when it began.
    EXPECT_EQ(theirs, 2);
}

TEST_F(DM1SeriesTest, ColumnSizes)
{
    EXPECT_EQ(DM->GetFieldSize(QStringLiteral("SKOLY"), QStringLiteral("ADRESA")), 250);
    // A number column has no text length and answers 0; a column that does not exist raises
    // instead, so 0 is not a sign of a misspelt name.
    EXPECT_EQ(DM->GetFieldSize(QStringLiteral("SKOLY"), QStringLiteral("EVCISLO")), 0);
    try {
        DM->GetFieldSize(QStringLiteral("SKOLY"), QStringLiteral("NIC"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Pole \"NIC\" tabulky \"SKOLY\" nebyl nalezen"));
    }
    EXPECT_EQ(TDM1::GetWPSTableName(tzEN13133), QStringLiteral("BPS"));
    EXPECT_EQ(TDM1::GetWPSTableName(tzEN287), QStringLiteral("WPS"));
}

TEST_F(DM1SeriesTest, WelderIsDeletedOnlyAfterYes)
{
    const QString question = QStringLiteral("Opravdu chcete z databáze odstranit svářeče \"Novák Jan\" včetně všech jeho zkoušek ?");
    // No answer is queued, and what the recorder then replies does not count as yes.
    EXPECT_FALSE(DM->DeleteWelder(-11));
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, question);
    // The second button is the default, so a hasty Enter does not delete the welder.
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbDefButtonMask, MEMsgFlags::mbDefButton2);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 1);

    // Queued for the next question, which is the same one asked again.
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_TRUE(DM->DeleteWelder(-11));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 0);
}
