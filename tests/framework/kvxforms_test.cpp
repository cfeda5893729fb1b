// The framework's base form: the first-show set-up, buttons with the form, translation through
// the form's translation file, the right press on blocked forms, the pattern and the frame mark.

#include "TranslationEditorLog.h"
#include "TranslationFixtures.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxColors.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxPickListCodes.h"
#include "framework/grid/KvxListDlg.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Builds one small form with a panel, a label and three buttons, and uses it to pin down what
// TKvxForm does on its first show, on disabling, on translation, on a right press and when
// painting. Most checks run after Show, because that is when the control tables, the button list
// and the mouse handlers are filled. The tests also steer the form through process-wide switches
// such as the language, the translation mode and the modal runner, so a switch must be set before
// the show or call that reads it.
class TTestKvxForm : public TKvxForm
{
public:
    using TKvxForm::TKvxForm;
    // The three buttons differ on purpose: B1 is plain, B2 carries a hint and B3 starts disabled.
    // All the pointers stay null until BuildComponents runs.
    TButton *B1 = nullptr;
    TButton *B2 = nullptr;
    TButton *B3 = nullptr;
    TLabel *Label1 = nullptr;
    TPanel *Panel1 = nullptr;

protected:
    // Runs inside TForm::Create, so the pointers are filled by the time MakeKvxForm has its form.
    // The control names matter: the tables are checked by them, and the translation rows find
    // their targets through them.
    void BuildComponents() override
    {
        SetBounds(10, 10, 300, 200);
        // Set only so that the first-show test can see creation put it back to false.
        SetTransparentMode(true);
        Panel1 = new TPanel(this);
        Panel1->SetName(QStringLiteral("Panel1"));
        Panel1->SetParent(this);
        Panel1->SetCaption(QStringLiteral("panou"));
        Label1 = new TLabel(this);
        Label1->SetName(QStringLiteral("Label1"));
        // The label hangs on the panel, not on the form, yet its row in ControlsTbl is expected to
        // hold parent 0.
        Label1->SetParent(Panel1);
        Label1->SetCaption(QStringLiteral("eticheta"));
        // Walks the addresses of the members, so each new button lands in its field and not in a
        // loop copy.
        for (TButton **b : {&B1, &B2, &B3}) {
            *b = new TButton(this);
            (*b)->SetParent(this);
        }
        B1->SetName(QStringLiteral("B1"));
        B2->SetName(QStringLiteral("B2"));
        B3->SetName(QStringLiteral("B3"));
        B2->SetLeft(100);
        B3->SetLeft(200);
        B2->SetHint(QStringLiteral("indiciu"));
        // Disabled before the first show, so that the enabling test can tell a restored state from
        // a blanket enable.
        B3->SetEnabled(false);
    }
};

// Returns a form that is built but not yet shown, so a test can still change it before the set-up
// runs. The name is given here because SelfName, the form's own row in the tables and its
// translation file all depend on it.
std::unique_ptr<TTestKvxForm> MakeKvxForm(const QString &name = QStringLiteral("FrmTest"))
{
    std::unique_ptr<TTestKvxForm> form(TForm::Create<TTestKvxForm>(nullptr));
    form->SetName(name);
    form->SetCaption(QStringLiteral("Titlu"));
    return form;
}

// Reads one column from the first record to the last, in the table's current order. It leaves the
// table past its last record, so a caller that wants a certain row must locate it afterwards.
QStringList ColumnValues(TMemTable &table, const char *field)
{
    QStringList values;
    for (table.First(); !table.Eof(); table.Next())
        values << table.FieldByName(QLatin1String(field))->AsString();
    return values;
}

} // namespace

TEST(KvxFormsTest, PatternAlternatesBlackAndWhite)
{
    KvxFormsInit();
    ASSERT_NE(FormsPattern, nullptr);
    // An odd sum of x and y gives white and an even one black: (1,0) sums to 1 and is 0xFFFFFF,
    // (1,1) sums to 2 and is 0.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(FormsPattern->Canvas()->Pixels(x, y), (x + y) % 2 ? 0xFFFFFF : 0)
                << x << "," << y;
    KvxFormsDone();
    EXPECT_EQ(FormsPattern, nullptr);
}

