/*
 * Fills image lists from small bitmaps and reads pixels back, either from the stored images or
 * from a canvas they were drawn on. One helper supplies a strip with key-coloured bottom rows, the
 * other white bitmaps that serve as draw targets and as the base of a mask. Indexes shift when an
 * image is deleted, so the order of steps within a test matters.
 */
#include "platform/toolkit/ImgList.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A strip of two 8 x 8 cells, red and blue, whose bottom rows are the key colour fuchsia.
std::unique_ptr<TBitmap> TwoCellStrip()
{
    auto strip = std::make_unique<TBitmap>(16, 8);
    TCanvas &c = *strip->Canvas();
    c.Brush()->SetColor(clRed);
    c.FillRect(QRect(0, 0, 8, 8));
    c.Brush()->SetColor(clBlue);
    c.FillRect(QRect(8, 0, 8, 8));
    c.Brush()->SetColor(clFuchsia);
    // Has to follow the two cell fills, which would cover it; it takes rows 6 and 7.
    c.FillRect(QRect(0, 6, 16, 2));
    return strip;
}

std::unique_ptr<TBitmap> BlankBitmap(int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>(width, height);
    bitmap->Canvas()->Brush()->SetColor(clWhite);
    bitmap->Canvas()->FillRect(QRect(0, 0, width, height));
    return bitmap;
}

} // namespace

TEST(ImageList, MaskedImagesDrawWithoutTheirKeyColour)
{
    TImageList list(nullptr);
    list.SetSize(8, 8);
    const auto strip = TwoCellStrip();
    int changes = 0;
    list.OnChange = [&](QObject *) { ++changes; };
    EXPECT_EQ(list.AddMasked(strip.get(), clFuchsia), 0);
    ASSERT_EQ(list.Count(), 2) << "a strip adds one image per cell";
    EXPECT_EQ(changes, 1);

    const auto target = BlankBitmap(20, 10);
    // Drawn at (2, 1), so target pixel (4, 3) shows image pixel (2, 2), and (4, 8) shows (2, 7), a
    // key-coloured one.
    list.Draw(target->Canvas(), 2, 1, 1);
    EXPECT_EQ(target->Canvas()->Pixels(4, 3), clBlue);
    EXPECT_EQ(target->Canvas()->Pixels(4, 8), clWhite) << "key pixels stay out";
    list.Draw(target->Canvas(), 12, 1, 0, false);
    const TColor greyed = target->Canvas()->Pixels(14, 3);
    EXPECT_NE(greyed, clRed) << "a disabled image is drawn greyed";
    EXPECT_NE(greyed, clWhite);
    EXPECT_EQ(target->Canvas()->Pixels(14, 8), clWhite);

    list.Draw(target->Canvas(), 0, 0, 7);
    list.Draw(target->Canvas(), 0, 0, -1);
    // This corner lies outside both earlier drawings, so an image drawn by mistake would show
    // here.
    EXPECT_EQ(target->Canvas()->Pixels(0, 0), clWhite) << "no image, nothing drawn";
    EXPECT_THROW(list.Delete(2), EListError);
    EXPECT_THROW(list.Replace(-1, strip.get(), nullptr), EListError);
    EXPECT_THROW(list.Image(2), EListError);
}

TEST(ImageList, MaskBitmapsReplaceDeleteAndResize)
{
    TImageList list(nullptr);
    list.SetSize(8, 8);
    const auto strip = TwoCellStrip();
    const auto mask = BlankBitmap(16, 8);
    mask->Canvas()->Brush()->SetColor(clBlack);
    mask->Canvas()->FillRect(QRect(0, 0, 16, 4)); // black: opaque, white: transparent
    list.Add(strip.get(), mask.get());
    // Images 0 and 1 now carry the bitmap mask, 2 and 3 the colour key.
    list.AddMasked(strip.get(), clDefault);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(qAlpha(list.Image(0).pixel(2, 2)), 255);
    EXPECT_EQ(qAlpha(list.Image(0).pixel(2, 5)), 0) << "white mask pixels are transparent";
    EXPECT_EQ(qAlpha(list.Image(3).pixel(2, 7)), 0) << "clDefault keys the bottom-left pixel";

    list.Delete(0);
    // The masked blue cell has moved from index 1 to 0.
    EXPECT_EQ(QColor(list.Image(0).pixel(2, 2)), QColor(Qt::blue));
    const auto green = BlankBitmap(8, 8);
    green->Canvas()->Brush()->SetColor(clGreen);
    green->Canvas()->FillRect(QRect(0, 0, 8, 8));
    list.ReplaceMasked(0, green.get(), clNone);
    EXPECT_EQ(QColor(list.Image(0).pixel(2, 2)), ColorToQColor(clGreen));

    list.SetMasked(false);
    // Since the deletion, index 2 is the blue cell added by colour key, whose row 7 is
    // transparent.
    EXPECT_EQ(QColor(list.Image(2).pixel(2, 7)), QColor(Qt::white))
        << "an unmasked list shows transparent pixels as white";
    list.SetSize(16, 16);
    EXPECT_EQ(list.Count(), 0) << "images of the old size are dropped";
}
