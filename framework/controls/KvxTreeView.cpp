/*
 * Paints a tree node by node in its own code. The constructor installs a handler that runs
 * MyCustomDrawItem, which works from left to right: lines, picture, text, then the expand button,
 * and lays one shared in-place button over the selected node. FOx, the horizontal offset, shifts
 * each row and is refreshed from scroll messages. Vertical scrolling and expanding hide the
 * in-place button, and the next drawing of the selected node shows it again. Typed keys gather in
 * KeysBuffer until the focus leaves, when they go out as one recorder line.
 */
#include "framework/controls/KvxTreeView.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/ImgList.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/StdCtrls.h"

namespace {

constexpr TColor kLineColor = 0x808080;

// The right and bottom edges one past the rectangle, as the drawing arithmetic counts them.
int RightOf(const QRect &r)
{
    // QRect::right() is left + width - 1, so it is not used here: left 10 and width 20 give 30,
    // where right() gives 29.
    return r.left() + r.width();
}
int BottomOf(const QRect &r)
{
    return r.top() + r.height();
}
QRect FromEdges(int left, int top, int right, int bottom)
{
    // Inverse of RightOf and BottomOf: edges 10 and 30 give a width of 20.
    return QRect(left, top, right - left, bottom - top);
}

void Line(TCanvas &canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

TImageList *BulineList()
{
    if (!GlobalImageSource || !GlobalImageSource->AnimatedImg())
        return nullptr;
    return GlobalImageSource->AnimatedImg()->AnimatedGetImage(animBuline);
}

} // namespace

TKvxTreeView::TKvxTreeView(TComponent *owner)
    : TTreeView(owner)
{
    if (!ParentFont())
        Font()->SetHeight(-11);
    OnCustomDrawItem = [this](TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state,
                              bool &defaultDraw) {
        MyCustomDrawItem(sender, node, state, defaultDraw);
    };
    // Clears the background in the tree's colour before the nodes are drawn over it.
    OnCustomDraw = [this](TCustomTreeView *, const QRect &rect, bool &) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(rect);
    };
    SetReadOnly(true);
    TImageList *buline = BulineList();
    // A tree that already has another image list keeps it, and its index handlers too. If the
    // shared list is missing, the handlers are still installed and DrawImage draws nothing.
    if (!Images() || Images() == buline) {
        FExpandButtonSize = 1;
        SetImages(buline);
        // Makes MyCustomDrawItem skip DrawExpandButton; the strokes drawn by DrawLines remain.
        SetShowButtons(false);
        // A node with children shows the first picture, a leaf the second; selected, the third.
        OnGetImageIndex = [](QObject *, TTreeNode *node) {
            node->SetImageIndex(node->HasChildren() ? 0 : 1);
        };
        OnGetSelectedIndex = [](QObject *, TTreeNode *node) { node->SetSelectedIndex(2); };
    }
}

TKvxTreeView::~TKvxTreeView() = default;

void TKvxTreeView::SetExpandButtonSize(int value)
{
    if (value == FExpandButtonSize)
        return;
    FExpandButtonSize = value;
    Invalidate();
}

void TKvxTreeView::SetHasButton(bool value)
{
    // Besides saving work, this keeps a second call with true from creating a second button.
    if (value == FHasButton)
        return;
    FHasButton = value;
    if (!value) {
        // The guarded pointer turns null by itself when the button is deleted.
        delete FImplaceButton.data();
        return;
    }
    auto *button = new TKvxGlassButton(this);
    button->SetName(Name() + QStringLiteral("_Btn"));
    // The handler is looked up at click time, so it may be assigned or replaced after the button
    // exists.
    button->OnClick = [this](QObject *sender) {
        if (OnImplaceBtnClick)
            OnImplaceBtnClick(sender);
    };
    button->SetParent(this);
    // Provisional bounds: MyCustomDrawItem sets the real ones and shows the button when it draws
    // the selected node.
    button->SetBounds(0, 0, 15, 15);
    button->SetVisible(false);
    button->SetTipBulina(1);
    FImplaceButton = button;
}

