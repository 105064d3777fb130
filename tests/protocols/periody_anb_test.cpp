// Sending periodic safety protocols to the national body's stand-in on the
// Firebird server and importing them back: only passed exams travel, a
// local welder goes without ID, the designations are never cut inside one,
// a row the server refuses leaves both databases as they were, a wrong
// remembered PIN is asked again, a protocol sent already is refused, and
// the PIN stays out of settings, tables and logs. Skipped without a server.
#include "tests/registers/anb_fixture.h"
#include "periody_test_fixture.h"

#include "core/UMLookupComboBox.h"
#include "registers/UInputPIN.h"
#include "protocols/UPeriodyANB.h"
#include "registers/UDMANB.h"

#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>

namespace {

// The value the sends authenticate with, also searched for in settings, tables and logs to see
// that it leaks nowhere. Being at namespace scope, it can be used in the dialog lambdas without a
// capture.
const QString cPIN = QStringLiteral("12345");

// Stacks the window fixture on the server fixture, so a test has the local database, the server
// and the window at hand. The helpers build on each other: Protocol, then Exam for its rows, then
// OpenOn, then Send. The rows must exist before OpenOn, because it searches the window's tree for
// the protocol.
class PeriodyANBTest : public PeriodyTestT<ANBTest>
{
protected:
    void SetUp() override
    {
        PeriodyTestT<ANBTest>::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the insert below would run on a fixture that is half built.
        if (HasFailure())
            return;
        // The server's customer 1/0/5 with its PIN 12345.
        Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 0, 5, 'Eva', 'Malá')"));
        // Comes after the insert, so the customer row is already there when the datasets are
        // opened.
        Presets->OpenDatasets(true);
    }

    // Names neither UZAVRENO nor ANBID, so the protocol starts open and unsent; the refused-row
    // test later reads 0 and null back. The accented note is compared on the server to see that
    // the text survives the transfer.
    void Protocol(int ANumber)
    {
        Exec(QStringLiteral("insert into APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, DATUMZKOUSKY, POZNAMKA) "
                            "values (1, 0, 5, :P, '2025-03-14', 'Školení v Třebíči')"),
             {{QStringLiteral("P"), ANumber}});
    }

    // APassed drives both BEZP630 and PROSPEL while BEZP610 is always 1, so a failed exam is
    // stored as 1, 0, 0. An empty AOsvedceni is written as null, not as an empty string.
    void Exam(int AProtocol, qint64 AWelder, bool APassed, const QString &AOsvedceni = QString())
    {
        Exec(QStringLiteral("insert into APERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE, BEZP610, BEZP630, PROSPEL, "
                            "OSVEDCENI, ZAMESTNAVATEL) values (1, 0, 5, :P, :I, 1, :B, :R, :O, 'Žďárské strojírny')"),
             {{QStringLiteral("P"), AProtocol},
              {QStringLiteral("I"), AWelder},
              {QStringLiteral("B"), APassed ? 1 : 0},
              {QStringLiteral("R"), APassed ? 1 : 0},
              {QStringLiteral("O"), AOsvedceni.isEmpty() ? QVariant() : QVariant(AOsvedceni)}});
    }

    // The window on customer 1/0/5 with the protocol chosen.
    void OpenOn(int AProtocol)
    {
        OpenPeriody();
        Periody->cbxOdber->setCurrentIndex(Periody->cbxOdber->findText(QStringLiteral("5"), Qt::MatchContains));
        // The search above takes the first entry that merely contains "5", so a customer such as
        // 15 could match as well; this check pins the choice to number 5.
        ASSERT_EQ(Periody->GetSelectedCustomer().EvCislo, 5);
        // The tree has two levels here: protocols are looked for only among the children of the
        // top nodes, never in the top nodes themselves. The loop doesn't stop at a match, so it
        // relies on protocol numbers being unique for the customer.
        for (int y = 0; y < Periody->FTreeModel->rowCount(); ++y)
            for (int p = 0; p < Periody->FTreeModel->item(y)->rowCount(); ++p) {
                QStandardItem *node = Periody->FTreeModel->item(y)->child(p);
                if (TFormZkouska::GetNodeProtocol(node)->GetProtocolNumber() == AProtocol)
                    Periody->SelectNode(node);
            }
        // Guards the dereference in the next check: if no node carried the number, nothing may be
        // selected.
        ASSERT_NE(Periody->GetSelectedProtocol(), nullptr);
        ASSERT_EQ(Periody->GetSelectedProtocol()->GetProtocolNumber(), AProtocol);
    }

