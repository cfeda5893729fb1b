#include "framework/controls/KvxDesignMarks.h"

#include "framework/base/KvxCtrl32Global.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"

#include <algorithm>
#include <vector>

namespace {

// Runs body with the parent's align pass held back (parent may be null): each mark shown or
// hidden would otherwise place every child of the parent again.
template<class Body>
void WithAlignPaused(TWinControl *parent, Body &&body)
{
    if (!parent) {
        body();
        return;
    }
    parent->DisableAlign();
    RunRestoring(body, [parent] { parent->EnableAlign(); });
}

// A mark panel: made hidden and ownerless on the control's parent, in front of the parent's
// other children, with a plain single border; disabled so that it never takes the mouse.
TPanel *NewMarkPanel(TWinControl *control, const QString &suffix, int size, TColor color)
{
    auto panel = std::make_unique<TPanel>(nullptr);
    panel->SetVisible(false);
    panel->SetName(control->Name() + suffix);
    panel->SetParent(control->Parent());
    panel->BringToFront();
    panel->SetParentBackground(false);
    panel->SetBevelInner(bvNone);
    panel->SetBevelOuter(bvNone);
    panel->SetBorderStyle(bsSingle);
    panel->SetBorderWidth(1);
    panel->SetBounds(panel->Left(), panel->Top(), size, size);
    panel->SetColor(color);
    panel->SetEnabled(false);
    panel->SetTag(DesignMarkTag);
    return panel.release();
}

void FreeMark(QPointer<TPanel> &mark)
{
    TPanel *panel = mark.data();
    if (panel)
        panel->SetParent(nullptr);
    mark = nullptr;
    delete panel;
}

} // namespace

void ShowInvisibleMarker(TWinControl *control, QPointer<TPanel> &marker)
{
    if (!control || !control->Parent())
        return;
    if (!marker) {
        TPanel *panel = NewMarkPanel(control, QStringLiteral("PInvisible"), InvisibleMarkerSize,
                                     TColor(0x6FE0FD));
        TFont *font = panel->Font();
        font->SetColor(clBlack);
        font->SetHeight(-13);
        font->SetName(QStringLiteral("Tahoma"));
        font->SetStyle(fsBold);
        panel->SetCaption(QStringLiteral("!"));
        marker = panel;
    }
    marker->SetBounds(control->Left() - 2, control->Top() - 2, marker->Width(), marker->Height());
    marker->SetVisible(true);
}

void HideInvisibleMarker(QPointer<TPanel> &marker)
{
    if (marker)
        marker->SetVisible(false);
    FreeInvisibleMarker(marker);
}

void FreeInvisibleMarker(QPointer<TPanel> &marker)
{
    try {
        FreeMark(marker);
    } catch (...) {
        // Tidying up: a mark that cannot go is left to its parent.
        FailureHook();
    }
}

void ClearInvisibleMarker(QPointer<TPanel> &marker)
{
    marker = nullptr;
}

void ShowSelectionHandles(TWinControl *control, TSelectArray &handles, QPointer<TPanel> &marker)
{
    if (!control || !control->Parent())
        return;
    WithAlignPaused(control->Parent(), [&] {
        // Handles are made once and kept while the control lives: selecting and unselecting a
        // control over and over (each step of a keyboard move does) only places and shows
        // them.
        for (size_t i = 0; i < handles.size(); ++i) {
            if (!handles[i]) {
                handles[i] = NewMarkPanel(control, QStringLiteral("PSelector%1").arg(i),
                                          2 * SelectionHandleHalf, clRed);
            } else if (handles[i]->Parent() != control->Parent()) {
                handles[i]->SetParent(control->Parent());
                handles[i]->BringToFront();
            }
        }
        const int x0 = control->Left() - SelectionHandleHalf;
        const int y0 = control->Top() - SelectionHandleHalf;
        const int w = control->Width();
        const int h = control->Height();
        // Integer division rounds toward zero, as the handles of a negative size must.
        const QPoint places[8] = {{x0, y0},
                                  {x0 + w / 2, y0},
                                  {x0 + w, y0},
                                  {x0, y0 + h / 2},
                                  {x0 + w, y0 + h / 2},
                                  {x0, y0 + h},
                                  {x0 + w / 2, y0 + h},
                                  {x0 + w, y0 + h}};
        for (size_t i = 0; i < handles.size(); ++i) {
            handles[i]->SetBounds(places[i].x(), places[i].y(), handles[i]->Width(),
                                  handles[i]->Height());
        }
        for (const QPointer<TPanel> &handle : handles)
            handle->SetVisible(true);
        if (marker)
            ShowInvisibleMarker(control, marker);
    });
}

