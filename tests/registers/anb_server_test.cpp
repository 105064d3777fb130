// The national body's module against the stand-in database on the Firebird
// server (resources/anb): connection and its refusals, the welder imports
// with their edge cases, Czech text and photos, all welders, the protocol
// import and the technologist's welders. Skipped without a server.

#include "tests/registers/anb_fixture.h"

#include "core/UMAppOpeners.h"
#include "core/UMain.h"
#include "examrules/UMEWelderPersonData.h"
#include "registers/UDownloadWeldersFromANB.h"
#include "registers/UInputPIN.h"
#include "registers/USelectOnlineExamsImport.h"
#include "registers/UWelderIDsOnline.h"
#include "tests/support/ErrorOf.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Each test makes its own server database through ANB_REQUIRE_SERVER, so the event counts start
// from nothing. The macro stands in the test body because GTEST_SKIP returns only from the
// function it is in. Value and Exec work on the local database, ServerValue and ServerExec on the
// server as SYSDBA, apart from the module's own connection.
class ANBServerTest : public ANBTest
{
protected:
    // Takes one use of the module. Most tests do not give it back themselves: TearDown releases
    // until none is held. The reference is good only while a use is held.
    TDMANB &Connect()
    {
        TDMANB *module = GetDMANB(true);
        EXPECT_TRUE(IsDMANBConnected());
        return *module;
    }
    // UDALOSTI is the server's event log: code 1 is written at login and 2 at logout. It is read
    // over a different connection, so only events the module has committed are counted.
    int ServerEvents(int AKod)
    {
        return ServerValue(QStringLiteral("select count(*) from UDALOSTI where KOD = :K"), {{QStringLiteral("K"), AKod}}).toInt();
    }
    // A column name cannot be a parameter, so it is put into the statement as text and must come
    // from a literal. Null means either that the welder is missing or that the column is null, so
    // a test for absence should ask for a column that is filled.
    QVariant LocalWelderValue(qint64 AID, const QString &AColumn)
    {
        return Value(QStringLiteral("select %1 from OSOBNI where IDSVARECE = :ID").arg(AColumn), {{QStringLiteral("ID"), AID}});
    }
    // The key 1, 0, 5 is the one used by Technolog5 and by the protocol rows of the tests.
    void AddTechnologist()
    {
        Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, PRIJMENI) values (1, 0, 5, 'KOVÁŘ')"));
    }
    // Sorted by protocol number, so tests can compare by position: 0 is the number, 1 the closed
    // flag, 2 the national ID, which is null for a local protocol.
    QList<QVariantList> LocalProtocols()
    {
        QList<QVariantList> rows;
        db::Statement query(Db->Db(), nullptr,
                            QStringLiteral("select PROTOKOL, UZAVRENO, ANBID from APROTOKOLYPERIODY "
                                           "where ZO = 1 and DIVIZE = 0 and EVCISLO = 5 order by PROTOKOL"));
        query.Execute();
        while (query.Fetch())
            rows.append(query.Row());
        query.Close();
        return rows;
    }
};

// The server accepts the PIN 12345 for this customer.
const TCustomer Technolog5 = TCustomer::Create(QStringLiteral("T"), 1, 0, 5);

TEST_F(ANBServerTest, UsesAreCountedAndTheLastOneLogsOut)
{
    ANB_REQUIRE_SERVER();
    Connect();
    EXPECT_EQ(ServerEvents(1), 1) << "the login is logged on the server";
    // The second use makes the count 2. FreeDMANB returns what remains, so the two releases give 1
    // and then 0, and only the step to 0 writes the logout event.
    GetDMANB(true);
    EXPECT_EQ(FreeDMANB(), 1);
    EXPECT_TRUE(IsDMANBConnected()) << "a use is still held";
    EXPECT_EQ(ServerEvents(2), 0);
    EXPECT_EQ(FreeDMANB(), 0);
    EXPECT_FALSE(IsDMANBConnected());
    EXPECT_EQ(ServerEvents(2), 1) << "the last release logs out on the server";
    EXPECT_TRUE(ServerValue(QStringLiteral("select POPIS from UDALOSTI where KOD = 2")).toString().contains(QStringLiteral("Fetches")));
}

