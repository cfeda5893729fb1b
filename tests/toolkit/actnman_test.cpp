/*
 * Drives an action manager's menu bar with synthetic mouse and key events and checks which menus
 * open, which items are selected, which actions run and which colours are painted. MenuWindow
 * builds the form and the item tree that the tests start from, and records each executed action by
 * name. Tests reach controls by index and send input to the window the control lies on. Closed
 * pop-ups are deleted only when deferred deletions are delivered, which FlushDeletes does.
 */
#include "platform/toolkit/ActnMan.h"
#include "platform/toolkit/Forms.h"
#include "support/MouseInput.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Delivers press and release directly, not through the event queue, so their handlers have run
// when this returns.
void SendKey(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// The screen point at the middle of a control on a bar.
QPoint Centre(const TControl *control)
{
    // The middle is computed in the control's own coordinates and then mapped, because the
    // TestMouse calls here are given screen points.
    return control->ClientToScreen(QPoint(control->Width() / 2, control->Height() / 2));
}

// Pop-ups that closed go at the next turn of the event loop.
void FlushDeletes()
{
    // The null receiver covers the objects of this thread, and the type limits delivery to
    // deferred deletions, so other posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window with a menu bar: "&File" (Open, -, Save (disabled), Recent > One, Two), "&Help"
// (About) and "&Go", an item with an action and no sub-items.
struct MenuWindow
{
    // Declared first because members are initialised in order and the manager and the bar are
    // constructed with this form.
    std::unique_ptr<TForm> form{new TForm(nullptr)};
    TActionManager *manager = new TActionManager(form.get());
    TActionMainMenuBar *bar = new TActionMainMenuBar(form.get());
    TActionBarItem *barItem = nullptr;
    // Names in the order the actions ran. Comparing the whole list also catches an action that ran
    // twice or should not have run.
    QStringList ran;

    TAction *Action(const QString &name, const QString &caption)
    {
        auto *action = new TAction(form.get());
        action->SetName(name);
        action->SetCaption(caption);
        action->SetActionList(manager);
        // Captures this and a copy of name, so the MenuWindow must not be copied or moved while
        // its actions can still run.
        action->OnExecute = [this, name](QObject *) { ran << name; };
        return action;
    }

    static TActionClientItem *Add(TActionClients *list, TAction *action)
    {
        TActionClientItem *item = list->Add();
        item->SetAction(action);
        return item;
    }

    // No action is attached, which suits an item that only holds sub-items, and the caption "-"
    // makes it a separator.
    static TActionClientItem *Add(TActionClients *list, const QString &caption)
    {
        TActionClientItem *item = list->Add();
        item->SetCaption(caption);
        return item;
    }

    // The order of the calls fixes the indexes the tests use. On the bar 0 is File, 1 Help and 2
    // Go; under File 0 is Open, 1 the separator, 2 Save and 3 Recent. Inserting an item here
    // shifts those numbers in the tests.
    MenuWindow()
    {
        form->SetBounds(0, 0, 400, 300);
        bar->SetParent(form.get());
        bar->ColorMap()->SetColor(clSilver);
        bar->SetColor(clSilver);
        // The item tree hangs from the bar item returned here, not from the bar, which is why a
        // test can later hand the same items to another bar.
        barItem = manager->AddActionBar(bar);
        TActionClients *top = barItem->Items();
        TActionClientItem *file = Add(top, QStringLiteral("&File"));
        Add(file->Items(), Action(QStringLiteral("actOpen"), QStringLiteral("&Open")));
        Add(file->Items(), QStringLiteral("-"));
        TAction *save = Action(QStringLiteral("actSave"), QStringLiteral("&Save"));
        save->SetEnabled(false);
        Add(file->Items(), save);
        TActionClientItem *recent = Add(file->Items(), QStringLiteral("&Recent"));
        Add(recent->Items(), Action(QStringLiteral("actOne"), QStringLiteral("One")));
        Add(recent->Items(), Action(QStringLiteral("actTwo"), QStringLiteral("Two")));
        TActionClientItem *help = Add(top, QStringLiteral("&Help"));
        Add(help->Items(), Action(QStringLiteral("actAbout"), QStringLiteral("&About")));
        Add(top, Action(QStringLiteral("actGo"), QStringLiteral("&Go")));
        form->Show();
    }

    // Null if the control at i is not a menu button; the tests use the result unchecked, with 0 to
    // 2.
    TCustomMenuButton *Button(int i) const
    {
        return qobject_cast<TCustomMenuButton *>(bar->ActionControls(i));
    }
    // The event goes to the parent's widget at the control's middle, so the same call serves
    // buttons on the bar and items in a pop-up.
    void Press(TControl *control, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *widget = control->Parent()->Handle();
        TestMouse::Click(widget, Centre(control), button);
    }
    void Hover(TControl *control)
    {
        TestMouse::Send(control->Parent()->Handle(), QEvent::MouseMove, Centre(control),
                        Qt::NoButton);
    }
    TCustomActionPopupMenu *Popup() const { return bar->ChildPopup(); }
    // Popup() is null while no menu is open, so a menu must be dropped before this is called.
    TCustomActionControl *PopupItem(int i) const { return Popup()->ActionControls(i); }
};

} // namespace

TEST(ActionManager, ItemsFollowTheirActionsAndTheBarShowsTheVisibleOnes)
{
    MenuWindow w;
    ASSERT_EQ(w.manager->ActionBarCount(), 1);
    EXPECT_EQ(w.manager->FindActionBar(w.bar), w.barItem);
    EXPECT_EQ(w.bar->ItemCount(), 3);
    EXPECT_EQ(w.Button(0)->ActionClient()->Caption(), QStringLiteral("&File"));
    // Compares the first button's last column with the next one's start. For a button at 0 of
    // width 40 it asks 39 < next + 1, so a start at 39 or later passes and one shared column is
    // tolerated.
    EXPECT_LT(w.Button(0)->Left() + w.Button(0)->Width() - 1, w.Button(1)->Left() + 1)
        << "buttons lie side by side";

    TActionClientItem *go = w.barItem->Items()->Items(2);
    auto *goAction = qobject_cast<TAction *>(go->Action());
    EXPECT_EQ(go->Caption(), QStringLiteral("&Go")) << "the caption comes from the action";
    goAction->SetCaption(QStringLiteral("&Run"));
    EXPECT_EQ(go->Caption(), QStringLiteral("&Run")) << "and follows it";
    go->SetCaption(QStringLiteral("Mine"));
    goAction->SetCaption(QStringLiteral("&Start"));
    EXPECT_EQ(go->Caption(), QStringLiteral("Mine")) << "a caption of its own stays";

    goAction->SetVisible(false);
    EXPECT_FALSE(go->Visible());
    EXPECT_EQ(w.bar->ItemCount(), 2) << "an invisible item gets no button";
    // Set on the item this time, not on its action, and the bar must count it again.
    go->SetVisible(true);
    EXPECT_EQ(w.bar->ItemCount(), 3);

    // This is Save under File. Its action was disabled before it was attached, so the item must
    // take over the state and not just later changes.
    TActionClientItem *save = w.barItem->Items()->Items(0)->Items()->Items(2);
    EXPECT_FALSE(save->Enabled());
    EXPECT_TRUE(w.barItem->Items()->Items(0)->Items()->Items(1)->Separator());
    EXPECT_FALSE(save->Unused()) << "every item counts as used";
    EXPECT_EQ(save->ParentItem(), w.barItem->Items()->Items(0));
    EXPECT_EQ(save->Index(), 2);
    // With three items, index 3 is one past the end and must throw instead of returning null.
    EXPECT_THROW(w.barItem->Items()->Items(3), EListError);

    // The manager going first leaves the bar empty, not dangling.
    delete w.manager;
    EXPECT_EQ(w.bar->ItemCount(), 0);
    // Painting would touch any item the bar still pointed to after the manager was deleted.
    w.bar->Repaint();
}

// One window serves the whole test, so each step starts from the menu state and the list of runs
// the step before it left.
TEST(ActionMenuBar, TheMouseDropsMenusOpensSubMenusAndRunsTheChosenItem)
{
    MenuWindow w;
    w.Press(w.Button(0));
    TCustomActionPopupMenu *popup = w.Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Handle()->isVisible());
    EXPECT_TRUE(w.Button(0)->Down());
    EXPECT_EQ(popup->Owner(), w.bar) << "the bar owns the pop-ups of its menu";
    EXPECT_EQ(popup->ItemCount(), 4);
    // ClientOrigin lies inside the frame. Taking off FrameWidth gives the outer top edge, which
    // must meet the button's bottom edge exactly.
    EXPECT_EQ(popup->ClientOrigin().y() - TCustomActionPopupMenu::FrameWidth,
              w.Button(0)->ClientToScreen(QPoint(0, w.Button(0)->Height())).y())
        << "the menu drops below its button";

    // Over "Recent" its sub-menu opens beside it; choosing "Two" closes all and runs it.
    w.Hover(w.PopupItem(3));
    EXPECT_TRUE(w.PopupItem(3)->Selected());
    TCustomActionPopupMenu *sub = popup->ChildPopup();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Owner(), w.bar);
    EXPECT_EQ(sub->RootMenu(), w.bar);
    EXPECT_GE(sub->ClientOrigin().x(), popup->ClientOrigin().x() + w.PopupItem(3)->Width());
    w.Hover(sub->ActionControls(1));
    w.Press(sub->ActionControls(1));
    EXPECT_EQ(w.ran, QStringList{QStringLiteral("actTwo")});
    EXPECT_EQ(w.Popup(), nullptr);
    EXPECT_FALSE(w.Button(0)->Down());
    FlushDeletes();

    // A press on a disabled item or a separator runs nothing and leaves the menu open.
    w.Press(w.Button(0));
    w.Press(w.PopupItem(2));
    w.Press(w.PopupItem(1));
    EXPECT_NE(w.Popup(), nullptr);
    // The one entry is still actTwo from the sub-menu; neither press added to it.
    EXPECT_EQ(w.ran.size(), 1);

    // With a menu dropped, the mouse on another button moves the menu there.
    w.Hover(w.Button(1));
    ASSERT_NE(w.Popup(), nullptr);
    EXPECT_EQ(w.Popup()->ActionControls(0)->ActionClient()->Caption(), QStringLiteral("&About"));
    EXPECT_TRUE(w.Button(1)->Down());
    EXPECT_FALSE(w.Button(0)->Down());

    // A press outside the menu closes it; a press on its own button closes it too.
    TestMouse::Click(w.form->Handle(), w.form->ClientToScreen(QPoint(200, 200)));
    EXPECT_EQ(w.Popup(), nullptr);
    w.Press(w.Button(0));
    w.Press(w.Button(0));
    EXPECT_EQ(w.Popup(), nullptr);

    // A button without sub-items runs its action at once.
    w.Press(w.Button(2));
    EXPECT_EQ(w.ran, (QStringList{QStringLiteral("actTwo"), QStringLiteral("actGo")}));
    FlushDeletes();
}

