/*
 * Keeps a tree of labelled nodes, shows the open ones as rows, and lets the user select, expand,
 * scroll and rename them. Nodes hang below a hidden root and are owned by their parent's child
 * list; the control works from rows rebuilt out of the expanded flags on demand. A change to a
 * node or to the structure ends in NodesChanged, which limits the top row, lays out the scroll
 * bars and repaints, unless an update block holds it back. User requests first ask a Can method,
 * then change the state, then raise the closing event. A deletion is announced while the node is
 * still in its list, so the edit and the selection can move off it.
 */
#include "platform/toolkit/TreeView.h"

#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/ScrollBox.h"
#include "platform/toolkit/StdEdits.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace {

// Half the expand box without its middle pixel, so the box is 2 * 4 + 1 = 9 pixels wide and has a
// true centre for the plus and minus strokes.
constexpr int ButtonHalf = 4;
// Padding on either side of a label, and the space between an image and its label. DisplayRect and
// MaxScrollH count it twice per label, so the drawn rectangle and the scroll range agree.
constexpr int TextGap = 2;
// Pixels that one horizontal line scroll moves; vertical scrolling counts in rows instead.
constexpr int LineStep = 8;
// The window timer of a click that will edit the selected node's label.
constexpr WPARAM EditClickTimer = 1;
// Room the label editor keeps beyond the text for typing.
constexpr int EditSlack = 24;

} // namespace

// The in-place editor of a node's label: Enter keeps the text, Escape drops it, and leaving
// the editor keeps it.
class TTreeLabelEdit : public TCustomEdit
{
public:
    // Has no owner component, because the tree holds the editor in a unique_ptr and frees it
    // itself.
    explicit TTreeLabelEdit(TCustomTreeView *tree)
        : TCustomEdit(nullptr)
        , FTree(tree)
    {}

    void KeyDown(WORD &key, TShiftState shift) override
    {
        // The base class sees the key first. If its handling sets the key to 0, neither test below
        // matches and the edit stays open.
        TCustomEdit::KeyDown(key, shift);
        if (key != VK_RETURN && key != VK_ESCAPE)
            return;
        // Read before the key is cleared, since afterwards Enter and Escape can no longer be told
        // apart.
        const bool cancel = key == VK_ESCAPE;
        key = 0;
        if (FTree)
            FTree->EndEdit(cancel);
    }
    void KeyPress(QChar &key) override
    {
        // Enter and Escape end the edit on key-down; their characters type nothing.
        if (key == QChar(VK_RETURN) || key == QChar(VK_ESCAPE)) {
            // A null character marks the key press as used up.
            key = QChar();
            return;
        }
        TCustomEdit::KeyPress(key);
    }

protected:
    // Claims Enter and Escape for the editor even where the base edit would not ask for them, as
    // KeyDown ends the edit with them.
    bool WantsKey(WORD key) const override
    {
        return key == VK_RETURN || key == VK_ESCAPE || TCustomEdit::WantsKey(key);
    }
    void DoExit() override
    {
        // When Enter or Escape has already ended the edit, FEditNode is null by now and the
        // EndEdit below returns at once, so the text is not stored a second time.
        TCustomEdit::DoExit();
        if (FTree)
            FTree->EndEdit(false);
    }

private:
    // Becomes null once the tree object is gone, which is what the checks before EndEdit rely on.
    QPointer<TCustomTreeView> FTree;
};

// ---------------------------------------------------------------------------------------------
// TTreeNode

TTreeNode::TTreeNode(TTreeNodes *owner, TTreeNode *parent)
    : FOwner(owner)
    , FParent(parent)
{}

// The child list owns its nodes, so destroying a node destroys its whole subtree. The tree is told
// of the topmost node alone, which is why NodeDeleting looks for descendants too.
TTreeNode::~TTreeNode() = default;

// Null once the tree has cut itself off from its nodes in its destructor, so callers test the
// result before using it.
TCustomTreeView *TTreeNode::TreeView() const
{
    return FOwner->Owner();
}

void TTreeNode::Changed()
{
    if (TCustomTreeView *tree = TreeView())
        tree->NodesChanged();
}

void TTreeNode::SetText(const QString &value)
{
    FText = value;
    Changed();
}

void TTreeNode::SetImageIndex(int value)
{
    FImageIndex = value;
    Changed();
}

void TTreeNode::SetSelectedIndex(int value)
{
    FSelectedIndex = value;
    Changed();
}

// Hides the root: a top-level node reports null although FParent points to the root. Loops over
// Parent therefore end at the top level, while code that needs the sibling list uses FParent
// directly.
TTreeNode *TTreeNode::Parent() const
{
    return FParent == FOwner->FRoot.get() ? nullptr : FParent;
}

// Counts the visible ancestors of the hierarchy without the hidden root: a top-level node has
// level 0, its child 1, its grandchild 2.
int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode *p = Parent(); p; p = p->Parent())
        ++level;
    return level;
}

// Searches the parent's list from the front, so the cost grows with the number of siblings. It
// needs a parent and must not be called on the hidden root.
int TTreeNode::Index() const
{
    const auto &siblings = FParent->FChildren;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [this](const auto &child) { return child.get() == this; });
    return static_cast<int>(it - siblings.begin());
}

// Position in the depth-first order of the whole tree, counting nodes inside closed parents as
// well. RowOf gives the position among the open rows instead.
int TTreeNode::AbsoluteIndex() const
{
    const auto &flat = FOwner->Flat();
    return static_cast<int>(std::find(flat.begin(), flat.end(), this) - flat.begin());
}

TTreeNode *TTreeNode::Item(int index) const
{
    // The vector access below does not check its index, so this has to come first.
    ListsDetail::CheckIndex(index, Count());
    return FChildren[index].get();
}

// Sets the flag alone; it neither creates nor removes child nodes.
void TTreeNode::SetHasChildren(bool value)
{
    FHasChildren = value;
    Changed();
}

void TTreeNode::SetExpanded(bool value)
{
    if (value)
        Expand(false);
    else
        Collapse(false);
}

// Opens the node once, if it has children and OnExpanding does not refuse. With recurse set, the
// walk goes on into the children even when this node was already open or was refused.
void TTreeNode::Expand(bool recurse)
{
    TCustomTreeView *tree = TreeView();
    if (HasChildren() && !FExpanded && (!tree || tree->CanExpand(this))) {
        // Set before the tree is told, so an OnExpanded handler finds the node already open.
        FExpanded = true;
        if (tree)
            tree->Expand(this);
        Changed();
    }
    if (recurse) {
        for (const auto &child : FChildren)
            child->Expand(true);
    }
}

