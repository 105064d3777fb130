/*
 * Exercises the firewall state component, its port lookup, the parser of firewalld port entries
 * and the frame that shows the result. Fake readers stand in for D-Bus except in the bus test,
 * which uses the real session bus. A reader is handed over as a unique_ptr, so a test has to
 * configure it before the move and keep its read counter outside. Frame tests call EnsureWidgetApp
 * before building the frame, because Qt widgets need an application object. Row texts are compared
 * whole, so a change of the Czech wording fails here.
 */
#include "core/UMWinFirewall.h"
#include "core/UMWinFirewallFrame.h"
#include "tests/core/CoreTestApp.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Answers the state the test sets and counts the reads.
class TFakeFwReader : public IMFwStateReader
{
public:
    explicit TFakeFwReader(std::optional<TMFwState> AState, int *AReads = nullptr) : FState(std::move(AState)), FReads(AReads) {}
    std::optional<TMFwState> ReadState() override
    {
        // The counter is optional and lives in the test, because the reader itself is moved into
        // the component. It has to outlive the reader.
        if (FReads)
            ++*FReads;
        // Thrown after the counting, so a failed read counts as a read too.
        if (Throws)
            throw EMWinFirewallError(QStringLiteral("D-Bus neodpovídá"));
        return FState;
    }
    // Set it before the reader is moved away; the test has no handle to it afterwards.
    bool Throws = false;

private:
    std::optional<TMFwState> FState;
    int *FReads;
};

// Builds an entry whose enabled flag is true. A disabled entry has to be constructed directly, as
// the third case of PresentFirewallRows does.
TMFwOpenPort Port(int AFirst, int ALast, uint8_t AProtocol)
{
    return TMFwOpenPort(QStringLiteral("%1-%2").arg(AFirst).arg(ALast), true, AProtocol, AFirst, ALast);
}

// An index past the end gives a null item that would be dereferenced, so callers assert the row
// count first.
QStringList Row(QTreeWidget *AList, int ARow)
{
    const QTreeWidgetItem *item = AList->topLevelItem(ARow);
    return {item->text(0), item->text(1)};
}

// A warning is recognised by any icon in the first column; which icon it is stays unchecked.
bool RowWarns(QTreeWidget *AList, int ARow)
{
    return !AList->topLevelItem(ARow)->icon(0).isNull();
}

TEST(FirewallView, UnreachableFirewallIsNotPresentAndReadOnlyOnce)
{
    int reads = 0;
    TMWinFirewall firewall(std::make_unique<TFakeFwReader>(std::nullopt, &reads));
    EXPECT_FALSE(firewall.IsFwInstalled());
    EXPECT_FALSE(firewall.IsFwInstalled());
    // Two questions cost one read, so the answer "no firewall" is remembered as well as a found
    // state.
    EXPECT_EQ(reads, 1);
    // Written out instead of EXPECT_THROW because the message text is compared too. FAIL returns
    // from the test when nothing is thrown.
    try {
        firewall.FirewallEnabled();
        FAIL() << "FirewallEnabled must raise without a firewall";
    } catch (const EMWinFirewallError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Windows firewall není k dispozici"));
    }
    EXPECT_THROW(firewall.ExceptionsNotAllowed(), EMWinFirewallError);
    EXPECT_THROW(firewall.OpenPorts(), EMWinFirewallError);
}

TEST(FirewallView, FailingReaderCountsAsNotPresent)
{
    // The reader holds a valid state, so only the exception can make IsFwInstalled answer false.
    auto reader = std::make_unique<TFakeFwReader>(TMFwState{});
    reader->Throws = true;
    TMWinFirewall firewall(std::move(reader));
    EXPECT_FALSE(firewall.IsFwInstalled());
}

// Neither a bus without firewalld (the session bus) nor a bus that is not
// connected at all gives a firewall.
TEST(FirewallView, BusWithoutFirewalldIsNotPresent)
{
    TMWinFirewall onSessionBus(std::make_unique<TMFirewalldStateReader>(QDBusConnection::sessionBus()));
    EXPECT_FALSE(onSessionBus.IsFwInstalled());
    // No connection was ever opened under this name, so Qt gives a disconnected QDBusConnection.
    TMWinFirewall noBus(std::make_unique<TMFirewalldStateReader>(QDBusConnection(QStringLiteral("wendlor-no-bus"))));
    EXPECT_FALSE(noBus.IsFwInstalled());
}