TEST_F(ANBServerTest, RefusalsLeaveItDisconnectedAndTheNextConnectChecksAgain)
{
    ANB_REQUIRE_SERVER();
    struct TCase
    {
        const char *Name;
        // Mend undoes Break, so each case fails for its own reason alone. The account case, for
        // example, is reached only when the role has been granted again.
        std::function<void()> Break, Mend;
        QString Message;
    };
    // The messages are compared by their beginning, because after a wrong password the rest of the
    // text comes from the failed connection.
    const TCase cases[] = {
        {"role",
         [this] { ServerExec(QStringLiteral("revoke RL_TARU from user TARU")); },
         [this] { ServerExec(QStringLiteral("grant RL_TARU to user TARU")); },
         QStringLiteral("Nemáte oprávnění pro přihlášení v roli \"RL_TARU\"")},
        {"account",
         [this] { ServerExec(QStringLiteral("update UZIVATELE set TYPUZIVATELE = 2 where JMENO = 'TARU'")); },
         [this] { ServerExec(QStringLiteral("update UZIVATELE set TYPUZIVATELE = 1 where JMENO = 'TARU'")); },
         QStringLiteral("Vzdálený počítač není řídící organizace ANB")},
        {"password",
         [this] { SetANBSettings(WendlorRegistry().ANBServer(), WendlorRegistry().ANBDatabase(), QStringLiteral("spatne")); },
         [this] { SetANBSettings(WendlorRegistry().ANBServer(), WendlorRegistry().ANBDatabase(), TaruPassword()); },
         QStringLiteral("Připojení k serveru ANB se nezdařilo:\r\n")},
    };
    for (const TCase &c : cases) {
        c.Break();
        const QString error = testsupport::ErrorOf([] { GetDMANB(true); });
        EXPECT_TRUE(error.startsWith(c.Message)) << c.Name << ": " << error.toStdString();
        EXPECT_FALSE(IsDMANBConnected()) << c.Name;
        EXPECT_EQ(FreeDMANB(), 0) << c.Name << ": no use is left";
        // Zero in every round: the checks run before the login is logged, and the repairs in
        // between do not connect the module.
        EXPECT_EQ(ServerEvents(1), 0) << c.Name << ": no login was logged";
        c.Mend();
    }
    // A module held without connecting: connecting later runs every check.
    GetDMANB(false);
    // Type 3 is refused like type 2 above. Of the values tried here only 1 passes.
    ServerExec(QStringLiteral("update UZIVATELE set TYPUZIVATELE = 3 where JMENO = 'TARU'"));
    EXPECT_EQ(testsupport::ErrorOf([] { GetDMANB(true); }), QStringLiteral("Vzdálený počítač není řídící organizace ANB"));
    EXPECT_FALSE(IsDMANBConnected());
    ServerExec(QStringLiteral("update UZIVATELE set TYPUZIVATELE = 1 where JMENO = 'TARU'"));
    GetDMANB(true);
    EXPECT_TRUE(IsDMANBConnected());
    // The module held without a connection is one use, the refused attempt adds none and the
    // successful one makes 2, so one release leaves 1. A use left behind by the refusal would have
    // made it 2.
    EXPECT_EQ(FreeDMANB(), 1);
}

