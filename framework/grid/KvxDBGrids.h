#pragma once
// TKvxDBCustomGrid: the framework's data grid on the toolkit's data-aware grid, and TKvxDBGrid,
// which publishes it. Besides the column model (KvxDBColumns.h) it adds frozen data columns, a
// row-height factor, read-only behaviour while the dataset is empty, a state data source,
// sortable columns with a direction each, a search column the user types into, and its own
// cell drawing (KvxDBGridPaint.cpp): indicator images, the refresh cell, title cells with
// sort marks, zebra rows, the found column, tree icons, record numbers, row lines, a logo
// below the rows and a floating text panel for long texts and remarks.
//
// The column sets and fitting (KvxDBGridColumnSets.cpp) and the per-user layout
// (KvxDBGridLayout.cpp) have files of their own. The filter row, the cell editor's edit-text
// path and the keyboard and mouse extras are declared here for the parts that build them;
// until then they keep the toolkit grid's behaviour.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxDesignMarks.h"
#include "framework/forms/KvxFormPartsFace.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBGridInplaceEdit.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"

#include <QFlags>
#include <QPointer>
#include <functional>
#include <memory>

class TBitmap;
class TCheckBox;
class TForm;
class TGraphic;
class TImageList;
class TKvxTouchButton;
class TLabel;
class TPanel;
class TKvxDBSQLTable;
class TKvxDBGridStateDataLink;
class TStringList;

namespace KvxDBGridTypes {
Q_NAMESPACE

// Which column set shows behind the selector column (smsNone: no selector column).
enum TSeparatorModeStyle { smsNone, smsPrincipale, smsSecundare, smsTertiare };
Q_ENUM_NS(TSeparatorModeStyle)

enum TKvxDBAllowedOp { aoInsert = 0x1, aoDelete = 0x2, aoSearch = 0x4 };
Q_DECLARE_FLAGS(TKvxDBAllowedOps, TKvxDBAllowedOp)
Q_FLAG_NS(TKvxDBAllowedOps)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKvxDBAllowedOps)

enum TKvxDBGridWorkingModifier {
    gwmROOnEmptyDS = 0x1,           // read-only while the dataset is empty
    gwmAutoResizeOnColChange = 0x2, // the grid's width follows its columns
    gwmFocusOnTitleClick = 0x4,     // a title click also makes that column current
};
Q_DECLARE_FLAGS(TKvxDBGridWorkingModifiers, TKvxDBGridWorkingModifier)
Q_FLAG_NS(TKvxDBGridWorkingModifiers)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKvxDBGridWorkingModifiers)

enum TRefreshButtonState { rbsUp, rbsDown };
Q_ENUM_NS(TRefreshButtonState)

enum TColumnEditorMsg { cemHide, cemFree };
Q_ENUM_NS(TColumnEditorMsg)
} // namespace KvxDBGridTypes

using KvxDBGridTypes::TSeparatorModeStyle;
using enum KvxDBGridTypes::TSeparatorModeStyle;
using KvxDBGridTypes::TKvxDBAllowedOp;
using KvxDBGridTypes::TKvxDBAllowedOps;
using enum KvxDBGridTypes::TKvxDBAllowedOp;
using KvxDBGridTypes::TKvxDBGridWorkingModifier;
using KvxDBGridTypes::TKvxDBGridWorkingModifiers;
using enum KvxDBGridTypes::TKvxDBGridWorkingModifier;
using KvxDBGridTypes::TRefreshButtonState;
using enum KvxDBGridTypes::TRefreshButtonState;
using KvxDBGridTypes::TColumnEditorMsg;
using enum KvxDBGridTypes::TColumnEditorMsg;

class TKvxDBCustomGrid;

using TDataDblClickEvent = std::function<void(QObject *sender, int x, int y)>;
using TDblClickInPoint = std::function<void(QObject *sender, const QPoint &point)>;
using TOnDoConfigEvent = std::function<void(QObject *sender)>;
using TDoToateEvent = std::function<void(bool &sqlFiltering, bool mes)>;
using TDoFiltrareEvent = std::function<void(bool &sqlFiltering)>;
using TCreateFilteredEvent = std::function<void(const QString &whereBuf)>;
using TGetExpertEvent = std::function<void(TKvxDBSQLTable *&jurnTable)>;
using TCheckColumnIsHidden = std::function<void(TKvxDBColumn *column, bool &isHidden)>;
using TModifyEvent = std::function<void(QObject *sender, bool &canModify)>;
using TOnDeleteSelected = std::function<void()>;
using TKvxDBDrawACellEvent =
    std::function<void(QObject *sender, TCanvas *canvas, const QRect &rect, int dataCol,
                       TColumn *column, TGridDrawState state, bool &painted)>;
