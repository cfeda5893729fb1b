#pragma once
// Grids: TCustomGrid, the owner-drawn grid of cells that TDrawGrid, TStringGrid and the
// data-aware grid build on, and TInplaceEdit, its cell editor.
//
// The grid draws itself on the viewport of a QAbstractScrollArea. Only the cells that show are
// visited, so a frame costs the same for a thousand rows as for a million: positions are summed
// from the top-left cell on, and scrolling goes by whole rows and columns (the scroll bars count
// rows and columns, not pixels). Fixed rows and columns stay in place at the top and left.
//
// Every step a descendant may change is a virtual: the cell drawing (DrawCell), whether a cell
// may become current (SelectCell), the editor (CreateEditor, CanEditShow, GetEditText,
// SetEditText ...), the reactions to changes of sizes and of the top-left cell, and the moving
// of columns and rows.

#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Mask.h"

#include <QFlags>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QScrollBar;
class TCustomGrid;

namespace GridsTypes {
Q_NAMESPACE

enum TGridOptionFlag {
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goVertLine = 0x4,
    goHorzLine = 0x8,
    goRangeSelect = 0x10,
    goDrawFocusSelected = 0x20,
    goRowSizing = 0x40,
    goColSizing = 0x80,
    goRowMoving = 0x100,
    goColMoving = 0x200,
    goEditing = 0x400,
    goTabs = 0x800,
    goRowSelect = 0x1000,
    goAlwaysShowEditor = 0x2000,
    goThumbTracking = 0x4000,
    goFixedColClick = 0x8000,
    goFixedRowClick = 0x10000,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOptionFlag)
Q_FLAG_NS(TGridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_FLAG_NS(TGridDrawState)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum TGridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };
Q_ENUM_NS(TGridDrawingStyle)

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
Q_ENUM_NS(TGridState)

enum TEditStyle { esSimple, esEllipsis, esPickList };
Q_ENUM_NS(TEditStyle)
} // namespace GridsTypes

using GridsTypes::TGridOptionFlag;
using enum GridsTypes::TGridOptionFlag;
using GridsTypes::TGridDrawStateFlag;
using GridsTypes::TGridOptions;
using enum GridsTypes::TGridDrawStateFlag;
using GridsTypes::TGridDrawingStyle;
using GridsTypes::TGridDrawState;
using enum GridsTypes::TGridDrawingStyle;
using GridsTypes::TGridState;
using enum GridsTypes::TGridState;
using GridsTypes::TEditStyle;
using enum GridsTypes::TEditStyle;

struct TGridCoord
{
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord &, const TGridCoord &) = default;
};

// A block of cells, both corners included.
struct TGridRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Contains(int col, int row) const
    {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
    friend bool operator==(const TGridRect &, const TGridRect &) = default;
};

using TDrawCellEvent = std::function<void(QObject *sender, int aCol, int aRow, const QRect &rect,
                                          TGridDrawState state)>;
using TSelectCellEvent = std::function<void(QObject *sender, int aCol, int aRow, bool &canSelect)>;
using TGetEditEvent = std::function<void(QObject *sender, int aCol, int aRow, QString &value)>;
using TSetEditEvent =
    std::function<void(QObject *sender, int aCol, int aRow, const QString &value)>;
using TMovedEvent = std::function<void(QObject *sender, int fromIndex, int toIndex)>;
using TFixedCellClickEvent = std::function<void(QObject *sender, int aCol, int aRow)>;

// A wrong use of the grid's shape (more fixed columns than columns ...).
class EInvalidGridOperation : public Exception
{
public:
    using Exception::Exception;
};

// The cell editor: a line editor the grid places over its current cell. Keys that move
// between cells go on to the grid; the text goes to the grid's SetEditText as it is typed.
class TInplaceEdit : public TWinControl
{
    Q_OBJECT
public:
    explicit TInplaceEdit(TComponent *owner);
    ~TInplaceEdit() override;

