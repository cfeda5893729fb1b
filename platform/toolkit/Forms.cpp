/*
 * Implements the form: a control whose widget is a top-level window, or a child widget when the
 * form has a parent. Window requests and Qt events arrive through Dispatch and QtEvent and lead to
 * the same few routines for showing, activating, closing and sizing. ShowModal disables the other
 * shown forms and runs nested event loops through a replaceable runner until a result survives the
 * close query. Explicit destruction has two steps: CM_TEARDOWN runs the handlers on a whole form,
 * then the destructor frees it. The Screen keeps the list of forms and the active one, and a
 * separate stack holds the modal forms.
 */
#include "platform/toolkit/Forms.h"

#include "platform/rtl/DataModule.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/ModalForms.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/X11Clients.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

std::unique_ptr<TModalRunner> &RunnerInstance()
{
    static std::unique_ptr<TModalRunner> runner;
    return runner;
}

// The modal forms that are up, innermost last.
std::vector<QPointer<TCustomForm>> &ModalStack()
{
    static std::vector<QPointer<TCustomForm>> stack;
    return stack;
}

// The top-level widget of a form; it paints nothing itself.
class TFormWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {}
};

QRect Centered(const QSize &size, const QRect &area)
{
    return QRect(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
}

} // namespace

// Climbs the parents. With topForm it goes on to the outermost control; without, it stops at the
// nearest form, which may be control itself. The result is nullptr when the climb ends at
// something that is not a form, or when control is nullptr.
TCustomForm *GetParentForm(TControl *control, bool topForm)
{
    TControl *top = control;
    while (top && top->Parent() && (topForm || !qobject_cast<TCustomForm *>(top)))
        top = top->Parent();
    return qobject_cast<TCustomForm *>(top);
}

// Searches from the innermost form outwards. An entry stays on the stack until its ShowModal
// returns, so forms already hidden, or destroyed meanwhile, have to be passed over here.
TCustomForm *TopModalForm()
{
    auto &stack = ModalStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (*it && (*it)->Modal() && (*it)->Visible())
            return *it;
    }
    return nullptr;
}

std::vector<TCustomForm *> ShownModalForms()
{
    std::vector<TCustomForm *> forms;
    for (const QPointer<TCustomForm> &form : ModalStack())
        if (form && form->Modal() && form->Visible())
            forms.push_back(form);
    return forms;
}

QWidget *DialogOwnerWindow()
{
    // In order of preference: the innermost modal form, the active form, the main form. One that
    // is hidden or has no handle yet cannot own a dialog and is skipped.
    for (TCustomForm *form : {TopModalForm(), Screen->ActiveForm(), Application->MainForm()}) {
        if (form && form->Visible() && form->HandleAllocated())
            return form->Handle()->window();
    }
    return nullptr;
}

void TModalRunner::Run(TCustomForm &form, QEventLoop &loop)
{
    Q_UNUSED(form);
    loop.exec();
}

// Takes ownership of the runner. Passing nullptr brings back the default one, which ModalRunner
// makes on its next call.
void SetModalRunner(std::unique_ptr<TModalRunner> runner)
{
    RunnerInstance() = std::move(runner);
}

TModalRunner &ModalRunner()
{
    auto &runner = RunnerInstance();
    if (!runner)
        runner = std::make_unique<TModalRunner>();
    return *runner;
}

void TScriptedModalRunner::AnswerWith(TModalResult result)
{
    Answer([result](TCustomForm &form) { form.SetModalResult(result); });
}

// The first step is queued before the loop starts and so runs inside it. ShowModal calls this
// again after a refused close, which lets the next scripted answer have its turn.
void TScriptedModalRunner::Run(TCustomForm &form, QEventLoop &loop)
{
    QPointer<TCustomForm> guard(&form);
    QTimer::singleShot(0, &form, [this, guard] { Step(guard); });
    loop.exec();
}

// Gives the form one answer per pass. If the answer sets no result, another pass is queued for the
// next one, so a form can be worked through several answers. When none is left, the form's name is
// noted and the form cancelled, so the loop does not wait for ever. A form already gone or already
// answered uses up no answer.
void TScriptedModalRunner::Step(QPointer<TCustomForm> form)
{
    if (!form || !form->Modal() || form->ModalResult() != mrNone)
        return;
    if (FAnswers.empty()) {
        FUnanswered << form->Name();
        form->SetModalResult(mrCancel);
        return;
    }
    // Taken off the queue before it runs: an answer may open another modal form, whose own step
    // then takes the following answer from the same queue.
    TAnswer answer = std::move(FAnswers.front());
    FAnswers.pop_front();
    ExceptionBoundary(form.data(), [&] { answer(*form); });
    if (form && form->Modal() && form->ModalResult() == mrNone)
        QTimer::singleShot(0, form.data(), [this, form] { Step(form); });
}

