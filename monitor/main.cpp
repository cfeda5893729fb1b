// Entry point of the monitor: the application, the framework's modules, the main window and the
// message loop. The program reads no command line.
#include "framework/startup/KvxFrameworkModules.h"
#include "monitor/MainServiceMonitor.h"
#include "platform/rtl/StopFlag.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/FrameworkInit.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The stop flag ends every wait and probe of the workers within about a second; a worker that
// still runs after this is left behind rather than keeping a closed program alive.
constexpr int kWorkersLimitMs = 1500;

int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    // Set here as well as after the loop: a wait of the main thread (a service start under the
    // hourglass) keeps the loop from reading the pipe until it ends.
    StopFlag::RequestStop();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// A logout, a service stop or Ctrl+C ends the message loop like closing the window, so the
// settings and the instance list are saved on the way out instead of being lost.
void EndLoopOnTerminationSignals(QObject *owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[0], &byte, 1);
        Application->Terminate();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    EndLoopOnTerminationSignals(&app);
    AddKvxFrameworkModules();
    FrameworkInit();
    Application->Initialize();
    Application->SetShowMainFormOnTaskBar(false);
    Application->SetTitle(QStringLiteral("KX Rest Service Monitor"));
    Application->CreateForm<TfrmServiceMonitor>();
    Application->Run();
    // The window is closed: no sweep or load may start or kill anything from now on, and every
    // wait and probe gives up. The form's teardown then saves the settings and the list.
    StopFlag::RequestStop();
    FrameworkDone();
    // A worker still running would outlive the objects it reports to: let it end first, and
    // when one does not end in time, leave without running the static destructors it may use.
    if (!MainServiceMonitor::WaitForWorkers(kWorkersLimitMs)) {
        std::fflush(nullptr);
        _exit(0);
    }
    return 0;
}