TEST(FirewallView, NotPresentFrameShowsSingleRowAndDisabledButton)
{
    EnsureWidgetApp();
    TFrameWinFirewall frame(nullptr, std::make_unique<TFakeFwReader>(std::nullopt));
    frame.ShowWindowsFirewallInfo();
    frame.ShowWindowsFirewallInfo(); // every showing rebuilds the list
    // Still one row after two showings; a list that was appended to instead of rebuilt would have
    // two.
    ASSERT_EQ(frame.InfoList()->topLevelItemCount(), 1);
    EXPECT_EQ(Row(frame.InfoList(), 0), QStringList({QStringLiteral("Firewal přítomen"), QStringLiteral("ne")}));
    EXPECT_FALSE(frame.OpenPortButton()->isEnabled());
    EXPECT_EQ(frame.OpenPortButton()->text(), QStringLiteral("Povolit port"));
    EXPECT_TRUE(frame.OpenPortButton()->toolTip().contains(QStringLiteral("3050")));
}

TEST(FirewallView, FindItemByPortMatchesProtocolAndRange)
{
    // The order of the entries matters, since the cases refer to them by index. Port 3050 over TCP
    // fits both entry 1 and the range 3000-3100 in entry 2, and the earlier one is expected.
    TMFwOpenPorts ports;
    ports.Add(Port(3050, 3050, MFwProtocolUDP));
    ports.Add(Port(3050, 3050, MFwProtocolTCP));
    ports.Add(Port(3000, 3100, MFwProtocolTCP));
    ports.Add(Port(8000, 8100, MFwProtocolUDP));
    struct Case
    {
        int Port;
        uint8_t Protocol;
        int Expected; // index of the item found, -1 for none
    } cases[] = {
        {3050, MFwProtocolTCP, 1}, // the TCP entry, not the UDP one listed first
        {3050, MFwProtocolUDP, 0},
        {3000, MFwProtocolTCP, 2}, // range bounds
        {3100, MFwProtocolTCP, 2},
        {3101, MFwProtocolTCP, -1},
        {8050, MFwProtocolTCP, -1},
        {8050, MFwProtocolUDP, 3},
    };
    for (const Case &c : cases) {
        // The result is compared by address, so the lookup must return the item stored in the list
        // and not an equal copy.
        const TMFwOpenPort *found = ports.FindItemByPort(c.Port, c.Protocol);
        if (c.Expected < 0)
            EXPECT_EQ(found, nullptr) << c.Port << "/" << int(c.Protocol);
        else
            EXPECT_EQ(found, &ports.Items(c.Expected)) << c.Port << "/" << int(c.Protocol);
    }
    EXPECT_EQ(TMFwOpenPorts().FindItemByPort(3050, MFwProtocolTCP), nullptr);
}

