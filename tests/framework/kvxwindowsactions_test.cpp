// The main window's shell actions: the recorded menu captions and buttons, translation from the
// form translation file, the buttons following the window's enabled state, the theme on the
// interface parts, the touch-button panels, the PostgreSQL check list and the change log written
// when the window goes.

#include "KvxMainWndFixture.h"
#include "TranslationFixtures.h"

#include "framework/base/MLCtrl32.h"
#include "framework/base/Ml.h"
#include "framework/base/Ml0.h"
#include "framework/base/Ml1.h"
#include "framework/base/Ml2.h"
#include "framework/base/Ml3.h"
#include "framework/base/Ml4.h"
#include "framework/base/Ml5.h"
#include "framework/base/Ml6.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/grid/KvxTradEditors.h"
#include "framework/shell/KvxActionMainMenu.h"
#include "framework/shell/KvxTreeHolder.h"
#include "framework/shell/KvxWindows.h"
#include "framework/shell/KvxWindowsActionsText.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/ActnMan.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/TreeView.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

using namespace KvxWindowsActionsText;

namespace {

// A main form with a menu of one bar: "&Fisier" with a sub-item showing its action's caption,
// one renamed from its action's caption and a group without an action; three buttons, the last
// one disabled, and a label.
class TActionsMainWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;
    // BuildComponents reads this while Create is still running, before a caller has the window in
    // hand. The kind therefore has to be put here beforehand, which Make does.
    static inline TKvxModuleKind NextKind = mDate;

    TActionManager *Manager = nullptr;
    // The window is the owner of the actions, buttons and label below, so these plain pointers are
    // valid no longer than the window itself.
    TAction *ActSave = nullptr;
    TAction *ActOpen = nullptr;
    TActionClientItem *FileItem = nullptr;
    TActionClientItem *SaveItem = nullptr;
    TActionClientItem *OpenItem = nullptr;
    TActionClientItem *GroupItem = nullptr;
    TButton *Buttons[3] = {};
    TLabel *Label = nullptr;

    // The name is looked up among the window's components. A name that is missing, or that belongs
    // to something other than an action, gives null because qobject_cast yields null in both
    // cases.
    TAction *GetActionByName(const QString &name) override
    {
        return qobject_cast<TAction *>(FindComponent(name));
    }
    // The two actions carry tags 12 and 13. Another number, such as 7, falls through to null.
    TAction *GetActionByTag(int tag) override
    {
        for (TAction *action : {ActSave, ActOpen})
            if (action->Tag() == tag)
                return action;
        return nullptr;
    }

protected:
    void BuildComponents() override
    {
        SetKind(NextKind);
        SetName(QStringLiteral("FMain"));
        SetBounds(0, 0, 800, 600);
        Manager = new TActionManager(this);
        Manager->SetName(QStringLiteral("ActionManager1"));
        // Tags 12 and 13 are what the numeric check list refers to: a line with [13] means
        // ActOpen. The dots and the "&" in the captions give the caption tests something to strip
        // or keep.
        ActSave = MakeAction(QStringLiteral("ActSave"), QStringLiteral("&Salvare..."), 12);
        ActOpen = MakeAction(QStringLiteral("ActOpen"), QStringLiteral("&Deschide"), 13);
        TActionBarItem *bar = Manager->AddActionBar();
        FileItem = bar->Items()->Add();
        FileItem->SetCaption(QStringLiteral("&Fisier"));
        SaveItem = FileItem->Items()->Add();
        // No caption is set on this item, so it shows its action's text. That makes it the case
        // which is neither recorded nor renamed, but follows ActSave.
        SaveItem->SetAction(ActSave);
        OpenItem = FileItem->Items()->Add();
        OpenItem->SetAction(ActOpen);
        // The caption is given after the action, so the item ends with a text of its own,
        // different from the action's "&Deschide".
        OpenItem->SetCaption(QStringLiteral("Deschide &tot"));
        GroupItem = FileItem->Items()->Add();
        GroupItem->SetCaption(QStringLiteral("&Rapoarte"));
        for (int i = 0; i < 3; ++i) {
            Buttons[i] = new TButton(this);
            Buttons[i]->SetName(QStringLiteral("B%1").arg(i + 1));
            Buttons[i]->SetCaption(QStringLiteral("Buton %1").arg(i + 1));
            Buttons[i]->SetParent(this);
        }
        // One button is disabled by design, so the tests can tell a restored state from one where
        // everything is simply enabled.
        Buttons[2]->SetEnabled(false);
        Label = new TLabel(this);
        Label->SetName(QStringLiteral("Label1"));
        Label->SetCaption(QStringLiteral("Eticheta"));
        Label->SetParent(this);
    }

private:
    // The window owns the action, which is what lets GetActionByName find it by name. Joining the
    // manager's list makes it one of the actions that the window's MainActionManager covers.
    TAction *MakeAction(const QString &name, const QString &caption, int tag)
    {
        auto *action = new TAction(this);
        action->SetName(name);
        action->SetCaption(caption);
        action->SetTag(tag);
        action->SetActionList(Manager);
        return action;
    }
};

// The work area is 40 pixels shorter than the screen, as if a task bar lay at the bottom: 1000 by
// 800 leaves 1000 by 760.
TScreenMetrics MetricsOf(int width, int height)
{
    TScreenMetrics m;
    m.Width = width;
    m.Height = height;
    m.WorkArea = QRect(0, 0, width, height - 40);
    return m;
}

