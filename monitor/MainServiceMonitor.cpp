/*
 * Runs the window that lists REST service instances, shows their states and controls their
 * services. The table mtInstances is the centre: it is loaded at creation, shown by the grid and
 * saved after changes. StartSweep copies its rows into items for a TMonitorThread, and
 * SweepFinished writes the results back; meanwhile FSweeping keeps the grid and the row commands
 * locked. Those commands work on the window's own thread and then query every state again. FInit
 * holds back saving while creation sets the switches, and KvxMainWndDestroy lets a running sweep
 * go before the table is released.
 */
#include "monitor/MainServiceMonitor.h"

#include "framework/controls/KvxActives.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxListDlg.h"
#include "monitor/RestInstances.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FtpClient.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StopFlag.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Ticks.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Hints.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdEdits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTime>

#include <algorithm>

using KvxMessageBox::ShowMultiLangMessage;

namespace MainServiceMonitor {

namespace {

// Empty stands for the real executable. The list, the settings and the upgrade's work folder are
// all placed by ProgramFile(), so an override has to be set before the window is created.
QString ProgramFileOverride;
// Kept outside the window because a sweep may outlive it: raised in StartSweep and lowered by
// whichever OnTerminate handler the thread has at its end.
int RunningSweeps = 0;

} // namespace

// The order of the tests decides: a text that begins with "PORNIT" is green even if more follows
// it, including "IN CURS". Spaces around the text and letter case do not matter. Anything not
// recognised, such as the "?" of a newly added row, comes out grey.
TStateColors StateColors(const QString &stateText)
{
    const QString state = stateText.trimmed().toUpper();
    if (state == QLatin1String("NERESPONSIV"))
        return {RGB(255, 128, 0), clBlack};
    if (state == QLatin1String("NU ASCULTA"))
        return {RGB(128, 0, 128), clWhite};
    if (state.startsWith(QLatin1String("PORNIT")))
        return {RGB(0, 128, 0), clWhite};
    if (state == QLatin1String("OPRIT"))
        return {RGB(255, 0, 0), clWhite};
    if (state.contains(QLatin1String("IN CURS")))
        return {RGB(255, 165, 0), clBlack};
    if (state == QLatin1String("PAUZAT"))
        return {RGB(255, 255, 0), clBlack};
    return {RGB(128, 128, 128), clWhite};
}

// The fallback replaces values below 1 and the cap is applied afterwards, to the fallback as well.
// With a fallback of 10, both 0 and -5 give 10000, while a value above `maxSeconds` gives
// `maxSeconds` * 1000.
qint32 SecondsToMs(int seconds, int maxSeconds, int fallbackSeconds)
{
    // Bounded before the multiplication, so that no value of the file can overflow it.
    if (seconds < 1)
        seconds = fallbackSeconds;
    return qint32(qMin(seconds, maxSeconds)) * 1000;
}

// Without a key, monitoring and killing are off, automatic start is on, the interval is 10 s and
// the HTTP limit 5 s. Any number other than 0 switches a flag on. An exception from reading is
// left to the caller.
TMonitorSettings ReadMonitorSettings(const QString &fileName)
{
    TMemIniFile ini(fileName);
    const QString section = QStringLiteral("Monitor");
    TMonitorSettings settings;
    settings.Enabled = ini.ReadInteger(section, QStringLiteral("Enabled"), 0) != 0;
    settings.AutoStart = ini.ReadInteger(section, QStringLiteral("AutoStart"), 1) != 0;
    settings.KillIfStuck = ini.ReadInteger(section, QStringLiteral("KillIfStuck"), 0) != 0;
    settings.IntervalMs = SecondsToMs(ini.ReadInteger(section, QStringLiteral("Interval"), 10),
                                      kMaxIntervalSeconds, 10);
    settings.HttpTimeoutMs = SecondsToMs(ini.ReadInteger(section, QStringLiteral("HttpTimeout"), 5),
                                         kMaxHttpTimeoutSeconds, 5);
    return settings;
}

QString ProgramFile()
{
    return ProgramFileOverride.isEmpty() ? ExePath() : ProgramFileOverride;
}

void SetProgramFile(const QString &fileName)
{
    ProgramFileOverride = fileName;
}

int SweepsRunning()
{
    return RunningSweeps;
}

// Main thread only. Events and synchronised calls are kept going during the wait because a load
// hands its result to this thread before it ends; a plain sleep would hold up the very work waited
// for. Returns false when something is still running at the limit; with a limit of 0 it only
// reports.
bool WaitForWorkers(int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const auto idle = [] { return RunningSweeps == 0 && EventLogReader::LoadsPending() == 0; };
    while (!idle() && elapsed.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        TThread::CheckSynchronize();
        // Keeps the loop from using a whole processor while nothing arrives.
        QThread::msleep(10);
    }
    return idle();
}

} // namespace MainServiceMonitor

using namespace MainServiceMonitor;

