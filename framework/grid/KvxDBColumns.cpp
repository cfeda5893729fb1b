/*
 * Implements the grid column's settings, the collection that holds the columns and the data link
 * that writes edited cell text to the dataset. Simple setters store a value and call
 * NotifyChanged, while the sort, icon and layout setters also work on the dataset, the grid or the
 * column's title. Grid services are reached through the IKvxDBColumnsGrid interface, looked up by
 * cast each time, so code here has to cope with a column whose grid is missing or of another kind.
 * Whole-column work, such as construction and Assign, runs inside a collection update scope that
 * pairs BeginUpdate with EndUpdate.
 */
#include "framework/grid/KvxDBColumns.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/grid/KvxGridHooks.h"
#include "platform/db/DataSet.h"

namespace {

// Suspends the collection's updates for a scope, so that a column being built or copied
// reports one change at the end instead of one per value.
class TCollectionUpdate
{
public:
    explicit TCollectionUpdate(TCollection *collection)
        : FCollection(collection)
    {
        if (FCollection)
            FCollection->BeginUpdate();
    }
    ~TCollectionUpdate()
    {
        if (FCollection)
            FCollection->EndUpdate();
    }
    // A copy would call EndUpdate a second time for a single BeginUpdate, so copying is ruled out.
    TCollectionUpdate(const TCollectionUpdate &) = delete;
    TCollectionUpdate &operator=(const TCollectionUpdate &) = delete;

private:
    // QPointer turns null if the collection is destroyed during the scope, and the destructor then
    // skips EndUpdate.
    QPointer<TCollection> FCollection;
};

// Changes the bold flag on a copy of the style and writes the whole set back, so italic or
// underline survive.
void SetBold(TFont *font, bool bold)
{
    TFontStyles style = font->Style();
    style.setFlag(fsBold, bold);
    font->SetStyle(style);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxDBColumn
// ---------------------------------------------------------------------------------------------

TKvxDBColumn::TKvxDBColumn(TCollection *collection)
    : TColumn(collection)
{
    // The column is not in the collection's list yet: a change reported now would be applied to
    // the wrong grid column.
    const TCollectionUpdate quiet(collection);
    Font()->SetHeight(-11);
    FTreeIconLeaf = std::make_unique<TBitmap>();
    FTreeIconNode = std::make_unique<TBitmap>();
    SetAlignment(taLeftJustify);
    FLookupLink = std::make_unique<TFieldDataLink>();
    FFieldLink = std::make_unique<TFieldDataLink>();
    FFieldLink->SetFieldName(FieldName());
    InitLookupLinks();
}

TKvxDBColumn::~TKvxDBColumn()
{
    DoneLookup();
    ClearLookupCache();
}

TKvxDBColumnTitle *TKvxDBColumn::Title() const
{
    // The unchecked cast relies on CreateTitle making a TKvxDBColumnTitle; the two have to change
    // together.
    return static_cast<TKvxDBColumnTitle *>(TColumn::Title());
}

std::unique_ptr<TColumnTitle> TKvxDBColumn::CreateTitle()
{
    OddColor = -1;
    return std::make_unique<TKvxDBColumnTitle>(this);
}

IKvxDBColumnsGrid *TKvxDBColumn::KvxGrid() const
{
    // Gives nullptr both for a column without a grid and for a grid that lacks the interface, so
    // callers test the result before use.
    return dynamic_cast<IKvxDBColumnsGrid *>(Grid());
}

bool TKvxDBColumn::GridWriting() const
{
    const TCustomDBGrid *grid = Grid();
    return grid && (grid->ComponentState() & csWriting);
}

// The base part is copied from whatever source is given; the rest needs another TKvxDBColumn and
// is skipped for a self-assignment. Most values go straight into the fields, bypassing the setters
// and their side effects: SetIsAutoComplete, for one, would also run InitAutoComplete.
void TKvxDBColumn::Assign(TPersistent *source)
{
    TColumn::Assign(source);
    auto *src = qobject_cast<TKvxDBColumn *>(source);
    if (!src || src == this)
        return;
    const TCollectionUpdate quiet(Collection());
    Sortable = src->Sortable;
    FButtonStyle = src->ButtonStyle();
    FTranslateValue = src->GetTranslateValue();
    // Hidden() gives the resolved answer, so a source that relied on its grid or on the default
    // leaves a fixed value in this column.
    FHidden = src->Hidden();
    DataType = src->DataType;
    FIsSelector = src->FIsSelector;
    FCanSelect = src->FCanSelect;
    IsFiltered = src->IsFiltered;
    FIsAutoComplete = src->FIsAutoComplete;
    FIsSecondary = src->FIsSecondary;
    FIsTertiary = src->FIsTertiary;
    FDynamicWidth = src->FDynamicWidth;
    InvisibleWidth = src->InvisibleWidth;
    FLookupDisplay = src->FLookupDisplay;
    FKeyValue = src->FKeyValue;
    FLookupText = src->FLookupText;
    LookupStyle = src->LookupStyle;
    Separator = src->Separator;
    Lockable = src->Lockable;
    LockableCheck = src->LockableCheck;
    SetTreeColumn(src->FTreeColumn);
    // The source's nil flag travels as a null argument, which makes SetIcon set the same flag here
    // instead of copying an empty bitmap as if it were a real icon.
    SetTreeIconLeaf(src->FTreeIconLeafNil ? nullptr : src->FTreeIconLeaf.get());
    SetTreeIconNode(src->FTreeIconNodeNil ? nullptr : src->FTreeIconNode.get());
    // Has to follow the icon setters, because SetIcon resets the point to (0, 0) when it gets
    // null.
    FTreeIconLeafTransp = src->FTreeIconLeafTransp;
    FTreeIconNodeTransp = src->FTreeIconNodeTransp;
    FFieldLink->SetFieldName(FieldName());
    // Copies, so that freeing either column leaves the other's cache whole.
    ClearLookupCache();
    for (const auto &entry : src->FLookupCache)
        AddCachedKey(*entry);
}

// Writes the fields directly, because the setters refuse every value while a field holds
// LayoutNotRead. Fonts and alignment stay as they are, and nothing is notified.
void TKvxDBColumn::ResetLayoutSwitches()
{
    FColBold = -1;
    FTitluBold = -1;
    FTitluLeft = -1;
}

// --- Simple setters: store and notify ---------------------------------------------------------

void TKvxDBColumn::SetTranslateValue(bool value)
{
    FTranslateValue = value;
    NotifyChanged();
}

void TKvxDBColumn::SetHidden(bool value)
{
    FHidden = value;
    NotifyChanged();
}

void TKvxDBColumn::SetUseZebraColor(bool value)
{
    FUseZebraColor = value;
    NotifyChanged();
}

void TKvxDBColumn::SetObservatii(const QString &value)
{
    FObservatii = value;
    NotifyChanged();
}

void TKvxDBColumn::SetTitlu(const QString &value)
{
    FTitlu = value;
    // An empty text brings back the designed caption, while FTitlu itself stays empty.
    Title()->SetCaption(value.isEmpty() ? DesignedCaption : value);
    NotifyChanged();
}

void TKvxDBColumn::SetDisplayFormat(const QString &value)
{
    FDisplayFormat = value;
    NotifyChanged();
}

void TKvxDBColumn::SetIsSelector(bool value)
{
    FIsSelector = value;
    NotifyChanged();
}

void TKvxDBColumn::SetIsAutonumbering(bool value)
{
    FIsAutonumbering = value;
    NotifyChanged();
}

void TKvxDBColumn::SetIsAutoComplete(bool value)
{
    FIsAutoComplete = value;
    if (value)
        InitAutoComplete();
    NotifyChanged();
}

void TKvxDBColumn::SetDynamicWidth(bool value)
{
    FDynamicWidth = value;
    NotifyChanged();
}

void TKvxDBColumn::SetIsSecondary(bool value)
{
    FIsSecondary = value;
    NotifyChanged();
}

void TKvxDBColumn::SetIsTertiary(bool value)
{
    FIsTertiary = value;
    NotifyChanged();
}

void TKvxDBColumn::SetButtonStyle(TKvxDBColumnButtonStyle value)
{
    // Nobody is there to answer a lookup editor.
    FButtonStyle = UnattendedMode && value == cbsLookupEdit ? cbsNone : value;
    NotifyChanged();
}

// --- Bold and alignment switches ---------------------------------------------------------------

void TKvxDBColumn::SetColBold(int value)
{
    if (FColBold == LayoutNotRead || value == FColBold)
        return;
    // -1 asks for the designed setting: with FColBold at 1 and DesignedColBold at 0, passing -1
    // stores 0 and removes bold. A result other than 0 or 1 leaves the font alone.
    FColBold = value == -1 ? DesignedColBold : value;
    if (FColBold == 0 || FColBold == 1)
        SetBold(Font(), FColBold == 1);
    NotifyChanged();
}

void TKvxDBColumn::SetTitluBold(int value)
{
    if (FTitluBold == LayoutNotRead || value == FTitluBold)
        return;
    // Unlike SetColBold, -1 is stored as it is and the title font keeps its present weight.
    FTitluBold = value;
    if (value == 0 || value == 1) {
        SetBold(Title()->Font(), value == 1);
        TKvxDBColumnTitleCtrlProps *props = Title()->ButtonProps();
        // An active title control has its own font, so it is changed along with the title's to
        // keep the two alike.
        if (props->Active())
            SetBold(props->Font(), value == 1);
    }
    NotifyChanged();
}

void TKvxDBColumn::SetTitluLeft(int value)
{
    if (FTitluLeft == LayoutNotRead || value == FTitluLeft)
        return;
    FTitluLeft = value;
    if (value == 0 || value == 1) {
        Title()->SetAlignment(value == 0 ? taCenter : taLeftJustify);
        TKvxDBColumnTitleCtrlProps *props = Title()->ButtonProps();
        // The control's alignment is a TLeftRight, so a centred title (0) is paired with right;
        // with 1 both go left.
        if (props->Active())
            props->SetAlignment(value == 0 ? taRightJustify : taLeftJustify);
    }
    NotifyChanged();
}

// --- Visibility, selection, sorting -------------------------------------------------------------

bool TKvxDBColumn::Hidden() const
{
    // The grid's answer wins over the column's own value, and DefaultHidden() counts only when
    // neither is set. The const_cast is there because the grid takes a non-const column.
    if (IKvxDBColumnsGrid *grid = KvxGrid())
        if (const std::optional<bool> answer =
                grid->CheckColumnIsHidden(const_cast<TKvxDBColumn *>(this)))
            return *answer;
    return FHidden.value_or(DefaultHidden());
}

void TKvxDBColumn::SetCanSelect(bool value)
{
    // The cursor stands on this column: it must stay selectable.
    if (!value && Grid() && Grid()->SelectedColumn() == this)
        return;
    FCanSelect = value;
}

void TKvxDBColumn::SetSortedWay(int value)
{
    if (value == FSortedWay)
        return;
    IKvxDBColumnsGrid *kvxGrid = KvxGrid();
    // The search column is cleared before anything else, so it stays cleared when one of the early
    // returns below is taken.
    if (kvxGrid)
        kvxGrid->SetSearchColumn(-1);
    // Stored even if no sort follows, for example when the dataset lacks the field. 0 ends without
    // a sort, 2 sorts descending and any other value ascending.
    FSortedWay = value;
    const TCustomDBGrid *grid = Grid();
    TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    if (value == 0 || !dataSet || !dataSet->FindField(FieldName()))
        return;
    const bool descending = value == 2;
    // The index has to be there before the sort is requested; without it the rows keep their
    // order.
    if (!KvxGridHooks::EnsureSortIndex(dataSet, FieldName(), true, descending))
        return;
    KvxGridHooks::SortByField(dataSet, FieldName(), descending);
    // The grid is asked which column is sorted now rather than assuming this one, and it may
    // answer with none.
    if (kvxGrid)
        if (TKvxDBColumn *sorted = kvxGrid->SortedColumn())
            kvxGrid->SetSearchColumn(sorted->Index());
}

bool TKvxDBColumn::IsCellLocked(int aCol, int aRow)
{
    if (!Lockable)
        return false;
    if (!LockableCheck || !LockCheck)
        return true;
    // Starts as locked, so a handler that leaves the flag alone locks the cell. Without
    // LockableCheck or a handler, every cell of a lockable column is locked.
    bool lock = true;
    LockCheck(this, aCol, aRow, lock);
    return lock;
}

// --- Tree icons -------------------------------------------------------------------------------

void TKvxDBColumn::RepaintOwnerGrid()
{
    TCustomDBGrid *grid = Grid();
    if (grid && !(grid->ComponentState() & csLoading) && grid->Visible())
        grid->Invalidate();
}

void TKvxDBColumn::SetTreeColumn(bool value)
{
    if (value == FTreeColumn)
        return;
    FTreeColumn = value;
    RepaintOwnerGrid();
}

// Shared by both icons. A bitmap is copied into the existing object, and null replaces that object
// with an empty one, so the member is never null but pointers read earlier become invalid. Passing
// the icon's own bitmap back skips the copy and only clears the nil flag.
void TKvxDBColumn::SetIcon(std::unique_ptr<TBitmap> &icon, bool &wasNil, QPoint &transp,
                           TBitmap *value)
{
    if (value && value != icon.get())
        icon->Assign(value);
    else if (!value)
        icon = std::make_unique<TBitmap>();
    wasNil = !value;
    if (!value)
        transp = QPoint();
    RepaintOwnerGrid();
}

TBitmap *TKvxDBColumn::ReadIcon(TBitmap *icon, bool wasNil) const
{
    // Null is reported only while the grid is being written and no icon was set; at other times
    // callers get a usable, possibly empty, bitmap.
    return wasNil && GridWriting() ? nullptr : icon;
}

TBitmap *TKvxDBColumn::TreeIconNode() const
{
    return ReadIcon(FTreeIconNode.get(), FTreeIconNodeNil);
}

void TKvxDBColumn::SetTreeIconNode(TBitmap *value)
{
    SetIcon(FTreeIconNode, FTreeIconNodeNil, FTreeIconNodeTransp, value);
}

TBitmap *TKvxDBColumn::TreeIconLeaf() const
{
    return ReadIcon(FTreeIconLeaf.get(), FTreeIconLeafNil);
}

void TKvxDBColumn::SetTreeIconLeaf(TBitmap *value)
{
    SetIcon(FTreeIconLeaf, FTreeIconLeafNil, FTreeIconLeafTransp, value);
}

void TKvxDBColumn::SetTreeIconNodeTransp(QPoint value)
{
    FTreeIconNodeTransp = value;
    RepaintOwnerGrid();
}

void TKvxDBColumn::SetTreeIconLeafTransp(QPoint value)
{
    FTreeIconLeafTransp = value;
    RepaintOwnerGrid();
}

// ---------------------------------------------------------------------------------------------
// TMyDBGridColumns
// ---------------------------------------------------------------------------------------------

TMyDBGridColumns::TMyDBGridColumns(TCustomDBGrid *grid, TCollectionItemClass itemClass)
    : TDBGridColumns(grid, std::move(itemClass))
{}

void TMyDBGridColumns::Update(TCollectionItem *item)
{
    TCustomDBGrid *grid = Grid();
    if (!grid || (grid->ComponentState() & csLoading))
        return;
    TDBGridColumns::Update(item);
    // A null item means the collection changed as a whole, and only then is the grid width worked
    // out again.
    if (!item)
        if (auto *kvxGrid = dynamic_cast<IKvxDBColumnsGrid *>(grid))
            kvxGrid->UpdateGridWidth();
}

void TMyDBGridColumns::Notify(TCollectionItem *item, TCollectionNotification action)
{
    TDBGridColumns::Notify(item, action);
}

// ---------------------------------------------------------------------------------------------
// TKvxDBGridDataLink
// ---------------------------------------------------------------------------------------------

TKvxDBGridDataLink::TKvxDBGridDataLink(TCustomDBGrid *grid)
    : TGridDataLink(grid)
{}

void TKvxDBGridDataLink::SetModified()
{
    TGridDataLink::SetModified();
    FModified = true;
}

void TKvxDBGridDataLink::RecordChanged(TField *field)
{
    TGridDataLink::RecordChanged(field);
    // Clears the mark left by SetModified, so a later UpdateData does not write an edit made
    // before the change.
    FModified = false;
}

// Writes only when SetModified has marked an edit. The grid applies its edit text first, then the
// base class updates, then the grid is told; an exception in one step skips those after it. Calls
// made from inside these steps return at once through FInUpdateData.
void TKvxDBGridDataLink::UpdateData()
{
    if (FInUpdateData)
        return;
    FInUpdateData = true;
    auto *grid = dynamic_cast<IKvxDBColumnsGrid *>(Grid());
    try {
        if (FModified) {
            if (grid)
                grid->ApplyEditText();
            TGridDataLink::UpdateData();
            if (grid)
                grid->DoAfterUpdateData();
        }
    } catch (const std::exception &error) {
        // The grid reports a rejected text itself; nothing goes further.
        try {
            if (grid)
                grid->DoErrorUpdateData(error);
        } catch (...) {
        }
    } catch (...) {
    }
    // Also cleared after a failure, so the next call does nothing until SetModified is called
    // again.
    FModified = false;
    FInUpdateData = false;
}
