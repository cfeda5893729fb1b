// The menu tree's holder: its form, the tree's keys and mouse, the settings file, and the main
// window's menu button that lends the tree to the window.

#include "KvxMainWndFixture.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/forms/ToolTipFrm.h"
#include "framework/shell/KvxTreeHolder.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/ActnMan.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/Screen.h"
#include "support/KeyInput.h"
#include "support/MouseInput.h"
#include "tests/framework/StartupModules.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The menu of a small application: two groups with actions below them.
//   Documente: Facturi (act 0), Avize > [Avize intrare (act 1), Avize iesire (act 2)]
//   Liste: Parteneri (act 3), Facturi (act 4)
struct TMenuFixture
{
    // The tree's nodes get raw pointers to these actions, so the fixture has to outlive each tree
    // it fills. A test may reset one slot to destroy that action; the other indexes stay put.
    std::vector<std::unique_ptr<TAction>> Actions;
    QStringList Ran;

    TMenuFixture()
    {
        for (int i = 0; i < 5; ++i) {
            auto action = std::make_unique<TAction>(nullptr);
            action->SetCaption(QStringLiteral("act %1").arg(i));
            // Captures the fixture's address, so the fixture must stay where it was built. Ran
            // then records the order in which actions were executed, not just that they were.
            action->OnExecute = [this, i](QObject *) { Ran << QStringLiteral("act %1").arg(i); };
            Actions.push_back(std::move(action));
        }
    }
    // Clears the tree first, so one tree can be filled again. It yields eight nodes in tree order,
    // with "Facturi" twice, at positions 1 and 7, which gives the tests a text that does not
    // identify one node. Groups get no action.
    void Fill(TTreeView &tree)
    {
        TTreeNodes &items = *tree.Items();
        items.Clear();
        TTreeNode *docs = items.Add(nullptr, QStringLiteral("DOCUMENTE"));
        items.AddChildObject(docs, QStringLiteral("Facturi"), Actions[0].get());
        TTreeNode *avize = items.AddChild(docs, QStringLiteral("Avize"));
        items.AddChildObject(avize, QStringLiteral("Avize intrare"), Actions[1].get());
        items.AddChildObject(avize, QStringLiteral("Avize iesire"), Actions[2].get());
        TTreeNode *liste = items.Add(nullptr, QStringLiteral("LISTE"));
        items.AddChildObject(liste, QStringLiteral("Parteneri"), Actions[3].get());
        items.AddChildObject(liste, QStringLiteral("Facturi"), Actions[4].get());
    }
};

// Finds the nth node with this text in tree order, counting from 0, or null when there are too
// few.
TTreeNode *NodeOf(TTreeView &tree, const QString &text, int nth = 0)
{
    TTreeNodes &items = *tree.Items();
    for (int i = 0; i < items.Count(); ++i) {
        // The counter drops only on a text match, because && skips the right side otherwise. For
        // "Facturi" with nth 1, the first match compares 1 with 0 and leaves 0, and the second
        // match is returned.
        if (items[i]->Text() == text && nth-- == 0)
            return items[i];
    }
    return nullptr;
}

// A main window with the interface parts the menu tree works with.
class TMenuMainWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;
    // Create is given no kind, and BuildComponents needs one while the window is being made, so
    // the kind travels through this static. Set it before creating the window.
    static inline TKvxModuleKind NextKind = mDate;
    // Borrowed from the running test. When it is null, MakeMenuTree falls back to the base class
    // and its action bars.
    static inline TMenuFixture *Menu = nullptr;

    TKvxNiceSpeedButton *BMenu = nullptr;
    TKvxMenuTabCtrl32 *Tabs = nullptr;
    TPanel *Quick = nullptr;
    TKvxTransparentPanel *LeftBtns = nullptr;
    TSplitter *Splitter = nullptr;
    // Lets a test tell a tree built by the window from one built by a callback of its own.
    int MadeTrees = 0;

    // The sender is the tree to be filled, which is why it is cast to TTreeView without a check.
    void MakeMenuTree(QObject *sender) override
    {
        ++MadeTrees;
        if (Menu)
            Menu->Fill(*static_cast<TTreeView *>(sender));
        else
            TKvxMainWnd::MakeMenuTree(sender);
    }