class KvxWindowsActionsTest : public KvxMainWndFixture
{
protected:
    void SetUp() override
    {
        KvxMainWndFixture::SetUp();
        // The static outlives each test, so a kind chosen by an earlier test must not leak into
        // this one.
        TActionsMainWnd::NextKind = mDate;
    }
    // These globals are shared by the whole process, so they are put back before the base fixture
    // shuts down. A test that changes another global should reset it here too.
    void TearDown() override
    {
        // The change log tests point this at a table held by their fixture. The fixture's members
        // are freed after TearDown, so the pointer has to be dropped first or it would dangle.
        KvxDBCtrl32Global::NotifyModifTable = nullptr;
        PGCheckListOn = false;
        PGActionsFolder = QStringLiteral("Z:\\PostGre\\");
        MultiLanguageOn = false;
        TranslationMode = false;
        CurrentLanguage = QStringLiteral("RO");
        g_UserOptions = nullptr;
        KvxMainWndFixture::TearDown();
    }
    // Sets the kind immediately before creation, as BuildComponents needs. The window has no owner
    // component, so the returned pointer alone frees it.
    std::unique_ptr<TActionsMainWnd> Make(TKvxModuleKind kind = mDate)
    {
        TActionsMainWnd::NextKind = kind;
        return std::unique_ptr<TActionsMainWnd>(TForm::Create<TActionsMainWnd>(nullptr));
    }
    // Keeps the files of a test inside the fixture's folder, where the lists and the log are
    // written and looked up.
    QString InFolder(const QString &relative) const
    {
        return QDir(Folder.path()).filePath(relative);
    }
};

// --- Recording and translation ----------------------------------------------------------------

TEST_F(KvxWindowsActionsTest, GetButtonsRecordsButtonsAndDesignedCaptionsOnce)
{
    auto wnd = Make();
    wnd->GetButtons();
    // The second call must find everything recorded already. If it appended again, the count below
    // would be 6 instead of 3.
    wnd->GetButtons();
    ASSERT_EQ(wnd->Botoane->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(wnd->Botoane->GetButton(i), wnd->Buttons[i]);
        // The recorded state is the designed one: true, true, false, since the third button was
        // disabled in BuildComponents.
        EXPECT_EQ(wnd->Botoane->GetEnabled(i), i != 2);
    }
    EXPECT_EQ(wnd->MainActionManager, wnd->Manager);
    // The bar's item, the renamed sub-item and the one without an action, by identity, without
    // "&"; not the sub-item showing its action's caption.
    const auto identity = [](TActionClientItem *item) { return QString::number(ObjectToId(item)); };
    // The bar has four items, and three are recorded because SaveItem has no caption of its own.
    // The keys are object numbers, so two items with the same text would not collide.
    EXPECT_EQ(wnd->MenuOrigItems->Count(), 3);
    EXPECT_EQ(wnd->MenuOrigItems->Values(identity(wnd->FileItem)), QStringLiteral("Fisier"));
    EXPECT_EQ(wnd->MenuOrigItems->Values(identity(wnd->OpenItem)), QStringLiteral("Deschide tot"));
    EXPECT_EQ(wnd->MenuOrigItems->Values(identity(wnd->GroupItem)), QStringLiteral("Rapoarte"));
}

TEST_F(KvxWindowsActionsTest, TranslatesFromTheFormFileOnlyWhileMultiLanguageIsOn)
{
    TTranslationFolder folder;
    // Each row holds a component name, a kind of text and the translation. As the checks below
    // show, 1 ends up in the caption and 2 in the hint. Menu items have no component name here, so
    // their key is "Item." followed by the designed caption without "&", for example
    // "Item.Deschide tot".
    TTranslationFolder::Write(
        QStringLiteral("EN"), QStringLiteral("FMain"),
        {{QStringLiteral("B1"), 1, QStringLiteral("Button one")},
         {QStringLiteral("B1"), 2, QStringLiteral("Presses one")},
         {QStringLiteral("B2"), 1, QStringLiteral("Button two")},
         {QStringLiteral("Label1"), 1, QStringLiteral("Label")},
         {QStringLiteral("ActSave"), 1, QStringLiteral("&Save")},
         {QStringLiteral("Item.Fisier"), 1, QStringLiteral("&File")},
         {QStringLiteral("Item.Deschide tot"), 1, QStringLiteral("Open &all")},
         {QStringLiteral("Item.Rapoarte"), 1, QStringLiteral("Reports")}});
    CurrentLanguage = QStringLiteral("EN");
    auto wnd = Make();
    wnd->GetButtons();
    // The language is EN and the file exists, yet the texts stay as designed while the
    // multi-language switch is off.
    EXPECT_EQ(wnd->Buttons[0]->Caption(), QStringLiteral("Buton 1"));
    EXPECT_EQ(wnd->FileItem->Caption(), QStringLiteral("&Fisier"));

    MultiLanguageOn = true;
    // With a component given, that one alone is translated: the second button changes and the
    // first keeps "Buton 1".
    wnd->SolveComponents(false, wnd->Buttons[1]);
    EXPECT_EQ(wnd->Buttons[1]->Caption(), QStringLiteral("Button two"));
    EXPECT_EQ(wnd->Buttons[0]->Caption(), QStringLiteral("Buton 1"));

    // Null asks for the whole window: controls, actions and menu items. The reader opened for the
    // run must be gone afterwards, hence the null check that follows.
    wnd->SolveComponents(false, nullptr);
    EXPECT_EQ(wnd->CurrentReaderT, nullptr);
    EXPECT_EQ(wnd->Buttons[0]->Caption(), QStringLiteral("Button one"));
    EXPECT_EQ(wnd->Buttons[0]->Hint(), QStringLiteral("Presses one"));
    EXPECT_EQ(wnd->Label->Caption(), QStringLiteral("Label"));
    EXPECT_EQ(wnd->ActSave->Caption(), QStringLiteral("&Save"));
    EXPECT_EQ(wnd->FileItem->Caption(), QStringLiteral("&File"));
    EXPECT_EQ(wnd->GroupItem->Caption(), QStringLiteral("Reports"));
    // The sub-item showing its action's caption follows the action.
    EXPECT_EQ(wnd->SaveItem->Caption(), QStringLiteral("&Save"));
    // A renamed sub-item with an action takes the translation of its designed caption.
    EXPECT_EQ(wnd->OpenItem->Caption(), QStringLiteral("Open &all"));
}

