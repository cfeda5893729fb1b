/*
 * Columns of a data-aware grid whose look values stay unset until assigned, so that each read
 * works out the default afresh from the field, the grid or a fixed value. Setters store a value
 * and report it through the column to the collection, whose Update turns the report into a repaint
 * of one column or a new layout of the grid. A column finds its field by name in the grid's
 * dataset and caches it. The collection either builds its columns from the dataset's fields or
 * holds defined ones, and FRebuilding tells its own additions from outside ones.
 */
#include "platform/dbcontrols/DBGridColumns.h"

#include "platform/db/DataSet.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/rtl/Updating.h"

#include <QFontMetrics>

namespace {

// Sets an optional look value; true when it changed.
template<class T>
bool StoreValue(std::optional<T> &member, const T &value)
{
    // An unset member differs from any value, so storing a value equal to the current default
    // still counts as a change and pins it: with a default width of 64, setting 64 keeps the
    // column at 64 when the default later moves.
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TColumnTitle

TColumnTitle::TColumnTitle(TColumn *column)
    : FColumn(column)
    , FFont(std::make_unique<TFont>())
{
    // Callers may change the font object they got from Font() directly; this handler is how such a
    // change becomes a font of the title's own.
    FFont->OnChange = [this](QObject *) { FontChanged(); };
}

TColumnTitle::~TColumnTitle() = default;

void TColumnTitle::Assign(TPersistent *source)
{
    auto *title = qobject_cast<TColumnTitle *>(source);
    if (!title) {
        TPersistent::Assign(source);
        return;
    }
    // The optionals are copied as they are, not the values they resolve to, so what is unset in
    // the source goes back to following the defaults here.
    FCaption = title->FCaption;
    FAlignment = title->FAlignment;
    FColor = title->FColor;
    if (title->FFontAssigned)
        Font()->Assign(title->Font());
    FColumn->ColumnChanged();
}

void TColumnTitle::RestoreDefaults()
{
    FCaption.reset();
    FAlignment.reset();
    FColor.reset();
    // The flag must be cleared first, since RefreshDefaultFont returns at once while it is set.
    // Nothing is reported from here; TColumn::RestoreDefaults reports once after resetting both
    // itself and its title.
    FFontAssigned = false;
    RefreshDefaultFont();
}

QString TColumnTitle::Caption() const
{
    // A caption set to an empty string counts as set and hides the field's label.
    if (FCaption)
        return *FCaption;
    if (const TField *field = FColumn->Field())
        return field->DisplayLabel();
    return FColumn->FieldName();
}

void TColumnTitle::SetCaption(const QString &value)
{
    if (StoreValue(FCaption, value))
        FColumn->ColumnChanged();
}

void TColumnTitle::SetAlignment(TAlignment value)
{
    if (StoreValue(FAlignment, value))
        FColumn->ColumnChanged();
}

TColor TColumnTitle::Color() const
{
    if (FColor)
        return *FColor;
    const TCustomDBGrid *grid = FColumn->Grid();
    return grid ? grid->FixedColor() : clBtnFace;
}

void TColumnTitle::SetColor(TColor value)
{
    if (StoreValue(FColor, value))
        FColumn->ColumnChanged();
}

TFont *TColumnTitle::Font() const
{
    // The grid's font is pulled in on each read, so a change of the grid's title font needs no
    // notice to the titles.
    RefreshDefaultFont();
    return FFont.get();
}

void TColumnTitle::RefreshDefaultFont() const
{
    if (FFontAssigned)
        return;
    const TCustomDBGrid *grid = FColumn->Grid();
    if (!grid || FFont->Equals(*grid->TitleFont()))
        return;
    // Without this flag FontChanged would take the copy for a change by the user, pin the grid's
    // font on the title and report a change in the middle of a read.
    FRefreshingFont = true;
    FFont->Assign(grid->TitleFont());
    FRefreshingFont = false;
}

void TColumnTitle::FontChanged()
{
    if (FRefreshingFont)
        return;
    FFontAssigned = true;
    FColumn->ColumnChanged();
}

// ---------------------------------------------------------------------------------------------
// TColumn

TColumn::TColumn(TCollection *collection)
    : TCollectionItem(collection)
    , FFont(std::make_unique<TFont>())
    , FPickList(std::make_unique<TStringList>())
{
    FFont->OnChange = [this](QObject *) { FontChanged(); };
}

TColumn::~TColumn() = default;

std::unique_ptr<TColumnTitle> TColumn::CreateTitle()
{
    return std::make_unique<TColumnTitle>(this);
}

void TColumn::EnsureTitle() const
{
    // Made on first use: the constructor cannot reach a descendant's CreateTitle.
    if (!FTitle)
        FTitle = const_cast<TColumn *>(this)->CreateTitle();
}

void TColumn::Assign(TPersistent *source)
{
    auto *column = qobject_cast<TColumn *>(source);
    if (!column) {
        TCollectionItem::Assign(source);
        return;
    }
    if (Collection())
        Collection()->BeginUpdate();
    FFieldName = column->FFieldName;
    // The source may belong to another grid; Field() compares the datasets on the next read and
    // looks the name up again when they differ.
    FField = column->FField;
    FWidth = column->FWidth;
    FAlignment = column->FAlignment;
    FColor = column->FColor;
    FReadOnly = column->FReadOnly;
    if (column->FFontAssigned)
        Font()->Assign(column->Font());
    FVisible = column->FVisible;
    FPickList->Assign(column->FPickList.get());
    FButtonStyle = column->FButtonStyle;
    FDropDownRows = column->FDropDownRows;
    FExpanded = column->FExpanded;
    Title()->Assign(column->Title());
    if (Collection())
        Collection()->EndUpdate();
}

QString TColumn::DisplayName() const
{
    return FFieldName.isEmpty() ? TCollectionItem::DisplayName() : FFieldName;
}

void TColumn::RestoreDefaults()
{
    // The field name, visibility, pick list, button style, drop-down rows and expanded state are
    // not look values and stay as they are.
    FWidth.reset();
    FAlignment.reset();
    FColor.reset();
    FReadOnly.reset();
    FFontAssigned = false;
    RefreshDefaultFont();
    Title()->RestoreDefaults();
    Changed(false);
}

TCustomDBGrid *TColumn::Grid() const
{
    const TDBGridColumns *columns = Columns();
    return columns ? columns->Grid() : nullptr;
}

TDBGridColumns *TColumn::Columns() const
{
    return qobject_cast<TDBGridColumns *>(Collection());
}

void TColumn::SetFieldName(const QString &value)
{
    if (FFieldName == value)
        return;
    FFieldName = value;
    // The cached field has to go along with the name, because Field() checks the cache by dataset
    // alone and would keep returning the old field of the same dataset.
    FField = nullptr;
    Changed(true);
}

TField *TColumn::Field() const
{
    // Looked up again whenever the field went away or the dataset changed under the column.
    if (FField && FField->DataSet() == (Grid() ? Grid()->DataSet() : nullptr))
        return FField.data();
    FField = nullptr;
    const TCustomDBGrid *grid = Grid();
    if (!grid || FFieldName.isEmpty())
        return nullptr;
    const TDataSet *dataSet = grid->DataSet();
    // A failed lookup leaves the cache null, so the next call searches again and finds the field
    // once the dataset is open.
    if (dataSet && dataSet->Active())
        FField = dataSet->FindField(FFieldName);
    return FField.data();
}

void TColumn::SetField(TField *value)
{
    // The name is compared as well, so that setting the same field again after it was renamed
    // still updates FFieldName.
    if (FField == value && (!value || value->FieldName() == FFieldName))
        return;
    FField = value;
    FFieldName = value ? value->FieldName() : QString();
    Changed(true);
}

// Width() evaluates this even when a width is set, as the argument of value_or, so an override
// must not call Width() or it would recurse without end.
int TColumn::DefaultWidth() const
{
    const TCustomDBGrid *grid = Grid();
    if (!grid)
        return 64;
    const TField *field = Field();
    if (!field)
        return grid->DefaultColWidth();
    const QFontMetrics metrics(Font()->ToQFont());
    // With a display width of 10 and a "0" 7 pixels wide this gives 10 * 7 + 4 = 74; a title 90
    // pixels wide then raises it to 94, but only while the grid shows titles.
    int width = field->DisplayWidth() * metrics.horizontalAdvance(QLatin1Char('0')) + 4;
    if (grid->Options() & dgTitles) {
        const QFontMetrics titleMetrics(Title()->Font()->ToQFont());
        width = std::max(width, titleMetrics.horizontalAdvance(Title()->Caption()) + 4);
    }
    return width;
}

void TColumn::SetWidth(int value)
{
    // A negative width is stored as 0, which makes Showing() false while Visible() keeps its
    // value.
    if (StoreValue(FWidth, std::max(0, value)))
        ColumnChanged();
}

TAlignment TColumn::Alignment() const
{
    if (FAlignment)
        return *FAlignment;
    const TField *field = Field();
    return field ? field->Alignment() : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment value)
{
    if (StoreValue(FAlignment, value))
        ColumnChanged();
}

TColor TColumn::Color() const
{
    if (FColor)
        return *FColor;
    const TCustomDBGrid *grid = Grid();
    return grid ? grid->Color() : clWindow;
}

void TColumn::SetColor(TColor value)
{
    if (StoreValue(FColor, value))
        ColumnChanged();
}

TFont *TColumn::Font() const
{
    RefreshDefaultFont();
    return FFont.get();
}

void TColumn::RefreshDefaultFont() const
{
    if (FFontAssigned)
        return;
    const TCustomDBGrid *grid = Grid();
    if (!grid || FFont->Equals(*grid->Font()))
        return;
    FRefreshingFont = true;
    FFont->Assign(grid->Font());
    FRefreshingFont = false;
}

void TColumn::FontChanged()
{
    if (FRefreshingFont)
        return;
    FFontAssigned = true;
    ColumnChanged();
}

bool TColumn::ReadOnly() const
{
    // A stored false wins over a read-only field here; the field's flag counts only while nothing
    // is set.
    if (FReadOnly)
        return *FReadOnly;
    const TField *field = Field();
    return field && field->ReadOnly();
}

void TColumn::SetReadOnly(bool value)
{
    if (StoreValue(FReadOnly, value))
        ColumnChanged();
}

void TColumn::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    // Showing or hiding a column affects the others' places, hence a change of the whole
    // collection rather than of this item.
    Changed(true);
}

void TColumn::SetButtonStyle(TColumnButtonStyle value)
{
    if (FButtonStyle == value)
        return;
    FButtonStyle = value;
    ColumnChanged();
}

void TColumn::SetExpanded(bool value)
{
    if (FExpanded == value)
        return;
    FExpanded = value;
    Changed(true);
}

// ---------------------------------------------------------------------------------------------
// TDBGridColumns

TDBGridColumns::TDBGridColumns(TCustomDBGrid *grid, TCollectionItemClass itemClass)
    : TCollection(std::move(itemClass), grid)
    , FGrid(grid)
{}

TDBGridColumns::~TDBGridColumns() = default;

TColumn *TDBGridColumns::Add()
{
    // Defining a column replaces the columns the grid made from the fields.
    if (FState == csDefault && !FRebuilding) {
        // The first Add on a grid with five columns made from fields leaves one column, the next
        // makes two. The update block lets the grid see the clearing and the adding as one change.
        BeginUpdate();
        Clear();
        FState = csCustomized;
        auto *column = static_cast<TColumn *>(TCollection::Add());
        EndUpdate();
        return column;
    }
    return static_cast<TColumn *>(TCollection::Add());
}

TColumn *TDBGridColumns::Items(int index) const
{
    // The cast relies on the item class given to the constructor making TColumn or a descendant.
    return static_cast<TColumn *>(TCollection::Items(index));
}

TColumn *TDBGridColumns::ColumnByFieldName(const QString &fieldName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return Items(i);
    }
    return nullptr;
}

