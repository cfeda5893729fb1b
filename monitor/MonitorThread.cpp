/*
 * Carries one monitoring sweep from the instance table to the services and back. MakeSweepItems
 * turns the rows into items, Execute works through them one after another on the worker thread,
 * and WriteSweepResults returns states, settings and log lines to the rows by bookmark. For each
 * item the settings come first, then the service's state, and only then a probe, a start or a
 * kill. The time-out count enters as FailIn and leaves as FailOut, which is how it survives from
 * one sweep to the next. Items has no lock, so it may be read only once the thread has ended.
 */
#include "monitor/MonitorThread.h"

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "monitor/RestInstances.h"
#include "monitor/SvcCtrl.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StopFlag.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Ticks.h"
#include "platform/system/Services.h"

#include <QFileInfo>

namespace {

constexpr quint32 kStartLimitMs = 30000;
constexpr quint32 kStoppedPollMs = 300;
constexpr uint64_t kStoppedLimitMs = 8000;

// Collects the text in the item itself, so the worker touches neither window nor shared log. The
// closing line break is what WriteSweepResults splits on.
void Log(TSweepItem &item, const QString &text)
{
    item.ActLog +=
        QLatin1Char('[') + item.Svc + QStringLiteral("] ") + text + QStringLiteral("\r\n");
}

} // namespace

// The settings cache and the probe connections are not passed here and stay null until set. Set
// them before Start(), since the worker reads both without a lock.
TMonitorThread::TMonitorThread(const std::vector<TSweepItem> &AItems, bool AWithActions,
                               bool AAutoStart, bool AKillStuck, qint32 ATimeoutMs)
    : Items(AItems)
    , FWithActions(AWithActions)
    , FAutoStart(AAutoStart)
    , FKillStuck(AKillStuck)
    , FTimeoutMs(ATimeoutMs)
{}

void TMonitorThread::Execute()
{
    for (TSweepItem &item : Items) {
        if (Stopping())
            return;
        QString failure;
        // An exception leaving this block would end the sweep for the instances still to come, so
        // each kind is turned into a text and the loop goes on.
        try {
            SweepItem(item);
            continue;
        } catch (const Exception &error) {
            failure = error.Message();
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        } catch (...) {
            failure = QStringLiteral("eroare necunoscuta");
        }
        // Reached only after an exception. What SweepItem had already stored stays: when reading
        // the settings raises, FailOut already equals FailIn, so the time-out count is not lost.
        item.StateText = failure;
        Log(item, QStringLiteral("eroare: ") + failure);
    }
}

bool TMonitorThread::KillProcess(quint32 pid, QString &error)
{
    return SvcCtrl::KillProcessById(pid, error);
}

TRestCfg TMonitorThread::ReadSettings(const QString &folder)
{
    return FSettingsCache ? FSettingsCache->Read(folder) : RestInstances::ReadRestCfg(folder);
}

bool TMonitorThread::Stopping() const
{
    return Terminated() || StopFlag::StopRequested();
}

// Asked again at each decision, so a stop that arrives during a slow probe still prevents the kill
// or start that would follow it.
bool TMonitorThread::Acting() const
{
    return FWithActions && !Stopping();
}

void TMonitorThread::SweepItem(TSweepItem &item)
{
    item.Healthy = false;
    item.HealthInfo.clear();
    item.ActLog.clear();
    // The paths that learn nothing from a probe (unusable settings, service not found, pending
    // state) keep the count this way; a stopped service or a finished probe overwrites it.
    item.FailOut = item.FailIn;

    const TRestCfg cfg = ReadSettings(item.Folder);
    item.CfgOk = cfg.Ok;
    if (cfg.Ok) {
        // The file's values replace the row's for this sweep's probe. User and password still come
        // from the row, as the settings hold neither.
        item.Port = cfg.Port;
        item.Https = cfg.Https;
        item.Auth = cfg.Auth;
    } else if (QFileInfo::exists(RestInstances::SettingsFile(item.Folder))) {
        // A missing file leaves the row's settings in use; one that is there but wrong is the
        // row's error, and nothing is probed, started or killed on settings it does not hold.
        item.StateText = RestInstances::CannotReadSettingsText(cfg.Err);
        return;
    }

    const TSvcInfo info = ServiceInfo(item.Svc);
    item.Found = info.Found;
    item.State = info.State;
    item.PID = info.PID;
    item.StateText = info.StateText;
    if (!item.Found)
        return;

    switch (item.State) {
    case Sys::SERVICE_RUNNING:
        ProbeRunning(item);
        break;
    case Sys::SERVICE_STOPPED:
        // A stopped service cannot be timing out, so the run of time-outs ends here.
        item.FailOut = 0;
        if (Acting() && FAutoStart)
            AutoStart(item);
        break;
    case Sys::SERVICE_START_PENDING:
    case Sys::SERVICE_STOP_PENDING:
        if (Acting() && FKillStuck && item.PID != 0) {
            Log(item, QStringLiteral("agatat (") + item.StateText +
                          QStringLiteral(") -> kill PID ") + QString::number(item.PID));
            // The line above records the attempt, not its success; the outcome shows in the state
            // a later sweep reads.
            QString ignored;
            KillProcess(item.PID, ignored);
        }
        break;
    default:
        break;
    }
}

