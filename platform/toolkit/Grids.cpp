/*
 * Implements a grid that paints its cells on the viewport of a Qt scroll area, an in-place editor
 * laid over the current cell, and a string grid that stores the texts. Geometry comes from
 * short-lived TAxis objects built from the stored sizes and FTopLeft, so painting, hit testing and
 * scrolling share the same sums. A change of sizes or bounds runs UpdateScrollRange, which clamps
 * FTopLeft and sets the bars, and then UpdateEdit, which places, reloads or hides the editor.
 * Typed text goes through UpdateText to SetEditText for FInplaceCell, so it must be written before
 * that cell is reset.
 */
#include "platform/toolkit/Grids.h"

#include "platform/toolkit/Application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace {

// The grid's handle: a scroll area whose viewport the grid paints. The grid scrolls by rows
// and columns itself, so the area moves no pixels on its own.
class TGridScrollArea : public QAbstractScrollArea
{
public:
    explicit TGridScrollArea(QWidget *parent)
        : QAbstractScrollArea(parent)
    {
        // Promises Qt that each paint covers the whole area, so Qt does not erase it first.
        // DrawLines keeps the promise by filling the space past the last cell.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setAutoFillBackground(false);
    }

protected:
    // Empty because a moved bar reaches the grid through the valueChanged connections made in
    // CreateWnd, and SetTopLeft then repaints.
    void scrollContentsBy(int, int) override {}
};

int ScrollBarExtent()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// WM_HSCROLL and WM_VSCROLL carry the request in the low word and the position above it,
// without the 16-bit limit, so that a grid of a million rows can be scrolled to its end.
WPARAM ScrollWParam(unsigned code, int pos)
{
    // Dispatch takes the two parts out again with a mask of 0xFFFF and a shift of 16, so both
    // places must change together.
    return static_cast<WPARAM>(code) | (static_cast<WPARAM>(pos) << 16);
}

constexpr int BorderWidth = 1;

// Sets one size of an axis, making the list of sizes on the first one that differs from the
// default; false when nothing changed.
bool StoreSize(std::vector<int> &sizes, int count, int defaultSize, int index, int value)
{
    // A negative size becomes zero, which is how a hidden cell is stored.
    value = std::max(0, value);
    // An empty list means that all cells have the default size. The index is not checked here; the
    // callers run CheckIndex first.
    const int now = sizes.empty() ? defaultSize : sizes[static_cast<size_t>(index)];
    if (now == value)
        return false;
    // The list is filled for the whole axis at once, so it is either empty or has one entry per
    // cell. Setting column 2 of five columns of 64 to 80 gives 64, 64, 80, 64, 64.
    if (sizes.empty())
        sizes.assign(static_cast<size_t>(count), defaultSize);
    sizes[static_cast<size_t>(index)] = value;
    return true;
}

// Moves the item at from to to, shifting the ones between by one place.
template<class Vector>
void MoveItem(Vector &items, int from, int to)
{
    // Example: in a, b, c, d a move from 0 to 2 gives b, c, a, d, and a move from 2 to 0 gives c,
    // a, b, d. Both indexes must lie inside the container; nothing is checked here.
    const auto source = items.begin() + from;
    const auto target = items.begin() + to;
    if (from < to)
        std::rotate(source, source + 1, target + 1);
    else
        std::rotate(target, source, source + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// One axis of the grid (columns or rows): sizes, fixed part, first scrolled index and the
// extent that shows. Every walk starts at the first shown index, so it costs what shows.

struct TCustomGrid::TAxis
{
    // Fixed stays below Count, and First lies between Fixed and Count - 1. The setters and
    // ClampCurrent keep it so, and the loops below rely on it.
    int Count = 0;
    int Fixed = 0;
    int First = 0;
    // The room in pixels, fixed cells included. ScrollBarWanted overwrites it on its own copies to
    // try out the space with and without bars.
    int Extent = 0;
    int DefaultSize = 0;
    // Borrowed from the grid, not copied. An axis is meant for use within one call and must not
    // outlive its grid.
    const std::vector<int> *Sizes = nullptr;
    // Line widths after a fixed cell and after a scrolled one; zero where the matching grid option
    // is off.
    int FixedLine = 0;
    int Line = 0;

    int Size(int i) const
    {
        return Sizes->empty() ? DefaultSize : (*Sizes)[static_cast<size_t>(i)];
    }
    // A cell of no size (a hidden column) takes no room, its line neither.
    int LineAfter(int i) const
    {
        if (Size(i) == 0)
            return 0;
        return i < Fixed ? FixedLine : Line;
    }
    int Span(int i) const { return Size(i) + LineAfter(i); }
    int FixedExtent() const
    {
        int total = 0;
        for (int i = 0; i < Fixed; ++i)
            total += Span(i);
        return total;
    }
    // The start of cell i, or -1 when it does not show.
    int Position(int i) const
    {
        // Example: with one fixed column of 64 and a line of 1, First at 3 and scrolled columns of
        // the same size, cell 4 starts at 65 + 65 = 130.
        if (i < 0 || i >= Count)
            return -1;
        int pos = 0;
        // A fixed cell's start is returned without a look at Extent, so it may lie beyond the
        // visible area.
        if (i < Fixed) {
            for (int k = 0; k < i; ++k)
                pos += Span(k);
            return pos;
        }
        // Cells from Fixed up to First are scrolled away behind the fixed ones.
        if (i < First)
            return -1;
        pos = FixedExtent();
        for (int k = First; k < i; ++k) {
            pos += Span(k);
            // Stopping here keeps the walk as short as what shows, even when i is a million rows
            // further on.
            if (pos >= Extent)
                return -1;
        }
        return pos < Extent ? pos : -1;
    }
    // The cell covering pos (lines belong to the cell before them), -1 for none.
    int CellAt(int pos) const
    {
        if (pos < 0 || pos >= Extent)
            return -1;
        int start = 0;
        for (int i = 0; i < Fixed; ++i) {
            // The line is part of the span, so a click on it finds the cell before it. A hidden
            // cell adds nothing to start and can therefore never be hit.
            start += Span(i);
            if (pos < start)
                return i;
        }
        // The sum carries on from the fixed part, since the cell at First is drawn directly after
        // it.
        for (int i = First; i < Count && start < Extent; ++i) {
            start += Span(i);
            if (pos < start)
                return i;
        }
        return -1;
    }
    // The last index that shows at least in part (Fixed - 1 when none scrolls into view).
    int LastShown() const
    {
        int pos = FixedExtent();
        // When the fixed part fills the extent this value stays, and as First is at least Fixed,
        // the second loop in Shown adds nothing.
        int last = Fixed - 1;
        for (int i = First; i < Count && pos < Extent; ++i) {
            last = i;
            pos += Span(i);
        }
        return last;
    }
    // The indexes that show, in order: the fixed ones, then the scrolled ones in view.
    std::vector<int> Shown() const
    {
        std::vector<int> shown;
        // Fixed cells are listed even when they lie past the extent; only the scrolled ones are
        // limited to the view.
        for (int i = 0; i < Fixed; ++i)
            shown.push_back(i);
        const int last = LastShown();
        for (int i = First; i <= last; ++i)
            shown.push_back(i);
        return shown;
    }
    // Scrolled cells that show whole.
    int FullyShown() const
    {
        int pos = FixedExtent();
        int shown = 0;
        for (int i = First; i < Count; ++i) {
            // The size is tested before the line is added, so a cell whose line alone is cut off
            // counts as whole. With an extent of 200, a fixed part of 65 and cells of 64 plus 1,
            // the ends are 129, 194 and 259, which gives 2.
            pos += Size(i);
            if (pos > Extent)
                break;
            pos += LineAfter(i);
            ++shown;
        }
        return shown;
    }
    // The largest First with which the last cell still shows whole.
    int MaxFirst() const
    {
        const int room = Extent - FixedExtent();
        int used = 0;
        int first = Count;
        // Counts back from the last cell. With room for 135 pixels and cells of 64 plus 1, one
        // cell needs 64, two need 129 and three need 194, so two fit and ten cells give 8. If all
        // fit, the result is Fixed.
        for (int i = Count - 1; i >= Fixed; --i) {
            used += Span(i);
            if (used - LineAfter(i) > room)
                break;
            first = i;
        }
        // If not even the last cell fits, first is still Count and is brought down to a valid
        // index. The result is never below Fixed, which the std::clamp calls in SetTopLeft and
        // UpdateScrollRange need for their upper bound.
        return std::max(Fixed, std::min(first, Count - 1));
    }
};

// ---------------------------------------------------------------------------------------------
// TInplaceEdit

TInplaceEdit::TInplaceEdit(TComponent *owner)
    : TWinControl(owner)
{
    // An owner that is not a grid leaves this null, and the methods check for it. UpdateEdit sets
    // the field again for an editor that CreateEditor made.
    FGrid = qobject_cast<TCustomGrid *>(owner);
    SetTabStop(false);
    SetVisible(false);
}

TInplaceEdit::~TInplaceEdit() = default;

QWidget *TInplaceEdit::CreateWidget(QWidget *parentWidget)
{
    auto *edit = new QLineEdit(parentWidget);
    edit->setFrame(false);
    // Text, read-only state and length limit may have been set before the widget existed; they
    // were kept in fields and are applied now.
    edit->setText(FPendingText);
    edit->setReadOnly(FReadOnly);
    if (FMaxLength > 0)
        edit->setMaxLength(FMaxLength);
    if (IsMasked())
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    // textEdited is emitted for the user's edits and not for setText, so text loaded by the grid
    // does not count as modified. With the widget as context, the connection ends when the widget
    // does.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString &) {
        // Qt does not support exceptions thrown through its signal delivery, and UpdateText can
        // run handlers that throw.
        ExceptionBoundary(this, [this] {
            FModified = true;
            if (FGrid)
                FGrid->UpdateText();
        });
    });
    return edit;
}

