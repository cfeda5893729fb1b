// The edit form's macro keys (against a recording fake recorder), the record panel's colours,
// the control pick in record mode, the documents-menu numbering and the form actions.

#include "KvxScriptedBoxes.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxDBEditFormHooks.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "framework/shell/KvxWindows.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdEdits.h"
#include "tests/support/RecorderLines.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// What the fake recorder answers.
struct TRecorderScript
{
    bool MakeStruct = true;
    int Save = 0;
    bool Load = true;
    bool PlayRaises = false;
};

// A fake recorder: answers from a script and records every call.
class TFakeAccellObj : public TAccellObj
{
public:
    using TScript = TRecorderScript;
    static inline TScript Next;
    static inline QStringList Calls;
    static inline QPointer<TComponent> Recorded;
    static inline bool WholeAtSave = false;

    using TAccellObj::TAccellObj;
    bool MakeStruct() override
    {
        Calls << "MakeStruct";
        TableName = QStringLiteral("Macro1");
        return Next.MakeStruct;
    }
    int Save() override
    {
        Calls << "Save";
        auto *form = qobject_cast<TKvxDBEditForm *>(Owner());
        WholeAtSave = form && form->RecPanel && form->MainSource && form->BRecord;
        return Next.Save;
    }
    bool Load() override
    {
        Calls << "Load";
        return Next.Load;
    }
    void Execute(bool &playMode) override
    {
        Calls << (playMode ? "Execute playing" : "Execute");
        if (Next.PlayRaises)
            throw Exception(QStringLiteral("pas esuat"));
        playMode = false;
    }
    void DoRec(TComponent *control) override
    {
        Calls << "DoRec";
        Recorded = control;
    }
};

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

protected:
    void BuildComponents() override
    {
        SetBounds(-1500, 100, 500, 400);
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

class KvxDBEditFormMacrosTest : public testing::Test
{
protected:
    void SetUp() override
    {
        AccellObjFactory = [](TComponent *owner) -> std::unique_ptr<TAccellObj> {
            return std::make_unique<TFakeAccellObj>(owner);
        };
        TFakeAccellObj::Next = {};
        TFakeAccellObj::Calls.clear();
        TFakeAccellObj::Recorded = nullptr;
        Screen->SetMetrics(TScreenMetrics{});
    }
    void TearDown() override
    {
        AccellObjFactory = nullptr;
        TranslationMode = false;
        Screen->SetMetrics(std::nullopt);
    }
    std::unique_ptr<TMacroForm> Make(qint64 tag = 0)
    {
        std::unique_ptr<TMacroForm> form(TForm::Create<TMacroForm>(nullptr));
        form->SetName(QStringLiteral("FrmMacro"));
        form->SetTag(tag);
        form->SkipDesignSaveOnClose = true;
        return form;
    }
};

QRgb PanelPixel(TPanel *panel)
{
    return panel->Handle()->grab().toImage().pixel(1, 1) & 0xFFFFFF;
}

} // namespace

TEST_F(KvxDBEditFormMacrosTest, F7AndF8Table)
{
    enum TStart { Off, Record, RecordNoObj, Play };
    const struct
    {
        const char *What;
        TStart Start;
        WORD Key;
        TShiftState Shift;
        qint64 Tag;
        TFakeAccellObj::TScript Answers;
        bool Recording;
        bool Playing;
        bool Consumed;
        QStringList Calls;
    } cases[] = {
        {"F7 starts recording", Off, VK_F7, {}, 0, {}, true, false, true, {"MakeStruct"}},
        {"F7, macro list cancelled",
         Off,
         VK_F7,
         {},
         0,
         {false},
         false,
         false,
         true,
         {"MakeStruct"}},
        {"F7 stops recording", Record, VK_F7, {}, 0, {}, false, false, true, {"Save"}},
        {"F7, list answers 1", Record, VK_F7, {}, 0, {true, 1}, true, false, true, {"Save"}},
        {"F7 without recorder", RecordNoObj, VK_F7, {}, 0, {}, false, false, true, {}},
        {"F7 while playing", Play, VK_F7, {}, 0, {}, false, true, false, {}},
        {"F8 records a step", Record, VK_F8, {}, 0, {}, true, false, true, {"DoRec"}},
        {"F8 plays", Off, VK_F8, {}, 0, {}, false, false, true, {"Load", "Execute playing"}},
        {"F8 without macro", Off, VK_F8, {}, 0, {true, 0, false}, false, false, true, {"Load"}},
        {"F8 while playing", Play, VK_F8, {}, 0, {}, false, true, false, {}},
        {"Shift+F7", Off, VK_F7, ssShift, 0, {}, false, false, false, {}},
        {"Ctrl+F8", Off, VK_F8, ssCtrl, 0, {}, false, false, false, {}},
        {"Tag -999999, F7", Off, VK_F7, {}, -999999, {}, false, false, false, {}},
        {"Tag -999999, F8", Record, VK_F8, {}, -999999, {}, true, false, false, {}},
    };
    for (const auto &c : cases) {
        auto form = Make(c.Tag);
        form->Show();
        if (c.Start == Record || c.Start == Play)
            form->GetAccelObj();
        form->KX_RecordMODE = c.Start == Record || c.Start == RecordNoObj;
        form->KX_PlayMODE = c.Start == Play;
        TFakeAccellObj::Next = c.Answers;
        TFakeAccellObj::Calls.clear();
        WORD key = c.Key;
        form->KeyDown(key, c.Shift);
        EXPECT_EQ(form->KX_RecordMODE, c.Recording) << c.What;
        EXPECT_EQ(form->KX_PlayMODE, c.Playing) << c.What;
        EXPECT_EQ(key == 0, c.Consumed) << c.What;
        EXPECT_EQ(TFakeAccellObj::Calls, c.Calls) << c.What;
        if (c.Tag == 0 && c.Key == VK_F7 && c.Start != Play) {
            EXPECT_EQ(form->RecPanel->Visible(), c.Recording) << c.What;
        }
    }
}

