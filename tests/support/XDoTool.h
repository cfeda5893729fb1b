#pragma once
// Real input through the X server, as the user's own: the mouse and keyboard of a test's X
// display, driven with xdotool. Points are in screen coordinates.

#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace XDoTool {

inline void Run(const QStringList &arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
        << arguments.join(u' ').toStdString();
}

inline QStringList MoveTo(const QPoint &p)
{
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

// A left click at p.
inline void ClickAt(const QPoint &p)
{
    Run(MoveTo(p) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
}

// A left click at p with Ctrl held.
inline void CtrlClickAt(const QPoint &p)
{
    Run(MoveTo(p) + QStringList{QStringLiteral("keydown"), QStringLiteral("ctrl"),
                                QStringLiteral("click"), QStringLiteral("1"),
                                QStringLiteral("keyup"), QStringLiteral("ctrl")});
}

// Presses the left button at from, moves through the middle to to, and releases there.
inline void DragFromTo(const QPoint &from, const QPoint &to)
{
    Run(MoveTo(from) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} +
        MoveTo((from + to) / 2) + MoveTo(to) +
        QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Keys by their X names ("Escape", "Return", "alt+m"), one after the other.
inline void Keys(const QStringList &names)
{
    Run(QStringList{QStringLiteral("key")} + names);
}

// Types text into the window that has the keyboard.
inline void Type(const QString &text)
{
    Run({QStringLiteral("type"), text});
}

} // namespace XDoTool