namespace {

const QString kSection = QStringLiteral("Monitor");
// Used for placing the action buttons and again in ApplyMinimumSize, so the spacing and the
// smallest width change together.
constexpr int kActionGap = 3;
// The log keeps a few lines in sight at the smallest size.
constexpr int kMinLogHeight = 60;
// The longest wait for one service to start or stop; the window is blocked for that time.
constexpr quint32 kActionLimitMs = 30000;
const QString kLineBreak = QStringLiteral("\r\n");

// The hourglass while an action blocks the window; the cursor before it comes back on every path.
class THourglass
{
public:
    THourglass()
        : FOld(Screen->Cursor())
    {
        Screen->SetCursor(crHourGlass);
    }
    ~THourglass() { Screen->SetCursor(FOld); }
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;

private:
    // Read before the hourglass is set, so nested instances unwind to the cursor that each of them
    // found.
    TCursor FOld;
};

void ShowBox(const QString &text, TMsgDlgType type)
{
    ShowMultiLangMessage(text, QString(), type, 0, {mbOK}, mbOK, 0, false);
}

TField *FieldOf(TDataSet *dataSet, const char *name)
{
    return dataSet->FieldByName(QLatin1String(name));
}

QString BoolWord(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

TfrmServiceMonitor::TfrmServiceMonitor(TComponent *owner)
    : TKvxMainWnd(owner)
{}

TfrmServiceMonitor::~TfrmServiceMonitor()
{
    // OnDestroy saved the table and the settings in the teardown; the components go before
    // the members they use.
    Destroying();
    DestroyComponents();
}

// ---------------------------------------------------------------------------------------------
// The form's description

void TfrmServiceMonitor::BuildComponents()
{
    SetName(QStringLiteral("frmServiceMonitor"));
    SetCaption(QStringLiteral("KX Rest Service Monitor"));
    SetClientWidth(913);
    SetClientHeight(582);
    SetColor(RGB(64, 64, 64));
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    SetPosition(poScreenCenter);
    SetScaled(false);
    SetDoubleBuffered(true);
    SetKind(mService);
    SetTitleBarHeight(46);
    SetMarginWidth(1);
    SetActiveTitleColor(clMenuTracking);
    SetInactiveTitleColor(clInactiveTitleBar);
    FMaxRightChild = 913;
    FMaxBottomChild = 582;

    // Alignment is held until all the parts exist, so that each new aligned control does not
    // rearrange those before it at their designed bounds.
    DisableAlign();
    BuildTopPanel();
    BuildGrid();
    BuildActionPanel();
    BuildLogs();
    EnableAlign();
    // Measures buttons and panels, so it has to come after the Build calls that create them.
    ApplyMinimumSize();

    Timer1 = new TTimer(this);
    Timer1->SetName(QStringLiteral("Timer1"));
    // Stays off until KvxMainWndCreate has read the settings; the interval below is only a start
    // value that LoadSettings replaces.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(10000);
    Timer1->OnTimer = [this](QObject *sender) { Timer1Timer(sender); };

    IdFTPClient = new TFtpClient(this);
    IdFTPClient->SetName(QStringLiteral("IdFTPClient"));
    // Holds when the settings file turns out to be unreadable, since LoadSettings then leaves the
    // upgrade server alone.
    IdFTPClient->Host = FtpUpgrade::kDefaultHost;

    OnCreate = [this](QObject *sender) { KvxMainWndCreate(sender); };
    OnDestroy = [this](QObject *sender) { KvxMainWndDestroy(sender); };
    OnShow = [this](QObject *sender) { KvxMainWndShow(sender); };
}

// The window owns the button while `parent` only shows it. The parent's font is switched off
// because colour and style are set here, and the callers add face and size.
TKvxGlassButton *TfrmServiceMonitor::MakeButton(TWinControl *parent, const char *name,
                                                const QString &caption)
{
    auto *button = new TKvxGlassButton(this);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetCaption(caption);
    button->SetParentFont(false);
    button->Font()->SetColor(clWhite);
    button->Font()->SetStyle(fsBold);
    return button;
}

void TfrmServiceMonitor::BuildTopPanel()
{
    pnlTop = new TKvxPaintedPanel(this);
    pnlTop->SetName(QStringLiteral("pnlTop"));
    pnlTop->SetParent(this);
    pnlTop->SetBounds(0, 0, 913, 40);
    pnlTop->SetAlign(alTop);
    pnlTop->SetColor(RGB(64, 64, 64));
    pnlTop->SetBevelOuter(bvNone);
    pnlTop->SetCaption(QString());

    const auto topButton = [this](const char *name, const QString &caption, const QRect &bounds) {
        TKvxGlassButton *button = MakeButton(pnlTop, name, caption);
        button->Font()->SetName(QStringLiteral("Segoe UI"));
        button->Font()->SetSize(10);
        button->SetBoundsRect(bounds);
        return button;
    };
    BUpgrade = topButton("BUpgrade", QStringLiteral("Upgrade "), QRect(1, 1, 109, 38));
    BAdauga = topButton("BAdauga", QStringLiteral("Adauga instanta"), QRect(666, 0, 127, 39));
    BSterge = topButton("BSterge", QStringLiteral("Sterge instanta"), QRect(795, 0, 118, 40));
    // Both keep their distance from the right edge as the window is resized; ApplyMinimumSize
    // relies on this when it adds up the top row.
    BAdauga->SetAnchors(akTop | akRight);
    BSterge->SetAnchors(akTop | akRight);
    BUpgrade->OnClick = [this](QObject *sender) { BUpgradeClick(sender); };
    BAdauga->OnClick = [this](QObject *sender) { BAdaugaClick(sender); };
    BSterge->OnClick = [this](QObject *sender) { BStergeClick(sender); };
}

void TfrmServiceMonitor::BuildGrid()
{
    // Has no table yet: KvxMainWndCreate connects mtInstances and KvxMainWndDestroy takes it away
    // before freeing it.
    dsInstances = new TDataSource(this);
    dsInstances->SetName(QStringLiteral("dsInstances"));

    Grid = new TKvxDBGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(this);
    Grid->SetBounds(2, 42, 909, 239);
    Grid->SetAlign(alTop);
    Grid->SetAlignWithMargins(true);
    Grid->Margins()->SetBounds(2, 2, 2, 2);
    Grid->SetBorderStyle(bsNone);
    Grid->SetDataSource(dsInstances);
    Grid->SetColor(cl3);
    Grid->SetFixedColor(clBtnFace);
    Grid->SetParentFont(false);
    Grid->Font()->SetName(QStringLiteral("Tahoma"));
    Grid->Font()->SetSize(8);
    Grid->Font()->SetStyle(fsBold);
    Grid->TitleFont()->SetName(QStringLiteral("Tahoma"));
    Grid->TitleFont()->SetSize(8);
    Grid->TitleFont()->SetStyle({});
    Grid->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize |
                     dgColLines | dgRowLines | dgTabs | dgConfirmDelete | dgTitleClick |
                     dgTitleHotTrack);
    Grid->SetUseFilter(false);
    Grid->SetHasRefreshButton(false);
    // Rows come only through BAdauga (which checks the folder) and go only through BSterge
    // (which uninstalls first): the grid makes and deletes none of its own.
    Grid->SetAutoAppendOnMove(false);
    Grid->SetAllowedOps({});

    struct TColumnSpec
    {
        const char *Field;
        QString Title;
        int Width; // 0: the column's own
        TAlignment Alignment;
        bool ReadOnly;
        bool DynamicWidth;
    };
    // Only Sufix starts out editable. AuthUser and AuthPass begin read-only, and
    // InstancesAfterScroll opens them on rows whose instance asks for a login; CellRefusal
    // explains the others to a user who types in them.
    const TColumnSpec columns[] = {
        {"Sufix", QStringLiteral("Sufix"), 87, taLeftJustify, false, true},
        {"Folder", QStringLiteral("Folder"), 145, taRightJustify, true, true},
        {"Service", QStringLiteral("Service"), 91, taCenter, true, true},
        {"Port", QStringLiteral("Port"), 0, taRightJustify, true, false},
        {"HTTPS", QStringLiteral("HTTPS"), 101, taCenter, true, false},
        {"Auth", QStringLiteral("Auth"), 69, taCenter, true, false},
        {"AuthUser", QStringLiteral("UserAuth"), 100, taLeftJustify, true, false},
        {"AuthPass", QStringLiteral("PassAuth"), 75, taCenter, true, false},
        {"Stare", QStringLiteral("Stare"), 155, taLeftJustify, true, false},
    };
    for (const TColumnSpec &spec : columns) {
        TKvxDBColumn *column = Grid->AddColumn(QLatin1String(spec.Field));
        column->Title()->SetCaption(spec.Title);
        column->Title()->SetAlignment(taCenter);
        if (spec.Width > 0)
            column->SetWidth(spec.Width);
        column->SetAlignment(spec.Alignment);
        column->SetReadOnly(spec.ReadOnly);
        column->SetDynamicWidth(spec.DynamicWidth);
    }
    Grid->GetColumnByFieldName(QStringLiteral("Sufix"))->Sortable = true;
    // Keys reach the grid itself only in a cell that shows no editor: a read-only one.
    Grid->OnKeyPress = [this](QObject *, QChar &key) { GridKeyPress(key); };
    // 1 shows the Symbol font's radical sign, which reads as a tick; 0 shows nothing.
    for (const char *flag : {"HTTPS", "Auth"}) {
        TKvxDBColumn *column = Grid->GetColumnByFieldName(QLatin1String(flag));
        column->Font()->SetName(QStringLiteral("Symbol"));
        column->Font()->SetStyle(fsBold);
        column->SetTranslateValue(true);
        column->PickList()->Add(QStringLiteral("0=="));
        column->PickList()->Add(QStringLiteral("1==") + QChar(214));
    }
    Grid->GetColumnByFieldName(QStringLiteral("Auth"))->Font()->SetColor(clBlack);

    Splitter1 = new TSplitter(this);
    Splitter1->SetName(QStringLiteral("Splitter1"));
    Splitter1->SetParent(this);
    Splitter1->SetBounds(0, 283, 913, 5);
    Splitter1->SetAlign(alTop);
}

void TfrmServiceMonitor::BuildActionPanel()
{
    KvxPaintedPanel1 = new TKvxPaintedPanel(this);
    KvxPaintedPanel1->SetName(QStringLiteral("KvxPaintedPanel1"));
    KvxPaintedPanel1->SetParent(this);
    KvxPaintedPanel1->SetBounds(0, 288, 913, 80);
    KvxPaintedPanel1->SetAlign(alTop);
    KvxPaintedPanel1->SetColor(RGB(64, 64, 64));
    KvxPaintedPanel1->SetBevelOuter(bvNone);
    KvxPaintedPanel1->SetCaption(QString());

    PMonitor = new TKvxPaintedPanel(this);
    PMonitor->SetName(QStringLiteral("PMonitor"));
    PMonitor->SetParent(KvxPaintedPanel1);
    // Docked to the right at a fixed width, while PState takes what is left; the action buttons
    // therefore lose room first when the window gets narrower.
    PMonitor->SetBounds(683, 0, 230, 80);
    PMonitor->SetAlign(alRight);
    PMonitor->SetColor(RGB(85, 93, 104));
    PMonitor->SetBevelOuter(bvNone);
    PMonitor->SetCaption(QString());
    const auto checkBox = [this](const char *name, const QString &caption, int top) {
        auto *box = new TKvxActiveCheckBox(this);
        box->SetName(QLatin1String(name));
        box->SetParent(PMonitor);
        box->SetCaption(caption);
        box->SetBounds(10, top, 210, 20);
        box->SetParentColor(true);
        box->SetParentFont(false);
        box->Font()->SetName(QStringLiteral("Tahoma"));
        box->Font()->SetSize(8);
        box->Font()->SetStyle(fsBold);
        box->Font()->SetColor(clWhite);
        return box;
    };
    ChkMonitor = checkBox("ChkMonitor", QStringLiteral("Monitorizare automata"), 6);
    chkAutoStart = checkBox("chkAutoStart", QStringLiteral("Auto-start daca e oprit"), 30);
    chkKillIfStuck = checkBox("chkKillIfStuck", QStringLiteral("Kill + start daca e blocat"), 54);
    ChkMonitor->OnClick = [this](QObject *sender) { ChkMonitorClick(sender); };

    PState = new TKvxPaintedPanel(this);
    PState->SetName(QStringLiteral("PState"));
    PState->SetParent(KvxPaintedPanel1);
    PState->SetBounds(0, 0, 683, 80);
    PState->SetAlign(alClient);
    PState->SetColor(RGB(64, 64, 64));
    PState->SetBevelOuter(bvNone);
    PState->SetCaption(QString());

    // Pointers to members let one loop create each button, store it in its field and connect its
    // handler, so a new button needs only a new entry in the table below.
    struct TActionSpec
    {
        TKvxGlassButton *TfrmServiceMonitor::*Button;
        const char *Name;
        QString Caption;
        int Width;
        void (TfrmServiceMonitor::*Handler)(QObject *);
    };
    const TActionSpec actions[] = {
        {&TfrmServiceMonitor::BStart, "BStart", QStringLiteral("Start"), 80,
         &TfrmServiceMonitor::BStartClick},
        {&TfrmServiceMonitor::BStop, "BStop", QStringLiteral("Stop"), 80,
         &TfrmServiceMonitor::BStopClick},
        {&TfrmServiceMonitor::BRefresh, "BRefresh", QStringLiteral("Refresh"), 85,
         &TfrmServiceMonitor::BRefreshClick},
        {&TfrmServiceMonitor::BKill, "BKill", QStringLiteral("Kill proces"), 100,
         &TfrmServiceMonitor::BKillClick},
        {&TfrmServiceMonitor::BInstall, "BInstall", QStringLiteral("Instaleaza"), 95,
         &TfrmServiceMonitor::BInstallClick},
        {&TfrmServiceMonitor::BUninstall, "BUninstall", QStringLiteral("Dezinstaleaza"), 115,
         &TfrmServiceMonitor::BUninstallClick},
        {&TfrmServiceMonitor::BEvents, "BEvents", QStringLiteral("ShowEvents"), 105,
         &TfrmServiceMonitor::BEventsClick},
    };
    // Packed so that all seven fit beside the switches at the window's designed width.
    int left = kActionGap;
    for (const TActionSpec &spec : actions) {
        TKvxGlassButton *button = MakeButton(PState, spec.Name, spec.Caption);
        button->Font()->SetName(QStringLiteral("Tahoma"));
        button->Font()->SetSize(10);
        button->SetBounds(left, 4, spec.Width, 35);
        // Copied out of the entry because the click comes long after this table of locals is gone;
        // a reference to `spec` would dangle by then.
        const auto handler = spec.Handler;
        button->OnClick = [this, handler](QObject *sender) { (this->*handler)(sender); };
        this->*spec.Button = button;
        // The seven widths add up to 660. With the first gap and six between the buttons the last
        // one ends at 3 + 660 + 18 = 681, inside the panel's 683.
        left += spec.Width + kActionGap;
    }

    PStare = new TKvxPaintedPanel(this);
    PStare->SetName(QStringLiteral("PStare"));
    PStare->SetParent(PState);
    PStare->SetBounds(0, 46, 683, 34);
    PStare->SetAlign(alBottom);
    PStare->SetBevelOuter(bvNone);
    // Stands only until UpdateStatePanel runs for the first time, near the end of creation.
    PStare->SetCaption(QStringLiteral("(selecteaza o instanta)"));
    PStare->SetColor(RGB(128, 128, 128));
    PStare->SetParentFont(false);
    PStare->Font()->SetName(QStringLiteral("Tahoma"));
    PStare->Font()->SetSize(12);
    PStare->Font()->SetStyle(fsBold);
    PStare->Font()->SetColor(clWhite);
}

void TfrmServiceMonitor::ApplyMinimumSize()
{
    // Smaller than this, the right-anchored top buttons would slide over "Upgrade ", the switches
    // over the action buttons, and the log and then the action panel would leave the window.
    const int topWidth =
        BUpgrade->Left() + BUpgrade->Width() + kActionGap + (pnlTop->Width() - BAdauga->Left());
    // With the designed bounds the top row needs 1 + 109 + 3 + 247 = 360 and this row 576 + 105 +
    // 3 + 230 = 914, so the action row sets the minimum.
    const int actionWidth = BEvents->Left() + BEvents->Width() + kActionGap + PMonitor->Width();
    const int minClientWidth = std::max(topWidth, actionWidth);
    // With the designed bounds this is 288 + 80 + 60 = 428.
    const int minClientHeight =
        KvxPaintedPanel1->Top() + KvxPaintedPanel1->Height() + kMinLogHeight;
    // The constraints apply to the whole window, while the sums above are for its inside, so the
    // room taken by frame and title is added.
    Constraints()->MinWidth = minClientWidth + Width() - ClientWidth();
    Constraints()->MinHeight = minClientHeight + Height() - ClientHeight();
}

void TfrmServiceMonitor::BuildLogs()
{
    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetParent(this);
    Memo1->SetBounds(0, 368, 913, 214);
    Memo1->SetAlign(alClient);
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(ssVertical);

    MemoEvents = new TMemo(this);
    MemoEvents->SetName(QStringLiteral("MemoEvents"));
    MemoEvents->SetParent(this);
    MemoEvents->SetBounds(0, 368, 913, 214);
    MemoEvents->SetAlign(alClient);
    // Lies in the same place as Memo1, and only one of the two is visible at a time: BEventsClick
    // and ShowLogView swap them.
    MemoEvents->SetVisible(false);
    MemoEvents->SetReadOnly(true);
    MemoEvents->SetScrollBars(ssBoth);
    // Long lines run on to the right instead of wrapping, so the event text keeps its line layout;
    // hence the horizontal scroll bar as well.
    MemoEvents->SetWordWrap(false);
    MemoEvents->SetParentFont(false);
    MemoEvents->Font()->SetName(QStringLiteral("Consolas"));
    MemoEvents->Font()->SetSize(9);
    MemoEvents->SetColor(clMenu);
}

// ---------------------------------------------------------------------------------------------
// Creation, showing and destruction

void TfrmServiceMonitor::KvxMainWndCreate(QObject *)
{
    KvxDBCtrl32Global::g_Interactive = true;
    // While this is set, ChkMonitorClick and SaveSettingsIfReady return at once, so putting the
    // saved values into the switches neither rewrites the settings nor starts a sweep.
    FInit = true;
    FSweeping = false;
    FEventsShown = false;
    FMonThread = nullptr;
    FHttpTimeoutMs = 5000;
    FFailCount.clear();
    // Only the extension changes: "/opt/m/monitor.exe" gives "/opt/m/monitor.fds". SettingsFile()
    // builds its ".ini" name the same way.
    FFdsPath = ChangeFileExt(ProgramFile(), QStringLiteral(".fds"));

    mtInstances = std::make_unique<TKvxDBMemTable>(nullptr);
    // The fields must exist before the AuthPass handlers can be attached and before any rows are
    // loaded.
    RestInstances::DefineInstanceFields(mtInstances.get());
    TField *pass = FieldOf(mtInstances.get(), "AuthPass");
    pass->OnGetText = RestInstances::AuthPassGetText;
    pass->OnSetText = RestInstances::AuthPassSetText;
    dsInstances->SetDataSet(mtInstances.get());

    try {
        // A failure here must not keep the window from opening, so it ends in
        // SetAsideUnreadableList and an empty list.
        RestInstances::LoadInstances(mtInstances.get(), FFdsPath);
    } catch (const Exception &error) {
        SetAsideUnreadableList(error.Message());
    }

    // Connected only after the load, so the rows coming from the file do not pass through the
    // handlers meant for the user's edits and moves.
    dsInstances->OnDataChange = [this](QObject *, TField *field) {
        RestInstances::InstancesDataChange(mtInstances.get(), field);
    };
    mtInstances->AfterScroll = [this](TDataSet *dataSet) { InstancesAfterScroll(dataSet); };
    Grid->OnDrawColumnCell = [this](QObject *sender, const QRect &rect, int dataCol,
                                    TColumn *column, TGridDrawState state) {
        GridDrawColumnCell(sender, rect, dataCol, column, state);
    };

    // Comes before the timer is started and before the first sweep, which take their interval,
    // limits and switches from it.
    LoadSettings();
    chkAutoStart->OnClick = [this](QObject *sender) { SaveSettingsIfReady(sender); };
    chkKillIfStuck->OnClick = [this](QObject *sender) { SaveSettingsIfReady(sender); };
    FInit = false;

    if (!mtInstances->IsEmpty())
        mtInstances->First();
    // Called on its own because First() is skipped for an empty list, and the panel must then say
    // that no instance is selected.
    UpdateStatePanel();
    Timer1->SetEnabled(ChkMonitor->Checked());
    UpdateButtons();
    // The first look does not wait for a timer tick. With monitoring off the sweep only reads the
    // states and takes no action on the services.
    StartSweep(ChkMonitor->Checked());
}

void TfrmServiceMonitor::SetAsideUnreadableList(const QString &error)
{
    // A damaged list is neither loaded in part nor overwritten at exit: it is moved aside so
    // that it can be looked at or restored, and the program goes on with an empty list.
    mtInstances->Close();
    // Closing and defining the table again drops whatever rows the failed load had already put in.
    RestInstances::DefineInstanceFields(mtInstances.get());
    // An empty answer means the damaged file is still in its place; the list is then saved under
    // another name, "monitor.fds" becoming "monitor.fds.new", so that no save writes over it.
    if (SetAsideUnreadable(
            FFdsPath, QStringLiteral("Lista de instante nu poate fi citita: ") + FFdsPath, error)
            .isEmpty())
        FFdsPath += QStringLiteral(".new");
}

// Returns the new name, or an empty string when the file could not be moved. The caller must then
// make sure that a later save does not replace the file.
QString TfrmServiceMonitor::SetAsideUnreadable(const QString &fileName, const QString &title,
                                               const QString &error)
{
    // Beside every earlier copy, never over one: each unreadable file stays for a look.
    QString reason;
    const QString aside = MoveAside(fileName, QStringLiteral(".bad"), reason);
    const QString text =
        title + kLineBreak + error + kLineBreak +
        (aside.isEmpty() ? QStringLiteral("Fisierul nu a putut fi mutat: ") + reason
                         : QStringLiteral("Fisierul a fost mutat in ") + aside);
    // The box shows several lines, the log a single one: the line breaks become two spaces.
    AddLog(QString(text).replace(kLineBreak, QStringLiteral("  ")));
    ShowBox(text, mtError);
    return aside;
}

void TfrmServiceMonitor::KvxMainWndShow(QObject *)
{
    Grid->InitConfig(Name(), QStringLiteral("0"), QStringLiteral("?"));
}

void TfrmServiceMonitor::KvxMainWndDestroy(QObject *)
{
    // Stopped first, so that no tick can start another sweep during the teardown.
    Timer1->SetEnabled(false);
    // A running sweep is let go instead of being waited for. Replacing the handler that StartSweep
    // set keeps SweepFinished from being called on a table that is released below.
    if (FSweeping && FMonThread) {
        // The thread frees itself; only the count of running sweeps hears of its end.
        FMonThread->OnTerminate = [](TThread *) { --RunningSweeps; };
        FMonThread->Terminate();
        FMonThread = nullptr;
    }
    // A grid still being arranged keeps what the user did, as if STOP had been pressed.
    Grid->StopConfig();
    // Both saves need the switches and the table, so they come before the table is detached and
    // freed.
    SaveSettings();
    SaveInstancesSafe();
    // Detached before the table is freed; otherwise the data source, and the grid through it,
    // would still point to it.
    dsInstances->SetDataSet(nullptr);
    mtInstances.reset();
    FFailCount.clear();
}

// ---------------------------------------------------------------------------------------------
// Log, state panel, buttons and settings

void TfrmServiceMonitor::AddLog(const QString &text)
{
    // The time is added here and not in AppendLogLine, because SweepFinished passes the sweep's
    // lines straight to that method, without a second stamp.
    AppendLogLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
                  text);
}

