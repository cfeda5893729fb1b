// The grid's column sets behind the selector column, the fitting of the columns to the grid's
// width, columns dragged across the selector, the reordering by stored position and showing or
// hiding columns by name or index.

#include "framework/grid/KvxDBGrids.h"

#include <cmath>
#include <vector>

namespace {

// Pixel width of the selector column and of the button in its title. InitSelector and
// ExpandToGridWidth both set the column to it, so a width dragged by hand does not outlast the
// next fitting of a visible selector.
constexpr int SelectorWidth = 14;
// Fitting never narrows a column to 20 px or less in its first pass and never below 20 after;
// switching sets keeps a column at 5 px at least.
constexpr int FitMinWidth = 20;
constexpr int SetMinWidth = 5;

// Principal means carrying neither flag, so a column with no flags set belongs to the principal
// set. Under smsNone each column passes, which lets ExpandToGridWidth fit a grid without sets
// through the same test.
bool InSet(const TKvxDBColumn *column, TSeparatorModeStyle mode)
{
    switch (mode) {
    case smsNone:
        return true;
    case smsPrincipale:
        return !column->IsSecondary() && !column->IsTertiary();
    case smsSecundare:
        return column->IsSecondary();
    case smsTertiare:
        return column->IsTertiary();
    }
    return false;
}

// Shares avail pixels among the candidates: avail / count rounded half to even each, the rest
// a pixel at a time from the first. Without room to share (share <= 0) a candidate that would
// end below firstFloor keeps its width, and what it did not give is then taken a pixel at a
// time, in turns, from the candidates wider than minWidth, never below it. Spare pixels nobody
// may take go to lastColumn; missing pixels nobody can give are left to the scroll bar (a
// column never goes below its minimum, let alone negative).
void ShareWidth(const std::vector<TKvxDBColumn *> &candidates, int avail, int firstFloor,
                int minWidth, TKvxDBColumn *lastColumn)
{
    const int count = int(candidates.size());
    if (count == 0)
        return;
    // Ten spare pixels for four columns give rint(2.5) = 2 and a rest of 2, so they grow by 3, 3,
    // 2 and 2. Fourteen give rint(3.5) = 4 and a rest of -2, so they grow by 3, 3, 4 and 4.
    const int share = int(std::rint(double(avail) / count));
    int rest = avail - count * share;
    std::vector<int> widths;
    widths.reserve(candidates.size());
    for (const TKvxDBColumn *column : candidates)
        widths.push_back(column->Width());
    // The rest is at most half the column count either way, so one pass over the columns uses it
    // up in this branch and nothing is left for lastColumn.
    if (share > 0) {
        for (int &width : widths) {
            width += share;
            if (rest > 0) {
                ++width;
                --rest;
            } else if (rest < 0) {
                --width;
                ++rest;
            }
        }
    } else {
        // With floor 21, minimum 20 and avail -10, widths 30, 30, 21, 40 get a share of -2 and a
        // rest of -2. The third would end at 19, so it stays and the rest becomes -4; the others
        // go to 28, 28 and 38. The turns below then take one pixel from each, ending at 27, 27, 20
        // and 37, ten less in all.
        for (int &width : widths) {
            if (width + share < firstFloor)
                rest += share;
            else
                width += share;
        }
        // A full pass that moves nothing means no candidate is wider than minWidth, and that ends
        // the loop even with a rest still open. Without this flag such a rest would keep it
        // running forever.
        bool moved = true;
        while (rest != 0 && moved) {
            moved = false;
            for (int &width : widths) {
                if (rest == 0)
                    break;
                if (width <= minWidth)
                    continue;
                // The rest can also be positive here: one spare pixel for four columns rounds to a
                // share of 0 and leaves a rest of 1, which goes to the first candidate wider than
                // minWidth.
                const int step = rest < 0 ? -1 : 1;
                width += step;
                rest -= step;
                moved = true;
            }
        }
    }
    for (int i = 0; i < count; ++i)
        if (candidates[i]->Width() != widths[i])
            candidates[i]->SetWidth(widths[i]);
    // This comes after the new widths are written, because lastColumn may itself be a candidate
    // and its Width() must already include its own share.
    if (rest > 0 && lastColumn)
        lastColumn->SetWidth(lastColumn->Width() + rest);
}

// A column shown again takes the width it had while hidden; a column that never had one
// keeps its own rather than showing 0 px wide.
void RestoreWidth(TKvxDBColumn *column)
{
    if (column->InvisibleWidth > 0)
        column->SetWidth(column->InvisibleWidth);
}

// Callers use this as the guard before Column(FSeparatorColumn): the stored index may be -1 or lie
// past the last column, and with smsNone a valid index still counts as no selector.
bool HasSelectorColumn(const TKvxDBCustomGrid *grid)
{
    return grid->SeparatorMode != smsNone && grid->SeparatorColumn() >= 0 &&
           grid->SeparatorColumn() < grid->Columns()->Count();
}

// The grid's width left by the shown columns up to and including the selector.
int WidthAfterSelector(const TKvxDBCustomGrid *grid)
{
    // Each shown column costs its width plus one grid line. The result is negative when these
    // columns alone overrun the grid, and with a selector index of -1 it is the whole net width.
    int avail = grid->Width() - grid->FixDim();
    for (int i = 0; i <= grid->SeparatorColumn() && i < grid->Columns()->Count(); ++i)
        if (const TKvxDBColumn *column = grid->Column(i); column->Visible())
            avail -= column->Width() + grid->ColLineWidth;
    return avail;
}

// The filter cell of the first shown column behind the selector.
int FilterCellAfterSelector(TKvxDBCustomGrid *grid)
{
    // Hidden columns are not counted. With the selector at index 3 and one of the three columns
    // before it hidden, shown is 3 and the result is the start column plus 4.
    int shown = 0;
    for (int i = 0; i <= grid->SeparatorColumn() && i < grid->Columns()->Count(); ++i)
        if (grid->Column(i)->Visible())
            ++shown;
    return grid->GFilterStartCol() + shown + 1;
}

// The filter columns are resized before the cells are cleared, so clearFrom refers to the layout
// after the change.
void FilterRowChanged(TKvxDBCustomGrid *grid, int clearFrom)
{
    grid->ResizeFilterColumns();
    grid->ClearFilterCells(clearFrom);
}

// OldVisible records the choice apart from the current state. Switching sets copies it back into
// Visible, so a column hidden here without updating it would reappear at the next switch.
void SetShown(TKvxDBColumn *column, bool shown)
{
    column->SetVisible(shown);
    column->OldVisible = shown;
    column->SetCanSelect(shown);
}

} // namespace

