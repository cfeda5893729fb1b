#pragma once
// The framework grid's column model (module KvxDBGrids): TKvxDBColumn extends the toolkit column
// with remembered title texts, the bold and alignment switches of a user's layout, the three
// column sets, widths kept while hidden, sorting, lockable cells, tree icons and the lookup
// members; TMyDBGridColumns is the grid's collection of them and TKvxDBGridDataLink the grid's
// data link, which keeps a failed write of the edited text inside the grid.
//
// A column reaches the framework grid only through IKvxDBColumnsGrid, which that grid
// implements; on any other grid the column answers from its own state.

#include "framework/forms/KvxPersistent.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/toolkit/Bitmap.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataSet;
class TKvxDBColumn;
class TKvxDBColumnTitle;
class TKvxDBCustomGrid;
class TKvxDBDataConnection;
class TKvxDBListDlg;
class TWinControl;

namespace KvxDBColumnTypes {
Q_NAMESPACE

// The cell's edit button. Unscoped: the toolkit column's own style is a scoped enumeration, so
// the short names stay free for these.
enum TKvxDBColumnButtonStyle { cbsNone, cbsComboOnly, cbsComboEdit, cbsLookupOnly, cbsLookupEdit };
Q_ENUM_NS(TKvxDBColumnButtonStyle)

enum TKvxDBLookupColumnStyle { lcsView, lcsDialog };
Q_ENUM_NS(TKvxDBLookupColumnStyle)
} // namespace KvxDBColumnTypes

using KvxDBColumnTypes::TKvxDBColumnButtonStyle;
using enum KvxDBColumnTypes::TKvxDBColumnButtonStyle;
using KvxDBColumnTypes::TKvxDBLookupColumnStyle;
using enum KvxDBColumnTypes::TKvxDBLookupColumnStyle;

// (sender: the column, aCol, aRow, lock: preset true).
using TKvxDBColumnLockCheck = std::function<void(QObject *sender, int aCol, int aRow, bool &lock)>;

// What the column model needs of the framework grid. The framework grid implements it; the
// column asks for it with dynamic_cast on its toolkit grid, so a column on another grid works
// without one.
class IKvxDBColumnsGrid
{
public:
    // The OnCheckColumnIsHidden handler's answer for column; nullopt while no handler is set.
    virtual std::optional<bool> CheckColumnIsHidden(TKvxDBColumn *column) = 0;
    virtual void SetSearchColumn(int value) = 0;
    // The column the grid is sorted by; nullptr when none.
    virtual TKvxDBColumn *SortedColumn() const = 0;
    virtual void UpdateGridWidth() = 0;
    // The edit-text path of the grid's data link.
    virtual void ApplyEditText() = 0;
    virtual void DoAfterUpdateData() = 0;
    virtual void DoErrorUpdateData(const std::exception &error) = 0;
    // Whether the grid shows column sets behind a selector column: a layout then gives set
    // membership, and the grid decides visibility.
    virtual bool UsesColumnSets() const { return false; }
    // Makes column the sort column with direction as it stands (no stepping); the previous
    // sort column loses its direction.
    virtual void AdoptSortedColumn(TKvxDBColumn *column, int direction);

    // --- Column lookup and auto-complete (KvxDBColumnLookup.cpp) -------------------------------
    // The grid's automation-script line, written when a lookup button is pressed.
    virtual void RecordLookupLine() {}
    // The keys of the multi-selected rows in selection order (64-bit); empty while none.
    virtual std::vector<qint64> MultiSelectedKeys() const { return {}; }

protected:
    ~IKvxDBColumnsGrid() = default;
};

// One remembered lookup: a key and its display text.
class TKvxDBCachedKey
{
public:
    qint64 KeyValue = 0;
    QString Value;
    TColor OldColor = 0;
};

