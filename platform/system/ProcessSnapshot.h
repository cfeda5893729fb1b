#pragma once
// A snapshot of the running processes read from /proc, in the kernel's order (by id), and
// programs started detached with an argument list, so that blanks in a path or a parameter
// never split it.

#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

namespace Sys {

struct TProcessEntry
{
    pid_t Pid = 0;
    QString ExeName;     // base name of the program file (of argv[0] when the file is hidden)
    QString CommandName; // the kernel's short command name
    QString FullName;    // path of the program file, else argv[0]
};

// The processes that live now; those that end while being read are left out.
std::vector<TProcessEntry> ProcessSnapshot();

// Starts program (looked up on PATH when it names no folder) with the arguments, in folder
// (ours when empty), in its own session and as nobody's child, its standard streams on
// /dev/null. The process id, or -1 with the last error set (2 when the program is missing).
pid_t StartDetached(const QString &program, const QStringList &arguments,
                    const QString &folder = {});

} // namespace Sys