void TKvxDBCustomGrid::SetSeparatorColumn(int value)
{
    if (value == FSeparatorColumn)
        return;
    const bool designing = ComponentState() & csDesigning;
    const int count = Columns()->Count();
    // The former selector gets its look back before the index changes, since FSeparatorColumn is
    // the only way to find it. This happens in design mode only; at run time the old column keeps
    // its selector styling.
    if (designing && FSeparatorColumn >= 0 && FSeparatorColumn < count) {
        TKvxDBColumn *old = Column(FSeparatorColumn);
        old->SetColor(OldSelectorColor);
        old->SetWidth(OldSelectorWidth);
        old->SetReadOnly(false);
        old->Title()->ButtonProps()->SetActive(OldSelectorBtnActive);
        old->OnTitleButtonClick = {};
    }
    // The index is stored even when it is out of range, which is how -1 comes to mean no selector.
    // It must be set before InitSelector, which reads it.
    FSeparatorColumn = value;
    if (value < 0 || value >= count)
        return;
    TKvxDBColumn *column = Column(value);
    // The look is saved before InitSelector overwrites colour-independent settings such as the
    // width and the title button; saved later, the selector's own values would be restored.
    if (designing) {
        OldSelectorColor = column->Color();
        OldSelectorWidth = column->Width();
        OldSelectorBtnActive = column->Title()->ButtonProps()->Active();
    }
    column->SetDynamicWidth(false);
    InitSelector();
}

