// Window regions, colour keys, elliptical clipping and pictures of a parent without one child,
// checked by their pixels.
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Forms.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A panel that fills itself with its colour.
class Filled : public TCustomControl
{
public:
    // Owner and parent are separate arguments because a panel can sit inside another panel while
    // the form remains its owner.
    Filled(TComponent *owner, TWinControl *parent, const QRect &bounds, TColor color)
        : TCustomControl(owner)
    {
        SetParent(parent);
        SetBoundsRect(bounds);
        SetColor(color);
    }
};

// A windowless box painted in its colour.
class TColorBox : public TGraphicControl
{
public:
    TColorBox(TComponent *owner, TWinControl *parent, const QRect &bounds, TColor color)
        : TGraphicControl(owner)
    {
        SetParent(parent);
        SetBoundsRect(bounds);
        SetColor(color);
    }

protected:
    // The box has no window of its own, so it shows up in a picture when its parent has it paint.
    void Paint() override
    {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
    }
};

// Converts the pixel to a TColor so that tests can compare it directly with the colour constants.
TColor PixelOf(const QImage &image, int x, int y)
{
    return QColorToColor(image.pixelColor(x, y));
}

// The test framework creates a new fixture for each test, so regions, colour keys and child
// controls do not carry over. A test starts with a hidden blue form of 200 by 150.
struct Shapes : testing::Test
{
    void SetUp() override
    {
        Form.reset(new TForm(nullptr));
        Form->SetBounds(0, 0, 200, 150);
        Form->SetColor(clBlue);
    }
    std::unique_ptr<TForm> Form;
};

} // namespace

TEST_F(Shapes, RegionLeavesTheParentShowingOutsideIt)
{
    auto *panel = new Filled(Form.get(), Form.get(), QRect(20, 20, 100, 60), clRed);
    // The region is in the panel's own coordinates. The panel starts at (20, 20), so form pixel
    // (70, 50) is its centre (50, 30), and (22, 22) is its corner point (2, 2).
    panel->SetWindowRegion(QRegion(0, 0, 100, 60, QRegion::Ellipse));
    Form->Show();
    const QImage picture = Form->Handle()->grab().toImage();
    EXPECT_EQ(PixelOf(picture, 70, 50), clRed) << "the middle of the ellipse";
    EXPECT_EQ(PixelOf(picture, 22, 22), clBlue) << "a corner outside the ellipse";
    EXPECT_EQ(PixelOf(picture, 118, 78), clBlue);
    EXPECT_EQ(PixelOf(picture, 21, 50), clRed) << "the ellipse's left edge";

    // An empty region removes the shape and does not hide the panel: the corner that was blue is
    // red again.
    panel->SetWindowRegion(QRegion());
    EXPECT_EQ(PixelOf(Form->Handle()->grab().toImage(), 22, 22), clRed) << "whole again";
}

TEST_F(Shapes, ColourKeyCutsTheKeyedPixelsOutOfTheWindow)
{
    Form->SetColor(clFuchsia);
    new TColorBox(Form.get(), Form.get(), QRect(10, 10, 40, 30), clRed);
    // This child has the key colour itself, so it can show that the key is not applied inside
    // windowed children.
    new Filled(Form.get(), Form.get(), QRect(120, 80, 30, 30), clFuchsia);
    Form->SetTransparentColorValue(clFuchsia);
    Form->SetTransparentColor(true);
    Form->Show();
    // The mask is derived from painted pixels, so it is read after a paint has been forced.
    Form->Handle()->grab(); // paints the form once
    const QRegion shape = Form->Handle()->mask();
    EXPECT_TRUE(shape.contains(QPoint(10, 10))) << "the painted box shows";
    // The box covers x from 10 to 49 and y from 10 to 39, so this is its last pixel and (50, 40)
    // is the first one diagonally outside.
    EXPECT_TRUE(shape.contains(QPoint(49, 39)));
    EXPECT_FALSE(shape.contains(QPoint(50, 40))) << "the keyed background does not";
    EXPECT_FALSE(shape.contains(QPoint(5, 100)));
    EXPECT_TRUE(shape.contains(QPoint(130, 90))) << "a windowed child shows whole";

    Form->SetTransparentColor(false);
    // For a widget an empty mask means that none is set, so the form is a full rectangle again.
    EXPECT_TRUE(Form->Handle()->mask().isEmpty());
}

