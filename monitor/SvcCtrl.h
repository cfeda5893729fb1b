#pragma once
// Service control of the REST server instances: the service's name and executable, its state
// and process id, start and stop with a wait for the outcome, killing its process, install and
// uninstall through the instance's own service executable, and the HTTP health probe of its
// server. No routine raises for a failed system call: each returns a success flag and an error
// text told as "<call>: <system message>". Every handle is closed by the routine that opened it,
// so the sweep thread and the main thread may call these at the same time.

#include "platform/system/Handles.h"

#include <QString>

struct TSvcInfo
{
    bool Found = false;
    quint32 State = 1;
    quint32 PID = 0;
    QString StateText;
    QString LastError;
};

enum THealthKind { hkResponded, hkTimeout, hkConnError };

struct THealthInfo
{
    THealthKind Kind = hkConnError;
    qint32 StatusCode = 0;
    QString Detail;
};

namespace SvcCtrl {

QString ServiceStateText(quint32 state);
QString ServiceNameForSuffix(const QString &suffix);
QString ServiceExePath(const QString &folder);

// Empty for the local machine (empty, "." or "localhost"), else the name with "\\" in front.
QString NormalizeMachineName(const QString &machine);
Sys::SC_HANDLE OpenServiceManager(const QString &machine, unsigned access);

TSvcInfo QueryService(const QString &machine, const QString &service);
// Waits first for an earlier stop to end, then for the start: up to twice the limit in all.
bool StartServiceAndWait(const QString &machine, const QString &service, quint32 limitMs,
                         QString &error);
// A service that is stopped already ends with success and the failed stop control's text.
bool StopServiceAndWait(const QString &machine, const QString &service, quint32 limitMs,
                        QString &error);
// Does not wait for the process to end.
bool KillProcessById(quint32 pid, QString &error);
bool KillService(const QString &machine, const QString &service, QString &error);

// Runs the command line with no window; after the limit the process is left running. The exit
// code is reported, not judged.
bool RunHiddenAndWait(const QString &commandLine, const QString &folder, quint32 limitMs,
                      QString &error, quint32 &exitCode);
bool SetServiceImagePath(const QString &service, const QString &imagePath, QString &error);
// True when the service does not exist or is gone within the limit.
bool WaitServiceGone(const QString &service, quint32 limitMs);
// The service's image path (its command line) from the registry, and the program it runs;
// empty when the service has none.
QString ServiceImagePath(const QString &service);
QString ServiceImageExe(const QString &service);
// True when the service does not exist or runs this folder's executable; otherwise false with
// a text that names the executable it runs, so that one instance never acts on another's
// service.
bool CheckServiceOwner(const QString &folder, const QString &service, QString &error);
// A folder with a double quote is refused like an unsafe suffix. The install counts only once
// the service exists and its image path names this folder's executable; a service of the same
// name that runs another folder's executable is refused by both.
bool InstallService(const QString &folder, const QString &suffix, QString &error);
// The uninstall counts once the service manager no longer knows the service, given
// goneLimitMs to drop it (a test of a service that stays shortens the wait).
constexpr quint32 kServiceGoneLimitMs = 10000;
bool UninstallService(const QString &folder, const QString &suffix, QString &error,
                      quint32 goneLimitMs = kServiceGoneLimitMs);

// The server's health address on the loopback interface.
QString HealthUrl(int port, bool https);
// One GET of the address; only whether and how the server answered counts.
THealthInfo ProbeHealth(const QString &url, int timeoutMs, const QString &user,
                        const QString &password);

} // namespace SvcCtrl
