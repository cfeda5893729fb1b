#pragma once
// Processes: start a program from a command line (split by CommandLineToArgs) with a current
// folder, optionally with its standard output captured through a pipe; wait with a time limit,
// read the exit code, open a process by id and terminate it. Programs never get a window
// (there is none to hide here) and never inherit our standard streams: input and error read
// and write /dev/null, and so does output unless it is captured.

#include "platform/system/Handles.h"

#include <QString>

namespace Sys {

constexpr unsigned PROCESS_TERMINATE = 0x0001;
constexpr unsigned PROCESS_QUERY_INFORMATION = 0x0400;
constexpr unsigned SYNCHRONIZE = 0x00100000;
constexpr unsigned PROCESS_ALL_ACCESS = 0x001FFFFF;

constexpr unsigned INFINITE = 0xFFFFFFFF;
constexpr unsigned WAIT_OBJECT_0 = 0;
constexpr unsigned WAIT_TIMEOUT = 258;
constexpr unsigned WAIT_FAILED = 0xFFFFFFFF;
constexpr quint32 STILL_ACTIVE = 259;

struct TProcessInformation
{
    HANDLE hProcess = 0;
    quint32 dwProcessId = 0;
    // The read end of the captured output; 0 when output is not captured.
    HANDLE hStdOutRead = 0;
};

// Starts the command line in `currentDirectory` (ours when empty). Fails with 2 when the
// program is not found, 267 when the folder does not exist. The caller closes both handles.
bool CreateProcess(const QString &commandLine, const QString &currentDirectory, bool captureStdOut,
                   TProcessInformation &info);

// An anonymous pipe; both ends are closed with CloseHandle and reach no program unless given
// to it. The read end works with PeekNamedPipe and ReadFile.
bool CreatePipe(HANDLE &readPipe, HANDLE &writePipe);
// Starts the command line as CreateProcess does, its standard output going to the write end of
// a pipe from CreatePipe (which the caller still closes); fails with 6 for another handle.
bool CreateProcessWithOutput(const QString &commandLine, const QString &currentDirectory,
                             HANDLE stdOutPipe, TProcessInformation &info);

// WAIT_OBJECT_0 once the process has ended, WAIT_TIMEOUT after the limit, WAIT_FAILED on a
// bad handle.
unsigned WaitForSingleObject(HANDLE process, unsigned timeoutMs);
// STILL_ACTIVE while it runs. The code of a program killed by TerminateProcess is the code given
// there. Only processes we started have a code; for others the call fails with 5.
bool GetExitCodeProcess(HANDLE process, quint32 &exitCode);

// Fails with 87 when no such process lives, 5 when it is not ours.
HANDLE OpenProcess(unsigned access, quint32 processId);
// Kills the process at once; the handle still names the same process even after its id has been
// reused, so no other process is ever hit.
bool TerminateProcess(HANDLE process, quint32 exitCode);

// Bytes waiting in the pipe; fails with 109 when the pipe is empty and its writer is gone.
bool PeekNamedPipe(HANDLE pipe, quint32 &bytesAvailable);
// Reads at most `size` bytes, blocking until some arrive; fails with 109 at the end.
bool ReadFile(HANDLE pipe, char *buffer, quint32 size, quint32 &bytesRead);

quint32 GetCurrentProcessId();

} // namespace Sys
