#include "framework/data/KvxHolder.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxHolderForm.h"
#include "framework/data/KvxHolderText.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"

#include <cmath>

QPointer<TMsgHolder> g_MsgHolder;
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
std::function<void()> TraceFirmaLunaHook;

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
    if (g_MsgHolder->OnTraceMessage)
        g_MsgHolder->OnTraceMessage(g_MsgHolder.data(), line);
}

bool HolderActive()
{
    return g_MsgHolder && ConsoleActive;
}

// The stopwatch runs while the console takes lines and the Debug switch is on.
bool TimingReady()
{
    return HolderReady() && g_HolderDebug;
}

} // namespace

bool HolderReady()
{
    return HolderActive() && !g_MsgHolder->SkipHolder;
}

void TraceMessage(const QString &prefix, const QString &text)
{
    TellListener(prefix + text);
    if (!HolderReady() || !g_MsgHolder->TraceMode())
        return;
    const QString line = prefix + StripMarkupCodes(text);
    g_MsgHolder->AddLine(line);
    g_MsgHolder->FirmaLunaDone = false;
    TellConsoleListener(line);
}

void TraceAlways(const QString &prefix, const QString &text)
{
    if (!HolderActive())
        return;
    const QString line = prefix + StripMarkupCodes(text);
    g_MsgHolder->AddLine(line);
    g_MsgHolder->FirmaLunaDone = false;
    TellConsoleListener(line);
}

void TraceSQL(const QString &sql)
{
    TellListener(sql);
    if (!HolderReady() || !g_MsgHolder->TraceModeSQL())
        return;
    g_SQLStart = TimeOfDay();
    g_MsgHolder->AddLine(sql);
    g_MsgHolder->FirmaLunaDone = false;
}

void TraceSQLTime(const QString &text)
{
    if (!HolderReady() || !g_HolderSQL || g_SQLStart == 0)
        return;
    g_MsgHolder->AddLine(QStringLiteral("TIME=") + HolderElapsedText(TimeOfDay() - g_SQLStart) +
                         QLatin1Char(' ') + text);
    g_MsgHolder->AddLine(MacronRule(30));
}

void TraceConstant(const QString &prefix, const QString &text)
{
    if (!HolderReady() || !g_MsgHolder->TraceMode())
        return;
    g_MsgHolder->AddLineK(prefix + text);
}

void TraceDenied(const QString &prefix, const QString &text)
{
    if (!HolderReady() || !g_MsgHolder->TraceMode())
        return;
    g_MsgHolder->AddLineP(prefix + text);
}

void TraceFirmaHeader(const QString &firma, const QString &luna)
{
    if (!HolderReady() || g_MsgHolder->FirmaLunaDone)
        return;
    g_MsgHolder->AddLine(firma.isEmpty()
                             ? QStringLiteral("Administrare KXQSuite")
                             : QStringLiteral("Firma: ") + firma + QStringLiteral(", ") + luna);
    g_MsgHolder->AddLine(MacronRule(40));
    g_MsgHolder->FirmaLunaDone = true;
}

void AddHolderMessage(const QString &title, const QString &text)
{
    if (!HolderReady() || (title.isEmpty() && text.isEmpty()))
        return;
    g_MsgHolder->AddLine(MacronRule(23));
    g_MsgHolder->AddLine(DateTimeToStr(HolderNow()));
    if (!title.isEmpty())
        g_MsgHolder->AddLine(title);
    if (!text.isEmpty())
        g_MsgHolder->AddLine(HolderMessageText(text));
    if (g_MsgHolder->Beep->Checked())
        g_MsgHolder->MakeNoise();
    g_MsgHolder->FirmaLunaDone = false;
}

void StartTiming(const QString &label)
{
    if (!TimingReady())
        return;
    const TDateTime now = TimeOfDay();
    if (g_TimingStart != 0)
        g_MsgHolder->AddLine(QStringLiteral(" Total=") + HolderElapsedText(now - g_TimingStart) +
                             QStringLiteral("->Stop prev CRONO"));
    g_TimingStart = now;
    g_TimingLastStep = now;
    const QString line =
        QStringLiteral("Start CRONO: ") + HolderClockText(now) + QStringLiteral("->") + label;
    g_MsgHolder->AddLine(line);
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
    g_MsgHolder->AddLine(line);
    TellConsoleListener(line);
    g_MsgHolder->FirmaLunaDone = false;
}

