#pragma once
// Ground of the monitor's tests: the system layer's fixture (own platform root, instance
// folders, processes killed in teardown) plus installed and started testbed services.

#include "monitor/MonitorThread.h"
#include "system/SystemFixture.h"

#include <functional>
#include <vector>

class MonitorFixture : public SystemFixture
{
protected:
    // Installs the instance's service through the monitor's own routine and starts it; the
    // service name is returned. Fails the test when either step fails.
    QString InstallAndStart(const QString &folder, const QString &suffix);
    // Waits until the service manager reports this state.
    static bool WaitForState(const QString &service, quint32 state);
    // Makes a self-signed certificate and key in the instance folder for its HTTPS server.
    static bool MakeCertificate(const QString &folder);
    // Puts a program that does nothing in place of the service executable.
    static bool ReplaceExeWithNoOp(const QString &folder);
    // A sweep item for the instance as the main form makes it from a fresh row.
    static TSweepItem ItemFor(const QString &folder, const QString &suffix, qint32 failIn = 0);

    // Runs the thread (which frees itself) to its end and returns its items, read in its
    // termination event on the main thread.
    static std::vector<TSweepItem> RunSweep(TMonitorThread *thread);
    static std::vector<TSweepItem> RunSweep(const std::vector<TSweepItem> &items, bool withActions,
                                            bool autoStart, bool killStuck, qint32 timeoutMs);
};

// Polls the condition while the main thread's events run, until it holds or the limit passes.
bool WaitWithEvents(const std::function<bool()> &condition, int limitMs = 60000);
