/*
 * Runs monitor sweeps over service instances built by the fixture and checks the rows a sweep
 * hands back: state text, failure count, log lines, port and flags. The count of failed probes
 * travels in the row: a test passes it in through ItemFor, reads it back from FailOut, and hands
 * it on itself if another sweep is to build on it. Process IDs and service states are queried
 * separately, to show whether a sweep really killed, started or left alone a process. Two thread
 * subclasses replace a single step each, the kill and the settings read, to produce failures
 * there.
 */
#include "MonitorFixture.h"

#include "monitor/SvcCtrl.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/system/Services.h"

#include <QFile>

namespace {

// Probe limit for hung instances, which use it up in full. One test also sweeps a healthy instance
// with it and expects "Pornit (OK)", so a lower value can turn that answer into a timeout.
constexpr qint32 kProbeMs = 400;

// A kill that always fails, as it would for a process of another user.
class TFailingKillThread : public TMonitorThread
{
public:
    using TMonitorThread::TMonitorThread;

protected:
    // Touches no process, so the PID must be the same after the sweep. The error text set here is
    // what the log line shows after "kill esuat: ".
    bool KillProcess(quint32, QString &error) override
    {
        error = QStringLiteral("fake: acces refuzat");
        return false;
    }
};

// Stands in for a settings read that raises, which no real file does any more.
class TFakeRaisingSettingsThread : public TMonitorThread
{
public:
    // The sweep is fixed to the acting flags, so a test can show that an item whose settings raise
    // is left alone even when starting and killing are allowed.
    TFakeRaisingSettingsThread(const QString &raisingFolder, const std::vector<TSweepItem> &items)
        : TMonitorThread(items, true, true, true, kProbeMs)
        , FRaisingFolder(raisingFolder)
    {}

protected:
    // Raises only when the folder string equals the given one exactly; other folders go through
    // the real read. The item must therefore be built from the same string.
    TRestCfg ReadSettings(const QString &folder) override
    {
        if (folder == FRaisingFolder)
            throw EFileError(QStringLiteral("fake: cannot read ") + folder);
        return TMonitorThread::ReadSettings(folder);
    }

private:
    QString FRaisingFolder;
};

// Splits a row's log into lines without their endings. "a\r\nb\r\n" splits into "a", "b" and an
// empty piece, which is taken off, leaving two lines. An empty log splits into one empty piece and
// so gives an empty list.
QStringList LogLines(const TSweepItem &item)
{
    QStringList lines = item.ActLog.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString()) << "every line ends with CR LF";
    return lines;
}

// Changes the settings file only. A running service goes on listening on the port it opened at its
// start, so file and process can be made to disagree.
void SetPort(const QString &folder, int port)
{
    TIniFile(folder + QStringLiteral("/KXRuviDudadu.ini"))
        .WriteInteger(QStringLiteral("Configurari"), QStringLiteral("Port"), port);
}

} // namespace

using MonitorSweep = MonitorFixture;