void HideSelectionHandles(TSelectArray &handles)
{
    WithAlignPaused(handles[0] ? handles[0]->Parent() : nullptr, [&handles] {
        for (const QPointer<TPanel> &handle : handles) {
            if (handle)
                handle->SetVisible(false);
        }
    });
}

void FreeSelectionHandles(TSelectArray &handles)
{
    try {
        for (QPointer<TPanel> &handle : handles)
            FreeMark(handle);
    } catch (...) {
        FailureHook();
    }
}

void ClearSelectionHandles(TSelectArray &handles)
{
    for (QPointer<TPanel> &handle : handles)
        handle = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Holding the marks

namespace {

int MarksHoldLevel = 0;
// The marks unselected under the hold whose handles are still shown. A marks object leaves the
// list when it goes.
std::vector<TKvxDesignMarks *> &PendingHides()
{
    static std::vector<TKvxDesignMarks *> pending;
    return pending;
}

void ForgetPending(TKvxDesignMarks *marks)
{
    std::vector<TKvxDesignMarks *> &pending = PendingHides();
    pending.erase(std::remove(pending.begin(), pending.end(), marks), pending.end());
}

bool HandlesShown(const TSelectArray &handles)
{
    return handles[0] && handles[0]->Visible();
}

} // namespace

void BeginDesignMarksHold()
{
    ++MarksHoldLevel;
}

void EndDesignMarksHold()
{
    if (MarksHoldLevel == 0 || --MarksHoldLevel > 0)
        return;
    // One at a time off the list, which a control freed meanwhile leaves by itself.
    std::vector<TKvxDesignMarks *> &pending = PendingHides();
    while (!pending.empty()) {
        TKvxDesignMarks *marks = pending.back();
        pending.pop_back();
        marks->HoldEnded();
    }
}

// ---------------------------------------------------------------------------------------------
// TKvxDesignMarks

TKvxDesignMarks::TKvxDesignMarks(TWinControl *control)
    : FControl(control)
{
    ClearSelectionHandles(FSelPanels);
    ClearInvisibleMarker(PInvisible);
}

TKvxDesignMarks::~TKvxDesignMarks()
{
    if (FHidePending)
        ForgetPending(this);
    // Marks whose parent is already going are freed by it; the guarded references are then null.
    FreeSelectionHandles(FSelPanels);
    FreeInvisibleMarker(PInvisible);
}

void TKvxDesignMarks::SetSelectat(bool value)
{
    if (value == FSelectat)
        return;
    if (value) {
        if (FHidePending) {
            FHidePending = false;
            ForgetPending(this);
        }
        ShowSelectionHandles(FControl, FSelPanels, PInvisible);
        FSelectat = true;
    } else {
        FSelectat = false;
        if (MarksHoldLevel > 0 && HandlesShown(FSelPanels)) {
            FHidePending = true;
            PendingHides().push_back(this);
        } else {
            HideSelectionHandles(FSelPanels);
        }
    }
    FControl->Invalidate();
}

void TKvxDesignMarks::HoldEnded()
{
    if (!FHidePending)
        return;
    FHidePending = false;
    if (!FSelectat)
        HideSelectionHandles(FSelPanels);
}

void TKvxDesignMarks::SetInvisible(bool value)
{
    if (value == FInvisible)
        return;
    if (value) {
        ShowInvisibleMarker(FControl, PInvisible);
        FInvisible = true;
    } else {
        FInvisible = false;
        HideInvisibleMarker(PInvisible);
    }
    FControl->Invalidate();
}

void TKvxDesignMarks::HitTest(TMessage &message)
{
    DesignHitTest(FControl, message);
}

void TKvxDesignMarks::Moved()
{
    // The handles follow to the new place, and the design surface behind the active
    // form re-reads the control's place into its inspector.
    SetSelectat(false);
    SetSelectat(true);
    if (TCustomForm *form = Screen->ActiveForm())
        PostMessage(form, DesignSyncMessage, 0, 0);
}
