// The framework's panels: dragging by a move panel, the rubber band and the designer's drop on
// a painted panel, the transparent panel's background and tint, the paper strip and the
// Netscape bar.

#include "ControlShot.h"
#include "DesignerEntries.h"
#include "OpenDesignSurface.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxMiscCtrl.h"
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxForms.h"
#include "framework/shell/KvxWindows.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/PublishedWalk.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Drives the panels by sending them mouse messages directly, with client coordinates packed into
// the long parameter, and then checks geometry, flags, event counts or the pixels of a picture of
// the control. Most tests walk a table of cases, setting the process-wide switches (touch mode,
// designer state, theme colours, installed hooks) before they act. Those switches outlive a test,
// so fixtures or test bodies put them back. Controls are mostly owned by a form, which frees them;
// a test that deletes one itself does so while the form still lives.
void Press(TControl *c, int x, int y, WPARAM keys = MK_LBUTTON)
{
    c->Perform(WM_LBUTTONDOWN, keys, MakeLParam(x, y));
}
void MoveTo(TControl *c, int x, int y)
{
    // Reports the left button as held but no Ctrl, so a drag begun with Ctrl goes on here without
    // that flag.
    c->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(x, y));
}
void Release(TControl *c, int x, int y)
{
    c->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
}

// ---------------------------------------------------------------------------------------------

class MovePanel : public testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 300, 200);
    }
    // Both are process-wide. The snap test's hook refers to its loop variable by reference, so it
    // must be gone before anything else asks for the rectangle.
    void TearDown() override
    {
        TouchMode = false;
        KvxHooks::TreeMenuRect.Restore();
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(MovePanel, DragMovesTheFormByTheMouseOffset)
{
    // The expected shift is the move point minus the press point: (40, -10) - (10, 10) = (30,
    // -20), which puts the form at (130, 80). In touch mode the form stays at (100, 100). The
    // panel without an owner shows that the form is not found through ownership alone.
    const struct
    {
        bool Touch;
        bool OwnedByForm;
        QPoint Moved;
    } cases[] = {{false, true, {30, -20}}, {false, false, {30, -20}}, {true, true, {0, 0}}};
    for (const auto &c : cases) {
        Form->SetBounds(100, 100, 300, 200);
        TouchMode = c.Touch;
        auto *panel =
            new TKvxMovePanel(c.OwnedByForm ? static_cast<TComponent *>(Form.get()) : nullptr);
        // Frees the panel that has no owner at the end of the round. For an owned panel it holds
        // null, and the delete at the bottom of the loop does the work, so no earlier panel is
        // left on the form for the next case.
        std::unique_ptr<TKvxMovePanel> unowned(c.OwnedByForm ? nullptr : panel);
        panel->SetParent(Form.get());
        panel->SetBounds(0, 0, 100, 30);
        int downs = 0, moves = 0;
        panel->OnMouseDown = [&](QObject *, TMouseButton, TShiftState, int, int) { ++downs; };
        panel->OnMouseMove = [&](QObject *, TShiftState, int, int) { ++moves; };
        Press(panel, 10, 10);
        MoveTo(panel, 40, -10);
        Release(panel, 40, -10);
        EXPECT_EQ(Form->Left(), 100 + c.Moved.x()) << c.Touch << c.OwnedByForm;
        EXPECT_EQ(Form->Top(), 100 + c.Moved.y()) << c.Touch << c.OwnedByForm;
        EXPECT_EQ(downs, 0) << "the press is the panel's own";
        EXPECT_EQ(moves, 1);
        EXPECT_FALSE(panel->Down());
        if (c.OwnedByForm)
            delete panel;
    }
}

TEST_F(MovePanel, LosingTheMouseEndsTheDrag)
{
    auto *panel = new TKvxMovePanel(Form.get());
    panel->SetParent(Form.get());
    auto *other = new TPanel(Form.get());
    other->SetParent(Form.get());
    Press(panel, 10, 10);
    EXPECT_TRUE(panel->Down());
    // Capture passing to another control stands for a lost mouse: no button-up reaches the panel,
    // yet it must drop its pressed state. The move that follows still reports the button as held,
    // so a panel that trusted the key flags would move the form.
    other->SetMouseCapture(true);
    EXPECT_FALSE(panel->Down());
    MoveTo(panel, 50, 50);
    EXPECT_EQ(Form->Left(), 100);
    other->SetMouseCapture(false);
}

TEST_F(MovePanel, SnapsToTheChildAreaOnlyWhenArrangedAndTheOwnerAnswers)
{
    // The direction of the drag picks the edge, not the nearer one. Dragged right by 20, the form
    // stands at 120, closer to the left edge at 10, yet it goes to 10 + 680 - 300 = 390. A snap
    // also sets the top to MinY, 5, and the height to MaxY - MinY = 85 - 5 = 80. Without a snap
    // the plain drag remains: 100 - 20 = 80, with top and height untouched.
    const struct
    {
        bool Arrange;
        bool Answers;
        int DragX;
        int Left, Top, Height;
    } cases[] = {
        {true, true, -20, 10, 5, 80},     // moved left: the area's left edge
        {true, true, 20, 390, 5, 80},     // moved right: the area's right edge minus the width
        {true, false, -20, 80, 100, 200}, // no main window answers: no snap
        {false, true, -20, 80, 100, 200}, // not arranged: no snap
    };
    for (const auto &c : cases) {
        Form->SetBounds(100, 100, 300, 200);
        // Installed anew for each case, as the answer depends on the case. An empty optional means
        // that nobody knows the area, which is different from an empty rectangle.
        KvxHooks::TreeMenuRect.Install([&](TComponent *) -> std::optional<QRect> {
            if (!c.Answers)
                return std::nullopt;
            return QRect(10, 0, 680, 500);
        });
        auto panel = std::make_unique<TKvxMovePanel>(Form.get());
        panel->SetParent(Form.get());
        panel->AutoArange = c.Arrange;
        panel->MinY = 5;
        panel->MaxY = 85;
        Press(panel.get(), 50, 10);
        MoveTo(panel.get(), 50 + c.DragX, 10);
        Release(panel.get(), 50 + c.DragX, 10);
        EXPECT_EQ(Form->Left(), c.Left) << c.DragX << c.Arrange << c.Answers;
        EXPECT_EQ(Form->Top(), c.Top);
        EXPECT_EQ(Form->Height(), c.Height);
    }
}

TEST_F(MovePanel, OnlyTheTitleStripHearsDoubleClicks)
{
    auto *plain = new TKvxMovePanel(Form.get());
    auto *title = new TKvxTitleMovePanel(Form.get());
    int plainDbl = 0, titleDbl = 0;
    plain->OnDblClick = [&](QObject *) { ++plainDbl; };
    title->OnDblClick = [&](QObject *) { ++titleDbl; };
    for (TControl *c : {static_cast<TControl *>(plain), static_cast<TControl *>(title)}) {
        static_cast<TWinControl *>(c)->SetParent(Form.get());
        c->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, 5));
        // The double-click message stands in for a second button press, so a button-up has to
        // follow it to end whatever that press began.
        Release(c, 5, 5);
    }
    EXPECT_EQ(plainDbl, 0);
    EXPECT_EQ(titleDbl, 1);
}