TEST_F(MonitorSweep, ThreeTimeoutsThenKillAndRestart)
{
    const QString folder =
        MakeInstance(QStringLiteral("hung"), FreePort(), QStringLiteral("Hang=1"));
    const QString service = InstallAndStart(folder, QStringLiteral("h"));
    const quint32 firstPid = SvcCtrl::QueryService({}, service).PID;

    // Carried from sweep to sweep by the test: the sweeps get 0, 1 and 2, and hand back 1, 2 and,
    // after the restart, 0.
    qint32 failures = 0;
    for (int sweep = 1; sweep <= 3; ++sweep) {
        const TSweepItem item =
            RunSweep({ItemFor(folder, QStringLiteral("h"), failures)}, true, true, true, kProbeMs)
                .at(0);
        const QStringList lines = LogLines(item);
        ASSERT_FALSE(lines.isEmpty()) << sweep;
        EXPECT_TRUE(lines[0].startsWith("[KXQService_h] TIMEOUT dupa ")) << qPrintable(lines[0]);
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  (esec %1/3)").arg(sweep)))
            << qPrintable(lines[0]);
        EXPECT_TRUE(item.CfgOk);
        EXPECT_TRUE(item.HealthInfo.startsWith("TIMEOUT dupa "));
        if (sweep < 3) {
            EXPECT_EQ(lines.size(), 1);
            EXPECT_EQ(item.StateText, "NERESPONSIV");
            EXPECT_FALSE(item.Healthy);
            EXPECT_EQ(item.FailOut, sweep);
        } else {
            // The third timeout is still logged as "(esec 3/3)" in the first line; the kill and
            // the restart follow it in the same sweep.
            EXPECT_EQ(
                lines.mid(1),
                QStringList(
                    {QStringLiteral("[KXQService_h] NERESPONSIV -> kill PID %1").arg(firstPid),
                     QStringLiteral("[KXQService_h] restart dupa kill: OK")}));
            EXPECT_EQ(item.StateText, "Pornit (restartat)");
            EXPECT_TRUE(item.Healthy);
            EXPECT_EQ(item.FailOut, 0);
            EXPECT_EQ(item.State, Sys::SERVICE_RUNNING);
            EXPECT_NE(item.PID, firstPid);
            // Zero would also differ from firstPid, so this second check is what shows that a new
            // process exists.
            EXPECT_NE(item.PID, 0u);
        }
        failures = item.FailOut;
    }
}

TEST_F(MonitorSweep, CountsOfTimeoutsAndConnectionFailures)
{
    const int port = FreePort();
    const QString folder = MakeInstance(QStringLiteral("hung"), port, QStringLiteral("Hang=1"));
    InstallAndStart(folder, QStringLiteral("h"));

    TSweepItem item =
        RunSweep({ItemFor(folder, QStringLiteral("h"))}, true, true, true, kProbeMs)[0];
    EXPECT_EQ(item.FailOut, 1);

    // The settings now name a port where nothing listens: a connection failure resets the count.
    SetPort(folder, FreePort());
    // Goes in with a count of 1 and must come back with 0: a refused connection is not counted as
    // a hang.
    item = RunSweep({ItemFor(folder, QStringLiteral("h"), 1)}, true, true, true, kProbeMs)[0];
    EXPECT_EQ(item.StateText, "Nu asculta");
    EXPECT_EQ(item.FailOut, 0);
    EXPECT_TRUE(item.ActLog.startsWith("[KXQService_h] nu asculta pe port: conexiune esuata ("))
        << qPrintable(item.ActLog);

    // The hung process was never restarted and still holds this port, so the probe times out again
    // and counting starts over at 1.
    SetPort(folder, port);
    item = RunSweep({ItemFor(folder, QStringLiteral("h"), 0)}, true, true, true, kProbeMs)[0];
    EXPECT_EQ(item.FailOut, 1);
    EXPECT_TRUE(item.ActLog.contains("(esec 1/3)")) << qPrintable(item.ActLog);

    // Without killing the count grows past the threshold and the process lives on.
    const quint32 pid = SvcCtrl::QueryService({}, QStringLiteral("KXQService_h")).PID;
    item = RunSweep({ItemFor(folder, QStringLiteral("h"), 3)}, true, true, false, kProbeMs)[0];
    EXPECT_EQ(item.FailOut, 4);
    EXPECT_EQ(LogLines(item).size(), 1);
    EXPECT_TRUE(item.ActLog.contains("(esec 4/3)")) << qPrintable(item.ActLog);
    EXPECT_EQ(SvcCtrl::QueryService({}, QStringLiteral("KXQService_h")).PID, pid);

    // A kill that fails keeps the count for the next sweep.
    item = RunSweep(new TFailingKillThread({ItemFor(folder, QStringLiteral("h"), 2)}, true, true,
                                           true, kProbeMs))[0];
    // 2 + 1 reaches the threshold of 3, and the count is not reset as it is after a successful
    // restart. The next timeout is then over the threshold too and leads to another attempt.
    EXPECT_EQ(item.FailOut, 3);
    EXPECT_EQ(LogLines(item).value(1), "[KXQService_h] kill esuat: fake: acces refuzat");
    EXPECT_EQ(SvcCtrl::QueryService({}, QStringLiteral("KXQService_h")).PID, pid);
}

