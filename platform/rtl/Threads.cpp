/*
 * Runs work on worker threads and passes whatever must happen on the main thread through one
 * locked queue. A started TThread goes from TRunner::run to Run and Execute; Run then posts
 * Finish, which fires the termination event, marks the thread finished and may delete it. Queue
 * and Synchronize post into the same queue, and CheckSynchronize empties it, called from Qt's
 * event loop or from WaitFor on the main thread. Waiting elsewhere for an unfinished thread
 * therefore relies on the main thread draining the queue.
 */
#include "platform/rtl/Threads.h"

#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

std::function<void(std::exception_ptr)> ApplicationHandleException;

namespace {

// The ordered queue of calls for the main thread. One mutex guards the calls and the finished
// flags of all threads, and one condition wakes waiters for either.
struct TMainQueue
{
    std::mutex Mutex;
    std::condition_variable Wake;
    std::deque<std::function<void()>> Calls;
};

TMainQueue &MainQueue()
{
    static TMainQueue queue;
    return queue;
}

// The thread that ran static initialisation, for the time before the application exists.
const std::thread::id StartupThread = std::this_thread::get_id();

// Wakes the main thread in two ways: the condition reaches it when blocked in WaitFor, the Qt
// event when it sits in its event loop. One drain may serve several events; later ones then find
// the queue empty.
void PostToMainThread(std::function<void()> call)
{
    TMainQueue &queue = MainQueue();
    {
        const std::lock_guard lock(queue.Mutex);
        queue.Calls.push_back(std::move(call));
    }
    queue.Wake.notify_all();
    // Without an application the calls wait for CheckSynchronize.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { TThread::CheckSynchronize(); }, Qt::QueuedConnection);
}

class TAnonymousThread : public TThread
{
public:
    explicit TAnonymousThread(std::function<void()> proc)
        : FProc(std::move(proc))
    {
        SetFreeOnTerminate(true);
    }

protected:
    void Execute() override { FProc(); }

private:
    std::function<void()> FProc;
};

} // namespace

void ReportException(std::exception_ptr error)
{
    if (ApplicationHandleException) {
        try {
            ApplicationHandleException(error);
        } catch (...) {
            qWarning("Exception in the application's exception handler");
        }
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qWarning("Unhandled exception on the main thread: %s", e.what());
    } catch (...) {
        qWarning("Unhandled exception on the main thread");
    }
}

class TThread::TRunner : public QThread
{
public:
    explicit TRunner(TThread *owner)
        : FOwner(owner)
    {}

protected:
    void run() override { FOwner->Run(); }

private:
    TThread *FOwner; // owns this runner, and outlives run() by waiting for it
};

TThread::TThread() = default;

TThread::~TThread()
{
    // Finish, still to come, works on this object, so destruction waits until it has run. When
    // Finish itself deletes the thread, FFinished is already true and this part is skipped.
    if (FThread && !FFinished) {
        Terminate();
        WaitFor();
    }
    // Finish may run before run() has returned, and destroying a QThread that is still running is
    // fatal.
    if (FThread)
        FThread->wait();
}

void TThread::Start()
{
    if (FThread)
        throw Exception(QStringLiteral("Cannot call Start on a running or finished thread"));
    FThread = std::make_unique<TRunner>(this);
    FThread->start();
}

bool TThread::Finished() const
{
    return FFinished;
}

void TThread::Run()
{
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    // Must stay last: once posted, Finish may delete this object at any moment.
    PostToMainThread([this] { Finish(); });
}

void TThread::Finish()
{
    try {
        DoTerminate();
    } catch (...) {
        ReportException(std::current_exception());
    }
    TMainQueue &queue = MainQueue();
    {
        // Setting the flag under the mutex keeps a waiter from missing the wake between testing
        // the flag and going to sleep.
        const std::lock_guard lock(queue.Mutex);
        FFinished = true;
    }
    queue.Wake.notify_all();
    if (FFreeOnTerminate)
        delete this;
}

void TThread::DoTerminate()
{
    if (OnTerminate)
        OnTerminate(this);
}

int TThread::WaitFor()
{
    if (FFreeOnTerminate)
        throw Exception(QStringLiteral("Cannot wait for a thread that frees itself"));
    if (!FThread)
        throw Exception(QStringLiteral("Cannot wait for a thread that was not started"));
    if (QThread::currentThread() == FThread.get())
        throw Exception(QStringLiteral("A thread cannot wait for itself"));
    TMainQueue &queue = MainQueue();
    const bool onMainThread = IsMainThread();
    while (true) {
        // The awaited thread's Finish is itself a queued call, so the main thread has to run it
        // here. This comes before the lock because CheckSynchronize takes the same non-recursive
        // mutex.
        if (onMainThread)
            CheckSynchronize();
        std::unique_lock lock(queue.Mutex);
        if (FFinished)
            break;
        queue.Wake.wait(lock, [&] { return FFinished || (onMainThread && !queue.Calls.empty()); });
    }
    return FReturnValue;
}

void TThread::Queue(std::function<void()> call)
{
    PostToMainThread(std::move(call));
}

void TThread::Synchronize(const std::function<void()> &call)
{
    if (IsMainThread()) {
        call();
        return;
    }
    struct TState
    {
        bool Done = false;
        std::exception_ptr Error;
    };
    // call can be captured by reference because the caller stays blocked until Done; the state is
    // shared so that it lives until both sides let go of it.
    const auto state = std::make_shared<TState>();
    PostToMainThread([state, &call] {
        try {
            call();
        } catch (...) {
            state->Error = std::current_exception();
        }
        TMainQueue &queue = MainQueue();
        {
            const std::lock_guard lock(queue.Mutex);
            state->Done = true;
        }
        queue.Wake.notify_all();
    });
    TMainQueue &queue = MainQueue();
    {
        std::unique_lock lock(queue.Mutex);
        queue.Wake.wait(lock, [&state] { return state->Done; });
    }
    if (state->Error)
        std::rethrow_exception(state->Error);
}

bool TThread::CheckSynchronize()
{
    if (!IsMainThread())
        return false;
    TMainQueue &queue = MainQueue();
    bool ran = false;
    while (true) {
        // Each call leaves the queue before it runs, and runs unlocked, so it may queue further
        // calls or drain the queue itself. Calls added meanwhile run in this same loop.
        std::function<void()> call;
        {
            const std::lock_guard lock(queue.Mutex);
            if (queue.Calls.empty())
                return ran;
            call = std::move(queue.Calls.front());
            queue.Calls.pop_front();
        }
        ran = true;
        try {
            call();
        } catch (...) {
            ReportException(std::current_exception());
        }
    }
}

bool TThread::IsMainThread()
{
    if (const QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == StartupThread;
}

// The caller must not use the pointer after Start(), as the thread may already be deleted. One
// that is never started does not free itself.
TThread *TThread::CreateAnonymousThread(std::function<void()> proc)
{
    return new TAnonymousThread(std::move(proc));
}