TEST(ActionMenuBar, KeysMoveThroughAnOpenMenuAndAreKeptFromTheWindow)
{
    MenuWindow w;
    int keysSeen = 0;
    w.form->SetKeyPreview(true);
    // With key preview on, the form sees keys ahead of its controls, so this count shows whether
    // the menu let one through.
    w.form->OnKeyDown = [&](QObject *, WORD &, TShiftState) { ++keysSeen; };
    // Keys are sent to the form's window and not to the pop-up, so an open menu has to catch them
    // there.
    QWidget *window = w.form->Handle();

    w.Press(w.Button(0));
    ASSERT_NE(w.Popup(), nullptr);
    SendKey(window, Qt::Key_Down);
    EXPECT_TRUE(w.PopupItem(0)->Selected());
    // The selection came from a key, and the item must tell this apart from a selection by the
    // mouse.
    EXPECT_FALSE(w.PopupItem(0)->MouseSelected());
    SendKey(window, Qt::Key_Down);
    EXPECT_TRUE(w.PopupItem(2)->Selected()) << "the separator is skipped";
    SendKey(window, Qt::Key_Return);
    EXPECT_TRUE(w.ran.isEmpty()) << "a disabled item does not run";
    // Down moves from Save at 2 to Recent at 3, and Right then opens its sub-menu with the first
    // item selected.
    SendKey(window, Qt::Key_Down);
    SendKey(window, Qt::Key_Right);
    TCustomActionPopupMenu *sub = w.Popup()->ChildPopup();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->ActionControls(0)->Selected());
    SendKey(window, Qt::Key_Escape);
    EXPECT_EQ(w.Popup()->ChildPopup(), nullptr) << "Escape closes the sub-menu only";
    ASSERT_NE(w.Popup(), nullptr);
    // Starting from Recent at 3, the first Up reaches Save at 2 and the second passes the
    // separator to Open at 0.
    SendKey(window, Qt::Key_Up);
    SendKey(window, Qt::Key_Up);
    EXPECT_TRUE(w.PopupItem(0)->Selected());
    SendKey(window, Qt::Key_Return);
    EXPECT_EQ(w.ran, QStringList{QStringLiteral("actOpen")});
    EXPECT_EQ(w.Popup(), nullptr);
    EXPECT_EQ(keysSeen, 0) << "the open menu took every key";

    SendKey(window, Qt::Key_Down);
    EXPECT_EQ(keysSeen, 1) << "with the menu closed the window has its keys again";
    w.Press(w.Button(0));
    SendKey(window, Qt::Key_Escape);
    EXPECT_EQ(w.Popup(), nullptr);
    FlushDeletes();
}