// ---------------------------------------------------------------------------------------------

TEST(ResizePanels, PaintAtFramesTheNormalisedRectangle)
{
    TForm form(nullptr);
    // The names of the band's lines start with the form's name, so it has to be set before the
    // band is built.
    form.SetName(QStringLiteral("Surface"));
    form.SetBounds(0, 0, 300, 300);
    TKvxResizePanels band(&form, 50, 40);
    for (TPanel *line :
         {band.PLeft.data(), band.PTop.data(), band.PRight.data(), band.PBott.data()}) {
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Parent(), &form);
        EXPECT_EQ(line->Name(), QStringLiteral("SurfaceRSZ1"));
        // This tag is how the band's lines are told from ordinary children; RedLines below counts
        // by it.
        EXPECT_EQ(line->Tag(), DesignMarkTag);
        EXPECT_EQ(line->Color(), clRed);
        EXPECT_FALSE(line->Enabled());
        EXPECT_EQ(line->BoundsRect(), QRect(50, 40, 1, 1));
    }
    const struct
    {
        QPoint To;
        QRect Band; // LastLeft, LastTop, Width, Height
    } cases[] = {{{80, 70}, {50, 40, 30, 30}},
                 {{20, 10}, {20, 10, 30, 30}},
                 {{90, 10}, {50, 10, 40, 30}},
                 {{50, 40}, {50, 40, 0, 0}}};
    // One band serves all the cases without a reset, so each rectangle must be worked out from the
    // anchor (50, 40) and not from the last one. After (20, 10) the left edge is 20, yet (90, 10)
    // has to give left 50, top 10, width 40 and height 30.
    for (const auto &c : cases) {
        band.PaintAt(c.To.x(), c.To.y());
        EXPECT_EQ(QRect(band.LastLeft, band.LastTop, band.Width, band.Height), c.Band)
            << c.To.x() << "," << c.To.y();
        const int l = c.Band.x(), t = c.Band.y(), w = c.Band.width(), h = c.Band.height();
        // The right and bottom lines lie one pixel beyond the rectangle. For (80, 70) the band is
        // 30 by 30, so the right line stands at x = 50 + 30 + 1 = 81 and the bottom one at y = 71,
        // each 31 long. An empty band still shows four lines of one pixel.
        EXPECT_EQ(band.PLeft->BoundsRect(), QRect(l, t, 1, h + 1));
        EXPECT_EQ(band.PTop->BoundsRect(), QRect(l, t, w + 1, 1));
        EXPECT_EQ(band.PRight->BoundsRect(), QRect(l + w + 1, t, 1, h + 1));
        EXPECT_EQ(band.PBott->BoundsRect(), QRect(l, t + h + 1, w + 1, 1));
    }
}

