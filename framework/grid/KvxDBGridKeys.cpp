// The grid's keyboard and mouse beyond the toolkit grid's: search-mode keys, copying a cell,
// the find keys, the keys and clicks of the multi-selection, the drag scroll, double clicks,
// the refresh and colour cells, and the recorder lines.

#include "framework/base/KvxHooks.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/forms/SmarComp.h"
#include "framework/grid/FindText.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/SelColor.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Clipbrd.h"
// FindText.h holds guarded pointers to these targets.
#include "framework/grid/KvxTradEditors.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/TreeView.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

namespace {

// MouseDown starts the drag scroll's timer under this id, and StopDragScroll kills it by the same
// id.
constexpr unsigned DragScrollTimerId = 2;
constexpr int DragScrollInterval = 50;
// The remark mark of a cell: its rightmost pixels.
constexpr int RemarkMarkWidth = 30;

// Drops the mouse-button and double-click bits, so that a test such as mods == ssShift means Shift
// and no other modifier.
TShiftState Modifiers(TShiftState shift)
{
    return shift & (TShiftState(ssShift) | ssCtrl | ssAlt);
}

bool IsDateType(const TField *field)
{
    const TFieldType type = field->DataType();
    return type == ftDate || type == ftDateTime || type == ftTimeStamp;
}

// Integer types are left out, so a double click on an integer cell hands no number to the
// calculator.
bool IsDecimalType(const TField *field)
{
    const TFieldType type = field->DataType();
    return type == ftFloat || type == ftBCD || type == ftFMTBcd;
}

// The columns whose code opens the object's record rather than a lookup.
bool IsObjectNameField(const QString &fieldName)
{
    const QString name = fieldName.toUpper();
    return name == QLatin1String("DENOBIECT") || name == QLatin1String("DEN_OBIECT") ||
           name == QLatin1String("ARTICOL");
}

// A number as the calculator takes it: thousand separators dropped, "," and "." both read as
// the decimal separator.
bool CalculatorNumber(QString text, double &value)
{
    // The thousand separator has to go first. With "." for thousands and "," for decimals,
    // "1.234,50" becomes "1234,50" and parses; replacing first would give "1,234,50", with two
    // decimal separators.
    text.remove(FormatSettings.ThousandSeparator);
    text.replace(QLatin1Char(','), FormatSettings.DecimalSeparator);
    text.replace(QLatin1Char('.'), FormatSettings.DecimalSeparator);
    return TryStrToFloat(text.trimmed(), value);
}

// The search text less its last word: one trailing blank, then back to the blank before.
QString WithoutLastWord(QString text)
{
    // "ION POPESCU " loses its blank, then is cut after the blank at index 3, leaving "ION ". A
    // single word has no blank, so lastIndexOf gives -1 and the result is empty.
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    text.truncate(text.lastIndexOf(QLatin1Char(' ')) + 1);
    return text;
}

// The search text with the next word of the cell text it begins, and a blank when more
// follows.
QString WithNextWord(const QString &search, const QString &cellText)
{
    // For the cell "ION POPESCU VASILE", the search "ION" first becomes "ION " because the rest
    // starts with a blank; the next call gives "ION POPESCU ". The caller must have checked that
    // the cell text begins with the search text.
    const QString rest = cellText.mid(search.length());
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return search + rest;
    return search + rest.left(blank) +
           (blank + 1 < rest.length() ? QStringLiteral(" ") : QString());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Small operations

TKvxDBColumn *TKvxDBCustomGrid::CurrentDataColumn() const
{
    // Returns null when the selected index lies outside the columns, so callers test the result
    // before using it.
    const int dataCol = SelectedIndex();
    return dataCol >= 0 && dataCol < Columns()->Count() ? Column(dataCol) : nullptr;
}

// Setting the same column again keeps the text typed so far; only a real change of column starts
// the search text and the found column afresh.
void TKvxDBCustomGrid::SetSearchColumn(int value)
{
    if (value == FSearchColumn)
        return;
    FSearchColumn = value;
    FSearchText.clear();
    SetFindedColumn(-1);
}

void TKvxDBCustomGrid::SetCurCol(int value)
{
    if (value == Col())
        return;
    try {
        SetCol(value);
    } catch (const std::exception &) {
        // A column that cannot become current leaves the current one.
    }
}

// One-based and case-blind: 0 means not found and 1 means the text begins with the search text. An
// empty search text also gives 1.
int TKvxDBCustomGrid::SearchTextPos(const QString &text)
{
    return static_cast<int>(text.toUpper().indexOf(FSearchText.toUpper())) + 1;
}

QString TKvxDBCustomGrid::SearchFieldText() const
{
    if (FSearchColumn < 0 || FSearchColumn >= Columns()->Count())
        return {};
    const TField *field = Column(FSearchColumn)->Field();
    return field ? field->DisplayText() : QString();
}

// Repaints only the title and the current row's cell of the search column. With no search column
// set (-1), the first column stands in for it.
void TKvxDBCustomGrid::InvalidateSearchCells()
{
    const int dataCol = FSearchColumn < 0 ? 0 : FSearchColumn;
    if (dataCol < Columns()->Count())
        InvalidateTitle(Column(dataCol));
    if (DataToRawColumn(dataCol) < ColCount())
        InvalidateCell(DataToRawColumn(dataCol), Row());
}

// FSearchColumn is not reset here, because InvalidateSearchCells still reads it to choose the
// title and cell to repaint.
void TKvxDBCustomGrid::EndSearch()
{
    FSearchText.clear();
    SetSearchMode(false);
    SetFindedColumn(-1);
    InvalidateSearchCells();
}

// Reads the field, so the text belongs to the current record whatever row the caller has in mind.
// A column that translates its values passes the text through its pick list.
QString TKvxDBCustomGrid::CellDisplayText(int dataCol) const
{
    TDataSet *dataSet = DataSet();
    if (dataCol < 0 || dataCol >= Columns()->Count() || !dataSet || !dataSet->Active() ||
        dataSet->IsEmpty())
        return {};
    TKvxDBColumn *column = Column(dataCol);
    const TField *field = column->Field();
    if (!field)
        return {};
    QString text = field->DisplayText();
    if (column->GetTranslateValue())
        KvxDBGridRoutines::LookupDisplayText(field, text, column->PickList());
    return text;
}

void TKvxDBCustomGrid::CopyCellToClipboard(int dataCol)
{
    // The checks come before the clipboard is touched, so that an invalid column or an empty data
    // set leaves the earlier clipboard content in place instead of replacing it with an empty
    // text.
    try {
        if (dataCol < 0 || dataCol >= Columns()->Count() || !Column(dataCol)->Field())
            return;
        TDataSet *dataSet = DataSet();
        if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
            return;
        Clipboard()->SetAsText(CellDisplayText(dataCol));
    } catch (const std::exception &) {
        // Copying is a convenience; a value that cannot be read copies nothing.
    }
}

// ---------------------------------------------------------------------------------------------
// Recorder lines

void TKvxDBCustomGrid::AddWizLine(TControl *control, QString &buffer, const QString &hint)
{
    // While the control is still loading, the buffer is kept for a later call.
    if (!control || (control->ComponentState() & csLoading) || buffer.isEmpty())
        return;
    // The buffer is emptied before the recorder is asked, so keys typed while it is off do not
    // turn up in a line recorded later.
    const QString keys = buffer;
    buffer.clear();
    if (!ScriptRecorderOn || RecorderFormName(control).isEmpty())
        return;
    RecorderAddLine(RecorderExecuteFormLine(control) + control->Name() + QStringLiteral("', '") +
                    RecorderQuoted(keys) + QStringLiteral("', '") +
                    RecorderQuoted(RecorderCaption(hint)) + QStringLiteral("');"));
}

void TKvxDBCustomGrid::AddWiz()
{
    AddWizLine(this, KeysBuffer, Hint());
}

// Writes the keys gathered for the filter grid under that grid's name, but with this grid's hint.
// Without a filter grid AddWizLine gets null and does nothing.
void TKvxDBCustomGrid::AddWizFilter()
{
    AddWizLine(FFilterGrid.data(), fKeysBuffer, Hint());
}

// ---------------------------------------------------------------------------------------------
// Keys

void TKvxDBCustomGrid::KeyDown(WORD &key, TShiftState shift)
{
    // Handles keys in stages: leaving upwards to the filter grid, search mode, command keys,
    // multi-selection, and last the toolkit grid. Most stages that consume a key set it to 0 and
    // return. Without an active data set, or while its controls are disabled, the key goes no
    // further, not even to the toolkit.
    TDataSet *dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active() || dataSet->ControlsDisabled())
        return;
    // Recorded ahead of all the branches, so that keys consumed below reach the recorder as well.
    KeyToRecorderText(key, shift, KeysBuffer);
    const TShiftState mods = Modifiers(shift);
    const bool ctrl = shift & ssCtrl;

    // Up on the first record hands the focus to the filter grid above. Shift+Up is excepted
    // because it takes rows out of the multi-selection. If the filter grid cannot take the focus,
    // the key carries on below.
    if (key == VK_UP && !(shift & ssShift) && dataSet->RecNo() <= 1) {
        if (FSearchMode)
            EndSearch();
        if (FFilterGrid && FFilterGrid->CanFocus()) {
            FFilterGrid->SetFocus();
            key = 0;
            return;
        }
    }

    if (FSearchMode) {
        // The key codes from VK_PRIOR to VK_DOWN are consecutive: Page Up, Page Down, End, Home
        // and the four arrows.
        const bool moveKey = key >= VK_PRIOR && key <= VK_DOWN;
        if (FSearchText.isEmpty()) {
            // With nothing typed yet, Ctrl+Right begins the search with the first character of the
            // cell, sent through KeyPress as if the user had typed it.
            if (key == VK_RIGHT && ctrl) {
                const QString text = SearchFieldText();
                if (!text.isEmpty()) {
                    QChar first = text.at(0);
                    KeyPress(first);
                }
                key = 0;
                return;
            }
            // Return and the movement keys are held back here because the switch below passes them
            // to the toolkit; otherwise the toolkit would handle them twice.
            if (key != VK_RETURN && !moveKey)
                TDBGrid::KeyDown(key, shift);
        }
        // Ctrl+Right lengthens the search text by a word taken from the current cell, and
        // Ctrl+Left shortens it by one.
        if ((key == VK_LEFT || key == VK_RIGHT) && ctrl) {
            const QString cellText = SearchFieldText();
            if (key == VK_RIGHT) {
                // The next word can be taken only when the cell begins with the search text, since
                // WithNextWord cuts the cell text at the search text's length.
                if (SearchTextPos(cellText) == 1)
                    FSearchText = WithNextWord(FSearchText, cellText);
            } else if (const QString left = WithoutLastWord(FSearchText);
                       cellText.toUpper().startsWith(left.toUpper())) {
                // The current record still matches the shorter text, so no new search is needed.
                FSearchText = left;
            } else {
                // Typed again, so that the search runs for the shorter text.
                QChar last = left.back();
                // For "ION " the text is set to "ION" and the blank goes through KeyPress. An
                // empty text is a prefix of every cell text and takes the branch above, so there
                // is a last character to read here.
                FSearchText = left.chopped(1);
                KeyPress(last);
            }
            InvalidateSearchCells();
            key = 0;
            return;
        }
        switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_RETURN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_UP:
        case VK_DOWN:
            // The movement keys and Return end the search and then do their ordinary work in the
            // toolkit grid. Return also closes the recorder line.
            EndSearch();
            if (key == VK_RETURN)
                AddWiz();
            TDBGrid::KeyDown(key, shift);
            return;
        // Every case returns, so the command and selection keys further down, F4 and F5 among
        // them, are not reached during a search.
        default:
            return;
        }
    }