    TCustomGrid *Grid() const { return FGrid.data(); }
    QString Text() const override;
    void SetText(const QString &value) override;
    void SelectAll();
    int SelStart() const;
    int SelLength() const;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    QString EditMask() const { return FEditMask; }
    // With a mask the editor shows the mask's edit text, refuses the characters the mask does
    // not allow at the caret, and gives the mask's Text back to the grid.
    void SetEditMask(const QString &value);
    bool IsMasked() const { return !FMask.IsEmpty(); }
    // Raises EMaskError when the text leaves a required position of the mask empty.
    void ValidateEdit() const;
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

    // Places the editor over rect (client coordinates of the grid) and shows it.
    void Move(const QRect &rect);
    // Takes the text, limits and read-only state of the grid's current cell.
    virtual void UpdateContents();
    void Deselect();

protected:
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoExit() override;
    bool WantsKey(WORD key) const override;
    // A key that moves between cells goes to the grid instead.
    void SendToGrid(WORD &key, TShiftState shift);

private:
    friend class TCustomGrid;
    QLineEdit *LineEdit() const;
    QString EditText() const;
    TMaskEditing MaskEditing() const;
    void ApplyMaskEditing(const TMaskEditing &state);
    // Types ch through the mask at the caret; false when the mask refuses it.
    bool TypeMasked(QChar ch);
    QPointer<TCustomGrid> FGrid;
    // The text the editor shows (the edit text when masked) until the handle exists.
    QString FPendingText;
    QString FOriginalText;
    QString FEditMask;
    TEditMask FMask;
    bool FReadOnly = false;
    int FMaxLength = 0;
    bool FModified = false;
    bool FSettingText = false;
};

class TCustomGrid : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE SetDefaultDrawing)
    Q_PROPERTY(TColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(int GridLineWidth READ GridLineWidth WRITE SetGridLineWidth)
    Q_PROPERTY(GridsTypes::TGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(ControlsTypes::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(GridsTypes::TGridDrawingStyle DrawingStyle READ DrawingStyle WRITE SetDrawingStyle)
    Q_PROPERTY(TColor GradientStartColor READ GradientStartColor WRITE SetGradientStartColor)
    Q_PROPERTY(TColor GradientEndColor READ GradientEndColor WRITE SetGradientEndColor)
    Q_PROPERTY(FormsTypes::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
public:
    explicit TCustomGrid(TComponent *owner);
    ~TCustomGrid() override;

    // --- Shape ------------------------------------------------------------------------------
    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    // Whether Tab stops on a column (true for every column until one is switched off).
    bool TabStops(int index) const;
    void SetTabStops(int index, bool value);

    // --- Current cell, selection and scrolling ----------------------------------------------
    int Col() const { return FCurrent.X; }
    void SetCol(int value);
    int Row() const { return FCurrent.Y; }
    void SetRow(int value);
    TGridRect Selection() const;
    void SetSelection(const TGridRect &value);
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int value);
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int value);
    // Columns and rows that show whole right of and below the fixed ones (at least one when
    // any scrolling cell shows in part).
    int VisibleColCount() const;
    int VisibleRowCount() const;

    // --- Look -------------------------------------------------------------------------------
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);
    TGridDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TGridDrawingStyle value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);
    TColor GradientStartColor() const { return FGradientStartColor; }
    void SetGradientStartColor(TColor value);
    TColor GradientEndColor() const { return FGradientEndColor; }
    void SetGradientEndColor(TColor value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);

    // --- Geometry ---------------------------------------------------------------------------
    // The cell's rectangle in client coordinates; empty when the cell does not show.
    QRect CellRect(int aCol, int aRow) const;
    // The cell under a client point; (-1, -1) outside the cells.
    TGridCoord MouseCoord(int x, int y) const;
    void MouseToCell(int x, int y, int &aCol, int &aRow) const;
    QRect ClientRect() const override;
    QPoint ClientOrigin() const override;

    // --- Painting ---------------------------------------------------------------------------
    void InvalidateCell(int aCol, int aRow);
    void InvalidateRow(int aRow);
    void InvalidateCol(int aCol);
    void InvalidateGrid() { Invalidate(); }
    void Invalidate() override;
    void Repaint() override;

    // --- Editor -----------------------------------------------------------------------------
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    TInplaceEdit *InplaceEditor() const { return FInplaceEdit.data(); }

    // --- Events -----------------------------------------------------------------------------
    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    TGetEditEvent OnGetEditText;
    TGetEditEvent OnGetEditMask;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TFixedCellClickEvent OnFixedCellClick;

    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoExit() override;

