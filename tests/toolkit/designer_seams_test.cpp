// A child control that answers a caption or sizing hit code is moved and sized by the toolkit;
// the application's message hook sees the user's input before the controls do.
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Forms.h"
#include "tests/support/MouseInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers WM_NCHITTEST with a fixed code and logs the place messages it gets.
template<class Base>
class HitControl : public Base
{
public:
    using Base::Base;
    // The answer to every hit test, wherever the mouse is. Tests may change it between two drags.
    LRESULT Hit = HTCLIENT;
    QStringList Log;

protected:
    // The hit test returns at once, so the base class cannot replace the answer. The other
    // messages are logged first and then passed on, because the base class still has to act on
    // them.
    void Dispatch(TMessage &message) override
    {
        switch (message.Msg) {
        case WM_NCHITTEST:
            message.Result = Hit;
            return;
        case WM_WINDOWPOSCHANGED: {
            const auto *pos = reinterpret_cast<const TWindowPos *>(message.LParam);
            Log << QStringLiteral("changed %1,%2 %3x%4")
                       .arg(pos->x)
                       .arg(pos->y)
                       .arg(pos->cx)
                       .arg(pos->cy);
            break;
        }
        case WM_SIZE:
            // WM_SIZE packs the new width into the low word and the height into the high word.
            Log << QStringLiteral("size %1x%2")
                       .arg(LoWord(message.LParam))
                       .arg(HiWord(message.LParam));
            break;
        case WM_LBUTTONDOWN:
            Log << QStringLiteral("down");
            break;
        default:
            break;
        }
        Base::Dispatch(message);
    }
};

using HitPanel = HitControl<TCustomControl>;
using HitLabel = HitControl<TGraphicControl>;

using TestMouse::Drag;

// Gives each test a form that is already shown, so children have a live window to join. The form
// owns what Add makes and destroys it at the end, unless a test has deleted it before.
struct DesignSurface : testing::Test
{
    void SetUp() override
    {
        Form.reset(new TForm(nullptr));
        Form->SetBounds(10, 10, 400, 300);
        Form->Show();
    }
    // A child of kind T at bounds answering hit.
    template<class T = HitPanel>
    T *Add(const QRect &bounds, LRESULT hit)
    {
        auto *control = new T(Form.get());
        control->SetParent(Form.get());
        control->SetBoundsRect(bounds);
        control->Hit = hit;
        return control;
    }
    std::unique_ptr<TForm> Form;
};

} // namespace

