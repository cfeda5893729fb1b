// The program itself: started as a real process, ended by a termination signal, it saves its
// settings and its instance list beside the executable like a closed window does.

#include "InstanceTableFixture.h"
#include "MonitorFixture.h"

#include "monitor/SvcCtrl.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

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

// The monitor copied into a folder of its own and run offscreen under a platform root; its
// files lie beside the copy.
class TProgram
{
public:
    TProgram(const QString &folder, const QString &root)
        : FProgram(folder + QStringLiteral("/KXRestServiceMonitor"))
        , FRoot(root)
    {
        Copied = QFile::copy(
            qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/KXRestServiceMonitor"), FProgram);
    }
    ~TProgram()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    QString File(const char *extension) const { return FProgram + QLatin1String(extension); }

    // Started and ready for a termination signal.
    bool Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KX_PLATFORM_ROOT"), FRoot);
        FProcess.setProcessEnvironment(env);
        FProcess.setStandardOutputFile(QProcess::nullDevice());
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        FProcess.start(FProgram, {});
        if (!FProcess.waitForStarted())
            return false;
        const qint64 pid = FProcess.processId();
        return WaitUntil([pid] { return CatchesSignal(pid, SIGTERM); }, std::chrono::seconds(30));
    }
    // Ended by SIGTERM: true when it ended normally with exit code 0.
    bool Terminate()
    {
        FProcess.terminate();
        if (!FProcess.waitForFinished(30000))
            return false;
        return FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == 0;
    }

    bool Copied = false;

private:
    QString FProgram;
    QString FRoot;
    QProcess FProcess;
};

quint64 Inode(const QString &fileName)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST(Program, ATerminationSignalSavesSettingsAndInstanceList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TProgram program(dir.path(), dir.filePath(QStringLiteral("root")));
    ASSERT_TRUE(program.Copied);
    ASSERT_TRUE(program.Start());
    EXPECT_TRUE(program.Terminate());

    EXPECT_TRUE(QFile::exists(program.File(".fds")));
    QFile ini(program.File(".ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[Monitor]"));
}

TEST(Program, AnUnreadableSettingsFileGivesTheDefaultsInsteadOfAnAbort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TProgram program(dir.path(), dir.filePath(QStringLiteral("root")));
    ASSERT_TRUE(program.Copied);
    // Root reads every file: a folder in the settings file's place is what cannot be read.
    ASSERT_TRUE(QDir().mkdir(program.File(".ini")));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(program.File(".ini.bad")).isDir(); }));
    EXPECT_TRUE(program.Terminate()) << "the error box is closed by the signal, the exit saves";
    QFile ini(program.File(".ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray saved = ini.readAll();
    EXPECT_TRUE(saved.contains("Interval=10")) << saved.constData();
    EXPECT_TRUE(saved.contains("HttpTimeout=5")) << saved.constData();
}

using ProgramWithInstances = MonitorFixture;

TEST_F(ProgramWithInstances, FoldersThatDifferOnlyInCaseKeepTheirOwnPortsAndStates)
{
    const int upperPort = FreePort();
    const int lowerPort = FreePort();
    const QString upper = MakeInstance(QStringLiteral("Inst"), upperPort);
    const QString lower = MakeInstance(QStringLiteral("inst"), lowerPort);
    InstallAndStart(upper, QStringLiteral("a"));
    // The lower-case folder's service ("b") is never installed.

    const QString folder = Root() + QStringLiteral("/program");
    ASSERT_TRUE(QDir().mkpath(folder));
    TProgram program(folder, Root());
    ASSERT_TRUE(program.Copied);
    {
        TInstanceTable list;
        list.Add(upper, QStringLiteral("a"));
        list.Add(lower, QStringLiteral("b"));
        RestInstances::SaveInstances(&list.Table, program.File(".fds"));
    }
    const quint64 written = Inode(program.File(".fds"));
    ASSERT_TRUE(program.Start());
    // The start-up sweep reads both ports, so it saves the list once it has written them back.
    ASSERT_TRUE(WaitUntil([&] { return Inode(program.File(".fds")) != written; },
                          std::chrono::seconds(60)));
    EXPECT_TRUE(program.Terminate());

    TInstanceTable saved;
    RestInstances::LoadInstances(&saved.Table, program.File(".fds"));
    ASSERT_EQ(saved.Table.RecordCount(), 2);
    saved.Table.First();
    EXPECT_EQ(saved.Value("Folder"), upper);
    EXPECT_EQ(saved.Table.FieldByName(QStringLiteral("Port"))->AsInteger(), upperPort);
    EXPECT_EQ(saved.Value("Stare"), "Pornit (OK)");
    saved.Table.Next();
    EXPECT_EQ(saved.Value("Folder"), lower);
    EXPECT_EQ(saved.Table.FieldByName(QStringLiteral("Port"))->AsInteger(), lowerPort);
    EXPECT_EQ(saved.Value("Stare"), "Neinstalat / negasit");
}