void TKvxTreeView::HideImplaceButton()
{
    if (FImplaceButton)
        FImplaceButton->SetVisible(false);
}

void TKvxTreeView::DrawImage(const QRect &nodeRect, int imageIndex)
{
    TCustomImageList *images = Images();
    if (!images || imageIndex < 0 || imageIndex >= images->Count())
        return;
    // Centres the picture vertically: row top 20, row height 16 and picture height 12 give 20 + 8
    // - 6 = 22.
    const int y = nodeRect.top() + (BottomOf(nodeRect) - nodeRect.top()) / 2 - images->Height() / 2;
    images->Draw(Canvas(), nodeRect.left(), y, imageIndex);
}

void TKvxTreeView::DrawLines(const QRect &rect, TTreeNode *node, QRect &buttonRect)
{
    TCanvas &canvas = *Canvas();
    const TBrushStyle savedStyle = canvas.Brush()->Style();
    canvas.Pen()->SetColor(kLineColor);
    const int size = FExpandButtonSize;
    // The x of this node's vertical line. With Indent 19 and rect.left() 0 it is 9 + 0 + 5 = 14;
    // each ancestor's line lies one Indent further left.
    int midX = Indent() / 2 + rect.left() + 5;
    const int midY = rect.top() + (BottomOf(rect) - rect.top()) / 2;
    buttonRect = QRect();
    // Ends at the x where MyCustomDrawItem starts the picture, which adds the same Indent and
    // size.
    Line(canvas, midX, midY, rect.left() + Indent() + size, midY);
    Line(canvas, midX, midY, midX, rect.top() - 1);
    const TTreeNode *next = node->GetNextVisible();
    // The line goes on downwards if a sibling follows. The sibling test is needed when the next
    // visible row is a child of this node, as under an expanded one.
    if ((next && next->Level() == node->Level()) || node->getNextSibling())
        Line(canvas, midX, midY, midX, BottomOf(rect) + 1);
    if (node->HasChildren()) {
        // A horizontal stroke marks an expanded node, and the vertical one below turns it into a
        // plus for a collapsed node. With size 5 each stroke runs from 3 before the centre to 3
        // after it, inside a square of side 10.
        Line(canvas, midX - size + 2, midY, midX + size - 2, midY);
        if (!node->Expanded())
            Line(canvas, midX, midY - size + 2, midX, midY + size - 2);
        buttonRect = FromEdges(midX - size, midY - size, midX + size, midY + size);
    }
    for (const TTreeNode *ancestor = node->Parent(); ancestor; ancestor = ancestor->Parent()) {
        midX -= Indent();
        // An ancestor without a later sibling has no line to continue past this row, so its column
        // stays blank.
        if (ancestor->getNextSibling())
            Line(canvas, midX, rect.top(), midX, BottomOf(rect));
    }
    canvas.Brush()->SetStyle(savedStyle);
}