    // Down on the last record is swallowed unless the grid may append by moving. Ctrl+Down is let
    // through.
    if (key == VK_DOWN && !ctrl && dataSet->RecNo() >= dataSet->RecordCount() &&
        !FAutoAppendOnMove) {
        key = 0;
        return;
    }
    // The key is a virtual key code, which for a letter equals its capital, so a plain c arrives
    // as 'C' too. Hence the test for Ctrl before anything is copied.
    if (key == VK_INSERT || key == 'C') {
        if (ctrl) {
            int dataCol = RawToDataColumn(Col());
            if (Tag() == -10000) {
                // A one-shot switch of the owner: this copy reads the grid column as it is.
                dataCol = Col();
                SetTag(0);
            }
            CopyCellToClipboard(dataCol);
        }
        // Shift+Insert and Ctrl+Shift+C go no further; a capital C typed with Shift alone is a
        // character for the cell, which opens the editor with it.
        const bool command = key == VK_INSERT || ctrl;
        if ((command && (shift & ssShift)) ||
            (key == VK_INSERT && !FAllowedOps.testFlag(aoInsert))) {
            key = 0;
            return;
        }
    }
    // Ctrl+Delete is the toolkit grid's key for deleting the record, so it is stopped here when
    // deleting is not allowed.
    if (key == VK_DELETE && ctrl && !FAllowedOps.testFlag(aoDelete)) {
        key = 0;
        return;
    }
    if (key == VK_F3 && SeparatorMode != smsNone) {
        AddWiz();
        ShowHideSecundaryColls();
        key = 0;
        return;
    }
    if (key == VK_F4) {
        FindText();
        key = 0;
        return;
    }
    if (key == VK_F5) {
        FindNext();
        key = 0;
        return;
    }

