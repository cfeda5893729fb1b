// The progress window (phases, steps, cancel, the caller's controls, the console button) and
// the end of a wait (HideClock in both modes, the wait cursors' shapes).

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxHolderForm.h"
#include "framework/forms/KvxProgres.h"
#include "framework/forms/KvxWaitClock.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the platform's message dialogs instead of showing them.
class RecordingDialogs : public TDialogProvider
{
public:
    // The list is shared with the fixture, so the recorded texts stay readable whatever happens to
    // the provider, which is handed over by unique_ptr.
    explicit RecordingDialogs(std::shared_ptr<QStringList> texts)
        : FTexts(std::move(texts))
    {}
    TModalResult MessageDlg(const TMessageRequest &request) override
    {
        *FTexts << request.Text;
        // Answering at once keeps a test from blocking on a message no one can close.
        return mrOk;
    }
    bool FileDialog(TFileRequest &) override { return false; }
    bool FolderDialog(TFolderRequest &) override { return false; }
    bool ColorDialog(TColorRequest &) override { return false; }
    bool FontDialog(TFontRequest &) override { return false; }
    bool PrintDialog(TPrintRequest &) override { return false; }

private:
    std::shared_ptr<QStringList> FTexts;
};

// A caller's form with three buttons, the third disabled before the progress.
class KvxProgresTest : public testing::Test
{
public:
    void SetUp() override
    {
        // Both flags matter: the window appears only with g_Interactive on and AutoTestMode off.
        // TearDown switches g_Interactive off again, since these are globals that outlive the
        // test.
        KvxDBCtrl32Global::g_Interactive = true;
        AutoTestMode = false;
        SetDialogProvider(std::make_unique<RecordingDialogs>(Messages));
        Caller = std::make_unique<TForm>(nullptr);
        for (int i = 0; i < 3; ++i) {
            Buttons[i] = new TButton(Caller.get());
            Buttons[i]->SetParent(Caller.get());
        }
        // With one button disabled beforehand, giving back the earlier states ({true, true,
        // false}) can be told apart from simply enabling everything.
        Buttons[2]->SetEnabled(false);
        Caller->Show();
    }
    void TearDown() override
    {
        // EndProgress writes to the caller's buttons, so it must run before Caller is reset. It is
        // harmless when the test has already ended the progress, and deleting a null ProgressForm
        // does nothing.
        EndProgress();
        delete ProgressForm.data();
        Caller.reset();
        SetDialogProvider(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        AutoTestMode = false;
    }
    void Init(const QString &title = QStringLiteral("Titlu"))
    {
        InitProgress(Buttons[0], Buttons[1], Buttons[2], title, true);
    }
    std::array<bool, 3> Enabled() const
    {
        // Reads all three buttons, so it must not be called once one of them has been deleted and
        // set to null.
        return {Buttons[0]->Enabled(), Buttons[1]->Enabled(), Buttons[2]->Enabled()};
    }

    std::shared_ptr<QStringList> Messages = std::make_shared<QStringList>();
    std::unique_ptr<TForm> Caller;
    // Plain pointers: the buttons belong to Caller and are freed with it.
    std::array<TButton *, 3> Buttons{};
};

using States = std::array<bool, 3>;

} // namespace

