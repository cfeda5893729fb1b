/*
 * Ends a wait shown as a clock window or as a wait cursor, and gives up to three disabled controls
 * their earlier states back. HideClock asks IsClockShown whether the current mode has anything to
 * end, then either tears the window down or puts the saved cursor back. The state is process-wide
 * and is cleared before pending messages are processed, so a nested HideClock finds nothing left
 * to end.
 */
#include "framework/forms/KvxWaitClock.h"

#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxProgres.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Screen.h"

std::uint8_t WaitClockMode = 1;
QPointer<TKvxWaitClock> WaitClockForm;
bool WaitCursorShown = false;
TCursor SavedCursor = crDefault;
bool WaitClockSuspended = false;
std::array<QPointer<TControl>, 3> WaitControls;
std::array<bool, 3> WaitControlStates{};
std::function<QDateTime()> WaitClockNow = [] { return QDateTime::currentDateTime(); };

void RestoreControls(const std::array<QPointer<TControl>, 3> &controls,
                     const std::array<bool, 3> &states)
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] && controls[i]->Enabled() != states[i])
            controls[i]->SetEnabled(states[i]);
}

namespace {

// Minutes, seconds and milliseconds of a span, as "nn:ss:zzz".
QString ElapsedText(qint64 ms)
{
    // A clock set back during the wait would give a negative span, which counts as zero. Minutes
    // wrap at 60, so whole hours drop out: 3725042 ms gives "02:05:042".
    ms = std::max<qint64>(ms, 0);
    return QStringLiteral("%1:%2:%3")
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

void HideClockWindow()
{
    TKvxWaitClock *form = WaitClockForm.data();
    form->Timer1->SetEnabled(false);
    // Copied because the form that holds them is deleted before the controls are restored.
    const std::array<QPointer<TControl>, 3> controls = form->Ctrl;
    const std::array<bool, 3> states = form->OldEnabled;
    form->Hide();
    // Read before messages are processed below, so the time they take does not count.
    const qint64 elapsed = form->ShowStart.msecsTo(WaitClockNow());
    TraceMessage(QStringLiteral("HideClock -"),
                 QStringLiteral(" Elapsed time=") + ElapsedText(elapsed));
    WaitClockForm = nullptr;
    delete form;
    Application->ProcessMessages();
    RestoreControls(controls, states);
    Application->ProcessMessages();
}

} // namespace

TKvxWaitClock::TKvxWaitClock(TComponent *owner)
    : TKvxForm(owner)
{}

void TKvxWaitClock::BuildComponents()
{
    SetName(QStringLiteral("KvxWaitClock"));
    SetBorderStyle(bsNone);
    SetClientWidth(64);
    SetClientHeight(64);
    Timer1 = new TTimer(this);
    Timer1->SetName(QStringLiteral("Timer1"));
    Timer1->SetEnabled(false);
}

void HideClock()
{
    if (WaitClockSuspended || !IsClockShown())
        return;
    if (WaitClockMode == 0) {
        HideClockWindow();
    } else {
        Screen->SetCursor(SavedCursor);
        WaitCursorShown = false;
        RestoreWaitControls();
    }
}

bool IsClockShown()
{
    switch (WaitClockMode) {
    case 0:
        return !WaitClockForm.isNull();
    case 1:
        return WaitCursorShown;
    // Any other mode counts as no wait, so the else branch of HideClock runs for mode 1 only.
    default:
        return false;
    }
}

void RestoreWaitControls()
{
    RestoreControls(WaitControls, WaitControlStates);
    Application->ProcessMessages();
}

void KvxWaitClockInit()
{
    Screen->SetCursors(crSQLWait, Qt::BusyCursor);
    Screen->SetCursors(crHourGlass, Qt::BusyCursor);
    RegisterClass<TKvxWaitClock>();
    KvxProgresInit();
}

void KvxWaitClockDone()
{
    // Deleting null does nothing, so this also holds when no window is left.
    delete WaitClockForm.data();
    WaitClockForm = nullptr;
    Screen->SetCursors(crSQLWait, DefaultCursorShape(crSQLWait));
    Screen->SetCursors(crHourGlass, DefaultCursorShape(crHourGlass));
}
