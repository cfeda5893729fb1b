/*
 * Holds a tree of TMenuItem objects and turns it into Qt menus for showing. BuildMenu walks one
 * level, makes a Qt action per visible item and recurses for items that have sub-items; the Qt
 * objects keep only guarded pointers back to the tree. A chosen row ends in TMenuItem::Click, and
 * so does a key press through IsShortCut, which searches the tree itself and needs no Qt menu.
 * Parent and child links are kept in step by Insert and Detach, and deleting an item removes it
 * from its parent before its own sub-items are freed.
 */
#include "platform/toolkit/Menus.h"

#include "platform/toolkit/Application.h"

#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWidgetAction>
#include <algorithm>
#include <map>

namespace {

// The row of an owner-drawn item: its size comes from OnMeasureItem, its picture from
// OnDrawItem, and a click runs the item like any other.
class TOwnerDrawnRow : public QWidget
{
public:
    // The row is measured once, here, with a canvas that has no painter attached. The handler
    // receives the default size by reference, so it may change either value or keep it; results
    // below 1 are raised to 1.
    TOwnerDrawnRow(TMenuItem *item, QWidgetAction *action, QWidget *parent)
        : QWidget(parent)
        , FItem(item)
        , FAction(action)
    {
        setMouseTracking(true);
        // Makes Qt send the hover events that event() turns into repaints; without them the
        // selected look would not follow the mouse.
        setAttribute(Qt::WA_Hover);
        TCanvas canvas;
        int width = 120;
        int height = canvas.TextHeight(QStringLiteral("Ag")) + 6;
        if (FItem->OnMeasureItem) {
            ExceptionBoundary(FItem, [&] { FItem->OnMeasureItem(FItem, &canvas, width, height); });
        }
        setFixedSize(std::max(1, width), std::max(1, height));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!FItem || !FItem->OnDrawItem)
            return;
        QPainter painter(this);
        TCanvas canvas;
        canvas.Attach(&painter, event->rect());
        const bool selected = underMouse();
        ExceptionBoundary(FItem, [&] { FItem->OnDrawItem(FItem, &canvas, rect(), selected); });
        canvas.Detach();
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        // Triggering the action reaches the connection BuildMenu made, so the row runs through
        // Click too.
        if (FAction)
            FAction->trigger();
    }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(e);
    }

private:
    QPointer<TMenuItem> FItem;
    QPointer<QWidgetAction> FAction;
};

bool MatchesCaption(const QString &caption, const QString &wanted)
{
    return StripAccelerator(caption).Text.compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace

// Only the low byte of key is kept, so it cannot collide with the flags. For example, key 0x53
// with ssCtrl gives 0x53 | 0x4000 = 0x4053.
TShortCut ShortCut(WORD key, TShiftState shift)
{
    TShortCut result = key & 0xFF;
    if (shift & ssShift)
        result |= scShift;
    if (shift & ssCtrl)
        result |= scCtrl;
    if (shift & ssAlt)
        result |= scAlt;
    return result;
}

QString ShortCutToText(TShortCut shortCut)
{
    if (shortCut == scNone)
        return {};
    int combined = QtKeyFromVirtualKey(static_cast<WORD>(shortCut & 0xFF));
    if (shortCut & scShift)
        combined |= Qt::SHIFT;
    if (shortCut & scCtrl)
        combined |= Qt::CTRL;
    if (shortCut & scAlt)
        combined |= Qt::ALT;
    return QKeySequence(combined).toString(QKeySequence::PortableText);
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent *owner)
    : TComponent(owner)
{}

TMenuItem::~TMenuItem()
{
    // Leave the parent first, so its list never holds a dead pointer. Clear must run in this body,
    // while FItems still exists, because each sub-item's destructor calls back into Detach here.
    if (FParent)
        FParent->Detach(this);
    Clear();
}

TMenuItem *TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(
            QStringLiteral("Menu index out of bounds (%1, count %2)").arg(index).arg(Count()));
    return FItems[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem *item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem *item)
{
    if (!item)
        return;
    // An index equal to Count() is valid and appends.
    if (index < 0 || index > Count())
        throw EListError(
            QStringLiteral("Menu index out of bounds (%1, count %2)").arg(index).arg(Count()));
    // Walks from this item up to the root. A cycle would make BuildMenu recurse without end.
    for (const TMenuItem *up = this; up; up = up->Parent()) {
        if (up == item)
            throw EComponentError(QStringLiteral("A menu item cannot hold itself"));
    }
    if (item->FParent)
        item->FParent->Remove(item);
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
}

void TMenuItem::Delete(int index)
{
    TMenuItem *item = Items(index);
    Detach(item);
}

void TMenuItem::Remove(TMenuItem *item)
{
    // A null or foreign item gives -1 and is ignored; Detach itself writes to the item and needs a
    // real one.
    if (IndexOf(item) >= 0)
        Detach(item);
}

void TMenuItem::Detach(TMenuItem *item)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
    item->FParent = nullptr;
}

