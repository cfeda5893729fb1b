// The edit form's macro keys (with the real recorder, its windows answered through the scripted
// modal runner), the record panel's colours, the control pick in record mode, the
// documents-menu numbering and the form actions.

#include "TranslationEditorLog.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/designer/KvxAccel.h"
#include "framework/designer/KvxMemoEdit.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxFormsHooks.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "framework/shell/KvxWindows.h"
#include "framework/sqltools/SQLTools.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdEdits.h"
#include "tests/framework/KvxScriptedBoxes.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/RecorderLines.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A real edit form with just enough controls to tell the cases apart: a button for macros to
// click, an edit two panels deep, and a radio button inside its group. The written macro and the
// expected script lines use the names given in BuildComponents, so renaming a control changes them
// as well.
class TMacroForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;
    TPanel *Outer = nullptr;
    TPanel *Inner = nullptr;
    TEdit *Edit = nullptr;
    TKvxRadioGroup *Group = nullptr;
    TKvxRadioButton *Radio = nullptr;
    TButton *Button = nullptr;

protected:
    // The form's direct children do not overlap, so a screen point falls on one known control:
    // Outer ends at x 320 and y 260, Group starts at x 330 and Button at y 300. Edit spans x 5 to
    // 85 of Inner's 200, which leaves free panel beside it for the picking test.
    void BuildComponents() override
    {
        SetBounds(-1500, 100, 500, 400);
        Button = Make<TButton>(this, QStringLiteral("Button"), QRect(20, 300, 80, 25));
        Outer = Make<TPanel>(this, QStringLiteral("Outer"), QRect(20, 60, 300, 200));
        Inner = Make<TPanel>(Outer, QStringLiteral("Inner"), QRect(10, 10, 200, 150));
        Edit = Make<TEdit>(Inner, QStringLiteral("Edit1"), QRect(5, 5, 80, 20));
        Group = Make<TKvxRadioGroup>(this, QStringLiteral("Group"), QRect(330, 60, 150, 100));
        Radio = Make<TKvxRadioButton>(Group, QStringLiteral("Radio"), QRect(5, 20, 100, 20));
    }

private:
    template<class T>
    T *Make(TWinControl *parent, const QString &name, const QRect &bounds)
    {
        auto *control = new T(this);
        control->SetName(name);
        control->SetParent(parent);
        control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return control;
    }
};

// Gives each test its own temporary program folder, scripted answers for modal windows and the
// makers the edit form needs for recording. TearDown puts back the program folder, the screen
// metrics and the translation flag, which would otherwise carry over to the next test.
class KvxDBEditFormMacrosTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        SetProgramFolder(Folder.path() + QStringLiteral("/"));
        Boxes = std::make_unique<TKvxScriptedBoxes>();
        Screen->SetMetrics(TScreenMetrics{});
        StartModule(QStringLiteral("SQLTools"));
        // The edit forms make their recorders and step panels through the designer's makers.
        KvxAccel::RegisterClasses();
        KvxFormsHooks::NewMacroRecorder.Install(KvxAccel::NewRecorder);
        KvxFormsHooks::NewMacroStepPanel.Install(KvxAccel::NewStepPanel);
    }
    void TearDown() override
    {
        Boxes.reset();
        SetProgramFolder(QString());
        // One test turns this global on and leaves it to TearDown to clear, which also happens
        // when that test ends early.
        TranslationMode = false;
        Screen->SetMetrics(std::nullopt);
    }
    // The name ends up in the generated test script. The tag has to be in place before a key is
    // sent, because the value -999999 makes the form ignore F7 and F8. The caller owns the form
    // and shows it itself.
    std::unique_ptr<TMacroForm> Make(qint64 tag = 0)
    {
        std::unique_ptr<TMacroForm> form(TForm::Create<TMacroForm>(nullptr));
        form->SetName(QStringLiteral("FrmMacro"));
        form->SetTag(tag);
        form->SkipDesignSaveOnClose = true;
        return form;
    }
    // A macro "Default" of one Click step on the form's button.
    void WriteClickMacro(TMacroForm &form)
    {
        TMemTable table(nullptr);
        KvxAccel::MakeStepTable(table, true);
        // "Button" is the component name set in BuildComponents; it ties the step to the control
        // whose clicks the tests count.
        table.AppendRecord(
            {10, QStringLiteral("Button"), int(recButton), QString(), QString(), 0, 0});
        const QString folder = form.GetAccelObj()->TablePath;
        ForceDirectories(folder);
        table.SaveToFile(folder + QStringLiteral("Default.FDS"));
    }
    // Answers the next macro window by setting its modal result.
    void AnswerMacroWindow(TModalResult result, bool *shown = nullptr)
    {
        // The lambda runs later, when the window opens, so whatever shown points to must still be
        // alive then. If no window opens, the flag keeps the caller's value, which is how a test
        // notices it.
        Boxes->Runner->Answer([result, shown](TCustomForm &form) {
            EXPECT_NE(qobject_cast<TKvxMemoEditFrm *>(&form), nullptr);
            if (shown)
                *shown = true;
            static_cast<TKvxMemoEditFrm &>(form).Modificat = false;
            form.SetModalResult(result);
        });
    }

    QTemporaryDir Folder;
    std::unique_ptr<TKvxScriptedBoxes> Boxes;
};

