#include "platform/toolkit/WaitNotice.h"

#include "platform/toolkit/X11Clients.h"

#include <QApplication>
#include <QBackingStore>
#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

bool DrawingNow = false;

// Paints the whole of window into its backing store and shows it, without waiting for the
// window system to report the window exposed (that report comes through the event loop).
void PaintNow(QWidget &window)
{
    QBackingStore *const store = window.backingStore();
    QWindow *const handle = window.windowHandle();
    if (!store || !handle)
        return;
    const QRect rect = window.rect();
    if (store->size() != rect.size())
        store->resize(rect.size());
    store->beginPaint(rect);
    {
        QPainter painter(store->paintDevice());
        window.render(&painter, QPoint(), QRegion(rect),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    store->endPaint();
    store->flush(rect, handle);
}

// Shows each visible window's last picture again: the window system may have uncovered any
// part of it (another window moved, the notice came), and that report waits in the event loop.
void ShowWindowsAgain(const QWidget *except)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == except || !window->isVisible() || !window->testAttribute(Qt::WA_Mapped))
            continue;
        QBackingStore *const store = window->backingStore();
        if (store && window->windowHandle() && store->size() == window->size())
            store->flush(window->rect(), window->windowHandle());
    }
}

// Raises each shown window that belongs to another (its transient parent) over that one, owners
// first, so that a chain of forms stands again in its order over the window it started from.
void RaiseOwnedWindows()
{
    std::vector<std::pair<int, QWidget *>> owned;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->windowHandle())
            continue;
        int depth = 0;
        for (const QWindow *owner = window->windowHandle()->transientParent(); owner && depth < 64;
             owner = owner->transientParent())
            ++depth;
        if (depth > 0)
            owned.emplace_back(depth, window);
    }
    std::stable_sort(owned.begin(), owned.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[depth, window] : owned)
        window->raise();
}

} // namespace

TWaitNotice::TWaitNotice() = default;

TWaitNotice::~TWaitNotice() = default;

void TWaitNotice::Show(const QString &caption, const QString &text)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!FWindow) {
        FWindow = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowTitleHint |
                                                         Qt::CustomizeWindowHint);
        FWindow->setObjectName(QStringLiteral("WaitNotice"));
        FWindow->setWindowModality(Qt::ApplicationModal);
        auto *const layout = new QVBoxLayout(FWindow.get());
        layout->setContentsMargins(24, 18, 24, 18);
        FText = new QLabel(FWindow.get());
        layout->addWidget(FText);
    }
    FWindow->setWindowTitle(caption);
    if (FText->text() != text) {
        FText->setText(text);
        // The layout's own request would wait for the event loop.
        FWindow->layout()->activate();
        if (FWindow->isVisible())
            FWindow->resize(FWindow->size().expandedTo(FWindow->sizeHint()));
    }
    if (!FWindow->isVisible()) {
        FWindow->adjustSize();
        FActive = QApplication::activeWindow();
        if (FActive)
            FWindow->move(FActive->geometry().center() - FWindow->rect().center());
        X11::RaiseInputBar();
        FWindow->show();
        FWindow->raise();
        FWindow->activateWindow();
    }
}

void TWaitNotice::KeepDrawn()
{
    if (!Showing())
        return;
    const QScopedValueRollback drawing(DrawingNow, true);
    // Only the repaints the windows asked for: every other posted event stays in its place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    ShowWindowsAgain(FWindow.get());
    PaintNow(*FWindow);
    // The window manager raises a window the user clicks (the main window over the forms it
    // owns) while no event of the program runs: a few times a second the forms go back over
    // their owners and the notice over all.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - FRaisedAt >= 250) {
        FRaisedAt = now;
        RaiseOwnedWindows();
        FWindow->raise();
    }
    X11::Flush();
}

void TWaitNotice::Hide()
{
    if (!FWindow || !FWindow->isVisible())
        return;
    X11::LowerInputBar(FWindow->winId());
    FWindow->hide();
    // The window manager may have raised a window the user clicked while the notice showed:
    // the windows above their owners (the modal forms over the main window) and the one the
    // user waited in come back on top.
    RaiseOwnedWindows();
    if (FActive) {
        FActive->raise();
        FActive->activateWindow();
    }
    FActive.clear();
}

bool TWaitNotice::Drawing()
{
    return DrawingNow;
}

bool TWaitNotice::Showing() const
{
    return FWindow && FWindow->isVisible();
}

QString TWaitNotice::Text() const
{
    return Showing() ? FText->text() : QString();
}
