// The message box: its text rules, its early answers, and the window answered through the
// scripted modal runner, with window timers on the manual timer clock.

#include "KvxScriptedBoxes.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActives.h"
#include "framework/controls/KvxButtons.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxHolderForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageText.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Screen.h"
#include "tests/framework/StartupModules.h"

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace KvxMessageBox;
using namespace KvxMessageText;

namespace {

// Sets up a scripted session for each test. A message call blocks in its modal loop, so the answer
// must be queued on the runner before the call; the runner then executes it while the box is open.
// Values needed after the call are copied out inside the answer.
class KvxMessageBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The titles of the message types and the button captions come from the control texts.
        Boxes = std::make_unique<TKvxScriptedBoxes>();
        // A borrowed pointer: the scripted session hands its runner over for queueing answers, and
        // a test that replaces the modal runner has to update this pointer too.
        Runner = Boxes->Runner;
    }
    void TearDown() override
    {
        Boxes.reset();
        // Done after every test, so a manual clock set by one test does not stop the timers of the
        // next.
        SetManualTimerClock(false);
    }

    // Shows text with the buttons and answers the box with answer.
    TModalResult Show(const QString &text, TMsgDlgButtons buttons,
                      std::function<void(TMessageForm &)> answer, TMsgDlgBtn defaultButton = mbOK,
                      int helpCtx = 0, TMsgDlgType type = mtInformation)
    {
        // The cast is unchecked, so an answer queued here must be consumed by a message box and
        // not by some other modal form.
        Runner->Answer([answer](TCustomForm &form) { answer(static_cast<TMessageForm &>(form)); });
        return ShowMultiLangMessage(text, {}, type, 0, buttons, defaultButton, helpCtx, false);
    }

    std::unique_ptr<TKvxScriptedBoxes> Boxes;
    TScriptedModalRunner *Runner = nullptr;
};

// A titled form whose macro play the error box ends.
class TPlayingForm : public TKvxTitleForm
{
public:
    using TKvxTitleForm::TKvxTitleForm;
    int Killed = 0;
    void KillWizard() override { ++Killed; }

protected:
    void BuildComponents() override { AddFlatTitleBar(); }
};

// A modal loop that fails as soon as it starts.
class TFailingRunner : public TModalRunner
{
public:
    // Throws before any answer can run, which lets a test follow the path where the message call
    // is left by an exception.
    void Run(TCustomForm &, QEventLoop &) override { throw Exception(QStringLiteral("failed")); }
};

} // namespace

