/*
 * Runs database jobs on worker threads and brings their reports to the thread that owns the worker
 * object. Each worker is in a global list from construction to destruction, which serves the check
 * for a second job and the notice that a database is going away. Log lines and progress values are
 * queued and handed over in batches; other kinds of report flush the queue and wait for the sink's
 * answer. An error ends the job inside run(), is kept as text and return value, and is raised
 * again in the starter by StartAndWait.
 */
#include "dbadmin/UMFBDBBaseThread.h"

#include "dbadmin/UMIBDACTypes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QMetaObject>

#include <chrono>
#include <exception>

namespace {

// The live workers, guarded by their own lock.
QMutex &WorkersLock()
{
    static QMutex lock;
    return lock;
}

QList<TFBDBBaseThread *> &Workers()
{
    static QList<TFBDBBaseThread *> workers;
    return workers;
}

} // namespace

// --- queue ----------------------------------------------------------------

bool TFBDBProgressMsg::SameAs(const TFBDBProgressMsg &AOther) const
{
    if (Kind != AOther.Kind || Msg != AOther.Msg)
        return false;
    // A null value equals only another null; the comparison below is left to two real values.
    if (Data.isNull() || AOther.Data.isNull())
        return Data.isNull() && AOther.Data.isNull();
    return QVariant::compare(Data, AOther.Data) == QPartialOrdering::Equivalent;
}

bool TFBDBProgressMsgBuffer::Add(const TFBDBProgressMsg &AItem)
{
    QMutexLocker lock(&FLock);
    // Only a progress value equal to the newest entry is dropped: 10, 10 is stored once, but 10, a
    // log line, 10 keeps all three. Equal log lines are kept.
    if (AItem.Kind == pkProgress && !FList.isEmpty() && FList.last().SameAs(AItem))
        return false;
    FList.append(AItem);
    return true;
}

QList<TFBDBProgressMsg> TFBDBProgressMsgBuffer::TakeAll()
{
    QMutexLocker lock(&FLock);
    // Taking and emptying happen under one lock, so a report added meanwhile lands in the next
    // batch and none is lost.
    return std::exchange(FList, {});
}

bool TFBDBProgressMsgBuffer::Last(TFBDBProgressMsg &AItem)
{
    QMutexLocker lock(&FLock);
    if (FList.isEmpty())
        return false;
    AItem = FList.last();
    return true;
}

int TFBDBProgressMsgBuffer::Count()
{
    QMutexLocker lock(&FLock);
    return static_cast<int>(FList.size());
}

// --- base -----------------------------------------------------------------

TFBDBBaseThread::TFBDBBaseThread(TMDBBuild ABuild) : FBuild(ABuild)
{
    // Listed from construction, so a worker that has not been started yet already counts as
    // existing.
    QMutexLocker lock(&WorkersLock());
    Workers().append(this);
}

TFBDBBaseThread::~TFBDBBaseThread()
{
    {
        // The lock is released before the wait below; a job that needs the list to finish would
        // otherwise block for good.
        QMutexLocker lock(&WorkersLock());
        Workers().removeAll(this);
    }
    // A worker is freed after its thread has ended; this only guards the
    // case of a starter that failed before waiting.
    if (isRunning()) {
        requestInterruption();
        wait();
    }
}

