/*
 * Runs and refreshes commands by handing each request down a chain that stops at the first taker:
 * the list's handler, the action's own handler, then the focused control and the active form. An
 * action and its list refer to each other, the list through a vector of QPointers. SetActionList
 * and both destructors keep the two sides in step; Add and Remove change the list's side alone.
 */
#include "platform/toolkit/ActnList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"

#include <algorithm>

TBasicAction::TBasicAction(TComponent *owner)
    : TComponent(owner)
{}

TBasicAction::~TBasicAction() = default;

// A handler that is set counts as having handled the action, whatever it did.
bool TBasicAction::Execute()
{
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

// ---------------------------------------------------------------------------------------------

TAction::TAction(TComponent *owner)
    : TBasicAction(owner)
{}

TAction::~TAction()
{
    if (FActionList)
        FActionList->Remove(this);
}

void TAction::SetActionList(TActionList *list)
{
    if (list == FActionList)
        return;
    // Leaves the old list before joining the new one, so the action is not left in both. The early
    // return above keeps a repeated call from adding it twice.
    if (FActionList)
        FActionList->Remove(this);
    FActionList = list;
    if (list)
        list->Add(this);
}

int TAction::Index() const
{
    return FActionList ? FActionList->IndexOf(this) : -1;
}

namespace {

// The focused control of the active form first, then the form: the first that answers.
bool OfferToTargets(const std::function<bool(TControl *target)> &offer)
{
    TCustomForm *form = Screen->ActiveForm();
    if (!form)
        return false;
    if (TWinControl *control = form->ActiveControl(); control && offer(control))
        return true;
    return offer(form);
}

} // namespace

bool TAction::Execute()
{
    // Updating first lets the test below see the enabled state the update handlers have just set.
    // A disabled action is refused before any execute handler is called.
    Update();
    if (!FEnabled)
        return false;
    if (FActionList && FActionList->OnExecute) {
        bool handled = false;
        FActionList->OnExecute(this, handled);
        if (handled)
            return true;
    }
    if (TBasicAction::Execute())
        return true;
    return OfferToTargets([this](TControl *target) { return target->ExecuteAction(this); });
}

bool TAction::Update()
{
    if (FActionList && FActionList->OnUpdate) {
        bool handled = false;
        FActionList->OnUpdate(this, handled);
        if (handled)
            return true;
    }
    if (TBasicAction::Update())
        return true;
    return OfferToTargets([this](TControl *target) { return target->UpdateAction(this); });
}

// ---------------------------------------------------------------------------------------------

TActionList::TActionList(TComponent *owner)
    : TComponent(owner)
{}

TActionList::~TActionList()
{
    for (const QPointer<TAction> &action : FActions) {
        if (action)
            action->FActionList = nullptr;
    }
}

TAction *TActionList::Actions(int index) const
{
    if (index < 0 || index >= ActionCount())
        throw EListError(QStringLiteral("Action index out of bounds (%1, count %2)")
                             .arg(index)
                             .arg(ActionCount()));
    return FActions[static_cast<size_t>(index)];
}

int TActionList::IndexOf(const TAction *action) const
{
    const auto it = std::find(FActions.begin(), FActions.end(), action);
    return it == FActions.end() ? -1 : static_cast<int>(it - FActions.begin());
}

void TActionList::UpdateActions()
{
    // Walks a copy, as a handler may add or remove actions meanwhile; its QPointers turn null for
    // actions destroyed on the way.
    for (const QPointer<TAction> &action : std::vector<QPointer<TAction>>(FActions)) {
        if (action)
            action->Update();
    }
}

bool TActionList::IsShortCut(WORD key, TShiftState shift)
{
    const TShortCut wanted = ::ShortCut(key, shift);
    if (wanted == scNone)
        return false;
    for (const QPointer<TAction> &action : std::vector<QPointer<TAction>>(FActions)) {
        // The first match decides: if it declines, later actions with the same short cut are not
        // tried.
        if (action && action->ShortCut() == wanted)
            return action->Execute();
    }
    return false;
}

void TActionList::Add(TAction *action)
{
    FActions.emplace_back(action);
}

void TActionList::Remove(TAction *action)
{
    FActions.erase(std::remove(FActions.begin(), FActions.end(), action), FActions.end());
}
