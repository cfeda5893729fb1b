#pragma once
// The monitor's window: the instance grid over the instance table, the action buttons, the
// monitoring switches, the state panel of the current instance, the log and, in its place on
// demand, the event-log view. It starts sweeps of every instance on a timer or on demand and
// writes their results back, runs the service actions on the current instance under the
// hourglass, and upgrades every instance's programs from the upgrade server.
//
// Beside the program file lie the settings file (".ini", section "Monitor") and the instance
// list (".fds"); the upgrade's work folder is "_upgrade" in the same folder.

#include "framework/shell/KvxWindows.h"
#include "monitor/EventLogReader.h"
#include "monitor/FtpUpgrade.h"
#include "monitor/MonitorThread.h"
#include "monitor/SvcCtrl.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Grids.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class TDataSet;
class TDataSource;
class TField;
class TColumn;
class TFtpClient;
class TKvxActiveCheckBox;
class TKvxDBGrid;
class TKvxDBMemTable;
class TKvxGlassButton;
class TKvxListDlg;
class TKvxPaintedPanel;
class TMemo;
class TPanel;
class TSplitter;
class TThread;
class TTimer;

struct TStateColors
{
    TColor Background;
    TColor FontColor;
};

// The monitor's settings as its file gives them, numbers bounded and in milliseconds.
struct TMonitorSettings
{
    bool Enabled = false;
    bool AutoStart = true;
    bool KillIfStuck = false;
    qint32 IntervalMs = 10000;
    qint32 HttpTimeoutMs = 5000;
};

namespace MainServiceMonitor {

// The largest interval and HTTP time-out the settings may give, in seconds.
constexpr int kMaxIntervalSeconds = 86400;
constexpr int kMaxHttpTimeoutSeconds = 3600;
// Seconds as milliseconds: below 1 the fallback, above the maximum the maximum.
qint32 SecondsToMs(int seconds, int maxSeconds, int fallbackSeconds);
// Reads the settings file (a missing one gives the defaults); raises EFileError when the file
// is there but cannot be read.
TMonitorSettings ReadMonitorSettings(const QString &fileName);

// The colours a state text is shown in (letter case and outer blanks do not count).
TStateColors StateColors(const QString &stateText);

// The program file whose name the settings file, the instance list and the work folder take;
// tests point it into their own folder.
QString ProgramFile();
void SetProgramFile(const QString &fileName);

// Sweeps whose thread still runs, also those whose window is gone.
int SweepsRunning();
// Runs queued calls until no sweep and no event-log load runs, at most limitMs; true when none
// runs any more.
bool WaitForWorkers(int limitMs);

} // namespace MainServiceMonitor

