#pragma once
// The progress interface through which every long operation reports, the
// base of the administration library's interfaced objects, and the routines
// that talk to a sink that may be absent.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

// Kinds of progress report; AData and AMsg of ShowProgress mean per kind:
enum TMDBProgressKind : uint8_t {
    pkMsg,             // AData 0; AMsg a status or log line (may be empty)
    pkProgress,        // AData the position 0..100 (below 0: running bar); AMsg its text
    pkMsgProgress,     // pkMsg followed by pkProgress with the same arguments
    pkShowProgressBar, // AData bool: show or hide the progress bar
    pkError,           // AMsg an error text
    pkDone,            // AMsg an optional closing text
    pkPrepareDestSQL,  // sender-defined; sinks of the main program ignore it
    pkGetCanAbort,     // question: the answer is whether the user can cancel
    pkSetCanAbort      // AData bool: allow or forbid cancelling
};

// A progress sink. Sinks are owned by their owners (windows, jobs); callers
// hold plain pointers and never free them.
class IMDBProgress
{
public:
    virtual ~IMDBProgress() = default;
    // True once the user has asked to cancel.
    virtual bool IsAborted() = 0;
    // One report; true to go on, false when the user has cancelled. For
    // pkGetCanAbort the answer is whether cancelling is possible.
    virtual bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) = 0;
};

// Base of sinks: splits pkMsgProgress into pkMsg and pkProgress, answers
// pkGetCanAbort from CanAbort() and every other kind with !IsAborted(), and
// lets the application process pending events first when it runs on the
// application's thread.
class TMDBProgressSink : public IMDBProgress
{
public:
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;

protected:
    // Handles one kind other than pkMsgProgress and pkGetCanAbort; kinds a
    // sink does not handle are ignored.
    virtual void DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) = 0;
    // Whether the user can cancel now (not whether he has).
    virtual bool CanAbort() = 0;

private:
    QElapsedTimer FEventsTimer;
};

// Event of components that report both through an event and a sink.
using TMDBProgressEvent = std::function<bool(IMDBProgress *Sender, TMDBProgressKind AKind,
                                             const QVariant &AData, const QString &AMsg)>;

// Base of the interfaced helper objects. With reference counting the object
// frees itself when the last reference is released; without it the creator
// owns and frees it and AddRef/Release change nothing.
class TMDBInterfacedObject
{
public:
    explicit TMDBInterfacedObject(bool AUseRefCount);
    virtual ~TMDBInterfacedObject() = default;
    TMDBInterfacedObject(const TMDBInterfacedObject &) = delete;
    TMDBInterfacedObject &operator=(const TMDBInterfacedObject &) = delete;

    // The new count, or -1 without reference counting.
    int32_t AddRef();
    // The new count (the object is destroyed at 0), or -1 without counting.
    int32_t Release();

    // The object as interface I, with a reference taken; nullptr (and no
    // reference) when its class does not implement I.
    template <typename I>
    I *QueryInterface()
    {
        I *p = dynamic_cast<I *>(this);
        if (p)
            AddRef();
        return p;
    }

    int32_t RefCount() const { return FRefCount.load(); }
    bool UseRefCount() const { return FUseRefCount; }

private:
    std::atomic<int32_t> FRefCount{0};
    const bool FUseRefCount;
};

// The list type of the administration library.
using TMDBStringArray = QStringList;

// ShowProgress on the sink; without a sink true.
bool MDBDoShowProgress(IMDBProgress *ACBProgress, TMDBProgressKind AKind, const QVariant &AData,
                       const QString &AMsg);
// pkGetCanAbort on the sink; without a sink false.
bool MDBGetCanAbort(IMDBProgress *ACBProgress);
// pkSetCanAbort on the sink; without a sink nothing.
void MDBSetCanAbort(IMDBProgress *ACBProgress, bool ACanAbort);

// The handling of an error raised in an event handler of the library's
// windows, which must not leave it: the program installs its own (the
// main window's error display and event log); without one the error's text
// is shown in a message box and a silent stop shows nothing.
using TMDBExceptionHandler = std::function<void(const std::exception &AError)>;
void SetMDBExceptionHandler(TMDBExceptionHandler AHandler);
void MDBHandleException(const std::exception &AError);
// Runs AWork; an error it raises goes to MDBHandleException.
void MDBGuarded(const std::function<void()> &AWork);