    // Returns the error text of the send, or an empty string when it went through, which is why
    // the tests compare it with QString(). Dialog and question answers must be set up before the
    // call, since the send asks for them while it runs.
    QString Send()
    {
        return Run([this] { SendProtocolOnline(*Periody, Periody->GetSelectedProtocolNode()); });
    }

    // Tells apart "nothing stored" (0), "stored once" (1) and a duplicate (2 or more) for customer
    // 5.
    int ServerProtocols(int ANumber)
    {
        return ServerValue(QStringLiteral("select count(*) from ANB_PROTOKOLY_PERIODY where EVCISLO = 5 and PROTOKOL = :P"),
                           {{QStringLiteral("P"), ANumber}})
            .toInt();
    }

    // Every designation of a welder, in the order the server gets them.
    void AddDesignations(qint64 AWelder, int ACount)
    {
        // Even steps go to D705 and odd ones to D705ZASKOLENI, so both tables must be merged to
        // get the full order: 1.1, 3.1, 5.1 in one and 2.1, 4.1 in the other. Keep ACount at 9 or
        // less: the order is textual, and "ZK 111 10.1" would sort before "ZK 111 2.1".
        for (int i = 0; i < ACount; ++i)
            Exec(QStringLiteral("insert into %1 (IDSVARECE, ZKOUSKA) values (:I, :Z)")
                     .arg(i % 2 ? QStringLiteral("D705ZASKOLENI") : QStringLiteral("D705")),
                 {{QStringLiteral("I"), AWelder}, {QStringLiteral("Z"), QStringLiteral("ZK 111 %1.1").arg(i + 1)}});
    }
};