class TfrmServiceMonitor : public TKvxMainWnd,
                           public EventLogReader::IEventsView,
                           public IUpgradeWindow
{
    Q_OBJECT
public:
    explicit TfrmServiceMonitor(TComponent *owner);
    ~TfrmServiceMonitor() override;

    // --- Components ----------------------------------------------------------------------
    TKvxPaintedPanel *pnlTop = nullptr;
    TKvxGlassButton *BUpgrade = nullptr;
    TKvxGlassButton *BAdauga = nullptr;
    TKvxGlassButton *BSterge = nullptr;
    TKvxDBGrid *Grid = nullptr;
    TSplitter *Splitter1 = nullptr;
    TKvxPaintedPanel *KvxPaintedPanel1 = nullptr;
    TKvxPaintedPanel *PMonitor = nullptr;
    TKvxActiveCheckBox *ChkMonitor = nullptr;
    TKvxActiveCheckBox *chkAutoStart = nullptr;
    TKvxActiveCheckBox *chkKillIfStuck = nullptr;
    TKvxPaintedPanel *PState = nullptr;
    TKvxGlassButton *BStart = nullptr;
    TKvxGlassButton *BStop = nullptr;
    TKvxGlassButton *BRefresh = nullptr;
    TKvxGlassButton *BKill = nullptr;
    TKvxGlassButton *BInstall = nullptr;
    TKvxGlassButton *BUninstall = nullptr;
    TKvxGlassButton *BEvents = nullptr;
    TKvxPaintedPanel *PStare = nullptr;
    TMemo *Memo1 = nullptr;
    TMemo *MemoEvents = nullptr;
    TTimer *Timer1 = nullptr;
    TDataSource *dsInstances = nullptr;
    TFtpClient *IdFTPClient = nullptr;

    // --- Fields --------------------------------------------------------------------------
    std::unique_ptr<TKvxDBMemTable> mtInstances;
    QString FFdsPath;
    QString FolderKIT;
    bool FInit = false;
    bool FSweeping = false;
    qint32 FHttpTimeoutMs = 5000;
    TMonitorThread *FMonThread = nullptr;
    TFailCounts FFailCount;
    // The instances' settings as the sweeps last read them.
    std::shared_ptr<TRestCfgCache> FSettingsCache = std::make_shared<TRestCfgCache>();
    // Their probes' connections, kept from one sweep to the next.
    std::shared_ptr<SvcCtrl::TProbeConnections> FProbeConnections =
        std::make_shared<SvcCtrl::TProbeConnections>();
    bool FEventsShown = false;

    // --- Handlers ------------------------------------------------------------------------
    void KvxMainWndCreate(QObject *sender);
    void KvxMainWndDestroy(QObject *sender);
    void KvxMainWndShow(QObject *sender);
    void BAdaugaClick(QObject *sender);
    void BStergeClick(QObject *sender);
    void BUpgradeClick(QObject *sender);
    void BStartClick(QObject *sender);
    void BStopClick(QObject *sender);
    void BRefreshClick(QObject *sender);
    void BKillClick(QObject *sender);
    void BInstallClick(QObject *sender);
    void BUninstallClick(QObject *sender);
    void BEventsClick(QObject *sender);
    void ChkMonitorClick(QObject *sender);
    void Timer1Timer(QObject *sender);

    // --- Operations ----------------------------------------------------------------------
    void AddLog(const QString &text) override;
    // Adds the line as it is and keeps it in sight; beyond MaxLogLines the oldest lines go.
    void AppendLogLine(const QString &line);
    // A monitor runs for months: its log holds the newest lines only.
    static constexpr int MaxLogLines = 2000;
    void SaveInstancesSafe();
    QString CurrentServiceName() override;
    void UpdateStatePanel();
    void ShowServiceState(const QString &serviceName, const TSvcInfo &info);
    void ShowSweepState(const TSweepItem &item);
    void UpdateButtons();
    void LoadSettings();
    void SaveSettings();
    QString SettingsFile() const;
    void StartSweep(bool withActions);
    void SweepFinished(TThread *thread);
    void RefreshAllStates();
    void LoadEventsAsync();

    // The event-log view.
    bool EventsShown() override { return FEventsShown; }
    void ShowEventsText(const QString &text) override;

    // The upgrade's messages and its version list.
    void ShowError(const QString &text) override;
    void ShowWarning(const QString &text) override;
    void ShowInformation(const QString &text) override;
    std::optional<QString> PickVersion(const QStringList &folders, int visibleRows) override;
    void VersionListBeforeShow(QObject *sender);
    void VersionListDrawCell(QObject *sender, int aCol, int aRow, const QRect &rect,
                             TGridDrawState state);

protected:
    void BuildComponents() override;

private:
    void BuildTopPanel();
    void BuildGrid();
    void BuildActionPanel();
    void BuildLogs();
    // The smallest window at which every button and switch stays visible and uncovered.
    void ApplyMinimumSize();
    TKvxGlassButton *MakeButton(TWinControl *parent, const char *name, const QString &caption);
    // The instance list file could not be read: it is kept aside and the list starts empty.
    void SetAsideUnreadableList(const QString &error);
    // Moves an unreadable file of ours aside, logs it and shows the error box; the new name, or
    // empty when it could not be moved.
    QString SetAsideUnreadable(const QString &fileName, const QString &title, const QString &error);
    // The folder of the first row (other than the current one) for which the test holds; none
    // when there is no such row.
    std::optional<QString>
    FolderOfRow(const std::function<bool(const QString &folder, const QString &suffix)> &test,
                bool otherThanCurrent = false);
    // False, naming the other row's folder, when another row derives the same service name.
    bool CheckServiceUnshared(const QString &serviceName, QString &error);
    void SaveSettingsIfReady(QObject *sender);
    void InstancesAfterScroll(TDataSet *dataSet);
    // Typing into a cell that takes none would seem lost: the reason shows under the cell.
    void GridKeyPress(QChar key);
    // Why the grid's current cell takes no typing; empty when it does.
    QString CellRefusal();
    void GridDrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                            TGridDrawState state);
    bool Ask(const QString &question, TMsgDlgType type = mtWarning);
    // The service commands of the action buttons, run on the current row.
    enum class TRowAction { Start, Stop, Kill, Install, Uninstall };
    void RunAction(TRowAction action);
    void ExecuteRowAction(TRowAction action);
    void WaitServiceStopped(const QString &serviceName);
    void ShowLogView();
    void RunUpgrade();

    // The failure lines of the running command.
    QString FErrors;
    // The settings file could not be read nor moved aside: it is not replaced at exit.
    bool FSettingsKept = false;
};
