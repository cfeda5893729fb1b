#include "BadGatewayProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TBadGatewayProxy::TBadGatewayProxy()
{
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(FListener, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
        ::listen(FListener, 16) == 0 &&
        ::getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        FPort = ntohs(address.sin_port);
    start();
}

TBadGatewayProxy::~TBadGatewayProxy()
{
    FStop = true;
    wait();
    ::close(FListener);
}

QString TBadGatewayProxy::Address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FPort);
}

void TBadGatewayProxy::run()
{
    static const char answer[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"
                                 "Connection: close\r\n\r\n";
    while (!FStop) {
        pollfd waiting = {FListener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // The request line and headers come in one read on loopback; their content is not
        // looked at.
        char request[4096];
        pollfd readable = {client, POLLIN, 0};
        if (::poll(&readable, 1, 2000) > 0 && ::read(client, request, sizeof request) > 0) {
            ++FRequests;
            [[maybe_unused]] const ssize_t written = ::write(client, answer, sizeof answer - 1);
        }
        ::close(client);
    }
}
