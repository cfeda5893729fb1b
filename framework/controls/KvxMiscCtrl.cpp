/*
 * Tiles a panel with pictures borrowed from the global image source, and widens the keys a scroll
 * box claims by the four arrows.
 */
#include "framework/controls/KvxMiscCtrl.h"

#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"

namespace {

TBitmap *FacePicture(TKvxFacesKindType kind)
{
    // The constructor asks only once: a panel built before the image source exists keeps null
    // pictures and paints plain.
    if (!GlobalImageSource || !GlobalImageSource->FacesImg())
        return nullptr;
    return GlobalImageSource->FacesImg()->FacesGetImage(kind);
}

} // namespace

TKvxPaperPanel::TKvxPaperPanel(TComponent *owner)
    : TKvxMovePanel(owner)
    , FHartie(FacePicture(faceHartie))
    , FMijloc(FacePicture(faceMijloc))
{
    SetHeight(300);
    SetWidth(32);
}

void TKvxPaperPanel::Paint()
{
    // A strip without height would tile for ever: the panel paints plain instead.
    if (!FHartie || FHartie->Height() < 1) {
        TKvxMovePanel::Paint();
        return;
    }
    TCanvas &canvas = *Canvas();
    // A strip 100 high on a panel 250 high is drawn at 0, 100 and 200, the last one cut off.
    const int step = FHartie->Height();
    for (int a = 0; a < Height(); a += step) {
        canvas.Draw(0, a, FMijloc.data());
        canvas.Draw((Width() - FHartie->Width()) / 2, a, FHartie.data());
    }
}

bool TKvxScrollBox::WantsKey(WORD key) const
{
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN ||
           TScrollBox::WantsKey(key);
}
