#pragma once
// Starting programs and telling processes apart (internal). A process is known by its id and
// its start time (in clock ticks after boot), so an id that the kernel has handed to another
// process since is never taken for the one we started.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace Sys {

// The start time of a living process (not a zombie); 0 when there is no such process.
std::uint64_t ProcessStartTime(pid_t pid);
// True when the process with this id is alive and is the one that started at that time.
bool IsSameProcess(pid_t pid, std::uint64_t startTime);
// The user that owns a living process; -1 when there is none.
long ProcessOwner(pid_t pid);

struct TSpawnRequest
{
    QString Program;       // full path, already looked up
    QStringList Arguments; // without the program
    QString Folder;        // current folder of the new process
    int StdIn = -1;        // descriptors the process gets as 0, 1 and 2
    int StdOut = -1;
    int StdErr = -1;
    bool Detached = false; // own session, not our child (for services)
    // Detached only: when not empty, a supervisor process waits for the program and records how
    // it ended in this file, as "<pid> <wait status>", through a temporary file and a rename.
    QString ExitRecordFile;
    QString PlatformRoot;  // passed on in KX_PLATFORM_ROOT when not empty
};

// Starts the program. When `release` is given, the new process waits just before it runs the
// program until release(pid) has returned; a false answer ends it without running anything.
// Returns the process id, or -1 with the last error set (a program that could not be run gives
// the error of its exec).
pid_t SpawnProcess(const TSpawnRequest &request, const std::function<bool(pid_t)> &release = {});

// Opens /dev/null for reading or writing (close-on-exec); -1 on failure.
int OpenNullDevice(int flags);

} // namespace Sys