// ---------------------------------------------------------------------------------------------

// A panel that refuses to be marked selected.
class TRefusingMarkPanel : public TKvxPaintedPanel
{
    Q_OBJECT
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetRefusedMark)
public:
    using TKvxPaintedPanel::TKvxPaintedPanel;
    // Selectat is declared again in this class, so a write through Qt's property system finds this
    // setter instead of the base's. A direct call of SetSelectat does not come here. Clearing the
    // mark is accepted silently; only setting it throws.
    void SetRefusedMark(bool value)
    {
        if (value)
            throw std::runtime_error("selection");
    }
};

// Member order matters. Surface is read out of Open and so must be declared after it, and
// destruction runs backwards: the surface goes first, then the form with its panel, and the
// designer's entries last.
class PaintedPanel : public testing::Test
{
protected:
    // The designer's drop, selection, launch and chooser, as its start-up installs them.
    TDesignerEntries Entries;
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Panel = new TKvxPaintedPanel(Form.get());
        Panel->SetName(QStringLiteral("Pnl"));
        Panel->SetParent(Form.get());
        Panel->SetBounds(10, 10, 200, 150);
        Panel->OnMouseDown = [this](QObject *, TMouseButton, TShiftState, int, int) { ++Downs; };
        Panel->OnMouseMove = [this](QObject *, TShiftState, int, int) { ++Moves; };
    }
    // Runs before the members are destroyed, so DesignForm lets go of the surface while it still
    // exists, and no armed kind or open designer leaks into the next test.
    void TearDown() override
    {
        DesignerActive = false;
        DesignSingleSelect = true;
        DesignDropKind = 0;
        DesignForm = nullptr;
    }
    // Counts direct children bearing the designer's tag. Selection marks are placed on the marked
    // control's parent, so marks shown for a child of the panel could be counted here too, while
    // the panel's own marks lie on the form and are not.
    int RedLines() const
    {
        int n = 0;
        for (int i = 0; i < Panel->ControlCount(); ++i)
            n += Panel->Controls(i)->Tag() == DesignMarkTag;
        return n;
    }

    std::unique_ptr<TForm> Form;
    TOpenDesignSurface Open;
    TDesignForm *Surface = Open.Surface.get();
    TKvxPaintedPanel *Panel = nullptr;
    int Downs = 0;
    int Moves = 0;
};

TEST_F(PaintedPanel, CtrlDragInMultiSelectSelectsWhatTheBandMeets)
{
    // Kind 12 shows no mark, so the panel's red lines are the band's alone.
    const auto child = [this](TKvxPaintedPanel *c, const char *name, QRect r, int kind) {
        c->SetName(QString::fromLatin1(name));
        c->SetParent(Panel);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        c->SetTag(kind);
    };
    // The drag from (100, 80) to (30, 20) spans x 30 to 100 and y 20 to 80. The first child, at
    // (35, 25) and 10 by 10, lies within it; the second starts at x = 150 and is missed.
    child(new TKvxPaintedPanel(Form.get()), "Inside", QRect(35, 25, 10, 10), 12);
    child(new TKvxPaintedPanel(Form.get()), "Outside", QRect(150, 120, 20, 20), 12);
    DesignerActive = true;
    DesignSingleSelect = false;
    DesignForm = Surface;
    // The band needs all three: an active designer, multi-select and Ctrl at the press. Ctrl
    // counts at the press alone, as the moves and the release below do not carry it and still
    // finish the selection.
    Press(Panel, 100, 80, MK_LBUTTON | MK_CONTROL);
    ASSERT_NE(Panel->DesignDrop().ResizeCursor(), nullptr);
    EXPECT_TRUE(Panel->DesignDrop().InSelect());
    EXPECT_EQ(RedLines(), 4);
    // Dragging up and to the left puts the end point before the anchor on both axes, so the
    // selection works only if the rectangle is normalised.
    MoveTo(Panel, 40, 30);
    MoveTo(Panel, 30, 20);
    EXPECT_EQ(Moves, 0) << "the container raises no OnMouseMove";
    Release(Panel, 30, 20);
    EXPECT_EQ(Open.Selected(), QStringList{"Inside"});
    EXPECT_EQ(Panel->DesignDrop().ResizeCursor(), nullptr);
    EXPECT_FALSE(Panel->DesignDrop().InSelect());
    EXPECT_EQ(RedLines(), 0);

    // A click without movement is an empty rectangle at the anchor: nothing stays selected; a
    // selection that fails (a mark the control refuses) still frees the band.
    Press(Panel, 60, 50, MK_LBUTTON | MK_CONTROL);
    Release(Panel, 60, 50);
    EXPECT_TRUE(Open.Selected().isEmpty());
    // Placed inside the next band, (50, 40) to (70, 60), with a kind other than 12 so that a mark
    // is wanted.
    child(new TRefusingMarkPanel(Form.get()), "Refusing", QRect(55, 45, 10, 10), 1);
    Press(Panel, 50, 40, MK_LBUTTON | MK_CONTROL);
    // Nothing here expects an exception: one that escaped from the button-up would fail the test.
    // The refusal has to end inside the panel's handling, with the band already taken down.
    Release(Panel, 70, 60);
    EXPECT_EQ(Panel->DesignDrop().ResizeCursor(), nullptr);
    EXPECT_EQ(RedLines(), 0);
}

