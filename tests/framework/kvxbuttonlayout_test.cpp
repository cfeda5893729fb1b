// The glyph and caption placement shared by the touch, glass and speed buttons.

#include "framework/controls/KvxButtonLayout.h"

#include <gtest/gtest.h>

namespace {

// The positions can be worked out by hand. In the auto left row the free width is 100 - 16 - 40 -
// (-1) = 45 and a third of it is 15, so the glyph sits at x 15 and the caption at 15 + 16 + 15 - 1
// = 45. Down the other axis both are centred: (40 - 16) / 2 = 12 and (40 - 14) / 2 = 13.
TEST(ButtonLayout, PlacesGlyphAndCaptionByTheRules)
{
    using R = TKvxLayoutRules;
    struct Case
    {
        const char *What;
        R Rules;
        TButtonLayout Layout;
        // A Margin of -1 asks for automatic placement, while the rows with 3 or 4 hold the glyph
        // or the caption that far from an edge. In automatic placement Spacing is plain
        // arithmetic: auto, right with 4 gives (100 - 16 - 40 - 4) / 3 = 13 for the caption and 13
        // + 40 + 13 + 4 = 70 for the glyph.
        int Height, Margin, Spacing;
        // Centered lays both over the middle, at (100 - 16) / 2 = 42 and (100 - 40) / 2 = 30.
        // CaptionOver centres the caption alone and leaves the glyph at its automatic 15.
        // NoOwnGlyph moves the caption from 45 to 5 under the touch rules and changes nothing
        // under glass.
        bool Centered, CaptionOver, NoOwnGlyph;
        QPoint Glyph, Caption;
    };
    // Button 100 wide, glyph 16 x 16, caption 40 x 14; the button's height varies.
    const Case cases[] = {
        {"centred", R::Touch, blGlyphLeft, 40, -1, -1, true, false, false, {42, 12}, {30, 13}},
        {"auto, left, spacing -1 counts",
         R::Touch,
         blGlyphLeft,
         40,
         -1,
         -1,
         false,
         false,
         false,
         {15, 12},
         {45, 13}},
        {"auto, right", R::Glass, blGlyphRight, 40, -1, 4, false, false, false, {70, 12}, {13, 13}},
        {"auto, top", R::Touch, blGlyphTop, 60, -1, -1, false, false, false, {42, 10}, {30, 35}},
        {"auto, bottom",
         R::Glass,
         blGlyphBottom,
         60,
         -1,
         2,
         false,
         false,
         false,
         {42, 34},
         {30, 9}},
        {"touch, own empty glyph",
         R::Touch,
         blGlyphLeft,
         40,
         -1,
         -1,
         false,
         false,
         true,
         {15, 12},
         {5, 13}},
        {"glass ignores an empty glyph",
         R::Glass,
         blGlyphLeft,
         40,
         -1,
         -1,
         false,
         false,
         true,
         {15, 12},
         {45, 13}},
        {"touch margin, left",
         R::Touch,
         blGlyphLeft,
         40,
         4,
         -1,
         false,
         false,
         false,
         {4, 12},
         {41, 13}},
        {"touch margin, right",
         R::Touch,
         blGlyphRight,
         40,
         4,
         2,
         false,
         false,
         false,
         {67, 12},
         {4, 13}},
        {"touch margin, top",
         R::Touch,
         blGlyphTop,
         60,
         3,
         -1,
         false,
         false,
         false,
         {42, 3},
         {30, 33}},
        {"touch margin, bottom",
         R::Touch,
         blGlyphBottom,
         60,
         3,
         5,
         false,
         false,
         false,
         {42, 34},
         {30, 3}},
        {"glass margin, left, auto spacing centres",
         R::Glass,
         blGlyphLeft,
         40,
         4,
         -1,
         false,
         false,
         false,
         {4, 12},
         {42, 13}},
        {"glass margin, left, spacing not added",
         R::Glass,
         blGlyphLeft,
         40,
         4,
         6,
         false,
         false,
         false,
         {4, 12},
         {24, 13}},
        {"glass margin, right",
         R::Glass,
         blGlyphRight,
         40,
         4,
         6,
         false,
         false,
         false,
         {80, 12},
         {33, 13}},
        {"glass margin, top as touch",
         R::Glass,
         blGlyphTop,
         60,
         4,
         -1,
         false,
         false,
         false,
         {42, 4},
         {30, 34}},
        {"caption over the glyph",
         R::Touch,
         blGlyphLeft,
         40,
         -1,
         -1,
         false,
         true,
         false,
         {15, 12},
         {30, 13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TKvxLayoutInput in;
        // The table's positions are derived from these sizes, so changing one of them means
        // working out the rows again.
        in.Width = 100;
        in.Height = c.Height;
        in.GlyphWidth = 16;
        in.GlyphHeight = 16;
        in.TextWidth = 40;
        in.TextHeight = 14;
        in.Margin = c.Margin;
        in.Spacing = c.Spacing;
        in.Layout = c.Layout;
        in.Centered = c.Centered;
        in.CaptionOver = c.CaptionOver;
        in.Rules = c.Rules;
        in.NoOwnGlyph = c.NoOwnGlyph;
        const TKvxLayout out = KvxButtonLayout(in);
        EXPECT_EQ(out.Glyph, c.Glyph);
        EXPECT_EQ(out.Caption, c.Caption);
    }
}

TEST(ButtonLayout, NarrowButtonsAndWideMarginsGiveTheFormulasUnclamped)
{
    // Margin, Spacing and Layout keep their defaults, which place automatically with the glyph at
    // the left. The caption follows at -11 + 16 - 11 - 1 = -7, and the heights give (10 - 16) / 2
    // = -3 and (10 - 14) / 2 = -2.
    TKvxLayoutInput in;
    in.Width = 20;
    in.Height = 10;
    in.GlyphWidth = 16;
    in.GlyphHeight = 16;
    in.TextWidth = 40;
    in.TextHeight = 14;
    // (20 - 16 - 40 + 1) / 3 truncates toward zero: -11.
    EXPECT_EQ(KvxButtonLayout(in), (TKvxLayout{{-11, -3}, {-7, -2}}));
    // A margin wider than the button carries the glyph past the left edge, to x -196. The spacing
    // of 6 plays no part in the glyph's place.
    in.Margin = 200;
    in.Rules = TKvxLayoutRules::Glass;
    in.Layout = blGlyphRight;
    in.Spacing = 6;
    EXPECT_EQ(KvxButtonLayout(in).Glyph.x(), 20 - 16 - 200);
}

} // namespace
