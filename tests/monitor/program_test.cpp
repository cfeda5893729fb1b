// The program itself: started as a real process, ended by a termination signal, it saves its
// settings and its instance list beside the executable like a closed window does.

#include "system/SystemFixture.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// True once the process has installed a handler for the signal (its SigCgt mask in /proc).
bool CatchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (quint64(1) << (signal - 1))) != 0;
    }
    return false;
}

} // namespace

TEST(Program, ATerminationSignalSavesSettingsAndInstanceList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("KXRestServiceMonitor"));
    ASSERT_TRUE(QFile::copy(
        qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/KXRestServiceMonitor"), program));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KX_PLATFORM_ROOT"), dir.filePath(QStringLiteral("root")));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted());

    const qint64 pid = process.processId();
    ASSERT_TRUE(WaitUntil([pid] { return CatchesSignal(pid, SIGTERM); }, std::chrono::seconds(30)));
    process.terminate();
    const bool ended = process.waitForFinished(30000);
    if (!ended)
        process.kill();
    ASSERT_TRUE(ended);

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("KXRestServiceMonitor.fds"))));
    QFile ini(dir.filePath(QStringLiteral("KXRestServiceMonitor.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[Monitor]"));
}
