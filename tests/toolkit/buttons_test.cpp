/*
 * Sends mouse messages to speed and bitmap buttons and checks which ones stay down, when OnClick
 * fires and what gets painted. Painting is read from a grab of the form or the button, at points
 * whose colour tells which cell of a glyph strip was used, or by searching for dark caption
 * pixels. The placing of glyph and caption is checked on plain rectangles, without a control.
 */
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/Forms.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A strip of 16 x 16 cells coloured by state; the bottom rows hold the key colour, which is
// the strip's bottom-left pixel.
std::unique_ptr<TBitmap> GlyphStrip(const std::vector<TColor> &cells)
{
    const int count = static_cast<int>(cells.size());
    auto strip = std::make_unique<TBitmap>(16 * count, 16);
    TCanvas &c = *strip->Canvas();
    for (int i = 0; i < count; ++i) {
        c.Brush()->SetColor(cells[i]);
        c.FillRect(QRect(16 * i, 0, 16, 16));
    }
    // Painted after the cells, over rows 12 to 15 of the whole strip, so a cell keeps its state
    // colour only in rows 0 to 11. Tests that sample that colour have to hit those rows.
    c.Brush()->SetColor(clFuchsia);
    c.FillRect(QRect(0, 12, 16 * count, 4));
    return strip;
}

// Three buttons of group 1 on one form. Their click handlers capture this, so the object must stay
// at its address while its buttons can be clicked.
struct SpeedGroup
{
    TForm form{nullptr};
    std::vector<TSpeedButton *> buttons;
    std::vector<bool> downSeenByClick;

    SpeedGroup()
    {
        for (int i = 0; i < 3; ++i) {
            auto *b = new TSpeedButton(&form);
            b->SetParent(&form);
            b->SetBounds(i * 30, 0, 25, 25);
            b->SetGroupIndex(1);
            b->OnClick = [this, b](QObject *) { downSeenByClick.push_back(b->Down()); };
            buttons.push_back(b);
        }
    }
    // Both messages go straight to the button in its own coordinates; (5, 5) lies inside its 25 x
    // 25, so the pair makes a click.
    void Click(int i)
    {
        buttons[i]->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
        buttons[i]->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    }
    std::vector<bool> Downs() const
    {
        std::vector<bool> downs;
        for (const TSpeedButton *b : buttons)
            downs.push_back(b->Down());
        return downs;
    }
};

} // namespace

TEST(SpeedButton, AGroupKeepsOneButtonDown)
{
    SpeedGroup g;
    g.Click(0);
    EXPECT_EQ(g.Downs(), (std::vector<bool>{true, false, false}));
    g.Click(2);
    EXPECT_EQ(g.Downs(), (std::vector<bool>{false, false, true}));
    g.Click(2);
    EXPECT_EQ(g.Downs(), (std::vector<bool>{false, false, true})) << "the last one stays down";
    EXPECT_EQ(g.downSeenByClick, (std::vector<bool>{true, true, true}))
        << "OnClick sees the new state";

    g.buttons[0]->SetAllowAllUp(true);
    EXPECT_TRUE(g.buttons[2]->AllowAllUp()) << "the whole group takes AllowAllUp";
    g.Click(2);
    EXPECT_EQ(g.Downs(), (std::vector<bool>{false, false, false}));
    g.buttons[1]->SetDown(true);
    g.buttons[0]->SetDown(true);
    EXPECT_EQ(g.Downs(), (std::vector<bool>{true, false, false}));

    // A press released outside the button is no click.
    g.buttons[1]->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_EQ(g.buttons[1]->State(), bsDown);
    // At x = 50 the release is past the button's width of 25, so the press ends without toggling
    // Down.
    g.buttons[1]->Perform(WM_LBUTTONUP, 0, MakeLParam(50, 5));
    EXPECT_FALSE(g.buttons[1]->Down());
    EXPECT_EQ(g.buttons[1]->State(), bsUp);

    g.buttons[0]->SetGroupIndex(0);
    EXPECT_FALSE(g.buttons[0]->Down()) << "a button outside any group never stays down";
    g.Click(0);
    EXPECT_FALSE(g.buttons[0]->Down());
    // Three clicks at the start, one that let button 2 up and one on the ungrouped button make
    // five. The SetDown calls and the press released outside add none.
    EXPECT_EQ(g.downSeenByClick.size(), 5u);
}

TEST(SpeedButton, DrawsTheGlyphCellOfItsState)
{
    SpeedGroup g;
    TSpeedButton &b = *g.buttons[0];
    b.SetBounds(0, 0, 40, 40);
    const auto strip = GlyphStrip({clRed, clGray, clBlue, clGreen});
    b.SetGlyph(strip.get());
    b.SetNumGlyphs(4);
    // A 16 x 16 cell centred in 40 x 40 starts at (12, 12), so this point is cell pixel (8, 4),
    // above the key band.
    const auto centre = [&] { return g.form.Handle()->grab().toImage().pixelColor(20, 16); };
    EXPECT_EQ(centre(), ColorToQColor(clRed));
    b.SetDown(true);
    EXPECT_EQ(centre(), ColorToQColor(clGreen)) << "the stay-down cell";
    b.SetEnabled(false);
    EXPECT_EQ(centre(), ColorToQColor(clGray));
}

// The rows and columns of a button's picture that hold the caption's dark ink.
struct TInk
{
    std::vector<int> Rows;
    int Left = -1;
    int Right = -1;
};

// A pixel is ink when its grey value is below 100. Without ink, Rows stays empty and Left and
// Right stay -1.
TInk CaptionInk(const QImage &shot, const QRect &area)
{
    TInk ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool inked = false;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(shot.pixel(x, y)) >= 100)
                continue;
            inked = true;
            ink.Left = ink.Left < 0 ? x : std::min(ink.Left, x);
            ink.Right = std::max(ink.Right, x);
        }
        if (inked)
            ink.Rows.push_back(y);
    }
    return ink;
}

