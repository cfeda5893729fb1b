#pragma once
// Action-manager bars: menus made of actions, drawn by our own code.
//
// A TActionManager is an action list that also keeps action bars. Each action bar item pairs a
// bar control (TCustomActionBar) with an item tree of action client items (Caption, Action,
// Visible and sub-Items). A menu bar shows the top items as menu buttons; pressing one drops
// down a pop-up menu of its sub-items, whose items open further pop-ups to the right. Choosing
// an item closes the whole menu, then runs the item's action.
//
// The bar, its buttons, pop-ups and items paint through virtuals, one per part (background,
// glyph, text, frame, separator, edge, the pop-up's frame), in the colours of the bar's colour
// map, so a descendant changes the look part by part. The classes of the buttons, pop-ups and
// items come from factory virtuals of the bar and the pop-up. Pop-ups of a menu are owned by
// the bar that opened the menu; buttons by their bar; items by their pop-up.
//
// Mouse input of buttons and items goes to their bar (MouseDown, MouseMove, MouseUp in the
// bar's coordinates), so a descendant bar sees every press on it. While a menu is open the
// bar takes the keys (arrows, Enter, Escape) and a press outside the menu closes it.
//
// Menus here have no usage history: every item counts as used.

#include "platform/rtl/Component.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Controls.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class TActionBarItem;
class TActionClientItem;
class TActionManager;
class TCustomActionBar;
class TCustomActionControl;
class TCustomActionPopupMenu;
class TCustomActionMenuBar;

// --- Item tree ---------------------------------------------------------------------------------

// An ordered list of owned action client items: the items of a bar or the sub-items of an item.
class TActionClients
{
public:
    TActionClients(TActionBarItem *bar, TActionClientItem *parentItem);
    ~TActionClients();
    TActionClients(const TActionClients &) = delete;
    TActionClients &operator=(const TActionClients &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises the list-index error outside 0 .. Count() - 1.
    TActionClientItem *Items(int index) const;
    TActionClientItem *operator[](int index) const { return Items(index); }
    // Appends a new item and answers it.
    TActionClientItem *Add();
    // Frees the item at index.
    void Delete(int index);
    void Clear();
    int IndexOf(const TActionClientItem *item) const;
    // The item these are the sub-items of; nullptr for a bar's own items.
    TActionClientItem *ParentItem() const { return FParentItem; }
    TActionBarItem *ActionBarItem() const { return FBar; }
    // The number of visible items.
    int VisibleCount() const;

private:
    TActionBarItem *FBar;
    TActionClientItem *FParentItem;
    std::vector<std::unique_ptr<TActionClientItem>> FItems;
};

// One entry of a bar's item tree. While an action is set, the item takes over the action's
// caption and visibility whenever the action changes them, as long as the item's own value still
// is the one it took (a caption set on the item afterwards stays). Enabled and checked state
// are the action's.
class TActionClientItem : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TBasicAction *Action READ Action WRITE SetAction)
public:
    TActionClientItem(TActionBarItem *bar, TActionClientItem *parentItem);
    ~TActionClientItem() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TBasicAction *Action() const { return FAction.data(); }
    void SetAction(TBasicAction *action);
    // The sub-items.
    TActionClients *Items() const { return FItems.get(); }
    bool HasItems() const { return FItems->Count() > 0; }

    // The state shown: the action's, or enabled and unchecked without one.
    bool Enabled() const;
    bool Checked() const;
    // A "-" caption makes the item a separator line.
    bool Separator() const { return FCaption == QLatin1String("-"); }
    // Every item counts as used (no usage history is kept).
    bool Unused() const { return false; }
    // Runs the action (nothing without one or when it is disabled).
    void Execute();

    TActionClientItem *ParentItem() const { return FParentItem; }
    TActionBarItem *ActionBarItem() const { return FBar; }
    int Index() const;
    // The control that shows the item now (a menu button or a menu item), nullptr when none.
    TCustomActionControl *Control() const { return FControl.data(); }
    void SetControl(TCustomActionControl *control) { FControl = control; }