TEST_F(PaintedPanel, NoBandOutsideMultiSelectOrWithoutCtrl)
{
    // Each case lacks exactly one of the band's conditions: multi-select, the active designer,
    // Ctrl. The press then stays an ordinary one, which is why OnMouseDown has counted 3 at the
    // end.
    const struct
    {
        bool Active, Single;
        WPARAM Keys;
    } cases[] = {{true, true, MK_LBUTTON | MK_CONTROL},
                 {false, false, MK_LBUTTON | MK_CONTROL},
                 {true, false, MK_LBUTTON}};
    for (const auto &c : cases) {
        DesignerActive = c.Active;
        DesignSingleSelect = c.Single;
        DesignForm = Surface;
        Press(Panel, 20, 20, c.Keys);
        EXPECT_EQ(Panel->DesignDrop().ResizeCursor(), nullptr);
        EXPECT_FALSE(Panel->DesignDrop().InSelect());
        Release(Panel, 20, 20);
    }
    EXPECT_TRUE(Open.Selected().isEmpty());
    EXPECT_EQ(Downs, 3);
}

TEST_F(PaintedPanel, DropsOnlyIntoAnOpenDesigner)
{
    const struct
    {
        bool Active;
        bool FormSet;
        int Kind;
        bool Dropped;
    } cases[] = {{true, true, 3, true},
                 {true, true, -1, false},
                 {false, true, 3, false},  // the kind left armed after the designer closed
                 {true, false, 3, false}}; // no surface to drop on
    // A drop disarms the kind; the surface makes nothing on a form it does not edit (the
    // surface's own drops: designform_test.cpp).
    for (const auto &c : cases) {
        DesignerActive = c.Active;
        DesignForm = c.FormSet ? Surface : nullptr;
        // Armed again in each round, since a successful drop sets it to 0. That reset is what the
        // check reads: 3 becomes 0 in the first case, -1 stays -1, and in the last two 3 stays 3.
        DesignDropKind = c.Kind;
        Press(Panel, 25, 35);
        Release(Panel, 25, 35);
        EXPECT_EQ(DesignDropKind, c.Dropped ? 0 : c.Kind) << c.Active << c.FormSet << c.Kind;
    }
}

TEST_F(PaintedPanel, ThePressOfADoubleClickDoesNothing)
{
    DesignerActive = true;
    DesignSingleSelect = false;
    DesignForm = Surface;
    DesignDropKind = 3;
    int dbl = 0;
    Panel->OnDblClick = [&](QObject *) { ++dbl; };
    // Everything is set so that a normal press would act: Ctrl with multi-select would open a
    // band, and the armed kind would drop. The unchanged state afterwards therefore shows that the
    // press itself was skipped, while OnDblClick was still raised.
    Panel->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, MakeLParam(20, 20));
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(Downs, 0);
    EXPECT_EQ(DesignDropKind, 3) << "not dropped";
    EXPECT_EQ(Panel->DesignDrop().ResizeCursor(), nullptr);
    // The flag must be down again when the message returns; left up, it would swallow the next
    // real press, which is tried below.
    EXPECT_FALSE(Panel->DesignDrop().DblClicked());
    Release(Panel, 20, 20);
    // The next press is an ordinary one again.
    Press(Panel, 20, 20);
    EXPECT_EQ(Downs, 1);
    EXPECT_EQ(DesignDropKind, 0) << "dropped";
}

