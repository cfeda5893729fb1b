#pragma once
// The message and trace console and the process-wide routines that write into it.
//
// TraceMessage, TraceSQL and TraceSQLTime take diagnostics, SQL texts and their durations,
// TraceConstant the settings and marker files consulted, TraceDenied refused rights,
// AddHolderMessage every message box shown, StartTiming and TimingStep the stopwatch
// ("CRONO"). Each routine tests the process-wide switches first and returns at once while the
// console is closed or its option is off, so tracing costs a few comparisons; only
// TraceMessage and TraceSQL also reach an installed g_TraceListener without a console.
//
// The console itself (TMsgHolder, framework/data/KvxHolderForm.h) is made by ShowMsgHolder and
// remembers its options, look and layout across closings. Main thread only.

#include "platform/rtl/FormatSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TMsgHolder;

// A text written to the console, with the object that wrote it.
using TTraceTextEvent = std::function<void(QObject *sender, const QString &text)>;
// A double click on a constant's name in the console's constants memo.
using TDblClickKMemoEvent = std::function<void(QObject *sender, const QString &name)>;

// The host's listener of the trace texts; receives them with or without a console.
class TTraceListener : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    TTraceTextEvent OnTrace;
};

// --- Process-wide state --------------------------------------------------------------------

// The one console; nullptr until ShowMsgHolder makes it, guarded so a freed console reads nil.
extern QPointer<TMsgHolder> g_MsgHolder;
// The console exists and accepts lines (cleared when it closes).
extern bool ConsoleActive;

// The options, one per check box; they outlive the console and check its boxes when it shows.
extern bool g_HolderBeep;
extern bool g_HolderAutoSalvare;
extern bool g_HolderNoMsg;
extern bool g_HolderDebug;
extern bool g_HolderSQL;

// The console's remembered look.
extern int g_HolderOpacity;
extern int g_HolderWidth;
extern int g_HolderHeight;
extern int g_HolderTop;
extern int g_HolderLeft;

// The stopwatch (times of day as fractions of a day; 0 = not started) and the SQL start time.
extern TDateTime g_TimingStart;
extern TDateTime g_TimingLastStep;
extern TDateTime g_SQLStart;

// The name of the console file saved last on close ("...\Mesaje\M....txt"); empty when none.
extern QString g_LastHolderSaveName;

// While set the SQL box is unchecked and hidden and the SQL option stays off. Nothing in this
// program sets it.
extern bool SQLTraceLocked;

// The host's listener; nullptr unless installed. The unit's shut-down frees it.
extern std::unique_ptr<TTraceListener> g_TraceListener;

// The constants memo's double-click handler a host installs; it replaces the handler given to
// ShowMsgHolder. g_DblClickKMemoBusy is set while it runs.
extern TDblClickKMemoEvent g_DefaultDblClickKMemo;
extern bool g_DblClickKMemoBusy;

// The clock the console and the stopwatch read; tests put a fixed one in.
extern std::function<TDateTime()> HolderNow;

// Writes the company and month header of the main-window shell into the console; nothing until
// the shell installs it.
extern std::function<void()> TraceFirmaLunaHook;

// --- Routines ------------------------------------------------------------------------------

// Makes and shows the console when none exists; otherwise nothing.
void ShowMsgHolder(const TDblClickKMemoEvent &onDblClickKMemo = {});
// Makes the console anew, keeping its left position and double-click handler, and loads the
// files saved last on close.
void ReloadMsgHolder();

void TraceMessage(const QString &prefix, const QString &text);
// Like TraceMessage, without the listener, with only the console active required.
void TraceAlways(const QString &prefix, const QString &text);
void TraceSQL(const QString &sql);
void TraceSQLTime(const QString &text);
void TraceConstant(const QString &prefix, const QString &text);
void TraceDenied(const QString &prefix, const QString &text);
void TraceFirmaHeader(const QString &firma, const QString &luna);
void AddHolderMessage(const QString &title, const QString &text);
void StartTiming(const QString &label);
void TimingStep(const QString &label, const QString &text);

// The console is ready for trace lines: it exists, is active and takes lines.
bool HolderReady();

// The module's start-up (registers the console's class, resets the stopwatch) and shut-down (frees
// the console and the listener).
void KvxHolderInit();
void KvxHolderDone();
