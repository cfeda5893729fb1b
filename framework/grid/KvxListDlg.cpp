/*
 * Keeps the rows of a pick-list and runs the modal window that shows them. Execute and
 * ExecutePoint make a window, note it in FDlgForm, have ArrangeListWindow sort, place and fill it,
 * and pass it to RunWindow, which waits for the answer. A sorted Add, a Del by position and the
 * placement setters end in Rearrange, which repeats the last arrangement and does nothing without
 * an open window. The same calls therefore serve before and during a showing.
 */
#include "framework/grid/KvxListDlg.h"

#include "framework/base/MLCtrl32.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

// A list whose spare room grows beyond this gives it back.
constexpr size_t kSpareCapacity = 10;

// Del and Contains match this way, while sorting and sorted insertion count letter case: "Abc" and
// "ABC" are one text here but two places in the order.
bool SameTextIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxListDlgItem

TKvxListDlgItem::~TKvxListDlgItem()
{
    // FObj is a QPointer, so an object already destroyed elsewhere reads as null here and the
    // delete does nothing.
    if (FreeObjOnDestroy)
        delete FObj.data();
}

void TKvxListDlgItem::SetObj(QObject *value)
{
    // Setting the same object again must not reach the delete below, which would free the object
    // about to be kept.
    if (value == FObj)
        return;
    if (FreeObjOnDestroy)
        delete FObj.data();
    FObj = value;
}

// ---------------------------------------------------------------------------------------------
// TKvxListDlg

TKvxListDlg::TKvxListDlg(TComponent *owner)
    : TComponent(owner)
    , FGridFont(std::make_unique<TFont>())
    , FCaption(MLCtrl32 ? MLCtrl32->mlAlege->Text() : QStringLiteral("Alege"))
{}

TKvxListDlg::~TKvxListDlg()
{
    delete FDlgForm.data();
}

int TKvxListDlg::Add(const QString &newItem, QObject *newItemObj)
{
    return Add(std::make_unique<TKvxListDlgItem>(newItem, newItemObj));
}

int TKvxListDlg::Add(std::unique_ptr<TKvxListDlgItem> newItem)
{
    if (!Sorted) {
        FItems.push_back(std::move(newItem));
        // An appended item may break the order, so a later arrangement with Sorted on has to sort
        // again.
        FSortedDone = false;
        return Count() - 1;
    }
    // Adding "D" to B, D, F stops at index 1, so the new item goes before the equal one already
    // there.
    const auto place = std::find_if(FItems.begin(), FItems.end(), [&](const auto &existing) {
        return QString::compare(existing->Display, newItem->Display, Qt::CaseSensitive) >= 0;
    });
    InsertListItem(int(place - FItems.begin()), std::move(newItem));
    Rearrange();
    return -1;
}

void TKvxListDlg::InsertListItem(int index, std::unique_ptr<TKvxListDlgItem> item)
{
    FItems.insert(FItems.begin() + index, std::move(item));
}

void TKvxListDlg::Del(const QString &itemDisplay)
{
    for (int i = 0; i < Count(); ++i)
        if (SameTextIgnoringCase(FItems[size_t(i)]->Display, itemDisplay)) {
            Del(i);
            return;
        }
}

void TKvxListDlg::Del(int iPos)
{
    // On an empty list -1 becomes 0 - 1, still -1, and the range check below returns.
    if (iPos == -1)
        iPos = Count() - 1;
    if (iPos < 0 || iPos >= Count())
        return;
    DeleteListItem(iPos);
    // With room for 32 items, 21 left give room back (32 > 31), while 22 do not (32 > 32 fails).
    if (FItems.capacity() > FItems.size() + kSpareCapacity)
        FItems.shrink_to_fit();
    if (!FDlgForm)
        return;
    // An emptied list ends its window with mrCancel, which RunWindow reads as no choice.
    if (FItems.empty() && AutoCloseIfEmpty)
        FDlgForm->SetModalResult(mrCancel);
    else
        Rearrange();
}

void TKvxListDlg::DeleteListItem(int index)
{
    FItems.erase(FItems.begin() + index);
}

int TKvxListDlg::Contains(const QString &itemDisplay) const
{
    const bool found = std::any_of(FItems.begin(), FItems.end(), [&](const auto &item) {
        return SameTextIgnoringCase(item->Display, itemDisplay);
    });
    return found ? 1 : -1;
}

