#include "platform/toolkit/Forms.h"
#include "platform/toolkit/TreeView.h"

#include "platform/rtl/Exceptions.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Root "A" with children "A1" (itself with "A1x") and "A2"; root "B".
struct TreeFixture
{
    TForm form{nullptr};
    TTreeView tree{&form};
    TTreeNode *a = nullptr;
    TTreeNode *a1 = nullptr;
    TTreeNode *a1x = nullptr;
    TTreeNode *a2 = nullptr;
    TTreeNode *b = nullptr;

    TreeFixture()
    {
        form.SetBounds(0, 0, 300, 300);
        tree.SetParent(&form);
        tree.SetBounds(0, 0, 200, 200);
        TTreeNodes &items = *tree.Items();
        a = items.Add(nullptr, QStringLiteral("A"));
        b = items.Add(a, QStringLiteral("B"));
        a2 = items.AddChild(a, QStringLiteral("A2"));
        a1 = items.Insert(a2, QStringLiteral("A1"));
        a1x = items.AddChild(a1, QStringLiteral("A1x"));
    }
    QImage Shot() { return tree.Handle()->grab().toImage(); }
};

std::vector<QString> Texts(TTreeNodes &items)
{
    std::vector<QString> texts;
    for (int i = 0; i < items.Count(); ++i)
        texts.push_back(items[i]->Text());
    return texts;
}

} // namespace

TEST(TreeView, NodesKeepTreeOrderAndTheirPlaces)
{
    TreeFixture f;
    EXPECT_EQ(Texts(*f.tree.Items()), (std::vector<QString>{"A", "A1", "A1x", "A2", "B"}));
    EXPECT_EQ(f.a1x->Level(), 2);
    EXPECT_EQ(f.a1x->Parent(), f.a1);
    EXPECT_EQ(f.a->Parent(), nullptr);
    EXPECT_EQ(f.a2->Index(), 1);
    EXPECT_EQ(f.a2->AbsoluteIndex(), 3);
    EXPECT_EQ(f.a->Count(), 2);
    EXPECT_EQ(f.a->Item(1), f.a2);
    EXPECT_EQ(f.a1->getNextSibling(), f.a2);
    EXPECT_EQ(f.a2->getNextSibling(), nullptr);
    EXPECT_EQ(f.a2->GetPrev(), f.a1x);
    EXPECT_THROW(f.a->Item(2), EListError);
    EXPECT_THROW(f.tree.Items()->Item(5), EListError);

    QObject data;
    TTreeNode *c = f.tree.Items()->AddChildObject(f.b, QStringLiteral("C"), &data);
    EXPECT_EQ(c->Data(), &data);
    EXPECT_TRUE(f.b->HasChildren());
    f.a1->Delete();
    EXPECT_EQ(Texts(*f.tree.Items()), (std::vector<QString>{"A", "A2", "B", "C"}));
    f.tree.Items()->Clear();
    EXPECT_EQ(f.tree.Items()->Count(), 0);
    EXPECT_EQ(f.tree.GetNodeAt(5, 5), nullptr) << "an empty tree has no rows";
}

TEST(TreeView, ExpandingAsksFirstAndShowsTheChildren)
{
    TreeFixture f;
    std::vector<QString> events;
    bool allow = false;
    f.tree.OnExpanding = [&](QObject *, TTreeNode *node, bool &allowExpansion) {
        events.push_back("expanding " + node->Text());
        allowExpansion = allow;
    };
    f.tree.OnExpanded = [&](QObject *, TTreeNode *n) { events.push_back("expanded " + n->Text()); };
    f.tree.OnCollapsed = [&](QObject *, TTreeNode *n) {
        events.push_back("collapsed " + n->Text());
    };

    f.a->Expand(false);
    EXPECT_FALSE(f.a->Expanded()) << "OnExpanding refused";
    EXPECT_FALSE(f.a1->IsVisible());
    allow = true;
    f.a->Expand(false);
    EXPECT_TRUE(f.a->Expanded());
    EXPECT_TRUE(f.a1->IsVisible());
    EXPECT_FALSE(f.a1x->IsVisible());
    const int row = f.tree.ItemHeight();
    EXPECT_EQ(f.tree.GetNodeAt(150, row + 2), f.a1) << "the second row is A's first child";
    EXPECT_EQ(f.tree.GetNodeAt(5, 3 * row + 2), f.b);
    EXPECT_EQ(f.tree.GetNodeAt(5, 4 * row + 2), nullptr);

    f.a2->Expand(false);
    EXPECT_FALSE(f.a2->Expanded()) << "a node without children does not expand";
    f.tree.SetSelected(f.a1);
    f.a->Collapse(false);
    EXPECT_EQ(f.tree.Selected(), f.a) << "a hidden selection moves to the collapsed node";
    EXPECT_EQ(events,
              (std::vector<QString>{"expanding A", "expanding A", "expanded A", "collapsed A"}));

    // A click on the expand button of row 0 opens it again.
    const int buttonX = f.tree.Indent() / 2;
    f.tree.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(buttonX, row / 2));
    f.tree.Perform(WM_LBUTTONUP, 0, MakeLParam(buttonX, row / 2));
    EXPECT_TRUE(f.a->Expanded());
    EXPECT_EQ(f.tree.Selected(), f.a) << "the button does not select";
}

