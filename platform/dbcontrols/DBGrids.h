#pragma once
// DBGrids: the data-aware grid.
//
// TCustomDBGrid shows the records of a data source on the toolkit grid. Its rows below the
// titles are the records of its data link's buffer: as many as fit, so a frame costs the same
// for ten records as for a million. While a cell is drawn the link makes that row's record the
// active one, so fields read it. The vertical scroll bar shows the position in the dataset and
// moves the dataset; the rows never scroll by themselves. Data-change notifications only
// schedule repaints.
//
// Grid column 0 is the indicator (with dgIndicator), the others are Columns in order; row 0
// holds the titles (with dgTitles). Columns made from the dataset's fields stay in step with
// them until a column is defined.
//
// Editing goes through the fields' texts: the first key that changes a cell puts the record into
// edit state, the typed text reaches the field (through its set-text handler) when the cell is
// left, Enter writes it and posts the record, Esc drops the typed text and, pressed again,
// cancels the record. Moving below the last record appends one. A cell whose field has an edit
// mask types through it, and cannot be left while the mask is incomplete. A lookup field's
// cell is chosen from its lookup dataset's results, and the choice writes the key fields.
//
// With dgMultiSelect a click selects its row, Ctrl+click toggles one, and Shift+click or
// Shift+arrows select the rows from an anchor to the current one; an arrow back towards the
// anchor unselects the row it leaves.
//
// Every step a descendant changes is a virtual: layout (LayoutChanged, ColumnAttributes),
// drawing (DrawCell, DrawColumnCell, DrawDataCell), editing (GetEditStyle, CanEditShow,
// UpdateData), the reactions to the link (LinkActive, DataChanged, Scroll, RecordChanged,
// EditingChanged) and to the user (SelectCell, TitleClick, CellClick, EditButtonClick,
// ColEnter, ColExit).

#include "platform/db/DataSource.h"
#include "platform/dbcontrols/DBGridColumns.h"
#include "platform/dbcontrols/DBGridInplaceEdit.h"
#include "platform/toolkit/Grids.h"

#include <QFlags>
#include <QObject>
#include <memory>
#include <vector>

namespace DBGridsTypes {
Q_NAMESPACE

enum TDBGridOption {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800,
    dgMultiSelect = 0x1000,
    dgTitleClick = 0x2000,
    dgTitleHotTrack = 0x4000,
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_FLAG_NS(TDBGridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)
} // namespace DBGridsTypes

using DBGridsTypes::TDBGridOption;
using enum DBGridsTypes::TDBGridOption;
using DBGridsTypes::TDBGridOptions;

// The options a new grid has.
inline constexpr TDBGridOptions DefaultDBGridOptions{
    dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
    dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit, dgTitleClick};

class TCustomDBGrid;

// Whether a field's value is read whole or not at all (a number or a date): cut to a cell's
// width, some of its digits would read as another value.
bool ShowsWholeOrNothing(const TField *field);
// What a cell width pixels wide shows of a value's text in the canvas's font: the text when it
// fits; a value read whole or not at all that does not fit shows "#" marks across the cell, as
// a spreadsheet shows a number too wide for its column; any other text ends with an ellipsis
// where it is cut (DT_END_ELLIPSIS, which the caller's drawing adds).
QString CellTextThatFits(const TCanvas &canvas, const QString &text, int width,
                         bool wholeOrNothing);

// Gives the dataset back, at the end of a scope, the active record it had (the current one,
// or one an outer drawer chose).
class TActivePositionScope
{
public:
    explicit TActivePositionScope(TDataSet *dataSet)
        : FDataSet(dataSet)
        , FSaved(dataSet->ActivePosition() == dataSet->CurrentPosition()
                     ? -1
                     : dataSet->ActivePosition())
    {}
    ~TActivePositionScope() { FDataSet->SetActivePosition(FSaved); }
    TActivePositionScope(const TActivePositionScope &) = delete;
    TActivePositionScope &operator=(const TActivePositionScope &) = delete;

private:
    TDataSet *FDataSet;
    int FSaved;
};

// Makes a record of the link the active one while a row is drawn.
class TActiveRecordScope
{
public:
    TActiveRecordScope(TDataLink *link, int record)
        : FRestore(link->DataSet())
    {
        link->SetActiveRecord(record);
    }

private:
    TActivePositionScope FRestore;
};

using TDrawColumnCellEvent = std::function<void(QObject *sender, const QRect &rect, int dataCol,
                                                TColumn *column, TGridDrawState state)>;
using TDrawDataCellEvent =
    std::function<void(QObject *sender, const QRect &rect, TField *field, TGridDrawState state)>;
using TDBGridClickEvent = std::function<void(TColumn *column)>;

// The grid's link to its data source: it tells the grid what changed, and keeps whether the
// current cell's typed text still has to reach its field.
class TGridDataLink : public TDataLink
{
public:
    explicit TGridDataLink(TCustomDBGrid *grid);
    ~TGridDataLink() override;

