// Touch and glass buttons: the glass faces composed from small synthetic face pictures and
// checked by their pixels, what drops the cached faces, the touch button's glyph modes, border
// and hot frame, and the panel recolouring.

#include "ButtonFixtures.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxGlassFace.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A face picture of three states side by side, each a 3 x 3 grid of cell x cell squares; every
// square has its own colour: state s, cell (col, row) is ColorOf(s, col, row).
QRgb ColorOf(int state, int col, int row)
{
    // The state sets red (40, 110, 180), the column green (20, 80, 140) and the row blue (10, 90,
    // 170), so the channel that differs in a failed comparison tells which of the three is wrong.
    return qRgb(40 + 70 * state, 20 + 60 * col, 10 + 80 * row);
}

// The picture is 9 cells wide and 3 high, 36 x 12 for a cell of 4. With clearCentre the middle
// square of each state is fully transparent, so that whatever lies under the face shows there;
// this needs the alpha channel of the image format.
std::unique_ptr<TPicture> FacePicture(int cell, bool clearCentre = false)
{
    QImage image(9 * cell, 3 * cell, QImage::Format_ARGB32);
    for (int s = 0; s < 3; ++s)
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) {
                const bool clear = clearCentre && col == 1 && row == 1;
                // The states lie side by side with three columns each: state 2, column 1 with a
                // cell of 4 starts at x = (6 + 1) * 4 = 28.
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < cell; ++x)
                        image.setPixel((3 * s + col) * cell + x, row * cell + y,
                                       clear ? qRgba(0, 0, 0, 0) : ColorOf(s, col, row));
            }
    TBitmap bitmap;
    bitmap.AssignImage(image);
    auto picture = std::make_unique<TPicture>();
    // The bitmap dies when the function returns while the picture lives on, so the helper relies
    // on the picture keeping pixels of its own.
    picture->SetGraphic(&bitmap);
    return picture;
}

std::unique_ptr<TPicture> SolidPicture(int width, int height, TColor color)
{
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(QRect(0, 0, width, height));
    auto picture = std::make_unique<TPicture>();
    picture->SetGraphic(&bitmap);
    return picture;
}

class GlassButton : public ButtonFormTest
{
protected:
    template<class T = TKvxGlassButton>
    T *Add(int width, int height)
    {
        // The base is named here because a plain Add<T> would find this template, which hides the
        // base's, and recurse without end.
        return ButtonFormTest::Add<T>(width, height);
    }
};

