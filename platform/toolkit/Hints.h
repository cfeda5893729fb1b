#pragma once
// Hints: our own hint window, in the application's hint colour, and the watcher that shows a
// control's Hint when the mouse rests on it.
//
// A "#" in a hint is a line break, as the framework writes its two-line hints ("START#...").

#include "platform/toolkit/Controls.h"

#include <QPointer>

// The text a hint shows: "#" becomes a line break.
QString HintText(const QString &hint);

// What a control is asked with CM_HINTSHOW (LParam points to it, for the length of the call)
// before its hint shows. A control that shows several things, such as a row of drawn buttons,
// changes HintStr and narrows CursorRect to the part under the cursor: the hint goes when the
// mouse leaves that rectangle. A non-zero result shows no hint.
struct THintInfo
{
    QString HintStr;
    // Client coordinates of the control.
    QPoint CursorPos;
    QRect CursorRect;
};

class THintWindow : public TCustomControl
{
    Q_OBJECT
public:
    explicit THintWindow(TComponent *owner);
    ~THintWindow() override;

    // The size the hint needs, at most maxWidth wide, placed at the origin.
    QRect CalcHintRect(int maxWidth, const QString &hint);
    // Shows hint in rect (screen coordinates).
    void ActivateHint(const QRect &rect, const QString &hint);
    // The hint it shows (as given, "#" included).
    QString ShownHint() const { return FShown; }
    void ReleaseHandle() { Hide(); }

protected:
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void Paint() override;

private:
    QString FShown;
};

// Shows the Hint of controls whose ShowHint (or their parents', with ParentShowHint) is on
// when the mouse rests on them, after the application's HintPause; hides it on a press, a key
// or when the mouse leaves. Switched on once for the process.
void EnableHints(bool enabled);
// The hint window shown now, nullptr when none.
THintWindow *ActiveHintWindow();
// Shows the hint of control at a screen point now, as the watcher does after the pause.
void ShowControlHint(TControl *control, const QPoint &screenPos);
void CancelHint();
// Shows text now as a hint under control (a refused key's reason, say): it goes with the next
// press or key, when the mouse leaves the control, or after a few seconds.
void ShowHintUnder(TControl *control, const QString &text);
// The same, under a part of control (client coordinates: a grid's cell, say); it goes when the
// mouse leaves the part.
void ShowHintUnder(TControl *control, const QRect &part, const QString &text);
