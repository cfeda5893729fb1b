// The panel dialogs, the input boxes and the timed notice, answered through the scripted modal
// runner and timed on the manual timer clock.

#include "SelColorPicker.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageForm.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

// Answers the font dialog with a fixed font and records the message boxes' texts.
class ScriptedDialogs : public TDialogProvider
{
public:
    TModalResult MessageDlg(const TMessageRequest &) override { return mrOk; }
    // The file, folder, colour and print requests return false and leave the request untouched, so
    // only the font dialog yields a choice.
    bool FileDialog(TFileRequest &) override { return false; }
    bool FolderDialog(TFolderRequest &) override { return false; }
    bool ColorDialog(TColorRequest &) override { return false; }
    // TypeColoursShareThePaletteFile reads these values back from the settings file, bold as style
    // 1, so a change here has to be made there too.
    bool FontDialog(TFontRequest &request) override
    {
        request.Name = QStringLiteral("Arial");
        request.Size = 12;
        request.Style = fsBold;
        request.Color = 0x0000FF;
        return true;
    }
    bool PrintDialog(TPrintRequest &) override { return false; }
};

// Searches depth first and in control order: a child is tested before its own children, and the
// first match wins. The parent itself is not tested, and nullptr means that nothing below it is a
// T.
template<class T>
T *FindControl(TWinControl *parent)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl *c = parent->Controls(i);
        if (auto *found = qobject_cast<T *>(c))
            return found;
        if (auto *inner = qobject_cast<TWinControl *>(c))
            if (T *found = FindControl<T>(inner))
                return found;
    }
    return nullptr;
}

// Walks the components the form owns rather than its direct children, so a button sitting inside a
// panel such as BtnPanel is found without recursion.
TButton *DefaultButton(TCustomForm &form)
{
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto *b = qobject_cast<TButton *>(form.Components(i)); b && b->Default())
            return b;
    return nullptr;
}

class KvxMessageDialogsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        KvxDBCtrl32Global::g_Interactive = true;
        MLCtrl32Init();
        auto runner = std::make_unique<TScriptedModalRunner>();
        // The pointer is taken before the move because ownership passes on with the unique_ptr.
        // Runner only observes the object, so tests may use it until TearDown replaces the runner.
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    void TearDown() override
    {
        // Read while the runner is still installed, since Runner does not keep it alive. The
        // joined list goes into the failure text, so a leftover shows by name.
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << Runner->Unanswered().join(u' ').toStdString();
        SetModalRunner(nullptr);
        SetDialogProvider(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        MLCtrl32Done();
    }

    // Types text into the input box's edit and presses its OK button.
    void AnswerInput(const QString &text)
    {
        // The answer runs later, when the dialog comes up, so text is captured by value and
        // outlives this call.
        Runner->Answer([text](TCustomForm &form) {
            FindControl<TKvxActiveEdit>(&form)->SetText(text);
            DefaultButton(form)->Click();
        });
    }
    // Records the error box's text and closes it.
    void AnswerError(QStringList &errors)
    {
        // The list is captured by reference and filled only when the box appears, so it has to
        // live until the dialog call under test has returned.
        Runner->Answer([&errors](TCustomForm &form) {
            const auto *box = qobject_cast<TMessageForm *>(&form);
            // A window that is no message box leaves its class name in the list, so a wrong window
            // shows up in the comparison instead of passing as an error text.
            errors << (box ? box->CurrentMess : form.ClassName());
            form.SetModalResult(mrOk);
        });
    }

    TScriptedModalRunner *Runner = nullptr;
};

} // namespace

