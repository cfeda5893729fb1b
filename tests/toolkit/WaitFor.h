#pragma once
// Waits on a condition with a deadline, handling events meanwhile. The deadline only ends a
// wait for something that never comes, so the default leaves room for a busy machine running
// the sanitizer build.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

template<class Predicate>
bool WaitFor(Predicate done, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}