TSvcInfo TMonitorThread::ServiceInfo(const QString &service)
{
    // The first call finds no time and reads the list. With a list read at tick 5000, a call at
    // 6000 still uses it and one at 6001 reads anew.
    if (!FStatesReadAt || GetTickCount64() - *FStatesReadAt > kStatesMaxAgeMs) {
        QString ignored; // a list that cannot be read leaves each service to its own query
        SvcCtrl::QueryServices({}, FStates, ignored);
        // Taken after the query, so the query's own duration does not age the list, and set even
        // when it failed, so a failing list is not asked for again by each item within the same
        // second.
        FStatesReadAt = GetTickCount64();
    }
    const auto listed = FStates.constFind(SvcCtrl::ServiceKey(service));
    return listed != FStates.constEnd() ? *listed : SvcCtrl::QueryService({}, service);
}

void TMonitorThread::ProbeRunning(TSweepItem &item)
{
    // Credentials go out only when the instance asks for authentication; otherwise both are empty.
    const THealthInfo health = SvcCtrl::ProbeHealth(
        SvcCtrl::HealthUrl(item.Port, item.Https), FTimeoutMs, item.Auth ? item.User : QString(),
        item.Auth ? item.Pass : QString(), FProbeConnections.get());
    item.HealthInfo = health.Detail;
    switch (health.Kind) {
    case hkResponded:
        // Whatever HTTP status comes back proves that the server answers: a 503 gives "Pornit
        // (HTTP 503)", counts as healthy and clears the count.
        item.Healthy = true;
        item.FailOut = 0;
        item.StateText = health.StatusCode == 200
                             ? QStringLiteral("Pornit (OK)")
                             : QStringLiteral("Pornit (HTTP ") +
                                   QString::number(health.StatusCode) + QLatin1Char(')');
        break;
    case hkTimeout:
        item.StateText = QStringLiteral("NERESPONSIV");
        // With a threshold of 3, FailIn 0, 1 and 2 give 1/3, 2/3 and 3/3 in the log, and the third
        // may kill. Sweeps that do not act can carry the count past 3, hence the test below is "at
        // least" and not "equal".
        item.FailOut = item.FailIn + 1;
        Log(item, health.Detail + QStringLiteral("  (esec ") + QString::number(item.FailOut) +
                      QLatin1Char('/') + QString::number(KillThreshold) + QLatin1Char(')'));
        if (Acting() && FKillStuck && item.FailOut >= KillThreshold && item.PID != 0)
            KillAndRestart(item);
        break;
    case hkConnError:
        item.StateText = QStringLiteral("Nu asculta");
        // A refused connection is not a hang: it breaks the run of time-outs and never leads to a
        // kill.
        item.FailOut = 0;
        Log(item, QStringLiteral("nu asculta pe port: ") + health.Detail);
        break;
    }
}

void TMonitorThread::KillAndRestart(TSweepItem &item)
{
    QString error;
    if (!KillProcess(item.PID, error)) {
        // The count stays, so the next sweep's time-out tries again.
        Log(item, QStringLiteral("kill esuat: ") + error);
        return;
    }
    Log(item, QStringLiteral("NERESPONSIV -> kill PID ") + QString::number(item.PID));
    // Cleared as soon as the kill succeeded, so a stop or a failed start below still leaves the
    // next sweep counting from zero.
    item.FailOut = 0;
    // The start needs the old process out of the way. This wait reports no result: when it runs
    // out, the start is tried all the same and its error is logged.
    WaitStopped(item.Svc);
    if (Stopping())
        return;
    if (!StartService(item, QStringLiteral("restart dupa kill esuat: ")))
        return;
    // Taken from the successful start; no second probe is made. The text below replaces the one
    // StartService stored.
    item.Healthy = true;
    item.StateText = QStringLiteral("Pornit (restartat)");
    Log(item, QStringLiteral("restart dupa kill: OK"));
}

// A failed start leaves the item's state as stopped, so the next acting sweep that finds it so
// tries again.
void TMonitorThread::AutoStart(TSweepItem &item)
{
    Log(item, QStringLiteral("oprit -> auto-start..."));
    if (StartService(item, QStringLiteral("auto-start esuat: ")))
        Log(item, QStringLiteral("auto-start OK"));
}

bool TMonitorThread::StartService(TSweepItem &item, const QString &failurePrefix)
{
    QString error;
    if (!SvcCtrl::StartServiceAndWait({}, item.Svc, kStartLimitMs, error)) {
        Log(item, failurePrefix + error);
        return false;
    }
    // Asked directly and not through ServiceInfo, whose list may date from before the start.
    const TSvcInfo info = SvcCtrl::QueryService({}, item.Svc);
    item.State = info.State;
    item.PID = info.PID;
    item.StateText = info.StateText;
    return true;
}