// Runs of consecutive rows.
int Bands(const std::vector<int> &rows)
{
    // Needs ascending rows, as CaptionInk gives them: {10, 11, 12, 20, 21} makes 2 bands, an empty
    // list 0.
    int bands = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i] != rows[i - 1] + 1)
            ++bands;
    return bands;
}

TEST(SpeedButton, DrawsAHashInItsCaptionAsALineBreak)
{
    TForm form(nullptr);
    TSpeedButton b(&form);
    b.SetParent(&form);
    b.SetBounds(0, 0, 100, 44);
    b.Font()->SetColor(clBlack);
    const QRect inside(3, 3, 94, 38);
    const auto ink = [&](const QString &caption) {
        b.SetCaption(caption);
        return CaptionInk(form.Handle()->grab().toImage(), inside);
    };
    const TInk single = ink(QStringLiteral("Single select"));
    const TInk broken = ink(QStringLiteral("Single#select"));
    EXPECT_EQ(Bands(single.Rows), 1);
    EXPECT_EQ(Bands(broken.Rows), 2) << "two lines, one under the other";
    EXPECT_LT(broken.Right - broken.Left, single.Right - single.Left)
        << "each line only as wide as its word, no \"#\" drawn";
    // Both lines centred on the button.
    EXPECT_NEAR(broken.Left + broken.Right, 100, 4);
    // First plus last is twice the middle, so 44 means row 22 of the 44 high button, and the
    // tolerance of 4 lets the middle be off by 2.
    EXPECT_NEAR(broken.Rows.front() + broken.Rows.back(), 44, 4);
    EXPECT_FALSE(ink(QStringLiteral("#")).Rows.empty()) << "a caption of \"#\" alone is drawn";
}

TEST(BitBtn, DrawsTheGlyphCellOfItsStateWithoutTheKeyColour)
{
    TForm form(nullptr);
    TBitBtn button(&form);
    button.SetParent(&form);
    button.SetBounds(0, 0, 40, 40);
    const auto strip = GlyphStrip({clRed, clGray, clBlue});
    button.SetGlyph(strip.get());
    button.SetNumGlyphs(3);
    button.SetNumGlyphs(0);
    EXPECT_EQ(button.NumGlyphs(), 3) << "0 is ignored";
    const auto shot = [&] { return button.Handle()->grab().toImage(); };

    // No caption and a centred layout: the 16 x 16 cell sits at (12, 12).
    QImage up = shot();
    // Cell pixel (6, 4) lies in the state colour, and (6, 14), sampled next, in the key band.
    EXPECT_EQ(up.pixelColor(18, 16), ColorToQColor(clRed));
    EXPECT_EQ(up.pixelColor(18, 26), ColorToQColor(clBtnFace)) << "key pixels show the face";

    button.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_EQ(shot().pixelColor(18, 16), ColorToQColor(clBlue));
    button.Perform(WM_LBUTTONUP, 0, MakeLParam(50, 50));
    button.SetEnabled(false);
    EXPECT_EQ(shot().pixelColor(18, 16), ColorToQColor(clGray));

    // One cell only: the disabled look is the up cell greyed, never the plain red.
    button.SetNumGlyphs(1);
    const auto single = GlyphStrip({clRed});
    button.SetGlyph(single.get());
    const QColor greyed = shot().pixelColor(18, 16);
    EXPECT_NE(greyed, ColorToQColor(clRed));
    EXPECT_NE(greyed, ColorToQColor(clBtnFace));
}

TEST(BitBtn, LayoutPlacesGlyphAndCaption)
{
    struct Case
    {
        const char *name;
        TButtonLayout layout;
        // -1 centres glyph and caption as one block: 16 + 4 + 30 = 50 leaves 25 on each side, so
        // the text starts at 25 + 16 + 4 = 45. Otherwise it is the distance from the glyph's edge
        // of the client: on the right with 5, 100 - 5 - 16 = 79.
        int margin;
        // -1 together with a margin of -1 shares out the free room: 50 - 16 - 10 = 24 makes three
        // gaps of 8, so the glyph is at 8 and the text at 8 + 16 + 8 = 32.
        int spacing;
        QPoint glyph;
        QPoint text;
    };
    // Client 100 x 50, glyph 16 x 16, caption 30 x 10.
    const Case cases[] = {
        {"left, centred", blGlyphLeft, -1, 4, {25, 17}, {45, 20}},
        {"left, margin 5", blGlyphLeft, 5, 4, {5, 17}, {25, 20}},
        {"right, margin 5", blGlyphRight, 5, 4, {79, 17}, {45, 20}},
        {"top, even spread", blGlyphTop, -1, -1, {42, 8}, {35, 32}},
        {"bottom, margin 2", blGlyphBottom, 2, 3, {42, 32}, {35, 19}},
    };
    for (const Case &c : cases) {
        const TButtonLayoutResult r = CalcButtonLayout(
            QRect(0, 0, 100, 50), QSize(16, 16), QSize(30, 10), c.layout, c.margin, c.spacing);
        EXPECT_EQ(r.GlyphPos, c.glyph) << c.name;
        EXPECT_EQ(r.TextBounds.topLeft(), c.text) << c.name;
    }
    const TButtonLayoutResult moved =
        CalcButtonLayout(QRect(10, 20, 100, 50), QSize(16, 16), QSize(), blGlyphLeft, -1, 4);
    // 42 is (100 - 16) / 2; counting the spacing of 4 would give 40.
    EXPECT_EQ(moved.GlyphPos, QPoint(10 + 42, 20 + 17)) << "no caption: no spacing, and offset";
}
