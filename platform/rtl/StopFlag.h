#pragma once
// The program's stop flag: set once the program is ending (its main window has closed, or a
// termination signal came). Every wait and probe that could keep an ending program alive for
// seconds tests it on each pass and gives up at once, and nothing is started or killed after
// it is set, since another copy of the program may already be running.

namespace StopFlag {

// Safe from any thread and inside a signal handler.
void RequestStop() noexcept;
bool StopRequested() noexcept;
// Takes a request back: for tests, which end one wait on purpose and go on.
void ClearStop() noexcept;

// Sleeps the calling thread for the time, in short slices; false, as soon as the stop is
// requested, instead of sleeping on.
bool SleepUnlessStopped(unsigned milliseconds);

} // namespace StopFlag
