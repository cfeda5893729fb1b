#pragma once
// How pasted text becomes colours of the picker's palette: one colour a line, laid down the
// palette's columns from a starting cell.

#include <QString>
#include <optional>
#include <vector>

namespace SelColorPaste {

// A line as a colour ($BBGGRR), or none when it cannot be read: "#" followed by at most six
// hexadecimal digits RRGGBB (padded on the left with "0"), or a decimal or "$"-hexadecimal
// integer. Only RGB values (0 to $FFFFFF) are colours.
std::optional<int> ReadColorLine(const QString &line);

struct TPlacedColor
{
    int Column = 0;
    int Row = 0;
    int Value = 0;
};

// The colours of `text` placed from (column, row): each readable line takes a cell and moves
// one row down; past the last row the next column starts at the first row; the walk stops past
// the last column or at the end of the text. Empty and unreadable lines take no cell.
std::vector<TPlacedColor> PlaceColors(const QString &text, int column, int row, int columnCount,
                                      int rowCount);

} // namespace SelColorPaste
