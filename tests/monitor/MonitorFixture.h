#pragma once
// Ground of the monitor's tests: the system layer's fixture (own platform root, instance
// folders, processes killed in teardown) plus installed and started testbed services.

#include "system/SystemFixture.h"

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
};
