#pragma once
// The service manager. Services live in the system database of the platform root and are
// shared by every process that uses the same root. Starting a service runs its image path (a
// command line, see CommandLine.h) as a process in a session of its own, with the program's
// folder as current folder, no input, and its output appended to logs/<service>.log in the
// root. The service's state follows its process:
// - start pending from the start until the process calls ReportServiceRunning();
// - running while that process lives;
// - stop pending after the stop control (SIGTERM) until the process ends;
// - stopped once the process is gone, whatever ended it.
// A process is known by its id and start time, so a reused id never passes for the service.
// Deleting a running service marks it for deletion; it goes when it stops.

#include "platform/system/Handles.h"

#include <QString>

#include <vector>

namespace Sys {

constexpr unsigned SC_MANAGER_CONNECT = 0x0001;
constexpr unsigned SC_MANAGER_CREATE_SERVICE = 0x0002;
constexpr unsigned SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
constexpr unsigned SC_MANAGER_ALL_ACCESS = 0xF003F;

constexpr unsigned SERVICE_QUERY_CONFIG = 0x0001;
constexpr unsigned SERVICE_QUERY_STATUS = 0x0004;
constexpr unsigned SERVICE_START = 0x0010;
constexpr unsigned SERVICE_STOP = 0x0020;
constexpr unsigned SERVICE_DELETE = 0x10000;
constexpr unsigned SERVICE_ALL_ACCESS = 0xF01FF;

constexpr unsigned SERVICE_CONTROL_STOP = 1;
constexpr unsigned SERVICE_ACCEPT_STOP = 1;

constexpr quint32 SERVICE_STOPPED = 1;
constexpr quint32 SERVICE_START_PENDING = 2;
constexpr quint32 SERVICE_STOP_PENDING = 3;
constexpr quint32 SERVICE_RUNNING = 4;
constexpr quint32 SERVICE_CONTINUE_PENDING = 5;
constexpr quint32 SERVICE_PAUSE_PENDING = 6;
constexpr quint32 SERVICE_PAUSED = 7;

struct TServiceStatus
{
    quint32 CurrentState = SERVICE_STOPPED;
    quint32 ProcessId = 0;
    quint32 ControlsAccepted = 0;
};

// Only the local machine (an empty name) is managed; any other name fails with 1722.
SC_HANDLE OpenSCManager(const QString &machineName, unsigned access);
// Fails with 1060 when the service does not exist.
SC_HANDLE OpenService(SC_HANDLE manager, const QString &serviceName, unsigned access);
// Needs SC_MANAGER_CREATE_SERVICE; fails with 1073 when the name is taken, 1072 when the
// service of that name waits for deletion. Creates the service's registry key with ImagePath.
SC_HANDLE CreateService(SC_HANDLE manager, const QString &serviceName, const QString &displayName,
                        unsigned access, const QString &imagePath);
bool DeleteService(SC_HANDLE service);
bool CloseServiceHandle(SC_HANDLE handle);

bool QueryServiceStatusEx(SC_HANDLE service, TServiceStatus &status);
// Needs SC_MANAGER_ENUMERATE_SERVICE. Every service with its state brought up to date, as
// QueryServiceStatusEx gives it, read in one transaction: a caller that looks at many services
// reads the database once.
struct TEnumServiceStatus
{
    QString ServiceName;
    QString DisplayName;
    TServiceStatus Status;
};
bool EnumServicesStatusEx(SC_HANDLE manager, std::vector<TEnumServiceStatus> &services);
// Starts with no arguments and returns once the process runs (start pending); 1056 when it is
// not stopped, 2 when the image path names no program.
bool StartService(SC_HANDLE service);
// SERVICE_CONTROL_STOP only: 1062 when stopped, 1061 while a start or stop is pending.
// `status` receives the state after the control whenever the service could be read.
bool ControlService(SC_HANDLE service, unsigned control, TServiceStatus &status);

// How the last process started for the service ended: its exit code, or the signal that ended
// it. A supervisor records it just after the process is gone (logs/<service>.exit), and each
// start removes the record of the run before. False with 1062 while no run has ended since the
// last start (or the service never ran).
struct TServiceExit
{
    quint32 ProcessId = 0;
    bool Signaled = false;
    int Code = 0;
};
bool QueryServiceExit(SC_HANDLE service, TServiceExit &exit);
// The file that collects the service's standard output and error over all its runs.
QString ServiceLogFile(const QString &serviceName);

// Service side: the calling process tells the manager that its service is running. Fails with
// 1063 when the caller is not the process of a service that is starting.
bool ReportServiceRunning();

} // namespace Sys
