#pragma once
// The run-time designer's mouse protocol on a container (the painted panel, the tab sheet):
// Ctrl+left opens a rubber band while the designer runs in multi-select mode, the band follows
// the mouse and selects the children it meets at the release, and a press drops a control of
// the designer's pending kind at the press point. A press right after a double click does
// nothing.
//
// A container holds one TKvxDesignDrop, calls its MouseDown, MouseMove, MouseUp and DblClick
// from its own overrides (passing its base handling), and consumes WM_MOUSEMOVE through
// MouseMove, so such containers raise no OnMouseMove.

#include "platform/toolkit/Controls.h"

#include <memory>

class TKvxResizePanels;

class TKvxDesignDrop
{
public:
    explicit TKvxDesignDrop(TWinControl *container);
    ~TKvxDesignDrop();
    TKvxDesignDrop(const TKvxDesignDrop &) = delete;
    TKvxDesignDrop &operator=(const TKvxDesignDrop &) = delete;

    // The container's button-down: baseMouseDown is its inherited handling (OnMouseDown).
    template<class Base>
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y, Base &&baseMouseDown)
    {
        if (FDblClick) {
            FDblClick = false;
            return;
        }
        if (button == mbLeft && shift.testFlag(ssCtrl))
            OpenBand(x, y);
        baseMouseDown();
        Drop(x, y);
        FDblClick = false;
    }
    // The container's WM_MOUSEMOVE, which it consumes: the open band follows the mouse.
    void MouseMove(int x, int y);
    // The container's button-up: baseMouseUp is its inherited handling (OnMouseUp).
    template<class Base>
    void MouseUp(Base &&baseMouseUp)
    {
        baseMouseUp();
        CloseBand();
    }
    // Called before the container raises its double click.
    void DblClick() { FDblClick = true; }

    bool DblClicked() const { return FDblClick; }
    bool InSelect() const { return FInSelect; }
    // The open rubber band, nullptr while none is open.
    TKvxResizePanels *ResizeCursor() const { return FResizeCursor.get(); }
    // Drops the open band without selecting anything (the designer's Escape).
    void FreeBand();

private:
    void OpenBand(int x, int y);
    void Drop(int x, int y);
    void CloseBand();

    TWinControl *FContainer;
    bool FDblClick = false;
    bool FInSelect = false;
    std::unique_ptr<TKvxResizePanels> FResizeCursor;
};
