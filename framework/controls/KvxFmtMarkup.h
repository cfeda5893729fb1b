#pragma once
// The caption markup of TKvxFmtLabel, read into lines of segments. A different language from
// TKvxActiveLabel's: codes take effect where they stand and a number follows the code.
//   CR       a new line (a following line feed is text)
//   $n       style: 0 none, 1 italic, 2 bold, 3 bold and italic; other numbers change nothing
//   &n       font size n (kept within 1 to 200)
//   @n       colour n of FmtLabelPalette (0 to 36); other numbers change nothing
//   %        toggles the one-pixel shadow
//   \$ \% \& \@   the character as text; any other backslash is text itself
// A code without digits, or with more digits than a number holds, changes nothing. The reader
// is pure: the label makes fonts and measures.

#include "platform/toolkit/Graphics.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// What a segment changes of the label's font.
struct TFmtSegmentFont
{
    TFontStyles Style;           // the whole style, starting from the label font's
    std::optional<int> Size;     // points; the label font's when empty
    std::optional<TColor> Color; // the label font's colour when empty
    bool operator==(const TFmtSegmentFont &) const = default;
};

struct TFmtSegment
{
    QString Text;
    TFmtSegmentFont Font;
    bool Shadow = false;
};

// Every line holds at least one segment, which may be empty.
using TFmtLine = std::vector<TFmtSegment>;

namespace KvxFmtMarkup {

// The colours of the "@" code: the sixteen basic colours, then system colours 0 to 20.
extern const std::array<TColor, 37> FmtLabelPalette;

std::vector<TFmtLine> Read(const QString &caption, TFontStyles labelStyle);

} // namespace KvxFmtMarkup