// ---------------------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent *owner)
    : TCustomControl(owner)
{
    TControl::SetVisible(false);
    SetBounds(0, 0, 320, 240);
    Screen->AddForm(this);
    // The application's input filter carries modality and activation by press for every form.
    Application.Get();
}

TCustomForm::~TCustomForm()
{
    // Memory only: OnDestroy ran in the step before destruction (CM_TEARDOWN) when the form went
    // the explicit way; a form deleted otherwise runs none.
    Destroying();
    DestroyComponents();
    // A ShowModal still running for this form must leave its loop; its guard is then empty and it
    // returns mrCancel.
    if (FModalLoop)
        FModalLoop->quit();
    if (Screen->ActiveForm() == this)
        Screen->SetActiveForm(nullptr);
    Screen->RemoveForm(this);
    if (Application->MainForm() == this)
        Application->SetMainForm(nullptr);
}

void TCustomForm::RunDestroyHandlers()
{
    if (FDestroyHandled)
        return;
    // Set before the handlers run, so a second CM_TEARDOWN, even one sent from inside OnDestroy,
    // does nothing.
    FDestroyHandled = true;
    Destroying();
    ExceptionBoundary(this, [this] { DoDestroy(); });
    // The forms and data modules it owns take the same step while it is still whole; then the
    // components go.
    TearDownOwned(this);
    DestroyComponents();
}

// The guarded pointers turn null when an earlier step frees a form or module, and such entries are
// skipped. Walking the components backwards is what puts the last made first.
void TearDownOwned(TComponent *owner)
{
    // Taken first: a step may free other components.
    std::vector<QPointer<TCustomForm>> forms;
    std::vector<QPointer<TDataModule>> modules;
    for (int i = owner->ComponentCount() - 1; i >= 0; --i) {
        if (auto *form = qobject_cast<TCustomForm *>(owner->Components(i)))
            forms.emplace_back(form);
        else if (auto *module = qobject_cast<TDataModule *>(owner->Components(i)))
            modules.emplace_back(module);
    }
    for (const QPointer<TCustomForm> &form : forms) {
        if (form)
            form->Perform(CM_TEARDOWN);
    }
    // One module's failing handler leaves the others their step.
    for (const QPointer<TDataModule> &module : modules) {
        if (module)
            ExceptionBoundary(module, [&module] { module->TearDown(); });
    }
}

void TCustomForm::CreateStep()
{
    CreateBuilt([this] { BuildComponents(); }, [this] { DoCreate(); });
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction &action)
{
    if (OnClose)
        OnClose(this, action);
}

void TCustomForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

QWidget *TCustomForm::CreateWidget(QWidget *parentWidget)
{
    // A form inside a control is a child widget of the control's handle.
    auto *widget = new TFormWidget(parentWidget);
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    return widget;
}

void TCustomForm::CreateWnd()
{
    ApplyWindowFlags();
    Handle()->setWindowTitle(Text());
    if (FAlphaBlend)
        Handle()->setWindowOpacity(FAlphaBlendValue / 255.0);
}

QRect TCustomForm::HandleGeometry() const
{
    return Parent() ? TCustomControl::HandleGeometry() : BoundsRect();
}

void TCustomForm::ApplyWindowFlags()
{
    if (!HandleAllocated())
        return;
    QWidget *widget = Handle();
    Qt::WindowFlags flags = Qt::Window;
    // The parent is tested first because a form inside a control has no frame, whatever its border
    // style says. A self-drawn frame likewise overrides the dialog and tool window styles.
    if (Parent()) {
        flags = Qt::Widget;
    } else if (FBorderStyle == bsNone || FSelfDrawnFrame) {
        flags |= Qt::FramelessWindowHint;
    } else if (FBorderStyle == bsDialog) {
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    } else if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) {
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    }
    if (FFormStyle == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    // Qt hides a widget when its window flags change, so a visible one has to be shown again.
    const bool wasVisible = widget->isVisible();
    widget->setWindowFlags(flags);
    ApplyConstraints();
    if (wasVisible)
        widget->show();
}

