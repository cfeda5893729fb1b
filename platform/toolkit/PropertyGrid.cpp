#include "platform/toolkit/PropertyGrid.h"

#include "platform/toolkit/Application.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/PickListPopup.h"

#include <QStringList>

namespace {

const QString YesText = QStringLiteral("Yes");
const QString NoText = QStringLiteral("No");

} // namespace

TPropertyItem::TPropertyItem(TPropertyGrid *grid, const QString &caption, TPropertyStyle style)
    : FGrid(grid)
    , FCaption(caption)
    , FStyle(style)
{
    if (style == psYesNo)
        FValue = false;
    else if (style == psInteger)
        FValue = qint64(0);
    else
        FValue = QString();
}

TPropertyItem::~TPropertyItem() = default;

QString TPropertyItem::AsString() const
{
    if (FStyle == psYesNo)
        return FValue.toBool() ? YesText : NoText;
    return FValue.toString();
}

void TPropertyItem::SetAsString(const QString &value)
{
    if (FStyle == psYesNo)
        FValue = value.compare(YesText, Qt::CaseInsensitive) == 0;
    else if (FStyle == psInteger)
        FValue = value.trimmed().toLongLong();
    else
        FValue = value;
    Refresh();
}

qint64 TPropertyItem::AsInteger() const
{
    if (FStyle == psYesNo)
        return FValue.toBool() ? 1 : 0;
    return FValue.toString().trimmed().toLongLong();
}

void TPropertyItem::SetAsInteger(qint64 value)
{
    if (FStyle == psYesNo)
        FValue = value != 0;
    else if (FStyle == psInteger)
        FValue = value;
    else
        FValue = QString::number(value);
    Refresh();
}

bool TPropertyItem::AsBoolean() const
{
    if (FStyle == psYesNo)
        return FValue.toBool();
    return AsString().compare(YesText, Qt::CaseInsensitive) == 0;
}

void TPropertyItem::SetAsBoolean(bool value)
{
    if (FStyle == psYesNo)
        FValue = value;
    else
        SetAsString(value ? YesText : NoText);
    Refresh();
}

void TPropertyItem::Changed()
{
    // The handler may rebuild the grid and so end this item: it runs from a copy.
    const TItemEvent handler = OnChange;
    if (handler)
        handler(this);
}

void TPropertyItem::Refresh()
{
    if (FGrid)
        FGrid->ItemChanged(this);
}

TPropertyGrid::TPropertyGrid(TComponent *owner)
    : TCustomGrid(owner)
{
    SetFixedCols(0);
    SetFixedRows(0);
    SetColCount(2);
    SetRowCount(1);
    SetDefaultColWidth(150);
    SetDefaultRowHeight(20);
    SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing |
               goEditing);
}

TPropertyGrid::~TPropertyGrid()
{
    if (FDropDown)
        FDropDown->OnClose = nullptr;
}

TPropertyItem *TPropertyGrid::Add(const QString &caption, TPropertyStyle style)
{
    FItems.push_back(std::make_unique<TPropertyItem>(this, caption, style));
    UpdateRows();
    return FItems.back().get();
}

void TPropertyGrid::Clear()
{
    if (FDropDown && FDropDown->isVisible())
        FDropDown->hide();
    SetEditorMode(false);
    FItems.clear();
    UpdateRows();
}

TPropertyItem *TPropertyGrid::Items(int index) const
{
    return index >= 0 && index < ItemCount() ? FItems[size_t(index)].get() : nullptr;
}

TPropertyItem *TPropertyGrid::ItemOfRow(int row) const
{
    return Items(row - (FHeaderRow ? 1 : 0));
}

int TPropertyGrid::RowOfItem(const TPropertyItem *item) const
{
    for (int i = 0; i < ItemCount(); ++i)
        if (FItems[size_t(i)].get() == item)
            return i + (FHeaderRow ? 1 : 0);
    return -1;
}

void TPropertyGrid::SetHeaderRow(bool value)
{
    if (value == FHeaderRow)
        return;
    FHeaderRow = value;
    UpdateRows();
}

void TPropertyGrid::UpdateRows()
{
    const int header = FHeaderRow ? 1 : 0;
    // A grid keeps one row below its fixed ones even with no item to show in it.
    const int rows = std::max(ItemCount(), 1) + header;
    if (FHeaderRow) {
        SetRowCount(rows);
        SetFixedRows(1);
    } else {
        SetFixedRows(0);
        SetRowCount(rows);
    }
    Invalidate();
}

void TPropertyGrid::ItemChanged(const TPropertyItem *item)
{
    const int row = RowOfItem(item);
    if (row >= 0)
        InvalidateRow(row);
}

void TPropertyGrid::DrawCheckBox(const QRect &rect, bool checked)
{
    TCanvas *canvas = Canvas();
    const QRect box(rect.x() + 2, rect.y() + (rect.height() - 12) / 2, 12, 12);
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetColor(clWhite);
    canvas->Rectangle(box);
    if (checked) {
        canvas->Pen()->SetWidth(2);
        canvas->Polyline(
            QPolygon({QPoint(box.x() + 3, box.y() + 6), QPoint(box.x() + 5, box.y() + 9),
                      QPoint(box.x() + 9, box.y() + 3)}));
        canvas->Pen()->SetWidth(1);
    }
}

