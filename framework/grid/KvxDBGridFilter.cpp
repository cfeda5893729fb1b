// TKvxDBCustomGrid: the filter row above the grid and the local filter made from its cells.
// The cells are written in the filter language of KvxDBFilterMath; ComposeFilter turns them
// into one SQL condition, DoFiltrate filters the grid's own dataset from the same cells unless
// the owner takes the filtering over.

#include "framework/data/KvxDBFilterMath.h"
#include "framework/data/KvxHolder.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxEditMiniFilter.h"
#include "platform/db/ControlsDisabled.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/PackedFilterRow.h"
#include "platform/db/ValueCompare.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Hints.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/Screen.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace {

using KvxDBFilterMath::TLocalFilter;

// Whether a candidate row's direct reads give what the filter would read through the field: a
// stored field whose number or text the row keeps as it is.
bool ReadsStoredValue(const TField &field, TLocalFilter::TRead read)
{
    if (field.FieldKind() != fkData || field.CalcSlot() >= 0 || field.FieldNo() < 1)
        return false;
    switch (read) {
    case TLocalFilter::TRead::Text:
        return IsStringType(field.DataType());
    case TLocalFilter::TRead::Number:
    case TLocalFilter::TRead::Date:
        switch (field.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
        case ftByte:
        case ftFloat:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            return true;
        default:
            return false;
        }
    case TLocalFilter::TRead::None:
        break;
    }
    return false;
}

// One filled filter cell made ready for the record filter: its field and its parsed text.
struct TLocalFilterCell
{
    QPointer<TField> Field;
    TLocalFilter Filter;
    // The field's place in a stored row where the candidate row can answer the cell's read
    // itself, so judging a row builds no QVariant or QString; -1 reads through the field.
    int RowIndex = -1;

    TLocalFilterCell(TField *field, TLocalFilter filter)
        : Field(field)
        , Filter(std::move(filter))
    {
        if (!Filter.NeedsText() || Filter.Reads() == TLocalFilter::TRead::Text)
            if (ReadsStoredValue(*field, Filter.Reads()))
                RowIndex = field->FieldNo() - 1;
    }

    bool Accepts(const TDataSet *dataSet) const
    {
        if (!Field)
            return true;
        if (RowIndex >= 0 && Field->DataSet() == dataSet)
            if (const TPackedFilterRow *row = TPackedFilterRow::Judged(dataSet)) {
                if (Filter.Reads() == TLocalFilter::TRead::Text) {
                    if (const auto text = row->Utf8(RowIndex))
                        return Filter.AcceptsUtf8(*text);
                } else if (const auto number = row->Number(RowIndex);
                           number && std::isfinite(*number)) {
                    // A stored value that is no number is left to the field, whose date read
                    // refuses it and so decides the verdict.
                    return Filter.Reads() == TLocalFilter::TRead::Number
                               ? Filter.AcceptsNumber(*number, {})
                               : Filter.AcceptsDate(*number);
                }
            }
        return Filter.Accepts(*Field);
    }
};

// The record filter a grid installs on its dataset. It holds the cells read once by
// DoFiltrate, so judging a record only reads fields and compares. The grid it names tells the
// grid's own filter apart from an owner's or another grid's.
struct TKvxGridRecordFilter
{
    const TKvxDBCustomGrid *Grid = nullptr;
    std::shared_ptr<const std::vector<TLocalFilterCell>> Cells;
    std::function<void(TDataSet *, bool &)> Handler;

    void operator()(TDataSet *dataSet, bool &accept) const
    {
        if (Handler) {
            Handler(dataSet, accept);
            return;
        }
        // The filled cells are always joined by AND; the first that rejects ends the walk.
        for (const TLocalFilterCell &cell : *Cells) {
            accept = cell.Accepts(dataSet);
            if (!accept)
                return;
        }
    }
};