void ShowMsgHolder(const TDblClickKMemoEvent &onDblClickKMemo)
{
    if (g_MsgHolder)
        return;
    const QPointer<TCustomForm> previous = Screen->ActiveForm();
    TMsgHolder *holder = TForm::Create<TMsgHolder>(Application.Get());
    g_MsgHolder = holder;
    holder->SkipHolder = ScriptRecorderOn;
    if (ScriptRecorderOn)
        RecorderMemo = holder->MsgMemo;
    ConsoleActive = true;
    holder->SaveName = QStringLiteral("stiva");
    holder->OnDblClickKMemo = onDblClickKMemo;

    holder->SetPermanentOptions();
    holder->PDate->SetCaption(DateTimeToStr(HolderNow()));
    holder->SetAlphaBlend(true);
    holder->SetAlphaBlendValue(g_HolderOpacity);

    if (AutoTestMode) {
        g_HolderWidth = 600;
        g_HolderHeight = 180;
        g_HolderTop = 825;
        g_HolderLeft = 55;
    }
    holder->SetBounds(g_HolderLeft, g_HolderTop, g_HolderWidth, g_HolderHeight);
    if (!AutoTestMode) {
        if (!onDblClickKMemo) {
            // Keep the window where it can be seen.
            const int maxTop = Screen->Height() - 50;
            const int maxLeft = Screen->Width() - 50;
            int left = holder->Left();
            if (left < 0 || left > maxLeft)
                left = maxLeft;
            holder->SetBounds(left, std::min(holder->Top(), maxTop), holder->Width(),
                              holder->Height());
        }
        holder->ReadLayout();
    }

    holder->SetFormStyle(fsStayOnTop);
    RecorderMemo = holder->MsgMemo;
    holder->Show();
    TCustomForm *main = Application->MainForm();
    if (TraceFirmaLunaHook && main && main->InheritsFrom(QStringLiteral("TKvxMainWnd")))
        TraceFirmaLunaHook();
    try {
        if (previous && previous->Visible() && previous->Enabled())
            previous->SetFocus();
    } catch (...) {
        // The focus going back is a courtesy; a form that cannot take it keeps the console's.
    }
}

void ReloadMsgHolder()
{
    TDblClickKMemoEvent handler;
    if (g_MsgHolder && ConsoleActive) {
        ConsoleActive = false;
        handler = g_MsgHolder->OnDblClickKMemo;
        const int left = g_MsgHolder->Left();
        TMsgHolder *old = g_MsgHolder.data();
        old->Close();
        delete old;
        g_MsgHolder = nullptr;
        g_HolderLeft = left;
    }
    ShowMsgHolder(handler);
    if (g_LastHolderSaveName.isEmpty() || !g_MsgHolder)
        return;
    TMsgHolder *holder = g_MsgHolder.data();
    holder->SetBounds(g_HolderLeft, g_HolderTop, g_HolderWidth, g_HolderHeight);
    const auto load = [](THolderMemo *memo, const QString &fileName, bool caretAtEnd) {
        if (!FileExists(fileName))
            return;
        memo->Lines()->LoadFromFile(fileName);
        if (caretAtEnd)
            memo->SetSelStart(memo->TextLength());
    };
    load(holder->MsgMemo, g_LastHolderSaveName, true);
    load(holder->KMemo, g_LastHolderSaveName + QLatin1Char('K'), true);
    load(holder->PMemo, g_LastHolderSaveName + QLatin1Char('P'), false);
    holder->BringToFront();
}

void KvxHolderInit()
{
    RegisterClass<TMsgHolder>();
    ConsoleActive = false;
    g_TimingStart = 0;
    g_TimingLastStep = 0;
    g_SQLStart = 0;
}

void KvxHolderDone()
{
    ConsoleActive = false;
    delete g_MsgHolder.data();
    g_MsgHolder = nullptr;
    // Closed consoles wait for the message loop to free them; the module frees them now, while
    // the windowing system they stand on still exists.
    if (TApplication *application = Application.Get()) {
        for (int i = application->ComponentCount() - 1; i >= 0; --i) {
            if (auto *closed = qobject_cast<TMsgHolder *>(application->Components(i)))
                delete closed;
        }
    }
    g_TraceListener.reset();
    g_LastHolderSaveName.clear();
}
