/*
 * Tests how controls get and lose their window handles, find their place by parent, alignment and
 * anchors, and pass messages, timer ticks and user input to their handlers. A test builds its own
 * forms, drives the controls through setters, posted messages or synthetic Qt events sent to a
 * widget, and compares the resulting bounds, pointers or logs. Whatever arrives through the event
 * loop is awaited with WaitFor, whereas Perform and sendEvent act before they return. The
 * application's exception handler and the manual timer clock are shared by the whole process, so a
 * test that sets one puts it back at its end.
 */
#include "WaitFor.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdEdits.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A windowed control that logs the messages its WndProc sees.
class LoggingControl : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    QStringList Log;

    // A message is logged before the base class handles it, so the log shows the order of arrival.
    // User messages are logged as their offset, WM_USER + 3 as "3", and timer messages with their
    // timer id, as "timer 7".
    void WndProc(TMessage &message) override
    {
        if (message.Msg >= WM_USER && message.Msg < WM_APP)
            Log << QString::number(message.Msg - WM_USER);
        if (message.Msg == WM_TIMER)
            Log << QStringLiteral("timer %1").arg(message.WParam);
        TCustomControl::WndProc(message);
    }
};

// A control without a window of its own. Its mouse input has to come through the widget of its
// parent.
class Box : public TGraphicControl
{
public:
    using TGraphicControl::TGraphicControl;
};

} // namespace

TEST(Controls, HandlesComeAndGoWithTheirControls)
{
    auto *form = new TForm(nullptr);
    auto *panel = new TCustomControl(form);
    panel->SetParent(form);
    auto *inner = new TCustomControl(form);
    inner->SetParent(panel);
    EXPECT_FALSE(panel->HandleAllocated()) << "handles are made on first use";

    // Asking the form for its handle makes the handles of the controls parented below it too, so
    // panel and inner have theirs without being asked.
    QWidget *formWidget = form->Handle();
    ASSERT_TRUE(panel->HandleAllocated());
    ASSERT_TRUE(inner->HandleAllocated());
    EXPECT_EQ(inner->Handle()->parentWidget(), panel->Handle());
    EXPECT_EQ(panel->Handle()->parentWidget(), formWidget);

    // A QPointer turns null when its widget is destroyed, so it can be tested after the delete,
    // when a plain pointer would dangle.
    QPointer<QWidget> innerWidget = inner->Handle();
    delete panel; // destroys its child control too, though the form owns both
    EXPECT_TRUE(innerWidget.isNull());
    // Both controls must have left the form's lists by now, or deleting the form would destroy
    // them a second time.
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_EQ(form->ControlCount(), 0);
    delete form;
}

// A windowed control lent from a shown form to a panel of a form not shown yet (and lent again
// to a panel deeper down) sits in that panel's window once the form is shown, not in a window
// of its own; given back, it sits in its first form again.
TEST(Controls, AControlMovedIntoAFormNotShownYetJoinsItsWindowWhenShown)
{
    TForm lender(nullptr);
    lender.SetBounds(0, 0, 300, 200);
    auto *edit = new TEdit(&lender);
    edit->SetParent(&lender);
    lender.Show();
    ASSERT_TRUE(edit->HandleAllocated());
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "a panel on a panel" : "a panel on the form");
        TForm borrower(nullptr);
        borrower.SetBounds(0, 0, 400, 200);
        auto *panel = new TPanel(&borrower);
        panel->SetParent(&borrower);
        panel->SetAlign(alClient);
        TPanel *host = panel;
        if (nested) {
            host = new TPanel(&borrower);
            host->SetParent(panel);
        }
        // The case under test needs the edit to have a widget already while its new parent has
        // none.
        ASSERT_FALSE(host->HandleAllocated());
        edit->SetParent(host);
        borrower.Show();
        QWidget *widget = edit->Handle();
        EXPECT_FALSE(widget->isWindow());
        EXPECT_EQ(widget->parentWidget(), host->Handle());
        EXPECT_EQ(widget->window(), borrower.Handle());
        // nativeParentWidget is the nearest ancestor with a native window, so the panels in
        // between must not have become native ones.
        EXPECT_EQ(widget->nativeParentWidget(), borrower.Handle());
        EXPECT_TRUE(widget->isVisible());
        // The edit goes back before the borrower dies at the end of the round. A dying parent
        // destroys its child controls whoever owns them, and the next round uses the same edit
        // again.
        edit->SetParent(&lender);
        EXPECT_EQ(edit->Handle()->parentWidget(), lender.Handle());
        EXPECT_FALSE(edit->Handle()->isWindow());
        borrower.Hide();
    }
}

