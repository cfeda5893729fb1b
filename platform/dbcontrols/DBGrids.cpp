/*
 * Shows a dataset as a grid in which the dataset's current record decides the current row. User
 * actions move or edit the dataset; its link then reports back through DataChanged, Scroll or
 * RecordChanged, and the grid recounts its rows and follows. Typed text waits in FEditText, marked
 * by the link's FModified, until UpdateData writes it to its field. Two counters keep this from
 * looping: FLayoutLock silences reactions to the grid's own layout work, and FInternalMove lets
 * the cursor follow the dataset without moving it again. Selected rows are kept as sorted
 * bookmarks.
 */
#include "platform/dbcontrols/DBGrids.h"

#include "platform/db/Field.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/StdCtrls.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

constexpr int IndicatorWidth = 11;

// Holds a counter up for a scope.
class TCounterScope
{
public:
    // A counter instead of a flag lets scopes nest: LayoutChanged holds FLayoutLock at 1,
    // ColumnAttributes raises it to 2, and leaving the inner scope brings it back to 1, still
    // locked. The destructor also counts down when an exception passes.
    explicit TCounterScope(int &counter)
        : FCounter(counter)
    {
        ++FCounter;
    }
    ~TCounterScope() { --FCounter; }
    TCounterScope(const TCounterScope &) = delete;
    TCounterScope &operator=(const TCounterScope &) = delete;

private:
    int &FCounter;
};

// Makes current the record a grid shows at a record of its window, distance rows from the
// current one. Leaving a record being edited posts it, and a dataset kept in an order (a sorted
// column's) may then place it elsewhere and shift the rows between: a move by the distance seen
// before would land on another record than the one the user clicked.
void MoveToShownRecord(TDataLink *link, int record, int distance)
{
    TDataSet *dataSet = link->DataSet();
    if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) {
        dataSet->MoveBy(distance);
        return;
    }
    TBookmark shown;
    {
        // The clicked row is made active just long enough to read its bookmark, and this must
        // happen before CheckBrowseMode, whose post may reorder the rows.
        const TActiveRecordScope scope(link, record);
        shown = dataSet->ActiveBookmark();
    }
    dataSet->CheckBrowseMode();
    // The bookmark may have gone with the post; the distance seen before is then the best
    // remaining guide.
    if (dataSet->BookmarkValid(shown))
        dataSet->GotoBookmark(shown);
    else
        dataSet->MoveBy(distance);
}

// Fills rect with the canvas brush and writes the field's text in it on one line, two pixels
// in, never a part of a number's digits.
void WriteText(TCanvas &canvas, const QRect &rect, const TField *field, TAlignment alignment)
{
    // The background is filled even without a field or text, so whatever the cell showed before is
    // covered.
    canvas.FillRect(rect);
    const QString text = field ? field->DisplayText() : QString();
    if (text.isEmpty())
        return;
    QRect inner = rect.adjusted(2, 0, -2, 0);
    canvas.DrawText(
        CellTextThatFits(canvas, text, inner.width(), ShowsWholeOrNothing(field)), inner,
        AlignmentFlags(alignment) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

bool IsLookupField(const TField *field)
{
    return field && field->FieldKind() == fkLookup;
}

// Whether a lookup field can be set: its lookup dataset is open and its key fields are data
// fields of its own dataset that may change.
bool LookupKeysWritable(const TField &field)
{
    const TDataSet *dataSet = field.DataSet();
    if (!dataSet || !field.LookupDataSet || !field.LookupDataSet->Active())
        return false;
    const QStringList names = SplitFieldNames(field.KeyFields);
    // Key fields and lookup key fields are paired by position, so their numbers must agree: two
    // key names against one lookup key name make the field unwritable.
    if (names.isEmpty() || names.size() != SplitFieldNames(field.LookupKeyFields).size())
        return false;
    return std::all_of(names.begin(), names.end(), [dataSet](const QString &name) {
        const TField *key = dataSet->FindField(name);
        return key && !key->ReadOnly() && !key->Calculated();
    });
}

int LineHeight(const TFont *font)
{
    return QFontMetrics(font->ToQFont()).height();
}

} // namespace

// Numbers and dates cut short would read as other values, so WriteText has them replaced by marks
// when they do not fit, while other text may end in an ellipsis.
bool ShowsWholeOrNothing(const TField *field)
{
    return qobject_cast<const TNumericField *>(field) ||
           qobject_cast<const TDateTimeField *>(field);
}

QString CellTextThatFits(const TCanvas &canvas, const QString &text, int width, bool wholeOrNothing)
{
    if (!wholeOrNothing || canvas.TextWidth(text) <= width)
        return text;
    // With a width of 30 and a mark 7 wide the result is 4 marks; with a width of 5 it is still 1.
    // The lower bound on the mark's width also keeps the division from dividing by zero.
    const int mark = std::max(1, canvas.TextWidth(QStringLiteral("#")));
    return QString(std::max(1, width / mark), u'#');
}

// ---------------------------------------------------------------------------------------------
// TGridDataLink

TGridDataLink::TGridDataLink(TCustomDBGrid *grid)
    : FGrid(grid)
{}

TGridDataLink::~TGridDataLink() = default;

void TGridDataLink::SetModified()
{
    FModified = true;
}

// Undoes in two steps. While typed text is waiting, only that text is dropped and the record stays
// in edit state; without waiting text the record's edit itself is cancelled. Pressing Esc twice
// therefore goes through both.
void TGridDataLink::Reset()
{
    if (FModified) {
        RecordChanged(nullptr);
        return;
    }
    if (TDataSet *dataSet = DataSet())
        dataSet->Cancel();
}

void TGridDataLink::ActiveChanged()
{
    FModified = false;
    if (FGrid)
        FGrid->LinkActive(Active());
}

// The mark is cleared before the grid is told, because the grid re-reads its cells from the
// dataset and the waiting text no longer applies.
void TGridDataLink::DataSetChanged()
{
    FModified = false;
    if (FGrid)
        FGrid->DataChanged();
}

void TGridDataLink::DataSetScrolled(int distance)
{
    FModified = false;
    if (FGrid)
        FGrid->Scroll(distance);
}

void TGridDataLink::LayoutChanged()
{
    if (FGrid)
        FGrid->LayoutChanged();
}

void TGridDataLink::RecordChanged(TField *field)
{
    // No field means the whole record may have changed, so the waiting text is given up. A change
    // of one named field leaves the mark alone. The mark must be cleared first, as the grid's
    // RecordChanged refreshes the editor only while nothing is modified.
    if (!field)
        FModified = false;
    if (FGrid)
        FGrid->RecordChanged(field);
}

void TGridDataLink::EditingChanged()
{
    if (FGrid)
        FGrid->EditingChanged();
}

// Writes the waiting text through the grid. FInUpdateData stops a second write when setting the
// field leads back here. If the field refuses the text, FModified stays set, so the text still
// counts as unwritten and is tried again at the next request.
void TGridDataLink::UpdateData()
{
    if (FInUpdateData || !FModified || !FGrid)
        return;
    FInUpdateData = true;
    try {
        FGrid->UpdateData();
    } catch (...) {
        FInUpdateData = false;
        throw;
    }
    FInUpdateData = false;
    FModified = false;
}

// ---------------------------------------------------------------------------------------------
// TBookmarkList

TBookmarkList::TBookmarkList(TCustomDBGrid *grid)
    : FGrid(grid)
{}

TDataSet *TBookmarkList::DataSet() const
{
    return FGrid ? FGrid->DataSet() : nullptr;
}

// The binary search needs FList in ascending order. Whatever changes the list keeps that order:
// single rows go in at their lower bound, ranges are merged sorted, and removal leaves the rest in
// sequence.
bool TBookmarkList::Contains(const TBookmark &bookmark) const
{
    return !bookmark.isEmpty() && std::binary_search(FList.begin(), FList.end(), bookmark);
}

bool TBookmarkList::CurrentRowSelected() const
{
    const TDataSet *dataSet = DataSet();
    return dataSet && dataSet->Active() && Contains(dataSet->GetBookmark());
}

// Asks about the row made active for painting, where CurrentRowSelected asks about the dataset's
// cursor. The empty test comes first to spare reading a bookmark for every painted cell when
// nothing is selected.
bool TBookmarkList::ActiveRowSelected() const
{
    const TDataSet *dataSet = DataSet();
    return !FList.empty() && dataSet && dataSet->Active() && Contains(dataSet->ActiveBookmark());
}

void TBookmarkList::SetCurrentRowSelected(bool value)
{
    const TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    const TBookmark current = dataSet->GetBookmark();
    // A record without a bookmark, such as one still being inserted, cannot be selected.
    if (current.isEmpty())
        return;
    // The lower bound serves both purposes: it finds the row when it is selected, and otherwise
    // gives the place where inserting keeps the order.
    const auto it = std::lower_bound(FList.begin(), FList.end(), current);
    const bool selected = it != FList.end() && *it == current;
    if (value == selected)
        return;
    if (value)
        FList.insert(it, current);
    else
        FList.erase(it);
    if (FGrid)
        FGrid->Invalidate();
}

// Adds the rows from the anchor to the current one, both included, to what is already selected. A
// caller that wants the range alone clears the list first, as ClickSelect does.
void TBookmarkList::SelectRange(const TBookmark &anchor)
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    const TBookmark current = dataSet->GetBookmark();
    // Without a valid anchor there is no range, and the current row alone is selected.
    if (!dataSet->BookmarkValid(anchor) || current.isEmpty()) {
        SetCurrentRowSelected(true);
        return;
    }
    // The rows are read by making each one active in turn, from the current row towards the
    // anchor, as painting does; the cursor stays where it is.
    std::vector<TBookmark> range;
    {
        const TActivePositionScope scope(dataSet);
        // An anchor before the current row makes the walk go up. With the anchor at position 2 and
        // the cursor at 5, it reads 5, 4, 3, 2 and stops. The position bounds end the walk if the
        // anchor is not met.
        const int step = dataSet->CompareBookmarks(anchor, current) < 0 ? -1 : 1;
        for (int p = dataSet->CurrentPosition(); p >= 0 && p < dataSet->LogicalRowCount();
             p += step) {
            dataSet->SetActivePosition(p);
            TBookmark bookmark = dataSet->ActiveBookmark();
            const bool reached = bookmark == anchor;
            if (!bookmark.isEmpty())
                range.push_back(std::move(bookmark));
            if (reached)
                break;
        }
    }
    // The walk collected rows in dataset order, while set_union needs both inputs in bookmark
    // order. With bookmarks shown as numbers, a list of 3, 5 and a range of 5, 4 give 3, 4, 5, the
    // shared row once.
    std::sort(range.begin(), range.end());
    std::vector<TBookmark> merged;
    merged.reserve(FList.size() + range.size());
    std::set_union(FList.begin(), FList.end(), range.begin(), range.end(),
                   std::back_inserter(merged));
    FList = std::move(merged);
    if (FGrid)
        FGrid->Invalidate();
}