// At 30 x 22 the last middle column starts at x = 24 and would reach 27, but the right column laid
// after it takes over from 26. Likewise the last middle row starts at 16 and gives way at 18. The
// points stand on both sides of these seams.
TEST_F(GlassButton, TilesTheFaceWithLaterPiecesCoveringTheOverrun)
{
    TKvxGlassButton *button = Add(30, 22);
    const auto face = FacePicture(4);
    button->SetGlyph_BtnFace(face.get());
    const QImage shot = Shot(button);
    struct Case
    {
        QPoint At;
        int Col, Row;
    };
    // Edges step by 4 from x = 4 and y = 4; the right column starts at 26, the bottom row at 18.
    const Case cases[] = {
        {{0, 0}, 0, 0},   {{25, 0}, 1, 0},  {{26, 0}, 2, 0},  {{0, 10}, 0, 1}, {{10, 17}, 1, 1},
        {{25, 10}, 1, 1}, {{27, 10}, 2, 1}, {{10, 18}, 1, 2}, {{0, 21}, 0, 2}, {{29, 21}, 2, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shot.pixel(c.At), ColorOf(0, c.Col, c.Row)) << c.At.x() << "," << c.At.y();

    button->SetLighted(true);
    EXPECT_EQ(Shot(button).pixel(10, 10), ColorOf(1, 1, 1)) << "the lit face";
    button->SetLighted(false);
}

TEST_F(GlassButton, AFaceTooSmallToTileLeavesTheBackgroundFill)
{
    // A cell is a ninth of the width by a third of the height in whole pixels. 8 / 9 and 2 / 3
    // both come to 0, so the first size fails on its width and the second on its height, although
    // the other side would do.
    for (const QSize size : {QSize(8, 30), QSize(27, 2)}) {
        TKvxGlassButton *button = Add(40, 24);
        const auto face = SolidPicture(size.width(), size.height(), clRed);
        button->SetGlyph_BtnFace(face.get());
        const QImage shot = Shot(button);
        EXPECT_EQ(shot.pixelColor(20, 12), ColorToQColor(clNavy)) << size.width();
        EXPECT_EQ(shot.pixelColor(0, 0), ColorToQColor(clNavy)) << size.width();
        // Freed while the round's face picture still exists, so the picture outlives the button it
        // was given to.
        delete button;
    }
}

TEST_F(GlassButton, MaskFillShowsThroughAndTheCornerFloodFillTakesItBack)
{
    TKvxGlassButton *button = Add(30, 30);
    const auto face = FacePicture(4, true);
    button->SetGlyph_BtnFace(face.get());
    button->SetGlyph_MaskColor(clLime);
    button->SetGlyph_UseColor(true);
    EXPECT_EQ(Shot(button).pixelColor(15, 15), ColorToQColor(clLime));
    // Without margins the fill reaches the corners, whose flood fill turns it all back.
    button->SetGlyph_Corner(true);
    EXPECT_EQ(Shot(button).pixelColor(15, 15), ColorToQColor(clNavy));
}

// FaceStatus is nonzero once a paint has cached a face and 0 after the cache was dropped. So each
// case paints, makes one change and reads the field before anything paints again.
TEST_F(GlassButton, WhatDropsTheCachedFaces)
{
    TKvxGlassButton *button = Add(80, 30);
    button->SetCaption("Da");
    struct Case
    {
        const char *What;
        std::function<void()> Change;
        bool Drops;
    };
    // The cases share one button and their changes add up, so a change must differ from what is
    // set by then: a width of 81 against 80, "Nu" against "Da", and a corner flag that is flipped
    // rather than set.
    const Case cases[] = {
        {"a new badge kept for later", [&] { button->ChangeBulina(2); }, false},
        {"a repaint", [&] { button->Invalidate(); }, false},
        {"a resize", [&] { button->SetBounds(0, 0, 81, 30); }, true},
        {"a kind", [&] { button->SetKind(mkSave); }, true},
        {"a caption", [&] { button->SetCaption("Nu"); }, true},
        {"a font", [&] { button->Font()->SetSize(12); }, true},
        {"a face picture", [&] { button->SetGlyph_Corner(!button->Glyph_Corner()); }, true},
        {"the panel colours",
         [&] { ColorPanelControls(Form.get(), clNavy, clGray, clWhite, -1, -1); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Shot(button);
        // Without this stop a status that was 0 already would let the dropping cases pass although
        // their change did nothing.
        ASSERT_NE(button->FaceStatus, 0);
        c.Change();
        EXPECT_EQ(button->FaceStatus == 0, c.Drops);
    }
}

// Glyph and caption are laid out together, so a longer caption pushes the glyph to the left. Were
// the face painted for "A" shown again after the caption changed, both measurements would be equal
// and the last check would fail.
TEST_F(GlassButton, ALongerCaptionMovesTheGlyphInThePaintedFace)
{
    TKvxGlassButton *button = Add(200, 40);
    TBitmap strip;
    strip.SetSize(48, 16);
    strip.Canvas()->Brush()->SetColor(clYellow);
    strip.Canvas()->FillRect(QRect(0, 0, 48, 16));
    // With the corner left yellow the key colour would be that of the whole strip, and the scan
    // for yellow below would find no glyph.
    strip.Canvas()->SetPixels(0, 0, clWhite); // the key colour
    TPicture picture;
    picture.SetGraphic(&strip);
    button->SetGlyph_Pict(&picture);
    auto glyphLeft = [&] {
        const QImage shot = Shot(button);
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, 20) == ColorToQColor(clYellow))
                return x;
        return -1;
    };
    button->SetCaption("A");
    const int shortLeft = glyphLeft();
    button->SetCaption("AAAAAAAAAAAA");
    const int longLeft = glyphLeft();
    EXPECT_GE(shortLeft, 0);
    EXPECT_LT(longLeft, shortLeft);
}

TEST_F(GlassButton, PaintsAsSetByName)
{
    TKvxGlassButton *button = Add(110, 32);
    SetPropAsString(button, "Kind", "mkSave");
    SetPropAsString(button, "Color", "clBtnFace");
    SetPropAsString(button, "TipBulina", "1");
    EXPECT_EQ(button->Kind(), mkSave);
    EXPECT_EQ(button->TipBulina(), 1);
    const QImage shot = Shot(button);
    EXPECT_FALSE(shot.isNull());
    EXPECT_NE(shot.pixelColor(55, 16), ColorToQColor(clNavy)) << "the face covers the fill";
}

TEST_F(GlassButton, TouchGlyphModesBorderAndHotFrame)
{
    auto *touch = Add<TKvxTouchButton>(90, 40);
    // The number of glyph cells is settled while painting, not on construction: it is 0 here and 3
    // after the first shot. The other button gets its kind before its first paint and settles on
    // 2.
    EXPECT_EQ(touch->NumGlyphs(), 0);
    Shot(touch);
    EXPECT_EQ(touch->NumGlyphs(), 3);
    auto *print = Add<TKvxTouchButton>(90, 40);
    print->SetKind(mkPrint);
    Shot(print);
    EXPECT_EQ(print->NumGlyphs(), 2) << "two-glyph mode";

    touch->SetColor(clGray);
    touch->SetUsedBorderColor(clYellow);
    touch->SetUseBorderColor(true);
    QImage shot = Shot(touch);
    // The border lies one pixel in: column 0 keeps the navy of the form, while column 1 and row 1
    // are yellow. The hot frame further down is looked for on row 0 instead.
    EXPECT_EQ(shot.pixelColor(0, 20), ColorToQColor(clNavy)) << "the parent's colour outside";
    EXPECT_EQ(shot.pixelColor(1, 20), ColorToQColor(clYellow));
    EXPECT_EQ(shot.pixelColor(45, 1), ColorToQColor(clYellow));

    touch->SetUseBorderColor(false);
    touch->SetLighted(true);
    shot = Shot(touch);
    EXPECT_EQ(shot.pixelColor(45, 0), ColorToQColor(touch->LightColor)) << "hot frame";
    EXPECT_EQ(shot.pixelColor(45, 20), ColorToQColor(touch->LightColor)) << "hot background";
    touch->SetLighted(false);
}

TEST_F(GlassButton, DropDownMarkOfMenuButtons)
{
    auto *touch = Add<TKvxTouchButton>(120, 30);
    touch->SetCaption("Meniu");
    touch->SetTag(-9990);
    const QImage shot = Shot(touch);
    int red = 0;
    // Adds 1 for each pixel of pure red. Blended edge pixels do not count, so the bound of 5 asks
    // for a small solid patch and pins neither its exact shape nor its place.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            red += shot.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_GE(red, 5) << "a red triangle left of the caption";
}

// A badge of -1 declines on either side: in the call it leaves the buttons' badges alone, on a
// button it keeps the call's badge away. So 3 survives the first call, becomes 2 in the second,
// and the declining button stays at -1.
TEST_F(GlassButton, PanelColoursGiveTouchBadgesOnlyWhereBothWantOne)
{
    auto *panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    auto *touch = new TKvxTouchButton(panel);
    touch->SetParent(panel);
    auto *refuses = new TKvxTouchButton(panel);
    refuses->SetParent(panel);
    refuses->SetTipBulina(-1);
    touch->SetTipBulina(3);

    ColorPanelControls(panel, clNavy, clGray, -1, -1, -1);
    EXPECT_EQ(touch->TipBulina(), 3);
    ColorPanelControls(panel, clNavy, clGray, clWhite, -1, 2);
    EXPECT_EQ(touch->TipBulina(), 2);
    EXPECT_EQ(refuses->TipBulina(), -1);
    EXPECT_EQ(touch->Font()->Color(), clWhite);
    EXPECT_EQ(touch->Color(), clGray);
    EXPECT_EQ(panel->Color(), clNavy);
}

// The cells a button keeps between compositions never show a face other than the one made
// from scratch: after each kind of change the face composed with the kept cells equals one
// composed with none kept.
TEST(GlassFaceCells, KeptCellsComposeWhatFreshOnesDoAfterEachChange)
{
    auto face = FacePicture(4, true);
    const auto otherFace = FacePicture(5);
    TBitmap glyph;
    glyph.SetSize(30, 10);
    glyph.Canvas()->Brush()->SetColor(clYellow);
    glyph.Canvas()->FillRect(QRect(0, 0, 30, 10));
    TKvxGlassFaceRecipe recipe;
    recipe.Width = 40;
    recipe.Height = 26;
    recipe.Face = face->Graphic();
    recipe.BackColor = clNavy;
    recipe.Mask.Color = clLime;
    recipe.Glyph = &glyph;
    recipe.GlyphAt = QPoint(3, 4);
    struct Case
    {
        const char *What;
        std::function<void()> Change;
    };
    // The recipe is edited in place and the changes add up, so the order counts: the mask is in
    // use by the time its colour, margins and corners change, and those cases act on a face that
    // has one.
    const Case cases[] = {
        {"the first face", [] {}},
        {"a size", [&] { recipe.Width = 57, recipe.Height = 31; }},
        {"a face state", [&] { recipe.FaceState = 2; }},
        {"the back colour", [&] { recipe.BackColor = clMaroon; }},
        {"the mask", [&] { recipe.Mask.Use = true; }},
        {"the mask colour", [&] { recipe.Mask.Color = clAqua; }},
        {"the mask margins", [&] { recipe.Mask.Left = recipe.Mask.Top = 2; }},
        {"the corners", [&] { recipe.Mask.Corner = true, recipe.Mask.CornerPoints = 2; }},
        {"the picture's pixels",
         [&] {
             // Repaints the whole 36 x 12 picture while the graphic object and its size stay the
             // same, so cells looked up by the object alone would go on showing the old squares.
             // The cast holds because FacePicture handed over a TBitmap.
             auto *bitmap = static_cast<TBitmap *>(face->Graphic());
             bitmap->Canvas()->Brush()->SetColor(clFuchsia);
             bitmap->Canvas()->FillRect(QRect(0, 0, 36, 12));
         }},
        {"another picture", [&] { recipe.Face = otherFace->Graphic(); }},
        {"the glyph cell and place", [&] { recipe.GlyphCell = 2, recipe.GlyphAt = QPoint(9, 1); }},
    };
    TKvxGlassFaceCells kept;
    std::unique_ptr<TBitmap> keptWork, freshWork;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        c.Change();
        TBitmap viaKept, viaFresh;
        KvxComposeGlassFace(viaKept, keptWork, kept, recipe);
        TKvxGlassFaceCells fresh;
        KvxComposeGlassFace(viaFresh, freshWork, fresh, recipe);
        EXPECT_EQ(viaKept.Image(), viaFresh.Image());
    }
}

