#pragma once
// TCheckListBox: a list box with a check box before every item; a click on the box or the
// space bar toggles the current item's box and raises OnClickCheck. A line's check state rides
// in the line's number slot, so the object slot stays the caller's and both follow the line
// through sorting and moves; a line inserted without a number is unchecked and enabled.

#include "platform/toolkit/StdLists.h"

class TCheckListBox : public TCustomListBox
{
    Q_OBJECT
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(int CheckBoxPadding READ CheckBoxPadding WRITE SetCheckBoxPadding)
public:
    explicit TCheckListBox(TComponent *owner);

    bool Checked(int index) const { return State(index) == cbChecked; }
    void SetChecked(int index, bool value) { SetState(index, value ? cbChecked : cbUnchecked); }
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState value);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value) { FAllowGrayed = value; }
    // The room left and right of each line's box; a click in that room toggles the box too.
    int CheckBoxPadding() const { return FCheckBoxPadding; }
    void SetCheckBoxPadding(int value);
    // Toggles the item's box as a click on it does.
    void ToggleItem(int index);

    TNotifyEvent OnClickCheck;

    void KeyDown(WORD &key, TShiftState shift) override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DrawItem(int index, const QRect &rect, TOwnerDrawState state) override;
    virtual void ClickCheck();

private:
    void SetNumberBits(int index, qint64 mask, qint64 bits);
    int CheckColumnWidth() const;
    bool FAllowGrayed = false;
    int FCheckBoxPadding = 0;
};