TEST_F(KvxMessageDialogsTest, PanelFormKeepsItsLeastWidthsAndCentresThePanel)
{
    TPanel panel(nullptr);
    // At 40 by 20 the panel is far narrower than the minimum widths, so the sizes checked below
    // come from the limits and not from the content.
    panel.SetBounds(0, 0, 40, 20);
    std::unique_ptr<TKvxMessageForm> form(
        BuildPanelMessageForm(QStringLiteral("Titlu"), &panel, -7));
    EXPECT_GE(form->MsgPanel->Width(), MessageMinWidth);
    EXPECT_GE(form->Width(), 600);
    EXPECT_EQ(form->Caption(), QStringLiteral("Titlu"));
    EXPECT_EQ(form->TitleBar()->Caption(), QStringLiteral("Titlu"));
    EXPECT_EQ(form->HelpContext(), 7);
    EXPECT_EQ(panel.Parent(), form.get());
    EXPECT_EQ(panel.Color(), clGrid);
    // The same integer division as in a centring calculation, so an odd remainder is rounded down
    // here and must be rounded down in the form too.
    EXPECT_EQ(panel.Left(), (form->ClientWidth() - panel.Width()) / 2);
    // OK is the default and focused, Cancel answers Escape; each answers its own result.
    TButton *ok = DefaultButton(*form);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(form->ActiveControl(), ok);
    EXPECT_EQ(ok->ModalResult(), mrOk);
    TButton *cancel = nullptr;
    // Cancel is looked up by its role among the owned components, as DefaultButton does for OK, so
    // the test depends on neither caption nor position.
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto *b = qobject_cast<TButton *>(form->Components(i)); b && b->Cancel())
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->ModalResult(), mrCancel);
    EXPECT_EQ(ok->Parent(), form->BtnPanel);
    // The empty form collects nothing at its first show.
    EXPECT_EQ(form->Botoane, nullptr);
    // The panel lives on the stack and belongs to the test. It is taken off the form before the
    // form is destroyed, so that the form cannot dispose of it along with its own controls.
    panel.SetParent(nullptr);
    form.reset();

    // The sign is dropped and a magnitude of 1 counts as no help: -7 above gives 7, -1 and 1 both
    // give 0, and 5 stays 5.
    const std::pair<int, int> helps[] = {{-1, 0}, {1, 0}, {5, 5}};
    for (const auto &[given, kept] : helps) {
        TPanel p(nullptr);
        std::unique_ptr<TKvxMessageForm> f(BuildPanelMessageForm({}, &p, given));
        // Read by name, as the help lookup does: the control's own property, not a copy.
        EXPECT_EQ(f->property("HelpContext").toInt(), kept) << given;
        // The form is declared after the panel and so is destroyed first; the panel has to be
        // detached before that.
        p.SetParent(nullptr);
    }
}

TEST_F(KvxMessageDialogsTest, IntegerInputAsksAgainUntilInRangeOrCancelled)
{
    // 11 is out of 1..10: the error, then the question again; 5 is kept.
    QStringList errors;
    // Answers are queued before the call because the dialog does not return until it is closed.
    // They are used up in the order the windows appear: the box, the error, the box again.
    AnswerInput(QStringLiteral("11"));
    AnswerError(errors);
    AnswerInput(QStringLiteral("5"));
    int value = 3;
    EXPECT_TRUE(InputIntDialog(QStringLiteral("Numar"), QStringLiteral("Cate?"), value, 1, 10));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Valoare eronata  !")});

    // Whatever was rejected, Cancel leaves Value as it was.
    const struct
    {
        // Each row fails for a different reason: above the maximum, no number, twenty digits that
        // overflow 64 bits, a fraction, and a range whose minimum exceeds its maximum, so that not
        // even 5 fits between 10 and 1.
        const char *Typed;
        qint64 Min;
        qint64 Max;
    } rejected[] = {
        {"11", 1, 10},  {"abc", 1, 10}, {"99999999999999999999", 1, 10},
        {"5,5", 1, 10}, {"5", 10, 1},
    };
    for (const auto &c : rejected) {
        errors.clear();
        AnswerInput(QLatin1String(c.Typed));
        AnswerError(errors);
        // The rejected entry brings the question back, so a third answer is needed to end the
        // loop.
        Runner->AnswerWith(mrCancel);
        qint64 wide = 7;
        EXPECT_FALSE(InputIntegerDialog({}, QStringLiteral("Cate?"), wide, c.Min, c.Max))
            << c.Typed;
        EXPECT_EQ(wide, 7) << c.Typed;
        // Exactly one error per rejected entry; cancelling afterwards must not report another.
        EXPECT_EQ(errors.size(), 1) << c.Typed;
    }
    AnswerInput(QStringLiteral("11"));
    AnswerError(errors);
    Runner->AnswerWith(mrCancel);
    // The start value -4 lies outside 1..10 itself, so this also shows that a cancelled call does
    // not clamp what it was given.
    int narrow = -4;
    EXPECT_FALSE(InputIntDialog({}, QStringLiteral("Cate?"), narrow, 1, 10));
    EXPECT_EQ(narrow, -4);
}

