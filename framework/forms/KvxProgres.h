#pragma once
// The shared progress window of long operations: a title, a message line, a gauge, a console
// button and a cancel button, while up to three of the caller's controls are disabled.
// InitProgress opens it, ShowProgress starts a phase, StepProgress counts one item and tells
// the caller whether to go on, EndProgress closes it and gives the controls back. The gauge is
// redrawn only when the counter has run about five pixels ahead of it. Main thread only.

#include "framework/controls/KvxButtons.h"
#include "framework/forms/KvxTitleForm.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Gauges.h"

#include <QPointer>

#include <array>

class TKvxProgres : public TKvxTitleForm
{
    Q_OBJECT
    Q_PROPERTY(QString OrigMess MEMBER OrigMess)
    Q_PROPERTY(bool CancelPressed MEMBER CancelPressed)
    Q_PROPERTY(double ProgressStep MEMBER ProgressStep)
    Q_PROPERTY(int ProgressCounter MEMBER ProgressCounter)
public:
    explicit TKvxProgres(TComponent *owner);

    TKvxTitleBar *TitleBar1 = nullptr;
    TPanel *PBack = nullptr;
    TGauge *gauge = nullptr;
    TLabel *Mesaj = nullptr;
    TKvxGlassButton *KvxNiceButton1 = nullptr;
    TKvxGlassButton *oBtCancel = nullptr;

    // The phase's text, without the step counts.
    QString OrigMess;
    bool CancelPressed = false;
    // How far the counter runs ahead of the drawn gauge before the gauge is redrawn.
    double ProgressStep = 0;
    int ProgressCounter = 0;
    // The caller's controls (guarded: any may be freed while the window shows) and their
    // enabled states before the progress.
    std::array<bool, 3> OldEnabled{};
    std::array<QPointer<TControl>, 3> Ctrl;

    void oBtCancelClick(QObject *sender);
    void KvxNiceButton1Click(QObject *sender);
    void KvxTitleFormCreate(QObject *sender);
    void KvxTitleFormShow(QObject *sender);

protected:
    void BuildComponents() override;
};

// The one progress window; nullptr when no progress runs, and when its owner freed it.
extern QPointer<TKvxProgres> ProgressForm;

// Opens the window, disabling the controls given (any may be nil; ctrl1 owns the window).
// Nothing without g_Interactive, in AutoTestMode or while a window exists.
void InitProgress(TControl *ctrl1, TControl *ctrl2, TControl *ctrl3, const QString &title,
                  bool showCancel);
// Starts a phase: message, range and title (a single blank keeps the title).
void ShowProgress(const QString &text, int minValue, int maxValue, const QString &caption);
// One step; true to go on, false once cancelled or when no window exists. A single blank
// keeps the message line.
bool StepProgress(const QString &text);
// Closes the window and gives the controls their states back.
void EndProgress();

// Registers the window's class.
void KvxProgresInit();