TEST_F(MonitorSweep, RefreshNeverActsAndActingSweepStartsAndUnsticks)
{
    const QString stopped = MakeInstance(QStringLiteral("stopped"), FreePort());
    QString error;
    ASSERT_TRUE(SvcCtrl::InstallService(stopped, QStringLiteral("s"), error));
    const QString hung = MakeInstance(QStringLiteral("hung"), FreePort(), QStringLiteral("Hang=1"));
    const QString hungService = InstallAndStart(hung, QStringLiteral("h"));
    const quint32 hungPid = SvcCtrl::QueryService({}, hungService).PID;
    const QString pending =
        MakeInstance(QStringLiteral("pending"), FreePort(), QStringLiteral("NeverReportRunning=1"));
    ASSERT_TRUE(SvcCtrl::InstallService(pending, QStringLiteral("p"), error));
    // With a wait of 0 the call returns before the service reports running, so false is the
    // expected result here. It leaves behind a live process whose service is still starting.
    EXPECT_FALSE(SvcCtrl::StartServiceAndWait({}, QStringLiteral("KXQService_p"), 0, error));
    const quint32 pendingPid = SvcCtrl::QueryService({}, QStringLiteral("KXQService_p")).PID;
    ASSERT_NE(pendingPid, 0u);

    // Both sweeps below start from these same rows; the results of the first are not fed into the
    // second.
    const std::vector<TSweepItem> items = {ItemFor(stopped, QStringLiteral("s"), 2),
                                           ItemFor(hung, QStringLiteral("h"), 5),
                                           ItemFor(pending, QStringLiteral("p"), 2)};
    // The first flag is false, so the sweep only looks. The hung row goes from 5 to 6, far past
    // the threshold, and still gets just its timeout line.
    const std::vector<TSweepItem> refreshed = RunSweep(items, false, true, true, kProbeMs);
    EXPECT_EQ(refreshed[0].StateText, "Oprit");
    // A stopped service clears the count (2 becomes 0), while one that is still starting keeps its
    // 2.
    EXPECT_EQ(refreshed[0].FailOut, 0);
    EXPECT_TRUE(refreshed[0].ActLog.isEmpty()) << qPrintable(refreshed[0].ActLog);
    EXPECT_EQ(refreshed[1].FailOut, 6);
    EXPECT_EQ(LogLines(refreshed[1]).size(), 1);
    EXPECT_EQ(refreshed[2].StateText, "Pornire in curs");
    EXPECT_EQ(refreshed[2].FailOut, 2);
    EXPECT_TRUE(refreshed[2].ActLog.isEmpty());
    EXPECT_EQ(SvcCtrl::QueryService({}, hungService).PID, hungPid);
    EXPECT_EQ(SvcCtrl::QueryService({}, QStringLiteral("KXQService_s")).State,
              Sys::SERVICE_STOPPED);
    EXPECT_EQ(SvcCtrl::QueryService({}, QStringLiteral("KXQService_p")).PID, pendingPid);

    // The hung row is left out, so acted[1] is the pending service, which was refreshed[2] above.
    const std::vector<TSweepItem> acted =
        RunSweep({items[0], items[2]}, true, true, true, kProbeMs);
    EXPECT_EQ(LogLines(acted[0]), QStringList({"[KXQService_s] oprit -> auto-start...",
                                               "[KXQService_s] auto-start OK"}));
    EXPECT_EQ(acted[0].StateText, "Pornit");
    EXPECT_EQ(acted[0].State, Sys::SERVICE_RUNNING);
    EXPECT_NE(acted[0].PID, 0u);
    // A service stuck while starting is killed in the first acting sweep, whatever its count. No
    // restart line follows, and the service ends up stopped.
    EXPECT_EQ(LogLines(acted[1]),
              QStringList({QStringLiteral("[KXQService_p] agatat (Pornire in curs) -> kill PID %1")
                               .arg(pendingPid)}));
    EXPECT_EQ(acted[1].FailOut, 2);
    EXPECT_TRUE(WaitForState(QStringLiteral("KXQService_p"), Sys::SERVICE_STOPPED));
}

