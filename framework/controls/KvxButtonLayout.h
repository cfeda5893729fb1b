#pragma once
// Where a button puts its glyph and its caption. One pure function serves the touch, glass and
// speed buttons; they differ only when a margin is given (the touch rules centre the caption in
// the room beside the glyph and its spacing, the glass rules put it there directly unless the
// spacing is automatic). A spacing of -1 takes part in the sums as -1.

#include "platform/toolkit/StdCtrls.h"

#include <QPoint>

enum class TKvxLayoutRules { Touch, Glass };

struct TKvxLayoutInput
{
    int Width = 0, Height = 0;           // the button
    int GlyphWidth = 0, GlyphHeight = 0; // the glyph box
    int TextWidth = 0, TextHeight = 0;   // the caption's extent; 0 without caption
    int Margin = -1;                     // -1: automatic
    int Spacing = -1;
    TButtonLayout Layout = blGlyphLeft;
    bool Centered = false;
    bool CaptionOver = false;
    TKvxLayoutRules Rules = TKvxLayoutRules::Touch;
    // A touch button of its own glyph with an empty strip starts its caption at x = 5 under
    // automatic margins.
    bool NoOwnGlyph = false;
};

struct TKvxLayout
{
    QPoint Glyph;
    QPoint Caption;
    bool operator==(const TKvxLayout &) const = default;
};

TKvxLayout KvxButtonLayout(const TKvxLayoutInput &in);