    // The selection changes while the current record is still the old one; the toolkit call at the
    // end moves afterwards. Shift+Down therefore adds the row being left, not the one reached.
    if (MultiSelectField() >= 0) {
        bool changed = false;
        if (key == VK_RETURN && (mods == ssShift || mods == ssCtrl)) {
            InvertRowSelected(DataSource());
            changed = true;
        } else if (mods == ssShift) {
            if (key == VK_END || key == VK_HOME) {
                // End and Home are consumed, unlike the other selection keys, which go on to the
                // toolkit after changing the selection.
                InvertRows(key == VK_END);
                Invalidate();
                key = 0;
                return;
            }
            if (key == VK_UP) {
                DelRowSelected(DataSource());
                changed = true;
            } else if (key == VK_DOWN) {
                AddRowSelected(DataSource());
                changed = true;
            }
        } else if (mods == ssCtrl &&
                   (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN)) {
            ClearSelection();
            changed = true;
        }
        // One repaint serves all the selection changes that fall through to here.
        if (changed)
            Invalidate();
    }

    // The toolkit receives the key by reference and may clear it, so the pressed key is kept for
    // the test that follows.
    const WORD pressed = key;
    TDBGrid::KeyDown(key, shift);
    // Moving by an arrow key counts as a click on the row reached, so click handlers run for the
    // keyboard as well.
    if (pressed == VK_UP || pressed == VK_DOWN)
        Click();
}

