#include "platform/rtl/Component.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/PropertyAccess.h"

#include <QPointer>
#include <algorithm>

namespace {

// Searched from the end: an owner frees its components last first.
void EraseOne(std::vector<TComponent *> &list, TComponent *item)
{
    const auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend())
        list.erase(std::next(it).base());
}

// The load in progress on this thread: the components that joined it, in creation order. Loads
// nest (a form built while another is built); the innermost one takes the newcomers.
struct TLoadSession
{
    std::vector<QPointer<TComponent>> Joined;
    TLoadSession *Outer = nullptr;
};

thread_local TLoadSession *CurrentLoad = nullptr;

} // namespace

// ---------------------------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(TPersistent *source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

bool TPersistent::InheritsFrom(const QString &className) const
{
    for (const QMetaObject *meta = metaObject(); meta; meta = meta->superClass()) {
        if (className.compare(QLatin1StringView(meta->className()), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TPersistent::AssignTo(TPersistent *dest)
{
    dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent *source) const
{
    throw EConvertError(
        QStringLiteral("Cannot assign a %1 to a %2").arg(ClassNameOf(source), ClassNameOf(this)));
}

// ---------------------------------------------------------------------------------------------
// TComponent

bool IsValidIdent(const QString &name)
{
    if (name.isEmpty())
        return false;
    const auto isAsciiLetter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    };
    if (!isAsciiLetter(name.front()))
        return false;
    return std::all_of(name.begin() + 1, name.end(),
                       [&](QChar c) { return isAsciiLetter(c) || (c >= u'0' && c <= u'9'); });
}

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    SendFreeNotifications();
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::Destroying()
{
    FComponentState |= csDestroying;
}

void TComponent::SendFreeNotifications()
{
    // A subscriber may unsubscribe others while it is told; take the list first.
    while (!FFreeNotifies.empty()) {
        TComponent *const subscriber = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        EraseOne(subscriber->FFreeNotifies, this);
        subscriber->Notification(this, TOperation::opRemove);
    }
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        TComponent *const last = FComponents.back();
        Remove(last);
        delete last;
    }
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        RaiseListIndexError(index);
    return FComponents[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    const auto &siblings = FOwner->FComponents;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    const auto found = FNamed.find(name);
    return found == FNamed.end() ? nullptr : found->second;
}

size_t TComponent::TNameHash::operator()(const QString &name) const
{
    // Hashes the text folded by code point, as the case-insensitive comparison folds it, so
    // that two names it finds equal land together (FNV-1a over the folded points).
    size_t hash = 14695981039346656037ULL;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar unit = name.at(i);
        char32_t point = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            point = QChar::surrogateToUcs4(unit, name.at(++i));
        hash = (hash ^ QChar::toCaseFolded(point)) * 1099511628211ULL;
    }
    return hash;
}

bool TComponent::TNameEqual::operator()(const QString &a, const QString &b) const
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void TComponent::ListName(TComponent *component)
{
    if (!component->FName.isEmpty())
        FNamed.emplace(component->FName, component);
}

void TComponent::UnlistName(TComponent *component)
{
    if (component->FName.isEmpty())
        return;
    const auto listed = FNamed.find(component->FName);
    if (listed != FNamed.end() && listed->second == component)
        FNamed.erase(listed);
}

void TComponent::SetName(const QString &newName)
{
    if (FName == newName)
        return;
    if (!newName.isEmpty() && !IsValidIdent(newName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(newName));
    if (FOwner)
        FOwner->ValidateRename(this, FName, newName);
    else
        ValidateRename(nullptr, FName, newName);
    if (FOwner)
        FOwner->UnlistName(this);
    FName = newName;
    if (FOwner)
        FOwner->ListName(this);
}

void TComponent::ValidateRename(TComponent *component, const QString &curName,
                                const QString &newName)
{
    const bool sameIgnoringCase = curName.compare(newName, Qt::CaseInsensitive) == 0;
    if (!component || newName.isEmpty() || sameIgnoringCase)
        return;
    if (FindComponent(newName))
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(newName));
}

void TComponent::SetDesigning(bool value, bool setChildren)
{
    SetComponentStateFlag(csDesigning, value);
    if (!setChildren)
        return;
    for (TComponent *component : FComponents)
        component->SetDesigning(value, true);
}

void TComponent::SetComponentStateFlag(TComponentStateFlag flag, bool on)
{
    FComponentState.setFlag(flag, on);
}

void TComponent::InsertComponent(TComponent *component)
{
    if (!component || component->FOwner == this)
        return;
    ValidateRename(component, QString(), component->FName);
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    Insert(component);
    NotifyOwned(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent *component)
{
    if (!component || component->FOwner != this)
        return;
    NotifyOwned(component, TOperation::opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent *component)
{
    FComponents.push_back(component);
    component->FOwner = this;
    ListName(component);
    if (CurrentLoad && (FComponentState & csLoading) && !(component->FComponentState & csLoading)) {
        component->FComponentState |= csLoading;
        CurrentLoad->Joined.emplace_back(component);
    }
}

void TComponent::CreateBuilt(const std::function<void()> &build,
                             const std::function<void()> &created)
{
    try {
        LoadWith(build);
        created();
    } catch (...) {
        delete this;
        throw;
    }
}

void TComponent::LoadWith(const std::function<void()> &build)
{
    TLoadSession session;
    session.Outer = CurrentLoad;
    CurrentLoad = &session;
    const bool wasLoading = FComponentState.testFlag(csLoading);
    FComponentState |= csLoading;
    try {
        build();
    } catch (...) {
        CurrentLoad = session.Outer;
        for (const QPointer<TComponent> &component : session.Joined) {
            if (component)
                component->FComponentState &= ~TComponentState(csLoading);
        }
        FComponentState.setFlag(csLoading, wasLoading);
        throw;
    }
    CurrentLoad = session.Outer;
    // Loaded of one component may free or make others; the guarded list copes with the first,
    // and the second are not part of this load.
    for (const QPointer<TComponent> &component : session.Joined) {
        if (!component || !(component->FComponentState & csLoading))
            continue;
        component->Loaded();
        if (component)
            component->FComponentState &= ~TComponentState(csLoading);
    }
    Loaded();
    FComponentState &= ~TComponentState(csLoading);
}

void TComponent::Remove(TComponent *component)
{
    UnlistName(component);
    EraseOne(FComponents, component);
    component->FOwner = nullptr;
}

void TComponent::NotifyOwned(TComponent *component, TOperation operation)
{
    // The owner hears of every component joining or leaving it. Of the siblings, only those
    // that asked for the component's free notification hear: they are the ones that hold a
    // reference to it. Telling every sibling would make building and closing a form grow with
    // the square of its size. While the owner is being destroyed all of its components go, and
    // those that asked hear of each one's end through its free notification.
    Notification(component, operation);
    if (FComponentState & csDestroying)
        return;
    std::vector<TComponent *> listeners;
    for (TComponent *subscriber : component->FFreeNotifies) {
        if (subscriber->FOwner == this && subscriber != component)
            listeners.push_back(subscriber);
    }
    // A listener's handling may drop links of others (the base handling of a removal drops its
    // own): each is told only while it is still linked.
    for (TComponent *listener : listeners) {
        const auto &linked = component->FFreeNotifies;
        if (std::find(linked.begin(), linked.end(), listener) != linked.end())
            listener->Notification(component, operation);
    }
}

void TComponent::FreeNotification(TComponent *component)
{
    if (!component || component == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
        component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent *component)
{
    if (!component)
        return;
    EraseOne(FFreeNotifies, component);
    EraseOne(component->FFreeNotifies, this);
}

void TComponent::Notification(TComponent *component, TOperation operation)
{
    // A subscriber that is told of a removal drops its own link to the leaving component.
    if (operation == TOperation::opRemove && component)
        RemoveFreeNotification(component);
}

void TComponent::Loaded()
{
    SetComponentStateFlag(csLoading, false);
}
