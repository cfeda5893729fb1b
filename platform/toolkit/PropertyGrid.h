#pragma once
// TPropertyGrid: a two-column list of named values (caption, value), drawn by the grid itself,
// with an optional header row. Each row is a TPropertyItem whose style says how its value is
// edited:
// - psYesNo: a check box the grid toggles on a click in the first 16 pixels of the value cell,
//   then reports the change;
// - psSelection: a drop-down list whose choices, shown choice and chosen index go through the
//   item's callbacks;
// - psInteger: a number typed in the cell;
// - psButton: the value is shown only; the owner edits it through its own editors, from the
//   grid's mouse-up event.

#include "platform/toolkit/Grids.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TPickListPopup;
class TPropertyGrid;

namespace PropertyGridTypes {
Q_NAMESPACE
enum TPropertyStyle { psButton, psYesNo, psSelection, psInteger };
Q_ENUM_NS(TPropertyStyle)
} // namespace PropertyGridTypes

using PropertyGridTypes::TPropertyStyle;
using enum PropertyGridTypes::TPropertyStyle;

class TPropertyItem : public QObject
{
    Q_OBJECT
public:
    using TItemEvent = std::function<void(TPropertyItem *item)>;
    using TAddChoice = std::function<void(const QString &choice)>;
    using TGetChoicesEvent = std::function<void(TPropertyItem *item, const TAddChoice &add)>;
    using TGetIndexEvent = std::function<void(TPropertyItem *item, int &index)>;
    using TSetIndexEvent = std::function<void(TPropertyItem *item, int index)>;

    TPropertyItem(TPropertyGrid *grid, const QString &caption, TPropertyStyle style);
    ~TPropertyItem() override;

    QString Caption() const { return FCaption; }
    TPropertyStyle Style() const { return FStyle; }
    // The value as text: "Yes" or "No" for a Yes/No item.
    QString AsString() const;
    void SetAsString(const QString &value);
    // The value as a number; 0 for a text that is not one.
    qint64 AsInteger() const;
    void SetAsInteger(qint64 value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    // The control whose value the item shows; not owned.
    QObject *Owner() const { return FOwner.data(); }
    void SetOwner(QObject *owner) { FOwner = owner; }

    // Told after the grid changed the value (a toggle, a choice, a number typed).
    TItemEvent OnChange;
    // The choices of a selection item, its shown choice's index (-1 none) and the choice taken.
    TGetChoicesEvent OnGetItems;
    TGetIndexEvent OnGetItemIndex;
    TSetIndexEvent OnSetItemIndex;

    // Reports a change the grid made.
    void Changed();

private:
    void Refresh();
    QPointer<TPropertyGrid> FGrid;
    QString FCaption;
    TPropertyStyle FStyle;
    QVariant FValue;
    QPointer<QObject> FOwner;
};

class TPropertyGrid : public TCustomGrid
{
    Q_OBJECT
    Q_PROPERTY(bool HeaderRow READ HeaderRow WRITE SetHeaderRow)
public:
    // The width of a value cell's toggle (and button) zone.
    static constexpr int kToggleZone = 16;

    explicit TPropertyGrid(TComponent *owner);
    ~TPropertyGrid() override;

    // Appends a row; the item lives until Clear or the grid's end.
    TPropertyItem *Add(const QString &caption, TPropertyStyle style);
    void Clear();
    int ItemCount() const { return int(FItems.size()); }
    TPropertyItem *Items(int index) const;
    // The item of a grid row (the header row counted); nullptr for the header or an empty row.
    TPropertyItem *ItemOfRow(int row) const;
    int RowOfItem(const TPropertyItem *item) const;
    // The item of the current row; nullptr when none.
    TPropertyItem *CurrentItem() const { return ItemOfRow(Row()); }

    // Whether row 0 is a fixed header with the column titles.
    bool HeaderRow() const { return FHeaderRow; }
    void SetHeaderRow(bool value);

    // The drop-down of a selection item while it shows.
    TPickListPopup *DropDownList() const { return FDropDown.get(); }
    // Opens the current row's drop-down (selection items only).
    void DropDown();

    // Repaints an item's row after its value changed.
    void ItemChanged(const TPropertyItem *item);

protected:
    void DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state) override;
    bool CanEditShow() const override;
    bool CanEditAcceptKey(QChar key) const override;
    QString GetEditText(int aCol, int aRow) override;
    void SetEditText(int aCol, int aRow, const QString &value) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void UpdateRows();
    void DrawCheckBox(const QRect &rect, bool checked);
    void DropDownClosed(bool accept);

    std::vector<std::unique_ptr<TPropertyItem>> FItems;
    bool FHeaderRow = false;
    std::unique_ptr<TPickListPopup> FDropDown;
    QPointer<TPropertyItem> FDropDownItem;
};