TEST_F(ANBServerTest, WelderImportEdgeCases)
{
    ANB_REQUIRE_SERVER();
    // The local surnames have no accents, so a surname with them found later must have come from
    // the server.
    AddLocalWelder(-11, QStringLiteral("1999-09-09"), QStringLiteral("Q0000"), QStringLiteral("NIKDO"));
    AddLocalWelder(-22, QStringLiteral("1980-05-12"), QStringLiteral("B0002"), QStringLiteral("KRIZ"));
    AddLocalWelder(-33, QStringLiteral("1975-03-03"), QStringLiteral("C0003"), QStringLiteral("DVORAK"));
    TDMANB &module = Connect();

    // OldID is what is asked for and NewID what the item holds afterwards. A null NewID means the
    // value is not checked.
    struct TCase
    {
        qint64 OldID;
        bool ImportOK;
        QVariant NewID;
        QString Log;
    };
    // The two kinds of failure differ in the ID they leave: a local welder who is not found keeps
    // his own, -11, while an unknown national ID becomes 0.
    const TCase cases[] = {
        // Unknown birth data: stays local.
        {-11, false, -11, QStringLiteral("ID svářeče -11 nebylo na ANB nalezeno")},
        // Found by birth data: takes the national ID.
        {-22, true, 220, QStringLiteral("Svářeč ID -22 úspěšně importován, nové ID 220")},
        // Two server welders with the same birth data: the first.
        {-33, true, 330, QStringLiteral("Svářeč ID -33 úspěšně importován, nové ID 330")},
        // A local ID that is not in the local database.
        {-44, false, QVariant(), QStringLiteral("Chyba při importu svářeče ID -44:\r\nID svářeče -44 v databázi neexistuje")},
        // A national ID the server does not know (a welder without birth
        // data on the server must not answer for it).
        {990, false, 0, QStringLiteral("ID svářeče 990 nebylo na ANB nalezeno")},
        {11, true, 11, QStringLiteral("Svářeč ID 11 úspěšně importován, nové ID 11")},
    };
    TMEWeldersPersonData list;
    for (const TCase &c : cases)
        list.Add(TMEWelderIDRec(c.OldID));
    list.Add(TMEWelderIDRec(11)); // a duplicate is imported once
    int errors = 0;
    // Imported are -22, -33 and 11, failed are -11, -44 and 990. One failing welder does not stop
    // those after him.
    EXPECT_EQ(module.GetWelderIDsFromANB(list, errors), 3);
    EXPECT_EQ(errors, 3);
    // Seven records were added and six remain, because the second 11 is not kept.
    EXPECT_EQ(list.Count(), 6);
    for (const TCase &c : cases) {
        // Looked up by the old ID, since the item that was asked for as -22 now carries 220.
        const TMEWelderPersonData *item = list.FindItemByIDSvareceOld(c.OldID);
        ASSERT_NE(item, nullptr) << c.OldID;
        EXPECT_EQ(item->ImportOK, c.ImportOK) << c.OldID;
        if (!c.NewID.isNull()) {
            EXPECT_EQ(item->IDSvarece().toLongLong(), c.NewID.toLongLong()) << c.OldID;
        }
        // The cast is needed because ImportLog is not a const method. Joining the lines makes an
        // unexpected second entry break the comparison.
        EXPECT_EQ(const_cast<TMEWelderPersonData *>(item)->ImportLog().join(QLatin1Char('|')).toStdString(), c.Log.toStdString())
            << c.OldID;
    }
    EXPECT_EQ(LocalWelderValue(220, QStringLiteral("PRIJMENI")).toString(), QStringLiteral("KŘÍŽ"));
    // The local row was renumbered rather than copied: 220 exists and -22 does not.
    EXPECT_TRUE(LocalWelderValue(-22, QStringLiteral("PRIJMENI")).isNull()) << "the local ID is gone";
    // None of the IDs asked for leads to 770, nor to 341 below, so neither may have been brought
    // along.
    EXPECT_TRUE(LocalWelderValue(770, QStringLiteral("PRIJMENI")).isNull());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI where IDSVARECE = 341")).toInt(), 0);

    // The single routines answer the same.
    EXPECT_EQ(module.ImportWelderByID(-11), -11);
    // The return value follows NewID of the list: a local ID that is not found comes back
    // unchanged, an unknown national one as 0.
    EXPECT_EQ(module.ImportWelderByID(990), 0);
}

