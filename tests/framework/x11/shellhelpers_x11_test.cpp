// The desktop utilities' window routines against another program's window, under a real X
// server and window manager: the main window of a process is found, also while minimised, and
// activation restores it and makes it the active window.
#include "framework/shell/ShellHelpers.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/X11Clients.h"
#include "toolkit/WaitFor.h"

#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

std::optional<X11::TClientWindow> Client(quintptr window)
{
    for (const X11::TClientWindow &client : X11::ClientWindows())
        if (client.Window == window)
            return client;
    return std::nullopt;
}

TEST(ShellHelpersX11, WindowRoutinesActOnAnotherProcessesWindow)
{
    ASSERT_TRUE(X11::Available());
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX_ARG_RECORDER_WINDOW"), QStringLiteral("Other"));
    env.remove(QStringLiteral("KX_ARG_RECORD"));
    other.setProcessEnvironment(env);
    other.start(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/kx_arg_recorder"), {});
    ASSERT_TRUE(other.waitForStarted());
    const pid_t pid = static_cast<pid_t>(other.processId());

    quintptr window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = FindProcessMainWindow(pid)) != 0; }, 20000));
    EXPECT_EQ(FindProcessMainWindow(pid + 100000), 0u);

    // Our own window takes the focus first, so that the other one has to be brought back.
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr));
    form->SetBounds(500, 300, 200, 150);
    form->Show();
    const quintptr own = form->Handle()->winId();
    ASSERT_TRUE(WaitFor([&] { return Client(own).has_value(); }, 20000));
    ASSERT_TRUE(ForceForegroundWindow(own));
    EXPECT_EQ(X11::ActiveWindow(), own);

    EXPECT_TRUE(ForceForegroundWindow(window));
    EXPECT_EQ(X11::ActiveWindow(), window);
    EXPECT_TRUE(ForceForegroundWindow(window)); // already active: at once

    // Minimised, it is still the process's main window, and activation restores it.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowminimize"), QString::number(window)});
    ASSERT_TRUE(WaitFor([&] { return Client(window) && Client(window)->Hidden; }, 10000));
    EXPECT_EQ(FindProcessMainWindow(pid), window);
    EXPECT_TRUE(ForceForegroundWindow(window));
    EXPECT_TRUE(WaitFor([&] { return Client(window) && !Client(window)->Hidden; }, 5000));
    EXPECT_EQ(X11::ActiveWindow(), window);

    other.kill();
    other.waitForFinished();
    EXPECT_TRUE(WaitFor([&] { return !Client(window).has_value(); }, 10000));
    EXPECT_FALSE(ForceForegroundWindow(window));
}

} // namespace
