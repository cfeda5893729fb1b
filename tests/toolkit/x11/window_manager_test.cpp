// Window behaviour that only a real window system shows: stacking of modal windows under a
// window manager, showing without activating, and capturing the screen.
#include "../WaitFor.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A form in one colour that logs the presses a modal window keeps from it.
class PlainForm : public TForm
{
public:
    PlainForm(const QRect &bounds, TColor color)
        : TForm(nullptr)
    {
        SetBoundsRect(bounds);
        SetColor(color);
    }
    int BlockedPresses = 0;

protected:
    void Dispatch(TMessage &message) override
    {
        if (message.Msg == WM_SETCURSOR &&
            static_cast<std::int16_t>(LoWord(message.LParam)) == static_cast<std::int16_t>(HTERROR))
            ++BlockedPresses;
        TForm::Dispatch(message);
    }
};

TColor ScreenPixel(const QPoint &at)
{
    TBitmap screen;
    Screen->CaptureTo(screen);
    return screen.Canvas()->Pixels(at.x(), at.y());
}

// Waits until the form's window is mapped and painted on the screen at a client point.
testing::AssertionResult ShowsOnScreen(TForm &form, const QPoint &client)
{
    const bool shown = WaitFor(
        [&] {
            return form.Handle()->windowHandle() && form.Handle()->windowHandle()->isExposed() &&
                   ScreenPixel(form.ClientToScreen(client)) == form.Color();
        },
        20000);
    if (shown)
        return testing::AssertionSuccess();
    const QPoint at = form.ClientToScreen(client);
    return testing::AssertionFailure()
           << "exposed "
           << (form.Handle()->windowHandle() && form.Handle()->windowHandle()->isExposed())
           << ", screen pixel at " << at.x() << "," << at.y() << " is " << std::hex
           << ScreenPixel(at);
}

// The client windows bottom to top, as the window manager stacks them.
QList<WId> Stacking()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    xprop.waitForFinished();
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<WId> windows;
    const auto ids = out.section(QLatin1Char('#'), 1).split(QLatin1Char(','));
    for (const QString &id : ids)
        windows << id.trimmed().toULongLong(nullptr, 16);
    return windows;
}

bool StackedAbove(const TForm &upper, const TForm &lower)
{
    const QList<WId> stack = Stacking();
    const auto up = stack.indexOf(const_cast<TForm &>(upper).Handle()->winId());
    const auto down = stack.indexOf(const_cast<TForm &>(lower).Handle()->winId());
    return up >= 0 && down >= 0 && up > down;
}

// A real click through the X server, as a user's.
void ClickScreen(const QPoint &at)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

TEST(WindowManager, ModalBoxStaysAboveTheMainWindowWhenThatIsClicked)
{
    PlainForm main(QRect(40, 40, 500, 360), clBlue);
    Application->SetMainForm(&main);
    main.Show();
    ASSERT_TRUE(ShowsOnScreen(main, QPoint(20, 20)));

    PlainForm box(QRect(200, 150, 220, 140), clRed);
    bool stayedOnTop = false;
    bool transient = false;
    QString failure;
    QTimer::singleShot(0, [&] {
        if (!ShowsOnScreen(box, QPoint(100, 60))) {
            failure = QStringLiteral("the box never showed");
        } else {
            transient =
                box.Handle()->windowHandle()->transientParent() == main.Handle()->windowHandle();
            // A click on the main window beside the box: the window manager raises the
            // clicked window, and the box must still cover the main window where it lies.
            ClickScreen(main.ClientToScreen(QPoint(20, 20)));
            // The window manager has restacked by the time the press reaches the window.
            if (!WaitFor([&] { return main.BlockedPresses > 0; }))
                failure = QStringLiteral("the click never reached the main window");
            stayedOnTop = StackedAbove(box, main) && WaitFor([&] {
                              return ScreenPixel(box.ClientToScreen(QPoint(100, 60))) == clRed;
                          });
        }
        box.SetModalResult(mrOk);
    });
    const TModalResult result = box.ShowModal();
    Application->SetMainForm(nullptr);
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(transient) << "the box belongs to the main window";
    EXPECT_TRUE(stayedOnTop);
    EXPECT_TRUE(main.Enabled()) << "the main window takes input again";
}

TEST(WindowManager, ShowingWithoutActivatingLeavesTheActiveWindowActive)
{
    PlainForm active(QRect(40, 40, 300, 200), clBlue);
    active.Show();
    ASSERT_TRUE(ShowsOnScreen(active, QPoint(10, 10)));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == active.Handle(); }));

    PlainForm quiet(QRect(400, 300, 200, 150), clLime);
    quiet.ShowNoActivate();
    ASSERT_TRUE(ShowsOnScreen(quiet, QPoint(10, 10)));
    EXPECT_EQ(QApplication::activeWindow(), active.Handle());
    EXPECT_TRUE(active.Active());
    EXPECT_FALSE(quiet.Active());
    EXPECT_EQ(Screen->ActiveForm(), &active);
}

TEST(WindowManager, ScreenCaptureHoldsTheWholeDesktop)
{
    PlainForm form(QRect(100, 100, 200, 100), clYellow);
    form.Show();
    ASSERT_TRUE(ShowsOnScreen(form, QPoint(50, 50)));
    TBitmap screen;
    Screen->CaptureTo(screen);
    EXPECT_EQ(screen.Width(), 1024);
    EXPECT_EQ(screen.Height(), 768);
    EXPECT_EQ(screen.Canvas()->Pixels(form.ClientToScreen(QPoint(199, 99)).x(),
                                      form.ClientToScreen(QPoint(199, 99)).y()),
              clYellow);
}

// A modal form that ends as soon as it is activated (a macro step that moves on by itself),
// shown again and again over another form: on X11 its window's activation waits for the map,
// which comes after the form hid. Every show still activates it, and once the window system
// has answered, Qt's focus is with the form below, as the server's is, not with the hidden
// window.
TEST(WindowManager, AModalFormThatEndsAtOnceLeavesTheFocusWithTheFormBelow)
{
    PlainForm below(QRect(40, 40, 400, 300), clBlue);
    below.Show();
    ASSERT_TRUE(ShowsOnScreen(below, QPoint(10, 10)));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == below.Handle(); }));

    PlainForm step(QRect(100, 100, 200, 120), clRed);
    step.OnActivate = [&](QObject *) {
        QTimer::singleShot(0, &step, [&] { step.SetModalResult(mrOk); });
    };
    // A step that is never activated would stand for good: it ends with Cancel instead.
    QTimer stayed;
    stayed.setSingleShot(true);
    stayed.setInterval(5000);
    QObject::connect(&stayed, &QTimer::timeout, [&] { step.SetModalResult(mrCancel); });
    constexpr int steps = 4;
    int moved = 0;
    for (int i = 0; i < steps; ++i) {
        stayed.start();
        moved += step.ShowModal() == mrOk ? 1 : 0;
        stayed.stop();
    }
    EXPECT_EQ(moved, steps) << "a step was not activated";

    // The window system's late answers come in meanwhile.
    WaitFor([] { return false; }, 1500);
    EXPECT_EQ(QGuiApplication::focusWindow(), below.Handle()->windowHandle());
    EXPECT_TRUE(below.Active());
    EXPECT_FALSE(step.Active());
    EXPECT_EQ(Screen->ActiveForm(), &below);
}