protected:
    // --- Drawing ----------------------------------------------------------------------------
    void Paint() override;
    // Draws one cell on Canvas() within rect; the background is filled already when
    // DefaultDrawing is on. The grid itself raises OnDrawCell.
    virtual void DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state);
    // The colour of the lines between scrolling cells.
    virtual TColor CellLineColor() const { return clSilver; }

    // --- Reactions --------------------------------------------------------------------------
    // May the cell become current? The grid asks OnSelectCell.
    virtual bool SelectCell(int aCol, int aRow);
    virtual void TopLeftChanged();
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void ColumnMoved(int fromIndex, int toIndex);
    virtual void RowMoved(int fromIndex, int toIndex);
    virtual void FixedCellClick(int aCol, int aRow);
    // A column drag by the mouse may start from origin; destination may be changed.
    virtual bool BeginColumnDrag(int &origin, int &destination, const QPoint &mousePt);
    virtual bool EndColumnDrag(int &origin, int &destination, const QPoint &mousePt);
    // Moves a column or a row and reports it (ColumnMoved or RowMoved).
    virtual void MoveColRow(bool isColumn, int fromIndex, int toIndex);
    void MoveColumn(int fromIndex, int toIndex) { MoveColRow(true, fromIndex, toIndex); }
    void MoveRow(int fromIndex, int toIndex) { MoveColRow(false, fromIndex, toIndex); }
    // Makes (aCol, aRow) current when SelectCell allows it; moveAnchor starts a new selection,
    // show scrolls the cell into view.
    void FocusCell(int aCol, int aRow, bool moveAnchor);
    void MoveCurrent(int aCol, int aRow, bool moveAnchor, bool show);
    // The top-left cell that shows aCol, aRow (scrolls as little as needed).
    void ClampInView(const TGridCoord &cell);
    // The scroll requests of WM_HSCROLL and WM_VSCROLL; pos is the bar's position (the top row
    // or left column counted from the first scrolling one).
    virtual void ModifyScrollBar(int bar, unsigned scrollCode, int pos);
    void UpdateScrollRange();
    // What the vertical scroll bar shows. A grid whose rows are a window onto a longer list (a
    // dataset) reports the list's range here and answers the bar's requests in
    // ModifyScrollBar; false (the default) lets the bar count the grid's own rows.
    struct TScrollBarRange
    {
        int Max = 0;
        int Page = 1;
        int Position = 0;
    };
    virtual bool VertScrollRange(TScrollBarRange &range) const;

    // --- Editor -----------------------------------------------------------------------------
    virtual TInplaceEdit *CreateEditor();
    virtual bool CanEditShow() const;
    virtual bool CanEditModify() const;
    virtual bool CanEditAcceptKey(QChar key) const;
    virtual QString GetEditText(int aCol, int aRow);
    virtual void SetEditText(int aCol, int aRow, const QString &value);
    virtual QString GetEditMask(int aCol, int aRow);
    virtual int GetEditLimit() const { return 0; }
    virtual TEditStyle GetEditStyle(int aCol, int aRow);
    void ShowEditor();
    void HideEditor();
    void ShowEditorChar(QChar ch);
    void InvalidateEditor();
    // Passes the editor's text to SetEditText for the cell it edits.
    void UpdateText();
    void UpdateEdit();
    bool EditorVisible() const;

    // --- Plumbing ---------------------------------------------------------------------------
    TGridState GridState() const { return FGridState; }
    TGridCoord Current() const { return FCurrent; }
    TGridCoord Anchor() const { return FAnchor; }
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void CreateWnd() override;
    bool OwnerDrawnHandle() const override { return true; }
    bool QtEvent(QWidget *widget, QEvent *event) override;
    void Dispatch(TMessage &message) override;
    bool WantsKey(WORD key) const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos) override;
    void BoundsChanged() override;
    // True when the grid or its editor holds the focus.
    bool IsActiveControl() const;
    // The viewport the cells are drawn on, nullptr before the handle exists.
    QWidget *Viewport() const;

