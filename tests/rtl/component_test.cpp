#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

#include <QMap>
#include <QPointer>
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

TEST(Component, OwnerAndSiblingsThatAskedHearInsertAndRemove)
{
    QStringList log;
    LoggingComponent owner(nullptr, QStringLiteral("Owner"), &log);
    auto *asked = new LoggingComponent(&owner, QStringLiteral("A"), &log);
    new LoggingComponent(&owner, QStringLiteral("B"), &log);
    LoggingComponent loose(nullptr, QStringLiteral("Loose"), &log);
    loose.FreeNotification(asked);
    log.clear();
    owner.InsertComponent(&loose);
    EXPECT_EQ(
        log, (QStringList{QStringLiteral("Owner insert Loose"), QStringLiteral("A insert Loose")}));
    log.clear();
    owner.RemoveComponent(&loose);
    EXPECT_EQ(
        log, (QStringList{QStringLiteral("Owner remove Loose"), QStringLiteral("A remove Loose")}));
    EXPECT_EQ(loose.Owner(), nullptr);
    EXPECT_EQ(asked->Owner(), &owner);
    // Told of the removal, the sibling dropped its link: it hears nothing of it any more.
    log.clear();
    owner.InsertComponent(&loose);
    EXPECT_EQ(log, QStringList{QStringLiteral("Owner insert Loose")});
    owner.RemoveComponent(&loose);
}

namespace {

// Counts, by listener and operation, what the components of one form hear of each other.
using THeard = QMap<QString, int>;

class CountingComponent : public TComponent
{
public:
    CountingComponent(TComponent *owner, int index, THeard *heard)
        : TComponent(owner)
        , FHeard(heard)
    {
        SetName(QStringLiteral("C%1").arg(index));
    }
    ~CountingComponent() override
    {
        // Like a windowed control, it frees the components placed on it, which may still
        // belong to its owner.
        for (const QPointer<TComponent> &placed : Placed)
            delete placed.data();
    }
    std::vector<QPointer<TComponent>> Placed;

protected:
    void Notification(TComponent *component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        const char *verb = operation == TOperation::opInsert ? " insert " : " remove ";
        ++(*FHeard)[Name() + QLatin1String(verb) + component->Name()];
    }

private:
    THeard *FHeard;
};

} // namespace

// A form of many components, each tenth of which watches the next one and frees the one before
// it as its own: every component hears only of the one it watches, and of that one once, while
// the form is built, a component goes and the form closes.
TEST(Component, AFormOfManyComponentsClosesWithEachSiblingToldOnlyWhatItAsked)
{
    constexpr int Count = 600;
    THeard heard;
    THeard expected;
    auto *form = new TComponent(nullptr);
    std::vector<CountingComponent *> made;
    for (int i = 0; i < Count; ++i)
        made.push_back(new CountingComponent(form, i, &heard));
    EXPECT_TRUE(heard.isEmpty()) << "nobody asked to hear of a component joining";
    for (int i = 0; i + 1 < Count; i += 10) {
        made[size_t(i + 1)]->FreeNotification(made[size_t(i)]);
        if (i > 0)
            made[size_t(i)]->Placed.emplace_back(made[size_t(i - 1)]);
    }

    delete made[51]; // the watched one of C50, while the form lives
    expected[QStringLiteral("C50 remove C51")] = 1;
    EXPECT_EQ(heard, expected);

    delete form;
    for (int i = 0; i + 1 < Count; i += 10)
        expected[QStringLiteral("C%1 remove C%2").arg(i).arg(i + 1)] = 1;
    EXPECT_EQ(heard, expected);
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