// The menu's translation by its real chain: the lexicon tree holds the menu's items, the user
// renames them there, OK writes the names under the designed captions and the menu takes them.
TEST_F(KvxWindowsActionsTest, TheLexiconTreeRenamesTheMenuThroughOk)
{
    TTranslationFolder folder;
    MultiLanguageOn = true;
    CurrentLanguage = QStringLiteral("EN");
    auto wnd = Make();
    wnd->GetButtons();
    // The mode stays on while the tree is filled and accepted, and is switched off again before
    // the menu is checked.
    TranslationMode = true;
    std::unique_ptr<TTreeHolder> holder(TForm::Create<TTreeHolder>(wnd.get()));
    holder->SkipDesignSaveOnClose = true;
    // Fills the tree with the window's menu. Each node carries its menu item as data, which is how
    // the loop below finds the item behind a node whatever its text is.
    wnd->MakeMenuTreeLexicon(holder->MenuTree);
    // Keyed by object rather than by caption, so the lookup does not depend on how the tree writes
    // the designed texts.
    const std::map<QObject *, QString> renamed{{wnd->FileItem, QStringLiteral("File")},
                                               {wnd->OpenItem, QStringLiteral("Open all")},
                                               {wnd->GroupItem, QStringLiteral("Reports")}};
    TTreeNodes &nodes = *holder->MenuTree->Items();
    int found = 0;
    for (int i = 0; i < nodes.Count(); ++i) {
        EXPECT_NE(nodes[i]->Data(), wnd->SaveItem) << "it follows its action";
        if (const auto it = renamed.find(nodes[i]->Data()); it != renamed.end()) {
            nodes[i]->SetText(it->second);
            ++found;
        }
    }
    // Stops the test here if a node was absent. Otherwise a failed caption check further down
    // could not be told from an item that was never renamed.
    ASSERT_EQ(found, 3);
    // The button's handler is called directly, so the test goes through the same saving step as a
    // user without showing the form.
    holder->BOkClick(holder->BOk);
    TranslationMode = false;
    EXPECT_EQ(wnd->FileItem->Caption(), QStringLiteral("File"));
    EXPECT_EQ(wnd->OpenItem->Caption(), QStringLiteral("Open all"));
    EXPECT_EQ(wnd->GroupItem->Caption(), QStringLiteral("Reports"));
    // The rename touched no action, so the item that mirrors ActSave still shows the action's
    // designed text.
    EXPECT_EQ(wnd->SaveItem->Caption(), QStringLiteral("&Salvare..."));
}

TEST_F(KvxWindowsActionsTest, TheWindowsTextsEditorOffersTheMessageModulesAndTranslatesTheActions)
{
    TTranslationFolder translation;
    MultiLanguageOn = true;
    CurrentLanguage = QStringLiteral("EN");
    // Every message module started, Ml6 too: the editor leaves that one out.
    struct TModule
    {
        // Get is a function and not a stored pointer because the module's global changes when Init
        // runs. A value copied into the table would keep what was there before.
        TComponent *(*Get)();
        void (*Init)();
        void (*Done)();
    };
    const TModule modules[] = {
        {[]() -> TComponent * { return Ml; }, MlInit, MlDone},
        {[]() -> TComponent * { return Ml0; }, Ml0Init, Ml0Done},
        {[]() -> TComponent * { return Ml1; }, Ml1Init, Ml1Done},
        {[]() -> TComponent * { return Ml2; }, Ml2Init, Ml2Done},
        {[]() -> TComponent * { return Ml3; }, Ml3Init, Ml3Done},
        {[]() -> TComponent * { return Ml4; }, Ml4Init, Ml4Done},
        {[]() -> TComponent * { return Ml5; }, Ml5Init, Ml5Done},
        {[]() -> TComponent * { return Ml6; }, Ml6Init, Ml6Done},
    };
    std::vector<void (*)()> started;
    for (const TModule &m : modules)
        if (!m.Get()) {
            // A module that is already up is left alone. The matching Done is noted for the ones
            // started here, so the end of the test stops just those.
            m.Init();
            started.push_back(m.Done);
        }
    // The window belongs to the application, as a running program's does.
    TComponent application(nullptr);
    // Make is not used because it creates the window without an owner. Here the application
    // component owns it and frees it at the end of the scope, after the last check.
    TActionsMainWnd::NextKind = mDate;
    auto *wnd = TForm::Create<TActionsMainWnd>(&application);
    wnd->SolveComponents(true, nullptr);
    auto runner = std::make_unique<TScriptedModalRunner>();
    // The runner is moved away on the next line, so a plain pointer is kept for giving it the
    // answer and for asking what was left unanswered. It must not be used after the runner is
    // replaced.
    TScriptedModalRunner *scripted = runner.get();
    SetModalRunner(std::move(runner));
    QStringList offered;
    // This runs in place of the user when the editor is shown. The list is captured by reference,
    // so what is gathered here can be compared after the dialog has closed.
    scripted->Answer([&offered](TCustomForm &form) {
        TMemTable &cd = *dynamic_cast<TKvxTradTextFrm &>(form).CD;
        // Rows of type 6 are the ones that offer message modules. Their names are collected in
        // table order, and the comparison at the end depends on that order.
        for (cd.First(); !cd.Eof(); cd.Next())
            if (cd.FieldByName(QStringLiteral("Type"))->AsInteger() == 6)
                offered << cd.FieldByName(QStringLiteral("Name"))->AsString();
        // A failed ASSERT leaves just this lambda and not the whole test. The edit below needs the
        // cursor on the ActSave row, which Locate puts there.
        ASSERT_TRUE(cd.Locate(QStringLiteral("Name"), QStringLiteral("ActSave"), {}));
        cd.Edit();
        cd.FieldByName(QStringLiteral("Trad"))->SetAsString(QStringLiteral("&Save..."));
        cd.Post();
        form.SetModalResult(mrOk);
    });
    TranslateObject(wnd);
    // Nothing may be left over: a dialog that nobody scripted would be listed here.
    EXPECT_TRUE(scripted->Unanswered().isEmpty());
    SetModalRunner(nullptr);
    for (auto done : started)
        done();

    // The order counts as well as the names. Ml6 was started like the others and must still be
    // absent.
    EXPECT_EQ(offered, QStringList({"MLCtrl32", "Ml", "Ml0", "Ml1", "Ml2", "Ml3", "Ml4", "Ml5"}));
    EXPECT_EQ(wnd->ActSave->Caption(), QStringLiteral("&Save...")) << "the actions solved again";
}