// A button composes its faces in place in its face cache: whatever the size and state before, the
// face it shows equals one composed on its own, also when the compose hands back a picture of its
// own.
TEST(GlassFaceCache, ShowsWhatAFreshComposeMakesAcrossResizesAndStates)
{
    const auto face = FacePicture(4, true);
    TBitmap glyph;
    glyph.SetSize(30, 10);
    glyph.Canvas()->Brush()->SetColor(clYellow);
    glyph.Canvas()->FillRect(QRect(0, 0, 30, 10));
    struct Step
    {
        int Width, Height, State;
        bool OwnPicture = false;
    };
    // States come back at an unchanged size so that faces made earlier can be shown again: 40 x 26
    // runs through 1, 0, 2 and 1. From 40 to 39 is a resize by one pixel, and the last step reuses
    // 50 x 20 right after a picture was swapped in.
    const Step steps[] = {
        {40, 26, 0}, {39, 26, 0},       {40, 26, 1}, {40, 26, 0}, {40, 26, 2},
        {40, 26, 1}, {20, 26, 2},       {20, 26, 0}, {9, 9, 3},   {61, 33, 1},
        {61, 33, 0}, {50, 20, 1, true}, {50, 20, 3},
    };
    std::unique_ptr<TBitmap> cache;
    int faceStatus = 0;
    QSize shownSize;
    std::unique_ptr<TBitmap> work, freshWork;
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << step.Width << " x " << step.Height << ", state "
                                        << step.State << (step.OwnPicture ? ", own" : ""));
        TKvxGlassFaceRecipe recipe;
        recipe.Width = step.Width;
        recipe.Height = step.Height;
        recipe.Face = face->Graphic();
        // The picture has three states, so step state 3 takes face 2 together with glyph cell 3 %
        // 3 = 0, while state 2 takes face 2 with glyph cell 2.
        recipe.FaceState = std::min(step.State, 2);
        recipe.BackColor = clNavy;
        recipe.Glyph = &glyph;
        recipe.GlyphCell = step.State % 3;
        recipe.GlyphAt = QPoint(step.Width / 4, 3);
        // A default QSize is -1 x -1, so the first step counts as a resize too.
        if (step.Width != shownSize.width() || step.Height != shownSize.height())
            faceStatus = 0; // as a button's resize drops its faces
        shownSize = QSize(step.Width, step.Height);
        TBitmap shown;
        shown.SetSize(step.Width, step.Height);
        KvxPaintCachedFace(*shown.Canvas(), cache, faceStatus, step.State, step.Width, step.Height,
                           [&](TBitmap &into) {
                               if (!step.OwnPicture)
                                   return KvxComposeGlassFace(into, work, recipe);
                               TBitmap own;
                               KvxComposeGlassFace(own, work, recipe);
                               // Replaces the whole image of the bitmap handed in instead of
                               // drawing on it, so the cache has to cope with a picture exchanged
                               // underneath it.
                               into.AssignImage(own.Image());
                           });
        TBitmap fresh;
        KvxComposeGlassFace(fresh, freshWork, recipe);
        EXPECT_EQ(shown.Image(), fresh.Image());
    }
}

