/*
 * Exercises combo boxes, list boxes and check list boxes, and dragging between two lists. Input
 * comes in three ways: calls on the control, messages passed to Perform, and changes or events
 * given to the Qt widget behind it. Handlers and hooks write to counters or string logs, which
 * show the order of events and also that a refused action raised none. Logs are cleared between
 * steps, so a comparison covers just what came after the last clearing.
 */
#include "WaitFor.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/DragDrop.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdLists.h"
#include "tests/support/MouseInput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A combo box whose hooks log and can refuse, as framework classes do.
class VetoCombo : public TComboBox
{
public:
    using TComboBox::TComboBox;
    // Answers for the two veto hooks, switched by the test while the control is in use.
    bool AllowSelection = true;
    bool AllowDropDown = true;
    QStringList Log;

    int AddItemHook(const QString &item, QObject *object) override
    {
        Log << QStringLiteral("add ") + item;
        return TComboBox::AddItemHook(item, object);
    }
    void InsertItemHook(int index, const QString &item, QObject *object) override
    {
        Log << QStringLiteral("insert %1 ").arg(index) + item;
        TComboBox::InsertItemHook(index, item, object);
    }
    bool CanChangeSelection(int newIndex) override
    {
        // Logged before the answer, so refused attempts show up too.
        Log << QStringLiteral("may select %1").arg(newIndex);
        return AllowSelection;
    }
    bool CanDropDown() override { return AllowDropDown; }
};

} // namespace

TEST(ComboBox, HooksSeeItemsAndVetoSelectionAndDropDown)
{
    TForm form(nullptr);
    VetoCombo combo(&form);
    combo.SetParent(&form);
    combo.SetStyle(csDropDownList);
    combo.Items()->Add(QStringLiteral("alpha"));
    combo.Items()->Add(QStringLiteral("beta"));
    combo.Items()->Insert(0, QStringLiteral("zero"));
    EXPECT_EQ(combo.Log, QStringList({"add alpha", "add beta", "insert 0 zero"}));
    combo.Log.clear();

    int selects = 0;
    int drops = 0;
    combo.OnSelect = [&](QObject *) { ++selects; };
    combo.OnDropDown = [&](QObject *) { ++drops; };
    auto *widget = qobject_cast<QComboBox *>(combo.Handle());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->count(), 3);

    combo.AllowSelection = false;
    // The items now read zero, alpha, beta, so index 2 is beta. The change is made on the widget,
    // and the control has to hear of it, ask the hook and put the widget back to -1 when refused.
    widget->setCurrentIndex(2); // as the list would on the user's pick
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(widget->currentIndex(), -1) << "the refused pick is undone on screen";
    EXPECT_EQ(selects, 0);

    combo.AllowSelection = true;
    widget->setCurrentIndex(2);
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(combo.Text(), QStringLiteral("beta"));
    EXPECT_EQ(selects, 1);
    // One question per attempt: undoing the refused pick did not ask the hook about -1.
    EXPECT_EQ(combo.Log, QStringList({"may select 2", "may select 2"}));

    combo.AllowDropDown = false;
    // A refusal keeps the list shut and OnDropDown silent as well.
    combo.SetDroppedDown(true);
    EXPECT_FALSE(combo.DroppedDown());
    EXPECT_EQ(drops, 0);
    combo.AllowDropDown = true;
    form.Show();
    combo.SetDroppedDown(true);
    EXPECT_TRUE(combo.DroppedDown());
    EXPECT_EQ(drops, 1);
    int closeUps = 0;
    combo.OnCloseUp = [&](QObject *) { ++closeUps; };
    combo.SetDroppedDown(false);
    EXPECT_FALSE(combo.DroppedDown());
    EXPECT_EQ(closeUps, 1);
}

TEST(ComboBox, ItemsWithObjectsSortingAndBadIndexes)
{
    TComboBox combo(nullptr);
    TComponent tag(nullptr);
    combo.SetSorted(true);
    combo.AddItem(QStringLiteral("pear"), nullptr);
    // Added last but sorted to index 0, with its object beside it.
    combo.AddItem(QStringLiteral("apple"), &tag);
    EXPECT_EQ(combo.Items()->Strings(0), QStringLiteral("apple"));
    EXPECT_EQ(combo.Items()->Objects(0), &tag);
    EXPECT_THROW(combo.SetItemIndex(2), EListError);
    EXPECT_THROW(combo.Items()->Strings(-1), EListError);
    // Setting a text that equals an item chooses that item; pear is at 1 after sorting.
    combo.SetText(QStringLiteral("pear"));
    EXPECT_EQ(combo.ItemIndex(), 1);
    combo.Clear();
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Items()->Count(), 0);
}

