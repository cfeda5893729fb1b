#pragma once
// The marks by which the run-time designer finds the framework's controls, and the protocol by
// which a designable control meets the designer.
//
// The marks are plain panels on the control's parent, beside the control: eight red 8 x 8
// selection handles centred on the corners and edge midpoints of a selected control, and a
// yellow "!" marker at the top-left corner of a control hidden at run time. They carry
// DesignMarkTag, so the designer's walks over a form pass them over. The references are
// guarded: a mark freed with its parent reads as null.
//
// A designable control holds one TKvxDesignMarks, publishes its Selectat and Invisible as
// properties, and routes its messages through TKvxDesignMarks::Dispatch; see
// docs/architecture.md.

#include "framework/base/DesignerGlobals.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Messages.h"

#include <QPointer>

#include <array>

class TWinControl;

// The Tag of every mark panel: the designer's selection passes over controls with it.
constexpr qint64 DesignMarkTag = 99999999;
// Half the side of a selection handle.
constexpr int SelectionHandleHalf = 4;
constexpr int InvisibleMarkerSize = 18;

// The eight selection handles of one control, null until it is first selected.
using TSelectArray = std::array<QPointer<TPanel>, 8>;

// Creates the marker on first use, places it at (Left - 2, Top - 2) and shows it; nothing when
// the control has no parent.
void ShowInvisibleMarker(TWinControl *control, QPointer<TPanel> &marker);
// Hides the marker, then frees it.
void HideInvisibleMarker(QPointer<TPanel> &marker);
// Detaches the marker from its parent, clears the reference and frees the panel.
void FreeInvisibleMarker(QPointer<TPanel> &marker);
void ClearInvisibleMarker(QPointer<TPanel> &marker);
// Creates the handles on first use (and moves them to the control's parent when it changed),
// places and shows them, and re-places and shows the marker when there is one; nothing when
// the control has no parent.
void ShowSelectionHandles(TWinControl *control, TSelectArray &handles, QPointer<TPanel> &marker);
// Hides every handle; they are kept for the next show and freed with the control.
void HideSelectionHandles(TSelectArray &handles);
// Detaches, clears and frees each handle in index order; a failure ends the loop and leaves the
// rest as they are.
void FreeSelectionHandles(TSelectArray &handles);
void ClearSelectionHandles(TSelectArray &handles);

// Holds every control's selection handles over a batch of changes, such as one keyboard step
// over the whole selection: a control unselected and selected again meanwhile keeps its handles
// shown, and they are only placed anew at the control's new place; a control still unselected
// when the last hold ends has its handles hidden then. Each hide and show of a handle has the
// window system seek the child under the mouse again, which a step over hundreds of controls
// would do thousands of times. Holds nest; End must follow every Begin (RunRestoring).
void BeginDesignMarksHold();
void EndDesignMarksHold();

template<class Body>
void HoldingDesignMarks(Body &&body)
{
    BeginDesignMarksHold();
    RunRestoring(body, [] { EndDesignMarksHold(); });
}

// The designer state of one designable control. The control must outlive it (make it a member).
class TKvxDesignMarks
{
public:
    explicit TKvxDesignMarks(TWinControl *control);
    // A control that goes away takes its marks with it, so none is left on the parent.
    ~TKvxDesignMarks();
    TKvxDesignMarks(const TKvxDesignMarks &) = delete;
    TKvxDesignMarks &operator=(const TKvxDesignMarks &) = delete;

    bool Selectat() const { return FSelectat; }
    void SetSelectat(bool value);
    bool Invisible() const { return FInvisible; }
    void SetInvisible(bool value);

    const TSelectArray &Handles() const { return FSelPanels; }
    TPanel *Marker() const { return PInvisible.data(); }

    // The designable control's Dispatch: while the designer sizes this selected control in
    // single-select mode the hit test is the designer's, and a move or resize re-places the
    // handles and tells the active form. baseDispatch is the control's base handling.
    template<class BaseDispatch>
    void Dispatch(TMessage &message, BaseDispatch &&baseDispatch)
    {
        if (message.Msg == WM_NCHITTEST && Designing()) {
            HitTest(message);
            return;
        }
        baseDispatch(message);
        if ((message.Msg == WM_WINDOWPOSCHANGED || message.Msg == WM_SIZE) && Designing())
            Moved();
    }

    // The end of the last hold: handles left shown for a control unselected meanwhile go.
    void HoldEnded();

private:
    bool Designing() const { return DesignerActive && DesignSingleSelect && FSelectat; }
    void HitTest(TMessage &message);
    void Moved();

    TWinControl *FControl;
    bool FSelectat = false;
    bool FInvisible = false;
    // Unselected under a hold with the handles still shown.
    bool FHidePending = false;
    TSelectArray FSelPanels;
    QPointer<TPanel> PInvisible;
};
