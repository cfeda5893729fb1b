// The drawn tree: the lines and button square of each node, the button looks, the in-place
// button, the wheel, F4 and F5, the recorder line and the grey text of a disabled tree.

#include "ControlShot.h"
#include "SelColorPicker.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxActives.h"
#include "framework/grid/FindText.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/ImgList.h"
#include "platform/toolkit/Messages.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/RecorderLines.h"

#include <QCoreApplication>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace {

// The tree with its protected reactions reachable.
class TTestTree : public TKvxTreeView
{
public:
    using TKvxTreeView::DoExit;
    using TKvxTreeView::DoMouseWheel;
    using TKvxTreeView::KeyPress;
    using TKvxTreeView::TKvxTreeView;
};

class KvxTreeViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterKvxActiveInputsClasses();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName(QStringLiteral("Form1"));
        Form->SetBounds(100, 100, 300, 240);
        Tree = new TTestTree(Form.get());
        Tree->SetName(QStringLiteral("Arbore"));
        Tree->SetParent(Form.get());
        Tree->SetBounds(0, 0, 280, 200);
        Tree->SetImages(nullptr);
        Tree->SetShowButtons(true);
        Tree->SetLeftMargin(19);
        Tree->SetExpandButtonSize(4);
        // A (A1 (A11), A2), B
        A = Tree->Items()->Add(nullptr, QStringLiteral("A"));
        A1 = Tree->Items()->AddChild(A, QStringLiteral("A1"));
        A11 = Tree->Items()->AddChild(A1, QStringLiteral("A11"));
        A2 = Tree->Items()->AddChild(A, QStringLiteral("A2"));
        B = Tree->Items()->Add(A, QStringLiteral("B"));
        A->SetExpanded(true);
        Form->Show();
    }
    void TearDown() override { Form.reset(); }

    std::unique_ptr<TForm> Form;
    TTestTree *Tree = nullptr;
    TTreeNode *A = nullptr;
    TTreeNode *A1 = nullptr;
    TTreeNode *A11 = nullptr;
    TTreeNode *A2 = nullptr;
    TTreeNode *B = nullptr;
};

} // namespace

TEST_F(KvxTreeViewTest, ButtonSquaresFollowTheLevelsAndOnlyParentsHaveOne)
{
    // The node rectangle is the full row and a root's level is 0, so a node's lines start at
    // row left - Ox + LeftMargin + (level - 1) x Indent; the square is centred on
    // Indent div 2 + that left + 5.
    std::map<QString, QRect> squares;
    Tree->OnCustomDrawExpandButton = [&](const QRect &rect, TTreeNode *node) {
        squares[node->Text()] = rect;
    };
    Tree->SetOx(3);
    Shot(Tree);
    const int indent = Tree->Indent();
    EXPECT_EQ(squares.size(), 2u) << "only A and A1 have children";
    for (TTreeNode *node : {A, A1}) {
        SCOPED_TRACE(node->Text().toStdString());
        const QRect row = node->DisplayRect(false);
        const int left = row.left() - 3 + 19 + (node->Level() - 1) * indent;
        const int midX = indent / 2 + left + 5;
        const int midY = row.top() + row.height() / 2;
        EXPECT_EQ(squares[node->Text()], QRect(midX - 4, midY - 4, 8, 8));
    }
}

TEST_F(KvxTreeViewTest, LinesJoinEachNodeToItsSiblingsAndAncestors)
{
    // Each line leaves its end point out. A node's line reaches from its middle up to its row's
    // top and, when a sibling follows, down to the next row's top; its stroke runs right to
    // where the text would start; an ancestor with a sibling after it runs through the row at
    // its own middle, one indent further left per level; a parent's minus reaches two pixels
    // left of the middle. Empty texts and no drawn buttons leave the lines alone in grey.
    A1->SetExpanded(true);
    for (TTreeNode *node : {A, A1, A11, A2, B})
        node->SetText(QString());
    Tree->OnCustomDrawExpandButton = [](const QRect &, TTreeNode *) {};
    Tree->SetOx(3);
    const int indent = Tree->Indent();
    const int size = 4;
    QSet<std::pair<int, int>> expected;
    const auto line = [&](int x0, int y0, int x1, int y1) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                expected.insert({x, y});
    };
    for (TTreeNode *node : {A, A1, A11, A2, B}) {
        const QRect row = node->DisplayRect(false);
        const int left = row.left() - 3 + 19 + (node->Level() - 1) * indent;
        int midX = indent / 2 + left + 5;
        const int midY = row.top() + row.height() / 2;
        const int bottom = row.top() + row.height();
        line(midX, midY, left + indent + size - 1, midY);
        line(midX, row.top(), midX, midY);
        if (node->getNextSibling())
            line(midX, midY, midX, bottom);
        if (node->HasChildren())
            line(midX - size + 2, midY, midX, midY);
        for (TTreeNode *ancestor = node->Parent(); ancestor; ancestor = ancestor->Parent()) {
            midX -= indent;
            if (ancestor->getNextSibling())
                line(midX, row.top(), midX, bottom - 1);
        }
    }
    const QImage shot = Shot(Tree);
    QSet<std::pair<int, int>> grey;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0x808080)
                grey.insert({x, y});
    const auto listed = [](const QSet<std::pair<int, int>> &points) {
        QStringList text;
        for (const auto &[x, y] : points)
            text << QStringLiteral("(%1,%2)").arg(x).arg(y);
        text.sort();
        return text.join(u' ').toStdString();
    };
    EXPECT_TRUE((grey - expected).isEmpty()) << "extra: " << listed(grey - expected);
    EXPECT_TRUE((expected - grey).isEmpty()) << "missing: " << listed(expected - grey);
}

