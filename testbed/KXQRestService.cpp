// Stands in for the REST server's service executable.
//   /install [suffix]    creates the service "KXQService" or "KXQService_<suffix>" that runs this
//                        program, and registers its event source
//   /uninstall [suffix]  deletes that service
//   otherwise            runs as the service (its image path may add "/name <suffix>"): serves
//                        the health address from the settings in KXRuviDudadu.ini beside it
//
// Test behaviours come from the section [Testbed] of the same ini:
//   User, Password       the credentials accepted when "Autentificare" asks for them
//   ReportDelayMs        wait before reporting running;  NeverReportRunning=1: never report it
//   StopDelayMs          stay in stop pending this long after the stop control
//   Hang=1               accept connections and never answer
//   AnswerDelayMs        answer after this delay;  StatusCode: answer with this code
//   Crash=1              exit at once with code 3, as a crash would, after one line
//   CertFile, KeyFile    HTTPS certificate and key, default server.crt and server.key

#include "platform/system/EventLog.h"
#include "platform/system/Services.h"
#include "platform/system/SysErrors.h"
#include "testbed/InstanceIni.h"
#include "testbed/RestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kConfigSection = QStringLiteral("Configurari");
const QString kTestSection = QStringLiteral("Testbed");
constexpr quint32 kStartedEventId = 1;
constexpr quint32 kStoppedEventId = 2;
constexpr quint32 kFailedEventId = 3;

int g_StopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char stop = 's';
    [[maybe_unused]] const ssize_t written = ::write(g_StopPipe[1], &stop, 1);
}

QString ServiceName(const QString &suffix)
{
    const QString trimmed = suffix.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("KXQService")
                             : QStringLiteral("KXQService_") + trimmed;
}

QString LastErrorText()
{
    return Sys::SysErrorMessage(Sys::GetLastError());
}

int Fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

// "D", "DA" or "Y" in any letter case, or exactly "1", after trimming.
bool AuthenticationRequired(const QString &value)
{
    const QString trimmed = value.trimmed();
    return trimmed.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0 ||
           trimmed.compare(QLatin1String("DA"), Qt::CaseInsensitive) == 0 ||
           trimmed.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0 ||
           trimmed == QLatin1String("1");
}

void Report(const QString &service, quint16 type, quint32 id, const QString &text)
{
    const Sys::THandle source(Sys::RegisterEventSource(service));
    if (source)
        Sys::ReportEvent(source.Get(), type, id, {text});
}

int Install(const QString &suffix)
{
    const QString name = ServiceName(suffix);
    const Sys::THandle manager(
        Sys::OpenSCManager({}, Sys::SC_MANAGER_CONNECT | Sys::SC_MANAGER_CREATE_SERVICE));
    if (!manager)
        return Fail(QStringLiteral("Cannot open the service manager: ") + LastErrorText());
    const QString imagePath =
        QLatin1Char('"') + QCoreApplication::applicationFilePath() + QLatin1Char('"');
    const Sys::THandle service(Sys::CreateService(manager.Get(), name,
                                                  QStringLiteral("KXQ REST Server ") + name,
                                                  Sys::SERVICE_ALL_ACCESS, imagePath));
    if (!service)
        return Fail(QStringLiteral("Cannot install the service %1: %2").arg(name, LastErrorText()));
    const Sys::THandle source(Sys::RegisterEventSource(name));
    std::printf("Service %s installed.\n", qPrintable(name));
    return 0;
}

int Uninstall(const QString &suffix)
{
    const QString name = ServiceName(suffix);
    const Sys::THandle manager(Sys::OpenSCManager({}, Sys::SC_MANAGER_CONNECT));
    const Sys::THandle service(manager ? Sys::OpenService(manager.Get(), name, Sys::SERVICE_DELETE)
                                       : 0);
    if (!service || !Sys::DeleteService(service.Get()))
        return Fail(
            QStringLiteral("Cannot uninstall the service %1: %2").arg(name, LastErrorText()));
    std::printf("Service %s uninstalled.\n", qPrintable(name));
    return 0;
}