protected:
    void BuildComponents() override
    {
        SetName(QStringLiteral("FrmMeniu"));
        SetKind(NextKind);
        SetBounds(0, 0, 1000, 700);
        Quick = new TPanel(this);
        Quick->SetName(QStringLiteral("PQuickBtns"));
        Quick->SetParent(this);
        Quick->SetAlign(alTop);
        Quick->SetHeight(30);
        BMenu = new TKvxNiceSpeedButton(this);
        BMenu->SetName(QStringLiteral("BMenu"));
        BMenu->SetParent(Quick);
        // A group index with all-up allowed makes the button a toggle that can stay down or come
        // up again. The tests set that state themselves before they call the click handler.
        BMenu->SetGroupIndex(7);
        BMenu->SetAllowAllUp(true);
        Tabs = new TKvxMenuTabCtrl32(this);
        Tabs->SetName(QStringLiteral("MenuTabs"));
        Tabs->SetParent(this);
        Tabs->SetAlign(alTop);
        Tabs->SetHeight(80);
        LeftBtns = new TKvxTransparentPanel(this);
        LeftBtns->SetName(QStringLiteral("PSpeedLeftBtns"));
        LeftBtns->SetParent(this);
        // The left of 10 and the width of 40 enter the splitter position that the menu button test
        // expects, so change them together with it.
        LeftBtns->SetBounds(10, 120, 40, 400);
        Splitter = new TSplitter(this);
        Splitter->SetName(QStringLiteral("FSplit"));
        Splitter->SetParent(this);
        // Without alignment the splitter keeps its given bounds, so a move made by the menu button
        // shows up in Left.
        Splitter->SetAlign(alNone);
        Splitter->SetBounds(60, 120, 4, 400);
    }
    void InitVariables() override
    {
        // The base runs first, so the pointers assigned below are the ones left in place. They tie
        // the window's menu code to the controls made in BuildComponents.
        TKvxMainWnd::InitVariables();
        FBMenu = BMenu;
        FMenuTabCtrl = Tabs;
        PQuickBtns = Quick;
        PSpeedLeftBtns = LeftBtns;
        FSplit = Splitter;
    }
};

// Takes a point in the tree's own coordinates and maps it to the screen, where the mouse helper
// works.
void RightClick(TTreeView &tree, const QPoint &at)
{
    TestMouse::Click(tree.Handle(), tree.Handle()->mapToGlobal(at), Qt::RightButton);
}

void DoubleClick(TTreeView &tree, const QPoint &at)
{
    TestMouse::DoubleClick(tree.Handle(), tree.Handle()->mapToGlobal(at));
}

// Gives a point on the node's text, three pixels in from its left edge and halfway down the row.
// The node must be displayed, so its parents have to be expanded before this is used.
QPoint RowPoint(TTreeNode *node)
{
    const QRect row = node->DisplayRect(true);
    return {row.left() + 3, row.center().y()};
}

