// The business-register client: checks, address texts, replies read from
// the register's documents, and the queries a loopback server sees.
#include "core/CoreTestApp.h"
#include "core/base/UWendlorRegistry.h"
#include "registers/MEAres.h"
#include "registers/MEAresSearchFirm.h"
#include "support/ErrorOf.h"
#include "tests/registers/ares_replies.h"
#include "tests/registers/ares_test_server.h"

#include <QLineEdit>
#include <QSettings>

#include <gtest/gtest.h>

using testsupport::ErrorOf;

namespace {

// Checks the register client from its small text rules up to the search dialog. Canned replies are
// either handed straight to the parser or served by a loopback server, whose list of requests then
// shows the path and query that were sent. Errors are compared as texts caught by ErrorOf. The
// page opener and the internet check are hooks that outlive a test, so the fixture clears them
// after each one.
class AresTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureWidgetApp(); }
    void TearDown() override
    {
        // The hooks hold lambdas that capture a test's local variables by reference, so leaving
        // them set would let a later test call into variables that are gone.
        SetWebPageOpener(nullptr);
        SetInternetCheck(nullptr);
    }
};

// Fills only the five parts that the address text is made of; the other fields keep their
// defaults. The texts are Czech, hence fromUtf8.
TARESAdresa Address(const char *AUlice, const char *ACD, const char *ACA, const char *APsc, const char *AObec)
{
    TARESAdresa a;
    a.Ulice = QString::fromUtf8(AUlice);
    a.CisloDomovni = QString::fromUtf8(ACD);
    a.CisloDoAdresy = QString::fromUtf8(ACA);
    a.Psc = QString::fromUtf8(APsc);
    a.Obec = QString::fromUtf8(AObec);
    return a;
}

} // namespace

