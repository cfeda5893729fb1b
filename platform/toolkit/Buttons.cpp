/*
 * Lays out and paints a picture beside a caption, and runs the press, release and group logic of
 * the buttons that show them. Both button classes own a TButtonGlyph whose OnChange invalidates
 * them, so a new glyph or layout setting leads to a repaint. Painting draws the face first, then
 * TButtonGlyph::Draw measures the caption, asks CalcButtonLayout for positions and draws the cell
 * for the state. TSpeedButton keeps two things apart: FDown, the lasting state shared out within a
 * group, and FState, the look of the moment, which goes back to RestState() when a press ends.
 */
#include "platform/toolkit/Buttons.h"

#include "platform/toolkit/ButtonCaptions.h"
#include "platform/toolkit/ImgList.h"

#include <QPainter>

// ---------------------------------------------------------------------------------------------
// TButtonGlyph

TButtonGlyph::TButtonGlyph()
    : FGlyph(std::make_unique<TBitmap>())
{}

TButtonGlyph::~TButtonGlyph() = default;

void TButtonGlyph::Changed()
{
    // Calling an empty std::function throws, and OnChange is empty until an owner sets it.
    if (OnChange)
        OnChange();
}

void TButtonGlyph::SetGlyph(TBitmap *value)
{
    // Copies into the bitmap already held, so a pointer obtained from Glyph() stays valid.
    FGlyph->Assign(value);
    Changed();
}

void TButtonGlyph::SetNumGlyphs(int value)
{
    // Keeps the count at 1 or more, because CellSize divides by it.
    if (value < 1 || value > 4)
        return;
    FNumGlyphs = value;
    Changed();
}

void TButtonGlyph::SetLayout(TButtonLayout value)
{
    FLayout = value;
    Changed();
}

void TButtonGlyph::SetMargin(int value)
{
    // Anything below -1 becomes -1, the one negative value CalcButtonLayout tests for.
    FMargin = std::max(-1, value);
    Changed();
}

void TButtonGlyph::SetSpacing(int value)
{
    FSpacing = std::max(-1, value);
    Changed();
}

QSize TButtonGlyph::CellSize() const
{
    if (FGlyph->Empty())
        return {};
    // Whole-pixel division: a strip 50 wide with 3 cells gives cells of 16, and the last 2 columns
    // are never drawn.
    return {FGlyph->Width() / FNumGlyphs, FGlyph->Height()};
}

QImage TButtonGlyph::Cell(TButtonState state) const
{
    const QSize size = CellSize();
    if (size.isEmpty())
        return {};
    // The state's value doubles as the cell's position in the strip. With 3 cells, bsExclusive
    // lies past the end and takes the down cell; with 2 cells, bsDown and bsExclusive both take
    // the up cell.
    int index = state;
    if (index >= FNumGlyphs)
        index = state == bsExclusive && FNumGlyphs > bsDown ? bsDown : bsUp;
    const QRect source(index * size.width(), 0, size.width(), size.height());
    // The key colour is read from the whole strip, so all cells share one colour even where a
    // cell's own corner differs.
    const QImage cell = KeyedOut(FGlyph->Image(), source, FGlyph->TransparentColor());
    // A strip without its own disabled cell shows the up cell greyed.
    if (state == bsDisabled && index != bsDisabled)
        return DisabledImage(cell);
    return cell;
}

// Works along one axis (c, g and t are the client, glyph and text lengths on it) and centres both
// parts on the other. Positions are relative to the client's corner until the last step.
TButtonLayoutResult CalcButtonLayout(const QRect &client, const QSize &glyph, const QSize &text,
                                     TButtonLayout layout, int margin, int spacing)
{
    // A missing glyph or caption (an invalid size included) takes no room.
    const QSize glyphSize = glyph.expandedTo(QSize(0, 0));
    const QSize textSize = text.expandedTo(QSize(0, 0));
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    // Sizes along the layout's axis.
    const int c = horizontal ? client.width() : client.height();
    const int g = horizontal ? glyphSize.width() : glyphSize.height();
    const int t = horizontal ? textSize.width() : textSize.height();
    // With one part missing there is nothing to space. This also turns a spacing of -1 into 0, so
    // a margin of -1 centres the remaining part instead of placing it a third of the way in.
    if (textSize.width() == 0 || glyphSize.width() == 0)
        spacing = 0;
    if (margin == -1) {
        if (spacing == -1) {
            // Three equal gaps: before, between and after. For c = 100, g = 16, t = 40 the gap is
            // 14, so with the glyph on the left it starts at 14 and the text at 44.
            margin = (c - (g + t)) / 3;
            spacing = margin;
        } else {
            // Centres the pair as one block. For c = 100, g = 16, t = 40 and spacing 4 the margin
            // is 50 - 30 = 20, so the glyph starts at 20 and the text at 40.
            margin = c / 2 - (g + spacing + t) / 2;
        }
    } else if (spacing == -1) {
        // A fixed margin centres the text in what the glyph leaves. For c = 100, margin 10, g =
        // 16, t = 40 the spacing is 37 - 20 = 17, with 17 left after the text.
        spacing = (c - margin - g) / 2 - t / 2;
    }

    QPoint glyphPos;
    QPoint textPos;
    if (horizontal) {
        glyphPos.setY((client.height() - glyphSize.height()) / 2);
        textPos.setY((client.height() - textSize.height()) / 2);
    } else {
        glyphPos.setX((client.width() - glyphSize.width()) / 2);
        textPos.setX((client.width() - textSize.width()) / 2);
    }
    switch (layout) {
    case blGlyphLeft:
        glyphPos.setX(margin);
        textPos.setX(glyphPos.x() + g + spacing);
        break;
    case blGlyphRight:
        // The margin is counted from the far edge here, so the glyph is placed first and the text
        // backwards from it.
        glyphPos.setX(c - margin - g);
        textPos.setX(glyphPos.x() - spacing - t);
        break;
    case blGlyphTop:
        glyphPos.setY(margin);
        textPos.setY(glyphPos.y() + g + spacing);
        break;
    case blGlyphBottom:
        glyphPos.setY(c - margin - g);
        textPos.setY(glyphPos.y() - spacing - t);
        break;
    }
    const QPoint origin = client.topLeft();
    return {glyphPos + origin, QRect(textPos + origin, textSize)};
}

