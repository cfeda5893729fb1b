/*
 * Installs, starts, stops, kills and deletes real service processes and checks what the service
 * calls report at each stage. MakeInstance prepares a folder with its settings, the program there
 * installs itself, and the helpers then act on the service by name, each through newly opened
 * handles. State changes happen in another process, so tests poll with WaitUntil instead of
 * expecting them at once. Delays in the settings hold a service in a pending state long enough to
 * be seen. Two tests also edit the services table directly, to stage a process id that has been
 * taken over.
 */
#include "SystemFixture.h"
#include "platform/system/EventLog.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "platform/system/Services.h"
#include "platform/system/SysErrors.h"
#include "platform/system/SystemDatabase.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <csignal>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The outcome of one status query, kept together because the next service call may replace the
// last error.
struct TQuery
{
    bool Ok = false;
    // Read whether the query succeeded or not, so it explains a failure only when Ok is false.
    unsigned Error = 0;
    Sys::TServiceStatus Status;
};

// Opens with the least rights a query needs. When the manager or the service cannot be opened,
// Status keeps its defaults.
TQuery Query(const QString &name)
{
    TQuery result;
    const Sys::THandle manager(Sys::OpenSCManager({}, Sys::SC_MANAGER_CONNECT));
    const Sys::THandle service(Sys::OpenService(manager.Get(), name, Sys::SERVICE_QUERY_STATUS));
    result.Ok = service && Sys::QueryServiceStatusEx(service.Get(), result.Status);
    // Taken while both handles are still open, so that closing them cannot come in between.
    result.Error = Sys::GetLastError();
    return result;
}

// Drops Ok and Error: a service that does not exist is not told apart here. Use Query where that
// matters.
quint32 State(const QString &name)
{
    return Query(name).Status.CurrentState;
}

// Runs one call on a freshly opened service handle; the last error tells why it failed.
bool OnService(const QString &name, unsigned access,
               const std::function<bool(Sys::SC_HANDLE)> &call)
{
    // Both handles are gone before the caller reads the last error, so giving them up must leave
    // that error as it was.
    const Sys::THandle manager(Sys::OpenSCManager({}, Sys::SC_MANAGER_CONNECT));
    const Sys::THandle service(Sys::OpenService(manager.Get(), name, access));
    return service && call(service.Get());
}

// Returns once the start is accepted, not once the service runs; callers wait for SERVICE_RUNNING
// themselves.
bool Start(const QString &name)
{
    return OnService(name, Sys::SERVICE_START, Sys::StartService);
}

// Like Start, it only delivers the request. A caller that passes status gets the state as the
// control call itself saw it.
bool Stop(const QString &name, Sys::TServiceStatus *status = nullptr)
{
    Sys::TServiceStatus local;
    return OnService(name, Sys::SERVICE_STOP, [&](Sys::SC_HANDLE service) {
        return Sys::ControlService(service, Sys::SERVICE_CONTROL_STOP, status ? *status : local);
    });
}

// Ends the process without telling the service calls, as a crash would. It does not wait for the
// end, so callers poll afterwards.
bool Kill(quint32 pid)
{
    const Sys::THandle process(Sys::OpenProcess(Sys::PROCESS_TERMINATE, pid));
    return process && Sys::TerminateProcess(process.Get(), 1);
}

// Each record becomes its replacement strings joined by blanks. At most 100 are asked for, and the
// result of the read is not looked at, so a source without records simply gives an empty list.
QStringList EventTexts(const QString &source)
{
    QList<Sys::TEventLogRecord> records;
    Sys::ReadEventLog(source, 100, records);
    QStringList texts;
    for (const auto &record : records)
        texts << record.ReplacementStrings.join(QLatin1Char(' '));
    return texts;
}

} // namespace

class Services : public SystemFixture
{
protected:
    // Lets the program register itself, with its own folder as current folder. Without a suffix
    // the service is KXQService; with 7 it is KXQService_7. True means that the program ended with
    // exit code 0.
    static bool Install(const QString &folder, const QString &suffix = {})
    {
        return RunToEnd(QStringLiteral("\"%1/KXQRestService.exe\" /install %2").arg(folder, suffix),
                        folder) == 0;
    }
};

