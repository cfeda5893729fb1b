/*
 * Reads the newest Windows Application log entries of one source by running a generated PowerShell
 * script in a child process and capturing its output. LoadEventsAsync takes the service name from
 * the view, shows a waiting text and starts a thread. That thread builds the script, runs it and
 * queues the outcome to ShowResult, which drops it when the view is gone, hidden or on another
 * service. PendingCount, the one piece of shared state, tracks started threads until they
 * terminate.
 */
#include "monitor/EventLogReader.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/StopFlag.h"
#include "platform/rtl/Threads.h"
#include "platform/rtl/Ticks.h"
#include "platform/system/Processes.h"
#include "platform/system/SysErrors.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace EventLogReader {

namespace {

constexpr quint32 kReadSize = 4096;
constexpr unsigned kIdleSleepMs = 40;

int PendingCount = 0;

// The plain quote and the four typographic ones: the script language ends a single-quoted
// string at any of them, so each is doubled to stay inside the string.
QString QuoteForScript(const QString &text)
{
    // Example: a'b becomes a''b, which the script reads back as a'b.
    static const QString quotes = QStringLiteral("'\u2018\u2019\u201A\u201B");
    QString quoted;
    quoted.reserve(text.size());
    for (const QChar ch : text) {
        quoted += ch;
        if (quotes.contains(ch))
            quoted += ch;
    }
    return quoted;
}

// One read of at most kReadSize bytes when the pipe holds data; false when it holds none.
bool ReadWaiting(Sys::HANDLE pipe, QByteArray &collected)
{
    // Peeking first keeps ReadFile from blocking on an empty pipe, which would stop RunCapture
    // from checking its deadline.
    quint32 available = 0;
    if (!Sys::PeekNamedPipe(pipe, available) || available == 0)
        return false;
    char buffer[kReadSize];
    quint32 read = 0;
    // With 10000 bytes waiting, three calls take 4096, 4096 and 1808 bytes.
    if (!Sys::ReadFile(pipe, buffer, std::min(available, kReadSize), read) || read == 0)
        return false;
    // Kept as raw bytes: a multi-byte UTF-8 character may be split between two reads, so decoding
    // waits until all are joined.
    collected.append(buffer, qsizetype(read));
    return true;
}

bool HasEnded(Sys::HANDLE process)
{
    return Sys::WaitForSingleObject(process, 0) == Sys::WAIT_OBJECT_0;
}

bool IsBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QString ResultText(const QString &name, bool success, const QString &output, const QString &error)
{
    // On failure any partial output is left out and only the error is shown.
    if (!success)
        return QStringLiteral("Eroare la citirea evenimentelor:\r\n") + error;
    // The script silences its own errors, so a query that fails inside PowerShell also ends up
    // here.
    if (IsBlank(output))
        return QStringLiteral("(niciun eveniment in Application pentru ") + name + QLatin1Char(')');
    return output;
}

void ShowResult(const QPointer<QObject> &guard, const QString &name, bool success,
                const QString &output, const QString &error)
{
    if (!guard)
        return;
    // The selection may have changed during the load; a late result must not replace another
    // service's text.
    auto *view = dynamic_cast<IEventsView *>(guard.data());
    if (!view || !view->EventsShown() ||
        view->CurrentServiceName().compare(name, Qt::CaseInsensitive) != 0)
        return;
    view->ShowEventsText(ResultText(name, success, output, error));
}

} // namespace

