/*
 * Carries newline-terminated lines over Unix stream sockets. Reads, writes and accepts try the
 * system call first and enter PollFor only when it would block, then try again until it succeeds,
 * fails or the caller's waitWhile gives up. Bytes received beyond one line stay in FPending for
 * the next ReadLine.
 */
#include "platform/system/UnixSocket.h"

#include "platform/rtl/Ticks.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Sys {

namespace {

// Short slices between checks of the caller's deadline.
constexpr int kSliceMs = 20;
constexpr qsizetype kMaxLine = 64 * 1024;

// The encoded name must leave room for a terminating zero: with the 108 bytes Linux gives
// sun_path, 107 fit and 108 fail with ENAMETOOLONG, as does an empty name.
bool FillAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

int NewSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Waits for the events in slices until they come (true) or waitWhile stops holding.
bool PollFor(int fd, short events, const TWaitWhile &waitWhile)
{
    for (;;) {
        pollfd item{fd, events, 0};
        const int ready = ::poll(&item, 1, kSliceMs);
        // A hang-up or socket error also counts as ready; the caller's repeated system call then
        // reports it.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
        // Asked only after a slice has passed or a signal came, so an expired deadline still gets
        // one poll and is noticed up to about 20 ms late.
        if (!waitWhile())
            return false;
    }
}

} // namespace

TWaitWhile WaitForMs(unsigned milliseconds)
{
    // The deadline is fixed here, not at the first wait, so calls given the same object share one
    // time budget.
    const uint64_t end = GetTickCount64() + milliseconds;
    return [end] { return GetTickCount64() < end; };
}

TUnixSocket &TUnixSocket::operator=(TUnixSocket &&other) noexcept
{
    if (this != &other) {
        Close();
        FFd = std::exchange(other.FFd, -1);
        FPending = std::move(other.FPending);
    }
    return *this;
}

TUnixSocket::~TUnixSocket()
{
    Close();
}

void TUnixSocket::Close()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    // Bytes left from the old connection must not become the start of the next one's first line.
    FPending.clear();
}

bool TUnixSocket::PeerIsSameUser() const
{
    // The kernel supplies these credentials, not the peer's messages.
    ucred peer = {};
    socklen_t size = sizeof(peer);
    return FFd >= 0 && ::getsockopt(FFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof(peer) && peer.uid == ::geteuid();
}

bool TUnixSocket::Connect(const QString &path)
{
    Close();
    sockaddr_un address;
    if (!FillAddress(path, address))
        return false;
    FFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FFd < 0)
        return false;
    // A listening Unix socket accepts at once into its backlog, so a blocking connect is short.
    if (::connect(FFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        Close();
        return false;
    }
    ::fcntl(FFd, F_SETFL, ::fcntl(FFd, F_GETFL) | O_NONBLOCK);
    return true;
}

// A newline inside the line would reach the reader as two lines. After a false return, part of the
// line may already be sent.
bool TUnixSocket::WriteLine(const QByteArray &line, const TWaitWhile &waitWhile)
{
    if (FFd < 0)
        return false;
    const QByteArray data = line + '\n';
    qsizetype sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE, which would
        // end the process by default.
        const ssize_t n = ::send(FFd, data.constData() + sent,
                                 static_cast<size_t>(data.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && PollFor(FFd, POLLOUT, waitWhile))
            continue;
        return false;
    }
    return true;
}

bool TUnixSocket::ReadLine(QByteArray &line, const TWaitWhile &waitWhile)
{
    line.clear();
    if (FFd < 0)
        return false;
    for (;;) {
        // Buffered data is served first: after receiving "a\nb", this call returns "a" and keeps
        // "b" until its newline arrives. A wait that runs out keeps the partial line too.
        const qsizetype end = FPending.indexOf('\n');
        if (end >= 0) {
            line = FPending.left(end);
            FPending.remove(0, end + 1);
            return true;
        }
        // Checked before each receive, so the buffer can pass the limit by up to one 4096-byte
        // block.
        if (FPending.size() > kMaxLine)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(FFd, buffer, sizeof(buffer), 0);
        if (n > 0) {
            FPending.append(buffer, n);
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && PollFor(FFd, POLLIN, waitWhile))
            continue;
        return false;
    }
}

TUnixSocketServer::~TUnixSocketServer()
{
    // FFd is set only once Listen has succeeded, so a failed Listen leaves no path to remove here.
    if (FFd >= 0) {
        ::close(FFd);
        QFile::remove(FPath);
    }
}

bool TUnixSocketServer::Listen(const QString &path)
{
    sockaddr_un address;
    if (!FillAddress(path, address))
        return false;
    const int fd = NewSocket();
    if (fd < 0)
        return false;
    ::unlink(address.sun_path);
    // bind fails on a path that exists, even a socket file left by an ended process, hence the
    // unlink just before.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 8) != 0) {
        // close may overwrite errno, and the caller needs the reason bind or listen failed.
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    FFd = fd;
    FPath = path;
    return true;
}

TUnixSocket TUnixSocketServer::Accept(const TWaitWhile &waitWhile)
{
    for (;;) {
        // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is
        // asked for again.
        const int fd = ::accept4(FFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0)
            return TUnixSocket(fd);
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && PollFor(FFd, POLLIN, waitWhile))
            continue;
        return {};
    }
}

} // namespace Sys
