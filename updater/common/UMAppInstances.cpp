/*
 * Lets a program find out that another copy of it is running and bring that copy's window to the
 * front. The guard opens a named mutex, and if the name already exists it broadcasts a message,
 * which the other copy's guard answers in MessageReceived. CheckOneAppInstance keeps the guard for
 * the life of the process or until FreeOneAppInstance.
 */
#include "updater/common/UMAppInstances.h"

#include "updater/common/UMMutex.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace {
// The process's one guard.
std::unique_ptr<TMOneAppInstance> GOneAppInstance;
} // namespace

TMOneAppInstance::TMOneAppInstance(const QString &AMutexName, const QString &AMessageName)
    : FMutex(std::make_unique<TMMutex>()), FMessage(std::make_unique<TMUserWindowMessage>()),
      FMessageName(AMessageName)
{
    FMutex->setObjectName(QStringLiteral("FMutex"));
    FMessage->setObjectName(QStringLiteral("FMessage"));
    // Connected before the name is registered, so no message can arrive without a handler.
    FMessage->OnMessage = [this](TMUserWindowMessage *Sender, TMMessageRecord &Message, const QString &szMsgName) {
        MessageReceived(Sender, Message, szMsgName);
    };
    if (!AMessageName.trimmed().isEmpty())
        FMessage->Messages().Add(AMessageName, true);
    if (!AMutexName.trimmed().isEmpty()) {
        FMutex->SetMutexName(AMutexName);
        FMutex->Open(FMutexAllreadyExists);
        // Without a registered message nothing is sent, but the mutex result still stands. The
        // broadcast is posted, so it waits for no window, and it leaves out the sending task.
        if (FMutexAllreadyExists && FMessage->Messages().MsgByName(AMessageName)) {
            // The caller ends this copy; the running one comes to the front.
            FMessage->BroadcastMsg(AMessageName, MWMsg::BSF_IGNORECURRENTTASK | MWMsg::BSF_POSTMESSAGE,
                                   MWMsg::BSM_APPLICATIONS, 0, 0);
        }
    }
}

TMOneAppInstance::~TMOneAppInstance()
{
    // Goes first because its handler holds a pointer to this object.
    FMessage.reset();
    FMutex->Close(5000);
}

QWidget *TMOneAppInstance::MainForm()
{
    // The first QMainWindow found is taken; dialogs alone give null and the message is then
    // ignored.
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

void TMOneAppInstance::MessageReceived(TMUserWindowMessage *Sender, TMMessageRecord &Message,
                                       const QString &szMsgName)
{
    Q_UNUSED(Sender)
    Q_UNUSED(Message)
    if (szMsgName != FMessageName || !qApp)
        return;
    QWidget *mainForm = MainForm();
    if (!mainForm)
        return;
    if (mainForm->isMinimized()) {
        // Clears only the minimized bit, so a maximized window comes back maximized.
        mainForm->setWindowState(mainForm->windowState() & ~Qt::WindowMinimized);
        mainForm->show();
    }
    mainForm->raise();
    mainForm->activateWindow();
}

bool CheckOneAppInstance(const QString &AMutexName, const QString &AMessageName)
{
    // The old guard must go before the new one is built, or both would hold a mutex at once.
    GOneAppInstance.reset();
    GOneAppInstance = std::make_unique<TMOneAppInstance>(AMutexName, AMessageName);
    return !GOneAppInstance->MutexAllreadyExists();
}

void FreeOneAppInstance()
{
    GOneAppInstance.reset();
}