// An entry is one port or a range "first-last", and a single port becomes a range with equal ends.
// The protocol is taken in either letter case. Refused are a reversed range, more than two parts,
// text that is no number, 0, and 70000, which exceeds the 16-bit limit of 65535.
TEST(FirewallView, FirewalldPortEntries)
{
    struct Case
    {
        const char *Port;
        const char *Protocol;
        bool Valid;
        int First, Last;
        uint8_t ProtocolNo;
    } cases[] = {
        {"3050", "tcp", true, 3050, 3050, MFwProtocolTCP},
        {"3000-3100", "udp", true, 3000, 3100, MFwProtocolUDP},
        {"3050", "TCP", true, 3050, 3050, MFwProtocolTCP},
        {"3100-3000", "tcp", false, 0, 0, 0},
        {"abc", "tcp", false, 0, 0, 0},
        {"1-2-3", "tcp", false, 0, 0, 0},
        {"0", "tcp", false, 0, 0, 0},
        {"70000", "tcp", false, 0, 0, 0},
        {"3050", "icmp", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const auto port = TMFirewalldStateReader::PortFromEntry(QString::fromUtf8(c.Port), QString::fromUtf8(c.Protocol));
        ASSERT_EQ(port.has_value(), c.Valid) << c.Port << "/" << c.Protocol;
        // Refused entries end here, so the zeros in their table rows are never compared.
        if (!port)
            continue;
        EXPECT_EQ(port->Port(), c.First);
        EXPECT_EQ(port->LastPort(), c.Last);
        EXPECT_EQ(port->Protocol(), c.ProtocolNo);
    }
}

TEST(FirewallView, PresentFirewallRows)
{
    EnsureWidgetApp();
    struct Case
    {
        bool Enabled;
        // Shown inverted: true here means the row "Výjimky povoleny" reads "ne" and carries a
        // warning.
        bool NoExceptions;
        QList<TMFwOpenPort> Ports;
        QString Exceptions;
        // Three outcomes for TCP port 3050: an enabled entry gives "povoleno", a disabled one
        // "nepovoleno", and none at all "nenastaveno". The second case lists 3050 for UDP only,
        // which counts as none.
        QString PortState;
    } cases[] = {
        {true, false, {Port(3050, 3050, MFwProtocolTCP)}, QStringLiteral("ano"), QStringLiteral("povoleno")},
        {true, true, {Port(3050, 3050, MFwProtocolUDP)}, QStringLiteral("ne"), QStringLiteral("nenastaveno")},
        {false, false, {TMFwOpenPort(QStringLiteral("3050/tcp"), false, MFwProtocolTCP, 3050, 3050)},
         QStringLiteral("ano"), QStringLiteral("nepovoleno")},
    };
    for (const Case &c : cases) {
        TMFwState state;
        state.FirewallEnabled = c.Enabled;
        state.ExceptionsNotAllowed = c.NoExceptions;
        state.OpenPorts = c.Ports;
        // Each case needs its own frame, because the reader is fixed at construction.
        TFrameWinFirewall frame(nullptr, std::make_unique<TFakeFwReader>(state));
        frame.ShowWindowsFirewallInfo();
        QTreeWidget *list = frame.InfoList();
        ASSERT_EQ(list->topLevelItemCount(), 4);
        EXPECT_EQ(Row(list, 0), QStringList({QStringLiteral("Firewal přítomen"), QStringLiteral("ano")}));
        EXPECT_EQ(Row(list, 1), QStringList({QStringLiteral("Firewal zapnut"), c.Enabled ? QStringLiteral("ano") : QStringLiteral("ne")}));
        EXPECT_EQ(Row(list, 2), QStringList({QStringLiteral("Výjimky povoleny"), c.Exceptions}));
        EXPECT_EQ(RowWarns(list, 2), c.NoExceptions);
        EXPECT_EQ(Row(list, 3), QStringList({QStringLiteral("Port 3050"), c.PortState}));
        // Both a disabled and a missing entry warn; only "povoleno" is shown without an icon.
        EXPECT_EQ(RowWarns(list, 3), c.PortState != QStringLiteral("povoleno"));
        // The button stays disabled even with a firewall present, whatever the state of the port.
        EXPECT_FALSE(frame.OpenPortButton()->isEnabled());
    }
}

// The state is read once per component: a port opened afterwards is not seen.
class TChangingFwReader : public IMFwStateReader
{
public:
    std::optional<TMFwState> ReadState() override
    {
        TMFwState state;
        // The first read has no ports; each later one contains 3050/tcp. A second read by the
        // component would therefore show up as a found port.
        if (FReads++ > 0)
            state.OpenPorts.append(Port(3050, 3050, MFwProtocolTCP));
        return state;
    }

private:
    int FReads = 0;
};

TEST(FirewallView, PortOpenedLaterIsNotSeen)
{
    TMWinFirewall firewall(std::make_unique<TChangingFwReader>());
    ASSERT_TRUE(firewall.IsFwInstalled());
    EXPECT_EQ(firewall.OpenPorts().FindItemByPort(3050, MFwProtocolTCP), nullptr);
    // Asked again between the two lookups to give the component a chance to read anew, which it
    // must not take.
    EXPECT_TRUE(firewall.IsFwInstalled());
    EXPECT_EQ(firewall.OpenPorts().FindItemByPort(3050, MFwProtocolTCP), nullptr);
}

} // namespace
