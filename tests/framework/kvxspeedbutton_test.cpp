// The nice speed button: which face picture it takes, the glyph cell and face of each state,
// and when its cached faces are rebuilt. Faces are small synthetic pictures put in the image
// source; pixels come from the form's grab, since the button has no window of its own.

#include "ButtonFixtures.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "framework/controls/KvxSpeedButton.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Messages.h"
#include "tests/framework/StartupModules.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Three state faces side by side, each a 3 x 3 grid of cell x cell squares coloured by state.
QRgb StateColor(int state)
{
    return qRgb(40 + 90 * state, 200 - 60 * state, 30);
}

void SetFace(TImage *image, int width, int height, const std::function<QRgb(int x)> &colorAt)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            picture.setPixel(x, y, colorAt(x));
    TBitmap bitmap;
    bitmap.AssignImage(picture);
    TPicture holder;
    holder.SetGraphic(&bitmap);
    image->Picture()->Assign(&holder);
}

void SetStateFace(TImage *image, int cell)
{
    SetFace(image, 9 * cell, 3 * cell, [cell](int x) { return StateColor(x / (3 * cell)); });
}

void SetSolidFace(TImage *image, int width, int height, TColor color)
{
    SetFace(image, width, height, [color](int) { return ColorToQColor(color).rgb(); });
}

class NiceSpeedButton : public ImageSourceSuite
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 120);
        Form->SetColor(clNavy);
        Form->Show();
        Button = new TKvxNiceSpeedButton(Form.get());
        Button->SetParent(Form.get());
        Button->SetBounds(10, 10, 80, 30);
    }

    static TKvxImageSource1 &Graf() { return *GlobalImageSource->GrafSource(); }
    // A pixel of the button, at button coordinates.
    QColor At(int x, int y) const
    {
        return Form->Handle()->grab().toImage().pixelColor(Button->Left() + x, Button->Top() + y);
    }

    std::unique_ptr<TForm> Form;
    TKvxNiceSpeedButton *Button = nullptr;
};

TEST_F(NiceSpeedButton, TipBulinaChoosesTheFacePicture)
{
    const TColor colors[] = {clRed, clLime, clBlue, clYellow, clFuchsia};
    TImage *faces[] = {Graf().BtnFace1, Graf().BtnFace2, Graf().BtnFace3, Graf().BtnFace4,
                       Graf().BtnFace19};
    for (int i = 0; i < 5; ++i)
        SetSolidFace(faces[i], 27, 9, colors[i]);
    struct Case
    {
        int Tip;
        TColor Face;
    };
    // 3 is the glass button's cut-corner face; the speed button keeps the first one for it.
    const Case cases[] = {{1, clRed},      {2, clLime}, {3, clRed},  {4, clYellow},
                          {19, clFuchsia}, {0, clRed},  {-1, clRed}, {20, clRed}};
    for (const Case &c : cases) {
        Button->SetTipBulina(c.Tip);
        EXPECT_EQ(At(40, 15), ColorToQColor(c.Face)) << c.Tip;
    }
}

TEST_F(NiceSpeedButton, AFaceTooSmallToTileLeavesTheBackgroundFill)
{
    for (const QSize size : {QSize(27, 2), QSize(8, 30)}) {
        SetSolidFace(Graf().BtnFace1, size.width(), size.height(), clRed);
        Button->SetTipBulina(1); // drops the faces cached with the previous picture
        EXPECT_EQ(At(40, 15), ColorToQColor(clNavy)) << size.width() << " x " << size.height();
        EXPECT_EQ(At(0, 0), ColorToQColor(clNavy)) << size.width() << " x " << size.height();
    }
}

TEST_F(NiceSpeedButton, EachStateShowsItsFaceAndGlyphCell)
{
    SetStateFace(Graf().BtnFace1, 4);
    // Cells: normal yellow, disabled gray, hot and down lime; the white corner is the key.
    TBitmap strip;
    strip.SetSize(48, 16);
    const TColor cells[] = {clYellow, clGray, clLime};
    for (int i = 0; i < 3; ++i) {
        strip.Canvas()->Brush()->SetColor(cells[i]);
        strip.Canvas()->FillRect(QRect(16 * i, 0, 16, 16));
    }
    strip.Canvas()->SetPixels(0, 0, clWhite);
    TPicture picture;
    picture.SetGraphic(&strip);
    Button->SetGlyph_Pict(&picture);
    Button->SetGroupIndex(1);
    Button->SetAllowAllUp(true);

    // Automatic margins put the glyph at x 20 .. 35, y 7 .. 22; the corner (1, 1) shows only the
    // face.
    auto expect = [&](const char *what, int faceState, TColor glyph) {
        EXPECT_EQ(At(1, 1).rgb(), StateColor(faceState)) << what;
        EXPECT_EQ(At(27, 15), ColorToQColor(glyph)) << what;
    };
    expect("normal", 0, clYellow);
    Button->Perform(CM_MOUSEENTER, 0, 0);
    expect("mouse in control", 1, clLime);
    Button->SetDown(true);
    expect("down under the mouse", 2, clLime);
    Button->Perform(CM_MOUSELEAVE, 0, 0);
    expect("down after the mouse left", 2, clLime);
    Button->SetDown(false);
    expect("up again", 0, clYellow);
    Button->SetEnabled(false);
    expect("disabled", 0, clGray);
}

// Counts its paints, so that a test sees whether a change asked for one.
class PaintCountingSpeedButton : public TKvxNiceSpeedButton
{
public:
    using TKvxNiceSpeedButton::TKvxNiceSpeedButton;
    int Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        TKvxNiceSpeedButton::Paint();
    }
};

TEST_F(NiceSpeedButton, ANonFlatButtonRepaintsWhenTheMouseEntersAndLeaves)
{
    auto *button = new PaintCountingSpeedButton(Form.get());
    button->SetParent(Form.get());
    button->SetBounds(100, 10, 80, 30);
    ASSERT_FALSE(button->Flat());
    for (const unsigned message : {CM_MOUSEENTER, CM_MOUSELEAVE}) {
        QApplication::processEvents();
        button->Paints = 0;
        button->Perform(message, 0, 0);
        QApplication::processEvents();
        EXPECT_GT(button->Paints, 0) << (message == CM_MOUSEENTER ? "in" : "out");
    }
}

TEST_F(NiceSpeedButton, ANewParentColourRebuildsTheFaces)
{
    // Without a face picture the face is the parent's colour, cached with the faces.
    SetSolidFace(Graf().BtnFace1, 0, 0, clRed);
    EXPECT_EQ(At(40, 15), ColorToQColor(clNavy));
    EXPECT_NE(Button->FaceStatus, 0);
    Form->SetColor(clMaroon);
    EXPECT_EQ(At(40, 15), ColorToQColor(clMaroon));

    auto *panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    panel->SetBounds(0, 0, 200, 100);
    panel->SetColor(clTeal);
    Button->SetParent(panel);
    EXPECT_EQ(At(40, 15), ColorToQColor(clTeal)) << "a panel parent gives its colour";
}

TEST_F(NiceSpeedButton, IsMadeByNameWithItsPropertiesAsText)
{
    StartModule(QStringLiteral("KvxButtons"));
    EXPECT_TRUE(GetClass(QStringLiteral("TKvxNiceSpeedButton")));
    SetPropAsString(Button, "Kind", "mkSave");
    SetPropAsString(Button, "TipBulina", "4");
    EXPECT_EQ(Button->Kind(), mkSave);
    EXPECT_EQ(Button->TipBulina(), 4);
}

} // namespace
