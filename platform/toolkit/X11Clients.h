#pragma once
// Other programs' top-level windows as the window manager lists them on X11 (_NET_CLIENT_LIST):
// their process, owner, kind and state, and activation through _NET_ACTIVE_WINDOW; and the
// application's own focused window brought back in line with the server's input focus. Off X11
// (offscreen, Wayland) there are no such windows: the list is empty and activation fails.

#include <QList>
#include <QWindow>

#include <sys/types.h>

namespace X11 {

struct TClientWindow
{
    WId Window = 0;
    pid_t Pid = -1;          // _NET_WM_PID; -1 when the window does not say
    WId Owner = 0;           // WM_TRANSIENT_FOR; 0 for none or the root window
    bool ToolWindow = false; // a window type other than normal or dialog
    bool Hidden = false;     // minimised (_NET_WM_STATE_HIDDEN)
    bool Viewable = false;   // mapped and shown
};

// Whether the application runs on an X11 display.
bool Available();
// The managed windows in the window manager's order (oldest first).
QList<TClientWindow> ClientWindows();
// The window the window manager has made active; 0 for none.
WId ActiveWindow();
// Asks the window manager to restore and activate the window and waits, at most timeoutMs,
// until it is the active one. True when it is; a window that already is succeeds at once.
bool ActivateWindow(WId window, int timeoutMs);
// Makes the application's own idea of its focused window that of the X server again, when the
// server's input focus is on one of the application's shown windows: the window is told it is
// active the way a window manager tells it (a _NET_ACTIVE_WINDOW message sent to the window
// itself). Nothing happens off X11 or when the focus is elsewhere.
void FollowServerFocus();
// Keeps Qt from taking its own activation request for a window as that window's activation once
// the window has hidden: Qt sends the request when the window is mapped, which for a window
// shown and hidden at once comes after the hide, and reads the request it sent (a
// _NET_ACTIVE_WINDOW message on its window) as the window manager's answer. Installed once;
// nothing off X11.
void IgnoreActivationRequestsOfHiddenWindows();

// While the application waits with its windows drawn and its event loop still: the input the
// user gives its windows (keys, the mouse, close requests) reaches none of them, as with a modal
// window, instead of running once the wait is over on a screen that has changed meanwhile. The
// bar goes up at once; LowerInputBar sends a mark through the server on the given window (one of
// the application's) and the bar comes down when the mark comes back, after all input given
// before it. Nothing off X11.
void RaiseInputBar();
void LowerInputBar(WId window);
// Sends the requests the application queued for the server (the event loop does so when it
// turns); nothing off X11.
void Flush();

} // namespace X11