TEST_F(PaintedPanel, CarriesTheDesignerMarks)
{
    Panel->SetSelectat(true);
    EXPECT_NE(Panel->Marks().Handles()[0], nullptr);
    EXPECT_EQ(Panel->Marks().Handles()[0]->Parent(), Form.get());
    Panel->SetSelectat(false);
    ASSERT_NE(Panel->Marks().Handles()[0], nullptr) << "kept for the next selection";
    EXPECT_FALSE(Panel->Marks().Handles()[0]->Visible());
}

TEST_F(PaintedPanel, PaintsThePanelThenOnPaint)
{
    Form->Show();
    Panel->SetColor(clTeal);
    Panel->SetBevelOuter(bvNone);
    int paints = 0;
    Panel->OnPaint = [&](QObject *sender) {
        ++paints;
        EXPECT_EQ(sender, Panel);
        Panel->Canvas()->Brush()->SetColor(clYellow);
        Panel->Canvas()->FillRect(QRect(0, 0, 10, 10));
    };
    const QImage shot = Shot(Panel);
    // The number of paints is not fixed, since showing the form and taking the picture may each
    // cause one. The order shows in the pixels: yellow at (5, 5) survives only if OnPaint runs
    // after the panel's own teal fill.
    EXPECT_GE(paints, 1);
    EXPECT_EQ(shot.pixelColor(5, 5), ColorToQColor(clYellow));
    EXPECT_EQ(shot.pixelColor(100, 100), ColorToQColor(clTeal));
}

// ---------------------------------------------------------------------------------------------

TEST(GradientBands, RunsOfOneColourOverTheRows)
{
    using B = TKvxGradientBand;
    // Bands are half open, Top included and Bottom not. In the first case the step is 4 / 4 = 1
    // per row: row 1 computes red 1, but its band opens at row 2. Red 2 opens at row 3, and red 3
    // would open at row 4, the bottom, and is dropped, so the end colour is not reached. In the
    // falling case the step is -2: the value 4 computed at row 11 opens at row 12. Equal colours
    // give one band, an empty or reversed range none.
    const struct
    {
        TColor Start, End;
        int Top, Bottom;
        std::vector<B> Bands;
    } cases[] = {
        // One step per row: each new colour opens its band one row late.
        {RGB(0, 0, 0),
         RGB(4, 0, 0),
         0,
         4,
         {{0, 2, RGB(0, 0, 0)}, {2, 3, RGB(1, 0, 0)}, {3, 4, RGB(2, 0, 0)}}},
        // Half a step per row: channels are truncated, so colours hold for two rows.
        {RGB(0, 10, 0), RGB(0, 12, 0), 0, 4, {{0, 3, RGB(0, 10, 0)}, {3, 4, RGB(0, 11, 0)}}},
        // Falling channels.
        {RGB(0, 0, 6), RGB(0, 0, 0), 10, 13, {{10, 12, RGB(0, 0, 6)}, {12, 13, RGB(0, 0, 4)}}},
        {clRed, clRed, 0, 50, {{0, 50, clRed}}},
        {clRed, clBlue, 5, 5, {}},
        {clRed, clBlue, 5, 2, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MainWindowGradientBands(c.Start, c.End, c.Top, c.Bottom), c.Bands)
            << c.Top << "-" << c.Bottom;
}

// The design module is started once for the whole suite, not per test, so a change made to its
// shared objects reaches the next test unless it is undone.
class TransparentPanel : public testing::Test
{
protected:
    static void SetUpTestSuite() { InitDesignModule(); }
    static void TearDownTestSuite() { DoneDesignModule(); }
};

TEST_F(TransparentPanel, ShowsWhatLiesBeneathTintedAtItsOpacity)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 120);
    form.SetColor(clNavy);
    auto *below = new TPanel(&form);
    below->SetParent(&form);
    below->SetBevelOuter(bvNone);
    below->SetColor(clRed);
    below->SetBounds(0, 0, 60, 120);
    auto *panel = new TKvxTransparentPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(40, 10, 100, 80);
    form.Show();

    // The panel starts at x = 40 and the red one ends at 60, so client x = 5 is form x = 45, over
    // red, and x = 50 is form x = 90, over the navy form. An alpha of 0 leaves the background as
    // it is, 255 replaces it with the tint, and -1 behaves like 0.
    const struct
    {
        int Alpha;
        TColor AtRed, AtNavy; // at client x = 5 (over the red panel) and x = 50
    } cases[] = {{0, clRed, clNavy}, {255, clLime, clLime}, {-1, clRed, clNavy}};
    for (const auto &c : cases) {
        panel->SetBlendColor(clLime);
        panel->SetBlendAlpha(c.Alpha);
        const QImage shot = Shot(panel);
        EXPECT_EQ(shot.pixelColor(5, 40), ColorToQColor(c.AtRed)) << c.Alpha;
        EXPECT_EQ(shot.pixelColor(50, 40), ColorToQColor(c.AtNavy)) << c.Alpha;
        // GetColor answers with the colour after the tint, as seen on screen: at alpha 255 it is
        // lime, not the red beneath.
        EXPECT_EQ(panel->GetColor(5, 40), c.AtRed) << c.Alpha;
        EXPECT_EQ(panel->GetColor(50, 40), c.AtNavy) << c.Alpha;
    }
    // Valid columns run from 0 to 99, so x = 100 is the first one outside.
    EXPECT_EQ(panel->GetColor(100, 0), clNone) << "outside the panel";
    EXPECT_FALSE(panel->MainWndParent());

    // A child joining the panel brings a fresh capture.
    const TBitmap *before = panel->Background();
    ASSERT_NE(before, nullptr);
    below->SetColor(clYellow);
    auto *child = new TPanel(&form);
    child->SetParent(panel);
    ASSERT_NE(panel->Background(), nullptr);
    EXPECT_EQ(panel->Background()->Canvas()->Pixels(5, 40), clYellow);

    // Grown in place: the new rows show what lies beneath them too.
    panel->SetBlendAlpha(0);
    // The old picture was 80 rows high. Row 95 lies beyond it, at form y = 105 and still over the
    // panel beneath, so it can be right only if the capture was renewed at the new size.
    panel->SetBounds(40, 10, 100, 100);
    EXPECT_EQ(Shot(panel).pixelColor(5, 95), ColorToQColor(clYellow));
}

