/*
 * Checks the life cycle of a TDataModule through a shared text log: recorded parts and a recording
 * module add a line at each step, and the tests compare the log with the expected order. The
 * module can also be told to fail while building or while being torn down, to show what is still
 * freed. A last test registers pairs of functions that translate between integers and identifier
 * names, and checks which pair answers.
 */
#include "platform/rtl/DataModule.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IdentRegistry.h"

#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Destructors write here as well, so clear it right before the steps under test or lines from
// objects freed earlier get mixed in.
QStringList g_log;

QString Mark(const TComponent *component)
{
    return (component->ComponentState() & csLoading) ? QStringLiteral("loading")
                                                     : QStringLiteral("ready");
}

class TRecordedPart : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;
    // The name lives in the base object, which is still whole at this point, so the log can show
    // which part was freed and when.
    ~TRecordedPart() override { g_log << QStringLiteral("free %1").arg(Name()); }

    void Loaded() override
    {
        // The mark is taken before the inherited Loaded() runs, so it shows the state in which the
        // part was called.
        g_log << QStringLiteral("Loaded %1 (%2)").arg(Name(), Mark(this));
        TComponent::Loaded();
    }
};

class TRecordingModule : public TDataModule
{
    Q_OBJECT
public:
    explicit TRecordingModule(TComponent *owner)
        : TDataModule(owner)
    {
        OnCreate = [this](QObject *) { g_log << QStringLiteral("OnCreate (%1)").arg(Mark(this)); };
        OnDestroy = [this](QObject *) {
            // The count is read when the handler runs, so "2 parts" proves that nothing was freed
            // before it. The line is logged ahead of the throw, so a failing handler leaves its
            // trace too.
            g_log << QStringLiteral("OnDestroy with %1 parts").arg(ComponentCount());
            if (FailDestroy)
                throw EComponentError(QStringLiteral("destroy failed"));
        };
    }

    void Loaded() override
    {
        g_log << QStringLiteral("Loaded module (%1)").arg(Mark(this));
        TDataModule::Loaded();
    }

    // Static because Create() makes the module itself: a test has no object to set it on before
    // BuildComponents() runs. It stays set until a test resets it.
    static inline bool FailNext = false;
    bool FailDestroy = false;

protected:
    void BuildComponents() override
    {
        TDataModule::BuildComponents();
        // The module owns both parts, so nothing here deletes them. The tests expect Loaded() in
        // this order of creation and freeing in the reverse order.
        auto *texts = new TRecordedPart(this);
        texts->SetName(QStringLiteral("texts"));
        auto *table = new TRecordedPart(this);
        table->SetName(QStringLiteral("table"));
        g_log << QStringLiteral("built: %1 %2 %3").arg(Mark(this), Mark(texts), Mark(table));
        if (FailNext)
            throw EComponentError(QStringLiteral("build failed"));
    }
};

} // namespace