// With recurse set, the deepest nodes close first, and they do so even when this node is already
// closed or may not be collapsed.
void TTreeNode::Collapse(bool recurse)
{
    if (recurse) {
        for (const auto &child : FChildren)
            child->Collapse(true);
    }
    TCustomTreeView *tree = TreeView();
    if (!FExpanded || (tree && !tree->CanCollapse(this)))
        return;
    // Cleared before the tree is told, because its Collapse may move the selection and scroll to
    // it; row numbers must by then leave out the hidden children.
    FExpanded = false;
    if (tree)
        tree->Collapse(this);
    Changed();
}

// Tells whether the ancestors are open, not whether the row is scrolled into view.
bool TTreeNode::IsVisible() const
{
    for (const TTreeNode *p = Parent(); p; p = p->Parent()) {
        if (!p->FExpanded)
            return false;
    }
    return true;
}

// Opens the ancestors from the nearest outwards, then scrolls just far enough. With 5 visible rows
// and top row 10, row 17 makes the top 17 - 5 + 1 = 13, so rows 13 to 17 show. If OnExpanding
// refuses an ancestor, the node stays hidden and nothing scrolls.
void TTreeNode::MakeVisible()
{
    for (TTreeNode *p = Parent(); p; p = p->Parent())
        p->Expand(false);
    TCustomTreeView *tree = TreeView();
    if (!tree || !IsVisible())
        return;
    const int row = tree->RowOf(this);
    if (row < tree->FTopRow)
        tree->SetTopRow(row);
    else if (row >= tree->FTopRow + tree->VisibleRowCount())
        tree->SetTopRow(row - tree->VisibleRowCount() + 1);
}

TTreeNode *TTreeNode::GetFirstChild() const
{
    return FChildren.empty() ? nullptr : FChildren.front().get();
}

TTreeNode *TTreeNode::GetLastChild() const
{
    return FChildren.empty() ? nullptr : FChildren.back().get();
}

// Goes through FParent rather than Parent, so top-level nodes find their siblings in the hidden
// root's list. The result is null after the last one.
TTreeNode *TTreeNode::getNextSibling() const
{
    const int next = Index() + 1;
    return next < FParent->Count() ? FParent->FChildren[next].get() : nullptr;
}

TTreeNode *TTreeNode::getPrevSibling() const
{
    const int previous = Index() - 1;
    return previous >= 0 ? FParent->FChildren[previous].get() : nullptr;
}

// Steps in depth-first order whatever is open: first child, else next sibling, else the next
// sibling of the nearest ancestor that has one. For A with children B and C, followed by D, the
// order is A, B, C, D and then null.
TTreeNode *TTreeNode::GetNext() const
{
    if (TTreeNode *child = GetFirstChild())
        return child;
    for (const TTreeNode *n = this; n; n = n->Parent()) {
        if (TTreeNode *sibling = n->getNextSibling())
            return sibling;
    }
    return nullptr;
}

// The reverse of GetNext: the deepest last descendant of the previous sibling, or the parent when
// there is no previous sibling. In A (B, C), D the step back from D gives C.
TTreeNode *TTreeNode::GetPrev() const
{
    TTreeNode *node = getPrevSibling();
    if (!node)
        return Parent();
    while (node->GetLastChild())
        node = node->GetLastChild();
    return node;
}

// Like GetNext, but enters a node's children only if the node is open. It expects to start on a
// node that is itself on a row, as it does not check the ancestors.
TTreeNode *TTreeNode::GetNextVisible() const
{
    if (FExpanded && GetFirstChild())
        return GetFirstChild();
    for (const TTreeNode *n = this; n; n = n->Parent()) {
        if (TTreeNode *sibling = n->getNextSibling())
            return sibling;
    }
    return nullptr;
}

TTreeNode *TTreeNode::GetPrevVisible() const
{
    TTreeNode *node = getPrevSibling();
    if (!node)
        return Parent();
    // Goes down through open nodes only, so the result is the row directly above.
    while (node->FExpanded && node->GetLastChild())
        node = node->GetLastChild();
    return node;
}

bool TTreeNode::Selected() const
{
    const TCustomTreeView *tree = TreeView();
    return tree && tree->Selected() == this;
}

// Clearing acts only if this node is the selected one, so it cannot take the selection away from
// another node.
void TTreeNode::SetSelected(bool value)
{
    TCustomTreeView *tree = TreeView();
    if (!tree)
        return;
    if (value)
        tree->SetSelected(this);
    else if (Selected())
        tree->SetSelected(nullptr);
}

// Gives the rectangle in client coordinates, or an empty one for a node inside a closed parent. A
// node scrolled out of view still gets a rectangle, outside the row area. With top row 3, a height
// of 20 and the area starting at 0, row 5 begins at (5 - 3) * 20 = 40.
QRect TTreeNode::DisplayRect(bool textOnly) const
{
    const TCustomTreeView *tree = TreeView();
    if (!tree || !IsVisible())
        return {};
    const int row = tree->RowOf(this) - tree->FTopRow;
    const QRect area = tree->RowArea();
    const int height = tree->ItemHeight();
    if (!textOnly)
        return {area.left(), area.top() + row * height, area.width(), height};
    // A separate canvas lets the text be measured outside Paint without touching the settings of
    // the control's own canvas.
    TCanvas measure;
    measure.Font()->Assign(tree->Font());
    // The horizontal scroll position shifts the label; the full-row rectangle above stays as wide
    // as the row area.
    const int left = tree->TextLeft(this) - tree->FScrollH;
    return {left, area.top() + row * height, measure.TextWidth(FText) + 2 * TextGap, height};
}

void TTreeNode::Delete()
{
    FOwner->Delete(this);
}

// Deletes from the back through the owner, so the tree hears of each child and no remaining
// sibling has to move up.
void TTreeNode::DeleteChildren()
{
    while (!FChildren.empty())
        FOwner->Delete(FChildren.back().get());
}

bool TTreeNode::EditText()
{
    TCustomTreeView *tree = TreeView();
    return tree && tree->BeginEdit(this);
}

