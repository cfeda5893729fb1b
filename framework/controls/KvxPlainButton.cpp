/*
 * Lays out, paints and drives an owner-drawn push button. The setters for its look store a value
 * and ask for a repaint; DrawItem then paints the face and hands the remaining rectangle to
 * DrawGlyphAndCaption, which measures glyph and caption, has PlainButtonLayout place them and
 * draws them. WndProc turns focus and mouse messages into the hot flag that DrawItem reads for
 * light buttons. A click is recorded first, then goes to the inherited handler and last to a
 * parent toolbar.
 */
#include "framework/controls/KvxPlainButton.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/ToolkitClasses.h"

#include <QPointer>

#include <mutex>

namespace {

// This platform draws its controls in the new, flat style.
constexpr bool NewStyleControls = true;

TBitmap *KindStrip(TKvxButtonKind kind)
{
    if (!GlobalImageSource || !GlobalImageSource->BtnImg())
        return nullptr;
    return GlobalImageSource->BtnImg()->BtnGetImage(kind);
}

} // namespace

// Works along the layout's axis first and adds inner's corner only at the end. In a room 100 wide
// with a 16 wide glyph on the left and a 40 wide text, margin -1 and spacing 0 give a margin of 50
// - 28 = 22, so the text starts at 38.
TPlainButtonPlaces PlainButtonLayout(const QRect &inner, const QSize &glyph, const QSize &text,
                                     TButtonLayout layout, int margin, int spacing)
{
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    const QSize c = inner.size();
    // Sizes along the layout's axis.
    const int ca = horizontal ? c.width() : c.height();
    const int g = horizontal ? glyph.width() : glyph.height();
    const int t = horizontal ? text.width() : text.height();
    // This must come before the -1 tests: with one part missing, a spacing of -1 becomes 0, and a
    // margin of -1 then centres the other part instead of splitting the room into thirds.
    if (text.width() == 0 || glyph.width() == 0)
        spacing = 0;
    if (margin == -1) {
        if (spacing == -1) {
            // Before, between and after get a third each: (100 - 56) / 3 = 14 puts the glyph at 14
            // and the text at 44, and the rounding remainder falls at the far end.
            margin = (ca - (g + t)) / 3;
            spacing = margin;
        } else {
            margin = ca / 2 - (g + spacing + t) / 2;
        }
    } else if (spacing == -1) {
        // Centres the text in what the glyph leaves free: with margin 4 the spacing is (100 - 4 -
        // 16) / 2 - 20 = 20, so the text covers 40 to 80 of the free 20 to 100.
        spacing = (ca - margin - g) / 2 - t / 2;
    }
    QPoint gp;
    QPoint tp;
    if (horizontal) {
        gp.setY(c.height() / 2 - glyph.height() / 2);
        tp.setY(c.height() / 2 - text.height() / 2);
    } else {
        gp.setX(c.width() / 2 - glyph.width() / 2);
        tp.setX(c.width() / 2 - text.width() / 2);
    }
    switch (layout) {
    case blGlyphLeft:
        gp.setX(margin);
        tp.setX(gp.x() + g + spacing);
        break;
    case blGlyphRight:
        gp.setX(c.width() - margin - g);
        tp.setX(gp.x() - spacing - t);
        break;
    case blGlyphTop:
        gp.setY(margin);
        tp.setY(gp.y() + g + spacing);
        break;
    case blGlyphBottom:
        gp.setY(c.height() - margin - g);
        tp.setY(gp.y() - spacing - t);
        break;
    }
    return {gp + inner.topLeft(), QRect(tp + inner.topLeft(), text)};
}

// ---------------------------------------------------------------------------------------------
// TKvxButton

TKvxButton::TKvxButton(TComponent *owner)
    : TKvxButton(owner, mkCustom)
{}

TKvxButton::TKvxButton(TComponent *owner, TKvxButtonKind kind)
    : TButton(owner)
    , FKind(kind)
    , FMarks(this)
{
    Prefix = QStringLiteral("KXQ_MButt");
    if (!ParentFont())
        Font()->SetHeight(-11);
    SetUp();
    // The kind is known only now that the base is built, so an owning toolbar hears of the
    // button as the last step.
    if (auto *filer = dynamic_cast<IKvxKindSlots *>(owner))
        filer->KindSlotChanged(this, mkCustom, FKind);
}

