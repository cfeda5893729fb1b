// The touch menu: the buttons a popup menu's items become, the rows' layout, what runs after
// each way of closing, and where the window opens.

#include "framework/shell/TouchMenu.h"

#include "framework/controls/KvxButtons.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "support/KeyInput.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test fills Menu, queues with WhileOpen what happens to the window, then calls ExecuteMenu,
// whose modal run the scripted runner plays. Clicked holds the names of the items that ran, in
// order.
class TouchMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Screen->SetMetrics(TScreenMetrics{});
        // The runner is handed over by the move below, which leaves the local pointer empty, so
        // the raw pointer for Runner has to be taken first.
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    void TearDown() override
    {
        // The runner, the screen metrics and the main form are shared by the whole program, so a
        // value left here would reach the next test.
        SetModalRunner(nullptr);
        Screen->SetMetrics(std::nullopt);
        Application->SetMainForm(nullptr);
    }

    // An item under parent that counts its clicks under its name.
    TMenuItem *Item(TMenuItem *parent, const QString &caption, const QString &name = QString())
    {
        auto *item = new TMenuItem(&Owner);
        item->SetCaption(caption);
        // An item without a name gets no OnClick and is never counted, which suits separators and
        // the parents of submenus.
        if (!name.isEmpty()) {
            item->SetName(name);
            item->OnClick = [this, name](QObject *) { Clicked << name; };
        }
        parent->Add(item);
        return item;
    }
    // The next touch menu runs answer; one the answer left open is cancelled.
    void WhileOpen(std::function<void(TFrmTouchMenu &)> answer)
    {
        // The answer runs only later, inside ExecuteMenu, so the closure takes it over instead of
        // referring to the parameter. The cast to a reference throws if some other form is shown.
        Runner->Answer([answer = std::move(answer)](TCustomForm &form) {
            answer(dynamic_cast<TFrmTouchMenu &>(form));
            if (form.ModalResult() == mrNone)
                form.SetModalResult(mrCancel);
        });
    }
    static QStringList Captions(const TFrmTouchMenu &form)
    {
        QStringList captions;
        for (int i = 0; i < form.PBut->ControlCount(); ++i)
            captions << form.PBut->Controls(i)->Caption();
        return captions;
    }
    static TKvxTouchButton *Button(TFrmTouchMenu &form, int number)
    {
        // Buttons are found by component name, Touch1 for the first. A number without a button
        // gives nullptr, as casting a null pointer does.
        return qobject_cast<TKvxTouchButton *>(
            form.FindComponent(QStringLiteral("Touch") + QString::number(number)));
    }

    // Owner stands before Menu because Menu is constructed with its address; members are destroyed
    // in reverse, so Menu goes first.
    TComponent Owner{nullptr};
    TPopupMenu Menu{&Owner};
    QStringList Clicked;
    TScriptedModalRunner *Runner = nullptr;
};

} // namespace

// Seven items leave three buttons: the parent, the separator, the hidden and the disabled item get
// none. An item of a submenu carries its parent's caption in front, and the "&" marks are dropped.
TEST_F(TouchMenuTest, RunnableItemsBecomeButtonsAndTheChosenOneRunsAfterClosing)
{
    TMenuItem *file = Item(Menu.Items(), QStringLiteral("&File"));
    Item(file, QStringLiteral("&Open"), QStringLiteral("Open"));
    Item(file, QStringLiteral("-"));
    Item(file, QStringLiteral("Save"), QStringLiteral("Save"));
    Item(Menu.Items(), QStringLiteral("Ascuns"), QStringLiteral("Ascuns"))->SetVisible(false);
    Item(Menu.Items(), QStringLiteral("Oprit"), QStringLiteral("Oprit"))->SetEnabled(false);
    Item(Menu.Items(), QStringLiteral("Iesire"), QStringLiteral("Iesire"));

    WhileOpen([&](TFrmTouchMenu &form) {
        EXPECT_EQ(Captions(form),
                  QStringList({QStringLiteral("File - Open"), QStringLiteral("File - Save"),
                               QStringLiteral("Iesire")}));
        EXPECT_TRUE(Clicked.isEmpty()) << "nothing runs while the window is open";
        // A failed ASSERT leaves only this lambda, before the null pointer is used; WhileOpen then
        // cancels the form.
        ASSERT_NE(Button(form, 2), nullptr);
        Button(form, 2)->Click();
    });
    TFrmTouchMenu::ExecuteMenu(10, 10, &Menu);
    EXPECT_EQ(Clicked, QStringList{QStringLiteral("Save")});
}

