#pragma once
// Worker threads on QThread, with calls handed to the main thread through one ordered queue
// that the main thread's Qt event loop drains (queued invocations on the application object).
//
// A TThread is created suspended and runs Execute() after Start(). When Execute() returns
// (or throws: the exception is kept as FatalException and never leaves the thread), the
// thread's OnTerminate runs on the main thread; a thread with FreeOnTerminate is then deleted
// there. WaitFor() on the main thread keeps running queued calls while it waits, so a worker
// that synchronizes with the main thread cannot deadlock against it.

#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QThread;

// Receives exceptions thrown by queued calls and termination events on the main thread, where
// no caller can catch them. The toolkit's application installs its handler here; until then
// the message is written to the log.
extern std::function<void(std::exception_ptr)> ApplicationHandleException;
// Hands an exception that no caller can catch to ApplicationHandleException (or the log).
void ReportException(std::exception_ptr error);

class TThread
{
public:
    TThread();
    virtual ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    // Starts Execute() on a new thread; raises when the thread was started before.
    void Start();
    // Asks Execute() to stop; it checks Terminated() and returns early.
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    // True once Execute() has returned and OnTerminate has run.
    bool Finished() const;
    // Blocks until Finished() and returns ReturnValue(). Not for threads that free themselves
    // (they may be gone when it returns) nor for threads never started: both raise.
    int WaitFor();

    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }
    int ReturnValue() const { return FReturnValue; }
    // The exception that ended Execute(), or null.
    std::exception_ptr FatalException() const { return FFatalException; }

    // Runs on the main thread after Execute() ends, with this thread as argument.
    std::function<void(TThread *)> OnTerminate;

    // Hands a call to the main thread without waiting; calls run in the order they were queued.
    // The call is queued even when made on the main thread, so it runs after the current work.
    static void Queue(std::function<void()> call);
    // Runs a call on the main thread and waits for it; an exception it throws is raised in the
    // caller. On the main thread the call runs at once.
    static void Synchronize(const std::function<void()> &call);
    // Runs the queued calls; the main thread's event loop does this by itself. Main thread only.
    // True when a call ran.
    static bool CheckSynchronize();
    static bool IsMainThread();
    // A suspended thread that runs proc once and frees itself; call Start() on it.
    static TThread *CreateAnonymousThread(std::function<void()> proc);

protected:
    virtual void Execute() = 0;
    // Calls OnTerminate; runs on the main thread.
    virtual void DoTerminate();
    void SetReturnValue(int value) { FReturnValue = value; }

private:
    class TRunner;

    void Run();
    void Finish();

    std::unique_ptr<QThread> FThread;
    std::atomic<bool> FTerminated = false;
    std::atomic<bool> FFinished = false;
    bool FFreeOnTerminate = false;
    int FReturnValue = 0;
    std::exception_ptr FFatalException;
};
