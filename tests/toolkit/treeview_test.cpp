/*
 * Drives the tree view control and checks what it reports, which events it raises and in what
 * order, and which pixels it paints. Most tests build the small tree of TreeFixture, hook lambdas
 * that log events or veto them through a bool reference, then act by method calls, by messages
 * sent with Perform or by simulated mouse and key input. Mouse points are computed from ItemHeight
 * and DisplayRect, so they depend on which nodes are expanded at that moment. The order of steps
 * matters: later expectations build on the selection, expansion and logs that earlier steps left
 * behind.
 */
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdEdits.h"
#include "platform/toolkit/TreeView.h"

#include "platform/rtl/Exceptions.h"
#include "support/KeyInput.h"
#include "support/MouseInput.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Root "A" with children "A1" (itself with "A1x") and "A2"; root "B".
struct TreeFixture
{
    // The form must be declared before the tree: members are destroyed in reverse order, so the
    // tree goes before the form it was given as owner and parent.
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
        // The nodes are created in the order A, B, A2, A1, A1x, which differs from their order in
        // the tree. Add puts B beside A, AddChild puts A2 under A, and Insert places A1 in front
        // of A2.
        a = items.Add(nullptr, QStringLiteral("A"));
        b = items.Add(a, QStringLiteral("B"));
        a2 = items.AddChild(a, QStringLiteral("A2"));
        a1 = items.Insert(a2, QStringLiteral("A1"));
        a1x = items.AddChild(a1, QStringLiteral("A1x"));
    }
    // Grabbing the widget makes it paint into an image, so the drawing events run even though the
    // form has not been shown.
    QImage Shot() { return tree.Handle()->grab().toImage(); }
};

