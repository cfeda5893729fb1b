/*
 * Draws and drives labels, push buttons, check boxes, radio buttons and group boxes on a TCanvas.
 * Buttons turn mouse, key and focus messages into a pressed flag, and a change of it invalidates
 * the control. Painting packs that flag with focus and enabled state into an item record, sends it
 * to the control itself as CN_DRAWITEM, and ends in the DrawItem of the concrete class, which uses
 * the shared face and mark helpers. Labels measure their text with the same flags they draw it
 * with, so size and picture agree. Setters store the value first and then refit or repaint, since
 * both read the fields.
 */
#include "platform/toolkit/StdCtrls.h"

#include "platform/toolkit/ButtonClick.h"
#include "platform/toolkit/Forms.h"

#include <QPainter>

// Works from the outside in: each frame shrinks r, and what is left is returned for the caption. A
// focused 75 by 25 face with bevel width 2 loses one pixel per side to the dark frame and two to
// the bevel, leaving 69 by 19. The face is filled before the bevel, which is drawn over its edge.
QRect DrawButtonFace(TCanvas &canvas, const QRect &rect, int bevelWidth, bool flat, bool pressed,
                     bool focused, TColor face, TPressedBevel pressedBevel)
{
    QRect r = rect;
    canvas.Brush()->SetStyle(bsSolid);
    if (focused && !flat) {
        canvas.Brush()->SetColor(clWindowFrame);
        canvas.FrameRect(r);
        r.adjust(1, 1, -1, -1);
    }
    canvas.Brush()->SetColor(face);
    canvas.FillRect(r);
    if (pressed && pressedBevel == TPressedBevel::Plain) {
        canvas.Frame3D(r, clBtnShadow, clBtnHighlight, bevelWidth);
    } else if (pressed) {
        // A flat face stops after this one-pixel edge, whatever its bevel width; a classic one
        // adds the inner ring, so its caption area is the same size pressed or raised.
        canvas.Frame3D(r, clBtnShadow, clBtnHighlight, 1);
        if (bevelWidth > 1 && !flat)
            canvas.Frame3D(r, cl3DDkShadow, cl3DLight, bevelWidth - 1);
    } else if (flat) {
        canvas.Frame3D(r, clBtnHighlight, clBtnShadow, bevelWidth);
    } else {
        canvas.Frame3D(r, clBtnHighlight, cl3DDkShadow, 1);
        if (bevelWidth > 1)
            canvas.Frame3D(r, cl3DLight, clBtnShadow, bevelWidth - 1);
    }
    return r;
}

void DrawCheckMark(TCanvas &canvas, const QRect &rect, TCheckBoxState state, bool enabled,
                   bool radio)
{
    // Grayed shares the button-face background with disabled, so an enabled grayed box still
    // differs from a checked one.
    const QColor back = ColorToQColor(enabled && state != cbGrayed ? clWindow : clBtnFace);
    const QColor mark = ColorToQColor(enabled ? clWindowText : clGrayText);
    canvas.Paint([&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing, radio);
        p.setPen(ColorToQColor(clBtnShadow));
        p.setBrush(back);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, so the box is made smaller by one to stay inside rect.
        const QRect box = rect.adjusted(0, 0, -1, -1);
        if (radio)
            p.drawEllipse(box);
        else
            p.drawRect(box);
        // This return leaves the lambda, not DrawCheckMark; the empty box is already drawn by
        // then.
        if (state == cbUnchecked)
            return;
        p.setPen(Qt::NoPen);
        p.setBrush(state == cbGrayed ? ColorToQColor(clGrayText) : mark);
        const QRect inner = rect.adjusted(3, 3, -3, -3);
        if (radio) {
            p.drawEllipse(inner.adjusted(1, 1, -1, -1));
            return;
        }
        // For a 13-pixel mark at 0,0 the inner square runs from 3 to 9, which gives the points
        // (3,6), (5,9), (9,3) and (5,6): a filled tick whose stroke is three pixels high at the
        // bend.
        const QPolygon tick{QPoint(inner.left(), inner.center().y()),
                            QPoint(inner.left() + inner.width() / 3, inner.bottom()),
                            QPoint(inner.right(), inner.top()),
                            QPoint(inner.left() + inner.width() / 3, inner.bottom() - 3)};
        p.drawPolygon(tick);
    });
}