TEST(KvxFormsTest, PickListCodes)
{
    // A # takes at most three digits as a character code, so #1234 becomes character 123 followed
    // by a plain 4. A # with no digit after it is dropped, as in #x and the closing # of a|b#. A
    // bar turns into a line break, while a line break already present stays as it is.
    const struct
    {
        QString In, Out;
    } cases[] = {
        {QStringLiteral("#128"), QString(QChar(128))},
        {QStringLiteral("#x"), QStringLiteral("x")},
        {QStringLiteral("#12#13"), QString(QChar(12)) + QChar(13)},
        {QStringLiteral("#1234"), QString(QChar(123)) + u'4'},
        {QStringLiteral("a|b#"), QStringLiteral("a\r\nb")},
        {QStringLiteral("a\r\n#65"), QStringLiteral("a\r\nA")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodePickListCodes(c.In), c.Out) << c.In.toStdString();
}

TEST(KvxFormsTest, SelfNameIsTheNameUpToItsFirstUnderscore)
{
    // An underscore in first place does not cut, as the result would be empty: _FrmX stays whole.
    // With several underscores the first one decides, so A_B_C gives A.
    const struct
    {
        const char *Name, *Self;
    } cases[] = {
        {"FrmClient_Edit", "FrmClient"}, {"_FrmX", "_FrmX"}, {"Plain", "Plain"}, {"A_B_C", "A"}};
    for (const auto &c : cases) {
        auto form = MakeKvxForm(QLatin1String(c.Name));
        // SelfName is read right after this call on a form that was never shown, so it must not
        // depend on the first show.
        form->GetButtons();
        EXPECT_EQ(form->SelfName, QLatin1String(c.Self));
    }
}

TEST(KvxFormsTest, FirstShowFillsTablesAndListsOnce)
{
    auto form = MakeKvxForm();
    EXPECT_FALSE(form->TransparentMode()) << "the build step's value is reset at creation";
    // PrimaData is true until the first show has done its work. The second show below finds it
    // false and must leave the tables alone.
    EXPECT_TRUE(form->PrimaData);
    form->Show();
    EXPECT_FALSE(form->PrimaData);
    // Six rows: the form itself, its panel, the label inside the panel and the three buttons.
    EXPECT_EQ(ColumnValues(*form->ControlsTbl, "ControlName"),
              QStringList({"B1", "B2", "B3", "FrmTest", "Label1", "Panel1"}));
    EXPECT_EQ(ColumnValues(*form->ParentsTbl, "ControlName"), QStringList({"FrmTest"}));
    // Identities are object ids: the panel's row names the form as parent, the windowless
    // label has none.
    ASSERT_TRUE(
        form->ControlsTbl->Locate(QStringLiteral("ControlName"), QStringLiteral("Panel1"), {}));
    EXPECT_EQ(form->ControlsTbl->FieldByName(QStringLiteral("Parent"))->AsLargeInt(),
              ObjectToId(form.get()));
    EXPECT_EQ(ObjectFromId(form->ControlsTbl->FieldByName(QStringLiteral("Control"))->AsLargeInt()),
              form->Panel1);
    ASSERT_TRUE(
        form->ControlsTbl->Locate(QStringLiteral("ControlName"), QStringLiteral("Label1"), {}));
    EXPECT_EQ(form->ControlsTbl->FieldByName(QStringLiteral("Parent"))->AsLargeInt(), 0);
    // The disabled B3 is counted too.
    EXPECT_EQ(form->Botoane->Count(), 3);

    form->Hide();
    form->Show();
    EXPECT_EQ(form->ControlsTbl->RecordCount(), 6) << "a second show adds nothing";
    EXPECT_EQ(form->Botoane->Count(), 3);
}

TEST(KvxFormsTest, DisablingTheFormDisablesItsButtonsAndEnablingRestoresThem)
{
    auto form = MakeKvxForm();
    form->Show();
    // Lets the pending show events run first, so that the focus request below reaches a window
    // that is really up.
    QApplication::processEvents();
    form->B2->SetFocus();
    ASSERT_TRUE(form->B2->Focused());

    form->SetEnabled(false);
    for (TButton *b : {form->B1, form->B2, form->B3})
        EXPECT_FALSE(b->Enabled()) << b->Name().toStdString();
    // The button that had the focus is remembered at the moment of disabling, since a disabled
    // button cannot keep it.
    EXPECT_EQ(form->FocusButton, form->B2);

    // Asks for the focus while B1 is disabled. This must not displace the remembered B2, which is
    // checked after enabling.
    form->B1->SetFocus();
    form->SetEnabled(true);
    EXPECT_TRUE(form->B1->Enabled());
    EXPECT_TRUE(form->B2->Enabled());
    EXPECT_FALSE(form->B3->Enabled()) << "keeps its own disabled state";
    EXPECT_EQ(form->ActiveControl(), form->B2) << "the focus comes back";

    // With SkipBotoane set, disabling the form leaves its buttons as they are.
    form->SkipBotoane = true;
    form->SetEnabled(false);
    EXPECT_TRUE(form->B1->Enabled());
}

TEST(KvxFormsTest, TranslationReadsTheFormsFileOnlyOutsideTheBaseLanguage)
{
    TTranslationFolder folder;
    // Both languages get the same rows, so when the first form keeps its texts it is not for want
    // of a file. A row holds the control's name, a number and the text; number 1 ends up in the
    // caption and number 2 in the hint.
    for (const char *language : {"RO", "EN"}) {
        TTranslationFolder::Write(QString::fromLatin1(language), QStringLiteral("FrmTest"),
                                  {{"FrmTest", 1, "Test form"},
                                   {"Label1", 1, "label"},
                                   {"B2", 1, "Second"},
                                   {"B2", 2, "hint"}});
    }
    MultiLanguageOn = true;

    {
        auto form = MakeKvxForm();
        form->Show();
        EXPECT_EQ(form->Caption(), QStringLiteral("Titlu")) << "the base language reads nothing";
        EXPECT_EQ(form->ControlsTbl->RecordCount(), 6);
    }

    // Must be set before the next form is shown, because the first show is what reads the
    // translation file.
    CurrentLanguage = QStringLiteral("EN");
    auto form = MakeKvxForm();
    form->Show();
    EXPECT_EQ(form->CurrentReaderT, nullptr) << "only while the set-up runs";
    EXPECT_EQ(form->Caption(), QStringLiteral("Test form"));
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("label"));
    EXPECT_EQ(form->B2->Caption(), QStringLiteral("Second"));
    EXPECT_EQ(form->B2->Hint(), QStringLiteral("hint"));
    EXPECT_EQ(form->Panel1->Caption(), QStringLiteral("panou")) << "a missing text stays";
    EXPECT_EQ(form->ControlsTbl->RecordCount(), 6);

    // The set-up let its reader go: Retranslate reads the file as it is now.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("FrmTest"),
                              {{"Panel1", 1, "panel"}});
    // The new file has a row for Panel1 alone. The panel's text can only come from a fresh read,
    // as the earlier file had none for it.
    form->Retranslate();
    EXPECT_EQ(form->Panel1->Caption(), QStringLiteral("panel"));
    EXPECT_EQ(form->CurrentReaderT, nullptr);
}

