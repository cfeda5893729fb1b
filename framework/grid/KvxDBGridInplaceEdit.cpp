/*
 * Edits the current cell of a grid in place and paints the cells whose text is chosen rather than
 * typed. UpdateContents prepares the state for a newly entered cell (read-only flag, button width,
 * pick position, margins, background), and the key, mouse and paint handlers then rely on it.
 * Values the editor works out itself go through ApplyOwnText to the grid, while a choice from the
 * pick list is written straight to the field by ListChosen. FCanvas carries the background colour
 * from ApplyBackground to Paint, so its brush has to survive each repaint. Opening the record
 * behind a code cell starts in MouseDown and ends in the data module found by ShowLookupRecord.
 */
#include "framework/grid/KvxDBGridInplaceEdit.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxColors.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBFilterMath.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/SmarComp.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/Field.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/IniFiles.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Clipbrd.h"

#include <QEvent>
#include <QPainter>
#include <QScopeGuard>

namespace KvxDBGridEdit {

bool IsDateType(TFieldType type)
{
    return type == ftDate || type == ftDateTime || type == ftTimeStamp;
}

bool IsDecimalType(TFieldType type)
{
    return type == ftFloat || type == ftBCD || type == ftFMTBcd;
}

bool IsFloatOrFMTBcd(TFieldType type)
{
    return type == ftFloat || type == ftFMTBcd;
}

// A sign counts as an operator too, so "-5" gives true just as "2-5" does.
bool HoldsOperator(const QString &text)
{
    return text.contains(u'+') || text.contains(u'-') || text.contains(u'*') || text.contains(u'/');
}

// The error flag is tested before the value is used. Only a product or quotient is rounded, since
// a division such as 10/3 has no end of decimals; a plain sum keeps the decimals it was typed
// with.
std::optional<QString> ComputeText(const QString &text)
{
    bool error = false;
    bool hasMulDiv = false;
    long double value = KvxDBFilterMath::EvaluateExpression(text, error, hasMulDiv);
    if (error)
        return std::nullopt;
    if (hasMulDiv)
        value = KvxDBFilterMath::RoundTo(CalcDecimals, value);
    return KvxDBFilterMath::FormatNumber(value);
}

} // namespace KvxDBGridEdit

