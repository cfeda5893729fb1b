// The event-log reader against real processes: the testbed's PowerShell stand-in reading the
// platform root's event log, and ordinary programs that write without pause or hang.

#include "MonitorFixture.h"

#include "monitor/EventLogReader.h"
#include "platform/system/EventLog.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace EventLogReader;

namespace {

// Adds two things to the service fixture: a way to write log entries for the reader to find, and
// commands that leave their process id in a file, so that a test can tell a killed child from one
// merely abandoned.
class EventLogReaderTest : public MonitorFixture
{
protected:
    // Writes one information entry, given either as strings or as a finished message. The ASSERT
    // leaves only this function, so a test goes on even when the source could not be opened.
    static void Report(const QString &source, quint32 eventId, const QStringList &strings,
                       const QString &message = {})
    {
        const Sys::HANDLE log = Sys::RegisterEventSource(source);
        ASSERT_NE(log, 0u);
        EXPECT_TRUE(
            Sys::ReportEvent(log, Sys::EVENTLOG_INFORMATION_TYPE, eventId, strings, message));
        Sys::DeregisterEventSource(log);
    }

    // Runs a shell command line that first writes its process id to a file, so that the test
    // can see the process gone afterwards.
    QString PidFile() const { return Root() + QStringLiteral(".pid"); }
    QString ShellWithPid(const QString &command) const
    {
        // The exec makes the command take over the shell's process, so the id written by $$ is
        // that of the command itself. Without it the file could name a shell that is gone while
        // its child still runs.
        return QStringLiteral("sh -c \"echo $$ > '%1'; exec %2\"").arg(PidFile(), command);
    }
    // A missing file answers false: the child never got as far as writing its id, which proves
    // nothing about its end.
    bool ProcessGone() const
    {
        QFile file(PidFile());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const pid_t pid = file.readAll().trimmed().toInt();
        // Signal 0 delivers nothing and only asks whether the process exists. An unreadable id
        // becomes 0, and kill(0, 0) would ask about the test's own process group, hence the check
        // for a positive number. The wait leaves a killed child time to disappear.
        return pid > 0 && WaitUntil([pid] { return ::kill(pid, 0) != 0; });
    }
};

// Stands in for the main window: the current service, the view switch and the memo's text.
class FakeEventsView : public QObject, public IEventsView
{
public:
    QString Service;
    bool Shown = true;
    // Every text in the order shown, so that a test can tell a notice from the result that follows
    // it.
    QStringList Texts;

    QString CurrentServiceName() override { return Service; }
    bool EventsShown() override { return Shown; }
    void ShowEventsText(const QString &text) override { Texts << text; }
};

// Waits on the reader's own count rather than on the view's texts, because a load whose result is
// dropped shows nothing more but still has to end.
bool WaitForLoads()
{
    return WaitWithEvents([] { return LoadsPending() == 0; });
}

} // namespace

TEST(EventLogScriptTest, LinesAndQuoting)
{
    const QString script = BuildEventLogScript(QStringLiteral("KXRest_A"), 200);
    const QStringList lines = script.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9);
    // With no line break at the end, the split above gives exactly nine pieces and no empty tenth.
    EXPECT_FALSE(script.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(lines[0], QStringLiteral("$ProgressPreference='SilentlyContinue'"));
    EXPECT_EQ(
        lines[3],
        QStringLiteral("$ev = Get-EventLog -LogName Application -Source 'KXRest_A' -Newest 200"));
    EXPECT_EQ(lines[7], QStringLiteral("  '{0:yyyy-MM-dd HH:mm:ss}  [{1}]  (Id {2})  {3}' -f "
                                       "$e.TimeGenerated,$e.EntryType,$e.EventID,$m"));

    // Each kind of single quote ends a quoted string in the script language, so each is doubled.
    const struct
    {
        QString Source;
        QString Quoted;
    } cases[] = {
        {QStringLiteral("O'Brien"), QStringLiteral("O''Brien")},
        {QStringLiteral("a\u2018b\u2019c"), QStringLiteral("a\u2018\u2018b\u2019\u2019c")},
        {QStringLiteral("\u201A\u201B"), QStringLiteral("\u201A\u201A\u201B\u201B")},
        {QStringLiteral("''"), QStringLiteral("''''")},
    };
    for (const auto &c : cases) {
        // The fourth line carries the source and the count, so it is compared whole: for O'Brien
        // and 5 it ends in 'O''Brien' -Newest 5.
        const QString line = BuildEventLogScript(c.Source, 5).split(QStringLiteral("\r\n"))[3];
        EXPECT_EQ(line, QStringLiteral("$ev = Get-EventLog -LogName Application -Source '") +
                            c.Quoted + QStringLiteral("' -Newest 5"))
            << qPrintable(c.Source);
    }
}

