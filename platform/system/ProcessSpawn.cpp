#include "platform/system/ProcessSpawn.h"

#include "platform/system/SysErrors.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace Sys {

namespace {

struct TProcStat
{
    char State = 0;
    std::uint64_t StartTime = 0;
};

// Reads the one file with plain calls: the service manager checks a process on every query.
bool ReadProcStat(pid_t pid, TProcStat &stat)
{
    if (pid <= 0)
        return false;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The line is a few hundred bytes and the kernel hands it over in one read.
    char buffer[4096];
    ssize_t size;
    do {
        size = ::read(fd, buffer, sizeof buffer);
    } while (size < 0 && errno == EINTR);
    ::close(fd);
    if (size <= 0)
        return false;
    const QByteArray line = QByteArray::fromRawData(buffer, qsizetype(size));
    // The command name in parentheses may hold blanks and parentheses: fields start after the
    // last ')'. Then come state (field 3) ... start time (field 22).
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0].isEmpty())
        return false;
    stat.State = fields[0][0];
    bool ok = false;
    stat.StartTime = fields[19].toULongLong(&ok);
    return ok;
}

void CloseIfOpen(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool ReadAll(int fd, void *buffer, size_t size)
{
    auto *bytes = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

void WriteAll(int fd, const void *buffer, size_t size)
{
    while (::write(fd, buffer, size) < 0 && errno == EINTR) {
    }
}

struct TPipe
{
    int Read = -1;
    int Write = -1;
    ~TPipe()
    {
        CloseIfOpen(Read);
        CloseIfOpen(Write);
    }
    bool Open()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        Read = fds[0];
        Write = fds[1];
        return true;
    }
};

// Runs in the new process after fork: only calls that are safe there.
[[noreturn]] void RunChild(const TSpawnRequest &request, const char *program, char *const argv[],
                           char *const envp[], const char *folder, int goRead, int goWrite,
                           int errWrite)
{
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    for (const int signal : {SIGPIPE, SIGTERM, SIGINT, SIGCHLD, SIGHUP})
        ::signal(signal, SIG_DFL);
    if (goWrite >= 0)
        ::close(goWrite);
    ::dup2(request.StdIn, 0);
    ::dup2(request.StdOut, 1);
    ::dup2(request.StdErr, 2);
    // Nothing else of ours reaches the program: descriptors the caller's other threads opened
    // without close-on-exec would otherwise keep pipes (a test's output, for one) open.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    int error = 0;
    if (::chdir(folder) != 0)
        error = errno;
    if (error == 0 && goRead >= 0) {
        char go = 0;
        ssize_t n;
        do {
            n = ::read(goRead, &go, 1);
        } while (n < 0 && errno == EINTR);
        if (n != 1)
            ::_exit(127);
    }
    if (error == 0) {
        ::execve(program, argv, envp);
        error = errno;
    }
    WriteAll(errWrite, &error, sizeof error);
    ::_exit(127);
}

// Writes the decimal digits of a value that is not negative; safe after fork.
void AppendNumber(char *&out, long long value)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0)
        *out++ = digits[--count];
}

// Runs in the supervisor of a detached program, after fork: only calls that are safe there. It
// keeps nothing of the starter open, waits for the program and records how it ended.
[[noreturn]] void Supervise(pid_t program, const char *record, const char *temporary)
{
    ::close_range(0, ~0U, 0);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        ::signal(signal, SIG_DFL);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(program, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != program)
        ::_exit(1);
    char text[64];
    char *out = text;
    AppendNumber(out, program);
    *out++ = ' ';
    AppendNumber(out, status & 0xFFFF);
    *out++ = '\n';
    const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        ::_exit(1);
    const bool written = ::write(fd, text, size_t(out - text)) == out - text;
    ::close(fd);
    if (!written || ::rename(temporary, record) != 0) {
        ::unlink(temporary);
        ::_exit(1);
    }
    ::_exit(0);
}

} // namespace

std::uint64_t ProcessStartTime(pid_t pid)
{
    TProcStat stat;
    if (!ReadProcStat(pid, stat) || stat.State == 'Z' || stat.State == 'X')
        return 0;
    return stat.StartTime;
}