TEST(ActionMenuBar, PaintsEachPartInTheColourMap)
{
    MenuWindow w;
    TCustomActionBarColorMap *map = w.bar->ColorMap();
    // The parts get colours that differ from each other, so a pixel tells which part painted it.
    map->SetSelectedColor(clNavy);
    map->SetMenuColor(clCream);
    map->SetSelectedFontColor(clYellow);
    map->SetFontColor(clBlack);
    map->SetDisabledShadowColor(clLime);
    map->SetFrameTopLeftColor(clRed);
    map->SetFrameBottomRightColor(clBlue);

    // Grabs the bar anew on each call, so a pixel read after a hover shows the new state and not
    // an old picture.
    const auto barPixel = [&](const QPoint &p) {
        return w.bar->Handle()->grab().toImage().pixelColor(p);
    };
    TCustomMenuButton *file = w.Button(0);
    EXPECT_EQ(barPixel(QPoint(file->Left() + 1, 1)), ColorToQColor(clSilver));
    w.Hover(file);
    EXPECT_TRUE(file->MouseInControl());
    EXPECT_EQ(barPixel(QPoint(file->Left() + 2, 2)), ColorToQColor(clNavy)) << "a hot button";

    w.Press(file);
    TCustomActionPopupMenu *popup = w.Popup();
    ASSERT_NE(popup, nullptr);
    w.Hover(w.PopupItem(0));
    const QImage shot = popup->Handle()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), ColorToQColor(clRed)) << "the frame's outer edge";
    EXPECT_EQ(shot.pixelColor(popup->Width() - 1, popup->Height() - 1), ColorToQColor(clBlue));
    // The expected colour is clMenu and not the clCream set in the map, so this part of the frame
    // does not follow the map's menu colour.
    EXPECT_EQ(shot.pixelColor(1, 1), ColorToQColor(clMenu)) << "the frame is filled with the menu";

    // Collects the colours within one item's rectangle. The picture includes the pop-up's frame
    // while item positions count from inside it, so FrameWidth is added on both axes. Without that
    // the scan would take in frame pixels and miss the item's far edge.
    const auto colours = [&](TCustomActionControl *item) {
        const QImage image = popup->Handle()->grab().toImage();
        QSet<QRgb> found;
        const QPoint at =
            item->ClientToParent(QPoint(0, 0)) +
            QPoint(TCustomActionPopupMenu::FrameWidth, TCustomActionPopupMenu::FrameWidth);
        for (int y = 0; y < item->Height(); ++y)
            for (int x = 0; x < item->Width(); ++x)
                found.insert(image.pixel(at + QPoint(x, y)) & 0xFFFFFF);
        return found;
    };
    // Drops the alpha byte just as the scan does; otherwise equal colours could differ in the set.
    const auto rgb = [](TColor c) { return ColorToQColor(c).rgb() & 0xFFFFFF; };
    // The checks ask only whether a colour occurs, since smoothed text can add blended shades to
    // the set.
    const QSet<QRgb> selected = colours(w.PopupItem(0));
    EXPECT_TRUE(selected.contains(rgb(clNavy))) << "the selected item's face";
    EXPECT_TRUE(selected.contains(rgb(clYellow))) << "and its text";
    EXPECT_FALSE(selected.contains(rgb(clCream)));
    const QSet<QRgb> disabled = colours(w.PopupItem(2));
    EXPECT_TRUE(disabled.contains(rgb(clCream)));
    EXPECT_TRUE(disabled.contains(rgb(clLime))) << "disabled text casts its shadow";
    EXPECT_TRUE(disabled.contains(rgb(map->DisabledFontColor())));
    // Black is the map's ordinary font colour, so finding it here would mean the item was drawn as
    // enabled.
    EXPECT_FALSE(disabled.contains(rgb(clBlack)));
    w.bar->CloseMenu();
    FlushDeletes();
}