TEST_F(AresTest, IsValidICTakesEightDigitsAboveZero)
{
    // Only the form counts, after trimming: no check digit is worked out, so 12345678 passes. The
    // case -1234567 is eight characters long and reads as a number, yet fails because the minus is
    // not a digit; 00000000 has eight digits but is not above zero.
    const struct {
        const char *Text;
        bool Valid;
    } cases[] = {{" 12345678 ", true}, {"12345678", true}, {"1234567", false}, {"00000000", false},
                 {"123456789", false}, {"1234567a", false}, {"", false},       {"-1234567", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsValidIC(QString::fromUtf8(c.Text)), c.Valid) << c.Text;
}

TEST_F(AresTest, FormatPSCSplitsFiveCharactersOnly)
{
    // Blanks go first and the length is judged afterwards: " 5 3 0 0 2" becomes 53002 and then 530
    // 02. A text already in the split form therefore comes out unchanged, and four characters stay
    // as they are.
    const struct {
        const char *In, *Out;
    } cases[] = {{"53002", "530 02"}, {"530 02", "530 02"}, {"5300", "5300"}, {"", ""}, {" 5 3 0 0 2", "530 02"}};
    for (const auto &c : cases)
        EXPECT_EQ(TARESAdresa::FormatPSC(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

TEST_F(AresTest, GetAdresaPrefersTheNumberForTheAddress)
{
    // A number for the address made only of blanks counts as missing, so the third case falls back
    // to 1234. The last case has no street and no town: the separator still stands, but no stray
    // blanks are left around 5300.
    const struct {
        TARESAdresa Adresa;
        const char *Text;
    } cases[] = {
        {Address("Pražská", "1234", "1234/5", "53002", "Pardubice"), "Pražská 1234/5, 530 02 Pardubice"},
        {Address("Pražská", "1234", "", "53002", "Pardubice"), "Pražská 1234, 530 02 Pardubice"},
        {Address("Pražská", "1234", "  ", "53002", "Pardubice"), "Pražská 1234, 530 02 Pardubice"},
        {Address("", "", "", "5300", ""), ", 5300"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Adresa.GetAdresa(QStringLiteral(", ")), QString::fromUtf8(c.Text)) << c.Text;
}

TEST_F(AresTest, NameChecksAndICCheckGiveTheirMessages)
{
    const struct {
        const char *Name;
        bool Valid;
    } cases[] = {{"Kovo", false}, {"K.o.v.o", false}, {"Kovo1", true}, {"Ab Cd E", true}, {"Šťast", true}, {"", false}};
    // With false as the second argument a bad name is only reported by the result; with true, as
    // below, it raises the message.
    for (const auto &c : cases)
        EXPECT_EQ(IsValidFirmName(QString::fromUtf8(c.Name), false), c.Valid) << c.Name;
    EXPECT_EQ(ErrorOf([] { IsValidFirmName(QStringLiteral("a-b-c"), true); }),
              QStringLiteral("Vyhledávání podle jména firmy musí obsahovat alespoň čtyři po sobě jsoucí znaky"));
    // The message quotes the trimmed text, not the text as typed.
    EXPECT_EQ(ErrorOf([] { CheckIC(QStringLiteral(" 12a45678 ")); }), QStringLiteral("\"12a45678\" není platné IČ firmy"));
    EXPECT_TRUE(ErrorOf([] { CheckIC(QStringLiteral(" 12345678 ")); }).isEmpty());
}

TEST_F(AresTest, StandardRepliesGiveTheirRecords)
{
    TXMLAres reply;
    // SetXML returns the number of answers, not of records: this reply holds one answer with zero
    // records, so the result is 1.
    ASSERT_EQ(reply.SetXML(aresreplies::StandardNone()), 1);
    // The cast to a reference throws if the answer is of another class, so it also checks which
    // reader was chosen.
    const auto &none = dynamic_cast<const TXMLAresOdpovedStandard &>(reply.GetXMLAresOdpoved(0));
    EXPECT_EQ(none.PocetZaznamu(), 0);
    // With no record to take it from, the firm comes back empty instead of raising an error.
    EXPECT_TRUE(none.FirmRec().IC.isEmpty());
    EXPECT_TRUE(none.FirmRec().Jmeno.isEmpty());

    ASSERT_EQ(reply.SetXML(aresreplies::StandardSeveral()), 1);
    EXPECT_EQ(reply.ARESRegType(), aresStandard);
    // Fetched anew, since SetXML has just read another document into the same object.
    const auto &several = dynamic_cast<const TXMLAresOdpovedStandard &>(reply.GetXMLAresOdpoved(0));
    ASSERT_EQ(several.PocetZaznamu(), 3);
    EXPECT_EQ(several.TypVyhledani(), QStringLiteral("FREE"));
    // The index starts at zero, so 1 is Kovo, the second of the three records.
    const TXMLAresZaznam &second = several.GetXMLAresZaznam(1);
    EXPECT_EQ(second.IC(), QStringLiteral("12345678"));
    EXPECT_EQ(second.ObchodniFirma(), QStringLiteral("Kovo & Syn s.r.o.")); // trimmed, entity of the text decoded
    EXPECT_EQ(second.Priznaky().FText, QStringLiteral("NAAANANNNN"));
    EXPECT_EQ(second.Adresa().ID, 21700);
    EXPECT_EQ(second.Adresa().CastObce, QStringLiteral("Zelené Předměstí"));
    // The firm of the whole answer is its first record. That record has no number for the address,
    // so its street line ends in the house number 12.
    EXPECT_EQ(GetFirmAddressText(several.FirmRec()),
              QStringLiteral("Svařovna Šťastný a.s.\r\nDlouhá 12\r\n530 02 Pardubice"));
}

// The short element names must lead to the same firm record as the long ones, so callers need not
// know which register type answered.
TEST_F(AresTest, BasicReplyInLowerCaseReadsTheShortAddressNames)
{
    TXMLAres reply;
    ASSERT_EQ(reply.SetXML(aresreplies::Basic("12345678", QStringLiteral("Kovo & Syn s.r.o."))), 1);
    // The root says basic in lower case, so the type is matched without regard to case.
    EXPECT_EQ(reply.ARESRegType(), aresBasic);
    const TARESFirmRec firm = reply.GetXMLAresOdpoved(0).FirmRec();
    EXPECT_EQ(firm.IC, QStringLiteral("12345678"));
    EXPECT_EQ(firm.DIC, QStringLiteral("CZ12345678"));
    // The same address as the long names of a standard answer give.
    TXMLAres standard;
    standard.SetXML(aresreplies::StandardOne());
    // Only the address block is compared. It holds name, street and town, so the tax number, which
    // only the basic reply carries, does not matter here.
    EXPECT_EQ(GetFirmAddressText(firm), GetFirmAddressText(standard.GetXMLAresOdpoved(0).FirmRec()));
    EXPECT_EQ(GetFirmAddressText(firm), QStringLiteral("Kovo & Syn s.r.o.\r\nPražská 1234/5\r\n530 02 Pardubice"));
}

TEST_F(AresTest, BadRepliesRaiseTheirMessages)
{
    TXMLAres reply;
    // The root of this reply names the ordinary standard type; it is the error element inside the
    // answer that makes SetXML raise.
    EXPECT_EQ(ErrorOf([&] { reply.SetXML(aresreplies::Error("chyba logických vazeb")); }),
              QStringLiteral("Chybové hlášení ARES:\r\nchyba logických vazeb"));
    EXPECT_EQ(ErrorOf([&] { reply.SetXML(aresreplies::UnknownType()); }),
              QStringLiteral("Neznámý typ registru ARES. odpoved_typ=\"Vypis_XYZ\""));
    // A known register without a reader of its answers.
    EXPECT_EQ(ErrorOf([&] { reply.SetXML(aresreplies::Root("Vypis_OR", 1, "<are:Odpoved/>")); }),
              QStringLiteral("Neznámý typ registru ARES"));
    EXPECT_EQ(ErrorOf([] { TAresRegisterTypeRec::GetARESURL(aresUnknown, QStringLiteral("https://x")); }),
              QStringLiteral("Neznámý typ registru ARES"));
    // Entities of a document type are never expanded.
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                              "<r odpoved_typ=\"Standard\"><Odpoved><Pocet_zaznamu>&b;</Pocet_zaznamu></Odpoved></r>";
    // The count would be text made by nested entities, four times ten letters. The document has to
    // be refused as a whole rather than read with a gap.
    EXPECT_FALSE(ErrorOf([&] { reply.SetXML(laughs); }).isEmpty());
    // A failed read leaves no answers behind, so a caller that catches the error cannot go on with
    // half a reply.
    EXPECT_EQ(reply.PocetOdpovedi(), 0);
    // Not well-formed: the root is never closed and its prefix is not declared.
    EXPECT_FALSE(ErrorOf([&] { reply.SetXML("<are:Ares_odpovedi odpoved_typ=\"Standard\">"); }).isEmpty());
}

// Follows three queries to the server and looks at them in the order they were sent, then shows
// that refused input adds no fourth.
TEST_F(AresTest, ServerSeesThePathAndTheDecodedQuery)
{
    TAresTestServer server;
    server.SetReply(QStringLiteral("*"), aresreplies::StandardOne());
    TXMLAresWWW ares(server.BaseURL());
    EXPECT_EQ(ares.FindIC(QStringLiteral(" 12345678 "), aresStandard), 1);
    // The name holds & and + on purpose. An unescaped & would split the query item in two and a
    // bare + could be read as a blank, so the text arrives whole only if both are escaped.
    EXPECT_EQ(ares.FindObchodniFirma(QStringLiteral("Kovo & Syn + Šťastný"), aresStandard), 1);
    EXPECT_EQ(ares.FindIC(QStringLiteral("12345678"), aresBasic), 1);
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(server.Requests().size(), 3u);

    const auto &byIC = server.Requests()[0];
    EXPECT_EQ(byIC.Path, QStringLiteral("/cgi-bin/ares/darv_std.cgi"));
    // Comparing the whole map also proves that no further item was sent, and that the blanks
    // around the number were trimmed.
    EXPECT_EQ(byIC.Items, (std::map<QString, QString>{{QStringLiteral("ico"), QStringLiteral("12345678")}}));

    const auto &byName = server.Requests()[1];
    EXPECT_EQ(byName.Path, QStringLiteral("/cgi-bin/ares/darv_std.cgi"));
    // The name travels inside double quotes, and a name query also carries a limit on the count,
    // which the query by number does not.
    EXPECT_EQ(byName.Items, (std::map<QString, QString>{
                                {QStringLiteral("obchodni_firma"), QStringLiteral("\"Kovo & Syn + Šťastný\"")},
                                {QStringLiteral("max_pocet"), QStringLiteral("150")}}))
        << byName.RawQuery.constData();
    EXPECT_EQ(server.Requests()[2].Path, QStringLiteral("/cgi-bin/ares/darv_bas.cgi"));

    // Bad input never reaches the server.
    EXPECT_EQ(ErrorOf([&] { ares.FindIC(QStringLiteral("12a"), aresStandard); }),
              QStringLiteral("\"12a\" není platné IČ firmy"));
    // The text a&b fails the check of the name, before an address is built.
    EXPECT_FALSE(ErrorOf([&] { ares.FindObchodniFirma(QStringLiteral("a&b"), aresStandard); }).isEmpty());
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(AresTest, SilentServerAndOversizedReplyEndInAnError)
{
    TAresTestServer server;
    TXMLAresWWW ares(server.BaseURL());
    // A short limit keeps the test quick; the silent server would otherwise hold it for the
    // client's own default time.
    ares.SetTimeout(300);
    server.SetMode(TAresTestServer::Silent);
    EXPECT_TRUE(ErrorOf([&] { ares.FindIC(QStringLiteral("12345678"), aresStandard); }).contains(QStringLiteral("časový limit")));

    server.SetMode(TAresTestServer::Oversized);
    ares.SetMaxReplySize(1024);
    EXPECT_TRUE(ErrorOf([&] { ares.FindIC(QStringLiteral("12345678"), aresStandard); }).contains(QStringLiteral("větší než")));
    // The part of the reply that did arrive must not be parsed into answers.
    EXPECT_EQ(ares.XMLAres().PocetOdpovedi(), 0);
}

TEST_F(AresTest, RegisterActionOpensOnlyTheRegistersPage)
{
    QList<QUrl> opened;
    // Records the address instead of starting a browser; returning true reports the page as
    // opened.
    SetWebPageOpener([&](const QUrl &AUrl) {
        opened << AUrl;
        return true;
    });
    bool online = true;
    // The check reads the variable by reference, so changing online below changes what the action
    // sees at its next update.
    SetInternetCheck([&] { return online; });
    QString ic = QStringLiteral(" 12345678 ");
    TActionARESShowWWWFirmOR action(nullptr);
    action.BaseURL = QStringLiteral("https://ares.example");
    // The number is asked for again when needed, not copied once, which lets the test change ic
    // later on.
    action.SetICOSource([&] { return ic; });
    EXPECT_EQ(action.text(), QStringLiteral("Výpis OR"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Výpis dat z obchodního rejstříku"));
    action.UpdateEnabled();
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    ASSERT_EQ(opened.size(), 1);
    // The register's page gets the trimmed number plus the item xml=1.
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://ares.example/cgi-bin/ares/darv_or.cgi?ico=12345678&xml=1"));

    // The two conditions are broken one at a time: first no connection with a good number, then a
    // connection with only seven digits. Either one alone disables the action.
    online = false;
    action.UpdateEnabled();
    EXPECT_FALSE(action.isEnabled());
    online = true;
    ic = QStringLiteral("1234567");
    action.UpdateEnabled();
    EXPECT_FALSE(action.isEnabled());

    // A file address is refused before the opener is called, so the list below still holds one
    // entry.
    EXPECT_FALSE(ErrorOf([] { OpenWebPage(QUrl(QStringLiteral("file:///etc/passwd"))); }).isEmpty());
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(AresTest, TypedWebAddressesOpenOnlyAsHttp)
{
    QList<QUrl> opened;
    SetWebPageOpener([&](const QUrl &AUrl) {
        opened << AUrl;
        return true;
    });
    EXPECT_TRUE(OpenWebPageText(QStringLiteral(" www.kovo.cz ")));
    EXPECT_TRUE(OpenWebPageText(QStringLiteral("https://kovo.cz/o-nas?x=1")));
    // Blank text is not an error: there is nothing to open, so the result is just false.
    EXPECT_FALSE(OpenWebPageText(QStringLiteral("  ")));
    // These raise instead of returning false. The last one has an allowed scheme but a blank in
    // the host, so a look at the scheme alone would not be enough.
    for (const char *bad : {"javascript:alert(1)", "file:///etc/passwd", "mailto:a@b.cz", "--help", "http://a b"})
        EXPECT_EQ(ErrorOf([&] { OpenWebPageText(QString::fromLatin1(bad)); }),
                  QStringLiteral("Adresu \"%1\" nelze otevřít: jen http:// a https://").arg(QString::fromLatin1(bad)))
            << bad;
    // Two entries for the two good addresses: none of the refused ones reached the opener.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("http://www.kovo.cz"));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("https://kovo.cz/o-nas?x=1"));
    for (const QUrl &url : opened)
        EXPECT_TRUE(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) << url.toString().toStdString();
}

TEST_F(AresTest, SearchDialogSkipsTheICQueryWhenItsBoxIsEmpty)
{
    TAresTestServer server;
    server.SetReply(QStringLiteral("*"), aresreplies::StandardSeveral());
    TFormARESSearchFirm dialog(server.BaseURL());
    // With both boxes empty there is nothing to search for; typing a name is enough to enable the
    // action.
    EXPECT_FALSE(dialog.ActionSearch->isEnabled());
    dialog.edName->setText(QStringLiteral("Kovo a syn"));
    ASSERT_TRUE(dialog.ActionSearch->isEnabled());
    dialog.ActionSearchExecute();
    // A single request shows that the empty number box sent no query of its own ahead of the name.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0].Items.count(QStringLiteral("obchodni_firma")));
    EXPECT_EQ(dialog.RowCount(), 3);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Bylo nalezeno 3 záznamů"));
    // Sorted by name: the first row is Armatury Brno.
    EXPECT_EQ(dialog.FocusedIC(), QStringLiteral("45274649"));
    EXPECT_TRUE(dialog.ActionOK->isEnabled());

    // A reply for one number beside the general one set above. Without it the second query would
    // get the list of three firms again.
    server.SetReply(QStringLiteral("45274649"), aresreplies::Basic("45274649", QStringLiteral("Armatury Brno, s.r.o.")));
    TARESFirmRec firm;
    // Choosing a firm asks the register once more, by the number of the focused row and in the
    // basic type, instead of reusing the row of the list.
    ASSERT_TRUE(dialog.LoadChosenFirm(firm));
    EXPECT_EQ(server.Requests().back().Path, QStringLiteral("/cgi-bin/ares/darv_bas.cgi"));
    EXPECT_EQ(firm.Jmeno, QStringLiteral("Armatury Brno, s.r.o."));
}

// With both boxes filled the number goes first, and the name is used only if that query gives no
// answer.
TEST_F(AresTest, SearchDialogReportsNoRecordsAndTheICQueryFirst)
{
    TAresTestServer server;
    server.SetReply(QStringLiteral("*"), aresreplies::StandardNone());
    TFormARESSearchFirm dialog(server.BaseURL());
    dialog.edIC->setText(QStringLiteral("12345678"));
    dialog.edName->setText(QStringLiteral("Kovo a syn"));
    dialog.ActionSearchExecute();
    // The IČ query gave an answer (without records): no name query.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Items.at(QStringLiteral("ico")), QStringLiteral("12345678"));
    EXPECT_EQ(dialog.RowCount(), 0);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Bylo nalezeno 0 záznamů"));
    // Without a row there is no firm to choose, so OK stays disabled.
    EXPECT_FALSE(dialog.ActionOK->isEnabled());

    // A register error leaves the list as it was and the dialog usable.
    server.SetReply(QStringLiteral("*"), aresreplies::Error("chyba"));
    // The error passes through to the caller; the dialog does not swallow it.
    EXPECT_EQ(ErrorOf([&] { dialog.ActionSearchExecute(); }), QStringLiteral("Chybové hlášení ARES:\r\nchyba"));
    EXPECT_EQ(dialog.RowCount(), 0);
}

TEST_F(AresTest, RegisterAddressIsASettingWithASecureDefault)
{
    const QString key = QStringLiteral("Software/Vestrin/Wendlor/AresHost");
    // Removed first, so that a value left on the machine cannot hide the default.
    MEOpenHive(TMEHive::Machine)->remove(key);
    EXPECT_EQ(TWendlorRegistry().AresHost(), QStringLiteral("https://wwwinfo.mfcr.cz"));
    MEOpenHive(TMEHive::Machine)->setValue(key, QStringLiteral("http://127.0.0.1:8080/"));
    // The slash at the end is cut off, because the paths added to this address start with one:
    // /cgi-bin after 8080/ would give a double slash.
    EXPECT_EQ(TWendlorRegistry().AresHost(), QStringLiteral("http://127.0.0.1:8080"));
    // The setting is stored outside the test, so it is taken away again. The checks above do not
    // stop the test on failure, so this line is reached even then.
    MEOpenHive(TMEHive::Machine)->remove(key);
    // A request goes to the register's path below it.
    EXPECT_EQ(TXMLAresWWW(QStringLiteral("http://127.0.0.1:8080")).ICURL(QStringLiteral("12345678"), aresRES).toString(),
              QStringLiteral("http://127.0.0.1:8080/cgi-bin/ares/darv_res.cgi?ico=12345678"));
}