namespace {

// The system's width of a vertical scroll bar: the button of a cell.
constexpr int StandardButtonWidth = 16;

// A code field the record jump can follow: a BCD or FMTBcd value other than 0.
bool IsCodeValue(const TField *field)
{
    // Tests the pointer first, so callers may pass the result of a failed field search. A float
    // field does not count as a code here, even when it holds a whole number.
    return field && (field->DataType() == ftBCD || field->DataType() == ftFMTBcd) &&
           field->AsLargeInt() != 0;
}

// The number a double-clicked text holds, written with either decimal mark.
std::optional<double> ReadOperand(QString text)
{
    // Thousand separators must go before the decimal marks are unified, or they would turn into
    // decimal marks themselves. With "." for thousands and "," for decimals, "1.234,5" becomes
    // "1234,5" and reads as 1234.5.
    text.remove(FormatSettings.ThousandSeparator);
    text.replace(u',', FormatSettings.DecimalSeparator);
    text.replace(u'.', FormatSettings.DecimalSeparator);
    double value = 0;
    if (!TryStrToFloat(text, value))
        return std::nullopt;
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TKvxDBGridInplaceEdit::TKvxDBGridInplaceEdit(TComponent *owner)
    : TInplaceEditList(owner)
    , FLookupSource(std::make_unique<TDataSource>(nullptr))
    , FCanvas(std::make_unique<TCanvas>())
{
    if (!ParentFont())
        Font()->SetHeight(-11);
}

// Defined here and not in the header, because the unique_ptr members need the complete TDataSource
// and TCanvas types to destroy them, and the header only declares those.
TKvxDBGridInplaceEdit::~TKvxDBGridInplaceEdit() = default;

// Gives nullptr both without a grid and for a grid of another class, so callers test the result
// before using it.
TKvxDBCustomGrid *TKvxDBGridInplaceEdit::KvxGrid() const
{
    return qobject_cast<TKvxDBCustomGrid *>(Grid());
}

TKvxDBColumn *TKvxDBGridInplaceEdit::CurrentColumn() const
{
    TKvxDBCustomGrid *grid = KvxGrid();
    if (!grid)
        return nullptr;
    // The selected index is checked against both ends of the column list, so a grid without a
    // valid selection gives nullptr instead of a bad access.
    const int dataCol = grid->SelectedIndex();
    return dataCol >= 0 && dataCol < grid->Columns()->Count() ? grid->Column(dataCol) : nullptr;
}

// Without a grid or a data set the answer is false, so the handlers that start with this test go
// on and have to check for the grid themselves.
bool TKvxDBGridInplaceEdit::ControlsDisabled() const
{
    const TKvxDBCustomGrid *grid = KvxGrid();
    const TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    return dataSet && dataSet->ControlsDisabled();
}

QRect TKvxDBGridInplaceEdit::ButtonRect() const
{
    if (EditStyle() == esSimple)
        return {};
    // The button hugs the right edge: an editor 80 pixels wide with a 16-pixel button gives x = 64
    // and width 16. In a lookup-only column FButtonWidth is the column's width, so the button
    // takes the whole cell.
    return QRect(Width() - FButtonWidth, 0, FButtonWidth, Height());
}

void TKvxDBGridInplaceEdit::AddWiz()
{
    TKvxDBCustomGrid::AddWizLine(this, EKeysBuffer, Hint());
}

// EditCanModify is asked only when the editor is not read-only, and its refusal leaves the text as
// it was. Text and modified flag are both set before UpdateText, so the grid finds them in place
// when it is told of the change.
void TKvxDBGridInplaceEdit::ApplyOwnText(const QString &text)
{
    if (!ReadOnly() && !EditCanModify())
        return;
    SetText(text);
    SetModified(true);
    if (TKvxDBCustomGrid *grid = KvxGrid())
        grid->UpdateText();
}

// ---------------------------------------------------------------------------------------------
// Taking over a cell

void TKvxDBGridInplaceEdit::UpdateContents()
{
    TKvxDBCustomGrid *grid = KvxGrid();
    if (!grid || grid->Columns()->Count() == 0)
        return;
    // KeyDown looks at this flag and hands keys straight to the base class while a cell is being
    // taken over. The guard lowers it on every way out, an exception included; left raised, it
    // would switch off the special keys for good.
    FInUpdateContents = true;
    const auto reset = qScopeGuard([this] { FInUpdateContents = false; });
    // The base class goes first because its read-only decision is combined with the column's
    // below. The fields reset after it would otherwise carry the pressed state, button width and
    // pick position of the previous cell into this one.
    TInplaceEditList::UpdateContents();
    FPressed = false;
    FButtonWidth = StandardButtonWidth;
    FPickIndex = -1;
    TKvxDBColumn *column = CurrentColumn();
    if (!column)
        return;
    // The toolkit's refusal (a record that cannot change) stays.
    SetReadOnly(ReadOnly() || column->ReadOnly());
    Font()->Assign(column->Font());
    // Both styles forbid typing, but only lookup-only widens the button to the column. This must
    // come before ApplyTextRect, which takes the margin from FButtonWidth.
    switch (column->ButtonStyle()) {
    case cbsLookupOnly:
        FButtonWidth = column->Width();
        SetReadOnly(true);
        break;
    case cbsComboOnly:
        SetReadOnly(true);
        break;
    default:
        break;
    }
    if (ReadOnly())
        FCanvas->Brush()->SetColor(clWhite);
    // Starts the closed-list position at the entry matching the cell's text, so that the Down key
    // moves on from there.
    if (EditStyle() == esPickList)
        FPickIndex = KvxDBGridRoutines::IndexOfText(Text(), column->PickList());
    ApplyTextRect();
    ApplyBackground();
    Invalidate();
}

void TKvxDBGridInplaceEdit::BoundsChanged()
{
    TInplaceEditList::BoundsChanged();
    ApplyTextRect();
}

void TKvxDBGridInplaceEdit::ApplyTextRect()
{
    if (!KvxDBCtrl32Global::g_Interactive)
        return;
    // With a 16-pixel button the right margin is 2 + 16 = 18, which keeps typed text from running
    // under the button; without a button it is 2.
    const int button = EditStyle() != esSimple ? FButtonWidth : 0;
    SetTextMargins(QMargins(2, 2, 2 + button, 0));
}

void TKvxDBGridInplaceEdit::ApplyBackground()
{
    const TKvxDBColumn *column = CurrentColumn();
    if (!column)
        return;
    TColor color = column->Color();
    // A colour field that cannot be read leaves the column's colour.
    try {
        if (const TField *colorField = column->FieldForColor)
            color = LightenColor(static_cast<TColor>(colorField->AsLargeInt()), 20);
    } catch (const std::exception &) {
    }
    // The colour is set twice because two painters use it: Paint takes the brush colour as
    // background for cells it draws whole, and the line editor uses its own for typed text.
    FCanvas->Brush()->SetColor(color);
    SetTextBackground(color);
}

// ---------------------------------------------------------------------------------------------
// The pick list

void TKvxDBGridInplaceEdit::DropDown()
{
    if (ControlsDisabled())
        return;
    // The row count is set only while the list is closed, so a call with the list already open
    // does not resize it.
    if (const TKvxDBColumn *column = CurrentColumn(); column && !ListVisible())
        SetDropDownRows(column->DropDownRows());
    // The grid fills the list with the display part of each entry.
    TInplaceEditList::DropDown();
}

void TKvxDBGridInplaceEdit::CloseUp(bool accept)
{
    AddWiz();
    TInplaceEditList::CloseUp(accept);
}

void TKvxDBGridInplaceEdit::ListChosen(bool accept)
{
    AddWiz();
    // Index and text are taken while the list is still up, before HideList below.
    const int index = ListItemIndex();
    const QString value = ListItemText();
    if (ListVisible() && accept && index >= 0 && ScriptRecorderOn) {
        // Records the choice as keys that reach it from the top of the list: index 2 gives
        // "[Home][Down][Down][Enter]".
        QString keys = QStringLiteral("[Home]");
        for (int i = 0; i < index; ++i)
            keys += QStringLiteral("[Down]");
        if (TKvxDBCustomGrid *grid = KvxGrid())
            grid->KeysBuffer += keys + QStringLiteral("[Enter]");
    }
    HideList();
    Invalidate();
    TKvxDBColumn *column = CurrentColumn();
    TField *field = column ? column->Field() : nullptr;
    // EditCanModify stands last so that the data set is asked for permission only when there is a
    // real choice to write; a cancelled list leaves the record alone.
    if (!accept || index < 0 || !field || !EditCanModify())
        return;
    FPickIndex = index;
    // A translating column shows one text and stores another value, so the choice is turned back
    // through the pick list, with the position counted from 1. Other columns store the chosen text
    // as it is.
    if (column->GetTranslateValue())
        KvxDBGridRoutines::LookupFieldValue(field, value, index + 1, column->PickList());
    else
        field->SetText(value);
    // The field holds the choice now: the cell shows it, with nothing left to write.
    SetText(value);
    SetModified(false);
}

// ---------------------------------------------------------------------------------------------
// Clicks

void TKvxDBGridInplaceEdit::Click()
{
    StartTiming(QStringLiteral("*EditButtonClick"));
    if (ControlsDisabled())
        return;
    // The touch-screen call is made only for cells that can be changed and have a plain or
    // pick-list style; ellipsis cells are left out. The base class gets the click in either case.
    const TKvxDBColumn *column = CurrentColumn();
    if (TouchMode && column && !column->NotTouchMode && !ReadOnly() && Enabled() &&
        (EditStyle() == esSimple || EditStyle() == esPickList))
        if (TKvxDBCustomGrid *grid = KvxGrid())
            grid->DoLikeTouchScreen();
    TInplaceEditList::Click();
}

void TKvxDBGridInplaceEdit::DblClick()
{
    TKvxDBCustomGrid *grid = KvxGrid();
    auto *form = grid ? qobject_cast<TKvxForm *>(grid->EditForm) : nullptr;
    const TField *field = grid ? grid->SelectedField() : nullptr;
    // With the calculator shown, the field's text goes to the clipboard whether or not it is a
    // number. A number is also handed over as an operand and ends the double click there; other
    // text falls through to the normal handling.
    if (ShownSmartComp(form) && field) {
        const QString text = field->Text();
        Clipboard()->SetAsText(text);
        if (!text.isEmpty()) {
            if (const std::optional<double> operand = ReadOperand(text)) {
                form->AddOperand(*operand);
                return;
            }
        }
    }
    TInplaceEditList::DblClick();
}

// The grid carries out the action. Ctrl+Enter in an ellipsis cell, Enter in a chosen cell without
// a pick list and a mouse click on an ellipsis button all end here.
void TKvxDBGridInplaceEdit::EditButtonClick()
{
    if (ControlsDisabled())
        return;
    if (TKvxDBCustomGrid *grid = KvxGrid())
        static_cast<TCustomDBGrid *>(grid)->EditButtonClick();
}

// ---------------------------------------------------------------------------------------------
// Keys

void TKvxDBGridInplaceEdit::KeyDown(WORD &key, TShiftState shift)
{
    if (ControlsDisabled())
        return;
    TKvxDBCustomGrid *grid = KvxGrid();
    if (ScriptRecorderOn && key == VK_RETURN && grid)
        grid->KeysBuffer += QStringLiteral("[Enter]");
    if (FInUpdateContents) {
        TInplaceEditList::KeyDown(key, shift);
        return;
    }
    if (key == VK_F4 || key == VK_F5) {
        SendToGrid(key, shift);
        return;
    }
    TKvxDBColumn *column = CurrentColumn();
    const TKvxDBColumnButtonStyle style = column ? column->ButtonStyle() : cbsNone;
    if (style == cbsComboOnly || style == cbsLookupOnly) {
        KeyDownChosenCell(key, shift, column);
        return;
    }
    // An empty cell counts as wholly selected, since 0 == 0. In both cases the arrow, Home, End
    // and Tab keys go to the grid; once the caret stands inside the text they move within it
    // instead.
    const bool wholeSelected = SelLength() == Text().size();
    if (style == cbsNone && wholeSelected &&
        (key == VK_TAB || key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT)) {
        SendToGrid(key, shift);
        return;
    }
    if (key == VK_RETURN && (shift & ssCtrl) && EditStyle() == esEllipsis) {
        EditButtonClick();
        // The Enter must not type a line break into the cell or reach the grid as a post.
        KvxDBGridRoutines::DiscardMessage(this, WM_CHAR);
        key = 0;
        return;
    }
    TInplaceEditList::KeyDown(key, shift);
}

// Combo-only and lookup-only cells: their text is chosen, never typed, so the editing keys
// move through the grid or the pick list.
void TKvxDBGridInplaceEdit::KeyDownChosenCell(WORD &key, TShiftState shift, TKvxDBColumn *column)
{
    const bool ctrl = shift & ssCtrl;
    const bool withList = EditStyle() == esPickList;
    const int count = column->PickList()->Count();
    switch (key) {
    case VK_TAB:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_DELETE:
        SendToGrid(key, shift);
        return;
    case VK_RETURN:
        // Consumed here, so the toolkit makes no character of it; one already queued goes too.
        KvxDBGridRoutines::DiscardMessage(this, WM_CHAR);
        key = 0;
        if (withList)
            DropDown();
        else
            EditButtonClick();
        return;
    case VK_HOME:
        if (withList) {
            // Only the remembered position moves; nothing is written to the field until an entry
            // is chosen from the list.
            FPickIndex = 0;
            key = 0;
        } else {
            SendToGrid(key, shift);
        }
        return;
    case VK_DOWN:
        // With 3 entries and FPickIndex at -1, presses of Down go to 0, 1 and 2; the next one
        // finds no further entry and goes to the base class. An empty list fails the test at once,
        // as -1 is not below -1.
        if (withList && FPickIndex < count - 1) {
            ++FPickIndex;
            key = 0;
        } else {
            TInplaceEditList::KeyDown(key, {});
        }
        return;
    // Ctrl+Insert and Ctrl+C copy. Without Ctrl these keys are swallowed as well, since nothing
    // can be typed here.
    case VK_INSERT:
    case 'C':
        if (ctrl)
            CopyDisplayText(column);
        key = 0;
        return;
    default:
        TInplaceEditList::KeyDown(key, {});
        return;
    }
}

void TKvxDBGridInplaceEdit::CopyDisplayText(TKvxDBColumn *column)
{
    // The clipboard keeps what it had when the text cannot be read.
    try {
        const TField *field = column->Field();
        if (!field)
            return;
        // Copies what the user sees rather than what is stored: in a translating column the stored
        // value is replaced by its display text from the pick list.
        QString text = field->DisplayText();
        if (column->GetTranslateValue())
            KvxDBGridRoutines::LookupDisplayText(field, text, column->PickList());
        Clipboard()->SetAsText(text);
    } catch (const std::exception &) {
    }
}

// Text that does not evaluate stays in the cell unchanged.
bool TKvxDBGridInplaceEdit::EvaluateText()
{
    const std::optional<QString> computed = KvxDBGridEdit::ComputeText(Text());
    if (!computed)
        return false;
    ApplyOwnText(*computed);
    return true;
}

void TKvxDBGridInplaceEdit::KeyPress(QChar &key)
{
    if (ControlsDisabled())
        return;
    TKvxDBCustomGrid *grid = KvxGrid();
    const TField *field = grid ? grid->SelectedField() : nullptr;
    const TKvxDBColumn *column = CurrentColumn();
    if (!field) {
        TInplaceEditList::KeyPress(key);
        return;
    }
    const TFieldType type = field->DataType();
    const bool decimal = KvxDBGridEdit::IsDecimalType(type);
    // The column test is part of isDate, so the date branches below may use column without testing
    // it again.
    const bool isDate = KvxDBGridEdit::IsDateType(type) && column;
    if (key == u'.' && decimal)
        key = FormatSettings.DecimalSeparator;
    // Enter turns "2*3" into 6 and then carries on as a normal Enter. "=" is only a command and is
    // dropped even when the text does not evaluate.
    if ((key == u'\r' || key == u'=') && decimal) {
        EvaluateText();
        if (key == u'=') {
            key = QChar();
            return;
        }
    }
    // In a date laid out as "dd.mm.yyyy" positions 2 to 10 run from the end of the day to the end
    // of the year. Keys are dropped there, while the day (0 and 1) and the time (from 11) can
    // still be typed.
    if (isDate && column->MonthYearReadOnly && SelStart() >= 2 && SelStart() <= 10) {
        key = QChar();
        return;
    }
    // Before the key is typed (a masked cell types it at once): the key then lands in the
    // completed date, where the caret was.
    if (isDate && column->DefaultMonthYear)
        CompleteDefaultMonthYear();
    const bool floatOrFMTBcd = KvxDBGridEdit::IsFloatOrFMTBcd(type);
    if (floatOrFMTBcd && (key == u'*' || key == u'/'))
        // Typed as they are: the field would refuse them, the sum is computed when written.
        return;
    // Saved because the base class may replace a selection while handling the key. With "2*3"
    // fully selected, typing 4 would lose the expression; putting the text back and deselecting
    // keeps it, and the key, still not null, is added to it.
    const QString before = Text();
    TInplaceEditList::KeyPress(key);
    if (floatOrFMTBcd && !key.isNull() && (before.contains(u'*') || before.contains(u'/'))) {
        // An expression is extended at its end, whatever was selected.
        SetText(before);
        Deselect();
    }
}

void TKvxDBGridInplaceEdit::CompleteDefaultMonthYear()
{
    const QString text = Text();
    // Works only while month and year are both still blank: the 7 characters from position 3 must
    // be two spaces, a dot and four spaces. Anything already typed there is left alone, and the
    // length test rejects texts too short to hold a full date.
    if (text.size() <= 9 || text.mid(3, 7) != QLatin1String("  .    "))
        return;
    const int caret = SelStart();
    // Replacing the text moves the caret, so it is put back on leaving, for the pending key to
    // land where the user was typing.
    const auto restore = qScopeGuard([this, caret] { SetCaretPos(caret); });
    // A blank time part, with nothing but its colon, becomes midnight; a pure date has no time
    // part and gets none.
    QString time = text.mid(10, 6);
    if (time.trimmed() == QLatin1String(":"))
        time = QStringLiteral(" 00:00");
    // The month is padded to two digits to fit the mask: with DefaultMonth 3 and DefaultYear 2024,
    // "05.  .    " becomes "05.03.2024". A day not yet typed stays blank.
    ApplyOwnText(text.left(2) + u'.' + QStringLiteral("%1").arg(DefaultMonth, 2, 10, QChar(u'0')) +
                 u'.' + QString::number(DefaultYear) + time);
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool TKvxDBGridInplaceEdit::QtEvent(QWidget *widget, QEvent *event)
{
    // A lookup-only cell is one button: dragging over it selects nothing.
    if (event->type() == QEvent::MouseMove && widget == Handle()) {
        const TKvxDBColumn *column = CurrentColumn();
        if (column && column->ButtonStyle() == cbsLookupOnly)
            return true;
    }
    return TInplaceEditList::QtEvent(widget, event);
}

// Combo-only cells are covered by the read-only test, because UpdateContents makes them read-only.
bool TKvxDBGridInplaceEdit::AllowsSelection() const
{
    const TKvxDBColumn *column = CurrentColumn();
    return !ReadOnly() && !(column && column->ButtonStyle() == cbsLookupOnly);
}

void TKvxDBGridInplaceEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (ControlsDisabled())
        return;
    const bool inButton = ButtonRect().contains(x, y);
    // When a record was opened the press ends here; otherwise it continues to the base class as an
    // ordinary right press.
    if (button == mbRight && inButton && EditStyle() == esEllipsis &&
        ShowRecordOfCell(button, x, y))
        return;
    // A press on the button while the list is open closes it without taking a choice. Otherwise
    // the button is drawn sunken until MouseUp, and a pick list opens already on the press, not on
    // the release.
    if (button == mbLeft && inButton) {
        if (ListVisible()) {
            CloseUp(false);
        } else {
            FPressed = true;
            Invalidate();
            if (EditStyle() == esPickList)
                DropDown();
        }
    }
    TInplaceEditList::MouseDown(button, shift, x, y);
}

void TKvxDBGridInplaceEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const bool wasPressed = FPressed;
    // Cleared on any release, even one outside the button, or the button would stay drawn as
    // pressed.
    if (FPressed) {
        FPressed = false;
        Invalidate();
    }
    if (button == mbLeft && EditStyle() == esEllipsis && (wasPressed || !FPressed) &&
        ButtonRect().contains(x, y))
        EditButtonClick();
    TInplaceEditList::MouseUp(button, shift, x, y);
}

bool TKvxDBGridInplaceEdit::ShowRecordOfCell(TMouseButton, int, int)
{
    TKvxDBCustomGrid *grid = KvxGrid();
    TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    if (!dataSet || grid->ConfigState)
        return false;
    auto *ownModule = qobject_cast<TKvxDBModule *>(dataSet->Owner());
    TKvxDBColumn *column = CurrentColumn();
    // Needs a data set owned by a data module and a lookup-only column; anything else returns
    // false and MouseDown goes on.
    if (!ownModule || !column || column->ButtonStyle() != cbsLookupOnly)
        return false;
    if (column->FieldName().toUpper() == QLatin1String("DENOBIECT")) {
        if (dataSet->FindField(QStringLiteral("CodObiect"))) {
            // The plain press, without the grid's pop-up menu.
            TComponent *popup = grid->PopupMenu();
            // The base class sees the press while the grid has no pop-up menu. The guard puts the
            // menu back at the end of this block, before the record is shown, and does so even if
            // the press throws.
            grid->SetPopupMenu(nullptr);
            const auto restore = qScopeGuard([grid, popup] { grid->SetPopupMenu(popup); });
            TInplaceEditList::MouseDown(mbRight, {}, 0, 0);
        }
        grid->ShowObjectRecord(column);
        // True also keeps MouseDown from passing the same press to the base class a second time.
        return true;
    }
    return grid->ShowLookupRecord(column);
}

bool TKvxDBCustomGrid::ShowLookupRecord(TKvxDBColumn *column)
{
    TDataSet *dataSet = DataSet();
    auto *ownModule = dataSet ? qobject_cast<TKvxDBModule *>(dataSet->Owner()) : nullptr;
    if (!ownModule || !column || ConfigState)
        return false;
    TField *field = column->Field();
    // Every failure below leaves the press a plain one: a broken or incomplete pick-list text
    // opens nothing.
    try {
        if (!column->LookupSource())
            return false;
        // A field without a usable code is let through only when the column does not translate and
        // its pick list has text, since that text may name another field that holds the code.
        if (!IsCodeValue(field) &&
            (column->GetTranslateValue() || column->PickList()->Count() == 0))
            return false;
        auto *connection = qobject_cast<TKvxDBDataConnection *>(column->LookupSource());
        TKvxDBModule *module = connection ? connection->Module() : nullptr;
        // A lookup into the grid's own module is refused unless that module is in master browsing.
        if (!module || (module == ownModule && !module->MasterBrowsing()))
            return false;
        TField *keyField = field;
        QString lookupName = column->LookupField();
        // When the lookup is not fully set on the column, the pick-list text is read as ini text.
        // Under [ShowRecord], CodeField names the field holding the code, and LookupField the
        // field to search by; if LookupField is left out, the CodeField name serves for both.
        if (column->LookupField().isEmpty() || column->LookupDisplay().isEmpty()) {
            TMemIniFile ini{QString()};
            ini.SetStrings(column->PickList()->Text().split(u'\n'));
            const QString codeName =
                ini.ReadString(QStringLiteral("ShowRecord"), QStringLiteral("CodeField"), {});
            keyField = codeName.isEmpty() ? nullptr : dataSet->FindField(codeName);
            if (!IsCodeValue(keyField))
                return false;
            lookupName = ini.ReadString(QStringLiteral("ShowRecord"), QStringLiteral("LookupField"),
                                        codeName);
        }
        // The field can still be null here: a column without a field but with pick-list text
        // passes the first test, and a complete lookup setting skips the ini branch.
        if (!keyField)
            return false;
        module->ShowRecord(keyField->AsLargeInt(), lookupName);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TKvxDBGridInplaceEdit::DoEnter()
{
    // Starts each stay in the editor with an empty buffer, so keys from an earlier one do not show
    // up in the next recorder line.
    EKeysBuffer.clear();
    TInplaceEditList::DoEnter();
}

void TKvxDBGridInplaceEdit::DoExit()
{
    TInplaceEditList::DoExit();
}

// ---------------------------------------------------------------------------------------------
// Painting

bool TKvxDBGridInplaceEdit::PaintsWholeCell() const
{
    const TKvxDBColumn *column = CurrentColumn();
    if (!column)
        return false;
    const TKvxDBColumnButtonStyle style = column->ButtonStyle();
    return style == cbsComboOnly || style == cbsLookupOnly || ReadOnly();
}

// The column must have a field; Paint checks that before calling. Columns that can be typed into
// give the editor's own text, which includes what is not written yet, while the others read the
// field or its cached lookup text.
QString TKvxDBGridInplaceEdit::DisplayText(TKvxDBColumn *column) const
{
    TField *field = column->Field();
    const TKvxDBColumnButtonStyle style = column->ButtonStyle();
    QString text;
    if (style == cbsNone || style == cbsComboEdit || style == cbsLookupEdit)
        text = Text();
    else if (column->IsLookupBtn())
        text = column->CachedLookupText(field);
    else
        text = field->DisplayText();
    if (column->GetTranslateValue()) {
        // A value the list cannot read keeps its own text.
        try {
            KvxDBGridRoutines::LookupDisplayText(field, text, column->PickList());
        } catch (const std::exception &) {
        }
    }
    return text;
}

void TKvxDBGridInplaceEdit::PaintCell(QPainter &painter, const QRect &clip)
{
    // The painter belongs to the caller and is only borrowed, so the canvas lets go of it on every
    // way out, exceptions included.
    FCanvas->Attach(&painter, clip);
    const auto detach = qScopeGuard([this] { FCanvas->Detach(); });
    Paint(*FCanvas);
}

void TKvxDBGridInplaceEdit::Paint(TCanvas &canvas)
{
    const QRect client(0, 0, Width(), Height());
    TKvxDBColumn *column = CurrentColumn();
    TKvxDBCustomGrid *grid = KvxGrid();
    if (column && grid) {
        const bool wholeCell = PaintsWholeCell();
        // Taken from the brush set by ApplyBackground. The order below is fill, button, text: the
        // text comes last because in a lookup-only cell the button covers everything.
        const TColor background = canvas.Brush()->Color();
        if (wholeCell)
            canvas.FillRect(client);
        // A column whose font has the same colour as its background hides its values. The text is
        // replaced by a space, so the value does not show through on the button or on another
        // background.
        const bool sameColor = grid->ForceSameColor || column->Color() == column->Font()->Color();
        QString text = column->Field() ? DisplayText(column) : QString();
        if (EditStyle() != esSimple)
            PaintButton(canvas, column);
        if (sameColor)
            text = QStringLiteral(" ");
        if (wholeCell) {
            QRect rect = Rect(2, 2, Width() - 2, Height() - 2);
            canvas.Font()->Assign(column->Font());
            // The text gives way to the button except in lookup-only cells, where the button is as
            // wide as the column and no room would be left.
            if (EditStyle() != esSimple && column->ButtonStyle() != cbsLookupOnly)
                rect.setRight(rect.right() - FButtonWidth);
            canvas.Brush()->SetColor(background);
            KvxDBGridRoutines::DrawCellText(&canvas, rect, 0, 0, QStringLiteral(" ") + text,
                                            column->Alignment(), column->Hidden());
        }
    }
    // Runs last, so the handler can draw over everything done here; it is called even when there
    // is no current column.
    if (OnPaintInplaceEdit)
        OnPaintInplaceEdit(this, &canvas, client);
}

void TKvxDBGridInplaceEdit::PaintButton(TCanvas &canvas, TKvxDBColumn *column)
{
    const TColor background = canvas.Brush()->Color();
    // The glyph is drawn in black, but Paint reads the brush colour as the cell's background, so
    // the old colour has to come back.
    const auto restoreBrush = qScopeGuard([&] { canvas.Brush()->SetColor(background); });
    QRect button = ButtonRect();
    // Shifts the glyph by one pixel right and down while the button is held, to match the sunken
    // edge.
    const int p = FPressed ? 1 : 0;
    if (FPressed) {
        button = canvas.DrawEdge(button, BDR_SUNKENINNER, BF_LEFT | BF_TOP | BF_ADJUST);
        canvas.DrawEdge(button, BDR_SUNKENOUTER, BF_RIGHT | BF_BOTTOM);
    } else {
        button = canvas.DrawEdge(button, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM | BF_ADJUST);
        canvas.DrawEdge(button, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
    }
    const QRect full = ButtonRect();
    const int c = full.height() / 2 + p - 1;
    canvas.Brush()->SetColor(clBlack);
    canvas.Pen()->SetColor(clBlack);
    if (EditStyle() == esPickList) {
        // The arrow's width is made even so that its tip falls on a whole pixel. A 16-pixel button
        // 20 high gives w = 8 and c = 9: the top edge runs from x 4 to 12 at y 7, and the tip is
        // at (8, 11).
        int w = FButtonWidth - 8;
        if (w % 2 != 0)
            --w;
        const int x = full.left() + 4 + p;
        const int y = full.top() + c - w / 4;
        canvas.Polygon(QPolygon({QPoint(x, y), QPoint(x + w, y), QPoint(x + w / 2, y + w / 2)}));
    } else if (column->ButtonStyle() == cbsLookupEdit) {
        // Three dots of 2 by 2 pixels around the middle: a 16-pixel button gives m = 7 and dots at
        // x 3, 7 and 11.
        const int m = full.width() / 2 + p - 1;
        for (const int left : {m - 4, m, m + 4})
            canvas.FillRect(QRect(full.left() + left, full.top() + c, 2, 2));
    }
}