TEST(CanvasClip, EllipticalClipPaintsOnlyInsideTheEllipse)
{
    TBitmap bitmap(40, 20);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(QRect(0, 0, 40, 20));
    // The clip limits what is painted from here on. The white already laid down stays and marks
    // the pixels that the navy fill must not reach.
    bitmap.Canvas()->SetClipEllipse(QRect(0, 0, 40, 20));
    bitmap.Canvas()->Brush()->SetColor(clNavy);
    bitmap.Canvas()->FillRect(QRect(0, 0, 40, 20));
    // The image is bound once and read again after the last fill, so it has to follow later
    // painting on the bitmap.
    const QImage &image = bitmap.Image();
    const QRegion ellipse(0, 0, 40, 20, QRegion::Ellipse);
    int inside = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            const TColor expected = ellipse.contains(QPoint(x, y)) ? clNavy : clWhite;
            ASSERT_EQ(PixelOf(image, x, y), expected) << x << "," << y;
            inside += expected == clNavy;
        }
    }
    // An ellipse fills pi/4 of its box, here about 628 of 800 pixels. The bounds leave room for
    // rounding at the edge and rule out an empty or full ellipse, which the loop alone would
    // accept.
    EXPECT_GT(inside, 500);
    EXPECT_LT(inside, 700) << "about pi/4 of the 800 pixels";

    // The corner pixel was white in the loop above. The brush is still navy, so this fill reaches
    // it once the clip is gone.
    bitmap.Canvas()->SetClipRegion(std::nullopt);
    bitmap.Canvas()->FillRect(QRect(0, 0, 1, 1));
    EXPECT_EQ(PixelOf(image, 0, 0), clNavy) << "the clip lifted";
}

TEST_F(Shapes, CaptureOfAParentLeavesTheCapturingControlOut)
{
    auto *label = new TColorBox(Form.get(), Form.get(), QRect(10, 10, 30, 20), clRed);
    auto *glass = new Filled(Form.get(), Form.get(), QRect(60, 10, 50, 50), clLime);
    // Its position is relative to the glass panel at (60, 10), so it covers form pixels from (65,
    // 15) to (74, 24), and (67, 17) tests it.
    auto *inner = new Filled(Form.get(), glass, QRect(5, 5, 10, 10), clYellow);
    auto *other = new Filled(Form.get(), Form.get(), QRect(120, 10, 40, 40), clGreen);
    Q_UNUSED(inner);
    Form->Show();

    TBitmap picture;
    Form->CaptureTo(picture, glass);
    ASSERT_EQ(picture.Width(), 200);
    ASSERT_EQ(picture.Height(), 150);
    const QImage &withoutGlass = picture.Image();
    EXPECT_EQ(PixelOf(withoutGlass, 20, 20), clRed);
    EXPECT_EQ(PixelOf(withoutGlass, 80, 30), clBlue) << "the glass panel is not there";
    EXPECT_EQ(PixelOf(withoutGlass, 67, 17), clBlue) << "nor its child";
    EXPECT_EQ(PixelOf(withoutGlass, 140, 30), clGreen);

    // The same bitmap is filled again. Glass and its child must be back, which shows that leaving
    // a control out lasts for a single capture.
    Form->CaptureTo(picture, label);
    EXPECT_EQ(PixelOf(picture.Image(), 20, 20), clBlue) << "a windowless control left out";
    EXPECT_EQ(PixelOf(picture.Image(), 80, 30), clLime);
    EXPECT_EQ(PixelOf(picture.Image(), 67, 17), clYellow);
    Q_UNUSED(other);

    // The label paints again in the form's own picture.
    EXPECT_EQ(PixelOf(Form->Handle()->grab().toImage(), 20, 20), clRed);
}