using TKvxDBDrawTreeIconEvent =
    std::function<void(QObject *sender, TCanvas *canvas, TBitmap *bitmap, TColumn *drawColumn,
                       int aCol, int aRow, bool isLeaf, int level, bool &painted)>;
using TKvxDBCheckNodeTypeEvent = std::function<void(QObject *sender, TColumn *drawColumn, int aCol,
                                                    int aRow, bool &isLeaf, int &level)>;
using TKvxDBOnSelectCellEvent =
    std::function<void(QObject *sender, int aCol, int aRow, bool &canSelectCell)>;
using TKvxDBUpdateDataEvent = std::function<void(QObject *sender, QString &aText)>;
using TColumnEditorCallback = std::function<void(QObject *sender, TColumnEditorMsg msg)>;

// Called with a lookup-button column whose cell button was clicked; no part of this program
// installs one.
inline std::function<void(TKvxDBColumn *column)> ColumnButtonHook;

// The cell editor of the filter row.
class TKvxSGridInplaceEdit : public TInplaceEdit
{
    Q_OBJECT
public:
    using TInplaceEdit::TInplaceEdit;
    // The index of the character at the caret: where a typed character lands. With a
    // selection the caret stands at its end; 0 while the editor has no window.
    int CaretCharIndex() const;

protected:
    void KeyPress(QChar &key) override;
    void KeyDown(WORD &key, TShiftState shift) override;
};

// The string grid of the filter row.
class TKvxStringGrid : public TStringGrid
{
    Q_OBJECT
public:
    using TCustomGrid::InplaceEditor;
    using TStringGrid::TStringGrid;
    ~TKvxStringGrid() override;
    // Enter pressed in the filter row.
    TNotifyEvent OnProcessCodBare;

protected:
    TInplaceEdit *CreateEditor() override;
};