class KvxTreeHolderTest : public KvxMainWndFixture
{
protected:
    void SetUp() override
    {
        KvxMainWndFixture::SetUp();
        // Sends the settings files into the test's folder, the same one FilePath looks in. The
        // base set-up comes before it, and the trailing slash makes the value usable as a prefix.
        ConfigFolder = Folder.path() + QLatin1Char('/');
        TMenuMainWnd::Menu = &Menu;
        TMenuMainWnd::NextKind = mDate;
        // Remembered because a test may make its own window the main form, and that window is gone
        // by the time TearDown runs.
        PreviousMain = Application->MainForm();
    }
    // Undoes the global state a test may have changed. The options pointer may refer to a record
    // on the test's stack, and the static menu pointer refers to this fixture, so neither may
    // survive into the next test.
    void TearDown() override
    {
        Application->SetMainForm(PreviousMain);
        TMenuMainWnd::Menu = nullptr;
        g_UserOptions = nullptr;
        TranslationMode = false;
        KvxMainWndFixture::TearDown();
        ConfigFolder.clear();
        TKvxPersistenceConfig::Finalize();
        SetModalRunner(nullptr);
    }
    // Makes a holder with no owner, so the returned pointer alone decides its lifetime, and fills
    // its tree at once, since loading a saved state needs nodes to match.
    std::unique_ptr<TTreeHolder> MakeHolder()
    {
        std::unique_ptr<TTreeHolder> holder(TForm::Create<TTreeHolder>(nullptr));
        holder->SkipDesignSaveOnClose = true;
        Menu.Fill(*holder->MenuTree);
        return holder;
    }
    std::unique_ptr<TMenuMainWnd> MakeMain(TKvxModuleKind kind = mDate)
    {
        TMenuMainWnd::NextKind = kind;
        return std::unique_ptr<TMenuMainWnd>(TForm::Create<TMenuMainWnd>(nullptr));
    }
    QString FilePath(const QString &name) const { return QDir(Folder.path()).filePath(name); }
    // A file that cannot be opened reads as an empty text, so a comparison of contents does not by
    // itself prove that the file exists.
    QString ReadText(const QString &name) const
    {
        QFile file(FilePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Takes raw bytes, so damaged content reaches the file unchanged, without a text conversion.
    void WriteText(const QString &name, const QByteArray &bytes)
    {
        AtomicWriteFile(FilePath(name), bytes);
    }

    // Googletest builds a new fixture object for each test, so the actions are whole and the run
    // log is empty at the start.
    TMenuFixture Menu;
    TCustomForm *PreviousMain = nullptr;
};

} // namespace

TEST_F(KvxTreeHolderTest, FormIsBuiltInCodeAndMadeByName)
{
    // The class is looked up by name while the module is started. The holder below is created
    // directly by type after the module has stopped, so it does not need the registration.
    StartModule(QStringLiteral("KvxTreeHolder"));
    const TComponentClass *cls = GetClass(QStringLiteral("TTreeHolder"));
    ASSERT_NE(cls, nullptr);
    // Comparing the meta objects proves that the name leads to this very type and not merely to
    // some registered class.
    EXPECT_EQ(cls->MetaObject(), &TTreeHolder::staticMetaObject);
    StopModule(QStringLiteral("KvxTreeHolder"));
    auto holder = MakeHolder();
    EXPECT_EQ(holder->Tag(), 990);
    EXPECT_TRUE(holder->AlphaBlend());
    EXPECT_EQ(holder->AlphaBlendValue(), 150);
    EXPECT_EQ(holder->Color(), clOther);
    EXPECT_TRUE(holder->KeyPreview());
    EXPECT_EQ(holder->BCollapse->Hint(), QStringLiteral("Collapse"));
    EXPECT_EQ(holder->BExpand->Hint(), QStringLiteral("Expand"));
    EXPECT_EQ(holder->BOk->ModalResult(), mrOk);
    EXPECT_EQ(holder->KvxGlassButton1->ModalResult(), mrCancel);
    EXPECT_FALSE(holder->PTrad->Visible());
    EXPECT_FALSE(holder->PTitlu->Visible());
    EXPECT_FALSE(holder->BGenLex->Visible());
    EXPECT_TRUE(holder->MenuTree->ReadOnly());
    EXPECT_EQ(holder->MenuTree->Indent(), 5);
    EXPECT_EQ(holder->MenuTree->Images(), GlobalImageSource->BulineImgList);
    EXPECT_EQ(holder->MenuTree->Parent(), holder->PMenuTree);
    ASSERT_NE(holder->WTXT, nullptr);
    EXPECT_FALSE(holder->WTXT->Visible());
    // The two extra pixels and the label's top of 1 leave a margin of one pixel above and below
    // the label.
    EXPECT_EQ(holder->WTXT->Height(), holder->MsgLabel->Height() + 2);
    EXPECT_EQ(holder->MsgLabel->Top(), 1);

    // The tree reaches beyond its panel by the width of its scroll bar.
    holder->PMenuTree->SetWidth(250);
    // With a scroll bar of 17 pixels the tree would be 268 wide in a panel of 250, so the panel,
    // being its parent, clips the scroll bar away.
    EXPECT_EQ(holder->MenuTree->Width(), 250 + holder->WScroll + 1);
    EXPECT_GT(holder->WScroll, 0);
}

TEST_F(KvxTreeHolderTest, TitleDoubleClickStepsTheAlphaBy50WithAFloorOf50)
{
    auto holder = MakeHolder();
    // The step wraps once the sum reaches 255: 204 gives 254 and is kept, while 205 gives 255 and
    // falls back to 50, as does 220 with its 270.
    for (const auto &[from, to] :
         {std::pair{220, 50}, std::pair{100, 150}, std::pair{204, 254}, std::pair{205, 50}}) {
        holder->SetAlphaBlendValue(from);
        holder->PTitluDblClick(holder->PTitlu);
        EXPECT_EQ(holder->AlphaBlendValue(), to) << from;
    }
}

TEST_F(KvxTreeHolderTest, SavedStateRoundTripsThroughTheIniFile)
{
    auto holder = MakeHolder();
    TTreeView &tree = *holder->MenuTree;
    // Expanding without recursion opens one level, so the nested group needs a call of its own to
    // be open in the saved state.
    NodeOf(tree, "DOCUMENTE")->Expand(false);
    NodeOf(tree, "Avize")->Expand(false);
    // Opened and closed again, so the group has been expanded once yet must not be saved as open.
    NodeOf(tree, "LISTE")->Expand(false);
    NodeOf(tree, "LISTE")->Collapse(false);
    tree.SetSelected(NodeOf(tree, "Avize iesire"));
    holder->PMenuTree->SetWidth(240);
    // The number ends the file name and the flag picks the menu: 1 with false means KXQMenuDate_1,
    // and 3 with true means KXQMenuListe_3.
    holder->SaveTree(1, false);

    std::unique_ptr<TMemIniFile> ini = OpenProgramIni(QStringLiteral("KXQMenuDate_1"));
    EXPECT_EQ(ini->ReadString("MenuTree", "Selected", ""), QStringLiteral("Avize iesire"));
    EXPECT_EQ(ini->ReadString("MenuTree", "Width", ""), QStringLiteral("240"));
    const QStringList expanded = ini->ReadSection(QStringLiteral("VisibleNodes"));
    EXPECT_EQ(expanded, (QStringList{"DOCUMENTE", "Avize"})) << "a collapsed group is unwritten";
    EXPECT_FALSE(QFile::exists(FilePath("KXQMenuListe_1.ini")));

    // A second holder has different node objects, so the state can come back only through the
    // texts in the file.
    auto other = MakeHolder();
    other->LoadTree(1, false);
    TTreeView &loaded = *other->MenuTree;
    EXPECT_TRUE(NodeOf(loaded, "DOCUMENTE")->Expanded());
    EXPECT_TRUE(NodeOf(loaded, "Avize")->Expanded());
    EXPECT_FALSE(NodeOf(loaded, "LISTE")->Expanded());
    EXPECT_EQ(loaded.Selected(), NodeOf(loaded, "Avize iesire"));
    EXPECT_EQ(other->PMenuTree->Width(), 240);

    // Two nodes carry the stored text: the later one in tree order is selected.
    WriteText("KXQMenuListe_3.ini", "[MenuTree]\r\nSelected=Facturi\r\nWidth=310\r\n");
    auto liste = MakeHolder();
    liste->LoadTree(3, true);
    EXPECT_EQ(liste->MenuTree->Selected(), NodeOf(*liste->MenuTree, "Facturi", 1));
    EXPECT_TRUE(NodeOf(*liste->MenuTree, "LISTE")->Expanded()) << "made visible";
    EXPECT_EQ(liste->PMenuTree->Width(), 310);

    // An empty tree leaves the file as it was.
    const QString before = ReadText("KXQMenuDate_1.ini");
    // This holder's panel is 310 wide and the file says 240, so a save that wrote even the width
    // would change the text compared below.
    liste->MenuTree->Items()->Clear();
    liste->SaveTree(1, false);
    EXPECT_EQ(ReadText("KXQMenuDate_1.ini"), before);
}

TEST_F(KvxTreeHolderTest, AMissingOrDamagedIniGivesTheDefaults)
{
    // The null array stands for no file at all. The second entry needs the literal macro, because
    // a plain C string would end at its leading zero byte. The others cover a width that is no
    // number or is negative, expansion values other than exactly 1, and broken section headers
    // that keep Width=500 from being found.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArrayLiteral("\x00\xff\xfe garbage [[[ =\r\n\x01=\x02"),
        "[MenuTree]\r\nWidth=abc\r\nSelected=\r\n[VisibleNodes]\r\nDOCUMENTE=yes\r\n",
        "[MenuTree]\r\nWidth=-40\r\n[VisibleNodes]\r\nLISTE=01\r\n",
        "[MenuTree\r\nWidth=500\r\nVisibleNodes]\r\nDOCUMENTE=1\r\n",
    };
    for (const QByteArray &bytes : cases) {
        // Removes the file of the previous round, so the null case really runs without one.
        QFile::remove(FilePath("KXQMenuDate_1.ini"));
        if (!bytes.isNull())
            WriteText("KXQMenuDate_1.ini", bytes);
        auto holder = MakeHolder();
        // 123 is neither the default nor a value in the files, so finding 300 afterwards proves
        // that LoadTree set the width itself instead of leaving it.
        holder->PMenuTree->SetWidth(123);
        holder->LoadTree(1, false);
        EXPECT_EQ(holder->PMenuTree->Width(), 300) << bytes.toHex().constData();
        EXPECT_EQ(holder->MenuTree->Selected(), nullptr);
        for (int i = 0; i < holder->MenuTree->Items()->Count(); ++i)
            EXPECT_FALSE(holder->MenuTree->Items()->Item(i)->Expanded()) << i;
    }
}

