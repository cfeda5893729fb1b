/*
 * Paints a speed button from cached faces that hold face and glyph, with the caption drawn on top
 * at every paint. Changes of kind, face number or own picture go through DropFaces, and the next
 * Paint rebuilds. Paint also drops the cache when the colour behind the button changes, then asks
 * KvxButtonLayout for positions and has KvxPaintCachedFace show the face for the current state.
 */
#include "framework/controls/KvxSpeedButton.h"

#include "framework/controls/KvxButtonLayout.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxGlassFace.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ButtonCaptions.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"

#include <mutex>

TKvxNiceSpeedButton::TKvxNiceSpeedButton(TComponent *owner)
    : TSpeedButton(owner)
{
    if (!ParentFont())
        Font()->SetHeight(-11);
    SetBounds(0, 0, 36, 16);
    SetControlStyle(TControlStyle(csCaptureMouse | csOpaque));
    SetParentFont(true);
    SetParentColor(true);
    FBmp = std::make_unique<TBitmap>();
    FGlifa = std::make_unique<TBitmap>();
    FPict = std::make_unique<TPicture>();
    FButtonFace = std::make_unique<TPicture>();
}

TKvxNiceSpeedButton::~TKvxNiceSpeedButton() = default;

// Glyph and face are composed into one bitmap, so a change of either makes the cached ones
// useless. FaceStatus 0 makes the next Paint rebuild them, and Invalidate asks for that paint.
void TKvxNiceSpeedButton::DropFaces()
{
    BackColor = 1;
    FaceStatus = 0;
    Invalidate();
}

void TKvxNiceSpeedButton::SetKind(TKvxButtonKind value)
{
    FKind = value;
    DropFaces();
}

void TKvxNiceSpeedButton::SetTipBulina(int value)
{
    FBulina = value;
    DropFaces();
}

void TKvxNiceSpeedButton::SetGlyph_Pict(TPicture *value)
{
    FPict->Assign(value);
    DropFaces();
}

void TKvxNiceSpeedButton::SetCentered(bool value)
{
    if (FCentered == value)
        return;
    FCentered = value;
    Invalidate();
}

const TGraphic *TKvxNiceSpeedButton::GlyphPicture() const
{
    const TGraphic *picture = FPict->Graphic();
    // The button's own picture wins; the kind's is used only when that is missing or empty and the
    // kind is not mkCustom. The result may still be null or empty, which Paint tests before using
    // its size.
    if (FKind != mkCustom && (!picture || picture->Empty()) && GlobalImageSource &&
        GlobalImageSource->BtnGraf())
        picture = GlobalImageSource->BtnGraf()->BtnGetGraphic(FKind);
    return picture;
}

const TGraphic *TKvxNiceSpeedButton::FacePicture() const
{
    if (!GlobalImageSource)
        return nullptr;
    TKvxImageSource1 *graf = GlobalImageSource->GrafSource();
    // No own face picture and no corner cutting here: 3 (the glass button's cut-corner face) and
    // every value outside 2 .. 19 fall back to the first face.
    TImage *faces[] = {graf->BtnFace1,  graf->BtnFace1,  graf->BtnFace2,  graf->BtnFace1,
                       graf->BtnFace4,  graf->BtnFace5,  graf->BtnFace6,  graf->BtnFace7,
                       graf->BtnFace8,  graf->BtnFace9,  graf->BtnFace10, graf->BtnFace11,
                       graf->BtnFace12, graf->BtnFace13, graf->BtnFace14, graf->BtnFace15,
                       graf->BtnFace16, graf->BtnFace17, graf->BtnFace18, graf->BtnFace19};
    // The range test keeps the index inside the table's 20 entries: 7 gives BtnFace7, 3 gives
    // BtnFace1 through the table, and 25 falls back to index 1.
    TImage *image = faces[FBulina >= 2 && FBulina <= 19 ? FBulina : 1];
    return image && image->Picture() ? image->Picture()->Graphic() : nullptr;
}