// Every pixel of a cell its own colour, so that a cell repeated out of step shows.
QRgb CellPixel(int col, int row, int dx, int dy)
{
    // With a cell of 4, red tells column and dx, and green tells row and dy: column 0 spans 20 to
    // 35 and column 1 starts at 80. No two pixels of the nine squares share a colour, and all
    // channels stay below 256.
    return qRgb(20 + 60 * col + 5 * dx, 10 + 80 * row + 5 * dy, 100 + 20 * dx + 3 * dy);
}

std::unique_ptr<TPicture> PatternedFace(int cell)
{
    QImage image(9 * cell, 3 * cell, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, CellPixel(x / cell % 3, y / cell, x % cell, y % cell));
    TBitmap bitmap;
    bitmap.AssignImage(image);
    auto picture = std::make_unique<TPicture>();
    picture->SetGraphic(&bitmap);
    return picture;
}

// Along one side: which cell a place shows and where in that cell, the far edge's cells ending
// at the face's end and covering what the repeats before them overran.
std::pair<int, int> CellAt(int at, int length, int cell)
{
    // Tested first because the far cell wins where cells overlap: with length 5 and cell 4 it
    // starts at 1 and leaves one pixel to the near cell. With length 1 it starts at -3, so place 0
    // shows its last pixel, {2, 3}.
    if (at >= length - cell)
        return {2, at - (length - cell)};
    if (at < cell)
        return {0, at};
    // Counts from the end of the near cell: for length 40 and cell 4, place 35 gives 31 % 4 = 3,
    // the last pixel before the far cell begins at 36.
    return {1, (at - cell) % cell};
}