TEST(ListBox, SelectsByMouseKeysAndCode)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    TListBox list(&form);
    list.SetParent(&form);
    list.SetBounds(0, 0, 120, 80); // five rows of 16 pixels
    EXPECT_EQ(list.ItemAtPos(QPoint(5, 5), true), -1) << "an empty list has no items";
    for (int i = 0; i < 10; ++i)
        list.Items()->Add(QStringLiteral("item %1").arg(i));
    int clicks = 0;
    list.OnClick = [&](QObject *) { ++clicks; };

    // At y 20 the pointer is in row 20 / 16 = 1.
    list.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 20));
    list.Perform(WM_LBUTTONUP, 0, MakeLParam(5, 20));
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);

    WORD key = VK_END;
    list.KeyDown(key, {});
    EXPECT_EQ(list.ItemIndex(), 9);
    // Ten items in five rows: with item 9 at the bottom, item 5 is the top one.
    EXPECT_EQ(list.TopIndex(), 5) << "the selection is scrolled into view";
    EXPECT_EQ(list.ItemAtPos(QPoint(5, 5), true), 5);

    EXPECT_THROW(list.SetItemIndex(10), EListError);
    list.Items()->Delete(9);
    EXPECT_EQ(list.ItemIndex(), 8) << "deleting the selected last item keeps one selected";

    list.SetMultiSelect(true);
    list.SetItemIndex(0);
    list.SetSelected(0, true);
    list.SetSelected(2, true);
    // Item 8 was the selected one before multiple selection was switched on; a count of 2 shows it
    // no longer is.
    EXPECT_EQ(list.SelCount(), 2);
    EXPECT_THROW(list.Selected(20), EListError);
}

TEST(CheckListBox, TogglesByBoxAndSpaceKeepingStateWithItems)
{
    TForm form(nullptr);
    TCheckListBox list(&form);
    list.SetParent(&form);
    list.Items()->Add(QStringLiteral("b"));
    list.Items()->Add(QStringLiteral("a"));
    int checks = 0;
    list.OnClickCheck = [&](QObject *) { ++checks; };

    list.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(4, 4)); // on the first box
    list.Perform(WM_LBUTTONUP, 0, MakeLParam(4, 4));
    EXPECT_TRUE(list.Checked(0));
    list.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(60, 20)); // on the text: select only
    EXPECT_FALSE(list.Checked(1));
    EXPECT_EQ(list.ItemIndex(), 1);
    WORD space = VK_SPACE;
    list.KeyDown(space, {});
    EXPECT_TRUE(list.Checked(1));
    // One from the click on the box and one from the space key; the click on the text adds none.
    EXPECT_EQ(checks, 2);

    list.SetItemEnabled(0, false);
    list.ToggleItem(0);
    EXPECT_TRUE(list.Checked(0)) << "a disabled item keeps its box";
    // Leaves b checked and a unchecked, so that sorting, which swaps them, would show a state left
    // behind at its old index.
    list.SetChecked(1, false);
    list.Items()->SetSorted(true);
    EXPECT_EQ(list.Items()->Strings(0), QStringLiteral("a"));
    EXPECT_FALSE(list.Checked(0));
    EXPECT_TRUE(list.Checked(1)) << "states follow their items";
    EXPECT_THROW(list.State(5), EListError);

    // A caller's object stays beside the state, also through a move.
    list.Items()->SetSorted(false);
    QObject column;
    // With sorting off, the index given for the new line is kept: the order becomes c, a, b.
    list.Items()->InsertObject(0, QStringLiteral("c"), &column);
    EXPECT_FALSE(list.Checked(0)) << "a new line starts unchecked";
    list.SetState(0, cbGrayed);
    // The order becomes a, b, c. Index 2 held the checked b until now, so finding cbGrayed there
    // shows that the state travelled with c.
    list.Items()->Move(0, 2);
    EXPECT_EQ(list.Items()->Objects(2), &column);
    EXPECT_EQ(list.State(2), cbGrayed);
    EXPECT_TRUE(list.ItemEnabled(2));
}

