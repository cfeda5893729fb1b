// Feeds arbitrary text to the FTP directory-listing parser, as a server could send it. Every
// entry it gives must have a name without line breaks; anything else, or a crash, is a bug.

#include "platform/rtl/FtpListing.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString listing =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const TFtpListItem &item : FtpListing::ParseListing(listing)) {
        if (item.FileName.isEmpty() || item.FileName.contains(QLatin1Char('\n')))
            std::abort();
    }
    return 0;
}