// The first character typed on a sortable column that is not yet sorted also sorts by it and
// starts the search there. While the data link is inactive, the search text is dropped.
void TKvxDBCustomGrid::KeyPress(QChar &key)
{
    if (DataLink()->Active() && DataSet()) {
        CharToRecorderText(key, {}, KeysBuffer);
        const ushort code = key.unicode();
        TKvxDBColumn *column = CurrentDataColumn();
        // Backspace (8) and the codes 32 to 127 feed the search; other characters go only to the
        // toolkit.
        if (column && (code == 8 || (code >= 32 && code <= 127))) {
            if (!EditorMode() && column->Sortable && column != FSortedColumn) {
                SetSortedColumn(column);
                // A date column is sorted, but search mode is not started for it.
                if (column->Field() && !IsDateType(column->Field())) {
                    SetSearchMode(true);
                    // Has to come before SearchKey: a change of search column clears the search
                    // text and would lose the character just added.
                    SetSearchColumn(column->Index());
                }
            }
            SearchKey(key);
        }
    } else if (!DataLink()->Active()) {
        FSearchText.clear();
    }
    TDBGrid::KeyPress(key);
}

// Starts search mode for a character even when the column is already the sorted one, which
// KeyPress does not do by itself.
void TKvxDBCustomGrid::CharMessage(QChar ch)
{
    TKvxDBColumn *column = CurrentDataColumn();
    if (ch == QLatin1Char('\r') || !column)
        return;
    if (column->Sortable && column != FSortedColumn && !EditorMode())
        SetSortedColumn(column);
    // FSortedColumn is read again after the sort, so the search starts only if the column really
    // became the sorted one.
    if (!FSearchMode && FSortedColumn == column) {
        SetSearchMode(true);
        SetSearchColumn(column->Index());
    }
}