TEST_F(KvxProgresTest, GaugeIsRedrawnEveryFivePixelsAndTheLineCountsSteps)
{
    Init();
    ASSERT_TRUE(ProgressForm);
    TKvxProgres *form = ProgressForm.data();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Owner(), Buttons[0]) << "the first control owns the window";
    // With 200 pixels for 1000 steps, one pixel is 5 steps, so five pixels make the ProgressStep
    // of 25 expected below.
    form->gauge->SetWidth(200);
    ShowProgress(QStringLiteral("  Lucru "), 0, 1000, QStringLiteral("Faza"));
    EXPECT_DOUBLE_EQ(form->ProgressStep, 25.0);
    EXPECT_EQ(form->Mesaj->Caption(), QStringLiteral("Lucru(1000)"));
    EXPECT_EQ(form->TitleBar1->Caption(), QStringLiteral("Faza"));

    // The gauge moves only when the counter is more than ProgressStep past the last drawn
    // position: 25 - 0 is not above 25, but 26 - 0 is. The text line doesn't wait for that and
    // follows every step that brings a text.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(StepProgress(QStringLiteral("Pas ")));
    EXPECT_EQ(form->gauge->Progress(), 0) << "25 steps are not yet past the step";
    EXPECT_EQ(form->Mesaj->Caption(), QStringLiteral("Pas(25/1000)"));
    EXPECT_TRUE(StepProgress(QStringLiteral("Pas")));
    EXPECT_EQ(form->gauge->Progress(), 26);

    // A single blank keeps the line until the gauge jumps, then shows the phase's text.
    for (int i = 0; i < 25; ++i)
        StepProgress(QStringLiteral(" "));
    EXPECT_EQ(form->Mesaj->Caption(), QStringLiteral("Pas(26/1000)"));
    EXPECT_EQ(form->gauge->Progress(), 26);
    // The gauge was last drawn at 26. Step 51 is exactly 25 further and changes nothing; step 52
    // is 26 further, so the gauge and the line are both refreshed.
    StepProgress(QStringLiteral(" "));
    EXPECT_EQ(form->gauge->Progress(), 52);
    EXPECT_EQ(form->Mesaj->Caption(), QStringLiteral("Lucru(52/1000)"));

    // A new phase reuses the open window and starts counting from 0 again.
    ShowProgress(QStringLiteral("Alta"), 0, 10, QStringLiteral(" "));
    EXPECT_EQ(form->TitleBar1->Caption(), QStringLiteral("Faza")) << "a blank keeps the title";
    EXPECT_EQ(form->ProgressCounter, 0);

    // A gauge with no width has no pixels to wait for: every step redraws it.
    form->gauge->SetWidth(0);
    ShowProgress(QStringLiteral("Alta"), 0, 10, QStringLiteral(" "));
    EXPECT_DOUBLE_EQ(form->ProgressStep, 0.0);
    StepProgress(QStringLiteral("Pas"));
    EXPECT_EQ(form->gauge->Progress(), 1);
}

TEST_F(KvxProgresTest, CountsShowOnlyAboveTwo)
{
    struct Case
    {
        int Max;
        QString Phase;
        QString Step;
    };
    const Case cases[] = {
        {0, QStringLiteral("Faza"), QStringLiteral("Pas")},
        {2, QStringLiteral("Faza"), QStringLiteral("Pas")},
        {3, QStringLiteral("Faza(3)"), QStringLiteral("Pas(1/3)")},
    };
    Init();
    for (const Case &c : cases) {
        // Each phase restarts the counter, so the single step after it is number 1, shown as (1/3)
        // for a maximum of 3. One Init serves all the cases.
        ShowProgress(QStringLiteral("Faza"), 0, c.Max, QStringLiteral(" "));
        EXPECT_EQ(ProgressForm->Mesaj->Caption(), c.Phase) << c.Max;
        StepProgress(QStringLiteral("Pas"));
        EXPECT_EQ(ProgressForm->Mesaj->Caption(), c.Step) << c.Max;
    }
}