TEST_F(KvxTreeHolderTest, EnterDoubleClickAndRightClickRunActionsOrToggleGroups)
{
    auto holder = MakeHolder();
    holder->SetBounds(0, 0, 320, 400);
    // Rows have positions to click on, and keys have a focused control to reach, only once the
    // form is shown with a real size.
    holder->Show();
    TTreeView &tree = *holder->MenuTree;
    tree.SetFocus();
    TTreeNode *docs = NodeOf(tree, "DOCUMENTE");
    TTreeNode *avize = NodeOf(tree, "Avize");

    // Enter on a group opens it with its descendants, then closes it.
    tree.SetSelected(docs);
    TestKeys::Press(tree.Handle(), Qt::Key_Return);
    EXPECT_TRUE(docs->Expanded());
    EXPECT_TRUE(avize->Expanded()) << "with descendants";
    // Opening a group also scrolls it to the top, which leaves the most room for its children.
    EXPECT_EQ(tree.TopItem(), docs);
    TestKeys::Press(tree.Handle(), Qt::Key_Return);
    EXPECT_FALSE(docs->Expanded());
    EXPECT_FALSE(avize->Expanded());

    // Enter on a leaf runs its action; a leaf whose action is gone does nothing.
    tree.SetSelected(NodeOf(tree, "Avize intrare"));
    TestKeys::Press(tree.Handle(), Qt::Key_Return);
    EXPECT_EQ(Menu.Ran, QStringList{"act 1"});
    // Destroys the action but leaves the node that was given it, so the holder must cope with a
    // node whose action no longer exists.
    Menu.Actions[2].reset();
    tree.SetSelected(NodeOf(tree, "Avize iesire"));
    TestKeys::Press(tree.Handle(), Qt::Key_Return);
    EXPECT_EQ(Menu.Ran.size(), 1);

    // A double click runs the selected leaf's action, not in translation mode.
    DoubleClick(tree, RowPoint(NodeOf(tree, "Facturi")));
    EXPECT_EQ(Menu.Ran, (QStringList{"act 1", "act 0"}));
    TranslationMode = true;
    DoubleClick(tree, RowPoint(NodeOf(tree, "Facturi")));
    TranslationMode = false;
    EXPECT_EQ(Menu.Ran.size(), 2);

    // A right click selects the node under the mouse and runs it or toggles it.
    TTreeNode *liste = NodeOf(tree, "LISTE");
    // LISTE is a group without an action, so the click toggles it; the same click on a leaf below
    // runs the leaf's action instead.
    RightClick(tree, RowPoint(liste));
    EXPECT_EQ(tree.Selected(), liste);
    EXPECT_TRUE(liste->Expanded());
    EXPECT_FALSE(NodeOf(tree, "Parteneri")->Expanded());
    RightClick(tree, RowPoint(NodeOf(tree, "Parteneri")));
    EXPECT_EQ(Menu.Ran.last(), QStringLiteral("act 3"));
    EXPECT_EQ(tree.Selected(), NodeOf(tree, "Parteneri"));
    RightClick(tree, RowPoint(liste));
    EXPECT_FALSE(liste->Expanded());
    const int ran = Menu.Ran.size();
    // Three pixels above the bottom of the client area lies under the last row, so no node is hit.
    // The selection must stay too, or the click would act on a node the mouse is not over.
    RightClick(tree, QPoint(5, tree.ClientHeight() - 3));
    EXPECT_EQ(Menu.Ran.size(), ran) << "below the rows nothing runs";
    EXPECT_EQ(tree.Selected(), liste);
}

