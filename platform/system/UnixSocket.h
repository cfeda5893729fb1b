#pragma once
// Line-based request and reply over a Unix-domain stream socket, named by a file path. A
// server answers one connection at a time; every wait of either side ends at a deadline on the
// monotonic tick (GetTickCount64), or at the deadline function the caller gives, so that a
// peer that never answers cannot hold a caller forever.

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>

namespace Sys {

// True while the deadline has not passed; called between short waits.
using TWaitWhile = std::function<bool()>;

class TUnixSocket
{
public:
    TUnixSocket() = default;
    explicit TUnixSocket(int fd)
        : FFd(fd)
    {}
    TUnixSocket(TUnixSocket &&other) noexcept
        : FFd(std::exchange(other.FFd, -1))
    {}
    TUnixSocket &operator=(TUnixSocket &&other) noexcept;
    TUnixSocket(const TUnixSocket &) = delete;
    TUnixSocket &operator=(const TUnixSocket &) = delete;
    ~TUnixSocket();

    // Connects to a listening socket at path; false when none listens there.
    bool Connect(const QString &path);
    bool IsOpen() const { return FFd >= 0; }
    void Close();
    // True when the process at the other end runs as this process's effective user (the
    // kernel's record of the peer, which the peer cannot forge).
    bool PeerIsSameUser() const;
    // Writes the line and "\n"; false when the peer went or the wait ran out.
    bool WriteLine(const QByteArray &line, const TWaitWhile &waitWhile);
    // Reads up to "\n" (not included; at most 64 KiB); false on end of stream, or when the
    // wait ran out.
    bool ReadLine(QByteArray &line, const TWaitWhile &waitWhile);

private:
    int FFd = -1;
    QByteArray FPending;
};

class TUnixSocketServer
{
public:
    TUnixSocketServer() = default;
    TUnixSocketServer(const TUnixSocketServer &) = delete;
    TUnixSocketServer &operator=(const TUnixSocketServer &) = delete;
    // Closes the socket and removes its file.
    ~TUnixSocketServer();

    // Listens at path, replacing a stale socket file there; false with errno set on failure.
    bool Listen(const QString &path);
    // The next connection; not open when none came while waitWhile held.
    TUnixSocket Accept(const TWaitWhile &waitWhile);

private:
    int FFd = -1;
    QString FPath;
};

// A wait that holds for the given milliseconds from now, on the monotonic tick.
TWaitWhile WaitForMs(unsigned milliseconds);

} // namespace Sys
