#pragma once
// Service control of the REST server instances: the service's name and executable, its state
// and process id, start and stop with a wait for the outcome, killing its process, install and
// uninstall through the instance's own service executable, and the HTTP health probe of its
// server. No routine raises for a failed system call: each returns a success flag and an error
// text told as "<call>: <system message>". Every handle is closed by the routine that opened it,
// so the sweep thread and the main thread may call these at the same time.

#include "platform/rtl/CurlEasy.h"
#include "platform/system/Handles.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <unordered_map>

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
// Every service of the machine as QueryService gives it, by name (letter case is not told apart
// in ASCII, as the service manager does not), read from the service database once. False with
// the error's text when the manager cannot list them.
using TSvcStates = QHash<QString, TSvcInfo>;
bool QueryServices(const QString &machine, TSvcStates &states, QString &error);
// The key of a service's name in TSvcStates.
QString ServiceKey(const QString &service);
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

// The probes' curl handles, one per address, kept from one sweep to the next: a handle keeps its
// connection open where the server allows it, and its set-up is not made again. A probe takes
// the address's handle out while it runs, so sweeps on several threads never share one.
class TProbeConnections
{
public:
    TProbeConnections();
    ~TProbeConnections();
    TProbeConnections(const TProbeConnections &) = delete;
    TProbeConnections &operator=(const TProbeConnections &) = delete;

    // The address's handle (a new one when none is kept), reset to no options.
    TCurlHandle Take(const QString &url);
    // Keeps the handle for the address's next probe. Beyond kMaxKept addresses (a list whose
    // ports keep changing), the handle is freed instead.
    void Give(const QString &url, TCurlHandle handle);
    int Kept() const;

    static constexpr int kMaxKept = 256;

private:
    mutable std::mutex FLock;
    std::unordered_map<QString, TCurlHandle> FHandles;
};

// One GET of the address; only whether and how the server answered counts. With connections,
// the address's kept handle makes the request.
THealthInfo ProbeHealth(const QString &url, int timeoutMs, const QString &user,
                        const QString &password, TProbeConnections *connections = nullptr);

} // namespace SvcCtrl
