// Window events of forms: activation messages, size limits from WM_GETMINMAXINFO, and forms
// that live inside a control.
#include "WaitFor.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"

#include <QMouseEvent>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Logs its window messages and answers WM_GETMINMAXINFO from Limits when set.
class WindowForm : public TForm
{
public:
    using TForm::TForm;
    QStringList Log;
    std::optional<TMinMaxInfo> Limits;

protected:
    // Messages are logged and then passed on, so the form behaves as usual. Only an answered
    // WM_GETMINMAXINFO ends here.
    void Dispatch(TMessage &message) override
    {
        switch (message.Msg) {
        case WM_NCACTIVATE:
            Log << QStringLiteral("ncactivate %1").arg(message.WParam);
            break;
        case WM_ACTIVATE:
            Log << QStringLiteral("activate %1").arg(message.WParam);
            break;
        case CM_SHOWINGCHANGED:
            // Visible() is read as the message arrives, so "showing 1" also proves that the state
            // changed before the message was sent.
            Log << QStringLiteral("showing %1").arg(Visible());
            break;
        case WM_GETMINMAXINFO:
            if (Limits) {
                // LParam carries the address of the sender's record, and the answer is written
                // into it in place.
                auto *info = reinterpret_cast<TMinMaxInfo *>(message.LParam);
                // A null point, 0,0, leaves the value the sender filled in. The track sizes are
                // copied without such a check, so a test that sets Limits has to give both.
                if (!Limits->ptMaxSize.isNull())
                    info->ptMaxSize = Limits->ptMaxSize;
                if (!Limits->ptMaxPosition.isNull())
                    info->ptMaxPosition = Limits->ptMaxPosition;
                info->ptMinTrackSize = Limits->ptMinTrackSize;
                info->ptMaxTrackSize = Limits->ptMaxTrackSize;
                return;
            }
            break;
        default:
            break;
        }
        TForm::Dispatch(message);
    }
};