namespace {

// Either character counts, since ButtonCaptionLines inserts a carriage return while a caption may
// hold line feeds of its own.
bool HasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

QString ButtonCaptionLines(const QString &caption)
{
    if (caption == QLatin1String("#"))
        return caption;
    return QString(caption).replace(QLatin1Char('#'), QLatin1Char('\r'));
}

unsigned ButtonCaptionFormat(const QString &lines)
{
    return (HasLineBreak(lines) ? DT_WORDBREAK : DT_SINGLELINE) | DT_CENTER | DT_NOPREFIX;
}

QRect TButtonGlyph::Draw(TCanvas &canvas, const QRect &rect, const QString &caption,
                         TButtonState state) const
{
    // Lines are measured and drawn one under the other, each centred; a single line also
    // centred upright in its rectangle.
    const unsigned lineFlags =
        HasLineBreak(caption) ? DT_CENTER : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // The width is the limit for measuring; DT_CALCRECT replaces the rectangle with the size the
    // text needs and draws nothing.
    QRect measured(0, 0, rect.width(), 0);
    if (!caption.isEmpty())
        canvas.DrawText(caption, measured, DT_CALCRECT | lineFlags);
    const QSize textSize = caption.isEmpty() ? QSize() : measured.size();
    const bool pressed = state == bsDown || state == bsExclusive;
    // Shifting the area before layout moves glyph and caption together.
    const QRect area = pressed ? rect.translated(1, 1) : rect;
    const TButtonLayoutResult place =
        CalcButtonLayout(area, CellSize(), textSize, FLayout, FMargin, FSpacing);
    const QImage cell = Cell(state);
    if (!cell.isNull())
        canvas.Paint([&](QPainter &p) { p.drawImage(place.GlyphPos, cell); });
    QRect text = place.TextBounds;
    if (caption.isEmpty())
        return text;
    // A clear brush keeps the text from painting a background over the face. It is still clear on
    // return, so a caller that fills afterwards must set its style again.
    canvas.Brush()->SetStyle(bsClear);
    if (state == bsDisabled) {
        // Embossed: a highlight copy one pixel down and right under the shadow-coloured text.
        const TColor colour = canvas.Font()->Color();
        QRect lower = text.translated(1, 1);
        canvas.Font()->SetColor(clBtnHighlight);
        canvas.DrawText(caption, lower, lineFlags);
        canvas.Font()->SetColor(clBtnShadow);
        canvas.DrawText(caption, text, lineFlags);
        canvas.Font()->SetColor(colour);
    } else {
        canvas.DrawText(caption, text, lineFlags);
    }
    return place.TextBounds;
}

// ---------------------------------------------------------------------------------------------
// TBitBtn

TBitBtn::TBitBtn(TComponent *owner)
    : TButton(owner)
{
    // The callback holds this; the glyph is a member and so does not outlive the button.
    FGlyph.OnChange = [this] { Invalidate(); };
}

TBitBtn::~TBitBtn() = default;

void TBitBtn::DrawItem(const TDrawItemStruct &item)
{
    TCanvas &canvas = *item.Canvas;
    const bool pressed = item.ItemState & ODS_SELECTED;
    // A default button gets the same face as a focused one, but the dotted rectangle below needs
    // real focus.
    const bool focused = item.ItemState & (ODS_FOCUS | ODS_DEFAULT);
    const QRect inner = DrawButtonFace(canvas, item.ItemRect, 2, false, pressed, focused);
    TButtonState state = bsUp;
    if (item.ItemState & ODS_DISABLED)
        state = bsDisabled;
    else if (pressed)
        state = bsDown;
    canvas.Font()->Assign(Font());
    const QRect text = FGlyph.Draw(canvas, inner, Caption(), state);
    if ((item.ItemState & ODS_FOCUS) && !Caption().isEmpty())
        canvas.DrawFocusRect(text.adjusted(-2, -1, 2, 1));
}

// ---------------------------------------------------------------------------------------------
// TSpeedButton

TSpeedButton::TSpeedButton(TComponent *owner)
    : TGraphicControl(owner)
{
    // The button raises its click itself, after a grouped button has changed its Down state,
    // so handlers read the new state.
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    SetBounds(0, 0, 23, 22);
    FGlyph.OnChange = [this] { Invalidate(); };
}

TSpeedButton::~TSpeedButton() = default;

std::vector<TSpeedButton *> TSpeedButton::GroupMembers() const
{
    // Holds the others, not this button. The list is empty without a parent or with group index 0,
    // so loops over it then do nothing.
    std::vector<TSpeedButton *> members;
    if (!Parent() || FGroupIndex == 0)
        return members;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto *other = qobject_cast<TSpeedButton *>(Parent()->Controls(i));
        if (other && other != this && other->FGroupIndex == FGroupIndex)
            members.push_back(other);
    }
    return members;
}