QString RecText(TPanel *panel)
{
    const auto *text = qobject_cast<TLabel *>(panel->FindComponent(QStringLiteral("RecText")));
    return text ? text->Caption() : QString();
}

QRgb PanelPixel(TPanel *panel)
{
    // The mask drops the alpha byte, so an opaque 0xFFFC7C7C compares equal to the plain colour
    // 0xFC7C7C.
    return panel->Handle()->grab().toImage().pixel(1, 1) & 0xFFFFFF;
}

} // namespace

TEST_F(KvxDBEditFormMacrosTest, F7AndF8Table)
{
    enum TStart { Off, Record, Play };
    // What the macro window answers (0: it must not show) and whether a macro file exists.
    const struct
    {
        const char *What;
        TStart Start;
        WORD Key;
        TShiftState Shift;
        qint64 Tag;
        TModalResult Window;
        bool Macro;
        // From here on the fields hold the expected result: the two modes after the key, whether
        // the handler set the key to 0, and how often the button was clicked.
        bool Recording;
        bool Playing;
        bool Consumed;
        int Clicks;
    } cases[] = {
        {"F7 starts recording", Off, VK_F7, {}, 0, mrOk, false, true, false, true, 0},
        {"F7, macro window cancelled", Off, VK_F7, {}, 0, mrCancel, false, false, false, true, 0},
        {"F7 without a recording", Record, VK_F7, {}, 0, 0, false, false, false, true, 0},
        {"F7 while playing", Play, VK_F7, {}, 0, 0, false, false, true, false, 0},
        {"F8 records nothing on a plain edit",
         Record,
         VK_F8,
         {},
         0,
         0,
         false,
         true,
         false,
         true,
         0},
        {"F8 plays", Off, VK_F8, {}, 0, 0, true, false, false, true, 1},
        {"F8 without macro", Off, VK_F8, {}, 0, 0, false, false, false, true, 0},
        {"F8 while playing", Play, VK_F8, {}, 0, 0, true, false, true, false, 0},
        {"Shift+F7", Off, VK_F7, ssShift, 0, 0, false, false, false, false, 0},
        {"Ctrl+F8", Off, VK_F8, ssCtrl, 0, 0, true, false, false, false, 0},
        {"Tag -999999, F7", Off, VK_F7, {}, -999999, 0, false, false, false, false, 0},
        {"Tag -999999, F8", Record, VK_F8, {}, -999999, 0, false, true, false, false, 0},
    };
    for (const auto &c : cases) {
        auto form = Make(c.Tag);
        form->Show();
        // The cases share one program folder, so a macro file written for one would still be there
        // for the next: "F8 without macro" follows "F8 plays" and has to find none.
        QDir(form->GetAccelObj()->TablePath).removeRecursively();
        if (c.Macro)
            WriteClickMacro(*form);
        int clicks = 0;
        form->Button->OnClick = [&clicks](QObject *) { ++clicks; };
        form->SetActiveControl(form->Edit);
        // Setting the flags directly skips the macro window that starting with F7 would open. A
        // case that starts in Record thus has no recording behind it, and F7 then ends the mode
        // without asking anything.
        form->KX_RecordMODE = c.Start == Record;
        form->KX_PlayMODE = c.Start == Play;
        bool shown = false;
        if (c.Window)
            AnswerMacroWindow(c.Window, &shown);
        // KeyDown takes the key by reference and sets it to 0 once handled, so it gets a copy and
        // not the constant table entry.
        WORD key = c.Key;
        form->KeyDown(key, c.Shift);
        EXPECT_EQ(form->KX_RecordMODE, c.Recording) << c.What;
        EXPECT_EQ(form->KX_PlayMODE, c.Playing) << c.What;
        EXPECT_EQ(key == 0, c.Consumed) << c.What;
        EXPECT_EQ(shown, c.Window != 0) << c.What;
        EXPECT_EQ(clicks, c.Clicks) << c.What;
        // The F8 cases are left out because their record flag was set by hand and not through F7,
        // the key that brings up the panel.
        if (c.Tag == 0 && c.Key == VK_F7 && c.Start != Play) {
            EXPECT_EQ(form->RecPanel->Visible(), c.Recording) << c.What;
        }
        form->KX_RecordMODE = false;
    }
}