// The drag protocol between two lists by the mouse messages a press, moves and a release
// bring: the source starts after the threshold, the target is asked and takes the drop, the
// source hears the end; a refusing target gets no drop.
TEST(ListBox, DragsAnItemToAnotherListThatAccepts)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    TListBox source(&form);
    source.SetParent(&form);
    source.SetBounds(0, 0, 120, 100);
    TListBox target(&form);
    target.SetParent(&form);
    target.SetBounds(150, 0, 120, 100);
    source.Items()->Add(QStringLiteral("one"));
    source.Items()->Add(QStringLiteral("two"));
    form.Show();
    ASSERT_TRUE(WaitFor([&] { return source.Handle()->isVisible(); }));

    QStringList log;
    bool accept = true;
    TDragSettings *from = TDragSettings::Of(&source);
    EXPECT_EQ(TDragSettings::Of(&source), from) << "one settings object per control";
    from->DragMode = dmAutomatic;
    // The press selects the row under it before the drag starts, so the log names the dragged
    // item's index.
    from->OnStartDrag = [&](QObject *) {
        log << QStringLiteral("start %1").arg(source.ItemIndex());
    };
    from->OnEndDrag = [&](QObject *, QObject *to, int, int) {
        log << (to == &target ? QStringLiteral("end on target") : QStringLiteral("end nowhere"));
    };
    TDragSettings *to = TDragSettings::Of(&target);
    to->OnDragOver = [&](QObject *, QObject *src, int, int, TDragState, bool &accepted) {
        // Reads accept at each call, so the test can turn the target from willing to refusing
        // between drags.
        accepted = accept && src == &source;
    };
    to->OnDragDrop = [&](QObject *, QObject *src, int x, int y) {
        log << QStringLiteral("drop at %1,%2 from %3").arg(x).arg(y).arg(src == &source);
    };

    // All messages go to the source in its own client coordinates, also when toX lies past its
    // right edge at 120. From the press, the first move is only 2 right and 1 down and starts
    // nothing.
    const auto drag = [&](int toX) {
        source.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 20));
        source.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(12, 21)); // under the threshold
        EXPECT_FALSE(Dragging());
        source.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(toX, 30));
        EXPECT_TRUE(Dragging());
        source.Perform(WM_LBUTTONUP, 0, MakeLParam(toX, 30));
        EXPECT_FALSE(Dragging());
    };
    drag(160); // over the target, 10 px into it
    // The drop is reported in the target's coordinates, 160 - 150 = 10, and comes before the
    // source's end event.
    EXPECT_EQ(log, QStringList({QStringLiteral("start 1"), QStringLiteral("drop at 10,30 from 1"),
                                QStringLiteral("end on target")}));
    log.clear();
    accept = false;
    drag(160);
    EXPECT_EQ(log, QStringList({QStringLiteral("start 1"), QStringLiteral("end nowhere")}));
    log.clear();
    // A press that never travels is a click; Escape ends a running drag without a drop.
    source.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 4));
    source.Perform(WM_LBUTTONUP, 0, MakeLParam(10, 4));
    EXPECT_EQ(source.ItemIndex(), 0);
    // Accepting again, so the missing drop below can only come from Escape.
    accept = true;
    source.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 4));
    source.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(160, 30));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the target's widget, so the running drag must notice a key that does not go to its
    // source.
    QCoreApplication::sendEvent(target.Handle(), &escape);
    EXPECT_FALSE(Dragging());
    // The button comes up after the drag is over; this must not add a drop or a second end to the
    // log.
    source.Perform(WM_LBUTTONUP, 0, MakeLParam(160, 30));
    EXPECT_EQ(log, QStringList({QStringLiteral("start 0"), QStringLiteral("end nowhere")}));

    // The same by the window system's events, all given to the pressed list as Qt does: past
    // its own edge it still hears the moves and the release, so the target takes the drop.
    log.clear();
    TestMouse::Drag(source.Handle(), source.ClientToScreen({10, 20}),
                    target.ClientToScreen({10, 30}));
    EXPECT_FALSE(Dragging());
    EXPECT_EQ(log, QStringList({QStringLiteral("start 1"), QStringLiteral("drop at 10,30 from 1"),
                                QStringLiteral("end on target")}));
}

// Freeing a combo box closes its open list from the base class's destructor; that close must
// neither reach the half-destroyed control nor fire its events.
TEST(ComboBox, FreedWhileItsListIsOpen)
{
    for (const TComboBoxStyle style : {csDropDown, csDropDownList}) {
        // Counts OnChange as well as OnCloseUp, so either one firing spoils the zero.
        int closeUps = 0;
        auto form = std::make_unique<TForm>(nullptr);
        auto *combo = new TComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetStyle(style);
        combo->Items()->Add(QStringLiteral("one"));
        combo->OnCloseUp = [&](QObject *) { ++closeUps; };
        combo->OnChange = [&](QObject *) { ++closeUps; };
        form->Show();
        combo->SetDroppedDown(true);
        // Unless the list is really open, freeing the combo box would prove nothing.
        ASSERT_TRUE(combo->DroppedDown());
        // Freed by hand although the form owns it; the form lives on and gets a second combo box
        // below.
        delete combo;
        EXPECT_EQ(closeUps, 0) << "style " << style;

        // The same with the form going first, taking the open combo box with it.
        combo = new TComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetStyle(style);
        combo->OnCloseUp = [&](QObject *) { ++closeUps; };
        combo->SetDroppedDown(true);
        ASSERT_TRUE(combo->DroppedDown());
        // Destroying the form frees the combo box it owns, so the pointer is not to be used after
        // this.
        form.reset();
        EXPECT_EQ(closeUps, 0) << "style " << style;
    }
}
