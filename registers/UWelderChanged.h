#pragma once
// The news that a welder's personal data were saved. The welder dialog
// sends it to every window inside the main window right after each save;
// the windows that show welders (the card, the exam windows) read it and
// reload what they show. A window that picks a welder asks itself to look
// the welder up again later (PostWelderReload), after the event that
// changed the picked welder has run to its end.

#include "core/UMain.h"
#include "core/base/MERC.h"

#include <functional>

class QObject;

// The window messages of the welder register (the Windows numbering of
// user messages, kept so that a message reads the same everywhere).
constexpr quint32 WM_USER = 0x0400;
constexpr quint32 WM_WELDERCHANGED = WM_USER + 101; // 1125
constexpr quint32 WM_WELDERRELOAD = WM_USER + 121;  // 1145

struct TWelderChangedRec
{
    bool IsNew = false;          // the welder was added, not changed
    qint64 WelderID = 0;         // IDSVARECE after the save
    // Date of birth and code before the save (empty for a new welder): a
    // window that shows the welder by his birth number recognises him.
    TMEDatumNarRec OldDatumNar;
    // The same after the save: the window follows him.
    TMEDatumNarRec NewDatumNar;
};

// WM_WELDERCHANGED as a window message event.
class TMWelderChangedEvent : public TMWindowMessageEvent
{
public:
    explicit TMWelderChangedEvent(const TWelderChangedRec &ARec);

    TWelderChangedRec Rec;

    // The record when AEvent is this message, else nullptr.
    static const TWelderChangedRec *Of(const QEvent *AEvent);
};

// Sends the message to every MDI child of the main window, one after the
// other; it returns when all have handled it. Nothing happens without a
// main window.
void BroadcastWelderChanged(const TWelderChangedRec &ARec);

// Runs AReload for AWindow once the events waiting now are done; nothing
// runs when the window is gone by then.
void PostWelderReload(QObject *AWindow, std::function<void()> AReload);
