// Customizer lists of one object and the process-wide registry by class.

#include "framework/forms/KvxCustomizers.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <climits>

namespace {

class Base : public QObject
{
    Q_OBJECT
};

// Q_OBJECT gives this class a meta-object of its own. Without it Derived::staticMetaObject would
// be that of Base, and the lookup by exact class could not tell the two apart.
class Derived : public Base
{
    Q_OBJECT
};

// Leaves its mark on the object it adjusts.
class Marker : public TKvxCustomizer
{
    Q_OBJECT
public:
    void Customize(QObject *sender) override
    {
        // Appending the name, rather than setting it, leaves a trace of which customizers ran and
        // in which order.
        sender->setProperty("marks", sender->property("marks").toString() + objectName());
    }
};

// Adds no behaviour; its separate meta-object is what lets qobject_cast distinguish it from
// Marker.
class OtherMarker : public Marker
{
    Q_OBJECT
};

} // namespace

TEST(KvxCustomizerList, IndexAddRemoveAndRun)
{
    TKvxCustomizerList list;
    Marker a, b, c;
    a.setObjectName(QStringLiteral("a"));
    b.setObjectName(QStringLiteral("b"));
    c.setObjectName(QStringLiteral("c"));
    // Five calls leave three entries, a, b, c: the second a is a duplicate and null is ignored.
    list.AddCustomizer(&a);
    list.AddCustomizer(&b);
    list.AddCustomizer(&a);
    list.AddCustomizer(nullptr);
    list.AddCustomizer(&c);
    ASSERT_EQ(list.Count(), 3);
    // Indexes outside 0 to Count() - 1 answer null on both sides instead of raising.
    EXPECT_EQ(list.GetCustomizer(-1), nullptr);
    EXPECT_EQ(list.GetCustomizer(3), nullptr);
    EXPECT_EQ(list.GetCustomizer(0), &a);

    // The last entry takes the removed one's place.
    list.RemoveCustomizer(&a);
    EXPECT_EQ(list.GetCustomizer(0), &c);
    EXPECT_EQ(list.GetCustomizer(1), &b);
    // Removing a customizer that is no longer listed changes nothing.
    list.RemoveCustomizer(&a);
    EXPECT_EQ(list.Count(), 2);

    QObject form;
    list.Customize(&form);
    // Customizers run in list order, so the removal of a, which moved c to the front, also changed
    // the order of execution from b, c to c, b.
    EXPECT_EQ(form.property("marks").toString(), QLatin1String("cb"));

    // The markers live on the stack, so the list must let go of them without deleting them.
    list.RemoveAll(false);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(b.objectName(), QLatin1String("b"));
}

TEST(KvxCustomizerList, RemoveAllFreesWhenAsked)
{
    TKvxCustomizerList list;
    // QPointer becomes null when its object is destroyed, which proves deletion and not just
    // removal from the list.
    QPointer<TKvxCustomizer> owned = new Marker;
    list.AddCustomizer(owned);
    list.RemoveAll(true);
    EXPECT_TRUE(owned.isNull());
    EXPECT_EQ(list.GetCustomizer(0), nullptr);
}

TEST(KvxGlobalCustomizers, LookupByExactClassInRegistrationOrder)
{
    TKvxGlobalCustomizersManager manager;
    EXPECT_TRUE(manager.GetCustomizers(&Base::staticMetaObject).empty());

    // Unlike the list of one object, the registry keeps duplicates: Marker is registered twice and
    // appears twice.
    manager.RegisterCustomizer(&Base::staticMetaObject, CustomizerClassOf<Marker>(), true);
    manager.RegisterCustomizer(&Base::staticMetaObject, CustomizerClassOf<OtherMarker>());
    manager.RegisterCustomizer(&Base::staticMetaObject, CustomizerClassOf<Marker>());
    const TKvxCustomizerClasses expected{
        CustomizerClassOf<Marker>(), CustomizerClassOf<OtherMarker>(), CustomizerClassOf<Marker>()};
    EXPECT_EQ(manager.GetCustomizers(&Base::staticMetaObject), expected);
    EXPECT_TRUE(manager.GetCustomizers(&Derived::staticMetaObject).empty());

    // A registered class makes instances of itself.
    std::unique_ptr<TKvxCustomizer> made = manager.GetCustomizers(&Base::staticMetaObject)[1]();
    // Index 1 is the second registration. The cast would fail on a mere Marker, so it proves the
    // exact class was built.
    EXPECT_NE(qobject_cast<OtherMarker *>(made.get()), nullptr);
}

TEST(KvxGlobalCustomizers, OneRegistryBetweenStartAndEnd)
{
    using namespace KvxCustomizers;
    CreateGlobalCustomizersManager();
    // An assertion that ends the test here keeps the next line from using a null manager.
    ASSERT_NE(GlobalCustomizersManager(), nullptr);
    EXPECT_TRUE(GlobalCustomizersManager()->GetCustomizers(&Base::staticMetaObject).empty());
    FreeGlobalCustomizersManager();
    EXPECT_EQ(GlobalCustomizersManager(), nullptr);
}

TEST(KvxCustomizers, IntToShortStr)
{
    // INT_MIN is the hard case: its positive counterpart does not fit in an int, so a plain
    // negation would overflow. Its text, sign included, is also the longest, at 11 characters.
    const struct
    {
        int Value;
        const char *Text;
    } cases[] = {{0, "0"}, {-7, "-7"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto &c : cases) {
        // The old content must be replaced, not extended.
        QString s = QStringLiteral("old");
        KvxCustomizers::IntToShortStr(c.Value, s);
        EXPECT_EQ(s, QLatin1String(c.Text));
        EXPECT_LE(s.size(), 11);
    }
}

#include "kvxcustomizers_test.moc"