// Both delays are 1.5 seconds, so the queries right after start and stop still find the pending
// states. Shorter delays would make those checks a race.
TEST_F(Services, InstallStartStopKillAndStartAgain)
{
    const int port = FreePort();
    const QString folder = MakeInstance(QStringLiteral("inst"), port,
                                        QStringLiteral("ReportDelayMs=1500\nStopDelayMs=1500"));
    const QString name = QStringLiteral("KXQService");
    ASSERT_TRUE(Install(folder));
    EXPECT_FALSE(Install(folder)) << "a second install of the same service must fail";
    EXPECT_EQ(Query(name).Status.CurrentState, Sys::SERVICE_STOPPED);
    EXPECT_EQ(Query(name).Status.ProcessId, 0u);

    ASSERT_TRUE(Start(name)) << Sys::GetLastError();
    const TQuery starting = Query(name);
    EXPECT_EQ(starting.Status.CurrentState, Sys::SERVICE_START_PENDING);
    EXPECT_GT(starting.Status.ProcessId, 0u);
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_RUNNING; }));
    // The process that was pending is the one now running; reaching the running state does not
    // replace it.
    EXPECT_EQ(Query(name).Status.ProcessId, starting.Status.ProcessId);
    EXPECT_EQ(Query(name).Status.ControlsAccepted, Sys::SERVICE_ACCEPT_STOP);
    EXPECT_EQ(HttpGetStatus(port, false), 200);

    Sys::TServiceStatus afterStop;
    ASSERT_TRUE(Stop(name, &afterStop));
    EXPECT_EQ(afterStop.CurrentState, Sys::SERVICE_STOP_PENDING);
    // A query through a new handle must agree with the status that the stop call returned.
    EXPECT_EQ(State(name), Sys::SERVICE_STOP_PENDING);
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_STOPPED; }));
    EXPECT_EQ(Query(name).Status.ProcessId, 0u);
    // Newest first: the stop is listed before the start. The list is compared as a whole, so an
    // extra event fails the test.
    EXPECT_EQ(EventTexts(name),
              QStringList({name + QStringLiteral(" stopped"),
                           name + QStringLiteral(" started on port ") + QString::number(port)}));

    ASSERT_TRUE(Start(name));
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_RUNNING; }));
    const quint32 pid = Query(name).Status.ProcessId;
    EXPECT_NE(pid, starting.Status.ProcessId);
    // Nobody reports this end, so the stopped state has to be found out from the missing process.
    // The start below shows that no trace of the killed run blocks the next one.
    ASSERT_TRUE(Kill(pid));
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_STOPPED; }));

    ASSERT_TRUE(Start(name));
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_RUNNING; }));
    EXPECT_EQ(HttpGetStatus(port, false), 200);
}

TEST_F(Services, RefusedControlsKeepTheirCodes)
{
    // A stop takes a minute, longer than all the checks made in the stop pending state.
    const QString folder =
        MakeInstance(QStringLiteral("inst"), FreePort(), QStringLiteral("StopDelayMs=60000"));
    const QString name = QStringLiteral("KXQService_7");
    ASSERT_TRUE(Install(folder, QStringLiteral("7")));

    EXPECT_FALSE(Stop(name));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_SERVICE_NOT_ACTIVE);
    // The handle has query rights only, so access is denied although the service is stopped and
    // could be started.
    EXPECT_FALSE(OnService(name, Sys::SERVICE_QUERY_STATUS, Sys::StartService));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_ACCESS_DENIED);

    ASSERT_TRUE(Start(name));
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_RUNNING; }));
    EXPECT_FALSE(Start(name));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_SERVICE_ALREADY_RUNNING);

    // The service lingers after the stop control: it stays stop pending until it is gone.
    ASSERT_TRUE(Stop(name));
    EXPECT_EQ(State(name), Sys::SERVICE_STOP_PENDING);
    // A stopping service still counts as running for a start, while a further stop gets a
    // different code: it cannot accept the control now.
    EXPECT_FALSE(Start(name));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_SERVICE_ALREADY_RUNNING);
    EXPECT_FALSE(Stop(name));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    EXPECT_EQ(State(name), Sys::SERVICE_STOP_PENDING);
    // Cuts the minute short; the process id is still known while the stop is pending.
    ASSERT_TRUE(Kill(Query(name).Status.ProcessId));
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_STOPPED; }));
}