TKvxListDlgItem *TKvxListDlg::GetItem(int index) const
{
    // The list keeps ownership: the pointer holds only until the item is removed or replaced.
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

std::unique_ptr<TKvxListDlgItem> TKvxListDlg::SetItem(int idx,
                                                      std::unique_ptr<TKvxListDlgItem> item)
{
    if (idx < 0 || idx >= Count())
        return item;
    // After the swap the parameter holds the replaced item, so its ownership passes to the caller.
    std::swap(FItems[size_t(idx)], item);
    return item;
}

void TKvxListDlg::Clear()
{
    FItems.clear();
    FSortedDone = false;
}

template<typename T>
void TKvxListDlg::ChangeArranged(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Rearrange();
}

void TKvxListDlg::SetLeft(int value)
{
    ChangeArranged(FLeft, value);
}

void TKvxListDlg::SetTop(int value)
{
    ChangeArranged(FTop, value);
}

void TKvxListDlg::SetWidth(int value)
{
    ChangeArranged(FWidth, value);
}

void TKvxListDlg::SetHeight(int value)
{
    ChangeArranged(FHeight, value);
}

void TKvxListDlg::SetCaption(const QString &value)
{
    ChangeArranged(FCaption, value);
}

void TKvxListDlg::SetSelectedIndex(int value)
{
    ChangeArranged(FSelectedIndex, value);
}

void TKvxListDlg::SetVisibleItems(int value)
{
    ChangeArranged(FVisibleItems, value);
}

// Uses the width and row height of the last arrangement, so a change made while the window is open
// keeps the sizes given to Execute.
void TKvxListDlg::Rearrange()
{
    ArrangeListWindow(FArrangeWidth, FArrangeRowHeight);
}

void TKvxListDlg::SortListItems()
{
    // Neighbours only, so that items of equal text keep their order.
    bool exchanged = true;
    // Passes repeat until one exchanges nothing: C, A, B becomes A, B, C in the first pass, and
    // the second ends the loop.
    while (exchanged) {
        exchanged = false;
        for (size_t i = 1; i < FItems.size(); ++i)
            if (QString::compare(FItems[i - 1]->Display, FItems[i]->Display, Qt::CaseSensitive) >
                0) {
                std::swap(FItems[i - 1], FItems[i]);
                exchanged = true;
            }
    }
    FSortedDone = true;
}

void TKvxListDlg::ArrangeListWindow(int aWidth, int aDefaultRowHeight)
{
    TKvxListDialogFrm *form = FDlgForm.data();
    if (!form)
        return;
    FArrangeWidth = aWidth;
    FArrangeRowHeight = aDefaultRowHeight;
    // Sorting comes before the cells are filled, because grid rows and item indexes must agree for
    // a chosen row to name the right item.
    if (Sorted && !FSortedDone)
        SortListItems();
    TStringGrid *grid = form->Grid;

    form->SetWidth(aWidth > 0 ? aWidth : FWidth);
    if (aDefaultRowHeight > 0)
        grid->SetDefaultRowHeight(aDefaultRowHeight);
    form->SetLeft(FLeft);
    form->SetTop(FTop);

    const int rowHeight = grid->DefaultRowHeight();
    const int screenHeight = Screen->Height();
    // Rows of 19 with 5 visible items give 21 * 6 + 38 = 164. With FTop 700 on a screen 768 high
    // only 48 remain, which the next step lifts to 2 * 19 + 42 = 80.
    int height = (rowHeight + 2) * (FVisibleItems + 1) + 38;
    if (screenHeight - FTop - 20 < height)
        height = screenHeight - FTop - 20;
    height = std::max(height, 2 * rowHeight + 42);
    if (FVisibleItems != 0)
        form->SetHeight(height);
    // The last lower bound holds also when FVisibleItems is 0 and the height was left alone: rows
    // of 19 need at least 101.
    form->SetHeight(std::max(form->Height(), 3 * rowHeight + 44));

    if (form->Top() + form->Height() > screenHeight) {
        // Puts the window's bottom edge on the control's top edge: top 700, height 101 and a
        // control 24 high give 575, and 575 + 101 = 676 = 700 - 24.
        const int above = form->Top() - form->Height() - FAnchorHeight;
        if (above > 0)
            form->SetTop(above);
        else
            form->SetPosition(poScreenCenter);
    }

    grid->SetRowCount(std::max(1, Count()));
    for (int i = 0; i < Count(); ++i)
        grid->SetCells(1, i, FItems[size_t(i)]->Display);
    // The one row an empty list keeps shows nothing.
    if (Count() == 0)
        grid->SetCells(1, 0, QString());
    if (Count() > 0)
        grid->SetRow(0);
    // Deleting rows can leave the index past the end: index 4 with 3 rows starts again at 0. An
    // index of -1 stays, and the grid keeps row 0.
    if (FSelectedIndex >= grid->RowCount())
        FSelectedIndex = 0;
    if (FSelectedIndex >= 0) {
        grid->SetRow(FSelectedIndex);
        grid->SetTopRow(FSelectedIndex);
    }

    // Measured in the window's font, as the window's canvas would.
    const QFontMetrics metrics(form->Font()->ToQFont());
    int width = aWidth > 0 ? aWidth : FWidth;
    for (const auto &item : FItems)
        width = std::max(width, metrics.horizontalAdvance(item->Display));
    // A text 230 wide against a Width of 192 makes the window 280 wide.
    if (FWidth < width)
        form->SetWidth(width + 50);
    grid->SetColWidths(1, form->Width());

    const TCustomForm *mainForm = Application->MainForm();
    if (mainForm && form->Left() + form->Width() > mainForm->Left() + mainForm->Width()) {
        const int left = form->Left() - form->Width() - FAnchorWidth;
        if (left > 0)
            form->SetLeft(left);
        else
            form->SetPosition(poScreenCenter);
    }
}

int TKvxListDlg::Execute(TControl *control, int aWidth, int aDefaultRowHeight)
{
    std::unique_ptr<TKvxListDialogFrm> form(TForm::Create<TKvxListDialogFrm>(Owner()));
    // Must be set before ArrangeListWindow, which returns at once when FDlgForm is null.
    FDlgForm = form.get();
    FAnchorHeight = 0;
    FAnchorWidth = 0;
    // A list opened from a window that stays on top (the designer's inspector) stays on top
    // too: it would open behind that window.
    if (const TCustomForm *opener = control ? GetParentForm(control) : nullptr;
        opener && opener->FormStyle() == fsStayOnTop)
        form->SetFormStyle(fsStayOnTop);
    if (control && control->Parent()) {
        FAnchorHeight = control->Height();
        FAnchorWidth = control->Width();
        // The point is the control's lower left corner, taken in its parent's coordinates and
        // turned into screen ones.
        const QPoint below = control->Parent()->ClientToScreen(
            QPoint(control->Left(), control->Top() + control->Height()));
        FLeft = below.x();
        FTop = below.y();
    } else {
        form->SetPosition(poScreenCenter);
    }
    ArrangeListWindow(aWidth, aDefaultRowHeight);
    form->Dlg = this;
    form->SetCaption(FCaption);
    form->Grid->Font()->Assign(FGridFont.get());
    if (OnBeforeShowDlg)
        OnBeforeShowDlg(this);
    return RunWindow(std::move(form));
}

int TKvxListDlg::ExecutePoint(const QPoint &point)
{
    std::unique_ptr<TKvxListDialogFrm> form(TForm::Create<TKvxListDialogFrm>(Application.Get()));
    FDlgForm = form.get();
    FAnchorHeight = 0;
    FAnchorWidth = 0;
    FLeft = point.x();
    FTop = point.y();
    ArrangeListWindow(0, 0);
    form->Dlg = this;
    form->Grid->Font()->Assign(FGridFont.get());
    return RunWindow(std::move(form));
}

int TKvxListDlg::RunWindow(std::unique_ptr<TKvxListDialogFrm> form)
{
    int picked = -1;
    if (form->ShowModal() == mrOk) {
        picked = form->Selection;
        // Only mrOk stores the row, so a cancelled showing leaves the earlier selection for the
        // next one.
        FSelectedIndex = picked;
    }
    form.reset();
    FDlgForm = nullptr;
    FArrangeWidth = 0;
    FArrangeRowHeight = 0;
    return picked;
}

void TKvxListDlg::ListItemChosen(int row)
{
    // The handler runs before the removal, while row still names the chosen item.
    if (OnItemSelect)
        OnItemSelect(this, row);
    if (AutoRemoveOnSelect)
        Del(row);
}

TBitmap *TKvxListDlg::GlyphBuffer()
{
    // Made at the first request and reused for later rows; the dialog owns it.
    if (!FGlyphBuffer)
        FGlyphBuffer = std::make_unique<TBitmap>(12, 12);
    return FGlyphBuffer.get();
}
