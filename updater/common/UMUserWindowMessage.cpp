/*
 * Carries named messages between processes over local sockets. Each message name has a folder, and
 * a process that registers the name listens there on a socket named by its process id, so the
 * folder itself is the list of receivers. Senders connect to one of those sockets or walk them
 * all, writing a single frame each time. On the receiving side a frame passes from
 * AcceptConnection through ReadFrames to Dispatch, which calls OnMessage. A process must register
 * a name before it can send it.
 */
#include "updater/common/UMUserWindowMessage.h"

#include "core/base/UMUserRuntime.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

constexpr quint32 FrameMagic = 0x57544D31; // "WTM1"
constexpr int SendTimeoutMs = 2000;

QByteArray NameDigest(const QString &AName)
{
    return QCryptographicHash::hash(AName.toUtf8(), QCryptographicHash::Sha1);
}

// The folder that holds one socket per receiving process of a message name.
QString MessageFolder(const QString &AName)
{
    // Eight digest bytes give 16 hex digits, a valid folder name whatever characters the message
    // name holds. Senders and receivers must derive it identically to meet.
    return UserRuntimeFolder(QStringLiteral("msg/") + QString::fromLatin1(NameDigest(AName).left(8).toHex()));
}

QString SocketName(const QString &AFolder, qint64 APid)
{
    return AFolder + QLatin1Char('/') + QString::number(APid);
}

bool ProcessIsGone(qint64 APid)
{
    // Signal 0 sends nothing and only tests whether the process exists. Other errors, such as
    // EPERM for a process that may not be signalled, do not count as gone.
    return APid > 0 && ::kill(pid_t(APid), 0) == -1 && errno == ESRCH;
}

// Writes one frame to the receiver listening at ASocketName.
bool Deliver(const QString &ASocketName, const QString &AMsgName, qint64 AWParam, qint64 ALParam)
{
    QLocalSocket socket;
    socket.connectToServer(ASocketName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(SendTimeoutMs))
        return false;
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    // The stream version fixes how the QString is encoded; it must match the one set in
    // ReadFrames.
    out.setVersion(QDataStream::Qt_6_0);
    out << FrameMagic << AMsgName << AWParam << ALParam;
    socket.write(frame);
    // waitForBytesWritten also returns false when nothing is left to write, so an empty buffer
    // counts as success too.
    const bool written = socket.waitForBytesWritten(SendTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(SendTimeoutMs);
    return written;
}

} // namespace

// ---------------------------------------------------------------- TMMessage

TMMessage::TMMessage(TMMessages *ACollection) : FCollection(ACollection) {}

TMMessage::~TMMessage()
{
    Unregister();
}

void TMMessage::SetMsgName(const QString &AValue)
{
    if (AValue.isEmpty())
        FCollection->Owner()->RaiseError(QStringLiteral("Jméno zprávy nesmí být prázdné"));
    // Without this early return MsgByName would find this very item and refuse its own name as a
    // duplicate.
    if (AValue == FMsgName)
        return;
    if (FCollection->MsgByName(AValue))
        FCollection->Owner()->RaiseError(QStringLiteral("Zpráva \"%1\" je již registrována").arg(AValue));
    // A renamed item is a different message: it has to be registered anew.
    Unregister();
    FMsgName = AValue;
}

bool TMMessage::IsRegistered() const
{
    return FMsgNumber >= MWMsg::MinRegisteredMsg && FMsgNumber <= MWMsg::MaxRegisteredMsg;
}

void TMMessage::Assign(const TMMessage &ASource)
{
    FMsgName = ASource.FMsgName;
    FMsgNumber = ASource.FMsgNumber;
}

quint32 TMMessage::NumberOfName(const QString &AName)
{
    const QByteArray d = NameDigest(AName);
    // The first two digest bytes form a value from 0 to 65535, folded into the 16384 numbers of
    // the range: bytes 51 23 (hex) give 0x5123, remainder 0x1123, number 0xD123. Different names
    // can share a number, so Dispatch compares names.
    const quint32 v = (quint32(quint8(d[0])) << 8) | quint8(d[1]);
    return MWMsg::MinRegisteredMsg + v % (MWMsg::MaxRegisteredMsg - MWMsg::MinRegisteredMsg + 1);
}

void TMMessage::RegisterMessage()
{
    if (IsRegistered())
        return;
    const QString folder = MessageFolder(FMsgName);
    if (folder.isEmpty())
        return;
    const QString name = SocketName(folder, QCoreApplication::applicationPid());
    // A socket left by an earlier process with our id is dead by now.
    QLocalServer::removeServer(name);
    auto server = std::make_unique<QLocalServer>();
    // Takes effect only when set before listen; it limits access to the socket to the same user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name))
        return;
    TMUserWindowMessage *owner = FCollection->Owner();
    QLocalServer *raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, owner, [owner, raw] { owner->AcceptConnection(raw); });
    FServer = std::move(server);
    // Set last, so an item whose setup failed stays unregistered and a later call can try again.
    FMsgNumber = NumberOfName(FMsgName);
}

void TMMessage::Unregister()
{
    if (FServer) {
        FServer->close(); // removes the socket file
        FServer.reset();
    }
    FMsgNumber = 0;
}

