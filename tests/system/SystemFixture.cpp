#include "SystemFixture.h"

#include "platform/system/Processes.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// Every process whose program lies below the folder, by /proc/<pid>/exe.
QList<pid_t> ProcessesBelow(const QString &folder)
{
    QList<pid_t> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (exe.startsWith(folder + QLatin1Char('/')))
            pids << pid;
    }
    return pids;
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
    for (const pid_t pid : ProcessesBelow(FDir.path()))
        ::kill(pid, SIGKILL);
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

int FreePort()
{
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