void TKvxTreeView::DrawExpandButton(const QRect &rect, TTreeNode *node)
{
    // A handler replaces all three styles, not just the current one.
    if (OnCustomDrawExpandButton) {
        OnCustomDrawExpandButton(rect, node);
        return;
    }
    TCanvas &canvas = *Canvas();
    switch (FExpandButtonStyle) {
    case ebsNormal: {
        QRect b = rect;
        // An odd side has a true middle pixel: 10 becomes 11, with the centre at offset 5 and five
        // pixels on each side.
        if (b.width() % 2 == 0)
            b.adjust(0, 0, 1, 1);
        const TColor savedColor = canvas.Brush()->Color();
        const TBrushStyle savedStyle = canvas.Brush()->Style();
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(clWhite);
        canvas.FillRect(b);
        canvas.Brush()->SetColor(kLineColor);
        canvas.FrameRect(b);
        const int centreY = b.top() + b.height() / 2;
        const int centreX = b.left() + b.width() / 2;
        // Line uses the canvas's current pen, which DrawLines set to kLineColor earlier in the
        // same row.
        Line(canvas, b.left() + 2, centreY, RightOf(b) - 2, centreY);
        if (!node->Expanded())
            Line(canvas, centreX, b.top() + 2, centreX, BottomOf(b) - 2);
        canvas.Brush()->SetColor(savedColor);
        canvas.Brush()->SetStyle(savedStyle);
        break;
    }
    case ebsBitmap: {
        // Without a handler the first picture of the list is drawn.
        int index = 0;
        if (OnGetExpandBtnImageIndex)
            OnGetExpandBtnImageIndex(node, index);
        TCustomImageList *images = Images();
        if (!images || index < 0 || index >= images->Count())
            break;
        // The image's width centres it both ways.
        images->Draw(&canvas, rect.left() + (rect.width() - images->Width()) / 2,
                     rect.top() + (rect.height() - images->Width()) / 2, index);
        break;
    }
    case ebsBtnFace:
        DrawButtonFace(canvas, rect, 1, true, node->Expanded(), false);
        break;
    }
}

void TKvxTreeView::MyCustomDrawItem(TCustomTreeView *, TTreeNode *node, TCustomDrawState state,
                                    bool &defaultDraw)
{
    // Stops the tree's own drawing of the node, which would otherwise be added to this one.
    defaultDraw = false;
    TCanvas &canvas = *Canvas();
    const QRect row = node->DisplayRect(false);
    // The level counts from 0, so a root starts one Indent left of the margin and its line column
    // falls outside. With row left 0, FOx 10, margin 4 and Indent 19, a node at level 2 starts at
    // 0 - 10 + 4 + 19 = 13.
    int left = row.left() - FOx + FLeftMargin + (node->Level() - 1) * Indent();
    QRect r = FromEdges(left, row.top(), RightOf(row), BottomOf(row));
    QRect buttonRect;
    DrawLines(r, node, buttonRect);
    left += Indent() + FExpandButtonSize;
    r.setLeft(left);
    const bool selected = state.testFlag(cdsSelected);
    // The handlers store the index in the node, so they must run before DrawImage reads it.
    if (OnGetImageIndex || OnGetSelectedIndex)
        (selected && OnGetSelectedIndex ? OnGetSelectedIndex : OnGetImageIndex)(this, node);
    DrawImage(r, selected ? node->SelectedIndex() : node->ImageIndex());
    // The picture's width is reserved even when the index is out of range and nothing was drawn,
    // which keeps the texts aligned.
    if (Images())
        left += Images()->Width();
    r.setLeft(left);
    const QString text = node->Text();
    if (selected && FHasButton && FImplaceButton) {
        TKvxGlassButton *button = FImplaceButton;
        // Recomputed at each drawing, so the button follows the selection and the text: a text 60
        // wide gives a button 75 wide, starting 2 to its left.
        button->SetBounds(left - 2, r.top(), canvas.TextWidth(text) + 15, r.height());
        button->SetCaption(text);
        button->Font()->SetSize(canvas.Font()->Size());
        button->Font()->SetStyle(canvas.Font()->Style());
        button->Font()->SetColor(clRed);
        bool enabled = true;
        if (OnGetImplaceButtonState)
            OnGetImplaceButtonState(node, enabled);
        button->SetEnabled(enabled);
        button->SetVisible(true);
        button->Invalidate();
    }
    // Runs after the in-place button is measured, so a font change made here reaches the text
    // below but not the button's width.
    if (BeforeDrawText)
        BeforeDrawText(node);
    canvas.TextOut(left, r.top(), text);
    if (AfterNodeDrawn)
        AfterNodeDrawn(node, QRect(left, r.top(), canvas.TextWidth(text), canvas.TextHeight(text)));
    if (node->HasChildren() && ShowButtons())
        DrawExpandButton(buttonRect, node);
}