class TKvxDBColumn : public TColumn, public IKvxPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Observatii READ Observatii WRITE SetObservatii)
    Q_PROPERTY(QString Titlu READ Titlu WRITE SetTitlu)
    Q_PROPERTY(int ColBold READ ColBold WRITE SetColBold)
    Q_PROPERTY(int TitluBold READ TitluBold WRITE SetTitluBold)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(
        KvxDBColumnTypes::TKvxDBColumnButtonStyle ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
    Q_PROPERTY(bool TranslateValue READ GetTranslateValue WRITE SetTranslateValue)
    Q_PROPERTY(bool Hidden READ Hidden WRITE SetHidden)
    Q_PROPERTY(bool UseZebraColor READ UseZebraColor WRITE SetUseZebraColor)
    Q_PROPERTY(bool IsSelector READ IsSelector WRITE SetIsSelector)
    Q_PROPERTY(bool IsAutonumbering READ IsAutonumbering WRITE SetIsAutonumbering)
    Q_PROPERTY(bool IsFiltered MEMBER IsFiltered)
    Q_PROPERTY(bool IsAutoComplete READ IsAutoComplete WRITE SetIsAutoComplete)
    Q_PROPERTY(bool IsSecondary READ IsSecondary WRITE SetIsSecondary)
    Q_PROPERTY(bool IsTertiary READ IsTertiary WRITE SetIsTertiary)
    Q_PROPERTY(bool DynamicWidth READ DynamicWidth WRITE SetDynamicWidth)
    Q_PROPERTY(int InvisibleWidth MEMBER InvisibleWidth)
    Q_PROPERTY(QString LookupField READ LookupField WRITE SetLookupField)
    Q_PROPERTY(QString LookupDisplay READ LookupDisplay WRITE SetLookupDisplay)
    Q_PROPERTY(TDataSource *LookupSource READ LookupSource WRITE SetLookupSource)
    Q_PROPERTY(KvxDBColumnTypes::TKvxDBLookupColumnStyle LookupStyle MEMBER LookupStyle)
    Q_PROPERTY(bool DefaultMonthYear MEMBER DefaultMonthYear)
    Q_PROPERTY(bool MonthYearReadOnly MEMBER MonthYearReadOnly)
    Q_PROPERTY(QString Separator MEMBER Separator)
    Q_PROPERTY(int DataType MEMBER DataType)
    Q_PROPERTY(bool Lockable MEMBER Lockable)
    Q_PROPERTY(bool LockableCheck MEMBER LockableCheck)
    Q_PROPERTY(bool TreeColumn READ TreeColumn WRITE SetTreeColumn)
    Q_PROPERTY(TBitmap *TreeIconNode READ TreeIconNode WRITE SetTreeIconNode)
    Q_PROPERTY(TBitmap *TreeIconLeaf READ TreeIconLeaf WRITE SetTreeIconLeaf)
    Q_PROPERTY(QPoint TreeIconNodeTransp READ TreeIconNodeTransp WRITE SetTreeIconNodeTransp)
    Q_PROPERTY(QPoint TreeIconLeafTransp READ TreeIconLeafTransp WRITE SetTreeIconLeafTransp)
    Q_PROPERTY(bool OldVisible MEMBER OldVisible)
    Q_PROPERTY(bool CanSelect READ CanSelect WRITE SetCanSelect)
    Q_PROPERTY(bool Sortable MEMBER Sortable)
public:
    // The value of a bold or alignment switch before a user's layout was read.
    static constexpr int LayoutNotRead = -100;

    explicit TKvxDBColumn(TCollection *collection);
    ~TKvxDBColumn() override;

    void Assign(TPersistent *source) override;

    // The title of the framework's kind.
    TKvxDBColumnTitle *Title() const;

    // --- Published ---------------------------------------------------------------------------
    QString Observatii() const { return FObservatii; }
    QString Titlu() const { return FTitlu; }
    int ColBold() const { return FColBold; }
    int TitluBold() const { return FTitluBold; }
    QString DisplayFormat() const { return FDisplayFormat; }
    TKvxDBColumnButtonStyle ButtonStyle() const
    {
        return FButtonStyle.value_or(DefaultButtonStyle());
    }
    // The OnCheckColumnIsHidden handler of the framework grid decides when it has one.
    bool Hidden() const;
    bool UseZebraColor() const { return FUseZebraColor; }
    bool IsSelector() const { return FIsSelector; }
    bool IsAutonumbering() const { return FIsAutonumbering; }
    bool IsAutoComplete() const { return FIsAutoComplete; }
    bool IsSecondary() const { return FIsSecondary; }
    bool IsTertiary() const { return FIsTertiary; }
    bool DynamicWidth() const { return FDynamicWidth; }
    QString LookupField() const;
    void SetLookupField(const QString &value);
    QString LookupDisplay() const { return FLookupDisplay; }
    void SetLookupDisplay(const QString &value);
    TDataSource *LookupSource() const;
    void SetLookupSource(TDataSource *value);
    bool TreeColumn() const { return FTreeColumn; }
    void SetTreeColumn(bool value);
    // nullptr while the grid is written and the icon was last set to nothing, so that an empty
    // icon is not stored.
    TBitmap *TreeIconNode() const;
    void SetTreeIconNode(TBitmap *value);
    TBitmap *TreeIconLeaf() const;
    void SetTreeIconLeaf(TBitmap *value);
    QPoint TreeIconNodeTransp() const { return FTreeIconNodeTransp; }
    void SetTreeIconNodeTransp(QPoint value);
    QPoint TreeIconLeafTransp() const { return FTreeIconLeafTransp; }
    void SetTreeIconLeafTransp(QPoint value);
    bool CanSelect() const { return FCanSelect; }
    // Clearing it is refused on the grid's selected column.
    void SetCanSelect(bool value);

    bool IsFiltered = true;
    int InvisibleWidth = 0;
    TKvxDBLookupColumnStyle LookupStyle = lcsView;
    bool DefaultMonthYear = false;
    bool MonthYearReadOnly = false;
    QString Separator = QStringLiteral(";");
    int DataType = 0;
    bool Lockable = false;
    bool LockableCheck = false;
    bool OldVisible = false;
    bool Sortable = false;
    TKvxDBColumnLockCheck LockCheck;
    // Sender: the title's control that was clicked.
    TNotifyEvent OnTitleButtonClick;

    // --- Public run-time ---------------------------------------------------------------------
    int TitluLeft() const { return FTitluLeft; }
    int SortedWay() const { return FSortedWay; }
    // 0 unsorted, 1 ascending, 2 descending; sorts the grid's dataset by the column's field.
    void SetSortedWay(int value);
    TColor OldColColor() const { return FOldColColor; }
    void SetOldColColor(TColor value) { FOldColColor = value; }
    TColor OldTitleColor() const { return FOldTitleColor; }
    void SetOldTitleColor(TColor value) { FOldTitleColor = value; }
    qint64 KeyValue() const { return FKeyValue; }
    void SetKeyValue(qint64 value);
    QString LookupText() const { return FLookupText; }
    void SetLookupText(const QString &value) { FLookupText = value; }
    // The cell button opens a lookup: ButtonStyle cbsLookupOnly with a lookup source and key
    // field, or with an in-memory lookup table.
    bool IsLookupBtn() const;
    TWinControl *LookupControl() const { return FLookupControl.data(); }
    void SetLookupControl(TWinControl *value) { FLookupControl = value; }
    int InternalIndex = 0;

    // Whether the cell may not be edited: Lockable, or LockCheck's answer when asked per cell.
    bool IsCellLocked(int aCol, int aRow);
    // Invalidates the grid when it is shown and not loading.
    void RepaintOwnerGrid();

    // --- Lookup -------------------------------------------------------------------------------
    // The display text of a key; raises the dataset's field-not-found error for a display
    // field the lookup dataset lacks.
    QString GetLookupText(qint64 keyValue);
    // The grid's text of a lookup cell.
    QString CachedLookupText(TField *field);
    void RefreshLookupText();
    void ClearLookupCache();
    void UpdateFieldLink();
    // The cell button's action.
    virtual void Edit();
    // Prepares the title's auto-complete button.
    virtual void InitAutoComplete();
    const std::vector<std::unique_ptr<TKvxDBCachedKey>> &LookupCache() const
    {
        return FLookupCache;
    }
    // Adds a copy of entry to the cache.
    void AddCachedKey(const TKvxDBCachedKey &entry);

    // --- Lookup and auto-complete (KvxDBColumnLookup.cpp) -------------------------------------
    // LookupSource when it is a data connection to a view, else nullptr.
    TKvxDBDataConnection *LookupConnection() const;
    // lcsDialog: the lookup source's dataset (with a key field); lcsView: the connection's
    // view; else nullptr.
    TDataSet *LookupDataSet() const;
    // lcsDialog: opens the lookup dataset, or sorts it by its first field when it is open; once.
    void PrepareLookupDataSet();
    // The values of the ";"-separated display fields of dataSet's current record, joined by
    // Separator; with detail, the display of the detail record that the key field
    // LookupFieldDetail names ("???" on any error there).
    QString ComposeLookupDisplay(const QString &display, TDataSet *dataSet,
                                 TDataSet *detail = nullptr);
    // The view's chosen record becomes the column's key and is written into the field; the
    // remembered AfterChoose handler runs afterwards in every case.
    void ApplyChosenRecord(QObject *sender);
    // The title button's copy of the current value into the following (or selected) records.
    void AutoCompleteColls(QObject *sender);
    // Set when the last lookup did not find its key.
    bool KeyNotFound() const { return FKeyNotFound; }
    // The column's list dialog for lcsDialog; nullptr until first used.
    TKvxDBListDlg *LookupListDlg() const;

    // --- IKvxPersistent ----------------------------------------------------------------------
    // A column has no file of its own.
    void WriteObj(IKvxWriter *) override {}
    void ReadObj(IKvxReader *) override {}
    // The column's rows of the grid's layout (docs/formats/grid-layout.md) under parentKey +
    // "@" + field name. Reading raises EConvertError for a colour or switch that is no number
    // and a set or visibility flag that is no Boolean; a bad width, index or sort direction is
    // skipped by itself.
    void WriteChildObj(const QString &parentKey, IKvxWriter *writer) override;
    void ReadChildObj(const QString &parentKey, IKvxReader *reader) override;
    // Set when the designed colours were restored on purpose: the next saves write them as
    // rows, where colours equal to the designed ones are otherwise left out.
    bool ColorsRestored = false;

    // --- Fields read by the grid and the title control ---------------------------------------
    bool WithDrawFocusRect = true;
    // Keeps the title control enabled on a read-only column.
    bool ButtonNotReadOnly = false;
    bool NotTouchMode = false;
    QPointer<TField> FieldForColor;
    // The zebra colour (0: still to be computed) and the odd-row colour (-1: none).
    TColor ZebraColor = 0;
    TColor OddColor = -1;
    QPointer<TDataSet> ExternalMemTable;
    QPointer<TDataSet> ExternalMemDetail;
    QString LookupFieldDetail;
    QString LookupDisplayDetail;
    // The field name the column had when its grid was loaded.
    QString OriginalFieldName;

    // The designed state, remembered by the layout reader before it applies a user's values.
    QString DesignedCaption;
    QString DesignedObservatii;
    int DesignedColBold = 0;
    int DesignedTitluBold = 0;
    int DesignedTitluLeft = 0;
    // The layout reader's start: the bold and alignment switches become -1 (unset), so that
    // their setters act from now on.
    void ResetLayoutSwitches();

    // --- Overridable (slot order) ------------------------------------------------------------
    virtual bool GetTranslateValue() const
    {
        return FTranslateValue.value_or(DefaultTranslateValue());
    }
    virtual void SetTranslateValue(bool value);
    virtual void SetHidden(bool value);
    virtual void SetUseZebraColor(bool value);
    virtual void SetObservatii(const QString &value);
    virtual void SetTitlu(const QString &value);
    virtual void SetColBold(int value);
    virtual void SetTitluBold(int value);
    virtual void SetTitluLeft(int value);
    virtual void SetDisplayFormat(const QString &value);
    virtual void SetIsSelector(bool value);
    virtual void SetIsAutonumbering(bool value);
    virtual void SetIsAutoComplete(bool value);
    virtual void SetDynamicWidth(bool value);
    virtual void SetIsSecondary(bool value);
    virtual void SetIsTertiary(bool value);
    virtual void SetButtonStyle(TKvxDBColumnButtonStyle value);

protected:
    // The values a new column starts from; a descendant overrides them. They are asked when the
    // value is first read, so an override takes effect even though the constructor ran first.
    virtual bool DefaultTranslateValue() const { return false; }
    virtual bool DefaultHidden() const { return false; }
    virtual TKvxDBColumnButtonStyle DefaultButtonStyle() const { return cbsNone; }

    std::unique_ptr<TColumnTitle> CreateTitle() override;
    // The item-changed notification for this column alone.
    void NotifyChanged() { Changed(false); }
    // The framework grid, when the column is on one.
    IKvxDBColumnsGrid *KvxGrid() const;

private:
    void SetIcon(std::unique_ptr<TBitmap> &icon, bool &wasNil, QPoint &transp, TBitmap *value);
    TBitmap *ReadIcon(TBitmap *icon, bool wasNil) const;
    bool GridWriting() const;

    QString FObservatii;
    QString FTitlu;
    int FColBold = LayoutNotRead;
    int FTitluBold = LayoutNotRead;
    int FTitluLeft = LayoutNotRead;
    QString FDisplayFormat;
    QString FLookupDisplay;
    std::optional<TKvxDBColumnButtonStyle> FButtonStyle;
    std::optional<bool> FTranslateValue;
    std::optional<bool> FHidden;
    bool FUseZebraColor = true;
    bool FIsSelector = false;
    bool FIsAutonumbering = false;
    bool FIsAutoComplete = false;
    bool FIsSecondary = false;
    bool FIsTertiary = false;
    bool FDynamicWidth = false;
    bool FTreeColumn = false;
    std::unique_ptr<TBitmap> FTreeIconNode;
    std::unique_ptr<TBitmap> FTreeIconLeaf;
    bool FTreeIconNodeNil = true;
    bool FTreeIconLeafNil = true;
    QPoint FTreeIconNodeTransp;
    QPoint FTreeIconLeafTransp;
    bool FCanSelect = true;
    int FSortedWay = 0;
    TColor FOldColColor = 0;
    TColor FOldTitleColor = 0;
    qint64 FKeyValue = 0;
    QString FLookupText;
    QPointer<TWinControl> FLookupControl;

    // Lookup state.
    std::unique_ptr<TFieldDataLink> FLookupLink;
    std::unique_ptr<TFieldDataLink> FFieldLink;
    bool FKeyNotFound = false;
    std::vector<std::unique_ptr<TKvxDBCachedKey>> FLookupCache;
    bool FLookupPrepared = false;

    // --- Lookup and auto-complete (KvxDBColumnLookup.cpp) -------------------------------------
    // Gives the field link its handlers; the constructor's.
    void InitLookupLinks();
    // Frees the list dialog; the destructor's.
    void DoneLookup();
    void FieldLinkDataChange();
    void FieldLinkActiveChange();
    // The key written into the column's field and the record updated through the field link.
    void WriteKeyToField();
    void EditDialogLookup(TWinControl *anchor);
    void EditViewLookup(TWinControl *anchor);
    // Copies text into the current record of grid's dataset unless the grid refuses it.
    void CompleteOneRecord(TKvxDBCustomGrid *grid, const QString &text);
    void CompleteToEnd(TKvxDBCustomGrid *grid, const QString &text);
    QPointer<TKvxDBListDlg> FLookupListDlg;
    TNotifyEvent FOldAfterChoose;
    bool FAfterChooseReplaced = false;
};

// The framework grid's column collection: its updates wait while the grid loads, and a change
// of the whole collection fits the grid's width again.
class TMyDBGridColumns : public TDBGridColumns
{
    Q_OBJECT
public:
    TMyDBGridColumns(TCustomDBGrid *grid, TCollectionItemClass itemClass);

    TKvxDBColumn *Items(int index) const
    {
        return static_cast<TKvxDBColumn *>(TDBGridColumns::Items(index));
    }

protected:
    void Update(TCollectionItem *item) override;
    void Notify(TCollectionItem *item, TCollectionNotification action) override;
};

// The framework grid's data link: a failed write of the edited text goes to the grid's
// DoErrorUpdateData and no further.
class TKvxDBGridDataLink : public TGridDataLink
{
public:
    explicit TKvxDBGridDataLink(TCustomDBGrid *grid);

    bool Modified() const { return FModified; }
    bool InUpdateData() const { return FInUpdateData; }
    void SetModified() override;

protected:
    void RecordChanged(TField *field) override;
    void UpdateData() override;

private:
    bool FModified = false;
    bool FInUpdateData = false;
};