namespace {

// Factories of a bar, as a descendant overrides them.
class MarkedItem : public TCustomMenuItem
{
public:
    using TCustomMenuItem::TCustomMenuItem;
};

class MarkedPopup : public TCustomActionPopupMenu
{
public:
    using TCustomActionPopupMenu::TCustomActionPopupMenu;

protected:
    // The client item is ignored, so the class does not depend on whether the item is a separator,
    // disabled or has sub-items.
    TCustomActionControl *CreateControl(TActionClientItem *) override
    {
        return new MarkedItem(this);
    }
};

class MarkedButton : public TCustomMenuButton
{
public:
    using TCustomMenuButton::TCustomMenuButton;
};

// Replaces both factories and watches presses, so a test can tell that the bar goes through these
// overrides.
class MarkedBar : public TActionMainMenuBar
{
public:
    using TActionMainMenuBar::TActionMainMenuBar;
    int rightPresses = 0;

protected:
    TCustomActionControl *CreateControl(TActionClientItem *) override
    {
        return new MarkedButton(this);
    }
    // Sub-menus are created here too, with the bar as their constructor argument, which is why
    // MarkedPopup needs no factory for pop-ups of its own.
    TCustomActionPopupMenu *CreatePopup(TCustomActionControl *) override
    {
        return new MarkedPopup(this);
    }
    // A right press is counted and goes no further, so it drops no menu. Other buttons must reach
    // the base class to keep the bar's usual handling.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        if (button == mbRight) {
            ++rightPresses;
            return;
        }
        TActionMainMenuBar::MouseDown(button, shift, x, y);
    }
};

} // namespace

