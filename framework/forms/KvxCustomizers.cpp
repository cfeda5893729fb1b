/*
 * Keeps lists of customizers to run on an object, and a global registry of customizer classes by
 * object class. The lists hold guarded pointers, so a customizer freed elsewhere leaves a null
 * entry instead of a dangling one. The registry exists only between its create and free calls.
 */
#include "framework/forms/KvxCustomizers.h"

#include <algorithm>

void TKvxCustomizer::Customize(QObject *) {}

TKvxCustomizer *TKvxCustomizerList::GetCustomizer(int index) const
{
    if (index < 0 || index >= FCustomizers.size())
        return nullptr;
    // May be null even for a valid index, once that customizer has been freed.
    return FCustomizers[index];
}

void TKvxCustomizerList::AddCustomizer(TKvxCustomizer *customizer)
{
    if (customizer && !FCustomizers.contains(customizer))
        FCustomizers.append(customizer);
}

void TKvxCustomizerList::RemoveCustomizer(TKvxCustomizer *customizer)
{
    const qsizetype i = FCustomizers.indexOf(customizer);
    if (i < 0)
        return;
    // The last entry fills the gap, so order is not kept: removing B from A, B, C, D leaves A, D,
    // C.
    FCustomizers[i] = FCustomizers.last();
    FCustomizers.removeLast();
}

void TKvxCustomizerList::RemoveAll(bool freeOnRemove)
{
    TKvxCustomizers customizers;
    // The list is emptied before anything is deleted, so a destructor that touches it does not
    // disturb this loop.
    customizers.swap(FCustomizers);
    if (freeOnRemove)
        for (const QPointer<TKvxCustomizer> &customizer : customizers)
            delete customizer.data();
}

void TKvxCustomizerList::Customize(QObject *sender) const
{
    // A customizer may change the list (or free itself): run over a copy, skipping the freed.
    const TKvxCustomizers customizers = FCustomizers;
    for (const QPointer<TKvxCustomizer> &customizer : customizers)
        if (customizer)
            customizer->Customize(sender);
}

void TKvxGlobalCustomizersManager::RegisterCustomizer(const QMetaObject *objectClass,
                                                      TKvxCustomizerClass customizerClass, bool)
{
    auto it = std::find(FObjectClasses.begin(), FObjectClasses.end(), objectClass);
    // Both containers grow together and share this index; for a new class it is the old size,
    // which is where the new entries land.
    size_t index = size_t(it - FObjectClasses.begin());
    if (it == FObjectClasses.end()) {
        FObjectClasses.push_back(objectClass);
        FCustomizersList.emplace_back();
    }
    FCustomizersList[index].push_back(customizerClass);
}

TKvxCustomizerClasses
TKvxGlobalCustomizersManager::GetCustomizers(const QMetaObject *objectClass) const
{
    // Matches the exact class, not its base classes; an unregistered one gives an empty result.
    auto it = std::find(FObjectClasses.begin(), FObjectClasses.end(), objectClass);
    if (it == FObjectClasses.end())
        return {};
    return FCustomizersList[size_t(it - FObjectClasses.begin())];
}

namespace KvxCustomizers {

namespace {
std::unique_ptr<TKvxGlobalCustomizersManager> g_Manager;
}

TKvxGlobalCustomizersManager *GlobalCustomizersManager()
{
    // Null before creation and after freeing.
    return g_Manager.get();
}

void CreateGlobalCustomizersManager()
{
    // A second call replaces the manager and drops its registrations.
    g_Manager = std::make_unique<TKvxGlobalCustomizersManager>();
}

void FreeGlobalCustomizersManager()
{
    g_Manager.reset();
}

void IntToShortStr(int value, QString &s)
{
    s = QString::number(value);
}

} // namespace KvxCustomizers