void TBookmarkList::Clear()
{
    if (FList.empty())
        return;
    FList.clear();
    if (FGrid)
        FGrid->Invalidate();
}

// Drops the bookmarks whose records no longer exist, or all of them when there is no dataset. It
// does not repaint; the caller does that and learns from the result whether something was dropped.
bool TBookmarkList::Refresh()
{
    const TDataSet *dataSet = DataSet();
    const auto gone = [dataSet](const TBookmark &b) {
        return !dataSet || !dataSet->BookmarkValid(b);
    };
    const auto end = std::remove_if(FList.begin(), FList.end(), gone);
    const bool dropped = end != FList.end();
    FList.erase(end, FList.end());
    return dropped;
}

// Deletes the selected records from the back of the list. Each bookmark is taken out before its
// record is deleted, so the loop always gets shorter. If a deletion throws, the rows not yet
// reached stay selected. Controls are enabled again on both ways out, since the disabling must be
// balanced.
void TBookmarkList::Delete()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    dataSet->DisableControls();
    try {
        while (!FList.empty()) {
            const TBookmark bookmark = FList.back();
            FList.pop_back();
            if (dataSet->BookmarkValid(bookmark)) {
                dataSet->GotoBookmark(bookmark);
                dataSet->Delete();
            }
        }
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

// ---------------------------------------------------------------------------------------------
// TCustomDBGrid: construction

TCustomDBGrid::TCustomDBGrid(TComponent *owner)
    : TCustomGrid(owner)
    , FSelectedRows(std::make_unique<TBookmarkList>(this))
    , FTitleFont(std::make_unique<TFont>())
{
    // The title font sets the height of the title row, so a change to it needs a layout and not
    // just a repaint.
    FTitleFont->OnChange = [this](QObject *) { LayoutChanged(); };
    ApplyGridOptions();
    SetColCount(2);
    SetRowCount(2);
    UpdateRowHeights();
    // The layout above asked for the link before a descendant's factory could answer; that
    // link has no data source yet, so the next use makes the descendant's own.
    FDataLink.reset();
}

TCustomDBGrid::~TCustomDBGrid()
{
    // The link goes first, so that no notification reaches a grid being taken apart.
    FDataLink.reset();
}

TGridDataLink *TCustomDBGrid::DataLink() const
{
    // Made on first use: the constructor cannot reach a descendant's factory.
    if (!FDataLink)
        FDataLink = const_cast<TCustomDBGrid *>(this)->CreateDataLink();
    return FDataLink.get();
}

// Made on first use for the same reason as the link: CreateColumns is virtual, and a descendant
// may supply its own collection.
TDBGridColumns *TCustomDBGrid::Columns() const
{
    if (!FColumns)
        FColumns = const_cast<TCustomDBGrid *>(this)->CreateColumns();
    return FColumns.get();
}

std::unique_ptr<TDBGridColumns> TCustomDBGrid::CreateColumns()
{
    return std::make_unique<TDBGridColumns>(this, CollectionItemClass<TColumn>());
}

std::unique_ptr<TGridDataLink> TCustomDBGrid::CreateDataLink()
{
    return std::make_unique<TGridDataLink>(this);
}

TInplaceEdit *TCustomDBGrid::CreateEditor()
{
    return new TInplaceEditList(this);
}

TDataSource *TCustomDBGrid::DataSource() const
{
    return DataLink()->DataSource();
}

void TCustomDBGrid::SetDataSource(TDataSource *value)
{
    if (value == DataSource())
        return;
    // The bookmarks belong to the old source's dataset and mean nothing in the new one.
    FSelectedRows->Clear();
    DataLink()->SetDataSource(value);
    LayoutChanged();
}

TDataSet *TCustomDBGrid::DataSet() const
{
    return DataLink()->DataSet();
}

// LayoutChanged does nothing while the component is loading, so the requests made by the
// properties read in are made good here with one layout.
void TCustomDBGrid::Loaded()
{
    TCustomGrid::Loaded();
    LayoutChanged();
}

// ---------------------------------------------------------------------------------------------
// Options

void TCustomDBGrid::SetOptions(TDBGridOptions value)
{
    // Whole rows are chosen, never cells: nothing to edit.
    if (value & dgRowSelect)
        value &= ~TDBGridOptions(dgEditing | dgAlwaysShowEditor);
    // The comparison follows the masking above, so asking for editing together with dgRowSelect
    // counts as no change when the editing bits were off already.
    if (value == FDBOptions)
        return;
    // These four options change the number or size of the cells and need a new layout; a change of
    // the others is served by a repaint.
    const TDBGridOptions layout = dgIndicator | dgTitles | dgColLines | dgRowLines;
    const bool relayout = (value & layout) != (FDBOptions & layout);
    FDBOptions = value;
    if (!(value & dgMultiSelect))
        FSelectedRows->Clear();
    ApplyGridOptions();
    if (relayout)
        LayoutChanged();
    else
        Invalidate();
}

// Translates the grid's options into those of the toolkit grid. The set is built from nothing each
// time, so an option switched off here also disappears there. One option may stand for several:
// dgColumnResize permits moving columns as well as sizing them.
void TCustomDBGrid::ApplyGridOptions()
{
    TGridOptions options;
    if (FDBOptions & dgColLines)
        options |= goFixedVertLine | goVertLine;
    if (FDBOptions & dgRowLines)
        options |= goFixedHorzLine | goHorzLine;
    if (FDBOptions & dgColumnResize)
        options |= goColSizing | goColMoving;
    if (FDBOptions & dgTabs)
        options |= goTabs;
    if (FDBOptions & dgRowSelect)
        options |= goRowSelect;
    if (FDBOptions & dgEditing)
        options |= goEditing;
    if (FDBOptions & dgAlwaysShowEditor)
        options |= goAlwaysShowEditor;
    TCustomGrid::SetOptions(options);
}

void TCustomDBGrid::SetReadOnly(bool value)
{
    if (FReadOnly == value)
        return;
    FReadOnly = value;
    // The editor takes the result of CanEditModify and not the new value itself, because a cell
    // may stay read-only for other reasons, such as a lookup field or a read-only column.
    if (TInplaceEdit *editor = InplaceEditor())
        editor->SetReadOnly(!CanEditModify());
}

// ---------------------------------------------------------------------------------------------
// Layout

void TCustomDBGrid::LayoutChanged()
{
    // A layout asked for during another one is dropped, as is one during loading, which Loaded
    // repeats.
    if (FLayoutLock > 0 || (ComponentState() & csLoading))
        return;
    // The setters below can come back through ColWidthsChanged or BoundsChanged; with the lock up
    // these do not treat the layout's own values as changes by the user.
    const TCounterScope lock(FLayoutLock);
    TDBGridColumns *columns = Columns();
    // In the default state the columns are not the user's own, so they are built again to match
    // the dataset.
    if (columns->State() == csDefault)
        columns->RebuildColumns();
    // At least one data column is kept. With an indicator and no columns the count is 1 + 1 = 2,
    // and the single data column is blank.
    const int colCount = IndicatorOffset() + std::max(1, columns->Count());
    {
        // Changing the counts may move the cursor. While FInternalMove is up, SelectCell accepts
        // such moves without moving the dataset or raising column events.
        const TCounterScope internal(FInternalMove);
        SetColCount(colCount);
        // A larger number of fixed columns is left alone, so that a descendant can freeze some. It
        // is reset when it falls short of the indicator, leaves no scrolling column, or is left
        // over without an indicator.
        if (FixedCols() < IndicatorOffset() || FixedCols() >= colCount ||
            (IndicatorOffset() == 0 && FixedCols() > 0))
            SetFixedCols(IndicatorOffset());
    }
    UpdateRowHeights();
    ColumnAttributes();
    UpdateRowCount();
    // The cursor may now stand on a hidden or missing column; it then goes to the first showing
    // one after the fixed columns.
    const TColumn *current = SelectedColumn();
    if (!current || !current->Showing()) {
        const int first = NextShowingColumn(FixedCols() - 1, 1);
        if (first >= 0) {
            const TCounterScope internal(FInternalMove);
            MoveCurrent(first, Row(), true, true);
        }
    }
    // Taking over the column here keeps a later CheckColEnter from reporting a move that the
    // layout made and not the user.
    FLastCol = Col();
    UpdateScrollRange();
    InvalidateEditor();
    Invalidate();
}

void TCustomDBGrid::ColumnAttributes()
{
    const TCounterScope lock(FLayoutLock);
    if (IndicatorOffset() > 0)
        SetColWidths(0, IndicatorWidth);
    TDBGridColumns *columns = Columns();
    // Without columns the blank one gets the default width, and there is no column object to ask
    // for anything else.
    if (columns->Count() == 0) {
        SetColWidths(IndicatorOffset(), DefaultColWidth());
        return;
    }
    for (int i = 0; i < columns->Count(); ++i) {
        const TColumn *column = columns->Items(i);
        // A hidden column keeps its place at width 0, so that converting between raw and data
        // columns stays a fixed shift by the indicator.
        SetColWidths(DataToRawColumn(i), column->Showing() ? column->Width() : 0);
        // A column switched out of the Tab order (a frozen one) is back in it for every
        // layout; a descendant that freezes columns switches them off again.
        if (column->Showing())
            SetTabStops(DataToRawColumn(i), true);
    }
}

// Applies a change of one column without a full layout. During a layout it does nothing, as
// ColumnAttributes sets the widths then. The lock keeps the width set here from coming back
// through ColWidthsChanged as a user's drag.
void TCustomDBGrid::ColumnChanged(TColumn *column)
{
    if (FLayoutLock > 0 || !column)
        return;
    const TCounterScope lock(FLayoutLock);
    const int raw = DataToRawColumn(column->Index());
    if (raw < ColCount())
        SetColWidths(raw, column->Showing() ? column->Width() : 0);
    InvalidateCol(raw);
    if (raw == Col())
        InvalidateEditor();
}

// A row is as high as a line of its font plus 4 pixels, so a line of 16 gives 20. Heights are set
// only where they differ, since this also runs on every scroll by way of UpdateRowCount.
void TCustomDBGrid::UpdateRowHeights()
{
    const int rowHeight = LineHeight(Font()) + 4;
    if (rowHeight != DefaultRowHeight())
        SetDefaultRowHeight(rowHeight);
    if (TitleOffset() > 0 && RowCount() > 0) {
        const int titleHeight = LineHeight(FTitleFont.get()) + 4;
        if (RowHeights(0) != titleHeight)
            SetRowHeights(0, titleHeight);
    }
    // The grid keeps one row below the titles also for an empty data set; it stands at no
    // height then, so that no blank record row shows until a record exists.
    if (RowCount() > TitleOffset()) {
        const int row = TitleOffset();
        // The link reports no records for an empty dataset, while an inactive link keeps its one
        // blank row at full height.
        const bool empty = DataLink()->Active() && DataLink()->RecordCount() == 0;
        if (empty && RowHeights(row) != 0)
            SetRowHeights(row, 0);
        else if (!empty && RowHeights(row) == 0)
            SetRowHeights(row, DefaultRowHeight());
    }
}

// Counts the whole rows that fit below the titles, at least 1. The line added to the height is
// there because the last row needs none below it: with 188 pixels, rows of 20 and lines of 1, 189
// / 21 gives 9 rows, which take 9 * 20 + 8 = 188. Without it the result would be 8.
int TCustomDBGrid::VisibleDataRowCount() const
{
    const int line = (FDBOptions & dgRowLines) ? GridLineWidth() : 0;
    int available = ClientRect().height();
    if (TitleOffset() > 0)
        available -= RowHeights(0) + line;
    const int span = std::max(1, DefaultRowHeight() + line);
    return std::max(1, (available + line) / span);
}

// Matches the grid's rows to the records in the link's window. The buffer size must be set before
// RecordCount is read, because the window decides how many records are counted. The heights and
// the current row come last, since both work on the new row count.
void TCustomDBGrid::UpdateRowCount()
{
    TGridDataLink *link = DataLink();
    int records = 1;
    if (link->Active()) {
        link->SetBufferCount(VisibleDataRowCount());
        // One row remains even for an empty dataset, so that the cursor has a row to stand on
        // below the titles.
        records = std::max(1, link->RecordCount());
    }
    const int total = TitleOffset() + records;
    {
        const TCounterScope internal(FInternalMove);
        if (RowCount() != total)
            SetRowCount(total);
        if (FixedRows() != TitleOffset())
            SetFixedRows(TitleOffset());
    }
    UpdateRowHeights();
    UpdateActive();
}

// Puts the cursor on the row of the active record: with titles shown, record 3 stands in row 4.
// The clamp also covers a negative active record, which becomes 0. It needs at least one row below
// the titles, which UpdateRowCount provides.
void TCustomDBGrid::UpdateActive()
{
    const TGridDataLink *link = DataLink();
    if (!link->Active())
        return;
    const int record = std::clamp(link->ActiveRecord(), 0, RowCount() - TitleOffset() - 1);
    const int row = TitleOffset() + record;
    if (row == Row())
        return;
    // Without this scope SelectCell would take the move for the user's and move the dataset a
    // second time.
    const TCounterScope internal(FInternalMove);
    MoveCurrent(Col(), row, true, true);
}

void TCustomDBGrid::ColWidthsChanged()
{
    // Layout work ends here; what follows is meant for a width changed from outside a layout.
    TCustomGrid::ColWidthsChanged();
    if (FLayoutLock > 0)
        return;
    // A width the user dragged becomes the column's own.
    const TCounterScope lock(FLayoutLock);
    TDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count() && DataToRawColumn(i) < ColCount(); ++i) {
        TColumn *column = columns->Items(i);
        const int width = ColWidths(DataToRawColumn(i));
        // A hidden column stands at width 0, which must not replace the width it will have when
        // shown again.
        if (column->Visible() && width != column->Width())
            column->SetWidth(width);
    }
}