private:
    void ActionChanged();
    void NotifyChange();

    TActionBarItem *FBar;
    TActionClientItem *FParentItem;
    QString FCaption;
    bool FVisible = true;
    QPointer<TBasicAction> FAction;
    // The values last taken from the action, to see whether the item still follows it.
    QString FLinkedCaption;
    bool FLinkedVisible = true;
    QMetaObject::Connection FActionConnection;
    std::unique_ptr<TActionClients> FItems;
    QPointer<TCustomActionControl> FControl;
};

// One action bar of the manager: the bar control and its item tree.
class TActionBarItem
{
public:
    explicit TActionBarItem(TActionManager *manager);
    ~TActionBarItem();
    TActionBarItem(const TActionBarItem &) = delete;
    TActionBarItem &operator=(const TActionBarItem &) = delete;

    TActionManager *ActionManager() const { return FManager; }
    TCustomActionBar *ActionBar() const { return FActionBar.data(); }
    // Connects the bar control; it then shows these items (and leaves the bar it showed).
    void SetActionBar(TCustomActionBar *bar);
    TActionClients *Items() const { return FItems.get(); }
    int Index() const;
    // The item tree changed: the bar shows it again.
    void Changed();

private:
    TActionManager *FManager;
    QPointer<TCustomActionBar> FActionBar;
    std::unique_ptr<TActionClients> FItems;
};

class TActionManager : public TActionList
{
    Q_OBJECT
public:
    explicit TActionManager(TComponent *owner);
    ~TActionManager() override;

    int ActionBarCount() const { return static_cast<int>(FActionBars.size()); }
    // Raises the list-index error outside 0 .. ActionBarCount() - 1.
    TActionBarItem *ActionBars(int index) const;
    // Appends an action bar, shown by bar when one is given.
    TActionBarItem *AddActionBar(TCustomActionBar *bar = nullptr);
    void DeleteActionBar(int index);
    int IndexOfActionBar(const TActionBarItem *item) const;
    // The action bar item that bar shows, nullptr when none.
    TActionBarItem *FindActionBar(const TCustomActionBar *bar) const;

private:
    std::vector<std::unique_ptr<TActionBarItem>> FActionBars;
};

// --- Colours -----------------------------------------------------------------------------------

// The colours a bar and its menus paint with.
class TCustomActionBarColorMap : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(TColor MenuColor READ MenuColor WRITE SetMenuColor)
    Q_PROPERTY(TColor SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(TColor SelectedFontColor READ SelectedFontColor WRITE SetSelectedFontColor)
    Q_PROPERTY(TColor BtnSelectedFontColor READ BtnSelectedFontColor WRITE SetBtnSelectedFontColor)
    Q_PROPERTY(TColor DisabledFontColor READ DisabledFontColor WRITE SetDisabledFontColor)
    Q_PROPERTY(TColor DisabledShadowColor READ DisabledShadowColor WRITE SetDisabledShadowColor)
    Q_PROPERTY(TColor FrameTopLeftColor READ FrameTopLeftColor WRITE SetFrameTopLeftColor)
    Q_PROPERTY(
        TColor FrameBottomRightColor READ FrameBottomRightColor WRITE SetFrameBottomRightColor)
public:
    TCustomActionBarColorMap();
    ~TCustomActionBarColorMap() override;
    void Assign(TPersistent *source) override;

    // The bar's face and the menu buttons' text.
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { Set(FColor, value); }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value) { Set(FFontColor, value); }
    // Pop-up menus: their face, the selected item's face and text.
    TColor MenuColor() const { return FMenuColor; }
    void SetMenuColor(TColor value) { Set(FMenuColor, value); }
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor value) { Set(FSelectedColor, value); }
    TColor SelectedFontColor() const { return FSelectedFontColor; }
    void SetSelectedFontColor(TColor value) { Set(FSelectedFontColor, value); }
    // The text of a menu button that is hot or down.
    TColor BtnSelectedFontColor() const { return FBtnSelectedFontColor; }
    void SetBtnSelectedFontColor(TColor value) { Set(FBtnSelectedFontColor, value); }
    // Disabled items' text and its shadow (drawn one pixel below and right).
    TColor DisabledFontColor() const { return FDisabledFontColor; }
    void SetDisabledFontColor(TColor value) { Set(FDisabledFontColor, value); }
    TColor DisabledShadowColor() const { return FDisabledShadowColor; }
    void SetDisabledShadowColor(TColor value) { Set(FDisabledShadowColor, value); }
    // A pop-up menu's frame.
    TColor FrameTopLeftColor() const { return FFrameTopLeftColor; }
    void SetFrameTopLeftColor(TColor value) { Set(FFrameTopLeftColor, value); }
    TColor FrameBottomRightColor() const { return FFrameBottomRightColor; }
    void SetFrameBottomRightColor(TColor value) { Set(FFrameBottomRightColor, value); }

    TNotifyEvent OnChange;