// An error in a macro step travels through KeyDown to the caller, but play mode and its panel must
// be gone by then; otherwise the form would go on ignoring F7 and F8 as it does while playing.
TEST_F(KvxDBEditFormMacrosTest, PlayThatRaisesStillLeavesPlayMode)
{
    auto form = Make();
    form->Show();
    WriteClickMacro(*form);
    form->Button->OnClick = [](QObject *) { throw Exception(QStringLiteral("pas esuat")); };
    WORD key = VK_F8;
    EXPECT_THROW(form->KeyDown(key, {}), Exception);
    EXPECT_FALSE(form->KX_PlayMODE);
    EXPECT_FALSE(form->RecPanel->Visible());
}

TEST_F(KvxDBEditFormMacrosTest, AFormOpenedByAPlayingMacroPlaysAtItsFirstActivation)
{
    auto form = Make();
    form->Show();
    WriteClickMacro(*form);
    int clicks = 0;
    form->Button->OnClick = [&clicks](QObject *) { ++clicks; };
    // Delivers any activation that Show has queued, so it cannot arrive later and use up the first
    // activation that the next lines set up by hand.
    QApplication::processEvents();
    form->Activated = false;
    // Set before the activation, this flag marks the form as opened by a playing macro; the
    // activation then plays the macro once and clears it.
    form->KX_PlayMODE = true;
    form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(form->Activated);
    EXPECT_FALSE(form->KX_PlayMODE);

    // Later activations play nothing, and a form not opened by a macro plays nothing.
    form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    // This form differs in that KX_PlayMODE is not set. Both buttons add to the same counter, so
    // the final 1 covers the second activation above and this form together.
    auto plain = Make();
    plain->Show();
    QApplication::processEvents();
    plain->Activated = false;
    plain->Button->OnClick = [&clicks](QObject *) { ++clicks; };
    plain->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KvxDBEditFormMacrosTest, RecordPanelShowsTheModeOverTheTitleBar)
{
    auto form = Make();
    form->Show();
    ASSERT_NE(form->RecPanel, nullptr);
    EXPECT_FALSE(form->RecPanel->Visible());
    AnswerMacroWindow(mrOk);
    WORD key = VK_F7;
    form->KeyDown(key, {});
    TPanel *panel = form->RecPanel;
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(RecText(panel),
              QStringLiteral("RecordMode: WIZZARD = Default;   Inregistreaza controlul cu < F8 >"));
    EXPECT_EQ(panel->Width(), form->TitleBar()->Width() - 5);
    EXPECT_EQ(PanelPixel(panel), 0xFC7C7Cu);
    EXPECT_TRUE(form->BRecord->Visible());
    EXPECT_EQ(form->BRecord->Caption(), QStringLiteral("STOP RecordMode"));
    // The text ends where the stop button begins.
    const auto *text = qobject_cast<TControl *>(panel->FindComponent(QStringLiteral("RecText")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Left() + text->Width(), form->BRecord->Left());

    // Its stop button acts as F7: the macro window's save mode answers Cancel and recording
    // ends.
    AnswerMacroWindow(mrCancel);
    form->BRecord->OnClick(form->BRecord);
    EXPECT_FALSE(form->KX_RecordMODE);
    EXPECT_FALSE(panel->Visible());

    // Called directly, without a macro running: the same panel changes its text and colour, and
    // the stop button goes away because it belongs to recording.
    form->ShowPlayMode();
    EXPECT_EQ(RecText(panel), QStringLiteral("PlayMode: WIZZARD = Default"));
    EXPECT_EQ(PanelPixel(panel), 0x7CC280u);
    EXPECT_FALSE(form->BRecord->Visible());
    form->KillWizard();
    EXPECT_FALSE(form->KX_PlayMODE);
    EXPECT_FALSE(panel->Visible());
}

TEST_F(KvxDBEditFormMacrosTest, RecordModePicksTheControlUnderTheScreenPoint)
{
    // The main form covers x from -1920 to 0, so the edit form at -1500 lies wholly left of the
    // screen origin. The point sent in the message then has a negative x, about -1462 for the edit
    // (-1500 + 20 + 10 + 5 + 3), and must keep its sign when packed into lParam.
    std::unique_ptr<TForm> main(TForm::Create<TForm>(nullptr));
    main->SetBounds(-1920, 0, 1920, 1000);
    QPointer<TCustomForm> previousMain = Application->MainForm();
    Application->SetMainForm(main.get());
    auto form = Make();
    form->Show();
    form->SetBounds(-1500, 100, 500, 400);
    // The recorded control is the one made active before F8; the choice list it opens is
    // cancelled.
    const auto press = [&](TWinControl *at, QPoint offset) {
        // Cleared before each press, so the control returned was picked by this press and not by
        // the one before.
        form->SetActiveControl(nullptr);
        if (form->KX_RecordMODE && qobject_cast<TKvxRadioGroup *>(at->Parent()))
            Boxes->Runner->AnswerWith(mrCancel);
        form->Perform(KM_PRESSENTER, 0, PointToLParam(at->ClientToScreen(offset)));
        return form->ActiveControl();
    };
    // Outside record mode nothing is picked.
    EXPECT_EQ(press(form->Edit, {3, 3}), nullptr);

    form->KX_RecordMODE = true;
    EXPECT_EQ(press(form->Edit, {3, 3}), form->Edit);
    EXPECT_EQ(form->ActiveControl(), form->Edit);
    // Beside the edit, inside the inner panel: the panel.
    EXPECT_EQ(press(form->Edit, {90, 3}), form->Inner);
    // A radio button stands for its group.
    EXPECT_EQ(press(form->Radio, {2, 2}), form->Group);
    // The main form made here is destroyed when the test ends, so the application must let go of
    // it first.
    Application->SetMainForm(previousMain);
}

TEST_F(KvxDBEditFormMacrosTest, DocumentsMenuIsNumbered)
{
    auto form = Make();
    auto *menu = new TPopupMenu(form.get());
    const auto add = [&](TMenuItem *parent, const QString &caption, qint64 tag) {
        auto *item = new TMenuItem(form.get());
        item->SetCaption(caption);
        item->SetTag(tag);
        parent->Add(item);
        return item;
    };
    TMenuItem *factura = add(menu->Items(), QStringLiteral("Factura"), 7);
    TMenuItem *plain = add(menu->Items(), QStringLiteral("Fara numar"), 0);
    TMenuItem *sub = add(menu->Items(), QStringLiteral("Altele"), 3);
    TMenuItem *aviz = add(sub, QStringLiteral("Aviz"), 12);
    // Numbers the captions in place from the tags, right-aligned to two places: 7 gives " 7 - "
    // and 12 gives "12 - ". Tag 0 means no number. An item with children keeps its caption even
    // with a tag, here 3, but its children are numbered, so the tree has to be complete before
    // this call.
    form->Design_SetPopupDocs(menu);
    EXPECT_EQ(form->PopupDocs, menu);
    EXPECT_EQ(factura->Caption(), QStringLiteral(" 7 - Factura"));
    EXPECT_EQ(plain->Caption(), QStringLiteral("Fara numar"));
    EXPECT_EQ(sub->Caption(), QStringLiteral("Altele"));
    EXPECT_EQ(aviz->Caption(), QStringLiteral("12 - Aviz"));
}

// The button's ImageIndex is the action: 10000 plus n, from 1 up, runs the documents-menu item
// with Tag n, so 10002 reaches Tag 2. Results are seen in two places: menu handlers append to ran,
// and form actions end in a message box.
TEST_F(KvxDBEditFormMacrosTest, ActionNumbersRunAGridOrAMenuItemNotWhileEditing)
{
    auto form = Make();
    TMemTable table(nullptr);
    table.FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
    table.CreateDataSet();
    table.AppendRecord({1});
    form->MainSource->SetDataSet(&table);
    QStringList ran;
    // A form action opens the grid form; a table that is no document's gives it no rows.
    // The fixture's boxes give way to ones that expect every answer used.
    Boxes.reset();
    Boxes = std::make_unique<TKvxScriptedBoxes>(true);
    TKvxScriptedBoxes &boxes = *Boxes;
    for (int i = 0; i < 3; ++i)
        boxes.Answer(mrOk);
    auto *menu = new TPopupMenu(form.get());
    auto *sub = new TMenuItem(form.get());
    // The sub-menu carries the same tag as a leaf added after it, so a search that stopped at the
    // first matching tag would end here, on an item with no handler.
    sub->SetTag(1);
    menu->Items()->Add(sub);
    const auto leaf = [&](TMenuItem *parent, qint64 tag, bool handler) {
        auto *item = new TMenuItem(form.get());
        item->SetTag(tag);
        if (handler)
            item->OnClick = [&ran, tag](QObject *sender) {
                ran << QStringLiteral("item %1 %2").arg(tag).arg(sender != nullptr);
            };
        parent->Add(item);
    };
    leaf(sub, 2, true);
    leaf(menu->Items(), 1, true);
    leaf(menu->Items(), 5, false);
    const auto click = [&](int action) {
        TComponent button(nullptr);
        button.setProperty("ImageIndex", action);
        form->Design_GlassButtonClick(&button);
    };
    // Without a documents menu only form actions run.
    click(10001);
    click(10000);
    click(3);
    form->Design_SetPopupDocs(menu);
    click(10001); // the leaf with Tag 1, not the sub-menu that carries it
    click(10002); // found inside the sub-menu
    click(10005); // no handler
    click(10009); // no such item
    // From here until Cancel the record is being edited, and 10001, which ran its item a moment
    // ago, must add nothing to ran.
    table.Edit();
    click(10001);
    click(10000);
    table.Cancel();
    // 10001 is clicked three times but appears once: it runs no item before the menu is set or
    // during the edit. 10005 and 10009 add nothing either.
    EXPECT_EQ(ran, (QStringList{"item 1 1", "item 2 1"}));
    ASSERT_EQ(boxes.Shown.size(), 3u);
    for (const auto &box : boxes.Shown) {
        EXPECT_EQ(box.Text, QStringLiteral("Nu sunt date de afisat.."));
        EXPECT_EQ(box.Caption, QStringLiteral("CustomSQL"));
    }
    // The table is declared after the form and so is destroyed first; the form's data source must
    // not still point to it then.
    form->MainSource->SetDataSet(nullptr);
}

// The form asks its first record navigator: Add's enabled state, and Exit enabled again while
// the application closes.
TEST_F(KvxDBEditFormMacrosTest, HasBtnAddAndEnableBtnIesireReachTheFormsNavigator)
{
    auto form = Make();
    EXPECT_TRUE(form->HasBtnAdd()) << "without a navigator";
    // The form is both owner and parent, and none of its fields is assigned: it has to find the
    // navigator by itself.
    auto *navigator = new TKvxDBDefNavigatorToolbar(form.get());
    navigator->SetParent(form.get());
    ASSERT_NE(navigator->BtnAdd(), nullptr);
    navigator->BtnAdd()->SetEnabled(false);
    EXPECT_FALSE(form->HasBtnAdd());
    navigator->BtnAdd()->SetEnabled(true);
    EXPECT_TRUE(form->HasBtnAdd());

    navigator->BtnIesire()->SetEnabled(false);
    form->EnableBtnIesire();
    EXPECT_FALSE(navigator->BtnIesire()->Enabled()) << "only while the application closes";
    // The flag is global, so it is raised for this one call and lowered before the check.
    g_AppClosing = true;
    form->EnableBtnIesire();
    g_AppClosing = false;
    EXPECT_TRUE(navigator->BtnIesire()->Enabled());
}

TEST_F(KvxDBEditFormMacrosTest, PanelMouseDownTranslatesOnlyInTranslationMode)
{
    auto form = Make();
    form->Outer->SetCaption(QStringLiteral("Exterior"));
    // One editor window is expected although three clicks follow: a right click outside the mode,
    // then a left and a right click within it, of which only the last may open the editor.
    TTranslationEditorLog editors(Boxes->Runner);
    editors.Expect();
    form->PanelMouseDown(form->Outer, mbRight, {}, 1, 1);
    TranslationMode = true;
    form->PanelMouseDown(form->Outer, mbLeft, {}, 1, 1);
    form->PanelMouseDown(form->Outer, mbRight, {}, 1, 1);
    EXPECT_EQ(editors.Opened, QStringList{"TFrmKvxTrad Outer.Caption"});
}

TEST_F(KvxDBEditFormMacrosTest, TestScriptProcedureDeclaresTheScriptedControls)
{
    auto form = Make();
    const RecorderLines recorder;
    // Both flags are global and TearDown does not touch them, so they are cleared as soon as the
    // lines have been produced, ahead of the check.
    AutoTestMode = true;
    AutoTestGenerate = true;
    // The path in each declaration follows the parents from the form down, as Outer.Inner.Edit1
    // shows, while the Case label is the control's name in capitals, EDIT1.
    form->VomitaControale();
    AutoTestMode = false;
    AutoTestGenerate = false;
    // The recorder's own declaration lines, sorted: the button, the edit inside the nested
    // panels and the radio group; panels and the lone radio button are not scripted.
    EXPECT_EQ(recorder.Lines(),
              (QStringList{
                  " ",
                  "Procedure FrmMacro(ObjName, Valoare, Obs : String);",
                  "Var Obj: OBjects;",
                  "begin ",
                  "  Case ObjName of ",
                  "      'BUTTON' :\t Obj := Aliases.KXQ.FrmMacro.Button;   // TButton",
                  "      'EDIT1' :\t Obj := Aliases.KXQ.FrmMacro.Outer.Inner.Edit1;   // TEdit",
                  "      'GROUP' :\t Obj := Aliases.KXQ.FrmMacro.Group;   // TKvxRadioGroup",
                  "  end;",
                  "  SolveObj(Obj, Obj.ClassName, Valoare, Obs);",
                  "end; ",
              }));
}

#include "kvxdbeditformmacros_test.moc"
