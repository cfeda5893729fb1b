// The fixture's teardown, run by hand on a test that leaves a service running which takes its
// time to stop and a program of its own still running: nothing of it may outlive the teardown.

#include "SystemFixture.h"

#include "platform/system/Processes.h"
#include "platform/system/Services.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {

class LeavesThingsRunning : public SystemFixture
{
public:
    using SystemFixture::MakeInstance;
    using SystemFixture::Root;
    using SystemFixture::SetUp;
    using SystemFixture::TearDown;

private:
    void TestBody() override {}
};

// Running, and not merely waiting to be reaped.
bool Alive(quint32 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

quint32 ServicePid(const QString &name)
{
    const Sys::THandle manager(Sys::OpenSCManager({}, Sys::SC_MANAGER_CONNECT));
    const Sys::THandle service(Sys::OpenService(manager.Get(), name, Sys::SERVICE_QUERY_STATUS));
    Sys::TServiceStatus status;
    return service && Sys::QueryServiceStatusEx(service.Get(), status) &&
                   status.CurrentState == Sys::SERVICE_RUNNING
               ? status.ProcessId
               : 0;
}

} // namespace

TEST(SystemFixtureTeardown, StopsAndDeletesServicesAndEndsProcesses)
{
    const QByteArray outerRoot = qgetenv("KX_PLATFORM_ROOT");
    quint32 servicePid = 0;
    quint32 programPid = 0;
    {
        LeavesThingsRunning test;
        test.SetUp();
        // Ignores a stop for a minute: only a kill ends it in time.
        const QString folder = test.MakeInstance(QStringLiteral("slow"), FreePort(),
                                                 QStringLiteral("StopDelayMs=60000"));
        ASSERT_EQ(
            RunToEnd(QStringLiteral("\"%1/KXQRestService.exe\" /install s").arg(folder), folder),
            0);
        const Sys::THandle manager(Sys::OpenSCManager({}, Sys::SC_MANAGER_CONNECT));
        const Sys::THandle service(
            Sys::OpenService(manager.Get(), QStringLiteral("KXQService_s"), Sys::SERVICE_START));
        ASSERT_TRUE(Sys::StartService(service.Get()));
        ASSERT_TRUE(WaitUntil([&] { return ServicePid(QStringLiteral("KXQService_s")) != 0; }));
        servicePid = ServicePid(QStringLiteral("KXQService_s"));
        // A program the test started from its folder, as the monitor's program tests do.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), folder + QStringLiteral("/sleeper")));
        Sys::TProcessInformation info;
        ASSERT_TRUE(Sys::CreateProcess(QStringLiteral("\"%1/sleeper\" 600").arg(folder), folder,
                                       false, info));
        const Sys::THandle process(info.hProcess);
        programPid = info.dwProcessId;
        ASSERT_TRUE(Alive(programPid));

        QElapsedTimer timer;
        timer.start();
        test.TearDown();
        // Half the minute the service would take to stop: it was killed, not waited for.
        EXPECT_LT(timer.elapsed(), 30000);
        EXPECT_FALSE(::testing::Test::HasFailure()) << "the teardown found something left";
        // The test's root keeps no service.
        const QByteArray restored = qgetenv("KX_PLATFORM_ROOT");
        qputenv("KX_PLATFORM_ROOT", QFile::encodeName(test.Root()));
        const Sys::THandle after(Sys::OpenSCManager({}, Sys::SC_MANAGER_CONNECT));
        EXPECT_FALSE(Sys::THandle(Sys::OpenService(after.Get(), QStringLiteral("KXQService_s"),
                                                   Sys::SERVICE_QUERY_STATUS)));
        qputenv("KX_PLATFORM_ROOT", restored);
    }
    EXPECT_EQ(qgetenv("KX_PLATFORM_ROOT"), outerRoot);
    EXPECT_FALSE(Alive(servicePid));
    EXPECT_FALSE(Alive(programPid));
}