QLineEdit *TInplaceEdit::LineEdit() const
{
    // Null while there is no handle; the callers then use FPendingText or do nothing. The cast
    // relies on CreateWidget having made a QLineEdit.
    return HandleAllocated() ? static_cast<QLineEdit *>(const_cast<TInplaceEdit *>(this)->Handle())
                             : nullptr;
}

QString TInplaceEdit::EditText() const
{
    if (QLineEdit *edit = LineEdit())
        return edit->text();
    return FPendingText;
}

QString TInplaceEdit::Text() const
{
    // EditText is the line as shown; with a mask this takes the cell's value out of it. SetText
    // does the reverse with FormatText.
    return IsMasked() ? FMask.ExtractText(EditText()) : EditText();
}

void TInplaceEdit::SetText(const QString &value)
{
    const QString shown = IsMasked() ? FMask.FormatText(value) : value;
    FPendingText = shown;
    if (QLineEdit *edit = LineEdit()) {
        FSettingText = true;
        edit->setText(shown);
        FSettingText = false;
    }
}

void TInplaceEdit::SetEditMask(const QString &value)
{
    if (value == FEditMask)
        return;
    // The value must be read while the old mask is still in place, because Text extracts it with
    // FMask. SetText below formats it again under the new one.
    const QString text = Text();
    FEditMask = value;
    FMask = TEditMask(value);
    // Qt's own paste and undo would write past the mask.
    if (QLineEdit *edit = LineEdit())
        edit->setContextMenuPolicy(IsMasked() ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    SetText(text);
}

void TInplaceEdit::ValidateEdit() const
{
    if (IsMasked())
        FMask.CheckComplete(EditText());
}

TMaskEditing TInplaceEdit::MaskEditing() const
{
    // A snapshot of text and selection for FMask to work on; ApplyMaskEditing writes the result
    // back to the widget.
    return {EditText(), SelStart(), SelLength()};
}

void TInplaceEdit::ApplyMaskEditing(const TMaskEditing &state)
{
    QLineEdit *edit = LineEdit();
    // Compared before FPendingText and the widget are overwritten, since EditText would return the
    // new text afterwards.
    const bool changed = state.EditText != EditText();
    if (changed) {
        FPendingText = state.EditText;
        if (edit) {
            FSettingText = true;
            edit->setText(state.EditText);
            FSettingText = false;
        }
    }
    // A refused key keeps the selection it found.
    if (edit && state.SelLength == 0)
        edit->setCursorPosition(std::min(state.SelStart, FMask.Length()));
    // setText emits no textEdited, so the modified mark and the write to the grid have to be done
    // by hand here, after the widget holds the new text.
    if (changed) {
        FModified = true;
        if (FGrid)
            FGrid->UpdateText();
    }
}

bool TInplaceEdit::TypeMasked(QChar ch)
{
    TMaskEditing state = MaskEditing();
    const bool accepted = FMask.TypeChar(state, ch);
    // Applied for a refused character too; ApplyMaskEditing writes to the grid only if the text
    // differs.
    ApplyMaskEditing(state);
    return accepted;
}

void TInplaceEdit::SelectAll()
{
    if (QLineEdit *edit = LineEdit())
        edit->selectAll();
}

// Moving the cursor clears the selection and puts it at the end, so that the next character is
// appended instead of replacing the text.
void TInplaceEdit::Deselect()
{
    if (QLineEdit *edit = LineEdit())
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

int TInplaceEdit::SelStart() const
{
    QLineEdit *edit = LineEdit();
    if (!edit)
        return 0;
    // With a selection the cursor may stand at either end of it, so the start is asked for;
    // without one selectionStart is -1 and the cursor's place counts.
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

int TInplaceEdit::SelLength() const
{
    QLineEdit *edit = LineEdit();
    return edit ? edit->selectionLength() : 0;
}

void TInplaceEdit::SetReadOnly(bool value)
{
    FReadOnly = value;
    if (QLineEdit *edit = LineEdit())
        edit->setReadOnly(value);
}

void TInplaceEdit::SetMaxLength(int value)
{
    // Zero means no limit. The same widget serves one cell after another, so an earlier limit has
    // to be lifted explicitly; 32767 is QLineEdit's own default.
    FMaxLength = std::max(0, value);
    if (QLineEdit *edit = LineEdit())
        edit->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TInplaceEdit::Move(const QRect &rect)
{
    // The bounds are set before showing, so the editor does not appear at its former cell first.
    // It is then raised above its siblings.
    SetBoundsRect(rect);
    Show();
    if (QLineEdit *edit = LineEdit())
        edit->raise();
}

void TInplaceEdit::UpdateContents()
{
    if (!FGrid)
        return;
    const int col = FGrid->Col();
    const int row = FGrid->Row();
    // The mask and the limit come before the text, because SetText formats by the mask in force
    // and the line editor cuts off what exceeds its limit.
    SetEditMask(FGrid->GetEditMask(col, row));
    SetMaxLength(FGrid->GetEditLimit());
    SetReadOnly(!FGrid->CanEditModify());
    // Kept so that Escape can put it back into the cell.
    FOriginalText = FGrid->GetEditText(col, row);
    SetText(FOriginalText);
    // Cleared last: text that was only loaded must not be written back by UpdateText.
    FModified = false;
}

bool TInplaceEdit::WantsKey(WORD key) const
{
    if (key == VK_RETURN || key == VK_ESCAPE)
        return true;
    // Tab is claimed only under goTabs, where KeyDown hands it to the grid to move from cell to
    // cell.
    return key == VK_TAB && FGrid && (FGrid->Options() & goTabs);
}

void TInplaceEdit::SendToGrid(WORD &key, TShiftState shift)
{
    if (!FGrid)
        return;
    FGrid->KeyDown(key, shift);
    // Cleared whether or not the grid used the key, so the line editor does not act on it as well.
    key = 0;
}

void TInplaceEdit::KeyDown(WORD &key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    // A key of zero means that the base class or a handler has already dealt with it.
    if (key == 0 || !FGrid)
        return;
    if (IsMasked() && IsMaskEditKey(key, shift)) {
        // Kept because key is cleared next. A read-only editor swallows these keys too.
        const WORD pressed = key;
        // The mask makes these changes itself; the line editor never sees them.
        key = 0;
        if (FReadOnly)
            return;
        TMaskEditing state = MaskEditing();
        // The cut text must reach the clipboard before EditKey removes it. The clipboard is read
        // only for a paste.
        if (pressed == 'X' && state.SelLength > 0)
            QApplication::clipboard()->setText(LineEdit() ? LineEdit()->selectedText() : QString());
        FMask.EditKey(state, pressed,
                      pressed == 'V' ? QApplication::clipboard()->text() : QString());
        ApplyMaskEditing(state);
        return;
    }
    const int length = static_cast<int>(Text().size());
    // Also true for an empty text, where both lengths are zero, so the arrow keys leave an empty
    // cell at once.
    const bool allSelected = SelLength() == length;
    const bool atStart = SelStart() == 0 && (SelLength() == 0 || allSelected);
    const bool atEnd = SelStart() + SelLength() >= length;
    switch (key) {
    // These move between cells or rows and go to the grid wherever the cursor stands.
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_TAB:
        SendToGrid(key, shift);
        return;
    case VK_ESCAPE:
        // Back to the text the cell had when editing began (typing reached the cell already);
        // the editor stays only when it always shows.
        SetText(FOriginalText);
        // UpdateText writes only a modified editor, so the mark is raised for this one write, even
        // if nothing was typed. It is lowered again so that HideEditor does not write a second
        // time.
        FModified = true;
        FGrid->UpdateText();
        FModified = false;
        if (!(FGrid->Options() & goAlwaysShowEditor))
            FGrid->HideEditor();
        key = 0;
        return;
    // Example: in "abc" with all of it selected, as the editor opens, Left and Right both move to
    // another cell. With the cursor after the "a" and no selection both stay in the text, unless
    // Ctrl is held.
    case VK_LEFT:
    case VK_HOME:
        if (atStart || (shift & ssCtrl))
            SendToGrid(key, shift);
        return;
    case VK_RIGHT:
    case VK_END:
        if ((atEnd && SelLength() == 0) || allSelected || (shift & ssCtrl))
            SendToGrid(key, shift);
        return;
    case VK_DELETE:
        // Ctrl+Delete is the grid's (a data grid deletes the row with it), not a word of the
        // cell's text.
        if (shift & ssCtrl)
            SendToGrid(key, shift);
        return;
    default:
        return;
    }
}

void TInplaceEdit::KeyPress(QChar &key)
{
    TWinControl::KeyPress(key);
    if (key.isNull() || !FGrid)
        return;
    if (key == QLatin1Char('\r')) {
        // Enter keeps the text and hands the cell back to the grid, as the grid's own Enter
        // does when the editor is not always shown.
        FGrid->UpdateText();
        if (!(FGrid->Options() & goAlwaysShowEditor))
            FGrid->HideEditor();
        else
            SelectAll();
        // A null character tells whoever comes next that the key has been used.
        key = QChar();
        return;
    }
    // Characters below 32, such as Backspace, skip the grid's filter, so a grid that accepts only
    // digits still allows deleting.
    if (key.unicode() >= 32 && !FGrid->CanEditAcceptKey(key))
        key = QChar();
    // A character refused above is null by now and not printable, so it does not reach the mask.
    // An accepted one is taken from the line editor, which would otherwise insert it a second
    // time.
    if (IsMasked() && key.isPrint()) {
        const QChar typed = key;
        key = QChar();
        if (!FReadOnly)
            TypeMasked(typed);
    }
}

void TInplaceEdit::DoExit()
{
    // Written before the base class runs its exit handling, so that handlers find the cell up to
    // date.
    if (FGrid)
        FGrid->UpdateText();
    TWinControl::DoExit();
}

// ---------------------------------------------------------------------------------------------
// TCustomGrid: construction and shape

TCustomGrid::TCustomGrid(TComponent *owner)
    : TCustomControl(owner)
{
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 320, 120);
    UpdateScrollRange();
}

TCustomGrid::~TCustomGrid() = default;

QWidget *TCustomGrid::CreateWidget(QWidget *parentWidget)
{
    auto *area = new TGridScrollArea(parentWidget);
    FViewport = area->viewport();
    return area;
}

void TCustomGrid::CreateWnd()
{
    auto *area = static_cast<QAbstractScrollArea *>(Handle());
    // The viewport is a widget of its own inside the handle; its mouse and paint events have to be
    // passed on to reach the grid.
    ForwardEventsFrom(area->viewport());
    area->viewport()->setCursor(CursorShapeFor(Cursor()));
    const auto connectBar = [this](QScrollBar *bar, unsigned msg) {
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, msg](int value) {
            // SyncScrollBars moves the bars itself. Without this test each of its changes would
            // come back as a request to scroll.
            if (FUpdatingScrollBars)
                return;
            ExceptionBoundary(this, [&] { Perform(msg, ScrollWParam(SB_THUMBPOSITION, value)); });
        });
    };
    connectBar(area->horizontalScrollBar(), WM_HSCROLL);
    connectBar(area->verticalScrollBar(), WM_VSCROLL);
    // Before there was a handle only the field could be set. This second call gives the stored
    // style to the new widget, which is why SetBorderStyle has no early return for an equal value.
    SetBorderStyle(FBorderStyle);
    SyncScrollBars();
}

QWidget *TCustomGrid::Viewport() const
{
    return FViewport.data();
}

void TCustomGrid::CheckIndex(int index, int count, const char *what) const
{
    // The vectors are indexed without a check of their own, so each accessor that takes an index
    // from outside must call this first.
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("Grid %1 index out of range (%2, count %3)")
                             .arg(QLatin1String(what))
                             .arg(index)
                             .arg(count));
}

