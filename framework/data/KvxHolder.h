#pragma once
// The message and trace console's stopwatch as the framework's other units reach it. The
// console installs StartTimingHook when it exists; until then a timing line goes nowhere.
// Header-only, so that every unit that writes a timing line (and its fuzz target) links
// without the console.

#include <QString>

using TStartTimingHook = void (*)(const QString &label);
inline TStartTimingHook StartTimingHook = nullptr;

// Ends a running timing and starts one named label on the console; nothing without a console.
inline void StartTiming(const QString &label)
{
    if (StartTimingHook)
        StartTimingHook(label);
}