unsigned AlignmentFlags(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return DT_RIGHT;
    case taCenter:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

// In the Windows text flags, centre and bottom apply to single-line text. TCustomLabel therefore
// does not use this for its layout: its Paint measures the text and moves the rectangle, which
// also works for wrapped lines.
unsigned LayoutFlags(TTextLayout layout)
{
    switch (layout) {
    case tlCenter:
        return DT_VCENTER;
    case tlBottom:
        return DT_BOTTOM;
    default:
        return DT_TOP;
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent *owner)
    : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 17);
}

// Turning the option off leaves the label at its present size, because AdjustBounds then returns
// at once.
void TCustomLabel::SetAutoSize(bool value)
{
    FAutoSize = value;
    AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool value)
{
    if (FWordWrap == value)
        return;
    FWordWrap = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value)
{
    FTransparent = value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value)
{
    FLayout = value;
    Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Invalidate();
}

// With accelerators off an ampersand is drawn as a character and takes up room, so the label must
// be measured again as well as repainted.
void TCustomLabel::SetShowAccelChar(bool value)
{
    FShowAccelChar = value;
    AdjustBounds();
    Invalidate();
}

// Painting and AdjustBounds both take their flags from here; a flag added in one place alone would
// make the measured size differ from the drawn text.
unsigned TCustomLabel::DrawTextFlags() const
{
    unsigned flags = DT_EXPANDTABS | AlignmentFlags(FAlignment);
    flags |= FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    return flags;
}

// The font is copied afresh on each call, so the gray of a disabled label does not linger on the
// canvas once it is enabled again. With DT_CALCRECT in flags, rect is changed to the measured
// size.
void TCustomLabel::DoDrawText(QRect &rect, unsigned flags)
{
    Canvas()->Font()->Assign(Font());
    if (!Enabled())
        Canvas()->Font()->SetColor(clGrayText);
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->DrawText(Caption(), rect, flags);
}

void TCustomLabel::Paint()
{
    if (!FTransparent) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
    }
    QRect rect = ClientRect();
    const unsigned flags = DrawTextFlags();
    if (FLayout != tlTop) {
        // The text's height decides where a centred or bottom layout starts.
        QRect measured = rect;
        DoDrawText(measured, flags | DT_CALCRECT);
        // In a label 40 high with text 17 high the offset is 23: centred text starts 11 down,
        // bottom text 23 down. Text taller than the label gives a negative offset and starts above
        // the top edge.
        const int offset = rect.height() - measured.height();
        rect.setTop(rect.top() + (FLayout == tlCenter ? offset / 2 : offset));
    }
    DoDrawText(rect, flags);
    TGraphicControl::Paint();
}

// Sizing waits while the label loads, since caption, font and layout arrive one by one.
void TCustomLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustBounds();
}

// Without word wrap the text sets both width and height; with it the present width is kept as the
// wrapping limit and the height alone follows. While csLoading is set nothing is fitted, and
// Loaded catches up.
void TCustomLabel::AdjustBounds()
{
    if (!FAutoSize || (ComponentState() & csLoading))
        return;
    QRect rect = ClientRect();
    // A width this large keeps the present size of the label from limiting the measurement.
    if (!FWordWrap)
        rect.setWidth(0x7FFF);
    // A blank stands in for an empty caption, so the label keeps the height of a line instead of
    // collapsing.
    const QRect needed =
        TextExtent(Caption().isEmpty() ? QStringLiteral(" ") : Caption(), rect, DrawTextFlags());
    int left = Left();
    // A right-aligned label grows to the left, so its right edge stays where it was.
    if (FAlignment == taRightJustify && !FWordWrap)
        left = Left() + Width() - needed.width();
    SetBounds(left, Top(), FWordWrap ? Width() : needed.width(), needed.height());
}

// Measures on a canvas of its own, so the font and brush of the label's canvas stay untouched. The
// rect is a copy that DrawText overwrites with the result.
QRect TCustomLabel::TextExtent(const QString &text, QRect rect, unsigned flags)
{
    TCanvas measure;
    measure.Font()->Assign(Font());
    measure.DrawText(text, rect, flags | DT_CALCRECT);
    return rect;
}