void TMenuItem::Clear()
{
    // No iterator is held across the delete, because the destructor changes FItems.
    while (!FItems.empty())
        delete FItems.back(); // its destructor takes it out of the list
}

int TMenuItem::IndexOf(const TMenuItem *item) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Looks at direct sub-items only and returns the first match.
TMenuItem *TMenuItem::Find(const QString &caption) const
{
    for (TMenuItem *item : FItems) {
        if (MatchesCaption(item->Caption(), caption))
            return item;
    }
    return nullptr;
}

// Null when there is no action, when it has been destroyed, or when it is a TBasicAction but not a
// TAction. The getters then fall back to the item's own fields, though Click still executes any
// action that is set.
TAction *TMenuItem::LinkedAction() const
{
    return qobject_cast<TAction *>(FAction.data());
}

QString TMenuItem::Caption() const
{
    const TAction *action = LinkedAction();
    return action ? action->Caption() : FCaption;
}

bool TMenuItem::Enabled() const
{
    const TAction *action = LinkedAction();
    return action ? action->Enabled() : FEnabled;
}

bool TMenuItem::Visible() const
{
    const TAction *action = LinkedAction();
    return action ? action->Visible() : FVisible;
}

bool TMenuItem::Checked() const
{
    const TAction *action = LinkedAction();
    return action ? action->Checked() : FChecked;
}

void TMenuItem::SetChecked(bool value)
{
    if (TAction *action = LinkedAction()) {
        action->SetChecked(value);
        return;
    }
    FChecked = value;
    // Unchecking a radio item touches no sibling, so a group may have none checked.
    if (!value || !FRadioItem || !FParent)
        return;
    // One checked radio item per group of a menu.
    for (TMenuItem *sibling : FParent->FItems) {
        if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex)
            sibling->FChecked = false;
    }
}

TShortCut TMenuItem::ShortCut() const
{
    const TAction *action = LinkedAction();
    return action ? action->ShortCut() : FShortCut;
}

QString TMenuItem::Hint() const
{
    const TAction *action = LinkedAction();
    return action ? action->Hint() : FHint;
}

void TMenuItem::SetAction(TBasicAction *action)
{
    FAction = action;
}

void TMenuItem::Click()
{
    if (!Enabled())
        return;
    // Toggled before the handlers run, so they see the new state.
    if (FAutoCheck)
        SetChecked(!Checked());
    // Execute may run code that frees this item; the guard keeps OnClick from being read
    // afterwards. An Execute that returns false falls through to OnClick.
    QPointer<TMenuItem> guard(this);
    if (FAction && FAction->Execute())
        return;
    if (guard && OnClick)
        OnClick(this);
}

