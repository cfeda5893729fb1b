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
// The console itself (TMsgHolder, framework/forms/KvxHolderForm.h) is a window: the forms make
// it (ShowMsgHolder) and hand it to these routines as a TKvxTraceConsole. It remembers its
// options, look and layout across closings. Main thread only.

#include "platform/rtl/FormatSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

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

// The console as the trace routines write into it.
class TKvxTraceConsole
{
public:
    virtual ~TKvxTraceConsole() = default;

    virtual void AddLine(const QString &s) = 0;
    // A constant once, framed by rules when it names a flag.
    virtual void AddLineK(const QString &s) = 0;
    // A refused access, followed by a rule.
    virtual void AddLineP(const QString &s) = 0;
    virtual bool TraceMode() const = 0;
    virtual bool TraceModeSQL() const = 0;
    // The console sounds at each message shown (its Beep box).
    virtual bool BeepOn() const = 0;
    virtual void MakeNoise() = 0;

    // The company header was written since the last line.
    bool FirmaLunaDone = false;
    // The console takes no trace lines (its memo records a script instead).
    bool SkipHolder = false;
    TTraceTextEvent OnTraceMessage;
};

// --- Process-wide state --------------------------------------------------------------------

// The console the routines write into (KvxDataHooks::TraceConsole): nullptr while none is shown.
TKvxTraceConsole *TraceConsole();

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

// --- Routines ------------------------------------------------------------------------------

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

// What the trace routines keep between consoles starts afresh (the stopwatch, no console
// active); its end frees the listener and forgets the console file saved last.
void ResetTraceState();
void ClearTraceState();