TEST(KvxFormsTest, RightPressAnswersAnOpenListDialogWithEscape)
{
    auto form = MakeKvxForm();
    form->Show();
    auto runner = std::make_unique<TScriptedModalRunner>();
    // The runner's ownership moves away on the next line, so this plain pointer is kept to script
    // the answers.
    TScriptedModalRunner *scripted = runner.get();
    SetModalRunner(std::move(runner));
    const bool oldAnswers = RightClickAnswers;
    RightClickAnswers = true;

    TKvxListDlg dialog(nullptr);
    dialog.Sorted = false;
    for (const char *text : {"a", "b"}) {
        auto item = std::make_unique<TKvxListDlgItem>();
        item->Display = QLatin1String(text);
        dialog.Add(std::move(item));
    }
    // Both results are copied out of the callback, because the list window must not be asked once
    // Execute has returned.
    LRESULT answer = 0;
    TModalResult resultAfterPress = mrNone;
    // The next list window sees a right press on the blocked form; it is closed by hand
    // when the press left it open.
    auto pressWhileListIsUp = [&] {
        // Hands over a callback that runs when the next modal window opens, so this must be called
        // before Execute. The callback holds references to the locals above, which therefore have
        // to outlive that call.
        scripted->Answer([&](TCustomForm &list) {
            // The Escape is posted as a key, so the list has to hold the focus to receive it.
            list.SetFocus();
            // This is the message Windows sends for a press on a disabled window: HTERROR in the
            // low word and the mouse message in the high word.
            answer = form->Perform(WM_SETCURSOR, ObjectToId(form.get()),
                                   MakeLParam(static_cast<int>(HTERROR), WM_RBUTTONDOWN));
            // Delivers the posted Escape before the modal result is read; without it the result
            // would still be mrNone.
            QApplication::processEvents();
            resultAfterPress = list.ModalResult();
            if (list.ModalResult() == mrNone)
                list.SetModalResult(mrCancel);
        });
    };
    pressWhileListIsUp();
    // A list closed without a choice gives -1. The message's own answer on the next line is also
    // -1, but there it means the press was handled.
    EXPECT_EQ(dialog.Execute(nullptr), -1);
    EXPECT_EQ(answer, -1);
    EXPECT_NE(resultAfterPress, mrNone) << "the posted Escape closed the window";
    EXPECT_TRUE(scripted->Unanswered().isEmpty());

    // With SkipCloseOnRightClick the press goes on and the list stays open.
    dialog.SkipCloseOnRightClick = true;
    // Each Answer serves one window, so the second Execute needs its own.
    pressWhileListIsUp();
    dialog.Execute(nullptr);
    EXPECT_NE(answer, -1);
    EXPECT_EQ(resultAfterPress, mrNone);

    RightClickAnswers = oldAnswers;
    SetModalRunner(nullptr);
}