    TCustomDBGrid *Grid() const { return FGrid.data(); }
    // The current cell's text was typed and has not reached the field yet.
    bool Modified() const { return FModified; }
    virtual void SetModified();
    // Drops the typed text; without any, cancels the record's edit.
    virtual void Reset();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void EditingChanged() override;
    void UpdateData() override;

private:
    QPointer<TCustomDBGrid> FGrid;
    bool FModified = false;
    bool FInUpdateData = false;
};

// The rows a multi-selecting grid has selected, by bookmark. The bookmarks are kept sorted by
// their bytes, so that asking for a row while it is drawn costs a binary search.
class TBookmarkList
{
public:
    explicit TBookmarkList(TCustomDBGrid *grid);

    int Count() const { return static_cast<int>(FList.size()); }
    const TBookmark &Items(int index) const { return FList.at(static_cast<size_t>(index)); }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    // Whether the record the link made active (while a row is drawn) is selected.
    bool ActiveRowSelected() const;
    // Selects every record from the one of anchor to the current one, both included, without
    // moving the dataset; only the current one when anchor is no longer a record.
    void SelectRange(const TBookmark &anchor);
    void Clear();
    // Deletes the selected records from the dataset.
    void Delete();
    // Drops the bookmarks of records that are gone; true when any was dropped.
    bool Refresh();

private:
    TDataSet *DataSet() const;
    bool Contains(const TBookmark &bookmark) const;
    QPointer<TCustomDBGrid> FGrid;
    std::vector<TBookmark> FList;
};

class TCustomDBGrid : public TCustomGrid
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(DBGridsTypes::TDBGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TFont *TitleFont READ TitleFont WRITE SetTitleFont)
public:
    explicit TCustomDBGrid(TComponent *owner);
    ~TCustomDBGrid() override;