// Ends the edit only when this very node is being edited; an edit of another node goes on.
void TTreeNode::EndEdit(bool cancel)
{
    TCustomTreeView *tree = TreeView();
    if (tree && tree->FEditNode == this)
        tree->EndEdit(cancel);
}

bool TTreeNode::AlphaSort(bool recurse)
{
    return CustomSort(nullptr, 0, recurse);
}

// Sorts the children, and with recurse the levels below, before the single StructureChanged call,
// so the flat list is dropped and the tree refreshed once.
bool TTreeNode::CustomSort(const TTVCompare &compare, qint64 data, bool recurse)
{
    SortChildren(compare, data, recurse);
    FOwner->StructureChanged();
    return true;
}

// Chooses the comparison in this order: the function passed in, then the tree's CompareNodes with
// its OnCompare event, then plain text order for nodes without a tree.
void TTreeNode::SortChildren(const TTVCompare &compare, qint64 data, bool recurse)
{
    TCustomTreeView *tree = TreeView();
    const auto order = [&](const std::unique_ptr<TTreeNode> &a,
                           const std::unique_ptr<TTreeNode> &b) {
        if (compare)
            return compare(a.get(), b.get(), data) < 0;
        if (tree)
            return tree->CompareNodes(a.get(), b.get(), data) < 0;
        return AnsiCompareText(a->FText, b->FText) < 0;
    };
    // Nodes that compare equal keep their order. A comparison must not ask a node for its index or
    // siblings, because the child list is partly moved out while the sort runs.
    std::stable_sort(FChildren.begin(), FChildren.end(), order);
    if (!recurse)
        return;
    for (const auto &child : FChildren)
        child->SortChildren(compare, data, true);
}

// ---------------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::TTreeNodes(TCustomTreeView *owner)
    : FOwner(owner)
    , FRoot(new TTreeNode(this, nullptr))
{
    FRoot->FExpanded = true;
}

TTreeNodes::~TTreeNodes() = default;

// Depth-first list of the nodes, built on first use and kept until StructureChanged marks it
// stale. The reference points at the cache itself, so its contents change with the next rebuild.
const std::vector<TTreeNode *> &TTreeNodes::Flat() const
{
    if (FFlatValid)
        return FFlat;
    FFlat.clear();
    for (TTreeNode *n = FRoot->GetFirstChild(); n; n = n->GetNext())
        FFlat.push_back(n);
    FFlatValid = true;
    return FFlat;
}

int TTreeNodes::Count() const
{
    return static_cast<int>(Flat().size());
}

TTreeNode *TTreeNodes::Item(int index) const
{
    ListsDetail::CheckIndex(index, Count());
    return Flat()[index];
}

TTreeNode *TTreeNodes::GetFirstNode() const
{
    return FRoot->GetFirstChild();
}

// Creates the node, hands it to the parent's list and returns a pointer that the list still owns.
// A null parent means the top level. The index must lie between 0 and the parent's count: with
// children A and B, 1 puts the node between them and 2 at the end.
TTreeNode *TTreeNodes::InsertNode(TTreeNode *parent, int index, const QString &text, QObject *data)
{
    TTreeNode *into = parent ? parent : FRoot.get();
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this, into));
    node->FText = text;
    node->FData = data;
    TTreeNode *added = node.get();
    into->FChildren.insert(into->FChildren.begin() + index, std::move(node));
    StructureChanged();
    return added;
}

TTreeNode *TTreeNodes::Add(TTreeNode *sibling, const QString &text)
{
    return AddObject(sibling, text, nullptr);
}

// The sibling only names the level: the new node goes to the end of that level, not next to the
// sibling. A null sibling adds at the top level.
TTreeNode *TTreeNodes::AddObject(TTreeNode *sibling, const QString &text, QObject *data)
{
    return AddChildObject(sibling ? sibling->Parent() : nullptr, text, data);
}

TTreeNode *TTreeNodes::AddChild(TTreeNode *parent, const QString &text)
{
    return AddChildObject(parent, text, nullptr);
}

TTreeNode *TTreeNodes::AddChildObject(TTreeNode *parent, const QString &text, QObject *data)
{
    const TTreeNode *into = parent ? parent : FRoot.get();
    return InsertNode(parent, into->Count(), text, data);
}

TTreeNode *TTreeNodes::Insert(TTreeNode *sibling, const QString &text)
{
    return InsertObject(sibling, text, nullptr);
}

// Puts the node directly before the sibling, which takes the next index. Without a sibling it is
// appended at the top level.
TTreeNode *TTreeNodes::InsertObject(TTreeNode *sibling, const QString &text, QObject *data)
{
    if (!sibling)
        return AddChildObject(nullptr, text, data);
    return InsertNode(sibling->Parent(), sibling->Index(), text, data);
}

// Ignores null, the hidden root and nodes of another tree. The owner is told first, while the node
// still has its parent and siblings, because NodeDeleting looks there for the next selection.
void TTreeNodes::Delete(TTreeNode *node)
{
    if (!node || node == FRoot.get() || node->FOwner != this)
        return;
    if (FOwner)
        FOwner->NodeDeleting(node);
    auto &siblings = node->FParent->FChildren;
    // The index is looked up after the notification, since the event handlers it runs may have
    // changed the list.
    const auto it = siblings.begin() + node->Index();
    // Keep the node alive until it is out of the list, so no walk meets half a node.
    std::unique_ptr<TTreeNode> removed = std::move(*it);
    // The subtree is freed at the end of the method, after StructureChanged has marked the flat
    // list with its pointers as stale.
    siblings.erase(it);
    StructureChanged();
}

void TTreeNodes::Clear()
{
    if (FRoot->FChildren.empty())
        return;
    // Holds back the refresh until the last node is gone. The selection still reacts to single
    // deletions: with A, B and C and C selected, it moves to B, then A, then null, raising
    // OnChange at each step.
    BeginUpdate();
    while (TTreeNode *last = FRoot->GetLastChild())
        Delete(last);
    EndUpdate();
}

// Blocks may be nested; the count lets only the outermost EndUpdate refresh the tree.
void TTreeNodes::BeginUpdate()
{
    ++FUpdateCount;
}

void TTreeNodes::EndUpdate()
{
    // A surplus EndUpdate finds the count at 0 and does nothing, so the count cannot turn
    // negative.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FOwner)
        FOwner->NodesChanged();
}