void TMenuItem::BuildMenu(QMenu *menu)
{
    // Local to one call, so equal group indexes in a menu and its sub-menu form separate groups,
    // while a separator does not split one.
    std::map<int, QActionGroup *> radioGroups;
    for (TMenuItem *item : FItems) {
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = nullptr;
        // Sub-items take precedence over OnDrawItem. Such an item only opens its sub-menu; it gets
        // no connection to Click below.
        if (item->Count() > 0) {
            QMenu *sub = menu->addMenu(item->Caption());
            item->BuildMenu(sub);
            action = sub->menuAction();
        } else if (item->OnDrawItem) {
            auto *widgetAction = new QWidgetAction(menu);
            widgetAction->setDefaultWidget(new TOwnerDrawnRow(item, widgetAction, menu));
            menu->addAction(widgetAction);
            action = widgetAction;
        } else {
            action = menu->addAction(item->Caption());
        }
        action->setObjectName(item->Name());
        action->setEnabled(item->Enabled());
        action->setToolTip(item->Hint());
        action->setShortcut(QKeySequence(ShortCutToText(item->ShortCut())));
        // Narrows Qt's default window-wide context, so the key is mainly shown here; IsShortCut
        // does the lookup by key.
        action->setShortcutContext(Qt::WidgetShortcut);
        if (item->Checked() || item->AutoCheck() || item->RadioItem()) {
            action->setCheckable(true);
            action->setChecked(item->Checked());
        }
        if (item->RadioItem()) {
            QActionGroup *&group = radioGroups[item->GroupIndex()];
            if (!group)
                group = new QActionGroup(menu);
            group->addAction(action);
        }
        if (item->Count() == 0) {
            // The item may be freed while the Qt menu still exists, so the lambda holds a guarded
            // pointer. Using menu as context ends the connection with it.
            QPointer<TMenuItem> target(item);
            QObject::connect(action, &QAction::triggered, menu, [target] {
                if (target)
                    ExceptionBoundary(target.data(), [&] { target->Click(); });
            });
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TMenu, TMainMenu, TPopupMenu

TMenu::TMenu(TComponent *owner)
    : TComponent(owner)
    , FItems(std::make_unique<TMenuItem>(nullptr))
{}

// Frees the root item, whose destructor frees the items still in the tree.
TMenu::~TMenu() = default;

TMenuItem *TMenu::FindItem(TShortCut shortCut) const
{
    // Items without a short cut hold scNone and would otherwise match.
    if (shortCut == scNone)
        return nullptr;
    std::vector<TMenuItem *> pending{FItems.get()};
    while (!pending.empty()) {
        TMenuItem *item = pending.back();
        pending.pop_back();
        // Tests all children of an item before going deeper, last to first, so the first child is
        // popped next. If children 0 and 2 share a short cut, child 2 is returned. A hidden or
        // disabled item is not pushed, which also excludes everything below it.
        for (int i = item->Count() - 1; i >= 0; --i) {
            TMenuItem *child = item->Items(i);
            if (!child->Visible() || !child->Enabled())
                continue;
            if (child->ShortCut() == shortCut)
                return child;
            pending.push_back(child);
        }
    }
    return nullptr;
}

bool TMenu::IsShortCut(WORD key, TShiftState shift)
{
    TMenuItem *item = FindItem(::ShortCut(key, shift));
    if (!item)
        return false;
    item->Click();
    return true;
}

QMenuBar *TMainMenu::CreateMenuBar(QWidget *parent)
{
    // The bar is a snapshot; later changes to the tree need a new one.
    auto *bar = new QMenuBar(parent);
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem *item = Items()->Items(i);
        if (!item->Visible())
            continue;
        QMenu *menu = bar->addMenu(item->Caption());
        menu->setEnabled(item->Enabled());
        item->BuildMenu(menu);
    }
    return bar;
}

TPopupMenu::TPopupMenu(TComponent *owner)
    : TMenu(owner)
{}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int screenX, int screenY)
{
    QPointer<TPopupMenu> guard(this);
    // Runs before the build, so the handler can still add, hide or rename items. It may also free
    // this menu, hence the guard.
    if (OnPopup)
        OnPopup(this);
    if (!guard)
        return;
    QMenu menu;
    menu.setObjectName(Name());
    Items()->BuildMenu(&menu);
    if (menu.actions().isEmpty())
        return;
    // Blocks until the menu closes. Nothing of this object is used afterwards, so a click handler
    // may free it; the local QMenu takes its actions and sub-menus with it.
    menu.exec(QPoint(screenX, screenY));
}