private:
    friend class TInplaceEdit;
    struct TAxis;
    TAxis ColAxis() const;
    TAxis RowAxis() const;
    TAxis ColAxis(int extent) const;
    TAxis RowAxis(int extent) const;
    void CheckIndex(int index, int count, const char *what) const;
    void ChangeSize(int newColCount, int newRowCount);
    void SetTopLeft(int leftCol, int topRow);
    void ClampCurrent();
    void DrawFixedFace(const QRect &rect);
    void DrawLines(const QRect &client, const std::vector<int> &shownCols,
                   const std::vector<int> &shownRows);
    void SyncScrollBars();
    bool ScrollBarWanted(int bar) const;
    int SizingEdge(int x, int y, int &index) const;
    // A property that only changes the look: stores it and repaints.
    template<class T>
    void SetLook(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        Invalidate();
    }

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    // Sizes that differ from the default; empty while every size is the default one.
    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    // Empty while Tab stops on every column.
    std::vector<char> FTabStops;
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    TGridOptions FOptions =
        goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TGridDrawingStyle FDrawingStyle = gdsThemed;
    bool FDefaultDrawing = true;
    TColor FFixedColor = clBtnFace;
    TColor FGradientStartColor = clWhite;
    TColor FGradientEndColor = 0xDDDDDD;
    TScrollStyle FScrollBars = ssBoth;
    TFormBorderStyle FBorderStyle = bsSingle;
    TGridState FGridState = gsNormal;
    int FSizingIndex = -1;
    int FSizingPos = 0;
    int FMoveFrom = -1;
    bool FEditorMode = false;
    QPointer<TInplaceEdit> FInplaceEdit;
    TGridCoord FInplaceCell{-1, -1};
    bool FUpdatingScrollBars = false;
    QPointer<QWidget> FViewport;
    bool FHideEditorPending = false;
};

// The grid that only draws what OnDrawCell draws.
class TDrawGrid : public TCustomGrid
{
    Q_OBJECT
public:
    using TCustomGrid::TCustomGrid;
};

// A grid that keeps a text and an object reference per cell and draws the texts.
class TStringGrid : public TDrawGrid
{
    Q_OBJECT
public:
    explicit TStringGrid(TComponent *owner);
    ~TStringGrid() override;

    QString Cells(int aCol, int aRow) const;
    void SetCells(int aCol, int aRow, const QString &value);
    // Non-owning: the object is forgotten when it is destroyed.
    QObject *Objects(int aCol, int aRow) const;
    void SetObjects(int aCol, int aRow, QObject *value);

protected:
    void DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state) override;
    QString GetEditText(int aCol, int aRow) override;
    void SetEditText(int aCol, int aRow, const QString &value) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;

private:
    struct TCell
    {
        QString Text;
        QPointer<QObject> Object;
    };
    // Rows are made on first write, so a large empty grid costs one pointer per row.
    using TRowCells = std::vector<TCell>;
    const TCell *FindCell(int aCol, int aRow) const;
    TCell &CellAt(int aCol, int aRow);
    std::vector<std::unique_ptr<TRowCells>> FRows;
};