TEST_F(KvxDBEditFormMacrosTest, PlayThatRaisesStillLeavesPlayMode)
{
    auto form = Make();
    form->Show();
    TFakeAccellObj::Next.PlayRaises = true;
    WORD key = VK_F8;
    EXPECT_THROW(form->KeyDown(key, {}), Exception);
    EXPECT_FALSE(form->KX_PlayMODE);
    EXPECT_FALSE(form->RecPanel->Visible());
}

TEST_F(KvxDBEditFormMacrosTest, AFormOpenedByAPlayingMacroPlaysAtItsFirstActivation)
{
    auto form = Make();
    form->Show();
    QApplication::processEvents();
    form->Activated = false;
    form->KX_PlayMODE = true;
    form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(TFakeAccellObj::Calls, (QStringList{"Load", "Execute playing"}));
    EXPECT_TRUE(form->Activated);
    EXPECT_FALSE(form->KX_PlayMODE);

    // Later activations play nothing, and a form not opened by a macro loads nothing.
    TFakeAccellObj::Calls.clear();
    form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    auto plain = Make();
    plain->Show();
    QApplication::processEvents();
    plain->Activated = false;
    plain->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(TFakeAccellObj::Calls.isEmpty());
}

TEST_F(KvxDBEditFormMacrosTest, RecordPanelShowsTheModeOverTheTitleBar)
{
    auto form = Make();
    form->Show();
    ASSERT_NE(form->RecPanel, nullptr);
    EXPECT_FALSE(form->RecPanel->Visible());
    WORD key = VK_F7;
    form->KeyDown(key, {});
    TPanel *panel = form->RecPanel;
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Caption(),
              QStringLiteral("RecordMode: WIZZARD = Macro1;   Inregistreaza controlul cu < F8 >"));
    EXPECT_EQ(panel->Width(), form->TitleBar()->Width() - 5);
    EXPECT_EQ(PanelPixel(panel), 0xFC7C7Cu);
    EXPECT_TRUE(form->BRecord->Visible());
    EXPECT_EQ(form->BRecord->Caption(), QStringLiteral("STOP RecordMode"));

    // Its stop button acts as F7: the macro list answers 0 and recording ends.
    form->BRecord->OnClick(form->BRecord);
    EXPECT_FALSE(form->KX_RecordMODE);
    EXPECT_FALSE(panel->Visible());

    form->ShowPlayMode();
    EXPECT_EQ(panel->Caption(), QStringLiteral("PlayMode: WIZZARD = Macro1"));
    EXPECT_EQ(PanelPixel(panel), 0x7CC280u);
    EXPECT_FALSE(form->BRecord->Visible());
    form->KillWizard();
    EXPECT_FALSE(form->KX_PlayMODE);
    EXPECT_FALSE(panel->Visible());
}

