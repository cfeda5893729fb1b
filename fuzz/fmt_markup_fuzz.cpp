// Feeds arbitrary captions to the formatted label's markup reader. There must be one line per
// line break plus one, each with a segment; the text of all segments may not exceed the
// caption; sizes stay within 1 to 200 and colours within the palette; anything else, a hang or
// a crash is a bug.

#include "framework/controls/KvxFmtMarkup.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString caption =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::vector<TFmtLine> lines = KvxFmtMarkup::Read(caption, {});
    if (static_cast<qsizetype>(lines.size()) != caption.count(u'\r') + 1)
        std::abort();
    const auto &palette = KvxFmtMarkup::FmtLabelPalette;
    qsizetype characters = 0;
    for (const TFmtLine &line : lines) {
        if (line.empty())
            std::abort();
        for (const TFmtSegment &segment : line) {
            characters += segment.Text.size();
            if (segment.Font.Size && (*segment.Font.Size < 1 || *segment.Font.Size > 200))
                std::abort();
            if (segment.Font.Color &&
                std::find(palette.begin(), palette.end(), *segment.Font.Color) == palette.end())
                std::abort();
        }
    }
    if (characters > caption.size())
        std::abort();
    return 0;
}
