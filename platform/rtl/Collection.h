#pragma once
// Collections: an ordered, owned list of items of one class, chosen by the collection. Items
// carry a unique ID and know their index; moving an item, adding or deleting one and changes
// an item reports reach the collection's virtual Update, unless updates are suspended with
// BeginUpdate, in which case one Update for the whole collection follows the last EndUpdate.

#include "platform/rtl/Component.h"
#include "platform/rtl/Lists.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class TCollection;

enum TCollectionNotification { cnAdded, cnDeleting };

class TCollectionItem : public TPersistent
{
    Q_OBJECT
public:
    // The item learns its collection at once; the collection takes it in when it adds it.
    explicit TCollectionItem(TCollection *collection);
    // A destroyed item leaves its collection.
    ~TCollectionItem() override;

    TCollection *Collection() const { return FCollection; }
    // -1 while the item is in no collection.
    int Index() const;
    // Moves the item to another position; an index out of range raises EListError.
    void SetIndex(int value);
    int ID() const { return FID; }
    // The class name unless a descendant knows better.
    virtual QString DisplayName() const;

protected:
    // Reports a change of this item (or, with allItems, of the whole collection).
    void Changed(bool allItems);
    TPersistent *GetOwner() const override;

private:
    friend class TCollection;
    TCollection *FCollection;
    int FID = -1;
};

// Makes a new item for a collection.
using TCollectionItemClass = std::function<std::unique_ptr<TCollectionItem>(TCollection *)>;

template<class T>
TCollectionItemClass CollectionItemClass()
{
    return [](TCollection *collection) { return std::make_unique<T>(collection); };
}

class TCollection : public TPersistent
{
    Q_OBJECT
public:
    explicit TCollection(TCollectionItemClass itemClass, TPersistent *owner = nullptr);
    ~TCollection() override;

    TCollectionItem *Add();
    TCollectionItem *Insert(int index);
    void Delete(int index);
    void Clear();

    int Count() const { return FItems.Count(); }
    TCollectionItem *Items(int index) const { return FItems.Items(index); }
    // nullptr when no item has that ID.
    TCollectionItem *FindItemID(int id) const;
    // The object the collection belongs to (a grid for its columns), or nullptr.
    TPersistent *Owner() const { return GetOwner(); }

    void BeginUpdate();
    void EndUpdate();

    // Replaces the items with new ones assigned from the source collection's items.
    void Assign(TPersistent *source) override;

protected:
    // item is the changed item, or nullptr when the collection as a whole changed.
    virtual void Update(TCollectionItem *item);
    virtual void Notify(TCollectionItem *item, TCollectionNotification action);
    void Changed();
    int UpdateCount() const { return FUpdateCount; }
    TPersistent *GetOwner() const override { return FOwner; }

private:
    friend class TCollectionItem;

    TCollectionItemClass FItemClass;
    QPointer<TPersistent> FOwner;
    TObjectList<TCollectionItem> FItems;
    int FNextID = 0;
    int FUpdateCount = 0;
};
