/*
 * Installs and starts services through SvcCtrl, prepares their folders, and runs a sweep thread to
 * its end. The service name is worked out from the suffix alone, so InstallAndStart and ItemFor
 * given the same suffix mean the same service. A sweep hands its items over in OnTerminate while
 * WaitWithEvents keeps the main thread's events running. A failed install, start or sweep wait is
 * recorded with EXPECT, so the helper still returns and the test goes on.
 */
#include "MonitorFixture.h"

#include "monitor/SvcCtrl.h"

#include "toolkit/WaitFor.h"

#include <QFile>

#include <memory>

QString MonitorFixture::InstallAndStart(const QString &folder, const QString &suffix)
{
    const QString service = SvcCtrl::ServiceNameForSuffix(suffix);
    QString error;
    EXPECT_TRUE(SvcCtrl::InstallService(folder, suffix, error)) << qPrintable(error);
    EXPECT_TRUE(SvcCtrl::StartServiceAndWait({}, service, 20000, error)) << qPrintable(error);
    return service;
}

bool MonitorFixture::WaitForState(const QString &service, quint32 state)
{
    return WaitUntil([&] { return SvcCtrl::QueryService({}, service).State == state; });
}

bool MonitorFixture::MakeCertificate(const QString &folder)
{
    return RunToEnd(QStringLiteral("openssl req -x509 -newkey rsa:2048 -nodes -days 2 "
                                   "-subj /CN=127.0.0.1 -keyout server.key -out server.crt"),
                    folder) == 0;
}

bool MonitorFixture::ReplaceExeWithNoOp(const QString &folder)
{
    const QString exe = SvcCtrl::ServiceExePath(folder);
    // QFile::copy does not overwrite, so the old executable has to go first.
    QFile::remove(exe);
    return QFile::copy(QStringLiteral("/bin/true"), exe);
}

TSweepItem MonitorFixture::ItemFor(const QString &folder, const QString &suffix, qint32 failIn)
{
    TSweepItem item;
    item.Folder = folder;
    item.Sufix = suffix;
    item.Svc = SvcCtrl::ServiceNameForSuffix(suffix);
    item.FailIn = failIn;
    return item;
}

std::vector<TSweepItem> MonitorFixture::RunSweep(TMonitorThread *thread)
{
    // Shared with the termination event, which may outlive a wait that gave up.
    struct TOutcome
    {
        std::vector<TSweepItem> Items;
        bool Finished = false;
    };
    const auto outcome = std::make_shared<TOutcome>();
    // The thread deletes itself, so the items are copied out in OnTerminate and the pointer must
    // not be used after Start.
    thread->SetFreeOnTerminate(true);
    thread->OnTerminate = [outcome](TThread *ended) {
        outcome->Items = static_cast<TMonitorThread *>(ended)->Items;
        outcome->Finished = true;
    };
    thread->Start();
    EXPECT_TRUE(WaitWithEvents([&] { return outcome->Finished; }, 120000));
    // Still empty when the wait gave up before the thread ended.
    return outcome->Items;
}

std::vector<TSweepItem> MonitorFixture::RunSweep(const std::vector<TSweepItem> &items,
                                                 bool withActions, bool autoStart, bool killStuck,
                                                 qint32 timeoutMs)
{
    return RunSweep(new TMonitorThread(items, withActions, autoStart, killStuck, timeoutMs));
}

// The condition is asked once more after the limit, so one that came true during the last sleep
// still counts.
bool WaitWithEvents(const std::function<bool()> &condition, int limitMs)
{
    // Sleeps between looks instead of waking every few milliseconds: the services and windows
    // waited for need the processor the wait would take.
    return WaitFor(condition, limitMs) || condition();
}