class TKvxDBCustomGrid : public TDBGrid,
                         public IKvxPersistent,
                         public IKvxDBColumnsGrid,
                         public IKvxFormGrid
{
    Q_OBJECT
    Q_PROPERTY(TColor ZebraColor READ ZebraColor WRITE SetZebraColor)
    Q_PROPERTY(bool UseFilter MEMBER FUseFilter)
    Q_PROPERTY(TKvxStringGrid *FilterGrid READ FilterGrid WRITE SetFilterGrid)
    Q_PROPERTY(TCheckBox *BShowAll READ BShowAll WRITE SetBShowAll)
    Q_PROPERTY(TCheckBox *BShowFiltered READ BShowFiltered WRITE SetBShowFiltered)
    Q_PROPERTY(int HeightFactor READ HeightFactor WRITE SetHeightFactor)
    Q_PROPERTY(int NewFixedCols READ NewFixedCols WRITE SetNewFixedCols)
    Q_PROPERTY(bool HasRefreshButton READ HasRefreshButton WRITE SetHasRefreshButton)
    Q_PROPERTY(TDataSource *StateDataSource READ StateDataSource WRITE SetStateDataSource)
    Q_PROPERTY(bool AutoAppendOnMove MEMBER FAutoAppendOnMove)
    Q_PROPERTY(KvxDBGridTypes::TKvxDBAllowedOps AllowedOps MEMBER FAllowedOps)
    Q_PROPERTY(KvxDBGridTypes::TKvxDBGridWorkingModifiers GridWorkingMods MEMBER FGridWorkingMods)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(QString SiglaName READ SiglaName WRITE SetSiglaName)
public:
    explicit TKvxDBCustomGrid(TComponent *owner);
    ~TKvxDBCustomGrid() override;

    TMyDBGridColumns *Columns() const;
    TKvxDBColumn *Column(int index) const { return Columns()->Items(index); }
    // Appends a column on fieldName.
    TKvxDBColumn *AddColumn(const QString &fieldName);

    // --- Set-up --------------------------------------------------------------------------------
    // The set-up after loading (also asked for by the grid translation editor).
    virtual void InitForLoaded();

    // --- Published -----------------------------------------------------------------------------
    TColor ZebraColor() const { return FZebraColor; }
    void SetZebraColor(TColor value);
    bool UseFilter() const { return FUseFilter; }
    void SetUseFilter(bool value) { FUseFilter = value; }
    int HeightFactor() const { return FHeightFactor; }
    virtual void SetHeightFactor(int value);
    virtual void SetNewFixedCols(int value);
    virtual int NewFixedCols() const { return FFixedColsCount; }
    bool HasRefreshButton() const { return FHasRefreshButton; }
    void SetHasRefreshButton(bool value);
    TDataSource *StateDataSource() const;
    void SetStateDataSource(TDataSource *value);
    bool AutoAppendOnMove() const { return FAutoAppendOnMove; }
    void SetAutoAppendOnMove(bool value) { FAutoAppendOnMove = value; }
    TKvxDBAllowedOps AllowedOps() const { return FAllowedOps; }
    void SetAllowedOps(TKvxDBAllowedOps value) { FAllowedOps = value; }
    TKvxDBGridWorkingModifiers GridWorkingMods() const { return FGridWorkingMods; }
    void SetGridWorkingMods(TKvxDBGridWorkingModifiers value) { FGridWorkingMods = value; }
    bool Selectat() const { return FDesignMarks.Selectat(); }
    void SetSelectat(bool value);
    bool Invisible() const { return FDesignMarks.Invisible(); }
    void SetInvisible(bool value);
    QString SiglaName() const { return FSiglaName; }
    // Loads the logo (program folder + name + ".png"); a missing or damaged file keeps the
    // logo loaded before.
    void SetSiglaName(const QString &value);

    TDataDblClickEvent OnDataDblClick;
    TOnDoConfigEvent OnStartConfig;
    TOnDoConfigEvent OnStopConfig;
    TKvxDBDrawTreeIconEvent OnDrawTreeIcon;
    TKvxDBCheckNodeTypeEvent OnCheckNodeType;
    TKvxDBDrawACellEvent OnDrawACell;
    TNotifyEvent OnRefreshButtonClick;
    TDblClickInPoint OnDblClickInPoint;
    TKvxDBPaintInplaceEvent OnPaintInplaceEdit() const { return FOnPaintInplaceEdit; }
    void SetOnPaintInplaceEdit(const TKvxDBPaintInplaceEvent &value);
    TKvxDBOnSelectCellEvent OnSelectCell;
    TKvxDBUpdateDataEvent OnBeforeUpdateData;
    TKvxDBUpdateDataEvent OnAfterUpdateData;
    TKvxDBUpdateDataEvent OnErrorUpdateData;
    TDoToateEvent OnDoToate;
    TDoFiltrareEvent OnDoFiltrare;
    TCreateFilteredEvent OnCreateFiltered;

    // --- Public --------------------------------------------------------------------------------
    TColor OldCfgColor = clNone;
    TColor OldGridColor() const { return FOldGridColor; }
    void SetOldGridColor(TColor value) { FOldGridColor = value; }
    TColor OldFixedColor() const { return FOldFixedColor; }
    void SetOldFixedColor(TColor value) { FOldFixedColor = value; }
    TOnDeleteSelected OnDeleteSelected;
    // The index of the field whose value identifies a selected row (-1: no multi-selection).
    // Asked first on an active link whose first field is FMTBcd, it switches multi-selection
    // on at field 0.
    int MultiSelectField();
    // -1 ends the multi-selection and frees its list.
    void SetMultiSelectField(int value);
    TKvxDBColumn *SortedColumn() const override { return FSortedColumn.data(); }
    // A sortable column becomes the sort column (its direction 1), or, when it already is,
    // steps its direction 0 -> 1 -> 2 -> 0. OnSortedOrderChanged fires in every case.
    void SetSortedColumn(TKvxDBColumn *column);
    bool ShowSecundary() const { return FShowSecundary; }
    void SetShowSecundary(bool value) { FShowSecundary = value; }
    bool ShowTertiary() const { return FShowTertiary; }
    void SetShowTertiary(bool value) { FShowTertiary = value; }
    TNotifyEvent OnSortedOrderChanged;
    TColumnEditorCallback ColumnEditorCallBack;
    QString SearchText() const { return FSearchText; }
    void SetSearchText(const QString &value) { FSearchText = value; }
    int SearchColumn() const { return FSearchColumn; }
    // Another column empties the search text and the found column.
    void SetSearchColumn(int value) override;
    bool SearchMode() const { return FSearchMode; }
    void SetSearchMode(bool value);
    // The column marked as found (-1 none).
    int FindedColumn() const { return FFindedColumn; }
    void SetFindedColumn(int value);
    int SeparatorColumn() const { return FSeparatorColumn; }
    void SetSeparatorColumn(int value);
    // The frozen count as stored.
    int FixedColsCount() const { return FFixedColsCount; }
    TCheckColumnIsHidden OnCheckColumnIsHidden;
    TModifyEvent OnCheckAutoCompleteCol;
    TModifyEvent CanStartAutocomplete;
    TNotifyEvent AfterLineCompleted;
    TGetExpertEvent GetExpertTable;
    TForm *EditForm = nullptr;

    // --- Widths, rows and columns ----------------------------------------------------------------
    void UpdateGridWidth() override;
    void SetRowHeights();
    void ZebraForAll(bool how);
    // The first column (index order) of that field name, letter case ignored; nullptr when none.
    TKvxDBColumn *GetColumnByFieldName(const QString &fieldName) const;
    // --- Column sets and fitting (KvxDBGridColumnSets.cpp) ---------------------------------------
    // Behind the selector column (IsSelector) one of three sets shows at a time: principal,
    // secondary or tertiary; the columns in front of it always show.
    // Makes the SeparatorColumn the narrow selector with its title button.
    void InitSelector();
    // The selector button's hint names the set the next click shows.
    void InitSeparatorHint();
    // Recounts the sets after a layout change and shows the first set that has columns.
    void ResetVisibleColls();
    // Shows the next set (the selector button, F3) and shares the width among its columns.
    void ShowHideSecundaryColls();
    // Back to the principal set.
    void HideSecondaryColls();
    // The selector shows only while the columns up to it leave room.
    void ShowHideSeparatorCol();
    // Shares the grid's spare (or missing) width among the DynamicWidth columns shown.
    void ExpandToGridWidth();
    // Moves every column to its InternalIndex.
    void ReorderColumns();
    // OnColumnMoved handler (grid cell columns): a column dragged across the selector joins
    // the set shown, or leaves the sets.
    void CfgColumnMoved(QObject *sender, int fromIndex, int toIndex);
    // Show or hide by field name (nothing when no column has it) or by index (ignored when out
    // of range); a hidden column is also not selectable.
    void ArataColoana(const QString &nume);
    void AscundeColoana(const QString &nume);
    void ArataColoanaIdx(int index);
    void AscundeColoanaIdx(int index);
    void ShowHideColoana(const QString &nume, bool vizibila);
    // Design time: what a column that stops being the selector gets back.
    TColor OldSelectorColor = clNone;
    int OldSelectorWidth = 0;
    bool OldSelectorBtnActive = false;

    // --- Filter row and local filter -------------------------------------------------------------
    // The filter row above the grid: one cell per visible column, in the grid's filter language.
    // Attaching one binds its keys, mouse, painting, scrolling and pop-up menu to the grid.
    TKvxStringGrid *FilterGrid() const { return FFilterGrid.data(); }
    void SetFilterGrid(TKvxStringGrid *value);
    // Takes back what SetFilterGrid bound: a filter row that outlives the grid (its form frees
    // the grid first, and the row may lose the focus as it goes) calls nothing of it.
    void DetachFilterGrid();
    // Kept for forms that still name them; they stay empty.
    TCheckBox *BShowAll() const { return nullptr; }
    void SetBShowAll(TCheckBox *) {}
    TCheckBox *BShowFiltered() const { return nullptr; }
    void SetBShowFiltered(TCheckBox *) {}
    // The filter row's pop-up menu (made with the grid).
    TPopupMenu *FilterPopup() const { return FFilterPopup.data(); }
    // While a local filter is installed: one entry per filled cell, its text upper-cased, its
    // column as the entry's object. nullptr otherwise.
    TStringList *FilterList() const { return FFilterList.get(); }
    // The readable caption of the last ComposeFilter.
    QString FilterCaption;
    // Keys typed into the filter row since its last recorder line.
    QString fKeysBuffer;
    TNotifyEvent OnApplyLocalFilter;
    // Filters the dataset from the filter row: locally, unless OnDoFiltrare takes it over.
    void DoFiltrate();
    // Empties every filter cell and filters again: all records show.
    void CalcelAllFilters();
    void ClearFilterCells(int index);
    void ClearFilterList();
    bool IsFieldInFilterList(const QString &fieldName) const;
    // Writes a filter text into the cells of a field's visible columns; does not filter.
    void SetColFilterValue(const QString &fldName, const QString &filterValue);
    // Puts a filter text into the cell of a field's column (filtered, not the selector) and,
    // without noAction, filters by it alone.
    void SetFilterByFieldName(const QString &fieldName, const QString &fltrValue, bool noAction);
    void ShowFilterColumns();
    void ResizeFilterColumns();
    void CreateFiltered(const QString &whereBuf);
    // Opens the column filter editor for the current filter cell.
    void FilterPopupPopup(QObject *sender);
    // The index of the column whose filter cell is current (1 when none is).
    int GetColumnFromFilter();
    void MakeFirstColumnFromFilter();
    void MakeSortColumnFromFilter();
    // Empties the multi-selection.
    void ClearSelection() override;
    // Installs the grid's own record filter on its dataset; the grid removes it when it goes,
    // and leaves a filter it did not install alone.
    void SetLocalFilter(std::function<void(TDataSet *, bool &)> handler);
    // Whether the dataset's record filter is one this grid installed.
    bool OwnsRecordFilter(const TDataSet *dataSet) const;

    // Lays the columns out again; the current column stays where it was, right of the frozen.
    void LayoutChanged() override;

    // --- Search --------------------------------------------------------------------------------
    // A typed character in search mode: appended when the field accepts it, Backspace takes
    // the last one back; the dataset moves to the nearest record.
    void SearchKey(QChar key);

    // --- Text panel and drawing helpers --------------------------------------------------------
    void ShowTextPanel(int aCol, int aRow, const QRect &rect, const QString &text);
    void HideTextPanel(bool keepSameRow, int aRow);
    TPanel *TextPanel() const { return WTXT.data(); }
    TLabel *TextPanelLabel() const { return MsgLabel.data(); }
    void PaintBottomCell(TCanvas *aCanvas, const QRect &aRect, TKvxFacesKindType aFace,
                         const QString &aText);
    TImageList *Indicators() const { return FIndicators.get(); }
    const TBitmap *Logo() const { return BMPSiglaFirma.get(); }

    // --- Drawing state --------------------------------------------------------------------------
    bool BarSelect = true;
    TColor SelColor = 0x9FD258;
    TColor LinesColor = 0xAAAAAA;
    bool ForceSameColor = false;
    bool CutExpand = false;
    bool SkipSortedWay = false;
    int CurrentDrawingRow = 0;
    int RowHeight = 0;
    int TitleHeight = 0;
    QString Prefix = QStringLiteral("KXQ_DBGrid");
    TSeparatorModeStyle SeparatorMode = smsNone;
    int PrincipalCount = 0;
    int SecondaryCount = 0;
    int TertiaryCount = 0;
    int ColLineWidth = 0;
    int FixDim() const { return FFixDim; }
    using TCustomGrid::Canvas;
    using TCustomGrid::FixedCols;
    using TCustomGrid::InplaceEditor;
    using TCustomGrid::LeftCol;
    using TCustomGrid::Row;

    // --- Per-user layout and configuration menu (KvxDBGridLayout.cpp) ---------------------------
    // The layout lies in the settings file LayoutFolder() + SaveName, one row per column and
    // property under "Grid@" + grid name + "@" + field name. AutoTestMode skips every file
    // access; every read and write swallows its errors, so a missing, locked or damaged file
    // leaves the grid as designed.

    // Names the layout (masterName, or form + "_" + grid + "_" + document when it is "?"),
    // places the configuration button on the grid's parent unless the grid has a refresh
    // button, reads the layout and fits the columns.
    void InitConfig(const QString &formName, const QString &docName, const QString &masterName);
    // The same for a grid the run-time designer built: the designed colours are remembered and
    // the column sets counted again after the read.
    void InitRunTimeConfig(const QString &formName, const QString &docName,
                           const QString &masterName);
    // Writes the layout when editing is on (the form closes); the editing state stays.
    void StopConfig() override;
    // Does nothing: the layout is written when editing ends and in StopConfig.
    void SaveConfig() {}
    // Toggles layout editing; leaving it writes the layout and reads it back.
    void BConfigClick(QObject *sender);
    // The configuration menu and the commands the browse forms and the column editor call.
    void AratacoloaneClick(QObject *sender);
    void BoldTileClick(QObject *sender);
    void UnboldTileClick(QObject *sender);
    void LeftTileClick(QObject *sender);
    void CenterTileClick(QObject *sender);
    void ImportconfigurariClick(QObject *sender);
    void DelconfigurariClick(QObject *sender);
    void FixedColorClick(QObject *sender);
    void ColorClick(QObject *sender);
    void AllColorsClick(QObject *sender);
    // The folder of the layout files: ConfigFolder, or the writable program folder while
    // ConfigFolder is empty.
    static QString LayoutFolder();

    QString SaveName;
    QString LayoutSaveName() const override { return SaveName; }
    // Layout editing is on.
    bool ConfigState = false;
    // The grid and its filter row do not take the focus by themselves.
    bool SkipFocus = false;
    // The configuration button lives on the grid's parent, which frees it.
    QPointer<TKvxTouchButton> BConfig;
    TPopupMenu *PopupConfig() const { return FPopupConfig.get(); }
    QPointer<TComponent> OldPopup;

    // --- IKvxPersistent ----------------------------------------------------------------------
    // Errors of a read or write are swallowed.
    void WriteObj(IKvxWriter *writer) override;
    void ReadObj(IKvxReader *reader) override;
    // Every column's rows under parentKey + "@" + grid name; a conversion error of a column
    // row ends the read with the columns read so far kept.
    void WriteChildObj(const QString &parentKey, IKvxWriter *writer) override;
    void ReadChildObj(const QString &parentKey, IKvxReader *reader) override;
    bool UsesColumnSets() const override { return SeparatorMode != smsNone; }
    void AdoptSortedColumn(TKvxDBColumn *column, int direction) override;
    // A lookup button writes the grid's recorder line; auto-complete walks the selected rows.
    void RecordLookupLine() override { AddWiz(); }
    std::vector<qint64> MultiSelectedKeys() const override
    {
        return FMultiSelectColl ? *FMultiSelectColl : std::vector<qint64>{};
    }

    // --- New virtual operations, in slot order --------------------------------------------------
    virtual void TitleDblClick(TColumn *column);
    virtual void CellDblClick(TColumn *column);
    virtual void ReservedHook(int a, int b, int c, int d);
    virtual void InvalidateActiveRow();
    void ApplyEditText() override;
    void DoAfterUpdateData() override;
    void DoErrorUpdateData(const std::exception &error) override;
    virtual void DoRefreshButtonClick();
    virtual void ShowCellHint(bool isTitle, int x, int aCol, int aRow);
    virtual int GFilterStartCol();
    virtual void InitFilter();
    virtual QString ComposeFilter(bool firedacSyntax);
    virtual void AddSuplimentare(TStringList *&suplim);

    std::optional<bool> CheckColumnIsHidden(TKvxDBColumn *column) override;

    // --- Cell editor and edit-text path (KvxDBGridEditText.cpp) ---------------------------------
    // The on-screen keyboard on the current cell's field (touch-screen mode): the record goes
    // into edit state and the field takes the text when the keyboard answers OK.
    void DoLikeTouchScreen();
    // The keyboard for a date (with its time part when cereOra) on originalDataField, started
    // from dataField's text; dataField then takes originalDataField's text.
    void GetTouchScreen_DateTime(const QString &dataField, const QString &originalDataField,
                                 bool cereOra);
    // The last edit text given to the toolkit grid (the text ApplyEditText writes).
    QString EditText_() const { return FEditText_; }
    bool ForceEditState = false;

    // The text a data cell of column shows for the active record of the grid's link (the
    // record being drawn; the current one outside painting): the field's display text, a
    // decimal number in the column's or else the field's display format, "BCDErr" for a value
    // that cannot be read, the pick-list text of a translating column.
    QString DataCellText(TKvxDBColumn *column) const;

protected:
    // The editor hands its own changes of the text on as typed text.
    friend class TKvxDBGridInplaceEdit;
    // The pick list shows the display part of the column's "value==text" entries.
    void FillPickList(TStrings &list) override;

protected:
    void Loaded() override;
    void Paint() override;
    void DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state) override;
    std::unique_ptr<TDBGridColumns> CreateColumns() override;
    std::unique_ptr<TGridDataLink> CreateDataLink() override;
    TInplaceEdit *CreateEditor() override;
    bool CanEditShow() const override;
    bool SelectCell(int aCol, int aRow) override;
    void LinkActive(bool value) override;
    void DataChanged() override;
    void Scroll(int distance) override;
    void EditingChanged() override;
    void ColumnAttributes() override;
    TEditStyle GetEditStyle(int aCol, int aRow) override;
    QString GetEditText(int aCol, int aRow) override;
    void SetEditText(int aCol, int aRow, const QString &value) override;
    void EditButtonClick() override;
    bool BeginColumnDrag(int &origin, int &destination, const QPoint &mousePt) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void ColWidthsChanged() override;
    void TopLeftChanged() override;
    void BoundsChanged() override;
    void TitleClick(TColumn *column) override;
    void CellClick(TColumn *column) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Dispatch(TMessage &message) override;
    bool CanInsertByKey() const override
    {
        return FAllowedOps.testFlag(aoInsert) && TDBGrid::CanInsertByKey();
    }
    bool CanAppendOnMove() const override
    {
        return FAutoAppendOnMove && TDBGrid::CanAppendOnMove();
    }
    bool CanDeleteByKey() const override { return FAllowedOps.testFlag(aoDelete); }

    // The click handling of the grid (the toolkit's OnClick first, then the editor).
    void Click() override;
    TColor CellLineColor() const override { return LinesColor; }
    // The current row's bar (BarSelect), drawn over the grid's lines.
    void DrawBarLines();
    // Read-only while the dataset is empty (gwmROOnEmptyDS).
    void ApplyROOnEmpty();
    // Whether the row being drawn (its record active) is in the multi-selection.
    bool RowMultiSelected() const;

