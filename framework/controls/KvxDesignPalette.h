#pragma once
// The 3 x 3 palette of form colours that the title bar offers on the data-bound edit forms. The
// palette lives for the program's run; the user's changes are kept in "DESIGN.INI", section
// "KXQ_FORMS_PALETTE", key "<column>.<row>" (docs/formats/design-ini.md), and read back at
// start-up by ReadFormsPalette (KvxDesign.h). It lives with the themes, below the forms, so that
// the theme reader needs no form.

#include "platform/toolkit/Graphics.h"

#include <QString>

#include <array>

using TFormsPalette = std::array<std::array<TColor, 3>, 3>;

// The built-in colours, indexed [column - 1][row - 1].
inline constexpr TFormsPalette kDefaultFormsPalette = {{
    {{0x80BEE8, 0xA8B39F, 0x686FF0}},
    {{0x808080, 0x8A9597, 0x95A4A8}},
    {{0xA98B58, 0xB1AC81, 0xBCC491}},
}};

// The palette in use, indexed [column - 1][row - 1]; a colour of 0 or below is no colour.
extern TFormsPalette FormsPalette;

// The one file that the palette is saved to and read from: "DESIGN.INI" in the writable program
// folder, an existing file of the same name in another letter case taken as it is spelled.
// Reader and writer share it, so a saved palette reads back whatever the current folder is.
QString FormsPaletteFileName();
