#include "platform/rtl/StopFlag.h"

#include "platform/rtl/Ticks.h"

#include <algorithm>
#include <atomic>

namespace StopFlag {

namespace {

// A signal handler may only touch a lock-free atomic.
std::atomic<bool> g_Stop = false;
static_assert(std::atomic<bool>::is_always_lock_free);

// Short enough that a stop ends a wait well within the time a user waits for a closed window.
constexpr unsigned kSliceMs = 20;

} // namespace

void RequestStop() noexcept
{
    g_Stop.store(true);
}

bool StopRequested() noexcept
{
    return g_Stop.load();
}

void ClearStop() noexcept
{
    g_Stop.store(false);
}

bool SleepUnlessStopped(unsigned milliseconds)
{
    const uint64_t end = GetTickCount64() + milliseconds;
    for (;;) {
        if (StopRequested())
            return false;
        const uint64_t now = GetTickCount64();
        if (now >= end)
            return true;
        Sleep(unsigned(std::min<uint64_t>(kSliceMs, end - now)));
    }
}

} // namespace StopFlag