private:
    void Set(TColor &field, TColor value);

    TColor FColor = clBtnFace;
    TColor FFontColor = clMenuText;
    TColor FMenuColor = clMenu;
    TColor FSelectedColor = clHighlight;
    TColor FSelectedFontColor = clHighlightText;
    TColor FBtnSelectedFontColor = clMenuText;
    TColor FDisabledFontColor = clGrayText;
    TColor FDisabledShadowColor = clBtnHighlight;
    TColor FFrameTopLeftColor = clBtnHighlight;
    TColor FFrameBottomRightColor = clBtnShadow;
};

// The colour the menus give a highlighted face of color: color moved towards white by
// luminance steps of 240 (a dark colour lightens, a light one darkens).
TColor GetHighLightColor(TColor color, int luminance = 19);

// --- Controls on a bar -------------------------------------------------------------------------

// A control that shows one action client item on a bar or a pop-up. It paints itself part by
// part through the Draw virtuals; its mouse input goes to its bar.
class TCustomActionControl : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TCustomActionControl(TComponent *owner);
    ~TCustomActionControl() override;

    TActionClientItem *ActionClient() const { return FActionClient.data(); }
    void SetActionClient(TActionClientItem *item);
    // The bar or pop-up the control lies on.
    TCustomActionBar *ActionBar() const;

    // Selected by the mouse or by keys; MouseSelected tells which chose it last.
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    bool MouseSelected() const { return FMouseSelected; }
    void SetMouseSelected(bool value) { FMouseSelected = value; }
    bool MouseInControl() const { return FMouseInControl; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // The item's state (a control without an item is enabled, unchecked, no separator).
    bool ItemEnabled() const;
    bool Checked() const;
    bool Separator() const;
    // Items show no pictures; the glyph area still marks checked and selected items.
    bool HasGlyph() const { return false; }
    // The caption drawn (the item's, "&" marking the accelerator).
    QString ItemCaption() const;
    // The size the control wants for its caption in the bar's font.
    virtual QSize CalcSize() const;

protected:
    // Paints the parts in order: background, glyph, text, frame (or separator), edge.
    void Paint() override;
    virtual void DrawBackground(QRect &paintRect);
    virtual void DrawGlyph(const QPoint &location);
    virtual void DrawText(QRect &rect, unsigned flags);
    virtual void DrawFrame(const QRect &rect, bool down);
    virtual void DrawSeparator(const QRect &rect);
    virtual void DrawEdge(const QRect &rect);
    // The caption's colour for the control's state, set on the canvas before DrawText.
    virtual TColor TextColor() const;
    // The rectangle of the caption inside the control.
    virtual QRect TextBounds() const;
    // The left of the glyph area (x of its square).
    virtual QPoint GlyphLocation() const;

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    QPointer<TActionClientItem> FActionClient;
    bool FSelected = false;
    bool FMouseSelected = false;
    bool FMouseInControl = false;
    bool FTransparent = false;
};

// A button of a menu bar: its item's sub-items drop down below it.
class TCustomMenuButton : public TCustomActionControl
{
    Q_OBJECT
public:
    explicit TCustomMenuButton(TComponent *owner);
    ~TCustomMenuButton() override;

    // Down while its menu is dropped.
    bool Down() const { return FDown; }
    void SetDown(bool value);
    // Buttons on a menu bar are flat: no frame until hot or down.
    bool Flat() const { return FFlat; }
    void SetFlat(bool value) { FFlat = value; }
    QSize CalcSize() const override;

protected:
    void DrawBackground(QRect &paintRect) override;
    void DrawText(QRect &rect, unsigned flags) override;
    void DrawFrame(const QRect &rect, bool down) override;
    TColor TextColor() const override;
    QRect TextBounds() const override;

private:
    bool FDown = false;
    bool FFlat = true;
};