TEST_F(PeriodyANBTest, OnlyPassedExamsAreSentAndTheProtocolIsClosedWithItsServerID)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(11, QStringLiteral("1970-01-15"), QStringLiteral("A0001"), QStringLiteral("ŠŤASTNÝ"));
    // The negative number makes this the local welder. It mirrors welder 11 on purpose of the
    // check below: the row must reach the server with a null IDSVARECE, not under 11.
    AddLocalWelder(-11, QStringLiteral("1991-02-03"), QStringLiteral("Q0001"), QStringLiteral("NOVÁČEK"));
    AddLocalWelder(220, QStringLiteral("1980-05-12"), QStringLiteral("B0002"), QStringLiteral("KŘÍŽ"));
    AddDesignations(11, 9);
    Protocol(50);
    Exam(50, 11, true, QStringLiteral("A000001"));
    Exam(50, -11, true, QStringLiteral("A000002"));
    // The failed exam takes no certificate and must not count: three exams are stored locally, two
    // are reported as sent.
    Exam(50, 220, false);
    OpenOn(50);

    Questions.Answers = {MEMsgResult::idYes};
    // Registered before Send, because the PIN dialog is modal and the send doesn't return until it
    // is closed.
    AcceptNextDialog<TFormInputPIN>([](TFormInputPIN &ADialog) { ADialog.cxmePIN->setText(cPIN); });
    ASSERT_EQ(Send(), QString());
    // The closing success message is recorded in the same list as the questions, so the
    // confirmation is the last but one entry.
    EXPECT_EQ(Questions.Asked.at(Questions.Asked.size() - 2).Text,
              QStringLiteral("Opravdu chcete exportovat protokol \"50\"? Protokol bude uzavřen a nebude možné ho upravovat "
                             "ani odemknout"));
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Protokol 50 byl úspěšně odeslán, celkem 2 zkoušek"));

    // The server: the protocol and the two passed exams, under its IDs.
    ASSERT_EQ(ServerProtocols(50), 1);
    const QVariantList server = db::Statement::QueryValues(
        Server->Db(), nullptr, QStringLiteral("select ID, POZNAMKA from ANB_PROTOKOLY_PERIODY where PROTOKOL = 50"));
    // The values come as one flat list in the order of the select, so two entries mean ID and
    // POZNAMKA.
    ASSERT_EQ(server.size(), 2);
    EXPECT_EQ(server.at(1).toString(), QStringLiteral("Školení v Třebíči"));
    const qint64 serverID = server.at(0).toLongLong();
    EXPECT_EQ(Value(QStringLiteral("select ANBID from APROTOKOLYPERIODY where PROTOKOL = 50")).toLongLong(), serverID);
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from APROTOKOLYPERIODY where PROTOKOL = 50")).toInt(), 1);
    EXPECT_EQ(ServerValue(QStringLiteral("select count(*) from ANB_PERIODY where IDPROTOKOLU = :P"),
                          {{QStringLiteral("P"), serverID}})
                  .toInt(),
              2);
    // The local welder: no ID, his name and birth data intact.
    const QVariantList local = db::Statement::QueryValues(
        Server->Db(), nullptr,
        QStringLiteral("select IDSVARECE, PRIJMENI, DATUMNAR, OSVEDCENI, ZAMESTNAVATEL from ANB_PERIODY "
                       "where IDPROTOKOLU = :P and OSVEDCENI = 'A000002'"),
        {{QStringLiteral("P"), serverID}});
    ASSERT_EQ(local.size(), 5);
    EXPECT_TRUE(local.at(0).isNull());
    EXPECT_EQ(local.at(1).toString(), QStringLiteral("NOVÁČEK"));
    EXPECT_EQ(local.at(2).toDate(), QDate(1991, 2, 3));
    EXPECT_EQ(local.at(4).toString(), QStringLiteral("Žďárské strojírny"));
    // The exam rows carry their server IDs; the failed one stays unsent.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY where ANBID is not null and PROSPEL = 1")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY where ANBID is null and PROSPEL = 0")).toInt(), 1);
    // No two exams may share a server ID. The unsent exam doesn't disturb the count, since a null
    // ANBID equals nothing in SQL, not even another null.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY A where exists(select 1 from APERIODY B where "
                                   "B.ANBID = A.ANBID and B.ID <> A.ID)"))
                  .toInt(),
              0);

    // The designations: whole ones only, as many as fit the column.
    const QString d705 = ServerValue(QStringLiteral("select D705 from ANB_PERIODY where IDPROTOKOLU = :P and IDSVARECE = 11"),
                                     {{QStringLiteral("P"), serverID}})
                             .toString();
    // Rebuilds the expected order locally: the union merges both tables and drops duplicates, and
    // the sort is by text.
    const QStringList all = DM->QueryValue(QStringLiteral("select list(ZKOUSKA, ';') from (select ZKOUSKA from D705 "
                                                          "where IDSVARECE = 11 union select ZKOUSKA from D705ZASKOLENI "
                                                          "where IDSVARECE = 11 order by 1)"))
                                .toString()
                                .split(QLatin1Char(';'));
    EXPECT_LE(d705.size(), 60);
    const QStringList sent = d705.split(QLatin1Char(';'));
    ASSERT_GE(sent.size(), 2) << d705.toStdString();
    // Makes sure the limit really came into play, and keeps the index all.at(sent.size()) below
    // within range.
    ASSERT_LT(sent.size(), all.size()) << "more than fit";
    for (int i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent.at(i), all.at(i)) << "whole designations in order";
    // Shows that the list wasn't cut too early. Each designation added above has 10 characters:
    // five with four separators take 54, and a sixth would need 65.
    EXPECT_GT(d705.size() + 1 + all.at(sent.size()).size(), 60) << "the next one would not fit";

    // The window: exported, cannot be sent again or unlocked.
    auto *protocol = dynamic_cast<TProtocolPeriody *>(Periody->GetSelectedProtocol());
    ASSERT_NE(protocol, nullptr);
    EXPECT_TRUE(protocol->GetExported());
    EXPECT_FALSE(Periody->ActionSendProtocolOnline->isEnabled());
    EXPECT_TRUE(Periody->cxtvProtocols->isEnabled());
    EXPECT_EQ(Run([&] { Periody->UnlockProtocolAction(); }),
              QStringLiteral("Protokol 50 nelze odemknout, protože již byl odeslán na zkušební org."));

    // The PIN is nowhere but in the window's memory.
    const QString digest = SHA256Hex(cPIN);
    // From here on the PIN is searched for both as plain text and as its SHA-256 digest, because a
    // stored digest of so short a number would give it away as well.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APROTOKOLYPERIODY where PINHASH is not null")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from UDALOSTI where POPIS containing :A or POPIS containing :B"),
                    {{QStringLiteral("A"), cPIN}, {QStringLiteral("B"), digest}})
                  .toInt(),
              0);
    EXPECT_EQ(ServerValue(QStringLiteral("select count(*) from UDALOSTI where POPIS containing :A or POPIS containing :B"),
                          {{QStringLiteral("A"), cPIN}, {QStringLiteral("B"), digest}})
                  .toInt(),
              0);
    QDirIterator files(SettingsDir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_FALSE(content.contains(cPIN.toLatin1())) << file.fileName().toStdString();
        EXPECT_FALSE(content.contains(digest.toLatin1())) << file.fileName().toStdString();
    }
    // The import below depends on this: it sets up no answer for a PIN dialog.
    EXPECT_EQ(Periody->GetCustomerPIN().toString(), cPIN) << "remembered for the next send";

    // Importing what was sent into local tables that lack it: the PIN is
    // not asked again, the protocol comes back closed with its exams.
    Exec(QStringLiteral("delete from APERIODY"));
    // With both tables emptied of the protocol, whatever is read after the import can only have
    // come from the server.
    Exec(QStringLiteral("delete from APROTOKOLYPERIODY where EVCISLO = 5"));
    Questions.Answers = {MEMsgResult::idYes};
    ASSERT_EQ(Run([this] { ImportProtocolsFromANB(*Periody); }), QString());
    EXPECT_TRUE(Questions.Asked.back().Text.startsWith(QStringLiteral("Importováno ")));
    // ANBID must be the ID the server gave at the send, so the imported protocol still counts as
    // sent.
    EXPECT_EQ(DM->QueryValues(QStringLiteral("select UZAVRENO, ANBID, ZAPSAL from APROTOKOLYPERIODY where EVCISLO = 5 "
                                             "and PROTOKOL = 50")),
              (QVariantList{1, serverID, QStringLiteral("AUTO_IMPORT")}));
    EXPECT_EQ(DM->QueryValues(QStringLiteral("select OSVEDCENI, ZAMESTNAVATEL from APERIODY where EVCISLO = 5 and "
                                             "PROTOKOL = 50 and IDSVARECE = 11 and ANBID is not null")),
              (QVariantList{QStringLiteral("A000001"), QStringLiteral("Žďárské strojírny")}));
    ASSERT_NE(Periody->GetSelectedCustomer().EvCislo, 0);
    EXPECT_GT(Periody->FTreeModel->rowCount(), 0) << "the tree is read again";
}