void TCustomForm::ApplyConstraints()
{
    if (!HandleAllocated())
        return;
    // The window system keeps the user's sizing inside the limits too.
    const TSizeConstraints *c = Constraints();
    const TMinMaxInfo info = MinMaxInfo();
    QWidget *widget = Handle();
    // The stricter limit wins on each side: MinWidth 200 against a tracking minimum of 300 gives
    // 300. A maximum constraint of 0 means no limit, so it is replaced by Qt's largest size before
    // the comparison.
    widget->setMinimumSize(std::max(c->MinWidth, info.ptMinTrackSize.x()),
                           std::max(c->MinHeight, info.ptMinTrackSize.y()));
    widget->setMaximumSize(
        std::min(c->MaxWidth > 0 ? c->MaxWidth : QWIDGETSIZE_MAX, info.ptMaxTrackSize.x()),
        std::min(c->MaxHeight > 0 ? c->MaxHeight : QWIDGETSIZE_MAX, info.ptMaxTrackSize.y()));
}

QRect TCustomForm::DesktopArea() const
{
    return Parent() ? Parent()->ClientRect() : Screen->WorkAreaOf(this);
}

// Fills in defaults from the desktop area and then lets the form's WM_GETMINMAXINFO handling
// change them. The message carries the address of a local, so a handler may write through it but
// must not keep it.
TMinMaxInfo TCustomForm::MinMaxInfo()
{
    const QRect area = DesktopArea();
    TMinMaxInfo info;
    info.ptMaxSize = QPoint(area.width(), area.height());
    info.ptMaxPosition = area.topLeft();
    info.ptMinTrackSize = QPoint(0, 0);
    info.ptMaxTrackSize = QPoint(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

// Returns true when the form was placed here, and false when the window system should maximise it.
// A form inside a control is placed here in every case, as no window system does it.
bool TCustomForm::PlaceMaximized()
{
    const TMinMaxInfo info = MinMaxInfo();
    const QRect place(info.ptMaxPosition, QSize(info.ptMaxSize.x(), info.ptMaxSize.y()));
    // A window maximised where the window system would put it is left to the window system.
    if (!Parent() && place == DesktopArea())
        return false;
    // Taken just once per maximising. Placing again, for instance on a later show, would otherwise
    // save the maximised bounds as the ones to go back to.
    if (!FRestoreBounds.isValid())
        FRestoreBounds = BoundsRect();
    SetBoundsRect(place);
    return true;
}

void TCustomForm::RestorePlace()
{
    if (!FRestoreBounds.isValid())
        return;
    const QRect place = FRestoreBounds;
    FRestoreBounds = QRect();
    SetBoundsRect(place);
}

// Acts on the first show only, so a form that the user has moved comes back where it was. The
// position counts as applied even when the setting asks for no centring. Centring on a form falls
// back to the work area when that form is hidden, missing or this one; for the owner, the main
// form is tried in between.
void TCustomForm::ApplyPosition()
{
    if (FPositioned)
        return;
    FPositioned = true;
    const QSize size(Width(), Height());
    QRect area;
    const auto formArea = [](TCustomForm *f) { return f ? f->BoundsRect() : QRect(); };
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        area = Screen->WorkAreaRect();
        break;
    case poMainFormCenter: {
        TCustomForm *main = Application->MainForm();
        area = main && main != this && main->Visible() ? formArea(main) : Screen->WorkAreaRect();
        break;
    }
    case poOwnerFormCenter: {
        auto *ownerForm = qobject_cast<TCustomForm *>(Owner());
        if (!ownerForm || !ownerForm->Visible())
            ownerForm = Application->MainForm() != this ? Application->MainForm() : nullptr;
        area = ownerForm && ownerForm->Visible() ? formArea(ownerForm) : Screen->WorkAreaRect();
        break;
    }
    default:
        return;
    }
    // A 320x240 form in a 1920x1080 area at the origin goes to left 800, top 420.
    SetBoundsRect(Centered(size, area));
}

// The order matters to handlers. OnShow runs with the handle made and the place chosen but while
// Visible is still false, so it can still adjust the form unseen; OnHide runs while the form is
// still visible. Visible becomes true before the widget is shown, since QtEvent treats an
// activation of an invisible form as a late one.
void TCustomForm::SetVisible(bool value)
{
    if (value == Visible())
        return;
    if (value) {
        HandleNeeded();
        ApplyPosition();
        DoShow();
        UpdateMenuBar();
        TControl::SetVisible(true);
        QWidget *widget = Handle();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, FNoActivate);
        if (Parent()) {
            // Inside a control: the parent's client area is the form's desktop.
            if (FWindowState == wsMaximized)
                PlaceMaximized();
            widget->show();
        } else {
            ShowInState();
        }
        // ShowNoActivate stops here, leaving the stacking order and the active form alone.
        if (FNoActivate)
            return;
        widget->raise();
        if (!Parent())
            widget->activateWindow();
        SetActive(true);
        return;
    }
    DoHide();
    TControl::SetVisible(false);
    if (HandleAllocated()) {
        // Read before the hide, which may change Qt's focus window.
        const QWindow *window = Handle()->windowHandle();
        const bool focused = window && QGuiApplication::focusWindow() == window;
        Handle()->hide();
        // Qt may have taken its own activation request as this window's focus before the window
        // manager acted on it; then the server's focus never came here and no focus change
        // follows the hide to move Qt's focus back.
        if (focused)
            X11::FollowServerFocus();
    }
    SetActive(false);
}