TButtonState TSpeedButton::RestState() const
{
    if (!Enabled())
        return bsDisabled;
    return FDown ? bsExclusive : bsUp;
}

void TSpeedButton::SetState(TButtonState value)
{
    if (FState == value)
        return;
    FState = value;
    Invalidate();
}

void TSpeedButton::SetDown(bool value)
{
    if (FGroupIndex == 0)
        value = false;
    if (value == FDown)
        return;
    // A down button refuses to go up here, which is how a group without AllowAllUp keeps its
    // choice.
    if (FDown && !FAllowAllUp)
        return;
    FDown = value;
    if (value) {
        for (TSpeedButton *other : GroupMembers()) {
            // Written directly, because SetDown(false) would refuse when AllowAllUp is off.
            other->FDown = false;
            other->SetState(other->RestState());
        }
    }
    SetState(RestState());
}

void TSpeedButton::SetGroupIndex(int value)
{
    if (FGroupIndex == value)
        return;
    // Stored before the lookup below, so GroupMembers searches the new group.
    FGroupIndex = value;
    if (value == 0) {
        FDown = false;
    } else if (FDown) {
        // Joining a group that already has a down button: this one gives way.
        for (const TSpeedButton *other : GroupMembers()) {
            if (other->FDown)
                FDown = false;
        }
    }
    SetState(RestState());
}

void TSpeedButton::SetAllowAllUp(bool value)
{
    FAllowAllUp = value;
    for (TSpeedButton *other : GroupMembers())
        other->FAllowAllUp = value;
}

void TSpeedButton::SetFlat(bool value)
{
    FFlat = value;
    Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Enabled())
        return;
    // Marks a press begun on this button; MouseMove and MouseUp act as part of a click just while
    // it is set.
    FDragging = true;
    if (!FDown)
        SetState(bsDown);
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!FDragging)
        return;
    const bool inside = ClientRect().contains(x, y);
    // Dragging off the button shows it at rest and dragging back presses it again. A button that
    // is already down keeps its stay-down look throughout.
    SetState(inside && !FDown ? bsDown : RestState());
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Read before FDragging is cleared: a click needs the press and the release both on this
    // button.
    const bool clicked = FDragging && button == mbLeft && ClientRect().contains(x, y);
    if (button == mbLeft)
        FDragging = false;
    // A click handler may delete the button, so the inherited call at the end runs only if it
    // still exists.
    QPointer<TSpeedButton> guard(this);
    if (clicked) {
        if (FGroupIndex != 0)
            SetDown(!FDown);
        // SetDown may return early, as for a down button that must stay down, and group 0 skips
        // it. This puts the pressed look back to rest in those cases, before the handler runs.
        SetState(RestState());
        Click();
    } else if (button == mbLeft) {
        SetState(RestState());
    }
    if (guard)
        TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::MouseEnter()
{
    FMouseInControl = true;
    if (FFlat)
        Invalidate();
    TGraphicControl::MouseEnter();
}

void TSpeedButton::MouseLeave()
{
    FMouseInControl = false;
    if (FFlat)
        Invalidate();
    TGraphicControl::MouseLeave();
}

void TSpeedButton::EnabledChanged()
{
    TGraphicControl::EnabledChanged();
    // Drops a press in progress, so its release does not click.
    FDragging = false;
    SetState(RestState());
    Invalidate();
}

void TSpeedButton::TextChanged()
{
    TGraphicControl::TextChanged();
    Invalidate();
}

void TSpeedButton::Paint()
{
    TCanvas &canvas = *Canvas();
    const QRect client = ClientRect();
    const bool pressed = FState == bsDown || FState == bsExclusive;
    const bool hot = FMouseInControl && Enabled();
    // Drawing a caption leaves the brush clear, and the plain fill below needs a solid one.
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    // A flat button at rest, or disabled under the mouse, gets a plain fill without a bevel.
    if (!FFlat || hot || pressed)
        DrawButtonFace(canvas, client, 1, FFlat, pressed, false);
    else
        canvas.FillRect(client);
    canvas.Font()->Assign(Font());
    FGlyph.Draw(canvas, client.adjusted(1, 1, -1, -1), ButtonCaptionLines(Caption()), FState);
    TGraphicControl::Paint();
}