private:
    friend class TKvxDBGridPainter;
    void ComputeDimensions();
    void KeepCurrentColumn(int oldCol);
    void ApplyFixedCols();
    bool ColumnShowsEditor(const TKvxDBColumn *column) const;
    void PrepareEditorText();
    void DrawTitleCellOf(TKvxDBColumn *column, int dataCol, int aRow, const QRect &rect, int inset);
    void DrawDataCellOf(TKvxDBColumn *column, int aCol, int dataCol, int dataRow, const QRect &rect,
                        TGridDrawState state, bool sameColor, bool multiSelected);
    void DrawRecordNumber(TKvxDBColumn *column, const QRect &rect);
    void InvalidateTitle(const TKvxDBColumn *column);

    TKvxDesignMarks FDesignMarks;
    TColor FZebraColor = 0;
    bool FUseFilter = false;
    int FHeightFactor = 0;
    int FLastRowCount = 0;
    int FFixedColsCount = 0;
    bool FHasRefreshButton = true;
    TRefreshButtonState FRefreshButtonState = rbsUp;
    std::unique_ptr<TKvxDBGridStateDataLink> FStateDataLink;
    bool FAutoAppendOnMove = true;
    TKvxDBAllowedOps FAllowedOps = TKvxDBAllowedOps(aoInsert) | aoDelete;
    TKvxDBGridWorkingModifiers FGridWorkingMods;
    TKvxDBPaintInplaceEvent FOnPaintInplaceEdit;
    TColor FOldGridColor = clNone;
    TColor FOldFixedColor = clNone;
    int FMultiSelectField = -1;
    std::unique_ptr<std::vector<qint64>> FMultiSelectColl;
    QPointer<TKvxDBColumn> FSortedColumn;
    bool FShowSecundary = true;
    bool FShowTertiary = false;
    bool FSearchMode = false;
    QString FSearchText;
    int FSearchColumn = -1;
    int FFindedColumn = -1;
    bool FChangeCase = true;
    bool FgoEditingExcluded = false;
    bool FOriginalROSet = false;
    bool FOriginalRO = false;
    bool FBlockShowEditor = false;
    bool FAlreadyInClick = false;
    int FSeparatorColumn = -1;
    int FFixDim = 0;
    int FFix0 = 0;
    QString FSiglaName;
    QString FEditText_;
    // Pictures and the text panel; the panel has no owner and goes with the grid.
    std::unique_ptr<TImageList> FIndicators;
    const TGraphic *FSortArrowDown = nullptr;
    const TGraphic *FSortArrowUp = nullptr;
    const TGraphic *FSortArrowUpDown = nullptr;
    std::unique_ptr<TBitmap> GlyphImage;
    std::unique_ptr<TBitmap> FTmpTreeIcon;
    std::unique_ptr<TBitmap> BMPSiglaFirma;
    QPointer<TPanel> WTXT;
    QPointer<TLabel> MsgLabel;
    int WTXTRow = 0;
    int WTXTCol = 0;
    QPointer<TKvxDBColumn> FLastMouseDownColumn;
    bool FLastMouseDownColumnIsObs = false;
    QPoint FLastMouseDownPos;
    bool FIsColMoving = false;
    // Layout: the configuration menu, made on first use.
    std::unique_ptr<TPopupMenu> FPopupConfig;
    // Reads or writes the layout in fileName (empty: the grid's own file); errors swallowed.
    void UseLayoutFile(const QString &fileName, bool write);
    // After loading: widths remembered for hiding, the secondary and tertiary sets counted and
    // hidden, the selector readied; dynamicAfterSelector makes the columns after it fit.
    void CountColumnSets(bool dynamicAfterSelector);
    // The layout's name, and the configuration button unless the grid has a refresh button.
    void NameLayout(const QString &formName, const QString &docName, const QString &masterName);
    void PlaceConfigButton();
    void MakeConfigMenu();
    void SetTitleSwitches(void (TKvxDBColumn::*setter)(int), int value);

    // Filter row.
    void ReadyFilterRow();
    void FilterKeyPress(QChar &key);
    void FilterKeyDown(WORD &key, TShiftState shift);
    void FilterMouseDown(TMouseButton button, int x, int y);
    void FilterDrawCell(int aCol, int aRow, const QRect &rect);
    void FilterTopLeftChanged();
    // A filter cell about to become current brings its column into the grid's view.
    void FilterSelectCell(int filterCol);
    // The filter row follows the grid's scrolling (AlignFilterRow).
    void SyncFilterLeftCol();
    // Lays the filter row's cells out under the columns as the grid draws them now.
    void AlignFilterRow();
    // The filter row's recorder line (fKeysBuffer, the filter row's name, the grid's hint); it
    // leaves the row with the focus.
    void AddWizFilter();
    // The data column of a filter cell; nullptr for the start column and beyond the columns.
    TKvxDBColumn *ColumnOfFilterCell(int filterCol) const;
    bool IsSelectorColumn(const TKvxDBColumn *column) const;
    QPointer<TKvxStringGrid> FFilterGrid;
    QPointer<TPopupMenu> FFilterPopup;
    std::unique_ptr<TStringList> FFilterList;
    bool SkipLeftChangeG = false;
    bool SkipLeftChangeF = false;
    bool FAligningFilter = false;

    // --- Keyboard, mouse and multi-selection (KvxDBGridKeys.cpp, KvxDBGridSelection.cpp) -------