TEST_F(Services, ServiceThatNeverReportsRunningStaysStartPending)
{
    // Answering HTTP and reporting to the service calls are separate: the port works here while
    // the state never leaves start pending.
    const int port = FreePort();
    const QString folder =
        MakeInstance(QStringLiteral("inst"), port, QStringLiteral("NeverReportRunning=1"));
    const QString name = QStringLiteral("KXQService");
    ASSERT_TRUE(Install(folder));
    ASSERT_TRUE(Start(name));
    // Once it answers HTTP it has had every chance to report.
    ASSERT_TRUE(WaitUntil([&] { return HttpGetStatus(port, false, {}, {}, 500) == 200; }));
    EXPECT_EQ(State(name), Sys::SERVICE_START_PENDING);
    // A service accepts a stop only once it has reported running, so a stuck one can be ended only
    // through its process.
    EXPECT_FALSE(Stop(name));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    EXPECT_FALSE(Sys::ReportServiceRunning()) << "only the service's own process may report";
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    EXPECT_EQ(State(name), Sys::SERVICE_START_PENDING);
    ASSERT_TRUE(Kill(Query(name).Status.ProcessId));
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_STOPPED; }));
}

// The start itself succeeds, since the process does begin; its death shows only in the state that
// follows.
TEST_F(Services, CrashedServiceIsStoppedNeverRunning)
{
    const QString folder =
        MakeInstance(QStringLiteral("inst"), FreePort(), QStringLiteral("Crash=1"));
    ASSERT_TRUE(Install(folder));
    ASSERT_TRUE(Start(QStringLiteral("KXQService")));
    ASSERT_TRUE(
        WaitUntil([&] { return State(QStringLiteral("KXQService")) == Sys::SERVICE_STOPPED; }));
    EXPECT_EQ(Query(QStringLiteral("KXQService")).Status.ProcessId, 0u);
}

TEST_F(Services, MissingServicesRemoteMachinesAndMissingPrograms)
{
    const TQuery missing = Query(QStringLiteral("NoSuchService"));
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Error, Sys::ERROR_SERVICE_DOES_NOT_EXIST);
    // The message text is compared word for word, so rewording it in SysErrorMessage breaks this
    // line.
    EXPECT_EQ(QStringLiteral("OpenService: ") + Sys::SysErrorMessage(missing.Error),
              QStringLiteral("OpenService: No such service is installed"));

    // Another machine's name gives no handle and the code for an unreachable server; it must not
    // fall back to this machine.
    EXPECT_EQ(Sys::OpenSCManager(QStringLiteral("\\\\other"), Sys::SC_MANAGER_CONNECT), 0u);
    EXPECT_EQ(Sys::GetLastError(), Sys::RPC_S_SERVER_UNAVAILABLE);

    // Connecting is not enough to create: the right is checked on the manager handle before the
    // service comes into being.
    const Sys::THandle connectOnly(Sys::OpenSCManager({}, Sys::SC_MANAGER_CONNECT));
    EXPECT_EQ(Sys::CreateService(connectOnly.Get(), QStringLiteral("X"), {},
                                 Sys::SERVICE_ALL_ACCESS, QStringLiteral("/bin/true")),
              0u);
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_ACCESS_DENIED);

    const Sys::THandle manager(Sys::OpenSCManager({}, Sys::SC_MANAGER_ALL_ACCESS));
    EXPECT_EQ(Sys::CreateService(manager.Get(), QStringLiteral("a/b"), {}, Sys::SERVICE_ALL_ACCESS,
                                 QStringLiteral("/bin/true")),
              0u);
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_NAME);
    // Creating does not look for the program, so this succeeds; only the start finds that the file
    // is missing, and the service then stays stopped.
    const Sys::THandle service(Sys::CreateService(manager.Get(), QStringLiteral("Ghost"), {},
                                                  Sys::SERVICE_ALL_ACCESS,
                                                  QStringLiteral("\"/nowhere/ghost.exe\" /x")));
    ASSERT_TRUE(service);
    EXPECT_FALSE(Sys::StartService(service.Get()));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(State(QStringLiteral("Ghost")), Sys::SERVICE_STOPPED);
}

