#pragma once
// Named messages between the programs of one user. Registering a message
// makes this process a receiver of it: a socket named after the message in
// the user's runtime folder. A sender delivers the message's name and its
// two parameters to one process (PostMsg, addressed by process id) or to
// every process of the user that registered the name (BroadcastMsg).
// Delivery is posted: the sender does not wait for the receiver to handle
// it. Arriving messages are handed to OnMessage on the thread that owns the
// component.

#include "core/base/Exception.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;
class TMUserWindowMessage;
class TMMessages;

WENDLOR_DECLARE_EXCEPTION(EMUserWindowMessageError, Exception)

// The address of a receiving program: its process id.
using TMWindowHandle = qint64;

// Broadcast flags and recipients (the values the callers have always used).
namespace MWMsg {
constexpr quint32 BSF_IGNORECURRENTTASK = 0x2; // skip the own process
constexpr quint32 BSF_POSTMESSAGE = 0x10;      // posted (delivery never waits for handling)
constexpr quint32 BSM_APPLICATIONS = 0x8;      // every program of the user
// Numbers of registered messages lie in this range.
constexpr quint32 MinRegisteredMsg = 0xC000;
constexpr quint32 MaxRegisteredMsg = 0xFFFF;
} // namespace MWMsg

// One message as it arrives.
struct TMMessageRecord
{
    quint32 Msg = 0;
    qint64 WParam = 0;
    qint64 LParam = 0;
    qint64 Result = 0;
};

class TMMessage
{
public:
    explicit TMMessage(TMMessages *ACollection);
    ~TMMessage();
    TMMessage(const TMMessage &) = delete;
    TMMessage &operator=(const TMMessage &) = delete;

    QString MsgName() const { return FMsgName; }
    // Empty names and names of another item of the collection are refused.
    void SetMsgName(const QString &AValue);
    quint32 MsgNumber() const { return FMsgNumber; }
    QString DisplayName() const { return FMsgName; }
    bool IsRegistered() const;
    // Copies name and number.
    void Assign(const TMMessage &ASource);

    // Starts receiving the message in this process; the number of the name
    // is then set (it stays 0 when the receiver cannot be set up).
    void RegisterMessage();

    // The number every process gives to a name.
    static quint32 NumberOfName(const QString &AName);

private:
    friend class TMMessages;
    void Unregister();

    TMMessages *FCollection;
    QString FMsgName;
    quint32 FMsgNumber = 0;
    std::unique_ptr<QLocalServer> FServer;
};

class TMMessages
{
public:
    explicit TMMessages(TMUserWindowMessage *AOwner) : FOwner(AOwner) {}

    int Count() const { return int(FItems.size()); }
    TMMessage *Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    // Adds an item named szMsgName (registered at once when bRegister).
    TMMessage *Add(const QString &szMsgName, bool bRegister);
    // The first item of that exact name (case counts), or nullptr.
    TMMessage *MsgByName(const QString &szMsgName) const;
    void RegisterMessages();
    TMUserWindowMessage *Owner() const { return FOwner; }

private:
    TMUserWindowMessage *FOwner;
    std::vector<std::unique_ptr<TMMessage>> FItems;
};

class TMUserWindowMessage : public QObject
{
    Q_OBJECT
public:
    using TMMessageEvent =
        std::function<void(TMUserWindowMessage *Sender, TMMessageRecord &Message, const QString &szMsgName)>;

    explicit TMUserWindowMessage(QObject *AOwner = nullptr);
    ~TMUserWindowMessage() override;

    TMMessages &Messages() { return FMessages; }
    TMMessageEvent OnMessage;

    void RegisterMessages() { FMessages.RegisterMessages(); }
    // Delivers the message to the process aWnd; true when it was delivered.
    bool PostMsg(const QString &szMsgName, TMWindowHandle aWnd, qint64 wParam, qint64 lParam);
    // Delivers the message to every process of the user that registered it
    // (not to this one with BSF_IGNORECURRENTTASK); answers the number of
    // processes reached.
    int BroadcastMsg(const QString &szMsgName, quint32 dwFlags, quint32 dwRecipients, qint64 wParam,
                     qint64 lParam);

    // "<component name>:\r\n<text>" as an EMUserWindowMessageError.
    [[noreturn]] void RaiseError(const QString &AText) const;

private:
    friend class TMMessage;
    void AcceptConnection(QLocalServer *AServer);
    void ReadFrames(QLocalSocket *ASocket);
    void Dispatch(const QString &AName, qint64 AWParam, qint64 ALParam);
    // The item to send, checked.
    const TMMessage &SendableItem(const QString &szMsgName) const;

    TMMessages FMessages;
};