void TfrmServiceMonitor::AppendLogLine(const QString &line)
{
    TStrings *lines = Memo1->Lines();
    lines->Add(line);
    // Drops the oldest lines until the limit holds again, so a monitor left running for days does
    // not grow its log without end.
    while (lines->Count() > MaxLogLines)
        lines->Delete(0);
    // The caret at the end brings the newest line into sight.
    Memo1->SetSelStart(Memo1->TextLength());
}

// A failed save is logged and goes no further, so the command or the teardown that asked for it
// can carry on.
void TfrmServiceMonitor::SaveInstancesSafe()
{
    try {
        RestInstances::SaveInstances(mtInstances.get(), FFdsPath);
    } catch (const Exception &error) {
        AddLog(QStringLiteral("Eroare salvare FDS: ") + error.Message());
    }
}

// The event-log reader asks for this as well, to see whether its result still fits the current
// row, so a released table has to give an empty name. A row without a stored service name falls
// back to the one formed from its suffix.
QString TfrmServiceMonitor::CurrentServiceName()
{
    if (!mtInstances || mtInstances->IsEmpty())
        return {};
    const QString service = FieldOf(mtInstances.get(), "Service")->AsString();
    if (!service.isEmpty())
        return service;
    return SvcCtrl::ServiceNameForSuffix(FieldOf(mtInstances.get(), "Sufix")->AsString());
}

