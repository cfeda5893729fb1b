#include "platform/toolkit/WaitNotice.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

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
    if (FText->text() != text)
        FText->setText(text);
    if (!FWindow->isVisible()) {
        FWindow->adjustSize();
        FActive = QApplication::activeWindow();
        if (FActive)
            FWindow->move(FActive->geometry().center() - FWindow->rect().center());
        FWindow->show();
        FWindow->raise();
        FWindow->activateWindow();
    }
}

void TWaitNotice::KeepDrawn()
{
    if (Showing())
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers);
}

void TWaitNotice::Hide()
{
    if (!FWindow || !FWindow->isVisible())
        return;
    FWindow->hide();
    // A click on another window while the notice showed reached none of the program's code,
    // but the window manager raised that window: the one the user waited in comes back on top.
    if (FActive) {
        FActive->raise();
        FActive->activateWindow();
    }
    FActive.clear();
}

bool TWaitNotice::Showing() const
{
    return FWindow && FWindow->isVisible();
}