// Walks the absolute indexes, so children follow their parent and nodes under a collapsed parent
// are listed too.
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
    // Index counts among siblings, AbsoluteIndex through the whole tree: A is 0, A1 is 1, A1x is
    // 2, so A2 is 3 although it is just the second child of A.
    EXPECT_EQ(f.a2->AbsoluteIndex(), 3);
    EXPECT_EQ(f.a->Count(), 2);
    EXPECT_EQ(f.a->Item(1), f.a2);
    EXPECT_EQ(f.a1->getNextSibling(), f.a2);
    EXPECT_EQ(f.a2->getNextSibling(), nullptr);
    // The previous node in tree order is the last one inside A1's subtree, not the sibling A1.
    EXPECT_EQ(f.a2->GetPrev(), f.a1x);
    // Both indexes are the first ones out of range: A has children 0 and 1, and the tree holds
    // nodes 0 to 4.
    EXPECT_THROW(f.a->Item(2), EListError);
    EXPECT_THROW(f.tree.Items()->Item(5), EListError);

    QObject data;
    TTreeNode *c = f.tree.Items()->AddChildObject(f.b, QStringLiteral("C"), &data);
    EXPECT_EQ(c->Data(), &data);
    EXPECT_TRUE(f.b->HasChildren());
    // A1 takes its child A1x along, so the six nodes become four. The fixture's pointers to both
    // must not be used from here on.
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
    // The handler reads allow by reference, so the test can switch from refusing to permitting
    // without hooking a new handler.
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
    // The argument false leaves the levels below alone: A opens, A1 stays closed, and so A1x
    // remains hidden.
    f.a->Expand(false);
    EXPECT_TRUE(f.a->Expanded());
    EXPECT_TRUE(f.a1->IsVisible());
    EXPECT_FALSE(f.a1x->IsVisible());
    // The open rows are A, A1, A2 and B, numbered 0 to 3. A point at 3 * row + 2 lies two pixels
    // into B's row, and one at 4 * row + 2 is below the last row and hits nothing.
    const int row = f.tree.ItemHeight();
    EXPECT_EQ(f.tree.GetNodeAt(150, row + 2), f.a1) << "the second row is A's first child";
    EXPECT_EQ(f.tree.GetNodeAt(5, 3 * row + 2), f.b);
    EXPECT_EQ(f.tree.GetNodeAt(5, 4 * row + 2), nullptr);

    f.a2->Expand(false);
    EXPECT_FALSE(f.a2->Expanded()) << "a node without children does not expand";
    f.tree.SetSelected(f.a1);
    f.a->Collapse(false);
    EXPECT_EQ(f.tree.Selected(), f.a) << "a hidden selection moves to the collapsed node";
    // The first entry is the refused attempt, which has no "expanded" after it. The try on the
    // childless A2 left no entry at all, so OnExpanding is not asked for such a node.
    EXPECT_EQ(events,
              (std::vector<QString>{"expanding A", "expanding A", "expanded A", "collapsed A"}));

    // A click on the expand button of row 0 opens it again.
    const int buttonX = f.tree.Indent() / 2;
    // Half an indent from the left is the middle of the button column for a root node, and half a
    // row down is the middle of row 0.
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
    // As long as refused is null no node equals it, so the changes go through until the test names
    // a node to refuse.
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
    // Selecting A1x has opened both A and A1, so the rows are A, A1, A1x, A2 and B, and row 3 is
    // A2.
    const int row = f.tree.ItemHeight();
    f.tree.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(150, 3 * row + 2));
    EXPECT_EQ(f.tree.Selected(), f.a2) << "a click selects the row's node";

    WORD key = VK_DOWN;
    f.tree.KeyDown(key, {});
    EXPECT_EQ(f.tree.Selected(), f.a2) << "the key's move to B was refused";
    // KeyDown takes the key by reference and sets it to 0 once it has used it, so the variable
    // must be loaded again before the second call.
    key = VK_UP;
    f.tree.KeyDown(key, {});
    EXPECT_EQ(f.tree.Selected(), f.a1x);
    EXPECT_EQ(key, 0) << "the tree takes its arrow keys";

    // The selected A1x goes away as part of A1's subtree. Its pointer is compared as a bare value
    // below and is not dereferenced.
    f.a1->Delete();
    EXPECT_EQ(f.tree.Selected(), f.a2) << "deleting the selection selects a neighbour";
    // The two refused moves to B, one by SetSelected and one by the down key, are absent: OnChange
    // reports completed changes. The move forced by the deletion is reported like the others.
    EXPECT_EQ(changed, (std::vector<TTreeNode *>{f.a1x, f.a2, f.a1x, f.a2}));
}