TEST_F(KvxWindowsActionsTest, CaptionFromActionOnlyOutsideTheBaseLanguage)
{
    auto wnd = Make();
    TMenuItem item(nullptr);
    item.SetCaption(QStringLiteral("Meniu"));
    // The fallback "implicit" comes back when the switch is off, when the language is RO, or when
    // the sender is null or a button. With the switch on and EN set, an action or a menu item
    // gives its own caption, "&" and dots included.
    struct TCase
    {
        bool multiLanguage;
        const char *language;
        QObject *sender;
        QString expected;
    };
    const TCase cases[] = {
        {false, "EN", wnd->ActSave, QStringLiteral("implicit")},
        {true, "RO", wnd->ActSave, QStringLiteral("implicit")},
        {true, "EN", wnd->ActSave, QStringLiteral("&Salvare...")},
        {true, "EN", &item, QStringLiteral("Meniu")},
        {true, "EN", wnd->Buttons[0], QStringLiteral("implicit")},
        {true, "EN", nullptr, QStringLiteral("implicit")},
    };
    for (const TCase &c : cases) {
        MultiLanguageOn = c.multiLanguage;
        CurrentLanguage = QString::fromLatin1(c.language);
        EXPECT_EQ(wnd->GetCaptionFromAction(c.sender, QStringLiteral("implicit")), c.expected)
            << c.multiLanguage << ' ' << c.language;
    }
}

TEST_F(KvxWindowsActionsTest, ResetLangGivesTheFullSelectorAndModuleLabels)
{
    // A narrow screen makes the compact labels at construction.
    Screen->SetMetrics(MetricsOf(1000, 800));
    auto wnd = Make(mListe);
    ASSERT_EQ(wnd->FFirmaCB->InactiveLabel, QStringLiteral("F:"));
    // Emptied so the check below proves that ResetLang fills it again, and does not just find the
    // text left from construction.
    wnd->FModulCB->FLabel.clear();
    // The expected texts are read from the message module rather than written out, so the check
    // holds in whatever language the module has.
    wnd->ResetLang();
    EXPECT_EQ(wnd->FFirmaCB->InactiveLabel, MLCtrl32->mlFirma->Text());
    EXPECT_EQ(wnd->FLunaCB->InactiveLabel, MLCtrl32->mlLunaLucru->Text());
    EXPECT_EQ(wnd->FModulCB->FLabel, MLCtrl32->mlListe->Text());
    EXPECT_EQ(wnd->FModulCB->FLabelSpre, MLCtrl32->mlSpreDate->Text());
}

// --- Buttons following the window ---------------------------------------------------------------

TEST_F(KvxWindowsActionsTest, DisablingAndEnablingTheWindowKeepsEachButtonsState)
{
    auto wnd = Make();
    wnd->GetButtons();
    wnd->SetEnabled(false);
    // While the window is disabled, each button is off, the two that were enabled by design
    // included.
    for (TButton *button : wnd->Buttons)
        EXPECT_FALSE(button->Enabled());
    wnd->SetEnabled(true);
    EXPECT_TRUE(wnd->Buttons[0]->Enabled());
    EXPECT_TRUE(wnd->Buttons[1]->Enabled());
    // Enabling the window gives back the recorded state and not a plain "enabled", so the third
    // button stays off.
    EXPECT_FALSE(wnd->Buttons[2]->Enabled());

    // Switched off, the window's state leaves the buttons alone.
    wnd->SkipBotoane = true;
    wnd->SetEnabled(false);
    EXPECT_TRUE(wnd->Buttons[0]->Enabled());
    wnd->SetEnabled(true);
    EXPECT_TRUE(wnd->Buttons[0]->Enabled());
}

