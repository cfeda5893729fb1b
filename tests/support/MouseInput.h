#pragma once
// Mouse input as Qt delivers it to a widget, for tests that drive controls by the mouse.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace TestMouse {

// One mouse event at a screen point, given to widget.
inline void Send(QWidget *widget, QEvent::Type type, const QPoint &global,
                 Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPointF local = widget->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A press and a release of button at a screen point, given to widget.
inline void Click(QWidget *widget, const QPoint &global, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local = widget->mapFromGlobal(QPointF(global));
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Presses at from, moves in two steps to to and releases there, all on widget (the one Qt
// gives the mouse to for the whole drag).
inline void Drag(QWidget *widget, const QPoint &from, const QPoint &to)
{
    Send(widget, QEvent::MouseButtonPress, from);
    Send(widget, QEvent::MouseMove, (from + to) / 2);
    Send(widget, QEvent::MouseMove, to);
    Send(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A left click followed by the double click's press and release, at a screen point of widget.
inline void DoubleClick(QWidget *widget, const QPoint &global)
{
    Click(widget, global);
    Send(widget, QEvent::MouseButtonDblClick, global);
    Send(widget, QEvent::MouseButtonRelease, global, Qt::NoButton);
}

} // namespace TestMouse