bool IsSameProcess(pid_t pid, std::uint64_t startTime)
{
    return startTime != 0 && ProcessStartTime(pid) == startTime;
}

long ProcessOwner(pid_t pid)
{
    struct stat info;
    const QByteArray path = QStringLiteral("/proc/%1").arg(pid).toLatin1();
    if (pid <= 0 || ProcessStartTime(pid) == 0 || ::stat(path.constData(), &info) != 0)
        return -1;
    return long(info.st_uid);
}

int OpenNullDevice(int flags)
{
    return ::open("/dev/null", flags | O_CLOEXEC);
}

pid_t SpawnProcess(const TSpawnRequest &request, const std::function<bool(pid_t)> &release)
{
    // Everything the child needs is built before fork: after it only plain system calls run.
    const std::string program = QFile::encodeName(request.Program).toStdString();
    const std::string folder = QFile::encodeName(request.Folder).toStdString();
    std::vector<std::string> args{program};
    for (const QString &argument : request.Arguments)
        args.push_back(argument.toStdString());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    const std::string rootPrefix = "KX_PLATFORM_ROOT=";
    for (char **entry = environ; entry && *entry; ++entry) {
        if (request.PlatformRoot.isEmpty() || std::string(*entry).rfind(rootPrefix, 0) != 0)
            env.emplace_back(*entry);
    }
    if (!request.PlatformRoot.isEmpty())
        env.push_back(rootPrefix + QFile::encodeName(request.PlatformRoot).toStdString());
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const bool supervised = request.Detached && !request.ExitRecordFile.isEmpty();
    const std::string record = QFile::encodeName(request.ExitRecordFile).toStdString();
    const std::string recordTemporary = record + ".tmp";

    TPipe errPipe, goPipe, pidPipe;
    if (!errPipe.Open() || (release && !goPipe.Open()) || (request.Detached && !pidPipe.Open())) {
        FailWithErrno(errno);
        return -1;
    }

    const pid_t first = ::fork();
    if (first < 0) {
        FailWithErrno(errno);
        return -1;
    }
    if (first == 0) {
        if (request.Detached) {
            // A new session, and a second fork so that the service is nobody's child: it
            // outlives its starter and is never reaped by it.
            ::setsid();
            // _Fork skips the fork handlers of libraries, which may wait for locks that other
            // threads of our parent held when it forked.
            const pid_t second = ::_Fork();
            if (second != 0) {
                if (!supervised || second < 0)
                    WriteAll(pidPipe.Write, &second, sizeof second);
                ::_exit(second < 0 ? 1 : 0);
            }
            // The supervisor outlives its starter too, as the program's parent, so that the
            // program's end can be recorded.
            if (supervised) {
                const pid_t program = ::_Fork();
                if (program != 0) {
                    WriteAll(pidPipe.Write, &program, sizeof program);
                    if (program < 0)
                        ::_exit(1);
                    Supervise(program, record.c_str(), recordTemporary.c_str());
                }
            }
        }
        RunChild(request, program.c_str(), argv.data(), envp.data(), folder.c_str(), goPipe.Read,
                 goPipe.Write, errPipe.Write);
    }

    CloseIfOpen(errPipe.Write);
    CloseIfOpen(goPipe.Read);
    CloseIfOpen(pidPipe.Write);
    pid_t pid = first;
    if (request.Detached) {
        int status = 0;
        while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
        }
        if (!ReadAll(pidPipe.Read, &pid, sizeof pid) || pid <= 0) {
            Fail(ERROR_GEN_FAILURE);
            return -1;
        }
    }
    const auto reapChild = [&] {
        if (!request.Detached) {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    };
    if (release) {
        const bool go = release(pid);
        if (go)
            WriteAll(goPipe.Write, "g", 1);
        CloseIfOpen(goPipe.Write);
        if (!go) {
            reapChild();
            return -1;
        }
    }
    int childError = 0;
    if (ReadAll(errPipe.Read, &childError, sizeof childError)) {
        reapChild();
        FailWithErrno(childError);
        return -1;
    }
    return pid;
}

} // namespace Sys