TEST_F(KvxMessageDialogsTest, IntegerInputShowsValueAndFiltersKeys)
{
    QString shown;
    // The controls are examined inside the answer, while the window is up; only the text is
    // carried out for a check after the call.
    Runner->Answer([&shown](TCustomForm &form) {
        auto *edit = FindControl<TKvxActiveEdit>(&form);
        shown = edit->Text();
        EXPECT_EQ(edit->Name(), QStringLiteral("MsgEdit"));
        EXPECT_EQ(form.ActiveControl(), edit);
        // The prompt is as wide as its text, and the edit beside it leaves it readable.
        auto *prompt = FindControl<TKvxActiveLabel>(&form);
        // A separate canvas given the prompt's own font measures the text independently of the
        // width the label chose for itself.
        TCanvas measure;
        measure.Font()->Assign(prompt->Font());
        EXPECT_GE(prompt->Width(), measure.TextWidth(QStringLiteral("Cate?")));
        EXPECT_GE(edit->Left(), prompt->Left() + prompt->Width());
        form.SetModalResult(mrCancel);
    });
    // The value is below the 32-bit minimum of -2147483648, so it shows correctly only if it stays
    // 64 bits wide all the way to the edit.
    qint64 value = -9000000000LL;
    EXPECT_FALSE(InputIntegerDialog({}, QStringLiteral("Cate?"), value, LLONG_MIN, LLONG_MAX));
    EXPECT_EQ(shown, QStringLiteral("-9000000000"));

    // Taken from the settings in force, so the expectations hold whether the decimal separator is
    // a point or a comma.
    const QChar separator = FormatSettings.DecimalSeparator;
    // A Kept of QChar(0) means the key is swallowed. Digits and backspace (8) pass, point and
    // comma both turn into the decimal separator, and letters, the minus, the space and a
    // character beyond Latin-1 are dropped.
    const struct
    {
        QChar Typed;
        QChar Kept;
    } keys[] = {
        {u'7', u'7'},      {u'0', u'0'},      {QChar(8), QChar(8)},
        {u'.', separator}, {u',', separator}, {u'a', QChar(0)},
        {u'-', QChar(0)},  {u' ', QChar(0)},  {QChar(0x0103), QChar(0)},
    };
    TEditIntegerObj filter;
    for (const auto &k : keys) {
        QChar key = k.Typed;
        // The filter answers by changing the key it gets by reference, and it has to work without
        // a sender.
        filter.OnKeyPress(nullptr, key);
        EXPECT_EQ(key, k.Kept) << int(k.Typed.unicode());
    }
}

