#pragma once
// TTimer: a component that raises OnTimer every Interval milliseconds while Enabled; intervals
// below MinTimerInterval (Controls.h) tick every MinTimerInterval milliseconds.
//
// Timers run on Qt's timers, or, for tests that count time, on a manual clock: after
// SetManualTimerClock(true) no timer fires by itself and AdvanceTimerClock(ms) fires, in due
// order, every timer whose time came.

#include "platform/rtl/Component.h"

#include <QTimer>
#include <functional>
#include <memory>

class TTimer : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
public:
    explicit TTimer(TComponent *owner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int Interval() const { return FInterval; }
    void SetInterval(int value);

    TNotifyEvent OnTimer;

    // The manual clock's time, in milliseconds since it was switched on.
    qint64 DueAt() const { return FDueAt; }

protected:
    // One tick: raises OnTimer.
    virtual void Timer();

private:
    friend void AdvanceTimerClock(qint64 ms);
    friend void SetManualTimerClock(bool manual);
    void UpdateTimer();
    void Tick();
    // The period the timer really ticks at.
    int Period() const;

    bool FEnabled = true;
    int FInterval = 1000;
    std::unique_ptr<QTimer> FTimer;
    qint64 FDueAt = -1;
};

void SetManualTimerClock(bool manual);
bool ManualTimerClock();
// Moves the manual clock on by ms, firing the timers that come due on the way.
void AdvanceTimerClock(qint64 ms);
