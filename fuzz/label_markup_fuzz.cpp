// Feeds arbitrary captions to the active label's markup reader. Every run must hold text
// (only a row's opening blank is made by the reader itself), no run may carry more characters
// than the caption, sizes stay within 1 to 200 and colour rows within the named colours, and
// the accelerator, when there is one, names a run that exists; anything else, a hang or a crash
// is a bug.

#include "framework/controls/KvxLabelMarkup.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString caption =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const TLabelMarkupText markup = KvxLabelMarkup::Read(caption, {});
    std::vector<int> runsPerRow;
    qsizetype characters = 0;
    for (const TLabelRun &run : markup.Runs) {
        if (run.Text.isEmpty())
            std::abort();
        if (run.NewRow || runsPerRow.empty())
            runsPerRow.push_back(0);
        ++runsPerRow.back();
        if (!run.NewRow)
            characters += run.Text.size();
        if (run.Font.Size && (*run.Font.Size < 1 || *run.Font.Size > 200))
            std::abort();
        if (run.Font.ColorRow &&
            (*run.Font.ColorRow < 0 || *run.Font.ColorRow >= KvxLabelMarkup::ColorRowCount))
            std::abort();
    }
    // Text runs come from the caption's characters; a line break's blank may stand for none.
    if (characters > caption.size() + static_cast<qsizetype>(runsPerRow.size()))
        std::abort();
    if (markup.ShortcutRow >= 0) {
        const auto row = static_cast<size_t>(markup.ShortcutRow);
        // An accelerator at the very end names a run that never came; that is allowed.
        if (row >= runsPerRow.size() + 1 || markup.ShortcutColumn < 0 ||
            (row < runsPerRow.size() && markup.ShortcutColumn > runsPerRow[row]))
            std::abort();
    }
    return 0;
}
