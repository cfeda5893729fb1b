#pragma once
// Forms: top-level controls.
//
// A form is built in code: TForm::Create<T>(owner) constructs it, runs its BuildComponents
// step (the virtual in which each form makes its components, since a constructor cannot call
// overrides), then Loaded(), then OnCreate. Show, Hide, Close (with OnCloseQuery and OnClose
// and its action), Release, and ShowModal, which runs a nested event loop through the
// replaceable modal runner and returns ModalResult. Modal loops nest.
//
// While a modal form is up the other forms that were enabled are disabled: input to them is
// blocked by the application's own filter and their controls keep their look. A form made
// while the modal form is up stays usable. A right-button press on a blocked form still
// reaches it as WM_SETCURSOR (hit code HTERROR, mouse message WM_RBUTTONDOWN), so a form can
// answer it.
//
// A form with SelfDrawnFrame has no frame of the window system: it paints its frame and title
// bar in WM_NCPAINT (on WindowCanvas()) around the client inset, and its WM_NCHITTEST answer
// moves and sizes the window through the window system (HTCAPTION, HTLEFT ... HTBOTTOMRIGHT),
// lets the press through (HTTRANSPARENT) or reports a custom code that the form handles.
//
// A form given a Parent lives inside that control as a child widget, keeping its own
// activation, focus and close rules; maximised, it fills the parent's client area.
//
// A form shown modally is kept above the form that was active (else the main form) by the
// window system; a press on a form it blocks brings it back to the front.

#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Menus.h"

#include <QPointer>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class QEventLoop;
class QMenuBar;

namespace FormsTypes {
Q_NAMESPACE

enum TCloseAction { caNone, caHide, caFree, caMinimize };
Q_ENUM_NS(TCloseAction)

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
Q_ENUM_NS(TFormBorderStyle)

enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
Q_ENUM_NS(TPosition)

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
Q_ENUM_NS(TFormStyle)

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)

enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
Q_ENUM_NS(TDefaultMonitor)
} // namespace FormsTypes

using FormsTypes::TCloseAction;
using enum FormsTypes::TCloseAction;
using FormsTypes::TFormBorderStyle;
using enum FormsTypes::TFormBorderStyle;
using FormsTypes::TPosition;
using enum FormsTypes::TPosition;
using FormsTypes::TFormStyle;
using enum FormsTypes::TFormStyle;
using FormsTypes::TWindowState;
using enum FormsTypes::TWindowState;
using FormsTypes::TDefaultMonitor;
using enum FormsTypes::TDefaultMonitor;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrTryAgain = 10;
constexpr TModalResult mrContinue = 11;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

using TCloseEvent = std::function<void(QObject *sender, TCloseAction &action)>;
using TCloseQueryEvent = std::function<void(QObject *sender, bool &canClose)>;