// Groups show image 0, the selected leaf 2 and other leaves 1.
TEST_F(KvxTreeHolderTest, NodeImagesFollowSelectionAndKind)
{
    auto holder = MakeHolder();
    holder->Show();
    TTreeView &tree = *holder->MenuTree;
    NodeOf(tree, "DOCUMENTE")->Expand(false);
    tree.SetSelected(NodeOf(tree, "Facturi"));
    // Grabbing forces the tree to paint before the indexes are read, so the test does not depend
    // on when the event loop would get round to it.
    tree.Handle()->grab();
    EXPECT_EQ(NodeOf(tree, "DOCUMENTE")->ImageIndex(), 0);
    EXPECT_EQ(NodeOf(tree, "Avize")->ImageIndex(), 0);
    EXPECT_EQ(NodeOf(tree, "Facturi")->ImageIndex(), 2);
    EXPECT_EQ(NodeOf(tree, "Facturi")->SelectedIndex(), 2);
    tree.SetSelected(NodeOf(tree, "Avize"));
    tree.Handle()->grab();
    // The same leaf had 2 while selected, so its image is renewed and not just set once.
    EXPECT_EQ(NodeOf(tree, "Facturi")->ImageIndex(), 1);
}

TEST_F(KvxTreeHolderTest, FindActionSelectsTheFirstNodeOfTheAction)
{
    auto holder = MakeHolder();
    TTreeView &tree = *holder->MenuTree;
    holder->FindAction(nullptr);
    EXPECT_EQ(tree.Selected(), nullptr);
    holder->FindAction(Menu.Actions[2].get());
    EXPECT_EQ(tree.Selected(), NodeOf(tree, "Avize iesire"));
    EXPECT_TRUE(NodeOf(tree, "Avize")->Expanded());
    // A second node with the selected node's action: the selection stays.
    TTreeNode *again = tree.Items()->AddChildObject(nullptr, "again", Menu.Actions[2].get());
    // Goes in at the very top, so the tree now has three nodes with this action: "first", "Avize
    // iesire" and "again". A search from the top would find "first", which makes a kept selection
    // distinguishable from a new search.
    tree.Items()->Insert(NodeOf(tree, "DOCUMENTE"), "first")->SetData(Menu.Actions[2].get());
    holder->FindAction(Menu.Actions[2].get());
    EXPECT_EQ(tree.Selected(), NodeOf(tree, "Avize iesire"));
    tree.SetSelected(again);
    holder->FindAction(Menu.Actions[2].get());
    EXPECT_EQ(tree.Selected(), again) << "already on a node with the action";
    // This node carries a different action, so the search runs and takes the earliest match.
    tree.SetSelected(NodeOf(tree, "Parteneri"));
    holder->FindAction(Menu.Actions[2].get());
    EXPECT_EQ(tree.Selected(), NodeOf(tree, "first"));
}