TEST(Controls, ParentAndOwnerAreApart)
{
    TForm owner(nullptr);
    TForm host(nullptr);
    auto *control = new TCustomControl(&owner);
    control->SetName(QStringLiteral("Shown"));
    control->SetParent(&host);
    EXPECT_EQ(control->Owner(), &owner);
    EXPECT_EQ(control->Parent(), &host);
    // The owner finds the control by its name and ignores case, "shown" for "Shown", although the
    // control sits on another form.
    EXPECT_EQ(owner.FindComponent(QStringLiteral("shown")), control);
    EXPECT_EQ(host.FindChildControl(QStringLiteral("Shown")), control);
    // The control is listed twice, by its owner as a component and by its parent as a child, and
    // has to leave both lists. Both forms are locals that are destroyed after it.
    delete control;
    EXPECT_EQ(host.ControlCount(), 0);
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Controls, DuplicateOrInvalidNamesRaise)
{
    TForm form(nullptr);
    auto *a = new TCustomControl(&form);
    a->SetName(QStringLiteral("Panel1"));
    auto *b = new TCustomControl(&form);
    // Names are unique within one owner without regard to case, so "PANEL1" clashes with "Panel1".
    // A name that starts with a digit is refused as well.
    EXPECT_THROW(b->SetName(QStringLiteral("PANEL1")), EComponentError);
    EXPECT_THROW(b->SetName(QStringLiteral("1Panel")), EComponentError);
}

TEST(Controls, PublishedPropertiesAreReachableByName)
{
    TForm form(nullptr);
    auto *control = new TCustomControl(&form);
    control->SetParent(&form);
    // setProperty returns true only for a property the class declares. For an unknown name Qt
    // would add a dynamic property and return false, so the asserts prove that the properties are
    // published.
    ASSERT_TRUE(control->setProperty("Left", 12));
    ASSERT_TRUE(control->setProperty("Width", 80));
    ASSERT_TRUE(control->setProperty("Caption", QStringLiteral("Salut")));
    ASSERT_TRUE(control->setProperty("Color", clRed));
    ASSERT_TRUE(control->setProperty("TabOrder", 0));
    EXPECT_EQ(control->Left(), 12);
    EXPECT_EQ(control->Width(), 80);
    EXPECT_EQ(control->Text(), QStringLiteral("Salut"));
    EXPECT_EQ(control->Color(), clRed);
    EXPECT_EQ(control->property("Visible").toBool(), true);
}

// One layout of the pass. The vectors aligns, visible and expected run in parallel, one entry per
// child, and must have the same length because the test indexes all three with the same counter.
struct AlignCase
{
    const char *name;
    std::vector<TAlign> aligns;
    std::vector<bool> visible;
    // Applies to all children of the case. The margins themselves are the same everywhere: 1 left,
    // 2 top, 3 right and 4 bottom.
    bool margins;
    std::vector<QRect> expected;
};

class AlignPass : public testing::TestWithParam<AlignCase>
{
};

TEST_P(AlignPass, PlacesChildrenInOrder)
{
    const AlignCase &c = GetParam();
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    std::vector<TControl *> children;
    for (size_t i = 0; i < c.aligns.size(); ++i) {
        auto *child = new TCustomControl(&form);
        // The size before alignment matters: a top or bottom child keeps the height of 10, a left
        // or right child the width of 20, and a hidden child keeps the whole rectangle.
        child->SetBounds(0, 0, 20, 10);
        child->SetVisible(c.visible[i]);
        child->SetAlignWithMargins(c.margins);
        child->Margins()->SetBounds(1, 2, 3, 4);
        child->SetParent(&form);
        child->SetAlign(c.aligns[i]);
        children.push_back(child);
    }
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->BoundsRect(), c.expected[i]) << c.name << " child " << i;

    // The pass follows the parent's size.
    form.SetBounds(0, 0, 300, 150);
    // Checked only where the last child is a visible client child, since that one takes up the
    // width left over when the form grows from 200 to 300.
    if (c.aligns.back() == alClient && c.visible.back()) {
        EXPECT_GT(children.back()->Width(), c.expected.back().width()) << c.name;
    }
}

