#pragma once
// A stand-in for a proxy named in the environment: a loopback server on its own thread that
// answers every request with 502, as a proxy does whose target does not answer. It counts the
// requests, so a test can tell whether anything went through it.

#include <QThread>

#include <atomic>

class TBadGatewayProxy : public QThread
{
public:
    TBadGatewayProxy();
    ~TBadGatewayProxy() override;

    // "http://127.0.0.1:<port>", the form the proxy variables take.
    QString Address() const;
    int Requests() const { return FRequests; }

protected:
    void run() override;

private:
    int FListener = -1;
    int FPort = 0;
    std::atomic<int> FRequests = 0;
    std::atomic<bool> FStop = false;
};
