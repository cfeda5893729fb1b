// The monitor's window under a real X server and window manager, driven by real pointer input
// through the X test extension (xdotool): its drawn title bar moves and maximises the window.
#include "../../toolkit/WaitFor.h"
#include "framework/startup/KvxFrameworkModules.h"
#include "monitor/MainServiceMonitor.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/FrameworkInit.h"
#include "platform/toolkit/Screen.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

void Xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

void MoveTo(const QPoint &at)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

class MonitorWindow : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        AddKvxFrameworkModules();
        FrameworkInit();
    }
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        MainServiceMonitor::SetProgramFile(Folder.filePath(QStringLiteral("KXRestServiceMonitor")));
        Form.reset(TForm::Create<TfrmServiceMonitor>(nullptr));
        Form->SetPosition(poDesigned);
        Form->SetBounds(60, 50, Form->Width(), Form->Height());
        Form->Show();
        ASSERT_TRUE(WaitFor(
            [&] {
                QWindow *window = Form->Handle()->windowHandle();
                return window && window->isExposed() && Form->Active();
            },
            20000));
        // The window manager may place the window itself: read where it is.
        WaitFor([] { return false; }, 300);
    }
    void TearDown() override
    {
        Form.reset();
        EXPECT_TRUE(MainServiceMonitor::WaitForWorkers(20000));
        MainServiceMonitor::SetProgramFile({});
    }
    QPoint Placed() const { return Form->Handle()->geometry().topLeft(); }
    // A point of the drawn bar away from the logo and the buttons.
    QPoint InBar() const { return Placed() + QPoint(Form->Width() / 2, 20); }

    QTemporaryDir Folder;
    std::unique_ptr<TfrmServiceMonitor> Form;
};

} // namespace

TEST_F(MonitorWindow, DraggingTheDrawnBarMovesTheWindow)
{
    const QPoint before = Placed();
    const QPoint from = InBar();
    MoveTo(from);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 8; ++step) {
        MoveTo(from + QPoint(10 * step, 5 * step));
        WaitFor([] { return false; }, 50);
    }
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The window manager takes the move over from the first motion on.
    EXPECT_TRUE(WaitFor(
        [&] {
            const QPoint moved = Placed() - before;
            return moved.x() >= 60 && moved.y() >= 30 && moved.x() <= 80 && moved.y() <= 40;
        },
        5000))
        << "moved by " << (Placed() - before).x() << "," << (Placed() - before).y();
}

TEST_F(MonitorWindow, DoubleClickMaximisesASecondRestores)
{
    const QRect before = Form->Handle()->geometry();
    const QRect area = Screen->WorkAreaOf(Form.get());
    MoveTo(InBar());
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([&] { return Form->Handle()->geometry() == area; }, 5000))
        << "maximised to " << Form->Handle()->geometry().width() << "x"
        << Form->Handle()->geometry().height();
    EXPECT_EQ(Form->WindowState(), wsMaximized);

    WaitFor([] { return false; }, 600);
    MoveTo(InBar() + QPoint(30, 0));
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([&] { return Form->Handle()->geometry().size() == before.size(); }, 5000))
        << "restored to " << Form->Handle()->geometry().width() << "x"
        << Form->Handle()->geometry().height();
    EXPECT_EQ(Form->WindowState(), wsNormal);
}