TEST_F(KvxTreeHolderTest, MenuButtonLendsTheTreeToTheWindowAndTakesItBack)
{
    TKvxUserOptions options;
    g_UserOptions = &options;
    auto wnd = MakeMain(mListe);
    // Written before the click, because pressing the button is what loads the state. The window's
    // kind selects the Liste file.
    WriteText("KXQMenuListe_1.ini",
              "[MenuTree]\r\nWidth=260\r\nSelected=Parteneri\r\n[VisibleNodes]\r\nDOCUMENTE=1\r\n");
    // The click handler acts on the button's state, so Down has to be set before it is called,
    // here and when the tree is taken back.
    wnd->BMenu->SetDown(true);
    wnd->BMenuClick(wnd->BMenu);
    TTreeHolder *holder = wnd->MenuTreeHolder;
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Owner(), wnd.get());
    EXPECT_EQ(wnd->MadeTrees, 1);
    // The parts become children of the window itself while the holder still exists; they have to
    // go back before it is freed.
    for (TControl *part :
         {static_cast<TControl *>(holder->PMenuTree), static_cast<TControl *>(holder->Split),
          static_cast<TControl *>(holder->PTop), static_cast<TControl *>(holder->PTopX)})
        EXPECT_EQ(part->Parent(), wnd.get()) << qPrintable(part->Name());
    EXPECT_FALSE(wnd->Tabs->Visible());
    EXPECT_EQ(holder->PMenuTree->Width(), 260);
    EXPECT_EQ(holder->PMenuTree->Align(), alLeft);
    EXPECT_EQ(wnd->LeftBtns->Left(), -1);
    // The expected 52 comes from the panel's designed left of 10. Worked from the -1 it has after
    // the move, it would be 41.
    EXPECT_EQ(wnd->Splitter->Left(), 10 + 40 + 2);
    EXPECT_EQ(holder->MenuTree->Selected(), NodeOf(*holder->MenuTree, "Parteneri"));
    EXPECT_TRUE(NodeOf(*holder->MenuTree, "DOCUMENTE")->Expanded());
    // The option holds 2 while the tree is lent and 1 after it is taken back.
    EXPECT_EQ(options.MenuTreeListe, 2);
    EXPECT_EQ(options.MenuTreeDate, 2) << "the other kind's slot is left alone";

    // The theme of the window's kind.
    const TDesignObj &design = *DesignObjects[mListe];
    EXPECT_EQ(holder->Color(), DarkenColor(design.StartBkColor, 10));
    EXPECT_EQ(holder->Split->Color(), LightenColor(design.StartBkColor, 20));
    EXPECT_EQ(holder->PTop->Color(), holder->Split->Color());
    EXPECT_EQ(holder->PMenuTree->Color(), holder->Color());
    EXPECT_EQ(holder->MenuTree->Font()->Name(), design.MainMenuFontName);
    EXPECT_EQ(bool(holder->MenuTree->Font()->Style() & fsBold), design.MainMenuFontBold == 1);
    EXPECT_EQ(wnd->Quick->Color(), design.StartTabInactivColor);

    // Up: the state is saved, the parts go back and the holder is freed.
    NodeOf(*holder->MenuTree, "LISTE")->Expand(false);
    // These pointers turn null when their objects are destroyed. The raw holder variable does not,
    // and must not be used after the second click.
    const QPointer<TTreeHolder> gone(holder);
    const QPointer<TPanel> panel(holder->PMenuTree);
    wnd->BMenu->SetDown(false);
    wnd->BMenuClick(wnd->BMenu);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(panel, nullptr) << "the panel went with its holder";
    EXPECT_EQ(wnd->MenuTreeHolder, nullptr);
    EXPECT_TRUE(wnd->Tabs->Visible());
    EXPECT_EQ(wnd->Quick->Color(), design.BaraColor);
    EXPECT_EQ(options.MenuTreeListe, 1);
    std::unique_ptr<TMemIniFile> ini = OpenProgramIni(QStringLiteral("KXQMenuListe_1"));
    EXPECT_EQ(ini->ReadString("VisibleNodes", "LISTE", ""), QStringLiteral("1"));
    EXPECT_EQ(ini->ReadString("MenuTree", "Selected", ""), QStringLiteral("Parteneri"));

    // The window's teardown saves a tree that is still lent, before the holder goes with the
    // window's components.
    wnd->BMenu->SetDown(true);
    wnd->BMenuClick(wnd->BMenu);
    // The save at the last button release had this group open. A closed group is left out of the
    // file, so the default of 0 can be read below only if the teardown wrote the file anew.
    NodeOf(*wnd->MenuTreeHolder->MenuTree, "DOCUMENTE")->Collapse(false);
    // Sent while the window and its components are still whole, so the tree can be read. The reset
    // afterwards destroys them.
    wnd->Perform(CM_TEARDOWN);
    wnd.reset();
    ini = OpenProgramIni(QStringLiteral("KXQMenuListe_1"));
    EXPECT_EQ(ini->ReadString("VisibleNodes", "DOCUMENTE", "0"), QStringLiteral("0"));
}

TEST_F(KvxTreeHolderTest, MenuButtonWithoutAnOptionsRecordRemembersNothing)
{
    // The menu button must work with a null options pointer. The tree's own state still goes to
    // its settings file, as the last check shows.
    g_UserOptions = nullptr;
    auto wnd = MakeMain(mDate);
    wnd->BMenu->SetDown(true);
    wnd->BMenuClick(wnd->BMenu);
    ASSERT_NE(wnd->MenuTreeHolder, nullptr);
    wnd->BMenu->SetDown(false);
    wnd->BMenuClick(wnd->BMenu);
    EXPECT_EQ(wnd->MenuTreeHolder, nullptr);
    EXPECT_TRUE(QFile::exists(FilePath("KXQMenuDate_1.ini")));
}

// Starting the module makes the hook answer and stopping it takes the answer away, even for a
// window it answered for before.
TEST_F(KvxTreeHolderTest, TreeMenuRectAnswersForMainWindowsOnly)
{
    StartModule(QStringLiteral("KvxTreeHolder"));
    auto wnd = MakeMain();
    EXPECT_EQ(KvxHooks::TreeMenuRect(wnd.get()), std::optional<QRect>(wnd->ChildrenRect()));
    TForm plain(nullptr);
    EXPECT_EQ(KvxHooks::TreeMenuRect(&plain), std::nullopt);
    StopModule(QStringLiteral("KvxTreeHolder"));
    EXPECT_EQ(KvxHooks::TreeMenuRect(wnd.get()), std::nullopt);
}

