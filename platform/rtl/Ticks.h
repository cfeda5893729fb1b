#pragma once
// Time for measuring and waiting: a monotonic millisecond count that never wraps or jumps with
// the wall clock, and a sleep of the calling thread.

#include <cstdint>

uint64_t GetTickCount64();
void Sleep(unsigned milliseconds);