// Carries a column drag over to the collection. Moves that involve the indicator, or the blank
// column of a grid without columns, fail the range test and change nothing there. The lock holds
// back a layout while the collection is being reordered.
void TCustomDBGrid::ColumnMoved(int fromIndex, int toIndex)
{
    const int from = RawToDataColumn(fromIndex);
    const int to = RawToDataColumn(toIndex);
    TDBGridColumns *columns = Columns();
    if (from >= 0 && to >= 0 && from < columns->Count() && to < columns->Count()) {
        const TCounterScope lock(FLayoutLock);
        columns->Items(from)->SetIndex(to);
    }
    TCustomGrid::ColumnMoved(fromIndex, toIndex);
    InvalidateEditor();
}

void TCustomDBGrid::TopLeftChanged()
{
    TCustomGrid::TopLeftChanged();
}

// A new height changes how many records fit, so the link's buffer and the row count are worked out
// again. Within a layout this is skipped, as LayoutChanged calls UpdateRowCount itself.
void TCustomDBGrid::BoundsChanged()
{
    TCustomGrid::BoundsChanged();
    if (FLayoutLock == 0)
        UpdateRowCount();
}

void TCustomDBGrid::FontChanged()
{
    TCustomGrid::FontChanged();
    LayoutChanged();
}

