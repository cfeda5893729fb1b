/*
 * Runs the editing of one grid cell through a line editor with an optional button and a pop-up
 * pick list. UpdateContents asks the grid for the cell's edit style, and FEditStyle then decides
 * how the button looks and what a press on it does. A choice travels from the pop-up to
 * ListChosen, which sets the text and hands the item's index to the grid's PickListChosen. Keys
 * that change the text pass EditCanModify first, so the record is in edit state before the
 * editor's text differs from it.
 */
#include "platform/dbcontrols/DBGridInplaceEdit.h"

#include "platform/dbcontrols/DBGrids.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/PickListPopup.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>

namespace {

// The button picture: three dots for an ellipsis, an arrow for a pick list.
QIcon ButtonIcon(TEditStyle style)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    if (style == esEllipsis) {
        for (int x : {1, 5, 9})
            painter.drawRect(x, 8, 2, 2);
    } else {
        painter.drawPolygon(QPolygon({QPoint(2, 4), QPoint(10, 4), QPoint(6, 8)}));
    }
    return QIcon(pixmap);
}

} // namespace

TInplaceEditList::TInplaceEditList(TComponent *owner)
    : TInplaceEdit(owner)
    , FPickList(std::make_unique<TStringList>())
{}

TInplaceEditList::~TInplaceEditList() = default;

TCustomDBGrid *TInplaceEditList::DBGrid() const
{
    return qobject_cast<TCustomDBGrid *>(Grid());
}

// The static_cast relies on the base creating a QLineEdit. The action starts with the ellipsis
// picture; UpdateButton then hides it or changes the picture to match FEditStyle.
QWidget *TInplaceEditList::CreateWidget(QWidget *parentWidget)
{
    QWidget *widget = TInplaceEdit::CreateWidget(parentWidget);
    auto *edit = static_cast<QLineEdit *>(widget);
    FButton = edit->addAction(ButtonIcon(esEllipsis), QLineEdit::TrailingPosition);
    QObject::connect(FButton.data(), &QAction::triggered, edit,
                     [this] { ExceptionBoundary(this, [this] { EditButtonClick(); }); });
    UpdateButton();
    // Deselecting raises selectionChanged once more; that second call finds no selected text and
    // ends there.
    QObject::connect(edit, &QLineEdit::selectionChanged, edit, [this, edit] {
        if (edit->hasSelectedText() && !AllowsSelection())
            edit->deselect();
    });
    return widget;
}

void TInplaceEditList::PaintCell(QPainter &, const QRect &) {}

bool TInplaceEditList::QtEvent(QWidget *widget, QEvent *event)
{
    // FPaintingText is true during the nested sendEvent below, so the nested paint goes to the
    // base here instead of starting another round.
    if (event->type() != QEvent::Paint || widget != Handle() || FPaintingText ||
        (!DrawsOwnButton() && !PaintsWholeCell()))
        return TInplaceEdit::QtEvent(widget, event);
    if (!PaintsWholeCell()) {
        // The line editor paints first (this filter lets the nested event through), then the
        // descendant paints over it.
        FPaintingText = true;
        // The guard also clears the flag when painting throws; a flag left set would keep
        // PaintCell from running again.
        const auto reset = qScopeGuard([this] { FPaintingText = false; });
        QCoreApplication::sendEvent(widget, event);
    }
    const QRect clip = static_cast<QPaintEvent *>(event)->rect();
    QPainter painter(widget);
    painter.setClipRect(clip);
    PaintCell(painter, clip);
    return true;
}

void TInplaceEditList::SetTextMargins(const QMargins &margins)
{
    if (auto *edit = qobject_cast<QLineEdit *>(HandleAllocated() ? Handle() : nullptr))
        edit->setTextMargins(margins);
}

void TInplaceEditList::SetTextBackground(TColor color)
{
    auto *edit = qobject_cast<QLineEdit *>(HandleAllocated() ? Handle() : nullptr);
    if (!edit)
        return;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ColorToQColor(color));
    edit->setPalette(palette);
}

void TInplaceEditList::SetCaretPos(int pos)
{
    if (auto *edit = qobject_cast<QLineEdit *>(HandleAllocated() ? Handle() : nullptr))
        edit->setCursorPosition(pos);
}

void TInplaceEditList::UpdateButton()
{
    if (!FButton)
        return;
    FButton->setVisible(FEditStyle != esSimple && !DrawsOwnButton());
    if (FEditStyle != esSimple)
        FButton->setIcon(ButtonIcon(FEditStyle));
}

// The list is closed first because its items were filled for the cell shown until now. The style
// is read next to last, since UpdateButton works from FEditStyle.
void TInplaceEditList::UpdateContents()
{
    CloseUp(false);
    TInplaceEdit::UpdateContents();
    TCustomDBGrid *grid = DBGrid();
    FEditStyle = grid ? grid->CurrentEditStyle() : esSimple;
    UpdateButton();
}

bool TInplaceEditList::EditCanModify()
{
    if (TCustomDBGrid *grid = DBGrid())
        return grid->EditCurrentRecord();
    return !ReadOnly();
}

bool TInplaceEditList::ListVisible() const
{
    return FList && FList->isVisible();
}