TKvxButton::~TKvxButton() = default;

void TKvxButton::SetUp()
{
    SetControlStyle((ControlStyle() & ~TControlStyle(csDoubleClicks)) | csCaptureMouse);
    FGlyph = std::make_unique<TBitmap>();
    // The inherited setter leaves MRAssigned false, so a later SetKind can still supply the kind's
    // modal result.
    TButton::SetModalResult(0);
    FStyle = bsAutoDetect;
    FLightButton = true;
    const TKvxBtnInfo &row = KindDefaults(FKind);
    SetText(row.Caption);
    FColor = ColorFromText(QStringLiteral("clBtnFace"));
    FMargin = -1;
    FSpacing = 0;
    FNumGlyphs = 3;
    FDisableColor = -1;
    FButtonLayout = blGlyphLeft;
    FCaption = true;
    SetBounds(Left(), Top(), row.Width, 40);
}

void TKvxButton::SetColor(TColor value)
{
    // DrawItem calls this while painting add kinds, so the return on an equal colour is what stops
    // each paint from asking for another.
    if (value == FColor)
        return;
    if (value != 0) {
        FColor = value;
    } else if (Parent() &&
               (qobject_cast<TCustomPanel *>(Parent()) || qobject_cast<TCustomForm *>(Parent()))) {
        // Black is the designer's "take the colour around it".
        FColor = Parent()->Color();
    }
    Invalidate();
}

void TKvxButton::SetLightButton(bool value)
{
    if (value == FLightButton)
        return;
    FLightButton = value;
    Invalidate();
}

void TKvxButton::SetGlyph(TBitmap *value)
{
    if (value)
        FGlyph->Assign(value);
    else
        FGlyph->Dormant();
    Invalidate();
}

// An explicit 0 counts as assigned too. Code that only fills in a default has to call the
// inherited setter, as SetUp and SetKind do.
void TKvxButton::SetModalResult(int value)
{
    TButton::SetModalResult(value);
    MRAssigned = true;
}

void TKvxButton::SetCaptionVisible(bool value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    Invalidate();
}

// Only an empty caption is replaced, so a button that already shows one kind's caption keeps it
// when the kind changes.
void TKvxButton::SetKind(TKvxButtonKind value)
{
    if (value == FKind)
        return;
    const TKvxBtnInfo &row = KindDefaults(value);
    if (Text().isEmpty())
        SetText(row.Caption);
    if (!MRAssigned)
        TButton::SetModalResult(row.ModalResult);
    const TKvxButtonKind old = FKind;
    // FKind is stored before the parent is told, so a callback that reads Kind() sees the new
    // value; the previous one is passed along.
    FKind = value;
    if (auto *filer = dynamic_cast<IKvxKindSlots *>(Parent()))
        filer->KindSlotChanged(this, old, value);
    Invalidate();
}

void TKvxButton::SetStyle(TButtonStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Invalidate();
}

void TKvxButton::SetMargin(int value)
{
    if (value == FMargin)
        return;
    FMargin = value;
    Invalidate();
}

void TKvxButton::SetSpacing(int value)
{
    if (value == FSpacing)
        return;
    FSpacing = value;
    Invalidate();
}

void TKvxButton::SetNumGlyphs(int value)
{
    if (value == FNumGlyphs || value == 0)
        return;
    FNumGlyphs = value;
    Invalidate();
}

void TKvxButton::SetButtonLayout(TButtonLayout value)
{
    if (value == FButtonLayout)
        return;
    FButtonLayout = value;
    Invalidate();
}

void TKvxButton::SetIsBold(bool value)
{
    if (value == FIsBold)
        return;
    FIsBold = value;
    Font()->SetStyle(value ? TFontStyles(fsBold) : TFontStyles());
    Invalidate();
}

void TKvxButton::SetButtonStyle(bool isDefault)
{
    if (isDefault == IsFocused)
        return;
    IsFocused = isDefault;
    TButton::SetButtonStyle(isDefault);
    Refresh();
}