// Each child takes its strip from what the ones before it left of 200x100. In the second case the
// bottom child leaves 90 of the height, the left and right ones take 20 each, and the client child
// gets 160x90. With margins the top child is 200 - 1 - 3 = 196 wide and uses up 2 + 10 + 4 = 16 of
// the height. The left child therefore starts at 16 + 2 = 18 and is 100 - 18 - 4 = 78 high, and
// the client child starts at 1 + 20 + 3 + 1 = 25.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AlignPass,
    testing::Values(AlignCase{"top_then_top",
                              {alTop, alTop},
                              {true, true},
                              false,
                              {{0, 0, 200, 10}, {0, 10, 200, 10}}},
                    AlignCase{
                        "bottom_left_right_client",
                        {alBottom, alLeft, alRight, alClient},
                        {true, true, true, true},
                        false,
                        {{0, 90, 200, 10}, {0, 0, 20, 90}, {180, 0, 20, 90}, {20, 0, 160, 90}}},
                    AlignCase{"hidden_top_leaves_no_gap",
                              {alTop, alTop, alClient},
                              {false, true, true},
                              false,
                              {{0, 0, 20, 10}, {0, 0, 200, 10}, {0, 10, 200, 90}}},
                    AlignCase{"margins",
                              {alTop, alLeft, alClient},
                              {true, true, true},
                              true,
                              {{1, 2, 196, 10}, {1, 18, 20, 78}, {25, 18, 172, 78}}}),
    [](const testing::TestParamInfo<AlignCase> &info) { return std::string(info.param.name); });

TEST(Controls, BorderWidthInsetsAlignedChildrenOfPanelsAndForms)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    form.SetBorderWidth(6);
    auto *panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetAlign(alClient);
    // The form's border width comes off all four sides: 200 - 12 = 188 and 100 - 12 = 88.
    EXPECT_EQ(panel->BoundsRect(), QRect(6, 6, 188, 88));

    // A single border, then the border width, then the bevels.
    panel->SetBorderStyle(bsSingle);
    panel->SetBevelOuter(bvNone);
    panel->SetBorderWidth(3);
    panel->SetBorderWidth(-2); // nothing below 0
    EXPECT_EQ(panel->BorderWidth(), 0);
    panel->setProperty("BorderWidth", 3);
    auto *child = new TCustomControl(&form);
    child->SetParent(panel);
    child->SetAlign(alTop);
    child->SetHeight(10);
    // With the outer bevel off, the border width of 3 on each side is what narrows the child: 188
    // - 6 = 182.
    EXPECT_EQ(child->BoundsRect(), QRect(3, 3, 182, 10));

    // The change must reach the grandchild without another call: the panel grows to the full 200,
    // and its child to 200 - 6 = 194.
    form.SetBorderWidth(0);
    EXPECT_EQ(panel->BoundsRect(), QRect(0, 0, 200, 100));
    EXPECT_EQ(child->BoundsRect(), QRect(3, 3, 194, 10));
}

TEST(Controls, AnchorsFollowTheParent)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto *right = new TCustomControl(&form);
    right->SetParent(&form);
    right->SetBounds(150, 10, 40, 20);
    // Anchored right but not left, the control keeps its width and moves with the right edge.
    // Anchored on both sides, as stretch is below, a control grows instead.
    right->SetAnchors(akTop | akRight);
    auto *stretch = new TCustomControl(&form);
    stretch->SetParent(&form);
    stretch->SetBounds(10, 40, 100, 50);
    stretch->SetAnchors(akLeft | akTop | akRight | akBottom);
    // The form grows by 60 and 30. The first control keeps its gap of 200 - 190 = 10 to the right
    // edge, so its left becomes 260 - 10 - 40 = 210. The second becomes 100 + 60 wide and 50 + 30
    // high.
    form.SetBounds(0, 0, 260, 130);
    EXPECT_EQ(right->BoundsRect(), QRect(210, 10, 40, 20));
    EXPECT_EQ(stretch->BoundsRect(), QRect(10, 40, 160, 80));
}

TEST(Controls, ZOrderKeepsWindowlessBelowWindowed)
{
    TForm form(nullptr);
    auto *w1 = new TCustomControl(&form);
    auto *g1 = new Box(&form);
    auto *g2 = new Box(&form);
    w1->SetParent(&form);
    g1->SetParent(&form);
    g2->SetParent(&form);
    for (TControl *c : std::initializer_list<TControl *>{w1, g1, g2})
        c->SetBounds(0, 0, 50, 50);
    // w1 was parented first but is listed last, because the list holds windowless controls first
    // and windowed ones after them, each group from back to front.
    EXPECT_EQ(form.Controls(0), g1);
    EXPECT_EQ(form.Controls(1), g2);
    EXPECT_EQ(form.Controls(2), w1);
    // By default only windowless controls are found, so the answer is the upper box although w1
    // covers the same point.
    EXPECT_EQ(form.ControlAtPos({5, 5}), g2);
    // Bringing a box to the front lifts it only to the top of the windowless group, to index 1,
    // still below w1.
    g1->BringToFront();
    EXPECT_EQ(form.Controls(1), g1);
    EXPECT_EQ(form.ControlAtPos({5, 5}), g1);
    g1->SendToBack();
    EXPECT_EQ(form.Controls(0), g1);
    // With these arguments windowed controls count too, and w1 lies above both boxes.
    EXPECT_EQ(form.ControlAtPos({5, 5}, false, true), w1);
}