void TCustomLabel::TextChanged()
{
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::FontChanged()
{
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TCustomLabel::WndProc(TMessage &message)
{
    if (message.Msg == CM_DIALOGCHAR && FShowAccelChar && FFocusControl && Enabled()) {
        const TAccelText accel = StripAccelerator(Caption());
        const QChar typed(static_cast<char16_t>(message.WParam));
        // A negative index means the caption has no accelerator. Both sides are upper-cased, so n
        // matches the N of Name. When the focus control cannot take the focus, the message goes on
        // to the base class.
        if (accel.AccelIndex >= 0 && accel.Text.at(accel.AccelIndex).toUpper() == typed.toUpper() &&
            FFocusControl->CanFocus()) {
            FFocusControl->SetFocus();
            message.Result = 1;
            return;
        }
    }
    TGraphicControl::WndProc(message);
}

// ---------------------------------------------------------------------------------------------
// TButtonControl

TButtonControl::TButtonControl(TComponent *owner)
    : TCustomControl(owner)
{
    SetTabStop(true);
}

// The early return matters while dragging: MouseMove calls this for each move, but a repaint is
// asked for just when the pointer crosses the edge.
void TButtonControl::SetPressed(bool value)
{
    if (FPressed == value)
        return;
    FPressed = value;
    Invalidate();
}

void TButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The focus is taken before the press is recorded, because WM_KILLFOCUS clears both the
    // pressed and the tracking flag.
    if (button == mbLeft && Enabled()) {
        if (CanFocus() && !Focused())
            SetFocus();
        FTracking = true;
        SetPressed(true);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TButtonControl::MouseMove(TShiftState shift, int x, int y)
{
    // While the button is held the face follows the pointer: in a 75 by 25 control it is down for
    // x from 0 to 74 and y from 0 to 24, and it sinks again when the pointer returns.
    if (FTracking)
        SetPressed(QRect(0, 0, Width(), Height()).contains(x, y));
    TCustomControl::MouseMove(shift, x, y);
}

void TButtonControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Enabled is not asked here, so a control disabled during the press does not stay sunken.
    if (button == mbLeft) {
        FTracking = false;
        SetPressed(false);
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TButtonControl::KeyDown(WORD &key, TShiftState shift)
{
    if (key == VK_SPACE && shift == TShiftState())
        SetPressed(true);
    TCustomControl::KeyDown(key, shift);
}

void TButtonControl::KeyUp(WORD &key, TShiftState shift)
{
    // The click needs a press still in force: a space pressed with a modifier, or a press ended by
    // losing the focus, does nothing here. The flag is cleared first, so a click handler sees the
    // button up.
    if (key == VK_SPACE && FPressed) {
        SetPressed(false);
        Click();
    }
    TCustomControl::KeyUp(key, shift);
}

void TButtonControl::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case CN_DRAWITEM:
        if (message.LParam)
            DrawItem(*reinterpret_cast<const TDrawItemStruct *>(message.LParam));
        message.Result = 1;
        return;
    case CN_MEASUREITEM:
        if (message.LParam) {
            auto *measure = reinterpret_cast<TMeasureItemStruct *>(message.LParam);
            measure->ItemWidth = Width();
            measure->ItemHeight = Height();
        }
        message.Result = 1;
        return;
    // The release of the key may go to another control once the focus has left, so the press is
    // dropped here. The message still goes on to the base class.
    case WM_KILLFOCUS:
        SetPressed(false);
        FTracking = false;
        break;
    case BM_CLICK:
        Click();
        message.Result = 0;
        return;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}

void TButtonControl::EnabledChanged()
{
    TCustomControl::EnabledChanged();
    Invalidate();
}

void TButtonControl::TextChanged()
{
    TCustomControl::TextChanged();
    Invalidate();
}

// Whether a box is checked is not part of these flags; the check box and radio button pass their
// own state when they draw.
unsigned TButtonControl::DrawState() const
{
    unsigned state = 0;
    if (FPressed)
        state |= ODS_SELECTED;
    if (Focused())
        state |= ODS_FOCUS;
    if (!Enabled())
        state |= ODS_DISABLED;
    return state;
}

void TButtonControl::Paint()
{
    TDrawItemStruct item;
    item.ItemState = DrawState();
    item.ItemRect = ClientRect();
    item.Canvas = Canvas();
    Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    TCustomControl::Paint();
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent *owner)
    : TButtonControl(owner)
{
    SetControlStyle(ControlStyle() & ~TControlStyle(csDoubleClicks));
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool value)
{
    FDefault = value;
    SetButtonStyle(value);
}

void TButton::SetButtonStyle(bool isDefault)
{
    if (FActive == isDefault)
        return;
    FActive = isDefault;
    Invalidate();
}

// The form gets its result before the base class raises the event, so a handler can still change
// it, for instance to keep a dialog open. A button without a parent form just raises the event.
void TButton::Click()
{
    if (FModalResult != mrNone) {
        if (TCustomForm *form = GetParentForm(this))
            form->SetModalResult(FModalResult);
    }
    TButtonControl::Click();
}

void TButton::DoEnter()
{
    SetButtonStyle(true);
    TButtonControl::DoEnter();
}

// Falls back to the stored default flag: a default button stays marked after losing the focus,
// another one loses the mark.
void TButton::DoExit()
{
    SetButtonStyle(FDefault);
    TButtonControl::DoExit();
}

void TButton::WndProc(TMessage &message)
{
    // Hidden or disabled buttons do not answer dialog keys. A result of 1 marks the key as used
    // and skips the base class.
    if (message.Msg == CM_DIALOGKEY && Enabled() && Showing()) {
        const auto key = static_cast<WORD>(message.WParam);
        // Enter presses the focused button, else the default one; Escape the cancel button.
        const bool enter = key == VK_RETURN && (FActive || FDefault);
        const bool escape = key == VK_ESCAPE && FCancel;
        if (enter || escape) {
            Click();
            message.Result = 1;
            return;
        }
    }
    if (message.Msg == CM_DIALOGCHAR && Enabled() && Showing()) {
        const TAccelText accel = StripAccelerator(Caption());
        const QChar typed(static_cast<char16_t>(message.WParam));
        if (accel.AccelIndex >= 0 && accel.Text.at(accel.AccelIndex).toUpper() == typed.toUpper()) {
            Click();
            message.Result = 1;
            return;
        }
    }
    TButtonControl::WndProc(message);
}

unsigned TButton::DrawState() const
{
    unsigned state = TButtonControl::DrawState();
    if (FActive)
        state |= ODS_DEFAULT;
    return state;
}

void TButton::DrawItem(const TDrawItemStruct &item)
{
    TCanvas &canvas = *item.Canvas;
    const bool pressed = item.ItemState & ODS_SELECTED;
    // The default button gets the dark frame even without the focus; the focus rectangle below
    // needs the focus itself.
    const bool focused = item.ItemState & (ODS_FOCUS | ODS_DEFAULT);
    QRect inner = DrawButtonFace(canvas, item.ItemRect, 2, false, pressed, focused);
    if (pressed)
        inner.translate(1, 1);
    canvas.Font()->Assign(Font());
    if (item.ItemState & ODS_DISABLED)
        canvas.Font()->SetColor(clGrayText);
    canvas.Brush()->SetStyle(bsClear);
    // DrawText may change the rectangle it is given, and inner is still needed for the focus
    // rectangle.
    QRect textRect = inner;
    canvas.DrawText(Caption(), textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (item.ItemState & ODS_FOCUS)
        canvas.DrawFocusRect(inner.adjusted(1, 1, -1, -1));
}

// ---------------------------------------------------------------------------------------------
// TCustomCheckBox, TRadioButton

namespace {

constexpr int MarkSize = 13;

// Draws a check box or radio button: the mark at the side given by alignment, the caption
// beside it, underlined while focused.
void DrawCheckControl(TWinControl &control, TCanvas &canvas, const TDrawItemStruct &item,
                      TLeftRight alignment, TCheckBoxState state, bool radio)
{
    const QRect client = item.ItemRect;
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(control.Color());
    canvas.FillRect(client);
    const int markTop = client.top() + (client.height() - MarkSize) / 2;
    // The alignment places the caption, not the mark: taRightJustify puts the text on the right
    // and so the mark on the left. Other values put the mark on the right.
    const bool markLeft = alignment == taRightJustify;
    const int markX = markLeft ? client.left() : RectRight(client) - MarkSize;
    const bool enabled = !(item.ItemState & ODS_DISABLED);
    DrawCheckMark(canvas, QRect(markX, markTop, MarkSize, MarkSize), state, enabled, radio);
    QRect text = client;
    if (markLeft)
        text.setLeft(client.left() + MarkSize + 4);
    else
        text.setRight(RectRight(client) - MarkSize - 4 - 1);
    canvas.Font()->Assign(control.Font());
    if (!enabled)
        canvas.Font()->SetColor(clGrayText);
    if (item.ItemState & ODS_FOCUS)
        canvas.Font()->SetStyle(canvas.Font()->Style() | fsUnderline);
    canvas.Brush()->SetStyle(bsClear);
    canvas.DrawText(control.Caption(), text,
                    DT_SINGLELINE | DT_VCENTER | (markLeft ? DT_LEFT : DT_RIGHT));
}

} // namespace

TCustomCheckBox::TCustomCheckBox(TComponent *owner)
    : TButtonControl(owner)
{
    SetControlStyle(ControlStyle() & ~TControlStyle(csDoubleClicks));
    SetBounds(0, 0, 97, 17);
}

// Setting the present state again does nothing and raises no event. The new state is stored first,
// so a handler reads it. The call names the base class because the virtual Click would toggle once
// more.
void TCustomCheckBox::SetState(TCheckBoxState value)
{
    if (FState == value)
        return;
    FState = value;
    Invalidate();
    if (!FClicking)
        TButtonControl::Click();
}

void TCustomCheckBox::SetAlignment(TLeftRight value)
{
    FAlignment = value;
    Invalidate();
}

// Goes through the virtual SetState, so an override sees user clicks too. With AllowGrayed the
// cycle is unchecked, grayed, checked; without it a box already grayed still moves on to checked.
void TCustomCheckBox::Toggle()
{
    switch (FState) {
    case cbUnchecked:
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TCustomCheckBox::Click()
{
    // One OnClick for a user's click: the one the state writer raises.
    const TCheckBoxState before = FState;
    Toggle();
    if (FState == before)
        return;
}

void TCustomCheckBox::DrawItem(const TDrawItemStruct &item)
{
    DrawCheckControl(*this, *item.Canvas, item, FAlignment, FState, false);
}

TRadioButton::TRadioButton(TComponent *owner)
    : TButtonControl(owner)
{
    // SetChecked moves the tab stop along with the check, so Tab reaches the checked button of a
    // group. A group with none checked has no tab stop unless one is set elsewhere.
    SetTabStop(false);
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool value)
{
    if (FChecked == value)
        return;
    FChecked = value;
    SetTabStop(value);
    Invalidate();
    // Siblings are unchecked through this same method with false, which stops here, so the calls
    // do not run back and forth. Unchecking a button checks no other one.
    if (value)
        UncheckSiblingRadios(this);
}

void TRadioButton::SetAlignment(TLeftRight value)
{
    FAlignment = value;
    Invalidate();
}

// The base class is called even when the button was checked already, while SetChecked alone raises
// no click.
void TRadioButton::Click()
{
    SetChecked(true);
    TButtonControl::Click();
}

void TRadioButton::DrawItem(const TDrawItemStruct &item)
{
    DrawCheckControl(*this, *item.Canvas, item, FAlignment, FChecked ? cbChecked : cbUnchecked,
                     true);
}

// ---------------------------------------------------------------------------------------------
// TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent *owner)
    : TCustomControl(owner)
{
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::Paint()
{
    TCanvas &canvas = *Canvas();
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
    canvas.Font()->Assign(Font());
    // Measuring a fixed character instead of the caption keeps the frame in the same place when
    // the caption is empty.
    const int textHeight = canvas.TextHeight(QStringLiteral("0"));
    QRect frame = ClientRect();
    // The top line runs through the middle of the caption: with text 16 high it starts at 8.
    frame.setTop(textHeight / 2);
    canvas.DrawEdge(frame, EDGE_ETCHED, BF_RECT);
    if (!Caption().isEmpty()) {
        QRect text(8, 0, 0, textHeight);
        canvas.DrawText(Caption(), text, DT_SINGLELINE | DT_CALCRECT);
        // Widened by two pixels on either side, a caption 40 wide at 8 clears the strip from 6 to
        // 49. The fill must follow the frame, since it cuts the gap in the line, and must come
        // before the brush is set to clear.
        text.adjust(-2, 0, 2, 0);
        canvas.FillRect(text);
        canvas.Brush()->SetStyle(bsClear);
        if (!Enabled())
            canvas.Font()->SetColor(clGrayText);
        canvas.DrawText(Caption(), text, DT_SINGLELINE | DT_CENTER);
    }
    TCustomControl::Paint();
}

void TCustomGroupBox::TextChanged()
{
    TCustomControl::TextChanged();
    Invalidate();
}

// The text height sets where the frame's top line runs, so a new font moves the frame as well as
// the caption.
void TCustomGroupBox::FontChanged()
{
    TCustomControl::FontChanged();
    Invalidate();
}
