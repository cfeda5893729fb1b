/*
 * Registers component classes by name, then looks them up and creates objects through what is
 * found. The registry outlives a single test, so each test registers what it needs itself and
 * relies on repeated registration being harmless.
 */
#include "platform/rtl/ClassRegistry.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Q_OBJECT gives the class a meta-object of its own, which carries the name it is registered
// under; the moc include at the end of the file supplies its definition.
class TRegistryButton : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;
};

// Derived from another registered class, so a lookup that confused a class with its base would
// show.
class TRegistryDefaultButton : public TRegistryButton
{
    Q_OBJECT
public:
    using TRegistryButton::TRegistryButton;
};

} // namespace

TEST(ClassRegistry, MakesAComponentByClassNameInAnyCase)
{
    RegisterClass<TRegistryButton>();
    RegisterClass<TRegistryDefaultButton>();
    // The same class a second time is accepted; only a different class under a taken name raises.
    RegisterClass<TRegistryButton>();

    TComponent owner(nullptr);
    const TComponentClass &buttonClass = FindClass(QStringLiteral("tregistrydefaultBUTTON"));
    EXPECT_EQ(buttonClass.ClassName(), QStringLiteral("TRegistryDefaultButton"));
    EXPECT_EQ(buttonClass.MetaObject(), &TRegistryDefaultButton::staticMetaObject);

    // The owner frees the made component when the test ends, so nothing here deletes it.
    TComponent *const made = buttonClass.Create(&owner);
    ASSERT_NE(qobject_cast<TRegistryDefaultButton *>(made), nullptr);
    EXPECT_EQ(made->Owner(), &owner);
    ASSERT_EQ(owner.ComponentCount(), 1);

    // The name a live object reports leads back to its class.
    EXPECT_EQ(GetClass(QString::fromLatin1(made->metaObject()->className())), &buttonClass);
    EXPECT_EQ(GetClass(QStringLiteral("TRegistryButton"))->MetaObject(),
              &TRegistryButton::staticMetaObject);
}

TEST(ClassRegistry, UnknownAndClashingNamesRaise)
{
    // GetClass answers null for an unknown name, while FindClass raises.
    EXPECT_EQ(GetClass(QStringLiteral("TNoSuchClass")), nullptr);
    try {
        FindClass(QStringLiteral("TNoSuchClass"));
        FAIL() << "an unknown class was found";
    } catch (const EClassNotFound &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Class TNoSuchClass not found"));
    }

    // Another class that calls itself by a registered name.
    RegisterClass<TRegistryButton>();
    // The copy reports the same class name from another address, which is enough to make it a
    // different class. The failed registration must leave the first entry in place.
    static const QMetaObject impostor = TRegistryButton::staticMetaObject;
    EXPECT_THROW(RegisterClass(&impostor, [](TComponent *owner) { return new TComponent(owner); }),
                 EComponentError);
    EXPECT_EQ(FindClass(QStringLiteral("TRegistryButton")).MetaObject(),
              &TRegistryButton::staticMetaObject);
}

#include "classregistry_test.moc"
