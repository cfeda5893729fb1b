#pragma once
// Key input as Qt delivers it to a widget, for tests that drive controls by the keyboard.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace TestKeys {

// A press and a release of qtKey, typing text, given to widget.
inline void Press(QWidget *widget, int qtKey, const QString &text = QString(),
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace TestKeys
