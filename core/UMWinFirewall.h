#pragma once
// What the settings window shows about the computer's firewall: whether one
// is present and running, whether it blocks every connection, and whether
// the database port is among its opened ports. On this platform the firewall
// is firewalld, read over D-Bus when it runs; without it the firewall counts
// as not present. The program only reads: it never changes a firewall rule.
//
// The state is read once per component, on the first IsFwInstalled; a
// failure is not retried and a port opened later is not seen by the same
// component.

#include "core/base/Exception.h"

#include <QDBusConnection>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

WENDLOR_DECLARE_EXCEPTION(EMWinFirewallError, Exception)

// IP protocol numbers of opened ports.
constexpr uint8_t MFwProtocolTCP = 6;
constexpr uint8_t MFwProtocolUDP = 17;

// One opened port (or port range) of the firewall.
class TMFwOpenPort
{
public:
    TMFwOpenPort(const QString &AName, bool AEnabled, uint8_t AProtocol, int32_t APort, int32_t ALastPort);

    const QString &Name() const { return FName; }
    bool Enabled() const { return FEnabled; }
    uint8_t Protocol() const { return FProtocol; }
    int32_t Port() const { return FPort; }
    // The last port of a range; Port() for a single port.
    int32_t LastPort() const { return FLastPort; }

private:
    QString FName;
    bool FEnabled = false;
    uint8_t FProtocol = MFwProtocolTCP;
    int32_t FPort = 0;
    int32_t FLastPort = 0;
};

class TMFwOpenPorts
{
public:
    void Clear() { FItems.clear(); }
    void Add(const TMFwOpenPort &AItem) { FItems.append(AItem); }
    int Count() const { return static_cast<int>(FItems.size()); }
    const TMFwOpenPort &Items(int AIndex) const { return FItems.at(AIndex); }
    // The first item, in list order, whose protocol matches and whose ports
    // include APort; nullptr otherwise.
    const TMFwOpenPort *FindItemByPort(int32_t APort, uint8_t AProtocol) const;

private:
    QList<TMFwOpenPort> FItems;
};

// The firewall's state as one read gives it.
struct TMFwState
{
    bool FirewallEnabled = false;
    bool ExceptionsNotAllowed = false;
    QList<TMFwOpenPort> OpenPorts;
};

// Where the state comes from; tests put in their own.
class IMFwStateReader
{
public:
    virtual ~IMFwStateReader() = default;
    // The state, or nothing when no firewall can be reached.
    virtual std::optional<TMFwState> ReadState() = 0;
};

// firewalld over D-Bus: running means enabled, panic mode means that no
// exception is allowed, the opened ports are those of the default zone.
class TMFirewalldStateReader : public IMFwStateReader
{
public:
    explicit TMFirewalldStateReader(const QDBusConnection &ABus = QDBusConnection::systemBus());
    std::optional<TMFwState> ReadState() override;

    // "3050" or "3000-3100" with "tcp", "udp", …; nothing for an entry it
    // cannot read.
    static std::optional<TMFwOpenPort> PortFromEntry(const QString &APort, const QString &AProtocol);

private:
    QDBusConnection FBus;
};

class TMWinFirewall
{
public:
    // Without a reader the component reads firewalld on the system bus.
    explicit TMWinFirewall(std::unique_ptr<IMFwStateReader> AReader = nullptr);

    // Reads the state the first time; true when a firewall answered.
    bool IsFwInstalled();
    // Both raise "Windows firewall není k dispozici" without a firewall.
    bool FirewallEnabled();
    bool ExceptionsNotAllowed();
    const TMFwOpenPorts &OpenPorts();

private:
    void CheckInstalled();

    std::unique_ptr<IMFwStateReader> FReader;
    bool FQueried = false;
    bool FInstalled = false;
    bool FFirewallEnabled = false;
    bool FExceptionsNotAllowed = false;
    TMFwOpenPorts FOpenPorts;
};
