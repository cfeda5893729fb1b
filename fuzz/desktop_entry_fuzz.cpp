// Feeds arbitrary bytes to the desktop-entry reader and the Exec program word, as a damaged or
// hostile .desktop file could hold them. The program word must come from within the Exec
// value; a crash or anything else is a bug.

#include "platform/system/MimeApps.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Sys::TDesktopEntry entry;
    if (!Sys::ParseDesktopEntry(text, entry) && !entry.Exec.isEmpty())
        std::abort();
    const QString program = Sys::ExecProgram(entry.Exec);
    if (program.size() > entry.Exec.size())
        std::abort();
    // The Exec word on its own, quoting and all.
    const QString word = Sys::ExecProgram(QString::fromUtf8(text));
    if (word.size() > text.size())
        std::abort();
    return 0;
}