TEST_F(KvxProgresTest, ControlsAreDisabledUntilCancelOrEnd)
{
    Init(QStringLiteral("Primul"));
    TKvxProgres *form = ProgressForm.data();
    EXPECT_EQ(Enabled(), (States{false, false, false}));

    // The buttons are already disabled here. Had this call recorded their states again, the cancel
    // below would give back three disabled buttons instead of {true, true, false}.
    Init(QStringLiteral("Al doilea"));
    EXPECT_EQ(ProgressForm.data(), form) << "a second InitProgress is ignored";
    EXPECT_EQ(form->TitleBar1->Caption(), QStringLiteral("Primul"));
    EXPECT_EQ(Enabled(), (States{false, false, false}));

    EXPECT_TRUE(StepProgress(QStringLiteral("Pas")));
    form->oBtCancel->Click();
    EXPECT_EQ(Enabled(), (States{true, true, false})) << "cancel gives the controls back at once";
    EXPECT_TRUE(ProgressForm) << "the window stays until EndProgress";
    // The false result is how a working loop learns of the cancel; the window itself is still
    // there.
    EXPECT_FALSE(StepProgress(QStringLiteral("Pas")));

    // Changed by hand after the cancel to show that EndProgress applies the saved states once
    // more: the button comes back enabled, so a change made between cancel and end is lost.
    Buttons[1]->SetEnabled(false);
    EndProgress();
    EXPECT_FALSE(ProgressForm);
    EXPECT_EQ(Enabled(), (States{true, true, false}));
    EXPECT_FALSE(StepProgress(QStringLiteral("Pas"))) << "no window after EndProgress";
    EndProgress();
}

TEST_F(KvxProgresTest, NothingShowsWhenNotInteractiveOrInTestMode)
{
    struct Case
    {
        bool Interactive;
        bool TestMode;
    };
    // Each case breaks just one of the two conditions, if any one fails the window must stay away.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        KvxDBCtrl32Global::g_Interactive = c.Interactive;
        AutoTestMode = c.TestMode;
        Init();
        ShowProgress(QStringLiteral("Faza"), 0, 10, QStringLiteral("Titlu"));
        EXPECT_FALSE(ProgressForm);
        // The same false as after a cancel, so the result alone does not tell a caller whether the
        // user cancelled or no window was ever shown.
        EXPECT_FALSE(StepProgress(QStringLiteral("Pas")));
        EXPECT_EQ(Enabled(), (States{true, true, false}));
        // ShowProgress finds no window here either, yet it must not give the warning about a
        // lacking InitProgress.
        EXPECT_TRUE(Messages->isEmpty());
    }
}

TEST_F(KvxProgresTest, ShowProgressWithoutInitWarnsAndStillWorks)
{
    ShowProgress(QStringLiteral("Faza"), 0, 10, QStringLiteral("Titlu"));
    EXPECT_EQ(*Messages, QStringList{QStringLiteral("Fara InitProgress?")});
    ASSERT_TRUE(ProgressForm);
    // With no caller's control to own it, the window falls to the application; EndProgress still
    // has to remove it.
    EXPECT_EQ(ProgressForm->Owner(), Application.Get());
    EXPECT_TRUE(StepProgress(QStringLiteral("Pas")));
    EndProgress();
    EXPECT_FALSE(ProgressForm);
}

TEST_F(KvxProgresTest, OwnerFreedFirstLeavesNoWindow)
{
    Init();
    // The window is owned by this button and goes with it, and ProgressForm turns null by itself.
    // EndProgress must then leave the remaining controls alone, so the second button stays
    // disabled.
    delete Buttons[0];
    Buttons[0] = nullptr;
    EXPECT_FALSE(ProgressForm);
    EXPECT_FALSE(StepProgress(QStringLiteral("Pas")));
    EndProgress();
    EXPECT_FALSE(Buttons[1]->Enabled()) << "its owner gone, the caller's form is ending";
}

TEST_F(KvxProgresTest, ConsoleButtonOpensAndClosesTheConsole)
{
    StartModule(QStringLiteral("KvxHolder"));
    g_HolderDebug = true;
    Init();
    ProgressForm->KvxNiceButton1->Click();
    ASSERT_TRUE(g_MsgHolder);
    EXPECT_TRUE(ConsoleActive);
    // The two parts are joined as they are; the blank between the words comes from the first one.
    TraceMessage(QStringLiteral("Progres "), QStringLiteral("pas 1"));
    EXPECT_TRUE(g_MsgHolder->MsgMemo->Lines()->Text().contains(QStringLiteral("Progres pas 1")));

    ProgressForm->KvxNiceButton1->Click();
    EXPECT_FALSE(ConsoleActive);
    // Closed may mean freed or merely hidden; either is accepted.
    EXPECT_FALSE(g_MsgHolder && g_MsgHolder->Visible());
    g_HolderDebug = false;
    StopModule(QStringLiteral("KvxHolder"));
}