TEST(KvxFormsTest, RightPressSendsTheUnshiftedScreenPoint)
{
    class TReceiver : public TForm
    {
    public:
        using TForm::TForm;
        QList<QPoint> Points;
        // Notes the point of each KM_PRESSENTER, then passes every message on so that the form
        // still works as usual.
        void WndProc(TMessage &message) override
        {
            if (message.Msg == KM_PRESSENTER)
                Points << SmallPointToPoint(message.LParam);
            TForm::WndProc(message);
        }
    };
    auto form = MakeKvxForm();
    form->SetWindowState(wsMaximized);
    form->SetLeft(0);
    // The pressed form is made the main form, maximised and at left 0, while another form holds
    // the focus and should get the point.
    Application->SetMainForm(form.get());
    form->Show();
    std::unique_ptr<TReceiver> receiver(TForm::Create<TReceiver>(nullptr));
    receiver->Show();
    receiver->SetFocus();
    ASSERT_EQ(Screen->ActiveForm(), receiver.get());
    // Taken before the press, so the point received can be compared with the real cursor position.
    const QPoint where = QCursor::pos();
    form->Perform(WM_SETCURSOR, ObjectToId(form.get()),
                  MakeLParam(static_cast<int>(HTERROR), WM_RBUTTONDOWN));
    // The point arrives as a posted message, so the queue has to run before the receiver is looked
    // at.
    QApplication::processEvents();
    ASSERT_EQ(receiver->Points.size(), 1);
    EXPECT_EQ(receiver->Points[0], where);
    Application->SetMainForm(nullptr);
}

TEST(KvxFormsTest, PaintedFormShowsTheDottedBackground)
{
    // The pattern has to exist before the form paints, since the dots come from it.
    KvxFormsInit();
    std::unique_ptr<TKvxPaintedForm> form(TForm::Create<TKvxPaintedForm>(nullptr));
    form->SetBounds(0, 0, 80, 60);
    // Colours here hold red in the lowest byte, so 0x0000FF is red, as the expected pixels
    // confirm.
    form->SetColor(0x0000FF);
    form->MustPaint = true;
    form->Show();
    const QImage image = form->Handle()->grab().toImage();
    for (const QPoint p : {QPoint(10, 10), QPoint(11, 10), QPoint(10, 11), QPoint(13, 14)}) {
        // White pattern pixels stay white and black ones take the form's colour: (10,10) sums to
        // 20 and is red, (11,10) sums to 21 and is white.
        const QColor expected = (p.x() + p.y()) % 2 ? QColor(Qt::white) : QColor(Qt::red);
        EXPECT_EQ(image.pixelColor(p), expected) << p.x() << "," << p.y();
    }
    KvxFormsDone();
}

