// Actions aimed at data sources reach them through the focused data-aware control: the
// control is offered first, then its field link's data source; the idle step's update goes the
// same way.

#include "DBControlsFixture.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"

namespace {

// Posts the dataset of the data source it is offered; enabled while that dataset edits.
class TPostAction : public TAction
{
public:
    using TAction::TAction;
    bool HandlesTarget(QObject *target) override
    {
        auto *source = qobject_cast<TDataSource *>(target);
        return source && source->DataSet();
    }
    void ExecuteTarget(QObject *target) override
    {
        static_cast<TDataSource *>(target)->DataSet()->Post();
    }
    void UpdateTarget(QObject *target) override
    {
        const TDataSetState state = static_cast<TDataSource *>(target)->State();
        SetEnabled(state == dsEdit || state == dsInsert);
        Updated = target;
    }
    QObject *Updated = nullptr;
};

// Takes the control it is offered, so the data source is never asked.
class TControlAction : public TPostAction
{
public:
    using TPostAction::TPostAction;
    bool HandlesTarget(QObject *target) override { return qobject_cast<TControl *>(target); }
    void ExecuteTarget(QObject *target) override { Executed = target; }
    void UpdateTarget(QObject *target) override { Updated = target; }
    QObject *Executed = nullptr;
};

class DBActionsTest : public DBControlsFixture
{
protected:
    void SetUp() override
    {
        DBControlsFixture::SetUp();
        AddPeople(2);
        ShowForm();
    }
    template<class T>
    T *Bound(const char *field)
    {
        auto *control = new T(Form.get());
        control->SetParent(Form.get());
        control->SetBounds(10, 10, 200, 60);
        control->SetDataSource(Source);
        control->SetDataField(QString::fromLatin1(field));
        return control;
    }
};

} // namespace

TEST_F(DBActionsTest, TheFocusedControlsDataSourceIsTheTarget)
{
    auto *box = Bound<TDBCheckBox>("Activ");
    auto *post = new TPostAction(Form.get());
    box->SetFocus();
    ASSERT_EQ(Form->ActiveControl(), box);

    Application->Idle();
    EXPECT_EQ(post->Updated, Source) << "the idle step's update reached the data source";
    EXPECT_FALSE(post->Enabled());
    Table->Edit();
    Table->FieldByName("Name")->SetAsString(QStringLiteral("Alt nume"));
    Application->Idle();
    EXPECT_TRUE(post->Enabled());

    EXPECT_TRUE(post->Execute());
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName("Name")->AsString(), QStringLiteral("Alt nume"));
}

TEST_F(DBActionsTest, TheControlAnswersBeforeItsDataSourceAndOwnHandlersFirst)
{
    for (TWinControl *control : {static_cast<TWinControl *>(Bound<TDBCheckBox>("Activ")),
                                 static_cast<TWinControl *>(Bound<TDBRadioGroup>("Stare"))}) {
        SCOPED_TRACE(control->metaObject()->className());
        TControlAction onControl(nullptr);
        EXPECT_TRUE(control->ExecuteAction(&onControl));
        EXPECT_EQ(onControl.Executed, control);
        EXPECT_TRUE(control->UpdateAction(&onControl));
        EXPECT_EQ(onControl.Updated, control);

        TPostAction onSource(nullptr);
        EXPECT_TRUE(control->UpdateAction(&onSource));
        EXPECT_EQ(onSource.Updated, Source);
        TAction plain(nullptr);
        EXPECT_FALSE(control->ExecuteAction(&plain)) << "no target for a plain action";
        delete control;
    }

    // An action with a handler of its own never looks for a target.
    auto *edit = Bound<TDBCheckBox>("Activ");
    edit->SetFocus();
    auto *own = new TControlAction(Form.get());
    bool ran = false;
    own->OnExecute = [&](QObject *) { ran = true; };
    EXPECT_TRUE(own->Execute());
    EXPECT_TRUE(ran);
    EXPECT_EQ(own->Executed, nullptr);
    own->OnExecute = nullptr;
    EXPECT_TRUE(own->Execute());
    EXPECT_EQ(own->Executed, edit);
}