    // --- Data -------------------------------------------------------------------------------
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *value);
    TDataSet *DataSet() const;
    TGridDataLink *DataLink() const;
    TDBGridColumns *Columns() const;

    // --- Options ----------------------------------------------------------------------------
    // The grid's options; the toolkit grid's own options follow from them.
    TDBGridOptions Options() const { return FDBOptions; }
    void SetOptions(TDBGridOptions value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TFont *TitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(TFont *value) { FTitleFont->Assign(value); }

    // --- Selection --------------------------------------------------------------------------
    // The current column's index among Columns (-1 without columns).
    int SelectedIndex() const;
    void SetSelectedIndex(int value);
    TField *SelectedField() const;
    void SetSelectedField(TField *value);
    TColumn *SelectedColumn() const;
    TBookmarkList *SelectedRows() const { return FSelectedRows.get(); }
    int IndicatorOffset() const { return (FDBOptions & dgIndicator) ? 1 : 0; }
    int TitleOffset() const { return (FDBOptions & dgTitles) ? 1 : 0; }
    // The data rows that fit in the client area (the link's buffer size).
    int VisibleDataRowCount() const;

    // --- Drawing ----------------------------------------------------------------------------
    // The grid's own drawing of a data cell: the background and the column's field text.
    void DefaultDrawColumnCell(const QRect &rect, int dataCol, TColumn *column,
                               TGridDrawState state);
    void DefaultDrawDataCell(const QRect &rect, TField *field, TGridDrawState state);

    // --- Editing (also used by the cell editor) ---------------------------------------------
    // Puts the record into edit state for the current cell; false when it may not change.
    virtual bool EditCurrentRecord();
    // The edit style of the current cell.
    TEditStyle CurrentEditStyle() { return GetEditStyle(Col(), Row()); }
    // Fills list with the current column's pick list; for a lookup field, with the results of
    // its lookup dataset's records.
    virtual void FillPickList(TStrings &list);
    // The item at index of the list FillPickList filled was chosen and shows in the editor: a
    // lookup field's key fields take that record's key values, other cells take the text.
    virtual void PickListChosen(int index);
    virtual void EditButtonClick();
    virtual void LayoutChanged();
    // Repaints a column and applies its width.
    virtual void ColumnChanged(TColumn *column);

    // --- Events -----------------------------------------------------------------------------
    TDrawColumnCellEvent OnDrawColumnCell;
    TDrawDataCellEvent OnDrawDataCell;
    TDBGridClickEvent OnCellClick;
    TDBGridClickEvent OnTitleClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TNotifyEvent OnEditButtonClick;

    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoExit() override;

protected:
    friend class TGridDataLink;
    friend class TDBGridColumns;

    // --- Factories --------------------------------------------------------------------------
    virtual std::unique_ptr<TDBGridColumns> CreateColumns();
    virtual std::unique_ptr<TGridDataLink> CreateDataLink();
    TInplaceEdit *CreateEditor() override;

    // --- Layout -----------------------------------------------------------------------------
    void Loaded() override;
    // Applies the columns to the grid: widths (0 for hidden columns), the indicator's width.
    virtual void ColumnAttributes();
    void ColWidthsChanged() override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void TopLeftChanged() override;
    void BoundsChanged() override;
    void FontChanged() override;

    // --- Drawing ----------------------------------------------------------------------------
    void DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state) override;
    // Raises OnDrawColumnCell; the cell's record is active.
    virtual void DrawColumnCell(const QRect &rect, int dataCol, TColumn *column,
                                TGridDrawState state);
    // Raises OnDrawDataCell (only while the columns are the default ones).
    virtual void DrawDataCell(const QRect &rect, TField *field, TGridDrawState state);
    virtual void DrawIndicatorCell(int aRow, const QRect &rect);
    virtual void DrawTitleCell(TColumn *column, const QRect &rect, TGridDrawState state);
    // Whether a data cell shows as selected.
    virtual bool HighlightCell(int dataCol, int dataRow, TGridDrawState state);

    // --- Link reactions ---------------------------------------------------------------------
    virtual void LinkActive(bool value);
    virtual void DataChanged();
    virtual void Scroll(int distance);
    virtual void RecordChanged(TField *field);
    virtual void EditingChanged();
    // Writes the typed text of the edited cell into its field.
    virtual void UpdateData();

    // --- User reactions ---------------------------------------------------------------------
    bool SelectCell(int aCol, int aRow) override;
    virtual void TitleClick(TColumn *column);
    virtual void CellClick(TColumn *column);
    virtual void ColEnter();
    virtual void ColExit();
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos) override;
    bool WantsKey(WORD key) const override;

    // --- Editor -----------------------------------------------------------------------------
    bool CanEditShow() const override;
    // The editor's text may be typed; not for lookup fields, which are chosen from a list.
    bool CanEditModify() const override;
    // The current cell's field may change (typed, or chosen from a pick list).
    bool CanModifyCell() const;
    bool CanEditAcceptKey(QChar key) const override;
    QString GetEditText(int aCol, int aRow) override;
    void SetEditText(int aCol, int aRow, const QString &value) override;
    QString GetEditMask(int aCol, int aRow) override;
    int GetEditLimit() const override;
    TEditStyle GetEditStyle(int aCol, int aRow) override;

    // --- Scrolling --------------------------------------------------------------------------
    bool VertScrollRange(TScrollBarRange &range) const override;
    void ModifyScrollBar(int bar, unsigned scrollCode, int pos) override;

    // --- Record moves -----------------------------------------------------------------------
    // Moves the dataset by distance records as the arrow keys do: an untouched new record is
    // dropped, and moving down past the last record appends one when CanAppendOnMove.
    void MoveByRecords(int distance, TShiftState shift = {});
    // Makes a grid column current (a data column that shows).
    void MoveCol(int rawCol);
    bool CanAppend() const;
    void DeleteRecords();
    // The grid's own record operations (Insert, moving past the last record, Ctrl+Delete); a
    // descendant whose rows come from elsewhere withholds them.
    virtual bool CanInsertByKey() const { return CanAppend(); }
    virtual bool CanAppendOnMove() const { return CanAppend(); }
    virtual bool CanDeleteByKey() const { return true; }

    int RawToDataColumn(int rawCol) const { return rawCol - IndicatorOffset(); }
    int DataToRawColumn(int dataCol) const { return dataCol + IndicatorOffset(); }
    TColumn *ColumnAt(int rawCol) const;
    // The cell whose text was typed last: its field and grid column, which a text still on its
    // way to the record belongs to even after another cell became current; the selected ones
    // while no text was typed.
    TField *EditedField() const;
    int EditedCol() const;

private:
    void UpdateRowCount();
    void UpdateActive();
    void UpdateRowHeights();
    void ApplyGridOptions();
    void CheckColEnter();
    void ResetEditorText();
    int NextShowingColumn(int rawCol, int step) const;
    // The next showing column with a tab stop; -1 when none.
    int NextTabColumn(int rawCol, int step) const;
    // A click's change of the multi-selection; before is the record the click left.
    void ClickSelect(TShiftState shift, const TBookmark &before);

    mutable std::unique_ptr<TDBGridColumns> FColumns;
    mutable std::unique_ptr<TGridDataLink> FDataLink;
    std::unique_ptr<TBookmarkList> FSelectedRows;
    // Where Shift+click and Shift+arrow ranges start; FSelecting while Shift+arrows extend one.
    TBookmark FSelectionAnchor;
    bool FSelecting = false;
    std::unique_ptr<TFont> FTitleFont;
    TDBGridOptions FDBOptions = DefaultDBGridOptions;
    bool FReadOnly = false;
    QString FEditText;
    // The key values of the lookup pick list's items, in list order.
    std::vector<QVariantList> FLookupKeys;
    QPointer<TField> FEditField;
    int FLayoutLock = 0;
    int FInternalMove = 0;
    int FLastCol = -1;
    int FHotTrackCol = -1;
    int FTitlePressCol = -1;
    bool FInColExit = false;
};

class TDBGrid : public TCustomDBGrid
{
    Q_OBJECT
public:
    using TCustomDBGrid::TCustomDBGrid;
};
