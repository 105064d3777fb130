/*
 * Tests worker threads that do database jobs and report their progress to a sink on the GUI
 * thread. A test passes a body to TTestJob; the body runs in the worker and reports through
 * Report, while the recording sink notes what arrived, on which thread and how many reports had
 * returned by then. RunAndCatch starts a job, waits for it and answers the error as text; a few
 * tests start and wait by hand. Values that both threads use while a job runs are atomic, and
 * plain locals are read after the job has ended. Each test runs for both builds.
 */
#include "DbAdminTestApp.h"

#include "dbadmin/UMFBDBBaseThread.h"
#include "dbadmin/UMIBDACTypes.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QSet>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace {

// A job whose body the test gives.
class TTestJob : public TFBDBDatabaseThread
{
    Q_OBJECT

public:
    // The check for a running worker stands in the constructor, so a refused job fails while it is
    // being made and never gets to start. The body is stored before that and is called later from
    // Execute.
    TTestJob(TMDBBuild ABuild, db::Attachment *ADatabase, IMDBProgress *ASink, std::function<void(TTestJob &)> ABody,
             bool ACheckRunning = true)
        : TFBDBDatabaseThread(ABuild, ADatabase, ASink), FBody(std::move(ABody))
    {
        if (ACheckRunning)
            CheckThreadDoesntExists(ADatabase);
    }
    // Reports already returned to the job.
    std::atomic<int> Sent{0};
    // Set by the test's thread and read by the worker, hence atomic.
    std::atomic<bool> Release{false};

    // Sent goes up after ShowProgress has returned, so a sink that is called during report n sees
    // n - 1. The first report is seen with 0, and the fifty-first with 50.
    bool Report(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
    {
        const bool result = ShowProgress(AKind, AData, AMsg);
        ++Sent;
        return result;
    }
    void WaitForRelease()
    {
        // Also ends on Terminated, so a job can be stopped without the test setting Release.
        while (!Release && !Terminated())
            QThread::msleep(5);
    }

protected:
    // An exception from the body is left to the base class, which has to turn it into an error
    // report and a return value.
    void Execute() override { FBody(*this); }

private:
    std::function<void(TTestJob &)> FBody;
};

// Adds nothing but a type of its own. It derives from TTestJob, so a running one also counts as a
// worker of that class.
class TOtherJob : public TTestJob
{
    Q_OBJECT

public:
    using TTestJob::TTestJob;
};

// A job of another kind (as a restore next to a backup).
class TSiblingJob : public TFBDBDatabaseThread
{
    Q_OBJECT

public:
    TSiblingJob(TMDBBuild ABuild, db::Attachment *ADatabase) : TFBDBDatabaseThread(ABuild, ADatabase, nullptr)
    {
        // The same check as in TTestJob, but from a class that shares just the common base with
        // it, so neither kind should block the other.
        CheckThreadDoesntExists(ADatabase);
    }

protected:
    void Execute() override {}
};

// Filled by position in the sink. SentWhenReceived is -1 when the sink was not told its job.
struct TReport
{
    TMDBProgressKind Kind;
    QString Msg;
    int SentWhenReceived;
    bool OnGuiThread;
};

// Its list has no lock, because the reports are expected on the GUI thread; OnGuiThread records
// whether that held.
class TRecordingSink : public IMDBProgress
{
public:
    QList<TReport> Reports;
    TTestJob *Job = nullptr;
    bool Cancelled = false;
    bool CanAbortAnswer = false;
    std::function<void(const QString &)> OnMsg;

    bool IsAborted() override { return Cancelled; }
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &, const QString &AMsg) override
    {
        Reports.append({AKind, AMsg, Job ? Job->Sent.load() : -1,
                        QThread::currentThread() == QCoreApplication::instance()->thread()});
        // The answer is the state before this report; OnMsg acts like a
        // user who reacts to what the report shows.
        const bool answer = AKind == pkGetCanAbort ? CanAbortAnswer : !Cancelled;
        // Runs after the report was stored, so the records stay in order even when the callback
        // reports again.
        if (OnMsg)
            OnMsg(AMsg);
        return answer;
    }
    QStringList Messages() const
    {
        QStringList result;
        for (const TReport &r : Reports)
            result << r.Msg;
        return result;
    }
};

