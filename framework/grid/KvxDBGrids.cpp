/*
 * Extends TDBGrid with sets of columns, fixed columns, sorting by title click, search while
 * typing, and its own rules for when a cell opens its editor. Events of the data link, the layout
 * and the mouse arrive in overridden methods, which combine the inherited work with reapplying row
 * heights, fixed columns and the filter row. The columns hold the sort order and the read-only and
 * lock state, and the grid asks them before it sorts or edits. InitForLoaded has to run once the
 * properties are loaded, because it records the original colours and field names and then counts
 * the column sets.
 */
#include "framework/grid/KvxDBGrids.h"

#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "framework/controls/KvxPictureGenerator.h"
#include "framework/grid/KvxColumnEditor.h"
#include "framework/grid/KvxDBDataLink.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxEditMiniFilter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/ImgList.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"

#include <QPointer>

#include <algorithm>
#include <mutex>

namespace {

// The indicator column's width; the grid keeps it whatever the toolkit computes.
constexpr int IndicatorWidth = 11;
// Dispatch turns the ticks of this timer into DragScrollTick and stops it when the grid loses the
// focus.
constexpr unsigned DragScrollTimer = 2;

// The system width of a vertical scroll bar.
int VerticalScrollBarWidth()
{
    return 16;
}

const TGraphic *NewerPicture(TImage *image)
{
    // A missing image or picture gives null, so that arrow is simply left without a graphic.
    return image && image->Picture() ? image->Picture()->Graphic() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Cell editor of the filter row

TInplaceEdit *TKvxStringGrid::CreateEditor()
{
    auto *editor = new TKvxSGridInplaceEdit(this);
    editor->SetName(QStringLiteral("Inplace_") + Name());
    editor->SetPopupMenu(PopupMenu());
    // The editor stands over the cell clicked last: a click on it is a click of the filter row
    // too (in touch mode the browse forms open the on-screen keys from it), as a click on any
    // other cell is.
    editor->OnMouseUp = [grid = QPointer<TKvxStringGrid>(this)](QObject *, TMouseButton button,
                                                                TShiftState, int, int) {
        // The guarded pointer turns null when the grid is destroyed, so a mouse event that arrives
        // late does nothing.
        if (grid && button == mbLeft && grid->OnClick)
            grid->OnClick(grid);
    };
    return editor;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

TKvxDBCustomGrid::TKvxDBCustomGrid(TComponent *owner)
    : TDBGrid(owner)
    , FDesignMarks(this)
{
    if (GlobalImageSource) {
        if (const TBitmap *glyph = GlobalImageSource->GlifeImg()->GlifeGetImage(glPermis)) {
            // The grid assigns the glyph to a bitmap of its own, so it does not depend on how long
            // the image source keeps its one.
            GlyphImage = std::make_unique<TBitmap>();
            GlyphImage->Assign(const_cast<TBitmap *>(glyph));
        }
    }
    SetDoubleBuffered(true);
    if (!ParentFont())
        Font()->SetHeight(-11);
    if (GlobalImageSource) {
        TKvxImageSource1 *newer = GlobalImageSource->GrafSource();
        FSortArrowDown = NewerPicture(newer->GridSortDown);
        FSortArrowUp = NewerPicture(newer->GridSortUp);
        FSortArrowUpDown = NewerPicture(newer->GridSortUpDown);
    }
    FStateDataLink = std::make_unique<TKvxDBGridStateDataLink>(this);
    // Counts this grid as a user of the shared bitmap; the matching release is the last step of
    // the destructor.
    KvxDBGridRoutines::AcquireCellBitmap();
    SetDefaultDrawing(true);
    FLastRowCount = DefaultRowHeight();

    if (!(ComponentState() & csDesigning)) {
        // The order of the names below fixes the position of each picture in the list, so
        // inserting one in the middle would shift those after it.
        FIndicators = std::make_unique<TImageList>(nullptr);
        bool sized = false;
        for (const char *name :
             {"KVXDBGARROW", "KVXDBEDIT", "KVXDBINSERT", "KVXDBMULTIDOT", "KVXDBMULTIARROW"}) {
            TBitmap bitmap;
            bitmap.AssignImage(
                TKvxPictureGenerator::GridIndicatorBitmap(QString::fromLatin1(name)));
            // The list takes its picture size from the first bitmap, and it is set before the
            // first picture is added.
            if (!sized) {
                FIndicators->SetSize(bitmap.Width(), bitmap.Height());
                sized = true;
            }
            FIndicators->AddMasked(&bitmap, clWhite);
        }
    }
    FOldGridColor = Color();
    FFilterPopup = new TPopupMenu(this);

    // The panel has no owner to delete it, so the destructor does. It stays invisible until a text
    // is to be shown.
    WTXT = new TPanel(nullptr);
    WTXT->SetParentBackground(false);
    WTXT->SetColor(0x80FF80);
    WTXT->SetBevelInner(bvNone);
    WTXT->SetBevelOuter(bvNone);
    WTXT->SetBorderWidth(10);
    WTXT->SetBorderStyle(bsSingle);
    WTXT->SetVisible(false);
    MsgLabel = new TLabel(WTXT);
    MsgLabel->SetName(QStringLiteral("Message"));
    MsgLabel->SetParent(WTXT);
    MsgLabel->SetLeft(12);
    MsgLabel->SetTop(12);
    MsgLabel->Font()->SetStyle(fsBold);
    MsgLabel->SetAutoSize(true);
    // Both the panel and its label get this handler, because the label covers part of the panel
    // and takes the clicks there.
    const auto hidePanel = [this](QObject *) { HideTextPanel(false, 0); };
    WTXT->OnClick = hidePanel;
    MsgLabel->OnClick = hidePanel;

    FOriginalRO = ReadOnly();
    SetDrawingStyle(gdsGradient);
    BMPSiglaFirma = std::make_unique<TBitmap>();
    // InitForLoaded clears this option again, since loading the properties can set it back after
    // the constructor.
    SetOptions(Options() & ~TDBGridOptions(dgCancelOnExit));
    ComputeDimensions();
}

TKvxDBCustomGrid::~TKvxDBCustomGrid()
{
    DetachFilterGrid();
    BMPSiglaFirma.reset();
    // The label goes before the panel that owns it. Deleting a null pointer does nothing, so a
    // control that is already gone causes no trouble.
    delete MsgLabel.data();
    delete WTXT.data();
    SetMultiSelectField(-1);
    FTmpTreeIcon.reset();
    // Only the grid's own local filter goes: a filter the dataset's owner set stays.
    if (DataSource() && OwnsRecordFilter(DataSet()))
        DataSet()->SetOnFilterRecord({});
    FStateDataLink.reset();
    if (ColumnEditorCallBack) {
        // Destructors do not let exceptions out by default: one that escaped from the callback
        // would end the program.
        try {
            ColumnEditorCallBack(this, cemFree);
        } catch (const std::exception &) {
            // A column editor that fails to let go does not keep the grid alive.
        }
    }
    FIndicators.reset();
    KvxDBGridRoutines::ReleaseCellBitmap();
}

void TKvxDBCustomGrid::ComputeDimensions()
{
    const TDBGridOptions options = Options();
    ColLineWidth = (options & dgColLines) ? GridLineWidth() : 0;
    // With one-pixel column lines, an indicator and a single border, FFixDim comes to 16 + 4 + 11
    // + 2 = 33, and FFix0 is 11.
    FFixDim = VerticalScrollBarWidth() + 4 * ColLineWidth;
    if (options & dgIndicator) {
        FFixDim += IndicatorWidth;
        FFix0 = IndicatorWidth;
    } else {
        FFix0 = 0;
    }
    if (BorderStyle() == bsSingle)
        FFixDim += 2;
}

TMyDBGridColumns *TKvxDBCustomGrid::Columns() const
{
    // The cast relies on CreateColumns, which makes the collection as TMyDBGridColumns. A
    // descendant that makes another collection must keep to that type.
    return static_cast<TMyDBGridColumns *>(TDBGrid::Columns());
}

TKvxDBColumn *TKvxDBCustomGrid::AddColumn(const QString &fieldName)
{
    // This cast relies on CreateColumns too, which hands TKvxDBColumn to the collection as its
    // item class.
    auto *column = static_cast<TKvxDBColumn *>(Columns()->Add());
    column->SetFieldName(fieldName);
    return column;
}

std::unique_ptr<TDBGridColumns> TKvxDBCustomGrid::CreateColumns()
{
    return std::make_unique<TMyDBGridColumns>(this, CollectionItemClass<TKvxDBColumn>());
}

std::unique_ptr<TGridDataLink> TKvxDBCustomGrid::CreateDataLink()
{
    return std::make_unique<TKvxDBGridDataLink>(this);
}

// ---------------------------------------------------------------------------------------------
// Loading

void TKvxDBCustomGrid::Loaded()
{
    TDBGrid::Loaded();
    InitForLoaded();
}

void TKvxDBCustomGrid::InitForLoaded()
{
    // A font in the background colour sets this flag, and the fonts of the grid and its titles
    // then keep their size. The fonts of the columns are adjusted below in either case.
    ForceSameColor = Font()->Color() == Color();
    if (!ForceSameColor) {
        SetGridFontSize(this, Font());
        SetGridFontSize(this, TitleFont());
    }
    SetOptions(Options() & ~TDBGridOptions(dgCancelOnExit));
    // FFix0 keeps the value it had, while the line width and FFixDim are computed again from the
    // loaded options.
    const int fix0 = FFix0;
    ComputeDimensions();
    FFix0 = fix0;
    FOldGridColor = Color();
    FOldFixedColor = FixedColor();
    const bool designing = ComponentState() & csDesigning;
    TMyDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TKvxDBColumn *column = columns->Items(i);
        try {
            const TColor color = column->Color();
            // Colour 0 is taken as not set, and the grid's own colour is recorded in its place.
            column->SetOldColColor(color == 0 ? Color() : color);
            column->SetOldTitleColor(column->Title()->Color());
            SetGridFontSize(this, column->Font());
            SetGridFontSize(this, column->Title()->Font());
            if (TKvxDBColumnTitleCtrlProps *props = column->Title()->ButtonProps())
                SetGridFontSize(this, props->Font());
        } catch (const std::exception &) {
            // A column whose colours or fonts cannot be read keeps them as they are.
        }
        // This stands outside the try, so the field name is recorded even when a colour or font of
        // the column raised.
        column->OriginalFieldName = column->FieldName();
    }
    // At design time the columns stay as they are, because CountColumnSets would hide the
    // secondary and tertiary ones.
    if (designing) {
        FSeparatorColumn = -1;
        PrincipalCount = SecondaryCount = TertiaryCount = 0;
        SeparatorMode = smsNone;
    } else {
        CountColumnSets(false);
    }
}

void TKvxDBCustomGrid::CountColumnSets(bool dynamicAfterSelector)
{
    FSeparatorColumn = -1;
    PrincipalCount = SecondaryCount = TertiaryCount = 0;
    SeparatorMode = smsNone;
    TMyDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TKvxDBColumn *column = columns->Items(i);
        // Only a positive width is remembered, so a column that is now at zero width keeps the
        // last one it was seen with.
        if (column->Width() > 0)
            column->InvisibleWidth = column->Width();
        // Secondary and tertiary columns are hidden here, which leaves the principal set as the
        // one the grid starts with.
        if (column->IsSecondary()) {
            ++SecondaryCount;
            column->SetVisible(false);
        } else if (column->IsTertiary()) {
            ++TertiaryCount;
            column->SetVisible(false);
        } else {
            ++PrincipalCount;
        }
        if (column->IsAutoComplete())
            column->InitAutoComplete();
        // This test comes before the selector is recorded, so the first selector itself gets no
        // dynamic width and only the columns after it do.
        if (dynamicAfterSelector && FSeparatorColumn >= 0)
            column->SetDynamicWidth(true);
        if (column->IsSelector()) {
            SeparatorMode = smsPrincipale;
            // With several selector columns the last one found stays the separator, though
            // InitSelector runs for each.
            FSeparatorColumn = i;
            InitSelector();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Properties

void TKvxDBCustomGrid::SetZebraColor(TColor value)
{
    if (value == FZebraColor)
        return;
    FZebraColor = value;
    Invalidate();
}

void TKvxDBCustomGrid::SetHeightFactor(int value)
{
    if (value == FHeightFactor)
        return;
    FHeightFactor = value;
    SetRowHeights();
    Invalidate();
}

void TKvxDBCustomGrid::SetNewFixedCols(int value)
{
    const int offset = IndicatorOffset();
    // The request counts data columns, while the base grid counts the indicator as well. With an
    // indicator and three columns in all, a request for 2 gives n = 3, which is cut to 2 so that
    // one column can still scroll, and FFixedColsCount ends as 1.
    int n = std::max(value, 0) + offset;
    const int colCount = ColCount();
    if (DataLink()->Active() && !(ComponentState() & csLoading) && colCount > offset + 1) {
        n = std::min(n, colCount - 1);
        TCustomGrid::SetFixedCols(n);
        const int last = std::min(FFixedColsCount, colCount - 1);
        for (int c = 1; c <= last; ++c)
            SetTabStops(c, false);
    }
    // While the grid is loading, has no active link or has too few columns, only the number is
    // kept. ColumnAttributes passes it in again later.
    FFixedColsCount = n - offset;
    Invalidate();
}

void TKvxDBCustomGrid::SetHasRefreshButton(bool value)
{
    FHasRefreshButton = value;
    InvalidateCell(0, 0);
}

TDataSource *TKvxDBCustomGrid::StateDataSource() const
{
    return FStateDataLink->DataSource();
}

void TKvxDBCustomGrid::SetStateDataSource(TDataSource *value)
{
    FStateDataLink->SetDataSource(value);
}

void TKvxDBCustomGrid::SetSelectat(bool value)
{
    FDesignMarks.SetSelectat(value);
    Invalidate();
}

void TKvxDBCustomGrid::SetInvisible(bool value)
{
    FDesignMarks.SetInvisible(value);
    Invalidate();
}

void TKvxDBCustomGrid::SetOnPaintInplaceEdit(const TKvxDBPaintInplaceEvent &value)
{
    FOnPaintInplaceEdit = value;
    // An editor that already exists gets the new handler at once. The cast gives null when there
    // is no editor or it is of another class.
    if (auto *editor = qobject_cast<TKvxDBGridInplaceEdit *>(InplaceEditor()))
        editor->OnPaintInplaceEdit = value;
}

void TKvxDBCustomGrid::SetFindedColumn(int value)
{
    if (value == FFindedColumn)
        return;
    FFindedColumn = value;
    Invalidate();
}

std::optional<bool> TKvxDBCustomGrid::CheckColumnIsHidden(TKvxDBColumn *column)
{
    // An empty answer means that no handler is set, which a caller can tell from a handler that
    // answered false.
    if (!OnCheckColumnIsHidden)
        return std::nullopt;
    bool hidden = false;
    OnCheckColumnIsHidden(column, hidden);
    return hidden;
}

// ---------------------------------------------------------------------------------------------
// Widths, rows and columns

void TKvxDBCustomGrid::UpdateGridWidth()
{
    if (!FGridWorkingMods.testFlag(gwmAutoResizeOnColChange))
        return;
    int needed = 0;
    for (int c = 0; c < ColCount(); ++c)
        if (ColWidths(c) >= 0)
            needed += ColWidths(c) + ColLineWidth;
    // The frame and scroll bar are added to the columns. Columns of 11, 100 and 80 with one-pixel
    // lines need 194, and with 18 pixels outside the client area the grid becomes 212 wide.
    needed += Width() - ClientWidth();
    if (needed > 0 && needed != Width()) {
        SetWidth(needed);
        Invalidate();
    }
}

void TKvxDBCustomGrid::SetRowHeights()
{
    // A factor of 0 leaves the row heights to the base grid.
    if (FHeightFactor == 0)
        return;
    // The height comes from the default height and not from the current one, so the repeated calls
    // on scrolling and layout changes do not make the rows grow further.
    const int height = DefaultRowHeight() * FHeightFactor;
    // The range goes one row past the fully visible ones, so a row cut off at the bottom edge gets
    // the right height too. It is limited to the last row of the grid.
    const int last = std::min(RowCount() - 1, TopRow() + VisibleRowCount());
    // A row at no height is the empty data set's: it stays hidden.
    for (int r = TopRow(); r <= last; ++r)
        if (RowHeights(r) != height && RowHeights(r) != 0)
            TCustomGrid::SetRowHeights(r, height);
}

void TKvxDBCustomGrid::ZebraForAll(bool how)
{
    TMyDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count(); ++i)
        columns->Items(i)->SetUseZebraColor(how);
}

TKvxDBColumn *TKvxDBCustomGrid::GetColumnByFieldName(const QString &fieldName) const
{
    TMyDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (columns->Items(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return columns->Items(i);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Layout

void TKvxDBCustomGrid::ColumnAttributes()
{
    TDBGrid::ColumnAttributes();
    if (IndicatorOffset() > 0)
        SetColWidths(0, IndicatorWidth);
    // The fixed columns are applied again after the inherited work, because the number of columns
    // may have changed since they were set.
    if (!(ComponentState() & csLoading))
        SetNewFixedCols(FFixedColsCount);
}

void TKvxDBCustomGrid::KeepCurrentColumn(int oldCol)
{
    if (!DataLink()->Active() || FFixedColsCount <= 0)
        return;
    // The former column is brought into the scrollable range: with 2 fixed columns out of 6,
    // column 0 becomes 2 and column 9 becomes 5. The clamp needs FixedCols() to be no greater than
    // ColCount() - 1.
    const int target = std::clamp(oldCol, FixedCols(), ColCount() - 1);
    if (target != Col())
        SetSelectedIndex(RawToDataColumn(target));
}

void TKvxDBCustomGrid::LayoutChanged()
{
    // The column is read before the inherited call, which can move it. The filter row is aligned
    // last, when the columns are back in place.
    const int oldCol = Col();
    TDBGrid::LayoutChanged();
    SetRowHeights();
    KeepCurrentColumn(oldCol);
    AlignFilterRow();
}

void TKvxDBCustomGrid::ColWidthsChanged()
{
    const int oldCol = Col();
    TDBGrid::ColWidthsChanged();
    KeepCurrentColumn(oldCol);
    AlignFilterRow();
}

void TKvxDBCustomGrid::BoundsChanged()
{
    TDBGrid::BoundsChanged();
    AlignFilterRow();
}

void TKvxDBCustomGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    TDBGrid::SizeChanged(oldColCount, oldRowCount);
    SetRowHeights();
}

void TKvxDBCustomGrid::TopLeftChanged()
{
    // The scrolled part must not begin inside the fixed columns. This is put right before the
    // inherited call, and the filter row then follows the corrected position.
    if (LeftCol() < FixedCols() && FixedCols() < ColCount())
        SetLeftCol(FixedCols());
    TDBGrid::TopLeftChanged();
    SyncFilterLeftCol();
}

bool TKvxDBCustomGrid::BeginColumnDrag(int &origin, int &destination, const QPoint &mousePt)
{
    FIsColMoving = true;
    return TDBGrid::BeginColumnDrag(origin, destination, mousePt);
}

// ---------------------------------------------------------------------------------------------
// Link reactions

void TKvxDBCustomGrid::LinkActive(bool value)
{
    TDBGrid::LinkActive(value);
    TMyDBGridColumns *columns = Columns();
    // The columns renew their field links after the inherited call, when the new state of the data
    // link has taken effect in the grid.
    for (int i = 0; i < columns->Count(); ++i)
        columns->Items(i)->UpdateFieldLink();
    ApplyROOnEmpty();
}

void TKvxDBCustomGrid::DataChanged()
{
    TDBGrid::DataChanged();
    ApplyROOnEmpty();
    UpdateGridWidth();
}

void TKvxDBCustomGrid::Scroll(int distance)
{
    SetRowHeights();
    Invalidate();
    TDBGrid::Scroll(distance);
}

void TKvxDBCustomGrid::EditingChanged()
{
    TDBGrid::EditingChanged();
    // Entering or leaving the edit state concerns the indicator, so its cell in the active row is
    // drawn again.
    InvalidateActiveRow();
}

void TKvxDBCustomGrid::ApplyROOnEmpty()
{
    TDataSet *dataSet = DataSet();
    if (!FGridWorkingMods.testFlag(gwmROOnEmptyDS) || !dataSet || !dataSet->Active())
        return;
    if (dataSet->IsEmpty()) {
        // The owner's read-only state is saved only on the first pass. DataChanged comes here
        // repeatedly while the dataset is empty, and a second save would record the read-only
        // state set below.
        if (!FOriginalROSet) {
            FOriginalRO = ReadOnly();
            FOriginalROSet = true;
        }
        SetReadOnly(true);
        FBlockShowEditor = true;
        // Only a saved state is restored, so a grid that its owner made read-only while there were
        // rows stays that way.
        Invalidate();
    } else if (FOriginalROSet) {
        FBlockShowEditor = false;
        SetReadOnly(FOriginalRO);
        FOriginalROSet = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Sorting and search

void TKvxDBCustomGrid::InvalidateTitle(const TKvxDBColumn *column)
{
    if (column && TitleOffset() > 0 && DataToRawColumn(column->Index()) < ColCount())
        InvalidateCell(DataToRawColumn(column->Index()), 0);
}

void TKvxDBCustomGrid::SetSortedColumn(TKvxDBColumn *column)
{
    if (!column || !column->Sortable)
        return;
    // The owner hears of the order also when the change raises.
    RunRestoring(
        [&] {
            // A different column takes over the order: the former one is set back to 0, and both
            // titles are drawn again.
            if (column != FSortedColumn) {
                if (TKvxDBColumn *old = FSortedColumn.data()) {
                    InvalidateTitle(old);
                    old->SetSortedWay(0);
                }
                FSortedColumn = column;
                InvalidateTitle(column);
                // A newly chosen column starts in order 1. With SkipSortedWay it becomes the
                // sorted column but stays at 0.
                column->SetSortedWay(SkipSortedWay ? 0 : 1);
            } else if (!SkipSortedWay) {
                // Further calls for the same column go from 1 to 2, then to 0 and back to 1.
                column->SetSortedWay((column->SortedWay() + 1) % 3);
                InvalidateTitle(column);
            }
        },
        [this] {
            if (OnSortedOrderChanged)
                OnSortedOrderChanged(this);
        });
}

void TKvxDBCustomGrid::SetSearchMode(bool value)
{
    if (value == FSearchMode)
        return;
    FSearchMode = value;
    TGridOptions options = TCustomGrid::Options();
    // The flag records that this method removed goEditing, so leaving the search gives editing
    // back only where it was on before.
    if (value && (options & goEditing)) {
        TCustomGrid::SetOptions(options & ~TGridOptions(goEditing));
        FgoEditingExcluded = true;
    } else if (!value && FgoEditingExcluded) {
        TCustomGrid::SetOptions(options | goEditing);
        FgoEditingExcluded = false;
    }
}

void TKvxDBCustomGrid::SearchKey(QChar key)
{
    if (!FSearchMode || FSearchColumn < 0 || FSearchColumn >= Columns()->Count())
        return;
    TKvxDBColumn *column = Column(FSearchColumn);
    TField *field = column->Field();
    if (!field)
        return;
    bool changed = false;
    // Code 8 is the backspace. On an empty search text it changes nothing, so no new search
    // follows.
    if (key.unicode() == 8) {
        if (!FSearchText.isEmpty()) {
            FSearchText.chop(1);
            changed = true;
        }
    } else if (key.unicode() >= 32 && key.unicode() <= 255 && field->IsValidChar(key)) {
        // Only the first letter is raised, and only a plain a to z: with FChangeCase the keys
        // "ion" search for "Ion".
        if (FSearchText.isEmpty() && FChangeCase && key >= QLatin1Char('a') &&
            key <= QLatin1Char('z'))
            key = key.toUpper();
        FSearchText += key;
        changed = true;
    }
    if (!changed)
        return;
    // The whole text is searched for again after each change, so removing a character can also
    // move the dataset.
    KvxDBGridRoutines::FindNearestText(DataSet(), FSearchText);
    InvalidateTitle(column);
}

bool TKvxDBCustomGrid::SelectCell(int aCol, int aRow)
{
    const int dataCol = RawToDataColumn(aCol);
    bool canSelect = false;
    // A position outside the data columns, such as the indicator, starts as not selectable. The
    // handler is called after the column has answered, and the test comes after both.
    if (dataCol >= 0 && dataCol < Columns()->Count())
        canSelect = Column(dataCol)->CanSelect();
    if (OnSelectCell)
        OnSelectCell(this, dataCol, aRow, canSelect);
    if (!canSelect)
        return false;
    // Moving to another column ends the search and drops its text. This comes after the checks
    // above, so a refused cell leaves a running search alone.
    if (FSearchMode && FSearchColumn != dataCol) {
        const int old = FSearchColumn;
        SetSearchMode(false);
        FSearchText.clear();
        if (old >= 0 && old < Columns()->Count())
            InvalidateTitle(Column(old));
    }
    return TDBGrid::SelectCell(aCol, aRow);
}

// ---------------------------------------------------------------------------------------------
// Editing

bool TKvxDBCustomGrid::ColumnShowsEditor(const TKvxDBColumn *column) const
{
    if (column->ReadOnly())
        return false;
    // A hidden column opens an editor only when its value is chosen through a lookup button alone.
    if (column->Hidden() && column->ButtonStyle() != cbsLookupOnly)
        return false;
    return !const_cast<TKvxDBColumn *>(column)->IsCellLocked(Col(), Row());
}

bool TKvxDBCustomGrid::CanEditShow() const
{
    if (Columns()->Count() == 0)
        return false;
    // FBlockShowEditor is set by ApplyROOnEmpty while the dataset is empty. In search mode the
    // typed characters belong to the search text, so no editor may open.
    bool result = TDBGrid::CanEditShow() && !FBlockShowEditor && !FSearchMode;
    try {
        const int dataCol = RawToDataColumn(Col());
        if (result && dataCol >= 0 && dataCol < Columns()->Count())
            result = ColumnShowsEditor(Column(dataCol));
    } catch (const std::exception &) {
        // A lock check that fails keeps the answer reached so far.
    }
    return result;
}

TEditStyle TKvxDBCustomGrid::GetEditStyle(int aCol, int aRow)
{
    Q_UNUSED(aRow);
    const int dataCol = RawToDataColumn(aCol);
    if (dataCol < 0 || dataCol >= Columns()->Count())
        return esSimple;
    TKvxDBColumn *column = Column(dataCol);
    switch (column->ButtonStyle()) {
    case cbsComboOnly:
    case cbsComboEdit:
        // A drop-down list needs a bound field, at least one item and a column that can be
        // written; otherwise the cell gets a plain editor.
        return column->Field() && column->PickList()->Count() > 0 && !column->ReadOnly()
                   ? esPickList
                   : esSimple;
    case cbsLookupOnly:
    case cbsLookupEdit:
        return esEllipsis;
    case cbsNone:
        break;
    }
    return esSimple;
}

QString TKvxDBCustomGrid::GetEditText(int aCol, int aRow)
{
    QString text = TDBGrid::GetEditText(aCol, aRow);
    const int dataCol = RawToDataColumn(aCol);
    if (dataCol >= 0 && dataCol < Columns()->Count()) {
        TKvxDBColumn *column = Column(dataCol);
        if (column->GetTranslateValue() && column->Field()) {
            // A value the value list cannot read keeps its own text.
            try {
                // The lookup clears its argument before it can raise, so it writes to a separate
                // text and the inherited one survives a failure.
                QString shown;
                KvxDBGridRoutines::LookupDisplayText(column->Field(), shown, column->PickList());
                text = shown;
            } catch (const std::exception &) {
            }
        }
    }
    FEditText_ = text;
    return text;
}

void TKvxDBCustomGrid::SetEditText(int aCol, int aRow, const QString &value)
{
    TDBGrid::SetEditText(aCol, aRow, value);
    FEditText_ = value;
}

void TKvxDBCustomGrid::EditButtonClick()
{
    TKvxDBColumn *column = nullptr;
    if (const int dataCol = SelectedIndex(); dataCol >= 0 && dataCol < Columns()->Count())
        column = Column(dataCol);
    // The hook runs before the column enters editing and before the inherited click handling.
    if (column && column->IsLookupBtn() && ColumnButtonHook)
        ColumnButtonHook(column);
    // The column is put into editing only when the data source allows this to happen by itself.
    if (column && DataSource() && DataSource()->AutoEdit())
        column->Edit();
    HideTextPanel(false, 0);
    AddWiz();
    TDBGrid::EditButtonClick();
}

void TKvxDBCustomGrid::PrepareEditorText()
{
    TInplaceEdit *editor = InplaceEditor();
    if (!editor)
        return;
    if (const TField *field = SelectedField(); field && field->DataType() == ftFMTBcd) {
        QString text = editor->Text();
        // An ftFMTBcd text is edited without its points, so "1.234,50" is offered as "1234,50".
        text.remove(QLatin1Char('.'));
        editor->SetText(text);
    }
    editor->SelectAll();
}

void TKvxDBCustomGrid::Click()
{
    // The inherited click and the switch to editing can lead back here, so a nested call returns
    // at once.
    if (FAlreadyInClick)
        return;
    FAlreadyInClick = true;
    struct TReset
    {
        bool &Flag;
        // The destructor clears the flag on each way out, including the early return and an
        // exception. Otherwise one failed click would block those that follow.
        ~TReset() { Flag = false; }
    } reset{FAlreadyInClick};
    TDBGrid::Click();
    if (EditorMode()) {
        PrepareEditorText();
        return;
    }
    const int dataCol = SelectedIndex();
    bool mayEdit = dataCol == 0;
    if (dataCol > 0 && dataCol < Columns()->Count()) {
        const TKvxDBColumn *column = Column(dataCol);
        mayEdit = !column->ReadOnly() && !column->Hidden() &&
                  !const_cast<TKvxDBColumn *>(column)->IsCellLocked(Col(), Row());
    }
    const TDBGridOptions options = Options();
    // A click opens the editor by itself only when the grid both allows editing and is set to show
    // its editor at all times.
    if (mayEdit && (options & dgEditing) && (options & dgAlwaysShowEditor)) {
        SetEditorMode(true);
        PrepareEditorText();
    }
}

// ---------------------------------------------------------------------------------------------
// Titles and cells

void TKvxDBCustomGrid::TitleClick(TColumn *column)
{
    auto *kvxColumn = qobject_cast<TKvxDBColumn *>(column);
    // The click counts for sorting or notes only when the mouse button went down on this same
    // title; otherwise just the inherited handling runs.
    if (!kvxColumn || kvxColumn != FLastMouseDownColumn) {
        TDBGrid::TitleClick(column);
        return;
    }
    HideTextPanel(false, 0);
    // One click does one thing: a press on the notes mark shows the notes of the column, and
    // otherwise a sortable column changes its order.
    if (FLastMouseDownColumnIsObs && !kvxColumn->Observatii().isEmpty())
        ShowCellHint(true, FLastMouseDownPos.x(), DataToRawColumn(kvxColumn->Index()), 0);
    else if (kvxColumn->Sortable)
        SetSortedColumn(kvxColumn);
    // The mark is used up here, so that the next click on the title is not taken for a press on
    // the notes.
    FLastMouseDownColumnIsObs = false;
    TDBGrid::TitleClick(column);
    if (FGridWorkingMods.testFlag(gwmFocusOnTitleClick)) {
        SetSelectedIndex(kvxColumn->Index());
        if (OnColEnter)
            OnColEnter(this);
    }
}

void TKvxDBCustomGrid::CellClick(TColumn *column)
{
    TDBGrid::CellClick(column);
}

void TKvxDBCustomGrid::Dispatch(TMessage &message)
{
    FDesignMarks.Dispatch(message, [this](TMessage &m) {
        // The scroll tick ends here and does not reach the inherited handler, while the ticks of
        // other timers go on to it.
        if (m.Msg == WM_TIMER && m.WParam == DragScrollTimer) {
            DragScrollTick();
            return;
        }
        // The character is handed to CharMessage first, and the inherited handler still gets the
        // message afterwards.
        if (m.Msg == WM_CHAR)
            CharMessage(QChar(static_cast<char16_t>(m.WParam)));
        TDBGrid::Dispatch(m);
        // A grid that loses the focus stops scrolling, and this comes after the inherited handler
        // has dealt with the message.
        if (m.Msg == WM_KILLFOCUS)
            KillTimer(DragScrollTimer);
    });
}

// ---------------------------------------------------------------------------------------------
// New virtual operations

void TKvxDBCustomGrid::TitleDblClick(TColumn *) {}
void TKvxDBCustomGrid::CellDblClick(TColumn *) {}
void TKvxDBCustomGrid::ReservedHook(int, int, int, int) {}

void TKvxDBCustomGrid::InvalidateActiveRow()
{
    if (IndicatorOffset() == 0 || !DataLink()->Active())
        return;
    // Records count from 0 below the title row: with titles shown, active record 3 stands in grid
    // row 4. Only the indicator cell of that row is drawn again.
    const int row = DataLink()->ActiveRecord() + TitleOffset();
    if (row < RowCount())
        InvalidateCell(0, row);
}

void TKvxDBCustomGrid::DoRefreshButtonClick()
{
    if (OnRefreshButtonClick)
        OnRefreshButtonClick(this);
}

void TKvxDBCustomGrid::AddSuplimentare(TStringList *&suplim)
{
    // The list is passed by reference to its pointer, so an override may also create it. Here an
    // existing list is emptied and a null one stays null.
    if (suplim)
        suplim->Clear();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void RegisterKvxDBGridClasses()
{
    static std::once_flag once;
    RegisterKvxDBColumnTitleClasses();
    // This function may be called more than once: the two grid classes are registered a single
    // time, while the other start-up calls run on each call.
    std::call_once(once, [] {
        RegisterClass<TKvxDBGrid>();
        RegisterClass<TKvxStringGrid>();
    });
    KvxColumnEditorInit();
    KvxEditMiniFilterInit();
}
