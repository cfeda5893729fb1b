#pragma once
// Key messages that code performs on a control reach it as Qt key events; the application's
// modality filter lets them through.

class QEvent;

// Whether event is the key event that a Perform of a key message is delivering now. Code sends
// it, not the user, so it reaches its control even on a form that a modal window disabled.
bool IsPerformedKeyEvent(const QEvent *event);
