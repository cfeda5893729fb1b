#pragma once
// The monitoring sweep's thread: looks at every instance once, on its own copy of the rows. It
// re-reads each instance's settings file, queries its service, probes the server when the
// service runs, and, when the sweep acts, starts a stopped service, kills and restarts a server
// whose probe timed out in three sweeps in a row, and kills a service hung in a pending state.
// Whatever one instance raises becomes that instance's state text; the others are swept as
// usual. The results stay in Items; the main thread reads them in the thread's termination
// event.

#include "monitor/RestInstances.h"
#include "monitor/SvcCtrl.h"
#include "platform/rtl/Threads.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TKvxDBMemTable;

struct TSweepItem
{
    QString Folder;
    QString Sufix;
    QString Svc;
    QString User;
    QString Pass;
    qint32 Port = 0;
    bool Https = false;
    bool Auth = false;
    qint32 FailIn = 0;
    bool Found = false;
    quint32 State = 0;
    quint32 PID = 0;
    QString StateText;
    bool Healthy = false;
    QString HealthInfo;
    qint32 FailOut = 0;
    QString ActLog;
    bool CfgOk = false;
    // The bookmark of the item's row: the results go back to that row, whatever its folder.
    QByteArray Row;
};

class TMonitorThread : public TThread
{
public:
    // Created suspended; Start() runs the sweep.
    TMonitorThread(const std::vector<TSweepItem> &AItems, bool AWithActions, bool AAutoStart,
                   bool AKillStuck, qint32 ATimeoutMs);

    // Consecutive probe time-outs after which a stuck server is killed.
    static constexpr qint32 KillThreshold = 3;

    // Settings read by earlier sweeps: a file unchanged since is not read again. Without it,
    // every settings file is read.
    void SetSettingsCache(std::shared_ptr<TRestCfgCache> cache)
    {
        FSettingsCache = std::move(cache);
    }
    // The probes' connections kept by earlier sweeps. Without them, every probe makes its own.
    void SetProbeConnections(std::shared_ptr<SvcCtrl::TProbeConnections> connections)
    {
        FProbeConnections = std::move(connections);
    }

    std::vector<TSweepItem> Items;

protected:
    void Execute() override;
    // Kills a process by id; a separate step so that a test can make it fail.
    virtual bool KillProcess(quint32 pid, QString &error);
    // Reads the instance's settings; a separate step so that a test can make it raise.
    virtual TRestCfg ReadSettings(const QString &folder);

private:
    // Terminated, or the program is ending: no further item, wait or action.
    bool Stopping() const;
    // The sweep may start and kill services: it was asked to, and nothing is stopping it.
    bool Acting() const;
    void SweepItem(TSweepItem &item);
    void ProbeRunning(TSweepItem &item);
    void KillAndRestart(TSweepItem &item);
    void AutoStart(TSweepItem &item);
    // Starts the item's service and takes its new state; a failure is logged after the prefix.
    bool StartService(TSweepItem &item, const QString &failurePrefix);
    // Waits, at most 8 s, until the service is stopped or gone, or the sweep is stopping.
    void WaitStopped(const QString &service);
    // The service's state from the sweep's one read of every service, read again once it is
    // older than kStatesMaxAgeMs (an action or a slow probe passed meanwhile); a service missing
    // from it (or every service, when the list cannot be read) is queried on its own.
    TSvcInfo ServiceInfo(const QString &service);

    static constexpr uint64_t kStatesMaxAgeMs = 1000;

    bool FWithActions;
    bool FAutoStart;
    bool FKillStuck;
    qint32 FTimeoutMs;
    std::shared_ptr<TRestCfgCache> FSettingsCache;
    std::shared_ptr<SvcCtrl::TProbeConnections> FProbeConnections;
    SvcCtrl::TSvcStates FStates;
    std::optional<uint64_t> FStatesReadAt;
};

// Consecutive probe time-outs per instance folder (exact, letter case counts); it outlives
// sweeps.
using TFailCounts = QHash<QString, qint32>;

namespace MonitorThread {

// One item per row of the instance table, walked through its second cursor; none when the
// table is closed or empty.
std::vector<TSweepItem> MakeSweepItems(TKvxDBMemTable *table, const TFailCounts &failCounts);
// Takes a finished sweep back: stores every item's count, writes each row's state text (and,
// when its settings were read, its port and flags), and gives the sweep's log lines. Each item
// goes back to its own row by bookmark; an item whose row left the list is skipped. True when a
// port or flag changed, so the list is due for saving.
bool WriteSweepResults(TKvxDBMemTable *table, const std::vector<TSweepItem> &items,
                       TFailCounts &failCounts, QStringList &logLines);
// The item of the table's current row (by bookmark), or null.
const TSweepItem *ItemOfCurrentRow(TKvxDBMemTable *table, const std::vector<TSweepItem> &items);

} // namespace MonitorThread