// Leaving the grid ends the search, hides the text panel unless told to skip that, and writes the
// keys gathered so far as a recorder line.
void TKvxDBCustomGrid::DoExit()
{
    if (FSearchMode)
        EndSearch();
    if (!SkipHideText)
        HideTextPanel(false, 0);
    TDBGrid::DoExit();
    AddWiz();
}

// ---------------------------------------------------------------------------------------------
// Find and the edit button

void TKvxDBCustomGrid::FindText()
{
    SetFindedColumn(0);
    TFrmFindText::Execute(Parent(), this);
}

// Steps through the columns in a ring. With three columns the found column goes from -1 to 0, then
// 1, 2 and back to 0.
void TKvxDBCustomGrid::FindNext()
{
    const int last = Columns()->Count() - 1;
    SetFindedColumn(FFindedColumn == -1 || FFindedColumn >= last ? 0 : FFindedColumn + 1);
    TFrmFindText::FindNext(Parent(), this);
}

// Runs the column's editing as if its button had been pressed, with another control lent to it for
// that one call. An index outside the columns does nothing.
void TKvxDBCustomGrid::EditButtonClick(int columnIndex, TWinControl *showAlignControl)
{
    if (columnIndex < 0 || columnIndex >= Columns()->Count())
        return;
    if (CanFocus())
        SetFocus();
    SetSelectedIndex(columnIndex);
    TKvxDBColumn *column = Column(columnIndex);
    // A guarded pointer, so that if the column's own control is destroyed during the edit, null is
    // put back rather than a dangling pointer.
    const QPointer<TWinControl> saved = column->LookupControl();
    column->SetLookupControl(showAlignControl);
    struct TRestore
    {
        TKvxDBColumn *Column;
        QPointer<TWinControl> Saved;
        ~TRestore() { Column->SetLookupControl(Saved.data()); }
    } restore{column, saved};
    // The restore object puts the lookup control back on return and also when Edit throws.
    column->Edit();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TKvxDBCustomGrid::ShowObjectRecord(TKvxDBColumn *column)
{
    // The caller must have checked that there is a data set, as MouseDown does. Without an objects
    // module or a CodObiect field nothing happens.
    Q_UNUSED(column);
    TDataSet *dataSet = DataSet();
    TField *code = dataSet->FindField(QStringLiteral("CodObiect"));
    TKvxDBModule *module = KvxDBDataModule::g_ObjectsModule.data();
    if (!module || !code)
        return;
    // When the objects module owns this very data set, showing a record would move its own master
    // table, so it is done only while that table is browsing and not in the middle of an edit or
    // insert.
    if (module == qobject_cast<TKvxDBModule *>(dataSet->Owner())) {
        const TKvxDBMasterTable *master = module->MasterTable();
        if (!master || master->State() != dsBrowse)
            return;
    }
    module->ShowRecord(code->AsLargeInt(), code->FieldName());
}

void TKvxDBCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The order matters: translation and double clicks return early, special cells are dealt with
    // next, then the toolkit moves to the clicked cell, and the multi-selection is updated last,
    // on the new current row.
    TDataSet *dataSet = DataSet();
    if (dataSet && dataSet->ControlsDisabled())
        return;
    if (TranslationMode && button == mbRight) {
        TranslateObject(this);
        TDBGrid::MouseDown(button, shift, x, y);
        return;
    }
    const TGridCoord cell = MouseCoord(x, y);
    const bool single = !(shift & ssDouble);
    if (button == mbLeft && !single) {
        // The toolkit ran the control's double click before this press.
        if (cell.X >= IndicatorOffset() && cell.Y >= FixedRows())
            DataDblClick(cell.X - IndicatorOffset(), cell.Y - FixedRows());
        else if (cell.Y < 0 && y > 0 && x >= 0) {
            // Below the last row that shows.
            QRect last;
            // Walks up from the last row to the first one with a non-empty rectangle. A double
            // click below its bottom is reported as (-1, -1), meaning no cell.
            for (int row = RowCount() - 1; row >= 0 && last.isEmpty(); --row)
                last = CellRect(0, row);
            if (!last.isEmpty() && y > last.bottom())
                DataDblClick(-1, -1);
        }
        // The second press of a double click does not reach the toolkit's MouseDown.
        return;
    }
    if (button == mbLeft && cell.Y >= FixedRows()) {
        if (FSearchMode)
            EndSearch();
        // Drag scrolling belongs to row selection only. The flag lets MouseMove follow the
        // pointer, and the timer covers a pointer held still outside the cells.
        if (Options() & dgRowSelect) {
            FStartScrolling = true;
            SetTimer(DragScrollTimerId, DragScrollInterval);
        }
    }
    const int dataCol = RawToDataColumn(cell.X);
    // Not while the layout is being edited, when the right button belongs to the configuration
    // menu.
    if (button != mbLeft && !ConfigState && dataSet && cell.X >= IndicatorOffset() &&
        dataCol < Columns()->Count()) {
        TKvxDBColumn *column = Column(dataCol);
        const bool objectName = IsObjectNameField(column->FieldName());
        if (objectName && dataSet->FindField(QStringLiteral("CodObiect"))) {
            {
                // The pop-up menu waits: this press opens the object's record instead.
                const QPointer<TComponent> popup = PopupMenu();
                SetPopupMenu(nullptr);
                struct TRestore
                {
                    TKvxDBCustomGrid *Grid;
                    const QPointer<TComponent> &Popup;
                    ~TRestore() { Grid->SetPopupMenu(Popup.data()); }
                } restore{this, popup};
                // The toolkit still moves to the clicked cell, but finds no menu to show. The
                // block ends before ShowObjectRecord, so the menu is already back when the record
                // opens.
                TDBGrid::MouseDown(button, shift, x, y);
            }
            ShowObjectRecord(column);
            return;
        }
        // Unlike the object columns, this one goes on to the toolkit's handling after showing the
        // lookup record.
        if (column->ButtonStyle() == cbsLookupOnly && !objectName)
            ShowLookupRecord(column);
    }
    // The refresh button is the top left cell. The press only draws it down; MouseUp runs it if
    // the button is released over the same cell.
    if (button == mbLeft && single && FHasRefreshButton && cell.X == 0 && cell.Y == 0) {
        FRefreshButtonState = rbsDown;
        InvalidateCell(0, 0);
    }
    // Only a press on a title leaves a column here; any other press that gets this far clears it.
    FLastMouseDownColumn = nullptr;
    if (button == mbLeft && TitleOffset() > 0 && cell.Y == 0 && cell.X >= IndicatorOffset() &&
        dataCol < Columns()->Count()) {
        FLastMouseDownColumn = Column(dataCol);
        FLastMouseDownPos = QPoint(x, y);
    }

    // The toolkit call moves to the clicked record, so the start of a Shift+click range has to be
    // read first.
    const int beforeRecNo = dataSet && dataSet->Active() ? dataSet->RecNo() : 0;
    // Handlers run by the toolkit call may destroy the grid, and no member may be touched after
    // that.
    const QPointer<TKvxDBCustomGrid> guard(this);
    TDBGrid::MouseDown(button, shift, x, y);
    if (!guard)
        return;

    if (MultiSelectField() >= 0 && dataSet && dataSet->Active()) {
        const TShiftState mods = Modifiers(shift);
        // A plain right click clears the selection, Ctrl+click toggles the clicked row, and
        // Shift+click inverts the rows from the earlier record to the clicked one.
        if (button == mbRight && mods == TShiftState())
            ClearSelection();
        else if (button == mbLeft && mods == ssCtrl)
            InvertRowSelected(DataSource());
        else if (button == mbLeft && mods == ssShift)
            InvertRowsTo(beforeRecNo);
        Invalidate();
    }
    ShowCellHint(false, x, cell.X, cell.Y);
}

void TKvxDBCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft)
        StopDragScroll();
    const TGridCoord cell = MouseCoord(x, y);
    // The button is drawn up wherever the release happens, but the refresh runs only when it
    // happens over the button, so dragging away cancels it.
    if (FHasRefreshButton && button == mbLeft && FRefreshButtonState == rbsDown) {
        FRefreshButtonState = rbsUp;
        InvalidateCell(0, 0);
        if (cell.X == 0 && cell.Y == 0)
            DoRefreshButtonClick();
    }
    // Despite their names, these fields are filled on release, from the release position.
    FLastMouseDownCell = cell;
    FLastMouseDownX = x;
    const QRect rect = CellRect(cell.X, cell.Y);
    // With a right edge of 199, positions from 170 on count as the remark mark. The flag holds
    // only during the toolkit call below and is cleared after it.
    FLastMouseDownColumnIsObs = !rect.isEmpty() && x > rect.right() - RemarkMarkWidth;
    if (FLastMouseDownColumnIsObs)
        HideTextPanel(false, 0);
    if (button == mbRight && cell.X == 0 && cell.Y == 0) {
        // The current colour coming back means there is nothing to change.
        const TColor chosen = ChooseColorGuarded(Color());
        if (chosen != Color())
            SetColor(chosen);
    }
    FIsColMoving = false;
    TDBGrid::MouseUp(button, shift, x, y);
    FLastMouseDownColumnIsObs = false;
}

void TKvxDBCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    TDBGrid::MouseMove(shift, x, y);
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.X != Col() || cell.Y != Row())
        HideTextPanel(cell.X != 0, cell.Y);
    // Beyond this point the pointer drags the current cell along, which happens only after a left
    // press in row-select mode.
    if (!FStartScrolling)
        return;
    // Step 0 asks for exactly this column, with no search for a visible neighbour.
    if (cell.X >= FixedCols() && cell.X != Col())
        MoveToColumn(cell.X, 0);
    TDataSet *dataSet = DataSet();
    // The row difference is the number of records to move: with the pointer on row 5 and the
    // current row 3, it moves 2 forward.
    if (!FIsColMoving && !(shift & ssShift) && dataSet && dataSet->Active() &&
        cell.Y >= FixedRows() && cell.Y != Row())
        dataSet->MoveBy(cell.Y - Row());
}

// The flag makes a second call harmless, so MouseUp can call this for every left release.
void TKvxDBCustomGrid::StopDragScroll()
{
    if (!FStartScrolling)
        return;
    FStartScrolling = false;
    KillTimer(DragScrollTimerId);
}

// Keeps the drag scroll going while the pointer is outside the cells: above or below them it moves
// records, to the side it moves columns. Positions within the cells are left to MouseMove.
void TKvxDBCustomGrid::DragScrollTick()
{
    if (!FStartScrolling)
        return;
    // The toolkit tracks the held button (swapped buttons included) as the mouse capture.
    if (!MouseCapture()) {
        StopDragScroll();
        return;
    }
    const QPoint pos = ScreenToClient(QCursor::pos());
    const TGridCoord first{FixedCols(), FixedRows()};
    // The area of the scrolling cells, from the first that shows to the last, without the fixed
    // row and column. The indices are capped at the last column and row because the visible counts
    // may reach past them.
    const QRect topLeft = CellRect(std::max(LeftCol(), first.X), std::max(TopRow(), first.Y));
    const int lastCol = std::min(ColCount() - 1, LeftCol() + VisibleColCount() - 1);
    const int lastRow = std::min(RowCount() - 1, TopRow() + VisibleRowCount() - 1);
    const QRect bottomRight = CellRect(lastCol, lastRow);
    const QRect cells = topLeft.united(bottomRight);
    // Outside the grid's own height a tick moves a whole page; over the titles or the empty space
    // below the rows it moves one record.
    const int step = pos.y() < 0 || pos.y() > Height() ? VisibleRowCount() : 1;
    TDataSet *dataSet = DataSet();
    const bool shiftHeld = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (dataSet && dataSet->Active() && !shiftHeld && !FIsColMoving) {
        if (pos.y() < cells.top())
            dataSet->MoveBy(-step);
        else if (pos.y() > cells.bottom())
            dataSet->MoveBy(step);
    }
    if (FIsColMoving)
        return;
    if (pos.x() < cells.left() && Col() > FixedCols())
        MoveToColumn(Col() - 1, -1);
    else if (pos.x() > cells.right())
        MoveToColumn(Col() + 1, 1);
}

