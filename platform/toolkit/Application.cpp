#include "platform/toolkit/Application.h"

#include "platform/toolkit/ActnList.h"

#include "platform/rtl/Threads.h"

#include "platform/toolkit/ForeignObjects.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Hints.h"
#include "platform/toolkit/ModalForms.h"
#include "platform/toolkit/PerformedKeys.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/WaitNotice.h"
#include "platform/toolkit/X11Clients.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

std::unique_ptr<TApplication> &ApplicationInstance()
{
    static std::unique_ptr<TApplication> instance;
    return instance;
}

bool IsInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

TApplication *TApplicationRef::Get()
{
    auto &instance = ApplicationInstance();
    if (!instance) {
        instance = std::make_unique<TApplication>();
        // The hint watcher hangs on the application object, so it comes once that exists.
        if (qApp) {
            EnableHints(instance->ShowHint());
            // The forms it still owns must go while the window system is there: a run that
            // ends without FrameworkDone (a test, an early exit) frees it as Qt shuts down.
            qRemovePostRoutine(&TApplicationRef::Destroy);
            qAddPostRoutine(&TApplicationRef::Destroy);
        }
    }
    return instance.get();
}

void TApplicationRef::Destroy()
{
    // The forms and data modules it owns take their step before destruction while it is whole.
    if (TApplication *application = ApplicationInstance().get())
        ExceptionBoundary(application, [application] { TearDownOwned(application); });
    ApplicationInstance().reset();
}

TApplication::TApplication()
    : TComponent(nullptr)
{
    if (qApp)
        qApp->installEventFilter(this);
    X11::IgnoreActivationRequestsOfHiddenWindows();
    // The dispatcher says when a loop has nothing left and is about to wait: the idle moment.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Idle(); });
    // Exceptions of queued main-thread calls and thread termination events end here too.
    ApplicationHandleException = [this](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (...) {
            HandleException(this);
        }
    };
}

TApplication::~TApplication()
{
    ApplicationHandleException = nullptr;
    EnableHints(false);
    if (qApp)
        qApp->removeEventFilter(this);
    // The forms it owns go while it still exists.
    DestroyComponents();
}

TCustomForm *TApplication::MainForm() const
{
    return qobject_cast<TCustomForm *>(FMainForm.data());
}

void TApplication::SetMainForm(TCustomForm *form)
{
    FMainForm = form;
}

void TApplication::SetShowHint(bool value)
{
    FShowHint = value;
    if (qApp)
        EnableHints(value);
}

void TApplication::SetTitle(const QString &value)
{
    FTitle = value;
    QApplication::setApplicationDisplayName(value);
}

void TApplication::Run()
{
    if (FTerminated)
        return;
    if (TCustomForm *main = MainForm())
        main->Show();
    QEventLoop loop;
    FMainLoop = &loop;
    loop.exec();
    FMainLoop = nullptr;
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Idle()
{
    if (FInIdle || FTerminated)
        return;
    FInIdle = true;
    bool done = true;
    ExceptionBoundary(this, [&] {
        if (OnIdle)
            OnIdle(this, done);
        UpdateFormActions();
    });
    FInIdle = false;
    if (!done && !FIdleAgainPosted) {
        // A zero timer wakes the loop, which comes back here once it is empty again.
        FIdleAgainPosted = true;
        QTimer::singleShot(0, this, [this] { FIdleAgainPosted = false; });
    }
}

namespace {

void CollectActions(const TComponent *owner, std::vector<QPointer<TBasicAction>> &actions)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent *component = owner->Components(i);
        if (auto *action = qobject_cast<TBasicAction *>(component))
            actions.emplace_back(action);
        CollectActions(component, actions);
    }
}

} // namespace

void TApplication::UpdateFormActions()
{
    // Collected first: an update may make or free components.
    std::vector<QPointer<TBasicAction>> actions;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm *form = Screen->Forms(i);
        if (form->Visible())
            CollectActions(form, actions);
    }
    for (const QPointer<TBasicAction> &action : actions) {
        if (action)
            action->Update();
    }
}

void TApplication::Terminate()
{
    // First each form ends what its release would end (a recording is saved or the user asked)
    // while windows can still ask: the forms then go with their owners, without a release.
    static bool ending = false;
    if (!FTerminated && !ending) {
        ending = true;
        std::vector<QPointer<TCustomForm>> forms;
        for (int i = 0; i < Screen->FormCount(); ++i)
            forms.emplace_back(Screen->Forms(i));
        for (const QPointer<TCustomForm> &form : forms) {
            if (form)
                ExceptionBoundary(form.data(), [&form] { form->Perform(CM_APPLICATIONENDING); });
        }
        ending = false;
    }
    FTerminated = true;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        if (TCustomForm *form = Screen->Forms(i); form->FModalLoop)
            form->FModalLoop->quit();
    }
    if (FMainLoop)
        FMainLoop->quit();
}