TEST_F(TransparentPanel, OnAMainWindowShowsItsSliceOfTheThemeGradient)
{
    TDesignObj &design = *DesignObjects[mService];
    // The design object is shared by the suite, so its colours are kept here and written back at
    // the end of the test.
    const TColor oldStart = design.StartBkColor, oldEnd = design.EndBkColor;
    design.StartBkColor = RGB(0, 0, 0);
    design.EndBkColor = RGB(0, 200, 0);
    TKvxMainWnd main(nullptr);
    main.SetKind(mService);
    main.SetBounds(0, 0, 300, 200);
    auto *panel = new TKvxTransparentPanel(&main);
    panel->SetParent(&main);
    panel->SetBounds(20, 50, 100, 60);
    main.Show();
    const QImage shot = Shot(panel);
    ASSERT_TRUE(panel->MainWndParent());
    EXPECT_FALSE(panel->UniColor());
    EXPECT_EQ(panel->Kind(), mService);
    const QRect client = main.ClientRect();
    const auto bands =
        MainWindowGradientBands(RGB(0, 0, 0), RGB(0, 200, 0), client.top(), RectBottom(client));
    // Row y of the panel is row y + Top of the main window, so the gradient must run on through
    // the panel instead of starting afresh at its top edge. With a client area of 200 rows the
    // step is 1 per row, and panel row 0, window row 50, shows green 49 because bands open one row
    // late.
    for (int y = 0; y < panel->Height(); ++y) {
        TColor expected = clNone;
        for (const auto &band : bands)
            if (y + panel->Top() >= band.Top && y + panel->Top() < band.Bottom)
                expected = band.Color;
        ASSERT_EQ(shot.pixelColor(50, y), ColorToQColor(expected)) << y;
    }

    // Equal theme colours: the start colour, and a glass button on the panel takes it.
    design.StartBkColor = design.EndBkColor = clMaroon;
    // The colours were changed directly in the design object, so the test itself drops the old
    // picture and takes a new one before asking about it.
    panel->ClearBackground();
    panel->CaptureBackground();
    EXPECT_TRUE(panel->UniColor());
    EXPECT_EQ(panel->AStartColor(), clMaroon);
    EXPECT_EQ(Shot(panel).pixelColor(50, 30), ColorToQColor(clMaroon));
    auto *glass = new TKvxGlassButton(&main);
    glass->SetParent(panel);
    // Called by hand because the button is built in code and not read from a stream; the
    // background colour is checked after this step.
    glass->Loaded();
    EXPECT_EQ(glass->BackColor, clMaroon);

    // A new theme and a new size: the picture is taken anew, the new rows included.
    design.StartBkColor = design.EndBkColor = clOlive;
    // Here the resize alone has to renew the picture, with no clear or capture by the test. Row 68
    // exists only at the new height of 70, and row 30 would still be maroon if the old picture had
    // merely been extended.
    panel->SetBounds(20, 50, 100, 70);
    EXPECT_TRUE(panel->Visible());
    const QImage resized = Shot(panel);
    EXPECT_EQ(resized.pixelColor(50, 30), ColorToQColor(clOlive));
    EXPECT_EQ(resized.pixelColor(50, 68), ColorToQColor(clOlive));
    EXPECT_EQ(panel->AStartColor(), clOlive);
    ASSERT_NE(panel->Background(), nullptr);
    EXPECT_EQ(panel->Background()->Height(), 70);
    design.StartBkColor = oldStart;
    design.EndBkColor = oldEnd;
}

