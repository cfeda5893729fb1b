// The program itself: started as a real process with its own platform root, over an instance list
// and settings written beside it, ended by a termination signal; what it did is read from the
// list and settings it saved.

#include "BadGatewayProxy.h"
#include "InstanceTableFixture.h"
#include "LoopbackFtpServer.h"
#include "MonitorFixture.h"

#include "framework/data/KvxDBTables.h"
#include "monitor/RestInstances.h"
#include "monitor/SvcCtrl.h"
#include "platform/rtl/IniFiles.h"
#include "platform/system/Services.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <curl/curl.h>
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

struct TListRow
{
    QString Folder;
    QString Suffix;
};

class ProgramTest : public MonitorFixture
{
protected:
    void TearDown() override
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
        MonitorFixture::TearDown();
    }

    QString Folder() const { return Root() + QStringLiteral("/program/"); }
    QString ListFile() const { return Folder() + QStringLiteral("KXRestServiceMonitor.fds"); }
    QString SettingsFile() const { return Folder() + QStringLiteral("KXRestServiceMonitor.ini"); }

    // The list as the user left it: the port stays 0 so that the first sweep, which reads the
    // real one, saves the list with its states.
    void WriteList(const QList<TListRow> &rows)
    {
        QDir().mkpath(Folder());
        TKvxDBMemTable table(nullptr);
        RestInstances::DefineInstanceFields(&table);
        for (const TListRow &row : rows) {
            table.Append();
            table.FieldByName(QStringLiteral("Folder"))->SetAsString(row.Folder);
            table.FieldByName(QStringLiteral("Sufix"))->SetAsString(row.Suffix);
            table.FieldByName(QStringLiteral("Port"))->SetAsInteger(0);
            table.FieldByName(QStringLiteral("Stare"))->SetAsString(QStringLiteral("?"));
            table.Post();
        }
        RestInstances::SaveInstances(&table, ListFile());
    }

    void WriteSettings(const QString &lines)
    {
        QDir().mkpath(Folder());
        WriteTestFile(SettingsFile(), (QStringLiteral("[Monitor]\n") + lines).toUtf8());
    }

    // Each row's state as last saved, by folder.
    QHash<QString, QString> SavedStates() const
    {
        QHash<QString, QString> states;
        TKvxDBMemTable table(nullptr);
        RestInstances::DefineInstanceFields(&table);
        try {
            RestInstances::LoadInstances(&table, ListFile());
        } catch (const std::exception &) {
            return states;
        }
        for (table.First(); !table.Eof(); table.Next())
            states.insert(table.FieldByName(QStringLiteral("Folder"))->AsString(),
                          table.FieldByName(QStringLiteral("Stare"))->AsString());
        return states;
    }

    bool WaitForSavedStates(int count)
    {
        return WaitWithEvents([&] {
            const QHash<QString, QString> states = SavedStates();
            return states.size() == count &&
                   std::none_of(states.begin(), states.end(),
                                [](const QString &state) { return state == QLatin1String("?"); });
        });
    }

    void StartProgram(const QHash<QString, QString> &environment = {})
    {
        QDir().mkpath(Folder());
        const QString program = Folder() + QStringLiteral("KXRestServiceMonitor");
        ASSERT_TRUE(QFile::copy(BinDir() + QStringLiteral("/KXRestServiceMonitor"), program));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto it = environment.begin(); it != environment.end(); ++it)
            env.insert(it.key(), it.value());
        FProcess.setProcessEnvironment(env);
        FProcess.setStandardOutputFile(QProcess::nullDevice());
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        FProcess.start(program, {});
        ASSERT_TRUE(FProcess.waitForStarted());
        const qint64 pid = FProcess.processId();
        ASSERT_TRUE(
            WaitUntil([pid] { return CatchesSignal(pid, SIGTERM); }, std::chrono::seconds(30)));
    }

    // Sends the termination signal and returns the milliseconds until the process ended, or -1
    // when it did not end within 30 s.
    qint64 EndProgram()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        FProcess.terminate();
        if (!FProcess.waitForFinished(30000))
            return -1;
        EXPECT_EQ(FProcess.exitStatus(), QProcess::NormalExit);
        return elapsed.elapsed();
    }

    QString Setting(const char *key) const
    {
        TMemIniFile ini(SettingsFile());
        return ini.ReadString(QStringLiteral("Monitor"), QLatin1String(key), QStringLiteral("-"));
    }

    static bool LogContains(const QString &service, const QByteArray &text)
    {
        QFile log(Sys::ServiceLogFile(service));
        return log.open(QIODevice::ReadOnly) && log.readAll().contains(text);
    }

    QProcess FProcess;
};