// Can be called repeatedly, as it only assigns fixed values to the current selector. It does
// nothing while SeparatorMode is smsNone, so the mode has to be set first.
void TKvxDBCustomGrid::InitSelector()
{
    if (!HasSelectorColumn(this))
        return;
    TKvxDBColumn *column = Column(FSeparatorColumn);
    column->SetCanSelect(true);
    column->SetVisible(true);
    column->OldVisible = true;
    column->SetAlignment(taCenter);
    column->SetButtonStyle(cbsNone);
    column->SetDynamicWidth(false);
    column->SetExpanded(false);
    column->SetReadOnly(true);
    column->Title()->SetAlignment(taCenter);
    TKvxDBColumnTitleCtrlProps *props = column->Title()->ButtonProps();
    props->SetActive(true);
    props->SetAlign(alRight);
    props->Font()->SetStyle(props->Font()->Style() | fsBold);
    props->SetAlignment(taRightJustify);
    props->SetCtrlType(ctctButton);
    props->SetCaption(QString());
    props->SetLeft(0);
    props->SetTop(0);
    props->SetWidth(SelectorWidth);
    props->SetHeight(10);
    props->SetShowHint(true);
    column->Title()->SetCaption(QString());
    // The remembered width is set along with the real one, so that a later RestoreWidth gives the
    // selector 14 px and not a width from its time as an ordinary column.
    column->InvisibleWidth = SelectorWidth;
    column->SetWidth(SelectorWidth);
    // The handler holds the grid through a QPointer, which turns null when the grid is destroyed,
    // so a late click does nothing.
    column->OnTitleButtonClick = [grid = QPointer<TKvxDBCustomGrid>(this)](QObject *) {
        if (grid)
            grid->ShowHideSecundaryColls();
    };
    InitSeparatorHint();
}

// Reads SeparatorMode and the two FShow flags, so it has to run after they are settled. On the
// principal set with neither flag raised the hint is empty.
void TKvxDBCustomGrid::InitSeparatorHint()
{
    if (!HasSelectorColumn(this))
        return;
    QString hint;
    if (FShowSecundary && SeparatorMode != smsSecundare)
        hint = QStringLiteral("Coloane#SECUNDARE#<F3>");
    else if (FShowTertiary && SeparatorMode != smsTertiare)
        hint = QStringLiteral("Coloane#TERTIARE#<F3>");
    else if (SeparatorMode != smsPrincipale)
        hint = QStringLiteral("Coloane#PRINCIPALE#<F3>");
    Column(FSeparatorColumn)->Title()->ButtonProps()->SetHint(hint);
}

// The FShow flags hold the set that the next call will show; neither raised means the principal
// set. With columns in all three sets, successive calls go principal, secondary, tertiary and back
// to principal. Each call uses up the flags, then raises the one for the following step from the
// counts made by ResetVisibleColls.
void TKvxDBCustomGrid::ShowHideSecundaryColls()
{
    if ((ComponentState() & csDesigning) || !HasSelectorColumn(this))
        return;
    // Measured before the loop, which changes only columns behind the selector and subtracts those
    // it shows from this figure.
    int avail = WidthAfterSelector(this);
    const TSeparatorModeStyle target = FShowSecundary  ? smsSecundare
                                       : FShowTertiary ? smsTertiare
                                                       : smsPrincipale;
    SeparatorMode = target;
    const int count = Columns()->Count();
    std::vector<TKvxDBColumn *> candidates;
    for (int i = FSeparatorColumn + 1; i < count; ++i) {
        TKvxDBColumn *column = Column(i);
        if (InSet(column, target)) {
            // A column of the target set returns only if OldVisible says so; one the user has
            // hidden stays hidden.
            column->SetVisible(column->OldVisible);
            if (column->Visible()) {
                RestoreWidth(column);
                avail -= column->Width() + ColLineWidth;
            }
            if (column->DynamicWidth() && column->OldVisible)
                candidates.push_back(column);
        } else {
            // Only a visible column has its width recorded. One already hidden keeps the
            // InvisibleWidth it holds, ready for RestoreWidth.
            if (column->Visible())
                column->InvisibleWidth = column->Width();
            column->SetVisible(false);
        }
    }
    ShareWidth(candidates, avail, SetMinWidth, SetMinWidth, Column(count - 1));
    // Both flags are cleared after the target was read from them, so the switch below starts clean
    // and raises at most one.
    FShowSecundary = FShowTertiary = false;

    switch (target) {
    case smsSecundare:
        if (TertiaryCount > 0)
            FShowTertiary = true;
        else if (PrincipalCount == 0)
            FShowSecundary = true;
        break;
    case smsTertiare:
        // With no principal columns behind the selector the cycle skips that set: it goes to the
        // secondary one, or stays on the tertiary one if there is no other.
        if (PrincipalCount == 0) {
            if (SecondaryCount < 1)
                FShowTertiary = true;
            else
                FShowSecundary = true;
        }
        break;
    default:
        if (SecondaryCount > 0)
            FShowSecundary = true;
        else if (TertiaryCount > 0)
            FShowTertiary = true;
        break;
    }

    InitSeparatorHint();
    SetRowHeights();
    FilterRowChanged(this, FilterCellAfterSelector(this));
    if (CanFocus())
        SetFocus();
}

