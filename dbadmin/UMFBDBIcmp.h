#pragma once
// ICMP echo ("ping") of one host: TICMP resolves the address, sends one
// echo request per Ping and reports the request, the reply and the IP
// status through its events. The echo itself goes through IMIcmpEcho:
// an unprivileged ICMP datagram socket where the kernel allows it
// (net.ipv4.ping_group_range), otherwise the system's ping program.

#include "core/base/Exception.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

WENDLOR_DECLARE_EXCEPTION(TICMPException, Exception)

// The IP status values of an echo.
enum : uint32_t {
    IP_SUCCESS = 0,
    IP_REQ_TIMED_OUT = 11010,
    IP_BAD_DESTINATION = 11018,
    IP_GENERAL_FAILURE = 11050,
};

// The reply of one echo.
struct TIcmpEchoReply
{
    uint32_t Address = 0;       // replying address (host order)
    uint32_t Status = IP_SUCCESS;
    uint32_t RoundTripTime = 0; // ms
    uint16_t DataSize = 0;      // bytes of echoed data
    uint8_t TTL = 0;
};

// Sends one echo request and waits for its reply.
class IMIcmpEcho
{
public:
    virtual ~IMIcmpEcho() = default;
    // Answers the number of replies (0 or 1); AReply gets the reply and the
    // IP status (IP_REQ_TIMED_OUT when none came within ATimeout ms).
    virtual int SendEcho(uint32_t AAddress, const QByteArray &AData, int ATimeout, int ATTL, int AFlags,
                         TIcmpEchoReply &AReply) = 0;
};

using TIcmpEchoFactory = std::function<std::unique_ptr<IMIcmpEcho>()>;

// The datagram socket when the kernel allows it, else the ping program;
// raises TICMPException "Unable to get ping handle" when neither is there.
std::unique_ptr<IMIcmpEcho> CreateSystemIcmpEcho();

// The text of an IP status value ("ICMP error #n" for an unknown one).
QString IcmpStatusText(uint32_t ACode);

class TICMP;
using TICMPDisplay = std::function<void(TICMP *Sender, const QString &Msg)>;
using TICMPNotify = std::function<void(TICMP *Sender)>;
using TICMPReply = std::function<void(TICMP *Sender, int Error)>;

class TICMP
{
public:
    // Without AFactory the system's echo (CreateSystemIcmpEcho).
    explicit TICMP(const TIcmpEchoFactory &AFactory = {});
    ~TICMP();

    const QString &Address() const { return FAddress; }
    void SetAddress(const QString &AValue);
    int Size() const { return FSize; }
    void SetSize(int AValue) { FSize = AValue; }
    int Timeout() const { return FTimeOut; }
    void SetTimeout(int AValue) { FTimeOut = AValue; }
    int TTL() const { return FTTL; }
    void SetTTL(int AValue) { FTTL = AValue; }
    int Flags() const { return FFlags; }
    void SetFlags(int AValue) { FFlags = AValue; }
    const TIcmpEchoReply &Reply() const { return FReply; }
    uint32_t ErrorCode() const { return FLastError; }
    QString ErrorString() const { return IcmpStatusText(FLastError); }
    const QString &HostName() const { return FHostName; }
    const QString &HostIP() const { return FHostIP; }

    void SetOnDisplay(TICMPDisplay AValue) { FOnDisplay = std::move(AValue); }
    void SetOnEchoRequest(TICMPNotify AValue) { FOnEchoRequest = std::move(AValue); }
    void SetOnEchoReply(TICMPReply AValue) { FOnEchoReply = std::move(AValue); }

    // One echo request; answers the number of replies (0 on failure).
    int Ping();

    // The dotted form of a host-order address.
    static QString DottedAddress(uint32_t AAddress);

private:
    void ResolveAddress();
    void Display(const QString &AMsg);

    std::unique_ptr<IMIcmpEcho> FEcho;
    TIcmpEchoReply FReply;
    QString FAddress;
    QString FHostName;
    QString FHostIP;
    uint32_t FIPAddress = 0xFFFFFFFFu;
    int FSize = 56;
    int FTimeOut = 4000;
    int FTTL = 64;
    int FFlags = 0;
    TICMPDisplay FOnDisplay;
    TICMPNotify FOnEchoRequest;
    TICMPReply FOnEchoReply;
    uint32_t FLastError = 0;
    bool FAddrResolved = false;
};
