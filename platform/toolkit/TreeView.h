#pragma once
// TTreeView: a tree of TTreeNodes drawn by our code, row by row, with lines, expand buttons,
// pictures from an image list and the node texts. Selecting asks CanChange (OnChanging) first;
// expanding and collapsing ask CanExpand and CanCollapse (OnExpanding, OnCollapsing). Every
// node row passes the custom-draw events first, so framework trees can draw rows themselves.
// Scrolling arrives as WM_VSCROLL (rows) and WM_HSCROLL (pixels) through WndProc, from the
// scroll bars as from code.
//
// Unless ReadOnly, a node's label is edited in place: F2, a second click on the selected node's
// text (after the double-click time, so a double click does not edit) or EditText open an
// editor over the text once CanEdit (OnEditing) allows it; Enter or leaving the editor ends
// the edit through Edit (OnEdited, which may change the text), Escape cancels it. AlphaSort
// and CustomSort order siblings (stably); a right-button release raises OnContextPopup before
// the control's pop-up menu, which shows only when the event leaves it unhandled.

#include "platform/toolkit/ImgList.h"
#include "platform/toolkit/StdCtrls.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class TTreeNode;
class TTreeNodes;
class TCustomTreeView;
class TTreeLabelEdit;
class TCustomEdit;
class QScrollBar;

// Orders two nodes for CustomSort: negative, 0 or positive; data is CustomSort's argument.
using TTVCompare = std::function<int(TTreeNode *node1, TTreeNode *node2, qint64 data)>;

class TTreeNode
{
public:
    ~TTreeNode();
    TTreeNode(const TTreeNode &) = delete;
    TTreeNode &operator=(const TTreeNode &) = delete;

    QString Text() const { return FText; }
    void SetText(const QString &value);
    // A guarded reference: reads nullptr once the object is gone.
    QObject *Data() const { return FData.data(); }
    void SetData(QObject *value) { FData = value; }
    // A number kept beside Data, for ids that are not objects.
    qint64 Number() const { return FNumber; }
    void SetNumber(qint64 value) { FNumber = value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int value);

    // nullptr for a top-level node.
    TTreeNode *Parent() const;
    // 0 for a top-level node.
    int Level() const;
    // The place among the siblings.
    int Index() const;
    // The place in the whole tree, counted in tree order.
    int AbsoluteIndex() const;
    int Count() const { return static_cast<int>(FChildren.size()); }
    // Raises EListError for an index outside the children.
    TTreeNode *Item(int index) const;
    // True with children, or when set so (a node filled on first expansion).
    bool HasChildren() const { return FHasChildren || !FChildren.empty(); }
    void SetHasChildren(bool value);

    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool value);
    // Expanding and collapsing go through the tree's CanExpand/CanCollapse.
    void Expand(bool recurse);
    void Collapse(bool recurse);
    // True when every ancestor is expanded.
    bool IsVisible() const;
    // Expands the ancestors and scrolls the node into view.
    void MakeVisible();

    TTreeNode *GetFirstChild() const;
    TTreeNode *GetLastChild() const;
    TTreeNode *getNextSibling() const;
    TTreeNode *getPrevSibling() const;
    // The next and previous nodes in tree order.
    TTreeNode *GetNext() const;
    TTreeNode *GetPrev() const;
    TTreeNode *GetNextVisible() const;
    TTreeNode *GetPrevVisible() const;

    bool Selected() const;
    void SetSelected(bool value);
    // The row of the node in client coordinates (the text part only with textOnly); empty
    // while the node is not visible.
    QRect DisplayRect(bool textOnly) const;

    // Deletes the node and its children.
    void Delete();
    void DeleteChildren();

    // Opens the label editor on the node; false when the tree refuses (read-only, OnEditing).
    bool EditText();
    // Ends an edit of this node, keeping the typed text unless cancel.
    void EndEdit(bool cancel);
    // Orders the children (and with recurse their children) by the tree's comparison.
    bool AlphaSort(bool recurse = false);
    // Orders the children by compare (the tree's comparison when empty).
    bool CustomSort(const TTVCompare &compare, qint64 data, bool recurse = false);

    TTreeNodes *Owner() const { return FOwner; }
    TCustomTreeView *TreeView() const;

private:
    friend class TTreeNodes;
    TTreeNode(TTreeNodes *owner, TTreeNode *parent);
    void Changed();
    void SortChildren(const TTVCompare &compare, qint64 data, bool recurse);

    TTreeNodes *FOwner;
    TTreeNode *FParent;
    std::vector<std::unique_ptr<TTreeNode>> FChildren;
    QString FText;
    QPointer<QObject> FData;
    qint64 FNumber = 0;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
    bool FHasChildren = false;
    bool FExpanded = false;
};

