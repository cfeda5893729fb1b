/*
 * Starts real child processes through the Windows-style process calls and checks their output,
 * exit codes, time limits and error codes. A start fills a TProcessInformation, whose process
 * handle then serves for waiting, reading the exit code and terminating. The children are small
 * shell commands or long sleeps, so a test decides itself when they end. Failed calls are followed
 * at once by a look at the last error, which a later call could replace.
 */
#include "SystemFixture.h"
#include "platform/system/Processes.h"
#include "platform/system/SysErrors.h"

#include <QDir>

using namespace std::chrono_literals;

class Processes : public SystemFixture
{
};

TEST_F(Processes, CapturesOutputInTheGivenFolderWithNothingElseOpen)
{
    // stderr and stdin are the null device; only our pipe carries output; the folder is the
    // current folder of the child.
    const QString folder = QDir::tempPath();
    Sys::TProcessInformation info;
    // The cat ends at once only because stdin is empty; with an inherited terminal it would hang.
    // The true asks for the output pipe.
    ASSERT_TRUE(Sys::CreateProcess(
        QStringLiteral("sh -c \"pwd; echo to-stderr >&2; cat; ls /proc/self/fd | wc -l\""), folder,
        true, info));
    const Sys::THandle process(info.hProcess);
    const Sys::THandle pipe(info.hStdOutRead);
    EXPECT_GT(info.dwProcessId, 0u);
    QByteArray output;
    char buffer[64];
    quint32 read = 0;
    // Reading comes before the wait: a child blocked on a full pipe would never end. The loop
    // stops when ReadFile fails, and a broken pipe is the normal end of output.
    while (Sys::ReadFile(pipe.Get(), buffer, sizeof buffer, read))
        output.append(buffer, read);
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_BROKEN_PIPE);
    // Four descriptors: 0, 1, 2 and the one ls opens to list them.
    EXPECT_EQ(output, QDir(folder).canonicalPath().toUtf8() + "\n4\n");
    EXPECT_EQ(Sys::WaitForSingleObject(process.Get(), 10000), Sys::WAIT_OBJECT_0);
    // Starts at a value the child does not return, so a call that leaves it alone is noticed.
    quint32 code = 99;
    EXPECT_TRUE(Sys::GetExitCodeProcess(process.Get(), code));
    EXPECT_EQ(code, 0u);
}

TEST_F(Processes, ExitCodeWaitLimitAndStartFailures)
{
    EXPECT_EQ(RunToEnd(QStringLiteral("sh -c \"exit 7\"")), 7);

    Sys::TProcessInformation info;
    ASSERT_TRUE(Sys::CreateProcess(QStringLiteral("sleep 30"), {}, false, info));
    const Sys::THandle process(info.hProcess);
    EXPECT_EQ(info.hStdOutRead, 0u);
    // The sleep lasts 30 seconds, so 50 ms must run out first.
    EXPECT_EQ(Sys::WaitForSingleObject(process.Get(), 50), Sys::WAIT_TIMEOUT);
    quint32 code = 0;
    // Asking for the code of a living process succeeds and gives STILL_ACTIVE; only a wait tells
    // for sure that it ended.
    EXPECT_TRUE(Sys::GetExitCodeProcess(process.Get(), code));
    EXPECT_EQ(code, Sys::STILL_ACTIVE);
    EXPECT_TRUE(Sys::TerminateProcess(process.Get(), 1));
    EXPECT_EQ(Sys::WaitForSingleObject(process.Get(), 10000), Sys::WAIT_OBJECT_0);
    // The code handed to TerminateProcess comes back as the exit code.
    EXPECT_TRUE(Sys::GetExitCodeProcess(process.Get(), code));
    EXPECT_EQ(code, 1u);

    struct
    {
        QString Line;
        QString Folder;
        unsigned Error;
    } const failures[] = {
        {QStringLiteral("no-such-program-kx"), {}, Sys::ERROR_FILE_NOT_FOUND},
        {QStringLiteral("sh -c true"), Root() + QStringLiteral("/missing"), Sys::ERROR_DIRECTORY},
        {QString(), {}, Sys::ERROR_FILE_NOT_FOUND},
    };
    for (const auto &failure : failures) {
        EXPECT_FALSE(Sys::CreateProcess(failure.Line, failure.Folder, false, info))
            << qPrintable(failure.Line);
        EXPECT_EQ(Sys::GetLastError(), failure.Error) << qPrintable(failure.Line);
    }
    // A number that names no open handle fails the wait itself, which is distinct from a timeout.
    EXPECT_EQ(Sys::WaitForSingleObject(0x4444440, 0), Sys::WAIT_FAILED);
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_HANDLE);
}

TEST_F(Processes, CaptureWithTimeLimitKillsAHangingChild)
{
    // With exec the shell becomes the sleep, so killing the one child also closes the pipe. A
    // separate sleep would keep its write end open. Output from before the limit is kept.
    const TCaptureResult result =
        Capture(QStringLiteral("sh -c \"echo begun; exec sleep 60\""), 300ms);
    ASSERT_TRUE(result.Started);
    EXPECT_TRUE(result.TimedOut);
    EXPECT_EQ(result.Output, QByteArray("begun\n"));
    EXPECT_EQ(result.ExitCode, 1u);
}

TEST_F(Processes, OpenByIdTerminatesOnlyThatProcess)
{
    Sys::TProcessInformation info;
    ASSERT_TRUE(Sys::CreateProcess(QStringLiteral("sleep 30"), {}, false, info));
    const Sys::THandle child(info.hProcess);

    // The rights asked for at opening stay with the handle: this one can query but not terminate,
    // although it names our own child.
    const Sys::THandle queryOnly(
        Sys::OpenProcess(Sys::PROCESS_QUERY_INFORMATION, info.dwProcessId));
    ASSERT_TRUE(queryOnly);
    EXPECT_FALSE(Sys::TerminateProcess(queryOnly.Get(), 1));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_ACCESS_DENIED);

    const Sys::THandle opened(Sys::OpenProcess(Sys::PROCESS_TERMINATE, info.dwProcessId));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(Sys::TerminateProcess(opened.Get(), 1));
    EXPECT_EQ(Sys::WaitForSingleObject(child.Get(), 10000), Sys::WAIT_OBJECT_0);
    // The handle still names the ended process: a second terminate hits nothing else.
    EXPECT_FALSE(Sys::TerminateProcess(opened.Get(), 1));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_ACCESS_DENIED);

    // Reaped now, so no process of that id is there to open.
    EXPECT_EQ(Sys::OpenProcess(Sys::PROCESS_TERMINATE, info.dwProcessId), 0u);
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_PARAMETER);
    // Id 0 is refused like an id that no process has.
    EXPECT_EQ(Sys::OpenProcess(Sys::PROCESS_TERMINATE, 0), 0u);
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_PARAMETER);
}