TEST_F(KvxTreeViewTest, NormalButtonsShowPlusWhenCollapsedAndMinusWhenExpanded)
{
    const auto strokeAt = [&](TTreeNode *node) {
        const QImage shot = Shot(Tree);
        const QRect row = node->DisplayRect(false);
        const int midX =
            Tree->Indent() / 2 + row.left() + 19 + (node->Level() - 1) * Tree->Indent() + 5;
        const int midY = row.top() + row.height() / 2;
        // The vertical stroke of a plus, above the centre.
        return shot.pixelColor(midX, midY - 1) == QColor(0x80, 0x80, 0x80) ||
               shot.pixelColor(midX, midY - 1) == QColor(Qt::black);
    };
    EXPECT_FALSE(strokeAt(A)) << "expanded: a minus";
    EXPECT_TRUE(strokeAt(A1)) << "collapsed: a plus";

    // An image index of -1 or beyond the list draws nothing, and nothing raises.
    TImageList images(nullptr);
    images.SetSize(8, 8);
    Tree->SetImages(&images);
    Tree->SetExpandButtonStyle(TKvxTreeView::ebsBitmap);
    for (int index : {-1, 5}) {
        Tree->OnGetExpandBtnImageIndex = [index](TTreeNode *, int &i) { i = index; };
        Shot(Tree);
    }
    Tree->SetImages(nullptr);
}

TEST_F(KvxTreeViewTest, TheInPlaceButtonSitsOnTheSelectedNodeUntilScrollingOrExpanding)
{
    Tree->SetHasButton(true);
    ASSERT_NE(Tree->ImplaceButton(), nullptr);
    EXPECT_EQ(Tree->ImplaceButton()->Name(), QStringLiteral("Arbore_Btn"));
    int clicks = 0;
    Tree->OnImplaceBtnClick = [&](QObject *sender) {
        EXPECT_EQ(sender, Tree->ImplaceButton());
        ++clicks;
    };
    Tree->OnGetImplaceButtonState = [](TTreeNode *node, bool &enabled) {
        enabled = node->Text() != QStringLiteral("B");
    };
    Tree->SetSelected(A2);
    Shot(Tree);
    TKvxGlassButton *button = Tree->ImplaceButton();
    EXPECT_TRUE(button->Visible());
    EXPECT_EQ(button->Caption(), QStringLiteral("A2"));
    EXPECT_EQ(button->Font()->Color(), clRed);
    EXPECT_EQ(button->Top(), A2->DisplayRect(false).top());
    EXPECT_TRUE(button->Enabled());
    button->Click();
    EXPECT_EQ(clicks, 1);

    Tree->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_FALSE(button->Visible()) << "vertical scrolling hides it";
    Tree->SetSelected(B);
    Shot(Tree);
    EXPECT_TRUE(button->Visible());
    EXPECT_FALSE(button->Enabled());
    A1->SetExpanded(true);
    EXPECT_FALSE(button->Visible()) << "expanding hides it";

    Tree->SetHasButton(false);
    EXPECT_EQ(Tree->ImplaceButton(), nullptr);
}

TEST_F(KvxTreeViewTest, TheWheelMovesTheSelectionAndStopsAtBothEnds)
{
    Tree->SetSelected(A2);
    const QPoint at(10, 10);
    Tree->DoMouseWheel({}, -120, at);
    EXPECT_EQ(Tree->Selected(), B);
    Tree->DoMouseWheel({}, -120, at);
    EXPECT_EQ(Tree->Selected(), B) << "the last visible node";
    Tree->SetSelected(A);
    Tree->DoMouseWheel({}, 120, at);
    EXPECT_EQ(Tree->Selected(), A) << "the first";
}

TEST_F(KvxTreeViewTest, KeysTypedGoToOneRecorderLineWithQuotesDoubled)
{
    RecorderLines recorder;
    Tree->SetHint(QStringLiteral("&Arb'ore#"));
    for (QChar c : QStringLiteral("it's"))
        Tree->KeyPress(c);
    EXPECT_EQ(Tree->KeysBuffer, QStringLiteral("it's"));
    Tree->DoExit();
    EXPECT_EQ(recorder.Lines(),
              QStringList{QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'Arbore', 'it''s', "
                                         "'Arb''ore');")});
    EXPECT_TRUE(Tree->KeysBuffer.isEmpty());
}

TEST_F(KvxTreeViewTest, RightClickPicksTheColourAndDisablingGreysTheText)
{
    {
        TPickerSession picker;
        picker.Pick(0x00C000);
        Tree->Perform(WM_RBUTTONUP, 0, MakeLParam(5, 5));
    }
    EXPECT_EQ(Tree->Color(), 0x00C000);
    Tree->SetEnabled(false);
    EXPECT_EQ(Tree->Font()->Color(), TColor(0x808080));
    Tree->SetEnabled(true);
    EXPECT_EQ(Tree->Font()->Color(), clBlack);
}

TEST_F(KvxTreeViewTest, IsMadeByClassName)
{
    std::unique_ptr<TComponent> made(FindClass(QStringLiteral("TKvxTreeView")).Create(nullptr));
    ASSERT_NE(qobject_cast<TKvxTreeView *>(made.get()), nullptr);
}

TEST_F(KvxTreeViewTest, F4FindsThroughTheFindDialogAndBothKeysAreConsumed)
{
    StartModule(QStringLiteral("FindText"));
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *answers = runner.get();
    SetModalRunner(std::move(runner));
    bool dialogShown = false;
    answers->Answer([&](TCustomForm &form) {
        dialogShown = true;
        form.SetModalResult(mrCancel);
    });
    WORD key = VK_F4;
    Tree->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(dialogShown);
    key = VK_F5;
    Tree->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    SetModalRunner(nullptr);
    StopModule(QStringLiteral("FindText"));
}