TEST_F(KvxTreeHolderTest, TranslationModeShowsTheLexiconTreeModallyAndStoresTheCaptions)
{
    auto wnd = MakeMain();
    Application->SetMainForm(wnd.get());
    // The menu's own holder shares the owner with the translation holder.
    wnd->BMenu->SetDown(true);
    wnd->BMenuClick(wnd->BMenu);
    // The window owns this holder as well, but the pointer is declared after the window and
    // therefore frees it first, while its owner still exists.
    std::unique_ptr<TTreeHolder> holder(TForm::Create<TTreeHolder>(wnd.get()));
    holder->SkipDesignSaveOnClose = true;
    EXPECT_NE(holder->Name(), wnd->MenuTreeHolder->Name());
    // The edit control belongs to the window and not to the holder, so two holders put two such
    // controls under one owner, where component names must be unique.
    EXPECT_NE(holder->WTXT->Name(), wnd->MenuTreeHolder->WTXT->Name());
    EXPECT_EQ(holder->WTXT->Owner(), wnd.get());
    // The designed captions, keyed by the items' ids as the shell records them.
    TAction *facturi = Menu.Actions[0].get();
    // Each entry reads "id=caption". The id links an action to its designed caption even after the
    // node's text has been translated.
    wnd->MenuOrigItems->Add(QString::number(ObjectToId(facturi)) + "=Facturi");

    auto runner = std::make_unique<TScriptedModalRunner>();
    // Ownership moves to SetModalRunner on the next line. The raw pointer stays usable until
    // TearDown replaces the runner.
    TScriptedModalRunner *script = runner.get();
    SetModalRunner(std::move(runner));
    TranslationMode = true;
    CurrentLanguage = QStringLiteral("EN");
    {
        // The inner scope closes the lexicon, flushed to disk, before the holder opens it. The key
        // is in lower case although the menu caption is "Facturi".
        TKvxLexicon lexicon(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), true, true);
        lexicon.Write(QStringLiteral("facturi"), QStringLiteral("Invoices"));
        lexicon.Flush(true);
    }
    // The checks below sit in a callback. Without this flag, a form that was never shown would
    // skip them and the test would still pass.
    bool shownModal = false;
    script->Answer([&](TCustomForm &form) {
        shownModal = true;
        auto &h = static_cast<TTreeHolder &>(form);
        EXPECT_FALSE(h.AlphaBlend());
        EXPECT_TRUE(h.PTrad->Visible());
        EXPECT_TRUE(h.MenuTree->ShowButtons());
        EXPECT_FALSE(h.MenuTree->ReadOnly());
        EXPECT_EQ(h.Left(), 100);
        // The form starts 100 pixels in and reaches the window's right edge: with the window at
        // 1000, it is 900 wide.
        EXPECT_EQ(h.Width(), wnd->Width() - 100);
        EXPECT_TRUE(NodeOf(*h.MenuTree, "Avize")->Expanded()) << "everything expanded";
        h.BTradClick(h.BTrad);
        // Found under its translated text but still carrying its action, so translating changes
        // the caption and leaves the node's data alone.
        EXPECT_EQ(NodeOf(*h.MenuTree, "Invoices", 0)->Data(), facturi);
        form.SetModalResult(mrCancel);
    });
    int lexTrees = 0;
    // The tree comes from the callback passed here and not from the window's MakeMenuTree, which
    // the two counters below confirm.
    holder->ShowTreeHolder([&](QObject *sender) {
        ++lexTrees;
        Menu.Fill(*static_cast<TTreeView *>(sender));
    });
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(lexTrees, 1);
    EXPECT_EQ(wnd->MadeTrees, 1) << "only the menu holder's tree";
    EXPECT_EQ(holder->FormStyle(), fsStayOnTop);

    // Called directly after the form has closed with Cancel. The tree still holds the translated
    // captions, and those are what gets stored.
    holder->BOkClick(holder->BOk);
    TKvxPersistenceTrad::SetPersistencePath(wnd->Name());
    IKvxReader *reader = TKvxPersistenceTrad::GetReader();
    // The key uses the designed caption recorded above, and the value is the caption now in the
    // tree. They are filed under the window's name.
    EXPECT_EQ(reader->ReadValue(QStringLiteral("Item.Facturi"), 1, QString()),
              QStringLiteral("Invoices"));
    TKvxPersistenceTrad::ReleaseReader();

    // The generation button asks before it rebuilds the lexicon.
    KvxDBCtrl32Global::g_Interactive = true;
    QString asked;
    script->Answer([&asked](TCustomForm &form) {
        asked = static_cast<TMessageForm &>(form).CurrentMess;
        form.SetModalResult(mrNo);
    });
    holder->BGenLexClick(holder->BGenLex);
    KvxDBCtrl32Global::g_Interactive = false;
    EXPECT_EQ(asked, QStringLiteral("Refaci lexiconul?"));
    CurrentLanguage = QStringLiteral("RO");
}

