/*
 * Keeps items in an owning list and tells descendants of changes through Notify and Update. Each
 * item points back to its collection, and the collection clears that pointer before destroying an
 * item, so the item's destructor knows there is nothing left to undo. While FUpdateCount is above
 * zero, calls to Update are dropped rather than queued, and the last EndUpdate makes up for them
 * with one call for the whole collection.
 */
#include "platform/rtl/Collection.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Updating.h"

// ---------------------------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::TCollectionItem(TCollection *collection)
    : FCollection(collection)
{}

TCollectionItem::~TCollectionItem()
{
    if (!FCollection)
        return;
    // Freed directly rather than through the collection: give up the collection's ownership
    // without destroying the item a second time.
    std::unique_ptr<TCollectionItem> self = FCollection->FItems.Extract(this);
    if (!self)
        return;
    static_cast<void>(self.release());
    FCollection->Changed();
}

int TCollectionItem::Index() const
{
    return FCollection ? FCollection->FItems.IndexOf(this) : -1;
}

void TCollectionItem::SetIndex(int value)
{
    const int current = Index();
    if (current < 0 || current == value)
        return;
    auto &items = FCollection->FItems;
    if (value < 0 || value >= items.Count())
        RaiseListIndexError(value);
    // value is the final position, counted after the item is taken out: moving A to 2 in A B C D
    // leaves B C D, then gives B C A D.
    items.Insert(value, items.Extract(this));
    Changed(true);
}

QString TCollectionItem::DisplayName() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TCollectionItem::Changed(bool allItems)
{
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(allItems ? nullptr : this);
}

TPersistent *TCollectionItem::GetOwner() const
{
    return FCollection;
}

// ---------------------------------------------------------------------------------------------
// TCollection

TCollection::TCollection(TCollectionItemClass itemClass, TPersistent *owner)
    : FItemClass(std::move(itemClass))
    , FOwner(owner)
{}

TCollection::~TCollection()
{
    // No notifications while going away; items go last first.
    FUpdateCount = 1;
    while (Count() > 0) {
        const std::unique_ptr<TCollectionItem> item = FItems.Extract(FItems.Items(Count() - 1));
        item->FCollection = nullptr;
    }
}

TCollectionItem *TCollection::Add()
{
    std::unique_ptr<TCollectionItem> created = FItemClass(this);
    TCollectionItem *const item = created.get();
    item->FCollection = this;
    // IDs only count up, so one freed by Delete or Clear is not given out again.
    item->FID = FNextID++;
    FItems.Add(std::move(created));
    Notify(item, cnAdded);
    Changed();
    return item;
}

TCollectionItem *TCollection::Insert(int index)
{
    // Checked first, so that a bad index adds nothing.
    if (index < 0 || index > Count())
        RaiseListIndexError(index);
    // Add appends first, so cnAdded finds the item at the end, before the move. When index was the
    // old Count(), the item is already in place and SetIndex does nothing.
    TCollectionItem *const item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index)
{
    TCollectionItem *const item = Items(index);
    Notify(item, cnDeleting);
    // The handler may have rearranged the items; find this one again.
    std::unique_ptr<TCollectionItem> taken = FItems.Extract(item);
    if (!taken)
        return;
    taken->FCollection = nullptr;
    // Destroyed before Changed, so that Update sees the collection without the item.
    taken.reset();
    Changed();
}

void TCollection::Clear()
{
    if (Count() == 0)
        return;
    Updating(*this, [&] {
        while (Count() > 0)
            Delete(Count() - 1);
    });
}

TCollectionItem *TCollection::FindItemID(int id) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FItems.Items(i)->FID == id)
            return FItems.Items(i);
    }
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

// Pairs nest: after two BeginUpdate calls the first EndUpdate goes from 2 to 1 and stays silent,
// the second reaches 0 and updates, even if nothing changed. An unmatched call is ignored.
void TCollection::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    Changed();
}

void TCollection::Assign(TPersistent *source)
{
    auto *const collection = qobject_cast<TCollection *>(source);
    if (!collection) {
        TPersistent::Assign(source);
        return;
    }
    // Clear would otherwise empty the very source the copy reads from.
    if (collection == this)
        return;
    Updating(*this, [&] {
        Clear();
        for (int i = 0; i < collection->Count(); ++i)
            Add()->Assign(collection->Items(i));
    });
}

void TCollection::Update(TCollectionItem * /*item*/) {}

void TCollection::Notify(TCollectionItem * /*item*/, TCollectionNotification /*action*/) {}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}
