#pragma once
// What the layers below the controls ask of a form's button toolbar: its edit button. The
// controls' TKvxBtnToolbar implements it; the data layer finds it on a form's components with
// dynamic_cast and never includes the toolbar's header.

class TButton;

class IKvxButtonBar
{
public:
    // The button named "BEdit" among the toolbar's components; nullptr without one.
    virtual TButton *EditButton() const = 0;

protected:
    ~IKvxButtonBar() = default;
};
