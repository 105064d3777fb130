#pragma once
// A named mutex of the logged-on user: the one object the programs of the
// system share between processes. It keeps a second copy of a program (or
// the launcher and the main program, which use the same name) from running
// at once. Built on a lock file in the user's runtime folder; the lock of a
// process that died is stale and does not block.

#include "core/base/Exception.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;

WENDLOR_DECLARE_EXCEPTION(EMMutexError, Exception)

class TMMutex : public QObject
{
    Q_OBJECT
public:
    using TMMutexAlreadyExistsEvent = std::function<void(TMMutex *Sender)>;

    explicit TMMutex(QObject *AOwner = nullptr);
    // Closes the mutex, waiting up to 5000 ms.
    ~TMMutex() override;

    QString MutexName() const { return FMutexName; }
    void SetMutexName(const QString &AValue) { FMutexName = AValue; }
    // Non-zero while a handle is held (owned or not).
    quintptr Handle() const { return FHandle; }
    // True while this process owns the mutex.
    bool IsOwner() const { return FLock != nullptr; }

    TMMutexAlreadyExistsEvent OnExists;

    // Opens the mutex and tries to own it at once. AExists tells whether
    // another holder had it already (then OnExists is called); the handle
    // is kept in either case. Answers whether a handle was obtained: a
    // failure other than "exists" (the lock folder cannot be written) gives
    // no handle and AExists false.
    bool Open(bool &AExists);
    bool Open();
    // Gives the mutex up so that the next program can own it.
    void Close(int AWaitForMSec);

    // The lock file of a mutex name (for diagnostics and tests).
    static QString LockFileName(const QString &AMutexName);

private:
    [[noreturn]] void RaiseError(const QString &AText) const;

    QString FMutexName;
    quintptr FHandle = 0;
    std::unique_ptr<QLockFile> FLock;
};
