#pragma once
// The application object: main form, title, hint settings, the message loop, and the one
// place where exceptions end. Application is created on first use, after the QApplication,
// and lives until FrameworkDone (or the end of the process).
//
// Every entry from Qt into toolkit code runs inside ExceptionBoundary: an exception goes to
// Application->HandleException, which calls OnException when set (the framework installs its
// handler there) and otherwise reports the message; EAbort is silent.

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/Messages.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class TCustomForm;
class TControl;
class TForm;
class QEventLoop;

using TExceptionEvent = std::function<void(QObject *sender, const Exception &e)>;
using TIdleEvent = std::function<void(QObject *sender, bool &done)>;
// An application-wide key filter: sees every key press and release before the focused control;
// returning true swallows the key.
using TKeyHook =
    std::function<bool(unsigned short key, Qt::KeyboardModifiers modifiers, bool keyUp)>;
// An application-wide message hook: sees every mouse message (client and non-client) and key
// message from the user with the control it goes to, before that control does; returning true
// swallows the message. It may change the message's parameters.
using TMessageHook = std::function<bool(TControl *target, TMessage &message)>;

class TApplication : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TColor HintColor READ HintColor WRITE SetHintColor)
public:
    TApplication();
    ~TApplication() override;

    void Initialize() {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString &value);
    TCustomForm *MainForm() const;
    void SetMainForm(TCustomForm *form);
    // Makes a form owned by the application; the first one becomes the main form.
    template<class T>
    T *CreateForm();
    // Shows the main form and runs the message loop until Terminate or the main form closes.
    void Run();
    // Handles the pending events and returns; safe to call from inside handlers.
    void ProcessMessages();
    // The idle step, run whenever the event loop (the main one or a modal one) has handled what
    // was queued and is about to wait: OnIdle, then the update of every action owned by a form,
    // so that their clients follow OnUpdate. It does not nest.
    void Idle();
    void Terminate();
    bool Terminated() const { return FTerminated; }

    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor value) { FHintColor = value; }
    int HintPause() const { return FHintPause; }
    void SetHintPause(int value) { FHintPause = value; }
    // Hints are on from the start; false keeps every hint from showing, whatever the
    // controls' ShowHint says.
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ShowMainFormOnTaskBar() const { return FShowMainFormOnTaskBar; }
    void SetShowMainFormOnTaskBar(bool value) { FShowMainFormOnTaskBar = value; }

    // Call inside a catch block: hands the exception being handled to OnException, or shows
    // it when no handler is set. EAbort is ignored.
    void HandleException(QObject *sender);
    void ShowException(const Exception &e);
    TExceptionEvent OnException;
    // Raised by Idle; leaving done false asks for another idle step straight away instead of
    // waiting for the next event.
    TIdleEvent OnIdle;

    // Installs a key filter; the returned id removes it.
    int AddKeyHook(TKeyHook hook);
    void RemoveKeyHook(int id);
    // Installs a message hook; the returned id removes it. Hooks run in the order added.
    int AddMessageHook(TMessageHook hook);
    void RemoveMessageHook(int id);
    // Offers message for target to the hooks; true when one swallowed it.
    bool RunMessageHooks(TControl *target, TMessage &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TCustomForm;
    bool RunKeyHooks(QObject *watched, QEvent *event);
    bool BlockedByModality(QObject *watched, QEvent *event);
    // A press on a form that is not active activates it (WA_CLICKACTIVE).
    void ActivateOnPress(QObject *watched);
    void UpdateFormActions();

    QString FTitle;
    QPointer<QObject> FMainForm;
    bool FTerminated = false;
    TColor FHintColor = clInfoBk;
    int FHintPause = 500;
    bool FShowHint = true;
    bool FShowMainFormOnTaskBar = true;
    std::vector<std::pair<int, TKeyHook>> FKeyHooks;
    std::vector<std::pair<int, TMessageHook>> FMessageHooks;
    int FLastHookId = 0;
    QPointer<QEventLoop> FMainLoop;
    bool FInIdle = false;
    bool FIdleAgainPosted = false;
};

// The application object, made on first use. Application-> reads as it does in the forms.
struct TApplicationRef
{
    TApplication *operator->() const { return Get(); }
    operator TApplication *() const { return Get(); }
    static TApplication *Get();
    // Frees the application object (FrameworkDone); the next use makes a new one.
    static void Destroy();
};
inline constexpr TApplicationRef Application{};

// Runs action; an exception it throws goes to Application->HandleException.
template<class F>
void ExceptionBoundary(QObject *sender, F &&action) noexcept
{
    try {
        action();
    } catch (...) {
        try {
            Application->HandleException(sender);
        } catch (...) {
            // The handler itself failed: nothing may unwind into Qt.
        }
    }
}

template<class T>
T *TApplication::CreateForm()
{
    T *form = T::template Create<T>(this);
    if (!MainForm())
        SetMainForm(form);
    return form;
}
