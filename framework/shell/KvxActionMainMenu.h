#pragma once
// Themed action menus: the menu bar of a main window, its buttons, pop-ups and items, painted
// in the colours of the theme of the window's module kind. The kind passes down the owners at
// creation (window, bar, button or pop-up, item); anything not owned along that chain takes
// mDate. A right press on the bar in translation mode opens the bar's translation instead.

#include "framework/base/KvxCtrl32Global.h"
#include "platform/toolkit/ActnMan.h"

class TDesignObj;

// The themed colours of the menus; when off, the menus fall back to fixed highlight colours.
// Never switched off in this system.
inline bool ThemedMenus = true;

class TKvxActionMainMenuBar : public TActionMainMenuBar
{
    Q_OBJECT
    Q_PROPERTY(KvxCtrl32Types::TKvxModuleKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(TColor OldColor READ OldColor WRITE SetOldColor)
public:
    explicit TKvxActionMainMenuBar(TComponent *owner);
    ~TKvxActionMainMenuBar() override;

    TKvxModuleKind Kind() const { return FKind; }
    void SetKind(TKvxModuleKind value) { FKind = value; }
    TColor OldColor() const { return FOldColor; }
    void SetOldColor(TColor value) { FOldColor = value; }

protected:
    TCustomActionControl *CreateControl(TActionClientItem *item) override;
    TCustomActionPopupMenu *CreatePopup(TCustomActionControl *control) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TKvxModuleKind FKind = mDate;
    TColor FOldColor = 0;
};

class TKvxCustomMenuButton : public TCustomMenuButton
{
    Q_OBJECT
    Q_PROPERTY(KvxCtrl32Types::TKvxModuleKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(TColor MenuTrackingColor READ MenuTrackingColor WRITE SetMenuTrackingColor)
public:
    explicit TKvxCustomMenuButton(TComponent *owner);
    ~TKvxCustomMenuButton() override;

    TKvxModuleKind Kind() const { return FKind; }
    void SetKind(TKvxModuleKind value) { FKind = value; }
    TColor MenuTrackingColor() const { return FMenuTrackingColor; }
    void SetMenuTrackingColor(TColor value) { FMenuTrackingColor = value; }

protected:
    void DrawText(QRect &rect, unsigned flags) override;
    void DrawFrame(const QRect &rect, bool down) override;

private:
    TColor FMenuTrackingColor;
    TKvxModuleKind FKind = mDate;
};

class TKvxCustomActionPopupMenu : public TCustomActionPopupMenu
{
    Q_OBJECT
    Q_PROPERTY(KvxCtrl32Types::TKvxModuleKind Kind READ Kind WRITE SetKind)
public:
    explicit TKvxCustomActionPopupMenu(TComponent *owner);
    ~TKvxCustomActionPopupMenu() override;

    TKvxModuleKind Kind() const { return FKind; }
    void SetKind(TKvxModuleKind value) { FKind = value; }

protected:
    TCustomActionControl *CreateControl(TActionClientItem *item) override;
    void NCPaint(TCanvas &canvas) override;

private:
    TKvxModuleKind FKind = mDate;
};

class TKvxMenuItem : public TCustomMenuItem
{
    Q_OBJECT
    Q_PROPERTY(KvxCtrl32Types::TKvxModuleKind Kind READ Kind WRITE SetKind)
public:
    explicit TKvxMenuItem(TComponent *owner);
    ~TKvxMenuItem() override;

    TKvxModuleKind Kind() const { return FKind; }
    void SetKind(TKvxModuleKind value) { FKind = value; }
    // The separator's colour, worked out from the item's colour at each paint.
    TColor SepColor() const { return fSepColor; }

protected:
    void Paint() override;
    void DrawGlyph(const QPoint &location) override;
    void DrawBackground(QRect &paintRect) override;
    void DrawText(QRect &rect, unsigned flags) override;
    void DrawSeparator(const QRect &rect) override;
    void DrawEdge(const QRect &rect) override;

private:
    TColor fSepColor = 0;
    TKvxModuleKind FKind = mDate;
};

// Registers the four classes (start-up list).
void KvxActionMainMenuInit();
