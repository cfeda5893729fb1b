#include "framework/data/KvxHolder.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDataHooks.h"
#include "framework/data/KvxHolderText.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"

#include <cmath>

bool ConsoleActive = false;

bool g_HolderBeep = false;
bool g_HolderAutoSalvare = false;
bool g_HolderNoMsg = false;
bool g_HolderDebug = false;
bool g_HolderSQL = false;

int g_HolderOpacity = 150;
int g_HolderWidth = 600;
int g_HolderHeight = 200;
int g_HolderTop = 500;
int g_HolderLeft = 300;

TDateTime g_TimingStart = 0;
TDateTime g_TimingLastStep = 0;
TDateTime g_SQLStart = 0;

QString g_LastHolderSaveName;
bool SQLTraceLocked = false;
std::unique_ptr<TTraceListener> g_TraceListener;
TDblClickKMemoEvent g_DefaultDblClickKMemo;
bool g_DblClickKMemoBusy = false;
std::function<TDateTime()> HolderNow = [] { return Now(); };

namespace {

// The time of day now, as a fraction of a day.
TDateTime TimeOfDay()
{
    const TDateTime now = HolderNow();
    return now - std::floor(now);
}

void TellListener(const QString &text)
{
    if (g_TraceListener && g_TraceListener->OnTrace)
        g_TraceListener->OnTrace(g_TraceListener.get(), text);
}

void TellConsoleListener(const QString &line)
{
    TKvxTraceConsole *const console = TraceConsole();
    if (console->OnTraceMessage)
        console->OnTraceMessage(dynamic_cast<QObject *>(console), line);
}

bool HolderActive()
{
    return TraceConsole() && ConsoleActive;
}

// The stopwatch runs while the console takes lines and the Debug switch is on.
bool TimingReady()
{
    return HolderReady() && g_HolderDebug;
}

} // namespace

TKvxTraceConsole *TraceConsole()
{
    return KvxDataHooks::TraceConsole();
}

bool HolderReady()
{
    return HolderActive() && !TraceConsole()->SkipHolder;
}

void TraceMessage(const QString &prefix, const QString &text)
{
    TellListener(prefix + text);
    if (!HolderReady() || !TraceConsole()->TraceMode())
        return;
    const QString line = prefix + StripMarkupCodes(text);
    TraceConsole()->AddLine(line);
    TraceConsole()->FirmaLunaDone = false;
    TellConsoleListener(line);
}

void TraceAlways(const QString &prefix, const QString &text)
{
    if (!HolderActive())
        return;
    const QString line = prefix + StripMarkupCodes(text);
    TraceConsole()->AddLine(line);
    TraceConsole()->FirmaLunaDone = false;
    TellConsoleListener(line);
}

void TraceSQL(const QString &sql)
{
    TellListener(sql);
    if (!HolderReady() || !TraceConsole()->TraceModeSQL())
        return;
    g_SQLStart = TimeOfDay();
    TraceConsole()->AddLine(sql);
    TraceConsole()->FirmaLunaDone = false;
}

void TraceSQLTime(const QString &text)
{
    if (!HolderReady() || !g_HolderSQL || g_SQLStart == 0)
        return;
    TraceConsole()->AddLine(QStringLiteral("TIME=") +
                              HolderElapsedText(TimeOfDay() - g_SQLStart) + QLatin1Char(' ') +
                              text);
    TraceConsole()->AddLine(MacronRule(30));
}

void TraceConstant(const QString &prefix, const QString &text)
{
    if (!HolderReady() || !TraceConsole()->TraceMode())
        return;
    TraceConsole()->AddLineK(prefix + text);
}

void TraceDenied(const QString &prefix, const QString &text)
{
    if (!HolderReady() || !TraceConsole()->TraceMode())
        return;
    TraceConsole()->AddLineP(prefix + text);
}

void TraceFirmaHeader(const QString &firma, const QString &luna)
{
    if (!HolderReady() || TraceConsole()->FirmaLunaDone)
        return;
    TraceConsole()->AddLine(firma.isEmpty() ? QStringLiteral("Administrare KXQSuite")
                                              : QStringLiteral("Firma: ") + firma +
                                                    QStringLiteral(", ") + luna);
    TraceConsole()->AddLine(MacronRule(40));
    TraceConsole()->FirmaLunaDone = true;
}

void AddHolderMessage(const QString &title, const QString &text)
{
    if (!HolderReady() || (title.isEmpty() && text.isEmpty()))
        return;
    TraceConsole()->AddLine(MacronRule(23));
    TraceConsole()->AddLine(DateTimeToStr(HolderNow()));
    if (!title.isEmpty())
        TraceConsole()->AddLine(title);
    if (!text.isEmpty())
        TraceConsole()->AddLine(HolderMessageText(text));
    if (TraceConsole()->BeepOn())
        TraceConsole()->MakeNoise();
    TraceConsole()->FirmaLunaDone = false;
}

void StartTiming(const QString &label)
{
    if (!TimingReady())
        return;
    const TDateTime now = TimeOfDay();
    if (g_TimingStart != 0)
        TraceConsole()->AddLine(QStringLiteral(" Total=") +
                                  HolderElapsedText(now - g_TimingStart) +
                                  QStringLiteral("->Stop prev CRONO"));
    g_TimingStart = now;
    g_TimingLastStep = now;
    const QString line =
        QStringLiteral("Start CRONO: ") + HolderClockText(now) + QStringLiteral("->") + label;
    TraceConsole()->AddLine(line);
    TellConsoleListener(line);
}

void TimingStep(const QString &label, const QString &text)
{
    if (!TimingReady())
        return;
    const TDateTime now = TimeOfDay();
    QString line;
    if (g_TimingStart != 0) {
        line = QStringLiteral("__ Total=") + HolderElapsedText(now - g_TimingStart) +
               QStringLiteral("(Last step=") + HolderElapsedText(now - g_TimingLastStep) +
               QStringLiteral(")->") + label + QLatin1Char(' ') + text;
    } else {
        g_TimingStart = now;
        line = QStringLiteral("Start CRONO: ") + HolderClockText(now) + QStringLiteral("->") +
               label + QLatin1Char(' ') + text;
    }
    g_TimingLastStep = now;
    TraceConsole()->AddLine(line);
    TellConsoleListener(line);
    TraceConsole()->FirmaLunaDone = false;
}

void ResetTraceState()
{
    ConsoleActive = false;
    g_TimingStart = 0;
    g_TimingLastStep = 0;
    g_SQLStart = 0;
}

void ClearTraceState()
{
    ConsoleActive = false;
    g_TraceListener.reset();
    g_LastHolderSaveName.clear();
}