TEST_F(KvxMessageDialogsTest, TextInputCodesBase64BothWaysAndMasksPasswords)
{
    QString shown;
    QChar mask;
    Runner->Answer([&](TCustomForm &form) {
        auto *edit = FindControl<TKvxActiveEdit>(&form);
        shown = edit->Text();
        mask = edit->PasswordChar();
        EXPECT_EQ(edit->LabelColor(), TColor(0x0000FF));
        EXPECT_NE(edit->AssocLabel(), nullptr);
        // The new text holds a letter outside Latin-1, so it survives the round trip only if it is
        // encoded as UTF-8 before Base64.
        edit->SetText(QStringLiteral("nou șir"));
        DefaultButton(form)->Click();
    });
    // The caller's value is Base64 on the way in and on the way out, while the edit shows the
    // decoded text.
    QString value = Base64EncodeOneLine(QStringLiteral("parolă").toUtf8());
    // The two flags are the password mask and the Base64 coding, in that order; the calls further
    // down switch them separately.
    EXPECT_TRUE(
        InputTextDialog(QStringLiteral("Parola"), QStringLiteral("Parola:"), value, true, true));
    EXPECT_EQ(shown, QStringLiteral("parolă"));
    EXPECT_EQ(mask, u'*');
    // The result is decoded before it is compared, so the test fixes the content and not the exact
    // layout of the encoded text.
    EXPECT_EQ(QString::fromUtf8(Base64Decode(value)), QStringLiteral("nou șir"));

    // Cancel keeps the value; plain text is taken as typed.
    Runner->AnswerWith(mrCancel);
    QString plain = QStringLiteral("vechi");
    EXPECT_FALSE(InputTextDialog({}, QStringLiteral("Text:"), plain, false, false));
    EXPECT_EQ(plain, QStringLiteral("vechi"));

    // A value that does not decode fails before any window.
    QString broken = QStringLiteral("%%%not base64");
    EXPECT_THROW(InputTextDialog({}, QStringLiteral("Text:"), broken, false, true), EConvertError);
    EXPECT_EQ(broken, QStringLiteral("%%%not base64"));
    EXPECT_EQ(Runner->Pending(), 0u);
}

TEST_F(KvxMessageDialogsTest, MouseShortcutsAnswerTheDialog)
{
    // A right click copies the text and presses the default button.
    const bool rightClickAnswers = RightClickAnswers;
    RightClickAnswers = true;
    Runner->Answer([](TCustomForm &form) {
        auto &dialog = static_cast<TKvxMessageForm &>(form);
        // A marker replaces the box's message, so the clipboard check below can only succeed with
        // the text taken from CurrentMess.
        dialog.CurrentMess = QStringLiteral("de copiat");
        dialog.DoMouse(dialog.MsgPanel, mbRight, {}, 1, 1);
    });
    QString value;
    EXPECT_TRUE(InputTextDialog({}, QStringLiteral("Text:"), value, false, false));
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("de copiat"));
    RightClickAnswers = rightClickAnswers;

    // The third press on a label presses the default button of a two-button window.
    int pressesBefore = -1;
    Runner->Answer([&pressesBefore](TCustomForm &form) {
        auto &dialog = static_cast<TKvxMessageForm &>(form);
        TLabel *label = FindControl<TLabel>(&form);
        dialog.DoMouse(label, mbLeft, {}, 1, 1);
        dialog.DoMouse(label, mbLeft, {}, 1, 1);
        // Read between the second and the third press: the window must still be open, which pins
        // the count at three and not fewer.
        pressesBefore = form.ModalResult();
        dialog.DoMouse(label, mbLeft, {}, 1, 1);
    });
    EXPECT_TRUE(InputTextDialog({}, QStringLiteral("Text:"), value, false, false));
    EXPECT_EQ(pressesBefore, mrNone);

    // KM_PRESSENTER comes back as the Enter key.
    Runner->Answer([](TCustomForm &form) {
        form.Perform(KM_PRESSENTER, 0, 0);
        // The queue is pumped inside the answer, so that the key is handled while the box is still
        // up to receive it.
        Application->ProcessMessages();
    });
    EXPECT_TRUE(InputTextDialog({}, QStringLiteral("Text:"), value, false, false));
}

// --- Colours and fonts of the message types -------------------------------------------------

