#include "SystemFixture.h"

#include "platform/system/Processes.h"
#include "platform/system/Services.h"
#include "platform/system/SystemDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Every process whose program lies below the folder (by /proc/<pid>/exe) or whose platform root
// does (by KX_PLATFORM_ROOT in /proc/<pid>/environ): the services started under the test's
// root and the programs the test started from its folder.
QList<pid_t> ProcessesBelow(const QString &folder)
{
    const QString prefix = folder + QLatin1Char('/');
    const QByteArray rootPrefix = "KX_PLATFORM_ROOT=" + QFile::encodeName(prefix);
    QList<pid_t> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid || pid == ::getpid())
            continue;
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        const bool ownRoot =
            environ.open(QIODevice::ReadOnly) &&
            std::ranges::any_of(environ.readAll().split('\0'), [&](const QByteArray &variable) {
                return variable.startsWith(rootPrefix);
            });
        if (exe.startsWith(prefix) || ownRoot)
            pids << pid;
    }
    return pids;
}

// The names of the services installed in the current platform root.
QStringList InstalledServices()
{
    QStringList names;
    Sys::TSystemDb db(Sys::TSystemDb::TMode::Read);
    if (!db.Ok())
        return names;
    Sys::TSqlStatement query(db, "SELECT name FROM services");
    while (query.Next())
        names << query.Text(0);
    return names;
}

// Asks every service of the root to stop and deletes it; a service whose process still runs
// is only marked for deletion and goes once its process has ended and it is read again.
void StopAndDeleteServices(const QStringList &names)
{
    const Sys::THandle manager(Sys::OpenSCManager({}, Sys::SC_MANAGER_ALL_ACCESS));
    for (const QString &name : names) {
        const Sys::THandle service(Sys::OpenService(manager.Get(), name, Sys::SERVICE_ALL_ACCESS));
        if (!service)
            continue;
        Sys::TServiceStatus status;
        Sys::ControlService(service.Get(), Sys::SERVICE_CONTROL_STOP, status);
        Sys::QueryServiceStatusEx(service.Get(), status);
        Sys::DeleteService(service.Get());
    }
}

// True when the process is gone or only waits to be reaped.
bool Ended(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace

void SystemFixture::SetUp()
{
    ASSERT_TRUE(FDir.isValid());
    FOldRoot = qgetenv("KX_PLATFORM_ROOT");
    qputenv("KX_PLATFORM_ROOT", QFile::encodeName(Root()));
}

void SystemFixture::TearDown()
{
    // Runs also after a failed test: nothing the test started may outlive it. The services
    // are asked to stop, whatever is left after a short while is killed, and the test's root
    // keeps no service.
    qputenv("KX_PLATFORM_ROOT", QFile::encodeName(Root()));
    const QStringList services = InstalledServices();
    StopAndDeleteServices(services);
    const bool stopped = WaitUntil([&] { return ProcessesBelow(FDir.path()).isEmpty(); }, 2s);
    if (!stopped) {
        for (const pid_t pid : ProcessesBelow(FDir.path()))
            ::kill(pid, SIGKILL);
    }
    EXPECT_TRUE(WaitUntil([&] {
        const QList<pid_t> left = ProcessesBelow(FDir.path());
        return std::ranges::all_of(left, Ended);
    })) << "processes of the test are still running";
    // A service marked for deletion goes once its manager has seen its process end, which may
    // take a moment after a kill: read again until none is left.
    EXPECT_TRUE(WaitUntil([&] {
        StopAndDeleteServices(InstalledServices());
        return InstalledServices().isEmpty();
    })) << "services of the test are still installed: "
        << InstalledServices().join(u' ').toStdString();
    if (FOldRoot.isNull())
        qunsetenv("KX_PLATFORM_ROOT");
    else
        qputenv("KX_PLATFORM_ROOT", FOldRoot);
}

QString SystemFixture::BinDir()
{
    return qEnvironmentVariable("KX_BIN_DIR");
}

QString SystemFixture::MakeInstance(const QString &name, int port, const QString &testbed,
                                    const QString &configExtra)
{
    const QString folder = FDir.path() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    const QString exe = folder + QStringLiteral("/KXQRestService.exe");
    QFile::copy(BinDir() + QStringLiteral("/KXQRestService.exe"), exe);
    QFile ini(folder + QStringLiteral("/KXRuviDudadu.ini"));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(QStringLiteral("[Configurari]\nPort=%1\n%2\n[Testbed]\n%3\n")
                      .arg(port)
                      .arg(configExtra, testbed)
                      .toUtf8());
    }
    return folder;
}

bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        QThread::msleep(20);
    }
    return true;
}

namespace {

// The lowest port the kernel hands out for outgoing connections and for port 0.
int EphemeralPortsStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    bool ok = false;
    int low = 0;
    if (range.open(QIODevice::ReadOnly))
        low = QString::fromLatin1(range.readAll()).simplified().section(u' ', 0, 0).toInt(&ok);
    return ok && low > 20000 ? low : 32768;
}

} // namespace

int FreePort()
{
    // A port the kernel gave for port 0 is one it also gives to outgoing connections (the tests'
    // own to the database and the services): between this check and the service's listen, a
    // connection of a test running beside may take it. Ports below that range are only ever
    // taken by a listen; a random start keeps tests running side by side apart.
    constexpr int first = 10000;
    const int count = EphemeralPortsStart() - first;
    const int start = static_cast<int>(QRandomGenerator::global()->bounded(count));
    for (int i = 0; i < count; ++i) {
        const int port = first + (start + i) % count;
        QTcpServer server;
        if (server.listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
            return port;
    }
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

int RunToEnd(const QString &commandLine, const QString &folder)
{
    Sys::TProcessInformation info;
    if (!Sys::CreateProcess(commandLine, folder, false, info))
        return -1;
    const Sys::THandle process(info.hProcess);
    if (Sys::WaitForSingleObject(process.Get(), 30000) != Sys::WAIT_OBJECT_0)
        return -1;
    quint32 code = 0;
    return Sys::GetExitCodeProcess(process.Get(), code) ? int(code) : -1;
}

TCaptureResult Capture(const QString &commandLine, std::chrono::milliseconds limit)
{
    TCaptureResult result;
    Sys::TProcessInformation info;
    result.Started = Sys::CreateProcess(commandLine, {}, true, info);
    if (!result.Started)
        return result;
    const Sys::THandle process(info.hProcess);
    const Sys::THandle pipe(info.hStdOutRead);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    for (;;) {
        quint32 available = 0;
        quint32 read = 0;
        if (Sys::PeekNamedPipe(pipe.Get(), available) && available > 0) {
            if (Sys::ReadFile(pipe.Get(), buffer, sizeof buffer, read))
                result.Output.append(buffer, read);
            continue;
        }
        if (Sys::WaitForSingleObject(process.Get(), 0) == Sys::WAIT_OBJECT_0)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            result.TimedOut = true;
            Sys::TerminateProcess(process.Get(), 1);
            break;
        }
        Sys::WaitForSingleObject(process.Get(), 40);
    }
    quint32 available = 0;
    quint32 read = 0;
    while (Sys::PeekNamedPipe(pipe.Get(), available) && available > 0 &&
           Sys::ReadFile(pipe.Get(), buffer, sizeof buffer, read))
        result.Output.append(buffer, read);
    Sys::WaitForSingleObject(process.Get(), 10000);
    Sys::GetExitCodeProcess(process.Get(), result.ExitCode);
    return result;
}

int HttpGetStatus(int port, bool https, const QString &user, const QString &password, int timeoutMs)
{
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (https)
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(port));
    else
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    const bool ready =
        https ? socket.waitForEncrypted(timeoutMs) : socket.waitForConnected(timeoutMs);
    if (!ready)
        return -1;
    QByteArray request = "GET /datasnap/rest/tserverMethods/getConfig HTTP/1.1\r\n"
                         "Host: 127.0.0.1\r\n";
    if (!user.isEmpty())
        request += "Authorization: Basic " +
                   (user + QLatin1Char(':') + password).toUtf8().toBase64() + "\r\n";
    socket.write(request + "\r\n");
    QByteArray answer;
    while (!answer.contains("\r\n") && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    const QList<QByteArray> statusLine = answer.left(answer.indexOf('\r')).split(' ');
    return statusLine.size() >= 2 ? statusLine[1].toInt() : -1;
}