TEST(KvxWaitClock, HideClockEndsTheWaitInEitherMode)
{
    KvxDBCtrl32Global::g_Interactive = true;
    TForm caller(nullptr);
    auto *button = new TButton(&caller);
    button->SetParent(&caller);
    button->SetEnabled(false);
    QStringList traced;
    g_TraceListener = std::make_unique<TTraceListener>();
    g_TraceListener->OnTrace = [&traced](QObject *, const QString &text) { traced << text; };

    // Nothing starts a wait here: the state left alone, HideClock does nothing.
    EXPECT_FALSE(IsClockShown());
    HideClock();
    EXPECT_TRUE(traced.isEmpty());

    // The clock window, shown 3.12 s ago.
    const QDateTime start = QDateTime::currentDateTime();
    // A fixed clock makes the traced time exact: 3120 ms reads as 00:03:120, that is minutes,
    // seconds and milliseconds.
    WaitClockNow = [start] { return start.addMSecs(3120); };
    WaitClockMode = 0;
    WaitClockForm = TForm::Create<TKvxWaitClock>(nullptr);
    WaitClockForm->ShowStart = start;
    WaitClockForm->Timer1->SetEnabled(true);
    // In window mode the controls and their earlier states are kept in the form. The button is
    // disabled now and recorded as enabled, so only a restore can enable it.
    WaitClockForm->Ctrl[0] = button;
    WaitClockForm->OldEnabled[0] = true;
    EXPECT_TRUE(IsClockShown());
    WaitClockSuspended = true;
    HideClock();
    EXPECT_TRUE(WaitClockForm) << "suspended: nothing";
    WaitClockSuspended = false;
    HideClock();
    EXPECT_FALSE(WaitClockForm);
    EXPECT_FALSE(IsClockShown());
    // A single entry also proves that the idle call and the suspended call traced nothing.
    EXPECT_EQ(traced, QStringList{QStringLiteral("HideClock - Elapsed time=00:03:120")});
    EXPECT_TRUE(button->Enabled());

    // The wait cursor.
    WaitClockMode = 1;
    button->SetEnabled(false);
    // In cursor mode the controls and states are kept in globals instead, and SavedCursor holds
    // the shape to put back.
    WaitControls[0] = button;
    WaitControlStates[0] = true;
    SavedCursor = crDefault;
    Screen->SetCursor(crSQLWait);
    WaitCursorShown = true;
    EXPECT_TRUE(IsClockShown());
    HideClock();
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(WaitCursorShown);
    EXPECT_TRUE(button->Enabled());
    EXPECT_EQ(traced.size(), 1) << "only the clock window traces";

    WaitClockMode = 2;
    EXPECT_FALSE(IsClockShown());

    WaitClockMode = 1;
    // These globals would otherwise keep pointing at the button, which dies with this test.
    WaitControls = {};
    WaitClockNow = [] { return QDateTime::currentDateTime(); };
    // The listener's handler holds a reference to the local list, so it must go before the list
    // does.
    g_TraceListener.reset();
    KvxDBCtrl32Global::g_Interactive = false;
}

TEST(KvxWaitClock, StartUpMapsBothWaitCursorsToTheBusyArrow)
{
    KvxWaitClockInit();
    EXPECT_EQ(Screen->Cursors(crSQLWait), Qt::BusyCursor);
    EXPECT_EQ(Screen->Cursors(crHourGlass), Qt::BusyCursor);
    EXPECT_NE(GetClass(QStringLiteral("TKvxProgres")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TKvxWaitClock")), nullptr);
    KvxWaitClockDone();
    // Ending the module gives the hourglass its own shape back.
    EXPECT_EQ(Screen->Cursors(crHourGlass), Qt::WaitCursor);
}
