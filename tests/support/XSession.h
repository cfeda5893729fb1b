#pragma once
// A private X display for tests that need a real window system: a virtual X server (Xvfb) on a
// display number it picks itself, with a stacking window manager on it. Both are stopped when
// the session ends, and die with the test process if that crashes.

#include <string>
#include <sys/types.h>

class TXSession
{
public:
    // Starts the server and the window manager and waits until both serve; raises
    // std::runtime_error (with the reason) when either cannot start.
    explicit TXSession(const std::string &windowManager = "openbox");
    ~TXSession();
    TXSession(const TXSession &) = delete;
    TXSession &operator=(const TXSession &) = delete;

    // The display name, ":N".
    const std::string &Display() const { return FDisplay; }

private:
    void Stop();
    pid_t FServer = -1;
    pid_t FWindowManager = -1;
    std::string FDisplay;
};