// Faces copied out of a kept larger tiling, grown and shrunk in turn, and those too large to
// keep, tiled in place, all show each cell where the tiling puts it.
TEST(GlassFaceCells, EverySizeShowsTheCellsWhereTheTilingPutsThem)
{
    constexpr int Cell = 4;
    const auto face = PatternedFace(Cell);
    TKvxGlassFaceRecipe recipe;
    recipe.Face = face->Graphic();
    TKvxGlassFaceCells cells;
    std::unique_ptr<TBitmap> work;
    // Lengths below one cell, of exactly one and two cells, one pixel to either side of 64 x 32,
    // and long in one direction only. 40 x 26 comes back at the end, after the larger ones have
    // been through the same cells.
    const QSize sizes[] = {{40, 26},  {1, 1},     {3, 9},    {4, 4},   {5, 7},
                           {8, 8},    {9, 13},    {63, 31},  {64, 32}, {65, 33},
                           {130, 12}, {700, 200}, {17, 250}, {40, 26}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        recipe.Width = size.width();
        recipe.Height = size.height();
        TBitmap composed;
        KvxComposeGlassFace(composed, work, cells, recipe);
        const QImage &image = composed.Image();
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const auto [col, dx] = CellAt(x, size.width(), Cell);
                const auto [row, dy] = CellAt(y, size.height(), Cell);
                // The && stops at equal pixels, so the counter moves on at a mismatch alone; the
                // first one is reported with its place and the rest are just counted.
                if (image.pixel(x, y) != CellPixel(col, row, dx, dy) && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Resizing through many sizes, and faces of many back colours, keep the kept pictures within
// their bound; sizes seen before add nothing.
TEST(GlassFaceCells, KeptPicturesStayBoundedAcrossResizes)
{
    const auto face = FacePicture(4);
    TKvxGlassFaceRecipe recipe;
    recipe.Face = face->Graphic();
    TKvxGlassFaceCells cells;
    std::unique_ptr<TBitmap> work;
    // Ten widths (1 to 874) and seven heights (1 to 367) give 70 sizes, all composed with the same
    // cells.
    const auto sweep = [&] {
        for (int width = 1; width <= 900; width += 97)
            for (int height = 1; height <= 400; height += 61) {
                recipe.Width = width;
                recipe.Height = height;
                TBitmap composed;
                KvxComposeGlassFace(composed, work, cells, recipe);
            }
    };
    sweep();
    // Nine squares of 4 x 4 pixels at 4 bytes each, 576 bytes; what is kept beyond that is the
    // tiled face.
    const size_t cellBytes = 9 * 4 * 4 * 4;
    const size_t afterOneSweep = cells.KeptBytes();
    EXPECT_GT(afterOneSweep, cellBytes) << "a tiled face is kept";
    EXPECT_LE(afterOneSweep, cellBytes + TKvxGlassFaceCells::MaxTiledBytes);
    sweep();
    EXPECT_EQ(cells.KeptBytes(), afterOneSweep);

    // Twice as many back colours as there is room for, so earlier entries have to make way;
    // otherwise the total could grow past the bound checked below.
    for (int colour = 0; colour < 2 * static_cast<int>(TKvxGlassFaceCells::Capacity); ++colour) {
        recipe.BackColor = static_cast<TColor>(colour);
        sweep();
    }
    EXPECT_LE(cells.KeptBytes(),
              TKvxGlassFaceCells::Capacity * (cellBytes + TKvxGlassFaceCells::MaxTiledBytes));
}

// A glyph that is no bitmap is blended over the face where it stands, its transparent parts
// showing the face.
TEST(GlassFaceCells, APictureGlyphBlendsOverTheFace)
{
    const auto face = FacePicture(4);
    QImage strip(30, 10, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the first two glyph cells are cleared before the third
    // is drawn at x = 20 to 29.
    strip.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            strip.setPixel(20 + x, y, x < 5 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 0));
    TBitmap stripBitmap;
    stripBitmap.AssignImage(strip);
    TImageGraphic glyph;
    glyph.Assign(&stripBitmap);
    TKvxGlassFaceRecipe recipe;
    recipe.Width = 40;
    recipe.Height = 26;
    recipe.Face = face->Graphic();
    recipe.Glyph = &glyph;
    recipe.GlyphCell = 2;
    recipe.GlyphAt = QPoint(12, 8);
    std::unique_ptr<TBitmap> work;
    TBitmap composed;
    KvxComposeGlassFace(composed, work, recipe);
    // The glyph stands at (12, 8), so x = 13 is its column 1, in the opaque half, and x = 18 its
    // column 6, in the clear half; x = 11 is the last column before it.
    EXPECT_EQ(composed.Image().pixel(13, 10), qRgb(255, 255, 255)) << "the glyph's opaque half";
    EXPECT_EQ(composed.Image().pixel(18, 10), ColorOf(0, 1, 1)) << "the face behind the rest";
    EXPECT_EQ(composed.Image().pixel(11, 10), ColorOf(0, 1, 1)) << "left of the glyph";
    ASSERT_TRUE(work);
    EXPECT_EQ(work->Width(), 30) << "the glyph strip's size, read as the glyph's";
}

TEST_F(GlassButton, BadInputPaintsClippedWithoutHangOrException)
{
    const auto tiny = SolidPicture(1, 1, clRed);
    const auto narrow = SolidPicture(5, 40, clRed);
    const auto low = SolidPicture(40, 2, clRed);
    TBitmap shortStrip;
    shortStrip.SetSize(2, 16);
    TPicture shortPicture;
    shortPicture.SetGraphic(&shortStrip);
    const QString captions[] = {"#", "&&", QString(5000, QLatin1Char('W')), "A#B#C"};
    const int badges[] = {-5, 0, 3, 19, 20, 1000};
    const TKvxButtonKind kinds[] = {mkCustom, mkPrint, mkX1, mkPrint1, mkSAFT};
    const int margins[] = {-7, -1, 0, 500};
    // Five kinds by six badges make 30 rounds. Margin and caption both go by round % 4 and so stay
    // in fixed pairs, such as -7 with "#", while the face goes by round % 3; a combination of all
    // three returns after 12 rounds.
    int round = 0;
    for (const TKvxButtonKind kind : kinds)
        for (const int badge : badges) {
            const int margin = margins[round % 4];
            const QString &caption = captions[round % 4];
            TPicture *face = round % 3 == 0   ? tiny.get()
                             : round % 3 == 1 ? narrow.get()
                                              : low.get();
            ++round;
            SCOPED_TRACE(testing::Message() << kind << " " << badge << " " << margin);
            for (const bool glass : {true, false}) {
                TKvxTouchButton *button =
                    glass ? Add<TKvxGlassButton>(60, 20) : Add<TKvxTouchButton>(60, 20);
                button->SetKind(kind);
                button->SetTipBulina(badge);
                button->SetMargin(margin);
                button->SetSpacing(margin);
                button->SetCaption(caption);
                button->SetGlyph_BtnFace(face);
                button->SetGlyph_Pict(&shortPicture);
                EXPECT_NO_THROW(Shot(button));
                button->SetEnabled(false);
                EXPECT_NO_THROW(Shot(button));
                delete button;
            }
        }
}

} // namespace
