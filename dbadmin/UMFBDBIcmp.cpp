/*
 * Sends one ICMP echo request at a time to an IPv4 host and records the reply's address, time,
 * size and TTL. TICMP resolves the address, builds the data and hands both to an IMIcmpEcho, which
 * comes from a caller's factory or from CreateSystemIcmpEcho: an ICMP datagram socket if the
 * system grants one, otherwise the ping program. Both variants answer 1 with a filled reply, or 0
 * with a status that Ping stores in FLastError and IcmpStatusText can put into words. The address
 * has to be set before Ping, which resolves it when it is new.
 */
#include "dbadmin/UMFBDBIcmp.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>

namespace {

// The identification text at the start of every request's data.
const QByteArray IcmpIdentText = QByteArrayLiteral("Wendlor: test pripojeni k databazovemu serveru").left(45);

// Adds the packet up as big-endian 16-bit words and inverts the sum. The checksum field must still
// be zero at this point. The bytes 08 00 00 00 00 00 00 01 add up to 0x0801 and give 0xF7FE.
uint16_t IcmpChecksum(const QByteArray &APacket)
{
    uint32_t sum = 0;
    const auto *data = reinterpret_cast<const unsigned char *>(APacket.constData());
    for (qsizetype i = 0; i + 1 < APacket.size(); i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (APacket.size() % 2)
        sum += static_cast<uint32_t>(data[APacket.size() - 1] << 8);
    // Carries are folded back until none is left, and one round may not be enough: 0x1FFFF becomes
    // 0x10000 and only then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// The status of a failed send or receive.
uint32_t StatusOfErrno(int AErrno)
{
    // Translates errno into the codes that IcmpStatusText knows, so both echo variants report
    // failures in the same terms.
    switch (AErrno) {
    case ENETUNREACH:
        return 11002;
    case EHOSTUNREACH:
        return 11003;
    case EMSGSIZE:
        return 11009;
    default:
        return IP_GENERAL_FAILURE;
    }
}

// An unprivileged ICMP datagram socket: the kernel fills in the
// identifier and hands back only the replies to this socket's requests.
class TIcmpSocketEcho : public IMIcmpEcho
{
public:
    // Takes over the descriptor, which the destructor closes; the creator must not close it as
    // well.
    explicit TIcmpSocketEcho(int AHandle) : FHandle(AHandle) {}
    ~TIcmpSocketEcho() override { ::close(FHandle); }

    int SendEcho(uint32_t AAddress, const QByteArray &AData, int ATimeout, int ATTL, int /*AFlags*/,
                 TIcmpEchoReply &AReply) override
    {
        AReply = TIcmpEchoReply();
        const int ttl = ATTL;
        ::setsockopt(FHandle, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
        // Makes the kernel attach the TTL of the received packet as a control message; without it
        // the loop over the control data below would find none.
        const int on = 1;
        ::setsockopt(FHandle, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);

        // Tells this request's reply from late replies to earlier ones. The counter may wrap from
        // 65535 to 0, since it is only compared for equality.
        const uint16_t sequence = ++FSequence;
        // The eight header bytes start as zero: type in byte 0, code in 1, checksum in 2 and 3,
        // identifier in 4 and 5, sequence in 6 and 7, high byte first.
        QByteArray packet(8, '\0');
        packet[0] = static_cast<char>(ICMP_ECHO);
        packet[6] = static_cast<char>(sequence >> 8);
        packet[7] = static_cast<char>(sequence & 0xFF);
        packet += AData;
        // Has to follow the appending of the data, which the sum covers, and precede the filling
        // of bytes 2 and 3.
        const uint16_t sum = IcmpChecksum(packet);
        packet[2] = static_cast<char>(sum >> 8);
        packet[3] = static_cast<char>(sum & 0xFF);

        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(AAddress);
        QElapsedTimer clock;
        // Started before the send, as it measures both the timeout and the round trip.
        clock.start();
        if (::sendto(FHandle, packet.constData(), static_cast<size_t>(packet.size()), 0,
                     reinterpret_cast<const sockaddr *>(&target), sizeof target) < 0) {
            AReply.Status = StatusOfErrno(errno);
            return 0;
        }
        for (;;) {
            // Recomputed on each pass, so stray packets do not prolong the wait: with a timeout of
            // 1000 ms and an old reply after 300 ms, the next poll waits 700 ms at most.
            const qint64 left = ATimeout - clock.elapsed();
            pollfd waitFor{FHandle, POLLIN, 0};
            if (left <= 0 || ::poll(&waitFor, 1, static_cast<int>(left)) <= 0) {
                AReply.Status = IP_REQ_TIMED_OUT;
                return 0;
            }
            char buffer[65536];
            char control[256];
            sockaddr_in from{};
            iovec io{buffer, sizeof buffer};
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t received = ::recvmsg(FHandle, &message, 0);
            if (received < 0) {
                AReply.Status = StatusOfErrno(errno);
                return 0;
            }
            // This kind of socket delivers the message without its IP header, so byte 0 is the
            // ICMP type and bytes 6 and 7 are the sequence. The length test comes first because
            // those bytes must exist.
            if (received < 8 || static_cast<unsigned char>(buffer[0]) != ICMP_ECHOREPLY
                || (static_cast<unsigned char>(buffer[6]) << 8 | static_cast<unsigned char>(buffer[7])) != sequence)
                continue; // an old reply: wait on for this one
            AReply.Address = ntohl(from.sin_addr.s_addr);
            AReply.RoundTripTime = static_cast<uint32_t>(clock.elapsed());
            // The received length includes the 8-byte ICMP header: 40 bytes received mean 32 bytes
            // of data.
            AReply.DataSize = static_cast<uint16_t>(received - 8);
            for (cmsghdr *item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item))
                if (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_TTL)
                    AReply.TTL = static_cast<uint8_t>(*reinterpret_cast<const int *>(CMSG_DATA(item)));
            return 1;
        }
    }

private:
    int FHandle;
    uint16_t FSequence = 0;
};

// The system's ping program, one request per run, its arguments as a list.
class TIcmpProcessEcho : public IMIcmpEcho
{
public:
    explicit TIcmpProcessEcho(QString AProgram) : FProgram(std::move(AProgram)) {}

    // Only the size of AData reaches the program; the content of the request is the program's own.
    int SendEcho(uint32_t AAddress, const QByteArray &AData, int ATimeout, int ATTL, int /*AFlags*/,
                 TIcmpEchoReply &AReply) override
    {
        AReply = TIcmpEchoReply();
        // The program is given whole seconds, rounded up and at least one: 1500 ms becomes 2, 200
        // ms becomes 1.
        const int seconds = std::max(1, static_cast<int>(std::ceil(ATimeout / 1000.0)));
        QProcess ping;
        ping.setProcessChannelMode(QProcess::MergedChannels);
        // With -n the address follows "from" directly, with no host name, which is what the
        // pattern below expects.
        ping.start(FProgram, {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                              QString::number(seconds), QStringLiteral("-s"), QString::number(AData.size()),
                              QStringLiteral("-t"), QString::number(ATTL), TICMP::DottedAddress(AAddress)});
        // The extra 5000 ms lets the program reach its own timeout first; one that still runs is
        // killed and waited for, so that no running process is left when ping goes out of scope.
        if (!ping.waitForStarted() || !ping.waitForFinished(ATimeout + 5000)) {
            ping.kill();
            ping.waitForFinished();
            AReply.Status = IP_GENERAL_FAILURE;
            return 0;
        }
        static const QRegularExpression replyLine(
            QStringLiteral("(\\d+) bytes from ([0-9.]+):.*ttl=(\\d+) time[=<]([0-9.]+)"));
        // A reply line with 40 bytes, ttl=64 and time=0.42 gives a DataSize of 32, a TTL of 64 and
        // a RoundTripTime of 0, as the fraction is cut off.
        const auto match = replyLine.match(QString::fromLocal8Bit(ping.readAll()));
        if (ping.exitStatus() != QProcess::NormalExit || ping.exitCode() != 0 || !match.hasMatch()) {
            // The program exits with 1 when no reply came; its other failures become the general
            // one.
            AReply.Status = ping.exitCode() == 1 ? IP_REQ_TIMED_OUT : IP_GENERAL_FAILURE;
            return 0;
        }
        // The program counts the 8 bytes of the ICMP header.
        AReply.DataSize = static_cast<uint16_t>(std::max(0, match.captured(1).toInt() - 8));
        AReply.Address = QHostAddress(match.captured(2)).toIPv4Address();
        AReply.TTL = static_cast<uint8_t>(match.captured(3).toInt());
        AReply.RoundTripTime = static_cast<uint32_t>(match.captured(4).toDouble());
        return 1;
    }

private:
    QString FProgram;
};

} // namespace

std::unique_ptr<IMIcmpEcho> CreateSystemIcmpEcho()
{
    // Linux grants this socket without root rights only to permitted groups; a refusal is no error
    // here but leads to the ping program.
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (handle >= 0)
        return std::make_unique<TIcmpSocketEcho>(handle);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (program.isEmpty())
        throw TICMPException(QStringLiteral("Unable to get ping handle"));
    return std::make_unique<TIcmpProcessEcho>(program);
}

QString IcmpStatusText(uint32_t ACode)
{
    switch (ACode) {
    case 0: return QStringLiteral("No error");
    case 11001: return QStringLiteral("Buffer too small");
    case 11002: return QStringLiteral("Destination network unreachable");
    case 11003: return QStringLiteral("Destination host unreachable");
    case 11004: return QStringLiteral("Destination protocol unreachable");
    case 11005: return QStringLiteral("Destination port unreachable");
    case 11006: return QStringLiteral("No resources");
    case 11007: return QStringLiteral("Bad option");
    case 11008: return QStringLiteral("Hardware error");
    case 11009: return QStringLiteral("Packet too big");
    case 11010: return QStringLiteral("Request timed out");
    case 11011: return QStringLiteral("Bad request");
    case 11012: return QStringLiteral("Bad route");
    case 11013: return QStringLiteral("TTL expired in transit");
    case 11014: return QStringLiteral("TTL expired in reassembly");
    case 11015: return QStringLiteral("Parameter problem");
    case 11016: return QStringLiteral("Source quench");
    case 11017: return QStringLiteral("Option too big");
    case 11018: return QStringLiteral("Bad Destination");
    case 11019: return QStringLiteral("Address deleted");
    case 11020: return QStringLiteral("Spec MTU change");
    case 11021: return QStringLiteral("MTU change");
    case 11050: return QStringLiteral("General failure");
    case 11255: return QStringLiteral("Pending");
    // A code outside the table keeps its number: 12000 gives "ICMP error #12000".
    default: return QStringLiteral("ICMP error #%1").arg(ACode);
    }
}

TICMP::TICMP(const TIcmpEchoFactory &AFactory) : FEcho(AFactory ? AFactory() : CreateSystemIcmpEcho())
{
    // A factory may answer with nothing; refusing that here lets Ping use FEcho without a test.
    if (!FEcho)
        throw TICMPException(QStringLiteral("Unable to get ping handle"));
}

TICMP::~TICMP() = default;

void TICMP::SetAddress(const QString &AValue)
{
    if (AValue == FAddress)
        return;
    FAddress = AValue;
    // Setting the same address again keeps the earlier result. After a change, FIPAddress and
    // FHostIP hold the old host's values until the next resolution.
    FAddrResolved = false;
}

// Expects the address in host byte order, the form FIPAddress has.
QString TICMP::DottedAddress(uint32_t AAddress)
{
    return QHostAddress(AAddress).toString();
}

void TICMP::Display(const QString &AMsg)
{
    if (FOnDisplay)
        FOnDisplay(this, AMsg);
}

// Expects FAddrResolved to be false on entry, as Ping ensures: the method sets the flag on success
// and does not clear it on failure.
void TICMP::ResolveAddress()
{
    FIPAddress = 0xFFFFFFFFu;
    QHostAddress dotted;
    // A numeric IPv4 address needs no lookup; everything else, an IPv6 address included, goes to
    // the branch below.
    if (dotted.setAddress(FAddress.trimmed()) && dotted.protocol() == QAbstractSocket::IPv4Protocol) {
        FIPAddress = dotted.toIPv4Address();
        FHostName = FAddress;
        FAddrResolved = true;
    } else {
        // Blocks the calling thread until the lookup ends. The first IPv4 address found is taken.
        const QHostInfo info = QHostInfo::fromName(FAddress.trimmed());
        for (const QHostAddress &address : info.addresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                FIPAddress = address.toIPv4Address();
                FHostName = info.hostName();
                FAddrResolved = true;
                break;
            }
        if (!FAddrResolved) {
            // Ping replaces this lookup error with IP_BAD_DESTINATION.
            FLastError = static_cast<uint32_t>(info.error());
            Display(QStringLiteral("Unable to resolve ") + FAddress);
        }
    }
    FHostIP = FAddrResolved ? DottedAddress(FIPAddress) : QString();
}

int TICMP::Ping()
{
    FLastError = 0;
    if (!FAddrResolved)
        ResolveAddress();
    // ResolveAddress reports failure through the flag alone. As the flag stays false, the next
    // Ping tries the lookup again.
    if (!FAddrResolved) {
        FLastError = IP_BAD_DESTINATION;
        Display(QStringLiteral("Invalid host address"));
        return 0;
    }
    QByteArray data(std::max(0, FSize), ' ');
    // Overwrites the start of the blanks without changing the length: FSize 10 sends the first 10
    // bytes of the text, FSize 56 the 45 bytes of text and 11 blanks. A negative FSize sends no
    // data.
    data.replace(0, std::min<qsizetype>(data.size(), IcmpIdentText.size()), IcmpIdentText.left(data.size()));
    if (FOnEchoRequest)
        FOnEchoRequest(this);
    TIcmpEchoReply reply;
    const int replies = FEcho->SendEcho(FIPAddress, data, FTimeOut, FTTL, FFlags, reply);
    // Status and reply are stored before FOnEchoReply is called, so the handler can already read
    // them from the object.
    FLastError = reply.Status;
    FReply = reply;
    if (FOnEchoReply)
        FOnEchoReply(this, replies);
    return replies;
}