TEST_F(KvxDBEditFormMacrosTest, RecordModePicksTheControlUnderTheScreenPoint)
{
    std::unique_ptr<TForm> main(TForm::Create<TForm>(nullptr));
    main->SetBounds(-1920, 0, 1920, 1000);
    QPointer<TCustomForm> previousMain = Application->MainForm();
    Application->SetMainForm(main.get());
    auto form = Make();
    form->Show();
    form->SetBounds(-1500, 100, 500, 400);
    const auto press = [&](TWinControl *at, QPoint offset) {
        TFakeAccellObj::Recorded = nullptr;
        form->Perform(KM_PRESSENTER, 0, PointToLParam(at->ClientToScreen(offset)));
        return TFakeAccellObj::Recorded.data();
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
    form->Design_SetPopupDocs(menu);
    EXPECT_EQ(form->PopupDocs, menu);
    EXPECT_EQ(factura->Caption(), QStringLiteral(" 7 - Factura"));
    EXPECT_EQ(plain->Caption(), QStringLiteral("Fara numar"));
    EXPECT_EQ(sub->Caption(), QStringLiteral("Altele"));
    EXPECT_EQ(aviz->Caption(), QStringLiteral("12 - Aviz"));
}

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
    TKvxScriptedBoxes boxes(true);
    for (int i = 0; i < 3; ++i)
        boxes.Answer(mrOk);
    auto *menu = new TPopupMenu(form.get());
    auto *sub = new TMenuItem(form.get());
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
    table.Edit();
    click(10001);
    click(10000);
    table.Cancel();
    EXPECT_EQ(ran, (QStringList{"item 1 1", "item 2 1"}));
    ASSERT_EQ(boxes.Shown.size(), 3u);
    for (const auto &box : boxes.Shown) {
        EXPECT_EQ(box.Text, QStringLiteral("Nu sunt date de afisat.."));
        EXPECT_EQ(box.Caption, QStringLiteral("CustomSQL"));
    }
    form->MainSource->SetDataSet(nullptr);
}

TEST_F(KvxDBEditFormMacrosTest, DestroyingARecordingFormSavesWhileTheFormIsWhole)
{
    {
        auto form = Make();
        form->GetAccelObj();
        form->KX_RecordMODE = true;
        TFakeAccellObj::Calls.clear();
        TFakeAccellObj::WholeAtSave = false;
    }
    EXPECT_EQ(TFakeAccellObj::Calls, QStringList{"Save"});
    // The save may show the macro list: the form's parts are still there then.
    EXPECT_TRUE(TFakeAccellObj::WholeAtSave);
    TFakeAccellObj::Calls.clear();
    {
        auto form = Make();
        form->GetAccelObj();
    }
    EXPECT_TRUE(TFakeAccellObj::Calls.isEmpty()) << "nothing recorded, nothing saved";
}

// The form asks its first record navigator: Add's enabled state, and Exit enabled again while
// the application closes.
TEST_F(KvxDBEditFormMacrosTest, HasBtnAddAndEnableBtnIesireReachTheFormsNavigator)
{
    auto form = Make();
    EXPECT_TRUE(form->HasBtnAdd()) << "without a navigator";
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
    g_AppClosing = true;
    form->EnableBtnIesire();
    g_AppClosing = false;
    EXPECT_TRUE(navigator->BtnIesire()->Enabled());
}

TEST_F(KvxDBEditFormMacrosTest, PanelMouseDownTranslatesOnlyInTranslationMode)
{
    auto form = Make();
    QList<TComponent *> opened;
    const auto previous = TranslateObjectHook;
    TranslateObjectHook = [&](TComponent *object) { opened << object; };
    form->PanelMouseDown(form->Outer, mbRight, {}, 1, 1);
    TranslationMode = true;
    form->PanelMouseDown(form->Outer, mbLeft, {}, 1, 1);
    form->PanelMouseDown(form->Outer, mbRight, {}, 1, 1);
    TranslateObjectHook = previous;
    EXPECT_EQ(opened, QList<TComponent *>{form->Outer});
}

TEST_F(KvxDBEditFormMacrosTest, TestScriptProcedureDeclaresTheScriptedControls)
{
    auto form = Make();
    const RecorderLines recorder;
    AutoTestMode = true;
    AutoTestGenerate = true;
    form->VomitaControale();
    AutoTestMode = false;
    AutoTestGenerate = false;
    // The recorder's own declaration lines, sorted: the edit inside the nested panels and the
    // radio group; panels and the lone radio button are not scripted.
    EXPECT_EQ(recorder.Lines(),
              (QStringList{
                  " ",
                  "Procedure FrmMacro(ObjName, Valoare, Obs : String);",
                  "Var Obj: OBjects;",
                  "begin ",
                  "  Case ObjName of ",
                  "      'EDIT1' :\t Obj := Aliases.KXQ.FrmMacro.Outer.Inner.Edit1;   // TEdit",
                  "      'GROUP' :\t Obj := Aliases.KXQ.FrmMacro.Group;   // TKvxRadioGroup",
                  "  end;",
                  "  SolveObj(Obj, Obj.ClassName, Valoare, Obs);",
                  "end; ",
              }));
}

#include "kvxdbeditformmacros_test.moc"