// An item of a pop-up menu: glyph area, caption, short cut and the sub-menu arrow.
class TCustomMenuItem : public TCustomActionControl
{
    Q_OBJECT
public:
    explicit TCustomMenuItem(TComponent *owner);
    ~TCustomMenuItem() override;
    QSize CalcSize() const override;

protected:
    void DrawBackground(QRect &paintRect) override;
    TColor TextColor() const override;
    QRect TextBounds() const override;
    QPoint GlyphLocation() const override;
    // Adds the short cut and the sub-menu arrow to the parts.
    void Paint() override;
};

// --- Bars --------------------------------------------------------------------------------------

namespace ActnManTypes {
Q_NAMESPACE
enum TBarOrientation { boLeftToRight, boTopToBottom };
Q_ENUM_NS(TBarOrientation)
} // namespace ActnManTypes
using ActnManTypes::TBarOrientation;
using enum ActnManTypes::TBarOrientation;

// A bar that shows action client items as controls, laid out in a row or a column.
class TCustomActionBar : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(TCustomActionBarColorMap *ColorMap READ ColorMap)
    Q_PROPERTY(int VerticalMargin READ VerticalMargin WRITE SetVerticalMargin)
    Q_PROPERTY(ActnManTypes::TBarOrientation Orientation READ Orientation WRITE SetOrientation)
public:
    explicit TCustomActionBar(TComponent *owner);
    ~TCustomActionBar() override;

    TCustomActionBarColorMap *ColorMap() const { return FColorMap.get(); }
    // Space above and below the controls' captions (may be negative).
    int VerticalMargin() const { return FVerticalMargin; }
    void SetVerticalMargin(int value);
    TBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TBarOrientation value);
    // True while the bar is being designed (never at run time).
    bool DesignMode() const;

    // The items shown: an action bar item's items, or an item's sub-items for a pop-up.
    TActionClients *ActionClients() const;
    void SetActionClients(TActionClients *clients);
    // Makes the controls again from the items (visible items only).
    void RecreateControls();
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    TCustomActionControl *ActionControls(int index) const;
    // The control at a client point, nullptr when none.
    TCustomActionControl *FindControlAt(const QPoint &point) const;

    // The mouse input of the controls, in the bar's client coordinates.
    void ControlMouseDown(TCustomActionControl *control, TMouseButton button, TShiftState shift,
                          int x, int y);
    void ControlMouseMove(TCustomActionControl *control, TShiftState shift, int x, int y);
    void ControlMouseUp(TCustomActionControl *control, TMouseButton button, TShiftState shift,
                        int x, int y);
    void ControlMouseEnter(TCustomActionControl *control);
    void ControlMouseLeave(TCustomActionControl *control);

protected:
    // Factory: the control that shows item on this bar (owned by the bar).
    virtual TCustomActionControl *CreateControl(TActionClientItem *item);
    // Places the controls and sizes the bar.
    virtual void LayoutControls();
    void Paint() override;
    void FontChanged() override;
    void Resize() override;
    void Loaded() override;

private:
    void ClearControls();

    std::unique_ptr<TCustomActionBarColorMap> FColorMap;
    int FVerticalMargin = 2;
    TBarOrientation FOrientation = boLeftToRight;
    TActionClients *FActionClients = nullptr;
    // A pop-up shows an item's sub-items and must notice when that item goes.
    QPointer<TActionClientItem> FClientsItem;
    bool FFollowsItem = false;
    std::vector<QPointer<TCustomActionControl>> FItems;
    bool FLayingOut = false;
};

// A bar whose buttons drop down pop-up menus, and the pop-ups themselves: the tracking of an
// open menu (selection, sub-menus, keys, closing) lives here.
class TCustomActionMenuBar : public TCustomActionBar
{
    Q_OBJECT
public:
    explicit TCustomActionMenuBar(TComponent *owner);
    ~TCustomActionMenuBar() override;

