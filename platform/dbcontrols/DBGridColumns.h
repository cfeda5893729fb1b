#pragma once
// The columns of the data-aware grid. A column ties one grid column to a field by name and
// carries how it looks and edits. Every look value (width, colour, font, alignment, read-only,
// the title's caption, colour, font and alignment) is either set on the column or follows its
// default (the field's and the grid's values) until it is set; RestoreDefaults forgets what was
// set. A change of one column repaints that column; a change of the collection (an item added,
// removed or moved) lays the grid out again, once after the last EndUpdate.

#include "platform/db/Field.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Graphics.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class TCustomDBGrid;
class TColumn;
class TDBGridColumns;

namespace DBGridColumnsTypes {
Q_NAMESPACE

// The cell button of a column: automatic (a pick list when the column has one), an ellipsis
// button that raises the grid's edit-button click, or none. Scoped, so that a descendant's own
// button styles may reuse the short names.
enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
Q_ENUM_NS(TColumnButtonStyle)

// Whether the grid made its columns from the dataset's fields or they were defined.
enum TDBGridColumnsState { csDefault, csCustomized };
Q_ENUM_NS(TDBGridColumnsState)
} // namespace DBGridColumnsTypes

using DBGridColumnsTypes::TColumnButtonStyle;
using DBGridColumnsTypes::TDBGridColumnsState;
using enum DBGridColumnsTypes::TDBGridColumnsState;

class TColumnTitle : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(AlignmentTypes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
public:
    explicit TColumnTitle(TColumn *column);
    ~TColumnTitle() override;

    TColumn *Column() const { return FColumn; }
    void Assign(TPersistent *source) override;
    void RestoreDefaults();

    // The field's display label (its name without a field) until set.
    QString Caption() const;
    void SetCaption(const QString &value);
    TAlignment Alignment() const { return FAlignment.value_or(taLeftJustify); }
    void SetAlignment(TAlignment value);
    // The grid's fixed colour until set.
    TColor Color() const;
    void SetColor(TColor value);
    // The grid's title font until changed.
    TFont *Font() const;
    void SetFont(TFont *value) { Font()->Assign(value); }
    bool IsCaptionStored() const { return FCaption.has_value(); }

private:
    friend class TColumn;
    void RefreshDefaultFont() const;
    void FontChanged();

    TColumn *FColumn;
    std::optional<QString> FCaption;
    std::optional<TAlignment> FAlignment;
    std::optional<TColor> FColor;
    std::unique_ptr<TFont> FFont;
    bool FFontAssigned = false;
    mutable bool FRefreshingFont = false;
};

class TColumn : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int DropDownRows READ DropDownRows WRITE SetDropDownRows)
    Q_PROPERTY(AlignmentTypes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TStrings *PickList READ PickList WRITE SetPickList)
    Q_PROPERTY(TColumnTitle *Title READ Title)
public:
    explicit TColumn(TCollection *collection);
    ~TColumn() override;

    void Assign(TPersistent *source) override;
    QString DisplayName() const override;
    // Forgets every look value set on the column and its title.
    virtual void RestoreDefaults();
    // The width the column has until one is set: the field's display width in characters of
    // the column's font, at least as wide as the title.
    virtual int DefaultWidth() const;

    TCustomDBGrid *Grid() const;
    TDBGridColumns *Columns() const;
    TColumnTitle *Title() const
    {
        EnsureTitle();
        return FTitle.get();
    }

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString &value);
    // The field of FieldName in the grid's dataset; nullptr while it has none.
    TField *Field() const;
    void SetField(TField *value);

    int Width() const { return FWidth.value_or(DefaultWidth()); }
    void SetWidth(int value);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    TColor Color() const;
    void SetColor(TColor value);
    TFont *Font() const;
    void SetFont(TFont *value) { Font()->Assign(value); }
    // The field's read-only flag until set.
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // Visible and with room to show.
    bool Showing() const { return FVisible && Width() > 0; }
    TStrings *PickList() const { return FPickList.get(); }
    void SetPickList(TStrings *value) { FPickList->Assign(value); }
    TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TColumnButtonStyle value);
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int value) { FDropDownRows = value; }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool value);

    bool IsWidthStored() const { return FWidth.has_value(); }
    bool IsFontStored() const { return FFontAssigned; }

protected:
    // Reports a change that only touches this column (a repaint of it).
    void ColumnChanged() { Changed(false); }
    // Makes the title; a descendant's column gives its own kind of title.
    virtual std::unique_ptr<TColumnTitle> CreateTitle();

private:
    friend class TColumnTitle;
    friend class TDBGridColumns;
    void RefreshDefaultFont() const;
    void FontChanged();
    void EnsureTitle() const;

    QString FFieldName;
    mutable QPointer<TField> FField;
    mutable std::unique_ptr<TColumnTitle> FTitle;
    std::optional<int> FWidth;
    std::optional<TAlignment> FAlignment;
    std::optional<TColor> FColor;
    std::optional<bool> FReadOnly;
    std::unique_ptr<TFont> FFont;
    bool FFontAssigned = false;
    mutable bool FRefreshingFont = false;
    bool FVisible = true;
    std::unique_ptr<TStringList> FPickList;
    TColumnButtonStyle FButtonStyle = TColumnButtonStyle::cbsAuto;
    int FDropDownRows = 7;
    bool FExpanded = true;
};

class TDBGridColumns : public TCollection
{
    Q_OBJECT
public:
    // itemClass makes the grid's kind of column.
    TDBGridColumns(TCustomDBGrid *grid, TCollectionItemClass itemClass);
    ~TDBGridColumns() override;

    TCustomDBGrid *Grid() const { return FGrid.data(); }
    TColumn *Add();
    TColumn *Items(int index) const;
    TColumn *operator[](int index) const { return Items(index); }
    // The first column of that field name (without regard to case), or nullptr.
    TColumn *ColumnByFieldName(const QString &fieldName) const;

    TDBGridColumnsState State() const { return FState; }
    // csDefault drops the defined columns and lets the grid make them from the fields.
    void SetState(TDBGridColumnsState value);
    // Every column forgets what was set on it.
    void RestoreDefaults();
    // Makes one column per visible field of the grid's dataset (the default columns).
    void RebuildColumns();

protected:
    void Update(TCollectionItem *item) override;
    void Notify(TCollectionItem *item, TCollectionNotification action) override;

private:
    QPointer<TCustomDBGrid> FGrid;
    TDBGridColumnsState FState = csDefault;
    bool FRebuilding = false;
};
