/*
 * Drives SvcCtrl through the life of a service: install, start, stop, kill and uninstall, with the
 * ways each can fail. A test makes an instance folder, InstallService runs the executable in it to
 * register KXQService or KXQService_suffix, and the start and stop calls wait for a state within a
 * limit in milliseconds. Outcomes are checked twice, by the return value with its error text and
 * by a separate QueryService. Several tests share the plain name KXQService and need it to be
 * unregistered when they begin.
 */
#include "MonitorFixture.h"

#include "monitor/SvcCtrl.h"
#include "platform/system/Registry.h"
#include "platform/system/Services.h"
#include "platform/system/SysErrors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <thread>

using SvcCtrl::QueryService;

namespace {

QString SysText(unsigned code)
{
    return Sys::SysErrorMessage(code);
}

} // namespace

TEST(SvcCtrlNames, ServiceNamesStateTextsAndMachineNames)
{
    // A suffix of blanks alone counts as none, and blanks around a real one are dropped before the
    // underscore is added.
    EXPECT_EQ(SvcCtrl::ServiceNameForSuffix(QString()), "KXQService");
    EXPECT_EQ(SvcCtrl::ServiceNameForSuffix(QStringLiteral(" \t ")), "KXQService");
    EXPECT_EQ(SvcCtrl::ServiceNameForSuffix(QStringLiteral(" 2 ")), "KXQService_2");
    EXPECT_EQ(SvcCtrl::ServiceExePath(QStringLiteral("/srv/a")), "/srv/a/KXQRestService.exe");
    EXPECT_EQ(SvcCtrl::ServiceExePath(QStringLiteral("/srv/a/")), "/srv/a/KXQRestService.exe");

    const QStringList texts = {"Oprit",  "Pornire in curs",    "Oprire in curs",
                               "Pornit", "Continuare in curs", "Pauza in curs",
                               "Pauzat"};
    // States count from 1 and the list from 0, so state 4 must give texts[3], "Pornit".
    for (quint32 state = 1; state <= 7; ++state)
        EXPECT_EQ(SvcCtrl::ServiceStateText(state), texts[int(state) - 1]) << state;
    EXPECT_EQ(SvcCtrl::ServiceStateText(0), "Necunoscut (0)");
    // This number does not fit a signed 32-bit integer; printed as one it would show as
    // -294967296.
    EXPECT_EQ(SvcCtrl::ServiceStateText(4000000000u), "Necunoscut (4000000000)");

    // Empty, "." and LocalHost all mean this machine, which is written as an empty name. Other
    // names get the two leading backslashes just once, so normalizing a second time changes
    // nothing.
    const QList<std::pair<QString, QString>> machines = {
        {QString(), QString()},
        {QStringLiteral(" . "), QString()},
        {QStringLiteral("LocalHost"), QString()},
        {QStringLiteral("srv"), QStringLiteral("\\\\srv")},
        {QStringLiteral("\\\\srv"), QStringLiteral("\\\\srv")},
    };
    for (const auto &[given, expected] : machines)
        EXPECT_EQ(SvcCtrl::NormalizeMachineName(given), expected) << qPrintable(given);
    // The query fails at opening the manager, before any service is looked at, so StateText and
    // LastError hold the same reason.
    const TSvcInfo remote = QueryService(QStringLiteral("srv"), QStringLiteral("KXQService"));
    EXPECT_FALSE(remote.Found);
    EXPECT_TRUE(remote.StateText.startsWith("OpenSCManager: ")) << qPrintable(remote.StateText);
    EXPECT_EQ(remote.StateText, remote.LastError);
}

using SvcCtrlTest = MonitorFixture;

