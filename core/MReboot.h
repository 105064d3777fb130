#pragma once
// The power action of the computer: log off, restart, shut down, suspend or
// hibernate. On Linux the login manager (systemd-logind) carries it out over
// the system D-Bus; where it is absent or refuses, Execute answers false and
// LastError tells why.

#include "core/base/Exception.h"

#include <QDBusConnection>
#include <QString>

#include <functional>

enum TRebootOperation { roLogOff, roReboot, roShutDown, roSuspend, roHibernate };

// A power action that could not be carried out.
WENDLOR_DECLARE_EXCEPTION(EMWinRebootError, Exception)

class TMWinReboot
{
public:
    // Carries out the action of AReboot; false with the reason in AError.
    using TExecutor = std::function<bool(const TMWinReboot &AReboot, QString &AError)>;

    TMWinReboot();

    TRebootOperation Operation() const { return FOperation; }
    void SetOperation(TRebootOperation AValue) { FOperation = AValue; }
    // Shutting down switches the power off (otherwise the system halts).
    bool PowerOff() const { return FPowerOff; }
    void SetPowerOff(bool AValue) { FPowerOff = AValue; }
    // Kept for the callers that set it; the login manager itself decides
    // how running programs are ended (its inhibitor locks), so it changes
    // nothing here.
    bool ForceTerminateProcesses() const { return FForceTerminateProcesses; }
    void SetForceTerminateProcesses(bool AValue) { FForceTerminateProcesses = AValue; }

    // Starts the action; false when it was refused (LastError says why).
    bool Execute();
    // The reason of the last refusal; empty after a success.
    QString LastError() const { return FLastError; }

    // What carries the action out: by default LogindExecute. Tests put a
    // stand-in here so that the machine is never really switched off.
    TExecutor Executor;

    // The action through systemd-logind: Suspend, Hibernate, Reboot,
    // PowerOff or Halt of org.freedesktop.login1.Manager, and for log-off
    // Terminate of the caller's own session. Asks for no authorisation (the
    // action usually runs when the user has left the computer): what the
    // policy does not allow without it is refused.
    static bool LogindExecute(const TMWinReboot &AReboot, QString &AError);
    // The same through the login manager on ABus (the system bus above).
    static bool LogindExecuteOn(QDBusConnection ABus, const TMWinReboot &AReboot, QString &AError);

private:
    TRebootOperation FOperation = roHibernate;
    bool FPowerOff = false;
    bool FForceTerminateProcesses = false;
    QString FLastError;
};
