/*
 * Lists processes by reading /proc and starts programs that outlive their starter. ProcessSnapshot
 * gathers the numeric folder names first, sorts them and then reads each process through
 * ReadEntry, so a process may end in between and is then dropped. StartDetached resolves the
 * program, fills a spawn request and hands it to SpawnProcess.
 */
#include "platform/system/ProcessSnapshot.h"

#include "platform/system/ProcessSpawn.h"
#include "platform/system/SysErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace Sys {

namespace {

QByteArray ReadProcFile(pid_t pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

bool ReadEntry(pid_t pid, TProcessEntry &entry)
{
    const QByteArray comm = ReadProcFile(pid, "comm");
    if (comm.isEmpty())
        return false; // ended meanwhile
    entry.Pid = pid;
    entry.CommandName = QString::fromLocal8Bit(comm).trimmed();
    // The program file of another user's process is hidden; argv[0] stands for it then.
    QString path = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // The kernel adds this suffix of 10 characters once the program file is removed: "/usr/bin/foo
    // (deleted)" becomes "/usr/bin/foo".
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    if (path.isEmpty()) {
        const QByteArray cmdline = ReadProcFile(pid, "cmdline");
        // The arguments are separated by zero bytes, so the part before the first one is argv[0];
        // a kernel thread has none and keeps an empty FullName.
        path = QString::fromLocal8Bit(cmdline.left(cmdline.indexOf('\0')));
    }
    entry.FullName = path;
    entry.ExeName = QFileInfo(path).fileName();
    return true;
}

} // namespace

std::vector<TProcessEntry> ProcessSnapshot()
{
    std::vector<pid_t> pids;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = name.toInt(&number);
        if (number && pid > 0)
            pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    std::vector<TProcessEntry> snapshot;
    snapshot.reserve(pids.size());
    for (const pid_t pid : pids) {
        TProcessEntry entry;
        if (ReadEntry(pid, entry))
            snapshot.push_back(std::move(entry));
    }
    return snapshot;
}

pid_t StartDetached(const QString &program, const QStringList &arguments, const QString &folder)
{
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return -1;
    }
    const int nullIn = OpenNullDevice(O_RDONLY);
    const int nullOut = OpenNullDevice(O_WRONLY);
    TSpawnRequest request;
    // Made absolute because the new process changes to its own folder before it runs the program.
    request.Program = QFileInfo(path).absoluteFilePath();
    request.Arguments = arguments;
    request.Folder = folder.isEmpty() ? QDir::currentPath() : folder;
    request.StdIn = nullIn;
    request.StdOut = request.StdErr = nullOut;
    request.Detached = true;
    const pid_t pid = (nullIn < 0 || nullOut < 0) ? -1 : SpawnProcess(request);
    // The new process has its own copies, so ours are closed whether or not the start worked.
    for (const int fd : {nullIn, nullOut})
        if (fd >= 0)
            ::close(fd);
    return pid;
}

} // namespace Sys