    // The bar at the root of the open menu (the menu bar for its pop-ups, else itself).
    TCustomActionMenuBar *RootMenu() const;
    // The pop-up open from this bar's selected control, nullptr when none.
    TCustomActionPopupMenu *ChildPopup() const { return FChildPopup.data(); }
    // The control selected on this bar (hot button, highlighted item).
    TCustomActionControl *SelectedControl() const { return FSelected.data(); }
    void SelectControl(TCustomActionControl *control, bool byMouse);
    // Opens the sub-items of control's item as a pop-up (replacing one that is open).
    TCustomActionPopupMenu *OpenChildPopup(TCustomActionControl *control);
    // Closes the pop-up open from this bar with the ones below it.
    void CloseChildPopup();
    // Closes the whole open menu from the root.
    void CloseMenu();
    // True while a pop-up of the root is open.
    bool InMenuLoop() const;
    // Runs item as chosen: the menu closes first, then its action runs.
    void ExecuteItem(TActionClientItem *item);
    // A key while the menu is open; true when the menu used it.
    virtual bool MenuKey(WORD key);

protected:
    // Factory: the pop-up class of this menu; pop-ups are owned by the root bar.
    virtual TCustomActionPopupMenu *CreatePopup(TCustomActionControl *control);
    // Where a pop-up for control opens (screen point of its top-left corner).
    virtual QPoint PopupPoint(TCustomActionControl *control) const;

private:
    friend class TCustomActionPopupMenu;
    void StartTracking();
    void StopTracking();
    TCustomActionMenuBar *InnermostMenu();
    void StepSelection(int delta);

    QPointer<TCustomActionPopupMenu> FChildPopup;
    QPointer<TCustomActionControl> FSelected;
    int FHookId = 0;
};

// The menu bar of a window: menu buttons for the bar's items.
class TCustomActionMainMenuBar : public TCustomActionMenuBar
{
    Q_OBJECT
public:
    explicit TCustomActionMainMenuBar(TComponent *owner);
    ~TCustomActionMainMenuBar() override;

    // Opens a button's menu from the keyboard, its first item selected (a button without a
    // menu runs its action); false when the button cannot.
    bool DropDownByKey(TCustomActionControl *control);

protected:
    // Factory: the menu button class.
    TCustomActionControl *CreateControl(TActionClientItem *item) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    // Alt with a button's marked letter opens that button's menu, as a window's menu bar does.
    void Dispatch(TMessage &message) override;

private:
    // Whether the keys of the bar's window reach it now: the window is the active one and no
    // modal window stands over it.
    bool WindowTakesKeys() const;

    // F10 opens the first menu of the bar of the active window.
    int FKeyHookId = 0;
};

class TActionMainMenuBar : public TCustomActionMainMenuBar
{
    Q_OBJECT
public:
    using TCustomActionMainMenuBar::TCustomActionMainMenuBar;
};

// A pop-up menu of an open menu: a frameless top-level window listing the sub-items of the
// control it opened from. Its frame is painted in the non-client area.
class TCustomActionPopupMenu : public TCustomActionMenuBar
{
    Q_OBJECT
public:
    explicit TCustomActionPopupMenu(TComponent *owner);
    ~TCustomActionPopupMenu() override;

    // The bar (menu bar or parent pop-up) this pop-up opened from.
    // Null also while the parent menu is being destroyed (it owns its pop-ups).
    TCustomActionMenuBar *ParentMenu() const
    {
        return qobject_cast<TCustomActionMenuBar *>(FParentMenu.data());
    }
    void SetParentMenu(TCustomActionMenuBar *menu) { FParentMenu = menu; }
    // Shows the pop-up at a screen point.
    void Popup(const QPoint &screenPos);
    // Width of the frame on every side.
    static constexpr int FrameWidth = 2;
    // The menu is expanded when it shows every item (always here).
    bool Expanded() const { return true; }

protected:
    QWidget *CreateWidget(QWidget *parentWidget) override;
    // Factory: the menu item class.
    TCustomActionControl *CreateControl(TActionClientItem *item) override;
    void LayoutControls() override;
    // A window of its own, without a parent: hiding it unmaps its window at once, so that a
    // choice whose action runs a modal loop does not leave the pop-up drawn over it.
    void VisibleChanged() override;
    void WndProc(TMessage &message) override;
    // Paints the frame (the area outside the client inset).
    virtual void NCPaint(TCanvas &canvas);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    // Held as a plain object: a typed guard would be read as a menu bar while that bar is half
    // destroyed.
    QPointer<QObject> FParentMenu;
};

class TActionPopupMenu : public TCustomActionPopupMenu
{
    Q_OBJECT
public:
    using TCustomActionPopupMenu::TCustomActionPopupMenu;
};