void TKvxButton::Loaded()
{
    TButton::Loaded();
    if (LargeFonts && Font()->Size() == 8)
        Font()->SetSize(ControlFontSize);
}

void TKvxButton::Click()
{
    QPointer<TKvxButton> guard(this);
    // Recording comes before the handler because the handler may free the button or change its
    // caption. The toolbar comes last and gets the kind as it stands after the handler.
    AddWiz();
    TButton::Click();
    // OnClick may free the button.
    if (!guard)
        return;
    if (auto *toolbar = dynamic_cast<IKvxClickMe *>(Parent()))
        toolbar->ClickMe(FKind);
}

void TKvxButton::AddWiz()
{
    if (!FaraAddWiz)
        RecordButtonClick(this, Text());
}

void TKvxButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (TranslationMode && button == mbRight) {
        KvxHooks::OpenTranslationEditor(this);
        return;
    }
    TButton::MouseDown(button, shift, x, y);
}

void TKvxButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (IsColorButton && button == mbRight) {
        const TColor c = KvxHooks::ChooseControlColor(FColor);
        // SetColor's rule for 0 applies here as well: picking black on a panel or form takes the
        // parent's colour.
        if (c != FColor)
            SetColor(c);
    }
    TButton::MouseUp(button, shift, x, y);
}

void TKvxButton::SetHot(bool value)
{
    if (value == FDrawFace)
        return;
    FDrawFace = value;
    Invalidate();
}

void TKvxButton::Dispatch(TMessage &message)
{
    FMarks.Dispatch(message, [this](TMessage &m) { TButton::Dispatch(m); });
}

void TKvxButton::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case CM_ENABLEDCHANGED:
        TButton::WndProc(message);
        Invalidate();
        return;
    case CM_ENTER:
        TButton::WndProc(message);
        SetHot(true);
        return;
    case CM_EXIT:
        TButton::WndProc(message);
        SetHot(false);
        return;
    case CM_MOUSEENTER: {
        TButton::WndProc(message);
        // Among light buttons the focus follows the mouse, so the hot face stays on one.
        auto *active = qobject_cast<TKvxButton *>(Screen->ActiveControl());
        // Focus is taken only from another light TKvxButton; when, say, an edit field has it,
        // moving the mouse over this button lights the face but leaves the focus there.
        if (FLightButton && active && active != this && active->LightButton() && CanFocus())
            SetFocus();
        SetHot(true);
        return;
    }
    case CM_MOUSELEAVE:
        TButton::WndProc(message);
        // A focused button stays hot after the mouse has gone; CM_EXIT clears the flag when the
        // focus leaves, even with the mouse still over the button.
        if (!Focused())
            SetHot(false);
        return;
    default:
        TButton::WndProc(message);
    }
}

void TKvxButton::DrawItem(const TDrawItemStruct &item)
{
    TCanvas &canvas = *item.Canvas;
    const bool down = item.ItemState & ODS_SELECTED;
    const bool focusedItem = item.ItemState & ODS_FOCUS;
    const TButtonState state = !Enabled() ? bsDisabled : down ? bsDown : bsUp;
    const bool flat = (FStyle == bsAutoDetect && NewStyleControls) || FStyle == bsNew;
    const QRect client = item.ItemRect;

    if (IsAddKind(FKind)) {
        // The panel's colour is taken before the fill, so the first paint already wears it.
        if (qobject_cast<TCustomPanel *>(Parent()))
            SetColor(Parent()->Color());
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(FColor);
        canvas.FillRect(client);
        DrawGlyphAndCaption(canvas, client, state);
        return;
    }
    canvas.Font()->Assign(Font());
    if (flat && !FLightButton && (focusedItem || IsFocused))
        canvas.Font()->SetStyle(canvas.Font()->Style() | fsBold);
    const int bevelWidth = flat ? 1 : 2;
    const bool designing = ComponentState() & csDesigning;
    QRect inner = client;
    // A non-light button shows its face at all times. A light one gets a face only while hot or in
    // the designer, drawn flat whatever its style and without the focus mark; otherwise it is a
    // plain fill and inner stays the whole client area.
    if (!FLightButton) {
        inner = DrawButtonFace(canvas, client, bevelWidth, flat, down, focusedItem || IsFocused,
                               FColor, TPressedBevel::Plain);
    } else if (FDrawFace || designing) {
        inner = DrawButtonFace(canvas, client, bevelWidth, true, down, false, FColor,
                               TPressedBevel::Plain);
    } else {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(FColor);
        canvas.FillRect(client);
    }
    const QRect text = DrawGlyphAndCaption(canvas, inner, state);
    if (!FLightButton && focusedItem) {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(FColor);
        // The flat look frames the face 2 pixels in, so a 75 x 25 button gets a 71 x 21 frame; the
        // classic look puts the frame 1 pixel outside the caption's rectangle.
        QRect focus = flat ? client.adjusted(2, 2, -2, -2) : text.adjusted(-1, -1, 1, 1);
        if (flat && down)
            focus.translate(-1, -1);
        canvas.DrawFocusRect(focus);
    }
}

