#include "monitor/MonitorThread.h"

#include "monitor/RestInstances.h"
#include "monitor/SvcCtrl.h"
#include "platform/rtl/Ticks.h"
#include "platform/system/Services.h"

namespace {

constexpr quint32 kStartLimitMs = 30000;
constexpr quint32 kStoppedPollMs = 300;
constexpr uint64_t kStoppedLimitMs = 8000;

void Log(TSweepItem &item, const QString &text)
{
    item.ActLog +=
        QLatin1Char('[') + item.Svc + QStringLiteral("] ") + text + QStringLiteral("\r\n");
}

} // namespace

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
        if (Terminated())
            return;
        SweepItem(item);
    }
}

bool TMonitorThread::KillProcess(quint32 pid, QString &error)
{
    return SvcCtrl::KillProcessById(pid, error);
}

void TMonitorThread::SweepItem(TSweepItem &item)
{
    item.Healthy = false;
    item.HealthInfo.clear();
    item.ActLog.clear();
    item.FailOut = item.FailIn;

    const TRestCfg cfg = RestInstances::ReadRestCfg(item.Folder);
    item.CfgOk = cfg.Ok;
    if (cfg.Ok) {
        item.Port = cfg.Port;
        item.Https = cfg.Https;
        item.Auth = cfg.Auth;
    }

    const TSvcInfo info = SvcCtrl::QueryService({}, item.Svc);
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
        item.FailOut = 0;
        if (FWithActions && FAutoStart)
            AutoStart(item);
        break;
    case Sys::SERVICE_START_PENDING:
    case Sys::SERVICE_STOP_PENDING:
        if (FWithActions && FKillStuck && item.PID != 0) {
            Log(item, QStringLiteral("agatat (") + item.StateText +
                          QStringLiteral(") -> kill PID ") + QString::number(item.PID));
            QString ignored;
            KillProcess(item.PID, ignored);
        }
        break;
    default:
        break;
    }
}

void TMonitorThread::ProbeRunning(TSweepItem &item)
{
    const THealthInfo health =
        SvcCtrl::ProbeHealth(SvcCtrl::HealthUrl(item.Port, item.Https), FTimeoutMs,
                             item.Auth ? item.User : QString(), item.Auth ? item.Pass : QString());
    item.HealthInfo = health.Detail;
    switch (health.Kind) {
    case hkResponded:
        item.Healthy = true;
        item.FailOut = 0;
        item.StateText = health.StatusCode == 200
                             ? QStringLiteral("Pornit (OK)")
                             : QStringLiteral("Pornit (HTTP ") +
                                   QString::number(health.StatusCode) + QLatin1Char(')');
        break;
    case hkTimeout:
        item.StateText = QStringLiteral("NERESPONSIV");
        item.FailOut = item.FailIn + 1;
        Log(item, health.Detail + QStringLiteral("  (esec ") + QString::number(item.FailOut) +
                      QLatin1Char('/') + QString::number(KillThreshold) + QLatin1Char(')'));
        if (FWithActions && FKillStuck && item.FailOut >= KillThreshold && item.PID != 0)
            KillAndRestart(item);
        break;
    case hkConnError:
        item.StateText = QStringLiteral("Nu asculta");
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
    item.FailOut = 0;
    WaitStopped(item.Svc);
    if (!StartService(item, QStringLiteral("restart dupa kill esuat: ")))
        return;
    item.Healthy = true;
    item.StateText = QStringLiteral("Pornit (restartat)");
    Log(item, QStringLiteral("restart dupa kill: OK"));
}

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
    const TSvcInfo info = SvcCtrl::QueryService({}, item.Svc);
    item.State = info.State;
    item.PID = info.PID;
    item.StateText = info.StateText;
    return true;
}

void TMonitorThread::WaitStopped(const QString &service)
{
    const uint64_t start = GetTickCount64();
    while (!Terminated()) {
        Sleep(kStoppedPollMs);
        const TSvcInfo info = SvcCtrl::QueryService({}, service);
        if (!info.Found || info.State == Sys::SERVICE_STOPPED)
            return;
        if (GetTickCount64() - start > kStoppedLimitMs)
            return;
    }
}