class TCustomForm : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool AlphaBlend READ AlphaBlend WRITE SetAlphaBlend)
    Q_PROPERTY(int AlphaBlendValue READ AlphaBlendValue WRITE SetAlphaBlendValue)
    Q_PROPERTY(bool Scaled READ Scaled WRITE SetScaled)
    Q_PROPERTY(TMainMenu *Menu READ Menu WRITE SetMenu)
    Q_PROPERTY(FormsTypes::TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(FormsTypes::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(FormsTypes::TFormStyle FormStyle READ FormStyle WRITE SetFormStyle)
    Q_PROPERTY(FormsTypes::TWindowState WindowState READ WindowState WRITE SetWindowState)
    Q_PROPERTY(
        FormsTypes::TDefaultMonitor DefaultMonitor READ DefaultMonitor WRITE SetDefaultMonitor)
    Q_PROPERTY(bool TransparentColor READ TransparentColor WRITE SetTransparentColor)
    Q_PROPERTY(int TransparentColorValue READ TransparentColorValue WRITE SetTransparentColorValue)
public:
    explicit TCustomForm(TComponent *owner);
    ~TCustomForm() override;

    // Constructs a form of class T, builds its components, runs Loaded and then OnCreate.
    // A failure on the way frees the form and passes the exception on.
    template<class T>
    static T *Create(TComponent *owner)
    {
        T *form = new T(owner);
        form->CreateStep();
        return form;
    }

    virtual void Show();
    // Shows the form without taking the activation or the focus from the active window.
    void ShowNoActivate();
    virtual void Hide();
    // Asks OnCloseQuery, then runs OnClose and does what its action says. On a modal form it
    // sets ModalResult to mrCancel, which closes it the same way.
    void Close();
    // Frees the form once the messages being handled are done.
    void Release();
    virtual bool CloseQuery();
    // Shows the form modally and returns its ModalResult.
    virtual int ShowModal();
    bool Modal() const { return FModalLevel > 0; }
    TModalResult ModalResult() const { return FModalResult; }
    // A non-zero result ends the modal loop, which then closes the form.
    void SetModalResult(TModalResult value);

    bool Active() const { return FActive; }
    TWinControl *ActiveControl() const { return FActiveControl.data(); }
    void SetActiveControl(TWinControl *control);
    // Moves the focus to the next (or previous) control in tab order after current.
    void SelectNext(TWinControl *current, bool forward = true);

    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    // The inset inside the client area that aligned children keep free.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState value);
    bool SelfDrawnFrame() const { return FSelfDrawnFrame; }
    void SetSelfDrawnFrame(bool value);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    // The main menu: its items show as a menu bar between the title and the client area (made
    // again each time the form shows, so items added meanwhile appear), and its short cuts run
    // on key down before the focused control sees the key.
    TMainMenu *Menu() const { return FMenu.data(); }
    void SetMenu(TMainMenu *value);
    // Runs what the short cut of key and shift names: an item of the main menu, else an action
    // of an action list the form owns. True when one ran; the key then goes no further.
    virtual bool IsShortCut(WORD key, TShiftState shift);
    // The size limits and the maximised place: the window system's defaults (the work area,
    // or the parent's client area for a form inside a control) as the form's
    // WM_GETMINMAXINFO answer changes them.
    TMinMaxInfo MinMaxInfo();
    // With TransparentColor the pixels the form paints in TransparentColorValue show what lies
    // beneath it.
    bool TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(bool value);
    TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor value);
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool value);
    int AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(int value);
    TDefaultMonitor DefaultMonitor() const { return FDefaultMonitor; }
    void SetDefaultMonitor(TDefaultMonitor value) { FDefaultMonitor = value; }
    bool Scaled() const { return FScaled; }
    void SetScaled(bool value) { FScaled = value; }
    int PixelsPerInch() const;

    // The form's own Enabled: disabling blocks its input without greying its controls.
    void SetEnabled(bool value) override;
    void SetVisible(bool value) override;
    void SetText(const QString &value) override;
    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Records the focus move to control (sends CM_EXIT and CM_ENTER along the way).
    void FocusControl(TWinControl *control);

protected:
    QRect AlignRect() const override;
    // The build step: makes the form's components and sets their properties.
    virtual void BuildComponents() {}
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction &action);
    virtual void Activate();
    virtual void Deactivate();

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void CreateWnd() override;
    bool OwnerDrawnHandle() const override { return true; }
    void Dispatch(TMessage &message) override;
    bool QtEvent(QWidget *widget, QEvent *event) override;
    QRect HandleGeometry() const override;
    // Runs OnDestroy, the owned forms' own step, and frees the owned components, once: the step
    // before destruction (CM_TEARDOWN, platform/toolkit/FormEnd.h), which no destructor runs. A
    // descendant adds its own work around it in its WndProc.
    void RunDestroyHandlers();