// An empty selection of exams is no error: the protocol row itself is still stored on the server
// and the message reports 0 exams.
TEST_F(PeriodyANBTest, AProtocolOfFailedExamsOnlyIsSentWithNoExamRows)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(220, QStringLiteral("1980-05-12"), QStringLiteral("B0002"), QStringLiteral("KŘÍŽ"));
    Protocol(52);
    Exam(52, 220, false);
    OpenOn(52);
    // Giving the PIN to the window beforehand spares the test the PIN dialog.
    Periody->SetCustomerPIN(cPIN);
    Questions.Answers = {MEMsgResult::idYes};
    ASSERT_EQ(Send(), QString());
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Protokol 52 byl úspěšně odeslán, celkem 0 zkoušek"));
    EXPECT_EQ(ServerProtocols(52), 1);
    EXPECT_EQ(ServerValue(QStringLiteral("select count(*) from ANB_PERIODY E join ANB_PROTOKOLY_PERIODY P on P.ID = "
                                         "E.IDPROTOKOLU where P.PROTOKOL = 52"))
                  .toInt(),
              0);
}

TEST_F(PeriodyANBTest, ARowTheServerRefusesLeavesBothDatabasesUntouched)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(11, QStringLiteral("1970-01-15"), QStringLiteral("A0001"), QStringLiteral("ŠŤASTNÝ"));
    // The server refuses this welder, while welder 11 is acceptable. One good and one bad row in
    // the same protocol show that the good one isn't kept alone.
    AddLocalWelder(1210, QStringLiteral("1979-11-11"), QStringLiteral("G0009"), QStringLiteral("ZAKÁZANÝ"));
    Protocol(53);
    Exam(53, 11, true, QStringLiteral("A000005"));
    Exam(53, 1210, true, QStringLiteral("A000006"));
    OpenOn(53);
    Periody->SetCustomerPIN(cPIN);
    Questions.Answers = {MEMsgResult::idYes};
    const QString error = Send();
    EXPECT_TRUE(error.contains(QStringLiteral("Svářeč 1210 má zakázaný zápis zkoušek"))) << error.toStdString();
    EXPECT_EQ(ServerProtocols(53), 0);
    EXPECT_EQ(ServerValue(QStringLiteral("select count(*) from ANB_PERIODY where OSVEDCENI in ('A000005', 'A000006')")).toInt(),
              0);
    // Reads through a second connection, which sees only committed data; the first could also show
    // its own changes that are still pending.
    auto other = Db->OpenAnother();
    EXPECT_EQ(db::Statement::QueryValues(*other, nullptr,
                                         QStringLiteral("select UZAVRENO, ANBID from APROTOKOLYPERIODY where PROTOKOL = 53")),
              (QVariantList{0, QVariant()}));
    EXPECT_EQ(db::Statement::QueryValue(*other, nullptr,
                                        QStringLiteral("select count(*) from APERIODY where ANBID is not null"))
                  .toInt(),
              0);
    // The window is as it was: the tree usable, the protocol still open.
    EXPECT_TRUE(Periody->cxtvProtocols->isEnabled());
    // Checks the window's own protocol object, which must not be marked closed ahead of a send
    // that failed.
    EXPECT_FALSE(Periody->GetSelectedProtocol()->GetClosed());
    EXPECT_TRUE(Periody->ActionSendProtocolOnline->isEnabled());
}