TEST_F(ANBServerTest, CzechTextAPhotoAndTheExamsArriveIntact)
{
    ANB_REQUIRE_SERVER();
    // The server's columns are WIN1250; the connection is UTF8 both ways.
    EXPECT_EQ(ServerValue(QStringLiteral("select trim(C.RDB$CHARACTER_SET_NAME) from RDB$RELATION_FIELDS RF "
                                         "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                         "join RDB$CHARACTER_SETS C on C.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                                         "where RF.RDB$RELATION_NAME = 'OSOBNI' and RF.RDB$FIELD_NAME = 'PRIJMENI'"))
                  .toString(),
              QStringLiteral("WIN1250"));
    // These letters go through a conversion to WIN1250 on storing and back to UTF-8 on reading, so
    // a wrong character set on either side would change them.
    ServerExec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) "
                              "values (880, '1991-01-01', 'H0008', :P, :J)"),
               {{QStringLiteral("P"), QStringLiteral("ŘEHOŘ ŠŤASTNÝ")}, {QStringLiteral("J"), QStringLiteral("Ťěšíňů")}});
    TDMANB &module = Connect();
    EXPECT_EQ(module.ImportWelderByID(11), 11);
    EXPECT_EQ(module.ImportWelderByID(880), 880);

    EXPECT_EQ(LocalWelderValue(880, QStringLiteral("PRIJMENI")).toString(), QStringLiteral("ŘEHOŘ ŠŤASTNÝ"));
    EXPECT_EQ(LocalWelderValue(880, QStringLiteral("JMENO")).toString(), QStringLiteral("Ťěšíňů"));
    EXPECT_EQ(LocalWelderValue(11, QStringLiteral("C_JMENO")).toString(), QStringLiteral("Ing. ŠŤASTNÝ ŘEHOŘ"));
    EXPECT_EQ(LocalWelderValue(11, QStringLiteral("MNAR")).toString(), QStringLiteral("Žďár nad Sázavou"));
    // Compared byte by byte. The content has zero bytes and values above 7F, so a photo handled as
    // text would not survive.
    EXPECT_EQ(LocalWelderValue(11, QStringLiteral("FOTO")).toByteArray(),
              QByteArray::fromHex("FFD8FFE000104A464946000100FF00D9"));
    // The import stamps the time of the update, which the date limit of AllWeldersSQL later
    // compares.
    EXPECT_FALSE(LocalWelderValue(11, QStringLiteral("AKTUALIZACEANB")).isNull());
    // Every exam kind came with him.
    struct TCount
    {
        const char *Table;
        int Rows;
    };
    for (const TCount &c : {TCount{"D705", 1}, TCount{"D705ZASKOLENI", 1}, TCount{"D710", 1}, TCount{"DEN", 2}, TCount{"DTNZ", 1}})
        EXPECT_EQ(Value(QStringLiteral("select count(*) from %1 where IDSVARECE = 11").arg(QLatin1String(c.Table))).toInt(), c.Rows)
            << c.Table;
    EXPECT_EQ(Value(QStringLiteral("select count(*) from DEN where IDSVARECE = 11 and CISLOEN = 13067")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("select ZKOUSKA from D710 where IDSVARECE = 11")).toString(),
              QStringLiteral("Svařování plastů - zkouška podle jiného předpisu"));

    // A kind switched off is left out.
    module.SetMoveDEN(false);
    // The first import already brought two rows, so they have to go before the second one can show
    // that it adds none.
    Exec(QStringLiteral("delete from DEN"));
    module.ImportWelderByID(11);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from DEN")).toInt(), 0);
}

TEST_F(ANBServerTest, OneWelderByBirthNumber)
{
    ANB_REQUIRE_SERVER();
    const TMERCRec known = TMERCRec::Create(QStringLiteral("800512/1234"), QLatin1Char('1'));
    // The birth date and DATUMNAR1 are derived by the same conversion that the search relies on,
    // so the server row matches without fixed values here.
    const TMEDatumNarRec stored = TMEDatumNarRec::FromRC(known);
    ServerExec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) values (1100, :D, :D1, 'NOVÁK', 'Jan')"),
               {{QStringLiteral("D"), stored.DatumNar}, {QStringLiteral("D1"), QString::fromLatin1(stored.DatumNar1)}});
    // The search also imports: the welder is in the local database right after it.
    EXPECT_EQ(FindWelderOnlineByRC(known), 1100);
    EXPECT_EQ(LocalWelderValue(1100, QStringLiteral("PRIJMENI")).toString(), QStringLiteral("NOVÁK"));
    // The same birth number with another distinguishing character is another person. Not found is
    // -1 here, while the update by ID below answers 0.
    EXPECT_EQ(FindWelderOnlineByRC(TMERCRec::Create(QStringLiteral("800512/1234"), QLatin1Char('2'))), -1);
    EXPECT_EQ(UpdateWelderOnlineByID(990), 0);
    EXPECT_FALSE(IsDMANBConnected()) << "each routine gives its use back";
    // Three routines were called and each one connected and logged out by itself, including the
    // two that found nobody.
    EXPECT_EQ(ServerEvents(1), 3);
    EXPECT_EQ(ServerEvents(2), 3);
}

