#pragma once
// The caption markup of TKvxActiveLabel, read into runs: pieces of text with one font style,
// size, colour, shadow and blinking each. Codes (each ends the run before it):
//   CR       a new row, which starts with a one-blank run
//   $1..$4   adds bold, italic, underline, strike-out; "$" and any other character clears the style
//   %  ~     toggle the shadow, the blinking
//   &        the first character of the next run is the accelerator
//   @n       colour n of KvxColorIdents (0 to 204; other numbers are read and ignored)
//   ^n       font size n (kept within 1 to 200)
// A code character in the last place is text, "\" takes the next character as text and a final
// "\" is dropped. The reader is pure: the label makes fonts and measures.

#include "platform/toolkit/Graphics.h"

#include <QString>

#include <optional>
#include <vector>

// What a run changes of the label's font.
struct TLabelRunFont
{
    TFontStyles Style;           // the whole style, starting from the label font's
    std::optional<int> Size;     // points; the label font's when empty
    std::optional<int> ColorRow; // row of KvxColorIdents; the label font's colour when empty
    bool operator==(const TLabelRunFont &) const = default;
};

struct TLabelRun
{
    QString Text;
    TLabelRunFont Font;
    bool Shadow = false;
    bool Blinking = false;
    // The run opens a new row (the one blank after a line break); the others join the last row.
    bool NewRow = false;
};

struct TLabelMarkupText
{
    std::vector<TLabelRun> Runs;
    // Row and index within the row of the run whose first character is the accelerator.
    int ShortcutRow = -1;
    int ShortcutColumn = -1;
};

namespace KvxLabelMarkup {

// The number of KvxColorIdents rows the "@" code may name.
inline constexpr int ColorRowCount = 205;

TLabelMarkupText Read(const QString &caption, TFontStyles labelStyle);

} // namespace KvxLabelMarkup
