/*
 * Tests what forms do over their life, from building and modal runs to closing and release, and
 * how keys, menus, window state and size limits are handled on the way. Modal tests put a scripted
 * runner in place of the modal loop; its queued answers play the user inside ShowModal. The other
 * tests send toolkit messages or Qt events straight to the controls. Handlers append to local
 * logs, so a comparison checks the order of calls as well as their effect. Application and Screen
 * are global, and what a test changes there reaches later tests unless it is undone.
 */
#include "WaitFor.h"
#include "platform/rtl/DataModule.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Installs a scripted modal runner for one test.
class ModalRunnerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        auto runner = std::make_unique<TScriptedModalRunner>();
        // The raw pointer is taken before the move empties the smart pointer; tests queue their
        // answers through it.
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    void TearDown() override
    {
        // Checked before the runner is replaced, since Runner must not be used after that. A
        // leftover answer means that a modal run the test expected did not take place.
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << Runner->Unanswered().join(", ").toStdString();
        SetModalRunner(nullptr);
    }
    TScriptedModalRunner *Runner = nullptr;
};

// A button-like control: clicking it sets its form's modal result.
class ResultButton : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    TModalResult Result = mrNone;
    bool Default = false;

    // The base class runs first, so OnClick is called before the modal result is set. The form is
    // looked up at the moment of the click, and a button with mrNone, or one outside a form, ends
    // nothing.
    void Click() override
    {
        TCustomControl::Click();
        if (auto *form = GetParentForm(this); form && Result != mrNone)
            form->SetModalResult(Result);
    }

protected:
    void Dispatch(TMessage &message) override
    {
        // Only a default button takes Enter. Result 1 reports the key as used, and the return
        // keeps the base class from handling it again.
        if (message.Msg == CM_DIALOGKEY && message.WParam == VK_RETURN && Default) {
            Click();
            message.Result = 1;
            return;
        }
        TCustomControl::Dispatch(message);
    }
};

// The form the toolkit is meant to carry: a panel, an owner-drawn control and a timer, built in
// the build step.
class SampleForm : public TForm
{
public:
    using TForm::TForm;
    TCustomControl *Panel = nullptr;
    TCustomControl *Drawn = nullptr;
    ResultButton *Ok = nullptr;
    TTimer *Timer = nullptr;
    QStringList Steps;
    int Ticks = 0;

protected:
    // Runs before Loaded, and OnCreate comes last, so assigning OnCreate in here is early enough
    // for it to be called.
    void BuildComponents() override
    {
        Steps << QStringLiteral("build");
        SetBounds(0, 0, 300, 200);
        Panel = new TCustomControl(this);
        Panel->SetName(QStringLiteral("PTop"));
        Panel->SetParent(this);
        Panel->SetHeight(40);
        Panel->SetAlign(alTop);
        Drawn = new TCustomControl(this);
        Drawn->SetName(QStringLiteral("Drawn"));
        Drawn->SetParent(this);
        // alClient takes what the top panel leaves: of 300 x 200 that is 300 x 160, starting at y
        // 40.
        Drawn->SetAlign(alClient);
        Drawn->OnPaint = [this](QObject *) {
            Drawn->Canvas()->Brush()->SetColor(clRed);
            Drawn->Canvas()->FillRect(Drawn->ClientRect());
        };
        Ok = new ResultButton(this);
        Ok->SetName(QStringLiteral("BOk"));
        Ok->SetParent(Panel);
        Ok->SetBounds(5, 5, 60, 30);
        Ok->Result = mrOk;
        Ok->Default = true;
        Timer = new TTimer(this);
        Timer->SetInterval(100);
        Timer->OnTimer = [this](QObject *) { ++Ticks; };
        OnCreate = [this](QObject *) { Steps << QStringLiteral("create"); };
    }
    void Loaded() override
    {
        // The base class goes first, so the step is noted only when its loading work is done.
        TForm::Loaded();
        Steps << QStringLiteral("loaded");
    }
};

