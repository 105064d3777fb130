#pragma once
// Worker threads of the administration jobs (backup, restore, validation,
// the connected-users poller) and the progress queue through which they
// report to a sink on the GUI thread.
//
// A worker is created on the GUI thread with the caller's sink, configured,
// started and waited for (StartAndWait: 200 ms steps while the GUI thread
// processes its events), then freed by its starter. Plain messages and
// progress values are queued and handed to the sink at most every 500 ms;
// every other kind is handed over synchronously. Every call of the sink
// happens on the thread that created the worker.
//
// A worker never uses the caller's connection: it keeps the connection only
// as the key of the running-workers list and opens its own attachment with
// the same parameters (OpenDatabase), so closing or destroying the caller's
// connection cannot pull it from under a running job.

#include "dbadmin/UMDBUtilsIntf.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/Attachment.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// One queued report.
struct TFBDBProgressMsg
{
    TMDBProgressKind Kind = pkMsg;
    QVariant Data;
    QString Msg;

    // Same kind, equal values (a comparison that fails counts as different)
    // and the same text.
    bool SameAs(const TFBDBProgressMsg &AOther) const;
};

// The queue of a worker, filled by the worker and emptied by the GUI thread.
class TFBDBProgressMsgBuffer
{
public:
    // Appends the message, except a pkProgress equal to the last one
    // queued; answers whether it was appended.
    bool Add(const TFBDBProgressMsg &AItem);
    // Empties the queue and answers its messages in arrival order.
    QList<TFBDBProgressMsg> TakeAll();
    bool Last(TFBDBProgressMsg &AItem);
    int Count();

private:
    QMutex FLock;
    QList<TFBDBProgressMsg> FList;
};

// Base of the workers: the running-workers list and the job frame.
class TFBDBBaseThread : public QThread
{
    Q_OBJECT

public:
    ~TFBDBBaseThread() override;

    TMDBBuild Build() const { return FBuild; }
    // 0 while the job succeeds, 1 once it failed.
    int ReturnValue() const { return FReturnValue.load(); }
    // The job is asked to stop (by the starter, or because its connection
    // went away).
    bool Terminated() const { return isInterruptionRequested(); }
    void Terminate() { requestInterruption(); }
    // A worker that frees itself when its thread ends.
    void SetFreeOnTerminate(bool AValue);

    // The connection a worker works on (the list's key), or nullptr.
    virtual db::Attachment *WatchedDatabase() const { return nullptr; }

protected:
    explicit TFBDBBaseThread(TMDBBuild ABuild);

    // The job body, run on the worker thread.
    virtual void Execute() = 0;
    // Records the failure of the job.
    virtual void SetError(const QString &AMsg);
    // Raises "Thread je již spuštěn" when another live worker of this
    // worker's class (or a class derived from it) works on ADatabase, or
    // on any connection when ADatabase is nullptr. Every worker class
    // declares Q_OBJECT, so that the class comparison sees it.
    void CheckThreadDoesntExists(db::Attachment *ADatabase);
    // Raises the flavour's error class of the jobs.
    [[noreturn]] void RaiseError(const QString &AMsg) const;

    // Runs AFn with the running-workers list locked.
    static void ForEachWorker(const std::function<void(TFBDBBaseThread *)> &AFn);

private:
    void run() final;

    const TMDBBuild FBuild;
    std::atomic<int> FReturnValue{0};
};

// A worker that reports through its own progress interface.
class TFBDBProgressThread : public TFBDBBaseThread, public IMDBProgress
{
    Q_OBJECT

public:
    ~TFBDBProgressThread() override;

    // Worker thread: pkMsg, pkProgress and pkMsgProgress are queued and
    // answered with the sink's last answer; other kinds are handed over at
    // once, after the queue. GUI thread: the queue is delivered, then the
    // report. Without a sink: true.
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;
    bool IsAborted() override { return !FCurrentFBDBProgressResult.load(); }

    // Queues a report of any kind and delivers the queue when 500 ms have
    // passed since the last delivery; answers the sink's last answer.
    bool AddMsgToBuffer(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg);
    // Delivers the queue unless AMS is not 0 and fewer than AMS ms have
    // passed since the last delivery; answers whether it delivered.
    bool SendMsgBuffer(uint32_t AMS);
    // Raises "Stornováno uživatelem" when AResult is false.
    void CheckCBProgressResult(bool AResult) const;
    // GUI thread, after the worker ended: reports the failure once more and
    // raises it.
    void CheckThreadReturnValue();
    // Starts the worker, waits for it while the GUI thread goes on
    // processing its events, then CheckThreadReturnValue.
    void StartAndWait();

    const QString &CurrentErrorMsg() const { return FCurrentErrorMsg; }
    IMDBProgress *CBProgress() const { return FCBProgress; }

protected:
    TFBDBProgressThread(TMDBBuild ABuild, IMDBProgress *ACBProgress);
    void SetError(const QString &AMsg) override;
    // Runs AFn on the owner (GUI) thread and waits for it; an exception of
    // AFn is raised again on the calling thread.
    void Synchronize(const std::function<void()> &AFn);

private:
    bool OnOwnerThread() const { return QThread::currentThread() == thread(); }
    // Hands the queued reports to the sink, on the owner thread. The queue
    // is taken out under its lock and delivered outside it, so a sink that
    // reports again (a re-entrant delivery) neither blocks nor loses or
    // reorders messages.
    void FlushMsgBuffer();
    static uint32_t TickCount();

    IMDBProgress *FCBProgress;
    TMDBProgressKind FCurrentFBDBKind = pkMsg;
    QVariant FCurrentFBDBData;
    QString FCurrentFBDBMsg;
    std::atomic<bool> FCurrentFBDBProgressResult{true};
    QString FCurrentErrorMsg;
    TFBDBProgressMsgBuffer FCurrentMsgBuffer;
    QList<TFBDBProgressMsg> FPendingDelivery; // owner thread only
    std::atomic<uint32_t> FLastMsgBufferSend{0};
};

// A worker bound to a database connection.
class TFBDBDatabaseThread : public TFBDBProgressThread
{
    Q_OBJECT

public:
    db::Attachment *WatchedDatabase() const override { return FDatabase.load(); }
    db::Attachment *Database() const { return FDatabase.load(); }
    // The parameters of the connection, taken when the worker was made.
    const db::ConnectParams &DatabaseParams() const { return FParams; }
    // A new attachment with those parameters, for use on the worker.
    std::unique_ptr<db::Attachment> OpenDatabase() const;

    // To be called by the owner of a connection before it destroys it:
    // the workers on it forget it and are asked to stop.
    static void DatabaseDestroyed(db::Attachment *ADatabase);

protected:
    TFBDBDatabaseThread(TMDBBuild ABuild, db::Attachment *ADatabase, IMDBProgress *ACBProgress);

private:
    std::atomic<db::Attachment *> FDatabase;
    db::ConnectParams FParams;
};

// The temporary folder, without a trailing separator.
QString GetTempDirectory();

using TMIBDACBaseThread = TFBDBBaseThread;
using TMIBDACProgressThread = TFBDBProgressThread;
using TMIBDACConnectionThread = TFBDBDatabaseThread;
using TMIBDACProgressMsg = TFBDBProgressMsg;
using TMIBDACProgressMsgBuffer = TFBDBProgressMsgBuffer;