void TfrmServiceMonitor::UpdateStatePanel()
{
    // While a row is being edited or inserted the panel keeps what it shows, as the service name
    // may change along with the suffix being typed.
    if (!mtInstances->Active() || mtInstances->State() == dsEdit ||
        mtInstances->State() == dsInsert)
        return;
    const QString name = CurrentServiceName();
    if (name.isEmpty()) {
        PStare->SetCaption(QStringLiteral("(nicio instanta selectata)"));
        PStare->SetColor(RGB(128, 128, 128));
        PStare->Font()->SetColor(clWhite);
        return;
    }
    // Asks the service itself instead of reading the Stare column, which holds only what the last
    // check wrote there.
    ShowServiceState(name, SvcCtrl::QueryService({}, name));
}

// A running service reads like "Svc   |   PORNIT   |   PID 412"; a PID of 0 means there is no
// process and is left out. The colours come from StateColors, as in the grid, so panel and cell
// agree on the same text.
void TfrmServiceMonitor::ShowServiceState(const QString &serviceName, const TSvcInfo &info)
{
    QString caption = serviceName + QStringLiteral("   |   ") + info.StateText.toUpper();
    if (info.PID != 0)
        caption += QStringLiteral("   |   PID ") + QString::number(info.PID);
    const TStateColors colors = StateColors(info.StateText);
    PStare->SetCaption(caption);
    PStare->SetColor(colors.Background);
    PStare->Font()->SetColor(colors.FontColor);
}

