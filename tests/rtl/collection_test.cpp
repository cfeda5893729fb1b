/*
 * Exercises an owned, ordered list of items through a collection that logs what it is told. Notify
 * reports single items coming and going at once, while Update reports that something has to be
 * redrawn or reread and can be held back by BeginUpdate. The tests compare the exact log, so the
 * order and number of these calls is part of what they fix. IDs stay with an item for life,
 * whereas its index follows its position.
 */
#include "platform/rtl/Collection.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/qt_printers.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// An item with a caption that reports its changes, as a grid column does.
class CaptionItem : public TCollectionItem
{
public:
    using TCollectionItem::TCollectionItem;

    QString Caption() const { return FCaption; }
    // Changed(false) reports this item alone, which reaches the collection's Update with the item
    // instead of null.
    void SetCaption(const QString &value)
    {
        FCaption = value;
        Changed(false);
    }
    QString DisplayName() const override { return FCaption; }

    // Copies the field directly and not through SetCaption, so the copying itself reports no
    // change. Any other source, null included, is left to the base class.
    void Assign(TPersistent *source) override
    {
        if (auto *const item = dynamic_cast<CaptionItem *>(source)) {
            FCaption = item->FCaption;
            return;
        }
        TCollectionItem::Assign(source);
    }

private:
    QString FCaption;
};

// Writes every Update and Notify into a log: "update *" for the whole collection.
class LoggingCollection : public TCollection
{
public:
    explicit LoggingCollection(TPersistent *owner = nullptr)
        : TCollection(CollectionItemClass<CaptionItem>(), owner)
    {}

    // The cast holds because the constructor names CaptionItem as the item class, so Add and
    // Insert create nothing else.
    CaptionItem *Item(int index) const { return static_cast<CaptionItem *>(Items(index)); }
    // The item joins the collection before it has its caption, so the log shows "update *" for the
    // joining and then an update under the new caption.
    CaptionItem *AddCaption(const QString &caption)
    {
        auto *const item = static_cast<CaptionItem *>(Add());
        item->SetCaption(caption);
        return item;
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < Count(); ++i)
            captions.append(Item(i)->Caption());
        return captions;
    }

    QStringList Log;

protected:
    void Update(TCollectionItem *item) override
    {
        Log.append(QStringLiteral("update ") + (item ? item->DisplayName() : QStringLiteral("*")));
    }
    // Logs the ID, since an item being added has no caption yet.
    void Notify(TCollectionItem *item, TCollectionNotification action) override
    {
        Log.append((action == cnAdded ? QStringLiteral("added ") : QStringLiteral("deleting ")) +
                   QString::number(item->ID()));
    }
};

// Clears the log at the end, so that a test sees only what its own steps cause.
void AddCaptions(LoggingCollection &collection, const QStringList &captions)
{
    for (const QString &caption : captions)
        collection.AddCaption(caption);
    collection.Log.clear();
}

} // namespace

TEST(Collection, AddInsertAndDeleteKeepOrderAndIDs)
{
    TComponent owner(nullptr);
    LoggingCollection columns(&owner);
    EXPECT_EQ(columns.Owner(), &owner);
    AddCaptions(columns, {"A", "B", "C"});
    // A, B and C hold the IDs 0, 1 and 2; the new item gets 3 although it stands at index 1.
    CaptionItem *const inserted = static_cast<CaptionItem *>(columns.Insert(1));
    inserted->SetCaption(QStringLiteral("X"));
    EXPECT_EQ(columns.Captions(), (QStringList{"A", "X", "B", "C"}));
    EXPECT_EQ(inserted->ID(), 3);
    EXPECT_EQ(inserted->Index(), 1);
    EXPECT_EQ(inserted->Collection(), &columns);

    columns.Delete(0);
    EXPECT_EQ(columns.Captions(), (QStringList{"X", "B", "C"}));
    EXPECT_EQ(columns.FindItemID(0), nullptr);
    EXPECT_EQ(columns.FindItemID(2), columns.Item(2));
    EXPECT_EQ(columns.Add()->ID(), 4) << "IDs are never reused";

    // Four items are left here, X, B, C and the one just added, so 4 is the first index past the
    // end.
    EXPECT_THROW(columns.Items(4), EListError);
    EXPECT_THROW(columns.Insert(6), EListError);
    EXPECT_THROW(columns.Delete(-1), EListError);
    EXPECT_EQ(columns.Count(), 4) << "a bad index adds or removes nothing";
}