// Clearing both flags is what makes ShowHideSecundaryColls pick the principal set as its target,
// whatever step was due next.
void TKvxDBCustomGrid::HideSecondaryColls()
{
    if (!HasSelectorColumn(this) || SeparatorMode == smsPrincipale)
        return;
    SeparatorMode = smsPrincipale;
    FShowSecundary = FShowTertiary = false;
    ShowHideSecundaryColls();
}

// Rebuilds the set state from the columns themselves: it counts them, finds the selector, picks
// the set to show and raises the flag for the next click. The counts go by OldVisible, since
// Visible is also false for columns whose set is merely not on show.
void TKvxDBCustomGrid::ResetVisibleColls()
{
    PrincipalCount = SecondaryCount = TertiaryCount = 0;
    SetSeparatorColumn(-1);
    const int count = Columns()->Count();
    if (SeparatorMode != smsNone) {
        for (int i = 0; i < count; ++i) {
            const TKvxDBColumn *column = Column(i);
            if (!column->OldVisible)
                continue;
            if (column->IsSecondary())
                ++SecondaryCount;
            else if (column->IsTertiary())
                ++TertiaryCount;
            else
                ++PrincipalCount;
        }
        int selector = -1;
        for (int i = 0; i < count && selector < 0; ++i) {
            TKvxDBColumn *column = Column(i);
            // Columns up to the selector get a fixed width, which keeps them out of the sharing in
            // ExpandToGridWidth.
            column->SetDynamicWidth(false);
            column->SetVisible(column->OldVisible);
            if (column->Visible()) {
                RestoreWidth(column);
                // Shown principal columns up to and including the selector are taken off again, so
                // that PrincipalCount covers only those behind it. Two before it, the selector and
                // three after it, all principal and shown, count 6 and end at 3.
                if (InSet(column, smsPrincipale))
                    --PrincipalCount;
            }
            if (column->IsSelector())
                selector = i;
        }
        FSeparatorColumn = selector;
        if (selector < 0) {
            // The selector column is gone: no sets any more, every column as the user chose.
            SeparatorMode = smsNone;
            PrincipalCount = SecondaryCount = TertiaryCount = 0;
        } else {
            InitSelector();
            FShowSecundary = FShowTertiary = false;
            // The first set with columns behind the selector is shown, in the order principal,
            // secondary, tertiary. If it is the only one, outside the principal case, its own flag
            // is raised so that a click stays on it.
            if (PrincipalCount > 0) {
                SeparatorMode = smsPrincipale;
                if (SecondaryCount > 0)
                    FShowSecundary = true;
                else if (TertiaryCount > 0)
                    FShowTertiary = true;
            } else if (SecondaryCount > 0) {
                SeparatorMode = smsSecundare;
                if (TertiaryCount <= 0)
                    FShowSecundary = true;
                else
                    FShowTertiary = true;
            } else if (TertiaryCount > 0) {
                SeparatorMode = smsTertiare;
                FShowTertiary = true;
            } else {
                SeparatorMode = smsPrincipale;
            }
            for (int i = selector + 1; i < count; ++i) {
                TKvxDBColumn *column = Column(i);
                if (InSet(column, SeparatorMode)) {
                    column->SetVisible(column->OldVisible);
                    RestoreWidth(column);
                } else {
                    column->SetVisible(false);
                }
            }
            InitSeparatorHint();
        }
    }
    SetRowHeights();
    FilterRowChanged(this, FilterCellAfterSelector(this));
}

// A net width of 480 with a selector of 14, a fixed column of 200 and a dynamic one of 100, each
// with a 1 px line, leaves 163, and the dynamic column grows to 263. When the columns overrun the
// grid, avail is negative and the dynamic ones shrink instead.
void TKvxDBCustomGrid::ExpandToGridWidth()
{
    if (CutExpand || FGridWorkingMods.testFlag(gwmAutoResizeOnColChange))
        return;
    int avail = Width() - FFixDim;
    const int count = Columns()->Count();
    std::vector<TKvxDBColumn *> candidates;
    for (int i = 0; i < count; ++i) {
        TKvxDBColumn *column = Column(i);
        if (!column->Visible())
            continue;
        if (column->IsSelector())
            column->SetWidth(SelectorWidth);
        else if (column->Width() < FitMinWidth)
            column->SetWidth(FitMinWidth);
        avail -= column->Width() + ColLineWidth;
        if (column->DynamicWidth() && InSet(column, SeparatorMode))
            candidates.push_back(column);
    }
    if (count > 0)
        ShareWidth(candidates, avail, FitMinWidth + 1, FitMinWidth, Column(count - 1));
    // Comes last because it decides by the final column widths.
    ShowHideSeparatorCol();
}

