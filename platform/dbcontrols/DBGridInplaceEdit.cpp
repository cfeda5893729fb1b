#include "platform/dbcontrols/DBGridInplaceEdit.h"

#include "platform/dbcontrols/DBGrids.h"
#include "platform/toolkit/Application.h"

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

// The pop-up of the pick list: Enter and a click choose, Esc and a click outside close.
class TPickListPopup : public QListWidget
{
public:
    std::function<void(bool accept)> OnClose;

    TPickListPopup()
        : QListWidget(nullptr)
    {
        setWindowFlags(Qt::Popup);
        setFocusPolicy(Qt::StrongFocus);
        QObject::connect(this, &QListWidget::itemClicked, this, [this] { Close(true); });
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            Close(true);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            Close(false);
            return;
        }
        QListWidget::keyPressEvent(event);
    }
    void hideEvent(QHideEvent *event) override
    {
        QListWidget::hideEvent(event);
        Close(false);
    }

private:
    void Close(bool accept)
    {
        if (!OnClose || FClosing)
            return;
        FClosing = true;
        OnClose(accept);
        FClosing = false;
    }
    bool FClosing = false;
};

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

QWidget *TInplaceEditList::CreateWidget(QWidget *parentWidget)
{
    QWidget *widget = TInplaceEdit::CreateWidget(parentWidget);
    auto *edit = static_cast<QLineEdit *>(widget);
    FButton = edit->addAction(ButtonIcon(esEllipsis), QLineEdit::TrailingPosition);
    QObject::connect(FButton.data(), &QAction::triggered, edit,
                     [this] { ExceptionBoundary(this, [this] { EditButtonClick(); }); });
    UpdateButton();
    QObject::connect(edit, &QLineEdit::selectionChanged, edit, [this, edit] {
        if (edit->hasSelectedText() && !AllowsSelection())
            edit->deselect();
    });
    return widget;
}

void TInplaceEditList::PaintCell(QPainter &, const QRect &) {}

bool TInplaceEditList::QtEvent(QWidget *widget, QEvent *event)
{
    if (event->type() != QEvent::Paint || widget != Handle() || FPaintingText ||
        (!DrawsOwnButton() && !PaintsWholeCell()))
        return TInplaceEdit::QtEvent(widget, event);
    if (!PaintsWholeCell()) {
        // The line editor paints first (this filter lets the nested event through), then the
        // descendant paints over it.
        FPaintingText = true;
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
    FList->clear();
    for (int i = 0; i < FPickList->Count(); ++i)
        FList->addItem(FPickList->Strings(i));
    const QList<QListWidgetItem *> current = FList->findItems(Text(), Qt::MatchExactly);
    FList->setCurrentItem(current.isEmpty() ? FList->item(0) : current.first());
    const int rows = std::clamp(FPickList->Count(), 1, FDropDownRows);
    const int rowHeight = std::max(FList->sizeHintForRow(0), 1);
    QWidget *edit = Handle();
    FList->setGeometry(QRect(edit->mapToGlobal(QPoint(0, edit->height())),
                             QSize(edit->width(), rows * rowHeight + 2 * FList->frameWidth())));
    FList->show();
    FList->setFocus(Qt::PopupFocusReason);
}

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
    if (!accept || !item || item->text() == Text())
        return;
    if (!EditCanModify())
        return;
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
