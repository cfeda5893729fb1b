// The exchange folder of one user: taken only when it is the user's own, files never reached
// through a link, and a socket peer known by the kernel's record of its user. Cases with
// another user need root (to hand a folder or a process to "nobody"); they are skipped
// without it.

#include "SystemFixture.h"

#include "platform/system/OwnFolder.h"
#include "platform/system/Registry.h"
#include "platform/system/SystemDatabase.h"
#include "platform/system/UnixSocket.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Sys;

namespace {

uid_t Nobody()
{
    const passwd *entry = ::getpwnam("nobody");
    return entry ? entry->pw_uid : 65534;
}

#define KX_REQUIRE_ROOT()                                                                          \
    if (::geteuid() != 0)                                                                          \
    GTEST_SKIP() << "needs root to act as another user"

// A process that runs body as "nobody" and ends with its answer; killed and reaped at the end
// of the scope when it has not been waited for, also when the test failed.
class TNobodyProcess
{
public:
    explicit TNobodyProcess(const std::function<int()> &body)
        : FPid(::fork())
    {
        if (FPid == 0)
            ::_exit(::setgid(Nobody()) == 0 && ::setuid(Nobody()) == 0 ? body() : 90);
    }
    ~TNobodyProcess()
    {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    TNobodyProcess(const TNobodyProcess &) = delete;
    TNobodyProcess &operator=(const TNobodyProcess &) = delete;

    // The exit status, once it ended.
    int Wait()
    {
        int status = 0;
        ::waitpid(std::exchange(FPid, -1), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t FPid;
};

mode_t Mode(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(OwnFolder, TakesOnlyTheUsersOwnFolder)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("own"));
    const QString open = dir.filePath(QStringLiteral("open"));
    const QString link = dir.filePath(QStringLiteral("link"));
    const QString file = dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    ASSERT_TRUE(QFile::link(own, link));
    QFile(file).open(QIODevice::WriteOnly);

    const struct
    {
        const char *Name;
        QString Path;
        TOwnFolder::TOpen How;
        bool Taken;
        bool Missing;
    } cases[] = {
        {"missing, not made", dir.filePath(QStringLiteral("none")), TOwnFolder::TOpen::Existing,
         false, true},
        {"missing, made", own, TOwnFolder::TOpen::MakeWhenMissing, true, false},
        {"own, open to others: closed", open, TOwnFolder::TOpen::Existing, true, false},
        {"a link to an own folder", link, TOwnFolder::TOpen::MakeWhenMissing, false, false},
        {"a file", file, TOwnFolder::TOpen::Existing, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TOwnFolder folder;
        QString reason;
        EXPECT_EQ(folder.Open(c.Path, c.How, reason), c.Taken) << reason.toStdString();
        EXPECT_EQ(folder.Missing(), c.Missing);
        EXPECT_EQ(reason.isEmpty(), c.Taken);
        if (c.Taken) {
            EXPECT_EQ(Mode(c.Path), 0700u);
        }
    }
}

TEST(OwnFolder, AnotherUsersFolderIsRefusedWithItsOwner)
{
    KX_REQUIRE_ROOT();
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkdir(foreign));
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), Nobody(), Nobody()), 0);
    TOwnFolder folder;
    QString reason;
    EXPECT_FALSE(folder.Open(foreign, TOwnFolder::TOpen::MakeWhenMissing, reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("belongs to another user (uid %1)").arg(Nobody())))
        << reason.toStdString();
    EXPECT_FALSE(folder.Missing());
}

TEST(OwnFolder, FilesAreNewAndNeverReachedThroughALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x"));
    const QString secret = dir.filePath(QStringLiteral("secret"));
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("private");
    }
    TOwnFolder folder;
    QString reason;
    ASSERT_TRUE(folder.Open(path, TOwnFolder::TOpen::MakeWhenMissing, reason));
    ASSERT_TRUE(QFile::link(secret, path + QStringLiteral("/planted")));

    // Written: refused over the link, the linked file untouched.
    EXPECT_FALSE(folder.WriteNew(QStringLiteral("planted"), "request", reason));
    EXPECT_EQ(Read(secret), "private");
    // Read: the link is refused as well.
    QByteArray bytes;
    EXPECT_EQ(folder.ReadOwn(QStringLiteral("planted"), bytes, reason), TOwnFolder::TRead::Refused);
    EXPECT_TRUE(bytes.isEmpty());
    // Removed: the link goes, what it points to stays.
    folder.Remove(QStringLiteral("planted"));
    EXPECT_FALSE(folder.Exists(QStringLiteral("planted")));
    EXPECT_EQ(Read(secret), "private");

    ASSERT_TRUE(folder.WriteNew(QStringLiteral("planted"), "request", reason));
    EXPECT_EQ(Mode(path + QStringLiteral("/planted")), 0600u);
    EXPECT_FALSE(folder.WriteNew(QStringLiteral("planted"), "again", reason)) << "never over";
    EXPECT_EQ(folder.ReadOwn(QStringLiteral("planted"), bytes, reason), TOwnFolder::TRead::Read);
    EXPECT_EQ(bytes, "request");
    EXPECT_EQ(folder.ReadOwn(QStringLiteral("none"), bytes, reason), TOwnFolder::TRead::Missing);

    // The folder's name swapped for another folder after it was opened changes nothing.
    const QString moved = dir.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(path, moved));
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_TRUE(folder.Exists(QStringLiteral("planted")));
    EXPECT_TRUE(folder.WriteNew(QStringLiteral("second"), "two", reason));
    EXPECT_TRUE(QFile::exists(moved + QStringLiteral("/second")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("/second")));
}

