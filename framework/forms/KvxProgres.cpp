/*
 * Drives a single progress window through the global ProgressForm, a guarded pointer that reads
 * null once the window is gone. The enabled states of the caller's controls are read before the
 * window exists, stored in it, and handed back on cancel or at the end. A cancel click is handled
 * only while messages are processed, and it sets a flag and releases the controls; the caller's
 * loop learns of it from the result of StepProgress and has to stop by itself.
 */
#include "framework/forms/KvxProgres.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxHolderForm.h"
#include "framework/forms/KvxWaitClock.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Dialogs.h"

QPointer<TKvxProgres> ProgressForm;

namespace {

bool ProgressAllowed()
{
    return KvxDBCtrl32Global::g_Interactive && !AutoTestMode;
}

QString Counted(const QString &text, const QString &count)
{
    return text + QLatin1Char('(') + count + QLatin1Char(')');
}

} // namespace

TKvxProgres::TKvxProgres(TComponent *owner)
    : TKvxTitleForm(owner)
{}

void TKvxProgres::BuildComponents()
{
    SetName(QStringLiteral("KvxProgres"));
    SetCaption(QStringLiteral("MProgres"));
    SetBorderStyle(bsNone);
    SetPosition(poScreenCenter);
    SetClientWidth(360);
    SetClientHeight(140);

    TitleBar1 = new TKvxTitleBar(this);
    TitleBar1->SetName(QStringLiteral("TitleBar1"));
    TitleBar1->SetParent(this);
    TitleBar1->SetAlign(alTop);
    TitleBar1->SetHeight(25);
    TitleBar1->SetCaption(QStringLiteral("Actiune ..."));

    PBack = new TPanel(this);
    PBack->SetName(QStringLiteral("PBack"));
    PBack->SetParent(this);
    PBack->SetAlign(alClient);
    PBack->SetBevelOuter(bvNone);
    PBack->SetCaption(QString());

    Mesaj = new TLabel(this);
    Mesaj->SetName(QStringLiteral("Mesaj"));
    Mesaj->SetParent(PBack);
    Mesaj->SetAutoSize(false);
    Mesaj->SetBounds(12, 10, 320, 18);
    Mesaj->SetCaption(QStringLiteral("Engage..."));

    gauge = new TGauge(this);
    gauge->SetName(QStringLiteral("gauge"));
    gauge->SetParent(PBack);
    gauge->SetBounds(12, 34, 320, 20);

    const auto makeButton = [this](const char *name, const QString &caption, int left) {
        auto *button = new TKvxGlassButton(this);
        button->SetName(QLatin1String(name));
        button->SetParent(PBack);
        button->SetCaption(caption);
        button->SetBounds(left, 66, 100, 24);
        return button;
    };
    KvxNiceButton1 = makeButton("KvxNiceButton1", QStringLiteral("Stiva"), 12);
    KvxNiceButton1->SetHint(QStringLiteral("Stiva"));
    KvxNiceButton1->SetShowHint(true);
    oBtCancel = makeButton("oBtCancel", QStringLiteral("&Renunt"), 232);

    KvxNiceButton1->OnClick = [this](QObject *sender) { KvxNiceButton1Click(sender); };
    oBtCancel->OnClick = [this](QObject *sender) { oBtCancelClick(sender); };
    OnCreate = [this](QObject *sender) { KvxTitleFormCreate(sender); };
    OnShow = [this](QObject *sender) { KvxTitleFormShow(sender); };
}

void TKvxProgres::oBtCancelClick(QObject *)
{
    // The functions here do not clear the flag between phases, so after a cancel each StepProgress
    // returns false until the window is closed.
    CancelPressed = true;
    // The caller gets its controls back at once; the window stays until EndProgress.
    RestoreControls(Ctrl, OldEnabled);
}

void TKvxProgres::KvxNiceButton1Click(QObject *)
{
    try {
        if (ConsoleActive) {
            if (g_MsgHolder)
                g_MsgHolder->HideMsgHolder();
            ConsoleActive = false;
        } else {
            ShowMsgHolder();
        }
    } catch (...) {
        // The console is a convenience beside the progress; its failure must not end the work.
    }
}

void TKvxProgres::KvxTitleFormCreate(QObject *)
{
    // The progress window runs no session script when it shows.
    SkipSQLParams = true;
}

void TKvxProgres::KvxTitleFormShow(QObject *)
{
    oBtCancel->SetHeight(24);
}