// The command line is read from the registry at each start, so a changed ImagePath takes effect
// without a new install.
TEST_F(Services, ImagePathWrittenToTheRegistryIsWhatStarts)
{
    const QString folder = MakeInstance(QStringLiteral("inst"), FreePort());
    const QString name = QStringLiteral("KXQService_2");
    ASSERT_TRUE(Install(folder, QStringLiteral("2")));
    Sys::HKEY key = 0;
    ASSERT_TRUE(Sys::RegOpenKeyEx(Sys::HKEY_LOCAL_MACHINE,
                                  QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\") + name,
                                  Sys::KEY_READ | Sys::KEY_WRITE, key));
    const Sys::THandle keyOwner(key);
    // Written with a backslash before the file name, as callers that build paths that way do.
    ASSERT_TRUE(Sys::RegSetExpandStringValue(
        key, QStringLiteral("ImagePath"),
        QStringLiteral("\"%1\\KXQRestService.exe\" /name 2").arg(folder)));

    ASSERT_TRUE(Start(name));
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_RUNNING; }));
    // The program took its name from "/name 2": it reports under that service's source.
    EXPECT_EQ(EventTexts(name).size(), 1);
    // The plain name is what the program would use without its /name argument, so an event here
    // would mean that the argument was lost.
    EXPECT_TRUE(EventTexts(QStringLiteral("KXQService")).isEmpty());
}

TEST_F(Services, DeletingARunningServiceWaitsForItsStop)
{
    const QString folder = MakeInstance(QStringLiteral("inst"), FreePort());
    const QString name = QStringLiteral("KXQService");
    ASSERT_TRUE(Install(folder));
    ASSERT_TRUE(Start(name));
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_RUNNING; }));

    // Uninstalling a running service succeeds but only marks it; the process goes on and the entry
    // stays until it stops.
    EXPECT_EQ(RunToEnd(QStringLiteral("\"%1/KXQRestService.exe\" /uninstall").arg(folder)), 0);
    EXPECT_TRUE(Query(name).Ok) << "a service marked for deletion still answers";
    // The name is still taken by the marked entry, so installing again must fail for now.
    EXPECT_NE(RunToEnd(QStringLiteral("\"%1/KXQRestService.exe\" /install").arg(folder)), 0);
    EXPECT_FALSE(OnService(name, Sys::SERVICE_DELETE, Sys::DeleteService));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_SERVICE_MARKED_FOR_DELETE);

    ASSERT_TRUE(Stop(name));
    // Waits for the error and not for the stopped state, since the entry vanishes when the process
    // ends and there is then no state to read.
    ASSERT_TRUE(WaitUntil([&] { return Query(name).Error == Sys::ERROR_SERVICE_DOES_NOT_EXIST; }));
    Sys::HKEY key = 0;
    EXPECT_FALSE(Sys::RegOpenKeyEx(Sys::HKEY_LOCAL_MACHINE,
                                   QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\") + name,
                                   Sys::KEY_READ, key));
    // With entry and key gone, the name is free again.
    EXPECT_TRUE(Install(folder));
}