void TCustomGrid::SetColCount(int value)
{
    // At least one column always remains, so the fixed count can stay below the column count.
    ChangeSize(std::max(1, value), FRowCount);
}

void TCustomGrid::SetRowCount(int value)
{
    ChangeSize(FColCount, std::max(1, value));
}

void TCustomGrid::ChangeSize(int newColCount, int newRowCount)
{
    if (newColCount == FColCount && newRowCount == FRowCount)
        return;
    const int oldCols = FColCount;
    const int oldRows = FRowCount;
    // Pending text is written while the counts and FInplaceCell still describe the cell it was
    // typed in.
    if (EditorVisible())
        UpdateText();
    FColCount = newColCount;
    FRowCount = newRowCount;
    // An empty list stays empty, as it already means the default for any number of cells.
    if (!FColWidths.empty())
        FColWidths.resize(static_cast<size_t>(newColCount), FDefaultColWidth);
    if (!FRowHeights.empty())
        FRowHeights.resize(static_cast<size_t>(newRowCount), FDefaultRowHeight);
    if (!FTabStops.empty())
        FTabStops.resize(static_cast<size_t>(newColCount), 1);
    // At least one scrolled cell must remain: three fixed columns with a new count of two become
    // one.
    FFixedCols = std::min(FFixedCols, FColCount - 1);
    FFixedRows = std::min(FFixedRows, FRowCount - 1);
    FInplaceCell = {-1, -1};
    // Comes before anything reads cells again: TStringGrid resizes its rows here, and UpdateEdit
    // below may ask for the text of the current cell.
    SizeChanged(oldCols, oldRows);
    ClampCurrent();
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
}

bool TCustomGrid::TabStops(int index) const
{
    CheckIndex(index, FColCount, "column");
    // An empty list means that all columns have a tab stop.
    return FTabStops.empty() || FTabStops[static_cast<size_t>(index)] != 0;
}

void TCustomGrid::SetTabStops(int index, bool value)
{
    CheckIndex(index, FColCount, "column");
    if (FTabStops.empty()) {
        // Turning a stop on changes nothing while all are on, so no list is made for it.
        if (value)
            return;
        FTabStops.assign(static_cast<size_t>(FColCount), 1);
    }
    FTabStops[static_cast<size_t>(index)] = value ? 1 : 0;
}

void TCustomGrid::SetFixedCols(int value)
{
    if (value < 0)
        throw EInvalidGridOperation(QStringLiteral("Fixed column count cannot be negative"));
    // Unlike the column and row counts, a bad fixed count is refused with an exception and not
    // adjusted.
    if (value >= FColCount)
        throw EInvalidGridOperation(
            QStringLiteral("Fixed column count must be less than column count"));
    if (value == FFixedCols)
        return;
    FFixedCols = value;
    // The current cell, the anchor and the first shown cell may now lie in the fixed part and are
    // moved out of it.
    ClampCurrent();
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int value)
{
    if (value < 0)
        throw EInvalidGridOperation(QStringLiteral("Fixed row count cannot be negative"));
    if (value >= FRowCount)
        throw EInvalidGridOperation(QStringLiteral("Fixed row count must be less than row count"));
    if (value == FFixedRows)
        return;
    FFixedRows = value;
    ClampCurrent();
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int value)
{
    value = std::max(0, value);
    // An equal default is still a change when single columns have widths of their own, because
    // those are dropped below.
    if (value == FDefaultColWidth && FColWidths.empty())
        return;
    FDefaultColWidth = value;
    FColWidths.clear();
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int value)
{
    value = std::max(0, value);
    if (value == FDefaultRowHeight && FRowHeights.empty())
        return;
    FDefaultRowHeight = value;
    FRowHeights.clear();
    RowHeightsChanged();
}

int TCustomGrid::ColWidths(int index) const
{
    CheckIndex(index, FColCount, "column");
    return FColWidths.empty() ? FDefaultColWidth : FColWidths[static_cast<size_t>(index)];
}

void TCustomGrid::SetColWidths(int index, int value)
{
    CheckIndex(index, FColCount, "column");
    if (StoreSize(FColWidths, FColCount, FDefaultColWidth, index, value))
        ColWidthsChanged();
}

int TCustomGrid::RowHeights(int index) const
{
    CheckIndex(index, FRowCount, "row");
    return FRowHeights.empty() ? FDefaultRowHeight : FRowHeights[static_cast<size_t>(index)];
}