void TCustomForm::Show()
{
    SetVisible(true);
    if (HandleAllocated())
        Handle()->raise();
}

void TCustomForm::ShowNoActivate()
{
    FNoActivate = true;
    SetVisible(true);
    FNoActivate = false;
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

// Runs the whole change of activation, in either direction, and does nothing when the state is
// already right. The other forms are deactivated first, so their OnDeactivate comes before this
// form's messages. On the way in the active control gets the focus before OnActivate runs.
void TCustomForm::SetActive(bool value, WPARAM how)
{
    if (value) {
        if (FActive && Screen->ActiveForm() == this)
            return;
        // One active form at a time, whatever order the window system reported in.
        for (int i = 0; i < Screen->FormCount(); ++i) {
            if (TCustomForm *other = Screen->Forms(i); other != this && other->FActive)
                other->SetActive(false);
        }
        FActive = true;
        Screen->SetActiveForm(this);
        Perform(WM_NCACTIVATE, 1);
        Perform(WM_ACTIVATE, how);
        Perform(CM_ACTIVATE);
        if (FActiveControl && FActiveControl->HandleAllocated())
            FActiveControl->Handle()->setFocus(Qt::ActiveWindowFocusReason);
        Activate();
        return;
    }
    if (!FActive)
        return;
    FActive = false;
    Perform(WM_NCACTIVATE, 0);
    Perform(WM_ACTIVATE, WA_INACTIVE);
    Perform(CM_DEACTIVATE);
    Deactivate();
    // A handler above may have made another form active; that one must not be cleared.
    if (Screen->ActiveForm() == this)
        Screen->SetActiveForm(nullptr);
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

// A modal form just gets mrCancel here; its ShowModal then asks the close query and OnClose
// through CloseModal. For others the default action is to hide, or caFree for the main form.
// Closing the main form by hiding or freeing ends the application, so it is not released here;
// caNone and caMinimize return early and keep the application running.
void TCustomForm::Close()
{
    if (Modal()) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    const bool isMain = Application->MainForm() == this;
    TCloseAction action = isMain ? caFree : caHide;
    DoClose(action);
    switch (action) {
    case caNone:
        return;
    case caMinimize:
        SetWindowState(wsMinimized);
        return;
    case caHide:
        Hide();
        break;
    case caFree:
        if (!isMain)
            Release();
        break;
    }
    if (isMain)
        Application->Terminate();
}

// Posts the destruction instead of doing it, so a form can be released from its own handlers. The
// flag keeps a second call from posting a message to a form already on its way out.
void TCustomForm::Release()
{
    if (FReleasing)
        return;
    FReleasing = true;
    PostMessage(this, CM_RELEASE);
}

// Blocks until the form has a result and agrees to close. It refuses a form that is visible, modal
// already or disabled, and returns mrCancel without showing anything once the application has
// terminated. The form may be destroyed while it is up, so after each loop the guard is tested
// before any member is touched; that case also returns mrCancel.
int TCustomForm::ShowModal()
{
    if (Visible() || Modal() || !Enabled())
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    if (Application->Terminated())
        return mrCancel;
    // Called before this form goes on the modal stack, so that TopModalForm still finds the form
    // below it.
    KeepAboveOwner();
    // The forms that take no input while this one is up: those shown and enabled now.
    std::vector<QPointer<TCustomForm>> disabled;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm *form = Screen->Forms(i);
        if (form != this && form->Visible() && form->Enabled()) {
            disabled.emplace_back(form);
            form->SetEnabled(false);
        }
    }
    const auto restore = [&] {
        for (const auto &form : disabled) {
            if (form)
                form->SetEnabled(true);
        }
    };
    QPointer<TCustomForm> guard(this);
    FModalResult = mrNone;
    ++FModalLevel;
    ModalStack().emplace_back(this);
    // Pops the entry on every way out, exceptions included. Nested calls end in reverse order, so
    // the last entry is this call's own.
    struct Unstack
    {
        ~Unstack()
        {
            auto &stack = ModalStack();
            stack.pop_back();
        }
    } unstack;
    try {
        Show();
        // One round per attempt to close. A result ends the inner loop, and CloseModal then asks
        // the handlers. If OnCloseQuery refuses an mrOk, the result is back at mrNone and a new
        // loop starts with the form still up. A loop that ends without a result also starts again,
        // unless the application is terminating, which counts as mrCancel.
        while (guard) {
            QEventLoop loop;
            FModalLoop = &loop;
            ModalRunner().Run(*this, loop);
            if (!guard)
                break;
            FModalLoop = nullptr;
            if (Application->Terminated() && FModalResult == mrNone)
                FModalResult = mrCancel;
            if (FModalResult == mrNone)
                continue;
            CloseModal();
            if (FModalResult != mrNone)
                break;
        }
    } catch (...) {
        if (guard) {
            --FModalLevel;
            Hide();
        }
        restore();
        throw;
    }
    // The other forms take input again before this one hides, so whichever window gets the
    // activation next is already enabled.
    restore();
    if (!guard)
        return mrCancel;
    --FModalLevel;
    const TModalResult result = FModalResult;
    Hide();
    // Give the activation back to the form below, as the window system would.
    for (const auto &form : disabled) {
        if (form && form->Visible()) {
            form->SetActive(true);
            break;
        }
    }
    return result;
}

void TCustomForm::KeepAboveOwner()
{
    // A stacking window manager keeps a transient window above the window it belongs to.
    if (Parent())
        return;
    TCustomForm *owner = TopModalForm();
    if (!owner)
        owner = Screen->ActiveForm();
    if (!owner || owner == this || !owner->Visible())
        owner = Application->MainForm();
    if (!owner || owner == this || !owner->Visible() || !owner->HandleAllocated())
        return;
    QWidget *window = Handle();
    // Asking for winId makes Qt create the native window; before that windowHandle may be null and
    // there would be nothing to link.
    window->winId();
    QWidget *ownerWindow = owner->Handle()->window();
    ownerWindow->winId();
    if (window->windowHandle() && ownerWindow->windowHandle())
        window->windowHandle()->setTransientParent(ownerWindow->windowHandle());
}

// Runs the close handlers for ShowModal. Setting the result back to mrNone is the signal to stay
// open. With caFree the release is only posted, so the form is still there for ShowModal to finish
// with.
void TCustomForm::CloseModal()
{
    // A close query that refuses keeps the form open.
    bool close = true;
    ExceptionBoundary(this, [&] { close = CloseQuery(); });
    if (!close) {
        FModalResult = mrNone;
        return;
    }
    TCloseAction action = caHide;
    ExceptionBoundary(this, [&] { DoClose(action); });
    if (action == caNone)
        FModalResult = mrNone;
    else if (action == caFree)
        Release();
}

void TCustomForm::SetModalResult(TModalResult value)
{
    FModalResult = value;
    // Setting mrNone merely clears the result; any other value ends the wait in ShowModal.
    if (value != mrNone && FModalLoop)
        FModalLoop->quit();
}

void TCustomForm::SetActiveControl(TWinControl *control)
{
    if (control && !ContainsControl(control))
        throw EInvalidOperation(QStringLiteral("Cannot focus a control of another form"));
    if (control && Visible() && control->HandleAllocated())
        control->Handle()->setFocus(Qt::OtherFocusReason);
    FocusControl(control);
}

namespace {

// A control inside a window that is being destroyed hears of no focus leaving it: the focus
// moves on because that window goes, and its handlers would run on an object partly gone.
bool InsideDestroyedWindow(const TWinControl *control)
{
    for (const TWinControl *c = control; c; c = c->Parent())
        if (c->ComponentState() & csDestroying)
            return true;
    return false;
}

} // namespace

// Sends CM_EXIT from the old control outwards and CM_ENTER from the outermost new container
// inwards, leaving out the containers both share. Moving from edit A in panel P to edit B in panel
// Q beside it gives exit A, exit P, enter Q, enter B; within one panel just the two edits hear of
// it.
void TCustomForm::FocusControl(TWinControl *control)
{
    if (control == FActiveControl)
        return;
    QPointer<TWinControl> old = FActiveControl;
    // Stored before the messages go out, so the handlers see the new active control, and a
    // repeated call for the same control returns at once.
    FActiveControl = control;
    if (old && !InsideDestroyedWindow(old))
        for (TWinControl *c = old; c && c != this && !c->ContainsControl(control); c = c->Parent())
            c->Perform(CM_EXIT);
    std::vector<TWinControl *> entering;
    for (TWinControl *c = control; c && c != this && !(old && c->ContainsControl(old));
         c = c->Parent())
        entering.push_back(c);
    for (auto it = entering.rbegin(); it != entering.rend(); ++it)
        (*it)->Perform(CM_ENTER);
}

void TCustomForm::SelectNext(TWinControl *current, bool forward)
{
    // Every focusable control of the form, depth first in tab order.
    std::vector<TWinControl *> all;
    std::function<void(TWinControl *)> collect = [&](TWinControl *parent) {
        for (TWinControl *c : parent->TabList()) {
            if (c->TabStop() && c->CanFocus())
                all.push_back(c);
            // Outside the test above, so that controls inside a panel that is no tab stop itself
            // are still found.
            collect(c);
        }
    };
    collect(this);
    if (all.empty())
        return;
    auto it = std::find(all.begin(), all.end(), current);
    size_t index = 0;
    // Wraps at both ends: among 3 controls, forward from the last gives (2 + 1) % 3 = 0 and back
    // from the first gives (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned value
    // from going below zero. If current is not in the list, the move starts at the first control,
    // or at the last when going back.
    if (it != all.end()) {
        const size_t at = static_cast<size_t>(it - all.begin());
        index = forward ? (at + 1) % all.size() : (at + all.size() - 1) % all.size();
    } else if (!forward) {
        index = all.size() - 1;
    }
    SetActiveControl(all[index]);
}

void TCustomForm::SetBorderWidth(int value)
{
    value = std::max(0, value);
    if (value == FBorderWidth)
        return;
    FBorderWidth = value;
    Realign();
}

QRect TCustomForm::AlignRect() const
{
    return TCustomControl::AlignRect().adjusted(FBorderWidth, FBorderWidth, -FBorderWidth,
                                                -FBorderWidth);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value)
{
    FBorderStyle = value;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
    FFormStyle = value;
    ApplyWindowFlags();
}

void TCustomForm::SetSelfDrawnFrame(bool value)
{
    FSelfDrawnFrame = value;
    ApplyWindowFlags();
}

// Before there is a handle the state is just remembered, and SetVisible applies it on the show. A
// form inside a control reacts to entering and leaving wsMaximized alone; the anchors saved on the
// way in are put back on the way out, since anchoring to all four sides is what makes it follow
// the parent.
void TCustomForm::SetWindowState(TWindowState value)
{
    if (value == FWindowState)
        return;
    const TWindowState old = FWindowState;
    FWindowState = value;
    if (!HandleAllocated())
        return;
    if (Parent()) {
        // Inside a control the toolkit places the form itself; maximised, it follows the
        // parent's client area.
        if (value == wsMaximized) {
            FRestoreAnchors = Anchors();
            PlaceMaximized();
            SetAnchors(akLeft | akTop | akRight | akBottom);
        } else if (old == wsMaximized) {
            SetAnchors(FRestoreAnchors);
            RestorePlace();
        }
        return;
    }
    if (!Visible()) {
        // A hidden window keeps its state for the next show, which must not be the old one.
        ApplyWindowState();
        return;
    }
    ShowInState();
}

void TCustomForm::ShowInState()
{
    QWidget *widget = Handle();
    switch (FWindowState) {
    case wsMaximized:
        if (PlaceMaximized()) {
            // The toolkit has placed the window itself, so Qt must not hold it as maximised and
            // lay its own geometry over that.
            widget->setWindowState(widget->windowState() & ~Qt::WindowMaximized);
            widget->show();
        } else {
            widget->showMaximized();
        }
        break;
    case wsMinimized:
        widget->showMinimized();
        break;
    default:
        widget->showNormal();
        RestorePlace();
        break;
    }
}

void TCustomForm::SetTransparentColor(bool value)
{
    FTransparentColor = value;
    SetColorKey(value ? std::optional<TColor>(FTransparentColorValue) : std::nullopt);
}

void TCustomForm::SetTransparentColorValue(TColor value)
{
    FTransparentColorValue = value;
    // Runs the setter again with the unchanged flag, so that a new colour takes effect at once
    // when the key is on.
    SetTransparentColor(FTransparentColor);
}

void TCustomForm::SetAlphaBlend(bool value)
{
    FAlphaBlend = value;
    if (HandleAllocated())
        Handle()->setWindowOpacity(value ? FAlphaBlendValue / 255.0 : 1.0);
}

void TCustomForm::SetAlphaBlendValue(int value)
{
    FAlphaBlendValue = std::clamp(value, 0, 255);
    SetAlphaBlend(FAlphaBlend);
}

int TCustomForm::PixelsPerInch() const
{
    return Screen->PixelsPerInch();
}

void TCustomForm::SetEnabled(bool value)
{
    if (value == Enabled())
        return;
    // Deliberately not the widget's enabled state: Qt would grey every control of the form.
    TControl::SetEnabled(value);
    Perform(WM_ENABLE, value ? 1 : 0);
}

void TCustomForm::SetText(const QString &value)
{
    TControl::SetText(value);
    if (HandleAllocated())
        Handle()->setWindowTitle(value);
}

void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    ApplyConstraints();
    // Sizes stay between the tracking sizes, whether the user or the code sets them.
    const TMinMaxInfo info = MinMaxInfo();
    // The upper bound is raised to the lower one because std::clamp needs them in order. With a
    // minimum of 300 and a maximum of 200, the width becomes 300.
    width = std::clamp(width, info.ptMinTrackSize.x(),
                       std::max(info.ptMinTrackSize.x(), info.ptMaxTrackSize.x()));
    height = std::clamp(height, info.ptMinTrackSize.y(),
                        std::max(info.ptMinTrackSize.y(), info.ptMaxTrackSize.y()));
    TWinControl::SetBounds(left, top, width, height);
    // The window system may have sized a normal window past the constraints; the control's
    // size (already limited) wins. Maximized and minimized windows are the window system's.
    if (HandleAllocated() && FWindowState == wsNormal && Handle()->geometry() != HandleGeometry())
        Handle()->setGeometry(HandleGeometry());
    PlaceMenuBar();
}