public:
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoExit() override;
    // A column's edit button pressed from outside the grid: the column becomes current and its
    // Edit runs with its LookupControl set to showAlignControl (put back afterwards).
    void EditButtonClick(int columnIndex, TWinControl *showAlignControl);
    QRect GetCellRect(int aCol, int aRow) const { return CellRect(aCol, aRow); }
    void MoveColumnTo(int fromIndex, int toIndex) { MoveColumn(fromIndex, toIndex); }
    // F4 and F5: the find dialog over the grid's records, and its next match.
    void FindText();
    void FindNext();
    int CurCol() const { return Col(); }
    void SetCurCol(int value);
    // Ends search mode: no search text, no found column.
    void EndSearch();
    // A double click on data cell (aCol, aRow), both counted from 0; (-1, -1) below the rows.
    virtual void DataDblClick(int aCol, int aRow);
    // 1 when text begins with the search text (both upper-cased), 0 when it does not hold it,
    // else the position counted from 1.
    virtual int SearchTextPos(const QString &text);

    // The multi-selection: one value of the MultiSelectField field per selected row. The value
    // of a row is read from the given source's dataset (the grid's own for FindRowSelected).
    std::vector<qint64> *MultiSelectColl() const { return FMultiSelectColl.get(); }
    void AddRowSelected(TDataSource *source);
    void DelRowSelected(TDataSource *source);
    void InvertRowSelected(TDataSource *source);
    bool FindRowSelected();
    // True without multi-selection, with an empty selection, or on a selected current row.
    bool SelectieValida();
    int MultiSelectCount() const;
    // "Clona.dat" in ConfigFolder: the selected rows saved with the dataset's field
    // definitions, and appended back to the dataset, field by field by name.
    static QString SelectionFileName();
    void SaveSelectedToDataset();
    void LoadSelectedFromDataset();
    // Deletes the selected rows (or the current one without a selection) through
    // TryDeleteSelected, then empties the selection.
    void DeleteSelectedRecords();
    void TryDeleteSelected(TDataSource *source);

    // The recorder lines of the grid (KeysBuffer, the grid's name) and of a control of the grid
    // (the filter row, the cell editor) with its own buffer and hint.
    void AddWiz();
    static void AddWizLine(TControl *control, QString &buffer, const QString &hint);
    // Keys typed into the grid since its last recorder line.
    QString KeysBuffer;
    // Leaving the grid keeps the floating text panel.
    bool SkipHideText = false;
    bool SkipCopyToClipboard = false;

