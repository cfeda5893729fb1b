/*
 * Incremental search in a read-only grid: typed characters gather in FSearch, the dataset moves to
 * the nearest record, and the text is drawn over the title of the search column. KeyPress does the
 * searching. KeyDown handles the arrow keys, which either take text from the current record or
 * feed characters to KeyPress. FSearch and FExactMatch are shared by keys, mouse, link and
 * drawing, so the text is changed through SetSearchText and the title repainted afterwards. The
 * dataset is sorted by the search column when the link changes or a column moves to or from that
 * position.
 */
#include "framework/grid/KvxDBSearchGrid.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Messages.h"

#include <QScopedValueRollback>
#include <mutex>

namespace KvxDBSearchWords {

// The blank before the dropped word stays: "red blue " gives "red ", and "red" gives an empty
// text.
QString DropLastWord(const QString &search)
{
    QString rest = search;
    if (rest.endsWith(QLatin1Char(' ')))
        rest.chop(1);
    while (!rest.isEmpty() && rest.back() != QLatin1Char(' '))
        rest.chop(1);
    return rest;
}

// The word comes with its closing blank: "red blue" from 0 gives "red ", from 4 "blue". A start on
// a blank gives just that blank, and one outside the text gives nothing.
QString NextWord(const QString &text, int from)
{
    if (from < 0 || from >= text.size())
        return {};
    const qsizetype blank = text.indexOf(QLatin1Char(' '), from);
    return blank < 0 ? text.mid(from) : text.mid(from, blank - from + 1);
}

} // namespace KvxDBSearchWords