void TCustomForm::ApplyWindowState()
{
    // Changes the minimised and maximised bits alone and leaves the window's other state flags as
    // they are.
    Qt::WindowStates state = Handle()->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (FWindowState == wsMinimized)
        state |= Qt::WindowMinimized;
    else if (FWindowState == wsMaximized)
        state |= Qt::WindowMaximized;
    Handle()->setWindowState(state);
}

void TCustomForm::SetMenu(TMainMenu *value)
{
    if (value == FMenu)
        return;
    // Otherwise the destruction of a menu no longer in use would still rebuild the bar.
    QObject::disconnect(FMenuGone);
    FMenu = value;
    if (value)
        FMenuGone = connect(value, &QObject::destroyed, this, [this] { UpdateMenuBar(); });
    UpdateMenuBar();
}

void TCustomForm::UpdateMenuBar()
{
    if (!HandleAllocated())
        return;
    delete FMenuBar.data();
    if (FMenu) {
        FMenuBar = FMenu->CreateMenuBar(Handle());
        // The bar belongs to the window, never to a desktop-wide menu.
        FMenuBar->setNativeMenuBar(false);
        FMenuBar->show();
    }
    PlaceMenuBar();
}

// The top inset includes the menu bar as well as whatever else the form keeps there, so the old
// bar height is taken out before the new one goes in. With an inset of 30 that holds a 22 pixel
// bar, a new 25 pixel bar gives 30 - 22 + 25 = 33 and sits at y = 8. Without a bar the height is 0
// and the space is given back.
void TCustomForm::PlaceMenuBar()
{
    const int height = FMenuBar ? FMenuBar->sizeHint().height() : 0;
    QMargins inset = ClientInset();
    inset.setTop(inset.top() - FMenuBarHeight + height);
    FMenuBarHeight = height;
    SetClientInset(inset);
    if (FMenuBar)
        FMenuBar->setGeometry(inset.left(), inset.top() - height,
                              std::max(0, Width() - inset.left() - inset.right()), height);
}