// Gives null for the indicator and for the blank column of a grid without columns, so callers must
// test the result.
TColumn *TCustomDBGrid::ColumnAt(int rawCol) const
{
    const int dataCol = RawToDataColumn(rawCol);
    const TDBGridColumns *columns = Columns();
    return dataCol >= 0 && dataCol < columns->Count() ? columns->Items(dataCol) : nullptr;
}

// Searches from the neighbour of rawCol on, never rawCol itself. FixedCols() - 1 with step 1
// therefore finds the first showing column and ColCount() with step -1 the last. The result -1 may
// go straight to MoveCol, which ignores it.
int TCustomDBGrid::NextShowingColumn(int rawCol, int step) const
{
    for (int c = rawCol + step; c >= FixedCols() && c < ColCount(); c += step) {
        const TColumn *column = ColumnAt(c);
        if (column && column->Showing())
            return c;
    }
    return -1;
}

// Hops between showing columns until one has its tab stop on; columns taken out of the Tab order
// are passed over. It does not wrap round, which is left to the Tab key's handling.
int TCustomDBGrid::NextTabColumn(int rawCol, int step) const
{
    for (int c = NextShowingColumn(rawCol, step); c >= 0; c = NextShowingColumn(c, step))
        if (TabStops(c))
            return c;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Selection

int TCustomDBGrid::SelectedIndex() const
{
    // Without columns the cursor stands on the blank column, which must not be reported as index
    // 0.
    return Columns()->Count() > 0 ? RawToDataColumn(Col()) : -1;
}

void TCustomDBGrid::SetSelectedIndex(int value)
{
    MoveCol(DataToRawColumn(value));
}

TColumn *TCustomDBGrid::SelectedColumn() const
{
    return ColumnAt(Col());
}

TField *TCustomDBGrid::SelectedField() const
{
    const TColumn *column = SelectedColumn();
    return column ? column->Field() : nullptr;
}

// The first column bound to the field is selected. A field that no column shows leaves the
// selection as it is.
void TCustomDBGrid::SetSelectedField(TField *value)
{
    const TDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        if (columns->Items(i)->Field() == value) {
            SetSelectedIndex(i);
            return;
        }
    }
}

void TCustomDBGrid::MoveCol(int rawCol)
{
    if (rawCol < FixedCols() || rawCol >= ColCount() || rawCol == Col())
        return;
    // SelectCell may refuse the move. CheckColEnter compares the column actually reached, so a
    // refused move raises no event.
    FocusCell(rawCol, Row(), true);
    CheckColEnter();
}

// Raises ColEnter once per change of column, however many callers ask: KeyDown asks again after
// MoveCol has done so, and finds FLastCol already up to date.
void TCustomDBGrid::CheckColEnter()
{
    if (Col() == FLastCol)
        return;
    FLastCol = Col();
    ColEnter();
}

// Decides on each cursor move and does the work of leaving a cell. Moves made by the grid itself
// pass unchecked. A change of row is turned into a dataset move, and a change of column first
// stores the typed text and then raises ColExit.
bool TCustomDBGrid::SelectCell(int aCol, int aRow)
{
    if (FInternalMove > 0)
        return true;
    TGridDataLink *link = DataLink();
    if (aRow != Row() && link->Active()) {
        // A row change the toolkit grid started: the dataset moves, the grid follows it.
        DataSet()->MoveBy(aRow - Row());
        // With row 3 current and row 5 asked for, the dataset moves by 2, and its notification
        // brings the cursor along through UpdateActive. The answer is false because the move has
        // been carried out already.
        MoveCol(aCol);
        return false;
    }
    if (aCol != Col()) {
        const TColumn *column = ColumnAt(aCol);
        if (!column || !column->Showing())
            return false;
        // The base is asked before anything is written or reported, so that a refused move leaves
        // the cell without side effects.
        if (!TCustomGrid::SelectCell(aCol, aRow))
            return false;
        // The typed text of the cell being left reaches its field before the column changes.
        if (link->Modified() && link->Editing())
            link->UpdateRecord();
        // An OnColExit handler that changes the column itself comes back here; the flag keeps it
        // from being called again inside its own call. It is cleared on an exception too, or the
        // event would stay silent from then on.
        if (!FInColExit) {
            FInColExit = true;
            try {
                ColExit();
            } catch (...) {
                FInColExit = false;
                throw;
            }
            FInColExit = false;
        }
        return true;
    }
    return TCustomGrid::SelectCell(aCol, aRow);
}

void TCustomDBGrid::ColEnter()
{
    if (OnColEnter)
        OnColEnter(this);
}

void TCustomDBGrid::ColExit()
{
    if (OnColExit)
        OnColExit(this);
}

void TCustomDBGrid::TitleClick(TColumn *column)
{
    if (OnTitleClick)
        OnTitleClick(column);
}

void TCustomDBGrid::CellClick(TColumn *column)
{
    if (OnCellClick)
        OnCellClick(column);
}

void TCustomDBGrid::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

// ---------------------------------------------------------------------------------------------
// Link reactions

void TCustomDBGrid::LinkActive(bool value)
{
    // Bookmarks of the previous opening cannot be relied on after the dataset opens or closes, so
    // the selection starts empty.
    FSelectedRows->Clear();
    if (!value)
        HideEditor();
    LayoutChanged();
}

// The editor's modified mark goes first, so that the text typed for the old state is not validated
// or kept when the editor is refreshed. Bookmarks of vanished records are dropped before the
// repaint, which asks the list about every row.
void TCustomDBGrid::DataChanged()
{
    ResetEditorText();
    FSelectedRows->Refresh();
    UpdateRowCount();
    UpdateScrollRange();
    InvalidateEditor();
    Invalidate();
}

void TCustomDBGrid::Scroll(int distance)
{
    // The distance is not needed: the rows are recounted and the cursor is placed by the link's
    // active record. Unlike DataChanged this leaves the bookmarks alone, since scrolling removes
    // no records.
    Q_UNUSED(distance);
    ResetEditorText();
    UpdateRowCount();
    UpdateScrollRange();
    InvalidateEditor();
    Invalidate();
}

void TCustomDBGrid::RecordChanged(TField *field)
{
    // Rows may have come or gone under the dataset (another cursor posted): the rows are
    // counted again, the window stays where it is.
    UpdateRowCount();
    UpdateScrollRange();
    Invalidate();
    const TField *selected = SelectedField();
    // The editor is concerned only when it is showing and the change is to its own field or to the
    // whole record.
    if (!selected || (field && field != selected) || !EditorVisible())
        return;
    // FEditText holds the text last exchanged with the editor. If the field's text equals it, the
    // editor is up to date already; if typed text is waiting, refreshing would throw it away.
    if (selected->Text() != FEditText && !DataLink()->Modified())
        InvalidateEditor();
}