TEST_F(ANBServerTest, AllWeldersCounts)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(11, QStringLiteral("1970-01-15"), QStringLiteral("A0001"), QStringLiteral("STASTNY"));
    AddLocalWelder(990, QStringLiteral("1960-01-01"), QStringLiteral("Y0001"), QStringLiteral("NEZNAMY"));
    AddLocalWelder(-22, QStringLiteral("1980-05-12"), QStringLiteral("B0002"), QStringLiteral("KRIZ"));
    AddLocalWelder(-55, QStringLiteral("1961-01-01"), QStringLiteral("Y0002"), QStringLiteral("MISTNI"));
    TDMANB &module = Connect();
    const TMAllWeldersSQL sql = AllWeldersSQL(false);
    int notFound = -1;
    // Of the four local welders 11 and -22 are on the server and are updated. 990 and -55 are not,
    // which gives 2 and 2.
    EXPECT_EQ(module.ImportWeldersOfSQL(sql.Select, sql.Count, {}, false, 0, notFound, 100), 2);
    EXPECT_EQ(notFound, 2) << "a positive ID the server does not return is not found, not updated";
    EXPECT_EQ(LocalWelderValue(220, QStringLiteral("PRIJMENI")).toString(), QStringLiteral("KŘÍŽ"));
    // The server's table keeps its 8 welders: the import reads from it and adds nothing to it.
    EXPECT_EQ(ServerValue(QStringLiteral("select count(*) from OSOBNI")).toInt(), 8);

    // With the date limit: welders updated on or after the day are left.
    const TMAllWeldersSQL limited = AllWeldersSQL(true);
    // The limit is yesterday's midnight. 11 and 220 were stamped a moment ago and drop out, while
    // 990 and -55 have no stamp and are tried again, hence 0 updated and 2 not found. Taking
    // yesterday keeps this true if the test runs across midnight.
    const QVariantMap params{{QStringLiteral("P_DATEFROM"), QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))}};
    EXPECT_EQ(module.ImportWeldersOfSQL(limited.Select, limited.Count, params, false, 0, notFound, 1), 0);
    EXPECT_EQ(notFound, 2);
}

TEST_F(ANBServerTest, UpdateAllWeldersFromTheMenuRoutine)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(-22, QStringLiteral("1980-05-12"), QStringLiteral("B0002"), QStringLiteral("KRIZ"));
    // Set up before the call, because the routine blocks in its modal dialog and the timer can
    // press OK only from inside that dialog's event loop.
    AcceptNextDialog<TFormSelectOnlineExamsImport>([](TFormSelectOnlineExamsImport &ADialog) {
        ADialog.cxcbDateFrom->setChecked(false);
        // Called by hand, since setChecked does not count as a click by the user.
        ADialog.UpdateDateFrom();
    });
    int notFound = -1;
    EXPECT_EQ(UpdateAllWelderIDsOnline(notFound), 1);
    EXPECT_EQ(notFound, 0);
    EXPECT_FALSE(IsDMANBConnected()) << "the routine gives its use back";
    EXPECT_EQ(ServerEvents(2), 1);
}

TEST_F(ANBServerTest, TheMainMenuUpdatesAllWelders)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(-22, QStringLiteral("1980-05-12"), QStringLiteral("B0002"), QStringLiteral("KRIZ"));
    AddLocalWelder(-55, QStringLiteral("1961-01-01"), QStringLiteral("Y0002"), QStringLiteral("MISTNI"));
    TMainForm form({});
    form.SetDataModule(DM.get());
    // The main form reaches the import only through these function pointers. They are handed over
    // before UpdateActions, so that the action's state is worked out with them in place.
    TMAppOpeners openers;
    openers.UpdateAllWelderIDsOnline = UpdateAllWelderIDsOnline;
    openers.IsDMANBConnected = IsDMANBConnected;
    form.SetOpeners(openers);
    form.UpdateActions();
    AcceptNextDialog<TFormSelectOnlineExamsImport>([](TFormSelectOnlineExamsImport &ADialog) {
        ADialog.cxcbDateFrom->setChecked(false);
        ADialog.UpdateDateFrom();
    });
    form.ExecuteAction(form.Action(QStringLiteral("ActionGetIDsFromANB")));
    // Asserted, because back() on an empty list is undefined.
    ASSERT_FALSE(Questions.Asked.empty());
    // -22 is updated and becomes 220, -55 is unknown to the server: one of each.
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Bylo aktualizováno 1 svářečů, 1 nebylo nalezeno v ANB"));
    EXPECT_EQ(LocalWelderValue(220, QStringLiteral("PRIJMENI")).toString(), QStringLiteral("KŘÍŽ"));
    EXPECT_FALSE(IsDMANBConnected());
}

