// Feeds arbitrary translated pick-list texts to the code decoder. Each character of the text
// gives at most one character, except "|", which gives CR LF; a text with neither "#" nor "|"
// comes back unchanged. A crash or a read past the end is a bug.

#include "framework/forms/KvxPickListCodes.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString decoded = DecodePickListCodes(text);
    if (decoded.size() > 2 * text.size())
        std::abort();
    if (!text.contains(u'#') && !text.contains(u'|') && decoded != text)
        std::abort();
    return 0;
}