TEST_F(DesignSurface, GripCodesSizeAChildWhileTheFormStays)
{
    // Expected holds the bounds after dragging a child by Delta from its start at 50,40 with a
    // size of 100x60.
    struct Case
    {
        LRESULT Hit;
        QPoint Delta;
        QRect Expected;
        Qt::CursorShape Cursor;
    };
    // The child's right edge starts at 150 and its bottom at 100. HTLEFT by -10 gives left 40 and
    // width 110, and the vertical 15 is ignored. HTTOP by 70 would put the top at 110, so it stops
    // at the bottom edge, 100, with height 0. HTTOPRIGHT by -150 stops at width 0 with the left
    // still at 50, while its top rises by 5 to 35 and the height becomes 65. HTCAPTION moves the
    // child and keeps its size.
    const Case cases[] = {
        {HTBOTTOMRIGHT, {30, 20}, {50, 40, 130, 80}, Qt::SizeFDiagCursor},
        {HTLEFT, {-10, 15}, {40, 40, 110, 60}, Qt::SizeHorCursor},
        {HTTOP, {5, 70}, {50, 100, 100, 0}, Qt::SizeVerCursor}, // dragged past the bottom
        {HTTOPRIGHT, {-150, -5}, {50, 35, 0, 65}, Qt::SizeBDiagCursor},
        {HTCAPTION, {7, -3}, {57, 37, 100, 60}, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Hit);
        auto *panel = Add(QRect(50, 40, 100, 60), c.Hit);
        QWidget *widget = panel->Handle();
        const QRect formBefore = Form->BoundsRect();
        // Taken in global coordinates, since the widget itself moves during the drag. The place
        // inside the panel does not matter, as the hit code is the same everywhere.
        const QPoint start = widget->mapToGlobal(QPoint(90, 50));

        // A move without a button only hovers: it sets the cursor that belongs to the hit code and
        // leaves the bounds alone.
        TestMouse::Send(widget, QEvent::MouseMove, start, Qt::NoButton);
        EXPECT_EQ(widget->cursor().shape(), c.Cursor);
        Drag(widget, start, start + c.Delta);

        EXPECT_EQ(panel->BoundsRect(), c.Expected);
        // The Qt widget has to follow the control's bounds, so both are compared.
        EXPECT_EQ(widget->geometry(), c.Expected);
        EXPECT_EQ(Form->BoundsRect(), formBefore);
        EXPECT_FALSE(panel->MouseCapture());
        EXPECT_FALSE(panel->Log.contains(QStringLiteral("down")))
            << "a grip press is not a client press";
        const QString changed = QStringLiteral("changed %1,%2 %3x%4")
                                    .arg(c.Expected.x())
                                    .arg(c.Expected.y())
                                    .arg(c.Expected.width())
                                    .arg(c.Expected.height());
        // The position message comes last, after any size message, and carries the final bounds.
        EXPECT_EQ(panel->Log.last(), changed) << panel->Log.join(" | ").toStdString();
        // A caption drag keeps the size, so a size message is demanded only of the codes that
        // resize.
        if (c.Hit != HTCAPTION) {
            EXPECT_TRUE(panel->Log.contains(
                QStringLiteral("size %1x%2").arg(c.Expected.width()).arg(c.Expected.height())));
        }
        // The next case puts its panel in the same place, where this one would otherwise overlap
        // it.
        delete panel;
    }
}

TEST_F(DesignSurface, CaptionCodeMovesAWindowlessLabel)
{
    auto *label = Add<HitLabel>(QRect(20, 20, 60, 16), HTCAPTION);
    // The label has no widget, so the mouse goes to the form's widget. The point 30,25 lies inside
    // the label, and the drag moves it from 20,20 to 60,50.
    QWidget *surface = Form->Handle();
    const QPoint start = surface->mapToGlobal(QPoint(30, 25));
    Drag(surface, start, start + QPoint(40, 30));
    EXPECT_EQ(label->BoundsRect(), QRect(60, 50, 60, 16));

    // The same label answering HTCLIENT takes the press itself and stays.
    label->Hit = HTCLIENT;
    const QPoint again = surface->mapToGlobal(QPoint(70, 55));
    Drag(surface, again, again + QPoint(40, 30));
    EXPECT_EQ(label->BoundsRect(), QRect(60, 50, 60, 16));
    EXPECT_TRUE(label->Log.contains(QStringLiteral("down")));

    // A label that lets the mouse through leaves the press to its parent.
    label->Hit = HTTRANSPARENT;
    QStringList formPresses;
    Form->OnMouseDown = [&](QObject *, TMouseButton, TShiftState, int x, int y) {
        formPresses << QStringLiteral("%1,%2").arg(x).arg(y);
    };
    TestMouse::Send(surface, QEvent::MouseButtonPress, again);
    TestMouse::Send(surface, QEvent::MouseButtonRelease, again, Qt::NoButton);
    // The press is reported in the form's coordinates, 70,55, and not as 10,5 within the label.
    EXPECT_EQ(formPresses, QStringList{QStringLiteral("70,55")});
}

