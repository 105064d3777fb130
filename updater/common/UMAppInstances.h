#pragma once
// The single-instance guard of a program: only one copy runs at a time for
// the logged-on user. The first copy owns a named mutex and listens for an
// activation message; a later copy finds the mutex taken, tells the running
// copy to come to the front and ends.

#include "updater/common/UMUserWindowMessage.h"

#include <QString>

#include <memory>

class TMMutex;
class QWidget;

class TMOneAppInstance
{
public:
    TMOneAppInstance(const QString &AMutexName, const QString &AMessageName);
    // Stops listening and releases the mutex (waiting up to 5000 ms).
    ~TMOneAppInstance();
    TMOneAppInstance(const TMOneAppInstance &) = delete;
    TMOneAppInstance &operator=(const TMOneAppInstance &) = delete;

    // True when another copy held the mutex when this guard opened it.
    bool MutexAllreadyExists() const { return FMutexAllreadyExists; }

    // Handler of every registered message that reaches this program: the
    // activation message restores the main window when minimised and
    // brings it to the front.
    void MessageReceived(TMUserWindowMessage *Sender, TMMessageRecord &Message, const QString &szMsgName);

    // The program's main window: its top-level main window, if any.
    static QWidget *MainForm();

private:
    std::unique_ptr<TMMutex> FMutex;
    bool FMutexAllreadyExists = false;
    std::unique_ptr<TMUserWindowMessage> FMessage;
    QString FMessageName;
};

// Creates the process's guard and answers True for the first copy. For a
// later copy the activation message has already been sent when this
// returns False; the caller ends at once.
bool CheckOneAppInstance(const QString &AMutexName, const QString &AMessageName);
// Frees the process's guard (also done when the program ends); call it while
// the application object still exists.
void FreeOneAppInstance();
