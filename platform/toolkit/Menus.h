#pragma once
// Menus: a tree of TMenuItem under a TMainMenu (a menu bar) or a TPopupMenu (shown at a point).
//
// The tree is ours; the Qt menus are made from it each time a menu shows, so items added,
// hidden or renamed at run time show as they are then. A click on a shown item runs the
// item's Click (its action's Execute when it has one, else OnClick). Items with OnDrawItem are
// drawn by their owner on a canvas, with the size OnMeasureItem gives.
//
// A menu item frees its sub-items; an item freed by its owner leaves its parent's list.

#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Controls.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

// A key with its shift state: the virtual-key code in the low byte and these flags above it.
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD key, TShiftState shift);
// The short cut as the menus show it ("Ctrl+S"); empty for none.
QString ShortCutToText(TShortCut shortCut);

class TMenuItem;
using TMenuDrawItemEvent =
    std::function<void(QObject *sender, TCanvas *canvas, const QRect &rect, bool selected)>;
using TMenuMeasureItemEvent =
    std::function<void(QObject *sender, TCanvas *canvas, int &width, int &height)>;

class TMenuItem : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool RadioItem READ RadioItem WRITE SetRadioItem)
    Q_PROPERTY(bool AutoCheck READ AutoCheck WRITE SetAutoCheck)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
    explicit TMenuItem(TComponent *owner);
    ~TMenuItem() override;

    // --- The tree ---------------------------------------------------------------------------
    TMenuItem *Parent() const { return FParent.data(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises the list-index error outside 0 .. Count() - 1.
    TMenuItem *Items(int index) const;
    void Add(TMenuItem *item);
    void Insert(int index, TMenuItem *item);
    // Takes the item out of the list without freeing it.
    void Delete(int index);
    void Remove(TMenuItem *item);
    // Frees every sub-item.
    void Clear();
    int IndexOf(const TMenuItem *item) const;
    int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
    // The sub-item whose caption, without "&", equals caption (letter case ignored).
    TMenuItem *Find(const QString &caption) const;

    // --- State ------------------------------------------------------------------------------
    // "&" marks the accelerator; "-" makes the item a separator line.
    QString Caption() const;
    void SetCaption(const QString &value) { FCaption = value; }
    bool IsLine() const { return Caption() == QLatin1String("-"); }
    bool Enabled() const;
    void SetEnabled(bool value) { FEnabled = value; }
    bool Visible() const;
    void SetVisible(bool value) { FVisible = value; }
    bool Checked() const;
    void SetChecked(bool value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value) { FRadioItem = value; }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool value) { FAutoCheck = value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    TShortCut ShortCut() const;
    void SetShortCut(TShortCut value) { FShortCut = value; }
    QString Hint() const;
    void SetHint(const QString &value) { FHint = value; }
    // The action the item shows and runs; its caption, state and short cut win over the
    // item's own while it is set.
    TBasicAction *Action() const { return FAction.data(); }
    void SetAction(TBasicAction *action);

    // Runs the item: AutoCheck toggles Checked, then the action or OnClick.
    virtual void Click();

    TNotifyEvent OnClick;
    TMenuDrawItemEvent OnDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;

    // Fills menu with the visible sub-items (sub-menus for items that have items).
    void BuildMenu(QMenu *menu);

private:
    void Detach(TMenuItem *item);
    TAction *LinkedAction() const;

    QPointer<TMenuItem> FParent;
    std::vector<TMenuItem *> FItems;
    QString FCaption;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FAutoCheck = false;
    int FGroupIndex = 0;
    TShortCut FShortCut = 0;
    QString FHint;
    QPointer<TBasicAction> FAction;
};

class TMenu : public TComponent
{
    Q_OBJECT
public:
    explicit TMenu(TComponent *owner);
    ~TMenu() override;

    // The root of the tree; its sub-items are the menu's items.
    TMenuItem *Items() const { return FItems.get(); }
    // The visible, enabled item with this short cut, searched depth first; nullptr for none.
    TMenuItem *FindItem(TShortCut shortCut) const;
    // Runs the item with the short cut of key and shift; true when there was one.
    bool IsShortCut(WORD key, TShiftState shift);

private:
    std::unique_ptr<TMenuItem> FItems;
};

class TMainMenu : public TMenu
{
    Q_OBJECT
public:
    using TMenu::TMenu;
    // A menu bar of the items as they are now, a child of parent.
    QMenuBar *CreateMenuBar(QWidget *parent);
};

class TPopupMenu : public TMenu, public IPopupMenu
{
    Q_OBJECT
    Q_PROPERTY(bool AutoPopup READ AutoPopup WRITE SetAutoPopup)
public:
    explicit TPopupMenu(TComponent *owner);
    ~TPopupMenu() override;

    // Shows the menu at a screen point and returns when it closes; a chosen item has been
    // clicked by then.
    void Popup(int screenX, int screenY) override;
    bool AutoPopup() const override { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    // The control whose right click showed the menu last (nullptr when shown by code).
    TComponent *PopupComponent() const { return FPopupComponent.data(); }
    void SetPopupComponent(TComponent *value) { FPopupComponent = value; }

    TNotifyEvent OnPopup;

private:
    bool FAutoPopup = true;
    QPointer<TComponent> FPopupComponent;
};
