#include "MonitorFixture.h"

#include "monitor/SvcCtrl.h"
#include "platform/rtl/StopFlag.h"
#include "platform/system/Services.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <thread>

using SvcCtrl::HealthUrl;
using SvcCtrl::ProbeHealth;

namespace {

// A server on its own thread that accepts one connection, reads the request and closes the
// connection without an answer after a chosen delay: a failure at a chosen moment.
class TClosingServer : public QThread
{
public:
    explicit TClosingServer(int closeAfterMs)
        : FCloseAfterMs(closeAfterMs)
    {
        FListener.listen(QHostAddress::LocalHost, 0);
        FPort = FListener.serverPort();
        FListener.moveToThread(this);
        start();
    }
    ~TClosingServer() override { wait(); }
    int Port() const { return FPort; }

protected:
    void run() override
    {
        if (!FListener.waitForNewConnection(10000))
            return;
        const std::unique_ptr<QTcpSocket> socket(FListener.nextPendingConnection());
        socket->waitForReadyRead(5000);
        QThread::msleep(ulong(FCloseAfterMs));
        socket->abort();
        FListener.close();
    }

private:
    QTcpServer FListener;
    int FPort = 0;
    int FCloseAfterMs = 0;
};

// A server on its own thread that answers a number of requests with 200, keeping each
// connection open for the next request or closing it after its answer, and counts the
// connections it was asked on.
class TCountingServer : public QThread
{
public:
    TCountingServer(bool keepAlive, int requests)
        : FKeepAlive(keepAlive)
        , FRequests(requests)
    {
        FListener.listen(QHostAddress::LocalHost, 0);
        FPort = FListener.serverPort();
        FListener.moveToThread(this);
        start();
    }
    ~TCountingServer() override { wait(); }
    int Port() const { return FPort; }
    // Read once the requests were made.
    int Connections()
    {
        wait();
        return FConnections;
    }

protected:
    void run() override
    {
        std::unique_ptr<QTcpSocket> socket;
        for (int answered = 0; answered < FRequests;) {
            if (!socket) {
                if (!FListener.waitForNewConnection(10000))
                    return;
                socket.reset(FListener.nextPendingConnection());
                ++FConnections;
            }
            QByteArray request;
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
                request += socket->readAll();
            if (!request.contains("\r\n\r\n")) {
                socket.reset(); // the client went: the next request comes on a new connection
                continue;
            }
            socket->write(FKeepAlive
                              ? QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
                              : QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"
                                                  "Connection: close\r\n\r\nok"));
            socket->waitForBytesWritten(5000);
            ++answered;
            if (!FKeepAlive) {
                socket->disconnectFromHost();
                socket.reset();
            }
        }
    }

private:
    QTcpServer FListener;
    int FPort = 0;
    bool FKeepAlive;
    int FRequests;
    int FConnections = 0;
};

} // namespace

TEST(HealthUrl, AddressOfTheServer)
{
    EXPECT_EQ(HealthUrl(8080, false),
              "http://127.0.0.1:8080/datasnap/rest/tserverMethods/getConfig");
    EXPECT_EQ(HealthUrl(443, true), "https://127.0.0.1:443/datasnap/rest/tserverMethods/getConfig");
}

using HealthProbe = MonitorFixture;

TEST_F(HealthProbe, StatusCodesAreAnswers)
{
    const int okPort = FreePort();
    InstallAndStart(MakeInstance(QStringLiteral("ok"), okPort), QStringLiteral("ok"));
    const int errorPort = FreePort();
    InstallAndStart(
        MakeInstance(QStringLiteral("err"), errorPort, QStringLiteral("StatusCode=500")),
        QStringLiteral("err"));
    const int authPort = FreePort();
    InstallAndStart(MakeInstance(QStringLiteral("auth"), authPort,
                                 QStringLiteral("User=Ștefan Ärger\nPassword=p:ă ss"),
                                 QStringLiteral("Autentificare=D")),
                    QStringLiteral("auth"));

    struct TCase
    {
        const char *name;
        int port;
        QString user;
        QString password;
        int status;
    };
    const TCase cases[] = {
        {"plain", okPort, {}, {}, 200},
        {"server error", errorPort, {}, {}, 500},
        {"no credentials", authPort, {}, {}, 401},
        {"password without user sends none", authPort, {}, QStringLiteral("p:ă ss"), 401},
        {"wrong password", authPort, QStringLiteral("Ștefan Ärger"), QStringLiteral("x"), 401},
        {"non-ASCII user", authPort, QStringLiteral("Ștefan Ärger"), QStringLiteral("p:ă ss"), 200},
    };
    for (const TCase &c : cases) {
        const THealthInfo info = ProbeHealth(HealthUrl(c.port, false), 5000, c.user, c.password);
        EXPECT_EQ(info.Kind, hkResponded) << c.name << ": " << qPrintable(info.Detail);
        EXPECT_EQ(info.StatusCode, c.status) << c.name;
        EXPECT_EQ(info.Detail, QStringLiteral("HTTP %1").arg(c.status)) << c.name;
    }
}

TEST_F(HealthProbe, RefusedPortIsAConnectionError)
{
    const THealthInfo info = ProbeHealth(HealthUrl(FreePort(), false), 5000, {}, {});
    EXPECT_EQ(info.Kind, hkConnError);
    EXPECT_EQ(info.StatusCode, 0);
    EXPECT_TRUE(info.Detail.startsWith("conexiune esuata (")) << qPrintable(info.Detail);
}

