#pragma once
// TKvxPaperPanel: a move panel that tiles a paper strip over a middle picture.
// TKvxScrollBox: a scroll box that keeps the arrow keys for itself and its handlers.

#include "framework/controls/KvxPanels.h"
#include "platform/toolkit/ScrollBox.h"

class TKvxPaperPanel : public TKvxMovePanel
{
    Q_OBJECT
public:
    explicit TKvxPaperPanel(TComponent *owner);

protected:
    void Paint() override;

    // Pictures of the image source, not owned.
    QPointer<TBitmap> FHartie;
    QPointer<TBitmap> FMijloc;
};

class TKvxScrollBox : public TScrollBox
{
    Q_OBJECT
public:
    using TScrollBox::TScrollBox;

protected:
    bool WantsKey(WORD key) const override;
};