bool TCustomForm::IsShortCut(WORD key, TShiftState shift)
{
    // A shortcut can run code that destroys the form, so the loop tests the guard before it
    // touches the component list again.
    QPointer<TCustomForm> guard(this);
    if (FMenu && FMenu->IsShortCut(key, shift))
        return true;
    for (int i = 0; guard && i < ComponentCount(); ++i) {
        auto *list = qobject_cast<TActionList *>(Components(i));
        if (list && list->IsShortCut(key, shift))
            return true;
    }
    return false;
}

void TCustomForm::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case CM_DIALOGKEY:
        // Ctrl+Tab is not the form's: a page control among its children turns the page.
        if (message.WParam == VK_TAB &&
            !(TShiftState::fromInt(static_cast<int>(message.LParam)) & ssCtrl)) {
            const bool back = TShiftState::fromInt(static_cast<int>(message.LParam)) & ssShift;
            SelectNext(FActiveControl, !back);
            message.Result = 1;
            return;
        }
        Broadcast(message);
        return;
    case WM_CLOSE:
        Close();
        return;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by the system itself and have to be
        // masked off before comparing.
        switch (message.WParam & 0xFFF0) {
        case SC_CLOSE:
            Close();
            break;
        case SC_MINIMIZE:
            SetWindowState(wsMinimized);
            break;
        case SC_MAXIMIZE:
            SetWindowState(wsMaximized);
            break;
        case SC_RESTORE:
            SetWindowState(wsNormal);
            break;
        default:
            break;
        }
        return;
    case CM_RELEASE:
        Perform(CM_TEARDOWN);
        // The form is gone after this, so nothing may follow but the return.
        delete this;
        return;
    case CM_TEARDOWN:
        RunDestroyHandlers();
        return;
    // Takes a screen point and names the part of the form under it. For a self-drawn sizeable
    // frame of 320x240 with insets of 4 and a top of 30, (2, 2) is the top left corner, (318, 238)
    // the bottom right, and (100, 10) the caption. The sizing strip at the top is only as thick as
    // the left border, so the rest of the top inset stays free for dragging the window.
    case WM_NCHITTEST: {
        const QPoint p = SmallPointToPoint(message.LParam) - QPoint(Left(), Top());
        const QRect whole(0, 0, Width(), Height());
        const QMargins inset = ClientInset();
        if (!whole.contains(p)) {
            message.Result = HTNOWHERE;
        } else if (whole.marginsRemoved(inset).contains(p)) {
            message.Result = HTCLIENT;
        } else if (FBorderStyle == bsSizeable && FSelfDrawnFrame) {
            const bool left = p.x() < inset.left();
            const bool right = p.x() >= Width() - inset.right();
            const bool top = p.y() < std::min(inset.top(), std::max(inset.left(), 1));
            const bool bottom = p.y() >= Height() - inset.bottom();
            message.Result = bottom && right  ? HTBOTTOMRIGHT
                             : bottom && left ? HTBOTTOMLEFT
                             : top && right   ? HTTOPRIGHT
                             : top && left    ? HTTOPLEFT
                             : bottom         ? HTBOTTOM
                             : right          ? HTRIGHT
                             : left           ? HTLEFT
                             : top            ? HTTOP
                                              : HTCAPTION;
        } else {
            message.Result = p.y() < inset.top() ? HTCAPTION : HTBORDER;
        }
        return;
    }
    case WM_NCACTIVATE:
        // The frame shows whether the form is active.
        InvalidateFrame();
        message.Result = 1;
        return;
    case WM_NCLBUTTONDBLCLK:
        // A minimised form also goes to maximised here, as just the maximised state leads back to
        // normal.
        if (message.WParam == HTCAPTION)
            SetWindowState(FWindowState == wsMaximized ? wsNormal : wsMaximized);
        return;
    default:
        TCustomControl::Dispatch(message);
        return;
    }
}