TEST(DataModule, BuildsLoadsCreatesAndDestroysInOrder)
{
    g_log.clear();
    TComponent owner(nullptr);
    auto *module = TDataModule::Create<TRecordingModule>(&owner);
    EXPECT_EQ(g_log, (QStringList{"built: loading loading loading", "Loaded texts (loading)",
                                  "Loaded table (loading)", "Loaded module (loading)",
                                  "OnCreate (ready)"}));
    EXPECT_EQ(module->Owner(), &owner);

    g_log.clear();
    module->TearDown();
    // The second call must add nothing: the log below holds one OnDestroy line and one "free" line
    // for each part.
    module->TearDown();
    EXPECT_EQ(g_log, (QStringList{"OnDestroy with 2 parts", "free table", "free texts"}));
    g_log.clear();
    delete module;
    EXPECT_TRUE(g_log.isEmpty()) << "the destructor runs no handler";
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(DataModule, ADestructorAloneRunsNoHandlerAndAFailingHandlerStillFreesTheParts)
{
    g_log.clear();
    delete TDataModule::Create<TRecordingModule>(nullptr);
    // Had the handler run with both parts alive, it would have logged exactly this text.
    EXPECT_FALSE(g_log.contains(QStringLiteral("OnDestroy with 2 parts")));
    EXPECT_TRUE(g_log.contains(QStringLiteral("free table")));

    std::unique_ptr<TRecordingModule> module(TDataModule::Create<TRecordingModule>(nullptr));
    module->FailDestroy = true;
    g_log.clear();
    // The exception reaches the caller, yet the log shows both parts freed after the handler
    // threw.
    EXPECT_THROW(module->TearDown(), EComponentError);
    EXPECT_EQ(g_log, (QStringList{"OnDestroy with 2 parts", "free table", "free texts"}));
    EXPECT_EQ(module->ComponentCount(), 0);
}

TEST(DataModule, AFailedBuildFreesTheModuleAndRaises)
{
    g_log.clear();
    TComponent owner(nullptr);
    TRecordingModule::FailNext = true;
    EXPECT_THROW(TDataModule::Create<TRecordingModule>(&owner), EComponentError);
    TRecordingModule::FailNext = false;
    // The owner was passed in before the build failed, so a count of 0 shows that the half-built
    // module did not stay in its list.
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_FALSE(g_log.contains(QStringLiteral("OnCreate (ready)")));
    EXPECT_FALSE(g_log.filter(QStringLiteral("Loaded")).size());
}

namespace {

bool FirstIdentToInt(const QString &ident, int &value)
{
    // Both mapping pairs know 1, which shows who is asked first. Only this one knows 2, which
    // shows the fall back to an earlier pair.
    static const TIdentMapEntry map[] = {{1, "idOne"}, {2, "idTwo"}};
    return IdentToIntFromMap(ident, value, map);
}

bool FirstIntToIdent(int value, QString &ident)
{
    static const TIdentMapEntry map[] = {{1, "idOne"}, {2, "idTwo"}};
    return IntToIdentFromMap(value, ident, map);
}

bool SecondIdentToInt(const QString &ident, int &value)
{
    static const TIdentMapEntry map[] = {{1, "idUnu"}, {3, "idTrei"}};
    return IdentToIntFromMap(ident, value, map);
}

bool SecondIntToIdent(int value, QString &ident)
{
    static const TIdentMapEntry map[] = {{1, "idUnu"}, {3, "idTrei"}};
    return IntToIdentFromMap(value, ident, map);
}

} // namespace

TEST(IdentRegistry, TheLatestMappingIsAskedFirstAndUnregisteringRestoresTheOneBefore)
{
    const QString type = QStringLiteral("TProbeNumber");
    QString ident;
    int value = 0;
    // Registrations outlast a single call, so the type must start out unknown here, and the last
    // unregistering below brings it back to that state.
    EXPECT_FALSE(FindIntToIdent(type, 1, ident));

    RegisterIntegerConsts(type, FirstIdentToInt, FirstIntToIdent);
    RegisterIntegerConsts(type, SecondIdentToInt, SecondIntToIdent);
    ASSERT_TRUE(FindIntToIdent(type, 1, ident));
    EXPECT_EQ(ident, QStringLiteral("idUnu"));
    ASSERT_TRUE(FindIntToIdent(type, 2, ident));
    EXPECT_EQ(ident, QStringLiteral("idTwo"))
        << "a value the latest lacks comes from the one before";
    // Letter case is ignored, and since the latest pair has no "idOne", the answer comes from the
    // first one.
    ASSERT_TRUE(FindIdentToInt(type, QStringLiteral("IDONE"), value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(FindIdentToInt(QStringLiteral("TOtherType"), QStringLiteral("idOne"), value));

    UnregisterIntegerConsts(type, SecondIdentToInt, SecondIntToIdent);
    ASSERT_TRUE(FindIntToIdent(type, 1, ident));
    EXPECT_EQ(ident, QStringLiteral("idOne"));
    EXPECT_FALSE(FindIdentToInt(type, QStringLiteral("idTrei"), value));
    UnregisterIntegerConsts(type, FirstIdentToInt, FirstIntToIdent);
    EXPECT_FALSE(FindIntToIdent(type, 1, ident));
}

#include "datamodule_test.moc"
