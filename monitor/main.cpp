// Entry point of the monitor: the application, the framework's modules, the main window and the
// message loop. The program reads no command line.
#include "monitor/MainServiceMonitor.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/FrameworkInit.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// Long enough for a sweep to finish the instance it is on and for an event-log load to reach
// its own time limit.
constexpr int kWorkersLimitMs = 20000;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FrameworkInit();
    Application->Initialize();
    Application->SetShowMainFormOnTaskBar(false);
    Application->SetTitle(QStringLiteral("KX Rest Service Monitor"));
    Application->CreateForm<TfrmServiceMonitor>();
    Application->Run();
    FrameworkDone();
    // A worker still running would outlive the objects it reports to: let it end first, and
    // when one does not end in time, leave without running the static destructors it may use.
    if (!MainServiceMonitor::WaitForWorkers(kWorkersLimitMs)) {
        std::fflush(nullptr);
        _exit(0);
    }
    return 0;
}