// The nodes of a tree view.
class TTreeNodes
{
public:
    explicit TTreeNodes(TCustomTreeView *owner);
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes &) = delete;
    TTreeNodes &operator=(const TTreeNodes &) = delete;

    // All nodes, at every level.
    int Count() const;
    // The node at an absolute index; raises EListError outside the nodes.
    TTreeNode *Item(int index) const;
    TTreeNode *operator[](int index) const { return Item(index); }
    TTreeNode *GetFirstNode() const;

    // A new last sibling of sibling (a top-level node when sibling is nullptr).
    TTreeNode *Add(TTreeNode *sibling, const QString &text);
    TTreeNode *AddObject(TTreeNode *sibling, const QString &text, QObject *data);
    // A new last child of parent (a top-level node when parent is nullptr).
    TTreeNode *AddChild(TTreeNode *parent, const QString &text);
    TTreeNode *AddChildObject(TTreeNode *parent, const QString &text, QObject *data);
    // A new node just before sibling (the last top-level node when sibling is nullptr).
    TTreeNode *Insert(TTreeNode *sibling, const QString &text);
    TTreeNode *InsertObject(TTreeNode *sibling, const QString &text, QObject *data);
    void Delete(TTreeNode *node);
    void Clear();

    // Holds repainting back until the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    TCustomTreeView *Owner() const { return FOwner; }

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode *InsertNode(TTreeNode *parent, int index, const QString &text, QObject *data);
    // Nodes in tree order, rebuilt after every change of structure.
    const std::vector<TTreeNode *> &Flat() const;
    void StructureChanged();

    TCustomTreeView *FOwner;
    // The invisible parent of the top-level nodes.
    std::unique_ptr<TTreeNode> FRoot;
    mutable std::vector<TTreeNode *> FFlat;
    mutable bool FFlatValid = false;
    int FUpdateCount = 0;
};

namespace TreeViewTypes {
Q_NAMESPACE

enum TCustomDrawStateFlag {
    cdsSelected = 0x1,
    cdsGrayed = 0x2,
    cdsDisabled = 0x4,
    cdsChecked = 0x8,
    cdsFocused = 0x10,
    cdsDefault = 0x20,
    cdsHot = 0x40,
};
Q_DECLARE_FLAGS(TCustomDrawState, TCustomDrawStateFlag)
Q_FLAG_NS(TCustomDrawState)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCustomDrawState)

enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
Q_ENUM_NS(TCustomDrawStage)
} // namespace TreeViewTypes

using TreeViewTypes::TCustomDrawStateFlag;
using enum TreeViewTypes::TCustomDrawStateFlag;
using TreeViewTypes::TCustomDrawStage;
using TreeViewTypes::TCustomDrawState;
using enum TreeViewTypes::TCustomDrawStage;
using TTVChangingEvent = std::function<void(QObject *sender, TTreeNode *node, bool &allowChange)>;
using TTVChangedEvent = std::function<void(QObject *sender, TTreeNode *node)>;
using TTVExpandingEvent =
    std::function<void(QObject *sender, TTreeNode *node, bool &allowExpansion)>;
using TTVCollapsingEvent =
    std::function<void(QObject *sender, TTreeNode *node, bool &allowCollapse)>;
using TTVExpandedEvent = std::function<void(QObject *sender, TTreeNode *node)>;
using TTVCustomDrawEvent =
    std::function<void(TCustomTreeView *sender, const QRect &rect, bool &defaultDraw)>;
using TTVCustomDrawItemEvent = std::function<void(TCustomTreeView *sender, TTreeNode *node,
                                                  TCustomDrawState state, bool &defaultDraw)>;
using TTVAdvancedCustomDrawEvent = std::function<void(TCustomTreeView *sender, const QRect &rect,
                                                      TCustomDrawStage stage, bool &defaultDraw)>;
using TTVAdvancedCustomDrawItemEvent =
    std::function<void(TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state,
                       TCustomDrawStage stage, bool &paintImages, bool &defaultDraw)>;
using TTVEditingEvent = std::function<void(QObject *sender, TTreeNode *node, bool &allowEdit)>;
using TTVEditedEvent = std::function<void(QObject *sender, TTreeNode *node, QString &s)>;
using TTVCompareEvent = std::function<void(QObject *sender, TTreeNode *node1, TTreeNode *node2,
                                           qint64 data, int &compare)>;
// mousePos in client coordinates; handled keeps the pop-up menu from showing.
using TContextPopupEvent =
    std::function<void(QObject *sender, const QPoint &mousePos, bool &handled)>;

class TCustomTreeView : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(bool ShowButtons READ ShowButtons WRITE SetShowButtons)
    Q_PROPERTY(bool ShowLines READ ShowLines WRITE SetShowLines)
    Q_PROPERTY(bool ShowRoot READ ShowRoot WRITE SetShowRoot)
    Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(TCustomImageList *Images READ Images WRITE SetImages)