// Moves to a raw column after running the column exit. A step of 1 or -1 also gives the direction
// in which to pass over hidden columns; 0 takes the target as it is.
void TKvxDBCustomGrid::MoveToColumn(int target, int step)
{
    if (FAllreadyMoveCol || ColCount() <= IndicatorOffset())
        return;
    // Pending editor text goes to the field first, while the current column is still the one it
    // was typed in.
    DataLink()->UpdateRecord();
    FAllreadyMoveCol = true;
    // Lowers the flag on every way out, exceptions included; left raised, it would block all later
    // moves.
    struct TReset
    {
        bool &Flag;
        ~TReset() { Flag = false; }
    } reset{FAllreadyMoveCol};
    target = std::clamp(target, IndicatorOffset(), ColCount() - 1);
    if (step != 0) {
        // A width of 0 marks a hidden column. Stepping right onto hidden column 5 goes on to 6; if
        // no visible column is left in that direction, the current one stays.
        while (target >= 0 && target < ColCount() && ColWidths(target) <= 0)
            target += step;
        if (target < IndicatorOffset() || target >= ColCount())
            return;
    }
    if (target == Col())
        return;
    // An exit handler may itself cause a move. The flag keeps ColExit from running inside itself,
    // and if the handler chose another column, that choice stands.
    if (!FInColExit) {
        FInColExit = true;
        const int before = Col();
        struct TExitReset
        {
            bool &Flag;
            ~TExitReset() { Flag = false; }
        } exitReset{FInColExit};
        ColExit();
        if (Col() != before)
            return;
    }
    if (!(Options() & dgAlwaysShowEditor))
        HideEditor();
    MoveCol(target);
}

// One wheel event moves one record, whatever the size of the delta; a negative delta moves
// forward. The result is true even without an active data set, so the event counts as handled.
bool TKvxDBCustomGrid::DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos)
{
    Q_UNUSED(shift);
    Q_UNUSED(mousePos);
    TDataSet *dataSet = DataSet();
    if (dataSet && dataSet->Active() && wheelDelta != 0)
        dataSet->MoveBy(wheelDelta < 0 ? 1 : -1);
    return true;
}

void TKvxDBCustomGrid::DblClick()
{
    TDBGrid::DblClick();
    // The event carries no position, so the cell is worked out from where the cursor is now.
    const QPoint pos = ScreenToClient(QCursor::pos());
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    if (cell.X >= IndicatorOffset() && cell.Y >= 0) {
        const int dataCol = RawToDataColumn(cell.X);
        if (cell.Y < TitleOffset()) {
            if (dataCol < Columns()->Count())
                TitleDblClick(Column(dataCol));
        } else {
            // Reports the selected column, not the one worked out from the pointer.
            CellDblClick(SelectedColumn());
        }
    }
    // Runs for every double click, including those outside the cells.
    if (OnDblClickInPoint)
        OnDblClickInPoint(this, pos);
}

// Takes data coordinates, or -1 for both when the click was below the rows. While the form shows
// its calculator, a decimal cell is offered to it first, and the click goes on to the handler or
// the copy only if no number was added.
void TKvxDBCustomGrid::DataDblClick(int aCol, int aRow)
{
    bool handled = false;
    auto *form = qobject_cast<TKvxForm *>(EditForm);
    if (ShownSmartComp(form)) {
        try {
            QString text;
            // A grid the owner marks -10000 has no indicator column to count.
            const int dataCol = Tag() == -10000 ? aCol - 1 : aCol;
            if (aCol >= 0 && aRow >= 0 && dataCol >= 0 && dataCol < Columns()->Count())
                if (const TField *field = Column(dataCol)->Field(); field && IsDecimalType(field))
                    text = CellDisplayText(dataCol);
            Clipboard()->SetAsText(text);
            double value = 0;
            // Text that does not parse leaves handled false, so the click is then treated as an
            // ordinary one.
            if (aCol > 0 && !text.isEmpty() && CalculatorNumber(text, value)) {
                form->AddOperand(value);
                handled = true;
            }
        } catch (const std::exception &) {
            // A number that does not read is not added.
        }
    }
    if (handled)
        return;
    // Copying the cell is the fallback when the grid has no double-click handler of any kind. A
    // column of -1 copies nothing.
    if (OnDataDblClick)
        OnDataDblClick(this, aCol, aRow);
    else if (!OnDblClickInPoint && !OnDblClick)
        CopyCellToClipboard(aCol);
}