void TApplication::HandleException(QObject *sender)
{
    if (TWaitNotice::Drawing()) {
        QMetaObject::invokeMethod(
            this,
            [this, error = std::current_exception(), guard = QPointer<QObject>(sender)] {
                try {
                    std::rethrow_exception(error);
                } catch (...) {
                    HandleException(guard.data());
                }
            },
            Qt::QueuedConnection);
        return;
    }
    try {
        throw;
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (const std::exception &e) {
        const Exception wrapped(QString::fromLocal8Bit(e.what()));
        if (OnException)
            OnException(sender, wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        const Exception wrapped(QStringLiteral("Unknown error"));
        if (OnException)
            OnException(sender, wrapped);
        else
            ShowException(wrapped);
    }
}

void TApplication::ShowException(const Exception &e)
{
    // Until a message box is installed through OnException, the report goes to the log.
    qWarning("%s", qUtf8Printable(e.Message()));
}

int TApplication::AddKeyHook(TKeyHook hook)
{
    FKeyHooks.emplace_back(++FLastHookId, std::move(hook));
    return FLastHookId;
}

void TApplication::RemoveKeyHook(int id)
{
    std::erase_if(FKeyHooks, [id](const auto &entry) { return entry.first == id; });
}

int TApplication::AddMessageHook(TMessageHook hook)
{
    FMessageHooks.emplace_back(++FLastHookId, std::move(hook));
    return FLastHookId;
}

void TApplication::RemoveMessageHook(int id)
{
    std::erase_if(FMessageHooks, [id](const auto &entry) { return entry.first == id; });
}

bool TApplication::RunMessageHooks(TControl *target, TMessage &message)
{
    if (FMessageHooks.empty())
        return false;
    // A hook may add or remove hooks while it runs.
    const auto hooks = FMessageHooks;
    for (const auto &entry : hooks) {
        const auto &hook = entry.second;
        bool swallow = false;
        ExceptionBoundary(this, [&] { swallow = hook(target, message); });
        if (swallow)
            return true;
    }
    return false;
}

bool TApplication::RunKeyHooks(QObject *watched, QEvent *event)
{
    // A key event travels up the widget parents: the hooks see it once, at its first stop.
    static const QEvent *lastEvent = nullptr;
    static QPointer<QWidget> lastWidget;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool propagating = event == lastEvent && lastWidget && widget && widget != lastWidget &&
                             widget->isAncestorOf(lastWidget);
    lastEvent = event;
    lastWidget = widget;
    if (propagating)
        return false;
    const auto vk = VirtualKeyFromQt(key->key(), key->modifiers());
    const bool up = event->type() == QEvent::KeyRelease;
    const auto hooks = FKeyHooks;
    for (const auto &entry : hooks) {
        const auto &hook = entry.second;
        bool swallow = false;
        ExceptionBoundary(this, [&] { swallow = hook(vk, key->modifiers(), up); });
        if (swallow)
            return true;
    }
    return false;
}

KX_TAKES_FOREIGN_OBJECTS bool TApplication::BlockedByModality(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || IsPerformedKeyEvent(event))
        return false;
    TWinControl *control = FindControl(widget);
    TCustomForm *form = control ? GetParentForm(control) : nullptr;
    if (!form || form->Enabled())
        return false;
    // A press on a disabled form still tells the form which button went down, so that it can
    // answer an open message window.
    if (event->type() == QEvent::MouseButtonPress && control) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const unsigned msg = mouse->button() == Qt::RightButton    ? WM_RBUTTONDOWN
                             : mouse->button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                                   : WM_LBUTTONDOWN;
        QPointer<TWinControl> guard(control);
        ExceptionBoundary(control, [&] {
            control->Perform(WM_SETCURSOR, ObjectToId(control),
                             MakeLParam(static_cast<int>(HTERROR), static_cast<int>(msg)));
        });
        // The window system may have raised the pressed window: every modal form comes back
        // above it, the one shown first lowest, so that a form under the top one (a search form
        // under the edit form it opened) is not left hidden behind the pressed window.
        QWidget *top = nullptr;
        for (TCustomForm *modal : ShownModalForms()) {
            if (!modal->HandleAllocated())
                continue;
            top = modal->Handle()->window();
            top->raise();
        }
        if (top)
            top->activateWindow();
    }
    return true;
}

KX_TAKES_FOREIGN_OBJECTS void TApplication::ActivateOnPress(QObject *watched)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    TWinControl *control = widget ? FindControl(widget) : nullptr;
    TCustomForm *form = control ? GetParentForm(control, false) : nullptr;
    if (!form || !form->Visible() || form->Active())
        return;
    // A press that only moves the activation between forms of the window the window system
    // already has active (onto a main window after a form inside it closed or from one of its
    // forms) did not activate that window: only a press in an inactive window is a clicking
    // activation, which a title-bar button takes as no click of its own.
    const bool windowActive = widget->window()->isActiveWindow();
    ExceptionBoundary(form,
                      [&] { form->SetActive(true, windowActive ? WA_ACTIVE : WA_CLICKACTIVE); });
}

bool TApplication::eventFilter(QObject *watched, QEvent *event)
{
    if (!IsInputEvent(event->type()))
        return false;
    if (BlockedByModality(watched, event))
        return true;
    if (event->type() == QEvent::MouseButtonPress)
        ActivateOnPress(watched);
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        !FKeyHooks.empty())
        return RunKeyHooks(watched, event);
    return false;
}