void TInplaceEditList::DropDown()
{
    if (FEditStyle != esPickList || ListVisible() || !HandleAllocated())
        return;
    if (TCustomDBGrid *grid = DBGrid())
        grid->FillPickList(*FPickList);
    if (!FList) {
        auto *popup = new TPickListPopup;
        popup->OnClose = [this](bool accept) {
            ExceptionBoundary(this, [&] { ListChosen(accept); });
        };
        FList.reset(popup);
    }
    // The items are copied in list order, so a row of the pop-up is also the index that
    // PickListChosen receives. A text that is not among them gives -1 as the item to select.
    QStringList items;
    for (int i = 0; i < FPickList->Count(); ++i)
        items << FPickList->Strings(i);
    QWidget *edit = Handle();
    static_cast<TPickListPopup &>(*FList).Open(items, int(items.indexOf(Text())),
                                               edit->mapToGlobal(QPoint(0, edit->height())),
                                               edit->width(), FDropDownRows);
}

// With accept, ListChosen runs twice: the hide reports false, which changes nothing, and the
// direct call then takes the item that is still current in the hidden list.
void TInplaceEditList::CloseUp(bool accept)
{
    if (!ListVisible())
        return;
    FList->hide(); // reaches ListChosen(false) through the pop-up's hide
    if (accept)
        ListChosen(true);
}

int TInplaceEditList::ListItemIndex() const
{
    const QListWidgetItem *item = FList ? FList->currentItem() : nullptr;
    return item ? FList->row(item) : -1;
}

QString TInplaceEditList::ListItemText() const
{
    const QListWidgetItem *item = FList ? FList->currentItem() : nullptr;
    return item ? item->text() : QString();
}

void TInplaceEditList::HideList()
{
    if (FList && FList->isVisible())
        FList->hide();
}

void TInplaceEditList::ListChosen(bool accept)
{
    const QListWidgetItem *item = FList ? FList->currentItem() : nullptr;
    const int index = item ? FList->row(item) : -1;
    HideList();
    // Choosing the text the cell already shows ends here, so the record is not put into edit state
    // for no change.
    if (!accept || !item || item->text() == Text())
        return;
    if (!EditCanModify())
        return;
    // Text and modified mark are set before the grid is told: for a lookup field PickListChosen
    // clears the mark again, and setting it afterwards would undo that.
    SetText(item->text());
    SetModified(true);
    if (TCustomDBGrid *grid = DBGrid())
        grid->PickListChosen(index);
    SelectAll();
}

void TInplaceEditList::EditButtonClick()
{
    if (FEditStyle == esPickList) {
        if (ListVisible())
            CloseUp(false);
        else
            DropDown();
        return;
    }
    if (TCustomDBGrid *grid = DBGrid())
        grid->EditButtonClick();
}

void TInplaceEditList::KeyDown(WORD &key, TShiftState shift)
{
    const bool ctrl = shift & ssCtrl;
    // Alt+Down presses the button whatever the edit style, while F4 counts only for a pick list.
    // Zeroing the key marks it as used.
    if ((key == VK_DOWN && (shift & ssAlt)) || (key == VK_F4 && FEditStyle == esPickList)) {
        EditButtonClick();
        key = 0;
        return;
    }
    if (key == VK_RETURN && ctrl && FEditStyle == esEllipsis) {
        EditButtonClick();
        key = 0;
        return;
    }
    if (key == VK_ESCAPE || key == VK_RETURN) {
        // The grid cancels or posts the record; the editor's own handling would only put
        // the cell's old text back.
        if (Grid())
            Grid()->KeyDown(key, shift);
        key = 0;
        return;
    }
    // Shift+Delete is covered by the plain VK_DELETE test. Typed characters and backspace are
    // checked in KeyPress instead.
    const bool changesText = key == VK_DELETE || (ctrl && (key == 'V' || key == 'X')) ||
                             (key == VK_INSERT && (shift & ssShift));
    if (changesText && !ReadOnly() && !EditCanModify()) {
        key = 0;
        return;
    }
    TInplaceEdit::KeyDown(key, shift);
}

void TInplaceEditList::KeyPress(QChar &key)
{
    // Character 8 is backspace. Other control characters below 32 are not taken as a change of
    // text and reach the base without the grid being asked.
    const bool changesText = key == QChar(8) || key.unicode() >= 32;
    if (changesText && !ReadOnly() && !EditCanModify()) {
        key = QChar();
        return;
    }
    TInplaceEdit::KeyPress(key);
}

void TInplaceEditList::DoExit()
{
    CloseUp(false);
    // Leaving the grid with an incomplete masked text raises the mask error and keeps the
    // editor, as a mask edit does; back to the grid itself, the cell is still the current
    // one and is checked when it is left.
    const bool toGrid = Grid() && Grid()->Focused();
    if (!toGrid && Modified()) {
        // On a mask error the focus is taken back before the exception goes on, and the base's
        // DoExit does not run.
        try {
            ValidateEdit();
        } catch (...) {
            if (CanFocus())
                SetFocus();
            throw;
        }
    }
    TInplaceEdit::DoExit();
}
