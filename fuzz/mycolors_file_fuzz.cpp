// Feeds arbitrary bytes to the reader of the colour dialog's kept custom colours. What it
// accepts must be at most sixteen lines that, written back, read the same; a refusal must
// leave the lines untouched; anything else, or a crash, is a bug.

#include "framework/controls/MyColorsFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList untouched = {QStringLiteral("ColorA=000000")};
    QStringList lines = untouched;
    if (!ParseMyColors(bytes, lines)) {
        if (lines != untouched)
            std::abort();
        return 0;
    }
    QStringList again;
    if (lines.size() > 16 || !ParseMyColors(FormatMyColors(lines), again) || again != lines)
        std::abort();
    return 0;
}
