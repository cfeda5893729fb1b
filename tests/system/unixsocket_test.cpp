/*
 * Runs TUnixSocketServer and TUnixSocket against each other on a path in a temporary folder,
 * checking the exchange of lines and how waits end. Accept, ReadLine and WriteLine take a
 * predicate that says whether to go on waiting. WaitForMs makes one from a time limit, while
 * counting lambdas keep a result independent of the clock.
 */
#include "platform/system/UnixSocket.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace Sys;

TEST(UnixSocket, RequestAndReplyOneConnectionAtATime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("agent"));
    TUnixSocket client;
    // Nothing listens on the path yet, so the connect must report failure.
    EXPECT_FALSE(client.Connect(path));

    TUnixSocketServer server;
    ASSERT_TRUE(server.Listen(path));
    std::thread agent([&server] {
        // One round for each of the two requests below; then the thread ends and the join returns.
        for (int i = 0; i < 2; ++i) {
            TUnixSocket connection = server.Accept(WaitForMs(5000));
            QByteArray line;
            if (connection.ReadLine(line, WaitForMs(5000)))
                connection.WriteLine("re " + line, WaitForMs(5000));
        }
    });
    for (const QByteArray &request : {QByteArray("one"), QByteArray("two")}) {
        TUnixSocket socket;
        ASSERT_TRUE(socket.Connect(path));
        ASSERT_TRUE(socket.WriteLine(request, WaitForMs(5000)));
        QByteArray reply;
        ASSERT_TRUE(socket.ReadLine(reply, WaitForMs(5000)));
        EXPECT_EQ(reply, "re " + request);
    }
    agent.join();
}

TEST(UnixSocket, ASilentPeerEndsAtTheDeadline)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("agent"));
    TUnixSocketServer server;
    ASSERT_TRUE(server.Listen(path));
    TUnixSocket socket;
    // Succeeds before any Accept, because the connection waits in the listen queue.
    ASSERT_TRUE(socket.Connect(path));
    ASSERT_TRUE(socket.WriteLine("hello", WaitForMs(1000)));
    // The caller's own deadline, counted in waits, ends the read whatever the clock says.
    int waits = 0;
    QByteArray reply;
    // The predicate answers true at 1 and 2 and false at 3, so the third question ends the read.
    EXPECT_FALSE(socket.ReadLine(reply, [&waits] { return ++waits < 3; }));
    EXPECT_EQ(waits, 3);
    // A peer that goes away ends the read at once.
    TUnixSocket accepted = server.Accept(WaitForMs(1000));
    ASSERT_TRUE(accepted.IsOpen());
    accepted.Close();
    EXPECT_FALSE(socket.ReadLine(reply, WaitForMs(60000)));
}

TEST(UnixSocket, AcceptWithoutClientEndsAtTheDeadline)
{
    QTemporaryDir dir;
    TUnixSocketServer server;
    ASSERT_TRUE(server.Listen(dir.filePath(QStringLiteral("agent"))));
    int waits = 0;
    EXPECT_FALSE(server.Accept([&waits] { return ++waits < 2; }).IsOpen());
}