// The indicator cell draws the record's state, so it is repainted. The editor's read-only state is
// worked out again because, without AutoEdit, a cell may change only while the record is being
// edited.
void TCustomDBGrid::EditingChanged()
{
    if (IndicatorOffset() > 0)
        InvalidateCell(0, Row());
    if (TInplaceEdit *editor = InplaceEditor())
        editor->SetReadOnly(!CanEditModify());
}

void TCustomDBGrid::UpdateData()
{
    // The field the text was fetched for comes before the selected one, so that text does not end
    // up in another column's field if the selection has changed meanwhile.
    TField *field = FEditField ? FEditField.data() : SelectedField();
    // A lookup field has nothing to write: its pick-list choice wrote its keys.
    if (!field || IsLookupField(field))
        return;
    // Typed text that leaves the cell's mask incomplete stops the write, and with it the
    // move or post that asked for it; the editor keeps the text.
    if (const TInplaceEdit *editor = InplaceEditor(); editor && editor->Modified())
        editor->ValidateEdit();
    field->SetText(FEditText);
}

void TCustomDBGrid::ResetEditorText()
{
    // The editor's text belonged to the record that was left; the new one is read afresh.
    if (TInplaceEdit *editor = InplaceEditor())
        editor->SetModified(false);
}

// ---------------------------------------------------------------------------------------------
// Editing

bool TCustomDBGrid::CanEditShow() const
{
    // No editor appears in the middle of a layout, when the columns and the cursor may not agree
    // yet.
    return FLayoutLock == 0 && DataLink()->Active() && SelectedColumn() &&
           TCustomGrid::CanEditShow();
}

bool TCustomDBGrid::CanEditModify() const
{
    // A lookup cell's text is only chosen from its pick list, never typed.
    return CanModifyCell() && !IsLookupField(SelectedField());
}

// Tells whether the current cell's value may change, typed or chosen. The tests go from the grid
// to the link, the column, the field and the dataset, and one refusal is enough. The link must be
// known to be active before its dataset is used further down.
bool TCustomDBGrid::CanModifyCell() const
{
    if (FReadOnly || !(FDBOptions & dgEditing))
        return false;
    const TGridDataLink *link = DataLink();
    if (!link->Active() || link->ReadOnly())
        return false;
    const TColumn *column = SelectedColumn();
    if (!column || column->ReadOnly())
        return false;
    const TField *field = column->Field();
    if (!field || field->ReadOnly())
        return false;
    // A lookup field is judged by the key fields that a choice writes, not by its own value; other
    // fields are refused when calculated.
    if (IsLookupField(field) ? !LookupKeysWritable(*field) : field->Calculated())
        return false;
    // A blob takes edited text only when an OnSetText handler is there to convert it.
    if (field->IsBlob() && !field->OnSetText)
        return false;
    if (!link->DataSet()->CanModify())
        return false;
    // A record merely being browsed counts as changeable only if the source starts editing by
    // itself; otherwise editing must have been started already.
    return link->Editing() || (DataSource() && DataSource()->AutoEdit());
}

// Brings the record into edit state for a coming change and marks the link modified, which makes
// the next UpdateRecord write the editor's text. False means that the change must not take place;
// the editor then discards the key.
bool TCustomDBGrid::EditCurrentRecord()
{
    if (!CanModifyCell())
        return false;
    TGridDataLink *link = DataLink();
    if (!link->Editing())
        link->Edit();
    // The request to edit may be turned down without an exception, so the state is checked again.
    if (!link->Editing())
        return false;
    link->SetModified();
    return true;
}

bool TCustomDBGrid::CanEditAcceptKey(QChar key) const
{
    const TField *field = SelectedField();
    return field && field->IsValidChar(key) && CanEditModify();
}

TField *TCustomDBGrid::EditedField() const
{
    return FEditField ? FEditField.data() : SelectedField();
}

// Finds the column of the field being edited, which may differ from the cursor's column. The
// cursor's column is the answer when no field is noted or no column shows it any longer.
int TCustomDBGrid::EditedCol() const
{
    if (!FEditField)
        return Col();
    for (int i = 0; i < Columns()->Count(); ++i)
        if (Columns()->Items(i)->Field() == FEditField)
            return DataToRawColumn(i);
    return Col();
}

// Hands the editor its text and notes field and text. UpdateData later writes to this field, and
// RecordChanged compares against this text to see whether the editor is out of date.
QString TCustomDBGrid::GetEditText(int aCol, int aRow)
{
    Q_UNUSED(aRow);
    const TColumn *column = ColumnAt(aCol);
    FEditField = column ? column->Field() : nullptr;
    FEditText = FEditField ? FEditField->Text() : QString();
    return FEditText;
}

// Takes each change from the editor. The text is only stored here; the field receives it when the
// link asks for UpdateData, on leaving the cell or posting for instance.
void TCustomDBGrid::SetEditText(int aCol, int aRow, const QString &value)
{
    Q_UNUSED(aRow);
    const TColumn *column = ColumnAt(aCol);
    FEditField = column ? column->Field() : nullptr;
    FEditText = value;
    TGridDataLink *link = DataLink();
    if (!link->Editing() && !EditCurrentRecord()) {
        // Text that cannot reach the record (a paste into a cell that may not change).
        InvalidateEditor();
        return;
    }
    // Needed for a record already in edit state, where the test above ends before
    // EditCurrentRecord can set the mark.
    link->SetModified();
    InvalidateCell(aCol, Row());
}

QString TCustomDBGrid::GetEditMask(int aCol, int aRow)
{
    Q_UNUSED(aRow);
    const TColumn *column = ColumnAt(aCol);
    const TField *field = column ? column->Field() : nullptr;
    return field ? field->EditMask() : QString();
}

// Only string fields pass their size on as a limit to typing; other types give 0.
int TCustomDBGrid::GetEditLimit() const
{
    const TField *field = SelectedField();
    const bool text = field && (field->DataType() == ftString || field->DataType() == ftWideString);
    return text ? field->Size() : 0;
}

// An ellipsis is given even for a read-only column, as its button merely raises an event. An
// automatic style offers a list only where a choice could be stored: for a lookup field its keys
// must be writable, for other fields the column's own list must have entries.
TEditStyle TCustomDBGrid::GetEditStyle(int aCol, int aRow)
{
    Q_UNUSED(aRow);
    const TColumn *column = ColumnAt(aCol);
    if (!column)
        return esSimple;
    switch (column->ButtonStyle()) {
    case TColumnButtonStyle::cbsEllipsis:
        return esEllipsis;
    case TColumnButtonStyle::cbsAuto:
        if (column->ReadOnly())
            return esSimple;
        if (const TField *field = column->Field(); IsLookupField(field))
            return LookupKeysWritable(*field) ? esPickList : esSimple;
        return column->PickList()->Count() > 0 ? esPickList : esSimple;
    case TColumnButtonStyle::cbsNone:
        break;
    }
    return esSimple;
}

// Fills the list for the current cell and, for a lookup field, FLookupKeys beside it. Entry i of
// one belongs to entry i of the other, and PickListChosen relies on that. Both are emptied first,
// so nothing of an earlier cell remains when the method returns early.
void TCustomDBGrid::FillPickList(TStrings &list)
{
    FLookupKeys.clear();
    list.Clear();
    const TColumn *column = SelectedColumn();
    if (!column)
        return;
    const TField *field = column->Field();
    if (!IsLookupField(field)) {
        list.Assign(column->PickList());
        return;
    }
    // The result of every record of the lookup dataset, in its order, with the key values
    // that choosing it writes. The records are read in place; the lookup cursor stays.
    TDataSet *lookup = field->LookupDataSet;
    if (!lookup || !lookup->Active())
        return;
    const TField *result = lookup->FindField(field->LookupResultField);
    std::vector<const TField *> keys;
    for (const QString &name : SplitFieldNames(field->LookupKeyFields))
        keys.push_back(lookup->FieldByName(name));
    if (!result || keys.empty())
        return;
    const TActivePositionScope scope(lookup);
    for (int p = 0; p < lookup->LogicalRowCount(); ++p) {
        lookup->SetActivePosition(p);
        // Skipped before anything is added, which keeps list and keys in step.
        if (lookup->ActiveBookmark().isEmpty())
            continue; // a record being inserted there
        QVariantList values;
        for (const TField *key : keys)
            values << key->Value();
        FLookupKeys.push_back(values);
        list.Add(result->DisplayText());
    }
}

