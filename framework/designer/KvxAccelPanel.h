#pragma once
// TKvxAccelPanelFrm: the small window "Wizzard" through which a macro plays. For each step it
// borrows the step's control from its form, shows it under the step's label, applies the
// recorded default value, and hands the control to the user or moves on by itself. The control
// goes back to its parent, alignment and place on every way out of a step, also when the step
// raises or the form closes meanwhile (GiveBack).

#include "framework/designer/KvxAccel.h"
#include "framework/forms/KvxTitleForm.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/StdEdits.h"

#include <functional>
#include <optional>

class TKvxDBEditForm;

class TKvxAccelPanelFrm : public TKvxTitleForm, public IKvxMacroStepPanel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxAccelPanelFrm(TComponent *owner);
    ~TKvxAccelPanelFrm() override;

    // The panel's colours: a step shown, and a recorded default applied.
    static constexpr TColor StepColor = 13230052;
    static constexpr TColor DefaultAppliedColor = 8438396;
    static constexpr TColor WindowColor = 13144631;
    static constexpr TModalResult BackResult = 4;

    // Plays one step on its form's panel: 1 to go on, -1 to go one step back.
    static int Execute(TRecordObj *aRecObj);
    // Shows one step in a window of its own; onBeforeShow runs with the control just before.
    static int ExecuteSingle(TRecordObj *aRecObj,
                             const std::function<void(TControl *)> &onBeforeShow = {});

    void KillWizard() override;
    void LocalComeback(QObject *sender);
    // Returns a borrowed control to its place; nothing when none is borrowed or it is gone.
    void GiveBack() override;
    bool Borrowing() const { return FBorrowed != nullptr; }

    TEdit *Fenta = nullptr;
    TPanel *PData = nullptr;
    TPanel *Pbuttons = nullptr;
    TButton *BBack = nullptr;
    TButton *BStop = nullptr;
    TButton *BNext = nullptr;
    TPanel *BLabel = nullptr;
    TButton *BClose = nullptr;
    TTimer *MsgTimer = nullptr;

    TRecordObj *RecObj = nullptr;
    bool FaraBlend = false;
    bool Arata = false;
    bool OldEnabled = false;
    TNotifyEvent OldComeBack;

    void FormKeyPress(QObject *sender, QChar &key);
    void KvxTitleFormKeyDown(WORD &key, TShiftState shift);
    void KvxTitleFormActivate(QObject *sender);
    void KvxTitleFormShow(QObject *sender);
    void KvxTitleFormResize(QObject *sender);
    void PDataDblClick(QObject *sender);
    void BStopClick(QObject *sender);
    void MsgTimerTimer(QObject *sender);

    void KeyDown(WORD &key, TShiftState shift) override;

protected:
    void BuildComponents() override;

private:
    // Moves the control onto PData and sizes the window around it (resizeButtons: BNext and
    // BBack share the button row).
    void Borrow(TControl *control, bool resizeButtons);
    // Puts the label and, with applyDefault, the recorded value on the control.
    void ApplyStep(bool applyDefault, bool single);
    void HookComeback();
    void UnhookComeback();
    // Left and top of the window, centred on the main form.
    void PlaceOnMainForm();
    // Clears the owner form's play and record modes.
    void StopOwner();

    QPointer<TControl> FBorrowed;
    QPointer<TWinControl> FOldParent;
    TAlign FOldAlign = alNone;
    int FOldTop = 0;
    int FOldLeft = 0;
    // A data-aware button colours itself while its step shows; it gets this colour back.
    std::optional<TColor> FOldButtonColor;
    QPointer<TComponent> FHooked;
    // The step whose activation already acted: activation acts once per step.
    bool FActed = false;
};