TEST_F(EventLogReaderTest, ReadsTheNewestEntriesOfASourceWithQuotes)
{
    // A plain quote and a typographic one: both must reach the log reader as part of the name.
    for (const QString &source : {QStringLiteral("KX O'Brien"), QStringLiteral("KX O\u2019Hara")}) {
        Report(source, 7, {QStringLiteral("pornit"), QStringLiteral("pe portul 8080")});
        // The line break with its indent must come out as one space and the trailing blanks must
        // go, since the reader shows one line for each entry.
        Report(source, 8, {}, QStringLiteral("oprit\r\n   la cerere  "));
        Report(QStringLiteral("KX other"), 9, {QStringLiteral("not ours")});

        QString output;
        QString error;
        ASSERT_TRUE(ReadServiceEvents(source, kEventCount, kLoadLimitMs, output, error))
            << qPrintable(error);
        const QStringList lines = output.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Two of the three entries written in this round: the one from the other source is left
        // out.
        ASSERT_EQ(lines.size(), 2) << qPrintable(source) << qPrintable(output);
        // The newest entry comes first, so Id 8 stands before Id 7.
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  [Information]  (Id 8)  oprit la cerere")))
            << qPrintable(lines[0]);
        // The two strings of the entry are joined by a space into one message.
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  (Id 7)  pornit pe portul 8080")))
            << qPrintable(lines[1]);
    }
}

TEST_F(EventLogReaderTest, ReadServiceEventsNeedsASource)
{
    // Filled beforehand, to show that a refused call clears the output instead of leaving the old
    // text in it.
    QString output = QStringLiteral("old");
    QString error;
    // A source made only of blanks counts as none.
    EXPECT_FALSE(ReadServiceEvents(QStringLiteral("  "), 200, 1000, output, error));
    EXPECT_EQ(error, QStringLiteral("Provider nespecificat"));
    EXPECT_TRUE(output.isEmpty());
}

TEST_F(EventLogReaderTest, RunCaptureStopsAChildAtTheDeadline)
{
    // One child that writes without pause, one that hangs without writing: both are killed.
    const struct
    {
        const char *Name;
        QString Command;
        bool HasOutput;
    } cases[] = {
        {"writes without pause", QStringLiteral("yes"), true},
        {"hangs", QStringLiteral("sleep 600"), false},
    };
    for (const auto &c : cases) {
        QString output;
        QString error;
        EXPECT_FALSE(RunCapture(ShellWithPid(c.Command), 300, output, error)) << c.Name;
        EXPECT_EQ(error, QStringLiteral("Timeout la citirea evenimentelor")) << c.Name;
        // What the child wrote before the deadline is kept although the call fails, so yes leaves
        // output and sleep leaves none.
        EXPECT_EQ(!output.isEmpty(), c.HasOutput) << c.Name;
        EXPECT_TRUE(ProcessGone()) << c.Name;
        // The next case must not read this child's id, which would pass as gone even if its own
        // child were still running.
        QFile::remove(PidFile());
    }
}

TEST_F(EventLogReaderTest, RunCaptureCollectsAllOutputAndReportsAMissingProgram)
{
    QString output;
    QString error;
    // More than one read's worth, in UTF-8.
    ASSERT_TRUE(RunCapture(QStringLiteral("sh -c \"seq 1 5000; printf '\\342\\200\\231'\""), 20000,
                           output, error))
        << qPrintable(error);
    const QStringList lines = output.split(QLatin1Char('\n'));
    // Each of the 5000 numbers ends with a line break and the last character does not, which makes
    // 5001 pieces. The numbers alone take 23893 bytes.
    ASSERT_EQ(lines.size(), 5001);
    EXPECT_EQ(lines[4999], QStringLiteral("5000"));
    // The three octal bytes are the UTF-8 form of U+2019; they come back as one character only if
    // the output is decoded as UTF-8.
    EXPECT_EQ(lines[5000], QStringLiteral("\u2019"));

    EXPECT_FALSE(RunCapture(QStringLiteral("no-such-program-here"), 1000, output, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("CreateProcess: "))) << qPrintable(error);
}

