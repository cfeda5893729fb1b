#pragma once
// Generic pointer lists: TList<T> holds references it does not own, TObjectList<T> owns its
// items. Both are thin wrappers over std::vector that keep the platform's contract: indexes
// are checked and an index out of range raises EListError. Prefer std containers in new code;
// these exist for the framework's lists that are declared as such.

#include "platform/rtl/Exceptions.h"

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

// Raises the list error every indexed list of the run-time library uses.
[[noreturn]] inline void RaiseListIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

namespace ListsDetail {

inline void CheckIndex(int index, int count)
{
    if (index < 0 || index >= count)
        RaiseListIndexError(index);
}

inline void CheckInsertIndex(int index, int count)
{
    if (index < 0 || index > count)
        RaiseListIndexError(index);
}

} // namespace ListsDetail

// A list of references it does not own. An entry that points to a QObject is guarded: once the
// object is destroyed, the entry reads as nullptr instead of dangling. The type may be
// incomplete where the list is declared; it must be complete where items are added.
template<class T = void>
class TList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }

    T *Items(int index) const
    {
        ListsDetail::CheckIndex(index, Count());
        return FItems[static_cast<size_t>(index)].Get();
    }
    void SetItems(int index, T *item)
    {
        ListsDetail::CheckIndex(index, Count());
        FItems[static_cast<size_t>(index)] = Entry(item);
    }

    int Add(T *item)
    {
        FItems.push_back(Entry(item));
        return Count() - 1;
    }
    void Insert(int index, T *item)
    {
        ListsDetail::CheckInsertIndex(index, Count());
        FItems.insert(FItems.begin() + index, Entry(item));
    }
    void Delete(int index)
    {
        ListsDetail::CheckIndex(index, Count());
        FItems.erase(FItems.begin() + index);
    }
    // Removes the first entry that refers to item; returns its former index or -1.
    int Remove(T *item)
    {
        const int index = IndexOf(item);
        if (index >= 0)
            FItems.erase(FItems.begin() + index);
        return index;
    }
    // Removes item from the list and hands it back; nullptr when it was not listed.
    T *Extract(T *item) { return Remove(item) >= 0 ? item : nullptr; }
    int IndexOf(const T *item) const
    {
        const auto it = std::find_if(FItems.begin(), FItems.end(),
                                     [item](const Entry &entry) { return entry.Get() == item; });
        return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
    }
    void Clear() { FItems.clear(); }

private:
    class Entry
    {
    public:
        explicit Entry(T *item)
            : FItem(item)
        {
            if constexpr (std::is_base_of_v<QObject, T>)
                FGuard = item;
        }
        T *Get() const
        {
            if constexpr (std::is_base_of_v<QObject, T>)
                return FGuard ? FItem : nullptr;
            else
                return FItem;
        }

    private:
        T *FItem;
        QPointer<QObject> FGuard;
    };

    std::vector<Entry> FItems;
};

// A list that owns its items: Delete, Remove, Clear and the destructor free them; Extract hands
// one back to the caller without freeing it.
template<class T>
class TObjectList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }

    T *Items(int index) const
    {
        ListsDetail::CheckIndex(index, Count());
        return FItems[static_cast<size_t>(index)].get();
    }

    int Add(std::unique_ptr<T> item)
    {
        FItems.push_back(std::move(item));
        return Count() - 1;
    }
    void Insert(int index, std::unique_ptr<T> item)
    {
        ListsDetail::CheckInsertIndex(index, Count());
        FItems.insert(FItems.begin() + index, std::move(item));
    }
    // The item is taken out of the list before it is freed, so its destructor sees a
    // consistent list.
    void Delete(int index)
    {
        ListsDetail::CheckIndex(index, Count());
        Take(index);
    }
    // Frees the first occurrence of item; returns its former index or -1.
    int Remove(const T *item)
    {
        const int index = IndexOf(item);
        if (index >= 0)
            Take(index);
        return index;
    }
    std::unique_ptr<T> Extract(const T *item)
    {
        const int index = IndexOf(item);
        return index < 0 ? nullptr : Take(index);
    }
    int IndexOf(const T *item) const
    {
        const auto it = std::find_if(FItems.begin(), FItems.end(),
                                     [item](const auto &owned) { return owned.get() == item; });
        return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
    }
    void Clear()
    {
        std::vector<std::unique_ptr<T>> items;
        items.swap(FItems);
    }

private:
    std::unique_ptr<T> Take(int index)
    {
        std::unique_ptr<T> taken = std::move(FItems[static_cast<size_t>(index)]);
        FItems.erase(FItems.begin() + index);
        return taken;
    }

    std::vector<std::unique_ptr<T>> FItems;
};
