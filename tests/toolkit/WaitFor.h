#pragma once
// Waits on a condition with a deadline, handling events meanwhile.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

template<class Predicate>
bool WaitFor(Predicate done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}
