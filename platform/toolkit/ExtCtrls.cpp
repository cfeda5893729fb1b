/*
 * Runs component timers on one of two clocks: a QTimer owned by each component, or a hand-driven
 * clock shared by the process. The constructor registers every TTimer in the shared list, and the
 * destructor takes it out. Changes to Enabled, Interval or the clock mode pass through
 * UpdateTimer, which arms the side in use. Either clock ends in Tick, which calls the virtual
 * Timer and so OnTimer inside an exception boundary.
 */
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/TimerClock.h"

#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"

#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

struct ManualClock
{
    bool On = false;
    qint64 Now = 0;
    std::vector<QPointer<TTimer>> Timers;
};

ManualClock &Clock()
{
    static ManualClock clock;
    return clock;
}

} // namespace

TTimer::TTimer(TComponent *owner)
    : TComponent(owner)
{
    Clock().Timers.emplace_back(this);
    UpdateTimer();
}

TTimer::~TTimer()
{
    auto &timers = Clock().Timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [this](const QPointer<TTimer> &t) { return !t || t == this; }),
                 timers.end());
}

void TTimer::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(int value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

// Begins the wait afresh, so a change halfway through a period costs the time already waited.
// FDueAt stays -1 unless the manual clock has the timer armed.
void TTimer::UpdateTimer()
{
    FDueAt = -1;
    if (Clock().On) {
        if (FTimer)
            FTimer->stop();
        if (FEnabled && FInterval > 0)
            FDueAt = Clock().Now + Period();
        return;
    }
    if (!FEnabled || FInterval <= 0) {
        if (FTimer)
            FTimer->stop();
        return;
    }
    if (!FTimer) {
        FTimer = std::make_unique<QTimer>();
        QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Tick(); });
    }
    FTimer->start(Period());
}

int TTimer::Period() const
{
    return std::max(FInterval, MinTimerInterval);
}

void TTimer::Tick()
{
    ExceptionBoundary(this, [this] { Timer(); });
}

void TTimer::Timer()
{
    if (OnTimer)
        OnTimer(this);
}

void SetManualTimerClock(bool manual)
{
    auto &clock = Clock();
    clock.On = manual;
    clock.Now = 0;
    for (const auto &timer : std::vector<QPointer<TTimer>>(clock.Timers)) {
        if (timer)
            timer->UpdateTimer();
    }
}

bool ManualTimerClock()
{
    return Clock().On;
}

// From 0, a 1000 ms timer advanced by 2500 fires at 1000 and 2000, and the clock ends at 2500.
void AdvanceTimerClock(qint64 ms)
{
    auto &clock = Clock();
    const qint64 end = clock.Now + ms;
    while (true) {
        // The earliest due timer fires next; ties go in creation order.
        QPointer<TTimer> next;
        for (const auto &timer : clock.Timers) {
            if (timer && timer->FEnabled && timer->FDueAt >= 0 && timer->FDueAt <= end &&
                (!next || timer->FDueAt < next->FDueAt))
                next = timer;
        }
        if (!next)
            break;
        clock.Now = next->FDueAt;
        // Set before the tick, so that a handler changing Interval or Enabled has the last word.
        next->FDueAt = clock.Now + next->Period();
        next->Tick();
    }
    clock.Now = end;
}

qint64 TimerClockNow()
{
    if (Clock().On)
        return Clock().Now;
    static QElapsedTimer elapsed = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return elapsed.elapsed();
}