QRect TKvxButton::DrawGlyphAndCaption(TCanvas &canvas, const QRect &inner, TButtonState state)
{
    if (FKind == mkRecord || FKind == mkPrint || FKind == mkFoaie)
        SetButtonPanelsParentColor(this);

    // A glyph of the button's own wins over the kind's strip. With neither, glyph stays 0 x 0,
    // which also makes the layout drop the spacing.
    const TBitmap *source = FGlyph->Width() >= 1 ? FGlyph.get() : KindStrip(FKind);
    // The strip's background is recoloured on a copy: the kind's strip is the image source's
    // picture, shared by every button of the kind on every background.
    TBitmap strip;
    if (source && !source->Empty())
        strip.Assign(const_cast<TBitmap *>(source));
    const QString caption = FCaption ? Text() : QString();

    QSize glyph(0, 0);
    // A strip of 48 pixels with 3 glyphs has cells of 16. The floor of 1 covers negative counts,
    // which SetNumGlyphs lets through.
    if (!strip.Empty())
        glyph = QSize(strip.Width() / std::max(1, FNumGlyphs), strip.Height());
    QSize text(0, 0);
    canvas.Font()->Assign(Font());
    if (!caption.isEmpty()) {
        QRect measured(0, 0, inner.width(), 0);
        canvas.DrawText(caption, measured, DT_CALCRECT | DT_SINGLELINE);
        text = measured.size();
    }
    const TPlainButtonPlaces places =
        PlainButtonLayout(inner, glyph, text, FButtonLayout, FMargin, FSpacing);

    if (!strip.Empty() && glyph.width() > 0) {
        const int cell = state == bsDisabled ? 1 : state == bsDown ? 2 : 0;
        const int x = cell * glyph.width();
        // The third cell takes all that is left after two, so a division remainder is not lost: 50
        // pixels give cells of 16 and a last one of 18. With two cells nothing is left and the
        // width test skips the drawing.
        const int width = cell == 2 ? strip.Width() - x : glyph.width();
        canvas.Brush()->SetColor(FColor);
        SetBitmapBackColor(&strip, FColor);
        // The key is read after the recolouring, since the pixels to leave out now carry the new
        // colour; it relies on the top-left pixel being background.
        const TColor key = strip.Canvas()->Pixels(0, 0);
        if (width > 0) {
            canvas.DrawTransparent(QRect(places.Glyph, QSize(width, glyph.height())), strip.Image(),
                                   QRect(x, 0, width, glyph.height()), key);
        }
    }
    if (caption.isEmpty())
        return places.Text;
    canvas.Font()->Assign(Font());
    canvas.Brush()->SetStyle(bsClear);
    // A value of -1 means not worked out yet; the shade is derived from FColor on the first paint
    // that has a caption.
    if (FDisableColor == -1)
        FDisableColor = DarkenColor(FColor, 3);
    const unsigned format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (state != bsDisabled)
        DrawAccelText(canvas, caption, places.Text, format, clRed);
    else
        DrawColoredText(canvas, places.Text, caption, format, FDisableColor);
    return places.Text;
}

void RegisterKvxPlainButtonClasses()
{
    RegisterToolkitClasses();
    // The flag guards only this class; the toolkit's own registration above is called each time.
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TKvxButton>(); });
}