TEST_F(ANBServerTest, ProtocolsAreRenumberedAndMovedWithTheirExams)
{
    ANB_REQUIRE_SERVER();
    AddTechnologist();
    // Three local protocols above the limit of 40, one of them closed, stand where the national
    // numbers 43 and 45 are to go.
    for (const auto &[protocol, closed] : {std::pair{41, 1}, std::pair{42, 0}, std::pair{50, 0}})
        Exec(QStringLiteral("insert into APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, UZAVRENO) values (1, 0, 5, :P, :U)"),
             {{QStringLiteral("P"), protocol}, {QStringLiteral("U"), closed}});
    TDMANB &module = Connect();
    // A variable and not a literal, because the routine takes the PIN by reference and fills it
    // when it has to ask.
    QString pin = QStringLiteral("12345");
    qint64 welders = 0, exams = 0;
    // Returns the number of protocols moved. The welders and exams are counted through the last
    // two arguments.
    EXPECT_EQ(module.ImportSafetyProtocols(Technolog5, pin, 40, welders, exams), 2);
    EXPECT_EQ(welders, 3);
    EXPECT_EQ(exams, 3);
    // The local protocols move up by 5, the distance from the limit 40 to the highest national
    // number 45: 41 becomes 46, 42 becomes 47 and 50 becomes 55. The former 41 was closed and
    // comes out open. 43 and 45 arrive closed and with their national ID.
    const QList<QVariantList> expected{{43, 1, 1LL}, {45, 1, 2LL}, {46, 0, QVariant()}, {47, 0, QVariant()}, {55, 0, QVariant()}};
    const QList<QVariantList> protocols = LocalProtocols();
    // Asserted, because the loop below reads both lists by the same index.
    ASSERT_EQ(protocols.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(protocols[i][0].toInt(), expected[i][0].toInt()) << i;
        EXPECT_EQ(protocols[i][1].toInt(), expected[i][1].toInt()) << i;
        // A null would turn into 0 as a number, so it is compared as null first.
        EXPECT_EQ(protocols[i][2].isNull(), expected[i][2].isNull()) << i;
        if (!expected[i][2].isNull()) {
            EXPECT_EQ(protocols[i][2].toLongLong(), expected[i][2].toLongLong()) << i;
        }
    }
    // The sorting sits in the inner select, so the list follows the national order of the exams.
    EXPECT_EQ(Value(QStringLiteral("select list(IDSVARECE, ',') from (select IDSVARECE from APERIODY order by ANBID)")).toString(),
              QStringLiteral("11,220,330"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY where ZAPSAL = 'AUTO_IMPORT' and PROSPEL = 1")).toInt(), 3);

    // A maximum not above the limit moves nothing.
    EXPECT_EQ(module.ImportSafetyProtocols(Technolog5, pin, 45, welders, exams), 0);
    EXPECT_EQ(LocalProtocols().size(), 5);
}

TEST_F(ANBServerTest, AWrongPINImportsNothing)
{
    ANB_REQUIRE_SERVER();
    AddTechnologist();
    TDMANB &module = Connect();
    // Not empty, so no dialog asks for a PIN and this one is used as it is.
    QString pin = QStringLiteral("54321");
    qint64 welders = 0, exams = 0;
    const QString error = testsupport::ErrorOf([&] { module.ImportSafetyProtocols(Technolog5, pin, 40, welders, exams); });
    EXPECT_TRUE(error.contains(QStringLiteral("Chybný PIN zákazníka"))) << error.toStdString();
    EXPECT_TRUE(LocalProtocols().isEmpty());
    // The PIN is checked before the welders are fetched, so not even they arrive.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 0);
    // A refused PIN does not spoil the connection: the right one passes on the same module.
    EXPECT_NO_THROW(module.CheckPIN(Technolog5, QStringLiteral("12345")));
}

// Cancels as soon as a message contains the text.
class TCancelAt : public IMDBProgress
{
public:
    explicit TCancelAt(const QString &AText) : FText(AText) {}
    bool IsAborted() override { return FAborted; }
    bool ShowProgress(TMDBProgressKind, const QVariant &, const QString &AMsg) override
    {
        // Once set, the flag stays set, so later messages cannot take the cancelling back. The
        // test for an empty text is needed because every string contains the empty one. With it,
        // an empty text never cancels.
        FAborted = FAborted || (!FText.isEmpty() && AMsg.contains(FText));
        return !FAborted;
    }

private:
    QString FText;
    bool FAborted = false;
};

TEST_F(ANBServerTest, AFailedExamMoveLeavesNoNewProtocolAndARerunDuplicatesNothing)
{
    ANB_REQUIRE_SERVER();
    AddTechnologist();
    Exec(QStringLiteral("insert into APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, UZAVRENO) values (1, 0, 5, 41, 1)"));
    TDMANB &module = Connect();
    QString pin = QStringLiteral("12345");
    qint64 welders = 0, exams = 0;
    // By the time this message comes the welders have been imported and the local protocol
    // renumbered, so the cancelling tests what is undone and what stays.
    TCancelAt cancel(QStringLiteral("Převádím zkoušky protokolů"));
    module.SetFBDBProgress(&cancel);
    EXPECT_EQ(testsupport::ErrorOf([&] { module.ImportSafetyProtocols(Technolog5, pin, 40, welders, exams); }),
              QStringLiteral("Stornováno uživatelem"));
    // The module holds only a pointer to the local object, so it is detached as soon as the run is
    // over.
    module.SetFBDBProgress(nullptr);
    const QList<QVariantList> untouched = LocalProtocols();
    ASSERT_EQ(untouched.size(), 1) << "no protocol without its exams";
    EXPECT_EQ(untouched[0][0].toInt(), 41);
    EXPECT_EQ(untouched[0][1].toInt(), 1) << "the renumbering went back too";
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY")).toInt(), 0);
    // The welders are committed on their own, before the protocols and exams, which succeed or
    // fail together.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 3) << "the welders stay imported";

    TCancelAt never{QString()};
    module.SetFBDBProgress(&never);
    EXPECT_EQ(module.ImportSafetyProtocols(Technolog5, pin, 40, welders, exams), 2);
    module.SetFBDBProgress(nullptr);
    EXPECT_EQ(exams, 3);
    // Two national protocols and the local one, moved from 41 to 46.
    EXPECT_EQ(LocalProtocols().size(), 3);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY")).toInt(), 3);
    // The welders fetched by the cancelled run are found again and updated, so there are still 3
    // and not 6.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI")).toInt(), 3);
}

TEST_F(ANBServerTest, AGuardedTableAnswersOnlyWithThePINDigestSet)
{
    ANB_REQUIRE_SERVER();
    TDMANB &module = Connect();
    // The digest is a context variable of one transaction, so the module's own connection and
    // transaction must be used. A query over the SYSDBA connection would not see it.
    db::Attachment &server = module.ANBDatabase();
    db::Transaction &transaction = *module.ANBTransaction();
    const QString count = QStringLiteral("select count(*) from TARU_PROTOKOLY_PERIODY");
    {
        // Keeps one transaction open for the whole block, so all the counts are made under the
        // same digest.
        db::TransactionGuard guard(transaction);
        // Without a digest the guarded table looks empty and raises no error.
        EXPECT_EQ(db::Statement::QueryValue(server, &transaction, count).toInt(), 0);
        // A select of the setter that is never fetched sets nothing.
        db::Statement unfetched(server, &transaction,
                                QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'PINHASH', :P) from RDB$DATABASE"));
        unfetched.SetParam(QStringLiteral("P"), SHA256Hex(QStringLiteral("12345")));
        unfetched.Execute();
        // Firebird evaluates the select list when a row is fetched. Executing alone has not called
        // the setter, so the count is still 0.
        EXPECT_EQ(db::Statement::QueryValue(server, &transaction, count).toInt(), 0);
        unfetched.Close();
        // Takes the plain PIN, unlike the statement above, which was given the digest.
        module.SetPINHash(QStringLiteral("12345"));
        EXPECT_EQ(db::Statement::QueryValue(server, &transaction, count).toInt(), 3) << "the customer's protocols";
        EXPECT_EQ(db::Statement::QueryValue(server, &transaction, QStringLiteral("select count(*) from TARU_PERIODY")).toInt(), 5);
        guard.Commit();
    }
    db::TransactionGuard next(transaction);
    // A new transaction starts without the digest, so it has to be set again in every transaction
    // that reads the guarded tables.
    EXPECT_EQ(db::Statement::QueryValue(server, &transaction, count).toInt(), 0) << "the digest lives only in its transaction";
    next.Commit();
}

TEST_F(ANBServerTest, TheTechnologistsWelders)
{
    ANB_REQUIRE_SERVER();
    TDMANB &module = Connect();
    QString pin;
    // No PIN given: it is asked and handed back.
    AcceptNextDialog<TFormInputPIN>([](TFormInputPIN &ADialog) { ADialog.cxmePIN->setText(QStringLiteral("12345")); });
    // The PIN typed into the dialog comes back through the reference, so a caller can pass it on
    // without asking twice.
    EXPECT_EQ(module.ImportTechnologistWelders(Technolog5, pin), 3);
    EXPECT_EQ(pin, QStringLiteral("12345"));
    EXPECT_EQ(Value(QStringLiteral("select list(IDSVARECE, ',') from (select IDSVARECE from OSOBNI order by IDSVARECE)")).toString(),
              QStringLiteral("440,550,660"));
}

TEST_F(ANBServerTest, TheDownloadDialogShowsTheNationalIDAndTheReason)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(-22, QStringLiteral("1980-05-12"), QStringLiteral("B0002"), QStringLiteral("KRIZ"));
    TFormDownloadWeldersFromANB dialog;
    for (const QString &id : {QStringLiteral("-22"), QStringLiteral("990"), QStringLiteral("11"), QStringLiteral("11")})
        dialog.SetID(dialog.InsertID(), id);
    // The row is local now and no longer after the download, when its ID has become the national
    // one.
    EXPECT_TRUE(dialog.IsLocalIDCell(0));
    // Accepts the options as they are. It has to come before the download, which waits in that
    // dialog.
    AcceptNextDialog<TFormSelectOnlineExamsImport>();
    dialog.DownloadWelders();

    // The cell is overwritten with the ID the welder received: the row was typed as -22 and now
    // shows 220.
    EXPECT_EQ(dialog.OldID(0).toLongLong(), 220);
    EXPECT_EQ(dialog.Jmeno(0), QStringLiteral("KŘÍŽ Jiří"));
    EXPECT_TRUE(dialog.Chyba(0).isEmpty());
    EXPECT_FALSE(dialog.IsLocalIDCell(0));
    EXPECT_EQ(dialog.OldID(1).toLongLong(), 990);
    EXPECT_EQ(dialog.Chyba(1), QStringLiteral("ID svářeče 990 nebylo na ANB nalezeno"));
    EXPECT_TRUE(dialog.Jmeno(1).isEmpty());
    // 11 was entered twice and fetched once, yet both rows must get the name.
    for (int row : {2, 3}) {
        EXPECT_EQ(dialog.OldID(row).toLongLong(), 11) << row;
        EXPECT_EQ(dialog.Jmeno(row), QStringLiteral("Ing. ŠŤASTNÝ ŘEHOŘ")) << row;
    }
    ASSERT_FALSE(Questions.Asked.empty());
    // The four rows hold three different IDs: -22 and 11 were obtained and 990 failed. The
    // repeated 11 is not counted again.
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Bylo získáno 2 svářečů, zjištěno 1 chyb"));
    EXPECT_FALSE(IsDMANBConnected());
}

} // namespace