TEST_F(Services, ReusedProcessIdIsNeverTakenForTheService)
{
    const QString folder = MakeInstance(QStringLiteral("inst"), FreePort());
    const QString name = QStringLiteral("KXQService");
    ASSERT_TRUE(Install(folder));
    ASSERT_TRUE(Start(name));
    ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_RUNNING; }));
    const quint32 pid = Query(name).Status.ProcessId;

    // As if the service had died and its id now belonged to another process: the stored start
    // time no longer matches the living process of that id.
    {
        Sys::TSystemDb db;
        ASSERT_TRUE(db.Ok());
        // Shifts only the stored time; the process is untouched and keeps its id. If a process
        // started at 500, the table now says 501, and the pair of id and time no longer matches.
        ASSERT_TRUE(db.Exec("UPDATE services SET start_time = start_time + 1"));
        // The change must be committed and the block left before Query reads the table, or the
        // query could still see the old time.
        ASSERT_TRUE(db.Commit());
    }
    const TQuery query = Query(name);
    EXPECT_EQ(query.Status.CurrentState, Sys::SERVICE_STOPPED);
    EXPECT_EQ(query.Status.ProcessId, 0u);
    EXPECT_FALSE(Stop(name));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_SERVICE_NOT_ACTIVE);
    // Signal 0 sends nothing and only asks whether the process exists. A stop that trusted the id
    // alone would have hit it.
    EXPECT_EQ(::kill(pid_t(pid), 0), 0) << "the process that took the id must live on";
}

// The listing of every service reads each as a query of it does: the running, the stopped, the
// one whose process id now names another process (stopped), and the one marked for deletion
// whose process ended (gone).
TEST_F(Services, TheListingGivesEveryServiceAsItsQueryDoes)
{
    // Each suffix serves twice, as the instance folder and as the end of the service name.
    const QStringList suffixes = {QStringLiteral("run"), QStringLiteral("stop"),
                                  QStringLiteral("reused"), QStringLiteral("deleted")};
    for (const QString &suffix : suffixes) {
        const QString folder = MakeInstance(suffix, FreePort());
        ASSERT_TRUE(Install(folder, suffix));
        if (suffix != QStringLiteral("stop")) {
            const QString name = QStringLiteral("KXQService_") + suffix;
            ASSERT_TRUE(Start(name));
            ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_RUNNING; }));
        }
        // Done while the service runs, so it is only marked; its removal is left to the moment its
        // process ends.
        if (suffix == QStringLiteral("deleted")) {
            EXPECT_EQ(
                RunToEnd(
                    QStringLiteral("\"%1/KXQRestService.exe\" /uninstall deleted").arg(folder)),
                0);
        }
    }
    // Read before the kill, because afterwards a query no longer gives the id.
    const quint32 deletedPid = Query(QStringLiteral("KXQService_deleted")).Status.ProcessId;
    {
        Sys::TSystemDb db;
        ASSERT_TRUE(db.Ok());
        ASSERT_TRUE(db.Exec("UPDATE services SET start_time = start_time + 1 "
                            "WHERE name = 'KXQService_reused'"));
        ASSERT_TRUE(db.Commit());
    }
    ASSERT_TRUE(Kill(deletedPid));
    // Waits on the process and not through a query, so that the listing is the first call to meet
    // the marked service with its process gone.
    ASSERT_TRUE(WaitUntil([&] { return ::kill(pid_t(deletedPid), 0) != 0; }));

    std::vector<Sys::TEnumServiceStatus> listed;
    {
        const Sys::THandle connectOnly(Sys::OpenSCManager({}, Sys::SC_MANAGER_CONNECT));
        // The right to connect does not include the right to list.
        EXPECT_FALSE(Sys::EnumServicesStatusEx(connectOnly.Get(), listed));
        EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_ACCESS_DENIED);
    }
    const Sys::THandle manager(Sys::OpenSCManager({}, Sys::SC_MANAGER_ENUMERATE_SERVICE));
    ASSERT_TRUE(Sys::EnumServicesStatusEx(manager.Get(), listed));
    QStringList names;
    for (const Sys::TEnumServiceStatus &entry : listed) {
        names << entry.ServiceName;
        // Compares with a separate query made after the listing. None of the three services
        // changes in between, so a difference means that the two ways of reading disagree.
        const TQuery query = Query(entry.ServiceName);
        ASSERT_TRUE(query.Ok) << entry.ServiceName.toStdString();
        EXPECT_EQ(entry.Status.CurrentState, query.Status.CurrentState);
        EXPECT_EQ(entry.Status.ProcessId, query.Status.ProcessId);
        EXPECT_FALSE(entry.DisplayName.isEmpty());
    }
    // The names come sorted, not in the order of installation, and the deleted service is absent.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("KXQService_reused"), QStringLiteral("KXQService_run"),
                           QStringLiteral("KXQService_stop")}));
    // The indexes rely on the order just compared: 0 is the reused one, 1 the running one.
    EXPECT_EQ(listed[0].Status.CurrentState, Sys::SERVICE_STOPPED);
    EXPECT_EQ(listed[1].Status.CurrentState, Sys::SERVICE_RUNNING);
    EXPECT_EQ(Query(QStringLiteral("KXQService_deleted")).Error, Sys::ERROR_SERVICE_DOES_NOT_EXIST);
}