namespace {

constexpr QChar BackspaceChar(8);
constexpr QChar EnterChar(13);

bool IsMoveKey(WORD key)
{
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

} // namespace

TKvxDBSearchGrid::TKvxDBSearchGrid(TComponent *owner)
    : TKvxDBGrid(owner)
{
    SetOptions(Options() | dgRowSelect | dgAlwaysShowSelection);
    SetReadOnly(true);
    SetDefaultDrawing(true);
    UpdateSearchColumn();
}

// ---------------------------------------------------------------------------------------------
// The search column

void TKvxDBSearchGrid::UpdateSearchColumn()
{
    // A raw grid position that counts the indicator: 2 fixed columns and an offset of 1 give 3. It
    // must be worked out again whenever the number of fixed columns changes.
    FSearchColumn = static_cast<quint16>(std::max(FixedColsCount(), 0) + IndicatorOffset());
}

TKvxDBColumn *TKvxDBSearchGrid::SearchColumnItem() const
{
    // Without the indicator the column at the search position is searched as well.
    const int index = RawToDataColumn(FSearchColumn);
    TMyDBGridColumns *columns = Columns();
    // Null when the position lies outside the columns, so callers have to check.
    return index >= 0 && index < columns->Count() ? columns->Items(index) : nullptr;
}

TField *TKvxDBSearchGrid::SearchField() const
{
    TKvxDBColumn *column = SearchColumnItem();
    return column ? column->Field() : nullptr;
}

// An error from DataSet() becomes null, which the callers treat as having no data.
TDataSet *TKvxDBSearchGrid::SearchDataSet()
{
    try {
        return DataSet();
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Position counted from 1, with 0 for not found; a result of 1 means the text begins with the
// search text.
int TKvxDBSearchGrid::CompareSearch(const QString &text)
{
    const Qt::CaseSensitivity cs = FCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return static_cast<int>(text.indexOf(FSearch, 0, cs)) + 1;
}

// Emptying the text also ends the match. For any other text FExactMatch stays as it was, and the
// caller sets it where needed.
void TKvxDBSearchGrid::SetSearchText(const QString &value)
{
    FSearch = value;
    if (value.isEmpty())
        FExactMatch = false;
}

void TKvxDBSearchGrid::InvalidateSearchTitle()
{
    if (TitleOffset() > 0 && FSearchColumn < ColCount())
        InvalidateCell(FSearchColumn, 0);
}

void TKvxDBSearchGrid::RepaintSearch()
{
    InvalidateSearchTitle();
    if (ColCount() > 1 && Row() < RowCount())
        InvalidateCell(1, Row());
}

void TKvxDBSearchGrid::SetNewFixedCols(int value)
{
    TKvxDBGrid::SetNewFixedCols(value);
    UpdateSearchColumn();
}

// ---------------------------------------------------------------------------------------------
// Keys

void TKvxDBSearchGrid::KeyPress(QChar &key)
{
    // Enter on a search text leaves the flag alone, so after a failed search it stays false and
    // Enter cannot turn it back on.
    if (FSearch.isEmpty() || key != EnterChar)
        FOkToChoose = true;
    TDataSet *dataSet = SearchDataSet();
    if (!DataLink()->Active() || !dataSet) {
        SetSearchText(QString());
        TKvxDBGrid::KeyPress(key);
        return;
    }
    TField *field = SearchField();
    const bool searchable =
        field && field->DataType() != ftDateTime && field->DataType() != ftTimeStamp;
    const QString before = FSearch;
    if (searchable) {
        if (key == BackspaceChar) {
            // Takes off one character; on an empty text Backspace changes nothing and so starts no
            // search.
            if (!FSearch.isEmpty())
                SetSearchText(FSearch.chopped(1));
        } else if (key.unicode() > 31 && key.unicode() < 256 && field->IsValidChar(key)) {
            QChar typed = key;
            // Only the first character is raised, and only a to z: with FChangeCase on, typing
            // "red" gives "Red".
            if (FSearch.isEmpty() && FChangeCase && typed >= QLatin1Char('a') &&
                typed <= QLatin1Char('z'))
                typed = typed.toUpper();
            SetSearchText(FSearch + typed);
        }
    }
    // The text changes only for a searchable field, so field is not null in this block.
    if (FSearch != before) {
        KvxDBGridRoutines::FindNearestText(dataSet, FSearch);
        // Compared without regard to case, whatever FCaseInsensitive says: "re" matches "Red".
        FExactMatch =
            !FSearch.isEmpty() && field->AsString().toUpper().startsWith(FSearch.toUpper());
        if (!FExactMatch) {
            FailureHook();
            // The unmatched text is kept and drawn in the other colours, so Backspace can shorten
            // it again.
            FOkToChoose = false;
        }
        InvalidateSearchTitle();
    }
    TKvxDBGrid::KeyPress(key);
}

void TKvxDBSearchGrid::TypeChar(QChar ch)
{
    KeyPress(ch);
}

// Called with a search text present. Returns false for keys other than Left and Right, which
// KeyDown then hands to the base grid.
bool TKvxDBSearchGrid::SearchKeyDown(WORD key, TShiftState shift)
{
    const bool ctrl = shift & ssCtrl;
    TField *field = SearchField();
    const QString text = field ? field->AsString() : QString();
    if (key == VK_LEFT && !ctrl) {
        TypeChar(BackspaceChar);
    } else if (key == VK_LEFT) {
        const QString rest = KvxDBSearchWords::DropLastWord(FSearch);
        // If the current record still begins with the shortened text, the text alone changes and
        // the dataset stays where it is.
        if (!rest.isEmpty() && text.startsWith(rest)) {
            SetSearchText(rest);
        } else {
            // Typing the last character again positions the dataset on the shorter text.
            SetSearchText(rest.chopped(rest.isEmpty() ? 0 : 1));
            // For "red " the text is first set to "red", and typing the blank then searches for
            // "red ".
            if (!rest.isEmpty())
                TypeChar(rest.back());
        }
    } else if (key == VK_RIGHT && !ctrl) {
        // Takes the next character from the matched record: "re" on "red" becomes "red". No search
        // is needed, as the record already fits.
        if (FExactMatch && text.size() > FSearch.size())
            SetSearchText(FSearch + text.at(FSearch.size()));
    } else if (key == VK_RIGHT) {
        // With "red " on "red blue sky" the text becomes "red blue ".
        if (CompareSearch(text) == 1)
            SetSearchText(FSearch + KvxDBSearchWords::NextWord(text, FSearch.size()));
    } else {
        return false;
    }
    RepaintSearch();
    return true;
}

void TKvxDBSearchGrid::KeyDown(WORD &key, TShiftState shift)
{
    if (FSearch.isEmpty()) {
        // Ctrl+Right starts a search with the first character of the current record. Plain Left
        // and Right are consumed without effect while there is no text.
        if (key == VK_RIGHT && (shift & ssCtrl)) {
            TField *field = SearchField();
            const QString text = field ? field->DisplayText() : QString();
            if (!text.isEmpty())
                TypeChar(text.front());
            key = 0;
        } else if (key == VK_LEFT || key == VK_RIGHT) {
            key = 0;
        } else {
            TKvxDBGrid::KeyDown(key, shift);
        }
        return;
    }
    if (SearchKeyDown(key, shift)) {
        key = 0;
        return;
    }
    // The data grid answers a move it made by consuming the key, so the key as pressed decides.
    const WORD pressed = key;
    TKvxDBGrid::KeyDown(key, shift);
    // Goes on only if a move key came back unchanged or consumed; one turned into another key
    // leaves the search text as it is.
    if (!IsMoveKey(pressed) || (key != 0 && key != pressed))
        return;
    // With FSearchAlways the text follows the record just reached and counts as a match; otherwise
    // the move ends the search.
    if (FSearchAlways) {
        TField *field = SearchField();
        SetSearchText(field ? field->DisplayText() : QString());
        FExactMatch = true;
    } else {
        SetSearchText(QString());
    }
    RepaintSearch();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TKvxDBSearchGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TKvxDBGrid::MouseDown(button, shift, x, y);
    // A left click may have moved to another record, so the text no longer belongs to the current
    // one.
    if (button == mbLeft && !FSearch.isEmpty()) {
        SetSearchText(QString());
        RepaintSearch();
    }
}

bool TKvxDBSearchGrid::DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos)
{
    const bool result = TKvxDBGrid::DoMouseWheel(shift, wheelDelta, mousePos);
    if (!FSearch.isEmpty()) {
        SetSearchText(QString());
        RepaintSearch();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Link, sorting and column moves

void TKvxDBSearchGrid::SortBySearchColumn()
{
    TDataSet *dataSet = SearchDataSet();
    TKvxDBColumn *column = SearchColumnItem();
    if (dataSet && column)
        KvxDBGridRoutines::SortDataSetByField(dataSet, column->FieldName(), false);
}

void TKvxDBSearchGrid::LinkActive(bool value)
{
    TKvxDBGrid::LinkActive(value);
    InternalLinkActive(value);
}

void TKvxDBSearchGrid::InternalLinkActive(bool value)
{
    // Turns away a call that comes back in while the sort below is running. The rollback resets
    // the flag on leaving, also after an exception.
    if (FAlreadyInInternalLinkActive)
        return;
    const QScopedValueRollback<bool> guard(FAlreadyInInternalLinkActive, true);
    if (!value)
        SetSearchText(QString());
    // Nothing is sorted while the component is still being loaded.
    if (!(ComponentState() & csLoading))
        SortBySearchColumn();
}

void TKvxDBSearchGrid::InvalidateActiveRow()
{
    TDataSet *dataSet = SearchDataSet();
    if (!DataLink()->Active() || !dataSet)
        return;
    // A record being edited or inserted ends the search, so the title shows its caption again.
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
        SetSearchText(QString());
        InvalidateSearchTitle();
    }
}

void TKvxDBSearchGrid::ColumnMoved(int fromIndex, int toIndex)
{
    // The base moves the column first, so the sort already finds the new column at the search
    // position.
    TKvxDBGrid::ColumnMoved(fromIndex, toIndex);
    SearchColumnMoved(fromIndex, toIndex);
}

void TKvxDBSearchGrid::SearchColumnMoved(int fromIndex, int toIndex)
{
    if (fromIndex == FSearchColumn || toIndex == FSearchColumn)
        SortBySearchColumn();
}

bool TKvxDBSearchGrid::CanMoveSearchColumn(int, int)
{
    return true;
}

bool TKvxDBSearchGrid::BeginColumnDrag(int &origin, int &destination, const QPoint &mousePt)
{
    const bool result = TKvxDBGrid::BeginColumnDrag(origin, destination, mousePt);
    // Checked after the base call, which gets both positions by reference and may change them. For
    // the search column CanMoveSearchColumn replaces the base's answer.
    if (origin == FSearchColumn || destination == FSearchColumn)
        return CanMoveSearchColumn(origin, destination);
    return result;
}

bool TKvxDBSearchGrid::EndColumnDrag(int &origin, int &destination, const QPoint &mousePt)
{
    const bool result = TKvxDBGrid::EndColumnDrag(origin, destination, mousePt);
    if (origin == FSearchColumn || destination == FSearchColumn)
        return CanMoveSearchColumn(origin, destination);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TKvxDBSearchGrid::DoRefreshButtonClick()
{
    // BeforeRefreshView sees the dataset before it is reopened, and the filter is applied again
    // afterwards. The base's handling runs even without a dataset.
    if (TDataSet *dataSet = SearchDataSet()) {
        if (BeforeRefreshView)
            BeforeRefreshView(dataSet);
        KvxDBRoutines::ReopenDataSet(dataSet);
        if (FilterGrid())
            DoFiltrate();
    }
    TKvxDBGrid::DoRefreshButtonClick();
}

void TKvxDBSearchGrid::RefreshRecords()
{
    if (HasRefreshButton())
        DoRefreshButtonClick();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TKvxDBSearchGrid::DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state)
{
    // Only the search column's title cell, and only during a search, is drawn here; every other
    // cell goes to the base grid.
    TKvxDBColumn *column =
        aCol == FSearchColumn && aRow == 0 && TitleOffset() > 0 && !FSearch.isEmpty()
            ? SearchColumnItem()
            : nullptr;
    if (!column) {
        TKvxDBGrid::DrawCell(aCol, aRow, rect, state);
        return;
    }
    // Nothing a paint raises may leave it: the cell keeps what was drawn.
    try {
        DrawSearchTitle(column, rect);
    } catch (const std::exception &) {
    }
}

void TKvxDBSearchGrid::DrawSearchTitle(TKvxDBColumn *column, const QRect &rect)
{
    TCanvas *canvas = Canvas();
    canvas->Font()->Assign(column->Title()->Font());
    canvas->Brush()->SetStyle(bsSolid);
    // MatchColor shows that the current record begins with the text, red that it does not.
    if (FExactMatch) {
        canvas->Brush()->SetColor(MatchColor);
        canvas->Font()->SetColor(clHighlightText);
    } else {
        canvas->Brush()->SetColor(clRed);
        canvas->Font()->SetColor(clWhite);
    }
    const TAlignment alignment = column->Alignment();
    const TDBGridOptions options = Options();
    if ((options & dgColLines) && (options & dgRowLines)) {
        // The inset of 1 plus the offset of 1 puts the text 2 from the cell's edge, as in the
        // branch without both lines, and leaves room for the frame.
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        KvxDBGridRoutines::DrawCellText(canvas, inner, 1, 1, FSearch, alignment, false);
        QRect frame = rect;
        canvas->Frame3D(frame, clBtnHighlight, clBtnShadow, 1);
    } else {
        KvxDBGridRoutines::DrawCellText(canvas, rect, 2, 2, FSearch, alignment, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up

void RegisterKvxDBSearchGridClasses()
{
    // Repeated calls, also from several threads, register the class once.
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TKvxDBSearchGrid>(); });
}