TEST_F(EventLogReaderTest, RunCaptureNamesThePipeWhenThePipeCannotBeMade)
{
    // Every descriptor below a lowered limit taken: the pipe is the first thing that fails.
    rlimit old = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // The limit is set relative to the highest descriptor in use, so only a few numbers are left
    // to fill whatever the test process already holds open.
    int highest = 0;
    for (const QString &entry :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        highest = std::max(highest, entry.toInt());
    rlimit low = old;
    // Only the soft limit is lowered. The hard one stays, so the old value can be put back without
    // special rights.
    low.rlim_cur = rlim_t(highest + 8);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    // Opens until the first refusal, after which no descriptor below the limit is free.
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY))
        taken.push_back(fd);
    QString output;
    QString error;
    const bool ran = RunCapture(QStringLiteral("sh -c \"echo x\""), 5000, output, error);
    // Descriptors and limit are given back before the results are checked, so that a failed check
    // cannot leave the later tests short of files.
    for (const int fd : taken)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(error.startsWith(QStringLiteral("CreatePipe: "))) << qPrintable(error);
    // The prefix is 12 characters long, so a longer text means that a reason follows it.
    EXPECT_GT(error.size(), 12);
}

TEST_F(EventLogReaderTest, LoadShowsTheNoticeThenTheResult)
{
    Report(QStringLiteral("KXRest_A"), 1, {QStringLiteral("salut")});
    const struct
    {
        QString Service;
        QString Expected; // the last text; empty: the events themselves
    } cases[] = {
        {QStringLiteral("KXRest_A"), QString()},
        {QStringLiteral("KXRest_Silent"),
         QStringLiteral("(niciun eveniment in Application pentru KXRest_Silent)")},
        {QString(), QStringLiteral("(nicio instanta selectata)")},
    };
    for (const auto &c : cases) {
        FakeEventsView view;
        view.Service = c.Service;
        LoadEventsAsync(&view);
        ASSERT_TRUE(WaitForLoads());
        // Without a service there is nothing to load: the explanation is the only text and no
        // loading notice comes before it.
        if (c.Service.isEmpty()) {
            EXPECT_EQ(view.Texts, QStringList{c.Expected});
            continue;
        }
        ASSERT_EQ(view.Texts.size(), 2) << qPrintable(c.Service);
        EXPECT_EQ(view.Texts[0], QStringLiteral("(se incarca evenimentele pentru ") + c.Service +
                                     QStringLiteral(" ...)"));
        if (c.Expected.isEmpty()) {
            EXPECT_TRUE(view.Texts[1].contains(QStringLiteral("(Id 1)  salut")))
                << qPrintable(view.Texts[1]);
        } else {
            EXPECT_EQ(view.Texts[1], c.Expected);
        }
    }
}

TEST_F(EventLogReaderTest, LoadDropsResultsThatNoLongerBelongToTheView)
{
    Report(QStringLiteral("KXRest_A"), 1, {QStringLiteral("from A")});
    Report(QStringLiteral("KXRest_B"), 2, {QStringLiteral("from B")});

    // Another row became current while A loaded: only B's result is shown.
    FakeEventsView view;
    view.Service = QStringLiteral("KXRest_A");
    LoadEventsAsync(&view);
    view.Service = QStringLiteral("KXRest_B");
    LoadEventsAsync(&view);
    ASSERT_TRUE(WaitForLoads());
    // The notice for A, the notice for B and the result of B. A fourth text would be the late
    // result of A.
    ASSERT_EQ(view.Texts.size(), 3);
    EXPECT_TRUE(view.Texts[2].contains(QStringLiteral("from B"))) << qPrintable(view.Texts[2]);

    // Letter case of the name does not matter.
    view.Texts.clear();
    LoadEventsAsync(&view);
    // Changed after the load was started under KXRest_B, so the comparison at arrival meets two
    // spellings of one name.
    view.Service = QStringLiteral("kxrest_b");
    ASSERT_TRUE(WaitForLoads());
    ASSERT_EQ(view.Texts.size(), 2);
    EXPECT_TRUE(view.Texts[1].contains(QStringLiteral("from B")));

    // The view was switched off meanwhile.
    view.Texts.clear();
    LoadEventsAsync(&view);
    view.Shown = false;
    ASSERT_TRUE(WaitForLoads());
    // Only the notice, which was shown before the switch.
    EXPECT_EQ(view.Texts.size(), 1);

    // The window is gone before the result arrives.
    auto gone = std::make_unique<FakeEventsView>();
    gone->Service = QStringLiteral("KXRest_A");
    LoadEventsAsync(gone.get());
    // The load is still pending here. It must neither call the destroyed view nor stay in the
    // count, or the wait below would run to its limit.
    gone.reset();
    EXPECT_TRUE(WaitForLoads());
}
