// The national body's module without a server: the PIN digest, copying a
// row into procedure parameters, a connection that fails, and the routines'
// refusals before any connection.

#include "registers/UDMANB.h"
#include "registers/UWelderIDsOnline.h"
#include "examrules/UMEWelderPersonData.h"
#include "tests/registers/anb_fixture.h"

#include "core/UDM1.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "tests/support/ErrorOf.h"

namespace {

// The digest is text that goes to the server as PINHASH, so the encoding of the input and the case
// of the hex digits are both part of the contract.
TEST(ANBDigest, Sha256OfTheUtf8BytesInUpperCaseHex)
{
    struct TCase
    {
        QString Text;
        QString Digest;
    };
    // The last digest is computed from the two bytes C5 99 written out by hand, not from the
    // QString, so a wrong conversion inside SHA256Hex cannot also slip into the expected value.
    // Latin-1 has no such letter and would hash something else.
    const TCase cases[] = {
        {QString(), QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855")},
        {QStringLiteral("12345"), QStringLiteral("5994471ABB01112AFCC18159F6CC74B4F511B99806DA59B3CAF5A9C173CACFC5")},
        // Not Latin-1: the UTF-8 bytes are hashed.
        {QStringLiteral("ř"), QString::fromLatin1(QCryptographicHash::hash(QByteArray("\xc5\x99"), QCryptographicHash::Sha256)
                                                      .toHex()
                                                      .toUpper())},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(SHA256Hex(c.Text), c.Digest) << c.Text.toStdString();
}

class ANBModuleTest : public ANBTest
{
};

// AssignRowToParams matches a column to the parameter of the same name with P_ in front and
// returns how many it set. Here IDSVARECE and PRIJMENI find theirs and NEZNAMY has none, which
// gives 2 and no error.
TEST_F(ANBModuleTest, AssignRowToParamsSetsOnlyTheParametersThatExist)
{
    db::Statement source(DM->Database(), nullptr,
                         QStringLiteral("select 11 as IDSVARECE, 'ŠŤASTNÝ' as PRIJMENI, 5 as NEZNAMY from RDB$DATABASE"));
    source.Execute();
    // The values are taken from the current row, so a row has to be fetched before it can be
    // copied.
    ASSERT_TRUE(source.Fetch());
    db::Statement target(DM->Database(), nullptr,
                         QStringLiteral("execute block (P_IDSVARECE bigint = :P_IDSVARECE, P_PRIJMENI varchar(40) = :P_PRIJMENI, "
                                        "P_JMENO varchar(30) = :P_JMENO) returns (R varchar(80)) as "
                                        "begin R = P_IDSVARECE || ' ' || P_PRIJMENI || coalesce(P_JMENO, '-'); suspend; end"));
    // No source column feeds P_JMENO, so it is set to null by hand. The dash that coalesce puts at
    // the end of the result shows that the copying left it alone.
    target.SetParam(QStringLiteral("P_JMENO"), QVariant());
    EXPECT_EQ(AssignRowToParams(source, target), 2);
    // Closed before the target runs: the copied values must not depend on the source cursor
    // staying open.
    source.Close();
    target.Execute();
    ASSERT_TRUE(target.Fetch());
    EXPECT_EQ(target.Value(0).toString(), QStringLiteral("11 ŠŤASTNÝ-"));
    target.Close();
}

// Records the busy lock and the progress bar of the main window.
class TRecordingMainWindow : public IMDM1MainWindow, public IMDBProgress
{
public:
    // Begin and end share one counter, so a lock that is taken and not given back leaves it above
    // 0.
    void BeginUpdate() override { ++Locks; }
    void EndUpdate() override { --Locks; }
    bool QueryCloseAll() override { return true; }
    void BringToFront() override {}
    void SetSBText(int, const QString &, int) override {}
    void RefreshForm() override {}
    // The window is its own progress sink, so one object sees both the locks and the messages.
    IMDBProgress *Progress() override { return this; }
    void ShowException(const std::exception &) override {}
    bool IsAborted() override { return false; }
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override
    {
        // For the bar, true in the data shows it and false hides it, so a balanced run ends at 0.
        // Other kinds only leave their message.
        if (AKind == pkShowProgressBar)
            BarShown += AData.toBool() ? 1 : -1;
        Messages.append(AMsg);
        return true;
    }
    int Locks = 0;
    int BarShown = 0;
    QStringList Messages;
};

TEST_F(ANBModuleTest, AFailedConnectionHoldsNothingAndGivesEverythingBack)
{
    auto window = std::make_unique<TRecordingMainWindow>();
    // The data module takes over the window in the next step. The raw pointer stays good for the
    // rest of the test because the module keeps the window alive.
    TRecordingMainWindow *recorder = window.get();
    DM->SetMainWindow(std::move(window));
    // Port 1 on this machine: nothing listens there.
    SetANBSettings(QStringLiteral("127.0.0.1/1"), QStringLiteral("/nikde/anb.fdb"), QStringLiteral("x"));
    try {
        GetDMANB(true);
        FAIL() << "connected to nothing";
    } catch (const Exception &E) {
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Připojení k serveru ANB se nezdařilo:\r\n"))) << E.Message().toStdString();
        EXPECT_FALSE(E.Message().contains(QStringLiteral("x\r"))) << "the password is never shown";
    }
    EXPECT_FALSE(IsDMANBConnected());
    EXPECT_EQ(FreeDMANB(), 0) << "no use of the module is left behind";
    EXPECT_EQ(recorder->Locks, 0);
    EXPECT_EQ(recorder->BarShown, 0);
    EXPECT_TRUE(recorder->Messages.contains(QStringLiteral("Připojuji se k databázi ANB")));
}

TEST_F(ANBModuleTest, WithoutAServerAddressItSaysSo)
{
    // The empty address is refused with its own reason, under the same heading that a failed
    // connection gets.
    SetANBSettings(QString(), QString(), QString());
    EXPECT_EQ(testsupport::ErrorOf([] { GetDMANB(true); }),
              QStringLiteral("Připojení k serveru ANB se nezdařilo:\r\nAdresa serveru ANB není v nastavení zadána"));
    EXPECT_FALSE(IsDMANBConnected());
    EXPECT_EQ(FreeDMANB(), 0);
}

TEST_F(ANBModuleTest, AnEmptyListNeitherConnectsNorAsks)
{
    // The address leads nowhere, so an attempt to connect would show up as an exception. Nobody is
    // set up to press OK either, so an options dialog would leave the test hanging.
    SetANBSettings(QStringLiteral("127.0.0.1/1"), QStringLiteral("/nikde/anb.fdb"), QString());
    TMEWeldersPersonData list;
    // Starts at -1 so that the 0 checked below must have been written by the routine.
    int errors = -1;
    EXPECT_EQ(AssignWelderIDsOnline(list, errors), 0);
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(IsDMANBConnected());
    EXPECT_EQ(FreeDMANB(), 0);
}

TEST_F(ANBModuleTest, TheDateLimitIsAParameter)
{
    Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, AKTUALIZACEANB) "
                        "values (-11, '1970-01-01', 'A', 'STARÝ', 'A', '2020-01-01 10:00:00')"));
    Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, AKTUALIZACEANB) "
                        "values (-22, '1970-01-02', 'B', 'NOVÝ', 'B', '2024-06-01 10:00:00')"));
    Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) "
                        "values (-33, '1970-01-03', 'C', 'NIKDY', 'C')"));
    // With the limit at 1 January 2024, -11 (updated in 2020) and -33 (never updated) are counted
    // and -22 (June 2024) is not, which gives 2. Without a limit the statement needs no parameter
    // and counts all 3.
    const TMAllWeldersSQL limited = AllWeldersSQL(true);
    // The day is not written into the statement. The caller has to bind it as P_DATEFROM.
    EXPECT_FALSE(limited.Select.contains(QStringLiteral("2024")));
    const QVariantMap params{{QStringLiteral("P_DATEFROM"), QDateTime(QDate(2024, 1, 1), QTime(0, 0))}};
    EXPECT_EQ(Value(limited.Count, params).toInt(), 2) << "never updated, or updated before the day";
    EXPECT_EQ(Value(AllWeldersSQL(false).Count).toInt(), 3);
}

} // namespace