// --------------------------------------------------------------- TMMessages

TMMessage *TMMessages::Add(const QString &szMsgName, bool bRegister)
{
    FItems.push_back(std::make_unique<TMMessage>(this));
    // The vector owns items through pointers, so this address stays valid when later additions
    // make it grow.
    TMMessage *item = FItems.back().get();
    item->FMsgName = QStringLiteral("Message%1").arg(FItems.size());
    try {
        item->SetMsgName(szMsgName);
    } catch (...) {
        FItems.pop_back(); // a refused name leaves no item behind
        throw;
    }
    if (bRegister)
        item->RegisterMessage();
    return item;
}

TMMessage *TMMessages::MsgByName(const QString &szMsgName) const
{
    for (const auto &item : FItems)
        if (item->FMsgName == szMsgName)
            return item.get();
    return nullptr;
}

void TMMessages::RegisterMessages()
{
    for (const auto &item : FItems)
        item->RegisterMessage();
}

// ------------------------------------------------------- TMUserWindowMessage

TMUserWindowMessage::TMUserWindowMessage(QObject *AOwner) : QObject(AOwner), FMessages(this) {}

TMUserWindowMessage::~TMUserWindowMessage() = default;

void TMUserWindowMessage::RaiseError(const QString &AText) const
{
    const QString name = objectName().isEmpty() ? QStringLiteral("MUserWindowMessage") : objectName();
    throw EMUserWindowMessageError(QStringLiteral("%1:\r\n%2").arg(name, AText));
}

const TMMessage &TMUserWindowMessage::SendableItem(const QString &szMsgName) const
{
    const TMMessage *item = FMessages.MsgByName(szMsgName);
    if (!item)
        RaiseError(QStringLiteral("Zpráva \"%1\" neexistuje").arg(szMsgName));
    if (!item->IsRegistered())
        RaiseError(QStringLiteral("Zpráva \"%1\" není registrována").arg(szMsgName));
    return *item;
}

bool TMUserWindowMessage::PostMsg(const QString &szMsgName, TMWindowHandle aWnd, qint64 wParam, qint64 lParam)
{
    SendableItem(szMsgName);
    if (aWnd <= 0)
        return false;
    return Deliver(SocketName(MessageFolder(szMsgName), aWnd), szMsgName, wParam, lParam);
}

int TMUserWindowMessage::BroadcastMsg(const QString &szMsgName, quint32 dwFlags, quint32 dwRecipients,
                                      qint64 wParam, qint64 lParam)
{
    Q_UNUSED(dwRecipients) // every receiver is a program of this user
    SendableItem(szMsgName);
    const QString folder = MessageFolder(szMsgName);
    if (folder.isEmpty())
        return 0;
    const qint64 self = QCoreApplication::applicationPid();
    int reached = 0;
    // Qt lists sockets under QDir::System; QDir::Files alone would miss them.
    const QStringList entries = QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        if (pid == self && (dwFlags & MWMsg::BSF_IGNORECURRENTTASK))
            continue;
        // A failed delivery alone does not remove the socket file, since a live but busy process
        // may only have timed out.
        if (Deliver(SocketName(folder, pid), szMsgName, wParam, lParam))
            ++reached;
        else if (ProcessIsGone(pid))
            QLocalServer::removeServer(SocketName(folder, pid)); // left by a program that died
    }
    return reached;
}

void TMUserWindowMessage::AcceptConnection(QLocalServer *AServer)
{
    while (QLocalSocket *socket = AServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrames(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected raise no signal of their own, so they
        // are read here.
        if (socket->bytesAvailable() > 0)
            ReadFrames(socket);
    }
}

void TMUserWindowMessage::ReadFrames(QLocalSocket *ASocket)
{
    QDataStream in(ASocket);
    in.setVersion(QDataStream::Qt_6_0);
    for (;;) {
        // A frame may arrive in pieces. On a short read commitTransaction rolls back, the bytes
        // stay in the socket and the next readyRead parses the frame from its start. The loop
        // takes further complete frames until one is short.
        in.startTransaction();
        quint32 magic = 0;
        QString name;
        qint64 wParam = 0;
        qint64 lParam = 0;
        in >> magic >> name >> wParam >> lParam;
        if (!in.commitTransaction())
            return; // wait for the rest of the frame
        if (magic != FrameMagic) {
            ASocket->abort(); // not one of ours
            return;
        }
        Dispatch(name, wParam, lParam);
    }
}

void TMUserWindowMessage::Dispatch(const QString &AName, qint64 AWParam, qint64 ALParam)
{
    if (!OnMessage)
        return;
    // Matches on the name and takes the number from the local item, as the frame carries none. The
    // return right after the handler keeps the loop from touching a collection the handler may
    // have changed.
    for (int i = 0; i < FMessages.Count(); ++i) {
        TMMessage *item = FMessages.Items(i);
        if (item->IsRegistered() && item->MsgName() == AName) {
            TMMessageRecord message;
            message.Msg = item->MsgNumber();
            message.WParam = AWParam;
            message.LParam = ALParam;
            OnMessage(this, message, item->MsgName());
            return;
        }
    }
}
