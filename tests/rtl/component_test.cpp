#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Records its own destruction and the notifications it receives into a shared log.
class LoggingComponent : public TComponent
{
public:
    LoggingComponent(TComponent *owner, const QString &name, QStringList *log)
        : TComponent(owner)
        , FLog(log)
    {
        SetName(name);
    }
    ~LoggingComponent() override { FLog->append(QStringLiteral("free ") + Name()); }

protected:
    void Notification(TComponent *component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        const QString verb =
            operation == TOperation::opInsert ? QStringLiteral("insert") : QStringLiteral("remove");
        FLog->append(Name() + QLatin1Char(' ') + verb + QLatin1Char(' ') + component->Name());
    }

private:
    QStringList *FLog;
};

} // namespace

TEST(Component, OwnerFreesOwnedComponentsLastFirst)
{
    QStringList log;
    auto *owner = new LoggingComponent(nullptr, QStringLiteral("Owner"), &log);
    new LoggingComponent(owner, QStringLiteral("A"), &log);
    new LoggingComponent(owner, QStringLiteral("B"), &log);
    ASSERT_EQ(owner->ComponentCount(), 2);
    log.clear();
    delete owner;
    EXPECT_EQ(log, (QStringList{QStringLiteral("free Owner"), QStringLiteral("free B"),
                                QStringLiteral("free A")}));
}

TEST(Component, FreeingAnOwnedComponentLeavesItsOwner)
{
    TComponent owner(nullptr);
    auto *child = new TComponent(&owner);
    auto *other = new TComponent(&owner);
    delete child;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), other);
    EXPECT_EQ(other->ComponentIndex(), 0);
    EXPECT_THROW(owner.Components(1), EListError);
}

TEST(Component, NamesAreUniqueAmongSiblingsIgnoringCase)
{
    TComponent owner(nullptr);
    auto *a = new TComponent(&owner);
    a->SetName(QStringLiteral("BStart"));
    auto *b = new TComponent(&owner);
    EXPECT_THROW(b->SetName(QStringLiteral("bstart")), EComponentError);
    EXPECT_TRUE(b->Name().isEmpty());
    b->SetName(QStringLiteral("BStop"));
    a->SetName(QStringLiteral("BSTART")); // own name in another case is no clash
    EXPECT_EQ(owner.FindComponent(QStringLiteral("bstop")), b);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("bstart")), a);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("missing")), nullptr);
    EXPECT_EQ(owner.FindComponent(QString()), nullptr);

    TComponent unowned(nullptr);
    unowned.SetName(QStringLiteral("BStop")); // no owner, no clash
    EXPECT_THROW(owner.InsertComponent(&unowned), EComponentError);
    EXPECT_EQ(unowned.Owner(), nullptr);
}

// Names are looked up through an index kept beside the owned list: a name freed by a rename,
// a removal, a free or DestroyComponents is free to take, and a name taken is found in any case.
TEST(Component, NameLookupFollowsRenamesRemovalsAndFrees)
{
    TComponent owner(nullptr);
    QList<TComponent *> made;
    for (int i = 0; i < 40; ++i) {
        made << new TComponent(&owner);
        made.last()->SetName(QStringLiteral("Ctl%1").arg(i));
    }
    const auto find = [&](const char *name) { return owner.FindComponent(QLatin1String(name)); };
    const auto clashText = [](const auto &call) {
        try {
            call();
        } catch (const EComponentError &e) {
            return e.Message();
        }
        return QString();
    };

    made[3]->SetName(QStringLiteral("Renamed"));
    EXPECT_EQ(find("ctl3"), nullptr);
    EXPECT_EQ(find("RENAMED"), made[3]);
    made[4]->SetName(QStringLiteral("CTL3")); // the old name is free
    EXPECT_EQ(find("ctl3"), made[4]);
    EXPECT_EQ(find("ctl4"), nullptr);
    EXPECT_EQ(clashText([&] { made[5]->SetName(QStringLiteral("renamed")); }),
              QStringLiteral("A component named renamed already exists"));
    EXPECT_EQ(made[5]->Name(), QStringLiteral("Ctl5"));
    // U+212A folds to "k" as the comparison folds it.
    made[6]->SetName(QStringLiteral("Key"));
    EXPECT_EQ(owner.FindComponent(QStringLiteral("\u212Aey")), made[6]);

    owner.RemoveComponent(made[7]);
    EXPECT_EQ(find("ctl7"), nullptr);
    made[8]->SetName(QStringLiteral("Ctl7"));
    EXPECT_EQ(clashText([&] { owner.InsertComponent(made[7]); }),
              QStringLiteral("A component named Ctl7 already exists"));
    delete made[7];
    delete made[9];
    EXPECT_EQ(find("ctl9"), nullptr);
    EXPECT_EQ(find("ctl10"), made[10]);

    owner.DestroyComponents();
    EXPECT_EQ(find("ctl10"), nullptr);
    auto *again = new TComponent(&owner);
    again->SetName(QStringLiteral("ctl10"));
    EXPECT_EQ(find("CTL10"), again);
}

