#include "platform/toolkit/PickListPopup.h"

#include <QKeyEvent>

#include <algorithm>

TPickListPopup::TPickListPopup()
    : QListWidget(nullptr)
{
    setWindowFlags(Qt::Popup);
    setFocusPolicy(Qt::StrongFocus);
    QObject::connect(this, &QListWidget::itemClicked, this, [this] { Close(true); });
}

void TPickListPopup::Open(const QStringList &items, int current, const QPoint &at, int width,
                          int rows)
{
    clear();
    addItems(items);
    setCurrentRow(current >= 0 && current < count() ? current : 0);
    const int shown = std::clamp(int(items.size()), 1, std::max(1, rows));
    const int rowHeight = std::max(sizeHintForRow(0), 1);
    setGeometry(QRect(at, QSize(width, shown * rowHeight + 2 * frameWidth())));
    show();
    setFocus(Qt::PopupFocusReason);
}

void TPickListPopup::keyPressEvent(QKeyEvent *event)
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

void TPickListPopup::hideEvent(QHideEvent *event)
{
    QListWidget::hideEvent(event);
    Close(false);
}

void TPickListPopup::Close(bool accept)
{
    if (!OnClose || FClosing)
        return;
    FClosing = true;
    OnClose(accept);
    FClosing = false;
}