TEST_F(SvcCtrlTest, LifecycleOfAServiceWithASuffix)
{
    const QString folder = MakeInstance(QStringLiteral("a"), FreePort());
    QString error;
    ASSERT_TRUE(SvcCtrl::InstallService(folder, QStringLiteral(" 2 "), error)) << qPrintable(error);
    EXPECT_TRUE(error.isEmpty());
    // The executable was given "/install 2": it registered the suffix's service, whose image
    // path now names the suffix.
    const QString service = QStringLiteral("KXQService_2");
    // The path is quoted, which keeps a folder with blanks in one piece, and the trimmed suffix
    // follows it as an argument.
    EXPECT_EQ(SvcCtrl::ServiceImagePath(service),
              QLatin1Char('"') + SvcCtrl::ServiceExePath(folder) + QStringLiteral("\" /name 2"));
    TSvcInfo info = QueryService({}, service);
    EXPECT_TRUE(info.Found);
    EXPECT_EQ(info.State, Sys::SERVICE_STOPPED);
    EXPECT_EQ(info.StateText, "Oprit");

    ASSERT_TRUE(SvcCtrl::StartServiceAndWait({}, service, 20000, error)) << qPrintable(error);
    info = QueryService({}, service);
    EXPECT_EQ(info.StateText, "Pornit");
    EXPECT_NE(info.PID, 0u);
    // A second start finds it running and sends no request (that would fail with 1056).
    EXPECT_TRUE(SvcCtrl::StartServiceAndWait({}, service, 20000, error));
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // The same PID as before shows that the second call started no other process.
    EXPECT_EQ(QueryService({}, service).PID, info.PID);

    ASSERT_TRUE(SvcCtrl::StopServiceAndWait({}, service, 20000, error)) << qPrintable(error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // Stopping a stopped service succeeds, with the failed control's text.
    EXPECT_TRUE(SvcCtrl::StopServiceAndWait({}, service, 20000, error));
    // A true result can come with a text, so callers must judge by the return value and not by
    // whether error is empty.
    EXPECT_EQ(error, "ControlService(STOP): " + SysText(Sys::ERROR_SERVICE_NOT_ACTIVE));
    // The service is still installed but has no process, so this refusal differs from the one for
    // a missing service further down.
    EXPECT_FALSE(SvcCtrl::KillService({}, service, error));
    EXPECT_EQ(error, "Serviciul nu ruleaza (fara PID)");

    ASSERT_TRUE(SvcCtrl::UninstallService(folder, QStringLiteral(" 2 "), error))
        << qPrintable(error);
    info = QueryService({}, service);
    EXPECT_FALSE(info.Found);
    // State 1 is also the number for stopped. A service that is not installed therefore looks like
    // a stopped one unless Found is checked first.
    EXPECT_EQ(info.State, 1u);
    EXPECT_EQ(info.PID, 0u);
    EXPECT_EQ(info.StateText, "Neinstalat / negasit");
    EXPECT_EQ(info.LastError, "OpenService: " + SysText(Sys::ERROR_SERVICE_DOES_NOT_EXIST));

    // Kill, start and stop all fail at opening the service, so they share one text, and none of
    // them reports a time-out.
    const QString missingText = "OpenService: " + SysText(Sys::ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_FALSE(SvcCtrl::KillService({}, service, error));
    EXPECT_EQ(error, missingText);
    EXPECT_FALSE(SvcCtrl::StartServiceAndWait({}, service, 1000, error));
    EXPECT_EQ(error, missingText);
    EXPECT_FALSE(SvcCtrl::StopServiceAndWait({}, service, 1000, error));
    EXPECT_EQ(error, missingText);
}

TEST_F(SvcCtrlTest, PendingStatesBeyondTheLimit)
{
    // Two waits of 600 ms follow, about 1200 ms together, so the 4000 ms stop is still pending
    // during both.
    const QString slowStop =
        MakeInstance(QStringLiteral("slowstop"), FreePort(), QStringLiteral("StopDelayMs=4000"));
    const QString service = InstallAndStart(slowStop, QStringLiteral("s"));
    QString error;
    EXPECT_FALSE(SvcCtrl::StopServiceAndWait({}, service, 600, error));
    EXPECT_EQ(error, "Timeout la oprire (posibil agatat)");
    EXPECT_EQ(QueryService({}, service).State, Sys::SERVICE_STOP_PENDING);
    // A start first waits for the earlier stop to finish, and its text names that wait, not the
    // start itself, as what ran out of time.
    EXPECT_FALSE(SvcCtrl::StartServiceAndWait({}, service, 600, error));
    EXPECT_EQ(error, "Timeout asteptand oprirea anterioara");
    // No start request went out: the service comes to rest stopped.
    EXPECT_TRUE(WaitForState(service, Sys::SERVICE_STOPPED));

    const QString neverRuns = MakeInstance(QStringLiteral("neverruns"), FreePort(),
                                           QStringLiteral("NeverReportRunning=1"));
    QString installError;
    ASSERT_TRUE(SvcCtrl::InstallService(neverRuns, QStringLiteral("n"), installError));
    EXPECT_FALSE(SvcCtrl::StartServiceAndWait({}, QStringLiteral("KXQService_n"), 600, error));
    EXPECT_EQ(error, "Timeout la pornire");
    // Running out of time does not end the process: the service stays in its pending state.
    // KillService must work from there too, since it needs a PID and not a running service.
    const TSvcInfo hung = QueryService({}, QStringLiteral("KXQService_n"));
    EXPECT_EQ(hung.StateText, "Pornire in curs");
    ASSERT_TRUE(SvcCtrl::KillService({}, QStringLiteral("KXQService_n"), error))
        << qPrintable(error);
    EXPECT_TRUE(WaitForState(QStringLiteral("KXQService_n"), Sys::SERVICE_STOPPED));
}

TEST_F(SvcCtrlTest, KillProcessById)
{
    QString error;
    EXPECT_FALSE(SvcCtrl::KillProcessById(0, error));
    EXPECT_EQ(error, "PID invalid (0) - serviciul nu ruleaza");

    const QString service = InstallAndStart(MakeInstance(QStringLiteral("k"), FreePort()), {});
    EXPECT_EQ(service, "KXQService");
    // Read before the kill, so that the same number can be tried again once its process is gone.
    const quint32 pid = QueryService({}, service).PID;
    ASSERT_TRUE(SvcCtrl::KillProcessById(pid, error)) << qPrintable(error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(WaitForState(service, Sys::SERVICE_STOPPED));
    // Comes after the wait for the stopped state, when the number no longer names the service's
    // process. The text begins with the step that failed, opening the process.
    EXPECT_FALSE(SvcCtrl::KillProcessById(pid, error));
    EXPECT_TRUE(error.startsWith("OpenProcess: ")) << qPrintable(error);
}

TEST_F(SvcCtrlTest, RunHiddenAndWait)
{
    QString error;
    quint32 exitCode = 0;
    // True means that the program ran and ended in time, whatever its exit code; the 7 has to be
    // judged separately. The quotes keep "exit 7" together as one argument for sh.
    EXPECT_TRUE(
        SvcCtrl::RunHiddenAndWait(QStringLiteral("sh -c \"exit 7\""), {}, 10000, error, exitCode));
    EXPECT_EQ(exitCode, 7u);
    EXPECT_TRUE(error.isEmpty());

    EXPECT_FALSE(SvcCtrl::RunHiddenAndWait(QStringLiteral("no-such-program-here"), {}, 10000, error,
                                           exitCode));
    EXPECT_EQ(error, "CreateProcess: " + SysText(Sys::ERROR_FILE_NOT_FOUND));

    // Run outside the service manager, the service executable serves until killed: a hang.
    const int port = FreePort();
    const QString folder = MakeInstance(QStringLiteral("hang"), port);
    const QString commandLine = QLatin1Char('"') + SvcCtrl::ServiceExePath(folder) + '"';
    // The limit bounds the wait and not the program. After 300 ms the call gives up while the
    // child goes on serving, so a caller must not take a time-out to mean that nothing is running.
    EXPECT_FALSE(SvcCtrl::RunHiddenAndWait(commandLine, folder, 300, error, exitCode));
    EXPECT_EQ(error, "Timeout la executie");
    // It was left running.
    EXPECT_TRUE(WaitUntil([&] { return HttpGetStatus(port, false) == 200; }));
}

TEST_F(SvcCtrlTest, InstallAndUninstallRefuseWhatTheyCannotRun)
{
    const QString folder = MakeInstance(QStringLiteral("bad"), FreePort());
    QString error;
    // The suffix becomes part of a command line and of a service name. Blanks around it are
    // trimmed elsewhere, but inside it a blank or tab is refused, as are quotes, both slashes and
    // the control character 0x7F.
    for (const QString &suffix :
         {QStringLiteral("a b"), QStringLiteral("a\"b"), QStringLiteral("a\\b"),
          QStringLiteral("a/b"), QStringLiteral("a\tb"), QStringLiteral("a\x7f")}) {
        EXPECT_FALSE(SvcCtrl::InstallService(folder, suffix, error)) << qPrintable(suffix);
        EXPECT_TRUE(error.startsWith("Sufix invalid")) << qPrintable(error);
        EXPECT_FALSE(SvcCtrl::UninstallService(folder, suffix, error)) << qPrintable(suffix);
        EXPECT_TRUE(error.startsWith("Sufix invalid")) << qPrintable(error);
    }
    // KXQService_a is the name that would appear if "a b" were passed on and cut at its blank.
    EXPECT_FALSE(QueryService({}, QStringLiteral("KXQService_a")).Found);

    const QString empty = MakeInstance(QStringLiteral("empty"), FreePort());
    // Uninstalling runs the same executable as installing, so both need it and both name the full
    // path they looked for.
    QFile::remove(SvcCtrl::ServiceExePath(empty));
    EXPECT_FALSE(SvcCtrl::InstallService(empty, {}, error));
    EXPECT_EQ(error, "Nu exista executabilul: " + SvcCtrl::ServiceExePath(empty));
    EXPECT_FALSE(SvcCtrl::UninstallService(empty, {}, error));
    EXPECT_EQ(error, "Nu exista executabilul: " + SvcCtrl::ServiceExePath(empty));
}

TEST_F(SvcCtrlTest, InstallWhoseServiceNeverAppears)
{
    const QString folder = MakeInstance(QStringLiteral("noop"), FreePort());
    // The replacement runs without registering anything, so a finished run does not prove an
    // install. InstallService must look for the service afterwards, and the two texts below show
    // at which of its checks it stopped.
    ASSERT_TRUE(ReplaceExeWithNoOp(folder));
    QString error;
    EXPECT_FALSE(SvcCtrl::InstallService(folder, QStringLiteral("x"), error));
    EXPECT_EQ(error, "Nu gasesc cheia serviciului in registri: KXQService_x (instalarea a esuat?)");
    // Without a suffix the service manager is asked as well: a run that made nothing fails.
    EXPECT_FALSE(SvcCtrl::InstallService(folder, {}, error));
    EXPECT_EQ(error, "Serviciul KXQService nu exista dupa instalare");
}

TEST_F(SvcCtrlTest, AFolderWithADoubleQuoteIsRefused)
{
    // A double quote is allowed in a file name here, so the folder and its executable really
    // exist. Only the quote can be the reason for the refusal: in the command line it would end
    // the quoted path too early.
    const QString folder = MakeInstance(QStringLiteral("a\" b"), FreePort());
    ASSERT_TRUE(QFile::exists(SvcCtrl::ServiceExePath(folder)));
    QString error;
    EXPECT_FALSE(SvcCtrl::InstallService(folder, {}, error));
    EXPECT_EQ(error, "Folder invalid (fara ghilimele): " + folder);
    EXPECT_FALSE(SvcCtrl::UninstallService(folder, {}, error));
    EXPECT_EQ(error, "Folder invalid (fara ghilimele): " + folder);
    EXPECT_FALSE(QueryService({}, QStringLiteral("KXQService")).Found);
}

TEST_F(SvcCtrlTest, AnInstanceNeverTakesOverAnotherInstancesService)
{
    const QString first = MakeInstance(QStringLiteral("first"), FreePort());
    const QString second = MakeInstance(QStringLiteral("second"), FreePort());
    QString error;
    ASSERT_TRUE(SvcCtrl::InstallService(first, {}, error)) << qPrintable(error);
    // The image path comes back in canonical form, so the expected one is resolved too; otherwise
    // a symbolic link on the way to the folder would make them differ.
    EXPECT_EQ(SvcCtrl::ServiceImageExe(QStringLiteral("KXQService")),
              QFileInfo(SvcCtrl::ServiceExePath(first)).canonicalFilePath());

    // Ownership goes by the executable that the service was registered with, not by its name. The
    // text names that executable, so the user can see which instance holds the service.
    const QString taken = "Serviciul KXQService apartine altei instante: " +
                          SvcCtrl::ServiceImageExe(QStringLiteral("KXQService"));
    EXPECT_FALSE(SvcCtrl::InstallService(second, {}, error));
    EXPECT_EQ(error, taken);
    EXPECT_FALSE(SvcCtrl::UninstallService(second, {}, error));
    EXPECT_EQ(error, taken);
    EXPECT_FALSE(SvcCtrl::CheckServiceOwner(second, QStringLiteral("KXQService"), error));
    // The same folder spelled with "/." still counts as the owner.
    EXPECT_TRUE(SvcCtrl::CheckServiceOwner(first + QStringLiteral("/."),
                                           QStringLiteral("KXQService"), error));
    // A name that is not registered belongs to nobody, so any instance may claim it; without this
    // a first install could not pass the check.
    EXPECT_TRUE(SvcCtrl::CheckServiceOwner(second, QStringLiteral("KXQService_none"), error));
    // The refused uninstall from the second folder must have left the first one's service in
    // place.
    EXPECT_TRUE(QueryService({}, QStringLiteral("KXQService")).Found);

    EXPECT_TRUE(SvcCtrl::UninstallService(first, {}, error)) << qPrintable(error);
    EXPECT_FALSE(QueryService({}, QStringLiteral("KXQService")).Found);
}

TEST_F(SvcCtrlTest, UninstallThatLeavesTheServiceFails)
{
    const QString folder = MakeInstance(QStringLiteral("stays"), FreePort());
    QString error;
    ASSERT_TRUE(SvcCtrl::InstallService(folder, QStringLiteral("u"), error)) << qPrintable(error);
    // Swapped only after the install, so the service is really registered and the uninstall then
    // runs a program that removes nothing.
    ASSERT_TRUE(ReplaceExeWithNoOp(folder));
    // The service stays whatever the wait, so a short one shows the same refusal.
    EXPECT_FALSE(SvcCtrl::UninstallService(folder, QStringLiteral("u"), error, 1000));
    EXPECT_EQ(error, "Serviciul exista inca dupa dezinstalare");
    EXPECT_TRUE(QueryService({}, QStringLiteral("KXQService_u")).Found);
}

// A service that ends before it runs ends the start wait at once, with how it ended and the last
// line it wrote, instead of the time-out.
TEST_F(SvcCtrlTest, AServiceThatDiesWhileStartingEndsTheWait)
{
    const int busyPort = FreePort();
    const QString holder = MakeInstance(QStringLiteral("holder"), busyPort);
    // Has to keep running through the loop below, because it occupies the port that the second row
    // needs to find taken.
    InstallAndStart(holder, QStringLiteral("holder"));
    // Expected is only the beginning of the error. The second row stops after the port number,
    // since the system's own reason follows there.
    const struct
    {
        const char *Name;
        QString Testbed;
        int Port;
        QString Expected;
    } cases[] = {
        {"crash", QStringLiteral("Crash=1"), FreePort(),
         QStringLiteral("Serviciul s-a oprit in timpul pornirii (cod de iesire 3): "
                        "KXQService_crash: crashing as asked (Crash=1)")},
        {"port taken",
         {},
         busyPort,
         QStringLiteral("Serviciul s-a oprit in timpul pornirii (cod de iesire 1): "
                        "KXQService_taken cannot listen on port %1: ")
             .arg(busyPort)},
    };
    for (const auto &c : cases) {
        // Takes the last word of the name: "crash" stays as it is and "port taken" gives "taken".
        // The blank must go, because InstallService refuses a suffix that contains one.
        const QString suffix = QString::fromLatin1(c.Name).section(QLatin1Char(' '), -1);
        const QString folder = MakeInstance(suffix, c.Port, c.Testbed);
        QString error;
        ASSERT_TRUE(SvcCtrl::InstallService(folder, suffix, error)) << qPrintable(error);
        const QString service = SvcCtrl::ServiceNameForSuffix(suffix);
        // An earlier run's last words must not be taken for this one's.
        QFile log(Sys::ServiceLogFile(service));
        // Done between install and start, so this line is already in the log when the run under
        // test begins.
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("an earlier run's line\n");
        log.close();

        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(SvcCtrl::StartServiceAndWait({}, service, 30000, error)) << c.Name;
        // Half the start's limit: well before a wait that had missed the end would give up.
        EXPECT_LT(elapsed.elapsed(), 15000) << c.Name;
        EXPECT_TRUE(error.startsWith(c.Expected)) << c.Name << ": " << qPrintable(error);
    }
}

// Killed by a signal while starting, the service's end names the signal.
TEST_F(SvcCtrlTest, ADeathBySignalWhileStartingNamesTheSignal)
{
    // NeverReportRunning holds the service in its pending state, which leaves the other thread
    // time to find it and kill it.
    const QString folder =
        MakeInstance(QStringLiteral("quiet"), FreePort(), QStringLiteral("NeverReportRunning=1"));
    QString error;
    ASSERT_TRUE(SvcCtrl::InstallService(folder, QStringLiteral("q"), error));
    // The start call blocks this thread until the service ends, so the kill has to come from a
    // second one. It waits for the pending state first because a stopped service has no process to
    // signal.
    std::thread killer([] {
        WaitUntil([] {
            return QueryService({}, QStringLiteral("KXQService_q")).State ==
                   Sys::SERVICE_START_PENDING;
        });
        ::kill(pid_t(QueryService({}, QStringLiteral("KXQService_q")).PID), SIGKILL);
    });
    EXPECT_FALSE(SvcCtrl::StartServiceAndWait({}, QStringLiteral("KXQService_q"), 30000, error));
    // Joined before anything could leave the test: destroying a thread that is still joinable ends
    // the whole program. For the same reason the check above is an EXPECT, which goes on after a
    // failure, and not an ASSERT, which would return.
    killer.join();
    // SIGKILL is signal 9. A process ended by a signal has no exit code, so the signal takes the
    // place that "cod de iesire" has in the previous test.
    EXPECT_TRUE(error.startsWith("Serviciul s-a oprit in timpul pornirii (semnal 9)"))
        << qPrintable(error);
}
