#pragma once
// Scopes that hold something while they run and give it back on every
// path: the hourglass cursor and a busy lock.

#include <QApplication>

// The hourglass (or another cursor) while the scope runs.
class TMWaitCursor
{
public:
    explicit TMWaitCursor(Qt::CursorShape ACursor = Qt::WaitCursor) { QApplication::setOverrideCursor(ACursor); }
    ~TMWaitCursor() { QApplication::restoreOverrideCursor(); }
    TMWaitCursor(const TMWaitCursor &) = delete;
    TMWaitCursor &operator=(const TMWaitCursor &) = delete;
};

// The busy lock of AOwner (a window with BeginUpdate/EndUpdate) while the
// scope runs; nothing without an owner.
template <class T>
class TMUpdateLock
{
public:
    explicit TMUpdateLock(T *AOwner) : FOwner(AOwner)
    {
        if (FOwner)
            FOwner->BeginUpdate();
    }
    ~TMUpdateLock()
    {
        if (FOwner)
            FOwner->EndUpdate();
    }
    TMUpdateLock(const TMUpdateLock &) = delete;
    TMUpdateLock &operator=(const TMUpdateLock &) = delete;

private:
    T *FOwner;
};