// The events go to this control's widget whatever the real cursor or the stacking order, and they
// are handled before the function returns.
void ClickAt(TWinControl *control, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *widget = control->Handle();
    const QPointF global = widget->mapToGlobal(QPointF(local));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, button, button,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

TEST_F(ModalRunnerFixture, FormBuiltInCodeShowsModallyAndIsAnswered)
{
    // The build step, Loaded and OnCreate have all run when Create returns, and the controls are
    // aligned although nothing is shown yet.
    auto *form = TForm::Create<SampleForm>(nullptr);
    EXPECT_EQ(form->Steps, (QStringList{"build", "loaded", "create"}));
    EXPECT_EQ(form->Drawn->BoundsRect(), QRect(0, 40, 300, 160));

    // With the manual clock the timer moves only when AdvanceTimerClock is called, so the number
    // of ticks does not depend on the speed of the machine.
    SetManualTimerClock(true);
    QColor painted;
    // Queued here and run later: the runner calls it from inside ShowModal, where the form is
    // already modal and active. The click on Ok sets mrOk, which ends the run.
    Runner->Answer([&](TCustomForm &f) {
        EXPECT_TRUE(f.Modal());
        EXPECT_EQ(Screen->ActiveForm(), &f);
        // 250 passes two intervals of 100, at 100 and at 200. The 50 left over makes no third
        // tick.
        AdvanceTimerClock(250);
        // grab renders the widget directly, which calls OnPaint without waiting for a paint event.
        painted = form->Drawn->Handle()->grab().toImage().pixelColor(10, 10);
        ClickAt(form->Ok, QPoint(5, 5));
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    SetManualTimerClock(false);
    EXPECT_EQ(form->Ticks, 2);
    EXPECT_EQ(painted, QColor(Qt::red));
    EXPECT_FALSE(form->Visible());
    // The form was created without an owner and ShowModal only hid it, so the test has to delete
    // it.
    delete form;
}

TEST_F(ModalRunnerFixture, ModalFormsNestThreeDeep)
{
    TForm first(nullptr), second(nullptr), third(nullptr);
    first.SetName(QStringLiteral("First"));
    second.SetName(QStringLiteral("Second"));
    third.SetName(QStringLiteral("Third"));
    QStringList order;
    int secondResult = -1;
    int thirdResult = -1;
    // Answers are used in the order they were queued, one for each ShowModal here. This one opens
    // the second form, whose answer opens the third. The results then unwind from the inside:
    // mrRetry, mrNo, mrYes.
    Runner->Answer([&](TCustomForm &f) {
        order << f.Name();
        EXPECT_FALSE(f.Enabled() == false);
        secondResult = second.ShowModal();
        f.SetModalResult(mrYes);
    });
    Runner->Answer([&](TCustomForm &f) {
        order << f.Name();
        EXPECT_FALSE(first.Enabled()) << "the form below is blocked";
        thirdResult = third.ShowModal();
        EXPECT_EQ(Screen->ActiveForm(), &f) << "activation returns to the form below";
        f.SetModalResult(mrNo);
    });
    Runner->Answer([&](TCustomForm &f) {
        order << f.Name();
        EXPECT_FALSE(second.Enabled());
        f.SetModalResult(mrRetry);
    });
    EXPECT_EQ(first.ShowModal(), mrYes);
    EXPECT_EQ(order, (QStringList{"First", "Second", "Third"}));
    EXPECT_EQ(secondResult, mrNo);
    EXPECT_EQ(thirdResult, mrRetry);
    // The form was blocked while the third one ran and must be usable again afterwards.
    EXPECT_TRUE(second.Enabled());
}

TEST_F(ModalRunnerFixture, RefusedCloseQueryKeepsTheFormOpen)
{
    TForm form(nullptr);
    int asked = 0;
    // The first question gives 1 > 1, a refusal; the second gives 2 > 1, a consent.
    form.OnCloseQuery = [&](QObject *, bool &canClose) { canClose = ++asked > 1; };
    QList<TCloseAction> closes;
    form.OnClose = [&](QObject *, TCloseAction &action) { closes << action; };
    // Two answers serve one ShowModal. The refused Close leaves the result at mrNone, so the
    // runner is asked again and the second answer sets mrOk. That result has to pass OnCloseQuery
    // as well, which brings the count to 2.
    Runner->Answer([](TCustomForm &f) { f.Close(); });
    Runner->Answer([](TCustomForm &f) {
        EXPECT_TRUE(f.Visible()) << "still open after the refusal";
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(asked, 2);
    // OnClose runs only for the close that was allowed, and it receives caHide as the proposed
    // action.
    EXPECT_EQ(closes, QList<TCloseAction>{caHide});
}

TEST_F(ModalRunnerFixture, ShowModalOnAVisibleFormRaises)
{
    TForm form(nullptr);
    form.Show();
    // No answer is queued, because ShowModal throws instead of starting a modal run.
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
}

TEST_F(ModalRunnerFixture, BlockedFormHearsARightPressButNoInput)
{
    TForm below(nullptr);
    below.SetBounds(0, 0, 200, 200);
    int clicks = 0;
    below.OnClick = [&](QObject *) { ++clicks; };
    QList<LPARAM> setCursor;
    class Watch : public TForm
    {
    public:
        using TForm::TForm;
        QList<LPARAM> *Log = nullptr;
        void WndProc(TMessage &m) override
        {
            // The low word of LParam holds the hit-test code and the high word the mouse message
            // behind it. HTERROR is negative, so it is cast to an unsigned short to match the low
            // word.
            if (m.Msg == WM_SETCURSOR && LoWord(m.LParam) == static_cast<unsigned short>(HTERROR))
                Log->append(HiWord(m.LParam));
            TForm::WndProc(m);
        }
    } watched(nullptr);
    watched.Log = &setCursor;
    watched.SetBounds(0, 0, 200, 200);
    watched.OnClick = [&](QObject *) { ++clicks; };
    watched.Show();
    below.Show();

    TForm dialog(nullptr);
    Runner->Answer([&](TCustomForm &f) {
        // Both presses hit a blocked form. It must hear of them through WM_SETCURSOR only, and its
        // OnClick must stay silent.
        ClickAt(&watched, QPoint(10, 10), Qt::RightButton);
        ClickAt(&watched, QPoint(10, 10));
        // A form made while the dialog is up stays usable.
        TForm late(nullptr);
        late.SetBounds(0, 0, 50, 50);
        late.OnClick = [&](QObject *) { clicks += 100; };
        late.Show();
        ClickAt(&late, QPoint(5, 5));
        f.SetModalResult(mrOk);
    });
    dialog.ShowModal();
    // The late form adds 100 and a click on a blocked form would add 1, so exactly 100 shows that
    // the one got through and the others did not.
    EXPECT_EQ(clicks, 100);
    EXPECT_EQ(setCursor, (QList<LPARAM>{WM_RBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST(Forms, KeyPreviewSeesKeysFirstAndAZeroedKeyStops)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 100);
    auto *control = new TCustomControl(&form);
    control->SetParent(&form);
    control->SetTabStop(true);
    QStringList log;
    form.OnKeyDown = [&](QObject *, WORD &key, TShiftState) {
        log << QStringLiteral("form %1").arg(key);
        // The key comes by reference, and setting it to 0 uses it up, so the control's handler is
        // not called for it.
        if (key == VK_F2)
            key = 0;
    };
    control->OnKeyDown = [&](QObject *, WORD &key, TShiftState) {
        log << QStringLiteral("control %1").arg(key);
    };
    control->OnKeyPress = [&](QObject *, QChar &key) { log << QStringLiteral("press ") + key; };
    form.Show();
    form.SetActiveControl(control);

    form.SetKeyPreview(true);
    control->Perform(WM_KEYDOWN, VK_F2);
    control->Perform(WM_KEYDOWN, VK_F3);
    // Unlike the performed messages, this Qt event carries text, so it yields both the key code 65
    // and the character "a" for OnKeyPress.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(control->Handle(), &typed);
    form.SetKeyPreview(false);
    control->Perform(WM_KEYDOWN, VK_F2);
    // F2 is 113 and F3 is 114. The first F2 stops at the form, F3 passes through both, and the
    // last F2 goes straight to the control because KeyPreview is off by then.
    EXPECT_EQ(log, (QStringList{"form 113", "form 114", "control 114", "form 65", "control 65",
                                "press a", "control 113"}));
}

TEST(Forms, EnterPressesTheDefaultButtonThroughTheDialogKey)
{
    TForm form(nullptr);
    auto *edit = new TCustomControl(&form);
    edit->SetParent(&form);
    auto *ok = new ResultButton(&form);
    ok->SetParent(&form);
    ok->Default = true;
    int clicks = 0;
    ok->OnClick = [&](QObject *) { ++clicks; };
    form.Show();
    // The focused control does not claim Enter, so the form offers it as CM_DIALOGKEY, and the
    // default button answers by clicking itself.
    edit->Perform(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(clicks, 1);
}

TEST(Forms, TabMovesTheFocusInTabOrderWithEnterAndExit)
{
    TForm form(nullptr);
    QStringList log;
    std::vector<TCustomControl *> controls;
    for (const char *name : {"A", "B", "C"}) {
        auto *c = new TCustomControl(&form);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(&form);
        c->SetTabStop(true);
        // The pointer is captured by value because it is a new variable in each round, while the
        // log is shared by reference.
        c->OnEnter = [&log, c](QObject *) { log << "enter " + c->Name(); };
        c->OnExit = [&log, c](QObject *) { log << "exit " + c->Name(); };
        controls.push_back(c);
    }
    controls[2]->SetTabOrder(0); // C, A, B
    form.Show();
    form.SetActiveControl(controls[2]);
    // Each Tab is sent to the control that holds the focus at that point: from C to A, then from A
    // to B.
    controls[2]->Perform(WM_KEYDOWN, VK_TAB);
    controls[0]->Perform(WM_KEYDOWN, VK_TAB);
    // The exit of the old control comes before the enter of the new one, and giving C the focus at
    // the start counts as an enter.
    EXPECT_EQ(log, (QStringList{"enter C", "exit C", "enter A", "exit A", "enter B"}));
    EXPECT_EQ(form.ActiveControl(), controls[1]);
}

// A control that answers WM_GETDLGCODE with the given code.
class DlgCodeControl : public TCustomControl
{
public:
    DlgCodeControl(TComponent *owner, LRESULT code)
        : TCustomControl(owner)
        , Code(code)
    {}
    void WndProc(TMessage &message) override
    {
        // Answered before the base class sees the message, so its own code cannot replace the one
        // given.
        if (message.Msg == WM_GETDLGCODE) {
            message.Result = Code;
            return;
        }
        TCustomControl::WndProc(message);
    }
    LRESULT Code;
};

TEST(Forms, ControlsThatClaimAKeyThroughGetDlgCodeKeepItFromTheForm)
{
    struct Case
    {
        LRESULT Code;
        WORD Key;
        bool FocusMoves;
        int DefaultClicks;
    };
    // DLGC_WANTALLKEYS keeps both Tab and Enter from the form, DLGC_WANTTAB keeps Tab, and
    // DLGC_WANTARROWS keeps neither. A key that is not kept moves the focus or clicks the default
    // button.
    const Case cases[] = {
        {0, VK_TAB, true, 0},
        {DLGC_WANTTAB, VK_TAB, false, 0},
        {DLGC_WANTARROWS, VK_TAB, true, 0},
        {DLGC_WANTALLKEYS, VK_TAB, false, 0},
        {0, VK_RETURN, false, 1},
        {DLGC_WANTARROWS, VK_RETURN, false, 1},
        {DLGC_WANTALLKEYS, VK_RETURN, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.Code << " key " << c.Key);
        // Each case gets its own form, so the focus and the click count start afresh.
        TForm form(nullptr);
        auto *first = new DlgCodeControl(&form, c.Code);
        first->SetParent(&form);
        first->SetTabStop(true);
        auto *second = new TCustomControl(&form);
        second->SetParent(&form);
        second->SetTabStop(true);
        auto *ok = new ResultButton(&form);
        ok->SetParent(&form);
        // Without a tab stop on the button, the second control is the only place Tab can move to.
        ok->SetTabStop(false);
        ok->Default = true;
        int clicks = 0;
        ok->OnClick = [&](QObject *) { ++clicks; };
        form.Show();
        form.SetActiveControl(first);
        first->Perform(WM_KEYDOWN, c.Key);
        EXPECT_EQ(form.ActiveControl() != first, c.FocusMoves);
        EXPECT_EQ(clicks, c.DefaultClicks);
    }
}

TEST(Forms, CloseHidesAndCaFreeReleasesLater)
{
    auto *form = new TForm(nullptr);
    // The guard turns null when the form is destroyed, so the test can watch the release without
    // touching a freed object.
    QPointer<TForm> guard(form);
    form->Show();
    form->Close();
    // With no OnClose handler the form is only hidden, so it can be shown again below.
    EXPECT_FALSE(form->Visible());
    form->OnClose = [](QObject *, TCloseAction &action) { action = caFree; };
    bool destroyed = false;
    form->OnDestroy = [&](QObject *) { destroyed = true; };
    form->Show();
    form->Close();
    EXPECT_TRUE(guard) << "freed only after the current handlers";
    // The form is released from the event loop, so it disappears only once events are processed.
    ASSERT_TRUE(WaitFor([&] { return guard.isNull(); }));
    EXPECT_TRUE(destroyed);
}

TEST(Forms, OnDestroyRunsOnceBeforeDestructionOnEveryExplicitWayAndNeverFromTheDestructor)
{
    QStringList log;
    // Each form logs its OnDestroy with whether its own component still stood.
    const auto watched = [&](TComponent *owner, const QString &name) {
        auto *form = new TForm(owner);
        form->SetName(name);
        // The part is owned by the form and dies with it. A guard that is still set when the
        // handler runs shows that the form had not yet been taken apart.
        const QPointer<TComponent> part(new TComponent(form));
        form->OnDestroy = [&log, form, part](QObject *) {
            log << form->Name() + (part ? QStringLiteral(" whole") : QStringLiteral(" bare"));
        };
        return form;
    };

    delete watched(nullptr, QStringLiteral("deleted"));
    EXPECT_TRUE(log.isEmpty()) << "a destructor runs no handler";

    TForm *owner = watched(nullptr, QStringLiteral("owner"));
    watched(owner, QStringLiteral("child"));
    // CM_TEARDOWN runs OnDestroy without deleting the form and passes on to the owned form. The
    // second message must find the work done and log nothing.
    owner->Perform(CM_TEARDOWN);
    owner->Perform(CM_TEARDOWN);
    EXPECT_EQ(log, (QStringList{"owner whole", "child whole"})) << "once, the owned form too";
    delete owner;

    log.clear();
    const QPointer<TForm> released(watched(nullptr, QStringLiteral("released")));
    // Release deletes the form later but takes the OnDestroy step first, while its component still
    // stands.
    released->Release();
    ASSERT_TRUE(WaitFor([&] { return released.isNull(); }));
    EXPECT_EQ(log, QStringList{"released whole"});
}

namespace {

// A form that notes each end of the application it hears of, and whether the run had ended.
class TEndingForm : public TForm
{
public:
    using TForm::TForm;
    QList<bool> Ended;

protected:
    void WndProc(TMessage &message) override
    {
        if (message.Msg == CM_APPLICATIONENDING)
            Ended << Application->Terminated();
        TForm::WndProc(message);
    }
};

} // namespace

TEST(Forms, TheApplicationsEndReachesEveryFormFirstAndItsTeardownRunsOnDestroy)
{
    // Starts from a new application object, so that the form created next is its main form and
    // closing it ends the application.
    TApplicationRef::Destroy();
    auto *main = Application->CreateForm<TEndingForm>();
    // This form has no owner and is not the main form, yet it must hear of the end just the same.
    TEndingForm other(nullptr);
    bool destroyed = false;
    main->OnDestroy = [&](QObject *) { destroyed = true; };
    // A data module the application owns takes its step after the forms, which may still use it.
    auto *module = TDataModule::Create<TDataModule>(Application);
    QString moduleSaw;
    // The flag is captured by reference and read at teardown, so the text records whether the main
    // form's OnDestroy had already run.
    module->OnDestroy = [&](QObject *) { moduleSaw = destroyed ? "after" : "before"; };
    main->Show();
    main->Close();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(other.Ended, QList<bool>{false}) << "while windows can still ask";
    EXPECT_EQ(main->Ended, QList<bool>{false});
    // Closing the main form has already ended the application, so this second call must not send
    // the message again.
    Application->Terminate();
    EXPECT_EQ(other.Ended.size(), 1) << "once";
    // Main form and module end with the application object; after this line only the local values
    // may be read.
    TApplicationRef::Destroy();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(moduleSaw, "after");
    EXPECT_FALSE(Application->Terminated()) << "a fresh application for what follows";
}

TEST(Forms, MainMenuShowsItsBarAndShortCutsComeBeforeTheFocusedControl)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto *client = new TCustomControl(&form);
    client->SetParent(&form);
    client->SetAlign(alClient);
    client->SetTabStop(true);
    QStringList log;
    client->OnKeyDown = [&](QObject *, WORD &key, TShiftState) {
        log << QStringLiteral("control %1").arg(key);
    };

    auto *menu = new TMainMenu(&form);
    auto *file = new TMenuItem(&form);
    file->SetCaption(QStringLiteral("&Fisier"));
    menu->Items()->Add(file);
    auto *save = new TMenuItem(&form);
    save->SetCaption(QStringLiteral("&Salveaza"));
    save->SetShortCut(ShortCut('S', ssCtrl));
    save->OnClick = [&](QObject *) { log << QStringLiteral("save"); };
    file->Add(save);
    auto *actions = new TActionList(&form);
    // The name is captured by value because the handler outlives the call that installs it.
    const auto addAction = [&](const QString &name, TShortCut shortCut, bool enabled) {
        auto *action = new TAction(&form);
        action->SetActionList(actions);
        action->SetShortCut(shortCut);
        action->SetEnabled(enabled);
        action->OnExecute = [&log, name](QObject *) { log << name; };
    };
    addAction(QStringLiteral("refresh"), ShortCut(VK_F5, {}), true);
    addAction(QStringLiteral("delete"), ShortCut(VK_DELETE, {}), false);

    form.SetMenu(menu);
    // The menu must also be readable through Qt's property system, as the same pointer.
    EXPECT_EQ(form.property("Menu").value<TMainMenu *>(), menu);
    form.Show();
    form.SetActiveControl(client);
    auto *bar = form.Handle()->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->actions().size(), 1);
    EXPECT_GT(bar->height(), 0);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 300, bar->height()));
    EXPECT_EQ(form.ClientHeight(), 200 - bar->height()) << "the bar is not client area";
    // The bar's height is taken off the client area, and the control's widget moves down by the
    // same amount.
    EXPECT_EQ(client->Handle()->geometry(), QRect(0, bar->height(), 300, 200 - bar->height()));

    // Keys are sent to the focused control's widget, so a shortcut has to be caught before that
    // control's OnKeyDown runs.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(client->Handle(), &event);
    };
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_S, Qt::NoModifier);
    press(Qt::Key_F5, Qt::NoModifier);
    press(Qt::Key_Delete, Qt::NoModifier);
    // With KeyPreview on, the menu still comes first: the second Ctrl+S logs "save" and no "form
    // 83".
    form.SetKeyPreview(true);
    form.OnKeyDown = [&](QObject *, WORD &key, TShiftState) {
        log << QStringLiteral("form %1").arg(key);
    };
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(log, (QStringList{"save", "control 83", "refresh", "control 46", "save"}))
        << "a disabled action leaves its key to the control";

    // The bar follows the form's width and goes with the menu.
    form.SetWidth(400);
    EXPECT_EQ(bar->width(), 400);
    // Deleting the menu must also detach it from the form. The bar goes, the client height returns
    // to 200, and Ctrl+S becomes an ordinary key that the form sees first and the control second.
    delete menu;
    EXPECT_EQ(form.Handle()->findChild<QMenuBar *>(), nullptr);
    EXPECT_EQ(form.ClientHeight(), 200);
    log.clear();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(log, (QStringList{"form 83", "control 83"}));
}

TEST(Forms, WindowStateIsKeptAndAppliedToTheWindow)
{
    TForm form(nullptr);
    form.SetBounds(10, 10, 200, 100);
    form.SetWindowState(wsMaximized);
    form.Show();
    QWidget *window = form.Handle();
    EXPECT_TRUE(window->isMaximized()) << "a state set before the window shows";

    // The change is made on the Qt window this time, behind the form's back.
    window->showNormal();
    EXPECT_EQ(form.WindowState(), wsNormal) << "the window system's change is kept";

    form.SetWindowState(wsMinimized);
    EXPECT_TRUE(window->isMinimized());
    // The state is changed while the window is hidden, so it can only be stored, and the next Show
    // must use it in place of the minimised one.
    form.Hide();
    form.SetWindowState(wsNormal);
    form.Show();
    EXPECT_FALSE(window->isMinimized()) << "a hidden form shows in the state set meanwhile";
    EXPECT_EQ(form.WindowState(), wsNormal);
}

TEST(Forms, ConstraintsHoldWheneverTheFormIsResized)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.Show();
    QWidget *window = form.Handle();
    form.Constraints()->MaxWidth = 250;
    form.Constraints()->MinHeight = 150;

    // The size breaks both limits: width 400 is cut to 250 and height 100 is raised to 150.
    form.SetBounds(0, 0, 400, 100);
    EXPECT_EQ(form.BoundsRect().size(), QSize(250, 150));
    EXPECT_EQ(window->size(), QSize(250, 150));
    EXPECT_EQ(window->maximumWidth(), 250) << "the window system keeps to them too";
    EXPECT_EQ(window->minimumHeight(), 150);

    // 0 stands for no limit. The maximum set on the Qt window must be lifted as well, or it would
    // hold the width at 250.
    form.Constraints()->MaxWidth = 0;
    form.SetWidth(400);
    EXPECT_EQ(window->width(), 400) << "a lifted limit lets the window grow";
}

TEST(Application, KeyHookSeesKeysBeforeTheControl)
{
    TForm form(nullptr);
    auto *control = new TCustomControl(&form);
    control->SetParent(&form);
    int controlKeys = 0;
    control->OnKeyDown = [&](QObject *, WORD &, TShiftState) { ++controlKeys; };
    QList<unsigned short> hooked;
    // The hook is called for presses and releases, and only presses are noted. Returning true uses
    // the key up, so F9 stops here while F8 goes on to the control, which therefore counts one
    // key.
    const int id = Application->AddKeyHook([&](unsigned short key, Qt::KeyboardModifiers, bool up) {
        if (!up)
            hooked << key;
        return key == VK_F9;
    });
    form.Show();
    control->Perform(WM_KEYDOWN, VK_F9);
    control->Perform(WM_KEYDOWN, VK_F8);
    // The hook refers to a local list and the application outlives the test, so it has to be
    // removed before the list is gone.
    Application->RemoveKeyHook(id);
    EXPECT_EQ(hooked, (QList<unsigned short>{VK_F9, VK_F8}));
    EXPECT_EQ(controlKeys, 1);
}

TEST(Screen, CursorKeepsOneOverride)
{
    Screen->SetCursor(crHourGlass);
    // Qt keeps override cursors on a stack. The second call must replace the first entry, or a
    // single restore would bring the hourglass back.
    Screen->SetCursor(crSQLWait);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "one restore lifts it";
}

TEST(Screen, CursorTableMapsNumbersToShapes)
{
    EXPECT_EQ(Screen->Cursors(crHourGlass), Qt::WaitCursor) << "unwritten: the default shape";
    Screen->SetCursor(crSQLWait);
    // The shape is changed while this cursor is the one on show, so the override has to be renewed
    // as well as the table entry.
    Screen->SetCursors(crSQLWait, Qt::BusyCursor);
    EXPECT_EQ(Screen->Cursors(crSQLWait), Qt::BusyCursor);
    EXPECT_EQ(Screen->Cursors(crHourGlass), Qt::WaitCursor) << "other numbers keep theirs";
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor) << "shown at once";
    Screen->SetCursor(crDefault);

    TForm form(nullptr);
    form.SetCursor(crSQLWait);
    form.Show();
    EXPECT_EQ(form.Handle()->cursor().shape(), Qt::BusyCursor) << "controls read the table";
    // The table belongs to the global Screen, so the entry gets its default shape back for later
    // tests.
    Screen->SetCursors(crSQLWait, DefaultCursorShape(crSQLWait));
}

TEST(Screen, PositionCentresOnInjectedMetrics)
{
    // The injected screen is 800 high with a work area of only 760, so the two would give
    // different centres.
    Screen->SetMetrics(TScreenMetrics{1000, 800, QRect(0, 0, 1000, 760), 96});
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    form.SetPosition(poScreenCenter);
    form.Show();
    // Centred in the work area: x is (1000 - 200) / 2 = 400 and y is (760 - 100) / 2 = 330. The
    // full height would give 350.
    EXPECT_EQ(form.BoundsRect(), QRect(400, 330, 200, 100));
    // The empty optional drops the injected metrics, so later tests do not see this screen.
    Screen->SetMetrics(std::nullopt);
}
