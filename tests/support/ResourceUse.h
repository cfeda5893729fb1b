#pragma once
// What the test process has used so far, to bound what a step costs: the peak of its resident
// memory and the processor time of all its threads (which a loaded machine does not stretch
// as it stretches the wall clock).

#include <sys/resource.h>

// The process's peak resident memory so far, in kilobytes.
inline long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The processor time the process has taken so far, user and system, in milliseconds.
inline long ProcessorMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}