TEST(Collection, IndexSetterMovesTheItem)
{
    // The target is the index the item has after the move: A sent from 0 to 3 ends up behind D,
    // and the others close up.
    const struct
    {
        const char *name;
        int from;
        int to;
        QStringList order;
    } moves[] = {
        {"first to last", 0, 3, {"B", "C", "D", "A"}},
        {"last to first", 3, 0, {"D", "A", "B", "C"}},
        {"one step down", 1, 2, {"A", "C", "B", "D"}},
        {"one step up", 2, 1, {"A", "C", "B", "D"}},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(m.name);
        LoggingCollection columns;
        AddCaptions(columns, {"A", "B", "C", "D"});
        CaptionItem *const item = columns.Item(m.from);
        item->SetIndex(m.to);
        EXPECT_EQ(columns.Captions(), m.order);
        EXPECT_EQ(item->Index(), m.to);
        // Other items shift as well, so a move reports the whole collection, and just once.
        EXPECT_EQ(columns.Log, QStringList{"update *"});
    }

    LoggingCollection columns;
    AddCaptions(columns, {"A", "B"});
    columns.Item(1)->SetIndex(1);
    EXPECT_TRUE(columns.Log.isEmpty()) << "staying in place is no change";
    EXPECT_THROW(columns.Item(0)->SetIndex(2), EListError);
    EXPECT_EQ(columns.Captions(), (QStringList{"A", "B"}));
}

TEST(Collection, NotificationsAndUpdates)
{
    LoggingCollection columns;
    columns.AddCaption(QStringLiteral("A"));
    EXPECT_EQ(columns.Log, (QStringList{"added 0", "update *", "update A"}));

    AddCaptions(columns, {"B", "C"});
    columns.Delete(1);
    EXPECT_EQ(columns.Log, (QStringList{"deleting 1", "update *"}));

    columns.Log.clear();
    // Updates nest. The first EndUpdate leaves one level open, so the move after it still waits,
    // and the last one merges all the changes into a single "update *". Notify is not held back,
    // which is why "added 3" appears at once.
    columns.BeginUpdate();
    columns.BeginUpdate();
    columns.AddCaption(QStringLiteral("D"));
    columns.Item(0)->SetCaption(QStringLiteral("A2"));
    columns.EndUpdate();
    columns.Item(0)->SetIndex(1);
    EXPECT_EQ(columns.Log, QStringList{"added 3"}) << "updates wait for the last EndUpdate";
    columns.EndUpdate();
    EXPECT_EQ(columns.Log, (QStringList{"added 3", "update *"}));

    columns.Log.clear();
    columns.Clear();
    // Clear frees from the end. By ID the order is 2, 0, 3 at this point, because A (0) was moved
    // behind C (2) and D (3) came last.
    EXPECT_EQ(columns.Log, (QStringList{"deleting 3", "deleting 0", "deleting 2", "update *"}));
    EXPECT_EQ(columns.Count(), 0);
}

TEST(Collection, AnItemFreedDirectlyLeavesItsCollection)
{
    LoggingCollection columns;
    AddCaptions(columns, {"A", "B", "C"});
    // The item takes itself out of the list: C moves up to index 1 and the collection is updated,
    // but no "deleting" is logged, unlike with Delete.
    delete columns.Item(1);
    EXPECT_EQ(columns.Captions(), (QStringList{"A", "C"}));
    EXPECT_EQ(columns.Log, QStringList{"update *"});
    EXPECT_EQ(columns.Item(1)->Index(), 1);
}

TEST(Collection, AssignCopiesTheItems)
{
    LoggingCollection source;
    AddCaptions(source, {"A", "B"});
    LoggingCollection copy;
    AddCaptions(copy, {"old"});
    copy.Assign(&source);
    EXPECT_EQ(copy.Captions(), (QStringList{"A", "B"}));
    // Removing the old item and adding two must come to one update, not one for each step.
    EXPECT_EQ(copy.Log.count(QStringLiteral("update *")), 1);
    // The copy makes items of its own, so each collection can free its items without touching the
    // other's.
    EXPECT_NE(copy.Item(0), source.Item(0));

    TComponent component(nullptr);
    EXPECT_THROW(copy.Assign(&component), EConvertError);
}

TEST(Collection, ItemClassIsTheCollectionsChoice)
{
    TCollection plain(CollectionItemClass<TCollectionItem>());
    TCollectionItem *const item = plain.Add();
    // Without an override the display name falls back to the class name.
    EXPECT_EQ(item->DisplayName(), QStringLiteral("TCollectionItem"));
    EXPECT_EQ(plain.Owner(), nullptr);

    LoggingCollection columns;
    EXPECT_NE(dynamic_cast<CaptionItem *>(columns.Add()), nullptr);
}
