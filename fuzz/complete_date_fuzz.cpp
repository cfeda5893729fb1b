// Feeds arbitrary text to the completion of typed dates. The result must be empty, the text
// as typed, or a completed date of day, month and year followed by the typed time, never
// longer than the date part could grow to; anything else, or a crash, is a bug.

#include "framework/base/KvxCtrl32Global.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString text = typed;
    CompleteDateText(text, 2024, 3);
    if (text.isEmpty() || text == typed)
        return 0;
    // The ten characters of the date part become at most ten parts' worth plus a month of two
    // digits and a year of four, the separators being kept.
    const QString trimmed = typed.trimmed();
    const qsizetype tail = std::max<qsizetype>(trimmed.size() - 10, 0);
    if (text.size() > 10 + 2 + 4 + 2 + tail || !text.endsWith(trimmed.mid(10)))
        std::abort();
    return 0;
}