void Press(QWidget *widget, const QPoint &at)
{
    // The events go straight to the widget and are delivered at once, so their effects stand when
    // Press returns.
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The release names the left button as its cause but reports no button held, since Qt gives
    // the state after the event.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

TEST(FormWindow, ActivationSendsNcActivateAndAPressActivatesWithClickActive)
{
    WindowForm first(nullptr);
    WindowForm second(nullptr);
    first.Show();
    // Showing is announced before activation, and WM_NCACTIVATE comes before WM_ACTIVATE. The 1
    // marks an activation without a click.
    EXPECT_EQ(first.Log, (QStringList{"showing 1", "ncactivate 1", "activate 1"}));
    second.Show();
    // Showing the second form took the activation from the first, so both logs are emptied to
    // leave only what the press causes.
    first.Log.clear();
    second.Log.clear();

    Press(first.Handle(), QPoint(5, 5));
    EXPECT_TRUE(first.Active());
    EXPECT_EQ(first.Log, (QStringList{"ncactivate 1", "activate 2"})) << "WA_CLICKACTIVE";
    EXPECT_EQ(second.Log, (QStringList{"ncactivate 0", "activate 0"}));

    first.Log.clear();
    Press(first.Handle(), QPoint(5, 5));
    EXPECT_TRUE(first.Log.isEmpty()) << "a press on the active form activates nothing";
    first.Hide();
    // Only the presence of the entry is checked, because hiding the active form may log activation
    // messages too.
    EXPECT_TRUE(first.Log.contains(QStringLiteral("showing 0")));
}

TEST(FormWindow, MinMaxInfoBoundsTrackingAndTheMaximisedPlace)
{
    WindowForm form(nullptr);
    TMinMaxInfo limits;
    limits.ptMaxSize = QPoint(500, 400);
    limits.ptMaxPosition = QPoint(30, 40);
    limits.ptMinTrackSize = QPoint(200, 150);
    limits.ptMaxTrackSize = QPoint(600, 450);
    form.Limits = limits;

    // The size breaks both limits: width 100 is raised to 200 and height 1000 is cut to 450, while
    // the position stays. The form is not shown yet, so the limits must work before that too.
    form.SetBounds(10, 10, 100, 1000);
    EXPECT_EQ(form.BoundsRect(), QRect(10, 10, 200, 450)) << "sizes stay between the tracks";
    form.Show();
    EXPECT_EQ(form.Handle()->minimumSize(), QSize(200, 150));
    EXPECT_EQ(form.Handle()->maximumSize(), QSize(600, 450));

    form.SetWindowState(wsMaximized);
    // Maximised, the form takes ptMaxPosition and ptMaxSize instead of the whole screen. The wait
    // allows for a window system that applies the state later.
    ASSERT_TRUE(WaitFor([&] { return form.BoundsRect() == QRect(30, 40, 500, 400); }))
        << form.Handle()->geometry().x() << "," << form.Handle()->geometry().y() << " "
        << form.Width() << "x" << form.Height();
    EXPECT_EQ(form.WindowState(), wsMaximized);
}

TEST(FormWindow, FormInsideAPanelIsAChildThatMaximisesToThePanelsClientArea)
{
    TForm host(nullptr);
    host.SetBounds(0, 0, 600, 400);
    auto *panel = new TCustomControl(&host);
    panel->SetParent(&host);
    panel->SetBounds(20, 30, 300, 200);
    host.Show();

    auto *inner = new WindowForm(&host);
    // The bounds are set before the parent and must survive the move: 10, 10 then counts from the
    // panel's corner.
    inner->SetBounds(10, 10, 120, 80);
    inner->SetParent(panel);
    inner->Show();
    QWidget *widget = inner->Handle();
    EXPECT_FALSE(widget->isWindow());
    EXPECT_EQ(widget->parentWidget(), panel->Handle());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->geometry(), QRect(10, 10, 120, 80));
    // An embedded form is active in its own right although it is no window, so Screen names it and
    // not the host.
    EXPECT_TRUE(inner->Active());
    EXPECT_EQ(Screen->ActiveForm(), inner);

    inner->SetWindowState(wsMaximized);
    EXPECT_EQ(inner->BoundsRect(), QRect(0, 0, 300, 200));
    EXPECT_EQ(widget->geometry(), QRect(0, 0, 300, 200));
    // The panel grows while the form is maximised and the form grows with it. The normal bounds
    // are kept apart from this, which the return to wsNormal shows.
    panel->SetBounds(20, 30, 350, 220);
    EXPECT_EQ(inner->BoundsRect(), QRect(0, 0, 350, 220)) << "it follows the parent";
    inner->SetWindowState(wsNormal);
    EXPECT_EQ(inner->BoundsRect(), QRect(10, 10, 120, 80));

    // A press on the host activates it again; one on the inner form gives the activation back.
    Press(host.Handle(), QPoint(500, 300));
    // The press at 500, 300 lies outside the panel, which ends at 370, 250.
    EXPECT_TRUE(host.Active());
    EXPECT_FALSE(inner->Active());
    Press(widget, QPoint(5, 5));
    EXPECT_TRUE(inner->Active());

    // Closing hides it as a form is hidden; the host stays.
    inner->Close();
    EXPECT_FALSE(inner->Visible());
    EXPECT_FALSE(widget->isVisible());
    EXPECT_TRUE(host.Visible());
}

TEST(FormWindow, FocusInsideAnEmbeddedFormIsItsActiveControl)
{
    TForm host(nullptr);
    host.SetBounds(0, 0, 400, 300);
    host.Show();
    auto *inner = new TForm(&host);
    inner->SetParent(&host);
    inner->SetBounds(0, 0, 200, 100);
    auto *field = new TCustomControl(inner);
    field->SetParent(inner);
    field->SetBounds(5, 5, 50, 20);
    field->SetTabStop(true);
    inner->Show();
    // The focus message is performed directly, so the test does not depend on the window system
    // granting the keyboard focus.
    field->Perform(WM_SETFOCUS);
    EXPECT_EQ(inner->ActiveControl(), field);
    // The focus is recorded in both forms, so the host names a control that it holds only through
    // the inner form.
    EXPECT_EQ(host.ActiveControl(), field);
}