void TKvxNiceSpeedButton::Paint()
{
    TCanvas &canvas = *Canvas();
    const int W = Width(), H = Height();
    // BackColor still holds the colour of the last paint here, so it is saved before being
    // replaced.
    const TColor previous = BackColor;
    TWinControl *parent = Parent();
    BackColor = parent && (dynamic_cast<TPanel *>(parent) || dynamic_cast<TForm *>(parent))
                    ? parent->Color()
                    : Color();
    // The parent's colour is compared on every paint, so a new one rebuilds the faces.
    if (BackColor != previous || (ComponentState() & csDesigning))
        FaceStatus = 0;

    // Setting the count notifies a change; only an actual change may repaint.
    if (NumGlyphs() != 3)
        SetNumGlyphs(3);
    const TGraphic *picture = GlyphPicture();
    if (picture && !picture->Empty())
        FBmp->SetSize(picture->Width(), picture->Height());

    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(QRect(0, 0, W, H));
    canvas.Font()->Assign(Font());
    canvas.Pen()->SetColor(Color());
    // A cell is a third of the strip, matching the count of 3 forced above: 48 x 16 gives 16 x 16.
    GlyphWidth = FBmp->Width() / 3;
    GlyphHeight = FBmp->Height();

    const QString lines = ButtonCaptionLines(Caption());
    // Ampersands would widen the measured size, so they are removed for it; an enabled caption is
    // still drawn from the text that has them.
    const QString measured = QString(lines).remove(QLatin1Char('&'));
    const unsigned format = ButtonCaptionFormat(lines);
    QSize extent;
    if (!lines.isEmpty()) {
        QRect r(0, 0, qMax(1, Screen->Width() / 2), 0);
        canvas.DrawText(measured, r, format | DT_CALCRECT);
        extent = r.size();
    }

    TKvxLayoutInput in;
    in.Width = W;
    in.Height = H;
    in.GlyphWidth = GlyphWidth;
    in.GlyphHeight = GlyphHeight;
    in.TextWidth = extent.width();
    in.TextHeight = extent.height();
    in.Margin = Margin();
    in.Spacing = Spacing();
    in.Layout = Layout();
    in.Centered = FCentered;
    in.Rules = TKvxLayoutRules::Glass;
    const TKvxLayout at = KvxButtonLayout(in);

    const bool down = Down() || State() == bsDown || State() == bsExclusive;
    const bool hot = MouseInControl();
    const int state = !Enabled() ? 3 : down ? 2 : hot ? 1 : 0;
    KvxPaintCachedFace(canvas, FGlifa, FaceStatus, state, W, H, [&](TBitmap &face) {
        TKvxGlassFaceRecipe recipe;
        recipe.Width = W;
        recipe.Height = H;
        recipe.Face = FacePicture();
        // Faces and glyph cells are numbered differently. Disabled (3) uses the normal face 0 with
        // glyph cell 1; hot (1) and pressed (2) have faces of their own but share glyph cell 2.
        recipe.FaceState = state == 2 ? 2 : state == 1 ? 1 : 0;
        recipe.BackColor = BackColor;
        recipe.Glyph = picture;
        recipe.GlyphCell = state == 3 ? 1 : state == 0 ? 0 : 2;
        recipe.GlyphAt = at.Glyph;
        KvxComposeGlassFace(face, FBmp, recipe);
    });

    if (!lines.isEmpty()) {
        canvas.Brush()->SetStyle(bsClear);
        // The caption starts at least 3 pixels in, and a Tag of -9990 or less adds 8: a computed x
        // of 1 becomes 3, or 11 with such a Tag.
        const int x = qMax(at.Caption.x(), 3) + (Tag() <= -9990 ? 8 : 0);
        QRect r(QPoint(x, at.Caption.y()), extent);
        if (Enabled()) {
            canvas.Font()->SetColor(EmphasizeColor(Font()->Color(), 10, 5));
            if (down)
                r.translate(1, 1);
            DrawAccelText(canvas, lines, r, format, clRed);
        } else {
            // A disabled caption is drawn without its ampersands and does not take the one-pixel
            // shift of a pressed button.
            DrawColoredText(canvas, r, measured, DT_CENTER | DT_WORDBREAK, 0x808080);
        }
    }
}

void TKvxNiceSpeedButton::MouseEnter()
{
    TSpeedButton::MouseEnter();
    // Paint chooses the hot face from MouseInControl, so entering needs a repaint; with Flat set
    // this is left to the inherited handler.
    if (!Flat())
        Invalidate();
}

void TKvxNiceSpeedButton::MouseLeave()
{
    TSpeedButton::MouseLeave();
    if (!Flat())
        Invalidate();
}

void RegisterKvxSpeedButtonClass()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TKvxNiceSpeedButton>(); });
}