TEST_F(PeriodyANBTest, AWrongRememberedPINIsForgottenAndAskedAgain)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(11, QStringLiteral("1970-01-15"), QStringLiteral("A0001"), QStringLiteral("ŠŤASTNÝ"));
    Protocol(54);
    Exam(54, 11, true, QStringLiteral("A000007"));
    OpenOn(54);
    Periody->SetCustomerPIN(QStringLiteral("99999"));
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_FALSE(Send().isEmpty());
    // A null PIN is what makes the next send open the dialog; were the refused one kept, each
    // further try would fail the same way.
    EXPECT_TRUE(Periody->GetCustomerPIN().isNull()) << "refused: forgotten";
    EXPECT_EQ(ServerProtocols(54), 0);
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from APROTOKOLYPERIODY where PROTOKOL = 54")).toInt(), 0);

    // The flag proves that the dialog was opened; a successful send alone wouldn't show that the
    // PIN was asked for.
    bool asked = false;
    Questions.Answers = {MEMsgResult::idYes};
    AcceptNextDialog<TFormInputPIN>([&asked](TFormInputPIN &ADialog) {
        asked = true;
        ADialog.cxmePIN->setText(cPIN);
    });
    ASSERT_EQ(Send(), QString());
    EXPECT_TRUE(asked);
    EXPECT_EQ(ServerProtocols(54), 1);
}