void TPropertyGrid::DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state)
{
    TCanvas *canvas = Canvas();
    const int textTop = rect.y() + 2;
    if (aRow < FixedRows()) {
        canvas->TextRect(rect, rect.x() + 4, textTop,
                         aCol == 0 ? QStringLiteral("Proprietate") : QStringLiteral("Valoare"));
        TCustomGrid::DrawCell(aCol, aRow, rect, state);
        return;
    }
    const TPropertyItem *item = ItemOfRow(aRow);
    if (item && aCol == 0) {
        canvas->TextRect(rect, rect.x() + 4, textTop, item->Caption());
    } else if (item) {
        switch (item->Style()) {
        case psYesNo:
            DrawCheckBox(rect, item->AsBoolean());
            break;
        case psButton: {
            // The value's editor opens from the zone at the cell's left: a small button.
            const QRect zone(rect.x() + 1, rect.y() + 2, kToggleZone - 3, rect.height() - 4);
            const TColor brush = canvas->Brush()->Color();
            canvas->Pen()->SetColor(clGray);
            canvas->Brush()->SetColor(clBtnFace);
            canvas->Rectangle(zone);
            canvas->TextRect(zone, zone.x() + 2, zone.y(), QStringLiteral(".."));
            canvas->Brush()->SetColor(brush);
            canvas->TextRect(QRect(rect.x() + kToggleZone, rect.y(),
                                   std::max(0, rect.width() - kToggleZone), rect.height()),
                             rect.x() + kToggleZone + 2, textTop, item->AsString());
            break;
        }
        case psSelection: {
            canvas->TextRect(rect, rect.x() + 4, textTop, item->AsString());
            const int x = rect.right() - 10;
            const int y = rect.y() + rect.height() / 2 - 2;
            canvas->Pen()->SetColor(clBlack);
            canvas->Brush()->SetColor(clBlack);
            canvas->Polygon(QPolygon({QPoint(x, y), QPoint(x + 6, y), QPoint(x + 3, y + 3)}));
            break;
        }
        case psInteger:
            canvas->TextRect(rect, rect.x() + 4, textTop, item->AsString());
            break;
        }
    }
    TCustomGrid::DrawCell(aCol, aRow, rect, state);
}

bool TPropertyGrid::CanEditShow() const
{
    const TPropertyItem *item = CurrentItem();
    return TCustomGrid::CanEditShow() && Col() == 1 && item && item->Style() == psInteger;
}

bool TPropertyGrid::CanEditAcceptKey(QChar key) const
{
    const TPropertyItem *item = CurrentItem();
    return Col() == 1 && item && item->Style() == psInteger &&
           (key.isDigit() || key == QLatin1Char('-'));
}

QString TPropertyGrid::GetEditText(int aCol, int aRow)
{
    const TPropertyItem *item = ItemOfRow(aRow);
    QString text = item && aCol == 1 ? item->AsString() : QString();
    if (OnGetEditText)
        OnGetEditText(this, aCol, aRow, text);
    return text;
}

void TPropertyGrid::SetEditText(int aCol, int aRow, const QString &value)
{
    TCustomGrid::SetEditText(aCol, aRow, value);
    TPropertyItem *item = ItemOfRow(aRow);
    if (!item || aCol != 1 || item->Style() != psInteger)
        return;
    // A half-typed number ("", "-") waits for its digits.
    bool ok = false;
    const qint64 number = value.trimmed().toLongLong(&ok);
    if (!ok || number == item->AsInteger())
        return;
    item->SetAsInteger(number);
    item->Changed();
}

void TPropertyGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomGrid::MouseDown(button, shift, x, y);
    if (button != mbLeft || (shift & ssDouble))
        return;
    const TGridCoord cell = MouseCoord(x, y);
    TPropertyItem *item = cell.X == 1 ? ItemOfRow(cell.Y) : nullptr;
    if (!item || cell.Y != Row())
        return;
    const int intoCell = x - CellRect(cell.X, cell.Y).left();
    if (item->Style() == psYesNo && intoCell >= 0 && intoCell < kToggleZone) {
        item->SetAsBoolean(!item->AsBoolean());
        item->Changed();
    } else if (item->Style() == psSelection) {
        DropDown();
    }
}

void TPropertyGrid::DropDown()
{
    TPropertyItem *item = CurrentItem();
    if (!item || item->Style() != psSelection || !HandleAllocated())
        return;
    QStringList choices;
    if (item->OnGetItems)
        item->OnGetItems(item, [&choices](const QString &choice) { choices << choice; });
    int index = int(choices.indexOf(item->AsString()));
    if (item->OnGetItemIndex)
        item->OnGetItemIndex(item, index);
    if (!FDropDown) {
        FDropDown = std::make_unique<TPickListPopup>();
        FDropDown->OnClose = [this](bool accept) {
            ExceptionBoundary(this, [&] { DropDownClosed(accept); });
        };
    }
    FDropDownItem = item;
    const QRect cell = CellRect(1, Row());
    FDropDown->Open(choices, index, ClientToScreen(QPoint(cell.left(), cell.bottom() + 1)),
                    cell.width(), 12);
}

void TPropertyGrid::DropDownClosed(bool accept)
{
    const int index = FDropDown->currentRow();
    const QString text = FDropDown->currentItem() ? FDropDown->currentItem()->text() : QString();
    FDropDown->hide();
    TPropertyItem *item = FDropDownItem.data();
    FDropDownItem = nullptr;
    if (!accept || !item || index < 0)
        return;
    const QPointer<TPropertyItem> guard(item);
    if (item->OnSetItemIndex)
        item->OnSetItemIndex(item, index);
    else
        item->SetAsString(text);
    if (guard)
        guard->Changed();
}
