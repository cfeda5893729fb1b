// Feeds arbitrary bytes to the reader of XDG association lists, as a damaged or hostile
// mimeapps.list could hold them. Every association it keeps must name a desktop entry; a crash
// or anything else is a bug.

#include "platform/system/MimeApps.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const Sys::TMimeAppsList list = Sys::ParseMimeAppsList(text);
    for (const auto *group : {&list.Defaults, &list.Added, &list.Removed})
        for (const QStringList &ids : *group)
            for (const QString &id : ids)
                if (!id.endsWith(QLatin1String(".desktop")) || id.contains(u'\n'))
                    std::abort();
    return 0;
}