protected:
    void MouseMove(TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos) override;
    void DblClick() override;
    // The character message, before the key press: typing into a sortable column sorts by it
    // and starts the search.
    void CharMessage(QChar ch);
    // One tick of the drag scroll (window timer 2).
    void DragScrollTick();

private:
    TKvxDBColumn *CurrentDataColumn() const;
    // The display text of a data column's cell in the current record (pick-list text for a
    // translating column); empty when there is none.
    QString CellDisplayText(int dataCol) const;
    void CopyCellToClipboard(int dataCol);
    QString SearchFieldText() const;
    void InvalidateSearchCells();
    // Moves the current column to target; with a step, columns of no width are skipped.
    void MoveToColumn(int target, int step);
    void StopDragScroll();
    void InvertRows(bool down);
    // Inverts the rows from the current one back to record beforeRecNo, both included; the
    // current row stays.
    void InvertRowsTo(int beforeRecNo);
    qint64 RowValue(TDataSet *dataSet) const;
    void ShowObjectRecord(TKvxDBColumn *column);
    // The record a lookup-only code cell names opens in its lookup source's data module (the
    // grid's right press and the cell editor's). False when nothing opened: a broken or
    // incomplete "ShowRecord" pick-list text leaves the press a plain one.
    bool ShowLookupRecord(TKvxDBColumn *column);
    bool FMultiSelectFieldTested = false;
    bool FStartScrolling = false;
    bool FInColExit = false;
    bool FAllreadyMoveCol = false;
    TGridCoord FLastMouseDownCell{-1, -1};
    int FLastMouseDownX = 0;
};

class TKvxDBGrid : public TKvxDBCustomGrid
{
    Q_OBJECT
public:
    using TKvxDBCustomGrid::TKvxDBCustomGrid;
};

// Registers the grid classes with the class registry (start-up slot "KvxDBGrids") and gives
// the column model the grid routines' local sorting.
void RegisterKvxDBGridClasses();