TEST_F(TouchMenuTest, ClosingWithoutAChoiceRunsNothing)
{
    // Only separators and disabled items: no button at all.
    Item(Menu.Items(), QStringLiteral("-"));
    Item(Menu.Items(), QStringLiteral("Oprit"), QStringLiteral("Oprit"))->SetEnabled(false);
    WhileOpen([](TFrmTouchMenu &form) {
        EXPECT_EQ(form.PBut->ControlCount(), 0);
        EXPECT_EQ(form.TIndex, 0);
        // Even mrOk must run nothing while TIndex is 0, since buttons are numbered from 1.
        form.SetModalResult(mrOk);
    });
    TFrmTouchMenu::ExecuteMenu(10, 10, &Menu);

    // The third item of the menu but the first that can run, so it is button 1.
    Item(Menu.Items(), QStringLiteral("Deschide"), QStringLiteral("Deschide"));
    WhileOpen([](TFrmTouchMenu &form) {
        TestKeys::Press(Button(form, 1)->Handle(), Qt::Key_Escape);
        EXPECT_EQ(form.ModalResult(), mrCancel) << "Escape closes";
    });
    TFrmTouchMenu::ExecuteMenu(10, 10, &Menu);
    WhileOpen([](TFrmTouchMenu &form) {
        form.ImgClose->Click();
        EXPECT_EQ(form.ModalResult(), mrCancel);
    });
    TFrmTouchMenu::ExecuteMenu(10, 10, &Menu);
    EXPECT_TRUE(Clicked.isEmpty());
    // The expectations sit inside the answers, so a window that never opened would skip them
    // unnoticed; an empty queue shows that all three runs took place.
    EXPECT_EQ(Runner->Pending(), 0u);
}

TEST_F(TouchMenuTest, AButtonWithAnActionRunsItAndNoItemIsClicked)
{
    TAction action(&Owner);
    int executed = 0;
    action.OnExecute = [&](QObject *) { ++executed; };
    // The item has both a counting OnClick and an action, so the test can tell which of the two
    // ran.
    TMenuItem *item = Item(Menu.Items(), QStringLiteral("Tipareste"), QStringLiteral("Tipareste"));
    item->SetAction(&action);
    WhileOpen([&](TFrmTouchMenu &form) {
        Button(form, 1)->Click();
        EXPECT_EQ(executed, 1) << "the button runs the action at once";
        EXPECT_EQ(form.ModalResult(), mrOk);
    });
    TFrmTouchMenu::ExecuteMenu(10, 10, &Menu);
    // Counted again after closing: a second run by ExecuteMenu would make it 2.
    EXPECT_EQ(executed, 1);
    EXPECT_TRUE(Clicked.isEmpty());
}

TEST_F(TouchMenuTest, RowsShareThePanelAndTheFormGrowsWhenTheyDoNotFit)
{
    for (int i = 1; i <= 12; ++i)
        Item(Menu.Items(), QStringLiteral("Rand %1").arg(i), QStringLiteral("Rand%1").arg(i));
    std::unique_ptr<TFrmTouchMenu> form(TForm::Create<TFrmTouchMenu>(nullptr));
    // Sets the panel to exactly 300 by changing the form's height by the difference, which relies
    // on the panel following the form; the ASSERT confirms it.
    form->SetHeight(form->Height() + 300 - form->PBut->Height());
    ASSERT_EQ(form->PBut->Height(), 300);
    const int before = form->Height();
    // (300 - 2 x 10) div 12 is 23, below the least row of 40: twelve rows need 480 pixels.
    form->MakeButtons(Menu.Items(), QString());
    // The form grows by just what the panel lacks: 480 - 300 = 180.
    EXPECT_EQ(form->Height(), before + 180);
    EXPECT_EQ(form->PBut->Height(), 480);
    // The grown panel shares its inner height again.
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(Button(*form, i)->Height(), (480 - 20) / 12) << i;
    // 460 div 12 is 38, so the last row ends at 10 + 456 = 466; the 4 pixels left over by the
    // division stay unused above the lower margin.
    EXPECT_EQ(Button(*form, 12)->Top() + Button(*form, 12)->Height(), 10 + 12 * 38);

    // Three rows in the same panel share it without growing.
    std::unique_ptr<TFrmTouchMenu> few(TForm::Create<TFrmTouchMenu>(nullptr));
    few->SetHeight(few->Height() + 300 - few->PBut->Height());
    TMenuItem *sub = Item(Menu.Items(), QStringLiteral("Sub"));
    for (int i = 1; i <= 3; ++i)
        Item(sub, QStringLiteral("S%1").arg(i), QStringLiteral("S%1").arg(i));
    const int fewBefore = few->Height();
    // Only the rows under sub are built, not the twelve beside it: 280 div 3 is 93, well above 40.
    few->MakeButtons(sub, QString());
    EXPECT_EQ(few->Height(), fewBefore);
    EXPECT_EQ(Button(*few, 3)->Height(), (300 - 20) / 3);
}

TEST_F(TouchMenuTest, TheWindowStaysOnTheScreenAndEndsAtTheMainFormsRightEdge)
{
    Item(Menu.Items(), QStringLiteral("Deschide"), QStringLiteral("Deschide"));
    std::unique_ptr<TForm> main(TForm::Create<TForm>(nullptr));
    main->SetBounds(100, 0, 800, 600);
    Application->SetMainForm(main.get());
    QRect shown;
    const auto open = [&](QPoint at) {
        // The bounds are copied out while the form is open; the answer sets no result, so
        // WhileOpen cancels it.
        WhileOpen([&](TFrmTouchMenu &form) { shown = form.BoundsRect(); });
        TFrmTouchMenu::ExecuteMenu(at.x(), at.y(), &Menu);
        return shown;
    };
    // Inside: the requested point.
    EXPECT_EQ(open(QPoint(150, 200)).topLeft(), QPoint(150, 200));
    // Past the main form's right edge and below the screen: moved left and to the top.
    const QRect moved = open(QPoint(850, 1070));
    // The main form ends at 100 + 800 = 900. The sum is used because QRect::right() gives one
    // pixel less.
    EXPECT_EQ(moved.left() + moved.width(), 900);
    EXPECT_EQ(moved.top(), 0);
}