// Calls visit(column, filterCol) for each visible column and the filter column of its cell, in
// index order, until visit answers false.
template<class TVisit>
void ForEachFilterCell(TMyDBGridColumns *columns, int startCol, TVisit visit)
{
    int filterCol = startCol;
    for (int i = 0; i < columns->Count(); ++i) {
        TKvxDBColumn *column = columns->Items(i);
        if (column->Visible() && !visit(column, ++filterCol))
            return;
    }
}

// The pick list the filter language reads a column's values by: only a translating column's.
const TStrings *PickListOf(const TKvxDBColumn *column)
{
    return column->GetTranslateValue() ? column->PickList() : nullptr;
}

bool Designing(const TComponent *component)
{
    return component->ComponentState() & csDesigning;
}

bool Loading(const TComponent *component)
{
    return component->ComponentState() & csLoading;
}

// Gives a dataset back the filtered state it had when a filtering step failed; the step's
// failure is the one the caller hears of, so a failure here gives way to it.
void RestoreFiltered(TDataSet *dataSet, bool filtered)
{
    if (!dataSet)
        return;
    try {
        dataSet->SetFiltered(filtered);
    } catch (const std::exception &) {
    }
}

QString TraceTime(TDateTime value)
{
    return FormatDateTime(QStringLiteral("hh nn:ss:zzz"), value);
}