TEST(OwnFolder, AnotherUsersFileIsNoReply)
{
    KX_REQUIRE_ROOT();
    QTemporaryDir dir;
    TOwnFolder folder;
    QString reason;
    const QString path = dir.filePath(QStringLiteral("x"));
    ASSERT_TRUE(folder.Open(path, TOwnFolder::TOpen::MakeWhenMissing, reason));
    ASSERT_TRUE(folder.WriteNew(QStringLiteral("1.XML"), "<tree/>", reason));
    ASSERT_EQ(
        ::chown(QFile::encodeName(path + QStringLiteral("/1.XML")).constData(), Nobody(), Nobody()),
        0);
    QByteArray bytes;
    EXPECT_EQ(folder.ReadOwn(QStringLiteral("1.XML"), bytes, reason), TOwnFolder::TRead::Refused);
    EXPECT_TRUE(reason.contains(QStringLiteral("not a file of this user's")));
}

TEST(OwnFolder, ASocketPeerIsKnownByItsUser)
{
    KX_REQUIRE_ROOT();
    QTemporaryDir dir;
    // Open to "nobody" for this test only: the socket must be reachable by both users.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath(QStringLiteral("agent"));
    TUnixSocketServer server;
    ASSERT_TRUE(server.Listen(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);

    TUnixSocket own;
    ASSERT_TRUE(own.Connect(path));
    TUnixSocket ownAccepted = server.Accept(WaitForMs(5000));
    EXPECT_TRUE(own.PeerIsSameUser());
    EXPECT_TRUE(ownAccepted.PeerIsSameUser());

    // A client of another user: the server sees it is not one of its own.
    TNobodyProcess client([&path] {
        TUnixSocket socket;
        if (!socket.Connect(path))
            return 91;
        QByteArray line;
        socket.ReadLine(line, WaitForMs(5000));
        return 0;
    });
    TUnixSocket foreign = server.Accept(WaitForMs(5000));
    ASSERT_TRUE(foreign.IsOpen());
    EXPECT_FALSE(foreign.PeerIsSameUser());
    foreign.Close();
    EXPECT_EQ(client.Wait(), 0);

    // A server of another user: the client sees it.
    const QString theirs = dir.filePath(QStringLiteral("theirs"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    TNobodyProcess agent([&theirs, &ready] {
        TUnixSocketServer listening;
        if (!listening.Listen(theirs))
            return 91;
        (void)!::write(ready[1], "r", 1);
        TUnixSocket connection = listening.Accept(WaitForMs(5000));
        QByteArray line;
        connection.ReadLine(line, WaitForMs(5000));
        return 0;
    });
    char signal = 0;
    const bool listening = ::read(ready[0], &signal, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(listening);
    TUnixSocket socket;
    ASSERT_TRUE(socket.Connect(theirs));
    EXPECT_FALSE(socket.PeerIsSameUser());
    socket.Close();
    EXPECT_EQ(agent.Wait(), 0);
}

using PlatformRootDatabase = SystemFixture;

TEST_F(PlatformRootDatabase, IsForTheUserAlone)
{
    // Made anew, and found open to others from an earlier version: closed either way.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "found open" : "made");
        const QString db = Root() + QStringLiteral("/system.db");
        if (earlier) {
            for (const char *suffix : {"", "-wal", "-shm"})
                ::chmod(QFile::encodeName(db + QLatin1String(suffix)).constData(), 0644);
            ASSERT_EQ(Mode(db), 0644u);
            // A new thread opens the database afresh.
            std::thread([] {
                HKEY key = 0;
                RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Kx\\Again"),
                               KEY_ALL_ACCESS, key);
                RegCloseKey(key);
            }).join();
        } else {
            HKEY key = 0;
            ASSERT_TRUE(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Kx"),
                                       KEY_ALL_ACCESS, key));
            RegCloseKey(key);
        }
        for (const char *suffix : {"", "-wal", "-shm"})
            if (QFile::exists(db + QLatin1String(suffix))) {
                EXPECT_EQ(Mode(db + QLatin1String(suffix)), 0600u) << suffix;
            }
    }
}

// Another process must not get the write lock while this one holds it, also after another
// thread of this one opened the database afresh (opening and closing a file of the database
// beside SQLite used to drop every lock the process held on it).
TEST_F(PlatformRootDatabase, AThreadOpeningTheDatabaseLeavesTheHeldWriteLockHeld)
{
    {
        TSystemDb made;
        ASSERT_TRUE(made.Ok() && made.Commit());
    }
    auto holder = std::make_unique<TSystemDb>(TSystemDb::TMode::Write);
    ASSERT_TRUE(holder->Ok());
    // Its connection's set-up waits on the held lock until the holder lets go.
    std::thread opener([] { TSystemDb(TSystemDb::TMode::Read).Commit(); });
    ::usleep(300 * 1000);
    QProcess other;
    other.start(QStringLiteral("sqlite3"),
                {Root() + QStringLiteral("/system.db"),
                 QStringLiteral("PRAGMA busy_timeout = 0; BEGIN IMMEDIATE; ROLLBACK;")});
    const bool ended = other.waitForFinished(20000);
    holder.reset();
    opener.join();
    ASSERT_TRUE(ended);
    EXPECT_NE(other.exitCode(), 0) << "another process took the write lock this one held";
    EXPECT_TRUE(other.readAllStandardError().contains("locked"));
}