TEST_F(KvxWindowsActionsTest, AFreedListedButtonIsSkipped)
{
    auto wnd = Make();
    wnd->GetButtons();
    // The recorded list still had this button, and going through it must not touch the freed
    // object. The window's own Buttons[1] now dangles, so the checks below read the first and
    // third alone.
    delete wnd->Buttons[1];
    wnd->SetEnabled(false);
    wnd->SetEnabled(true);
    EXPECT_TRUE(wnd->Buttons[0]->Enabled());
    EXPECT_FALSE(wnd->Buttons[2]->Enabled());
}

// --- Touch-button panels ------------------------------------------------------------------------

class KvxWindowsSpeedButtonsTest : public KvxWindowsActionsTest
{
protected:
    // Builds three touch buttons on a left-aligned panel, at 10, 70 and 130 pixels and each 50
    // wide, so their right edges lie at 60, 120 and 180. The panel starts at 300, wider than they
    // need, so that fitting it is visible.
    void SetUp() override
    {
        KvxWindowsActionsTest::SetUp();
        Wnd = Make();
        Panel = new TPanel(Wnd.get());
        Panel->SetParent(Wnd.get());
        Panel->SetAlign(alLeft);
        Panel->SetWidth(300);
        // No action of the window has tag 0 or 7, so these two serve as the inactive buttons, and
        // the one with -1 as the active one.
        const int tags[] = {-1, 0, 7};
        for (int i = 0; i < 3; ++i) {
            Touch[i] = new TKvxTouchButton(Wnd.get());
            Touch[i]->SetParent(Panel);
            Touch[i]->SetBounds(10 + 60 * i, 5, 50, 30);
            Touch[i]->SetTag(tags[i]);
            // Three neighbouring colours, so a button that received another one's colour would be
            // noticed.
            Touch[i]->SetColor(0x102030 + i);
        }
    }
    std::unique_ptr<TActionsMainWnd> Wnd;
    TPanel *Panel = nullptr;
    TKvxTouchButton *Touch[3] = {};
};

TEST_F(KvxWindowsSpeedButtonsTest, EnableSpeedBtnsEnablesOnlyButtonsThatCanAct)
{
    // The last argument chooses which dimension is set to 44: 0 sets the width, and 1 in the
    // second call sets the height. The size is applied to disabled buttons too.
    Wnd->EnableSpeedBtns(Panel, true, 0);
    EXPECT_TRUE(Touch[0]->Enabled());
    EXPECT_FALSE(Touch[1]->Enabled());
    EXPECT_FALSE(Touch[2]->Enabled());
    for (TKvxTouchButton *touch : Touch)
        EXPECT_EQ(touch->Width(), 44);

    Wnd->EnableSpeedBtns(Panel, false, 1);
    // Asked to disable, the method also turns off the button that was able to act.
    EXPECT_FALSE(Touch[0]->Enabled());
    for (TKvxTouchButton *touch : Touch)
        EXPECT_EQ(touch->Height(), 44);
}

TEST_F(KvxWindowsSpeedButtonsTest, ShowingInactiveButtonsMarksThemAndFitsThePanel)
{
    TPopupMenu popup(nullptr);
    // The menu handlers get just the popup, so the button it was opened on is what leads them to
    // the panel.
    popup.SetPopupComponent(Touch[1]);
    Wnd->ArataBtnInactive(&popup);
    EXPECT_EQ(Touch[0]->Color(), TColor(0x102030));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(Touch[i]->Color(), TColor(0xAFB1E2));
        // The former colour is kept in the hint as a decimal number. For the second button
        // 0x102031 becomes "1056817".
        EXPECT_EQ(Touch[i]->Hint(), QString::number(0x102030 + i));
        EXPECT_EQ(Touch[i]->LightColor, TColor(0));
    }
    for (TKvxTouchButton *touch : Touch)
        EXPECT_TRUE(touch->Enabled());
    // The left-aligned panel ends at the last button's right edge.
    EXPECT_EQ(Panel->Width(), 10 + 60 * 2 + 50);

    // Hiding them again: the left-aligned button's panel takes widths.
    Touch[1]->SetAlign(alLeft);
    Wnd->AscundeBtnInactive(&popup);
    EXPECT_TRUE(Touch[0]->Enabled());
    EXPECT_FALSE(Touch[1]->Enabled());
    EXPECT_EQ(Touch[2]->Width(), 44);
}

// --- Theme
// ----------------------------------------------------------------------------------------

