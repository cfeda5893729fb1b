#include "monitor/SvcCtrl.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/CurlEasy.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StopFlag.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Ticks.h"
#include "platform/system/CommandLine.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "platform/system/Services.h"
#include "platform/system/SysErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>

namespace SvcCtrl {

namespace {

constexpr quint32 kPendingPollMs = 500;
constexpr quint32 kGonePollMs = 300;
constexpr quint32 kRunLimitMs = 60000;
constexpr quint32 kRunPollMs = 50;
// The service's supervisor records how its process ended just after the process is gone.
constexpr quint32 kExitRecordLimitMs = 2000;
constexpr qint64 kLogTailBytes = 4096;

const QString kStoppedText = QStringLiteral("Intrerupt: monitorul se inchide");

// "<call>: <message>" for the calling thread's last error.
QString SysFailure(const char *call)
{
    return QLatin1String(call) + QStringLiteral(": ") + Sys::SysErrorMessage(Sys::GetLastError());
}

uint64_t ElapsedSince(uint64_t start)
{
    return GetTickCount64() - start;
}

// The manager and one service of it, both closed when this goes out of scope.
struct TOpenService
{
    Sys::THandle Manager;
    Sys::THandle Service;
};

bool OpenForControl(const QString &machine, const QString &service, unsigned access,
                    TOpenService &open, QString &error)
{
    open.Manager.Reset(OpenServiceManager(machine, Sys::SC_MANAGER_CONNECT));
    if (!open.Manager) {
        error = SysFailure("OpenSCManager");
        return false;
    }
    open.Service.Reset(Sys::OpenService(open.Manager.Get(), service, access));
    if (!open.Service) {
        error = SysFailure("OpenService");
        return false;
    }
    return true;
}

// Sleeps one poll interval; false, with the reason, when the program is ending meanwhile.
bool PollPause(quint32 milliseconds, QString &error)
{
    if (StopFlag::SleepUnlessStopped(milliseconds))
        return true;
    error = kStoppedText;
    return false;
}

// Polls the service until it reaches the state or the limit passes. A status that cannot be
// read ends the wait with the reason, so a failure never comes without a text. When `onStopped`
// is given, a service seen stopped ends the wait at once with its text.
bool WaitForState(Sys::SC_HANDLE service, quint32 state, quint32 limitMs,
                  const QString &timeoutText, QString &error,
                  const std::function<QString()> &onStopped = {})
{
    const uint64_t start = GetTickCount64();
    for (;;) {
        Sys::TServiceStatus status;
        if (!Sys::QueryServiceStatusEx(service, status)) {
            error = SysFailure("QueryServiceStatusEx");
            return false;
        }
        if (status.CurrentState == state)
            return true;
        if (onStopped && status.CurrentState == Sys::SERVICE_STOPPED) {
            error = onStopped();
            return false;
        }
        if (ElapsedSince(start) > limitMs) {
            error = timeoutText;
            return false;
        }
        if (!PollPause(kPendingPollMs, error))
            return false;
    }
}

// "cod de iesire N" or "semnal N" for how the service's last process ended, once its record is
// there.
QString ExitText(Sys::SC_HANDLE service)
{
    Sys::TServiceExit ended;
    const uint64_t start = GetTickCount64();
    while (!Sys::QueryServiceExit(service, ended)) {
        if (ElapsedSince(start) >= kExitRecordLimitMs || !StopFlag::SleepUnlessStopped(20))
            return QStringLiteral("cod de iesire necunoscut");
    }
    return ended.Signaled ? QStringLiteral("semnal ") + QString::number(ended.Code)
                          : QStringLiteral("cod de iesire ") + QString::number(ended.Code);
}

// The last line that is not blank among what the service wrote after `fromOffset`.
QString LastLogLine(const QString &logFile, qint64 fromOffset)
{
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    file.seek(qMax(fromOffset, size - kLogTailBytes));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString trimmed = line->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

// The failure of a start whose service ended before it ran: how its process ended and the last
// line it wrote, which usually says why.
QString DiedWhileStarting(Sys::SC_HANDLE service, const QString &logFile, qint64 logOffset)
{
    QString text = QStringLiteral("Serviciul s-a oprit in timpul pornirii (") + ExitText(service) +
                   QLatin1Char(')');
    const QString line = LastLogLine(logFile, logOffset);
    text += line.isEmpty() ? QStringLiteral(", fara mesaj in jurnal") : QStringLiteral(": ") + line;
    return text;
}

// A suffix goes into a command line and a service name: anything that would split the one or
// make the other invalid is refused before the service executable runs.
bool CheckSuffix(const QString &trimmedSuffix, QString &error)
{
    for (const QChar c : trimmedSuffix) {
        if (c.unicode() < 33 || c.unicode() == 127 || c == QLatin1Char('"') ||
            c == QLatin1Char('\\') || c == QLatin1Char('/')) {
            error = QStringLiteral("Sufix invalid (fara spatii, ghilimele, \\, / sau caractere "
                                   "de control): ") +
                    trimmedSuffix;
            return false;
        }
    }
    return true;
}

QString QuotedExe(const QString &exePath)
{
    return QLatin1Char('"') + exePath + QLatin1Char('"');
}

// The folder goes into the command line inside double quotes: one of its own would end them.
bool CheckFolder(const QString &folder, QString &error)
{
    if (folder.contains(QLatin1Char('"'))) {
        error = QStringLiteral("Folder invalid (fara ghilimele): ") + folder;
        return false;
    }
    return true;
}

// The checks that install and uninstall share before the service executable runs.
bool CheckServiceExe(const QString &folder, const QString &exePath, const QString &trimmedSuffix,
                     QString &error)
{
    if (!CheckSuffix(trimmedSuffix, error) || !CheckFolder(folder, error))
        return false;
    if (!FileExists(exePath)) {
        error = QStringLiteral("Nu exista executabilul: ") + exePath;
        return false;
    }
    return true;
}

// One file however it is written: the paths are compared as the file system resolves them.
bool SameFile(const QString &a, const QString &b)
{
    const auto resolved = [](const QString &path) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return resolved(a) == resolved(b);
}

// Runs the service executable with "/install" or "/uninstall" and the suffix.
bool RunServiceExe(const QString &folder, const QString &exePath, const QString &trimmedSuffix,
                   const QString &command, QString &error)
{
    QString commandLine = QuotedExe(exePath) + QLatin1Char(' ') + command;
    if (!trimmedSuffix.isEmpty())
        commandLine += QLatin1Char(' ') + trimmedSuffix;
    quint32 exitCode = 0;
    return RunHiddenAndWait(commandLine, folder, kRunLimitMs, error, exitCode);
}

} // namespace

QString ServiceStateText(quint32 state)
{
    switch (state) {
    case Sys::SERVICE_STOPPED:
        return QStringLiteral("Oprit");
    case Sys::SERVICE_START_PENDING:
        return QStringLiteral("Pornire in curs");
    case Sys::SERVICE_STOP_PENDING:
        return QStringLiteral("Oprire in curs");
    case Sys::SERVICE_RUNNING:
        return QStringLiteral("Pornit");
    case Sys::SERVICE_CONTINUE_PENDING:
        return QStringLiteral("Continuare in curs");
    case Sys::SERVICE_PAUSE_PENDING:
        return QStringLiteral("Pauza in curs");
    case Sys::SERVICE_PAUSED:
        return QStringLiteral("Pauzat");
    default:
        return QStringLiteral("Necunoscut (") + QString::number(state) + QLatin1Char(')');
    }
}

QString ServiceNameForSuffix(const QString &suffix)
{
    const QString trimmed = Trim(suffix);
    return trimmed.isEmpty() ? QStringLiteral("KXQService")
                             : QStringLiteral("KXQService_") + trimmed;
}

QString ServiceExePath(const QString &folder)
{
    return IncludeTrailingPathDelimiter(folder) + QStringLiteral("KXQRestService.exe");
}

QString NormalizeMachineName(const QString &machine)
{
    const QString trimmed = Trim(machine);
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") ||
        trimmed.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return {};
    if (trimmed.startsWith(QLatin1String("\\\\")))
        return trimmed;
    return QStringLiteral("\\\\") + trimmed;
}

Sys::SC_HANDLE OpenServiceManager(const QString &machine, unsigned access)
{
    return Sys::OpenSCManager(NormalizeMachineName(machine), access);
}

TSvcInfo QueryService(const QString &machine, const QString &service)
{
    TSvcInfo info;
    const Sys::THandle manager(OpenServiceManager(machine, Sys::SC_MANAGER_CONNECT));
    if (!manager) {
        info.LastError = SysFailure("OpenSCManager");
        info.StateText = info.LastError;
        return info;
    }
    const Sys::THandle handle(Sys::OpenService(manager.Get(), service, Sys::SERVICE_QUERY_STATUS));
    if (!handle) {
        info.LastError = SysFailure("OpenService");
        info.StateText = QStringLiteral("Neinstalat / negasit");
        return info;
    }
    Sys::TServiceStatus status;
    if (!Sys::QueryServiceStatusEx(handle.Get(), status)) {
        info.LastError = SysFailure("QueryServiceStatusEx");
        info.StateText = info.LastError;
        return info;
    }
    info.Found = true;
    info.State = status.CurrentState;
    info.PID = status.ProcessId;
    info.StateText = ServiceStateText(info.State);
    return info;
}

QString ServiceKey(const QString &service)
{
    QString key = service;
    for (QChar &c : key) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return key;
}

bool QueryServices(const QString &machine, TSvcStates &states, QString &error)
{
    states.clear();
    const Sys::THandle manager(OpenServiceManager(machine, Sys::SC_MANAGER_ENUMERATE_SERVICE));
    if (!manager) {
        error = SysFailure("OpenSCManager");
        return false;
    }
    std::vector<Sys::TEnumServiceStatus> services;
    if (!Sys::EnumServicesStatusEx(manager.Get(), services)) {
        error = SysFailure("EnumServicesStatusEx");
        return false;
    }
    for (const Sys::TEnumServiceStatus &service : services) {
        TSvcInfo info;
        info.Found = true;
        info.State = service.Status.CurrentState;
        info.PID = service.Status.ProcessId;
        info.StateText = ServiceStateText(info.State);
        states.insert(ServiceKey(service.ServiceName), info);
    }
    return true;
}

bool StartServiceAndWait(const QString &machine, const QString &service, quint32 limitMs,
                         QString &error)
{
    error.clear();
    TOpenService open;
    if (!OpenForControl(machine, service, Sys::SERVICE_QUERY_STATUS | Sys::SERVICE_START, open,
                        error))
        return false;
    Sys::TServiceStatus status;
    if (!Sys::QueryServiceStatusEx(open.Service.Get(), status)) {
        error = SysFailure("QueryServiceStatusEx");
        return false;
    }
    if (status.CurrentState == Sys::SERVICE_RUNNING)
        return true;

    const uint64_t stopWaitStart = GetTickCount64();
    while (status.CurrentState == Sys::SERVICE_STOP_PENDING) {
        if (!PollPause(kPendingPollMs, error))
            return false;
        if (ElapsedSince(stopWaitStart) > limitMs) {
            error = QStringLiteral("Timeout asteptand oprirea anterioara");
            return false;
        }
        // An unreadable status ends this wait; the start request below tells what is wrong.
        if (!Sys::QueryServiceStatusEx(open.Service.Get(), status))
            break;
    }

    // An ending program starts nothing: another copy of it may be running already.
    if (StopFlag::StopRequested()) {
        error = kStoppedText;
        return false;
    }
    const QString logFile = Sys::ServiceLogFile(service);
    const qint64 logOffset = QFile(logFile).size();
    if (!Sys::StartService(open.Service.Get())) {
        error = SysFailure("StartService");
        return false;
    }

    // Stopped after the start request means the service died while starting: waiting on for
    // the limit would only hide why.
    return WaitForState(open.Service.Get(), Sys::SERVICE_RUNNING, limitMs,
                        QStringLiteral("Timeout la pornire"), error,
                        [&] { return DiedWhileStarting(open.Service.Get(), logFile, logOffset); });
}

bool StopServiceAndWait(const QString &machine, const QString &service, quint32 limitMs,
                        QString &error)
{
    error.clear();
    TOpenService open;
    if (!OpenForControl(machine, service, Sys::SERVICE_QUERY_STATUS | Sys::SERVICE_STOP, open,
                        error))
        return false;
    Sys::TServiceStatus status;
    if (!Sys::ControlService(open.Service.Get(), Sys::SERVICE_CONTROL_STOP, status))
        error = SysFailure("ControlService(STOP)");

    // A failed stop control (the service was stopped already, say) still waits: the outcome
    // is the state the service comes to.
    return WaitForState(open.Service.Get(), Sys::SERVICE_STOPPED, limitMs,
                        QStringLiteral("Timeout la oprire (posibil agatat)"), error);
}

bool KillProcessById(quint32 pid, QString &error)
{
    error.clear();
    if (pid == 0) {
        error = QStringLiteral("PID invalid (0) - serviciul nu ruleaza");
        return false;
    }
    const Sys::THandle process(Sys::OpenProcess(Sys::PROCESS_TERMINATE, pid));
    if (!process) {
        error = SysFailure("OpenProcess");
        return false;
    }
    if (!Sys::TerminateProcess(process.Get(), 1)) {
        error = SysFailure("TerminateProcess");
        return false;
    }
    return true;
}

bool KillService(const QString &machine, const QString &service, QString &error)
{
    error.clear();
    const TSvcInfo info = QueryService(machine, service);
    if (!info.Found) {
        error = info.LastError;
        return false;
    }
    if (info.PID == 0) {
        error = QStringLiteral("Serviciul nu ruleaza (fara PID)");
        return false;
    }
    return KillProcessById(info.PID, error);
}

bool RunHiddenAndWait(const QString &commandLine, const QString &folder, quint32 limitMs,
                      QString &error, quint32 &exitCode)
{
    error.clear();
    Sys::TProcessInformation info;
    if (!Sys::CreateProcess(commandLine, folder, false, info)) {
        error = SysFailure("CreateProcess");
        return false;
    }
    const Sys::THandle process(info.hProcess);
    const uint64_t start = GetTickCount64();
    while (Sys::WaitForSingleObject(process.Get(), kRunPollMs) == Sys::WAIT_TIMEOUT) {
        if (StopFlag::StopRequested()) {
            error = kStoppedText;
            return false;
        }
        if (ElapsedSince(start) >= limitMs) {
            error = QStringLiteral("Timeout la executie");
            return false;
        }
    }
    Sys::GetExitCodeProcess(process.Get(), exitCode);
    return true;
}

bool SetServiceImagePath(const QString &service, const QString &imagePath, QString &error)
{
    error.clear();
    Sys::HKEY key = 0;
    if (!Sys::RegOpenKeyEx(Sys::HKEY_LOCAL_MACHINE,
                           QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\") + service,
                           Sys::KEY_READ | Sys::KEY_WRITE, key)) {
        error = QStringLiteral("Nu gasesc cheia serviciului in registri: ") + service +
                QStringLiteral(" (instalarea a esuat?)");
        return false;
    }
    const Sys::THandle keyHandle(key);
    if (!Sys::RegSetExpandStringValue(key, QStringLiteral("ImagePath"), imagePath)) {
        error = SysFailure("RegSetValueEx");
        return false;
    }
    return true;
}

bool WaitServiceGone(const QString &service, quint32 limitMs)
{
    const Sys::THandle manager(OpenServiceManager({}, Sys::SC_MANAGER_CONNECT));
    if (!manager)
        return true;
    const uint64_t start = GetTickCount64();
    for (;;) {
        const Sys::THandle handle(
            Sys::OpenService(manager.Get(), service, Sys::SERVICE_QUERY_STATUS));
        if (!handle)
            return true;
        if (ElapsedSince(start) >= limitMs || !StopFlag::SleepUnlessStopped(kGonePollMs))
            return false;
    }
}

QString ServiceImagePath(const QString &service)
{
    Sys::HKEY key = 0;
    if (!Sys::RegOpenKeyEx(Sys::HKEY_LOCAL_MACHINE,
                           QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\") + service,
                           Sys::KEY_READ, key))
        return {};
    const Sys::THandle keyHandle(key);
    QString imagePath;
    if (!Sys::RegQueryStringValue(key, QStringLiteral("ImagePath"), imagePath))
        return {};
    return imagePath;
}

QString ServiceImageExe(const QString &service)
{
    return Sys::CommandLineToArgs(ServiceImagePath(service)).value(0);
}

bool CheckServiceOwner(const QString &folder, const QString &service, QString &error)
{
    error.clear();
    const QString imageExe = ServiceImageExe(service);
    if (imageExe.isEmpty() || SameFile(imageExe, ServiceExePath(folder)))
        return true;
    error = QStringLiteral("Serviciul ") + service + QStringLiteral(" apartine altei instante: ") +
            imageExe;
    return false;
}

bool InstallService(const QString &folder, const QString &suffix, QString &error)
{
    error.clear();
    const QString trimmed = Trim(suffix);
    const QString service = ServiceNameForSuffix(trimmed);
    const QString exePath = ServiceExePath(folder);
    if (!CheckServiceExe(folder, exePath, trimmed, error) ||
        !CheckServiceOwner(folder, service, error))
        return false;
    // An earlier uninstall may still be removing the service of the same name.
    WaitServiceGone(service, kServiceGoneLimitMs);
    if (!RunServiceExe(folder, exePath, trimmed, QStringLiteral("/install"), error))
        return false;
    if (!trimmed.isEmpty() &&
        !SetServiceImagePath(service, QuotedExe(exePath) + QStringLiteral(" /name ") + trimmed,
                             error))
        return false;
    // The executable's exit code says nothing reliable: the install counts once the service
    // exists and runs this folder's executable, not another instance's.
    if (!QueryService({}, service).Found) {
        error =
            QStringLiteral("Serviciul ") + service + QStringLiteral(" nu exista dupa instalare");
        return false;
    }
    const QString imageExe = ServiceImageExe(service);
    if (!SameFile(imageExe, exePath)) {
        error = QStringLiteral("Serviciul ") + service +
                QStringLiteral(" ruleaza alt executabil dupa instalare: ") + imageExe;
        return false;
    }
    return true;
}

bool UninstallService(const QString &folder, const QString &suffix, QString &error,
                      quint32 goneLimitMs)
{
    error.clear();
    const QString trimmed = Trim(suffix);
    const QString exePath = ServiceExePath(folder);
    if (!CheckServiceExe(folder, exePath, trimmed, error) ||
        !CheckServiceOwner(folder, ServiceNameForSuffix(trimmed), error) ||
        !RunServiceExe(folder, exePath, trimmed, QStringLiteral("/uninstall"), error))
        return false;
    // The executable's exit code says nothing reliable, so the service manager is asked: a run
    // that left the service in place (no rights, say) is a failure.
    if (!WaitServiceGone(ServiceNameForSuffix(trimmed), goneLimitMs)) {
        error = QStringLiteral("Serviciul exista inca dupa dezinstalare");
        return false;
    }
    return true;
}

QString HealthUrl(int port, bool https)
{
    return (https ? QStringLiteral("https://") : QStringLiteral("http://")) +
           QStringLiteral("127.0.0.1:") + QString::number(port) +
           QStringLiteral("/datasnap/rest/tserverMethods/getConfig");
}

namespace {

// The body is not looked at; it is only drained so that the transfer completes.
size_t DiscardBody(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// libcurl calls this at least once a second, also while the server is silent: a non-zero
// answer ends the transfer, so an ending program never waits out a probe's time limit.
int AbortWhenStopping(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return StopFlag::StopRequested() ? 1 : 0;
}

} // namespace

TProbeConnections::TProbeConnections() = default;
TProbeConnections::~TProbeConnections() = default;

TCurlHandle TProbeConnections::Take(const QString &url)
{
    {
        const std::lock_guard lock(FLock);
        const auto kept = FHandles.find(url);
        if (kept != FHandles.end()) {
            TCurlHandle handle = std::move(kept->second);
            FHandles.erase(kept);
            // The options go; the open connection stays.
            curl_easy_reset(handle.get());
            return handle;
        }
    }
    CurlEasy::InitCurlOnce();
    return TCurlHandle(curl_easy_init());
}

void TProbeConnections::Give(const QString &url, TCurlHandle handle)
{
    if (!handle)
        return;
    const std::lock_guard lock(FLock);
    if (FHandles.size() < size_t(kMaxKept) || FHandles.count(url))
        FHandles[url] = std::move(handle);
}

int TProbeConnections::Kept() const
{
    const std::lock_guard lock(FLock);
    return int(FHandles.size());
}

THealthInfo ProbeHealth(const QString &url, int timeoutMs, const QString &user,
                        const QString &password, TProbeConnections *connections)
{
    THealthInfo info;
    CurlEasy::InitCurlOnce();
    TCurlHandle curl = connections ? connections->Take(url) : TCurlHandle(curl_easy_init());
    // Back to the kept ones on every path, once the request is over.
    const auto giveBack = qScopeGuard([&] {
        if (connections)
            connections->Give(url, std::move(curl));
    });
    const TCurlList headers(
        user.isEmpty()
            ? nullptr
            : curl_slist_append(nullptr,
                                ("Authorization: Basic " +
                                 Base64EncodeOneLine((user + QLatin1Char(':') + password).toUtf8()))
                                    .toLatin1()
                                    .constData()));
    const uint64_t start = GetTickCount64();
    CURLcode code = CURLE_FAILED_INIT;
    char detail[CURL_ERROR_SIZE] = {};
    if (curl) {
        const QByteArray urlBytes = url.toUtf8();
        curl_easy_setopt(curl.get(), CURLOPT_URL, urlBytes.constData());
        curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
        // The limit covers the whole request: on the loopback interface connecting takes no
        // measurable time, so this is the answer's time limit.
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, long(timeoutMs));
        // The probe runs on the sweep's thread: no signals for time-outs.
        curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
        // The server is on this machine: a proxy from the environment would answer in its
        // place (a live one with its own status, a dead one with a connection failure).
        curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");
        // Instances use certificates of their own making. Nothing secret travels on the
        // loopback interface but the probe's credentials, and only the status code counts.
        curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, AbortWhenStopping);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, DiscardBody);
        curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, detail);
        if (headers)
            curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        code = curl_easy_perform(curl.get());
    }
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        info.Kind = hkResponded;
        info.StatusCode = qint32(status);
        info.Detail = QStringLiteral("HTTP ") + QString::number(status);
        return info;
    }
    const uint64_t elapsed = ElapsedSince(start);
    const uint64_t threshold = uint64_t(qMax(timeoutMs, 0)) * 3 / 4;
    const QString message = CurlEasy::CurlMessage(code, detail);
    if (elapsed >= threshold) {
        info.Kind = hkTimeout;
        info.Detail = QStringLiteral("TIMEOUT dupa ") + QString::number(elapsed) +
                      QStringLiteral(" ms: ") + message;
    } else {
        info.Kind = hkConnError;
        info.Detail = QStringLiteral("conexiune esuata (") + QString::number(elapsed) +
                      QStringLiteral(" ms): ") + message;
    }
    return info;
}

} // namespace SvcCtrl