// The status code a plain libcurl request gets, with the proxy variables as they are.
long StatusThroughEnvironment(const QString &url)
{
    CURL *curl = curl_easy_init();
    const QByteArray bytes = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, bytes.constData());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status;
}

} // namespace

TEST_F(ProgramTest, ATerminationSignalSavesSettingsAndInstanceList)
{
    StartProgram();
    ASSERT_GE(EndProgram(), 0);
    EXPECT_TRUE(QFile::exists(ListFile()));
    QFile ini(SettingsFile());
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

// With proxy variables in the environment, as on many machines, the probe still talks to the
// servers themselves, also over HTTPS with the instance's own certificate.
TEST_F(ProgramTest, ProbesPassNoProxyAndAcceptTheInstancesOwnCertificates)
{
    TBadGatewayProxy proxy;
    const int deadPort = FreePort();
    {
        // The stand-in does what a proxy does for a plain request.
        const QByteArray old = qgetenv("http_proxy");
        qputenv("http_proxy", proxy.Address().toUtf8());
        EXPECT_EQ(StatusThroughEnvironment(SvcCtrl::HealthUrl(deadPort, false)), 502);
        qputenv("http_proxy", old);
        if (old.isNull())
            qunsetenv("http_proxy");
    }
    const int requestsBefore = proxy.Requests();

    const QString plain = MakeInstance(QStringLiteral("plain"), FreePort());
    InstallAndStart(plain, QStringLiteral("plain"));
    const QString secure =
        MakeInstance(QStringLiteral("secure"), FreePort(), {}, QStringLiteral("Protocol=1"));
    ASSERT_TRUE(MakeCertificate(secure));
    InstallAndStart(secure, QStringLiteral("secure"));
    // Its service runs, but its settings now name a port where nothing listens.
    const QString dead = MakeInstance(QStringLiteral("dead"), FreePort());
    InstallAndStart(dead, QStringLiteral("dead"));
    TIniFile(RestInstances::SettingsFile(dead))
        .WriteInteger(QStringLiteral("Configurari"), QStringLiteral("Port"), deadPort);

    WriteList({{plain, QStringLiteral("plain")},
               {secure, QStringLiteral("secure")},
               {dead, QStringLiteral("dead")}});
    StartProgram({{QStringLiteral("http_proxy"), proxy.Address()},
                  {QStringLiteral("https_proxy"), proxy.Address()},
                  {QStringLiteral("ALL_PROXY"), proxy.Address()}});
    ASSERT_TRUE(WaitForSavedStates(3));
    ASSERT_GE(EndProgram(), 0);

    const QHash<QString, QString> states = SavedStates();
    EXPECT_EQ(states.value(plain).toStdString(), "Pornit (OK)");
    EXPECT_EQ(states.value(secure).toStdString(), "Pornit (OK)");
    EXPECT_EQ(states.value(dead).toStdString(), "Nu asculta");
    EXPECT_EQ(proxy.Requests(), requestsBefore);
}

// An instance whose settings cannot be used shows why in its row; the others are swept as
// usual.
TEST_F(ProgramTest, AnInstanceWithUnusableSettingsShowsItsErrorAndTheOthersGoOn)
{
    const QString healthy = MakeInstance(QStringLiteral("healthy"), FreePort());
    InstallAndStart(healthy, QStringLiteral("healthy"));
    // A folder where the settings file should be: it exists but cannot be read.
    const QString unreadable = MakeInstance(QStringLiteral("unreadable"), FreePort());
    InstallAndStart(unreadable, QStringLiteral("unreadable"));
    QFile::remove(RestInstances::SettingsFile(unreadable));
    ASSERT_TRUE(QDir().mkpath(RestInstances::SettingsFile(unreadable)));
    const QString badPort = MakeInstance(QStringLiteral("badport"), 70000);

    WriteList({{unreadable, QStringLiteral("unreadable")},
               {badPort, QStringLiteral("badport")},
               {healthy, QStringLiteral("healthy")}});
    StartProgram();
    ASSERT_TRUE(WaitForSavedStates(3));
    ASSERT_GE(EndProgram(), 0);

    const QHash<QString, QString> states = SavedStates();
    EXPECT_EQ(states.value(healthy).toStdString(), "Pornit (OK)");
    EXPECT_TRUE(states.value(unreadable).startsWith("Nu pot citi KXRuviDudadu.ini: "))
        << qPrintable(states.value(unreadable));
    EXPECT_EQ(states.value(badPort).toStdString(),
              "Nu pot citi KXRuviDudadu.ini: Port invalid: 70000 (1-65535)");
}

// A close while the sweep waits ends the program well before the probe's 15 s or the start's
// 30 s would have, with settings and list saved, and nothing is started or killed after it.
// That the waits themselves give up on the stop flag is shown where they are tested alone.
TEST_F(ProgramTest, ClosingDuringAProbeOrAStartWaitEndsWellBeforeTheWait)
{
    const struct
    {
        const char *Name;
        const char *Testbed;
        bool Started;
        const char *Settings;
    } cases[] = {
        // The start-up sweep probes a server that holds every request, for up to 15 s.
        {"hung probe", "Hang=1", true, "HttpTimeout=15\n"},
        // The start-up sweep acts: it starts the stopped service and waits up to 30 s for a
        // start that is never reported.
        {"start wait", "NeverReportRunning=1", false, "Enabled=1\nAutoStart=1\nHttpTimeout=15\n"},
    };
    for (const auto &c : cases) {
        const QString suffix = QLatin1String(c.Started ? "h" : "s");
        const QString folder =
            MakeInstance(QString::fromLatin1(c.Name).section(QLatin1Char(' '), 0, 0), FreePort(),
                         QLatin1String(c.Testbed));
        const QString service = SvcCtrl::ServiceNameForSuffix(suffix);
        QString error;
        if (c.Started) {
            InstallAndStart(folder, suffix);
        } else {
            ASSERT_TRUE(SvcCtrl::InstallService(folder, suffix, error)) << qPrintable(error);
        }
        WriteList({{folder, suffix}});
        WriteSettings(QLatin1String(c.Settings));
        QFile::remove(Folder() + QStringLiteral("KXRestServiceMonitor"));

        StartProgram();
        if (c.Started) {
            ASSERT_TRUE(WaitUntil([&] { return LogContains(service, "request held"); })) << c.Name;
        } else {
            ASSERT_TRUE(WaitForState(service, Sys::SERVICE_START_PENDING)) << c.Name;
        }
        const quint32 pid = SvcCtrl::QueryService({}, service).PID;
        const qint64 elapsed = EndProgram();
        EXPECT_GE(elapsed, 0) << c.Name;
        // Well before the 15 s the probe or the wait would take: the close cut it short. Under the
        // sanitizers on a loaded machine the close itself took 10.9 s, so the bound keeps only
        // that margin.
        EXPECT_LT(elapsed, 14000) << c.Name;
        EXPECT_EQ(Setting("HttpTimeout"), "15") << c.Name;
        EXPECT_TRUE(SavedStates().contains(folder)) << c.Name;
        // The service it was looking at is left as it was.
        EXPECT_EQ(SvcCtrl::QueryService({}, service).PID, pid) << c.Name;

        QString ignored;
        SvcCtrl::KillService({}, service, ignored);
        ASSERT_TRUE(WaitForState(service, Sys::SERVICE_STOPPED));
        SvcCtrl::UninstallService(folder, suffix, ignored);
    }
}