TEST_F(KvxWindowsActionsTest, ApplyDesignThemesTheProvidedParts)
{
    auto wnd = Make();
    // The design is chosen by the module kind, and mDate is what Make uses by default. The checks
    // below compare with this object's fields, so changing a theme colour does not break them.
    TDesignObj *d = DesignObjects[static_cast<size_t>(mDate)];
    auto *quick = new TPanel(wnd.get());
    quick->SetParent(wnd.get());
    auto *quickButton = new TKvxTouchButton(wnd.get());
    quickButton->SetParent(quick);
    auto *speed = new TPanel(wnd.get());
    speed->SetParent(wnd.get());
    auto *speedButton = new TKvxTouchButton(wnd.get());
    speedButton->SetParent(speed);
    // A value other than 0, so the later check shows that theming clears it.
    speedButton->SetTipBulina(3);
    auto *status = new TPanel(wnd.get());
    status->SetParent(wnd.get());
    status->SetHeight(23);
    auto *info = new TPanel(wnd.get());
    info->SetParent(wnd.get());
    auto *infoLabel = new TLabel(wnd.get());
    infoLabel->SetParent(info);
    auto *users = new TLabel(wnd.get());
    users->SetParent(wnd.get());
    auto *search = new TKvxActiveEdit(wnd.get());
    search->SetParent(wnd.get());
    // The search button gets no bounds of its own. The top of 7 and height of 21 expected from it
    // below must come from this edit.
    search->SetBounds(5, 7, 100, 21);
    auto *searchButton = new TKvxTouchButton(wnd.get());
    searchButton->SetParent(wnd.get());
    auto *tabs = new TKvxMenuTabCtrl32(wnd.get());
    tabs->SetParent(wnd.get());
    auto *page = new TKvxTabSheet(wnd.get());
    // The bar sits on a page of the tab control, and the window is given just the tab control.
    // Theming has to reach the bar through the page.
    page->SetPageControl(tabs);
    auto *bar = new TKvxActionMainMenuBar(wnd.get());
    bar->SetParent(page);
    auto *menuButton = new TKvxNiceSpeedButton(wnd.get());
    menuButton->SetParent(quick);
    // The parts are handed over through these pointers after creation and before ApplyDesign,
    // which themes what it finds there.
    wnd->FMenuTabCtrl = tabs;
    wnd->FBMenu = menuButton;
    wnd->PQuickBtns = quick;
    wnd->PSpeedBtns = speed;
    wnd->PStatusBar = status;
    wnd->PInfo = info;
    wnd->LabelUsers = users;
    wnd->SearchAction = search;
    wnd->BSearchAction = searchButton;

    wnd->ApplyDesign(false);

    EXPECT_EQ(wnd->Width(), Screen->WorkAreaWidth());
    EXPECT_EQ(wnd->Height(), Screen->WorkAreaHeight());
    EXPECT_EQ(wnd->StatusPanelHeight, 23);
    EXPECT_EQ(users->Font()->Color(), d->LUsersFontColor);
    EXPECT_EQ(quick->Color(), d->BaraColor);
    EXPECT_EQ(quickButton->Color(), d->ButoaneBaraColor);
    EXPECT_EQ(quick->Font()->Name(), d->BaraMenuFontName);
    EXPECT_EQ(quick->Font()->Style().testFlag(fsBold), d->BaraMenuFontBold == 1);
    EXPECT_EQ(speed->Color(), d->StartBkColor);
    EXPECT_EQ(speedButton->Color(), d->StartBkColor);
    EXPECT_EQ(speedButton->SelFontColor, d->MainMenuSelFontColor);
    EXPECT_EQ(speedButton->TipBulina(), 0);
    // The search field is a shade lighter than the start colour of the background, and its button
    // must match the field and not the panel.
    EXPECT_EQ(search->Color(), LightenColor(d->StartBkColor, 20));
    EXPECT_EQ(searchButton->Top(), 7);
    EXPECT_EQ(searchButton->Height(), 21);
    EXPECT_EQ(searchButton->Color(), search->Color());
    EXPECT_EQ(info->Color(), d->StartBkColor);
    EXPECT_EQ(infoLabel->Font()->Color(), d->UserFColor);
    EXPECT_EQ(status->Color(), DarkenColor(d->EndBkColor, 10));
    EXPECT_EQ(Application->HintColor(), TColor(0xD0CDB3));
    // The menu tab control and the themed bar on its page.
    EXPECT_EQ(tabs->Height(), 80);
    EXPECT_EQ(tabs->TitleFont()->Color(), d->TabFontColor);
    EXPECT_EQ(tabs->Font()->Color(), d->MainMenuFontColor);
    EXPECT_EQ(bar->VerticalMargin(), -1);
    EXPECT_EQ(bar->Font()->Name(), d->MainMenuFontName);
    EXPECT_EQ(bar->Font()->Style().testFlag(fsBold), d->MainMenuFontBold != 0);
    EXPECT_EQ(bar->Color(), d->EndTabColor);
    EXPECT_EQ(bar->OldColor(), d->EndTabColor);
    EXPECT_EQ(bar->ColorMap()->Color(), d->EndTabColor);
    EXPECT_EQ(bar->ColorMap()->MenuColor(), d->EndTabColor);
    EXPECT_EQ(bar->ColorMap()->FontColor(), d->MainMenuFontColor);
    EXPECT_EQ(bar->ColorMap()->BtnSelectedFontColor(), d->MainMenuSelFontColor);
    EXPECT_EQ(bar->ColorMap()->SelectedColor(), d->SubMenuSelColor);
    EXPECT_EQ(bar->ColorMap()->SelectedFontColor(), d->SubMenuSelFontColor);
    EXPECT_EQ(bar->ColorMap()->DisabledShadowColor(), d->SubMenuColor);
    // Without an options record the menu button is up, with its picture and handler.
    EXPECT_FALSE(menuButton->Down());
    EXPECT_GT(menuButton->Glyph_Pict()->Width(), 0);
    // The handler is put there by ApplyDesign, since the test assigns none, and the tree form must
    // not have been opened along the way.
    EXPECT_TRUE(static_cast<bool>(menuButton->OnClick));
    EXPECT_TRUE(wnd->MenuTreeHolder.isNull());

    // A status bar met once keeps its first height.
    status->SetHeight(40);
    wnd->ApplyDesign(false);
    EXPECT_EQ(wnd->StatusPanelHeight, 23);
}