TEST_F(TransparentPanel, FormsGetACoverPanelThroughTheHook)
{
    StartModule(QStringLiteral("KvxPanels"));
    class Form : public TKvxForm
    {
    public:
        using TKvxForm::TKvxForm;
    };
    std::unique_ptr<Form> form(TForm::Create<Form>(nullptr));
    form->SetBounds(0, 0, 240, 160);
    form->CreateTransparentPanel(true);
    // The form knows its cover through a more general pointer. The cast gives null if no panel was
    // made or if it is of another class, and the assertion stops the test before it is used.
    auto *panel = qobject_cast<TKvxTransparentPanel *>(form->BackGroundPanel.data());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner(), form.get());
    EXPECT_EQ(panel->BoundsRect(), QRect(0, 0, 240, 160));
    EXPECT_EQ(panel->BlendColor(), clBlack);
    EXPECT_EQ(panel->BlendAlpha(), 150);
    // Each call takes a fresh picture of the form.
    form->Show();
    EXPECT_NE(panel->GetColor(5, 5), clNone);
    // Passing false drops the picture but keeps the panel object, which is still read on the next
    // line.
    form->CreateTransparentPanel(false);
    EXPECT_EQ(panel->Background(), nullptr);
    StopModule(QStringLiteral("KvxPanels"));
}

// ---------------------------------------------------------------------------------------------

// Sets the pictures the image source would give.
class PaperProbe : public TKvxPaperPanel
{
public:
    using TKvxPaperPanel::TKvxPaperPanel;
    // The bitmaps live on the test's stack, so the caller has to keep them alive for as long as
    // the panel may paint with them.
    void SetPictures(TBitmap *paper, TBitmap *middle)
    {
        FHartie = paper;
        FMijloc = middle;
    }
};

TEST(PaperPanel, TilesTheStripAndPaintsPlainWithoutOne)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto *panel = new PaperProbe(&form);
    panel->SetParent(&form);
    EXPECT_EQ(panel->BoundsRect().size(), QSize(32, 300));
    panel->SetBounds(0, 0, 40, 100);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clTeal);
    form.Show();

    TBitmap middle(40, 30), paper(10, 30), flat(10, 0);
    middle.Canvas()->Brush()->SetColor(clBlue);
    middle.Canvas()->FillRect(QRect(0, 0, 40, 30));
    paper.Canvas()->Brush()->SetColor(clWhite);
    paper.Canvas()->FillRect(QRect(0, 0, 10, 30));
    panel->SetPictures(&paper, &middle);
    QImage shot = Shot(panel);
    // The strip is 30 high, so rows 0 and 29 are the ends of the first tile, 30 begins the second,
    // and 95 falls in the fourth (90 to 119), which the panel's height of 100 cuts off. At x = 2
    // the wider picture shows; at x = 20 the paper covers it.
    for (int y : {0, 29, 30, 95}) {
        EXPECT_EQ(shot.pixelColor(2, y), ColorToQColor(clBlue)) << y;
        EXPECT_EQ(shot.pixelColor(20, y), ColorToQColor(clWhite)) << y;
    }
    // A strip of height 0 cannot step: the plain panel, and the paint returns.
    for (TBitmap *strip : {&flat, static_cast<TBitmap *>(nullptr)}) {
        // The other picture stays set in both rounds, yet the panel is plain teal: without a
        // usable paper strip neither picture is drawn.
        panel->SetPictures(strip, &middle);
        shot = Shot(panel);
        EXPECT_EQ(shot.pixelColor(20, 50), ColorToQColor(clTeal));
    }
}

// ---------------------------------------------------------------------------------------------

// The main form of the test: writes down the bar's fold notices.
class NoticedForm : public TForm
{
public:
    using TForm::TForm;
    std::vector<std::pair<WPARAM, LPARAM>> Notices;

protected:
    // Notes the message and then passes it on like any other, so the form goes on behaving as a
    // normal one.
    void Dispatch(TMessage &message) override
    {
        if (message.Msg == NetscapeShowHideMessage)
            Notices.emplace_back(message.WParam, message.LParam);
        TForm::Dispatch(message);
    }
};