// Shows what the sweep found without asking the service again, so the panel cannot differ from the
// row just written.
void TfrmServiceMonitor::ShowSweepState(const TSweepItem &item)
{
    TSvcInfo info;
    info.StateText = item.StateText;
    info.PID = item.PID;
    ShowServiceState(item.Svc, info);
}

void TfrmServiceMonitor::UpdateButtons()
{
    // The row commands and editing are open only while monitoring is off and no sweep runs. A
    // sweep works on copies of the rows, and its results have to find the same rows when it ends.
    // Call this after every change of either condition.
    const bool enabled = !ChkMonitor->Checked() && !FSweeping;
    for (TKvxGlassButton *button :
         {BStart, BStop, BKill, BInstall, BUninstall, BRefresh, BAdauga, BSterge, BEvents})
        button->SetEnabled(enabled);
    Grid->SetReadOnly(!enabled);
}

QString TfrmServiceMonitor::SettingsFile() const
{
    return ChangeFileExt(ProgramFile(), QStringLiteral(".ini"));
}

void TfrmServiceMonitor::LoadSettings()
{
    TMonitorSettings settings;
    bool readable = true;
    try {
        settings = ReadMonitorSettings(SettingsFile());
    } catch (const Exception &error) {
        // The defaults hold; the file goes aside so that the exit's save is not taken for it.
        readable = false;
        // An empty answer means the unreadable file is still in place; the flag then keeps
        // SaveSettings from replacing it for as long as the window lives.
        if (SetAsideUnreadable(SettingsFile(),
                               QStringLiteral("Setarile nu pot fi citite: ") + SettingsFile(),
                               error.Message())
                .isEmpty())
            FSettingsKept = true;
    }
    ChkMonitor->SetChecked(settings.Enabled);
    chkAutoStart->SetChecked(settings.AutoStart);
    chkKillIfStuck->SetChecked(settings.KillIfStuck);
    // Takes over the new interval but does not start the timer; KvxMainWndCreate does that once
    // everything is ready.
    Timer1->SetInterval(settings.IntervalMs);
    FHttpTimeoutMs = settings.HttpTimeoutMs;
    if (readable)
        FtpUpgrade::ReadUpgradeServer(SettingsFile(), *IdFTPClient);
}

void TfrmServiceMonitor::SaveSettings()
{
    // A settings file that could not be read nor moved aside is not replaced.
    if (FSettingsKept)
        return;
    try {
        // The existing file is loaded first and written back whole, so keys not set here, such as
        // the upgrade server's host and port, are kept.
        TMemIniFile ini(SettingsFile());
        ini.WriteBool(kSection, QStringLiteral("Enabled"), ChkMonitor->Checked());
        ini.WriteBool(kSection, QStringLiteral("AutoStart"), chkAutoStart->Checked());
        ini.WriteBool(kSection, QStringLiteral("KillIfStuck"), chkKillIfStuck->Checked());
        // Stored in seconds as they are in use, not as they were read: an interval of 0 in the
        // file, replaced by 10 on loading, is saved as 10.
        ini.WriteInteger(kSection, QStringLiteral("Interval"), Timer1->Interval() / 1000);
        ini.WriteInteger(kSection, QStringLiteral("HttpTimeout"), FHttpTimeoutMs / 1000);
        ini.UpdateFile();
    } catch (const Exception &error) {
        AddLog(QStringLiteral("Eroare salvare setari: ") + error.Message());
    }
}

// Click handler of the two repair switches. A sweep already under way keeps the values it was
// started with; the change counts from the next one.
void TfrmServiceMonitor::SaveSettingsIfReady(QObject *)
{
    if (!FInit)
        SaveSettings();
}

// ---------------------------------------------------------------------------------------------
// The grid

void TfrmServiceMonitor::InstancesAfterScroll(TDataSet *)
{
    UpdateStatePanel();
    // Read-only is a property of the column and not of the cell, so it has to be set again for
    // each row the user moves to.
    const bool auth = FieldOf(mtInstances.get(), "Auth")->AsInteger() != 0;
    for (const char *name : {"AuthUser", "AuthPass"})
        Grid->GetColumnByFieldName(QLatin1String(name))->SetReadOnly(!auth);
    // Moving quickly over several rows may start several loads; the reader drops each result whose
    // service is no longer the current one.
    if (FEventsShown && mtInstances->Active() && mtInstances->State() != dsEdit &&
        mtInstances->State() != dsInsert)
        LoadEventsAsync();
}

void TfrmServiceMonitor::GridKeyPress(QChar key)
{
    // Tab, Enter, Escape and other control characters are not attempts to type. Backspace (8) is
    // one, since it would delete text, so it gets the explanation too.
    if (key.unicode() < 32 && key.unicode() != 8)
        return;
    const QString reason = CellRefusal();
    if (!reason.isEmpty())
        ShowHintUnder(Grid, Grid->CellRect(Grid->Col(), Grid->Row()), reason);
}