TEST(Messages, PerformIsSynchronousAndPostedMessagesKeepTheirOrder)
{
    TForm form(nullptr);
    auto *control = new LoggingControl(&form);
    control->SetParent(&form);
    // Posted messages wait for the event loop, while Perform calls the control directly. That is
    // why 3 is logged before 1 and 2, which were sent earlier.
    PostMessage(control, WM_USER + 1);
    PostMessage(control, WM_USER + 2);
    control->Perform(WM_USER + 3);
    EXPECT_EQ(control->Log, QStringList{QStringLiteral("3")});
    ASSERT_TRUE(WaitFor([&] { return control->Log.size() == 3; }));
    EXPECT_EQ(control->Log, (QStringList{"3", "1", "2"}));
}

TEST(Messages, PostedMessageToAFreedControlIsDropped)
{
    auto *form = new TForm(nullptr);
    auto *control = new LoggingControl(form);
    PostMessage(control, WM_USER + 1);
    delete form;
    bool later = false;
    // The queued call serves as a marker. Waiting for it runs the event loop and gives the message
    // posted before it the chance to arrive, which must do no harm now that its control is gone.
    QMetaObject::invokeMethod(
        qApp, [&] { later = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(WaitFor([&] { return later; }));
}

TEST(Messages, ObjectIdsNameOnlyLiveObjects)
{
    auto *form = new TForm(nullptr);
    const LPARAM id = ObjectToId(form);
    EXPECT_EQ(ObjectToId(form), id);
    EXPECT_EQ(ObjectFromId<TForm>(id), form);
    delete form;
    EXPECT_EQ(ObjectFromId(id), nullptr);
    // The new form may be given the memory of the freed one, so an id that followed the address
    // could come back. A stale id must find nothing rather than a stranger.
    auto *other = new TForm(nullptr);
    EXPECT_NE(ObjectToId(other), id) << "ids are never reused";
    delete other;
}

TEST(Messages, WindowTimersTickByIdUntilKilled)
{
    TForm form(nullptr);
    auto *control = new LoggingControl(&form);
    control->SetParent(&form);
    control->SetTimer(7, 5);
    ASSERT_TRUE(WaitFor([&] { return control->Log.size() >= 2; }));
    EXPECT_EQ(control->Log.first(), QStringLiteral("timer 7"));
    // KillTimer tells whether there was such a timer, so the second call returns false.
    EXPECT_TRUE(control->KillTimer(7));
    EXPECT_FALSE(control->KillTimer(7));
    control->Log.clear();
    bool later = false;
    // Waits in real time, long enough for a timer that was still running to tick into the cleared
    // log.
    QTimer::singleShot(30, [&] { later = true; });
    ASSERT_TRUE(WaitFor([&] { return later; }));
    EXPECT_TRUE(control->Log.isEmpty());
}

TEST(Messages, WindowTimersRunOnTheManualClock)
{
    // On the manual clock time moves only through AdvanceTimerClock, so ticks can be counted
    // exactly and without waiting.
    SetManualTimerClock(true);
    TForm form(nullptr);
    auto *control = new LoggingControl(&form);
    control->SetParent(&form);
    control->SetTimer(1, 50);
    control->SetTimer(2, 1); // ticks every MinTimerInterval
    const auto ticks = [&](WPARAM id) {
        return control->Log.count(QStringLiteral("timer %1").arg(id));
    };
    AdvanceTimerClock(49);
    EXPECT_EQ(ticks(1), 0);
    // The requested interval of 1 is raised to the minimum. Four ticks in 49 ms fit an interval of
    // 10, where an interval of 1 would have given 49.
    EXPECT_EQ(ticks(2), 4);
    AdvanceTimerClock(1);
    EXPECT_EQ(ticks(1), 1);
    // Starting a running timer again begins a fresh period.
    AdvanceTimerClock(30);
    // The clock stands at 80 here, and the old period would end at 100. The restart moves the next
    // tick to 80 + 50 = 130, so nothing comes by 129 and one tick comes at 130.
    control->SetTimer(1, 50);
    AdvanceTimerClock(49);
    EXPECT_EQ(ticks(1), 1);
    AdvanceTimerClock(1);
    EXPECT_EQ(ticks(1), 2);
    EXPECT_TRUE(control->KillTimer(1));
    AdvanceTimerClock(500);
    EXPECT_EQ(ticks(1), 2);

    // A timer killed from its own tick stops there.
    struct SelfKilling : TCustomControl
    {
        using TCustomControl::TCustomControl;
        int Ticks = 0;
        // The counter goes up for timer messages only, since && skips the increment for others.
        // The kill happens while the clock is still delivering ticks, so the clock must cope with
        // a timer that vanishes during its own tick.
        void WndProc(TMessage &message) override
        {
            if (message.Msg == WM_TIMER && ++Ticks == 2)
                KillTimer(message.WParam);
            TCustomControl::WndProc(message);
        }
    };
    auto *killer = new SelfKilling(&form);
    // The control has an owner but no parent, and its timer runs all the same. Left alone it would
    // tick ten times in the 100 ms below.
    killer->SetTimer(3, 10);
    AdvanceTimerClock(100);
    EXPECT_EQ(killer->Ticks, 2);
    delete killer;
    AdvanceTimerClock(100);
    // Tests that wait for timers in real time depend on this, as the clock mode is not tied to the
    // form.
    SetManualTimerClock(false);
}

TEST(Events, ExceptionInAClickHandlerReachesTheApplication)
{
    QStringList reported;
    Application->OnException = [&](QObject *, const Exception &e) { reported << e.Message(); };
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 100);
    auto *control = new TCustomControl(&form);
    control->SetParent(&form);
    control->SetBounds(10, 10, 50, 50);
    int clicks = 0;
    // Both handlers run during the one release event and both raise. The click's error is
    // reported, while EAbort ends its handler without a report.
    control->OnClick = [&](QObject *) {
        ++clicks;
        throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
    };
    control->OnMouseUp = [&](QObject *, TMouseButton, TShiftState, int, int) { throw EAbort(); };
    form.Show();
    QWidget *widget = control->Handle();
    // Qt's button state is the one after the event, so the press carries the left button and the
    // release carries none.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(reported, QStringList{QStringLiteral("'x' is not a valid integer value")})
        << "the handler hears the error once; EAbort stays silent";
    // The handler refers to the local list, so it must be gone before the list is.
    Application->OnException = nullptr;
}

TEST(Events, AKeyWhoseHandlerRaisedGoesNoFurther)
{
    QStringList reported;
    Application->OnException = [&](QObject *, const Exception &e) { reported << e.Message(); };
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 100);
    auto *edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->OnKeyDown = [](QObject *, WORD &, TShiftState) {
        throw EConvertError(QStringLiteral("refused"));
    };
    form.Show();
    // The event carries the text "a", which the Qt editor would insert if the key were passed on
    // to it after the handler raised.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(edit->Handle(), &press);
    EXPECT_EQ(reported, QStringList{QStringLiteral("refused")});
    EXPECT_EQ(edit->Text(), QString()) << "the Qt editor did not type the key after all";
    Application->OnException = nullptr;
}

TEST(Events, GraphicControlsGetTheMouseOfTheirArea)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 100);
    auto *box = new Box(&form);
    box->SetParent(&form);
    box->SetBounds(20, 20, 30, 30);
    QStringList log;
    // Coordinates arrive relative to the box: the press at 25,30 on the form becomes 5,10, since
    // the box starts at 20,20. The left button is logged as 0.
    box->OnMouseDown = [&](QObject *, TMouseButton b, TShiftState, int x, int y) {
        log << QStringLiteral("down %1 %2,%3").arg(int(b)).arg(x).arg(y);
    };
    box->OnClick = [&](QObject *) { log << QStringLiteral("click"); };
    form.OnClick = [&](QObject *) { log << QStringLiteral("form click"); };
    form.Show();
    QWidget *widget = form.Handle();
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &e);
    };
    send(QEvent::MouseButtonPress, {25, 30}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {25, 30}, Qt::NoButton);
    // This point lies outside the box, so the form itself is clicked. The first click must not
    // show up as a form click too.
    send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    EXPECT_EQ(log, (QStringList{"down 0 5,10", "click", "form click"}));
}