public:
    explicit TCustomTreeView(TComponent *owner);
    ~TCustomTreeView() override;

    TTreeNodes *Items() const { return FItems.get(); }

    TTreeNode *Selected() const { return FSelected; }
    // Asks CanChange first; false when refused.
    bool SetSelected(TTreeNode *node);
    // The node in the first row shown.
    TTreeNode *TopItem() const;
    void SetTopItem(TTreeNode *node);
    // The node in the row at a client point (any x); nullptr below the last row.
    TTreeNode *GetNodeAt(int x, int y) const;
    int ItemHeight() const;
    // Rows that fit in the client area.
    int VisibleRowCount() const;

    TCustomImageList *Images() const { return FImages.data(); }
    void SetImages(TCustomImageList *value);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool value);
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool value);
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool value);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // The selection shows only while the tree has the focus.
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value);
    int Indent() const { return FIndent; }
    void SetIndent(int value);

    // The scroll position of a bar (SB_HORZ in pixels, SB_VERT in rows).
    int ScrollPos(int bar) const;
    // The width of a vertical scroll bar in the platform's style.
    static int VertScrollBarWidth();
    void FullExpand();
    void FullCollapse();

    // Label editing: the node being edited and its editor, nullptr while none is.
    bool IsEditing() const { return FEditNode != nullptr; }
    TTreeNode *EditingNode() const { return FEditNode; }
    TCustomEdit *EditControl() const;
    // Orders the top-level nodes (with recurse every level) by OnCompare, else by text
    // without regard to case.
    bool AlphaSort(bool recurse = true);
    bool CustomSort(const TTVCompare &compare, qint64 data, bool recurse = true);

    TTVChangingEvent OnChanging;
    TTVChangedEvent OnChange;
    TTVExpandingEvent OnExpanding;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnExpanded;
    TTVExpandedEvent OnCollapsed;
    TTVExpandedEvent OnGetImageIndex;
    TTVExpandedEvent OnGetSelectedIndex;
    TTVCustomDrawEvent OnCustomDraw;
    TTVCustomDrawItemEvent OnCustomDrawItem;
    TTVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVCompareEvent OnCompare;
    TContextPopupEvent OnContextPopup;

    // --- Hooks -----------------------------------------------------------------------------
    virtual bool CanChange(TTreeNode *node);
    virtual void Change(TTreeNode *node);
    virtual bool CanExpand(TTreeNode *node);
    virtual void Expand(TTreeNode *node);
    virtual bool CanCollapse(TTreeNode *node);
    virtual void Collapse(TTreeNode *node);
    virtual bool CanEdit(TTreeNode *node);
    // The edit of node ended with text s, which the node then takes.
    virtual void Edit(TTreeNode *node, QString &s);
    // The comparison of AlphaSort and of CustomSort without a function.
    virtual int CompareNodes(TTreeNode *node1, TTreeNode *node2, qint64 data);

    void KeyDown(WORD &key, TShiftState shift) override;

protected:
    void Paint() override;
    void WndProc(TMessage &message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos) override;
    void Resize() override;
    void CreateWnd() override;
    bool WantsKey(WORD key) const override;
    void DoEnter() override;
    void DoExit() override;
    virtual void DoContextPopup(const QPoint &mousePos, bool &handled);
    // The default drawing of a node row: lines, button, picture and text.
    virtual void DrawNode(TTreeNode *node, const QRect &row, TCustomDrawState state,
                          bool paintImages);
    // The area of the rows (left of and above the scroll bars).
    QRect RowArea() const;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    friend class TTreeLabelEdit;
    bool BeginEdit(TTreeNode *node);
    void EndEdit(bool cancel);
    void RightButtonUp(TMessage &message);
    // Visible nodes in row order.
    std::vector<TTreeNode *> Rows() const;
    int RowOf(const TTreeNode *node) const;
    // The left edge of a node's button cell, before the horizontal offset.
    int NodeIndent(const TTreeNode *node) const;
    int TextLeft(const TTreeNode *node) const;
    int ImageWidth() const;
    void Scroll(int bar, unsigned code, int pos);
    void SetTopRow(int row);
    void SetScrollH(int value);
    int MaxScrollH() const;
    void UpdateScrollBars();
    void PrepareCanvas(TCustomDrawState state);
    TCustomDrawState NodeState(const TTreeNode *node) const;
    void NodeDeleting(TTreeNode *node);
    void NodesChanged();
    void DrawLinesAndButton(TTreeNode *node, const QRect &row);

    std::unique_ptr<TTreeNodes> FItems;
    TTreeNode *FSelected = nullptr;
    int FTopRow = 0;
    int FScrollH = 0;
    QPointer<TCustomImageList> FImages;
    bool FShowButtons = true;
    bool FShowLines = true;
    bool FShowRoot = true;
    bool FRowSelect = false;
    bool FReadOnly = false;
    bool FHideSelection = true;
    int FIndent = 19;
    QPointer<QScrollBar> FVertBar;
    QPointer<QScrollBar> FHorzBar;
    bool FSyncingBars = false;
    TTreeNode *FEditNode = nullptr;
    std::unique_ptr<TTreeLabelEdit> FEditor;
    // A click on the selected node waits for the double-click time before it edits.
    TTreeNode *FPendingEdit = nullptr;
};

class TTreeView : public TCustomTreeView
{
    Q_OBJECT
public:
    using TCustomTreeView::TCustomTreeView;
};
