#pragma once
// Process descriptors (internal): a descriptor that names one process for as long as it is
// open, whatever later happens to the process id. The C library's header lacks C linkage, so
// the two calls go through syscall().

#include <csignal>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace Sys {

inline int OpenPidfd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

inline int SignalPidfd(int pidfd, int signal)
{
    return int(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

} // namespace Sys