TEST_F(KvxTreeHolderTest, MenuTreeIsMadeFromTheActionBarsOnTheMenuTabControl)
{
    // Makes the window use the base class's tree builder, also when the menu button asks for a
    // tree later on. The actions still come from the fixture.
    TMenuMainWnd::Menu = nullptr;
    auto wnd = MakeMain();
    // The base's tree, from a real action manager whose bars lie on the menu tab pages.
    auto *manager = new TActionManager(wnd.get());
    wnd->MainActionManager = manager;
    // The group's title in the tree comes from the caption of the page the bar lies on, so each
    // bar gets a page of its own.
    const auto addBar = [&](const QString &pageCaption) {
        auto *page = new TKvxTabSheet(wnd.get());
        page->SetPageControl(wnd->Tabs);
        page->SetCaption(pageCaption);
        auto *bar = new TActionMainMenuBar(wnd.get());
        bar->SetParent(page);
        return manager->AddActionBar(bar);
    };
    const auto addItem = [](TActionClients *items, const QString &caption,
                            TAction *action = nullptr, bool visible = true) {
        TActionClientItem *item = items->Add();
        item->SetAction(action);
        item->SetCaption(caption);
        item->SetVisible(visible);
        return item;
    };
    TAction *a0 = Menu.Actions[0].get();
    TAction *a1 = Menu.Actions[1].get();
    TAction *a2 = Menu.Actions[2].get();
    TAction *a3 = Menu.Actions[3].get();
    TActionBarItem *docs = addBar(QStringLiteral("&Documente"));
    // Invisible but on the second level, so it has to appear in the tree together with its visible
    // children.
    TActionClientItem *fisiere = addItem(docs->Items(), QStringLiteral("&Fisiere"), nullptr, false);
    addItem(fisiere->Items(), QStringLiteral("&Salvare && iesire"), a0);
    addItem(fisiere->Items(), QStringLiteral("-"));
    TActionClientItem *hidden = addItem(fisiere->Items(), QStringLiteral("Ascuns"), a1, false);
    // Visible itself, yet it must be missing from the tree, since its parent is invisible and is
    // left out with its whole branch.
    addItem(hidden->Items(), QStringLiteral("Sub ascuns"), a2);
    TActionClientItem *avize = addItem(fisiere->Items(), QStringLiteral("A&vize"));
    addItem(avize->Items(), QStringLiteral("&Intrare"), a1);
    addItem(avize->Items(), QStringLiteral("-"));
    addItem(docs->Items(), QStringLiteral("-"));
    TActionBarItem *liste = addBar(QStringLiteral("Liste"));
    addItem(liste->Items(), QStringLiteral("&Parteneri"), a3);

    TTreeView tree(wnd.get());
    // The qualified call bypasses the override in the test window and runs the base builder
    // directly.
    wnd->TKvxMainWnd::MakeMenuTree(&tree);
    QStringList shown;
    for (int i = 0; i < tree.Items()->Count(); ++i) {
        TTreeNode *node = tree.Items()->Item(i);
        // One dot for each level turns the tree into a flat list, so a single comparison checks
        // order, nesting and text.
        shown << QString(node->Level(), QLatin1Char('.')) + node->Text();
    }
    EXPECT_EQ(shown, (QStringList{"&DOCUMENTE", ".Fisiere", "..Salvare && iesire", "..Avize",
                                  "...Intrare", ".-", "LISTE", ".Parteneri"}))
        << "only the first \"&\" goes; \"-\" and invisible items are left out below the "
           "second level, where everything shows";
    EXPECT_EQ(NodeOf(tree, "Salvare && iesire")->Data(), a0);
    EXPECT_EQ(NodeOf(tree, "Intrare")->Data(), a1);
    EXPECT_EQ(NodeOf(tree, "Avize")->Data(), nullptr);
    // The item was given an action above, so the null shows that the builder drops it and not that
    // there was none.
    EXPECT_EQ(NodeOf(tree, "Parteneri")->Data(), nullptr) << "second-level items carry no action";
    EXPECT_EQ(tree.Selected(), tree.Items()->GetFirstNode());
    EXPECT_EQ(tree.TopItem(), tree.Items()->GetFirstNode());

    // Through the menu button, and run from the tree.
    wnd->BMenu->SetDown(true);
    wnd->BMenuClick(wnd->BMenu);
    TTreeView &lent = *wnd->MenuTreeHolder->MenuTree;
    EXPECT_EQ(lent.Items()->Count(), 8);
    lent.SetSelected(NodeOf(lent, "Intrare"));
    QChar enter(VK_RETURN);
    // The handler takes the character by reference and clears it to consume the key, so it needs a
    // named variable that can be read afterwards.
    lent.OnKeyPress(&lent, enter);
    EXPECT_EQ(Menu.Ran, QStringList{"act 1"});
    EXPECT_TRUE(enter.isNull()) << "the key is consumed";
    wnd->MainActionManager = nullptr;
    TTreeView empty(wnd.get());
    wnd->TKvxMainWnd::MakeMenuTree(&empty);
    EXPECT_EQ(empty.Items()->Count(), 0) << "nothing without an action manager";
}

#include "kvxtreeholder_test.moc"