void TKvxDBCustomGrid::ShowHideSeparatorCol()
{
    // A selector in the first position is left as it is, just like a missing one.
    if (FSeparatorColumn <= 0 || FSeparatorColumn >= Columns()->Count())
        return;
    TKvxDBColumn *selector = Column(FSeparatorColumn);
    // The selector's own width counts whether it shows or not, so that the answer does not
    // flip with every call.
    int avail = WidthAfterSelector(this);
    // WidthAfterSelector skips a hidden selector, so its share is taken off here. With 10 px left
    // before the selector and a 1 px line, both states give 10 - 15 = -5 and it stays hidden.
    if (!selector->Visible())
        avail -= selector->Width() + ColLineWidth;
    selector->SetVisible(avail > 0);
}

// The indexes are raw grid columns and are turned into data columns first. Column(to) is read as
// the moved column, so the move must already have taken place when this runs.
void TKvxDBCustomGrid::CfgColumnMoved(QObject *sender, int fromIndex, int toIndex)
{
    Q_UNUSED(sender);
    const int from = RawToDataColumn(fromIndex);
    const int to = RawToDataColumn(toIndex);
    const int count = Columns()->Count();
    if (HasSelectorColumn(this) && from >= 0 && to >= 0 && from < count && to < count) {
        const int sep = FSeparatorColumn;
        int selector = sep;
        if (from == sep) {
            selector = to;
        } else if (from < sep && to >= sep) {
            // A column dragged from before the selector to behind it joins the set now on show, or
            // it would vanish at once from the set it was dropped into. The selector slides one
            // place left: with it at 3, a move from 1 to 5 puts it at 2.
            TKvxDBColumn *moved = Column(to);
            moved->SetIsSecondary(SeparatorMode == smsSecundare);
            moved->SetIsTertiary(SeparatorMode == smsTertiare);
            moved->SetDynamicWidth(true);
            selector = sep - 1;
        } else if (from > sep && to <= sep) {
            // In the other direction the column loses its set flags and its dynamic width, and the
            // selector slides one place right.
            TKvxDBColumn *moved = Column(to);
            moved->SetIsSecondary(false);
            moved->SetIsTertiary(false);
            moved->SetDynamicWidth(false);
            selector = sep + 1;
        }
        SetSeparatorColumn(selector);
        Column(FSeparatorColumn)->SetDynamicWidth(false);
    }
    FilterRowChanged(this, 0);
}

// Places are filled from the left, so those before i are settled when i is handled. Stored
// positions 2, 0, 1 become 0, 2, 1 and then 0, 1, 2. A position that no column holds is passed
// over, and of two columns with the same one the first found is taken.
void TKvxDBCustomGrid::ReorderColumns()
{
    TMyDBGridColumns *columns = Columns();
    const int count = columns->Count();
    columns->BeginUpdate();
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            TKvxDBColumn *column = Column(j);
            if (column->InternalIndex != i)
                continue;
            if (j != i)
                column->SetIndex(i);
            break;
        }
    }
    columns->EndUpdate();
    // The selector keeps its index in step with where it now stands.
    if (FSeparatorColumn >= 0)
        for (int i = 0; i < count; ++i)
            if (Column(i)->IsSelector()) {
                // The selector is still the same column at another place, so the index is stored
                // directly, without the restoring and restyling of SetSeparatorColumn.
                FSeparatorColumn = i;
                break;
            }
    if (ConfigState)
        ShowHideSeparatorCol();
}

// A name that matches no column is ignored without an error.
void TKvxDBCustomGrid::ShowHideColoana(const QString &nume, bool vizibila)
{
    if (TKvxDBColumn *column = GetColumnByFieldName(nume))
        SetShown(column, vizibila);
}

void TKvxDBCustomGrid::ArataColoana(const QString &nume)
{
    ShowHideColoana(nume, true);
}

void TKvxDBCustomGrid::AscundeColoana(const QString &nume)
{
    ShowHideColoana(nume, false);
}

// An index outside the columns is ignored, as an unknown name is in ShowHideColoana.
void TKvxDBCustomGrid::ArataColoanaIdx(int index)
{
    if (index >= 0 && index < Columns()->Count())
        SetShown(Column(index), true);
}

void TKvxDBCustomGrid::AscundeColoanaIdx(int index)
{
    if (index >= 0 && index < Columns()->Count())
        SetShown(Column(index), false);
}
