#pragma once
// Per-kind defaults of the framework buttons: the caption, modal result and width a new button
// of a kind starts with, the kind names, and the cell of a kind's icon in the touch icon strips.
// Only the first 108 kinds have defaults; KindDefaults and TouchIconCell answer the later kinds
// with those of mkCustom and no icon, so callers never read past the rows.

#include "framework/controls/KvxButtonKindType.h"
#include "platform/toolkit/Forms.h"

#include <QString>
#include <array>

struct TKvxBtnInfo
{
    QString Caption;          // "&" marks the accelerator; empty for most kinds
    TModalResult ModalResult; // mrNone for most kinds
    int Width;                // default width of a plain framework button, in pixels
    QString Name;             // the conventional component name of a button of the kind
};

// The kinds that have defaults: 0 to 107.
inline constexpr int KvxDefaultedKindCount = 108;

// Captions are not constant: the control-text module puts the dialog words into them at
// start-up.
extern std::array<TKvxBtnInfo, KvxDefaultedKindCount> ButtonKindDefaults;

// The 32x32 icon cell of each defaulted kind in the coloured icon strips; -1 for none.
extern const std::array<int, KvxDefaultedKindCount> TouchIconIndex;

// The kind identifiers as text ("mkFirst" ...), in ordinal order.
extern const std::array<const char *, KvxButtonKindCount> ButtonKindNames;

// The defaults of a kind: its row, or mkCustom's defaults (no caption, no modal result, width 90,
// no name) for kinds without one.
const TKvxBtnInfo &KindDefaults(TKvxButtonKind kind);
// The kind's icon cell, -1 for kinds without one.
int TouchIconCell(TKvxButtonKind kind);