TEST_F(MonitorSweep, StateTextsSettingsAndMissingServices)
{
    const int okPort = FreePort();
    const QString ok = MakeInstance(QStringLiteral("ok"), okPort);
    InstallAndStart(ok, QStringLiteral("ok"));
    const QString err =
        MakeInstance(QStringLiteral("err"), FreePort(), QStringLiteral("StatusCode=503"));
    InstallAndStart(err, QStringLiteral("err"));
    // The spaces around "da" are deliberate input: the row's Auth flag must still come out true.
    const QString auth =
        MakeInstance(QStringLiteral("auth"), FreePort(), QStringLiteral("User=ana\nPassword=pă"),
                     QStringLiteral("Autentificare= da "));
    InstallAndStart(auth, QStringLiteral("auth"));
    // The folder and its settings exist but no service is installed for them, which is what makes
    // Found false.
    const QString missing = MakeInstance(QStringLiteral("missing"), FreePort());

    // The settings file of "ok" went missing: the row's port and flags stay and are used.
    QFile::remove(ok + QStringLiteral("/KXRuviDudadu.ini"));
    TSweepItem okItem = ItemFor(ok, QStringLiteral("ok"), 4);
    okItem.Port = okPort;
    TSweepItem authItem = ItemFor(auth, QStringLiteral("auth"));
    authItem.User = QStringLiteral("ana");
    authItem.Pass = QStringLiteral("pă");

    const std::vector<TSweepItem> items =
        RunSweep({okItem, ItemFor(err, QStringLiteral("err")), authItem,
                  ItemFor(missing, QStringLiteral("m"), 2)},
                 true, true, true, 5000);
    // A missing settings file clears CfgOk but does not stop the probe, which uses the port in the
    // row. The good answer then takes the count from 4 to 0.
    EXPECT_FALSE(items[0].CfgOk);
    EXPECT_EQ(items[0].Port, okPort);
    EXPECT_EQ(items[0].StateText, "Pornit (OK)");
    EXPECT_EQ(items[0].HealthInfo, "HTTP 200");
    EXPECT_EQ(items[0].FailOut, 0);
    EXPECT_TRUE(items[0].Healthy);
    EXPECT_EQ(items[1].StateText, "Pornit (HTTP 503)");
    EXPECT_TRUE(items[1].CfgOk);
    EXPECT_TRUE(items[2].Auth);
    EXPECT_EQ(items[2].StateText, "Pornit (OK)");
    EXPECT_FALSE(items[3].Found);
    EXPECT_EQ(items[3].StateText, "Neinstalat / negasit");
    // With no service there is nothing to probe, so the count of 2 is neither raised nor cleared.
    EXPECT_EQ(items[3].FailOut, 2);
    for (const TSweepItem &item : items)
        EXPECT_TRUE(item.ActLog.isEmpty()) << qPrintable(item.ActLog);
}