TEST(KvxFormsTest, SizeableFormWithItsOwnFrameGetsTheCornerMark)
{
    auto form = MakeKvxForm();
    form->SetColor(0xFFFFFF);
    form->SetSelfDrawnFrame(true);
    form->SetClientInset(QMargins(7, 7, 7, 7));
    form->Show();
    // The mark sits on the client rectangle grown by the border width.
    int right = 0;
    // Declared outside the loop together with right, because the last check reuses the values of
    // the final pass.
    int bottom = 0;
    for (const int border : {0, 3}) {
        SCOPED_TRACE(border);
        form->SetBorderWidth(border);
        form->Repaint();
        const QImage image = form->Handle()->grab().toImage();
        // For border 0 this gives 293 and 193, for border 3 it gives 296 and 196.
        right = 300 - 7 + border; // first column right of the grown client rectangle
        bottom = 200 - 7 + border;
        EXPECT_EQ(image.pixelColor(right - 1, bottom), QColor(Qt::black));
        // The mark's arms are 34 pixels long. With border 0 the lower one covers columns 259 to
        // 292 of row 193, so 258 must be free; the right one starts at row 159 of column 293.
        EXPECT_EQ(image.pixelColor(right - 34, bottom), QColor(Qt::black));
        EXPECT_NE(image.pixelColor(right - 35, bottom), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(right, bottom - 34), QColor(Qt::black));
        EXPECT_NE(image.pixelColor(right, bottom - 35), QColor(Qt::black));
        // With border 0 the two rectangles are the same, so there is nothing to tell apart. With
        // border 3 the pixel is (291, 193), which was black in the first pass.
        if (border > 0) {
            EXPECT_NE(image.pixelColor(right - border - 2, bottom - border), QColor(Qt::black))
                << "not on the client rectangle itself";
        }
    }

    // Same place as in the last pass, 295 and 196, but a form that cannot be sized must show no
    // mark there.
    form->SetBorderStyle(bsSingle);
    form->Repaint();
    const QImage single = form->Handle()->grab().toImage();
    EXPECT_NE(single.pixelColor(right - 1, bottom), QColor(Qt::black));
}

TEST(KvxFormsTest, PanelsOpenTheTranslationEditorOnARightReleaseOnlyInTranslationMode)
{
    auto form = MakeKvxForm();
    form->Show();
    TTranslationEditorLog editors;
    // The handler is bound at the first show even with the mode off; it decides for itself whether
    // to act.
    ASSERT_TRUE(form->Panel1->OnMouseUp) << "bound at the set-up";
    form->Panel1->OnMouseUp(form->Panel1, mbRight, {}, 0, 0);
    EXPECT_TRUE(editors.Opened.isEmpty()) << "translation editing is off";

    TranslationMode = true;
    // The mode was switched after the set-up, so the form has to be told to prepare its controls
    // again.
    form->PreparaTrad();
    form->Panel1->OnMouseUp(form->Panel1, mbLeft, {}, 0, 0);
    EXPECT_TRUE(editors.Opened.isEmpty());
    // Announces the coming editor to the log before the release that opens it. The entry then
    // names the editor's class, the control and the property.
    editors.Expect();
    form->Panel1->OnMouseUp(form->Panel1, mbRight, {}, 0, 0);
    EXPECT_EQ(editors.Opened, QStringList{"TFrmKvxTrad Panel1.Caption"});

    TranslationMode = false;
    // Run with the mode off, this takes the handler away altogether, unlike the first show, which
    // left it bound.
    form->PreparaTrad();
    EXPECT_FALSE(form->Panel1->OnMouseUp);
}
