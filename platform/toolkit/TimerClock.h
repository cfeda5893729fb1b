#pragma once
// The timers' clock as a time: code that measures pauses between events reads it, so that tests
// on the manual clock (ExtCtrls.h) drive those pauses too.

#include <QtGlobal>

// Milliseconds: the manual clock's time while it runs, else a monotonic count.
qint64 TimerClockNow();
