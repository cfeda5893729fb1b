/*
 * Exercises the marks a selected or invisible control shows at design time: eight small handle
 * panels around its bounds and one "!" marker at its corner. A bare control forwards its messages
 * through its marks object, and the marks become tagged child panels of the control's parent, so
 * the tests find them by walking that parent's children. The tests call the setters, then read
 * back geometry, visibility, identity and lifetime. The last one drives real mouse drags and needs
 * a shown, active form plus the two designer globals, which are reset after each test.
 */
#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxDesignMarks.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"
#include "tests/support/MouseInput.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The smallest designable control: the protocol and nothing else.
class MarkedControl : public TCustomControl
{
public:
    explicit MarkedControl(TComponent *owner)
        : TCustomControl(owner)
        , Marks(this)
    {}
    TKvxDesignMarks Marks;

protected:
    void Dispatch(TMessage &message) override
    {
        // The marks object sees each message first, and the control's normal handling runs only
        // through this lambda. That lets a press on a grip be treated as a resize before the
        // control reacts to it.
        Marks.Dispatch(message, [this](TMessage &m) { TCustomControl::Dispatch(m); });
    }
};

// The design surface's side: counts the re-synchronisation notices it receives.
class SurfaceForm : public TForm
{
public:
    using TForm::TForm;
    int Syncs = 0;

protected:
    void Dispatch(TMessage &message) override
    {
        // Both parameters must be zero for a notice to count, so the same message number sent with
        // other arguments leaves the counter alone. The base class still receives the message
        // either way.
        if (message.Msg == DesignSyncMessage && message.WParam == 0 && message.LParam == 0)
            ++Syncs;
        TForm::Dispatch(message);
    }
};

class DesignMarks : public testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<SurfaceForm>(nullptr);
        Form->SetBounds(10, 10, 400, 300);
    }
    void TearDown() override
    {
        // These globals outlive the fixture, so a test that turns design mode on would otherwise
        // change how controls behave in the tests after it.
        DesignerActive = false;
        DesignSingleSelect = true;
    }
    MarkedControl *Add(const QString &name, const QRect &bounds, TWinControl *parent)
    {
        // The form owns the control even when its parent is another panel. A test may still delete
        // it early, as several do to check that its marks go too.
        auto *control = new MarkedControl(Form.get());
        control->SetName(name);
        control->SetParent(parent);
        control->SetBoundsRect(bounds);
        return control;
    }
    // The mark panels on parent, in creation order.
    static std::vector<TPanel *> MarksOn(TWinControl *parent)
    {
        std::vector<TPanel *> marks;
        // Only direct children are looked at, so marks on a nested panel are not counted for the
        // form. Hidden handles and the marker carry the same tag and do count.
        for (int i = 0; i < parent->ControlCount(); ++i) {
            if (auto *panel = qobject_cast<TPanel *>(parent->Controls(i));
                panel && panel->Tag() == DesignMarkTag)
                marks.push_back(panel);
        }
        return marks;
    }
    std::unique_ptr<SurfaceForm> Form;
};

} // namespace

