/*
 * Checks how clicks and keys change check boxes, buttons and radio groups, and which changes are
 * refused or limited. The check box gets raw mouse messages, the buttons get dialog keys through
 * their form or a direct click, and the radio group's buttons are clicked directly. The modal test
 * replaces the modal runner with a scripted one, so each answer must be set before the ShowModal
 * it serves.
 */
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(CheckBox, CyclesThroughItsStatesWithOneClickEventEach)
{
    struct Case
    {
        bool allowGrayed;
        std::vector<TCheckBoxState> cycle;
    };
    // Each cycle starts from unchecked. Without the grayed state the third click is back at
    // checked.
    for (const Case &c : {Case{true, {cbGrayed, cbChecked, cbUnchecked}},
                          Case{false, {cbChecked, cbUnchecked, cbChecked}}}) {
        TCheckBox box(nullptr);
        box.SetAllowGrayed(c.allowGrayed);
        int clicks = 0;
        box.OnClick = [&](QObject *) { ++clicks; };
        for (const TCheckBoxState expected : c.cycle) {
            box.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
            box.Perform(WM_LBUTTONUP, 0, MakeLParam(2, 2));
            EXPECT_EQ(box.State(), expected) << "allow grayed " << c.allowGrayed;
        }
        EXPECT_EQ(clicks, 3);
        box.SetState(box.State());
        EXPECT_EQ(clicks, 3) << "an unchanged state raises nothing";
    }
}

TEST(Button, ModalResultClosesTheModalFormAndEnterPressesTheDefault)
{
    auto runner = std::make_unique<TScriptedModalRunner>();
    // Taken before the move: the runner object stays where it is, and only its ownership passes
    // on.
    TScriptedModalRunner &script = *runner;
    SetModalRunner(std::move(runner));
    TForm form(nullptr);
    TButton ok(&form);
    ok.SetParent(&form);
    ok.SetModalResult(mrOk);
    ok.SetDefault(true);
    TButton cancel(&form);
    cancel.SetParent(&form);
    cancel.SetModalResult(mrCancel);
    cancel.SetCancel(true);

    script.Answer([&](TCustomForm &) { form.Perform(CM_DIALOGKEY, VK_RETURN); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    script.Answer([&](TCustomForm &) { form.Perform(CM_DIALOGKEY, VK_ESCAPE); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    script.Answer([&](TCustomForm &) { cancel.Click(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    // The runner is shared by all forms, so it is taken out again before other tests run.
    SetModalRunner(nullptr);
}

TEST(RadioGroup, OneButtonPerItemInColumnsWithClampsAndVeto)
{
    class Guarded : public TRadioGroup
    {
    public:
        using TRadioGroup::TRadioGroup;
        bool Allow = true;
        bool CanModify() override { return Allow; }
    };
    TForm form(nullptr);
    Guarded group(&form);
    group.SetParent(&form);
    group.SetBounds(0, 0, 200, 100);
    group.SetColumns(2);
    group.Items()->SetCommaText(QStringLiteral("a,b,c,d,e"));
    ASSERT_EQ(group.ButtonCount(), 5);
    // Five items in two columns need three rows, so 0 to 2 stand in the first column and 3 and 4
    // in the second.
    EXPECT_EQ(group.Buttons(2)->Left(), group.Buttons(0)->Left());
    EXPECT_GT(group.Buttons(3)->Left(), group.Buttons(2)->Left()) << "three in the first column";
    group.SetColumns(0);
    EXPECT_EQ(group.Columns(), 1);
    group.SetColumns(20);
    EXPECT_EQ(group.Columns(), 16);

    group.Buttons(1)->Click();
    EXPECT_EQ(group.ItemIndex(), 1);
    group.Allow = false;
    group.Buttons(3)->Click();
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_TRUE(group.Buttons(1)->Checked());
    EXPECT_FALSE(group.Buttons(3)->Checked()) << "a refused click is undone";

    EXPECT_THROW(group.SetItemIndex(7), EListError);
    group.SetItemIndex(4);
    // Four items remain, so index 4 would point past the end and the choice moves to 3.
    group.Items()->Delete(4);
    EXPECT_EQ(group.ItemIndex(), 3) << "deleting the chosen last item chooses the new last";
    EXPECT_TRUE(group.Buttons(3)->Checked());
    group.Items()->Clear();
    EXPECT_EQ(group.ButtonCount(), 0);
    EXPECT_EQ(group.ItemIndex(), -1);
}