// --- PostgreSQL check list
// ------------------------------------------------------------------------

TEST(KvxWindowsActionsText, PendingCaptionsAndCheckListLines)
{
    struct TCaption
    {
        const char *caption, *expected;
    };
    for (const TCaption &c :
         std::initializer_list<TCaption>{{"&Salvare...", "???.&Salvare"},
                                         {"Salvare", "???.Salvare"},
                                         // A caption marked already is marked once.
                                         {"???.Salvare", "???.Salvare"},
                                         {"OK [Salvare] done", "???.OK [Salvare] done"},
                                         {"...", "???."},
                                         {"", "???."}})
        EXPECT_EQ(PendingCaption(QString::fromUtf8(c.caption), QStringLiteral("???.")),
                  QString::fromUtf8(c.expected))
            << c.caption;

    struct TLine
    {
        const char *line;
        bool names;
        const char *prefix, *key, *suffix;
    };
    // The key runs from the first "[" to the first "]" after it. In "a.[x]]b" the key is "x" and
    // the second bracket falls into the suffix "]b"; a "]" ahead of the "[" belongs to the prefix.
    // A line without such a pair names no action and has all its parts empty.
    for (const TLine &l :
         std::initializer_list<TLine>{{"OK [ActSave] done", true, "OK ", "ActSave", " done"},
                                      {"[ActSave]", true, "", "ActSave", ""},
                                      {"a.[x]]b", true, "a.", "x", "]b"},
                                      {"] before [x]", true, "] before ", "x", ""},
                                      {"no brackets", false, "", "", ""},
                                      {"open [only", false, "", "", ""},
                                      {"close] only", false, "", "", ""},
                                      {"", false, "", "", ""}}) {
        const TCheckListLine split = SplitCheckListLine(QString::fromUtf8(l.line));
        EXPECT_EQ(split.NamesAction, l.names) << l.line;
        EXPECT_EQ(split.Prefix, QString::fromUtf8(l.prefix)) << l.line;
        EXPECT_EQ(split.Key, QString::fromUtf8(l.key)) << l.line;
        EXPECT_EQ(split.Suffix, QString::fromUtf8(l.suffix)) << l.line;
    }

    // 99 stands for a value the caller already had. A refused text must leave it untouched.
    // Refused are blanks, signs of other notations, trailing letters and 99999999999, which does
    // not fit a 32-bit integer.
    int tag = 99;
    for (const char *notNumber : {"", "abc", "12a", " 12", "1.5", "$1F", "99999999999"})
        EXPECT_FALSE(CheckListTag(QString::fromUtf8(notNumber), tag)) << notNumber;
    EXPECT_EQ(tag, 99);
    ASSERT_TRUE(CheckListTag(QStringLiteral("12"), tag));
    EXPECT_EQ(tag, 12);
}

class KvxWindowsCheckListTest : public KvxWindowsActionsTest
{
protected:
    // The switch and the folder are process-wide. The inherited TearDown puts both back, so this
    // fixture needs none of its own.
    void SetUp() override
    {
        KvxWindowsActionsTest::SetUp();
        PGCheckListOn = true;
        PGActionsFolder = Folder.path();
    }
    void WriteList(const QString &name, const QByteArray &text)
    {
        AtomicWriteFile(InFolder(name), text);
    }
};

TEST_F(KvxWindowsCheckListTest, ListedActionsTakeTheLinesPrefixAndSuffixWithTheirBlanks)
{
    // The first line splits into "OK ", "ActSave" and " done". The caption loses its dots and goes
    // between them, which gives "OK &Salvare done". The line without brackets and the one naming
    // an unknown action must be passed over without effect.
    WriteList(QStringLiteral("PGActions.txt"),
              "OK [ActSave] done\r\nno brackets at all\r\n[ActMissing]\r\n");
    auto wnd = Make();
    // GetButtons would normally record the manager. It is not called here, so the manager is given
    // by hand.
    wnd->MainActionManager = wnd->Manager;
    // Disabled first, so the check shows that being listed also enables the action.
    wnd->ActSave->SetEnabled(false);
    wnd->RezolvaActiuniPG();
    EXPECT_EQ(wnd->ActSave->Caption(), QStringLiteral("OK &Salvare done"));
    EXPECT_TRUE(wnd->ActSave->Enabled());
    // This action is not on the list, so it gets the pending mark in front instead.
    EXPECT_EQ(wnd->ActOpen->Caption(), QStringLiteral("???.&Deschide"));
}

TEST_F(KvxWindowsCheckListTest, TheListModuleNamesActionsByNumericTags)
{
    // The list module reads a file of its own and takes the key as a tag. "abc" is no number, so
    // its line is passed over and ActSave stays pending; 13 is ActOpen's tag. The lines end in a
    // bare line feed here, unlike the list in the previous test.
    WriteList(QStringLiteral("PGActionsLST.txt"), "[abc] x\n- [13] -\n");
    auto wnd = Make(mListe);
    wnd->MainActionManager = wnd->Manager;
    wnd->RezolvaActiuniPG();
    EXPECT_EQ(wnd->ActSave->Caption(), QStringLiteral("???.&Salvare"));
    EXPECT_EQ(wnd->ActOpen->Caption(), QStringLiteral("- &Deschide -"));
}

