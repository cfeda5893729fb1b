#pragma once
// Waits on a condition with a deadline, handling events meanwhile. The deadline only ends a
// wait for something that never comes, so the default leaves room for a busy machine running
// the sanitizer build.
//
// The wait sleeps until an event comes or a tick of 20 ms passes, then looks at the condition
// again. QCoreApplication::processEvents with a time limit drops WaitForMoreEvents and returns
// at once when nothing is queued, so a wait built on it spins: a test waiting on a window of
// another process took a whole core from that process, and four such tests on two cores made
// each take eight times as long as alone.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

template<class Predicate>
bool WaitFor(Predicate done, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.setInterval(20);
    tick.start();
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