TEST(KvxMessageText, Preparation)
{
    // A # stands for a line break while the text has no carriage return: "one#two" becomes two
    // lines, but the fifth row keeps its # because a CR is present. In the fourth and last rows a
    // # next to a line break disappears. Doubled breaks shrink to one, and backquotes and outer
    // white space are removed.
    const struct
    {
        const char *Text;
        const char *Shown;
    } cases[] = {
        {"one#two", "one\rtwo"},
        {"one\r\n\r\ntwo", "one\rtwo"},
        {"``quoted` text", "quoted text"},
        {"#\r\nlead and trail#", "lead and trail"},
        {"keeps # when\rthere is a CR", "keeps # when\rthere is a CR"},
        {"  trimmed \t", "trimmed"},
        {"mixed\r\n#\nLF", "mixed\r\nLF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrepareMessageText(QLatin1String(c.Text)), QLatin1String(c.Shown)) << c.Text;
    // The \x01 shows that control characters count as blank, not just spaces and line breaks.
    EXPECT_TRUE(IsBlankMessage(QStringLiteral(" \r\n\t\x01")));
    EXPECT_FALSE(IsBlankMessage(QStringLiteral(" x ")));
}

TEST(KvxMessageText, KeysBetweenTheMarkers)
{
    // Longer than the 255 characters kept after a closing marker. The limit does not include the
    // text before the marker, so the last row shows "cap" plus 255 letters, 258 in all.
    const QString tail(300, QLatin1Char('t'));
    const struct
    {
        QString Text;
        QString Key;
        QString Shown;
    } cases[] = {
        {"before <UNICk1UNIC> after", "k1", "before  after"},
        {"no marker", "no marker", "no marker"},
        {"open <UNIC only", "open <UNIC only", "open <UNIC only"},
        {"UNIC> before <UNIC", "UNIC> before <UNIC", "UNIC> before <UNIC"},
        {"empty <UNICUNIC> key", "", "empty  key"},
        {"cap<UNICkUNIC>" + tail, "k", "cap" + tail.left(255)},
    };
    // Only an opening marker followed later by a closing one yields a separate key; both markers
    // and the key are then cut out, and the spaces around them stay, hence the double space in the
    // first row. With no marker, one marker, or the two in reverse order, the whole text is both
    // key and shown text. Adjacent markers give an empty key, not the whole text.
    for (const auto &c : cases) {
        const TMessageKey key = SplitMessageKey(c.Text);
        EXPECT_EQ(key.Key, c.Key) << qPrintable(c.Text);
        EXPECT_EQ(key.Shown, c.Shown) << qPrintable(c.Text);
    }
}

TEST(KvxMessageText, DatabaseErrorDetails)
{
    // With the PostgreSQL flag on, a text holding the driver's marker is replaced as a whole by
    // "PG Error", and Oracle texts pass unchanged. With the flag off, the text is cut at the colon
    // after "Oracle Error", or else just before "ORA-", so "Salvare: ORA-00942 table" keeps
    // "Salvare: " with its trailing space. PostgreSQL texts then pass unchanged.
    const struct
    {
        bool Postgres;
        const char *Text;
        const char *Cut;
    } cases[] = {
        {true, "Eroare [PG][libpq] ERROR: relation x", "PG Error"},
        {true, "Oracle Error: ORA-00942", "Oracle Error: ORA-00942"},
        {false, "Salvare Oracle Error: ORA-00942 table", "Salvare Oracle Error"},
        {false, "Salvare: ORA-00942 table", "Salvare: "},
        {false, "[PG][libpq] ERROR: x", "[PG][libpq] ERROR: x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CutErrorDetails(QLatin1String(c.Text), c.Postgres), QLatin1String(c.Cut))
            << c.Text;
}

TEST_F(KvxMessageBoxTest, AnswersWithoutAWindow)
{
    // No answer is queued for these calls, so each result must come from a rule that returns
    // before a window opens.
    const auto show = [](const QString &text, TMsgDlgButtons buttons = {mbOK}) {
        return ShowMultiLangMessage(text, {}, mtError, 0, buttons, mbOK, 0, false);
    };
    KvxDBCtrl32Global::g_Interactive = false;
    EXPECT_EQ(show(QStringLiteral("x")), mrNone);
    KvxDBCtrl32Global::g_Interactive = true;
    EXPECT_EQ(show(QString()), mrNone);
    EXPECT_EQ(show(QStringLiteral(" \r\n")), mrNone);
    g_AppClosing = true;
    EXPECT_EQ(show(QStringLiteral("x")), mrNone);
    g_AppClosing = false;
    // This particular text gives mrCancel even in interactive mode and with OK as the only button.
    EXPECT_EQ(show(QStringLiteral("Integer overflow")), mrCancel);

    UnattendedMode = true;
    // The answer follows a fixed preference, not the order of the buttons or the default, which is
    // mbOK throughout. OK wins over Yes, Yes over No and Retry over No; a set with none of OK, Yes
    // or Retry gives mrCancel, as Abort with Ignore does.
    const std::pair<TMsgDlgButtons, TModalResult> unattended[] = {
        {mbYesNo, mrYes},           {{mbAbort, mbIgnore}, mrCancel}, {{mbOK, mbYes}, mrOk},
        {{mbRetry, mbNo}, mrRetry}, {{mbCancel}, mrCancel},
    };
    for (const auto &[buttons, result] : unattended)
        EXPECT_EQ(show(QStringLiteral("x"), buttons), result);
    // While the recorder runs the box shows.
    ScriptRecorderOn = true;
    // Unattended mode alone would answer mrYes to these buttons, so getting mrNo back proves that
    // the window was shown and the script answered it.
    Runner->AnswerWith(mrNo);
    EXPECT_EQ(show(QStringLiteral("x"), mbYesNo), mrNo);
    // These switches are globals shared with the other tests. The checks above are EXPECTs, which
    // do not leave the test on failure, so the resets still run.
    ScriptRecorderOn = false;
    UnattendedMode = false;
    EXPECT_EQ(Runner->Pending(), 0u);
}

TEST_F(KvxMessageBoxTest, HiddenErrorDetailsAreCutBeforeTheBoxShows)
{
    HideErrorDetails = true;
    for (const bool postgres : {true, false}) {
        // The same text carries both kinds of detail. With the flag on it collapses to "PG Error";
        // with it off the PostgreSQL part stays and only the tail from the colon after "Oracle
        // Error" goes.
        KvxDBRoutines::g_IsPostgreSQL = postgres;
        QString shown;
        Show(QStringLiteral("Salvare [PG][libpq] ERROR: x Oracle Error: ORA-00942"), {mbOK},
             [&](TMessageForm &box) {
                 shown = box.CurrentMess;
                 box.SetModalResult(mrOk);
             });
        EXPECT_EQ(shown, postgres ? QStringLiteral("PG Error")
                                  : QStringLiteral("Salvare [PG][libpq] ERROR: x Oracle Error"));
    }
    KvxDBRoutines::g_IsPostgreSQL = false;
    HideErrorDetails = false;
}

TEST_F(KvxMessageBoxTest, TitleButtonsDefaultAndEscape)
{
    // Shown lists the button names in the order the loop below visits them: Da, Nu, Ok, Renunt.
    // Escape names the button that acts as Cancel: OK when it is alone, No beside Yes, and Cancel
    // when there is one. MinBaza is 225 for one or two requested buttons and 320 for three. The
    // last row requests one button that the box lacks, so nothing is shown, focused or bound to
    // Escape.
    const struct
    {
        TMsgDlgType Type;
        QString Caption;
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Default;
        const char *Title;
        QStringList Shown;
        const char *Focused;
        const char *Escape;
        int MinBaza;
    } cases[] = {
        {mtError, {}, {mbOK}, mbOK, "Eroare !", {"BtnOk"}, "BtnOk", "BtnOk", 225},
        {mtWarning, {}, mbYesNo, mbYes, "Atentie !", {"BtnDa", "BtnNu"}, "BtnDa", "BtnNu", 225},
        {mtConfirmation,
         QStringLiteral("`Alege`"),
         mbYesNoCancel,
         mbNo,
         "Alege",
         {"BtnDa", "BtnNu", "BtnRenunt"},
         "BtnNu",
         "BtnRenunt",
         320},
        // Help and Abort are counted, so three buttons, but they have no button here.
        {mtInformation,
         {},
         {mbOK, mbHelp, mbAbort},
         mbOK,
         "Informatie :",
         {"BtnOk"},
         "BtnOk",
         "BtnOk",
         320},
        {mtCustom, {}, {mbAll}, mbAll, "", {}, "", "", 225},
    };
    for (const auto &c : cases) {
        QString title;
        QStringList shown;
        QString focused;
        QString escape;
        int minBaza = 0;
        int panelWidth = 0;
        Runner->Answer([&](TCustomForm &form) {
            auto &box = static_cast<TMessageForm &>(form);
            title = box.Titlu->Caption();
            for (TKvxNiceButton *button : {box.BtnDa, box.BtnNu, box.BtnOk, box.BtnRenunt})
                if (button->Visible()) {
                    shown << button->Name();
                    EXPECT_EQ(button->Width(), 95);
                    if (button->Cancel())
                        escape = button->Name();
                }
            // ActiveControl can be null, as when no button is visible, and then reads as an empty
            // name.
            focused = box.ActiveControl() ? box.ActiveControl()->Name() : QString();
            minBaza = box.MinBaza;
            panelWidth = box.PMess->Width();
            // None of the rows offers an Ignore button, so mrIgnore coming back shows that the
            // call returns exactly what the script set.
            box.SetModalResult(mrIgnore);
        });
        EXPECT_EQ(ShowMultiLangMessage(QStringLiteral("text"), c.Caption, c.Type, 0, c.Buttons,
                                       c.Default, 0, false),
                  mrIgnore);
        EXPECT_EQ(title, QLatin1String(c.Title));
        EXPECT_EQ(shown, c.Shown) << c.Title;
        EXPECT_EQ(focused, QLatin1String(c.Focused)) << c.Title;
        EXPECT_EQ(escape, QLatin1String(c.Escape)) << c.Title;
        EXPECT_EQ(minBaza, c.MinBaza) << c.Title;
        // MinBaza is a lower bound for the panel; the content may make it wider.
        EXPECT_GE(panelWidth, c.MinBaza) << c.Title;
    }
}

TEST_F(KvxMessageBoxTest, HelpContextAndTheDoNotShowAgainBox)
{
    // A negative context hides the tick box and its label, and its absolute value is still used
    // for help: -5 gives context 5 with no box. The values 1 and -1 only choose whether the box
    // appears and leave the help context at 0.
    const struct
    {
        int HelpCtx;
        bool BoxShown;
        int HelpContext;
    } cases[] = {{-1, false, 0}, {-5, false, 5}, {0, true, 0}, {1, true, 0}, {5, true, 5}};
    for (const auto &c : cases) {
        bool shown = false;
        // Not an expected value in any row, so a script that never ran cannot pass for a context
        // of 0.
        int help = -99;
        QString line;
        Show(
            QStringLiteral("x"), {mbOK},
            [&](TMessageForm &box) {
                shown = box.CheckNuMaiAfisa->Visible() && box.LCheckNuMaiAfisa->Visible();
                help = box.HelpContext();
                line = box.LCheckNuMaiAfisa->Caption();
                box.SetModalResult(mrOk);
            },
            mbOK, c.HelpCtx);
        EXPECT_EQ(shown, c.BoxShown) << c.HelpCtx;
        EXPECT_EQ(help, c.HelpContext) << c.HelpCtx;
        EXPECT_EQ(line, QStringLiteral(" nu mai afisa acest mesaj"));
    }
}

TEST_F(KvxMessageBoxTest, ATickedAnswerComesBackWithoutAWindowForItsKey)
{
    // Builds a script that ticks the box and then answers. The order matters, since setting the
    // modal result is what lets the box close.
    const auto tickAndAnswer = [](TModalResult result) {
        return [result](TMessageForm &box) {
            // The label's click ticks the box as the box's own click does.
            box.LCheckNuMaiAfisa->Click();
            box.SetModalResult(result);
        };
    };
    // The key here is del-1, not the whole sentence, so the row count in the text could change
    // without losing the remembered answer.
    EXPECT_EQ(Show(QStringLiteral("Stergi? <UNICdel-1UNIC> (10 randuri)"), mbYesNo,
                   tickAndAnswer(mrNo), mbYes),
              mrNo);
    // The same key in other words, without regard to case: no window, the same answer.
    EXPECT_EQ(ShowMultiLangMessage(QStringLiteral("Alt text <UNICDEL-1UNIC>"), {}, mtError, 0,
                                   mbYesNo, mbYes, 0, false),
              mrNo);
    // The second call had no answer queued and needed none: the stored mrNo came back, although
    // the default button was Yes.
    EXPECT_EQ(Runner->Pending(), 0u);
    // A text without a marker is its own key; an unticked answer is not kept.
    EXPECT_EQ(Show(QStringLiteral("Plain"), {mbOK}, tickAndAnswer(mrOk)), mrOk);
    EXPECT_EQ(
        ShowMultiLangMessage(QStringLiteral("Plain"), {}, mtInformation, 0, {mbOK}, mbOK, 0, false),
        mrOk);
    // The same key is asked twice without a tick, with different answers. If the first mrYes had
    // been kept, the second call would return it instead of mrNo.
    Runner->AnswerWith(mrYes);
    EXPECT_EQ(ShowMultiLangMessage(QStringLiteral("Other <UNICdel-2UNIC>"), {}, mtInformation, 0,
                                   mbYesNo, mbYes, 0, false),
              mrYes);
    Runner->AnswerWith(mrNo);
    EXPECT_EQ(ShowMultiLangMessage(QStringLiteral("Other <UNICdel-2UNIC>"), {}, mtInformation, 0,
                                   mbYesNo, mbYes, 0, false),
              mrNo);
    // Just del-1 and Plain are stored: the upper-case DEL-1 matched the existing entry, and del-2
    // was never ticked.
    ASSERT_EQ(RememberedAnswers->Count(), 2);
    RememberedAnswers->Clear();
}

TEST_F(KvxMessageBoxTest, AutoCloseAtTheSecondTickRestoresTheSwitches)
{
    // Time now moves only through AdvanceTimerClock, so the two steps of 500 ms take no real
    // waiting and cannot race with the checks.
    SetManualTimerClock(true);
    // The call changes both switches while the box is up. These two values are the ones it must
    // put back, both after a normal close and after an exception.
    AutoCloseCount = 7;
    AutoCloseOn = false;
    bool openAfterFirstTick = false;
    QPointer<TMessageForm> tracked;
    Runner->Answer([&](TCustomForm &form) {
        tracked = static_cast<TMessageForm *>(&form);
        EXPECT_EQ(AutoCloseForm.data(), tracked.data());
        AdvanceTimerClock(500);
        // The box must still be open after the first 500 ms; the second step, at 1000 ms in total,
        // closes it.
        openAfterFirstTick = form.ModalResult() == mrNone;
        AdvanceTimerClock(500);
    });
    // Closing by timer counts as a cancel, although OK is the only button and the default.
    EXPECT_EQ(ShowAutoCloseMessage(QStringLiteral("Gata"), {}, mtInformation, 0, {mbOK}, mbOK, 0),
              mrCancel);
    EXPECT_TRUE(openAfterFirstTick);
    EXPECT_EQ(AutoCloseForm.data(), nullptr);
    EXPECT_EQ(AutoCloseCount, 7);
    EXPECT_FALSE(AutoCloseOn);

    // Two buttons: no timer, the user answers.
    Runner->Answer([](TCustomForm &form) {
        // Five times longer than a one-button box stays open, yet the result is still unset.
        AdvanceTimerClock(5000);
        EXPECT_EQ(form.ModalResult(), mrNone);
        form.SetModalResult(mrYes);
    });
    EXPECT_EQ(
        ShowAutoCloseMessage(QStringLiteral("Sigur?"), {}, mtConfirmation, 0, mbYesNo, mbYes, 0),
        mrYes);

    // A box that fails on its way still gives both switches back.
    SetModalRunner(std::make_unique<TFailingRunner>());
    // The exception has to reach the caller, and the checks after it show that the switches and
    // the form pointer are cleaned up on this path as well.
    EXPECT_THROW(
        ShowAutoCloseMessage(QStringLiteral("Gata"), {}, mtInformation, 0, {mbOK}, mbOK, 0),
        Exception);
    EXPECT_EQ(AutoCloseCount, 7);
    EXPECT_FALSE(AutoCloseOn);
    EXPECT_EQ(AutoCloseForm.data(), nullptr);
    AutoCloseCount = 100;
    // The session's runner is gone with the failing one: it gets a fresh one to end with.
    auto runner = std::make_unique<TScriptedModalRunner>();
    // The raw pointer is taken before the move below empties runner. Both copies need the new
    // address, because the scripted runner they pointed to was replaced earlier in this test.
    Boxes->Runner = Runner = runner.get();
    SetModalRunner(std::move(runner));
}

TEST_F(KvxMessageBoxTest, AnErrorBoxEndsTheActiveFormsMacroPlay)
{
    std::unique_ptr<TPlayingForm> playing(TForm::Create<TPlayingForm>(nullptr));
    playing->Show();
    playing->SetFocus();
    // The box acts on the form that is active when it is called, so the rest means nothing unless
    // this form really is active.
    ASSERT_EQ(Screen->ActiveForm(), playing.get());
    for (const TMsgDlgType type : {mtWarning, mtError}) {
        Runner->AnswerWith(mrOk);
        ShowMultiLangMessage(QStringLiteral("x"), {}, type, 0, {mbOK}, mbOK, 0, false);
        // The message box took over the active state, so the form needs it back before the next
        // round.
        playing->SetFocus();
    }
    // One call over both rounds: the error box ends the play and the warning does not.
    EXPECT_EQ(playing->Killed, 1);
    // A remembered answer returns before the follow-up.
    RememberedAnswers->AddNumber(QStringLiteral("kept"), mrOk);
    // The type is mtError again, but the answer comes from the store, so the count below stays at
    // 1.
    EXPECT_EQ(ShowMultiLangMessage(QStringLiteral("kept"), {}, mtError, 0, {mbOK}, mbOK, 0, false),
              mrOk);
    EXPECT_EQ(playing->Killed, 1);
}

TEST_F(KvxMessageBoxTest, MouseShortcutsAndTheRightClickMessage)
{
    const QString text = QStringLiteral("Linia 1#Linia 2");
    // The clipboard must receive the text as displayed, with the # already turned into a carriage
    // return, not the raw argument.
    const QString shown = QStringLiteral("Linia 1\rLinia 2");
    // A right press copies the text and clicks the default button.
    Clipboard()->Clear();
    EXPECT_EQ(Show(
                  text, mbYesNo,
                  [](TMessageForm &box) { box.DoMouse(box.PBaza, mbRight, {}, 1, 1); }, mbNo),
              mrNo);
    EXPECT_EQ(Clipboard()->AsText(), shown);

    // Presses on a label: the third answers, mrIgnore with one button, else the default.
    for (const auto &[buttons, result] :
         {std::pair{TMsgDlgButtons{mbOK}, mrIgnore}, std::pair{mbYesNo, mrYes}}) {
        // Holds -1 until the script runs, so a script that was skipped is not mistaken for an open
        // box.
        int openAfterTwo = -1;
        EXPECT_EQ(Show(
                      text, buttons,
                      [&](TMessageForm &box) {
                          box.DoMouse(box.MsgLAbel, mbLeft, {}, 1, 1);
                          // A left press on the panel neither counts nor restarts the count. The
                          // label has had two presses after the next line, and the box is still
                          // open; the one after that is the third and answers.
                          box.DoMouse(box.PBaza, mbLeft, {}, 1, 1);
                          box.DoMouse(box.MsgLAbel, mbLeft, {}, 1, 1);
                          openAfterTwo = box.ModalResult();
                          box.DoMouse(box.MsgLAbel, mbLeft, {}, 1, 1);
                      },
                      buttons.Contains(mbYes) ? mbYes : mbOK),
                  result);
        EXPECT_EQ(openAfterTwo, mrNone);
    }

    // KM_PRESSENTER: the box presses Enter on itself, which clicks the default button.
    EXPECT_EQ(Show(
                  text, mbYesNo,
                  [](TMessageForm &box) {
                      box.Perform(KM_PRESSENTER, 0, 0);
                      // Runs the pending messages while the box is still open, so that a key press
                      // it queued for itself is handled before the script ends.
                      Application->ProcessMessages();
                  },
                  mbNo),
              mrNo);
}

TEST_F(KvxMessageBoxTest, TitleColourPicturesAndUserName)
{
    // Large names the one picture that should be visible. The custom type shares the error picture
    // but has a title colour of its own, so picture and colour have to be checked separately.
    const struct
    {
        TMsgDlgType Type;
        const char *Large;
        QColor Title;
    } cases[] = {
        {mtWarning, "iAtentie", QColor(0xFF, 0xC6, 0x00)},
        {mtError, "iErr", QColor(0xFE, 0x50, 0x1D)},
        {mtInformation, "iInfo", QColor(0x26, 0xD9, 0x7B)},
        {mtConfirmation, "iConf", QColor(0x58, 0xC9, 0xF3)},
        {mtCustom, "iErr", QColor(0xFF, 0x86, 0x86)},
    };
    // Both words start in lower case: the caption raises only the very first letter and adds an
    // exclamation mark, leaving the second word as it is.
    MessageUserName = QStringLiteral("ion popescu");
    for (const auto &c : cases) {
        QStringList shownPictures;
        QColor title;
        QColor corner;
        QString user;
        Show(
            QStringLiteral("x"), {mbOK},
            [&](TMessageForm &box) {
                for (TImage *image : {box.iAtentie, box.iErr, box.iInfo, box.iConf})
                    if (image->Visible())
                        shownPictures << image->Name();
                title = ColorToQColor(box.Titlu->Font()->Color());
                // The corner mark fills the top-right corner in the title's colour.
                const QImage shot = box.Handle()->grab().toImage();
                // Three pixels in from the right edge and three below the top of the panel, a
                // point inside the corner mark; reading the grabbed image checks what was painted,
                // not just a property.
                corner = shot.pixelColor(box.ClientWidth() - 3, box.PBaza->Top() + 3);
                user = box.User->Caption();
                box.SetModalResult(mrOk);
            },
            mbOK, 0, c.Type);
        EXPECT_EQ(shownPictures, QStringList{QLatin1String(c.Large)}) << c.Large;
        EXPECT_EQ(title, c.Title) << c.Large;
        EXPECT_EQ(corner, c.Title) << c.Large;
        EXPECT_EQ(user, QStringLiteral("Ion popescu!"));
    }
    MessageUserName.clear();
}

TEST_F(KvxMessageBoxTest, LongTextsAreMeasuredWithinHalfTheScreen)
{
    // The piece is seven characters long and the division drops the remainder: 14285 repeats make
    // 99995 characters.
    const QString words = QStringLiteral("cuvant ").repeated(100000 / 7);
    // The four texts are many short words, one unbroken run, and the words with only an opening or
    // only a closing marker. A single marker does not split the text, so the last two are measured
    // at full length, not cut after 255 characters.
    for (const QString &text : {words, QString(100000, QLatin1Char('x')),
                                QStringLiteral("<UNIC") + words, words + QStringLiteral("UNIC>")}) {
        QPoint info;
        int width = 0;
        Show(text, {mbOK}, [&](TMessageForm &box) {
            info = box.InfoSize;
            width = box.Width();
            box.SetModalResult(mrOk);
        });
        // The text itself may take half the screen, and a margin is added on each side: on a
        // screen 1920 wide the limit is 960 plus two margins.
        EXPECT_LE(info.x(), Screen->Width() / 2 + 2 * MessageMargin);
        // Words wrap; one word longer than half the screen is cut there.
        EXPECT_EQ(info.y() > 100, text.contains(QLatin1Char(' ')));
        // The width of the whole box stays between 500 and 1000 for each of these texts, however
        // long they are.
        EXPECT_LE(width, 1000);
        EXPECT_GE(width, 500);
    }
}

TEST_F(KvxMessageBoxTest, ShownMessagesGoToTheConsole)
{
    QTemporaryDir folder;
    // The temporary path has no trailing slash, so one is added before the value serves as a
    // folder prefix. Settings written during the test land in a directory that is deleted with it.
    ConfigFolder = folder.path() + QLatin1Char('/');
    SetProgramFolder(ConfigFolder);
    StartModule(QStringLiteral("KvxHolder"));
    ShowMsgHolder();
    // An ASSERT, because the lines below use g_MsgHolder directly and must not run when the
    // console is missing.
    ASSERT_TRUE(ConsoleActive && g_MsgHolder);
    g_MsgHolder->MsgMemo->Clear();
    Runner->AnswerWith(mrOk);
    ShowMultiLangMessage(QStringLiteral("Mesaj <UNICk1UNIC>pentru consola"),
                         QStringLiteral("Titlu"), mtInformation, 0, {mbOK}, mbOK, 0, false);
    // Under automated tests with the console's NoMsg ticked a one-button box is only logged.
    g_MsgHolder->NoMsg->SetChecked(true);
    AutoTestMode = true;
    EXPECT_EQ(ShowMultiLangMessage(QStringLiteral("Tacut"), {}, mtError, 0, {mbOK}, mbOK, 0, false),
              mrNone);
    // A question with two buttons needs a real choice, so it still opens a window under these
    // settings and uses this answer. It is logged like the others.
    Runner->AnswerWith(mrNo);
    EXPECT_EQ(
        ShowMultiLangMessage(QStringLiteral("Intreb"), {}, mtError, 0, mbYesNo, mbYes, 0, false),
        mrNo);
    AutoTestMode = false;
    const QString memo = g_MsgHolder->MsgMemo->Text();
    for (const char *line : {"Titlu", "Mesaj pentru consola", "Tacut", "Intreb"})
        EXPECT_TRUE(memo.contains(QLatin1String(line))) << line;
    // The console gets the text as shown, so neither the markers nor the key between them may
    // appear there.
    EXPECT_FALSE(memo.contains(QLatin1String("UNIC")));
    StopModule(QStringLiteral("KvxHolder"));
    g_HolderNoMsg = false;
    // Finalized while ConfigFolder still names the temporary directory; the folder settings are
    // cleared only afterwards, and the directory itself goes when the test returns.
    TKvxPersistenceConfig::Finalize();
    ConfigFolder.clear();
    SetProgramFolder(QString());
}