int RunService(QCoreApplication &app, const QString &suffix)
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString name = ServiceName(suffix);
    TInstanceIni ini;
    if (!ini.Load(folder + QStringLiteral("/KXRuviDudadu.ini")))
        return Fail(QStringLiteral("KXRuviDudadu.ini is missing in ") + folder);
    if (ini.ReadInteger(kTestSection, QStringLiteral("Crash"), 0) == 1) {
        std::fprintf(stderr, "%s: crashing as asked (Crash=1)\n", qPrintable(name));
        ::_exit(3);
    }

    TServerBehaviour behaviour;
    behaviour.ServiceName = name;
    behaviour.RequireAuth = AuthenticationRequired(
        ini.ReadString(kConfigSection, QStringLiteral("Autentificare"), QStringLiteral("N")));
    behaviour.User = ini.ReadString(kTestSection, QStringLiteral("User"), {});
    behaviour.Password = ini.ReadString(kTestSection, QStringLiteral("Password"), {});
    behaviour.Hang = ini.ReadInteger(kTestSection, QStringLiteral("Hang"), 0) == 1;
    behaviour.AnswerDelayMs = ini.ReadInteger(kTestSection, QStringLiteral("AnswerDelayMs"), 0);
    behaviour.StatusCode = ini.ReadInteger(kTestSection, QStringLiteral("StatusCode"), 0);
    const int port = ini.ReadInteger(kConfigSection, QStringLiteral("Port"), 0);
    const bool https = ini.ReadInteger(kConfigSection, QStringLiteral("Protocol"), 0) == 1;
    const QString certFile = QDir(folder).absoluteFilePath(
        ini.ReadString(kTestSection, QStringLiteral("CertFile"), QStringLiteral("server.crt")));
    const QString keyFile = QDir(folder).absoluteFilePath(
        ini.ReadString(kTestSection, QStringLiteral("KeyFile"), QStringLiteral("server.key")));

    // The stop control arrives as SIGTERM; it is turned into an event of the loop.
    if (::pipe2(g_StopPipe, O_CLOEXEC) != 0)
        return Fail(QStringLiteral("pipe failed"));
    std::signal(SIGTERM, OnStopSignal);

    TRestServer server(behaviour);
    QString error;
    if (port <= 0 || port > 65535 ||
        !server.Listen(quint16(port), https, certFile, keyFile, error)) {
        const QString text =
            QStringLiteral("%1 cannot listen on port %2: %3").arg(name).arg(port).arg(error);
        Report(name, Sys::EVENTLOG_ERROR_TYPE, kFailedEventId, text);
        return Fail(text);
    }
    Report(name, Sys::EVENTLOG_INFORMATION_TYPE, kStartedEventId,
           QStringLiteral("%1 started on port %2").arg(name).arg(port));
    std::printf("%s listening on 127.0.0.1:%d\n", qPrintable(name), port);
    std::fflush(stdout);

    if (ini.ReadInteger(kTestSection, QStringLiteral("NeverReportRunning"), 0) != 1) {
        const int delay = ini.ReadInteger(kTestSection, QStringLiteral("ReportDelayMs"), 0);
        QTimer::singleShot(qMax(0, delay), &app, [] {
            if (!Sys::ReportServiceRunning())
                std::fprintf(stderr, "Cannot report running: %s\n", qPrintable(LastErrorText()));
        });
    }

    const int stopDelay = ini.ReadInteger(kTestSection, QStringLiteral("StopDelayMs"), 0);
    QSocketNotifier stopNotifier(g_StopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&] {
        stopNotifier.setEnabled(false);
        QTimer::singleShot(qMax(0, stopDelay), &app, [&] {
            server.Close();
            Report(name, Sys::EVENTLOG_INFORMATION_TYPE, kStoppedEventId,
                   QStringLiteral("%1 stopped").arg(name));
            app.quit();
        });
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    if (command.compare(QLatin1String("/install"), Qt::CaseInsensitive) == 0)
        return Install(args.value(2));
    if (command.compare(QLatin1String("/uninstall"), Qt::CaseInsensitive) == 0)
        return Uninstall(args.value(2));
    const bool named = command.compare(QLatin1String("/name"), Qt::CaseInsensitive) == 0;
    return RunService(app, named ? args.value(2) : QString());
}