TEST(ActionMenuBar, FactoriesChooseTheClassesAndTheBarSeesPressesOnItsButtons)
{
    MenuWindow w;
    auto *bar = new MarkedBar(w.form.get());
    bar->SetParent(w.form.get());
    // Moves the whole item tree at once. The new bar builds its controls through its own
    // factories, so the buttons of the old one are not reused.
    w.barItem->SetActionBar(bar);
    EXPECT_EQ(w.bar->ItemCount(), 0) << "the old bar lets the items go";
    ASSERT_EQ(bar->ItemCount(), 3);
    EXPECT_NE(dynamic_cast<MarkedButton *>(bar->ActionControls(0)), nullptr);

    w.Press(bar->ActionControls(0), Qt::RightButton);
    EXPECT_EQ(bar->rightPresses, 1) << "a press on a button reaches the bar";
    EXPECT_EQ(bar->ChildPopup(), nullptr);

    w.Press(bar->ActionControls(0));
    auto *popup = dynamic_cast<MarkedPopup *>(bar->ChildPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(dynamic_cast<MarkedItem *>(popup->ActionControls(0)), nullptr);
    // Index 3 is Recent, the one item under File with sub-items, so hovering over it makes the bar
    // create a second pop-up.
    w.Hover(popup->ActionControls(3));
    EXPECT_NE(dynamic_cast<MarkedPopup *>(popup->ChildPopup()), nullptr)
        << "sub-menus come from the root bar's factory";

    // Items going while their menu is open close nothing by surprise and leave no dangling
    // pop-up.
    w.barItem->Items()->Items(0)->Items()->Delete(3);
    // The deleted item is Recent, whose sub-menu is open at that moment. The whole menu closes,
    // not just the sub-menu.
    EXPECT_EQ(bar->ChildPopup(), nullptr);
    // The bar goes before the form and the manager that know it, so it must sign off from both, or
    // the teardown of w would reach a deleted object.
    delete bar;
    FlushDeletes();
}