TEST_F(HealthProbe, SilentServerTimesOut)
{
    const int port = FreePort();
    InstallAndStart(MakeInstance(QStringLiteral("hang"), port, QStringLiteral("Hang=1")),
                    QStringLiteral("h"));
    const THealthInfo info = ProbeHealth(HealthUrl(port, false), 400, {}, {});
    EXPECT_EQ(info.Kind, hkTimeout) << qPrintable(info.Detail);
    EXPECT_EQ(info.StatusCode, 0);
    const QRegularExpression pattern(QStringLiteral("^TIMEOUT dupa (\\d+) ms: .+"));
    const auto match = pattern.match(info.Detail);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(info.Detail);
    EXPECT_GE(match.captured(1).toInt(), 300);
}

// The program's close must not wait out a probe: the stop flag ends a held request long before
// its limit, and the probe says it was broken off rather than timed out.
TEST_F(HealthProbe, AStopEndsAHeldProbeLongBeforeItsLimit)
{
    struct TStopCleared
    {
        ~TStopCleared() { StopFlag::ClearStop(); }
    } const cleared;
    const int port = FreePort();
    InstallAndStart(MakeInstance(QStringLiteral("held"), port, QStringLiteral("Hang=1")),
                    QStringLiteral("held"));
    std::thread stopper([] {
        WaitUntil([] {
            QFile log(Sys::ServiceLogFile(SvcCtrl::ServiceNameForSuffix(QStringLiteral("held"))));
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("request held");
        });
        StopFlag::RequestStop();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    const THealthInfo info = ProbeHealth(HealthUrl(port, false), 15000, {}, {});
    stopper.join();
    EXPECT_LT(elapsed.elapsed(), 6000);
    EXPECT_EQ(info.Kind, hkConnError) << qPrintable(info.Detail);
    EXPECT_TRUE(info.Detail.contains(QLatin1String("aborted"), Qt::CaseInsensitive))
        << qPrintable(info.Detail);
}

TEST_F(HealthProbe, LateAnswerWithinTheLimitCounts)
{
    const int port = FreePort();
    InstallAndStart(MakeInstance(QStringLiteral("late"), port, QStringLiteral("AnswerDelayMs=400")),
                    QStringLiteral("l"));
    // A limit far above the delay, so that a busy machine cannot turn the answer into a
    // time-out; the short one cannot be met however fast the machine is.
    EXPECT_EQ(ProbeHealth(HealthUrl(port, false), 15000, {}, {}).Kind, hkResponded);
    EXPECT_EQ(ProbeHealth(HealthUrl(port, false), 200, {}, {}).Kind, hkTimeout);
}

TEST(HealthProbeThreshold, FailuresBeforeThreeQuartersAreConnectionErrors)
{
    // The line lies at three quarters of the limit. An early failure gets a limit far above
    // it, so that a busy machine cannot push it past the line; a late one comes after the line
    // however slow the machine, and a time-out would count the same.
    struct TCase
    {
        int limitMs;
        int closeAfterMs;
        THealthKind kind;
    };
    for (const TCase c : {TCase{10000, 100, hkConnError}, TCase{1000, 900, hkTimeout}}) {
        TClosingServer server(c.closeAfterMs);
        const THealthInfo info = ProbeHealth(HealthUrl(server.Port(), false), c.limitMs, {}, {});
        EXPECT_EQ(info.Kind, c.kind) << c.closeAfterMs << ": " << qPrintable(info.Detail);
    }
}

TEST_F(HealthProbe, ServerWithItsOwnCertificateAnswers)
{
    const int port = FreePort();
    const QString folder =
        MakeInstance(QStringLiteral("tls"), port, {}, QStringLiteral("Protocol=1"));
    ASSERT_TRUE(MakeCertificate(folder));
    InstallAndStart(folder, QStringLiteral("tls"));
    // Self-signed: no authority vouches for it, and none needs to on loopback.
    const THealthInfo info = ProbeHealth(HealthUrl(port, true), 5000, {}, {});
    EXPECT_EQ(info.Kind, hkResponded) << qPrintable(info.Detail);
    EXPECT_EQ(info.StatusCode, 200);
}

// Kept connections make the probes of one address on one connection where the server keeps it
// open, and on a new one each where it closes it; probes without them connect each time.
TEST(HealthProbeConnections, OneConnectionWhereTheServerKeepsItOpen)
{
    struct Case
    {
        bool KeepAlive;
        bool Kept;
        int Connections;
    };
    const Case cases[] = {{true, true, 1}, {false, true, 3}, {true, false, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "keep-alive " << c.KeepAlive << ", kept " << c.Kept);
        TCountingServer server(c.KeepAlive, 3);
        SvcCtrl::TProbeConnections connections;
        for (int i = 0; i < 3; ++i) {
            const THealthInfo info = ProbeHealth(HealthUrl(server.Port(), false), 5000, {}, {},
                                                 c.Kept ? &connections : nullptr);
            EXPECT_EQ(info.Kind, hkResponded) << qPrintable(info.Detail);
            EXPECT_EQ(info.StatusCode, 200);
        }
        EXPECT_EQ(server.Connections(), c.Connections);
        EXPECT_EQ(connections.Kept(), c.Kept ? 1 : 0);
    }
}