void TTreeNodes::StructureChanged()
{
    // Marked stale even inside an update block, so Count and Item stay right there; only the
    // refresh of the tree waits.
    FFlatValid = false;
    if (FOwner)
        FOwner->NodesChanged();
}

// ---------------------------------------------------------------------------------------------
// TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent *owner)
    : TCustomControl(owner)
    , FItems(std::make_unique<TTreeNodes>(this))
{
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TCustomTreeView::~TCustomTreeView()
{
    // Node deletions no longer concern a tree that is going away, nor does an open edit.
    FEditNode = nullptr;
    FPendingEdit = nullptr;
    // Destroyed while the tree is still whole. With FEditNode already null, an EndEdit call from
    // the editor would do nothing.
    FEditor.reset();
    FSelected = nullptr;
    // The nodes are destroyed after this body, together with FItems; cutting the link makes their
    // TreeView null.
    FItems->FOwner = nullptr;
}

// The editor is kept hidden between edits for reuse, so it is handed out only while an edit is
// open.
TCustomEdit *TCustomTreeView::EditControl() const
{
    return FEditNode ? FEditor.get() : nullptr;
}

// Editing is allowed unless an OnEditing handler clears the flag.
bool TCustomTreeView::CanEdit(TTreeNode *node)
{
    bool allow = true;
    if (OnEditing)
        OnEditing(this, node, allow);
    return allow;
}

void TCustomTreeView::Edit(TTreeNode *node, QString &s)
{
    if (OnEdited)
        OnEdited(this, node, s);
}

// Opens the label editor over the node and reports whether the node is now being edited. It drops
// a waiting click edit, accepts a node already in edit, and refuses for a read-only tree, a null
// node or one from another tree.
bool TCustomTreeView::BeginEdit(TTreeNode *node)
{
    FPendingEdit = nullptr;
    KillTimer(EditClickTimer);
    if (FReadOnly || !node || node->TreeView() != this)
        return false;
    if (FEditNode == node)
        return true;
    // An edit open on another node is finished first, and its text is kept.
    EndEdit(false);
    // Either step can refuse: OnChanging the selection, OnEditing the edit itself.
    if (!SetSelected(node) || !CanEdit(node))
        return false;
    // Must come before DisplayRect, which is empty for a hidden node and depends on the top row.
    node->MakeVisible();
    if (!FEditor)
        FEditor = std::make_unique<TTreeLabelEdit>(this);
    FEditNode = node;
    const QRect text = node->DisplayRect(true);
    const QRect area = RowArea();
    // A label rectangle of 50 pixels gives an editor of 74, one of 10 gives the minimum of 40.
    // SetBounds below then cuts the width at the right edge of the row area.
    const int width = std::max(text.width() + EditSlack, 40);
    FEditor->SetParent(this);
    FEditor->SetBounds(text.left(), text.top(), std::min(width, RectRight(area) - text.left()),
                       text.height());
    FEditor->SetText(node->Text());
    FEditor->SetVisible(true);
    FEditor->SelectAll();
    if (FEditor->CanFocus())
        FEditor->SetFocus();
    return true;
}

// Closes the editor and, unless cancelled, stores the text. It may be called at any time, as it
// returns when no edit is open.
void TCustomTreeView::EndEdit(bool cancel)
{
    TTreeNode *node = FEditNode;
    if (!node)
        return;
    // Cleared first: hiding the editor moves the focus, and its leaving would end the edit
    // once more.
    FEditNode = nullptr;
    // The text and the focus state are read before the editor is hidden, since hiding it moves the
    // focus.
    QString s = FEditor->Text();
    const TCustomForm *form = GetParentForm(this);
    const bool hadFocus = FEditor->Focused() || (form && form->ActiveControl() == FEditor.get());
    FEditor->SetVisible(false);
    // The tree takes the focus back only if the editor had it, so a user who has moved on to
    // another control is not pulled back.
    if (hadFocus && CanFocus())
        SetFocus();
    if (cancel)
        return;
    // The handler gets the text by reference and may change it before it is stored in the node.
    Edit(node, s);
    node->SetText(s);
}

// Common refresh after changes to text, structure, expansion or layout; inside an update block it
// waits for EndUpdate.
void TCustomTreeView::NodesChanged()
{
    if (FItems->Updating())
        return;
    const int rows = static_cast<int>(Rows().size());
    // Keeps the last page full. With 4 visible rows the top can be at most 6 for 10 rows; if 5
    // rows remain, a top row of 6 becomes 1.
    FTopRow = std::clamp(FTopRow, 0, std::max(0, rows - VisibleRowCount()));
    UpdateScrollBars();
    Invalidate();
}

// Clears what the tree still holds on the node or its descendants: the open edit, the waiting
// click edit and the selection. Each loop climbs from the held node, so a match means that it is
// the deleted node or lies below it.
void TCustomTreeView::NodeDeleting(TTreeNode *node)
{
    for (const TTreeNode *n = FEditNode; n; n = n->Parent()) {
        if (n == node) {
            // Cancelled rather than kept, so no text is stored in a node about to go.
            EndEdit(true);
            break;
        }
    }
    for (const TTreeNode *n = FPendingEdit; n; n = n->Parent()) {
        if (n == node)
            FPendingEdit = nullptr;
    }
    bool selectedInside = false;
    for (const TTreeNode *n = FSelected; n; n = n->Parent()) {
        if (n == node)
            selectedInside = true;
    }
    if (!selectedInside)
        return;
    // The selection moves to a neighbour, as a deleted row cannot stay selected.
    TTreeNode *next = node->getNextSibling();
    if (!next)
        next = node->getPrevSibling();
    if (!next)
        next = node->Parent();
    // Assigned directly instead of through SetSelected, so OnChanging is not asked and cannot
    // refuse. The next sibling is preferred, then the previous one, then the parent; null remains
    // when the last node goes.
    FSelected = next;
    Change(next);
}

// Lists the nodes whose ancestors are open, from top to bottom. The position in this list is the
// row number that FTopRow and RowOf use. It is built anew on each call, so callers keep the result
// in a variable when they need it repeatedly.
std::vector<TTreeNode *> TCustomTreeView::Rows() const
{
    std::vector<TTreeNode *> rows;
    for (TTreeNode *n = FItems->GetFirstNode(); n; n = n->GetNextVisible())
        rows.push_back(n);
    return rows;
}

// Returns -1 for null and for a node hidden in a closed parent.
int TCustomTreeView::RowOf(const TTreeNode *node) const
{
    const auto rows = Rows();
    const auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

int TCustomTreeView::ItemHeight() const
{
    TCanvas measure;
    measure.Font()->Assign(Font());
    const int text = measure.TextHeight(QStringLiteral("Wg")) + 4;
    // The tallest need wins: a text height of 16 asks for 20, an image of 24 for 25, and the
    // expand box for at least 2 * 4 + 5 = 13.
    return std::max({text, FImages ? FImages->Height() + 1 : 0, 2 * ButtonHalf + 5});
}

// The client area without the scroll bars now showing. Its size follows the bars' visible state,
// so measurements based on it change while UpdateScrollBars works.
QRect TCustomTreeView::RowArea() const
{
    QRect area = ClientRect();
    if (FVertBar && FVertBar->isVisible())
        area.setWidth(area.width() - FVertBar->width());
    if (FHorzBar && FHorzBar->isVisible())
        area.setHeight(area.height() - FHorzBar->height());
    return area;
}

int TCustomTreeView::VisibleRowCount() const
{
    // Counts full rows only: an area of 97 with rows of 20 gives 4. The minimum of 1 keeps page
    // steps from becoming zero in a very low control.
    return std::max(1, RowArea().height() / ItemHeight());
}

TTreeNode *TCustomTreeView::TopItem() const
{
    const auto rows = Rows();
    return FTopRow < static_cast<int>(rows.size()) ? rows[FTopRow] : nullptr;
}

void TCustomTreeView::SetTopItem(TTreeNode *node)
{
    const int row = node ? RowOf(node) : -1;
    if (row >= 0)
        SetTopRow(row);
}

// Accepts a top row up to the last row, unlike Scroll and NodesChanged, which stop at the last
// full page.
void TCustomTreeView::SetTopRow(int row)
{
    const int rows = static_cast<int>(Rows().size());
    const int top = std::clamp(row, 0, std::max(0, rows - 1));
    if (top == FTopRow)
        return;
    FTopRow = top;
    UpdateScrollBars();
    Invalidate();
}

// The horizontal position does not matter: a point anywhere along a row belongs to its node. With
// top row 3 and rows of 20, a point 45 below the area's top gives row 3 + 2 = 5. Outside the area
// or below the last row the result is null.
TTreeNode *TCustomTreeView::GetNodeAt(int x, int y) const
{
    Q_UNUSED(x);
    const QRect area = RowArea();
    if (y < area.top() || y >= RectBottom(area))
        return nullptr;
    const auto rows = Rows();
    const int row = FTopRow + (y - area.top()) / ItemHeight();
    return row < static_cast<int>(rows.size()) ? rows[row] : nullptr;
}

// Returns whether the node is selected afterwards. Selecting the current node again raises no
// events, and null clears the selection if OnChanging allows it.
bool TCustomTreeView::SetSelected(TTreeNode *node)
{
    if (node == FSelected)
        return true;
    if (!CanChange(node))
        return false;
    // Stored before MakeVisible and OnChange run, so their handlers already find the new
    // selection.
    FSelected = node;
    if (node)
        node->MakeVisible();
    Change(node);
    Invalidate();
    return true;
}

bool TCustomTreeView::CanChange(TTreeNode *node)
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode *node)
{
    if (OnChange)
        OnChange(this, node);
}

bool TCustomTreeView::CanExpand(TTreeNode *node)
{
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode *node)
{
    if (OnExpanded)
        OnExpanded(this, node);
}

bool TCustomTreeView::CanCollapse(TTreeNode *node)
{
    bool allow = true;
    if (OnCollapsing)
        OnCollapsing(this, node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode *node)
{
    // A selection hidden by the collapse moves up to the collapsed node.
    for (const TTreeNode *n = FSelected ? FSelected->Parent() : nullptr; n; n = n->Parent()) {
        // The climb starts at the selection's parent, so a collapsed node that is itself selected
        // stays as it is.
        if (n == node) {
            SetSelected(node);
            break;
        }
    }
    if (OnCollapsed)
        OnCollapsed(this, node);
}

int TCustomTreeView::CompareNodes(TTreeNode *node1, TTreeNode *node2, qint64 data)
{
    if (OnCompare) {
        // A handler that leaves the value at 0 declares the nodes equal, and the stable sort then
        // keeps their order.
        int compare = 0;
        OnCompare(this, node1, node2, data, compare);
        return compare;
    }
    return AnsiCompareText(node1->Text(), node2->Text());
}

bool TCustomTreeView::AlphaSort(bool recurse)
{
    return CustomSort(nullptr, 0, recurse);
}

// Runs on the hidden root, so without recurse just the top-level nodes are sorted.
bool TCustomTreeView::CustomSort(const TTVCompare &compare, qint64 data, bool recurse)
{
    return FItems->FRoot->CustomSort(compare, data, recurse);
}

// The update block spares a refresh per opened node; OnExpanding and OnExpanded are still raised
// for them.
void TCustomTreeView::FullExpand()
{
    FItems->BeginUpdate();
    for (TTreeNode *n = FItems->GetFirstNode(); n; n = n->getNextSibling())
        n->Expand(true);
    FItems->EndUpdate();
}

void TCustomTreeView::FullCollapse()
{
    FItems->BeginUpdate();
    for (TTreeNode *n = FItems->GetFirstNode(); n; n = n->getNextSibling())
        n->Collapse(true);
    FItems->EndUpdate();
}

void TCustomTreeView::SetImages(TCustomImageList *value)
{
    // Row height and label position depend on the images, so a change needs the full refresh
    // instead of a mere repaint.
    if (LinkImageList(FImages, value, this, [this] { NodesChanged(); }))
        NodesChanged();
}

void TCustomTreeView::SetShowButtons(bool value)
{
    // The box is drawn within the indent and takes no extra room, so repainting is enough.
    FShowButtons = value;
    Invalidate();
}

void TCustomTreeView::SetShowLines(bool value)
{
    FShowLines = value;
    Invalidate();
}

void TCustomTreeView::SetShowRoot(bool value)
{
    // Shifts the rows by one indent and so changes the horizontal scroll range, which is why the
    // bars are laid out again.
    FShowRoot = value;
    NodesChanged();
}

void TCustomTreeView::SetRowSelect(bool value)
{
    FRowSelect = value;
    Invalidate();
}

void TCustomTreeView::SetHideSelection(bool value)
{
    FHideSelection = value;
    Invalidate();
}

void TCustomTreeView::SetIndent(int value)
{
    FIndent = std::max(0, value);
    NodesChanged();
}

// Left edge of the cell that holds the node's lines and box, before horizontal scrolling. With an
// indent of 19 and the root shown, level 0 starts at 0 and level 2 at 38. Without it, level 0
// starts at -19, which puts its label at the left edge.
int TCustomTreeView::NodeIndent(const TTreeNode *node) const
{
    const int depth = node->Level() + (FShowRoot ? 1 : 0);
    return RowArea().left() + (depth - 1) * FIndent;
}

int TCustomTreeView::ImageWidth() const
{
    return FImages ? FImages->Width() + TextGap : 0;
}

int TCustomTreeView::TextLeft(const TTreeNode *node) const
{
    return NodeIndent(node) + FIndent + ImageWidth();
}

// The units differ: pixels for the horizontal bar, rows for the vertical one.
int TCustomTreeView::ScrollPos(int bar) const
{
    return bar == SB_HORZ ? FScrollH : FTopRow;
}

int TCustomTreeView::VertScrollBarWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// How far the widest open row reaches beyond the row area: 250 pixels of content in an area of 200
// gives 50. Nodes in closed parents do not count, so the limit changes with expansion.
int TCustomTreeView::MaxScrollH() const
{
    TCanvas measure;
    measure.Font()->Assign(Font());
    int widest = 0;
    for (const TTreeNode *node : Rows())
        widest = std::max(widest, TextLeft(node) + measure.TextWidth(node->Text()) + 2 * TextGap);
    return std::max(0, widest - RowArea().width());
}

void TCustomTreeView::SetScrollH(int value)
{
    const int pos = std::clamp(value, 0, MaxScrollH());
    if (pos == FScrollH)
        return;
    FScrollH = pos;
    UpdateScrollBars();
    Invalidate();
}

void TCustomTreeView::Scroll(int bar, unsigned code, int pos)
{
    const int rows = static_cast<int>(Rows().size());
    // Highest top row that still fills the page; 0 when the rows all fit.
    const int lastTop = std::max(0, rows - VisibleRowCount());
    if (bar == SB_HORZ) {
        if (const auto target =
                ScrollRequestTarget(code, FScrollH, LineStep, RowArea().width(), pos, MaxScrollH()))
            SetScrollH(*target);
        return;
    }
    // Limited here because SetTopRow alone would accept rows beyond the last full page. When no
    // target comes back, the position stays.
    if (const auto target = ScrollRequestTarget(code, FTopRow, 1, VisibleRowCount(), pos, lastTop))
        SetTopRow(std::min(*target, lastTop));
}

void TCustomTreeView::WndProc(TMessage &message)
{
    if (message.Msg == WM_TIMER && message.WParam == EditClickTimer) {
        KillTimer(EditClickTimer);
        TTreeNode *node = FPendingEdit;
        FPendingEdit = nullptr;
        // The selection may have moved since the click, so the edit starts only if the clicked
        // node still has it.
        if (node && node == FSelected)
            BeginEdit(node);
        return;
    }
    if (message.Msg == WM_RBUTTONUP) {
        RightButtonUp(message);
        return;
    }
    if (message.Msg == WM_HSCROLL || message.Msg == WM_VSCROLL) {
        // The editor sits over one row; it does not travel with the rows.
        EndEdit(false);
        // The high word carries a signed 16-bit position: 0xFFFF is -1, not 65535.
        const auto pos = static_cast<std::int16_t>(HiWord(message.WParam));
        Scroll(message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LoWord(message.WParam), pos);
        message.Result = 0;
        return;
    }
    TCustomControl::WndProc(message);
}

void TCustomTreeView::RightButtonUp(TMessage &message)
{
    // The release runs as usual but without the control's own pop-up, which comes after
    // OnContextPopup and only when the event leaves the click to it.
    QPointer<TCustomTreeView> guard(this);
    QPointer<TComponent> menu = PopupMenu();
    SetPopupMenu(nullptr);
    TCustomControl::WndProc(message);
    if (!guard)
        return;
    SetPopupMenu(menu);
    const QPoint pos = SmallPointToPoint(message.LParam);
    bool handled = false;
    DoContextPopup(pos, handled);
    if (handled || !guard || !menu)
        return;
    // Opens the menu only if it offers the pop-up interface and has AutoPopup set. Popup wants
    // screen coordinates, hence the conversion.
    if (auto *popup = dynamic_cast<IPopupMenu *>(menu.data()); popup && popup->AutoPopup()) {
        const QPoint screen = ClientToScreen(pos);
        popup->Popup(screen.x(), screen.y());
    }
}

void TCustomTreeView::DoContextPopup(const QPoint &mousePos, bool &handled)
{
    if (OnContextPopup)
        OnContextPopup(this, mousePos, handled);
}

void TCustomTreeView::CreateWnd()
{
    // The bars are created after the window; until then UpdateScrollBars finds them null and
    // returns.
    TCustomControl::CreateWnd();
    FVertBar = CreateMessageScrollBar(this, Qt::Vertical, FSyncingBars);
    FHorzBar = CreateMessageScrollBar(this, Qt::Horizontal, FSyncingBars);
    UpdateScrollBars();
}

void TCustomTreeView::UpdateScrollBars()
{
    if (!FVertBar || !FHorzBar)
        return;
    // The bars were created with this flag, so values set here by code can be told from scrolling
    // by the user.
    FSyncingBars = true;
    const int rows = static_cast<int>(Rows().size());
    const QRect client = ClientRect();
    const int barWidth = FVertBar->sizeHint().width();
    const int barHeight = FHorzBar->sizeHint().height();
    // Showing one bar takes room from the other direction, so decide twice.
    bool vertical = false;
    bool horizontal = false;
    // The first pass measures with both bars hidden, the second with the first result. Take 10
    // rows of 20 in a client 200 high, with text too wide: the rows just fit at first, but a
    // horizontal bar of 16 leaves 184, room for 9, so the vertical bar is needed too.
    for (int pass = 0; pass < 2; ++pass) {
        FVertBar->setVisible(vertical);
        FHorzBar->setVisible(horizontal);
        vertical = rows > VisibleRowCount();
        horizontal = MaxScrollH() > 0;
    }
    // When both bars show, each stops short of the other and the corner stays free.
    FVertBar->setGeometry(client.width() - barWidth, 0, barWidth,
                          client.height() - (horizontal ? barHeight : 0));
    FHorzBar->setGeometry(0, client.height() - barHeight,
                          client.width() - (vertical ? barWidth : 0), barHeight);
    FVertBar->setRange(0, std::max(0, rows - VisibleRowCount()));
    FVertBar->setPageStep(VisibleRowCount());
    FVertBar->setValue(FTopRow);
    // Shown before the horizontal range is set, as MaxScrollH depends on the width that this bar
    // takes.
    FVertBar->setVisible(vertical);
    FHorzBar->setRange(0, MaxScrollH());
    FHorzBar->setPageStep(std::max(1, RowArea().width()));
    FHorzBar->setSingleStep(LineStep);
    FHorzBar->setValue(FScrollH);
    FHorzBar->setVisible(horizontal);
    // The limit may have shrunk since the last call, for example through a shorter label or a
    // closed node.
    FScrollH = std::min(FScrollH, MaxScrollH());
    FSyncingBars = false;
}

void TCustomTreeView::Resize()
{
    UpdateScrollBars();
    TCustomControl::Resize();
}

// The focus flag is added only to the selected node, and the disabled flag to any node of a
// disabled tree.
TCustomDrawState TCustomTreeView::NodeState(const TTreeNode *node) const
{
    TCustomDrawState state;
    if (node == FSelected) {
        state |= cdsSelected;
        if (Focused())
            state |= cdsFocused;
    }
    if (!Enabled())
        state |= cdsDisabled;
    return state;
}

// Sets the starting font and brush of a row. Grey text of a disabled tree takes precedence over
// selection colours. A selected row without the focus gets the button colour, unless HideSelection
// is set, when it looks like the others.
void TCustomTreeView::PrepareCanvas(TCustomDrawState state)
{
    TCanvas &canvas = *Canvas();
    canvas.Font()->Assign(Font());
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    if (state & cdsDisabled) {
        canvas.Font()->SetColor(clGrayText);
        return;
    }
    if (!(state & cdsSelected))
        return;
    if (state & cdsFocused) {
        canvas.Brush()->SetColor(clHighlight);
        canvas.Font()->SetColor(clHighlightText);
    } else if (!FHideSelection) {
        canvas.Brush()->SetColor(clBtnFace);
    }
}

// Paints the background, then offers the whole tree and afterwards each row to the custom draw
// events. A handler that clears its flag replaces the default drawing and also skips the matching
// post-paint event.
void TCustomTreeView::Paint()
{
    TCanvas &canvas = *Canvas();
    const QRect client = ClientRect();
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(client);
    bool defaultDraw = true;
    if (OnCustomDraw)
        OnCustomDraw(this, client, defaultDraw);
    if (defaultDraw && OnAdvancedCustomDraw)
        OnAdvancedCustomDraw(this, client, cdPrePaint, defaultDraw);
    if (defaultDraw) {
        const auto rows = Rows();
        // One row more than fit in full, so the partly visible row at the bottom is drawn as well.
        const int visible = VisibleRowCount() + 1;
        const int last = std::min(static_cast<int>(rows.size()), FTopRow + visible);
        for (int i = FTopRow; i < last; ++i) {
            TTreeNode *node = rows[i];
            const TCustomDrawState state = NodeState(node);
            PrepareCanvas(state);
            bool drawNode = true;
            bool paintImages = true;
            if (OnCustomDrawItem)
                OnCustomDrawItem(this, node, state, drawNode);
            if (drawNode && OnAdvancedCustomDrawItem)
                OnAdvancedCustomDrawItem(this, node, state, cdPrePaint, paintImages, drawNode);
            if (drawNode)
                DrawNode(node, node->DisplayRect(false), state, paintImages);
            if (drawNode && OnAdvancedCustomDrawItem) {
                // DrawNode has changed the brush and pen, so the post-paint handler gets the row's
                // own font and brush again.
                PrepareCanvas(state);
                OnAdvancedCustomDrawItem(this, node, state, cdPostPaint, paintImages, drawNode);
            }
        }
        if (OnAdvancedCustomDraw)
            OnAdvancedCustomDraw(this, client, cdPostPaint, defaultDraw);
    }
    TCustomControl::Paint();
}

void TCustomTreeView::DrawLinesAndButton(TTreeNode *node, const QRect &row)
{
    TCanvas &canvas = *Canvas();
    const int midY = row.top() + row.height() / 2;
    const int cell = NodeIndent(node) - FScrollH;
    const int midX = cell + FIndent / 2;
    // Without ShowRoot a top-level node has no cell left of its label, so it gets neither lines
    // nor a box.
    const bool rooted = node->Parent() || FShowRoot;
    if (FShowLines && rooted) {
        canvas.Pen()->SetColor(clGray);
        canvas.Pen()->SetStyle(psSolid);
        canvas.MoveTo(midX, midY);
        canvas.LineTo(cell + FIndent, midY);
        // The upper half of the vertical line is left out for the very first top-level node, which
        // has nothing above it to join.
        const bool above = node->getPrevSibling() || node->Parent();
        canvas.MoveTo(midX, above ? row.top() : midY);
        canvas.LineTo(midX, node->getNextSibling() ? RectBottom(row) : midY + 1);
        int x = midX;
        // Moves one cell left per ancestor and draws a line through the row where that ancestor
        // has a later sibling, so the line joins the two across the rows between them.
        for (const TTreeNode *p = node->Parent(); p; p = p->Parent()) {
            x -= FIndent;
            if (p->getNextSibling() && (p->Parent() || FShowRoot)) {
                canvas.MoveTo(x, row.top());
                canvas.LineTo(x, RectBottom(row));
            }
        }
    }
    if (!FShowButtons || !rooted || !node->HasChildren())
        return;
    const QRect box(midX - ButtonHalf, midY - ButtonHalf, 2 * ButtonHalf + 1, 2 * ButtonHalf + 1);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(clWindow);
    canvas.FillRect(box);
    canvas.Brush()->SetColor(clGray);
    canvas.FrameRect(box);
    canvas.Pen()->SetColor(clWindowText);
    canvas.MoveTo(box.left() + 2, midY);
    canvas.LineTo(RectRight(box) - 2, midY);
    // The horizontal stroke alone is a minus for an open node; this second stroke makes it a plus.
    if (!node->Expanded()) {
        canvas.MoveTo(midX, box.top() + 2);
        canvas.LineTo(midX, RectBottom(box) - 2);
    }
}

void TCustomTreeView::DrawNode(TTreeNode *node, const QRect &row, TCustomDrawState state,
                               bool paintImages)
{
    TCanvas &canvas = *Canvas();
    // Saved first because the brush is reused below. It holds the colour from PrepareCanvas, or
    // one that a custom draw handler has put in its place.
    const TColor textBrush = canvas.Brush()->Color();
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(row);
    if (FRowSelect && (state & cdsSelected)) {
        canvas.Brush()->SetColor(textBrush);
        canvas.FillRect(row);
    }
    DrawLinesAndButton(node, row);
    if (paintImages && FImages) {
        const bool selected = state & cdsSelected;
        // Raised before the index is read, so the handler can still set it on the node.
        if (selected ? bool(OnGetSelectedIndex) : bool(OnGetImageIndex))
            (selected ? OnGetSelectedIndex : OnGetImageIndex)(this, node);
        // A selected node with a negative SelectedIndex falls back to its normal image.
        const int index =
            selected && node->SelectedIndex() >= 0 ? node->SelectedIndex() : node->ImageIndex();
        const int x = NodeIndent(node) + FIndent - FScrollH;
        // Centres the image: a row of 25 and an image of 16 leave (25 - 16) / 2 = 4 pixels above.
        const int y = row.top() + (row.height() - FImages->Height()) / 2;
        FImages->Draw(&canvas, x, y, index, Enabled());
    }
    const QRect text = node->DisplayRect(true);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(textBrush);
    if (!FRowSelect)
        canvas.FillRect(text);
    // A clear brush keeps the text from painting over the background already filled, be it the
    // label's or the whole row's.
    canvas.Brush()->SetStyle(bsClear);
    QRect textRect = text.adjusted(TextGap, 0, 0, 0);
    canvas.DrawText(node->Text(), textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (state & cdsFocused)
        canvas.DrawFocusRect(FRowSelect ? row : text);
}

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (CanFocus() && !Focused())
        SetFocus();
    TTreeNode *node = GetNodeAt(x, y);
    // A new press abandons a waiting label edit, so the second click of a double click does not
    // open the editor.
    FPendingEdit = nullptr;
    KillTimer(EditClickTimer);
    if (node && button == mbLeft) {
        const int midX = NodeIndent(node) - FScrollH + FIndent / 2;
        // Accepts up to 5 pixels either side of the box's centre, one more than is drawn, over the
        // full height of the row.
        const bool onButton = FShowButtons && node->HasChildren() &&
                              std::abs(x - midX) <= ButtonHalf + 1 && (node->Parent() || FShowRoot);
        // Only a click on the label of the node already selected can lead to an edit; the first
        // click on a node merely selects it.
        const bool onSelectedText = !FReadOnly && node == FSelected && !(shift & ssDouble) &&
                                    node->DisplayRect(true).contains(x, y);
        if (onButton) {
            node->SetExpanded(!node->Expanded());
        } else if (onSelectedText) {
            FPendingEdit = node;
            // Waits as long as a second click could still make this a double click; WndProc opens
            // the editor when the timer fires.
            SetTimer(EditClickTimer, QApplication::doubleClickInterval());
        } else {
            SetSelected(node);
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomTreeView::DblClick()
{
    // A double click on a row opens or closes it, as well as raising OnDblClick.
    if (FSelected && FSelected->HasChildren())
        FSelected->SetExpanded(!FSelected->Expanded());
    TCustomControl::DblClick();
}

bool TCustomTreeView::DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // A wheel step of 120 moves 120 / 40 = 3 rows: from top row 10 to 7. Going through Scroll
    // keeps the target within the scroll range.
    Scroll(SB_VERT, SB_THUMBPOSITION, FTopRow - wheelDelta / 40);
    return true;
}

// Claims the movement keys that KeyDown handles and leaves other keys to the base class.
bool TCustomTreeView::WantsKey(WORD key) const
{
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
        return true;
    default:
        return TCustomControl::WantsKey(key);
    }
}

void TCustomTreeView::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // The base handling has used up the key, so the tree must not act on it as well.
    if (key == 0)
        return;
    const auto rows = Rows();
    if (rows.empty())
        return;
    TTreeNode *node = FSelected;
    const int row = node ? RowOf(node) : -1;
    const int last = static_cast<int>(rows.size()) - 1;
    // Limits the target to existing rows. With no selection the row is -1, so Down gives 0 and Up
    // gives -2, which becomes 0: both select the first row.
    const auto select = [&](int target) { SetSelected(rows[std::clamp(target, 0, last)]); };
    switch (key) {
    case VK_F2:
        if (node)
            BeginEdit(node);
        break;
    case VK_UP:
        select(row - 1);
        break;
    case VK_DOWN:
        select(row + 1);
        break;
    case VK_HOME:
        select(0);
        break;
    case VK_END:
        select(last);
        break;
    case VK_PRIOR:
        select(row - VisibleRowCount());
        break;
    case VK_NEXT:
        select(row + VisibleRowCount());
        break;
    case VK_LEFT:
        // The first press closes an open node, the next one moves to its parent. Right mirrors
        // this: it opens the node first, then moves to the first child.
        if (node && node->Expanded())
            node->Collapse(false);
        else if (node && node->Parent())
            SetSelected(node->Parent());
        break;
    case VK_RIGHT:
        if (node && node->HasChildren() && !node->Expanded())
            node->Expand(false);
        else if (node && node->GetFirstChild())
            SetSelected(node->GetFirstChild());
        break;
    default:
        return;
    }
    // Marks the key as used; keys that the tree does not handle returned above with their value
    // intact.
    key = 0;
}

void TCustomTreeView::DoEnter()
{
    // The selected row's colours depend on the focus, so it has to be repainted when the focus
    // arrives, and likewise in DoExit when it leaves.
    Invalidate();
    TCustomControl::DoEnter();
}

void TCustomTreeView::DoExit()
{
    Invalidate();
    TCustomControl::DoExit();
}