TEST(TreeView, ScrollsRowsAndMakesNodesVisible)
{
    TForm form(nullptr);
    TTreeView tree(&form);
    tree.SetParent(&form);
    // A height of about five rows is far too small for the 31 rows of the parent and its children,
    // so the tree has to scroll.
    tree.SetBounds(0, 0, 150, 5 * tree.ItemHeight());
    TTreeNode *parent = tree.Items()->Add(nullptr, QStringLiteral("parent"));
    tree.Items()->BeginUpdate();
    for (int i = 0; i < 30; ++i)
        tree.Items()->AddChild(parent, QStringLiteral("child %1").arg(i));
    tree.Items()->EndUpdate();
    parent->Item(20)->MakeVisible();
    EXPECT_TRUE(parent->Expanded());
    // This is an index among the parent's children, one less than the row number. The same shift
    // applies to child 20, so the comparisons below hold without correcting for it.
    const int top = tree.TopItem()->Index();
    EXPECT_LE(top, 20);
    EXPECT_GT(top + tree.VisibleRowCount(), 20) << "the node's row is shown";
    // With child 16 at the top, for example, child 20 lies four row heights down.
    EXPECT_EQ(parent->Item(20)->DisplayRect(false).top(), (20 - top) * tree.ItemHeight())
        << "rows count from the top item, whose row is its index plus the parent's";

    tree.SetTopItem(parent);
    tree.Perform(WM_VSCROLL, SB_PAGEDOWN);
    // The vertical position counts rows, and a page down from row 0 moves by exactly the number of
    // visible rows.
    EXPECT_EQ(tree.ScrollPos(SB_VERT), tree.VisibleRowCount());
    tree.Perform(WM_VSCROLL, SB_BOTTOM);
    // If five rows are visible, the top is child 29 - 5 + 1 = 25, and children 25 to 29 fill the
    // view.
    EXPECT_EQ(tree.TopItem(), parent->Item(29 - tree.VisibleRowCount() + 1))
        << "the last page stays full";

    // The wide text sits one level deeper, so child 29 has to be expanded before that row exists
    // on screen and can widen the scroll range.
    tree.Items()->AddChild(parent->Item(29), QString(80, QChar('w')));
    parent->Item(29)->Expand(false);
    tree.Perform(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_GT(tree.ScrollPos(SB_HORZ), 0) << "a wide row scrolls sideways";
    // One page left undoes the single line step, and the position stops at 0 instead of going
    // negative.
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
        // Returning with defaultDraw untouched leaves the row to the tree's own drawing. A1 alone
        // is painted here and then has its default drawing switched off.
        if (node != f.a1)
            return;
        sender->Canvas()->Brush()->SetColor(clRed);
        // DisplayRect(false) spans the whole row, while true gives just the text. That is why the
        // pixel at x = 190, far right of the short label, is expected to be red.
        sender->Canvas()->FillRect(node->DisplayRect(false));
        defaultDraw = false;
    };
    std::vector<TCustomDrawStage> stages;
    f.tree.OnAdvancedCustomDrawItem = [&](TCustomTreeView *, TTreeNode *node, TCustomDrawState,
                                          TCustomDrawStage stage, bool &, bool &) {
        // Recording a single node keeps the list to the stages of one row, so one paint gives
        // exactly two entries.
        if (node == f.b)
            stages.push_back(stage);
    };

    // This one paint fills both logs. They are checked before the next Shot, which would append a
    // second round of entries.
    QImage shot = f.Shot();
    EXPECT_EQ(shot.pixelColor(190, row + row / 2), QColor(Qt::red))
        << "A1's row drawn by the event";
    const QRect selected = f.a2->DisplayRect(true);
    // The point is close to the top right corner of the text rectangle, where the background shows
    // rather than the letters.
    const QPoint inSelection(RectRight(selected) - 2, selected.top() + 2);
    EXPECT_EQ(shot.pixelColor(inSelection), ColorToQColor(clWindow))
        << "HideSelection hides the selection of an unfocused tree";
    ASSERT_EQ(seen.size(), 4u) << "A, A1, A2 and B; A1x is hidden";
    EXPECT_EQ(seen[2].first, QStringLiteral("A2"));
    EXPECT_TRUE(seen[2].second & cdsSelected);
    EXPECT_FALSE(seen[0].second & cdsSelected);
    EXPECT_EQ(stages, (std::vector<TCustomDrawStage>{cdPrePaint, cdPostPaint}));
    // With HideSelection off, the unfocused tree marks its selection in the button face colour
    // instead of leaving the window colour.
    f.tree.SetHideSelection(false);
    EXPECT_EQ(f.Shot().pixelColor(inSelection), ColorToQColor(clBtnFace));

    // The expand button of A, open: a minus without the plus's upright.
    const QPoint button(f.tree.Indent() / 2, row / 2);
    EXPECT_EQ(shot.pixelColor(button + QPoint(-2, 0)), ColorToQColor(clWindowText));
    EXPECT_EQ(shot.pixelColor(button + QPoint(0, -2)), ColorToQColor(clWindow));
    f.a->Collapse(false);
    EXPECT_EQ(f.Shot().pixelColor(button + QPoint(0, -2)), ColorToQColor(clWindowText));
}