void TCustomDBGrid::PickListChosen(int index)
{
    TField *field = SelectedField();
    // An ordinary field takes the chosen text the way it takes typed text, from the editor.
    if (!IsLookupField(field)) {
        UpdateText();
        return;
    }
    // An index of -1 or beyond the stored keys writes nothing. The record must be in edit state
    // before its key fields are set.
    if (index < 0 || index >= static_cast<int>(FLookupKeys.size()) || !EditCurrentRecord())
        return;
    // The lookup field follows from its keys: they are written now, nothing waits for the
    // cell to be left.
    const QVariantList &values = FLookupKeys[static_cast<size_t>(index)];
    const QStringList names = SplitFieldNames(field->KeyFields);
    TDataSet *dataSet = field->DataSet();
    // Names and values are paired by position, in the order in which FillPickList read the lookup
    // key fields.
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        dataSet->FieldByName(names[i])->SetValue(values[i]);
    // ListChosen had marked the editor modified, but a lookup field has no text to write, so
    // nothing is left waiting.
    if (TInplaceEdit *editor = InplaceEditor())
        editor->SetModified(false);
}

// ---------------------------------------------------------------------------------------------
// Scrolling and record moves

bool TCustomDBGrid::VertScrollRange(TScrollBarRange &range) const
{
    // The bar stands for the dataset: one step per record, a page per buffer.
    const TGridDataLink *link = DataLink();
    const TDataSet *dataSet = link->DataSet();
    range = {};
    if (!link->Active() || !dataSet)
        return true;
    const int count = dataSet->LogicalRowCount();
    const int page = link->BufferCount();
    // With 100 records and a page of 10 the maximum is 99; with 8 records all fit and it is 0,
    // leaving nothing to scroll.
    range.Max = count > page ? count - 1 : 0;
    range.Page = page;
    // For an empty dataset the upper bound would be -1; the inner max keeps the clamp's limits in
    // order.
    range.Position = std::clamp(dataSet->CurrentPosition(), 0, std::max(0, count - 1));
    return true;
}

// Vertical scrolling moves the dataset's cursor, and the rows follow through the link's
// notification. Horizontal scrolling, and a grid without an active dataset, go to the toolkit
// grid.
void TCustomDBGrid::ModifyScrollBar(int bar, unsigned scrollCode, int pos)
{
    TDataSet *dataSet = DataSet();
    if (bar != SB_VERT || !DataLink()->Active() || !dataSet) {
        TCustomGrid::ModifyScrollBar(bar, scrollCode, pos);
        return;
    }
    const int page = VisibleDataRowCount();
    switch (scrollCode) {
    case SB_LINEUP:
        dataSet->MoveBy(-1);
        break;
    case SB_LINEDOWN:
        dataSet->MoveBy(1);
        break;
    case SB_PAGEUP:
        dataSet->MoveBy(-page);
        break;
    case SB_PAGEDOWN:
        dataSet->MoveBy(page);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // Scroll positions start at 0 and record numbers at 1, so position 0 asks for record 1.
        dataSet->SetRecNo(pos + 1);
        break;
    case SB_TOP:
        dataSet->First();
        break;
    case SB_BOTTOM:
        dataSet->Last();
        break;
    default:
        break;
    }
}

// Asks about the grid, the link and the dataset but not about the current cell, because a new
// record is possible even when the current column is read-only.
bool TCustomDBGrid::CanAppend() const
{
    const TGridDataLink *link = DataLink();
    return !FReadOnly && (FDBOptions & dgEditing) && link->Active() && !link->ReadOnly() &&
           link->DataSet()->CanModify();
}

// Moves the cursor for the Up, Down and Tab keys, taking care of an untouched new record and of a
// selection being extended. The order matters: waiting text is stored first, the row being left is
// added or removed, then the dataset moves, and finally the row reached is selected.
void TCustomDBGrid::MoveByRecords(int distance, TShiftState shift)
{
    TDataSet *dataSet = DataSet();
    TGridDataLink *link = DataLink();
    // The typed text goes into its field first: when it is refused, nothing has changed yet,
    // the selection included.
    if (link->Modified() && link->Editing())
        link->UpdateRecord();
    if (dataSet->State() == dsInsert && !dataSet->Modified() && !link->Modified()) {
        // A new record nobody typed into is dropped rather than posted.
        const bool atEnd = dataSet->CurrentPosition() >= dataSet->LogicalRowCount() - 1;
        if (distance > 0 && atEnd)
            return;
        if (distance < 0 && !atEnd) {
            dataSet->MoveBy(distance);
            return;
        }
        dataSet->Cancel();
        return;
    }
    bool selectReached = false;
    if ((FDBOptions & dgMultiSelect) && (shift & ssShift)) {
        if (!FSelecting || !dataSet->BookmarkValid(FSelectionAnchor)) {
            // The first extending move starts a range at the row it leaves.
            FSelectionAnchor = dataSet->GetBookmark();
            FSelecting = true;
            FSelectedRows->SetCurrentRowSelected(true);
            selectReached = true;
        } else {
            // Away from the anchor the row reached joins the range; back towards it the row
            // left drops out.
            const int side = dataSet->CompareBookmarks(dataSet->GetBookmark(), FSelectionAnchor);
            // CompareBookmarks must answer exactly -1, 0 or 1 here. With the anchor at row 5 and
            // the cursor at 7, side is 1. Down compares 1 with -1, so row 8 joins. Up compares 1
            // with 1, so row 7 drops out and row 6, already selected, remains. At the anchor side
            // is 0 and either direction extends.
            selectReached = side != (distance > 0 ? -1 : 1);
            if (!selectReached)
                FSelectedRows->SetCurrentRowSelected(false);
        }
    } else if (FDBOptions & dgMultiSelect) {
        // A plain move ends the extension and forgets the anchor, so the next Shift move starts a
        // new range at the row it leaves.
        FSelectedRows->Clear();
        FSelecting = false;
        FSelectionAnchor.clear();
    }
    dataSet->MoveBy(distance);
    if (selectReached)
        FSelectedRows->SetCurrentRowSelected(true);
    // Eof after the move tells that it ran against the end of the dataset; the grid then opens a
    // new record if that is permitted.
    if (distance > 0 && dataSet->Eof() && CanAppendOnMove())
        dataSet->Append();
}

void TCustomDBGrid::DeleteRecords()
{
    TDataSet *dataSet = DataSet();
    if (FReadOnly || !dataSet->CanModify() || DataLink()->ReadOnly() || dataSet->IsEmpty())
        return;
    // The list is used from two selected rows up. With one or none, the dataset's current record
    // is the one deleted.
    const bool several = (FDBOptions & dgMultiSelect) && FSelectedRows->Count() > 1;
    if (FDBOptions & dgConfirmDelete) {
        const QString question = several ? QStringLiteral("Delete all selected records?")
                                         : QStringLiteral("Delete record?");
        if (MessageDlg(question, mtConfirmation, mbOKCancel) != mrOk)
            return;
    }
    if (several)
        FSelectedRows->Delete();
    else
        dataSet->Delete();
}

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse

bool TCustomDBGrid::WantsKey(WORD key) const
{
    // Esc is claimed only while there is an editor to close or an edit to cancel; otherwise the
    // toolkit grid decides, as for other keys.
    if (key == VK_ESCAPE)
        return EditorVisible() || DataLink()->Editing();
    return TCustomGrid::WantsKey(key);
}