class ThreadsTest : public ::testing::TestWithParam<TMDBBuild>
{
protected:
    // The sink compares threads through QCoreApplication::instance(), so the application object
    // must exist before a job reports.
    void SetUp() override { DbAdminTestApp(); }

    // Runs the job through the starter and answers the error it raises.
    QString RunAndCatch(TTestJob &AJob)
    {
        try {
            // Each build raises its own error class. The handlers check that the class fits the
            // build under test and give back the text, so the tests need not tell the builds
            // apart.
            AJob.StartAndWait();
        } catch (const EMIBDACError &e) {
            EXPECT_EQ(GetParam(), TMDBBuild::IBDAC);
            return e.Message();
        } catch (const EMFIBPlusClassHelperError &e) {
            EXPECT_EQ(GetParam(), TMDBBuild::FIBPlus);
            return e.Message();
        }
        return QString();
    }
};

// The names become part of the test names, where the framework allows letters, digits and no
// spaces.
INSTANTIATE_TEST_SUITE_P(Builds, ThreadsTest, ::testing::Values(TMDBBuild::FIBPlus, TMDBBuild::IBDAC),
                         [](const auto &info) { return info.param == TMDBBuild::IBDAC ? "IBDAC" : "FIBPlus"; });

TEST_P(ThreadsTest, MessagesArriveInOrderBatchedOnTheGuiThread)
{
    TRecordingSink sink;
    TTestJob job(GetParam(), nullptr, &sink, [](TTestJob &j) {
        for (int i = 1; i <= 50; ++i)
            j.Report(pkMsg, 0, QString::number(i));
        j.Report(pkDone, 0, QStringLiteral("done"));
    });
    // The job needs the sink when it is made, so the way back is set here, before the job starts.
    sink.Job = &job;
    EXPECT_EQ(RunAndCatch(job), QString());

    ASSERT_EQ(sink.Reports.size(), 51);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sink.Reports.at(i).Msg, QString::number(i + 1));
    EXPECT_EQ(sink.Reports.last().Kind, pkDone);
    for (const TReport &r : sink.Reports)
        EXPECT_TRUE(r.OnGuiThread);
    // The first message goes at once; the others wait in the queue and
    // arrive together, at the latest with the synchronous report at the end.
    EXPECT_EQ(sink.Reports.at(0).SentWhenReceived, 0);
    // Messages delivered together see the same count of returned reports, so the number of
    // different values is the number of deliveries.
    QSet<int> batches;
    for (int i = 1; i < 50; ++i)
        batches.insert(sink.Reports.at(i).SentWhenReceived);
    // Two allows for one delivery by time while the loop is still running, besides the one that
    // the last report brings.
    EXPECT_LE(batches.size(), 2);
    // The last message arrives when all fifty have returned, so it was pkDone that pushed it out,
    // before being delivered itself.
    EXPECT_EQ(sink.Reports.at(49).SentWhenReceived, 50);
}

TEST_P(ThreadsTest, RepeatedProgressValueIsQueuedOnce)
{
    TRecordingSink sink;
    // The second "a" has the same value and text as the one before and is dropped; "b" has the
    // same value but another text and stays. Plain messages are not merged, so "m" arrives twice.
    TTestJob job(GetParam(), nullptr, &sink, [](TTestJob &j) {
        j.Report(pkMsg, 0, QStringLiteral("start"));
        j.Report(pkProgress, 10, QStringLiteral("a"));
        j.Report(pkProgress, 10, QStringLiteral("a"));
        j.Report(pkProgress, 10, QStringLiteral("b"));
        j.Report(pkMsg, 0, QStringLiteral("m"));
        j.Report(pkMsg, 0, QStringLiteral("m"));
        // No synchronous report ends this body, so it has to empty the queue itself.
        j.SendMsgBuffer(0);
    });
    EXPECT_EQ(RunAndCatch(job), QString());
    EXPECT_EQ(sink.Messages(), (QStringList{"start", "a", "b", "m", "m"}));
}

