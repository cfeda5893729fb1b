/*
 * Reads a steady clock in whole milliseconds and suspends the calling thread; only differences
 * between two readings carry meaning.
 */
#include "platform/rtl/Ticks.h"

#include <chrono>
#include <thread>

uint64_t GetTickCount64()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
