#include "framework/controls/KvxDesignDrop.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxPanels.h"
#include "platform/toolkit/Forms.h"

TKvxDesignDrop::TKvxDesignDrop(TWinControl *container)
    : FContainer(container)
{}

TKvxDesignDrop::~TKvxDesignDrop() = default;

void TKvxDesignDrop::OpenBand(int x, int y)
{
    FInSelect = DesignerActive && !DesignSingleSelect;
    FResizeCursor.reset();
    if (FInSelect)
        FResizeCursor = std::make_unique<TKvxResizePanels>(FContainer, x, y);
}

void TKvxDesignDrop::Drop(int x, int y)
{
    // Only an open designer has a surface to drop on: a kind left armed after it closed drops
    // nothing.
    if (DesignDropKind > 0 && DesignerActive && DesignForm)
        KvxHooks::DropNewObject(qobject_cast<TForm *>(FContainer->Owner()), FContainer, x, y);
}

void TKvxDesignDrop::MouseMove(int x, int y)
{
    if (FResizeCursor)
        FResizeCursor->PaintAt(x, y);
}

void TKvxDesignDrop::FreeBand()
{
    FResizeCursor.reset();
}

void TKvxDesignDrop::CloseBand()
{
    if (FResizeCursor) {
        std::unique_ptr<TKvxResizePanels> band = std::move(FResizeCursor);
        if (DesignForm) {
            try {
                KvxHooks::SelectInRubberBand(FContainer, band->LastLeft, band->LastTop, band->Width,
                                             band->Height, false);
            } catch (...) {
                // A failed selection leaves the selection as it was; the band goes regardless.
                FailureHook();
            }
        }
    }
    FInSelect = false;
}
