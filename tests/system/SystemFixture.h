#pragma once
// Shared ground of the system layer's tests: each test gets its own platform root (a temporary
// folder named in KX_PLATFORM_ROOT) and instance folders inside it. Teardown, also after a
// failed test, stops and deletes every service of that root and kills every process still
// running from that folder or with a root inside it, so nothing outlives its test.

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

class SystemFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString Root() const { return FDir.path() + QStringLiteral("/root"); }
    // Makes an instance folder with the service executable and its ini; `testbed` lines go to
    // the [Testbed] section.
    QString MakeInstance(const QString &name, int port, const QString &testbed = {},
                         const QString &configExtra = {});
    static QString BinDir();

private:
    QTemporaryDir FDir;
    QByteArray FOldRoot;
};

// Polls the condition until it holds or the time limit passes; the last answer is returned.
bool WaitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

// A loopback port that was free a moment ago, below the range the kernel gives outgoing
// connections.
int FreePort();

// Runs a command line to its end (at most 30 s) and returns its exit code; -1 when it could
// not be run or did not end.
int RunToEnd(const QString &commandLine, const QString &folder = {});

// Runs a command line and collects its output until it ends or the limit passes, then kills it.
struct TCaptureResult
{
    bool Started = false;
    bool TimedOut = false;
    QByteArray Output;
    quint32 ExitCode = 0;
};
TCaptureResult Capture(const QString &commandLine, std::chrono::milliseconds limit);

// Sends GET to the health address and returns the status code, or -1 when nothing came back
// within the limit.
int HttpGetStatus(int port, bool https, const QString &user = {}, const QString &password = {},
                  int timeoutMs = 10000);
