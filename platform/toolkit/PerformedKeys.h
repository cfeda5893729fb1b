#pragma once
// Key messages that code performs on a control reach it as Qt key events; the application's
// modality filter lets them through.

class QEvent;

// Whether event is the key event that a Perform of a key message is delivering now. Code sends
// it, not the user, so it reaches its control even on a form that a modal window disabled.
bool IsPerformedKeyEvent(const QEvent *event);

// While it lives, key messages performed on a control become Qt key events of its editor even
// inside the handler of a key event from Qt, where they otherwise go to the control's messages
// alone: a window shown modally from such a handler (a dialog opened by F4, a form opened by
// Enter) still runs inside it, and what an on-screen key of that window sends must be typed.
class TTypedKeysScope
{
public:
    TTypedKeysScope();
    ~TTypedKeysScope();
    TTypedKeysScope(const TTypedKeysScope &) = delete;
    TTypedKeysScope &operator=(const TTypedKeysScope &) = delete;

private:
    int FOuterDepth;
};
