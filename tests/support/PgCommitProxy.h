#pragma once
// A loopback relay in front of the PostgreSQL test server that can lose the answer to a
// COMMIT: armed, it forwards the next simple-query "COMMIT" of any client, waits until the
// server answers, and then closes that client's connection without passing the answer on, as
// a network that fails at that moment does. Armed to cut after the answer, it passes the
// answer on and then closes the connection. While it refuses, every new connection is closed
// at once (a server that cannot be reached). It listens on a free port of 127.0.0.1 and stops
// its threads and sockets when destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TPgCommitProxy
{
public:
    explicit TPgCommitProxy(int serverPort)
        : FServerPort(serverPort)
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(FListen, 16) != 0 ||
            ::getsockname(FListen, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        FPort = ntohs(address.sin_port);
        FAcceptor = std::thread([this] { Accept(); });
    }

    ~TPgCommitProxy()
    {
        FStopping = true;
        if (FAcceptor.joinable())
            FAcceptor.join();
        if (FListen >= 0)
            ::close(FListen);
        const std::lock_guard lock(FMutex);
        for (std::thread &relay : FRelays)
            relay.join();
    }

    // 0 when it could not listen.
    int Port() const { return FPort; }
    // The next COMMIT's answer is lost; with thenRefuse the server cannot be reached from
    // that moment on (the network stays down), so the client cannot ask how the COMMIT ended.
    // With a call, only the COMMIT of a transaction that prepared or sent a statement holding
    // that text ("pkg_x_sp_post(") is meant; the COMMITs of other transactions pass.
    void DropNextCommitAnswer(bool thenRefuse = false, const std::string &call = {})
    {
        {
            const std::lock_guard lock(FCallMutex);
            FDropCall = call;
        }
        FRefuseAfterDrop = thenRefuse;
        FDropped = false;
        FDropCommit = true;
    }
    // The next COMMIT's answer arrives, and the connection ends right after it.
    void CutAfterNextCommitAnswer() { FCutCommit = true; }
    bool CommitAnswerDropped() const { return FDropped; }
    bool CutAfterCommitAnswer() const { return FCut; }
    void SetRefusing(bool refusing) { FRefusing = refusing; }

private:
    void Accept()
    {
        while (!FStopping) {
            pollfd listening{FListen, POLLIN, 0};
            if (::poll(&listening, 1, 50) <= 0)
                continue;
            const int client = ::accept(FListen, nullptr, nullptr);
            if (client < 0)
                continue;
            if (FRefusing) {
                ::close(client);
                continue;
            }
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(uint16_t(FServerPort));
            if (server < 0 ||
                ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            const std::lock_guard lock(FMutex);
            FRelays.emplace_back([this, client, server] { Relay(client, server); });
        }
    }

    // Passes bytes both ways; reads the client's messages to find a COMMIT.
    void Relay(int client, int server)
    {
        std::string fromClient;
        bool startup = true;
        bool commitSent = false;
        bool callSent = false; // in the transaction: a statement with the armed call's text
        bool cutAfterAnswer = false;
        char buffer[8192];
        while (!FStopping) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(ends, 2, 50) <= 0)
                continue;
            if (ends[0].revents) {
                const ssize_t got = ::read(client, buffer, sizeof buffer);
                if (got <= 0 || !SendAll(server, buffer, size_t(got)))
                    break;
                fromClient.append(buffer, size_t(got));
                const TCommit commit = ScanClient(fromClient, startup, callSent);
                commitSent = commit == TCommit::Drop || commitSent;
                cutAfterAnswer = commit == TCommit::Cut || cutAfterAnswer;
            }
            if (ends[1].revents) {
                if (commitSent) {
                    FDropped = true; // the server answered the COMMIT: the answer goes nowhere
                    if (FRefuseAfterDrop.exchange(false))
                        FRefusing = true; // before the close, which sends the client back
                    break;
                }
                const ssize_t got = ::read(server, buffer, sizeof buffer);
                if (got <= 0 || !SendAll(client, buffer, size_t(got)))
                    break;
                if (cutAfterAnswer) {
                    FCut = true; // the answer went on; the connection ends here
                    break;
                }
            }
        }
        ::close(client);
        ::close(server);
    }

    enum class TCommit { None, Drop, Cut };
    // Takes the whole messages off the front of the client's bytes; tells when one was the
    // COMMIT armed for (the proxy is disarmed then).
    TCommit ScanClient(std::string &bytes, bool &startup, bool &callSent)
    {
        TCommit commit = TCommit::None;
        for (;;) {
            const size_t header = startup ? 4 : 5;
            if (bytes.size() < header)
                return commit;
            const auto *const data = reinterpret_cast<const unsigned char *>(bytes.data());
            const size_t at = startup ? 0 : 1;
            const size_t length = (size_t(data[at]) << 24) | (size_t(data[at + 1]) << 16) |
                                  (size_t(data[at + 2]) << 8) | size_t(data[at + 3]);
            const size_t total = at + length;
            if (length < 4 || bytes.size() < total)
                return commit;
            if (startup) {
                // The encryption requests come before the startup message itself.
                const size_t code = length == 8
                                        ? (size_t(data[4]) << 24) | (size_t(data[5]) << 16) |
                                              (size_t(data[6]) << 8) | size_t(data[7])
                                        : 0;
                startup = code == 80877103 || code == 80877104;
            } else if (bytes[0] == 'Q' || bytes[0] == 'P') {
                const std::string text(bytes.data() + 5, total - 6);
                if (text == "COMMIT" && DropArmedFor(callSent))
                    commit = TCommit::Drop;
                else if (text == "COMMIT" && FCutCommit.exchange(false))
                    commit = TCommit::Cut;
                if (text == "COMMIT" || text == "ROLLBACK")
                    callSent = false;
                else if (!callSent) {
                    const std::lock_guard lock(FCallMutex);
                    callSent = !FDropCall.empty() && text.find(FDropCall) != std::string::npos;
                }
            }
            bytes.erase(0, total);
        }
    }

    // Disarms and answers true when the COMMIT is the one armed for.
    bool DropArmedFor(bool callSent)
    {
        if (!FDropCommit)
            return false;
        {
            const std::lock_guard lock(FCallMutex);
            if (!FDropCall.empty() && !callSent)
                return false;
        }
        return FDropCommit.exchange(false);
    }

    static bool SendAll(int socket, const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= size_t(sent);
        }
        return true;
    }

    int FServerPort = 0;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FDropCommit{false};
    std::atomic<bool> FDropped{false};
    std::atomic<bool> FCutCommit{false};
    std::atomic<bool> FCut{false};
    std::atomic<bool> FRefusing{false};
    std::atomic<bool> FRefuseAfterDrop{false};
    std::mutex FCallMutex; // a relay's own: FMutex is held while the relays are joined
    std::string FDropCall; // under FCallMutex
    std::thread FAcceptor;
    std::mutex FMutex;
    std::vector<std::thread> FRelays;
};
