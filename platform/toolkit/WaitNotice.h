#pragma once
// A small window telling the user that the program waits for something outside it. While it
// shows, the program's event loop does not turn: the notice and the windows are drawn directly,
// so no posted event, queued call, timer, socket or input runs in the middle of what is waited
// for; all of them wait in their queues and run, in their order, once the wait is over.

#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QWidget;

class TWaitNotice
{
public:
    TWaitNotice();
    ~TWaitNotice();
    TWaitNotice(const TWaitNotice &) = delete;
    TWaitNotice &operator=(const TWaitNotice &) = delete;

    // Shows text (again, when it changed).
    void Show(const QString &caption, const QString &text);
    // Draws what changed in the program's windows, the notice and what the window system
    // uncovered, without turning the event loop.
    void KeepDrawn();
    void Hide();
    bool Showing() const;
    // The text shown, while the notice shows; else empty.
    QString Text() const;
    // Whether a notice draws the windows now: what fails there is told after the wait, as a
    // message box now would turn the event loop in the middle of it.
    static bool Drawing();

private:
    std::unique_ptr<QWidget> FWindow;
    QLabel *FText = nullptr;
    QPointer<QWidget> FActive; // the window the user waited in
    qint64 FRaisedAt = 0;      // when KeepDrawn last put the windows back in their order (ms)
};