private:
    friend class TApplication;
    void CreateStep();
    void ApplyWindowFlags();
    void ApplyPosition();
    void CloseModal();
    // how is the WM_ACTIVATE state an activation reports (WA_ACTIVE or WA_CLICKACTIVE).
    void SetActive(bool value, WPARAM how = WA_ACTIVE);
    void KeepAboveOwner();
    // Places a maximised form where its WM_GETMINMAXINFO answer says, unless that is the
    // window system's own place; true when it did. RestorePlace puts it back.
    bool PlaceMaximized();
    // Where a maximised form goes by default: the work area, or the parent's client area.
    QRect DesktopArea() const;
    void RestorePlace();
    // Shows the top-level window in the form's WindowState.
    void ShowInState();

    TModalResult FModalResult = mrNone;
    int FModalLevel = 0;
    QPointer<QEventLoop> FModalLoop;
    bool FActive = false;
    QPointer<TWinControl> FActiveControl;
    TPosition FPosition = poDesigned;
    TFormBorderStyle FBorderStyle = bsSizeable;
    int FBorderWidth = 0;
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    bool FSelfDrawnFrame = false;
    bool FKeyPreview = false;
    bool FAlphaBlend = false;
    int FAlphaBlendValue = 255;
    TDefaultMonitor FDefaultMonitor = dmActiveForm;
    bool FScaled = true;
    bool FPositioned = false;
    bool FDestroyHandled = false;
    bool FReleasing = false;
    bool FNoActivate = false;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = clNone;
    // The place of a form before the toolkit maximised it.
    QRect FRestoreBounds;
    TAnchors FRestoreAnchors;

    // The main menu's bar on the handle, and the part of the client inset it takes.
    void UpdateMenuBar();
    void PlaceMenuBar();
    void ApplyConstraints();
    void ApplyWindowState();
    QPointer<TMainMenu> FMenu;
    QMetaObject::Connection FMenuGone;
    QPointer<QMenuBar> FMenuBar;
    int FMenuBarHeight = 0;
};

class TForm : public TCustomForm
{
    Q_OBJECT
public:
    using TCustomForm::TCustomForm;
};

// The form that holds control: the top-most parent when that is a form, or with topForm false
// the nearest form (control itself when it is one), for forms that live inside a control.
TCustomForm *GetParentForm(TControl *control, bool topForm = true);

// The modal form shown last and still up, or nullptr.
TCustomForm *TopModalForm();
// The window a dialog is kept above: the active form's, else the main form's (nullptr when
// neither is shown).
QWidget *DialogOwnerWindow();

// Runs the nested event loop of ShowModal. Tests replace it to answer modal forms.
class TModalRunner
{
public:
    virtual ~TModalRunner() = default;
    // Runs until loop is quit (the form's ModalResult became non-zero or the application
    // terminates).
    virtual void Run(TCustomForm &form, QEventLoop &loop);
};

// The runner ShowModal uses; nullptr restores the event-loop runner.
void SetModalRunner(std::unique_ptr<TModalRunner> runner);
TModalRunner &ModalRunner();

// A runner that answers modal forms from a queue, in the order they are shown: each answer
// runs inside the form's loop once the form is up, and may press buttons, set ModalResult or
// show another modal form (which takes the next answer). A form still open after its answer
// takes the next one; a form with no answer left is closed with mrCancel and its name is kept
// in Unanswered, so a test fails instead of hanging.
class TScriptedModalRunner : public TModalRunner
{
public:
    using TAnswer = std::function<void(TCustomForm &form)>;
    void Answer(TAnswer answer) { FAnswers.push_back(std::move(answer)); }
    // Answers the next form by setting its ModalResult.
    void AnswerWith(TModalResult result);
    void Run(TCustomForm &form, QEventLoop &loop) override;
    const QStringList &Unanswered() const { return FUnanswered; }
    size_t Pending() const { return FAnswers.size(); }

private:
    void Step(QPointer<TCustomForm> form);
    std::deque<TAnswer> FAnswers;
    QStringList FUnanswered;
};