// Returns why the current cell cannot be edited, or an empty text when it can or when there is no
// row. The lock on the whole grid is tested before the column, since it applies whatever the
// column is.
QString TfrmServiceMonitor::CellRefusal()
{
    if (!mtInstances->Active() || mtInstances->IsEmpty())
        return {};
    // UpdateButtons locks the grid for two reasons only, so when monitoring is off a running sweep
    // must be the cause.
    if (Grid->ReadOnly())
        return ChkMonitor->Checked()
                   ? QStringLiteral("Monitorizarea automata este pornita: opriti-o pentru a "
                                    "modifica instantele.")
                   : QStringLiteral("Se verifica instantele: asteptati sfarsitul verificarii.");
    const TColumn *column = Grid->SelectedColumn();
    if (!column || !column->ReadOnly())
        return {};
    const QString field = column->FieldName();
    const auto is = [&field](const char *name) {
        return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // These two are read-only only on rows without authentication, so the text can name that as
    // the reason.
    if (is("AuthUser") || is("AuthPass"))
        return QStringLiteral("Instanta nu cere autentificare (Auth nebifat, din Autentificare "
                              "in KXRuviDudadu.ini): UserAuth si PassAuth se completeaza doar "
                              "pentru instantele care o cer.");
    if (is("Folder"))
        return QStringLiteral("Folderul se alege la \"Adauga instanta\"; pentru alt folder "
                              "stergeti instanta si adaugati-o din nou.");
    if (is("Service"))
        return QStringLiteral("Numele serviciului se formeaza din Sufix: modificati Sufix.");
    if (is("Stare"))
        return QStringLiteral("Starea o scrie monitorul la fiecare verificare (Refresh).");
    // What remains are the columns read from the instance's own settings: Port, HTTPS and Auth.
    return column->Title()->Caption() +
           QStringLiteral(" se citeste din KXRuviDudadu.ini al instantei.");
}

// Only the Stare column is painted here; for the others the handler returns without touching the
// cell.
void TfrmServiceMonitor::GridDrawColumnCell(QObject *, const QRect &rect, int, TColumn *column,
                                            TGridDrawState)
{
    if (!column || !column->Field() ||
        column->FieldName().compare(QStringLiteral("Stare"), Qt::CaseInsensitive) != 0)
        return;
    const QString text = column->Field()->AsString();
    const TStateColors colors = StateColors(text);
    TCanvas *canvas = Grid->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(colors.Background);
    canvas->FillRect(rect);
    canvas->Font()->SetColor(colors.FontColor);
    // With a clear brush the text is drawn over the coloured fill without a background of its own.
    // The brush goes back to solid at the end because the grid draws its other cells on this same
    // canvas.
    canvas->Brush()->SetStyle(bsClear);
    QRect textRect = rect;
    canvas->DrawText(text, textRect,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    canvas->Brush()->SetStyle(bsSolid);
}

// ---------------------------------------------------------------------------------------------
// Sweeps

void TfrmServiceMonitor::StartSweep(bool withActions)
{
    // One sweep at a time: a timer tick or a click on Refresh that comes while one is running is
    // dropped, not queued, so a slow sweep cannot pile up more.
    if (FSweeping || !mtInstances->Active() || mtInstances->IsEmpty())
        return;
    // Built here, on the window's thread, so that the sweep works on its own items and not on the
    // table.
    const std::vector<TSweepItem> items =
        MonitorThread::MakeSweepItems(mtInstances.get(), FFailCount);
    // Set before UpdateButtons, which reads it to lock the grid and the commands.
    FSweeping = true;
    UpdateButtons();
    auto *thread = new TMonitorThread(items, withActions, chkAutoStart->Checked(),
                                      chkKillIfStuck->Checked(), FHttpTimeoutMs);
    // The cache and the probe connections belong to the window and are handed to each sweep in
    // turn, which lets them carry over from one to the next. As only one sweep runs at a time, no
    // two of a window's sweeps use them together.
    thread->SetSettingsCache(FSettingsCache);
    thread->SetProbeConnections(FProbeConnections);
    thread->SetFreeOnTerminate(true);
    // The guarded pointer becomes null once the window is destroyed. The count is lowered before
    // it is tested, so WaitForWorkers sees the end of the sweep either way.
    const QPointer<TfrmServiceMonitor> self(this);
    thread->OnTerminate = [self](TThread *ended) {
        --RunningSweeps;
        if (self)
            self->SweepFinished(ended);
    };
    FMonThread = thread;
    // Raised before the start, so that a thread ending at once cannot lower the count before it
    // was raised.
    ++RunningSweeps;
    thread->Start();
}

void TfrmServiceMonitor::SweepFinished(TThread *thread)
{
    // The thread frees itself after this handler, so the pointer is dropped at once. The lock is
    // lifted before the early return below, or the window would stay locked whenever there is
    // nothing to write.
    FMonThread = nullptr;
    FSweeping = false;
    UpdateButtons();
    // A sweep cut short by the program's end holds no results worth showing or saving.
    if (!mtInstances || !mtInstances->Active() || StopFlag::StopRequested())
        return;
    // A reference into the ended thread, valid only during this call; nothing from it may be kept
    // without copying.
    const std::vector<TSweepItem> &items = static_cast<TMonitorThread *>(thread)->Items;
    QStringList logLines;
    const bool changed =
        MonitorThread::WriteSweepResults(mtInstances.get(), items, FFailCount, logLines);
    for (const QString &line : logLines)
        AppendLogLine(line);
    // Saved only when a row really changed, so a quiet monitor does not rewrite the file at every
    // interval.
    if (changed)
        SaveInstancesSafe();
    // The table may hold no row that matches an item; the panel then stays as it is.
    if (const TSweepItem *current = MonitorThread::ItemOfCurrentRow(mtInstances.get(), items))
        ShowSweepState(*current);
}

void TfrmServiceMonitor::RefreshAllStates()
{
    if (!mtInstances->Active() || mtInstances->IsEmpty())
        return;
    // The second cursor does the editing, so the user's current row and the scroll handler are
    // left in peace.
    TMemTable *rows = mtInstances->Clone();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        QString service = FieldOf(rows, "Service")->AsString();
        if (service.isEmpty())
            service = SvcCtrl::ServiceNameForSuffix(FieldOf(rows, "Sufix")->AsString());
        const TSvcInfo info = SvcCtrl::QueryService({}, service);
        KvxDBCtrl32Global::EnsureEditMode(rows);
        // Goes into the table only; this method does not save the list to its file.
        FieldOf(rows, "Stare")->SetAsString(info.StateText);
        KvxDBGridRoutines::PostIfEditing(rows);
    }
    UpdateStatePanel();
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TfrmServiceMonitor::Ask(const QString &question, TMsgDlgType type)
{
    // Only a clear Yes counts; any other way of closing the box means no. Yes is also the default
    // button.
    return ShowMultiLangMessage(question, QString(), type, 0, mbYesNo, mbYes, 0, false) == mrYes;
}

void TfrmServiceMonitor::BAdaugaClick(QObject *)
{
    // Every check comes before Append: path length, folder contents, duplicates, readable
    // settings. A refusal at any point therefore leaves the list as it was, with no half-filled
    // row to take back.
    QString folder;
    if (!SelectDirectory(
            QStringLiteral("Folderul instantei REST (cu KXRuviDudadu.ini + KXQRestService.exe)"),
            QString(), folder, sdNewUI))
        return;
    // A longer path could not even be looked at: refused before it is.
    if (const QString tooLong = RestInstances::FolderTooLong(folder); !tooLong.isEmpty()) {
        ShowBox(tooLong, mtError);
        return;
    }
    QString error;
    if (!RestInstances::ValidateInstanceFolder(folder, error)) {
        ShowBox(error, mtError);
        return;
    }
    if (FolderOfRow([&folder](const QString &rowFolder, const QString &) {
            return RestInstances::SameFolder(rowFolder, folder);
        })) {
        ShowBox(QStringLiteral("Folderul este deja adaugat."), mtWarning);
        return;
    }
    const TRestCfg cfg = RestInstances::ReadRestCfg(folder);
    if (!cfg.Ok) {
        ShowBox(RestInstances::CannotReadSettingsText(cfg.Err), mtError);
        return;
    }
    mtInstances->Append();
    // A new row starts without a suffix and gets the service name that belongs to an empty one.
    // CheckServiceUnshared refuses to install a second row under that name until the user gives it
    // a suffix.
    FieldOf(mtInstances.get(), "Sufix")->SetAsString(QString());
    FieldOf(mtInstances.get(), "Folder")->SetAsString(folder);
    FieldOf(mtInstances.get(), "Service")->SetAsString(SvcCtrl::ServiceNameForSuffix(QString()));
    FieldOf(mtInstances.get(), "Port")->SetAsInteger(cfg.Port);
    FieldOf(mtInstances.get(), "HTTPS")->SetAsInteger(cfg.Https ? 1 : 0);
    FieldOf(mtInstances.get(), "Auth")->SetAsInteger(cfg.Auth ? 1 : 0);
    FieldOf(mtInstances.get(), "AuthUser")->SetAsString(QString());
    FieldOf(mtInstances.get(), "AuthPass")->SetAsString(QString());
    // Shown in grey until a sweep or RefreshAllStates writes a real state.
    FieldOf(mtInstances.get(), "Stare")->SetAsString(QStringLiteral("?"));
    mtInstances->Post();
    SaveInstancesSafe();
    UpdateStatePanel();
    AddLog(QStringLiteral("Adaugat: ") + folder + QStringLiteral("  (port ") +
           QString::number(cfg.Port) + QStringLiteral(", https=") + BoolWord(cfg.Https) +
           QStringLiteral(", auth=") + BoolWord(cfg.Auth) + QStringLiteral(")"));
}

void TfrmServiceMonitor::BStergeClick(QObject *)
{
    if (!mtInstances->Active() || mtInstances->IsEmpty())
        return;
    const QString suffix = FieldOf(mtInstances.get(), "Sufix")->AsString();
    const QString folder = FieldOf(mtInstances.get(), "Folder")->AsString();
    const QString name = SvcCtrl::ServiceNameForSuffix(suffix);
    if (!Ask(QStringLiteral("Sterg instanta [") + name +
             QStringLiteral("] SI dezinstalez serviciul?") + kLineBreak +
             QStringLiteral("(necesita drepturi de administrator)")))
        return;
    QString error;
    // Ownership is checked before anything is stopped, so a row that only shares the name of
    // another instance's service cannot bring that service down.
    bool uninstalled = SvcCtrl::CheckServiceOwner(folder, name, error);
    if (uninstalled) {
        const THourglass hourglass;
        QString ignored;
        // The outcome of the stop is ignored: the service may already be stopped, and
        // UninstallService decides whether the removal worked.
        SvcCtrl::StopServiceAndWait({}, name, kActionLimitMs, ignored);
        uninstalled = SvcCtrl::UninstallService(folder, suffix, error);
    }
    // The program is ending: no box may hold it open.
    if (!uninstalled && StopFlag::StopRequested())
        return;
    // The row stays in the list when the service could not be removed, so the user can still reach
    // it and try again.
    if (!uninstalled) {
        AddLog(QStringLiteral("[") + name + QStringLiteral("] Dezinstalare: ") + error);
        ShowBox(QStringLiteral("Dezinstalare esuata pentru [") + name + QStringLiteral("]:") +
                    kLineBreak + error,
                mtError);
        return;
    }
    AddLog(QStringLiteral("[") + name + QStringLiteral("] Dezinstalat."));
    // The failure count is kept by folder; without this, an instance added again from the same
    // folder would start with the old count.
    FFailCount.remove(folder);
    mtInstances->Delete();
    SaveInstancesSafe();
    UpdateStatePanel();
    AddLog(QStringLiteral("Sters din lista: ") + name);
}

void TfrmServiceMonitor::BStartClick(QObject *)
{
    RunAction(TRowAction::Start);
}

void TfrmServiceMonitor::BStopClick(QObject *)
{
    RunAction(TRowAction::Stop);
}

void TfrmServiceMonitor::BKillClick(QObject *)
{
    if (Ask(QStringLiteral("Fortez terminarea procesului?")))
        RunAction(TRowAction::Kill);
}

void TfrmServiceMonitor::BInstallClick(QObject *)
{
    if (Ask(QStringLiteral("Instalez? (necesita drepturi de administrator)"), mtConfirmation))
        RunAction(TRowAction::Install);
}

void TfrmServiceMonitor::BUninstallClick(QObject *)
{
    if (Ask(QStringLiteral("Dezinstalez serviciul? (instanta ramane in lista)")))
        RunAction(TRowAction::Uninstall);
}

void TfrmServiceMonitor::BRefreshClick(QObject *)
{
    // Without actions: Refresh looks at every instance but neither starts nor kills one, whatever
    // the two repair switches say.
    StartSweep(false);
}

void TfrmServiceMonitor::RunAction(TRowAction action)
{
    if (!mtInstances->Active() || mtInstances->IsEmpty())
        return;
    FErrors.clear();
    {
        // The inner block ends the hourglass before the states are read again and before a message
        // box can appear.
        const THourglass hourglass;
        ExecuteRowAction(action);
    }
    // The program is ending: no box may hold it open.
    if (StopFlag::StopRequested())
        return;
    // Done after a failure too, since a failed start or stop may still have changed the service,
    // and for every row, not only the current one.
    RefreshAllStates();
    if (!FErrors.isEmpty())
        ShowBox(QStringLiteral("Au aparut erori:") + kLineBreak + FErrors, mtError);
}

void TfrmServiceMonitor::ExecuteRowAction(TRowAction action)
{
    const QString suffix = FieldOf(mtInstances.get(), "Sufix")->AsString();
    const QString folder = FieldOf(mtInstances.get(), "Folder")->AsString();
    const QString name = SvcCtrl::ServiceNameForSuffix(suffix);
    // The bracket is still open here; a successful start adds "] Start: OK", which makes "[Svc]
    // Start: OK" in the log.
    const QString prefix = QStringLiteral("[") + name;
    QString error;
    bool ok = false;
    QString okLine;
    QString failLine;
    switch (action) {
    case TRowAction::Start:
        ok = SvcCtrl::StartServiceAndWait({}, name, kActionLimitMs, error);
        okLine = QStringLiteral("] Start: OK");
        failLine = QStringLiteral("] Start: ");
        break;
    case TRowAction::Stop:
        ok = SvcCtrl::StopServiceAndWait({}, name, kActionLimitMs, error);
        okLine = QStringLiteral("] Stop: OK");
        failLine = QStringLiteral("] Stop: ");
        break;
    case TRowAction::Kill:
        // KillService can return before the service is reported as stopped, hence the wait after
        // it. A wait that runs out does not turn the success into a failure; the refresh in
        // RunAction shows the real state.
        ok = SvcCtrl::KillService({}, name, error);
        if (ok)
            WaitServiceStopped(name);
        okLine = QStringLiteral("] Kill: OK");
        failLine = QStringLiteral("] Kill: ");
        break;
    case TRowAction::Install:
        // The clash with another row is tested first, and InstallService is not called when there
        // is one; `error` holds the text of whichever step refused.
        ok = CheckServiceUnshared(name, error) && SvcCtrl::InstallService(folder, suffix, error);
        okLine = QStringLiteral("] Install: OK");
        failLine = QStringLiteral("] Install: ");
        break;
    case TRowAction::Uninstall: {
        // Another instance's service is neither stopped nor uninstalled from this row.
        ok = SvcCtrl::CheckServiceOwner(folder, name, error);
        if (!ok)
            break;
        // A failed stop does not end the action here either; only the uninstall's result is
        // reported.
        QString ignored;
        SvcCtrl::StopServiceAndWait({}, name, kActionLimitMs, ignored);
        ok = SvcCtrl::UninstallService(folder, suffix, error);
        okLine = QStringLiteral("] Dezinstalat.");
        failLine = QStringLiteral("] Dezinstalare: ");
        break;
    }
    }
    if (ok) {
        AddLog(prefix + okLine);
        return;
    }
    const QString line = prefix + failLine + error;
    AddLog(line);
    // Collected for RunAction, which shows the text in one box after the hourglass is gone.
    FErrors += line + kLineBreak;
}

// Gives the folder of the first row that passes `test`. The optional keeps "no such row" apart
// from a row whose folder is empty. With `otherThanCurrent` the selected row is left out, so a row
// is not reported as clashing with itself.
std::optional<QString> TfrmServiceMonitor::FolderOfRow(
    const std::function<bool(const QString &folder, const QString &suffix)> &test,
    bool otherThanCurrent)
{
    // Taken from the table itself, whose position the walk below does not move; the clone's rows
    // are recognised by comparing bookmarks.
    const TBookmark current = otherThanCurrent ? mtInstances->GetBookmark() : TBookmark();
    TMemTable *rows = mtInstances->Clone();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (otherThanCurrent && rows->GetBookmark() == current)
            continue;
        const QString folder = FieldOf(rows, "Folder")->AsString();
        if (test(folder, FieldOf(rows, "Sufix")->AsString()))
            return folder;
    }
    return std::nullopt;
}

bool TfrmServiceMonitor::CheckServiceUnshared(const QString &serviceName, QString &error)
{
    // Rows start with an empty suffix: two of them would install one service between them,
    // and each would then start, stop and uninstall the other's.
    const std::optional<QString> other = FolderOfRow(
        [&serviceName](const QString &, const QString &suffix) {
            // Compares the service names formed from the suffixes, ignoring letter case, so the
            // suffixes "a" and "A" count as the same service.
            return SameText(SvcCtrl::ServiceNameForSuffix(suffix), serviceName);
        },
        true);
    if (!other)
        return true;
    error = QStringLiteral("Serviciul ") + serviceName + QStringLiteral(" este al instantei din ") +
            *other + QStringLiteral(" (dati fiecarei instante un Sufix propriu)");
    return false;
}

void TfrmServiceMonitor::WaitServiceStopped(const QString &serviceName)
{
    // Asks every 300 ms, first after 300 ms, and gives up once more than 8 s have gone by. It also
    // ends when the service is no longer found or when the program is being stopped, so the caller
    // cannot take the return as proof of a stop.
    const quint64 start = GetTickCount64();
    do {
        if (!StopFlag::SleepUnlessStopped(300))
            return;
        const TSvcInfo info = SvcCtrl::QueryService({}, serviceName);
        if (!info.Found || info.State == 1)
            return;
    } while (GetTickCount64() - start <= 8000);
}

void TfrmServiceMonitor::ChkMonitorClick(QObject *)
{
    if (FInit)
        return;
    const bool on = ChkMonitor->Checked();
    Timer1->SetEnabled(on);
    // BEvents is disabled while monitoring is on, so the user could not get back to the log from
    // the event view; the log is brought back for them.
    if (on && FEventsShown)
        ShowLogView();
    UpdateButtons();
    if (on) {
        AddLog(QStringLiteral("Monitorizare PORNITA (interval ") +
               QString::number(Timer1->Interval() / 1000) + QStringLiteral(" s, timeout HTTP ") +
               QString::number(FHttpTimeoutMs / 1000) + QStringLiteral(" s)."));
        // Begins at once instead of after the first interval. If a sweep is still running this
        // does nothing, and the next timer tick starts one.
        StartSweep(true);
    } else {
        AddLog(QStringLiteral("Monitorizare OPRITA."));
    }
    // Saved at every change and not only at exit, so the choice also survives a program that does
    // not end normally.
    SaveSettings();
}

void TfrmServiceMonitor::Timer1Timer(QObject *)
{
    StartSweep(true);
}

// ---------------------------------------------------------------------------------------------
// The event-log view

void TfrmServiceMonitor::ShowLogView()
{
    // Clearing the flag also makes the reader drop a load still under way, so late text does not
    // reach the hidden view.
    FEventsShown = false;
    BEvents->SetCaption(QStringLiteral("ShowEvents"));
    MemoEvents->SetVisible(false);
    Memo1->SetVisible(true);
    Memo1->BringToFront();
}

void TfrmServiceMonitor::BEventsClick(QObject *)
{
    if (FEventsShown) {
        ShowLogView();
        return;
    }
    // Set before the load starts, because the reader shows its result only while this is true.
    FEventsShown = true;
    BEvents->SetCaption(QStringLiteral("HideEvents"));
    Memo1->SetVisible(false);
    MemoEvents->SetVisible(true);
    MemoEvents->BringToFront();
    LoadEventsAsync();
}

void TfrmServiceMonitor::LoadEventsAsync()
{
    EventLogReader::LoadEventsAsync(this);
}

void TfrmServiceMonitor::ShowEventsText(const QString &text)
{
    MemoEvents->SetText(text);
}

// ---------------------------------------------------------------------------------------------
// The upgrade

void TfrmServiceMonitor::ShowError(const QString &text)
{
    ShowBox(text, mtError);
}

void TfrmServiceMonitor::ShowWarning(const QString &text)
{
    ShowBox(text, mtWarning);
}

void TfrmServiceMonitor::ShowInformation(const QString &text)
{
    ShowBox(text, mtInformation);
}

void TfrmServiceMonitor::BUpgradeClick(QObject *)
{
    if (FtpUpgrade::CheckUpgradeAllowed(mtInstances.get(), *this))
        RunUpgrade();
}

void TfrmServiceMonitor::RunUpgrade()
{
    // Read again for each upgrade, so a server changed in the settings file counts without
    // restarting the monitor.
    FtpUpgrade::ReadUpgradeServer(SettingsFile(), *IdFTPClient);
    if (!FtpUpgrade::ChooseVersionFolder(*IdFTPClient, *this, FolderKIT))
        return;
    // Comes after the choice, so the user does not pick from the list under an hourglass; it lasts
    // to the end of the method, including the summary message.
    const THourglass hourglass;
    // The work folder is placed by ProgramFile(), so an override moves it along with the list and
    // the settings.
    FtpUpgrade::DownloadAndDeployUpgrade(
        *IdFTPClient, mtInstances.get(), FolderKIT,
        ExtractFilePath(ProgramFile()) + QStringLiteral("_upgrade"), *this);
}

// Blocks until the dialog is closed. The dialog is a local object, so its callbacks may use `this`
// freely: the window outlives it.
std::optional<QString> TfrmServiceMonitor::PickVersion(const QStringList &folders, int visibleRows)
{
    const auto dialog = std::make_unique<TKvxListDlg>(nullptr);
    dialog->SetCaption(QStringLiteral("Selecteaza folder versiune"));
    dialog->UseColors = true;
    dialog->GridFont()->SetName(QStringLiteral("Segoe UI"));
    dialog->GridFont()->SetSize(10);
    dialog->GridFont()->SetColor(clWindowText);
    dialog->OnBeforeShowDlg = [this](QObject *sender) { VersionListBeforeShow(sender); };
    for (const QString &folder : folders) {
        auto item = std::make_unique<TKvxListDlgItem>();
        item->Display = folder;
        item->BkColor = RGB(129, 172, 177);
        item->FntColor = clBlack;
        dialog->Add(std::move(item));
    }
    dialog->SetVisibleItems(visibleRows);
    const int picked = dialog->Execute(BUpgrade);
    // The name is read from the dialog's own item and not from `folders`, because the dialog sorts
    // its items and the positions need not match. No item at the returned index means that nothing
    // was picked.
    const TKvxListDlgItem *item = dialog->GetItem(picked);
    if (!item)
        return std::nullopt;
    return item->Display;
}

// Runs just before the list is shown, when its form and grid can be reached; the drawing handler
// cannot be attached earlier, from PickVersion itself.
void TfrmServiceMonitor::VersionListBeforeShow(QObject *sender)
{
    auto *dialog = qobject_cast<TKvxListDlg *>(sender);
    if (!dialog || !dialog->DlgForm())
        return;
    TStringGrid *grid = dialog->DlgForm()->Grid;
    grid->OnDrawCell = [this](QObject *gridSender, int aCol, int aRow, const QRect &rect,
                              TGridDrawState state) {
        VersionListDrawCell(gridSender, aCol, aRow, rect, state);
    };
    grid->SetDrawingStyle(gdsClassic);
}

void TfrmServiceMonitor::VersionListDrawCell(QObject *sender, int aCol, int aRow, const QRect &rect,
                                             TGridDrawState)
{
    auto *grid = qobject_cast<TStringGrid *>(sender);
    // Column 0 is left without this drawing; only the columns after it carry it.
    if (!grid || aCol == 0)
        return;
    TCanvas *canvas = grid->Canvas();
    // The selected row gets the highlight colours and the others the grid's own background; both
    // are set for every cell because the canvas keeps the colours of the cell drawn before.
    if (aRow == grid->Row()) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clWhite);
    } else {
        canvas->Font()->SetColor(clWindowText);
        canvas->Brush()->SetColor(grid->Color());
    }
    canvas->Font()->SetStyle({});
    // The text starts 8 pixels from the left and 2 from the top of the cell, and TextRect keeps it
    // within the cell's bounds.
    canvas->TextRect(rect, rect.left() + 8, rect.top() + 2, grid->Cells(aCol, aRow));
}