TEST(TreeView, SelectionChangesUnlessVetoed)
{
    TreeFixture f;
    std::vector<TTreeNode *> changed;
    TTreeNode *refused = nullptr;
    f.tree.OnChanging = [&](QObject *, TTreeNode *node, bool &allowChange) {
        allowChange = node != refused;
    };
    f.tree.OnChange = [&](QObject *, TTreeNode *node) { changed.push_back(node); };

    EXPECT_TRUE(f.tree.SetSelected(f.a1x));
    EXPECT_TRUE(f.a1x->IsVisible()) << "selecting expands the ancestors";
    EXPECT_TRUE(f.a1x->Selected());
    refused = f.b;
    EXPECT_FALSE(f.tree.SetSelected(f.b));
    EXPECT_EQ(f.tree.Selected(), f.a1x);
    const int row = f.tree.ItemHeight();
    f.tree.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(150, 3 * row + 2));
    EXPECT_EQ(f.tree.Selected(), f.a2) << "a click selects the row's node";

    WORD key = VK_DOWN;
    f.tree.KeyDown(key, {});
    EXPECT_EQ(f.tree.Selected(), f.a2) << "the key's move to B was refused";
    key = VK_UP;
    f.tree.KeyDown(key, {});
    EXPECT_EQ(f.tree.Selected(), f.a1x);
    EXPECT_EQ(key, 0) << "the tree takes its arrow keys";

    f.a1->Delete();
    EXPECT_EQ(f.tree.Selected(), f.a2) << "deleting the selection selects a neighbour";
    EXPECT_EQ(changed, (std::vector<TTreeNode *>{f.a1x, f.a2, f.a1x, f.a2}));
}

TEST(TreeView, ScrollsRowsAndMakesNodesVisible)
{
    TForm form(nullptr);
    TTreeView tree(&form);
    tree.SetParent(&form);
    tree.SetBounds(0, 0, 150, 5 * tree.ItemHeight());
    TTreeNode *parent = tree.Items()->Add(nullptr, QStringLiteral("parent"));
    tree.Items()->BeginUpdate();
    for (int i = 0; i < 30; ++i)
        tree.Items()->AddChild(parent, QStringLiteral("child %1").arg(i));
    tree.Items()->EndUpdate();
    parent->Item(20)->MakeVisible();
    EXPECT_TRUE(parent->Expanded());
    const int top = tree.TopItem()->Index();
    EXPECT_LE(top, 20);
    EXPECT_GT(top + tree.VisibleRowCount(), 20) << "the node's row is shown";
    EXPECT_EQ(parent->Item(20)->DisplayRect(false).top(), (20 - top) * tree.ItemHeight())
        << "rows count from the top item, whose row is its index plus the parent's";

    tree.SetTopItem(parent);
    tree.Perform(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(tree.ScrollPos(SB_VERT), tree.VisibleRowCount());
    tree.Perform(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(tree.TopItem(), parent->Item(29 - tree.VisibleRowCount() + 1))
        << "the last page stays full";

    tree.Items()->AddChild(parent->Item(29), QString(80, QChar('w')));
    parent->Item(29)->Expand(false);
    tree.Perform(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_GT(tree.ScrollPos(SB_HORZ), 0) << "a wide row scrolls sideways";
    tree.Perform(WM_HSCROLL, SB_PAGELEFT);
    EXPECT_EQ(tree.ScrollPos(SB_HORZ), 0);
}

TEST(TreeView, CustomDrawnRowsAndDefaultRowsByPixels)
{
    TreeFixture f;
    f.a->Expand(false);
    f.tree.SetSelected(f.a2);
    const int row = f.tree.ItemHeight();
    std::vector<std::pair<QString, TCustomDrawState>> seen;
    f.tree.OnCustomDrawItem = [&](TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state,
                                  bool &defaultDraw) {
        seen.emplace_back(node->Text(), state);
        if (node != f.a1)
            return;
        sender->Canvas()->Brush()->SetColor(clRed);
        sender->Canvas()->FillRect(node->DisplayRect(false));
        defaultDraw = false;
    };
    std::vector<TCustomDrawStage> stages;
    f.tree.OnAdvancedCustomDrawItem = [&](TCustomTreeView *, TTreeNode *node, TCustomDrawState,
                                          TCustomDrawStage stage, bool &, bool &) {
        if (node == f.b)
            stages.push_back(stage);
    };

    QImage shot = f.Shot();
    EXPECT_EQ(shot.pixelColor(190, row + row / 2), QColor(Qt::red))
        << "A1's row drawn by the event";
    const QRect selected = f.a2->DisplayRect(true);
    const QPoint inSelection(RectRight(selected) - 2, selected.top() + 2);
    EXPECT_EQ(shot.pixelColor(inSelection), ColorToQColor(clWindow))
        << "HideSelection hides the selection of an unfocused tree";
    ASSERT_EQ(seen.size(), 4u) << "A, A1, A2 and B; A1x is hidden";
    EXPECT_EQ(seen[2].first, QStringLiteral("A2"));
    EXPECT_TRUE(seen[2].second & cdsSelected);
    EXPECT_FALSE(seen[0].second & cdsSelected);
    EXPECT_EQ(stages, (std::vector<TCustomDrawStage>{cdPrePaint, cdPostPaint}));
    f.tree.SetHideSelection(false);
    EXPECT_EQ(f.Shot().pixelColor(inSelection), ColorToQColor(clBtnFace));

    // The expand button of A, open: a minus without the plus's upright.
    const QPoint button(f.tree.Indent() / 2, row / 2);
    EXPECT_EQ(shot.pixelColor(button + QPoint(-2, 0)), ColorToQColor(clWindowText));
    EXPECT_EQ(shot.pixelColor(button + QPoint(0, -2)), ColorToQColor(clWindow));
    f.a->Collapse(false);
    EXPECT_EQ(f.Shot().pixelColor(button + QPoint(0, -2)), ColorToQColor(clWindowText));
}