QString TraceElapsed(TDateTime start)
{
    return QStringLiteral("crono=") + FormatDateTime(QStringLiteral("nn:ss:zzz"), Now() - start) +
           QStringLiteral(" End filtrare ");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The filter row and its cell editor

TKvxStringGrid::~TKvxStringGrid()
{
    // The cell editor goes while the row is whole: an editor holding the focus hands its text
    // back to the row as it loses it, which a row half torn down cannot take. It is taken off
    // the row first, so that the focus moves on while the editor is still whole too: whoever
    // takes the focus may ask the row about its editor.
    if (TInplaceEdit *editor = InplaceEditor()) {
        editor->SetParent(nullptr);
        delete editor;
    }
}

int TKvxSGridInplaceEdit::CaretCharIndex() const
{
    if (!HandleAllocated())
        return 0;
    return SelStart() + SelLength();
}

void TKvxSGridInplaceEdit::KeyPress(QChar &key)
{
    // The filter row judges every typed character before the editor takes it.
    if (TCustomGrid *grid = Grid(); grid && grid->OnKeyPress) {
        grid->OnKeyPress(grid, key);
        if (key.isNull())
            return;
    }
    TInplaceEdit::KeyPress(key);
}

void TKvxSGridInplaceEdit::KeyDown(WORD &key, TShiftState shift)
{
    // The filter row's own keys reach it while a cell is being typed into.
    if (key == VK_F3 || (key == VK_F1 && (shift & ssAlt))) {
        SendToGrid(key, shift);
        return;
    }
    // Home and End move the caret within the cell being typed into (Shift selecting), as in any
    // text field; with Ctrl they go to the row's first or last cell.
    if ((key == VK_HOME || key == VK_END) && !(shift & ssCtrl)) {
        TWinControl::KeyDown(key, shift);
        return;
    }
    const bool escape = key == VK_ESCAPE;
    TInplaceEdit::KeyDown(key, shift);
    // The editor takes Escape back as a key; the filter row still hears it as a character.
    if (escape && key == 0) {
        QChar ch(27);
        KeyPress(ch);
    }
}

// ---------------------------------------------------------------------------------------------
// Attaching and readying the filter row

void TKvxDBCustomGrid::SetFilterGrid(TKvxStringGrid *value)
{
    if (value == FFilterGrid || !value)
        return;
    FFilterGrid = value;
    value->OnKeyPress = [this](QObject *, QChar &key) { FilterKeyPress(key); };
    value->OnKeyDown = [this](QObject *, WORD &key, TShiftState shift) {
        FilterKeyDown(key, shift);
    };
    value->OnTopLeftChanged = [this](QObject *) { FilterTopLeftChanged(); };
    value->OnSelectCell = [this](QObject *, int aCol, int, bool &) { FilterSelectCell(aCol); };
    value->OnResize = [this](QObject *) { AlignFilterRow(); };
    value->OnMouseDown = [this](QObject *, TMouseButton button, TShiftState, int x, int y) {
        FilterMouseDown(button, x, y);
    };
    value->OnExit = [this](QObject *) { AddWizFilter(); };
    value->OnEnter = [](QObject *) {};
    value->SetDefaultDrawing(false);
    value->OnDrawCell = [this](QObject *, int aCol, int aRow, const QRect &rect, TGridDrawState) {
        FilterDrawCell(aCol, aRow, rect);
    };
    ShowFilterColumns();
    ReadyFilterRow();
    value->SetPopupMenu(FFilterPopup);
    FFilterPopup->OnPopup = [this](QObject *sender) { FilterPopupPopup(sender); };
    if (TInplaceEdit *editor = value->InplaceEditor())
        editor->SetPopupMenu(FFilterPopup);
}

void TKvxDBCustomGrid::DetachFilterGrid()
{
    TKvxStringGrid *const row = FFilterGrid.data();
    if (!row)
        return;
    FFilterGrid = nullptr;
    row->OnKeyPress = nullptr;
    row->OnKeyDown = nullptr;
    row->OnTopLeftChanged = nullptr;
    row->OnSelectCell = nullptr;
    row->OnResize = nullptr;
    row->OnMouseDown = nullptr;
    row->OnExit = nullptr;
    row->OnEnter = nullptr;
    row->OnDrawCell = nullptr;
    row->SetPopupMenu(nullptr);
    if (TInplaceEdit *editor = row->InplaceEditor())
        editor->SetPopupMenu(nullptr);
}

void TKvxDBCustomGrid::InitFilter()
{
    if (Designing(this) || !FFilterGrid)
        return;
    FFilterGrid->SetEnabled(FUseFilter);
    ShowFilterColumns();
}

void TKvxDBCustomGrid::ShowFilterColumns()
{
    if (Designing(this) || !FFilterGrid)
        return;
    ResizeFilterColumns();
    ReadyFilterRow();
}

void TKvxDBCustomGrid::ResizeFilterColumns()
{
    if (Designing(this) || Loading(this) || !FFilterGrid)
        return;
    TKvxStringGrid *filter = FFilterGrid.data();
    TMyDBGridColumns *columns = Columns();
    int count = columns->Count() + filter->FixedCols();
    for (int i = 0; i < columns->Count(); ++i)
        if (!columns->Items(i)->Visible())
            --count;
    filter->SetColCount(count);
    AlignFilterRow();
}

// The cells take the columns' places as the grid draws them, not their set widths: the row
// may start elsewhere than the grid, the grid's fixed cells and frozen columns, its lines and
// its scrolling all move the columns. The row itself never scrolls: a column scrolled out of
// the grid's view to the left leaves a cell of no width, and the row follows the grid.
void TKvxDBCustomGrid::AlignFilterRow()
{
    TKvxStringGrid *filter = FFilterGrid.data();
    if (!filter || FAligningFilter || Designing(this) || Loading(this) || filter->FixedCols() < 1 ||
        filter->ColCount() <= filter->FixedCols())
        return;
    const QScopedValueRollback<bool> aligning(FAligningFilter, true);
    const auto lineAfter = [](const TCustomGrid *grid, bool fixed) {
        return (grid->Options() & (fixed ? goFixedVertLine : goVertLine)) ? grid->GridLineWidth()
                                                                          : 0;
    };
    // The grid's client area as the filter row sees it.
    const int shift = ClientOrigin().x() - filter->ClientOrigin().x();
    int dataStart = shift;
    for (int raw = 0; raw < IndicatorOffset() && raw < ColCount(); ++raw)
        if (const int width = ColWidths(raw); width > 0)
            dataStart += width + lineAfter(this, raw < FixedCols());

    // Where each filter cell must start (-1: it just follows the one before) and its width.
    struct TPlace
    {
        int Start = -1;
        int Width = 0;
    };
    std::vector<TPlace> places;
    ForEachFilterCell(Columns(), GFilterStartCol(), [&](TKvxDBColumn *column, int filterCol) {
        if (filterCol >= filter->ColCount())
            return false;
        const int raw = DataToRawColumn(column->Index());
        TPlace place;
        if (raw < ColCount() && (raw < FixedCols() || raw >= LeftCol())) {
            const QRect cell = CellRect(raw, 0);
            place.Width = ColWidths(raw);
            if (!cell.isEmpty())
                place.Start = shift + cell.left();
        }
        places.push_back(place);
        return true;
    });

    const int fixedCols = filter->FixedCols();
    const auto filterLine = [&](int filterCol) { return lineAfter(filter, filterCol < fixedCols); };
    // The fixed part reaches to the first cell that shows, or to where the grid's columns start.
    int firstStart = dataStart;
    for (const TPlace &place : places)
        if (place.Start >= 0 && place.Width > 0) {
            firstStart = place.Start;
            break;
        }
    int fixedWidth = firstStart;
    for (int col = 0; col < fixedCols - 1; ++col)
        fixedWidth -= filter->ColWidths(col) + filterLine(col);
    fixedWidth = std::max(0, fixedWidth - filterLine(fixedCols - 1));
    filter->SetColWidths(fixedCols - 1, fixedWidth);
    // A cell that shows ends where the next one that shows starts (less the line between).
    for (size_t i = 0; i < places.size(); ++i) {
        const int filterCol = fixedCols + static_cast<int>(i);
        int width = places[i].Width;
        if (places[i].Start >= 0 && width > 0)
            for (size_t next = i + 1; next < places.size(); ++next)
                if (places[next].Start >= 0 && places[next].Width > 0) {
                    width =
                        std::max(0, places[next].Start - places[i].Start - filterLine(filterCol));
                    break;
                }
        filter->SetColWidths(filterCol, width);
    }
    if (filter->LeftCol() != fixedCols)
        filter->SetLeftCol(fixedCols);
}

void TKvxDBCustomGrid::ReadyFilterRow()
{
    if (Designing(this) || !FFilterGrid)
        return;
    TKvxStringGrid *filter = FFilterGrid.data();
    FSearchText.clear();
    if (FSearchColumn >= 0 && FSearchColumn < Columns()->Count())
        InvalidateTitle(Column(FSearchColumn));
    SetSearchMode(false);
    filter->Invalidate();
    if (filter->FixedCols() < filter->ColCount())
        filter->SetCol(filter->FixedCols());
    if (filter->Enabled()) {
        filter->SetEditorMode(true);
        filter->Invalidate();
        if (!Loading(filter) && filter->Showing() && filter->CanFocus() && !SkipFocus) {
            try {
                filter->SetFocus();
            } catch (const std::exception &) {
                // A filter row that cannot take the focus now is typed into later.
            }
        }
    } else {
        filter->SetEditorMode(false);
        if (CanFocus() && !Designing(this) && !SkipFocus) {
            try {
                SetFocus();
            } catch (const std::exception &) {
            }
        }
    }
}

int TKvxDBCustomGrid::GFilterStartCol()
{
    return FFilterGrid ? FFilterGrid->FixedCols() - 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Filter cells from code

void TKvxDBCustomGrid::ClearFilterCells(int index)
{
    if (!FFilterGrid)
        return;
    for (int col = std::max(index, 0); col < FFilterGrid->ColCount(); ++col)
        FFilterGrid->SetCells(col, 0, QString());
}

void TKvxDBCustomGrid::ClearFilterList()
{
    FFilterList.reset();
}

bool TKvxDBCustomGrid::IsFieldInFilterList(const QString &fieldName) const
{
    if (!FFilterList)
        return false;
    const QString wanted = fieldName.toUpper();
    for (int i = 0; i < FFilterList->Count(); ++i) {
        const auto *column = qobject_cast<const TKvxDBColumn *>(FFilterList->Objects(i));
        if (column && column->FieldName().toUpper() == wanted)
            return true;
    }
    return false;
}

void TKvxDBCustomGrid::SetColFilterValue(const QString &fldName, const QString &filterValue)
{
    if (Designing(this) || Loading(this) || !FFilterGrid)
        return;
    TMyDBGridColumns *columns = Columns();
    FFilterGrid->SetColCount(columns->Count() + FFilterGrid->FixedCols());
    const QString wanted = fldName.toUpper();
    ForEachFilterCell(columns, GFilterStartCol(), [&](TKvxDBColumn *column, int filterCol) {
        if (column->FieldName().toUpper() == wanted && filterCol < FFilterGrid->ColCount())
            FFilterGrid->SetCells(filterCol, 0, filterValue);
        return true;
    });
}

void TKvxDBCustomGrid::SetFilterByFieldName(const QString &fieldName, const QString &fltrValue,
                                            bool noAction)
{
    if (Designing(this))
        return;
    const QString wanted = fieldName.toUpper();
    TKvxDBColumn *found = nullptr;
    int foundCol = 0;
    ForEachFilterCell(Columns(), GFilterStartCol(), [&](TKvxDBColumn *column, int filterCol) {
        if (column->FieldName().toUpper() != wanted)
            return true;
        found = column;
        foundCol = filterCol;
        return false;
    });
    // A column that does not qualify leaves the filter row as it was: emptying the cells first
    // would show no filter while the records stay filtered.
    if (!found || !found->IsFiltered || IsSelectorColumn(found) || !FFilterGrid ||
        foundCol >= FFilterGrid->ColCount())
        return;
    if (!noAction)
        ClearFilterCells(0);
    FFilterGrid->SetCol(foundCol);
    FFilterGrid->SetCells(foundCol, 0, fltrValue);
    if (!noAction)
        DoFiltrate();
}

void TKvxDBCustomGrid::CalcelAllFilters()
{
    ClearFilterCells(0);
    ClearFilterList();
    DoFiltrate();
}

// ---------------------------------------------------------------------------------------------
// Columns of the filter row

TKvxDBColumn *TKvxDBCustomGrid::ColumnOfFilterCell(int filterCol) const
{
    if (!FFilterGrid)
        return nullptr;
    const int start = FFilterGrid->FixedCols() - 1;
    TMyDBGridColumns *columns = Columns();
    if (filterCol <= start || filterCol > columns->Count())
        return nullptr;
    TKvxDBColumn *found = nullptr;
    ForEachFilterCell(columns, start, [&](TKvxDBColumn *column, int col) {
        if (col == filterCol)
            found = column;
        return !found;
    });
    return found;
}

bool TKvxDBCustomGrid::IsSelectorColumn(const TKvxDBColumn *column) const
{
    return SeparatorMode != smsNone && column && column->Index() == FSeparatorColumn;
}

int TKvxDBCustomGrid::GetColumnFromFilter()
{
    if (!FFilterGrid)
        return 1;
    const TKvxDBColumn *column = ColumnOfFilterCell(FFilterGrid->Col());
    return column ? DataToRawColumn(column->Index()) : 1;
}

void TKvxDBCustomGrid::MakeFirstColumnFromFilter()
{
    const int from = GetColumnFromFilter();
    if (from != 1 && from < ColCount())
        MoveColumn(from, 1);
}

void TKvxDBCustomGrid::MakeSortColumnFromFilter()
{
    const int dataCol = RawToDataColumn(GetColumnFromFilter());
    if (dataCol >= 0 && dataCol < Columns()->Count())
        SetSortedColumn(Column(dataCol));
}

// ---------------------------------------------------------------------------------------------
// Handlers of the filter row

void TKvxDBCustomGrid::FilterKeyPress(QChar &key)
{
    // The editing characters of Ctrl (select all, copy, cut, paste, undo) are the cell
    // editor's, as in any text field: refused here, Ctrl+A selected nothing, and BackSpace and
    // Delete then took one character where the user meant the whole text.
    if (Designing(this) || key == QChar(1) || key == QChar(3) || key == QChar(22) ||
        key == QChar(24) || key == QChar(26) || !FFilterGrid)
        return;
    CharToRecorderText(key, {}, fKeysBuffer);
    TKvxDBColumn *column = ColumnOfFilterCell(FFilterGrid->Col());
    if (!column)
        return;
    const QChar typed = key;
    if (!column->IsFiltered || IsSelectorColumn(column)) {
        key = QChar();
    } else {
        KvxDBFilterMath::FilterCellKey(column->DataType, key);
        if (column->DataType == 1 && key == QLatin1Char('=')) {
            // "=" stands first, or second after a negation or a comparison.
            const auto *editor = qobject_cast<TKvxSGridInplaceEdit *>(FFilterGrid->InplaceEditor());
            const int index = editor ? editor->CaretCharIndex() : 0;
            const QString text = FFilterGrid->Cells(FFilterGrid->Col(), 0);
            const bool afterMark = !text.isEmpty() && (text.at(0) == QLatin1Char('!') ||
                                                       text.at(0) == QLatin1Char('<') ||
                                                       text.at(0) == QLatin1Char('>'));
            if (index > 1 || (index == 1 && !afterMark))
                key = QChar();
        }
    }
    // A refused character is told under the cell, or the typing would seem lost.
    if (key.isNull() && typed.unicode() >= 32)
        ShowHintUnder(FFilterGrid->InplaceEditor()
                          ? static_cast<TControl *>(FFilterGrid->InplaceEditor())
                          : FFilterGrid.data(),
                      column->IsFiltered && !IsSelectorColumn(column)
                          ? KvxDBFilterMath::FilterCellRefusal(column->DataType, typed)
                          : QStringLiteral("Aceasta coloana nu se filtreaza."));
    if (key == QLatin1Char('\r')) {
        if (FFilterGrid->OnProcessCodBare)
            FFilterGrid->OnProcessCodBare(FFilterGrid);
        if (OnApplyLocalFilter)
            OnApplyLocalFilter(this);
        else
            DoFiltrate();
    } else if (key == QChar(27)) {
        // The form's own Escape, its cancel button: a key posted to the form would reach its
        // focused control, this cell's editor, and come back here without end.
        if (TCustomForm *form = Screen->ActiveForm())
            PostMessage(form, CM_DIALOGKEY, VK_ESCAPE);
    }
}

void TKvxDBCustomGrid::FilterKeyDown(WORD &key, TShiftState shift)
{
    TKvxStringGrid *filter = FFilterGrid.data();
    if (!filter || Loading(filter) || !filter->Showing() || !filter->CanFocus() || Designing(this))
        return;
    if (TDataSet *dataSet = DataSet(); dataSet && dataSet->ControlsDisabled())
        return;
    KeyToRecorderText(key, shift, fKeysBuffer);
    if (key == VK_DOWN) {
        if (CanFocus())
            SetFocus();
        key = 0;
    } else if (key == VK_F1 && (shift & ssAlt)) {
        FilterPopupPopup(filter);
    } else if (key == VK_F3) {
        // A search form with its info panel showing keeps F3 to itself.
        TCustomForm *form = Screen->ActiveForm();
        const auto *info =
            form ? qobject_cast<const TControl *>(form->FindComponent(QStringLiteral("PInfo")))
                 : nullptr;
        const bool searchInfo =
            form && form->ClassName() == QLatin1String("TKvxSForm") && info && info->Visible();
        if (form && !searchInfo)
            PostMessage(form, WM_KEYDOWN, VK_F3);
        PostMessage(filter, WM_SETFOCUS);
    }
}

void TKvxDBCustomGrid::FilterMouseDown(TMouseButton button, int x, int y)
{
    if (!FFilterGrid)
        return;
    if (TDataSet *dataSet = DataSet(); dataSet && dataSet->ControlsDisabled())
        return;
    const TGridCoord cell = FFilterGrid->MouseCoord(x, y);
    if (cell.X == 0 && FFilterGrid->ColCount() > 1)
        FFilterGrid->SetCol(1);
    if (button == mbRight)
        FilterPopupPopup(FFilterGrid);
}

void TKvxDBCustomGrid::FilterDrawCell(int aCol, int aRow, const QRect &rect)
{
    if (!FFilterGrid)
        return;
    try {
        TCanvas *canvas = FFilterGrid->Canvas();
        canvas->Brush()->SetColor(FFilterGrid->Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(rect);
        canvas->TextRect(rect, rect.left() + 2, rect.top() + 2, FFilterGrid->Cells(aCol, aRow));
    } catch (const std::exception &) {
        // A cell that fails to draw keeps what it drew.
    }
}

void TKvxDBCustomGrid::FilterTopLeftChanged()
{
    if (SkipLeftChangeF || FAligningFilter || !FFilterGrid)
        return;
    SkipLeftChangeF = true;
    try {
        // The row scrolled to show its current cell: the grid scrolls to that column instead,
        // and the row lines up under the grid again.
        FilterSelectCell(FFilterGrid->Col());
    } catch (const std::exception &) {
    }
    SkipLeftChangeF = false;
    AlignFilterRow();
}

void TKvxDBCustomGrid::FilterSelectCell(int filterCol)
{
    const TKvxDBColumn *column = ColumnOfFilterCell(filterCol);
    if (!column)
        return;
    const int raw = DataToRawColumn(column->Index());
    if (raw < FixedCols() || raw >= ColCount())
        return;
    if (raw < LeftCol()) {
        SetLeftCol(raw);
        return;
    }
    while (raw >= LeftCol() + VisibleColCount()) {
        const int before = LeftCol();
        SetLeftCol(before + 1);
        if (LeftCol() == before)
            break;
    }
}

void TKvxDBCustomGrid::SyncFilterLeftCol()
{
    if (SkipLeftChangeG || !FFilterGrid)
        return;
    SkipLeftChangeG = true;
    try {
        AlignFilterRow();
    } catch (const std::exception &) {
    }
    SkipLeftChangeG = false;
}

void TKvxDBCustomGrid::FilterPopupPopup(QObject *)
{
    if (!FFilterGrid)
        return;
    TKvxDBColumn *column = ColumnOfFilterCell(FFilterGrid->Col());
    if (!column || IsSelectorColumn(column))
        return;
    ShowMiniFilter(FFilterGrid, column->Title()->Caption(), column->DataType);
}

// ---------------------------------------------------------------------------------------------
// Composing and filtering

QString TKvxDBCustomGrid::ComposeFilter(bool firedacSyntax)
{
    FilterCaption.clear();
    QString result;
    if (Designing(this) || !FFilterGrid)
        return result;
    ForEachFilterCell(Columns(), GFilterStartCol(), [&](TKvxDBColumn *column, int filterCol) {
        if (filterCol >= FFilterGrid->ColCount())
            return false;
        if (!column->IsFiltered)
            FFilterGrid->SetCells(filterCol, 0, QString());
        QString text = FFilterGrid->Cells(filterCol, 0);
        if (text.isEmpty())
            return true;
        text = text.toUpper();
        const bool joinedByOr = text.startsWith(QLatin1Char(';'));
        if (joinedByOr)
            text.remove(0, 1);
        QString caption;
        QString condition;
        KvxDBFilterMath::FilterToSQL(column->Title()->Caption(), column->FieldName(), text,
                                     column->DataType, caption, PickListOf(column), firedacSyntax,
                                     condition);
        if (condition.isEmpty())
            return true;
        if (!result.isEmpty()) {
            result += joinedByOr ? QStringLiteral("or") : QStringLiteral("and");
            FilterCaption += joinedByOr ? QStringLiteral(" sau ") : QStringLiteral(" si ");
        }
        result += QLatin1Char('(') + condition + QLatin1Char(')');
        FilterCaption += caption;
        return true;
    });
    if (!FilterCaption.isEmpty())
        FilterCaption.remove(0, 1);
    return result;
}

bool TKvxDBCustomGrid::OwnsRecordFilter(const TDataSet *dataSet) const
{
    if (!dataSet)
        return false;
    const auto *filter = dataSet->OnFilterRecord().target<TKvxGridRecordFilter>();
    return filter && filter->Grid == this;
}

void TKvxDBCustomGrid::SetLocalFilter(std::function<void(TDataSet *, bool &)> handler)
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    dataSet->SetOnFilterRecord(TKvxGridRecordFilter{this, nullptr, std::move(handler)});
}

void TKvxDBCustomGrid::ClearSelection()
{
    if (FMultiSelectColl)
        FMultiSelectColl->clear();
}

void TKvxDBCustomGrid::CreateFiltered(const QString &whereBuf)
{
    if (OnCreateFiltered)
        OnCreateFiltered(whereBuf);
}

void TKvxDBCustomGrid::DoFiltrate()
{
    ClearSelection();
    bool sqlFiltering = false;
    if (OnDoFiltrare) {
        const TDateTime start = Now();
        TraceMessage(TraceTime(start) + QStringLiteral(" Start filtrare "), QString());
        OnDoFiltrare(sqlFiltering);
        TraceMessage(TraceElapsed(start), QString());
    }
    TDataSet *dataSet = DataSet();
    QString condition;
    if (dataSet && dataSet->Active() && !sqlFiltering) {
        WithControlsDisabled(dataSet, [&] {
            const bool wasFiltered = dataSet->Filtered();
            try {
                dataSet->SetFiltered(false);
                ClearFilterList();
                // Only the grid's own record filter goes: an owner's, or another grid's on the same
                // dataset, stays.
                if (OwnsRecordFilter(dataSet))
                    dataSet->SetOnFilterRecord({});
                dataSet->SetFiltered(wasFiltered);
            } catch (...) {
                RestoreFiltered(dataSet, wasFiltered);
                throw;
            }
            if (dataSet->Active() && !dataSet->IsEmpty()) {
                condition = ComposeFilter(false);
                if (!condition.isEmpty()) {
                    auto list = std::make_unique<TStringList>();
                    auto cells = std::make_shared<std::vector<TLocalFilterCell>>();
                    ForEachFilterCell(
                        Columns(), GFilterStartCol(), [&](TKvxDBColumn *column, int filterCol) {
                            TField *field = column->Field();
                            if (!field || !FFilterGrid || filterCol >= FFilterGrid->ColCount())
                                return true;
                            const QString text = FFilterGrid->Cells(filterCol, 0).toUpper();
                            if (text.isEmpty())
                                return true;
                            list->AddObject(text, column);
                            cells->emplace_back(
                                field, TLocalFilter(text, column->DataType, PickListOf(column)));
                            return true;
                        });
                    FFilterList = std::move(list);
                    dataSet->SetOnFilterRecord(TKvxGridRecordFilter{this, std::move(cells), {}});
                    const TDateTime start = Now();
                    TraceMessage(TraceTime(start) + QStringLiteral(" Start filtrare "), condition);
                    try {
                        dataSet->SetFiltered(true);
                        dataSet->First();
                    } catch (...) {
                        // A filter that could not be switched on is not left behind.
                        ClearFilterList();
                        if (OwnsRecordFilter(dataSet))
                            dataSet->SetOnFilterRecord({});
                        RestoreFiltered(dataSet, wasFiltered);
                        throw;
                    }
                    TraceMessage(TraceElapsed(start), condition);
                } else {
                    Invalidate();
                }
            }
        });
    }
    if (dataSet && dataSet->Active()) {
        CreateFiltered(condition);
        if (CanFocus() && !dataSet->IsEmpty() && !Designing(this) && !SkipFocus)
            SetFocus();
    }
}