void TDBGridColumns::SetState(TDBGridColumnsState value)
{
    if (value == FState)
        return;
    // Going to csCustomized keeps the present columns and merely marks them as defined; going to
    // csDefault discards them in the rebuild. Setting csDefault again does nothing, so a refresh
    // of default columns has to call RebuildColumns.
    FState = value;
    if (value == csDefault)
        RebuildColumns();
}

void TDBGridColumns::RestoreDefaults()
{
    Updating(*this, [this] {
        for (int i = 0; i < Count(); ++i)
            Items(i)->RestoreDefaults();
    });
}

void TDBGridColumns::RebuildColumns()
{
    // While this is on, Notify does not take the added columns for defined ones, so the state
    // stays as it was. FState is not touched here.
    FRebuilding = true;
    try {
        Updating(*this, [this] {
            Clear();
            const TDataSet *dataSet = FGrid ? FGrid->DataSet() : nullptr;
            // Clearing comes before this test, so a missing or closed dataset leaves no columns.
            // The return leaves just the lambda, and FRebuilding is still reset below.
            if (!dataSet || !dataSet->Active())
                return;
            for (int i = 0; i < dataSet->FieldCount(); ++i) {
                TField *field = dataSet->Fields()[i];
                if (field->Visible())
                    static_cast<TColumn *>(TCollection::Add())->SetField(field);
            }
        });
    } catch (...) {
        // If the flag stayed on after a failure, later additions would pass for rebuilt columns
        // and the state would never turn to csCustomized.
        FRebuilding = false;
        throw;
    }
    FRebuilding = false;
}

void TDBGridColumns::Notify(TCollectionItem *item, TCollectionNotification action)
{
    // This also catches items added through the base class, which bypass Add() above; they join
    // the existing columns instead of replacing them.
    if (action == cnAdded && !FRebuilding)
        FState = csCustomized;
    TCollection::Notify(item, action);
}

void TDBGridColumns::Update(TCollectionItem *item)
{
    // The grid pointer clears itself when the grid is destroyed, and a grid still loading is not
    // repainted or laid out for each property read.
    if (!FGrid || (FGrid->ComponentState() & csLoading))
        return;
    // An item stands for a change of that column alone; null stands for the collection as a whole.
    if (item)
        FGrid->ColumnChanged(static_cast<TColumn *>(item));
    else
        FGrid->LayoutChanged();
}