void TCustomGrid::SetRowHeights(int index, int value)
{
    CheckIndex(index, FRowCount, "row");
    if (StoreSize(FRowHeights, FRowCount, FDefaultRowHeight, index, value))
        RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int value)
{
    value = std::max(0, value);
    if (value == FGridLineWidth)
        return;
    FGridLineWidth = value;
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::ColWidthsChanged()
{
    // The range is settled first, as it may move FTopLeft, and UpdateEdit places the editor by the
    // final scroll position. RowHeightsChanged keeps the same order.
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::RowHeightsChanged()
{
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
}

void TCustomGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    Q_UNUSED(oldColCount);
    Q_UNUSED(oldRowCount);
}

// ---------------------------------------------------------------------------------------------
// Look

void TCustomGrid::SetOptions(TGridOptions value)
{
    if (value == FOptions)
        return;
    // Selecting whole rows and an editor that always shows exclude each other; row selection wins.
    if (value & goRowSelect)
        value &= ~TGridOptions(goAlwaysShowEditor);
    FOptions = value;
    if (!(FOptions & goEditing))
        HideEditor();
    // Without range selection, or with whole rows, the selection shrinks to the current cell.
    if (!(FOptions & goRangeSelect) || (FOptions & goRowSelect))
        FAnchor = FCurrent;
    // The line options change how much room each cell takes, so the scroll limits may differ.
    UpdateScrollRange();
    if (FOptions & goAlwaysShowEditor)
        ShowEditor();
    Invalidate();
}

void TCustomGrid::SetDrawingStyle(TGridDrawingStyle value)
{
    SetLook(FDrawingStyle, value);
}

void TCustomGrid::SetDefaultDrawing(bool value)
{
    SetLook(FDefaultDrawing, value);
}

void TCustomGrid::SetFixedColor(TColor value)
{
    SetLook(FFixedColor, value);
}

void TCustomGrid::SetGradientStartColor(TColor value)
{
    SetLook(FGradientStartColor, value);
}

void TCustomGrid::SetGradientEndColor(TColor value)
{
    SetLook(FGradientEndColor, value);
}

void TCustomGrid::SetScrollBars(TScrollStyle value)
{
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    UpdateScrollRange();
}

void TCustomGrid::SetBorderStyle(TFormBorderStyle value)
{
    // Any style other than bsNone is treated as a single border.
    FBorderStyle = value == bsNone ? bsNone : bsSingle;
    const int border = FBorderStyle == bsSingle ? BorderWidth : 0;
    if (auto *area = static_cast<QAbstractScrollArea *>(HandleAllocated() ? Handle() : nullptr)) {
        area->setFrameStyle(border ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
        area->setLineWidth(border);
    }
    // ClientRect subtracts this inset, so it must match the frame drawn by the widget, also while
    // no handle exists.
    SetClientInset(QMargins(border, border, border, border));
    UpdateScrollRange();
}

// ---------------------------------------------------------------------------------------------
// Geometry

TCustomGrid::TAxis TCustomGrid::ColAxis(int extent) const
{
    // The extent is passed in because ScrollBarWanted must measure before it is known whether the
    // bars take room. The overload without a parameter goes through ClientRect, which itself asks
    // ScrollBarWanted, and would recurse without end.
    TAxis axis;
    axis.Count = FColCount;
    axis.Fixed = FFixedCols;
    axis.First = FTopLeft.X;
    axis.Extent = extent;
    axis.DefaultSize = FDefaultColWidth;
    axis.Sizes = &FColWidths;
    axis.FixedLine = (FOptions & goFixedVertLine) ? FGridLineWidth : 0;
    axis.Line = (FOptions & goVertLine) ? FGridLineWidth : 0;
    return axis;
}

TCustomGrid::TAxis TCustomGrid::RowAxis(int extent) const
{
    TAxis axis;
    axis.Count = FRowCount;
    axis.Fixed = FFixedRows;
    axis.First = FTopLeft.Y;
    axis.Extent = extent;
    axis.DefaultSize = FDefaultRowHeight;
    axis.Sizes = &FRowHeights;
    axis.FixedLine = (FOptions & goFixedHorzLine) ? FGridLineWidth : 0;
    axis.Line = (FOptions & goHorzLine) ? FGridLineWidth : 0;
    return axis;
}

TCustomGrid::TAxis TCustomGrid::ColAxis() const
{
    return ColAxis(ClientRect().width());
}

TCustomGrid::TAxis TCustomGrid::RowAxis() const
{
    return RowAxis(ClientRect().height());
}

QRect TCustomGrid::ClientRect() const
{
    // Worked out from the control's own size and not the viewport's, so it also holds before a
    // handle exists. The coordinates are those of the viewport, starting at 0, 0.
    const QMargins inset = ClientInset();
    int width = std::max(0, Width() - inset.left() - inset.right());
    int height = std::max(0, Height() - inset.top() - inset.bottom());
    if (ScrollBarWanted(SB_VERT))
        width = std::max(0, width - ScrollBarExtent());
    if (ScrollBarWanted(SB_HORZ))
        height = std::max(0, height - ScrollBarExtent());
    return {0, 0, width, height};
}

QPoint TCustomGrid::ClientOrigin() const
{
    // The viewport lies inside the frame, so its own position on the screen is the true origin
    // once it is visible.
    if (FViewport && FViewport->isVisible())
        return FViewport->mapToGlobal(QPoint(0, 0));
    return TCustomControl::ClientOrigin();
}

bool TCustomGrid::ScrollBarWanted(int bar) const
{
    // Decided from the size without bars first; a bar that takes room from the other axis can
    // make that one need its bar too.
    const bool allowH = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool allowV = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const QMargins inset = ClientInset();
    const int width = std::max(0, Width() - inset.left() - inset.right());
    const int height = std::max(0, Height() - inset.top() - inset.bottom());
    TAxis cols = ColAxis(width);
    TAxis rows = RowAxis(height);
    TScrollBarRange custom;
    const bool customV = VertScrollRange(custom);
    bool needH = false;
    bool needV = false;
    // Example with bars of 16 in 200 by 100: the rows just fit 100, but the columns need more than
    // 200. Pass one wants only the horizontal bar; pass two leaves the rows 84 and wants both.
    // Less room can only add a bar, so two passes settle it.
    for (int pass = 0; pass < 2; ++pass) {
        rows.Extent = height - (needH ? ScrollBarExtent() : 0);
        // A MaxFirst above Fixed means that the scrolled cells do not all fit at once. An own
        // range from VertScrollRange replaces this test for the rows.
        needV = allowV && (customV ? custom.Max > 0 : rows.MaxFirst() > rows.Fixed);
        cols.Extent = width - (needV ? ScrollBarExtent() : 0);
        needH = allowH && cols.MaxFirst() > cols.Fixed;
    }
    return bar == SB_VERT ? needV : needH;
}

QRect TCustomGrid::CellRect(int aCol, int aRow) const
{
    const TAxis cols = ColAxis();
    const TAxis rows = RowAxis();
    const int x = cols.Position(aCol);
    const int y = rows.Position(aRow);
    // A cell scrolled out of view gives an empty rectangle. One that shows in part gives its full
    // size, which may reach past the client area, and the line after it is not included.
    if (x < 0 || y < 0)
        return {};
    return {x, y, cols.Size(aCol), rows.Size(aRow)};
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const
{
    const int col = ColAxis().CellAt(x);
    const int row = RowAxis().CellAt(y);
    // Both parts become -1 together, so callers need to test only one of them.
    if (col < 0 || row < 0)
        return {-1, -1};
    return {col, row};
}

void TCustomGrid::MouseToCell(int x, int y, int &aCol, int &aRow) const
{
    const TGridCoord cell = MouseCoord(x, y);
    aCol = cell.X;
    aRow = cell.Y;
}

int TCustomGrid::VisibleColCount() const
{
    return ColAxis().FullyShown();
}

int TCustomGrid::VisibleRowCount() const
{
    return RowAxis().FullyShown();
}

void TCustomGrid::BoundsChanged()
{
    TCustomControl::BoundsChanged();
    UpdateScrollRange();
    UpdateEdit();
}

// ---------------------------------------------------------------------------------------------
// Current cell, selection, scrolling

void TCustomGrid::ClampCurrent()
{
    // The bounds are in order because the fixed counts stay below the totals. For FTopLeft this is
    // only a first limit; UpdateScrollRange narrows it to MaxFirst.
    const auto clampCell = [this](TGridCoord c) {
        c.X = std::clamp(c.X, FFixedCols, FColCount - 1);
        c.Y = std::clamp(c.Y, FFixedRows, FRowCount - 1);
        return c;
    };
    FCurrent = clampCell(FCurrent);
    FAnchor = clampCell(FAnchor);
    FTopLeft = clampCell(FTopLeft);
}

void TCustomGrid::SetCol(int value)
{
    // An index outside the grid throws, but a fixed column passes this check and is then ignored
    // by MoveCurrent. SelectCell can refuse the move as well.
    CheckIndex(value, FColCount, "column");
    if (value != FCurrent.X)
        FocusCell(value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int value)
{
    CheckIndex(value, FRowCount, "row");
    if (value != FCurrent.Y)
        FocusCell(FCurrent.X, value, true);
}

TGridRect TCustomGrid::Selection() const
{
    // Anchor and current cell may lie either way round: anchor 3, 5 and current 1, 2 give columns
    // 1 to 3 and rows 2 to 5.
    TGridRect r{std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y),
                std::max(FAnchor.X, FCurrent.X), std::max(FAnchor.Y, FCurrent.Y)};
    if (FOptions & goRowSelect) {
        r.Left = FFixedCols;
        r.Right = FColCount - 1;
    }
    return r;
}

void TCustomGrid::SetSelection(const TGridRect &value)
{
    // All four edges are checked before the first move, so a bad rectangle changes nothing.
    CheckIndex(value.Left, FColCount, "column");
    CheckIndex(value.Right, FColCount, "column");
    CheckIndex(value.Top, FRowCount, "row");
    CheckIndex(value.Bottom, FRowCount, "row");
    // The first move puts anchor and current cell on the top left corner; the second leaves the
    // anchor there and takes the current cell to the other corner. Without range selection only
    // the first corner is selected.
    MoveCurrent(value.Left, value.Top, true, true);
    if (FOptions & goRangeSelect)
        MoveCurrent(value.Right, value.Bottom, false, true);
}

void TCustomGrid::FocusCell(int aCol, int aRow, bool moveAnchor)
{
    MoveCurrent(aCol, aRow, moveAnchor, true);
    if (FOptions & goAlwaysShowEditor)
        ShowEditor();
}

void TCustomGrid::MoveCurrent(int aCol, int aRow, bool moveAnchor, bool show)
{
    // Targets in the fixed part or outside the grid are ignored without an error, so callers may
    // pass what a key or the mouse gave them.
    if (aCol < FFixedCols || aCol >= FColCount || aRow < FFixedRows || aRow >= FRowCount)
        return;
    // Asked before any state changes, so a refusal leaves the cell, the selection and the editor
    // as they were.
    if (!SelectCell(aCol, aRow))
        return;
    // Writing the text runs handlers, and one of them may delete the grid; the pointer then turns
    // null and the method leaves without touching its members.
    QPointer<TCustomGrid> guard(this);
    if (EditorVisible()) {
        UpdateText();
        if (!guard)
            return;
    }
    const TGridRect oldSelection = Selection();
    FCurrent = {aCol, aRow};
    if (moveAnchor || !(FOptions & goRangeSelect) || (FOptions & goRowSelect))
        FAnchor = FCurrent;
    // An editor that does not always show closes when the cell changes: with the mode off,
    // UpdateEdit at the end hides it.
    if (!(FOptions & goAlwaysShowEditor))
        FEditorMode = false;
    if (show)
        ClampInView(FCurrent);
    // A changed selection can affect many cells, so everything is repainted; otherwise the one
    // cell is enough.
    if (oldSelection != Selection())
        Invalidate();
    else
        InvalidateCell(aCol, aRow);
    // Comes after the scrolling, so that the editor is placed where the cell now stands.
    UpdateEdit();
}

void TCustomGrid::ClampInView(const TGridCoord &cell)
{
    TAxis cols = ColAxis();
    TAxis rows = RowAxis();
    const auto firstFor = [](TAxis &axis, int index) {
        // A fixed cell shows at any scroll position, so nothing needs to move for it.
        if (index < axis.Fixed)
            return axis.First;
        if (index < axis.First)
            return index;
        // Scroll forward until index shows whole (or is the first scrolled one).
        int first = axis.First;
        // Example: First is 2, index is 6 and three cells fit whole. From 2 and 3 the cell is not
        // among them; from 4 the cells 4, 5 and 6 show, so 4 is returned. A cell larger than the
        // room ends up first. Only the local axis is changed while trying.
        while (first < index) {
            axis.First = first;
            if (axis.FullyShown() > index - first)
                break;
            ++first;
        }
        return first;
    };
    SetTopLeft(firstFor(cols, cell.X), firstFor(rows, cell.Y));
}

void TCustomGrid::SetLeftCol(int value)
{
    // The check only refuses indexes outside the grid; SetTopLeft still lowers a valid one to the
    // last useful position.
    CheckIndex(value, FColCount, "column");
    SetTopLeft(value, FTopLeft.Y);
}

void TCustomGrid::SetTopRow(int value)
{
    CheckIndex(value, FRowCount, "row");
    SetTopLeft(FTopLeft.X, value);
}

void TCustomGrid::SetTopLeft(int leftCol, int topRow)
{
    // Requests may lie outside the range, as when ModifyScrollBar steps above the first row; they
    // are limited here.
    const int left = std::clamp(leftCol, FFixedCols, ColAxis().MaxFirst());
    const int top = std::clamp(topRow, FFixedRows, RowAxis().MaxFirst());
    if (left == FTopLeft.X && top == FTopLeft.Y)
        return;
    FTopLeft = {left, top};
    SyncScrollBars();
    Invalidate();
    UpdateEdit();
    // Runs the handler last, when position, bars and editor agree.
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TCustomGrid::UpdateScrollRange()
{
    const TGridCoord old = FTopLeft;
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, ColAxis().MaxFirst());
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, RowAxis().MaxFirst());
    // The bars are set even when the position stayed, because the range or the page may have
    // changed. Repainting and notifying depend on a real move.
    SyncScrollBars();
    if (!(old == FTopLeft)) {
        Invalidate();
        TopLeftChanged();
    }
}

void TCustomGrid::SyncScrollBars()
{
    auto *area = qobject_cast<QAbstractScrollArea *>(HandleAllocated() ? Handle() : nullptr);
    if (!area)
        return;
    // Setting range and value makes the bars emit valueChanged; the flag keeps those signals from
    // scrolling the grid.
    FUpdatingScrollBars = true;
    const auto sync = [this](QScrollBar *bar, bool wanted, const TAxis &axis) {
        // The bar counts from the first scrolled cell, so Fixed is subtracted here and added back
        // in ModifyScrollBar. The range must come before the value, which the bar limits to the
        // range it has.
        bar->setRange(0, std::max(0, axis.MaxFirst() - axis.Fixed));
        bar->setPageStep(std::max(1, axis.FullyShown()));
        bar->setSingleStep(1);
        bar->setValue(axis.First - axis.Fixed);
        bar->setTracking(FOptions & goThumbTracking);
        // The bars are forced on or off, never left to Qt, so that they agree with the room
        // ClientRect has subtracted for them.
        return wanted ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    };
    area->setHorizontalScrollBarPolicy(
        sync(area->horizontalScrollBar(), ScrollBarWanted(SB_HORZ), ColAxis()));
    TScrollBarRange custom;
    if (VertScrollRange(custom)) {
        QScrollBar *bar = area->verticalScrollBar();
        bar->setRange(0, std::max(0, custom.Max));
        bar->setPageStep(std::max(1, custom.Page));
        bar->setSingleStep(1);
        bar->setValue(custom.Position);
        bar->setTracking(FOptions & goThumbTracking);
        area->setVerticalScrollBarPolicy(ScrollBarWanted(SB_VERT) ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAlwaysOff);
    } else {
        area->setVerticalScrollBarPolicy(
            sync(area->verticalScrollBar(), ScrollBarWanted(SB_VERT), RowAxis()));
    }
    FUpdatingScrollBars = false;
}

bool TCustomGrid::VertScrollRange(TScrollBarRange &range) const
{
    Q_UNUSED(range);
    // The grid has no range of its own here. An override that returns true must fill range; the
    // vertical bar then follows it instead of the rows and shows when Max is above zero.
    return false;
}

void TCustomGrid::ModifyScrollBar(int bar, unsigned scrollCode, int pos)
{
    const TAxis axis = bar == SB_VERT ? RowAxis() : ColAxis();
    // At least one cell, so that paging moves even when no cell fits whole.
    const int page = std::max(1, axis.FullyShown());
    int first = axis.First;
    switch (scrollCode) {
    case SB_LINEUP:
        --first;
        break;
    case SB_LINEDOWN:
        ++first;
        break;
    case SB_PAGEUP:
        first -= page;
        break;
    case SB_PAGEDOWN:
        first += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        first = axis.Fixed + pos;
        break;
    case SB_TOP:
        first = axis.Fixed;
        break;
    // May lie past the last useful position; SetTopLeft brings it back to MaxFirst.
    case SB_BOTTOM:
        first = axis.Count - 1;
        break;
    default:
        return;
    }
    if (bar == SB_VERT)
        SetTopLeft(FTopLeft.X, first);
    else
        SetTopLeft(first, FTopLeft.Y);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TCustomGrid::Invalidate()
{
    // Only asks Qt for a paint later, so several changes in a row end in one paint. Repaint below
    // paints at once, and only when the viewport is visible.
    if (FViewport)
        FViewport->update();
}

void TCustomGrid::Repaint()
{
    if (FViewport && FViewport->isVisible())
        FViewport->repaint();
}

void TCustomGrid::InvalidateCell(int aCol, int aRow)
{
    const QRect r = CellRect(aCol, aRow);
    // Widened by the line width so that the line after the cell is painted again too. A cell out
    // of view has an empty rectangle and costs nothing.
    if (FViewport && !r.isEmpty())
        FViewport->update(r.adjusted(0, 0, FGridLineWidth, FGridLineWidth));
}

void TCustomGrid::InvalidateRow(int aRow)
{
    const QRect r = CellRect(std::min(FFixedCols, FColCount - 1), aRow);
    if (FViewport && !r.isEmpty())
        FViewport->update(QRect(0, r.y(), ClientRect().width(), r.height() + FGridLineWidth));
}

void TCustomGrid::InvalidateCol(int aCol)
{
    const QRect r = CellRect(aCol, std::min(FFixedRows, FRowCount - 1));
    if (FViewport && !r.isEmpty())
        FViewport->update(QRect(r.x(), 0, r.width() + FGridLineWidth, ClientRect().height()));
}

bool TCustomGrid::IsActiveControl() const
{
    if (Focused())
        return true;
    // With the focus in the editor the grid still counts as active, so the current cell stays
    // marked and a click does not pull the focus away first.
    return FInplaceEdit && FInplaceEdit->Focused();
}

void TCustomGrid::DrawFixedFace(const QRect &rect)
{
    TCanvas *canvas = Canvas();
    if (FDrawingStyle == gdsGradient) {
        const QColor top = ColorToQColor(FGradientStartColor);
        const QColor bottom = ColorToQColor(FGradientEndColor);
        canvas->Paint([&](QPainter &p) {
            QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
            gradient.setColorAt(0, top);
            gradient.setColorAt(1, bottom);
            p.fillRect(rect, gradient);
        });
        return;
    }
    canvas->Brush()->SetColor(FFixedColor);
    canvas->FillRect(rect);
    if (FDrawingStyle == gdsClassic)
        canvas->DrawEdge(rect, BDR_RAISEDINNER, BF_RECT);
}

void TCustomGrid::Paint()
{
    TCanvas *canvas = Canvas();
    const QRect client = ClientRect();
    // An empty clip rectangle is taken to mean that everything is to be painted.
    const QRect clip = canvas->ClipRect().isEmpty() ? client : canvas->ClipRect();
    const TAxis cols = ColAxis();
    const TAxis rows = RowAxis();
    const TGridRect selection = Selection();
    const bool active = IsActiveControl();
    const TColor fontColor = Font()->Color();

    const std::vector<int> shownCols = cols.Shown();
    const std::vector<int> shownRows = rows.Shown();
    int y = 0;
    for (int r : shownRows) {
        const int height = rows.Size(r);
        int x = 0;
        for (int c : shownCols) {
            const int width = cols.Size(c);
            const QRect cell(x, y, width, height);
            // Advanced before the clip test, since a skipped cell still takes its place in the
            // row.
            x += width + cols.LineAfter(c);
            if (!cell.intersects(clip))
                continue;
            TGridDrawState state;
            const bool fixed = c < cols.Fixed || r < rows.Fixed;
            if (fixed)
                state |= gdFixed;
            if (!fixed && active && c == FCurrent.X && r == FCurrent.Y)
                state |= gdFocused;
            if (!fixed && selection.Contains(c, r))
                state |= gdSelected;
            // Set anew for each cell, because the cell before it or its handler may have changed
            // the canvas font.
            canvas->Font()->Assign(Font());
            if (FDefaultDrawing) {
                // The focused cell is not highlighted within the selection, unless
                // goDrawFocusSelected or goRowSelect asks for it.
                const bool highlight =
                    (state & gdSelected) &&
                    (!(state & gdFocused) || (FOptions & (goDrawFocusSelected | goRowSelect)));
                if (fixed) {
                    DrawFixedFace(cell);
                } else {
                    canvas->Brush()->SetColor(highlight ? clHighlight : Color());
                    canvas->FillRect(cell);
                }
                if (highlight)
                    canvas->Font()->SetColor(clHighlightText);
                else
                    canvas->Font()->SetColor(fontColor);
                // Set again after the face is filled, so that text drawn in DrawCell gets the
                // cell's own background. On a gradient the brush is cleared, or that background
                // would cover it.
                canvas->Brush()->SetColor(fixed ? FFixedColor : highlight ? clHighlight : Color());
                if (fixed && FDrawingStyle == gdsGradient)
                    canvas->Brush()->SetStyle(bsClear);
            }
            DrawCell(c, r, cell, state);
            // Undoes the clear style and whatever style a handler left. The focus rectangle
            // follows the cell's content so that it lies on top, and is left out while the editor
            // covers the cell.
            canvas->Brush()->SetStyle(bsSolid);
            if (FDefaultDrawing && (state & gdFocused) && !(FOptions & goRowSelect) &&
                !EditorVisible())
                canvas->DrawFocusRect(cell);
        }
        y += height + rows.LineAfter(r);
    }
    DrawLines(client, shownCols, shownRows);
}

void TCustomGrid::DrawLines(const QRect &client, const std::vector<int> &shownCols,
                            const std::vector<int> &shownRows)
{
    // Lines and the area past the last cell, drawn after the cells so that a cell drawn too
    // wide by its owner does not cover them.
    TCanvas *canvas = Canvas();
    const TAxis cols = ColAxis();
    const TAxis rows = RowAxis();
    const TColor fixedLine = FDrawingStyle == gdsClassic ? clBlack : TColor(0xA0A0A0);
    const TColor cellLine = CellLineColor();
    const auto lineColor = [&](bool fixed) { return fixed ? fixedLine : cellLine; };

    int bottom = 0;
    for (int r : shownRows)
        bottom += rows.Span(r);
    int right = 0;
    for (int c : shownCols)
        right += cols.Span(c);
    // The lines must not run past the last cell, nor outside the client area when that cell is cut
    // off.
    bottom = std::min(bottom, client.height());
    right = std::min(right, client.width());
    const int fixedBottom = std::min(bottom, rows.FixedExtent());
    const int fixedRight = std::min(right, cols.FixedExtent());
    int x = 0;
    for (int c : shownCols) {
        x += cols.Size(c);
        const int line = cols.LineAfter(c);
        if (line > 0) {
            // A column's line is drawn in two pieces: across the fixed rows it has the fixed
            // colour, and below them the colour depends on whether the column is fixed. The rows
            // are treated the same way further down.
            canvas->Brush()->SetColor(lineColor(true));
            canvas->FillRect(QRect(x, 0, line, fixedBottom));
            canvas->Brush()->SetColor(lineColor(c < cols.Fixed));
            canvas->FillRect(QRect(x, fixedBottom, line, bottom - fixedBottom));
        }
        x += line;
    }
    int y = 0;
    for (int r : shownRows) {
        y += rows.Size(r);
        const int line = rows.LineAfter(r);
        if (line > 0) {
            canvas->Brush()->SetColor(lineColor(true));
            canvas->FillRect(QRect(0, y, fixedRight, line));
            canvas->Brush()->SetColor(lineColor(r < rows.Fixed));
            canvas->FillRect(QRect(fixedRight, y, right - fixedRight, line));
        }
        y += line;
    }
    // The viewport is not erased beforehand, so the space beyond the cells must be filled here.
    // The right strip has the full height and the lower one ends at right, so the two do not
    // overlap.
    canvas->Brush()->SetColor(Color());
    if (right < client.width())
        canvas->FillRect(QRect(right, 0, client.width() - right, client.height()));
    if (bottom < client.height())
        canvas->FillRect(QRect(0, bottom, right, client.height() - bottom));
}

void TCustomGrid::DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state)
{
    // The base grid has no content of its own; with default drawing on, Paint has already filled
    // the cell.
    if (OnDrawCell)
        OnDrawCell(this, aCol, aRow, rect, state);
}

// ---------------------------------------------------------------------------------------------
// Reactions

bool TCustomGrid::SelectCell(int aCol, int aRow)
{
    // Without a handler each cell may be selected; a handler refuses by setting the variable to
    // false.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, aCol, aRow, canSelect);
    return canSelect;
}

void TCustomGrid::ColumnMoved(int fromIndex, int toIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
}

void TCustomGrid::RowMoved(int fromIndex, int toIndex)
{
    if (OnRowMoved)
        OnRowMoved(this, fromIndex, toIndex);
}

void TCustomGrid::FixedCellClick(int aCol, int aRow)
{
    if (OnFixedCellClick)
        OnFixedCellClick(this, aCol, aRow);
}

// Called before a column drag starts. An override may refuse it by returning false or change
// origin, which MouseDown then keeps as the column to move.
bool TCustomGrid::BeginColumnDrag(int &origin, int &destination, const QPoint &mousePt)
{
    Q_UNUSED(origin);
    Q_UNUSED(destination);
    Q_UNUSED(mousePt);
    return true;
}

// Called when the column is dropped. MouseUp moves it only if this returns true and the
// destination, which an override may change, is another scrolled column.
bool TCustomGrid::EndColumnDrag(int &origin, int &destination, const QPoint &mousePt)
{
    Q_UNUSED(origin);
    Q_UNUSED(destination);
    Q_UNUSED(mousePt);
    return true;
}

void TCustomGrid::MoveColRow(bool isColumn, int fromIndex, int toIndex)
{
    const int count = isColumn ? FColCount : FRowCount;
    CheckIndex(fromIndex, count, isColumn ? "column" : "row");
    CheckIndex(toIndex, count, isColumn ? "column" : "row");
    if (fromIndex == toIndex)
        return;
    // Written while the indexes still name the cell the text was typed in.
    if (EditorVisible())
        UpdateText();
    // The size travels with its column or row. An empty list has nothing to move.
    std::vector<int> &sizes = isColumn ? FColWidths : FRowHeights;
    if (!sizes.empty())
        MoveItem(sizes, fromIndex, toIndex);
    // Lets descendants move their data along, which must happen before UpdateEdit reads the cell
    // again.
    if (isColumn)
        ColumnMoved(fromIndex, toIndex);
    else
        RowMoved(fromIndex, toIndex);
    // FCurrent keeps its index, but other content may stand there now; without this the editor
    // would go on showing the old text.
    FInplaceCell = {-1, -1};
    UpdateEdit();
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Editor

TInplaceEdit *TCustomGrid::CreateEditor()
{
    return new TInplaceEdit(this);
}

bool TCustomGrid::CanEditShow() const
{
    // All of these must hold at once. FEditorMode is only the wish to edit; the options and the
    // design state can still prevent it.
    return (FOptions & goEditing) && !(FOptions & goRowSelect) && FEditorMode &&
           !(ComponentState() & csDesigning);
}

bool TCustomGrid::CanEditModify() const
{
    return true;
}

bool TCustomGrid::CanEditAcceptKey(QChar key) const
{
    Q_UNUSED(key);
    return true;
}

QString TCustomGrid::GetEditText(int aCol, int aRow)
{
    QString value;
    if (OnGetEditText)
        OnGetEditText(this, aCol, aRow, value);
    return value;
}

void TCustomGrid::SetEditText(int aCol, int aRow, const QString &value)
{
    if (OnSetEditText)
        OnSetEditText(this, aCol, aRow, value);
}

QString TCustomGrid::GetEditMask(int aCol, int aRow)
{
    QString value;
    if (OnGetEditMask)
        OnGetEditMask(this, aCol, aRow, value);
    return value;
}

TEditStyle TCustomGrid::GetEditStyle(int aCol, int aRow)
{
    Q_UNUSED(aCol);
    Q_UNUSED(aRow);
    return esSimple;
}

bool TCustomGrid::EditorVisible() const
{
    return FInplaceEdit && FInplaceEdit->Visible();
}

void TCustomGrid::SetEditorMode(bool value)
{
    if (value) {
        ShowEditor();
        // Puts the cursor at the end of the text instead of leaving it selected, so that F2
        // continues the text while plain typing replaces it.
        if (FInplaceEdit)
            FInplaceEdit->Deselect();
    } else {
        HideEditor();
    }
}

void TCustomGrid::ShowEditor()
{
    if (!(FOptions & goEditing) || (FOptions & goRowSelect))
        return;
    // Must be set before UpdateEdit, which shows nothing while the mode is off.
    FEditorMode = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor()
{
    FEditorMode = false;
    if (!FInplaceEdit)
        return;
    // The text has to be written before FInplaceCell is reset, as UpdateText needs to know the
    // cell.
    if (FInplaceEdit->Visible())
        UpdateText();
    // Read before hiding, because a hidden widget loses the focus. It is then given back to the
    // grid so that the keys keep working there.
    const bool hadFocus = FInplaceEdit->Focused();
    FInplaceEdit->Hide();
    FInplaceCell = {-1, -1};
    if (hadFocus && HandleAllocated())
        Handle()->setFocus(Qt::OtherFocusReason);
    InvalidateCell(FCurrent.X, FCurrent.Y);
}

void TCustomGrid::ShowEditorChar(QChar ch)
{
    // Read before ShowEditor, which makes the editor visible and would hide the difference between
    // opening it and typing into an open one.
    const bool wasShowing = EditorVisible();
    ShowEditor();
    // The editor may stay hidden, for instance when the options forbid it or the cell lies out of
    // view; the character is then dropped.
    if (!EditorVisible())
        return;
    if (FInplaceEdit->IsMasked()) {
        // The character goes through the mask over the whole cell, as if typed in the editor.
        FInplaceEdit->SelectAll();
        if (!FInplaceEdit->ReadOnly())
            FInplaceEdit->TypeMasked(ch);
        return;
    }
    if (wasShowing) {
        // An editor already open (a character the grid got while its editor had no focus, as
        // from an on-screen pad) takes it in place of its selection, as typed into it.
        const QString text = FInplaceEdit->Text();
        const int start = FInplaceEdit->SelStart();
        // Example: "abcd" with "bc" selected and the character x gives "axd".
        FInplaceEdit->SetText(text.left(start) + ch + text.mid(start + FInplaceEdit->SelLength()));
    } else {
        FInplaceEdit->SetText(QString(ch));
    }
    FInplaceEdit->Deselect();
    // SetText does not mark the editor as modified, and UpdateText would otherwise write nothing.
    FInplaceEdit->SetModified(true);
    UpdateText();
}

void TCustomGrid::UpdateText()
{
    // Writes to FInplaceCell and not to FCurrent, since the two differ while the current cell
    // moves. The modified mark stays set, so SetEditText can receive the same text more than once.
    if (!FInplaceEdit || FInplaceCell.X < 0 || !FInplaceEdit->Modified())
        return;
    SetEditText(FInplaceCell.X, FInplaceCell.Y, FInplaceEdit->Text());
}

void TCustomGrid::InvalidateEditor()
{
    // With no cell on record UpdateEdit loads the text afresh. Text typed but not yet written is
    // dropped, as UpdateText skips a negative cell.
    FInplaceCell = {-1, -1};
    UpdateEdit();
}

void TCustomGrid::UpdateEdit()
{
    // The state asks for no editor: write the text, hide it, forget its cell, and give the focus
    // back to the grid if the editor had it.
    if (!FEditorMode || !CanEditShow()) {
        if (FInplaceEdit && FInplaceEdit->Visible()) {
            UpdateText();
            const bool hadFocus = FInplaceEdit->Focused();
            FInplaceEdit->Hide();
            FInplaceCell = {-1, -1};
            if (hadFocus && HandleAllocated())
                Handle()->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // The editor is made when first needed and then kept, serving one cell after another.
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        FInplaceEdit->FGrid = this;
        FInplaceEdit->SetParent(this);
    }
    // Loading only for another cell keeps half-typed text intact when the grid is scrolled or
    // resized.
    const bool reloaded = !(FInplaceCell == FCurrent);
    if (reloaded) {
        FInplaceCell = FCurrent;
        FInplaceEdit->UpdateContents();
    }
    // A cell that shows in part gets a smaller editor. One out of view hides it but keeps
    // FInplaceCell, so the same text returns when the cell is scrolled back.
    const QRect cell = CellRect(FCurrent.X, FCurrent.Y) & ClientRect();
    if (cell.isEmpty()) {
        FInplaceEdit->Hide();
        return;
    }
    // The focus moves to the editor only if the grid itself has it, so a refresh does not take it
    // from another control.
    const bool wasActive = Focused();
    FInplaceEdit->Move(cell);
    // A cell's text opens selected, so that what the user types replaces it.
    if (reloaded)
        FInplaceEdit->SelectAll();
    if (wasActive && FInplaceEdit->HandleAllocated())
        FInplaceEdit->Handle()->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Input

bool TCustomGrid::WantsKey(WORD key) const
{
    // Tab is the grid's only under goTabs and Enter only under goEditing; for other keys it makes
    // no claim.
    if (key == VK_TAB)
        return FOptions & goTabs;
    if (key == VK_RETURN)
        return FOptions & goEditing;
    return false;
}

void TCustomGrid::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (key == 0)
        return;
    const bool ctrl = shift & ssCtrl;
    const bool rowSelect = FOptions & goRowSelect;
    const int page = std::max(1, VisibleRowCount());
    TGridCoord target = FCurrent;
    switch (key) {
    case VK_UP:
        --target.Y;
        break;
    case VK_DOWN:
        ++target.Y;
        break;
    case VK_LEFT:
        if (rowSelect)
            SetTopLeft(FTopLeft.X - 1, FTopLeft.Y);
        else
            --target.X;
        break;
    case VK_RIGHT:
        if (rowSelect)
            SetTopLeft(FTopLeft.X + 1, FTopLeft.Y);
        else
            ++target.X;
        break;
    // A page may lead past either end; the clamp after the switch brings the row back inside.
    case VK_PRIOR:
        target.Y -= page;
        break;
    case VK_NEXT:
        target.Y += page;
        break;
    case VK_HOME:
        if (ctrl || rowSelect)
            target.Y = FFixedRows;
        else
            target.X = FFixedCols;
        break;
    case VK_END:
        if (ctrl || rowSelect)
            target.Y = FRowCount - 1;
        else
            target.X = FColCount - 1;
        break;
    case VK_TAB: {
        if (!(FOptions & goTabs))
            return;
        // Columns without a tab stop are passed over; a full round without one stays put.
        for (int tries = 0; tries < FColCount; ++tries) {
            // Running off one side goes on at the other: Tab in the last column leads to the first
            // scrolled column of the next row, Shift+Tab in the first one to the last column of
            // the row before.
            if (shift & ssShift) {
                if (--target.X < FFixedCols) {
                    target.X = FColCount - 1;
                    --target.Y;
                }
            } else if (++target.X >= FColCount) {
                target.X = FFixedCols;
                ++target.Y;
            }
            if (TabStops(target.X))
                break;
        }
        // Past the first or last row, or without any tab stop, the method leaves key as it is, so
        // it does not count as used.
        if (target.Y < FFixedRows || target.Y >= FRowCount || !TabStops(target.X))
            return;
        break;
    }
    case VK_F2:
        SetEditorMode(true);
        key = 0;
        return;
    default:
        return;
    }
    target.X = std::clamp(target.X, FFixedCols, FColCount - 1);
    target.Y = std::clamp(target.Y, FFixedRows, FRowCount - 1);
    // Shift with a movement key leaves the anchor in place and so extends the selection. With Tab
    // it means backwards instead.
    const bool extend = (shift & ssShift) && key != VK_TAB && (FOptions & goRangeSelect);
    // Without Shift the call is made even for the same cell, because it shrinks a larger selection
    // to that cell.
    if (!(target == FCurrent) || !extend)
        FocusCell(target.X, target.Y, !extend);
    key = 0;
}

void TCustomGrid::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    if (key.isNull() || !(FOptions & goEditing))
        return;
    if (key == QLatin1Char('\r')) {
        // Enter opens the editor when it is not showing and closes it when it is. If it always
        // shows, the key is only used up.
        if (!(FOptions & goAlwaysShowEditor))
            SetEditorMode(!FEditorMode || !EditorVisible());
        key = QChar();
        return;
    }
    // Typing a character opens the editor with it; control characters below 32 do not.
    if (key.unicode() >= 32 && CanEditAcceptKey(key)) {
        ShowEditorChar(key);
        key = QChar();
    }
}

void TCustomGrid::DoExit()
{
    if (EditorVisible())
        UpdateText();
    TCustomControl::DoExit();
    // The current cell looks different without the focus, so it must be painted again.
    Invalidate();
}

int TCustomGrid::SizingEdge(int x, int y, int &index) const
{
    // Near the right edge of a column within the fixed rows, or the bottom edge of a row
    // within the fixed columns: 1 for a column, 2 for a row, 0 for none.
    constexpr int grip = 3;
    const TAxis cols = ColAxis();
    const TAxis rows = RowAxis();
    if ((FOptions & goColSizing) && y >= 0 && y < rows.FixedExtent()) {
        int start = 0;
        for (int c : cols.Shown()) {
            start += cols.Size(c);
            // Example: for an edge at 64 the positions 61 to 67 count. The first edge within reach
            // wins, and index is written only when one is found.
            if (std::abs(x - start) <= grip) {
                index = c;
                return 1;
            }
            start += cols.LineAfter(c);
        }
    }
    if ((FOptions & goRowSizing) && x >= 0 && x < cols.FixedExtent()) {
        int start = 0;
        for (int r : rows.Shown()) {
            start += rows.Size(r);
            if (std::abs(y - start) <= grip) {
                index = r;
                return 2;
            }
            start += rows.LineAfter(r);
        }
    }
    return 0;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Skipped when the editor has the focus, since the grid counts as active then.
    if (!IsActiveControl() && CanFocus() && HandleAllocated())
        SetFocus();
    // The second press of a double click does not start anything here; it is only passed to the
    // base class.
    if (button == mbLeft && !(shift & ssDouble)) {
        int index = -1;
        const int edge = SizingEdge(x, y, index);
        if (edge != 0) {
            FGridState = edge == 1 ? gsColSizing : gsRowSizing;
            FSizingIndex = index;
            // The start of the cell, from which MouseMove works out the new size as the distance
            // to the mouse.
            FSizingPos = edge == 1 ? ColAxis().Position(index) : RowAxis().Position(index);
        } else {
            const TGridCoord cell = MouseCoord(x, y);
            if (cell.X >= 0) {
                const bool fixedRow = cell.Y < FFixedRows;
                const bool fixedCol = cell.X < FFixedCols;
                if (fixedRow || fixedCol) {
                    FMoveFrom = -1;
                    // Headings of scrolled columns can be dragged, and so can those of scrolled
                    // rows below; a corner cell, fixed in both directions, starts no move.
                    if (fixedRow && !fixedCol && (FOptions & goColMoving)) {
                        int origin = cell.X;
                        int destination = cell.X;
                        if (BeginColumnDrag(origin, destination, QPoint(x, y))) {
                            FGridState = gsColMoving;
                            FMoveFrom = origin;
                        }
                    } else if (fixedCol && !fixedRow && (FOptions & goRowMoving)) {
                        FGridState = gsRowMoving;
                        FMoveFrom = cell.Y;
                    }
                } else if ((FOptions & goEditing) && cell == FCurrent) {
                    ShowEditor();
                } else {
                    const bool extend = (shift & ssShift) && (FOptions & goRangeSelect);
                    MoveCurrent(cell.X, cell.Y, !extend, true);
                    if (FOptions & goAlwaysShowEditor)
                        ShowEditor();
                    // From now until the button is released, MouseMove extends the selection from
                    // the anchor set here.
                    if (FOptions & goRangeSelect)
                        FGridState = gsSelecting;
                }
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    switch (FGridState) {
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(x, y);
        // Outside the cells both parts are -1 and fail the comparison, so the selection stays. The
        // anchor is not moved.
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows && !(cell == FCurrent))
            MoveCurrent(cell.X, cell.Y, false, true);
        break;
    }
    case gsColSizing:
        // Left of the column's start this is negative, which StoreSize turns into zero and so
        // hides the column.
        SetColWidths(FSizingIndex, x - FSizingPos);
        break;
    case gsRowSizing:
        SetRowHeights(FSizingIndex, y - FSizingPos);
        break;
    default: {
        // While nothing is being sized or selected, the cursor shows whether an edge is within
        // reach.
        int index = -1;
        const int edge = SizingEdge(x, y, index);
        if (FViewport)
            FViewport->setCursor(edge == 1   ? Qt::SplitHCursor
                                 : edge == 2 ? Qt::SplitVCursor
                                             : CursorShapeFor(Cursor()));
        break;
    }
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The state is copied and reset first, so that the hooks and handlers called below already
    // find the grid at rest.
    const TGridState state = FGridState;
    FGridState = gsNormal;
    const TGridCoord cell = MouseCoord(x, y);
    if (state == gsColMoving && FMoveFrom >= 0) {
        int origin = FMoveFrom;
        // Dropped on a fixed cell or outside the cells, the column stays where it was, unless
        // EndColumnDrag sets another destination.
        int destination = cell.X >= FFixedCols ? cell.X : origin;
        if (EndColumnDrag(origin, destination, QPoint(x, y)) && destination != origin &&
            destination >= FFixedCols && destination < FColCount)
            MoveColumn(origin, destination);
    } else if (state == gsRowMoving && FMoveFrom >= 0) {
        if (cell.Y >= FFixedRows && cell.Y != FMoveFrom)
            MoveRow(FMoveFrom, cell.Y);
    }
    if (button == mbLeft && state != gsColSizing && state != gsRowSizing && cell.X >= 0 &&
        (cell.X < FFixedCols || cell.Y < FFixedRows)) {
        const bool colClick = cell.Y < FFixedRows && (FOptions & goFixedColClick);
        const bool rowClick = cell.X < FFixedCols && (FOptions & goFixedRowClick);
        // After a press that could have moved a column, only a release over that same column
        // counts as a click.
        if ((colClick || rowClick) && !(state == gsColMoving && cell.X != FMoveFrom))
            FixedCellClick(cell.X, cell.Y);
    }
    FMoveFrom = -1;
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TCustomGrid::DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // The wheel moves the current cell by one row, and the view follows through FocusCell. At
    // either end nothing moves, yet the result is true, so the wheel counts as used.
    const int target = wheelDelta < 0 ? FCurrent.Y + 1 : FCurrent.Y - 1;
    if (target >= FFixedRows && target < FRowCount)
        FocusCell(FCurrent.X, target, true);
    return true;
}

bool TCustomGrid::QtEvent(QWidget *widget, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // The frame and the scroll bars are Qt's; the cells go on the viewport.
        if (widget != FViewport)
            return false;
        QPainter painter(widget);
        PaintClient(painter, static_cast<QPaintEvent *>(event)->rect() & ClientRect());
        return true;
    }
    // The viewport can change size on its own, so the limits and the editor are adjusted here.
    // Returning false leaves the event to Qt as well.
    if (widget == FViewport && event->type() == QEvent::Resize) {
        UpdateScrollRange();
        UpdateEdit();
        return false;
    }
    return TCustomControl::QtEvent(widget, event);
}

void TCustomGrid::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // Takes apart what ScrollWParam put together. Scroll messages end here; the focus messages
        // below only mark the cell for painting and still go to the base class.
        const auto code = static_cast<unsigned>(message.WParam & 0xFFFF);
        const auto pos = static_cast<int>(message.WParam >> 16);
        ModifyScrollBar(message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, code, pos);
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateCell(FCurrent.X, FCurrent.Y);
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// TStringGrid

TStringGrid::TStringGrid(TComponent *owner)
    : TDrawGrid(owner)
{
    // One slot for each row, null until a cell in it is written, so a large empty grid costs
    // little.
    FRows.resize(static_cast<size_t>(RowCount()));
}

TStringGrid::~TStringGrid() = default;

const TStringGrid::TCell *TStringGrid::FindCell(int aCol, int aRow) const
{
    // The check throws for any index outside the grid. A null result means a valid cell that has
    // never been written.
    if (aCol < 0 || aCol >= ColCount() || aRow < 0 || aRow >= RowCount())
        throw EListError(QStringLiteral("Grid cell (%1, %2) out of range (%3 x %4)")
                             .arg(aCol)
                             .arg(aRow)
                             .arg(ColCount())
                             .arg(RowCount()));
    const auto &row = FRows[static_cast<size_t>(aRow)];
    if (!row || static_cast<size_t>(aCol) >= row->size())
        return nullptr;
    return &(*row)[static_cast<size_t>(aCol)];
}

TStringGrid::TCell &TStringGrid::CellAt(int aCol, int aRow)
{
    // Called only for its range check, which throws before anything is created.
    FindCell(aCol, aRow);
    auto &row = FRows[static_cast<size_t>(aRow)];
    if (!row)
        row = std::make_unique<TRowCells>();
    // A row is made as wide as the grid at once. Resizing can move its cells, so a reference from
    // here must not be kept across such a change.
    if (row->size() <= static_cast<size_t>(aCol))
        row->resize(static_cast<size_t>(ColCount()));
    return (*row)[static_cast<size_t>(aCol)];
}

QString TStringGrid::Cells(int aCol, int aRow) const
{
    const TCell *cell = FindCell(aCol, aRow);
    return cell ? cell->Text : QString();
}

void TStringGrid::SetCells(int aCol, int aRow, const QString &value)
{
    TCell &cell = CellAt(aCol, aRow);
    if (cell.Text == value)
        return;
    cell.Text = value;
    InvalidateCell(aCol, aRow);
    // An editor open on this cell would show the old text and could write it back later, so it is
    // reloaded unless it already shows the value.
    if (EditorMode() && aCol == Col() && aRow == Row() && InplaceEditor() &&
        InplaceEditor()->Text() != value)
        InvalidateEditor();
}

QObject *TStringGrid::Objects(int aCol, int aRow) const
{
    const TCell *cell = FindCell(aCol, aRow);
    return cell ? cell->Object.data() : nullptr;
}

void TStringGrid::SetObjects(int aCol, int aRow, QObject *value)
{
    // Makes the cell if it does not exist yet, even when the value is null.
    CellAt(aCol, aRow).Object = value;
}

void TStringGrid::DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state)
{
    if (DefaultDrawing()) {
        const TCell *cell = FindCell(aCol, aRow);
        // The text starts two pixels inside the cell. The base class runs the OnDrawCell handler
        // afterwards, so the handler can paint over it.
        if (cell && !cell->Text.isEmpty())
            Canvas()->TextRect(rect, rect.x() + 2, rect.y() + 2, cell->Text);
    }
    TDrawGrid::DrawCell(aCol, aRow, rect, state);
}

QString TStringGrid::GetEditText(int aCol, int aRow)
{
    // The handler receives the stored text and may replace what the editor shows without changing
    // the cell.
    QString value = Cells(aCol, aRow);
    if (OnGetEditText)
        OnGetEditText(this, aCol, aRow, value);
    return value;
}

void TStringGrid::SetEditText(int aCol, int aRow, const QString &value)
{
    // Stored directly and not through SetCells, because the text comes from the editor and needs
    // no check for reloading it.
    CellAt(aCol, aRow).Text = value;
    InvalidateCell(aCol, aRow);
    TDrawGrid::SetEditText(aCol, aRow, value);
}

void TStringGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    // ChangeSize has already set the new counts. Rows past the end are dropped with their texts,
    // and new ones start out null.
    FRows.resize(static_cast<size_t>(RowCount()));
    // Cutting the rows keeps old text from coming back if columns are added again. Growing needs
    // no work, since FindCell treats missing cells as empty and CellAt widens a row when it is
    // written.
    if (ColCount() < oldColCount) {
        for (auto &row : FRows) {
            if (row && row->size() > static_cast<size_t>(ColCount()))
                row->resize(static_cast<size_t>(ColCount()));
        }
    }
    TDrawGrid::SizeChanged(oldColCount, oldRowCount);
}

void TStringGrid::ColumnMoved(int fromIndex, int toIndex)
{
    for (auto &row : FRows) {
        if (!row)
            continue;
        // A stored row may be narrower than the grid after columns were added, and MoveItem needs
        // both indexes inside it.
        row->resize(static_cast<size_t>(ColCount()));
        MoveItem(*row, fromIndex, toIndex);
    }
    TDrawGrid::ColumnMoved(fromIndex, toIndex);
}

void TStringGrid::RowMoved(int fromIndex, int toIndex)
{
    // Moves the pointers to the rows, so no cell is copied.
    MoveItem(FRows, fromIndex, toIndex);
    TDrawGrid::RowMoved(fromIndex, toIndex);
}