QString BuildEventLogScript(const QString &source, int count)
{
    // The UTF-8 console encoding must match the decoding in RunCapture. Line breaks inside a
    // message, with the blanks around them, shrink to one space, so each event stays on one output
    // line.
    const QStringList lines{
        QStringLiteral("$ProgressPreference='SilentlyContinue'"),
        QStringLiteral("$ErrorActionPreference='SilentlyContinue'"),
        QStringLiteral("[Console]::OutputEncoding=[Text.Encoding]::UTF8"),
        QStringLiteral("$ev = Get-EventLog -LogName Application -Source '") +
            QuoteForScript(source) + QStringLiteral("' -Newest ") + QString::number(count),
        QStringLiteral("foreach($e in $ev){"),
        QStringLiteral("  $m = if($e.ReplacementStrings -and $e.ReplacementStrings.Length -gt 0)"
                       "{ $e.ReplacementStrings -join ' ' } else { $e.Message }"),
        QStringLiteral("  $m = ($m -replace '\\s*\\r?\\n\\s*',' ').Trim()"),
        QStringLiteral("  '{0:yyyy-MM-dd HH:mm:ss}  [{1}]  (Id {2})  {3}' -f "
                       "$e.TimeGenerated,$e.EntryType,$e.EventID,$m"),
        QStringLiteral("}"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

// True means the child ended by itself; its exit code is not examined. After a timeout the result
// is false, yet output still holds what was read until then.
bool RunCapture(const QString &commandLine, quint32 limitMs, QString &output, QString &error)
{
    output.clear();
    error.clear();
    Sys::HANDLE readEnd = 0;
    Sys::HANDLE writeEnd = 0;
    if (!Sys::CreatePipe(readEnd, writeEnd)) {
        error = QStringLiteral("CreatePipe: ") + Sys::SysErrorMessage(Sys::GetLastError());
        return false;
    }
    const Sys::THandle pipe(readEnd);
    Sys::THandle pipeWrite(writeEnd);
    Sys::TProcessInformation info;
    if (!Sys::CreateProcessWithOutput(commandLine, {}, writeEnd, info)) {
        error = QStringLiteral("CreateProcess: ") + Sys::SysErrorMessage(Sys::GetLastError());
        return false;
    }
    const Sys::THandle process(info.hProcess);
    // Only the child writes now, so the pipe ends when the child's output does.
    pipeWrite.Close();
    const uint64_t deadline = GetTickCount64() + limitMs;

    QByteArray collected;
    bool timedOut = false;
    while (true) {
        // Read before testing for the end, so a child that has exited is still drained while data
        // keeps coming.
        const bool readSome = ReadWaiting(pipe.Get(), collected);
        if (!readSome && HasEnded(process.Get()))
            break;
        // Checked after a read too: a program that never pauses must not outlive its limit,
        // nor an ending monitor.
        if ((GetTickCount64() > deadline || StopFlag::StopRequested()) &&
            !HasEnded(process.Get())) {
            // A stop request takes this path too and reports the same timeout text. A child that
            // has already ended is not counted as timed out.
            timedOut = true;
            Sys::TerminateProcess(process.Get(), 1);
            break;
        }
        if (!readSome)
            Sleep(kIdleSleepMs);
    }
    // Collects what the child wrote between the last empty peek and its end.
    while (ReadWaiting(pipe.Get(), collected)) {
    }

    output = QString::fromUtf8(collected);
    if (timedOut) {
        error = QStringLiteral("Timeout la citirea evenimentelor");
        return false;
    }
    return true;
}

bool ReadServiceEvents(const QString &source, int count, quint32 limitMs, QString &output,
                       QString &error)
{
    output.clear();
    error.clear();
    if (source.trimmed().isEmpty()) {
        error = QStringLiteral("Provider nespecificat");
        return false;
    }
    const QString script = BuildEventLogScript(source, count);
    // UTF-16 little-endian without a byte-order mark, whatever the host's byte order.
    QByteArray utf16;
    // Two bytes per QChar, low byte first: 'A' (0x0041) becomes 41 00.
    utf16.reserve(script.size() * 2);
    for (const QChar ch : script) {
        utf16.append(char(ch.unicode() & 0xFF));
        utf16.append(char(ch.unicode() >> 8));
    }
    // Base64 spares the script's quotes and line breaks any command-line escaping; the encoded
    // text must itself stay on one line.
    const QString commandLine =
        QStringLiteral("powershell.exe -NoProfile -NonInteractive -EncodedCommand ") +
        Base64EncodeOneLine(utf16);
    return RunCapture(commandLine, limitMs, output, error);
}

void LoadEventsAsync(QObject *view)
{
    auto *events = dynamic_cast<IEventsView *>(view);
    if (!events)
        return;
    const QString name = events->CurrentServiceName();
    if (name.isEmpty()) {
        events->ShowEventsText(QStringLiteral("(nicio instanta selectata)"));
        return;
    }
    events->ShowEventsText(QStringLiteral("(se incarca evenimentele pentru ") + name +
                           QStringLiteral(" ...)"));

    ++PendingCount;
    // The thread only carries this weak pointer along; ShowResult tests it before touching the
    // view.
    const QPointer<QObject> guard(view);
    TThread *thread = TThread::CreateAnonymousThread([guard, name] {
        QString output;
        QString error;
        const bool success = ReadServiceEvents(name, kEventCount, kLoadLimitMs, output, error);
        TThread::Queue([guard, name, success, output, error] {
            ShowResult(guard, name, success, output, error);
        });
    });
    // Counted until the thread is gone, not until its result is shown: whoever waits for no
    // load pending (closing, tests) must not outlive a thread that still frees itself.
    thread->OnTerminate = [](TThread *) { --PendingCount; };
    // Started last, so that even a very short load finds its count raised and its OnTerminate set.
    thread->Start();
}

int LoadsPending()
{
    return PendingCount;
}

} // namespace EventLogReader