TEST_F(KvxWindowsCheckListTest, WithoutTheSwitchOrTheFileOnlyTheSwitchCounts)
{
    auto wnd = Make();
    wnd->MainActionManager = wnd->Manager;
    // With the switch off, the captions keep even their dots, so the method has changed nothing.
    PGCheckListOn = false;
    wnd->RezolvaActiuniPG();
    EXPECT_EQ(wnd->ActSave->Caption(), QStringLiteral("&Salvare..."));
    // On, without a list: every action is marked, once however often it runs.
    PGCheckListOn = true;
    wnd->RezolvaActiuniPG();
    wnd->RezolvaActiuniPG();
    EXPECT_EQ(wnd->ActSave->Caption(), QStringLiteral("???.&Salvare"));
}

// --- Change log
// -----------------------------------------------------------------------------------

class KvxWindowsChangeLogTest : public KvxWindowsActionsTest
{
protected:
    void SetUp() override
    {
        KvxWindowsActionsTest::SetUp();
        Journal = std::make_unique<TMemTable>(nullptr);
        // The order of these names matters, because Append fills a record by position. The fields
        // have to be defined before the data set is created.
        for (const char *name : {"PERS", "TABELA", "CAMP", "VECHI", "NOU", "EXPLIC"})
            Journal->FieldDefs().Add(QLatin1String(name), ftWideString, 200);
        Journal->CreateDataSet();
        // The global merely points at the table and the fixture remains the owner. The inherited
        // TearDown clears it before the table is freed.
        KvxDBCtrl32Global::NotifyModifTable = Journal.get();
    }
    // Values follow the column order PERS, TABELA, CAMP, VECHI, NOU, EXPLIC. They are appended as
    // text, the user number included.
    void Append(std::initializer_list<const char *> values)
    {
        QVariantList row;
        for (const char *value : values)
            row << QString::fromUtf8(value);
        Journal->AppendRecord(row);
    }
    QString LogFile() const { return InFolder(QStringLiteral("Mesaje/NotifyModifTable.txt")); }
    // Frees the window as the program does, with its step before destruction.
    static void FreeWindow(std::unique_ptr<TActionsMainWnd> wnd) { wnd->Perform(CM_TEARDOWN); }

    std::unique_ptr<TMemTable> Journal;
};

TEST_F(KvxWindowsChangeLogTest, EachClosingWindowAppendsItsBlock)
{
    // The rows carry single and doubled quotes, a user number with blanks round it, a decimal
    // comma and an empty explanation, the texts most likely to come out wrong in a written
    // statement.
    Append({"7", "FACTURI", "CLIENT", "O'Brien", "O''Neil", "corectat"});
    Append({" 12 ", "FACTURI", "TOTAL", "10", "12,5", ""});
    FreeWindow(Make());
    // Written rows leave the table. Without that, the second window would write the first block's
    // rows again.
    EXPECT_TRUE(Journal->IsEmpty());
    // The next window's rows go after the first block; a user that is no number goes as NULL.
    Append({"ana", "LINII", "PRET", "1", "2", "'; drop table linii; --"});
    FreeWindow(Make());
    EXPECT_TRUE(Journal->IsEmpty());

    // KX_SOURCE_DIR has to name the root of the source tree, since the expected log is read from
    // there.
    QFile golden(qEnvironmentVariable("KX_SOURCE_DIR") +
                 QStringLiteral("/tests/framework/golden/change-log.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QFile written(LogFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Both files are opened without text translation, so the comparison covers line ends and the
    // order of the two blocks as well.
    EXPECT_EQ(written.readAll(), golden.readAll());
}

TEST_F(KvxWindowsChangeLogTest, AnEmptyTableWritesNothing)
{
    // Two cases with the same result: a table without rows, then no table at all. Not even the
    // folder may appear.
    FreeWindow(Make());
    EXPECT_FALSE(QFileInfo::exists(InFolder(QStringLiteral("Mesaje"))));
    KvxDBCtrl32Global::NotifyModifTable = nullptr;
    FreeWindow(Make());
    EXPECT_FALSE(QFileInfo::exists(InFolder(QStringLiteral("Mesaje"))));
}

TEST_F(KvxWindowsChangeLogTest, AFolderThatCannotBeMadeKeepsTheRows)
{
    // A file where the folder should be: the folder cannot be made, so nothing is written.
    AtomicWriteFile(InFolder(QStringLiteral("Mesaje")), "not a folder");
    Append({"7", "FACTURI", "CLIENT", "a", "b", "c"});
    Append({"7", "FACTURI", "TOTAL", "1", "2", ""});
    FreeWindow(Make());
    // The rows must still be in the table when they could not be written, as removing them would
    // lose the changes.
    EXPECT_EQ(Journal->RecordCount(), 2);
}

TEST_F(KvxWindowsChangeLogTest, AnExistingLogWithoutLineEndKeepsItsText)
{
    // The folder is made first because the earlier log has to exist before the window closes.
    QDir(Folder.path()).mkpath(QStringLiteral("Mesaje"));
    AtomicWriteFile(LogFile(), "earlier text");
    Append({"7", "T", "F", "a", "b", "c"});
    FreeWindow(Make());
    QFile written(LogFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The old text had no line end, so one is added before the block. Otherwise BEGIN would run on
    // from "earlier text" on the same line.
    EXPECT_TRUE(bytes.startsWith("earlier text\r\nBEGIN\r")) << bytes.constData();
    EXPECT_TRUE(bytes.endsWith("Commit; END;\r\n"));
}

} // namespace

#include "kvxwindowsactions_test.moc"