TEST_F(DesignMarks, HandlesAreCentredOnTheBoundsAndNamedAfterTheControl)
{
    struct Case
    {
        QRect Bounds;
        // Index order runs top row left to right, then middle left and middle right, then the
        // bottom row. Index 0 is therefore the top-left handle and 7 the bottom-right.
        QPoint Places[8];
    };
    // Each 8-pixel handle starts 4 pixels before the point it marks. For left 10 and width 100
    // that gives 6, 56 and 106; for top 20 and height 31 it gives 16, 20 + 15 - 4 = 31, and 47.
    const Case cases[] = {
        {{10, 20, 100, 31},
         {{6, 16}, {56, 16}, {106, 16}, {6, 31}, {106, 31}, {6, 47}, {56, 47}, {106, 47}}},
        // Odd sizes: the middles round down.
        {{0, 0, 31, 9},
         {{-4, -4}, {11, -4}, {27, -4}, {-4, 0}, {27, 0}, {-4, 5}, {11, 5}, {27, 5}}},
    };
    for (const Case &c : cases) {
        MarkedControl *control = Add(QStringLiteral("Edit1"), c.Bounds, Form.get());
        control->Marks.SetSelectat(true);
        const TSelectArray &handles = control->Marks.Handles();
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            ASSERT_FALSE(handles[i].isNull());
            EXPECT_EQ(handles[i]->BoundsRect(), QRect(c.Places[i], QSize(8, 8)));
            EXPECT_EQ(handles[i]->Name(), QStringLiteral("Edit1PSelector%1").arg(i));
            EXPECT_EQ(handles[i]->Parent(), Form.get());
            // The parent holds the handle but no component owns it, so its removal has to come
            // from the marks object or from the parent's destruction.
            EXPECT_EQ(handles[i]->Owner(), nullptr);
            EXPECT_EQ(handles[i]->Tag(), DesignMarkTag);
            EXPECT_EQ(handles[i]->Color(), clRed);
            EXPECT_TRUE(handles[i]->Visible());
            EXPECT_FALSE(handles[i]->Enabled()) << "a handle never takes the mouse";
        }
        delete control;
        EXPECT_TRUE(MarksOn(Form.get()).empty()) << "a freed control takes its marks along";
    }
}

TEST_F(DesignMarks, SettersAreIdempotentAndHandlesAreKeptForTheNextSelection)
{
    MarkedControl *control = Add(QStringLiteral("Edit1"), QRect(40, 50, 60, 20), Form.get());
    control->Marks.SetSelectat(true);
    // A copy, not a reference: the later comparisons need the original pointers, and a reference
    // would only compare the live array with itself.
    const TSelectArray first = control->Marks.Handles();
    control->Marks.SetSelectat(true);
    EXPECT_EQ(control->Marks.Handles(), first) << "selecting again makes no new handles";
    EXPECT_EQ(MarksOn(Form.get()).size(), 8u);

    control->Marks.SetSelectat(false);
    control->Marks.SetSelectat(false);
    EXPECT_FALSE(control->Marks.Selectat());
    for (const QPointer<TPanel> &handle : control->Marks.Handles()) {
        ASSERT_FALSE(handle.isNull());
        EXPECT_FALSE(handle->Visible());
    }
    // Selected again elsewhere: the same handles, placed anew and shown.
    control->SetBounds(100, 80, 60, 20);
    control->Marks.SetSelectat(true);
    EXPECT_EQ(control->Marks.Handles(), first);
    EXPECT_EQ(MarksOn(Form.get()).size(), 8u);
    EXPECT_EQ(first[0]->BoundsRect().topLeft(), QPoint(96, 76));
    EXPECT_TRUE(first[0]->Visible());
    control->Marks.SetSelectat(false);

    control->Marks.SetInvisible(true);
    TPanel *marker = control->Marks.Marker();
    control->Marks.SetInvisible(true);
    EXPECT_EQ(control->Marks.Marker(), marker);
    // Unlike the handles, which are hidden and reused, the marker is given up when switched off:
    // the pointer turns null and the panel leaves the parent.
    control->Marks.SetInvisible(false);
    EXPECT_EQ(control->Marks.Marker(), nullptr);
    EXPECT_EQ(MarksOn(Form.get()).size(), 8u) << "only the hidden handles are left";
    delete control;
    EXPECT_TRUE(MarksOn(Form.get()).empty()) << "the control's end frees them";

    // Through the routines as well: hiding what does not exist is harmless.
    TSelectArray none;
    QPointer<TPanel> noMarker;
    HideSelectionHandles(none);
    HideInvisibleMarker(noMarker);
    FreeSelectionHandles(none);
}

