/*
 * Offers processes and pipes as handles in the manner of the Windows API, on top of pidfds and
 * pipe descriptors. Spawn starts a program, opens a pidfd for it and registers a TProcessObject;
 * the later calls look that object up by its handle. Waiting and asking for the exit code both
 * poll the pidfd and then call Reap, which collects the status once and keeps it in the object.
 * TerminateProcess notes the wanted exit code there before it kills, so that Reap can report it.
 */
#include "platform/system/Processes.h"

#include "platform/system/CommandLine.h"
#include "platform/system/HandleTable.h"
#include "platform/system/ProcessSpawn.h"

#include <QDir>
#include <QFileInfo>

#include "platform/system/Pidfd.h"
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Sys {

namespace {

// Owns one descriptor and closes it at the end of its life. It cannot be copied, since a second
// owner would close a number that may belong to another file by then.
class TFd
{
public:
    explicit TFd(int fd = -1)
        : FFd(fd)
    {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return FFd; }
    int Release() { return std::exchange(FFd, -1); }

private:
    int FFd;
};

class TPipeObject : public THandleObject
{
public:
    explicit TPipeObject(int fd)
        : Fd(fd)
    {}
    TFd Fd;
};

// A process, held by a pidfd so that it stays the same process whatever happens to its id.
class TProcessObject : public THandleObject
{
public:
    TProcessObject(pid_t pid, int pidfd, bool child, unsigned access)
        : Pid(pid)
        , Pidfd(pidfd)
        , Child(child)
        , Access(access)
    {}

    ~TProcessObject() override
    {
        // Our child must be reaped, or it stays a zombie for as long as we run; one that is
        // still running is waited for by a thread of its own.
        if (Child && !Reaped && ::waitpid(Pid, nullptr, WNOHANG) == 0) {
            const pid_t pid = Pid;
            std::thread([pid] {
                while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }

    bool HasEnded(int timeoutMs)
    {
        // A pidfd turns readable when its process ends and stays so after reaping, so repeated
        // waits succeed too. A timeout of 0 only asks, -1 waits without limit, and a failed poll
        // counts as not ended.
        pollfd entry{Pidfd.Get(), POLLIN, 0};
        int rc;
        do {
            rc = ::poll(&entry, 1, timeoutMs);
        } while (rc < 0 && errno == EINTR);
        return rc > 0;
    }

    // Collects the exit status of an ended child once.
    void Reap()
    {
        // Two threads may see the end together; the lock lets one collect the status, as a second
        // waitpid would find no child.
        const std::lock_guard guard(Lock);
        if (!Child || Reaped)
            return;
        int status = 0;
        pid_t rc;
        do {
            rc = ::waitpid(Pid, &status, 0);
        } while (rc < 0 && errno == EINTR);
        Reaped = true;
        // An exit with 3 gives 3, and death by SIGSEGV (11) gives 128 + 11 = 139. SIGKILL (9)
        // gives the code passed to TerminateProcess if that was called, else 137.
        if (WIFEXITED(status))
            ExitCode = quint32(WEXITSTATUS(status));
        else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && Terminated)
            ExitCode = TerminateCode;
        else if (WIFSIGNALED(status))
            ExitCode = 128u + quint32(WTERMSIG(status));
    }

    const pid_t Pid;
    TFd Pidfd;
    // Only a parent can collect an exit status, so this decides whether the object reaps and can
    // tell an exit code.
    const bool Child;
    const unsigned Access;
    // Held for changes to the four fields below.
    std::mutex Lock;
    bool Reaped = false;
    bool Terminated = false;
    quint32 TerminateCode = 0;
    quint32 ExitCode = 0;
};

HANDLE RegisterProcess(pid_t pid, int pidfd, bool child, unsigned access)
{
    return RegisterHandle(std::make_shared<TProcessObject>(pid, pidfd, child, access));
}

bool IsDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

namespace {

// Starts the program with its output going to stdOutFd, or to the null device when that is -1.
bool Spawn(const QString &commandLine, const QString &currentDirectory, int stdOutFd,
           TProcessInformation &info)
{
    info = {};
    const QStringList args = CommandLineToArgs(commandLine);
    const QString program = FindProgram(args.value(0));
    if (program.isEmpty())
        return false;
    const QString folder = currentDirectory.isEmpty() ? QDir::currentPath() : currentDirectory;
    if (!IsDirectory(folder))
        return Fail(ERROR_DIRECTORY);

    const TFd nullIn(OpenNullDevice(O_RDONLY));
    const TFd nullOut(OpenNullDevice(O_WRONLY));
    if (nullIn.Get() < 0 || nullOut.Get() < 0)
        return FailWithErrno(errno);

    TSpawnRequest request;
    request.Program = program;
    // The program word is left out because SpawnProcess puts the program in front of the arguments
    // itself.
    request.Arguments = args.mid(1);
    request.Folder = folder;
    request.StdIn = nullIn.Get();
    request.StdOut = stdOutFd >= 0 ? stdOutFd : nullOut.Get();
    request.StdErr = nullOut.Get();
    const pid_t pid = SpawnProcess(request);
    if (pid < 0)
        return false;
    // Our unreaped child cannot be replaced by another process, so this names it for sure.
    const int pidfd = OpenPidfd(pid);
    if (pidfd < 0) {
        // Without a pidfd there is no handle to give out, so the program is ended and reaped
        // instead of running on unowned. The error is saved first, as these calls may change
        // errno.
        const int error = errno;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return FailWithErrno(error);
    }
    info.hProcess = RegisterProcess(pid, pidfd, true, PROCESS_ALL_ACCESS);
    info.dwProcessId = quint32(pid);
    return true;
}

} // namespace

bool CreatePipe(HANDLE &readPipe, HANDLE &writePipe)
{
    readPipe = 0;
    writePipe = 0;
    int fds[2] = {-1, -1};
    // Close-on-exec keeps the ends out of unrelated programs, where a stray write end would stop
    // the reader from ever seeing the end of the data.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return FailWithErrno(errno);
    readPipe = RegisterHandle(std::make_shared<TPipeObject>(fds[0]));
    writePipe = RegisterHandle(std::make_shared<TPipeObject>(fds[1]));
    return true;
}

bool CreateProcess(const QString &commandLine, const QString &currentDirectory, bool captureStdOut,
                   TProcessInformation &info)
{
    if (!captureStdOut)
        return Spawn(commandLine, currentDirectory, -1, info);
    HANDLE readEnd = 0;
    HANDLE writeEnd = 0;
    if (!CreatePipe(readEnd, writeEnd))
        return false;
    THandle reader(readEnd);
    // Our write end must not outlast this call, or the pipe would never report its end after the
    // program has closed its own.
    const THandle writer(writeEnd);
    if (!CreateProcessWithOutput(commandLine, currentDirectory, writeEnd, info))
        return false;
    info.hStdOutRead = reader.Release();
    return true;
}

bool CreateProcessWithOutput(const QString &commandLine, const QString &currentDirectory,
                             HANDLE stdOutPipe, TProcessInformation &info)
{
    // Cleared here as well as in Spawn, because a bad pipe handle returns before Spawn runs.
    info = {};
    const auto pipe = LookupHandle<TPipeObject>(stdOutPipe);
    if (!pipe)
        return false;
    return Spawn(commandLine, currentDirectory, pipe->Fd.Get(), info);
}

unsigned WaitForSingleObject(HANDLE process, unsigned timeoutMs)
{
    const auto object = LookupHandle<TProcessObject>(process);
    if (!object)
        return WAIT_FAILED;
    // poll takes a signed int, in which a larger value could turn negative and wait forever:
    // 3000000000 ms is cut to 2147483647.
    const int pollTimeout = timeoutMs == INFINITE ? -1 : int(qMin(timeoutMs, 0x7FFFFFFFu));
    if (!object->HasEnded(pollTimeout))
        return WAIT_TIMEOUT;
    object->Reap();
    return WAIT_OBJECT_0;
}

bool GetExitCodeProcess(HANDLE process, quint32 &exitCode)
{
    const auto object = LookupHandle<TProcessObject>(process);
    if (!object)
        return false;
    if (!object->HasEnded(0)) {
        exitCode = STILL_ACTIVE;
        return true;
    }
    if (!object->Child)
        return Fail(ERROR_ACCESS_DENIED);
    object->Reap();
    exitCode = object->ExitCode;
    return true;
}

HANDLE OpenProcess(unsigned access, quint32 processId)
{
    const pid_t pid = pid_t(processId);
    const long owner = ProcessOwner(pid);
    // An id above the signed range turns negative here, and ProcessOwner answers -1 for it as it
    // does for a zombie.
    if (processId == 0 || owner < 0) {
        Fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (::geteuid() != 0 && owner != long(::geteuid())) {
        Fail(ERROR_ACCESS_DENIED);
        return 0;
    }
    const int pidfd = OpenPidfd(pid);
    if (pidfd < 0) {
        // The process ended after the owner check; it is reported as an invalid argument, in line
        // with the answer for an unknown id.
        FailWithErrno(errno == ESRCH ? EINVAL : errno);
        return 0;
    }
    return RegisterProcess(pid, pidfd, false, access);
}

bool TerminateProcess(HANDLE process, quint32 exitCode)
{
    const auto object = LookupHandle<TProcessObject>(process);
    if (!object)
        return false;
    if ((object->Access & PROCESS_TERMINATE) == 0)
        return Fail(ERROR_ACCESS_DENIED);
    {
        const std::lock_guard guard(object->Lock);
        if (object->Reaped || object->HasEnded(0))
            return Fail(ERROR_ACCESS_DENIED);
        // Recorded before the signal goes out, so a thread that reaps right after the kill already
        // finds the code.
        object->Terminated = true;
        object->TerminateCode = exitCode;
    }
    if (SignalPidfd(object->Pidfd.Get(), SIGKILL) != 0)
        return FailWithErrno(errno);
    return true;
}

bool PeekNamedPipe(HANDLE pipe, quint32 &bytesAvailable)
{
    bytesAvailable = 0;
    const auto object = LookupHandle<TPipeObject>(pipe);
    if (!object)
        return false;
    int available = 0;
    if (::ioctl(object->Fd.Get(), FIONREAD, &available) != 0)
        return FailWithErrno(errno);
    // Buffered bytes are reported even when the writer has gone, so a reader can drain the pipe
    // before it meets the broken pipe error.
    if (available > 0) {
        bytesAvailable = quint32(available);
        return true;
    }
    pollfd entry{object->Fd.Get(), POLLIN, 0};
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & POLLHUP))
        return Fail(ERROR_BROKEN_PIPE);
    return true;
}

bool ReadFile(HANDLE pipe, char *buffer, quint32 size, quint32 &bytesRead)
{
    bytesRead = 0;
    const auto object = LookupHandle<TPipeObject>(pipe);
    if (!object)
        return false;
    ssize_t n;
    do {
        n = ::read(object->Fd.Get(), buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return FailWithErrno(errno);
    if (n == 0)
        return Fail(ERROR_BROKEN_PIPE);
    bytesRead = quint32(n);
    return true;
}

quint32 GetCurrentProcessId()
{
    return quint32(::getpid());
}

bool CloseHandle(HANDLE handle)
{
    // Handles of other kinds are refused; an unknown one gives a null object, fails both casts and
    // ends in the same error.
    const auto object = FindHandle(handle);
    const bool closable =
        dynamic_cast<TProcessObject *>(object.get()) || dynamic_cast<TPipeObject *>(object.get());
    if (!closable)
        return Fail(ERROR_INVALID_HANDLE);
    return CloseAnyHandle(handle);
}

} // namespace Sys
