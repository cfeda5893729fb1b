/*
 * Draws a check column before each line of a list box and turns clicks there and the space bar
 * into state changes. Both state and disabled mark are bits of the line's number, written through
 * one masking helper that also repaints. Mouse and keyboard meet in the toggle, which stores the
 * new state before it raises the event; setting a state from code raises none.
 */
#include "platform/toolkit/CheckLst.h"

#include <algorithm>

namespace {
constexpr int CheckWidth = 16;
// The number slot of a line: the check state in the low two bits, a disabled line's mark
// above them.
constexpr qint64 StateMask = 3;
constexpr qint64 DisabledBit = 4;
} // namespace

TCheckListBox::TCheckListBox(TComponent *owner)
    : TCustomListBox(owner)
{}

void TCheckListBox::SetCheckBoxPadding(int value)
{
    value = std::max(0, value);
    if (value == FCheckBoxPadding)
        return;
    FCheckBoxPadding = value;
    Invalidate();
}

int TCheckListBox::CheckColumnWidth() const
{
    return CheckWidth + 2 * FCheckBoxPadding;
}

// Clears the bits under mask, then sets bits, so changing the check state keeps the disabled mark
// and the reverse. The caller must pass bits that lie within mask.
void TCheckListBox::SetNumberBits(int index, qint64 mask, qint64 bits)
{
    CheckIndex(index);
    Items()->SetNumbers(index, (Items()->Numbers(index) & ~mask) | bits);
    Invalidate();
}

TCheckBoxState TCheckListBox::State(int index) const
{
    CheckIndex(index);
    return static_cast<TCheckBoxState>(Items()->Numbers(index) & StateMask);
}

bool TCheckListBox::ItemEnabled(int index) const
{
    CheckIndex(index);
    return !(Items()->Numbers(index) & DisabledBit);
}

void TCheckListBox::SetState(int index, TCheckBoxState value)
{
    SetNumberBits(index, StateMask, static_cast<qint64>(value) & StateMask);
}

void TCheckListBox::SetItemEnabled(int index, bool value)
{
    SetNumberBits(index, DisabledBit, value ? 0 : DisabledBit);
}

void TCheckListBox::ToggleItem(int index)
{
    if (!ItemEnabled(index))
        return;
    // A grayed line goes on to checked even when AllowGrayed is off, so a state set from code
    // never gets stuck.
    switch (State(index)) {
    case cbUnchecked:
        SetState(index, FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbGrayed:
        SetState(index, cbChecked);
        break;
    case cbChecked:
        SetState(index, cbUnchecked);
        break;
    }
    ClickCheck();
}

void TCheckListBox::ClickCheck()
{
    if (OnClickCheck)
        OnClickCheck(this);
}

void TCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomListBox::MouseDown(button, shift, x, y);
    const int index = ItemAtPos(QPoint(x, y), true);
    // With a padding of 3 the column is 16 + 2 * 3 = 22 wide, so offsets 0 to 21 toggle.
    if (button == mbLeft && index >= 0 && x < ItemArea().left() + CheckColumnWidth())
        ToggleItem(index);
}

void TCheckListBox::KeyDown(WORD &key, TShiftState shift)
{
    if (key == VK_SPACE && ItemIndex() >= 0) {
        key = 0;
        ToggleItem(ItemIndex());
        return;
    }
    TCustomListBox::KeyDown(key, shift);
}

void TCheckListBox::DrawItem(int index, const QRect &rect, TOwnerDrawState state)
{
    TCanvas &canvas = *Canvas();
    const TColor itemBrush = canvas.Brush()->Color();
    canvas.Brush()->SetColor(Color());
    const int column = CheckColumnWidth();
    canvas.FillRect(QRect(rect.left(), rect.top(), column, rect.height()));
    const QRect box(rect.left() + 2 + FCheckBoxPadding, rect.top() + (rect.height() - 13) / 2, 13,
                    13);
    DrawCheckMark(canvas, box, State(index), Enabled() && ItemEnabled(index), false);
    // The line's own brush goes back before the base class draws the remaining width.
    canvas.Brush()->SetColor(itemBrush);
    if (!ItemEnabled(index))
        canvas.Font()->SetColor(clGrayText);
    TCustomListBox::DrawItem(index, rect.adjusted(column, 0, 0, 0), state);
}