TEST_F(DesignMarks, AHoldKeepsTheHandlesOfAControlSelectedAgainAndHidesTheRestAtItsEnd)
{
    MarkedControl *moved = Add(QStringLiteral("Edit1"), QRect(40, 50, 60, 20), Form.get());
    MarkedControl *dropped = Add(QStringLiteral("Edit2"), QRect(40, 150, 60, 20), Form.get());
    MarkedControl *freed = Add(QStringLiteral("Edit3"), QRect(40, 250, 60, 20), Form.get());
    for (MarkedControl *c : {moved, dropped, freed})
        c->Marks.SetSelectat(true);
    // Inside the hold, deselecting changes the state but postpones the hiding. A control that is
    // deselected and selected again in one step thus keeps its handles on screen throughout.
    HoldingDesignMarks([&] {
        moved->Marks.SetSelectat(false);
        EXPECT_TRUE(moved->Marks.Handles()[0]->Visible()) << "held while the step runs";
        moved->SetLeft(60);
        moved->Marks.SetSelectat(true);
        dropped->Marks.SetSelectat(false);
        freed->Marks.SetSelectat(false);
        // Deleted while its hiding is still pending, so the end of the hold must cope with a
        // control that no longer exists.
        delete freed;
        EXPECT_TRUE(dropped->Marks.Handles()[0]->Visible());
    });
    EXPECT_TRUE(moved->Marks.Selectat());
    // Left 60 - 4 = 56 and top 50 - 4 = 46: selecting again inside the hold placed the handles at
    // the moved bounds.
    EXPECT_EQ(moved->Marks.Handles()[0]->BoundsRect().topLeft(), QPoint(56, 46));
    for (const QPointer<TPanel> &handle : moved->Marks.Handles())
        EXPECT_TRUE(handle->Visible());
    EXPECT_FALSE(dropped->Marks.Selectat());
    for (const QPointer<TPanel> &handle : dropped->Marks.Handles())
        EXPECT_FALSE(handle->Visible()) << "hidden when the hold ends";
    EXPECT_EQ(MarksOn(Form.get()).size(), 16u) << "the freed control took its handles along";
}

TEST_F(DesignMarks, TheMarkerSitsAtTheCornerAndSurvivesNewHandles)
{
    MarkedControl *control = Add(QStringLiteral("Edit1"), QRect(10, 20, 100, 31), Form.get());
    control->Marks.SetInvisible(true);
    TPanel *marker = control->Marks.Marker();
    ASSERT_NE(marker, nullptr);
    // The marker is 18 pixels square and starts 2 pixels above and left of the control's corner:
    // 10 - 2 = 8, 20 - 2 = 18.
    EXPECT_EQ(marker->BoundsRect(), QRect(8, 18, 18, 18));
    EXPECT_EQ(marker->Name(), QStringLiteral("Edit1PInvisible"));
    EXPECT_EQ(marker->Caption(), QStringLiteral("!"));
    // TColor keeps blue in the high byte and red in the low one, so this is the same yellow as the
    // red FD, green E0, blue 6F expected from the painted image below.
    EXPECT_EQ(marker->Color(), TColor(0x6FE0FD));
    EXPECT_EQ(marker->Font()->Height(), -13);
    EXPECT_EQ(marker->Tag(), DesignMarkTag);
    EXPECT_FALSE(marker->Enabled());

    control->SetBounds(30, 40, 100, 31);
    control->Marks.SetSelectat(true);
    EXPECT_EQ(control->Marks.Marker(), marker);
    EXPECT_TRUE(marker->Visible());
    EXPECT_EQ(marker->BoundsRect(), QRect(28, 38, 18, 18)) << "re-placed with the handles";

    // The marker is painted: yellow inside a single frame.
    Form->Show();
    const QImage image = marker->Handle()->grab().toImage();
    // Pixel (2, 2) lies inside the frame and clear of the centred caption, while (0, 9) is on the
    // left edge at half height, where only the frame is drawn.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0xFD, 0xE0, 0x6F));
    EXPECT_EQ(image.pixelColor(0, 9), ColorToQColor(clWindowFrame));
}