void TKvxTreeView::WndProc(TMessage &message)
{
    if (message.Msg == WM_VSCROLL) {
        // The button's place is set during drawing, so it would stay behind while the rows move.
        HideImplaceButton();
    } else if (message.Msg == WM_HSCROLL) {
        const unsigned code = LoWord(message.WParam);
        if (code == SB_THUMBTRACK) {
            // While the thumb is dragged the position comes in the message's high word, as a
            // 16-bit signed value.
            FOx = static_cast<std::int16_t>(HiWord(message.WParam));
        } else if (code == SB_LINELEFT || code == SB_LINERIGHT || code == SB_PAGELEFT ||
                   code == SB_PAGERIGHT) {
            // The base class must scroll first, because ScrollPos gives the new position only
            // afterwards. The return keeps the message from being handled twice.
            TTreeView::WndProc(message);
            FOx = ScrollPos(SB_HORZ);
            Invalidate();
            return;
        }
    } else if (message.Msg == WM_RBUTTONUP) {
        const TColor chosen = KvxHooks::ChooseControlColor(Color());
        if (chosen != Color())
            SetColor(chosen);
    }
    TTreeView::WndProc(message);
}

bool TKvxTreeView::CanExpand(TTreeNode *node)
{
    HideImplaceButton();
    return TTreeView::CanExpand(node);
}

void TKvxTreeView::Expand(TTreeNode *node)
{
    // With the scroll bar at its start, an offset left from earlier scrolling would draw the nodes
    // shifted.
    if (ScrollPos(SB_HORZ) == 0) {
        FOx = 0;
        Invalidate();
    }
    TTreeView::Expand(node);
}

bool TKvxTreeView::DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos)
{
    const bool handled = TTreeView::DoMouseWheel(shift, wheelDelta, mousePos);
    if (TTreeNode *selected = Selected()) {
        // The selection moves one visible node per wheel message, whatever the size of the delta;
        // at either end there is no target and it stays.
        TTreeNode *target =
            wheelDelta < 0 ? selected->GetNextVisible() : selected->GetPrevVisible();
        if (target)
            SetSelected(target);
    }
    return handled;
}

namespace {

bool RecordsKeys(const TKvxTreeView &tree)
{
    return !(tree.ComponentState() & (csLoading | csDesigning)) && tree.Visible() &&
           tree.CanFocus();
}

} // namespace

void TKvxTreeView::KeyDown(WORD &key, TShiftState shift)
{
    // Recorded before the base class runs, since key is passed by reference and may be changed
    // there.
    if (RecordsKeys(*this))
        KeyToRecorderText(key, shift, KeysBuffer);
    TTreeView::KeyDown(key, shift);
    // Tested after the base class, so a key it has set to 0 starts no search. Setting key to 0
    // here marks it as used.
    if (key == VK_F4) {
        key = 0;
        KvxHooks::FindInTree(Parent(), this, false);
    } else if (key == VK_F5) {
        key = 0;
        KvxHooks::FindInTree(Parent(), this, true);
    }
}

void TKvxTreeView::KeyPress(QChar &key)
{
    if (RecordsKeys(*this))
        CharToRecorderText(key, {}, KeysBuffer);
    TTreeView::KeyPress(key);
}

void TKvxTreeView::DoExit()
{
    TTreeView::DoExit();
    if (KeysBuffer.isEmpty() || (ComponentState() & csLoading))
        return;
    KvxRecordInputLine(this, KeysBuffer, RecorderCaption(Hint()));
    // Emptied once sent, so leaving the tree again without typing records nothing.
    KeysBuffer.clear();
}

void TKvxTreeView::EnabledChanged()
{
    TTreeView::EnabledChanged();
    // Overwrites the font colour at each change: enabling sets black, whatever colour was there
    // before.
    Font()->SetColor(Enabled() ? clBlack : kLineColor);
}