namespace {

// Clicks and double clicks at a point of widget.
void Click(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    // The test mouse works in global coordinates, so the widget's own point is converted first.
    TestMouse::Click(widget, widget->mapToGlobal(at), button);
}

void DoubleClick(QWidget *widget, const QPoint &at)
{
    TestMouse::DoubleClick(widget, widget->mapToGlobal(at));
}

} // namespace

TEST(TreeView, LabelEditsAskFirstAndEndByEnterEscapeOrLeaving)
{
    TreeFixture f;
    // The form must be shown and the tree focused, because the test follows ActiveControl from the
    // tree to the editor and back.
    f.form.Show();
    f.tree.SetFocus();
    QStringList log;
    bool allow = true;
    f.tree.OnEditing = [&](QObject *, TTreeNode *node, bool &allowEdit) {
        log << "editing " + node->Text();
        allowEdit = allow;
    };
    f.tree.OnEdited = [&](QObject *, TTreeNode *node, QString &s) {
        // The log takes the text before it is trimmed, and the node still has its old text then:
        // typing " Beta " logs "edited B ->  Beta " although the node ends up as "Beta".
        log << "edited " + node->Text() + " -> " + s;
        s = s.trimmed();
    };

    // F2 on the selected node; Enter keeps the typed text as OnEdited leaves it.
    ASSERT_EQ(f.form.ActiveControl(), &f.tree);
    f.tree.SetSelected(f.b);
    TestKeys::Press(f.tree.Handle(), Qt::Key_F2);
    ASSERT_TRUE(f.tree.IsEditing());
    EXPECT_EQ(f.tree.EditingNode(), f.b);
    TCustomEdit *editor = f.tree.EditControl();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Text(), QStringLiteral("B"));
    EXPECT_EQ(editor->Top(), f.b->DisplayRect(true).top()) << "the editor lies over the row";
    EXPECT_EQ(f.form.ActiveControl(), editor);
    editor->SetText(QStringLiteral(" Beta "));
    TestKeys::Press(editor->Handle(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(f.tree.IsEditing());
    EXPECT_EQ(f.b->Text(), QStringLiteral("Beta"));
    EXPECT_EQ(f.form.ActiveControl(), &f.tree) << "the focus goes back to the tree";

    // Escape drops the text; OnEdited is not asked.
    ASSERT_TRUE(f.a->EditText());
    f.tree.EditControl()->SetText(QStringLiteral("lost"));
    TestKeys::Press(f.tree.EditControl()->Handle(), Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(f.tree.IsEditing());
    EXPECT_EQ(f.a->Text(), QStringLiteral("A"));

    // Starting another edit ends the open one, keeping its text.
    ASSERT_TRUE(f.a->EditText());
    f.tree.EditControl()->SetText(QStringLiteral("Alfa"));
    ASSERT_TRUE(f.b->EditText());
    EXPECT_EQ(f.a->Text(), QStringLiteral("Alfa"));
    // The argument true means cancel: the log below has "editing Beta" but no matching "edited"
    // entry.
    f.b->EndEdit(true);

    // Deleting the edited node cancels its edit.
    f.a->Expand(false);
    ASSERT_TRUE(f.a2->EditText());
    f.a2->Delete();
    EXPECT_FALSE(f.tree.IsEditing());

    // Of the five edits begun, two end with "edited": the one closed by Enter and the one
    // displaced by another edit. Escape, EndEdit(true) and the deletion leave none.
    EXPECT_EQ(log, (QStringList{"editing B", "edited B ->  Beta ", "editing A", "editing A",
                                "edited A -> Alfa", "editing Beta", "editing A2"}));

    log.clear();
    allow = false;
    EXPECT_FALSE(f.a->EditText()) << "OnEditing refused";
    // OnEditing would agree again, so the refusals that follow come from the read-only state, and
    // the log stays at the single "editing Alfa" from before.
    allow = true;
    f.tree.SetReadOnly(true);
    EXPECT_FALSE(f.a->EditText()) << "a read-only tree is never asked";
    f.tree.SetSelected(f.a);
    TestKeys::Press(f.tree.Handle(), Qt::Key_F2);
    EXPECT_FALSE(f.tree.IsEditing());
    EXPECT_EQ(log, QStringList{"editing Alfa"});
}

TEST(TreeView, ASecondClickOnTheSelectedTextEditsOnceTheDoubleClickTimeIsOver)
{
    // With the manual clock, timers advance when AdvanceTimerClock is called, so the wait for the
    // double-click time does not depend on how fast the test runs.
    SetManualTimerClock(true);
    {
        // The inner block destroys the form and tree while the manual clock is still on. The
        // checks inside are EXPECTs on purpose of reaching the end: an ASSERT would return before
        // the clock is set back.
        TreeFixture f;
        f.form.Show();
        f.tree.SetSelected(f.b);
        const QRect text = f.b->DisplayRect(true);
        const QPoint on(text.left() + 3, text.center().y());
        QWidget *widget = f.tree.Handle();

        Click(widget, on);
        EXPECT_FALSE(f.tree.IsEditing()) << "not before the double-click time";
        // B was already selected, so the first click left an edit waiting. The double click must
        // call it off, which shows when the clock then passes the interval by 20 ms.
        DoubleClick(widget, on);
        AdvanceTimerClock(QApplication::doubleClickInterval() + 20);
        EXPECT_FALSE(f.tree.IsEditing()) << "a double click edits nothing";

        Click(widget, on);
        AdvanceTimerClock(QApplication::doubleClickInterval() + 20);
        EXPECT_TRUE(f.tree.IsEditing());
        EXPECT_EQ(f.tree.EditingNode(), f.b);
        f.tree.EditControl()->SetText(QStringLiteral("Bee"));
        // The scroll message ends the edit the way Enter does, keeping the typed text.
        f.tree.Perform(WM_VSCROLL, SB_LINEDOWN);
        EXPECT_FALSE(f.tree.IsEditing()) << "scrolling ends the edit";
        EXPECT_EQ(f.b->Text(), QStringLiteral("Bee"));

        // A click on a row that was not selected only selects it.
        const QRect aText = f.a->DisplayRect(true);
        Click(widget, QPoint(aText.left() + 3, aText.center().y()));
        AdvanceTimerClock(QApplication::doubleClickInterval() + 20);
        EXPECT_EQ(f.tree.Selected(), f.a);
        EXPECT_FALSE(f.tree.IsEditing());
    }
    SetManualTimerClock(false);
}

TEST(TreeView, AlphaSortAndCustomSortOrderSiblingsStably)
{
    TForm form(nullptr);
    TTreeView tree(&form);
    tree.SetParent(&form);
    TTreeNodes &items = *tree.Items();
    TTreeNode *zeta = items.Add(nullptr, QStringLiteral("zeta"));
    TTreeNode *alfa = items.Add(nullptr, QStringLiteral("Alfa"));
    TTreeNode *beta1 = items.Add(nullptr, QStringLiteral("beta"));
    TTreeNode *beta2 = items.Add(nullptr, QStringLiteral("Beta"));
    items.AddChild(zeta, QStringLiteral("z2"));
    items.AddChild(zeta, QStringLiteral("z1"));
    tree.SetSelected(beta2);

    zeta->AlphaSort();
    EXPECT_EQ(Texts(items), (std::vector<QString>{"zeta", "z1", "z2", "Alfa", "beta", "Beta"}))
        << "a node sorts its own children only";
    // Added after the children were sorted, z0 stands last and so reveals whether a later sort
    // reaches below the root level.
    items.AddChild(zeta, QStringLiteral("z0"));
    tree.AlphaSort(false);
    EXPECT_EQ(Texts(items),
              (std::vector<QString>{"Alfa", "beta", "Beta", "zeta", "z1", "z2", "z0"}))
        << "case is ignored and equal texts keep their order; without recurse z0 stays last";
    // Without an argument the sort does recurse, which brings z0 to the front of zeta's children.
    tree.AlphaSort();
    EXPECT_EQ(zeta->Item(0)->Text(), QStringLiteral("z0"));
    EXPECT_EQ(tree.Selected(), beta2) << "the selection follows its node";
    EXPECT_EQ(beta1->Index(), 1);

    tree.OnCompare = [](QObject *, TTreeNode *n1, TTreeNode *n2, qint64, int &compare) {
        // Swapping the operands gives descending order. QString::compare heeds case by default,
        // and "b" has a higher code than "B", so "beta" comes before "Beta".
        compare = QString::compare(n2->Text(), n1->Text());
    };
    tree.AlphaSort(false);
    EXPECT_EQ(Texts(items),
              (std::vector<QString>{"zeta", "z0", "z1", "z2", "beta", "Beta", "Alfa"}))
        << "OnCompare: descending, letter case counting";

    tree.CustomSort(
        [](TTreeNode *n1, TTreeNode *n2, qint64 data) {
            // The data value -1 flips the sign and makes the order descending. The root nodes
            // already stood that way, so the reversed z2, z1, z0 show the effect, and also that
            // CustomSort recurses here.
            return int(data) * QString::compare(n1->Text(), n2->Text());
        },
        -1);
    EXPECT_EQ(Texts(items),
              (std::vector<QString>{"zeta", "z2", "z1", "z0", "beta", "Beta", "Alfa"}))
        << "the function, not OnCompare, with CustomSort's data";
    EXPECT_EQ(items.GetFirstNode(), zeta);
    EXPECT_EQ(alfa->getNextSibling(), nullptr);
}

TEST(TreeView, ContextPopupComesBeforeThePopupMenuAndCanTakeTheClick)
{
    TreeFixture f;
    auto *menu = new TPopupMenu(&f.form);
    int popups = 0;
    menu->OnPopup = [&](QObject *) {
        ++popups;
        // Closing is queued rather than done at once, so it runs from the event loop when the menu
        // is up as the active pop-up. Otherwise the menu would stay open with no user to dismiss
        // it.
        QTimer::singleShot(0, qApp, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
    };
    f.tree.SetPopupMenu(menu);
    f.form.Show();
    QStringList log;
    bool take = true;
    f.tree.OnContextPopup = [&](QObject *sender, const QPoint &pos, bool &handled) {
        log << QStringLiteral("popup %1,%2 over %3")
                   .arg(pos.x())
                   .arg(pos.y())
                   .arg(
                       static_cast<TCustomTreeView *>(sender)->GetNodeAt(pos.x(), pos.y())->Text());
        handled = take;
    };
    f.tree.OnMouseUp = [&](QObject *, TMouseButton button, TShiftState, int, int) {
        log << QStringLiteral("up %1").arg(int(button));
    };
    const int row = f.tree.ItemHeight();
    Click(f.tree.Handle(), QPoint(30, row + row / 2), Qt::RightButton);
    // The button release is reported before the context pop-up. A is collapsed, so the second row
    // belongs to B.
    EXPECT_EQ(log, (QStringList{"up 1", QStringLiteral("popup 30,%1 over B").arg(row + row / 2)}));
    EXPECT_EQ(popups, 0) << "handled: no pop-up menu";
    EXPECT_EQ(f.tree.PopupMenu(), menu) << "the control keeps its menu";

    take = false;
    Click(f.tree.Handle(), QPoint(30, row / 2), Qt::RightButton);
    EXPECT_EQ(popups, 1) << "left unhandled, the menu shows";
    Click(f.tree.Handle(), QPoint(30, row / 2), Qt::LeftButton);
    EXPECT_EQ(log.filter(QStringLiteral("popup")).size(), 2)
        << "a left click raises no context pop-up";
}