TEST_F(DesignSurface, WindowPosChangingHandlerPlacesTheControl)
{
    // A handler that keeps the control on a 10-pixel grid, as a designer snaps its selection.
    struct Snapping : HitPanel
    {
        using HitPanel::HitPanel;
        // The message comes before the move and points to the planned position, so what is written
        // there decides where the control goes. It must be changed before the base class gets it.
        // Integer division drops the remainder: the drag leads to 57,63, which becomes 50,60.
        void Dispatch(TMessage &message) override
        {
            if (message.Msg == WM_WINDOWPOSCHANGING) {
                auto *pos = reinterpret_cast<TWindowPos *>(message.LParam);
                pos->x = pos->x / 10 * 10;
                pos->y = pos->y / 10 * 10;
            }
            HitPanel::Dispatch(message);
        }
    };
    auto *panel = Add<Snapping>(QRect(40, 40, 50, 50), HTCAPTION);
    QWidget *widget = panel->Handle();
    const QPoint start = widget->mapToGlobal(QPoint(10, 10));
    Drag(widget, start, start + QPoint(17, 23));
    EXPECT_EQ(panel->BoundsRect(), QRect(50, 60, 50, 50));
    EXPECT_EQ(panel->Log.last(), QStringLiteral("changed 50,60 50x50"));
}

TEST_F(DesignSurface, MessageHookSeesInputWithItsTargetAndCanSwallowIt)
{
    auto *panel = Add(QRect(10, 10, 80, 80), HTCLIENT);
    panel->SetTabStop(true);
    auto *label = Add<HitLabel>(QRect(200, 10, 50, 20), HTCLIENT);
    QStringList mouseDowns;
    panel->OnMouseDown = [&](QObject *, TMouseButton, TShiftState, int, int) {
        mouseDowns << QStringLiteral("panel");
    };
    label->OnMouseDown = [&](QObject *, TMouseButton, TShiftState, int, int) {
        mouseDowns << QStringLiteral("label");
    };
    WORD keySeen = 0;
    panel->OnKeyDown = [&](QObject *, WORD &key, TShiftState) { keySeen = key; };

    QStringList seen;
    bool swallow = true;
    // Names a target for the log. The form, or no control at all, comes out as "other".
    const auto name = [&](const TControl *c) {
        return c == panel   ? QStringLiteral("panel")
               : c == label ? QStringLiteral("label")
                            : QStringLiteral("other");
    };
    // The hook returns true to swallow a message, and does so only for presses and key downs, so
    // hit tests and releases pass even while swallow is set. It notes the target in either case.
    // The id is what removes the hook again.
    const int id = Application->AddMessageHook([&](TControl *target, TMessage &message) {
        const bool press = message.Msg == WM_LBUTTONDOWN;
        if (press || message.Msg == WM_KEYDOWN)
            seen << name(target) + (press ? QStringLiteral(" down") : QStringLiteral(" key"));
        return swallow && (press || message.Msg == WM_KEYDOWN);
    });
    const auto press = [](QWidget *widget, const QPoint &at) {
        const QPoint global = widget->mapToGlobal(at);
        TestMouse::Send(widget, QEvent::MouseButtonPress, global);
        TestMouse::Send(widget, QEvent::MouseButtonRelease, global, Qt::NoButton);
    };
    const auto key = [&] {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->Handle(), &event);
    };

    press(panel->Handle(), QPoint(5, 5));
    // The event goes to the form's widget, yet the hook must be told the label: 210,15 lies within
    // its bounds, so the target is worked out before the hook runs.
    press(Form->Handle(), QPoint(210, 15));
    key();
    EXPECT_EQ(seen, (QStringList{"panel down", "label down", "panel key"}));
    EXPECT_TRUE(mouseDowns.isEmpty()) << "swallowed presses never reach MouseDown";
    // A swallowed press must not capture the mouse either, or later input would still go to the
    // panel.
    EXPECT_FALSE(panel->MouseCapture());
    EXPECT_EQ(keySeen, 0);

    // The hook stays in place and goes on logging, but now lets the same input through to the
    // handlers.
    swallow = false;
    press(panel->Handle(), QPoint(5, 5));
    press(Form->Handle(), QPoint(210, 15));
    key();
    EXPECT_EQ(mouseDowns, (QStringList{"panel", "label"}));
    EXPECT_EQ(keySeen, VK_F5);

    // The hook refers to locals of this test, so it has to be removed before they go. The last
    // press shows that it no longer runs.
    Application->RemoveMessageHook(id);
    seen.clear();
    press(panel->Handle(), QPoint(5, 5));
    EXPECT_TRUE(seen.isEmpty());
}