// Handles the keys as moves of the record or column. A case that ends in break counts as handled
// and zeroes the key; a case that returns leaves the key as it was for others to use.
// CheckColEnter at the end finds column changes that did not come from MoveCol.
void TCustomDBGrid::KeyDown(WORD &key, TShiftState shift)
{
    // OnKeyDown first; the toolkit grid's own moves are replaced by record moves here.
    TCustomControl::KeyDown(key, shift);
    TDataSet *dataSet = DataSet();
    // An OnKeyDown handler may have used up the key already, by setting it to 0.
    if (key == 0 || !DataLink()->Active() || !dataSet)
        return;
    const bool ctrl = shift & ssCtrl;
    const bool rowSelect = FDBOptions & dgRowSelect;
    switch (key) {
    case VK_UP:
        MoveByRecords(-1, shift);
        break;
    case VK_DOWN:
        MoveByRecords(1, shift);
        break;
    case VK_PRIOR:
        dataSet->MoveBy(-VisibleDataRowCount());
        break;
    case VK_NEXT:
        dataSet->MoveBy(VisibleDataRowCount());
        break;
    case VK_HOME:
        if (ctrl || rowSelect)
            dataSet->First();
        else
            MoveCol(NextShowingColumn(FixedCols() - 1, 1));
        break;
    case VK_END:
        if (ctrl || rowSelect)
            dataSet->Last();
        else
            MoveCol(NextShowingColumn(ColCount(), -1));
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const int step = key == VK_LEFT ? -1 : 1;
        // With whole rows selected there is no cell cursor to move, so the view scrolls sideways,
        // within the columns that are not fixed.
        if (rowSelect)
            SetLeftCol(std::clamp(LeftCol() + step, FixedCols(), ColCount() - 1));
        else
            MoveCol(NextShowingColumn(Col(), step));
        break;
    }
    case VK_TAB: {
        if (!(FDBOptions & dgTabs) || (shift & ssAlt))
            return;
        const int step = (shift & ssShift) ? -1 : 1;
        int next = NextTabColumn(Col(), step);
        // Past the last tab column, Tab goes on at the first one of the next record; Shift+Tab
        // before the first goes to the last one of the previous record. Without any tab column the
        // key is used up and nothing moves.
        if (next < 0) {
            next = step > 0 ? NextTabColumn(FixedCols() - 1, 1) : NextTabColumn(ColCount(), -1);
            if (next < 0)
                break;
            // Shift is deliberately left out of the call: Shift+Tab means going back, not
            // extending the selection.
            MoveByRecords(step);
        }
        MoveCol(next);
        break;
    }
    case VK_INSERT:
        if (ctrl || (shift & ssShift) || !CanInsertByKey())
            return;
        dataSet->Insert();
        break;
    case VK_DELETE:
        if (!ctrl || !CanDeleteByKey())
            return;
        DeleteRecords();
        break;
    case VK_ESCAPE:
        // Drops the waiting text if there is any, else cancels the edit. An editor that always
        // shows is then refreshed; any other is closed.
        DataLink()->Reset();
        if (!(FDBOptions & dgAlwaysShowEditor))
            HideEditor();
        else
            InvalidateEditor();
        break;
    case VK_RETURN: {
        if (!(FDBOptions & dgEditing))
            return;
        // Noted before the post, whose notifications may change the editor's state. Enter then
        // closes an editor that was showing and opens one that was not.
        const bool editorShown = EditorVisible();
        if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
            dataSet->Post();
        if (FDBOptions & dgAlwaysShowEditor) {
            if (TInplaceEdit *editor = InplaceEditor())
                editor->SelectAll();
        } else if (editorShown) {
            HideEditor();
        } else {
            ShowEditor();
        }
        break;
    }
    case VK_F2:
        SetEditorMode(true);
        break;
    default:
        return;
    }
    key = 0;
    CheckColEnter();
}

void TCustomDBGrid::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    if (key.isNull() || !(TCustomGrid::Options() & goEditing))
        return;
    // The character is tested before the record is put into edit state, so an invalid key does not
    // start an edit. The editor then opens with that character as its first input.
    if (key.unicode() >= 32 && CanEditAcceptKey(key) && EditCurrentRecord())
        ShowEditorChar(key);
    // Characters that were refused are used up as well, so they go no further.
    key = QChar();
}

void TCustomDBGrid::DoExit()
{
    TDataSet *dataSet = DataSet();
    // Focus passing to the grid's own cell editor does not count as leaving the grid.
    const bool toEditor = InplaceEditor() && InplaceEditor()->Focused();
    // A new record without any input is dropped on leaving; waiting text in the link counts as
    // input.
    if (!toEditor && (FDBOptions & dgCancelOnExit) && dataSet && dataSet->State() == dsInsert &&
        !dataSet->Modified() && !DataLink()->Modified()) {
        dataSet->Cancel();
    } else if (!toEditor && DataLink()->Active()) {
        // The cell's typed text reaches its field as the focus leaves: another control of the
        // record (a memo on the same source) would otherwise post or refresh the record without
        // it. A text the field refuses keeps the focus here, with the reason.
        try {
            DataLink()->UpdateRecord();
        } catch (...) {
            if (CanFocus())
                SetFocus();
            throw;
        }
    }
    TCustomGrid::DoExit();
}

// Clicks outside the data cells, with other buttons, or from a double click are left to the
// toolkit grid, which sizes and moves columns. For a data cell the order is: store the old state,
// move the record, update the selection, move the column and then show the editor.
void TCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    const TGridCoord cell = MouseCoord(x, y);
    TGridDataLink *link = DataLink();
    const bool dataCell = cell.X >= FixedCols() && cell.Y >= FixedRows();
    // Remembered so that MouseUp can tell a click on a title from a press that ended on another
    // one.
    FTitlePressCol = cell.Y >= 0 && cell.Y < TitleOffset() ? cell.X : -1;
    if (!link->Active() || !dataCell || button != mbLeft || (shift & ssDouble)) {
        TCustomGrid::MouseDown(button, shift, x, y);
        return;
    }
    if (!IsActiveControl() && CanFocus() && HandleAllocated())
        SetFocus();
    // Compared before the record moves, because the current cell follows the dataset and would
    // match afterwards.
    const bool sameCell = cell == Current();
    TDataSet *dataSet = DataSet();
    // A Shift+click without an anchor starts its range at the row left, so that row's bookmark
    // must be read before the move.
    const TBookmark before = dataSet->GetBookmark();
    // With titles shown, a click in row 4 means record 3 of the window; if record 1 is active, the
    // distance is 2.
    const int clickedRecord = cell.Y - TitleOffset();
    const int distance = clickedRecord - link->ActiveRecord();
    if (distance != 0)
        MoveToShownRecord(link, clickedRecord, distance);
    if (FDBOptions & dgMultiSelect)
        ClickSelect(shift, before);
    MoveCol(cell.X);
    // The first click on a cell goes there and a second one opens its editor, unless the editor is
    // to show at all times.
    if (sameCell && (TCustomGrid::Options() & goEditing))
        ShowEditor();
    else if (TCustomGrid::Options() & goAlwaysShowEditor)
        ShowEditor();
    // The toolkit grid's own handling is passed over, because it would select the cell again; only
    // the general part with its events is wanted.
    TCustomControl::MouseDown(button, shift, x, y);
}

// Expects the dataset to stand on the clicked row already. With the anchor at row 3, Shift+click
// on 6 selects 3 to 6, and Shift+click on 1 after that selects 1 to 3.
void TCustomDBGrid::ClickSelect(TShiftState shift, const TBookmark &before)
{
    const TDataSet *dataSet = DataSet();
    if (shift & ssShift) {
        // The rows from the anchor (the last clicked row, else the row the click left) to
        // the clicked one replace the selection; the anchor stays for the next Shift+click.
        if (!dataSet->BookmarkValid(FSelectionAnchor))
            FSelectionAnchor = before;
        FSelectedRows->Clear();
        FSelectedRows->SelectRange(FSelectionAnchor);
        // Lets a following Shift+Up or Shift+Down go on from this range instead of starting a new
        // one.
        FSelecting = true;
        return;
    }
    if (shift & ssCtrl) {
        FSelectedRows->SetCurrentRowSelected(!FSelectedRows->CurrentRowSelected());
    } else {
        FSelectedRows->Clear();
        FSelectedRows->SetCurrentRowSelected(true);
    }
    // A click without Shift makes its row the new anchor, even when Ctrl has just taken the row
    // out of the selection.
    FSelectionAnchor = dataSet->GetBookmark();
    FSelecting = false;
}

void TCustomDBGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (FDBOptions & dgTitleHotTrack) {
        const TGridCoord cell = MouseCoord(x, y);
        // Anywhere outside the titles counts as -1, so leaving them removes the highlight. The
        // title row is repainted only when the hot column changes, not on every movement.
        const int hot = cell.Y >= 0 && cell.Y < TitleOffset() ? cell.X : -1;
        if (hot != FHotTrackCol) {
            FHotTrackCol = hot;
            InvalidateRow(0);
        }
    }
    TCustomGrid::MouseMove(shift, x, y);
}

void TCustomDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Read before the base handles the release, which ends a sizing drag and with it the state
    // that tells one.
    const TGridState state = GridState();
    const int pressCol = FTitlePressCol;
    FTitlePressCol = -1;
    TCustomGrid::MouseUp(button, shift, x, y);
    const TGridCoord cell = MouseCoord(x, y);
    if (button != mbLeft || cell.X < IndicatorOffset() || state == gsColSizing)
        return;
    TColumn *column = ColumnAt(cell.X);
    if (!column)
        return;
    if (cell.Y < TitleOffset()) {
        // Press and release must fall on the same column, so dragging a title to another place
        // does not also count as a click on it.
        if ((FDBOptions & dgTitleClick) && cell.X == pressCol)
            TitleClick(column);
    } else if (cell.Y >= TitleOffset() && DataLink()->Active()) {
        CellClick(column);
    }
}

bool TCustomDBGrid::DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    if (DataLink()->Active() && DataSet())
        DataSet()->MoveBy(wheelDelta < 0 ? 1 : -1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool TCustomDBGrid::HighlightCell(int dataCol, int dataRow, TGridDrawState state)
{
    Q_UNUSED(dataCol);
    Q_UNUSED(dataRow);
    // Relies on DrawCell having made the painted row the active record, since ActiveRowSelected
    // asks about that one.
    if ((FDBOptions & dgMultiSelect) && FSelectedRows->ActiveRowSelected())
        return true;
    return (state & gdSelected) && ((FDBOptions & dgAlwaysShowSelection) || IsActiveControl());
}

// Paints one cell, deciding in turn whether it belongs to the indicator, a hidden column, a title,
// a row without a record or a record. With titles shown, row 3 is data row 2 and row 0 gives -1, a
// title.
void TCustomDBGrid::DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state)
{
    TCanvas *canvas = Canvas();
    const int dataCol = RawToDataColumn(aCol);
    const int dataRow = aRow - TitleOffset();
    if (dataCol < 0) {
        DrawIndicatorCell(aRow, rect);
        return;
    }
    TColumn *column = ColumnAt(aCol);
    if (!column || !column->Showing()) {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(rect);
        return;
    }
    if (dataRow < 0) {
        DrawTitleCell(column, rect, state);
        return;
    }
    canvas->Font()->Assign(column->Font());
    canvas->Brush()->SetColor(column->Color());
    TGridDataLink *link = DataLink();
    if (!link->Active() || dataRow >= link->RecordCount()) {
        canvas->FillRect(rect);
        return;
    }
    // While this scope lives, the fields give the values of the painted row and not of the current
    // record. It must be in place before the highlight is decided and has to last until the event
    // handlers have drawn.
    const TActiveRecordScope active(link, dataRow);
    if (HighlightCell(dataCol, dataRow, state)) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    }
    // The default text is drawn first, so handlers paint over it. They find the canvas with the
    // cell's font and colours, the highlight included. DrawDataCell is called only for columns
    // built by default, DrawColumnCell in either case.
    if (DefaultDrawing())
        DefaultDrawColumnCell(rect, dataCol, column, state);
    if (Columns()->State() == csDefault)
        DrawDataCell(rect, column->Field(), state);
    DrawColumnCell(rect, dataCol, column, state);
}

void TCustomDBGrid::DefaultDrawColumnCell(const QRect &rect, int dataCol, TColumn *column,
                                          TGridDrawState state)
{
    Q_UNUSED(dataCol);
    Q_UNUSED(state);
    const TField *field = column ? column->Field() : nullptr;
    WriteText(*Canvas(), rect, field, column ? column->Alignment() : taLeftJustify);
}

// Takes the alignment from the field, where DefaultDrawColumnCell takes the column's own.
void TCustomDBGrid::DefaultDrawDataCell(const QRect &rect, TField *field, TGridDrawState state)
{
    Q_UNUSED(state);
    WriteText(*Canvas(), rect, field, field ? field->Alignment() : taLeftJustify);
}

void TCustomDBGrid::DrawColumnCell(const QRect &rect, int dataCol, TColumn *column,
                                   TGridDrawState state)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, dataCol, column, state);
}

void TCustomDBGrid::DrawDataCell(const QRect &rect, TField *field, TGridDrawState state)
{
    if (OnDrawDataCell)
        OnDrawDataCell(this, rect, field, state);
}

void TCustomDBGrid::DrawTitleCell(TColumn *column, const QRect &rect, TGridDrawState state)
{
    Q_UNUSED(state);
    TCanvas *canvas = Canvas();
    TColumnTitle *title = column->Title();
    const bool hot =
        (FDBOptions & dgTitleHotTrack) && DataToRawColumn(column->Index()) == FHotTrackCol;
    // The toolkit painted the fixed face already; a title of its own colour (or a hot one)
    // is filled over it.
    if (hot || title->Color() != FixedColor() || DrawingStyle() != gdsGradient) {
        canvas->Brush()->SetColor(hot ? clBtnHighlight : title->Color());
        canvas->FillRect(rect);
    }
    // The text is drawn without a background so that the face below it stays visible; the solid
    // style is put back afterwards for the cells that fill with this brush next.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(title->Font());
    QRect inner = rect.adjusted(2, 0, -2, 0);
    canvas->DrawText(title->Caption(), inner,
                     AlignmentFlags(title->Alignment()) | DT_VCENTER | DT_SINGLELINE |
                         DT_END_ELLIPSIS);
    canvas->Brush()->SetStyle(bsSolid);
}

void TCustomDBGrid::DrawIndicatorCell(int aRow, const QRect &rect)
{
    const TGridDataLink *link = DataLink();
    const int dataRow = aRow - TitleOffset();
    // Title cells and rows without a record get no marker.
    if (dataRow < 0 || !link->Active() || dataRow >= link->RecordCount())
        return;
    TCanvas *canvas = Canvas();
    const TDataSet *dataSet = link->DataSet();
    const bool current = dataRow == link->ActiveRecord();
    bool selected = false;
    if ((FDBOptions & dgMultiSelect) && FSelectedRows->Count() > 0) {
        // The row is made active just for the question; the scope ends at once, so the current
        // record is active again for the drawing below.
        const TActiveRecordScope active(const_cast<TGridDataLink *>(link), dataRow);
        selected = FSelectedRows->ActiveRowSelected();
    }
    if (!current && !selected)
        return;
    const QPoint c = rect.center();
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetColor(clBlack);
    if (current && dataSet->State() == dsEdit) {
        // An I-beam: the record is being edited.
        canvas->MoveTo(c.x(), c.y() - 4);
        canvas->LineTo(c.x(), c.y() + 5);
        canvas->MoveTo(c.x() - 2, c.y() - 4);
        canvas->LineTo(c.x() + 3, c.y() - 4);
        canvas->MoveTo(c.x() - 2, c.y() + 4);
        canvas->LineTo(c.x() + 3, c.y() + 4);
    } else if (current && dataSet->State() == dsInsert) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(clBlack);
        QRect star = rect;
        canvas->DrawText(QStringLiteral("*"), star, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        canvas->Brush()->SetStyle(bsSolid);
    } else if (current) {
        // A triangle pointing right: the current record is being browsed.
        canvas->Polygon(QPolygon({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()),
                                  QPoint(c.x() - 2, c.y() + 4)}));
    }
    // A dot at the right edge marks a selected row and may stand beside the marker of the current
    // one.
    if (selected)
        canvas->Ellipse(QRect(rect.right() - 4, c.y() - 1, 3, 3));
}
