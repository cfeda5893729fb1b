#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/LockFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The helper process that takes a lock (tests/rtl/holder) and tells what happened.
class Holder
{
public:
    Holder(const char *kind, const QString &name)
    {
        FProcess.start(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/kx_lock_holder"),
                       {QString::fromLatin1(kind), name});
    }
    ~Holder()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    // The next line the holder prints; empty when none comes in time.
    QString Line()
    {
        QDeadlineTimer deadline(10000);
        while (!FProcess.canReadLine() && !deadline.hasExpired() &&
               FProcess.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        }
        return QString::fromLatin1(FProcess.readLine()).trimmed();
    }
    void Release() { FProcess.write("release\n"); }
    void Kill()
    {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }

private:
    QProcess FProcess;
};

// How long a call takes, in milliseconds.
template<class F>
qint64 Timed(F &&call)
{
    QElapsedTimer timer;
    timer.start();
    call();
    return timer.elapsed();
}

} // namespace

TEST(NamedMutex, TwoProcessesContendAndNeitherWaits)
{
    const QString name =
        QStringLiteral("Global\\kx test mutex %1").arg(QCoreApplication::applicationPid());
    TNamedMutex mine(name);
    {
        Holder other("mutex", name);
        ASSERT_EQ(other.Line(), QStringLiteral("held"));
        bool taken = true;
        // The holder keeps it until told: an answer at all means no wait for the release,
        // and a few seconds rule out a wait with a limit of its own.
        EXPECT_LT(Timed([&] { taken = mine.TryAcquire(); }), 5000)
            << "a held mutex answers at once";
        EXPECT_FALSE(taken);
        other.Release();
        ASSERT_EQ(other.Line(), QStringLiteral("released"));
        EXPECT_TRUE(mine.TryAcquire());
        EXPECT_TRUE(mine.TryAcquire()) << "taking it again while holding it";
    }
    {
        Holder other("mutex", name);
        EXPECT_EQ(other.Line(), QStringLiteral("busy"));
    }
    mine.Release();
    EXPECT_FALSE(mine.Held());

    // A holder that dies without releasing leaves the mutex free.
    {
        Holder other("mutex", name);
        ASSERT_EQ(other.Line(), QStringLiteral("held"));
        EXPECT_FALSE(mine.TryAcquire());
        other.Kill();
        EXPECT_TRUE(mine.TryAcquire());
    }
    mine.Release();

    // Two objects of one process exclude each other too, and other names are not affected.
    TNamedMutex first(name);
    TNamedMutex second(name);
    TNamedMutex unrelated(name + QStringLiteral("!"));
    EXPECT_TRUE(first.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(unrelated.TryAcquire());
    EXPECT_NE(first.FileName(), unrelated.FileName());
}

TEST(LockFile, ExactlyOneOfManyProcessesCreatesIt)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("shared.txt$$$"));
    std::vector<std::unique_ptr<Holder>> racers;
    for (int i = 0; i < 6; ++i)
        racers.push_back(std::make_unique<Holder>("file", lock));
    std::vector<Holder *> winners;
    int busy = 0;
    for (auto &racer : racers) {
        const QString answer = racer->Line();
        if (answer == QStringLiteral("held"))
            winners.push_back(racer.get());
        else
            busy += answer == QStringLiteral("busy");
    }
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(busy, 5);
    EXPECT_EQ(ReadTextFile(lock), QStringLiteral("holder\n")) << "whole as soon as it exists";

    bool created = true;
    EXPECT_LT(Timed([&] { created = CreateLockFile(lock, "me\n"); }), 5000);
    EXPECT_FALSE(created) << "an existing lock file means the lock is held";
    EXPECT_EQ(ReadTextFile(lock), QStringLiteral("holder\n"));

    winners.front()->Release();
    ASSERT_EQ(winners.front()->Line(), QStringLiteral("released"));
    EXPECT_TRUE(CreateLockFile(lock, "me\n"));
    EXPECT_EQ(ReadTextFile(lock), QStringLiteral("me\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file is left behind";

    EXPECT_THROW(CreateLockFile(dir.filePath(QStringLiteral("missing/x$$$")), "me\n"), EFileError);
}