TEST_P(ThreadsTest, FailureOfAnyKindIsRaisedOnTheGuiThread)
{
    TRecordingSink sink;
    // The type lies outside the program's own error classes, yet the starter must raise the error
    // class of the build with the same text.
    TTestJob job(GetParam(), nullptr, &sink, [](TTestJob &) { throw std::runtime_error("disk full"); });
    EXPECT_EQ(RunAndCatch(job), QStringLiteral("disk full"));
    EXPECT_EQ(job.ReturnValue(), 1);
    // One failure reaches the sink twice, both times as pkError with the same text.
    ASSERT_EQ(sink.Reports.size(), 2);
    for (const TReport &r : sink.Reports) {
        EXPECT_EQ(r.Kind, pkError);
        EXPECT_EQ(r.Msg, QStringLiteral("disk full"));
        EXPECT_TRUE(r.OnGuiThread);
    }
}

TEST_P(ThreadsTest, CancelStopsTheJobAtTheNextDelivery)
{
    TRecordingSink sink;
    std::atomic<int> answeredFalseAt{-1};
    TTestJob job(GetParam(), nullptr, &sink, [&](TTestJob &j) {
        // The bound ends the job after some 100 seconds if the cancel is missed, so the test fails
        // instead of hanging.
        for (int i = 0; i < 100000; ++i) {
            if (!j.Report(pkMsg, 0, QString::number(i))) {
                answeredFalseAt = i;
                // Has to raise the cancel error that ends the loop; otherwise the loop would go on
                // and overwrite answeredFalseAt.
                j.CheckCBProgressResult(false);
            }
            QThread::msleep(1);
        }
    });
    // The sink works out its answer before this runs, so report 0 itself still returns true and
    // the cancel shows in a later one.
    sink.OnMsg = [&](const QString &AMsg) {
        if (AMsg == QLatin1String("0"))
            sink.Cancelled = true;
    };
    EXPECT_EQ(RunAndCatch(job), QStringLiteral("Stornováno uživatelem"));
    // The cancel is seen only with the next delivery, about 500 ms later.
    EXPECT_GT(answeredFalseAt.load(), 10);
    EXPECT_LT(answeredFalseAt.load(), 100000);
}

TEST_P(ThreadsTest, CanAbortAnswerIsNotTakenForCancel)
{
    TRecordingSink sink;
    // Both start as true, so the checks pass only if the worker has really written false.
    bool canAbort = true, aborted = true;
    TTestJob job(GetParam(), nullptr, &sink, [&](TTestJob &j) {
        // The sink answers false to this question by default. That means the job may not be
        // aborted, and must not be stored as a cancel by the user.
        canAbort = j.Report(pkGetCanAbort, 0, QString());
        aborted = j.IsAborted();
    });
    EXPECT_EQ(RunAndCatch(job), QString());
    EXPECT_FALSE(canAbort);
    EXPECT_FALSE(aborted);
}

TEST_P(ThreadsTest, ReentrantDeliveryKeepsEveryMessageInOrder)
{
    TRecordingSink sink;
    TTestJob job(GetParam(), nullptr, &sink, [](TTestJob &j) {
        for (const char *m : {"m1", "m2", "m3", "m4"})
            j.Report(pkMsg, 0, QString::fromUtf8(m));
        j.Report(pkDone, 0, QStringLiteral("done"));
    });
    // "m2" waits in the queue until pkDone delivers it. The callback then reports from the GUI
    // thread in the middle of that delivery, and "inner" must line up behind "m4" instead of
    // overtaking it, yet still come before "done".
    sink.OnMsg = [&](const QString &AMsg) {
        if (AMsg == QLatin1String("m2"))
            job.ShowProgress(pkMsg, 0, QStringLiteral("inner"));
    };
    EXPECT_EQ(RunAndCatch(job), QString());
    EXPECT_EQ(sink.Messages(), (QStringList{"m1", "m2", "m3", "m4", "inner", "done"}));
}

