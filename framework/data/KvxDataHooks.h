#pragma once
// The registry of the seams the data folder declares (platform/rtl/Seams.h says the rule). Each
// answers neutrally until the start-up entry named for it installs it; its shut-down puts the
// neutral answer back.

#include "platform/rtl/Seams.h"

#include <span>

class TKvxTraceConsole;

namespace KvxDataHooks {

// The console window the trace routines write into (the forms' TMsgHolder while one is shown):
// nullptr while none is shown, and without the forms.
inline TKvxTraceConsole *NoTraceConsole()
{
    return nullptr;
}
inline THook<TKvxTraceConsole *()> TraceConsole{"KvxDataHooks::TraceConsole", NoTraceConsole};

std::span<TSeam *const> Seams();

} // namespace KvxDataHooks
