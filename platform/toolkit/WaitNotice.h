#pragma once
// A small window telling the user that the program waits for something outside it, shown while
// the program's own windows are kept drawn. While it shows it is application modal: input and
// close requests reach no other window, so nothing runs from a click or a key in the middle of
// what is waited for.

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
    // Delivers what waits to be drawn and the input the notice itself takes; timers and
    // sockets wait for the end, as their handlers could reach what is waited for.
    void KeepDrawn();
    void Hide();
    bool Showing() const;

private:
    std::unique_ptr<QWidget> FWindow;
    QLabel *FText = nullptr;
    QPointer<QWidget> FActive; // the window the user waited in
};