// Two threads query without pause while a third changes the state, so locking trouble shows up as
// a failed query and a half-written row as an impossible state.
TEST_F(Services, QueriesRunWhileAnotherThreadStartsAndStops)
{
    const QString folder = MakeInstance(QStringLiteral("inst"), FreePort());
    const QString name = QStringLiteral("KXQService");
    ASSERT_TRUE(Install(folder));

    // Shared by all three threads, hence atomic. The checks on the test's main thread wait until
    // the joins are over.
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::atomic<int> queries{0};
    std::atomic<int> badStates{0};
    const auto querier = [&] {
        while (!done) {
            const TQuery query = Query(name);
            ++queries;
            if (!query.Ok)
                ++failures;
            // The four valid states are numbered 1 to 4: stopped, start pending, stop pending and
            // running.
            if (query.Status.CurrentState < 1 || query.Status.CurrentState > 4)
                ++badStates;
        }
    };
    std::thread first(querier);
    std::thread second(querier);
    std::thread controller([&] {
        for (int round = 0; round < 3; ++round) {
            // The steps run left to right and stop at the first that fails, so one bad round
            // counts once and the next round still goes ahead.
            if (!Start(name) || !WaitUntil([&] { return State(name) == Sys::SERVICE_RUNNING; }) ||
                !Stop(name) || !WaitUntil([&] { return State(name) == Sys::SERVICE_STOPPED; }))
                ++failures;
        }
        // Set after the loop whatever its outcome; the queriers run until they see it, so without
        // it their joins would never return.
        done = true;
    });
    controller.join();
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(badStates, 0);
    EXPECT_GT(queries, 0);
}

