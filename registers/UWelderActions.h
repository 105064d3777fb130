#pragma once
// The actions of the welder windows (card, consent): a caption, a hint
// shown as tool tip and status text, and work whose errors go to the
// program's error display instead of crossing the event loop.

#include <QString>

#include <functional>

class QAction;
class QObject;

QAction *NewGuardedAction(QObject *AOwner, const QString &ACaption, const QString &AHint, std::function<void()> AWork);
