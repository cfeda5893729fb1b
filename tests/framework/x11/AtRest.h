#pragma once
// A window the window manager has just mapped may still be moved to the place its form asked
// for; a user clicks once it stands still, and so do the tests.

#include "platform/toolkit/Controls.h"
#include "toolkit/WaitFor.h"

#include <QDeadlineTimer>
#include <QPoint>

inline QPoint CentreOf(TControl *control)
{
    return control->ClientToScreen(QPoint(control->Width() / 2, control->Height() / 2));
}

// True once the control has held its place on the screen for 300 ms.
inline bool WaitUntilAtRest(TControl *control)
{
    QPoint last = CentreOf(control);
    QDeadlineTimer still(300);
    return WaitFor([&] {
        const QPoint now = CentreOf(control);
        if (now != last) {
            last = now;
            still.setRemainingTime(300);
        }
        return still.hasExpired();
    });
}