void TFBDBBaseThread::SetFreeOnTerminate(bool AValue)
{
    if (AValue)
        connect(this, &QThread::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    else
        disconnect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TFBDBBaseThread::run()
{
    FReturnValue = 0;
    // Every failure ends the job and is left for the starter; nothing
    // escapes the thread.
    try {
        Execute();
    } catch (const Exception &e) {
        SetError(e.Message());
    } catch (const std::exception &e) {
        SetError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        SetError(QStringLiteral("Neznámá chyba ve vlákně úlohy"));
    }
}

void TFBDBBaseThread::SetError(const QString &)
{
    // Any value but 0 means failure; the text itself is kept by TFBDBProgressThread.
    FReturnValue = 1;
}

void TFBDBBaseThread::RaiseError(const QString &AMsg) const
{
    // The build selects only the exception class, so callers can catch the one of their library.
    if (FBuild == TMDBBuild::IBDAC)
        throw EMIBDACError(AMsg);
    throw EMFIBPlusClassHelperError(AMsg);
}

void TFBDBBaseThread::ForEachWorker(const std::function<void(TFBDBBaseThread *)> &AFn)
{
    // The lock is held during the calls and is not recursive: AFn must not create or destroy a
    // worker or call ForEachWorker again.
    QMutexLocker lock(&WorkersLock());
    for (TFBDBBaseThread *worker : Workers())
        AFn(worker);
}

void TFBDBBaseThread::CheckThreadDoesntExists(db::Attachment *ADatabase)
{
    bool running = false;
    ForEachWorker([&](TFBDBBaseThread *worker) {
        // Counts other workers of this object's class or of one derived from it. Without a
        // database any such worker counts, otherwise only one watching the same database.
        if (worker != this && worker->metaObject()->inherits(metaObject())
            && (!ADatabase || worker->WatchedDatabase() == ADatabase))
            running = true;
    });
    // Raised after the loop, when the list is no longer locked.
    if (running)
        RaiseError(QStringLiteral("Thread je již spuštěn"));
}

// --- progress thread ------------------------------------------------------

TFBDBProgressThread::TFBDBProgressThread(TMDBBuild ABuild, IMDBProgress *ACBProgress)
    : TFBDBBaseThread(ABuild), FCBProgress(ACBProgress)
{
}

TFBDBProgressThread::~TFBDBProgressThread()
{
    // Reports still queued are dropped: a job delivers its queue itself.
    if (isRunning()) {
        // Waits here as well as in the base, because the queue and the other members of this class
        // are gone once the base destructor runs.
        requestInterruption();
        wait();
    }
}

uint32_t TFBDBProgressThread::TickCount()
{
    using namespace std::chrono;
    // Cut to 32 bits, the value starts again from 0 after about 49.7 days; SendMsgBuffer allows
    // for that.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TFBDBProgressThread::Synchronize(const std::function<void()> &AFn)
{
    // A blocking hand-over to the own thread would wait for itself forever, so the work is called
    // directly.
    if (OnOwnerThread()) {
        AFn();
        return;
    }
    std::exception_ptr error;
    // The worker object lives in its owner's thread, so the call runs there and needs that thread
    // to process events. Capturing locals by reference is possible because the caller is blocked
    // until the call ends.
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                AFn();
            } catch (...) {
                // An exception must not pass through Qt's event loop; it is carried back and
                // raised again in the calling thread.
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void TFBDBProgressThread::FlushMsgBuffer()
{
    FLastMsgBufferSend = TickCount();
    // New reports go behind those left from an earlier delivery, which keeps their order.
    FPendingDelivery += FCurrentMsgBuffer.TakeAll();
    if (!FCBProgress) {
        FPendingDelivery.clear();
        return;
    }
    while (!FPendingDelivery.isEmpty()) {
        // Taken out before the call: if the sink raises an error or its event handling leads back
        // here, this report is not delivered twice and the rest stay queued.
        const TFBDBProgressMsg item = FPendingDelivery.takeFirst();
        FCurrentFBDBProgressResult = FCBProgress->ShowProgress(item.Kind, item.Data, item.Msg);
    }
}

bool TFBDBProgressThread::SendMsgBuffer(uint32_t AMS)
{
    if (AMS != 0) {
        const int64_t elapsed = int64_t(TickCount()) - int64_t(FLastMsgBufferSend.load());
        // The absolute value covers the restart of the tick count: from 4294967290 to 10 the
        // difference is -4294967280, which counts as long enough and sends at once. An AMS of 0
        // skips the test.
        if ((elapsed < 0 ? -elapsed : elapsed) < AMS)
            return false;
    }
    Synchronize([this] { FlushMsgBuffer(); });
    return true;
}

bool TFBDBProgressThread::AddMsgToBuffer(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    FCurrentMsgBuffer.Add({AKind, AData, AMsg});
    SendMsgBuffer(500);
    // Unless this call delivered the queue, the answer comes from an earlier delivery, so a job
    // may learn of a cancel only some reports later.
    return FCurrentFBDBProgressResult;
}

bool TFBDBProgressThread::ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    if (!FCBProgress)
        return true;
    if (OnOwnerThread()) {
        // Queued reports go first, so the sink sees them in the order they were made.
        SendMsgBuffer(0);
        return FCBProgress->ShowProgress(AKind, AData, AMsg);
    }
    FCurrentFBDBKind = AKind;
    FCurrentFBDBData = AData;
    FCurrentFBDBMsg = AMsg;
    // Relies on the order of the enumeration: pkMsg, pkProgress and pkMsgProgress come first and
    // are the kinds that may wait in the queue.
    if (AKind <= pkMsgProgress)
        return AddMsgToBuffer(AKind, AData, AMsg);
    bool answer = true;
    Synchronize([&] {
        FlushMsgBuffer();
        answer = FCBProgress->ShowProgress(FCurrentFBDBKind, FCurrentFBDBData, FCurrentFBDBMsg);
        // The answer to the can-abort question says whether the user can
        // cancel, not whether the job is to go on.
        if (FCurrentFBDBKind != pkGetCanAbort)
            FCurrentFBDBProgressResult = answer;
    });
    return answer;
}

void TFBDBProgressThread::CheckCBProgressResult(bool AResult) const
{
    if (!AResult)
        RaiseError(QStringLiteral("Stornováno uživatelem"));
}

void TFBDBProgressThread::SetError(const QString &AMsg)
{
    // The text is stored before the sink is called, so CheckThreadReturnValue has it even if the
    // report fails.
    FCurrentErrorMsg = AMsg;
    TFBDBBaseThread::SetError(AMsg);
    try {
        ShowProgress(pkError, 0, AMsg);
    } catch (...) {
        // The failure is kept for the starter even when the sink fails.
    }
}

void TFBDBProgressThread::CheckThreadReturnValue()
{
    if (ReturnValue() == 0)
        return;
    ShowProgress(pkError, 0, FCurrentErrorMsg);
    RaiseError(FCurrentErrorMsg);
}

void TFBDBProgressThread::StartAndWait()
{
    // The GUI thread serves the worker's reports as soon as they come (an
    // event loop, not a poll): each hand-over waits for it.
    QEventLoop loop;
    // Connected before the start and queued, so a job that ends before the loop runs still leaves
    // its quit waiting for the loop.
    connect(this, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    start();
    if (!isFinished())
        loop.exec();
    // The finished signal comes shortly before the thread really ends; the return value is read
    // after that.
    wait();
    CheckThreadReturnValue();
}

// --- database thread ------------------------------------------------------

TFBDBDatabaseThread::TFBDBDatabaseThread(TMDBBuild ABuild, db::Attachment *ADatabase, IMDBProgress *ACBProgress)
    : TFBDBProgressThread(ABuild, ACBProgress), FDatabase(ADatabase)
{
    // Taken over now, so that OpenDatabase does not depend on FDatabase, which DatabaseDestroyed
    // may clear while the job runs.
    if (ADatabase)
        FParams = ADatabase->Params();
}

std::unique_ptr<db::Attachment> TFBDBDatabaseThread::OpenDatabase() const
{
    return std::make_unique<db::Attachment>(FParams);
}

void TFBDBDatabaseThread::DatabaseDestroyed(db::Attachment *ADatabase)
{
    ForEachWorker([&](TFBDBBaseThread *worker) {
        auto *databaseWorker = qobject_cast<TFBDBDatabaseThread *>(worker);
        if (databaseWorker && databaseWorker->Database() == ADatabase) {
            // The pointer is cleared and the job is asked to stop, but its end is not awaited
            // here.
            databaseWorker->FDatabase = nullptr;
            databaseWorker->requestInterruption();
        }
    });
}

QString GetTempDirectory()
{
    QString path = QDir::toNativeSeparators(QDir::tempPath());
    // "/tmp/" becomes "/tmp", while a lone "/" is kept because the path must not become empty.
    while (path.size() > 1 && path.endsWith(QDir::separator()))
        path.chop(1);
    return path;
}
