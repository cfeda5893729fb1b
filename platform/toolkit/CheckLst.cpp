#include "platform/toolkit/CheckLst.h"

namespace {
constexpr int CheckWidth = 16;
} // namespace

class TCheckItemData : public QObject
{
public:
    TCheckBoxState State = cbUnchecked;
    bool Enabled = true;
};

TCheckListBox::TCheckListBox(TComponent *owner)
    : TCustomListBox(owner)
{
    Items()->SetOwnsObjects(true);
}

TCheckItemData *TCheckListBox::ItemData(int index) const
{
    CheckIndex(index);
    auto *data = static_cast<TCheckItemData *>(Items()->Objects(index));
    if (!data) {
        data = new TCheckItemData;
        Items()->SetObjects(index, data);
    }
    return data;
}

TCheckBoxState TCheckListBox::State(int index) const
{
    return ItemData(index)->State;
}

bool TCheckListBox::ItemEnabled(int index) const
{
    return ItemData(index)->Enabled;
}

void TCheckListBox::SetState(int index, TCheckBoxState value)
{
    ItemData(index)->State = value;
    Invalidate();
}

void TCheckListBox::SetItemEnabled(int index, bool value)
{
    ItemData(index)->Enabled = value;
    Invalidate();
}

void TCheckListBox::ToggleItem(int index)
{
    if (!ItemEnabled(index))
        return;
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
    if (button == mbLeft && index >= 0 && x < ItemArea().left() + CheckWidth)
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
    canvas.FillRect(QRect(rect.left(), rect.top(), CheckWidth, rect.height()));
    const QRect box(rect.left() + 2, rect.top() + (rect.height() - 13) / 2, 13, 13);
    DrawCheckMark(canvas, box, State(index), Enabled() && ItemEnabled(index), false);
    canvas.Brush()->SetColor(itemBrush);
    if (!ItemEnabled(index))
        canvas.Font()->SetColor(clGrayText);
    TCustomListBox::DrawItem(index, rect.adjusted(CheckWidth, 0, 0, 0), state);
}
