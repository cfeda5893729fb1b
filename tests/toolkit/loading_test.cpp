#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList g_log;

QString LoadingMark(const TComponent *component)
{
    return (component->ComponentState() & csLoading) ? QStringLiteral("loading")
                                                     : QStringLiteral("ready");
}

// A component that logs its Loaded call and whether it was still loading then.
class TLoadRecorder : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;

    void Loaded() override
    {
        g_log << QStringLiteral("Loaded %1 (%2)").arg(Name(), LoadingMark(this));
        TComponent::Loaded();
    }
};

class TInnerForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;

    void Loaded() override
    {
        g_log << QStringLiteral("Loaded inner form");
        TForm::Loaded();
    }

protected:
    void BuildComponents() override
    {
        auto *part = new TLoadRecorder(this);
        part->SetName(QStringLiteral("innerPart"));
    }
};

class TRecordingForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;

    void Loaded() override
    {
        g_log << QStringLiteral("Loaded form (%1)").arg(LoadingMark(this));
        TForm::Loaded();
    }

    TLabel *Label = nullptr;
    int LabelWidthWhileBuilding = 0;

protected:
    void BuildComponents() override
    {
        auto *first = new TLoadRecorder(this);
        first->SetName(QStringLiteral("first"));
        // A component owned by another component of the form joins the load as well.
        auto *owned = new TLoadRecorder(first);
        owned->SetName(QStringLiteral("ownedByFirst"));
        auto *second = new TLoadRecorder(this);
        second->SetName(QStringLiteral("second"));
        g_log << QStringLiteral("built: form %1, first %2, ownedByFirst %3, second %4")
                     .arg(LoadingMark(this), LoadingMark(first), LoadingMark(owned),
                          LoadingMark(second));
        // A form made while this one builds runs its own load; it is not loaded twice.
        TForm::Create<TInnerForm>(this)->SetName(QStringLiteral("inner"));

        Label = new TLabel(this);
        Label->SetParent(this);
        Label->SetAutoSize(true);
        Label->SetBounds(8, 8, 10, 10);
        Label->SetCaption(QStringLiteral("A caption far wider than ten pixels"));
        LabelWidthWhileBuilding = Label->Width();
    }
};

} // namespace

TEST(FormLoading, ComponentsLoadTogetherAndLoadedRunsInCreationOrderThenOnTheForm)
{
    g_log.clear();
    std::unique_ptr<TRecordingForm> form(TForm::Create<TRecordingForm>(nullptr));
    EXPECT_EQ(g_log, (QStringList{
                         "built: form loading, first loading, ownedByFirst loading, second loading",
                         "Loaded innerPart (loading)",
                         "Loaded inner form",
                         "Loaded first (loading)",
                         "Loaded ownedByFirst (loading)",
                         "Loaded second (loading)",
                         "Loaded form (loading)",
                     }));
    for (int i = 0; i < form->ComponentCount(); ++i)
        EXPECT_FALSE(form->Components(i)->ComponentState() & csLoading)
            << form->Components(i)->Name().toStdString();
    EXPECT_FALSE(form->ComponentState() & csLoading);

    // The label waited for the end of the load to fit its caption.
    EXPECT_EQ(form->LabelWidthWhileBuilding, 10);
    EXPECT_GT(form->Label->Width(), 100);

    // Components made after the load are not loading.
    auto *later = new TLoadRecorder(form.get());
    EXPECT_FALSE(later->ComponentState() & csLoading);
}

#include "loading_test.moc"