TEST_F(PeriodyANBTest, AProtocolSentAlreadyIsRefusedAndNothingIsWritten)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(11, QStringLiteral("1970-01-15"), QStringLiteral("A0001"), QStringLiteral("ŠŤASTNÝ"));
    Protocol(55);
    Exam(55, 11, true, QStringLiteral("A000008"));
    OpenOn(55);
    // Another user sent it after this window read it.
    Exec(QStringLiteral("update APROTOKOLYPERIODY set UZAVRENO = 1, ANBID = 777 where PROTOKOL = 55"));
    Periody->SetCustomerPIN(cPIN);
    const QString expected = QStringLiteral("Protokol 55 již byl odeslán na zkušební organizaci, nelze ho odeslat znovu");
    EXPECT_EQ(Send(), expected);
    // The same refusal inside the send's transaction.
    Periody->UseDMANB(true);
    // The guard needs a name to live until the end of the test; the last check still uses DMANB(),
    // so the release must come after it.
    const auto release = qScopeGuard([this] { Periody->ReleaseDMANB(); });
    // Calls the sending function directly, past the window's own check, so the refusal must come
    // from the function itself.
    EXPECT_EQ(Run([this] { SendProtocolToANB(*Periody->DMANB(), cPIN, Periody->GetSelectedCustomer(), 55); }), expected);
    EXPECT_EQ(ServerProtocols(55), 0);
    // The foreign ID 777 must survive: a refused send may not overwrite what the other user's send
    // recorded.
    EXPECT_EQ(Value(QStringLiteral("select ANBID from APROTOKOLYPERIODY where PROTOKOL = 55")).toInt(), 777);
    // The refusal must also end the server transaction and not leave it open.
    EXPECT_FALSE(Periody->DMANB()->ANBTransaction()->Active());
}

// A plain TEST without the fixture: it checks only the joining and needs neither database nor
// server.
TEST(PeriodyD705, DesignationsAreJoinedWholeUpToTheColumnSize)
{
    struct Case
    {
        QStringList Exams;
        int Size;
        // A QVariant, so that "nothing fits" is expected as null and not as an empty string.
        QVariant Expected;
    };
    const QStringList three{QStringLiteral(" ZK 111 1.1 "), QStringLiteral("ZK 135 1.1"), QStringLiteral("ZP 111 8")};
    // Trimmed, the three have 10, 10 and 8 characters, so all need 10+1+10+1+8 = 30, and two need
    // 21. One character less drops the last whole designation. Joining stops at the first that
    // doesn't fit: at 20 the third would still fit after the first (19), and at 9 it would fit
    // alone, yet neither is taken. The blank entry adds no separator: 10+1+4 is exactly 15.
    const Case cases[] = {
        {{}, 60, QVariant()},
        {three, 60, QStringLiteral("ZK 111 1.1;ZK 135 1.1;ZP 111 8")},
        {three, 30, QStringLiteral("ZK 111 1.1;ZK 135 1.1;ZP 111 8")},
        {three, 29, QStringLiteral("ZK 111 1.1;ZK 135 1.1")},
        {three, 21, QStringLiteral("ZK 111 1.1;ZK 135 1.1")},
        {three, 20, QStringLiteral("ZK 111 1.1")},
        {three, 9, QVariant()},
        {{QStringLiteral("ZK 111 1.1"), QStringLiteral("   "), QStringLiteral("ZP 1")}, 15, QStringLiteral("ZK 111 1.1;ZP 1")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JoinD705(c.Exams, c.Size), c.Expected) << c.Size << " " << c.Exams.join(QLatin1Char('|')).toStdString();
}

} // namespace