bool TCustomForm::QtEvent(QWidget *widget, QEvent *event)
{
    if (widget == Handle()) {
        switch (event->type()) {
        case QEvent::Close: {
            // The window system asks to close: the form decides.
            event->ignore();
            if (Visible())
                Close();
            return true;
        }
        case QEvent::WindowActivate:
            if (!Visible()) {
                // An activation that comes after the form hid (on X11 a real focus change the
                // window manager made just before the hide): the form stays inactive, so that
                // its next show activates it, and Qt's focus goes back to the window that holds
                // the server's focus, or the keys would go to the hidden window.
                X11::FollowServerFocus();
                break;
            }
            // The window system activated the window for a press when a button is down.
            SetActive(true,
                      QGuiApplication::mouseButtons() != Qt::NoButton ? WA_CLICKACTIVE : WA_ACTIVE);
            break;
        case QEvent::WindowDeactivate:
            // A modal form that is up stays the active form when its window loses the activation.
            if (!Modal() || !Visible())
                SetActive(false);
            break;
        case QEvent::WindowStateChange: {
            const Qt::WindowStates state = widget->windowState();
            // The window has already changed, so the state is recorded directly and not sent back
            // through SetWindowState. Minimised is tested first because a window minimised from
            // maximised can carry both flags.
            FWindowState = (state & Qt::WindowMinimized)   ? wsMinimized
                           : (state & Qt::WindowMaximized) ? wsMaximized
                                                           : wsNormal;
            break;
        }
        default:
            break;
        }
    }
    return TCustomControl::QtEvent(widget, event);
}
