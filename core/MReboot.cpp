/*
 * Turns a power action into calls to the login manager over D-Bus. Execute hands the object to
 * Executor, by default LogindExecute, which passes the system bus on to LogindExecuteOn. Log-off
 * takes two calls, one to find the session and one to end it; the other actions take a single call
 * to the manager. Error texts travel back through AError into FLastError.
 */
#include "core/MReboot.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {

const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString LogindSession = QStringLiteral("org.freedesktop.login1.Session");

// The method of the manager that carries out AReboot's action (all but
// log-off); each takes the flag "interactive".
QString ManagerMethod(const TMWinReboot &AReboot)
{
    switch (AReboot.Operation()) {
    case roSuspend:
        return QStringLiteral("Suspend");
    case roHibernate:
        return QStringLiteral("Hibernate");
    case roReboot:
        return QStringLiteral("Reboot");
    case roShutDown:
        return AReboot.PowerOff() ? QStringLiteral("PowerOff") : QStringLiteral("Halt");
    case roLogOff:
        break;
    }
    // Log-off ends here with an empty name; LogindExecuteOn must branch off before asking for it.
    return {};
}

// Calls the method; false with the bus's error text in AError.
bool CallLogind(QDBusConnection &ABus, const QString &APath, const QString &AInterface, const QString &AMethod,
                const QVariantList &AArgs, QDBusMessage &AReply, QString &AError)
{
    QDBusMessage call = QDBusMessage::createMethodCall(LogindService, APath, AInterface, AMethod);
    call.setArguments(AArgs);
    // Blocks until the reply or an error arrives; a timeout also comes back as an error message.
    AReply = ABus.call(call);
    if (AReply.type() == QDBusMessage::ErrorMessage) {
        // An error may carry no text, and then its D-Bus name is the reason given.
        AError = AReply.errorMessage().isEmpty() ? AReply.errorName() : AReply.errorMessage();
        return false;
    }
    return true;
}

} // namespace

TMWinReboot::TMWinReboot() : Executor(&TMWinReboot::LogindExecute)
{
}

bool TMWinReboot::Execute()
{
    FLastError.clear();
    QString error;
    // An empty Executor counts as a refusal, since calling an empty std::function would throw.
    if (Executor && Executor(*this, error))
        return true;
    // Keeps LastError from being empty after a failure, even when the executor gave no reason.
    FLastError = error.isEmpty() ? QStringLiteral("neznámá chyba") : error;
    return false;
}

bool TMWinReboot::LogindExecute(const TMWinReboot &AReboot, QString &AError)
{
    return LogindExecuteOn(QDBusConnection::systemBus(), AReboot, AError);
}

bool TMWinReboot::LogindExecuteOn(QDBusConnection ABus, const TMWinReboot &AReboot, QString &AError)
{
    if (!ABus.isConnected()) {
        AError = QStringLiteral("systémová sběrnice D-Bus není dostupná");
        return false;
    }
    // No authorisation dialog: nobody may be at the computer to answer it.
    const bool interactive = false;
    QDBusMessage reply;
    // The flag must stay a bool so that it is sent as a D-Bus boolean.
    if (AReboot.Operation() != roLogOff)
        return CallLogind(ABus, LogindPath, LogindManager, ManagerMethod(AReboot), {interactive}, reply, AError);

    // Log-off ends the session this program runs in.
    if (!CallLogind(ABus, LogindPath, LogindManager, QStringLiteral("GetSessionByPID"),
                    {quint32(QCoreApplication::applicationPid())}, reply, AError))
        return false;
    const QVariantList values = reply.arguments();
    // The reply carries the session's object path. A missing argument or one of another type gives
    // an empty path, which is reported below.
    const QString session = values.isEmpty() ? QString() : values.first().value<QDBusObjectPath>().path();
    if (session.isEmpty()) {
        AError = QStringLiteral("program neběží v žádném sezení uživatele");
        return false;
    }
    // Goes to the session object just found, not to the manager, and takes no arguments.
    return CallLogind(ABus, session, LogindSession, QStringLiteral("Terminate"), {}, reply, AError);
}