TEST_F(Services, HttpsBasicAuthenticationAndServerBehaviours)
{
    const int securePort = FreePort();
    // The blanks around the authentication value are deliberate: the 401 below shows that it is
    // still read as switched on. The password holds a blank and a letter outside ASCII, so both
    // sides must encode it alike.
    const QString secure = MakeInstance(QStringLiteral("secure"), securePort,
                                        QStringLiteral("User=admin\nPassword=p@ss ă"),
                                        QStringLiteral("Protocol=1\nAutentificare= da "));
    // The key and certificate are made in the instance folder before the start, as the service
    // needs them to speak HTTPS.
    ASSERT_EQ(RunToEnd(QStringLiteral(
                           "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                           "-keyout server.key -out server.crt"),
                       secure),
              0);
    const int hungPort = FreePort();
    const QString hung = MakeInstance(QStringLiteral("hung"), hungPort, QStringLiteral("Hang=1"));
    const int failingPort = FreePort();
    const QString failing = MakeInstance(QStringLiteral("failing"), failingPort,
                                         QStringLiteral("StatusCode=503\nAnswerDelayMs=200"));
    ASSERT_TRUE(Install(secure, QStringLiteral("s")));
    ASSERT_TRUE(Install(hung, QStringLiteral("h")));
    ASSERT_TRUE(Install(failing, QStringLiteral("f")));
    for (const char *suffix : {"s", "h", "f"}) {
        const QString name = QStringLiteral("KXQService_") + QLatin1String(suffix);
        ASSERT_TRUE(Start(name));
        ASSERT_TRUE(WaitUntil([&] { return State(name) == Sys::SERVICE_RUNNING; })) << suffix;
    }

    // Missing and wrong credentials get the same answer; only the exact pair gives 200.
    EXPECT_EQ(HttpGetStatus(securePort, true), 401);
    EXPECT_EQ(HttpGetStatus(securePort, true, QStringLiteral("admin"), QStringLiteral("wrong")),
              401);
    EXPECT_EQ(HttpGetStatus(securePort, true, QStringLiteral("admin"), QStringLiteral("p@ss ă")),
              200);
    EXPECT_EQ(
        HttpGetStatus(securePort, false, QStringLiteral("admin"), QStringLiteral("p@ss ă"), 2000),
        -1)
        << "plain HTTP to the HTTPS port gets no HTTP answer";
    // An error status is still an answer and is returned as it is; -1 is left for the case where
    // no HTTP answer came.
    EXPECT_EQ(HttpGetStatus(failingPort, false), 503);
    // The service runs and yet does not answer, so the 500 ms limit is what ends this call.
    EXPECT_EQ(HttpGetStatus(hungPort, false, {}, {}, 500), -1);
}

// Each thread keeps its connection to the database between calls: it must follow the root when
// the root is switched, deleted or made afresh, and a call made while another call of the same
// thread has its transaction open must still be answered.
TEST_F(Services, CallsFollowTheRootWhenItIsSwitchedOrDeleted)
{
    // Returns the handle, so the caller can test it as a truth value; the temporary ends with that
    // statement and the service stays registered.
    const auto create = [](const QString &name) {
        const Sys::THandle manager(Sys::OpenSCManager({}, Sys::SC_MANAGER_ALL_ACCESS));
        return Sys::THandle(Sys::CreateService(manager.Get(), name, {}, Sys::SERVICE_ALL_ACCESS,
                                               QStringLiteral("/bin/true")));
    };
    ASSERT_TRUE(create(QStringLiteral("Kept")));
    ASSERT_TRUE(Query(QStringLiteral("Kept")).Ok);

    const QString other = Root() + QStringLiteral("-other");
    qputenv("KX_PLATFORM_ROOT", QFile::encodeName(other));
    // Same thread, new root: an answer from the connection opened for the first root would still
    // find Kept.
    EXPECT_EQ(Query(QStringLiteral("Kept")).Error, Sys::ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_TRUE(create(QStringLiteral("Elsewhere")));
    qputenv("KX_PLATFORM_ROOT", QFile::encodeName(Root()));
    // Switching back finds the first root as it was left, without what was created elsewhere.
    EXPECT_TRUE(Query(QStringLiteral("Kept")).Ok);
    EXPECT_EQ(Query(QStringLiteral("Elsewhere")).Error, Sys::ERROR_SERVICE_DOES_NOT_EXIST);

    {
        // Holds a read transaction on this thread while Query makes its own call. If the inner
        // call ended the outer transaction, the Commit below would fail.
        Sys::TSystemDb open(Sys::TSystemDb::TMode::Read);
        ASSERT_TRUE(open.Ok());
        EXPECT_TRUE(Query(QStringLiteral("Kept")).Ok) << "a call inside another one's transaction";
        EXPECT_TRUE(open.Commit()) << "the inner call must leave the outer transaction alone";
    }

    // Deleting the root forgets everything in it, also for a thread that used it before.
    ASSERT_TRUE(QDir(Root()).removeRecursively());
    EXPECT_EQ(Query(QStringLiteral("Kept")).Error, Sys::ERROR_SERVICE_DOES_NOT_EXIST);
    // The query itself made the database anew, so an empty root needs no preparation.
    EXPECT_TRUE(QFile::exists(Root() + QStringLiteral("/system.db")));
    EXPECT_TRUE(create(QStringLiteral("Kept")));
    EXPECT_TRUE(Query(QStringLiteral("Kept")).Ok);

    // The same when another process deletes it and makes it afresh, between two calls.
    ASSERT_EQ(RunToEnd(QStringLiteral("/bin/sh -c \"rm -rf '%1' && mkdir '%1'\"").arg(Root())), 0);
    EXPECT_EQ(Query(QStringLiteral("Kept")).Error, Sys::ERROR_SERVICE_DOES_NOT_EXIST);
}