void TMonitorThread::WaitStopped(const QString &service)
{
    const uint64_t start = GetTickCount64();
    while (!Stopping()) {
        if (!StopFlag::SleepUnlessStopped(kStoppedPollMs))
            return;
        const TSvcInfo info = SvcCtrl::QueryService({}, service);
        if (!info.Found || info.State == Sys::SERVICE_STOPPED)
            return;
        // Tested after each sleep and query: with quick queries 26 polls make 7800 ms and go on,
        // the 27th makes 8100 ms and ends the wait.
        if (GetTickCount64() - start > kStoppedLimitMs)
            return;
    }
}

namespace MonitorThread {

namespace {

QString Text(TDataSet *table, const char *field)
{
    return table->FieldByName(QLatin1String(field))->AsString();
}

qint32 Integer(TDataSet *table, const char *field)
{
    return table->FieldByName(QLatin1String(field))->AsInteger();
}

// Sets the field when its value differs; true when it did.
bool SetIfDifferent(TDataSet *table, const char *field, qint32 value)
{
    TField *target = table->FieldByName(QLatin1String(field));
    // An empty field differs from every value, 0 included, so its first filling counts as a
    // change.
    if (!target->IsNull() && target->AsInteger() == value)
        return false;
    target->SetAsInteger(value);
    return true;
}

// Writes one item into its row; true when the port or a flag changed.
bool WriteItem(TMemTable *rows, const TSweepItem &item)
{
    // By row, never by folder: folders that differ only in letter case are two instances.
    if (!rows->BookmarkValid(item.Row))
        return false;
    rows->GotoBookmark(item.Row);
    KvxDBCtrl32Global::EnsureEditMode(rows);
    // Written on each sweep but not counted as a change, since a new state text alone is no reason
    // to save the list.
    rows->FieldByName(QStringLiteral("Stare"))->SetAsString(item.StateText);
    bool changed = false;
    if (item.CfgOk) {
        // The |= evaluates its right side each time; a short-circuiting || would skip the
        // remaining fields after the first change.
        changed |= SetIfDifferent(rows, "Port", item.Port);
        changed |= SetIfDifferent(rows, "HTTPS", item.Https ? 1 : 0);
        changed |= SetIfDifferent(rows, "AUTH", item.Auth ? 1 : 0);
    }
    KvxDBGridRoutines::PostIfEditing(rows);
    return changed;
}

} // namespace

std::vector<TSweepItem> MakeSweepItems(TKvxDBMemTable *table, const TFailCounts &failCounts)
{
    std::vector<TSweepItem> items;
    if (!table->Active() || table->IsEmpty())
        return items;
    // The separate cursor leaves the grid's current row where the user put it.
    TMemTable *rows = table->Clone();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TSweepItem item;
        item.Folder = Text(rows, "Folder");
        item.Sufix = Text(rows, "Sufix");
        item.Svc = RestInstances::RowServiceName(rows);
        item.User = Text(rows, "AuthUser");
        // The item holds the password in plain form for the probe; one that cannot be decoded
        // arrives empty.
        item.Pass = RestInstances::UnprotectSecret(Text(rows, "AuthPass"));
        item.Port = Integer(rows, "Port");
        item.Https = Integer(rows, "HTTPS") == 1;
        item.Auth = Integer(rows, "AUTH") == 1;
        item.FailIn = failCounts.value(item.Folder, 0);
        item.Row = rows->GetBookmark();
        items.push_back(item);
    }
    return items;
}

bool WriteSweepResults(TKvxDBMemTable *table, const std::vector<TSweepItem> &items,
                       TFailCounts &failCounts, QStringList &logLines)
{
    if (!table->Active())
        return false;
    TMemTable *rows = table->Clone();
    bool changed = false;
    for (const TSweepItem &item : items) {
        // Stored before the row is touched, so the count is kept even when the row is gone or
        // refuses the write.
        failCounts.insert(item.Folder, item.FailOut);
        try {
            changed |= WriteItem(rows, item);
        } catch (const std::exception &) {
            // One row that cannot take its results must not keep the others from theirs.
            if (rows->State() == dsEdit || rows->State() == dsInsert)
                rows->Cancel();
        }
        // Without the trim, the last line break would yield an empty extra log line.
        const QString log = TrimRight(item.ActLog);
        if (!log.isEmpty())
            logLines += log.split(QStringLiteral("\r\n"));
    }
    return changed;
}

const TSweepItem *ItemOfCurrentRow(TKvxDBMemTable *table, const std::vector<TSweepItem> &items)
{
    if (!table->Active() || table->IsEmpty())
        return nullptr;
    const TBookmark row = table->GetBookmark();
    for (const TSweepItem &item : items) {
        // The result points into the caller's vector and is valid only while that vector lives
        // unchanged.
        if (item.Row == row)
            return &item;
    }
    return nullptr;
}

} // namespace MonitorThread