class KvxMessageColorsTest : public KvxMessageDialogsTest
{
protected:
    // Points the program folder at a temporary directory, so the settings file the tests read and
    // write is their own. The base set-up runs first because it installs the modal runner.
    void SetUp() override
    {
        KvxMessageDialogsTest::SetUp();
        ASSERT_TRUE(Folder.isValid());
        SetProgramFolder(Folder.path());
        // The palette is global and a test may load another one from its file, so it starts from
        // the defaults here and returns to them in TearDown.
        FormsPalette = kDefaultFormsPalette;
        SetDialogProvider(std::make_unique<ScriptedDialogs>());
    }
    void TearDown() override
    {
        FormsPalette = kDefaultFormsPalette;
        // Reset before the Folder member is destroyed and its directory removed, so the program
        // folder does not go on naming a deleted path.
        SetProgramFolder(QString());
        KvxMessageDialogsTest::TearDown();
    }
    QTemporaryDir Folder;
};

TEST_F(KvxMessageColorsTest, TypeColoursShareThePaletteFile)
{
    // One file, whatever its letter case: the palette's keys and the message colours.
    QFile file(Folder.filePath(QStringLiteral("Design.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The keys count from 1 and the arrays from 0: in MSG_FSIZE_1_2 the 1 goes with mtError and
    // the 2 is the second font, so 14 lands in DlgFSize[mtError][1].
    file.write("[KXQ_FORMS_PALETTE]\r\n1.1=123\r\n[KXQ_DESIGN]\r\nMSG_COLOR_1=255\r\n"
               "MSG_FSIZE_1_2=14\r\n");
    file.close();

    std::unique_ptr<TKvxMessageForm> form(TKvxMessageForm::CreateNew(nullptr));
    form->InitMsgColors(mtError);
    EXPECT_EQ(form->Tip, mtError);
    EXPECT_EQ(form->DlgColor[mtError], TColor(255));
    EXPECT_EQ(form->DlgFSize[mtError][1], 14);
    // Keys missing from the file leave the defaults: size 11 for the first font and Tahoma for the
    // third.
    EXPECT_EQ(form->DlgFSize[mtError][0], 11);
    EXPECT_EQ(form->DlgFName[mtError][2], QStringLiteral("Tahoma"));

    // The colour picker's choice paints the panels there are and is written back.
    for (TPanel **p : {&form->TopPanel, &form->MsgPanel, &form->BottPanel})
        *p = new TPanel(form.get());
    TPickerSession picker(Runner, false);
    picker.Pick(0x00FF00);
    // The sender decides what is asked: the top panel brings up the colour picker, the message
    // panel the font dialog.
    form->DblClick(form->TopPanel);
    EXPECT_EQ(form->MsgPanel->Color(), TColor(0x00FF00));
    // The bottom panel takes a darker shade worked out from the choice, not the chosen colour
    // itself.
    EXPECT_EQ(form->BottPanel->Color(), DarkenColor(0x00FF00, 15));

    // The font dialog's choice for the message panel (font 2).
    form->DblClick(form->MsgPanel);
    EXPECT_EQ(form->MsgPanel->Font()->Name(), QStringLiteral("Arial"));

    // A sender that is no panel of the form writes nothing.
    form->DblClick(nullptr);

    // A second form knows nothing of the first one's fields, so the values found in it must have
    // come through the file.
    std::unique_ptr<TKvxMessageForm> other(TKvxMessageForm::CreateNew(nullptr));
    other->InitMsgColors(mtError);
    EXPECT_EQ(other->DlgColor[mtError], TColor(0x00FF00));
    EXPECT_EQ(other->DlgFName[mtError][1], QStringLiteral("Arial"));
    EXPECT_EQ(other->DlgFSize[mtError][1], 12);
    EXPECT_EQ(other->DlgFStyle[mtError][1], 1);
    EXPECT_EQ(other->DlgFColor[mtError][1], TColor(0x0000FF));
    ReadFormsPalette();
    // Key 1.1 fills FormsPalette[0][0]. That 123 is still read after the message settings were
    // written shows that writing them keeps the file's other section.
    EXPECT_EQ(FormsPalette[0][0], TColor(123));
    EXPECT_FALSE(QFile::exists(Folder.filePath(QStringLiteral("DESIGN.INI"))));
}

// --- The timed notice -----------------------------------------------------------------------

class KvxTimedMessageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // With the manual clock, time passes only through AdvanceTimerClock, so no test waits for
        // real seconds or depends on the machine's speed.
        SetManualTimerClock(true);
        Owner = std::make_unique<TForm>(nullptr);
        // The button is owned by Owner, so resetting Owner frees it and leaves the Button pointer
        // dangling; a test that does so must not use Button until it is assigned again.
        Button = new TButton(Owner.get());
        Button->SetParent(Owner.get());
        Button->OnClick = [this](QObject *) { ++Clicks; };
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion can leave its notice open. As only one notice
        // shows at a time, a leftover would block the next test's.
        if (TimedMessageForm)
            delete TimedMessageForm.data();
        Application->ProcessMessages();
        SetManualTimerClock(false);
    }
    // One tick of a notice shown with Ticks 5.
    static void Tick()
    {
        // One tick lasts 200 ms for each unit of Ticks, so a notice shown with 5 ticks every 1000
        // ms.
        AdvanceTimerClock(1000);
        Application->ProcessMessages();
    }

    std::unique_ptr<TForm> Owner;
    TButton *Button = nullptr;
    int Clicks = 0;
};

TEST_F(KvxTimedMessageTest, StaysFourTicksAndShowsOnlyOnce)
{
    ShowTimedMessage(5, Button, QPoint(30, 40), 10, 10, faceStopMark);
    // A guarded copy that follows this one form: it turns null when the form is freed, whatever
    // the global pointer holds by then.
    const QPointer<TKvxTimeMessageForm> shown = TimedMessageForm;
    ASSERT_TRUE(shown);
    // The 10 by 10 asked for is raised to 140 by 70 for this face, while the position is kept as
    // given.
    EXPECT_EQ(shown->BoundsRect(), QRect(30, 40, 140, 70));
    EXPECT_TRUE(shown->AlphaBlend());
    EXPECT_EQ(shown->AlphaBlendValue(), 180);
    EXPECT_TRUE(shown->TransparentColor());
    EXPECT_EQ(shown->TransparentColorValue(), clBlack);
    EXPECT_FALSE(shown->Active());

    // A call made while a notice is up is ignored: the first form stays and the new size and face
    // have no effect.
    ShowTimedMessage(5, nullptr, QPoint(0, 0), 300, 300, faceHatch);
    EXPECT_EQ(TimedMessageForm, shown);

    for (int i = 0; i < 3; ++i) {
        Tick();
        EXPECT_TRUE(shown && shown->Visible()) << i;
    }
    Tick();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(TimedMessageForm);
    // Running out of time is not an answer, so the button stays unpressed.
    EXPECT_EQ(Clicks, 0);

    // Other kinds are at least 30 high; Ticks below 1 tick every 200 ms.
    ShowTimedMessage(0, nullptr, QPoint(0, 0), 10, 10, faceHatch);
    ASSERT_TRUE(TimedMessageForm);
    EXPECT_EQ(TimedMessageForm->Height(), 30);
    // A single advance of 800 ms has to run all four ticks that fall due within it, not just one.
    AdvanceTimerClock(4 * 200);
    Application->ProcessMessages();
    EXPECT_FALSE(TimedMessageForm);
}

TEST_F(KvxTimedMessageTest, EnterClosesAtTheNextTickAndClicksAnEnabledButton)
{
    // The row's Clicks is the expected number; the plain Clicks in the loop is the fixture's
    // counter, set back to zero for each row.
    const struct
    {
        bool Enabled;
        int Clicks;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto &c : cases) {
        Clicks = 0;
        Button->SetEnabled(c.Enabled);
        ShowTimedMessage(5, Button, QPoint(0, 0), 150, 80, faceHatch);
        ASSERT_TRUE(TimedMessageForm);
        // Enter is only noted here. The closing and the click both wait for the next tick, so the
        // counter is checked after Tick.
        TimedMessageForm->Perform(WM_KEYDOWN, VK_RETURN, 0);
        Tick();
        EXPECT_FALSE(TimedMessageForm);
        EXPECT_EQ(Clicks, c.Clicks);
    }
}

TEST_F(KvxTimedMessageTest, ButtonFreedWhileTheNoticeShowsIsNotClicked)
{
    ShowTimedMessage(5, Button, QPoint(0, 0), 150, 80, faceHatch);
    const QPointer<TKvxTimeMessageForm> shown = TimedMessageForm;
    ASSERT_TRUE(shown);
    shown->Perform(WM_KEYDOWN, VK_RETURN, 0);
    // Frees the button between Enter and the tick that would click it, so the notice has to notice
    // the loss and not call through a stale pointer.
    Owner.reset();
    Tick();
    EXPECT_FALSE(shown);
    EXPECT_EQ(Clicks, 0);

    // Freed before Enter: Enter has no button to press and the notice runs its four ticks.
    Owner = std::make_unique<TForm>(nullptr);
    Button = new TButton(Owner.get());
    ShowTimedMessage(5, Button, QPoint(0, 0), 150, 80, faceHatch);
    Owner.reset();
    TimedMessageForm->Perform(WM_KEYDOWN, VK_RETURN, 0);
    Tick();
    // Without a button, Enter does not shorten the notice: it outlasts the first tick, and the
    // three below complete the usual four.
    EXPECT_TRUE(TimedMessageForm);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_FALSE(TimedMessageForm);
}

TEST_F(KvxTimedMessageTest, PaintsItsFaceOnARoundOfTheFacesCornerColour)
{
    // The image source has to exist before the notice paints, and it owns the face bitmap, so it
    // is released only after the notice is deleted and the last pixel compared.
    InitKvxImageSource();
    ShowTimedMessage(5, nullptr, QPoint(0, 0), 200, 120, faceHatch);
    ASSERT_TRUE(TimedMessageForm);
    const TBitmap *face = GlobalImageSource->FacesImg()->FacesGetImage(faceHatch);
    ASSERT_TRUE(face && !face->Empty());
    const QImage shot = TimedMessageForm->Handle()->grab().toImage();
    // Resolves system colours and masks off the top byte, so that only the three colour channels
    // are compared.
    const auto rgb = [](TColor c) { return ColorToRGB(c) & 0xFFFFFF; };
    const auto at = [&shot](int x, int y) {
        const QRgb p = shot.pixel(x, y);
        // QRgb keeps red in the third byte and TColor in the lowest, so the channels are repacked
        // before colours are compared.
        return TColor(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
    };
    // Outside the round: the form's black, which the colour key lets through.
    EXPECT_EQ(at(1, 1), clBlack);
    // Inside the round, beside the face: the face's corner colour.
    const int left = (200 - face->Width()) / 2;
    // Guarantees room for the sample taken 5 pixels left of the face; y 60 is half the height of
    // 120, where the round is widest.
    ASSERT_GT(left, 10);
    EXPECT_EQ(rgb(at(left - 5, 60)), rgb(face->Canvas()->Pixels(1, 1)));
    // The face itself, unscaled and centred.
    const int top = (120 - face->Height()) / 2;
    EXPECT_EQ(rgb(at(left + face->Width() / 2, top + face->Height() / 2)),
              rgb(face->Canvas()->Pixels(face->Width() / 2, face->Height() / 2)));
    delete TimedMessageForm.data();
    DoneKvxImageSource();
}
