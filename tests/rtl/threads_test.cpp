/*
 * Checks the TThread contract: bodies run on a worker thread, while queued calls, synchronized
 * calls and termination events run on the main thread. That work proceeds only while the main
 * thread serves it, so each test either calls WaitFor or runs an event loop through WaitUntil.
 * TProbeThread wraps a body function and writes what happened to a Log that outlives it. Worker
 * bodies capture locals by reference, so a test must see its thread end before those locals go out
 * of scope.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Threads.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <vector>

namespace {

// Runs the main thread's event loop until done() holds or the deadline passes.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    // Skips the event loop altogether if the condition already holds, so pending calls may then
    // stay queued.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    // The condition is polled every 5 ms because nothing signals the loop when it changes. It is
    // evaluated on the calling thread, between other events.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    // Having the loop as its context object cancels this timer when the function returns early, so
    // it cannot fire on a destroyed loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Evaluated again because the loop may have ended at the deadline and not through the
    // condition.
    return done();
}

// The thread the application object lives in; that object must exist before any test calls this.
QThread *MainThread()
{
    return QCoreApplication::instance()->thread();
}

// Records where its termination event and its destructor ran.
class TProbeThread : public TThread
{
public:
    // Kept outside the thread object so that it can still be read after a self-freeing thread has
    // deleted itself.
    struct Log
    {
        QThread *TerminateThread = nullptr;
        QThread *DestroyThread = nullptr;
        bool DestroyedAfterTerminate = false;
        // Atomic and written last in the destructor, so whoever sees it true can also read the
        // plain fields above.
        std::atomic<bool> Destroyed = false;
    };

    // Holds the log by reference and writes to it even in the destructor, so the log must be
    // declared before the thread and outlive it.
    TProbeThread(Log &log, std::function<void(TProbeThread &)> body)
        : FLog(log)
        , FBody(std::move(body))
    {
        OnTerminate = [this](TThread *sender) {
            EXPECT_EQ(sender, this);
            FLog.TerminateThread = QThread::currentThread();
        };
    }
    ~TProbeThread() override
    {
        FLog.DestroyThread = QThread::currentThread();
        // The event handler sets TerminateThread, so a null pointer here would mean that the
        // object died before its event ran.
        FLog.DestroyedAfterTerminate = FLog.TerminateThread != nullptr;
        FLog.Destroyed = true;
    }

    using TThread::SetReturnValue;

protected:
    void Execute() override { FBody(*this); }

private:
    Log &FLog;
    std::function<void(TProbeThread &)> FBody;
};

TEST(Threads, SelfFreeingThreadEndsOnTheMainThread)
{
    TProbeThread::Log log;
    QThread *workerThread = nullptr;
    auto *thread =
        new TProbeThread(log, [&](TProbeThread &) { workerThread = QThread::currentThread(); });
    thread->SetFreeOnTerminate(true);
    thread->Start();
    // After Start the object may delete itself at any moment, so the test watches the log and no
    // longer touches the thread pointer.
    ASSERT_TRUE(WaitUntil([&] { return log.Destroyed.load(); }));
    EXPECT_NE(workerThread, MainThread());
    EXPECT_EQ(log.TerminateThread, MainThread());
    EXPECT_EQ(log.DestroyThread, MainThread());
    EXPECT_TRUE(log.DestroyedAfterTerminate);
}

TEST(Threads, QueuedAndSynchronizedCallsArriveInOrder)
{
    // Needs no lock: both kinds of call append on the main thread, and the test reads it after
    // WaitFor.
    std::vector<int> seen;
    TProbeThread::Log log;
    TProbeThread thread(log, [&seen](TProbeThread &self) {
        for (int i = 0; i < 500; ++i) {
            // Five of the 500 calls are synchronized. At i = 99 the worker blocks until the 99
            // calls queued before it and its own have run, so a call that overtook the queue would
            // break the sequence.
            if (i % 100 == 99) {
                // Runs after every call queued before it.
                TThread::Synchronize([&seen, i] { seen.push_back(i); });
            } else {
                TThread::Queue([&seen, i] {
                    EXPECT_TRUE(TThread::IsMainThread());
                    seen.push_back(i);
                });
            }
        }
        self.SetReturnValue(7);
    });
    thread.Start();
    // WaitFor has to serve the main thread's calls while it waits; otherwise the worker would
    // block forever in its first Synchronize and neither side could go on.
    EXPECT_EQ(thread.WaitFor(), 7);
    // WaitFor ran the queued calls and the termination event before it returned.
    EXPECT_EQ(log.TerminateThread, MainThread());
    ASSERT_EQ(seen.size(), 500u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(seen[i], i);
    EXPECT_TRUE(thread.Finished());
}

TEST(Threads, ExecuteExceptionIsKeptNotThrown)
{
    TProbeThread::Log log;
    TProbeThread thread(log,
                        [](TProbeThread &) { throw EConvertError(QStringLiteral("bad value")); });
    thread.Start();
    thread.WaitFor();
    // Must stop the test here, since rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(thread.FatalException());
    try {
        std::rethrow_exception(thread.FatalException());
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("bad value"));
    }
    EXPECT_EQ(log.TerminateThread, MainThread()); // the event still runs
}

TEST(Threads, SynchronizeRaisesInTheCallerAndRunsInlineOnTheMainThread)
{
    bool caught = false;
    TProbeThread::Log log;
    TProbeThread thread(log, [&caught](TProbeThread &) {
        try {
            // The exception is thrown on the main thread but has to reach this try block on the
            // worker.
            TThread::Synchronize([] { throw Exception(QStringLiteral("from main")); });
        } catch (const Exception &e) {
            caught = e.Message() == QStringLiteral("from main");
        }
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(caught);

    bool ran = false;
    // Already on the main thread, so the call runs at once with no event loop; waiting for its own
    // queue would never end.
    TThread::Synchronize([&ran] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Threads, QueueFromTheMainThreadRunsLater)
{
    std::vector<int> order;
    // Queue defers the call even on the main thread, so the 1 below is stored first and the 2
    // arrives once WaitUntil runs the loop.
    TThread::Queue([&order] { order.push_back(2); });
    order.push_back(1);
    ASSERT_TRUE(WaitUntil([&order] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Threads, ExceptionsOnTheMainThreadGoToTheApplicationHandler)
{
    QStringList reported;
    ApplicationHandleException = [&reported](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Exception &e) {
            reported << e.Message();
        }
    };
    TThread::Queue([] { throw Exception(QStringLiteral("queued")); });
    bool after = false;
    // Calls run in order, so when this one has run the failing one has been handled. It also shows
    // that an exception does not stop the calls behind it.
    TThread::Queue([&after] { after = true; });
    const bool done = WaitUntil([&after] { return after; });
    // Reset before the assertion, which can leave the test early; the handler refers to a local
    // list and must not outlive it.
    ApplicationHandleException = nullptr;
    ASSERT_TRUE(done);
    EXPECT_EQ(reported, QStringList{QStringLiteral("queued")});
}

TEST(Threads, TerminateStopsTheLoop)
{
    TProbeThread::Log log;
    std::atomic<int> rounds = 0;
    TProbeThread thread(log, [&rounds](TProbeThread &self) {
        while (!self.Terminated())
            ++rounds;
    });
    thread.Start();
    // Waits for the first round so that Terminate meets a loop that is really running, not a
    // thread that has yet to start.
    ASSERT_TRUE(WaitUntil([&rounds] { return rounds > 0; }));
    EXPECT_FALSE(thread.Finished());
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(thread.Terminated());
    EXPECT_EQ(log.TerminateThread, MainThread());
}

TEST(Threads, MisuseRaises)
{
    TProbeThread::Log log;
    TProbeThread thread(log, [](TProbeThread &) {});
    EXPECT_THROW(thread.WaitFor(), Exception); // never started
    thread.Start();
    EXPECT_THROW(thread.Start(), Exception);
    thread.WaitFor();

    TThread *anonymous = TThread::CreateAnonymousThread([] {});
    EXPECT_TRUE(anonymous->FreeOnTerminate());
    EXPECT_THROW(anonymous->WaitFor(), Exception);
    std::atomic<bool> terminated = false;
    // Attached before Start, because afterwards the thread may finish and free itself at any time.
    anonymous->OnTerminate = [&terminated](TThread *) { terminated = true; };
    anonymous->Start();
    EXPECT_TRUE(WaitUntil([&terminated] { return terminated.load(); }));
}

TEST(Threads, AnonymousThreadRunsOnceAndHandsItsResultToTheMainThread)
{
    std::atomic<int> runs = 0;
    QString result;
    TThread *thread = TThread::CreateAnonymousThread([&] {
        ++runs;
        const QString text = QStringLiteral("incarcat");
        // The text is captured by copy because the body may have returned by the time the call
        // runs. Only the main thread touches result, so it needs no lock.
        TThread::Queue([&result, text] { result = text; });
    });
    // The thread is still finishing after it queues its result; the test waits for its end so
    // that the process never exits under a running thread.
    std::atomic<bool> terminated = false;
    thread->OnTerminate = [&terminated](TThread *) { terminated = true; };
    thread->Start();
    ASSERT_TRUE(WaitUntil([&] { return !result.isEmpty() && terminated.load(); }));
    EXPECT_EQ(result, QStringLiteral("incarcat"));
    EXPECT_EQ(runs, 1);
}

} // namespace
