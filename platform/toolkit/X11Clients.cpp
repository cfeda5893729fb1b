/*
 * Talks to the X server over the xcb connection Qt already holds, reading window-manager
 * properties and sending client messages. Without that connection the public functions do nothing
 * or give an empty or false result. Reads are round trips that block until the reply arrives,
 * while sent messages are queued and then flushed. Two native event filters, installed on first
 * use and held in function-local statics, see events ahead of Qt and swallow chosen ones. Raising
 * and lowering the input bar must be paired, because both work on one shared count.
 */
#include "platform/toolkit/X11Clients.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace X11 {

namespace {

// xcb hands out replies allocated with malloc and leaves them to the caller, so the smart pointer
// has to release them with free, not delete.
struct TFree
{
    void operator()(void *p) const { std::free(p); }
};
template<class T>
using TReply = std::unique_ptr<T, TFree>;

// Null before the application object exists and on any platform other than xcb. Qt owns the
// connection, so callers must not close it.
xcb_connection_t *Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Reads the first screen from the setup data received at connect time, so it costs no round trip.
xcb_window_t Root(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

// The 0 (only_if_exists) makes the server create an unknown atom, so XCB_ATOM_NONE comes back only
// when the request itself fails. Each call is a round trip, which is why ClientWindows looks its
// atoms up once, ahead of its loop.
xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    const TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A 32-bit list property; empty when missing or of another format.
QList<uint32_t> Property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                         xcb_atom_t type)
{
    // The length of 4096 is in 32-bit units: longer lists are cut after 4096 values. When the
    // property has another type than the one asked for, the server sends no value bytes, so the
    // list comes out empty even if the format is 32.
    const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The reply gives its length in bytes: 12 bytes are 3 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return QList<uint32_t>(values, values + count);
}

// Viewable means that the window and all its ancestors are mapped. A window that is already gone
// yields no reply and counts as not viewable.
bool IsViewable(xcb_connection_t *c, xcb_window_t window)
{
    const TReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

bool Available()
{
    return Connection() != nullptr;
}

QList<TClientWindow> ClientWindows()
{
    xcb_connection_t *c = Connection();
    if (!c)
        return {};
    const xcb_window_t root = Root(c);
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const xcb_atom_t typeAtom = Atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = Atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t dialog = Atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    const xcb_atom_t stateAtom = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t hidden = Atom(c, "_NET_WM_STATE_HIDDEN");
    QList<TClientWindow> windows;
    // A window may vanish between the reading of the list and the reading of its properties. Its
    // reads then come back empty, and it stays in the result with Pid -1, no owner and Viewable
    // false.
    for (const uint32_t id : Property(c, root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        TClientWindow w;
        w.Window = id;
        const QList<uint32_t> pid = Property(c, id, pidAtom, XCB_ATOM_CARDINAL);
        w.Pid = pid.isEmpty() ? -1 : static_cast<pid_t>(pid.first());
        const QList<uint32_t> owner = Property(c, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        w.Owner = owner.isEmpty() || owner.first() == root ? 0 : owner.first();
        const QList<uint32_t> types = Property(c, id, typeAtom, XCB_ATOM_ATOM);
        // The first type listed decides alone, as the list is in order of preference. A window
        // that states no type is not taken for a tool window.
        w.ToolWindow = !types.isEmpty() && types.first() != normal && types.first() != dialog;
        w.Hidden = Property(c, id, stateAtom, XCB_ATOM_ATOM).contains(hidden);
        w.Viewable = IsViewable(c, id);
        windows << w;
    }
    return windows;
}

WId ActiveWindow()
{
    xcb_connection_t *c = Connection();
    if (!c)
        return 0;
    const QList<uint32_t> active =
        Property(c, Root(c), Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return active.isEmpty() ? 0 : active.first();
}

// Sends one request, then polls every 10 ms. The calling thread is blocked meanwhile and its event
// loop does not turn. With a timeout of 0 the state is still checked once after the request is
// sent.
bool ActivateWindow(WId window, int timeoutMs)
{
    xcb_connection_t *c = Connection();
    if (!c || window == 0)
        return false;
    // A window manager may still name a window active for a moment after it was minimised:
    // only a shown window counts as already in front.
    const auto inFront = [c, window] {
        return ActiveWindow() == window && !Property(c, static_cast<xcb_window_t>(window),
                                                     Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM)
                                                .contains(Atom(c, "_NET_WM_STATE_HIDDEN"));
    };
    // Only a managed window can be brought forward; the active-window property may still name
    // a window that is already gone.
    if (!Property(c, Root(c), Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)
             .contains(static_cast<uint32_t>(window)))
        return false;
    if (inFront())
        return true;
    // Source 2 (a pager) asks for the window on the user's behalf, which window managers
    // honour without focus-stealing prevention; they restore a minimised window too.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = Atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = static_cast<uint32_t>(ActiveWindow());
    // The message goes to the root window, where these two masks deliver it to the window manager;
    // event.window names the window to be activated.
    xcb_send_event(c, 0, Root(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    const QDeadlineTimer deadline(timeoutMs);
    while (!inFront()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

void FollowServerFocus()
{
    xcb_connection_t *c = Connection();
    if (!c)
        return;
    // The focus may also be "none" or "pointer root" instead of a real window; those values match
    // no window below, and nothing is sent.
    const TReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus)
        return;
    const auto windows = QGuiApplication::topLevelWindows();
    const auto own = std::find_if(windows.begin(), windows.end(), [&](const QWindow *w) {
        // The handle is checked first because winId() would create a native window for a QWindow
        // that has none yet.
        return w->handle() && w->isVisible() && w->winId() == focus->focus;
    });
    if (own == windows.end() || QGuiApplication::focusWindow() == *own)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = focus->focus;
    event.type = Atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1;
    // With an empty event mask the server delivers the event to the client that created the
    // window, here the application itself. Qt therefore acts on it only when its event loop next
    // reads events.
    xcb_send_event(c, 0, focus->focus, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

namespace {

// Returning true from the filter ends the event's handling, so Qt never sees the activation
// message. Messages for visible windows pass through unchanged.
class THiddenActivationFilter : public QAbstractNativeEventFilter
{
public:
    explicit THiddenActivationFilter(xcb_atom_t activeWindow)
        : FActiveWindow(activeWindow)
    {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks events made by a send request, as client messages are: 33 arrives as
        // 161, and the mask turns it back into 33.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->type != FActiveWindow)
            return false;
        const auto windows = QGuiApplication::allWindows();
        return std::any_of(windows.begin(), windows.end(), [&](const QWindow *w) {
            return w->handle() && w->winId() == client->window && !w->isVisible();
        });
    }

private:
    xcb_atom_t FActiveWindow;
};

} // namespace

void IgnoreActivationRequestsOfHiddenWindows()
{
    // The pointer doubles as the "already installed" flag and keeps the filter alive, since the
    // application does not take ownership of it. A call made without a connection leaves it empty,
    // so a later call can still install the filter.
    static std::unique_ptr<THiddenActivationFilter> filter;
    xcb_connection_t *c = Connection();
    if (filter || !c)
        return;
    filter = std::make_unique<THiddenActivationFilter>(Atom(c, "_NET_ACTIVE_WINDOW"));
    qGuiApp->installNativeEventFilter(filter.get());
}

namespace {

// Drops, while it is up, the input the server sends the application's windows; it goes up at
// once and comes down when the mark sent at its lowering comes back: the server sends events in
// order, so every input given before the lowering was dropped, and none given after.
class TInputBar : public QAbstractNativeEventFilter
{
public:
    explicit TInputBar(xcb_connection_t *c)
        : FMark(Atom(c, "_KX_INPUT_BAR_MARK"))
        , FProtocols(Atom(c, "WM_PROTOCOLS"))
        , FDeleteWindow(Atom(c, "WM_DELETE_WINDOW"))
    {
        // The server assigns an extension's opcode at run time, so it has to be asked for; 15 is
        // the length of the name. Without the extension the opcode stays 0, which switches off the
        // generic-event case in the filter.
        const TReply<xcb_query_extension_reply_t> input(
            xcb_query_extension_reply(c, xcb_query_extension(c, 15, "XInputExtension"), nullptr));
        FInputOpcode = input && input->present ? input->major_opcode : 0;
    }

    // Overlapping waits add up: with 2 bars up, the first mark to return leaves 1, and input is
    // still dropped.
    int Raised = 0; // bars up, counting those whose marks have not come back

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (Raised == 0 || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
            return true;
        case XCB_CLIENT_MESSAGE: {
            const auto *sent = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (sent->type == FMark) {
                --Raised;
                return true;
            }
            // Only the close request is dropped here; other messages under WM_PROTOCOLS go on to
            // Qt.
            return sent->type == FProtocols && sent->data.data32[0] == FDeleteWindow;
        }
        case XCB_GE_GENERIC: {
            // The input extension's keys, buttons, motion and touches.
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            // The extension numbers keys, buttons and motion 2 to 6 and touches 18 to 20. Enter,
            // leave and focus events, 7 to 10, lie between and pass. The opcode is compared as
            // well, because other extensions send generic events too.
            const uint16_t kind = generic->event_type;
            return FInputOpcode != 0 && generic->extension == FInputOpcode &&
                   ((kind >= 2 && kind <= 6) || (kind >= 18 && kind <= 20));
        }
        default:
            return false;
        }
    }

    xcb_atom_t Mark() const { return FMark; }

private:
    xcb_atom_t FMark;
    xcb_atom_t FProtocols;
    xcb_atom_t FDeleteWindow;
    uint8_t FInputOpcode = 0;
};

TInputBar *InputBar()
{
    static std::unique_ptr<TInputBar> bar;
    xcb_connection_t *c = Connection();
    if (!bar && c) {
        bar = std::make_unique<TInputBar>(c);
        qGuiApp->installNativeEventFilter(bar.get());
    }
    return bar.get();
}

} // namespace

// Takes effect when events are dispatched, so input that has already arrived but is still queued
// is dropped as well.
void RaiseInputBar()
{
    if (TInputBar *bar = InputBar())
        ++bar->Raised;
}

void LowerInputBar(WId window)
{
    TInputBar *bar = InputBar();
    xcb_connection_t *c = Connection();
    if (!bar || !c || bar->Raised == 0)
        return;
    // With no window to carry a mark the count falls at once, so input still queued can reach the
    // windows if no other bar is up.
    if (!window) {
        --bar->Raised;
        return;
    }
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = static_cast<xcb_window_t>(window);
    mark.type = bar->Mark();
    // The empty mask returns the mark to the window's creator. The window must therefore be the
    // application's own and still exist, or the mark does not come back and the count stays up.
    // The count falls in the event filter, not here.
    xcb_send_event(c, 0, mark.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&mark));
    xcb_flush(c);
}

void Flush()
{
    if (xcb_connection_t *c = Connection())
        xcb_flush(c);
}

} // namespace X11
