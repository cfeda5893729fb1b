#pragma once
// The end of a wait. A wait shows either a small clock window (WaitClockMode 0) or the wait
// cursor (mode 1), with up to three of the caller's controls disabled; HideClock ends it, gives
// the controls back and, for the clock window, traces how long the wait lasted. Nothing in
// this program starts a wait, so HideClock normally returns at once; whatever starts one sets
// the state below. The module's start-up makes both wait cursors show the busy arrow.

#include "framework/forms/KvxForms.h"
#include "platform/toolkit/ExtCtrls.h"

#include <QDateTime>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

// The clock window: a framework form with a timer, shown since ShowStart, with the controls it
// disabled and their states before the wait.
class TKvxWaitClock : public TKvxForm
{
    Q_OBJECT
public:
    explicit TKvxWaitClock(TComponent *owner);

    TTimer *Timer1 = nullptr;
    std::array<QPointer<TControl>, 3> Ctrl;
    std::array<bool, 3> OldEnabled{};

protected:
    void BuildComponents() override;
};

// 0: the clock window; 1: the wait cursor.
extern std::uint8_t WaitClockMode;
extern QPointer<TKvxWaitClock> WaitClockForm;
extern bool WaitCursorShown;
// The screen cursor the wait cursor replaced.
extern TCursor SavedCursor;
// While set HideClock does nothing.
extern bool WaitClockSuspended;
// The controls the wait cursor disabled and their states before it.
extern std::array<QPointer<TControl>, 3> WaitControls;
extern std::array<bool, 3> WaitControlStates;
// The clock the elapsed time is read from; tests put a fixed one in.
extern std::function<QDateTime()> WaitClockNow;

// Ends the wait that shows, if any.
void HideClock();
// A wait shows: the clock window exists (mode 0) or the wait cursor is on (mode 1).
bool IsClockShown();
// Gives the remembered controls their enabled states back where they differ.
void RestoreWaitControls();

// Gives each control that still exists its remembered enabled state where it differs.
void RestoreControls(const std::array<QPointer<TControl>, 3> &controls,
                     const std::array<bool, 3> &states);

// Maps both wait cursors to the busy arrow and registers the clock's and the progress window's
// classes; the shut-down frees a clock window left and gives the cursors their shapes back.
void KvxWaitClockInit();
void KvxWaitClockDone();
