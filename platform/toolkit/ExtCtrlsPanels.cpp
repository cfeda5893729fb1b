/*
 * Implements a bevelled panel, a group of radio buttons kept in step with a string list, a
 * splitter that resizes its neighbour, and a scaled picture. Most property setters store the value
 * and invalidate, leaving the work to Paint; those that move children realign or arrange them as
 * well. The radio group and the image hook the OnChange of the object they own, so edits made
 * directly to the items or the picture reach the control too. The splitter keeps its drag state
 * from MouseDown to MouseUp.
 */
#include "platform/toolkit/ExtCtrlsPanels.h"

namespace {

// Draws one bevel ring. bvSpace paints nothing yet still moves rect in by width, so that what is
// drawn next lies inside the gap; bvNone leaves rect as it was. Raised and lowered bevels differ
// just in which side gets the highlight.
void DrawBevel(TCanvas &canvas, QRect &rect, TBevelCut cut, int width)
{
    if (cut == bvNone)
        return;
    if (cut == bvSpace) {
        rect.adjust(width, width, -width, -width);
        return;
    }
    const bool raised = cut == bvRaised;
    canvas.Frame3D(rect, raised ? clBtnHighlight : clBtnShadow,
                   raised ? clBtnShadow : clBtnHighlight, width);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent *owner)
    : TCustomControl(owner)
{
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelInner(TBevelCut value)
{
    FBevelInner = value;
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value)
{
    FBevelOuter = value;
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value)
{
    FBevelWidth = std::max(1, value);
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int value)
{
    value = std::max(0, value);
    if (value == FBorderWidth)
        return;
    FBorderWidth = value;
    // AlignRect depends on the border width, so the aligned children have to be placed again, not
    // merely repainted.
    Realign();
    Invalidate();
}

QRect TCustomPanel::AlignRect() const
{
    const QRect r = TCustomControl::AlignRect();
    return r.adjusted(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
}

void TCustomPanel::SetBorderStyle(TFormBorderStyle value)
{
    FBorderStyle = value;
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Invalidate();
}

void TCustomPanel::SetParentBackground(bool value)
{
    FParentBackground = value;
    Invalidate();
}

void TCustomPanel::TextChanged()
{
    TCustomControl::TextChanged();
    Invalidate();
}

// A bvSpace bevel counts like a drawn one. With a single border, BorderWidth 2, BevelWidth 1 and
// both bevels on, each side moves in by 1 + 2 + 2 = 5 pixels.
QRect TCustomPanel::InnerRect()
{
    QRect r = ClientRect();
    if (FBorderStyle == bsSingle)
        r.adjust(1, 1, -1, -1);
    r.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
    const int outer = FBevelOuter == bvNone ? 0 : FBevelWidth;
    const int inner = FBevelInner == bvNone ? 0 : FBevelWidth;
    return r.adjusted(outer + inner, outer + inner, -outer - inner, -outer - inner);
}

// Works from the outside in, with r as the area still free: fill, border line, border width, outer
// bevel, inner bevel, then the caption. The fill takes the parent's Color when ParentBackground is
// set and there is a parent, otherwise the panel's own. The inherited Paint comes last.
void TCustomPanel::Paint()
{
    TCanvas &canvas = *Canvas();
    QRect r = ClientRect();
    // A panel over its parent's background leaves the fill to the parent.
    const TColor fill = FParentBackground && Parent() ? Parent()->Color() : Color();
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(fill);
    canvas.FillRect(r);
    if (FBorderStyle == bsSingle) {
        canvas.Brush()->SetColor(clWindowFrame);
        canvas.FrameRect(r);
        r.adjust(1, 1, -1, -1);
    }
    r.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
    DrawBevel(canvas, r, FBevelOuter, FBevelWidth);
    DrawBevel(canvas, r, FBevelInner, FBevelWidth);
    if (!Caption().isEmpty()) {
        canvas.Font()->Assign(Font());
        if (!Enabled())
            canvas.Font()->SetColor(clGrayText);
        canvas.Brush()->SetStyle(bsClear);
        QRect text = r.adjusted(2, 0, -2, 0);
        canvas.DrawText(Caption(), text, DT_SINGLELINE | DT_VCENTER | AlignmentFlags(FAlignment));
    }
    TCustomControl::Paint();
}

// ---------------------------------------------------------------------------------------------
// TCustomRadioGroup

TCustomRadioGroup::TCustomRadioGroup(TComponent *owner)
    : TCustomGroupBox(owner)
    , FItems(std::make_unique<TStringList>())
{
    // The group makes its own buttons from the items, so it gives up the style that lets a
    // container accept controls.
    SetControlStyle(ControlStyle() & ~TControlStyle(csAcceptsControls));
    FItems->OnChange = [this](QObject *) { UpdateButtons(); };
}

TCustomRadioGroup::~TCustomRadioGroup()
{
    // FItems is a member and outlives this body; its handler holds this, so it is cut off before
    // the members go.
    FItems->OnChange = nullptr;
}

TRadioButton *TCustomRadioGroup::Buttons(int index) const
{
    if (index < 0 || index >= ButtonCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FButtons[index];
}

// Brings the buttons in line with the items after a change to the list. Buttons are added or
// removed at the end and then all captions are rewritten, so deleting the first of three items
// removes the third button and shifts the captions up. ItemIndex stays a position and does not
// follow the item's text; when it falls past the end it moves to the last item, or to -1 for an
// empty list.
void TCustomRadioGroup::UpdateButtons()
{
    while (ButtonCount() > FItems->Count()) {
        delete FButtons.back();
        FButtons.pop_back();
    }
    while (ButtonCount() < FItems->Count()) {
        auto *button = new TRadioButton(this);
        button->SetEnabled(Enabled());
        button->SetParent(this);
        button->OnClick = [this, button](QObject *) { ButtonClicked(button); };
        FButtons.push_back(button);
    }
    for (int i = 0; i < ButtonCount(); ++i)
        FButtons[i]->SetCaption(FItems->Strings(i));
    if (FItemIndex >= FItems->Count())
        FItemIndex = FItems->Count() - 1;
    // Checking a button can raise its OnClick. The flag makes ButtonClicked ignore that, so a
    // change made by code is not taken for the user's choice.
    FUpdating = true;
    if (FItemIndex >= 0)
        FButtons[FItemIndex]->SetChecked(true);
    FUpdating = false;
    ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons()
{
    if (FButtons.empty())
        return;
    TCanvas measure;
    measure.Font()->Assign(Font());
    const int captionHeight = measure.TextHeight(QStringLiteral("0"));
    const QRect area = ClientRect().adjusted(6, captionHeight + 2, -6, -4);
    // Rounded up, so the last column may be short: 5 buttons in 2 columns give (5 + 1) / 2 = 3 per
    // column, and button 4 lands in column 1, row 1. The early return for no buttons also keeps
    // this from being zero, which would break the division below.
    const int perColumn = (ButtonCount() + FColumns - 1) / FColumns;
    const int columnWidth = area.width() / FColumns;
    const int rowHeight = std::max(1, area.height() / perColumn);
    for (int i = 0; i < ButtonCount(); ++i) {
        const int left = area.left() + (i / perColumn) * columnWidth;
        const int top = area.top() + (i % perColumn) * rowHeight;
        FButtons[i]->SetBounds(left, top, columnWidth, std::min(rowHeight, 20));
    }
}

void TCustomRadioGroup::ButtonClicked(TRadioButton *button)
{
    if (FUpdating)
        return;
    const auto it = std::find(FButtons.begin(), FButtons.end(), button);
    if (it == FButtons.end())
        return;
    if (!CanModify()) {
        // The button checked itself before asking; put the group's choice back.
        FUpdating = true;
        if (FItemIndex >= 0)
            FButtons[FItemIndex]->SetChecked(true);
        else
            button->SetChecked(false);
        FUpdating = false;
        return;
    }
    // The index is stored before Click, so handlers already see the new choice.
    FItemIndex = static_cast<int>(it - FButtons.begin());
    Click();
}

bool TCustomRadioGroup::CanModify()
{
    return true;
}

// Selects by code without calling Click. The range test accepts -1 and so allows clearing the
// choice; the old button is unchecked first, which matters when value is -1 and no other button
// gets checked.
void TCustomRadioGroup::SetItemIndex(int value)
{
    if (value != -1 && (value < 0 || value >= FItems->Count()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(value));
    if (value == FItemIndex)
        return;
    FUpdating = true;
    if (FItemIndex >= 0)
        FButtons[FItemIndex]->SetChecked(false);
    FItemIndex = value;
    if (value >= 0)
        FButtons[value]->SetChecked(true);
    FUpdating = false;
}

void TCustomRadioGroup::SetColumns(int value)
{
    const int columns = std::clamp(value, 1, 16);
    if (columns == FColumns)
        return;
    FColumns = columns;
    ArrangeButtons();
}

void TCustomRadioGroup::Resize()
{
    ArrangeButtons();
    TCustomGroupBox::Resize();
}

void TCustomRadioGroup::EnabledChanged()
{
    TCustomGroupBox::EnabledChanged();
    for (TRadioButton *button : FButtons)
        button->SetEnabled(Enabled());
}

void TCustomRadioGroup::FontChanged()
{
    TCustomGroupBox::FontChanged();
    ArrangeButtons();
}

// ---------------------------------------------------------------------------------------------
// TSplitter

TSplitter::TSplitter(TComponent *owner)
    : TGraphicControl(owner)
{
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

// Takes the first visible sibling with the same alignment whose edge meets the splitter exactly; a
// gap of one pixel means no match. Other alignments find nothing, and the splitter then has
// nothing to drag.
TControl *TSplitter::FindControl() const
{
    if (!Parent())
        return nullptr;
    const QRect me = BoundsRect();
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl *c = Parent()->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align())
            continue;
        const QRect r = c->BoundsRect();
        const bool touches = (Align() == alLeft && RectRight(r) == me.left()) ||
                             (Align() == alRight && r.left() == RectRight(me)) ||
                             (Align() == alTop && RectBottom(r) == me.top()) ||
                             (Align() == alBottom && r.top() == RectBottom(me));
        if (touches)
            return c;
    }
    return nullptr;
}

void TSplitter::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    TGraphicControl::Paint();
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    FControl = FindControl();
    // Kept in screen coordinates: the splitter itself moves as its neighbour is resized, so client
    // coordinates would shift under the drag.
    FDownPos = ClientToScreen(QPoint(x, y));
    if (FControl) {
        const bool horizontal = Align() == alLeft || Align() == alRight;
        FStartSize = horizontal ? FControl->Width() : FControl->Height();
    }
}

void TSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!FControl || !(shift & ssLeft))
        return;
    // Measured from the press, not from the last move, so limiting the size loses nothing. On
    // alLeft with a start size of 100 and a minimum of 30, moving 80 to the left asks for 20 and
    // gives 30. On alRight and alBottom the neighbour lies beyond the splitter, so the sign is
    // reversed.
    const QPoint delta = ClientToScreen(QPoint(x, y)) - FDownPos;
    switch (Align()) {
    case alLeft:
        FControl->SetWidth(std::max(FMinSize, FStartSize + delta.x()));
        break;
    case alRight:
        FControl->SetWidth(std::max(FMinSize, FStartSize - delta.x()));
        break;
    case alTop:
        FControl->SetHeight(std::max(FMinSize, FStartSize + delta.y()));
        break;
    case alBottom:
        FControl->SetHeight(std::max(FMinSize, FStartSize - delta.y()));
        break;
    default:
        break;
    }
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Noted before FControl is cleared. The drag is over by the time the handlers run, so they may
    // start or change anything without a stale target.
    const bool moved = FControl && button == mbLeft;
    FControl = nullptr;
    TGraphicControl::MouseUp(button, shift, x, y);
    if (moved && OnMoved)
        OnMoved(this);
}

// ---------------------------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent *owner)
    : TGraphicControl(owner)
    , FPicture(std::make_unique<TPicture>())
{
    SetBounds(0, 0, 105, 105);
    FPicture->OnChange = [this](QObject *) { PictureChanged(); };
}

TImage::~TImage()
{
    FPicture->OnChange = nullptr;
}

void TImage::PictureChanged()
{
    // An empty picture has no size to take, so the control keeps its bounds.
    if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    Invalidate();
}

void TImage::SetAutoSize(bool value)
{
    FAutoSize = value;
    PictureChanged();
}

void TImage::SetStretch(bool value)
{
    FStretch = value;
    Invalidate();
}

void TImage::SetProportional(bool value)
{
    FProportional = value;
    Invalidate();
}

void TImage::SetCenter(bool value)
{
    FCenter = value;
    Invalidate();
}

void TImage::SetTransparent(bool value)
{
    FTransparent = value;
    if (TGraphic *graphic = FPicture->Graphic())
        graphic->SetTransparent(value);
    Invalidate();
}

// Gives an empty rectangle when there is no picture. For a 200x100 picture in a 100x100 control,
// Stretch alone gives 100x100, Proportional gives 100x50, and Center then moves that down by (100
// - 50) / 2 = 25. A 50x25 picture stays as it is with Proportional alone and grows to 100x50 when
// Stretch is set too.
QRect TImage::DestRect() const
{
    const int pw = FPicture->Width();
    const int ph = FPicture->Height();
    const int cw = Width();
    const int ch = Height();
    if (pw <= 0 || ph <= 0)
        return {};
    QSize size(pw, ph);
    // Proportional shrinks a picture that does not fit (and with Stretch also grows it).
    if (FStretch && !FProportional)
        size = QSize(cw, ch);
    else if ((FProportional && (pw > cw || ph > ch)) || (FStretch && FProportional))
        size = QSize(pw, ph).scaled(cw, ch, Qt::KeepAspectRatio);
    QRect dest(QPoint(0, 0), size);
    if (FCenter)
        dest.moveTopLeft(QPoint((cw - size.width()) / 2, (ch - size.height()) / 2));
    return dest;
}

void TImage::Paint()
{
    if (TGraphic *graphic = FPicture->Graphic(); graphic && !graphic->Empty())
        Canvas()->StretchDraw(DestRect(), graphic);
    TGraphicControl::Paint();
}