TEST(NetscapeToolbar, ToggledTwiceRestoresHeightAndShowsEveryChild)
{
    for (TAlign align : {alTop, alBottom}) {
        auto form = std::make_unique<NoticedForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        // The bar sends its fold notices to the application's main form. It is unset at the end of
        // the round, before the form is destroyed, so that the application keeps no pointer to a
        // dead form.
        Application->SetMainForm(form.get());
        auto *bar = new TKvxNetscapeToolbar(form.get());
        bar->SetParent(form.get());
        bar->SetAlign(align);
        EXPECT_EQ(bar->Height(), 38);
        const int top = bar->Top();
        auto *shown = new TPanel(form.get());
        shown->SetParent(bar);
        auto *hidden = new TPanel(form.get());
        hidden->SetParent(bar);
        hidden->SetVisible(false);
        int showHides = 0;
        bar->OnShowHide = [&](QObject *sender) {
            EXPECT_EQ(sender, bar);
            ++showHides;
        };
        TKvxTouchButton *button = bar->Button();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Parent(), bar);
        EXPECT_EQ(button->Tag(), -999);
        EXPECT_EQ(button->Hint(), QStringLiteral("Ascunde#bara de butoane"));

        button->Click();
        EXPECT_TRUE(bar->Hidden());
        EXPECT_EQ(bar->Height(), 15);
        // Folding takes 38 - 15 = 23 pixels. A bar at the bottom moves down by that much so that
        // its lower edge stays put; one at the top keeps its position.
        EXPECT_EQ(bar->Top(), align == alBottom ? top + 23 : top);
        EXPECT_FALSE(shown->Visible());
        EXPECT_TRUE(button->Visible());
        // Three times the entry in PixelSizes, or 3 * 8 = 24 when that entry is not positive.
        EXPECT_EQ(button->Width(), 3 * (PixelSizes[8] > 0 ? PixelSizes[8] : 8));
        EXPECT_EQ(button->Hint(), QStringLiteral("Arata#bara de butoane"));

        button->Click();
        EXPECT_FALSE(bar->Hidden());
        EXPECT_EQ(bar->Height(), 38);
        EXPECT_EQ(bar->Top(), top);
        EXPECT_TRUE(shown->Visible());
        // This child was invisible before the fold, so the bar does not remember earlier
        // visibility: expanding overrides what the owner had hidden.
        EXPECT_TRUE(hidden->Visible()) << "expanding shows every child";
        EXPECT_EQ(showHides, 4) << "the setter and the toggle raise it each";
        // The first value is the height difference, 38 - 15 = 23, for both directions; the second
        // is 1 for folded and 0 for expanded.
        const std::vector<std::pair<WPARAM, LPARAM>> notices = {{23, 1}, {23, 0}};
        EXPECT_EQ(form->Notices, notices);

        // The setter raises OnShowHide also when nothing changes.
        bar->SetHidden(false);
        EXPECT_EQ(showHides, 5);
        Application->SetMainForm(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(KvxPanelsModule, RegistersThePanelsAndFormsFileThePaintedOnes)
{
    StartModule(QStringLiteral("KvxPanels"));
    for (const char *name :
         {"TKvxMovePanel", "TKvxTitleMovePanel", "TKvxPaperPanel", "TKvxTransparentPanel",
          "TKvxPaintedPanel", "TKvxNetscapeToolbar", "TKvxScrollBox"})
        EXPECT_NE(GetClass(QLatin1String(name)), nullptr) << name;
    int classes = 0;
    EXPECT_EQ(published_walk::WalkRegisteredClasses(classes), QStringList());

    class Form : public TKvxForm
    {
    public:
        using TKvxForm::TKvxForm;

    protected:
        // A virtual call made from a base constructor would not reach this override, so the panel
        // can be built only once the object is complete; the form is therefore made through
        // TForm::Create.
        void BuildComponents() override
        {
            auto *panel = new TKvxPaintedPanel(this);
            panel->SetName(QStringLiteral("PnlDate"));
            panel->SetParent(this);
        }
    };
    std::unique_ptr<Form> form(TForm::Create<Form>(nullptr));
    form->SetName(QStringLiteral("FrmPanels"));
    form->Show();
    // The panel has to be found under its own name, so the name given in BuildComponents is the
    // key looked up here.
    ASSERT_TRUE(
        form->ParentsTbl->Locate(QStringLiteral("ControlName"), QStringLiteral("PnlDate"), {}));
    StopModule(QStringLiteral("KvxPanels"));
}

} // namespace

#include "kvxpanels_test.moc"
