#include "SystemFixture.h"
#include "platform/system/EventLog.h"
#include "platform/system/SysErrors.h"
#include "testbed/EventLogScript.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace std::chrono_literals;

class EventLog : public SystemFixture
{
protected:
    // Returns void because the ASSERT macros need it. A failed one leaves only this helper, and
    // the calling test goes on.
    static void Write(const QString &source, quint16 type, quint32 id, const QStringList &strings,
                      const QString &message = {})
    {
        const Sys::THandle log(Sys::RegisterEventSource(source));
        ASSERT_TRUE(log);
        ASSERT_TRUE(Sys::ReportEvent(log.Get(), type, id, strings, message));
    }

    // The option takes Base64 over the UTF-16 bytes of the script, two for each code unit: "S" is
    // 53 00 in memory on a little-endian machine and becomes UwA=.
    static QString EncodedCommandLine(const QString &script)
    {
        const QByteArray utf16(reinterpret_cast<const char *>(script.utf16()), script.size() * 2);
        return QStringLiteral("powershell.exe -NoProfile -NonInteractive -EncodedCommand ") +
               QString::fromLatin1(utf16.toBase64());
    }
};

TEST_F(EventLog, NewestEntriesOfOneSourceComeFirst)
{
    Write(QStringLiteral("SvcA"), Sys::EVENTLOG_INFORMATION_TYPE, 1, {QStringLiteral("first")});
    Write(QStringLiteral("SvcB"), Sys::EVENTLOG_ERROR_TYPE, 9, {QStringLiteral("other source")});
    // Written in another case and with a message instead of strings; it must still count as the
    // same source.
    Write(QStringLiteral("svca"), Sys::EVENTLOG_WARNING_TYPE, 2, {}, QStringLiteral("second"));
    Write(QStringLiteral("SvcA"), Sys::EVENTLOG_ERROR_TYPE, 3,
          {QStringLiteral("a"), QStringLiteral("b")});

    QList<Sys::TEventLogRecord> records;
    // Three entries match SVCA whatever the case, with ids 1, 2 and 3. The limit of 2 keeps the
    // newest, so 3 comes before 2 and 1 is dropped.
    ASSERT_TRUE(Sys::ReadEventLog(QStringLiteral("SVCA"), 2, records));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].EventId, 3u);
    EXPECT_EQ(records[0].EventType, Sys::EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(records[0].ReplacementStrings, QStringList({"a", "b"}));
    EXPECT_EQ(records[1].Message, QStringLiteral("second"));
    EXPECT_LE(qAbs(records[0].TimeGenerated.secsTo(QDateTime::currentDateTime())), 60);

    // A source without entries is no error, and the two records left from the call above must be
    // cleared from the list.
    ASSERT_TRUE(Sys::ReadEventLog(QStringLiteral("Nobody"), 200, records));
    EXPECT_TRUE(records.isEmpty());

    Sys::THandle log(Sys::RegisterEventSource(QStringLiteral("SvcA")));
    EXPECT_FALSE(Sys::ReportEvent(log.Get(), 0x40, 1, {}));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_PARAMETER);
}

TEST_F(EventLog, PowerShellStandInPrintsTheScriptsLines)
{
    const QString source = QStringLiteral("KXQService_O'Brien");
    Write(source, Sys::EVENTLOG_INFORMATION_TYPE, 1,
          {QStringLiteral("started\r\n  on port 8080 ")});
    Write(source, Sys::EVENTLOG_WARNING_TYPE, 7, {}, QStringLiteral("  only a\nmessage"));
    Write(source, Sys::EVENTLOG_ERROR_TYPE, 2, {QStringLiteral("ăîș"), QStringLiteral("x")});

    const QString script = EventLogScript::Build(source, 2);
    // Inside a single-quoted PowerShell string an apostrophe is written twice.
    EXPECT_TRUE(script.contains(QStringLiteral("-Source 'KXQService_O''Brien' -Newest 2\r\n")));
    const TCaptureResult result = Capture(EncodedCommandLine(script), 15s);
    ASSERT_TRUE(result.Started);
    EXPECT_FALSE(result.TimedOut);
    EXPECT_EQ(result.ExitCode, 0u);
    // Each entry ends with a line break, so two entries split into three pieces, the last one
    // empty.
    const QStringList lines = QString::fromUtf8(result.Output).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << result.Output.constData();
    const QString stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
    // Several strings of one entry are joined with a blank: ăîș and x print as "ăîș x".
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^%1  \\[Error\\]  \\(Id 2\\)  ăîș x$").arg(stamp))
            .match(lines[0])
            .hasMatch())
        << qPrintable(lines[0]);
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^%1  \\[Warning\\]  \\(Id 7\\)  only a message$").arg(stamp))
                    .match(lines[1])
                    .hasMatch())
        << qPrintable(lines[1]);
    EXPECT_EQ(lines[2], QString());

    // A limit above the number of entries brings in the oldest one as well. Its line break and
    // blanks shrink to single blanks, so that an entry stays on one line.
    const TCaptureResult all = Capture(EncodedCommandLine(EventLogScript::Build(source, 200)), 15s);
    EXPECT_TRUE(all.Output.contains("[Information]  (Id 1)  started on port 8080\r\n"));
}

TEST_F(EventLog, PowerShellStandInRefusesAnythingElse)
{
    const QString valid = EventLogScript::Build(QStringLiteral("S"), 5);
    // Each row departs from the expected call in its own way: a line added after a valid script, a
    // semicolon after the number, another command, a missing -NonInteractive, and text that is not
    // Base64. The quoted name in the second row is itself well formed, as its inner apostrophe is
    // doubled.
    const QString refused[] = {
        EncodedCommandLine(valid + QStringLiteral("\r\nRemove-Item x")),
        EncodedCommandLine(QString(valid)
                               .replace(QStringLiteral("'S'"), QStringLiteral("'S''; x'"))
                               .replace(QStringLiteral("-Newest 5"), QStringLiteral("-Newest 5;"))),
        EncodedCommandLine(QStringLiteral("Get-Process")),
        QStringLiteral("powershell.exe -NoProfile -EncodedCommand AAAA"),
        QStringLiteral("powershell.exe -NoProfile -NonInteractive -EncodedCommand ***"),
    };
    for (const QString &line : refused) {
        const TCaptureResult result = Capture(line, 15s);
        // The program has to start, so that the exit code checked next is its own refusal and not
        // a failed launch.
        ASSERT_TRUE(result.Started);
        EXPECT_NE(result.ExitCode, 0u) << qPrintable(line);
        EXPECT_TRUE(result.Output.isEmpty()) << qPrintable(line);
    }
}
