#include "XSession.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto StartTimeout = std::chrono::seconds(15);

// Runs program with args in a child that dies with this process; output goes to /dev/null
// except for keepFd, which stays open.
pid_t Spawn(const std::vector<std::string> &args, const std::string &display, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid > 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd)
            close(fd);
    }
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    std::vector<char *> argv;
    for (const auto &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

bool Exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// True once the window manager has announced itself on the root window
// (_NET_SUPPORTING_WM_CHECK), within timeout; woken by the root window's property changes.
bool WindowManagerServes(const std::string &display, std::chrono::milliseconds timeout)
{
    xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Changes are watched before the first look, so that none falls in between.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &events);
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t check = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(atom);
    const auto announced = [&] {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        const bool found = reply && xcb_get_property_value_length(reply) > 0;
        free(reply);
        return found;
    };
    bool served = check != XCB_ATOM_NONE && announced();
    const auto deadline = Clock::now() + timeout;
    while (!served && check != XCB_ATOM_NONE && !xcb_connection_has_error(connection)) {
        // Events the replies brought in are already queued: they are taken before waiting.
        bool changed = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == check)
                changed = true;
            free(event);
        }
        if (changed) {
            served = announced();
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
    }
    xcb_disconnect(connection);
    return served;
}

// True when the window manager maps a new window within timeout: it answers map requests.
bool WindowManagerMaps(const std::string &display, std::chrono::milliseconds timeout)
{
    xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    bool mapped = false;
    const auto deadline = Clock::now() + timeout;
    while (!mapped && Clock::now() < deadline) {
        pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&wait, 1, 50);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY)
                mapped = true;
            free(event);
        }
        // A request the manager got while it was still starting is never answered: asking
        // again lets it take the window as soon as it serves.
        if (!mapped) {
            xcb_map_window(connection, window);
            xcb_flush(connection);
        }
        if (xcb_connection_has_error(connection))
            break;
    }
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
    xcb_disconnect(connection);
    return mapped;
}

void Terminate(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!Exited(pid)) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}

} // namespace

TXSession::TXSession(const std::string &windowManager)
{
    // The server picks a free display number and writes it to the pipe once it listens.
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    // Without GLX: no test draws through OpenGL, and the server loads the software renderer for
    // it at every start (0.4 to 1 s of a start on two busy cores, against 0.2 to 0.4 s without).
    FServer = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", "-extension", "GLX"},
                    "", fds[1]);
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + StartTimeout;
    while (number.empty() || number.back() != '\n') {
        pollfd wait{fds[0], POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
        char c = 0;
        if (read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        Stop();
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    number.pop_back();
    FDisplay = ":" + number;

    // The window manager announces itself before it takes windows, and a map request made in
    // between goes unanswered: it is ready once a probe window of ours, asked again and again,
    // gets mapped.
    // On a loaded machine it now and then quits while starting on a fresh display; it is then
    // started again, a few times, within the same time limit.
    constexpr int WindowManagerStarts = 3;
    int starts = 1;
    FWindowManager = Spawn({windowManager, "--sm-disable"}, FDisplay);
    const auto started = Clock::now();
    while (!WindowManagerServes(FDisplay, std::chrono::milliseconds(250)) ||
           !WindowManagerMaps(FDisplay, std::chrono::seconds(1))) {
        const bool exited = Exited(FWindowManager);
        if (exited && starts < WindowManagerStarts && Clock::now() < started + StartTimeout) {
            ++starts;
            FWindowManager = Spawn({windowManager, "--sm-disable"}, FDisplay);
            continue;
        }
        if (exited || Clock::now() > started + StartTimeout) {
            if (exited)
                FWindowManager = -1;
            Stop();
            throw std::runtime_error(windowManager + " does not take windows on " + FDisplay +
                                     " (started " + std::to_string(starts) + " times)");
        }
    }
}

TXSession::~TXSession()
{
    Stop();
}

void TXSession::Stop()
{
    Terminate(FWindowManager);
    Terminate(FServer);
}