TEST_P(ThreadsTest, WithoutSinkEveryReportGoesOnWithoutTheGuiThread)
{
    std::atomic<bool> allTrue{true};
    TTestJob job(GetParam(), nullptr, nullptr, [&](TTestJob &j) {
        // The list mixes queued kinds with those that wait for an answer. With nobody to ask, each
        // must return true, pkGetCanAbort included.
        for (TMDBProgressKind kind : {pkMsg, pkProgress, pkShowProgressBar, pkGetCanAbort, pkDone})
            allTrue = allTrue && j.Report(kind, 1, QStringLiteral("x"));
    });
    job.start();
    // No event processing here: a blocking hand-over would never finish.
    ASSERT_TRUE(job.wait(10000));
    EXPECT_TRUE(allTrue);
}

TEST_P(ThreadsTest, SecondWorkerOfTheSameKindIsRefused)
{
    auto database = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::None);
    db::Attachment *db1 = &database->Db();
    // Not opened here; it serves as a connection that differs from db1.
    db::Attachment other;
    const auto wait = [](TTestJob &j) { j.WaitForRelease(); };

    TOtherJob running(GetParam(), db1, nullptr, wait);
    running.start();
    // Answers true just for the message about a running thread, so an error of another kind does
    // not pass as a refusal.
    const auto refused = [&](auto make) {
        try {
            make();
        } catch (const Exception &e) {
            return e.Message() == QStringLiteral("Thread je již spuštěn");
        }
        return false;
    };
    // A worker of a derived class blocks its base class, on the same
    // connection or with none given; not on another connection.
    EXPECT_TRUE(refused([&] { TTestJob(GetParam(), db1, nullptr, wait); }));
    EXPECT_TRUE(refused([&] { TTestJob(GetParam(), nullptr, nullptr, wait); }));
    EXPECT_FALSE(refused([&] { TTestJob(GetParam(), &other, nullptr, wait); }));
    // A worker also blocks a second one of exactly its own class.
    EXPECT_TRUE(refused([&] { TOtherJob(GetParam(), db1, nullptr, wait); }));
    // Siblings are let through on the same connection, and on the next line with none given.
    EXPECT_FALSE(refused([&] { TSiblingJob(GetParam(), db1); }));
    EXPECT_FALSE(refused([&] { TSiblingJob(GetParam(), nullptr); }));
    running.Release = true;
    // The thread must have ended before the job goes out of scope, since Qt aborts when a running
    // QThread is destroyed.
    running.wait();
}

TEST_P(ThreadsTest, WorkerOutlivesTheCallersConnection)
{
    auto database = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::None);
    // A second connection to the same database, so it can be closed while the database itself
    // stays for the worker.
    auto caller = database->OpenAnother();
    TRecordingSink sink;
    std::atomic<bool> started{false};
    TTestJob job(GetParam(), caller.get(), &sink, [&](TTestJob &j) {
        // The worker opens its own connection while the caller's still exists; the started flag
        // tells the test when that is done.
        auto own = j.OpenDatabase();
        started = true;
        // Nothing in the test ends the job directly, so DatabaseDestroyed must also mark it as
        // terminated or this loop would not end.
        while (!j.Terminated())
            QThread::msleep(5);
        const QVariant value = db::Statement::QueryValue(*own, nullptr, QStringLiteral("select 42 from RDB$DATABASE"));
        j.Report(pkDone, value, QStringLiteral("hotovo"));
    });
    job.start();
    while (!started)
        QThread::msleep(5);
    // Must come before the reset, while the pointer is still valid, so that the job lets go of it
    // first.
    TFBDBDatabaseThread::DatabaseDestroyed(caller.get());
    caller.reset();
    EXPECT_EQ(job.Database(), nullptr);
    // The final report is delivered on this thread, so events have to be processed between short
    // waits; one long wait would leave both threads waiting for each other.
    while (!job.wait(200))
        QCoreApplication::processEvents();
    job.CheckThreadReturnValue();
    ASSERT_EQ(sink.Reports.size(), 1);
    EXPECT_EQ(sink.Reports.at(0).Msg, QStringLiteral("hotovo"));
}

} // namespace

#include "threads_test.moc"
