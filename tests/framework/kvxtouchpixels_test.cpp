// Touch and glass buttons by their pixels: the two-glyph switch of the print and mail kinds,
// the badges behind the glyph, the corners cut inside the mask of the third glass face, and
// the timing of the touch button's painting.

#include "ButtonFixtures.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxImageSource1.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include <QStringList>
#include <functional>

namespace {

using TouchPixels = ButtonFormTest;

// Answers nullptr for a missing image or picture, so that a test can assert on the result before
// using it.
const TBitmap *PictureOf(TImage *image)
{
    return image && image->Picture() ? image->Picture()->Bitmap() : nullptr;
}

TEST_F(TouchPixels, PrintAndMailSwitchToTheTwoGlyphIconAtTheirFirstPaint)
{
    const struct
    {
        TKvxButtonKind Kind;
        bool TwoGlyphs;
    } cases[] = {{mkPrint, true}, {mkMail, true}, {mkSave, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        auto *touch = Add<TKvxTouchButton>(120, 44);
        touch->SetKind(c.Kind);
        // With the caption hidden, no text is drawn that could disturb the comparison of the
        // glyph's pixels.
        touch->SetCaptionVisible(false);
        // The shot must come before the glyph count is read, because the switch to two glyphs
        // happens while painting.
        const QImage shot = Shot(touch);
        EXPECT_EQ(touch->NumGlyphs(), c.TwoGlyphs ? 2 : 3);
        if (c.TwoGlyphs) {
            // The sign of TipBulina is dropped, since the value serves as an index to the icon set
            // here.
            const TBitmap *icons = GlobalImageSource->IconsImg(qAbs(touch->TipBulina()));
            ASSERT_NE(icons, nullptr);
            // The icons lie side by side in cells of 32 pixels, so cell 2 starts at x = 64. A
            // negative index would put the rectangle outside the picture, hence the check before
            // it is used.
            const int index = TouchIconCell(c.Kind);
            ASSERT_GE(index, 0);
            EXPECT_TRUE(ShowsKeyedCell(shot, *icons, QRect(index * 32, 0, 32, 32)));
        } else {
            const TBitmap *strip = GlobalImageSource->BtnImg()->BtnGetImage(c.Kind);
            ASSERT_NE(strip, nullptr);
            // The other kinds keep a strip of three equal cells, and the enabled button is
            // expected to show the first.
            const int cell = strip->Width() / 3;
            EXPECT_TRUE(ShowsKeyedCell(shot, *strip, QRect(0, 0, cell, strip->Height())));
        }
        delete touch;
    }
}

TEST_F(TouchPixels, BadgesShowTheirCellBehindTheGlyph)
{
    TKvxImageSource &src = *GlobalImageSource;
    const struct
    {
        int Tip;
        bool Enabled;
        TImage *Badge;
        // Cells is how many state pictures the badge holds and Cell the one expected. A badge with
        // two shows cell 1 when disabled, while a badge with one shows cell 0 even then. Tips 0,
        // 20 and -3 have no badge.
        int Cells, Cell;
    } cases[] = {
        {1, true, src.TouchGreen, 2, 0},  {1, false, src.TouchGreen, 2, 1},
        {2, true, src.TouchOrange, 2, 0}, {4, false, src.TouchPerlW, 1, 0},
        {8, true, src.TOUCHRED, 2, 0},    {0, true, nullptr, 0, 0},
        {20, true, nullptr, 0, 0},        {-3, true, nullptr, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tip " << c.Tip << (c.Enabled ? "" : " disabled"));
        auto *touch = Add<TKvxTouchButton>(100, 50);
        touch->SetCaptionVisible(false);
        touch->SetColor(clGray);
        touch->SetTipBulina(c.Tip);
        touch->SetEnabled(c.Enabled);
        const QImage shot = Shot(touch);
        if (c.Badge) {
            const TBitmap *badge = PictureOf(c.Badge);
            ASSERT_NE(badge, nullptr);
            // A badge 100 wide with two cells gives a width of 50, so its disabled picture starts
            // at x = 50.
            const int width = badge->Width() / c.Cells;
            EXPECT_TRUE(
                ShowsKeyedCell(shot, *badge, QRect(c.Cell * width, 0, width, badge->Height())));
        } else {
            // No glyph and no badge: the button is its colour all over.
            EXPECT_EQ(shot.pixelColor(50, 25), ColorToQColor(clGray));
            EXPECT_EQ(shot.pixelColor(10, 10), ColorToQColor(clGray));
        }
        delete touch;
    }
}

// Puts a face picture into one of the picture holder's glass faces for the length of a test.
class FaceSwap
{
public:
    // Keeps a plain pointer to the image, which must outlive this object. The old picture has to
    // be copied before SetGraphic replaces it.
    FaceSwap(TImage *image, const TGraphic *face)
        : FImage(image)
    {
        FSaved.Assign(image->Picture());
        image->Picture()->SetGraphic(face);
    }
    // Restoring in the destructor also covers a test that returns early at a failed assertion. The
    // faces belong to the global image source, so a change left behind would reach other tests.
    ~FaceSwap() { FImage->Picture()->Assign(&FSaved); }

private:
    TImage *FImage;
    TPicture FSaved;
};

TEST_F(TouchPixels, TheThirdGlassFaceCutsTwoPixelCornersInsideAnEightPixelMask)
{
    // Three 48 x 48 state faces, see-through, so that the mask fill and its cuts show.
    TBitmap clear;
    // 144 by 48 pixels gives the three state faces of 48 each.
    clear.AssignImage([] {
        QImage image(144, 48, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }());
    TKvxImageSource1 *graf = GlobalImageSource->GrafSource();
    // The swaps are named locals because a temporary would put the old face back at the end of its
    // own statement.
    const FaceSwap third(graf->BtnFace3, &clear);
    const FaceSwap sixth(graf->BtnFace6, &clear);

    // Lime is the mask colour set on the button; navy is expected wherever the mask does not
    // reach.
    const QColor lime = ColorToQColor(clLime), navy = ColorToQColor(clNavy);
    struct Case
    {
        int Tip;
        QPoint At;
        bool Mask;
    };
    // The button is 60 by 48 with a margin of 8, so the mask covers x from 8 to 51 and y from 8 to
    // 39. Each corner loses three pixels: at the top left (8,8), (9,8) and (8,9) are cut, while
    // (9,9) stays lime.
    const Case cases[] = {
        // The cuts at each corner of the mask, the mask beside them and the margin outside.
        {3, {8, 8}, false},
        {3, {9, 8}, false},
        {3, {8, 9}, false},
        {3, {10, 8}, true},
        {3, {9, 9}, true},
        {3, {7, 20}, false},
        {3, {51, 8}, false},
        {3, {50, 8}, false},
        {3, {51, 9}, false},
        {3, {49, 8}, true},
        {3, {52, 20}, false},
        {3, {8, 39}, false},
        {3, {9, 39}, false},
        {3, {8, 38}, false},
        {3, {10, 39}, true},
        {3, {51, 39}, false},
        {3, {51, 38}, false},
        {3, {49, 39}, true},
        {3, {30, 40}, false},
        {3, {30, 24}, true},
        // Another face keeps no margins and cuts nothing.
        {6, {0, 0}, true},
        {6, {8, 8}, true},
        {6, {59, 47}, true},
    };
    for (const int tip : {3, 6}) {
        auto *glass = Add<TKvxGlassButton>(60, 48);
        glass->SetCaptionVisible(false);
        glass->SetGlyph_MaskColor(clLime);
        glass->SetGlyph_UseColor(true);
        glass->SetTipBulina(tip);
        const QImage shot = Shot(glass);
        // Of the two faces tried, tip 3 alone sets the corner flag, in line with the pixels
        // checked below.
        EXPECT_EQ(glass->Glyph_Corner(), tip == 3);
        for (const Case &c : cases) {
            // Both tips share one table, so the rows of the other face are skipped.
            if (c.Tip != tip)
                continue;
            EXPECT_EQ(shot.pixelColor(c.At), c.Mask ? lime : navy)
                << "tip " << tip << " at " << c.At.x() << "," << c.At.y();
        }
        delete glass;
    }
}

TEST_F(TouchPixels, PaintingIsTimedAsDrawB)
{
    QStringList calls;
    // The hooks are global and capture the local list by reference, so they must not outlast this
    // test.
    KvxHooks::BeginProcTiming.Install([&calls](const QString &name) { calls << "begin " + name; });
    KvxHooks::EndProcTiming.Install([&calls](const QString &name) { calls << "end " + name; });
    auto *touch = Add<TKvxTouchButton>(90, 40);
    Shot(touch);
    // Both hooks are restored before the assertion below, which could end the test early and leave
    // them installed.
    KvxHooks::BeginProcTiming.Restore();
    KvxHooks::EndProcTiming.Restore();
    ASSERT_FALSE(calls.isEmpty());
    // One shot may paint more than once, so the number of calls is not fixed. They must come in
    // pairs, a begin followed directly by its end, which rules out nested timing.
    EXPECT_EQ(calls.size() % 2, 0);
    for (qsizetype i = 0; i + 1 < calls.size(); i += 2) {
        EXPECT_EQ(calls[i], QStringLiteral("begin DrawB"));
        EXPECT_EQ(calls[i + 1], QStringLiteral("end DrawB"));
    }
}

} // namespace
