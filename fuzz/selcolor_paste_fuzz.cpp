// Feeds arbitrary text to the colour picker's paste reader, from a starting cell taken from
// the first two bytes. Every colour placed must be an RGB value in a cell of the palette, each
// cell at most once, and no more cells than the palette has; anything else, or a crash, is a
// bug.

#include "framework/grid/SelColorPaste.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr int columns = 20;
    constexpr int rows = 12;
    if (size < 2)
        return 0;
    const int column = data[0] % (columns + 1);
    const int row = data[1] % rows;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2),
                                           static_cast<qsizetype>(size - 2));
    const auto placed = SelColorPaste::PlaceColors(text, column, row, columns, rows);
    std::set<std::pair<int, int>> seen;
    for (const auto &p : placed) {
        if (p.Column < 0 || p.Column >= columns || p.Row < 0 || p.Row >= rows || p.Value < 0 ||
            p.Value > 0xFFFFFF || !seen.insert({p.Column, p.Row}).second)
            std::abort();
    }
    if (placed.size() > static_cast<size_t>(columns * rows))
        std::abort();
    for (const QString &line : text.split(u'\n')) {
        const auto value = SelColorPaste::ReadColorLine(line);
        if (value && (*value < 0 || *value > 0xFFFFFF))
            std::abort();
    }
    return 0;
}