TEST_F(DesignMarks, MarksFollowTheNameAndNeedAParent)
{
    MarkedControl *a = Add(QStringLiteral("Edit1"), QRect(10, 10, 40, 20), Form.get());
    MarkedControl *b = Add(QStringLiteral("Edit2"), QRect(10, 60, 40, 20), Form.get());
    a->Marks.SetSelectat(true);
    b->Marks.SetSelectat(true);
    a->Marks.SetInvisible(true);
    b->Marks.SetInvisible(true);
    EXPECT_EQ(b->Marks.Handles()[7]->Name(), QStringLiteral("Edit2PSelector7"));
    EXPECT_EQ(b->Marks.Marker()->Name(), QStringLiteral("Edit2PInvisible"));
    // Two controls with eight handles and one marker each: 2 * 9 = 18.
    EXPECT_EQ(MarksOn(Form.get()).size(), 18u);

    // Marks on a panel go to the panel, not the form.
    auto *panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    MarkedControl *inner = Add(QStringLiteral("Edit3"), QRect(5, 5, 40, 20), panel);
    inner->Marks.SetSelectat(true);
    EXPECT_EQ(MarksOn(panel).size(), 8u);

    // Without a parent the setters keep the state but make no marks.
    auto orphan = std::make_unique<MarkedControl>(nullptr);
    orphan->Marks.SetSelectat(true);
    orphan->Marks.SetInvisible(true);
    EXPECT_TRUE(orphan->Marks.Selectat());
    EXPECT_TRUE(orphan->Marks.Handles()[0].isNull());
    EXPECT_EQ(orphan->Marks.Marker(), nullptr);

    // A parent destroyed with marked children frees everything once.
    Form.reset();
}

TEST_F(DesignMarks, DraggingASelectedControlsGripResizesItAndTellsTheActiveForm)
{
    Form->Show();
    Application->ProcessMessages();
    // The resize notice goes to the active form, so without this precondition the counter checks
    // below would say nothing about the marks.
    ASSERT_EQ(Screen->ActiveForm(), Form.get());
    MarkedControl *control = Add(QStringLiteral("Edit1"), QRect(40, 30, 90, 60), Form.get());
    DesignerActive = true;
    DesignSingleSelect = true;
    QWidget *widget = control->Handle();
    auto drag = [&](const QPoint &from, const QPoint &delta) {
        // The start is turned into screen coordinates once, before the drag, so the end point does
        // not shift while the control changes size under the mouse.
        const QPoint start = widget->mapToGlobal(from);
        TestMouse::Drag(widget, start, start + delta);
        Application->ProcessMessages();
    };

    // Not selected: the press is the control's own.
    drag(QPoint(85, 55), QPoint(30, 20));
    EXPECT_EQ(control->BoundsRect(), QRect(40, 30, 90, 60));
    EXPECT_EQ(Form->Syncs, 0);

    control->Marks.SetSelectat(true);
    drag(QPoint(85, 55), QPoint(30, 20)); // the bottom-right grip
    EXPECT_EQ(control->BoundsRect(), QRect(40, 30, 120, 80));
    EXPECT_GT(Form->Syncs, 0);
    ASSERT_FALSE(control->Marks.Handles()[7].isNull());
    // The bottom-right corner is now at 40 + 120 = 160 and 30 + 80 = 110; less 4 each, the handle
    // starts at (156, 106).
    EXPECT_EQ(control->Marks.Handles()[7]->BoundsRect().topLeft(), QPoint(156, 106));
    EXPECT_EQ(MarksOn(Form.get()).size(), 8u) << "the handles followed, none were added";

    // Multi-select mode: no grips, no notice.
    DesignSingleSelect = false;
    Form->Syncs = 0;
    drag(QPoint(85, 55), QPoint(-30, -20));
    control->SetBounds(40, 30, 50, 50);
    Application->ProcessMessages();
    EXPECT_EQ(control->BoundsRect(), QRect(40, 30, 50, 50));
    EXPECT_EQ(Form->Syncs, 0);
    // Handles that followed the 50 by 50 bounds would put this one at (86, 76), so the old
    // position shows that they were not moved.
    EXPECT_EQ(control->Marks.Handles()[7]->BoundsRect().topLeft(), QPoint(156, 106))
        << "handles stay where they were";
}