void InitProgress(TControl *ctrl1, TControl *ctrl2, TControl *ctrl3, const QString &title,
                  bool showCancel)
{
    if (!ProgressAllowed() || ProgressForm)
        return;
    // The states wait in local arrays because the form that will hold them is created only after
    // the controls are disabled.
    const std::array<TControl *, 3> controls{ctrl1, ctrl2, ctrl3};
    std::array<bool, 3> states{};
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i]) {
            states[i] = controls[i]->Enabled();
            if (states[i])
                controls[i]->SetEnabled(false);
        }
    TKvxProgres *form = TForm::Create<TKvxProgres>(ctrl1);
    ProgressForm = form;
    for (size_t i = 0; i < controls.size(); ++i) {
        form->Ctrl[i] = controls[i];
        form->OldEnabled[i] = states[i];
    }
    form->oBtCancel->SetVisible(showCancel);
    form->TitleBar1->SetCaption(title);
    form->CancelPressed = false;
    if (!form->Visible())
        form->Show();
    form->SetFocus();
    // The caller is about to keep the main thread busy, so the window is painted and waiting
    // messages are handled now.
    form->Repaint();
    Application->ProcessMessages();
}

void ShowProgress(const QString &text, int minValue, int maxValue, const QString &caption)
{
    if (!ProgressAllowed())
        return;
    if (!ProgressForm) {
        ProgressForm = TForm::Create<TKvxProgres>(Application.Get());
        // The message box lets other messages run while it is open, and the window may be freed
        // meanwhile, hence the second test.
        ShowMessage(QStringLiteral("Fara InitProgress?"));
        if (!ProgressForm)
            return;
        // This path disabled nothing, so there are no controls for EndProgress to give back.
        ProgressForm->Ctrl = {};
    }
    TKvxProgres *form = ProgressForm.data();
    if (!form->Visible())
        form->Show();
    form->ProgressCounter = minValue;
    form->SetFocus();
    form->OrigMess = text.trimmed();
    form->Mesaj->SetCaption(maxValue > 2 ? Counted(form->OrigMess, QString::number(maxValue))
                                         : form->OrigMess);
    if (caption != QLatin1String(" "))
        form->TitleBar1->SetCaption(caption);
    // A negative bound leaves the gauge and ProgressStep as they were, though the counter has
    // already restarted at minValue.
    if (minValue >= 0 && maxValue >= 0) {
        form->gauge->SetMinValue(minValue);
        form->gauge->SetMaxValue(maxValue);
        form->gauge->SetProgress(minValue);
        // Five pixels expressed in items: a maximum of 1000 on a gauge 320 wide gives 15.625, so
        // the gauge moves once the counter is 16 items past it. A gauge without width gets 0
        // instead of a division by zero.
        form->ProgressStep =
            form->gauge->Width() > 0 ? form->gauge->MaxValue() * 5.0 / form->gauge->Width() : 0.0;
    }
    Application->ProcessMessages();
}

bool StepProgress(const QString &text)
{
    TKvxProgres *form = ProgressForm.data();
    if (!form)
        return false;
    ++form->ProgressCounter;
    TGauge *gauge = form->gauge;
    const int maxValue = gauge->MaxValue();
    const QString count =
        QString::number(form->ProgressCounter) + QLatin1Char('/') + QString::number(maxValue);
    const bool ahead = form->ProgressCounter - gauge->Progress() > form->ProgressStep;
    // The text given here is not kept in OrigMess, so a later blank step that moves a gauge with a
    // maximum above 2 brings back the phase's text.
    if (text != QLatin1String(" ")) {
        const QString message = text.trimmed();
        form->Mesaj->SetCaption(maxValue > 2 ? Counted(message, count) : message);
        if (ahead)
            gauge->SetProgress(form->ProgressCounter);
    } else if (ahead) {
        gauge->SetProgress(form->ProgressCounter);
        if (maxValue > 2)
            form->Mesaj->SetCaption(Counted(form->OrigMess, count));
    }
    gauge->Repaint();
    // Read before the messages are processed, since one of them may free the window and leave form
    // dangling. A click handled in that call is therefore reported by the next step.
    const bool cancelled = form->CancelPressed;
    Application->ProcessMessages();
    return !cancelled;
}

void EndProgress()
{
    if (AutoTestMode || !ProgressForm)
        return;
    TKvxProgres *form = ProgressForm.data();
    // Copied out because the form is deleted before the controls get their states back.
    const std::array<QPointer<TControl>, 3> controls = form->Ctrl;
    const std::array<bool, 3> states = form->OldEnabled;
    form->Hide();
    // Dropped before the delete, so code that runs during the destruction already finds no
    // progress window.
    ProgressForm = nullptr;
    delete form;
    RestoreControls(controls, states);
    Application->ProcessMessages();
}

void KvxProgresInit()
{
    RegisterClass<TKvxProgres>();
}