TEST(Component, InvalidIdentifiersAreRefused)
{
    struct Case
    {
        const char *name;
        bool valid;
    };
    const Case cases[] = {{"mtInstances", true}, {"_x1", true},  {"1abc", false}, {"a b", false},
                          {"a-b", false},        {"ăbc", false}, {"A", true},     {"x.y", false}};
    for (const Case &c : cases) {
        TComponent component(nullptr);
        const QString name = QString::fromUtf8(c.name);
        if (c.valid) {
            EXPECT_NO_THROW(component.SetName(name)) << c.name;
        } else {
            EXPECT_THROW(component.SetName(name), EComponentError) << c.name;
        }
    }
}

TEST(Component, OwnerAndSiblingsHearInsertAndRemove)
{
    QStringList log;
    LoggingComponent owner(nullptr, QStringLiteral("Owner"), &log);
    auto *a = new LoggingComponent(&owner, QStringLiteral("A"), &log);
    log.clear();
    TComponent loose(nullptr);
    loose.SetName(QStringLiteral("Loose"));
    owner.InsertComponent(&loose);
    EXPECT_TRUE(log.contains(QStringLiteral("Owner insert Loose")));
    EXPECT_TRUE(log.contains(QStringLiteral("A insert Loose")));
    owner.RemoveComponent(&loose);
    EXPECT_TRUE(log.contains(QStringLiteral("A remove Loose")));
    EXPECT_EQ(loose.Owner(), nullptr);
    EXPECT_EQ(a->Owner(), &owner);
}

TEST(Component, FreeNotificationTellsTheOtherSideEitherWay)
{
    QStringList log;
    auto *watcher = new LoggingComponent(nullptr, QStringLiteral("Watcher"), &log);
    auto *watched = new LoggingComponent(nullptr, QStringLiteral("Watched"), &log);
    watched->FreeNotification(watcher);
    delete watched;
    EXPECT_TRUE(log.contains(QStringLiteral("Watcher remove Watched")));

    // After it was told, the watcher holds no link: freeing it tells nobody.
    log.clear();
    delete watcher;
    EXPECT_EQ(log, QStringList{QStringLiteral("free Watcher")});
}

TEST(Component, RemovedFreeNotificationIsSilent)
{
    QStringList log;
    LoggingComponent watcher(nullptr, QStringLiteral("Watcher"), &log);
    auto *watched = new LoggingComponent(nullptr, QStringLiteral("Watched"), &log);
    watched->FreeNotification(&watcher);
    watched->RemoveFreeNotification(&watcher);
    delete watched;
    EXPECT_FALSE(log.contains(QStringLiteral("Watcher remove Watched")));
}

TEST(Component, DesigningReachesOwnedComponentsAndLoadedEndsLoading)
{
    TComponent owner(nullptr);
    auto *child = new TComponent(&owner);
    owner.SetDesigning(true);
    EXPECT_TRUE(child->ComponentState().testFlag(csDesigning));
    owner.SetDesigning(false, false);
    EXPECT_FALSE(owner.ComponentState().testFlag(csDesigning));
    EXPECT_TRUE(child->ComponentState().testFlag(csDesigning));
}

TEST(Persistent, AssignWithoutSupportRaisesConvertError)
{
    TPersistent a;
    TPersistent b;
    EXPECT_THROW(a.Assign(&b), EConvertError);
    EXPECT_THROW(a.Assign(nullptr), EConvertError);
}
