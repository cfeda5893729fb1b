#pragma once
// What the recorder's lines (KvxCtrl32Global.h) ask of a control whose lines name another form
// than its top parent's: a grid column's title button (the grid's TKvxDBColumnTitleButton)
// speaks for the grid's form, three owners up. Found on the control with dynamic_cast.

class TComponent;

class IKvxRecordedForm
{
public:
    // The form the control's lines name; nullptr to name its top parent's as any control's.
    virtual TComponent *RecordedForm() const = 0;

protected:
    ~IKvxRecordedForm() = default;
};
