/*
 * Exercises the two pointer lists: TList refers to objects it does not own and notices when one is
 * destroyed, while TObjectList destroys its items unless they are extracted. Ownership is observed
 * from outside, through a log that tracked items append to as they die.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Writes its name into a log when it is destroyed.
class Tracked
{
public:
    Tracked(QString name, QStringList *log)
        : FName(std::move(name))
        , FLog(log)
    {}
    ~Tracked() { FLog->append(FName); }

private:
    QString FName;
    // Not owned: the log must outlive the tracked items, since their destructors write to it.
    QStringList *FLog;
};

} // namespace

TEST(List, EntriesForDestroyedObjectsReadAsNull)
{
    TList<QObject> list;
    QObject kept;
    auto gone = std::make_unique<QObject>();
    list.Add(&kept);
    list.Add(gone.get());
    int plain = 7;
    TList<int> plainList;
    plainList.Add(&plain);

    // Kept for comparison only; after the reset it points at a destroyed object and must not be
    // dereferenced.
    QObject *const address = gone.get();
    gone.reset();
    EXPECT_EQ(list.Items(1), nullptr);
    EXPECT_EQ(list.IndexOf(address), -1) << "a dead entry no longer matches its old address";
    EXPECT_EQ(list.IndexOf(nullptr), 1);
    EXPECT_EQ(plainList.Items(0), &plain);

    // The list becomes null, kept, dead entry, so Remove finds kept at 1 and leaves two entries.
    list.Insert(0, nullptr);
    EXPECT_EQ(list.Remove(&kept), 1);
    EXPECT_EQ(list.Extract(&kept), nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_THROW(list.Items(2), EListError);
    EXPECT_THROW(list.Insert(3, &kept), EListError);
    EXPECT_THROW(list.SetItems(-1, &kept), EListError);
}

TEST(ObjectList, OwnsItsItemsUntilExtracted)
{
    QStringList freed;
    {
        TObjectList<Tracked> list;
        list.Add(std::make_unique<Tracked>(QStringLiteral("a"), &freed));
        list.Add(std::make_unique<Tracked>(QStringLiteral("b"), &freed));
        list.Insert(0, std::make_unique<Tracked>(QStringLiteral("c"), &freed));
        // Inserting c in front gives c, a, b, so index 2 is b and Delete(1) destroys a.
        Tracked *const b = list.Items(2);

        list.Delete(1);
        EXPECT_EQ(freed, QStringList{"a"});
        std::unique_ptr<Tracked> extracted = list.Extract(b);
        ASSERT_EQ(extracted.get(), b);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Remove(b), -1);
        EXPECT_THROW(list.Delete(1), EListError);
        extracted.reset();
        EXPECT_EQ(freed, (QStringList{"a", "b"}));
    }
    EXPECT_EQ(freed, (QStringList{"a", "b", "c"}));
}