TEST_F(MonitorSweep, TerminatedSweepSkipsTheRest)
{
    const QString folder = MakeInstance(QStringLiteral("a"), FreePort());
    auto *thread =
        new TMonitorThread({ItemFor(folder, QStringLiteral("a"), 1)}, true, true, true, kProbeMs);
    // Set before the sweep begins, so the outcome does not depend on timing.
    thread->Terminate();
    const std::vector<TSweepItem> items = RunSweep(thread);
    // A skipped item still has its row in the result, with the fields as they went in.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].CfgOk);
    EXPECT_TRUE(items[0].StateText.isEmpty());
}

TEST_F(MonitorSweep, WhatOneItemRaisesIsItsErrorAndTheOthersAreSweptAsUsual)
{
    const QString broken = MakeInstance(QStringLiteral("broken"), FreePort());
    const QString brokenService = InstallAndStart(broken, QStringLiteral("b"));
    const quint32 brokenPid = SvcCtrl::QueryService({}, brokenService).PID;
    const QString stopped = MakeInstance(QStringLiteral("stopped"), FreePort());
    QString error;
    ASSERT_TRUE(SvcCtrl::InstallService(stopped, QStringLiteral("s"), error));
    const QString healthy = MakeInstance(QStringLiteral("healthy"), FreePort());
    InstallAndStart(healthy, QStringLiteral("ok"));

    const std::vector<TSweepItem> items = RunSweep(new TFakeRaisingSettingsThread(
        broken, {ItemFor(broken, QStringLiteral("b"), 2), ItemFor(stopped, QStringLiteral("s")),
                 ItemFor(healthy, QStringLiteral("ok"))}));
    ASSERT_EQ(items.size(), 3u);
    // The exception's message becomes the state text and, after "eroare: ", the only log line. The
    // count stays at 2 and the running process is not touched.
    EXPECT_EQ(items[0].StateText, QStringLiteral("fake: cannot read ") + broken);
    EXPECT_EQ(LogLines(items[0]),
              QStringList({QStringLiteral("[KXQService_b] eroare: fake: cannot read ") + broken}));
    EXPECT_EQ(items[0].FailOut, 2);
    EXPECT_EQ(SvcCtrl::QueryService({}, brokenService).PID, brokenPid);
    // The items after it are read, started and probed.
    EXPECT_EQ(items[1].StateText, "Pornit");
    EXPECT_TRUE(items[1].ActLog.endsWith("auto-start OK\r\n")) << qPrintable(items[1].ActLog);
    EXPECT_EQ(items[2].StateText, "Pornit (OK)");
    EXPECT_TRUE(items[2].CfgOk);
}

TEST_F(MonitorSweep, SettingsThatAreThereButWrongAreTheRowsErrorAndNothingIsDone)
{
    const QString folder = MakeInstance(QStringLiteral("badport"), FreePort());
    QString error;
    ASSERT_TRUE(SvcCtrl::InstallService(folder, QStringLiteral("p"), error));
    // The file is there and readable but holds a port out of range. Unlike a missing file, this
    // ends the work on the row: no probe and no start.
    SetPort(folder, 0);
    TSweepItem item = ItemFor(folder, QStringLiteral("p"), 1);
    // Differs from the 0 in the file, to show that the rejected value does not overwrite the row's
    // port.
    item.Port = 8080;
    const TSweepItem swept = RunSweep({item}, true, true, true, kProbeMs).at(0);
    EXPECT_FALSE(swept.CfgOk);
    EXPECT_EQ(swept.StateText, "Nu pot citi KXRuviDudadu.ini: Port invalid: 0 (1-65535)");
    EXPECT_EQ(swept.Port, 8080);
    EXPECT_EQ(swept.FailOut, 1);
    // The reason is shown in the state text only; a raised exception, by contrast, is logged as
    // well.
    EXPECT_TRUE(swept.ActLog.isEmpty()) << qPrintable(swept.ActLog);
    // Not started on settings it does not hold.
    EXPECT_EQ(SvcCtrl::QueryService({}, QStringLiteral("KXQService_p")).State,
              Sys::SERVICE_STOPPED);
}
