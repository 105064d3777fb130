/*
 * Reads the state of firewalld over D-Bus and keeps it for callers that ask about it.
 * TMWinFirewall asks its reader once, on the first question, and answers later questions from the
 * copy it made. The default reader checks that the service is registered, fetches running state,
 * panic mode and default zone, and last the ports of that zone; a failed call ends the read
 * without a state. The D-Bus calls block the calling thread while they wait for an answer.
 */
#include "core/UMWinFirewall.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString FirewalldService = QStringLiteral("org.fedoraproject.FirewallD1");
const QString FirewalldPath = QStringLiteral("/org/fedoraproject/FirewallD1");
const QString FirewalldInterface = QStringLiteral("org.fedoraproject.FirewallD1");
const QString FirewalldZoneInterface = QStringLiteral("org.fedoraproject.FirewallD1.zone");
// A firewall that does not answer within this time counts as not present.
constexpr int FirewalldTimeoutMs = 3000;

// Calls AMethod and answers its first result; nothing on any failure.
std::optional<QVariant> CallFirewalld(const QDBusConnection &ABus, const QString &AInterface, const QString &AMethod,
                                      const QVariantList &AArgs = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(FirewalldService, FirewalldPath, AInterface, AMethod);
    call.setArguments(AArgs);
    const QDBusMessage reply = ABus.call(call, QDBus::Block, FirewalldTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

// Ignores case and outer spaces. AKnown has to be checked before the result: an unknown name gives
// 0 with AKnown false.
uint8_t ProtocolNumber(const QString &AProtocol, bool &AKnown)
{
    AKnown = true;
    const QString p = AProtocol.trimmed().toLower();
    if (p == QLatin1String("tcp"))
        return MFwProtocolTCP;
    if (p == QLatin1String("udp"))
        return MFwProtocolUDP;
    if (p == QLatin1String("dccp"))
        return 33;
    if (p == QLatin1String("sctp"))
        return 132;
    AKnown = false;
    return 0;
}

} // namespace

// --- TMFwOpenPort, TMFwOpenPorts ---------------------------------------------

TMFwOpenPort::TMFwOpenPort(const QString &AName, bool AEnabled, uint8_t AProtocol, int32_t APort, int32_t ALastPort)
    : FName(AName), FEnabled(AEnabled), FProtocol(AProtocol), FPort(APort), FLastPort(ALastPort)
{
}

// Both ends of a range count: an item 3000-3100 for TCP is found for 3000, 3050 and 3100 with TCP,
// but not with UDP. The pointer leads into FItems, so it holds only until Add or Clear changes the
// list.
const TMFwOpenPort *TMFwOpenPorts::FindItemByPort(int32_t APort, uint8_t AProtocol) const
{
    for (const TMFwOpenPort &item : FItems)
        if (item.Protocol() == AProtocol && item.Port() <= APort && APort <= item.LastPort())
            return &item;
    return nullptr;
}

// --- TMFirewalldStateReader --------------------------------------------------

TMFirewalldStateReader::TMFirewalldStateReader(const QDBusConnection &ABus) : FBus(ABus)
{
}

std::optional<TMFwOpenPort> TMFirewalldStateReader::PortFromEntry(const QString &APort, const QString &AProtocol)
{
    bool known = false;
    const uint8_t protocol = ProtocolNumber(AProtocol, known);
    if (!known)
        return std::nullopt;
    // "3000-3100" gives two bounds and "3050" one. A text with more dashes is refused here, while
    // "-5" gives an empty first bound that toInt refuses below.
    const QStringList bounds = APort.trimmed().split(QLatin1Char('-'));
    if (bounds.size() > 2)
        return std::nullopt;
    bool okFirst = false;
    bool okLast = false;
    const int first = bounds.constFirst().toInt(&okFirst);
    const int last = bounds.size() == 2 ? bounds.constLast().toInt(&okLast) : first;
    // A single port has no second conversion to set okLast, so it takes over the result of the
    // first; otherwise the check below would refuse a plain "3050".
    if (bounds.size() == 1)
        okLast = okFirst;
    if (!okFirst || !okLast || first < 1 || last > 65535 || first > last)
        return std::nullopt;
    return TMFwOpenPort(APort.trimmed() + QLatin1Char('/') + AProtocol.trimmed().toLower(), true, protocol, first, last);
}

std::optional<TMFwState> TMFirewalldStateReader::ReadState()
{
    // Asking only for a service that is already there: the bus must not
    // start a firewall for us.
    if (!FBus.isConnected() || !FBus.interface() || !FBus.interface()->isServiceRegistered(FirewalldService).value())
        return std::nullopt;

    // The standard Properties interface returns the property wrapped in a D-Bus variant, which is
    // why this result is unwrapped through QDBusVariant below, unlike those of the next two calls.
    const auto state = CallFirewalld(FBus, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                     {FirewalldInterface, QStringLiteral("state")});
    const auto panic = CallFirewalld(FBus, FirewalldInterface, QStringLiteral("queryPanicMode"));
    const auto zone = CallFirewalld(FBus, FirewalldInterface, QStringLiteral("getDefaultZone"));
    if (!state || !panic || !zone)
        return std::nullopt;
    const auto ports = CallFirewalld(FBus, FirewalldZoneInterface, QStringLiteral("getPorts"), {zone->toString()});
    if (!ports)
        return std::nullopt;

    TMFwState result;
    result.FirewallEnabled = state->value<QDBusVariant>().variant().toString() == QLatin1String("RUNNING");
    result.ExceptionsNotAllowed = panic->toBool();
    // getPorts answers an array of [port, protocol] string pairs.
    const QDBusArgument list = ports->value<QDBusArgument>();
    list.beginArray();
    // Extracting an element is what moves the reading position, so each pass takes one out first.
    // An entry that cannot be used is then skipped and the rest is still read.
    while (!list.atEnd()) {
        QStringList pair;
        list >> pair;
        if (pair.size() == 2)
            if (const auto port = PortFromEntry(pair.at(0), pair.at(1)))
                result.OpenPorts.append(*port);
    }
    list.endArray();
    return result;
}

// --- TMWinFirewall -----------------------------------------------------------

TMWinFirewall::TMWinFirewall(std::unique_ptr<IMFwStateReader> AReader) : FReader(std::move(AReader))
{
    if (!FReader)
        FReader = std::make_unique<TMFirewalldStateReader>();
}

bool TMWinFirewall::IsFwInstalled()
{
    // FQueried is set before the read, so a read that throws or finds nothing also counts as done,
    // and later questions do not block on D-Bus again.
    if (!FQueried) {
        FQueried = true;
        std::optional<TMFwState> state;
        try {
            state = FReader->ReadState();
        } catch (const std::exception &) {
            // Any failure while reading means that there is no firewall to show.
            state.reset();
        }
        FInstalled = state.has_value();
        if (FInstalled) {
            FFirewallEnabled = state->FirewallEnabled;
            FExceptionsNotAllowed = state->ExceptionsNotAllowed;
            FOpenPorts.Clear();
            for (const TMFwOpenPort &port : state->OpenPorts)
                FOpenPorts.Add(port);
        }
    }
    return FInstalled;
}

// Starts the first read when needed, so the getters below may be called in whatever order, without
// IsFwInstalled before them.
void TMWinFirewall::CheckInstalled()
{
    if (!IsFwInstalled())
        throw EMWinFirewallError(QStringLiteral("Windows firewall není k dispozici"));
}

bool TMWinFirewall::FirewallEnabled()
{
    CheckInstalled();
    return FFirewallEnabled;
}

bool TMWinFirewall::ExceptionsNotAllowed()
{
    CheckInstalled();
    return FExceptionsNotAllowed;
}

const TMFwOpenPorts &TMWinFirewall::OpenPorts()
{
    CheckInstalled();
    return FOpenPorts;
}
