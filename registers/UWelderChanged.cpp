/*
 * Carries a saved welder's record to the open windows in an event that lives on the sender's
 * stack, so a pointer from Of is good only while that event is being handled.
 */
#include "registers/UWelderChanged.h"

#include <QMetaObject>
#include <QPointer>

TMWelderChangedEvent::TMWelderChangedEvent(const TWelderChangedRec &ARec)
    : TMWindowMessageEvent(WM_WELDERCHANGED, 0, ARec.WelderID), Rec(ARec)
{
}

const TWelderChangedRec *TMWelderChangedEvent::Of(const QEvent *AEvent)
{
    if (!AEvent || AEvent->type() != TMWindowMessageEvent::EventType())
        return nullptr;
    // Another sender may use the same number without the record.
    const auto *message = dynamic_cast<const TMWelderChangedEvent *>(AEvent);
    return message && message->Msg == WM_WELDERCHANGED ? &message->Rec : nullptr;
}

void BroadcastWelderChanged(const TWelderChangedRec &ARec)
{
    TMainForm *mainForm = MainForm();
    if (!mainForm)
        return;
    TMWelderChangedEvent message(ARec);
    mainForm->BroadcastMessageToMDI(message);
}

void PostWelderReload(QObject *AWindow, std::function<void()> AReload)
{
    // An empty function would throw only later, when the event loop calls it, so it is turned away
    // here.
    if (!AWindow || !AReload)
        return;
    QMetaObject::invokeMethod(AWindow, std::move(AReload), Qt::QueuedConnection);
}
