// One monitoring sweep over 50 instances on loopback: 40 servers that answer, 5 stopped
// services and 5 running services whose settings name a port where nothing listens. The sweep's
// time is set against the sum of the same probes' round trips as curl's command-line tool
// measures them on the same servers, so the figure shows what the sweep adds per instance
// (settings read, service query, thread) on top of the network round trip. The sweeps share
// one settings cache and the probes' connections, as the main form's sweeps do.
//
// Runs from the build's bin folder; needs the curl program. Uses a private platform root.

#include "monitor/MonitorThread.h"
#include "monitor/RestCfg.h"
#include "monitor/SvcCtrl.h"
#include "platform/rtl/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "../support/PeerRatios.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kAnswering = 40;
constexpr int kStopped = 5;
constexpr int kRefusing = 5;
constexpr int kProbeLimitMs = 5000;

int FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

struct TInstance
{
    QString Folder;
    QString Suffix;
    int Port = 0;
    bool Running = false;
};

class TBenchInstances
{
public:
    bool SetUp()
    {
        if (!FDir.isValid())
            return false;
        qputenv("KX_PLATFORM_ROOT", QFile::encodeName(FDir.path() + QStringLiteral("/root")));
        const int total = kAnswering + kStopped + kRefusing;
        for (int i = 0; i < total; ++i) {
            TInstance instance;
            instance.Suffix = QStringLiteral("b%1").arg(i);
            instance.Folder = FDir.path() + QLatin1Char('/') + instance.Suffix;
            instance.Port = FreePort();
            instance.Running = i < kAnswering || i >= kAnswering + kStopped;
            if (!MakeFolder(instance) || !Install(instance))
                return false;
            FInstances.push_back(instance);
        }
        // The refusing services run, but their settings now name a port where nothing listens.
        for (int i = kAnswering + kStopped; i < total; ++i)
            WriteSettings(FInstances[size_t(i)].Folder, FreePort());
        return true;
    }

    void TearDown()
    {
        QString error;
        for (const TInstance &instance : FInstances) {
            const QString service = SvcCtrl::ServiceNameForSuffix(instance.Suffix);
            if (!SvcCtrl::StopServiceAndWait({}, service, 10000, error))
                SvcCtrl::KillService({}, service, error);
        }
    }

    std::vector<TSweepItem> Items() const
    {
        std::vector<TSweepItem> items;
        for (const TInstance &instance : FInstances) {
            TSweepItem item;
            item.Folder = instance.Folder;
            item.Sufix = instance.Suffix;
            item.Svc = SvcCtrl::ServiceNameForSuffix(instance.Suffix);
            items.push_back(item);
        }
        return items;
    }

    // The probe addresses of the running services, as the sweep probes them.
    QStringList ProbedUrls() const
    {
        QStringList urls;
        for (size_t i = 0; i < FInstances.size(); ++i) {
            if (!FInstances[i].Running)
                continue;
            const bool refusing = int(i) >= kAnswering + kStopped;
            const int port = refusing ? ConfiguredPort(FInstances[i].Folder) : FInstances[i].Port;
            urls << SvcCtrl::HealthUrl(port, false);
        }
        return urls;
    }

private:
    static void WriteSettings(const QString &folder, int port)
    {
        QFile ini(folder + QStringLiteral("/KXRuviDudadu.ini"));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write(QStringLiteral("[Configurari]\r\nPort=%1\r\n").arg(port).toUtf8());
    }

    static int ConfiguredPort(const QString &folder)
    {
        QFile ini(folder + QStringLiteral("/KXRuviDudadu.ini"));
        if (!ini.open(QIODevice::ReadOnly))
            return 0;
        const QString text = QString::fromUtf8(ini.readAll());
        return text.section(QStringLiteral("Port="), 1).section(QLatin1Char('\r'), 0, 0).toInt();
    }

    static bool MakeFolder(const TInstance &instance)
    {
        QDir().mkpath(instance.Folder);
        WriteSettings(instance.Folder, instance.Port);
        return QFile::copy(ExeFolder() + QStringLiteral("KXQRestService.exe"),
                           SvcCtrl::ServiceExePath(instance.Folder));
    }

    static bool Install(const TInstance &instance)
    {
        QString error;
        const QString service = SvcCtrl::ServiceNameForSuffix(instance.Suffix);
        if (!SvcCtrl::InstallService(instance.Folder, instance.Suffix, error) ||
            (instance.Running && !SvcCtrl::StartServiceAndWait({}, service, 20000, error))) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(service), qPrintable(error));
            return false;
        }
        return true;
    }

    QTemporaryDir FDir;
    std::vector<TInstance> FInstances;
};

TBenchInstances *g_Instances = nullptr;

// Seconds that curl reports for all the transfers, one line per address.
double CurlSeconds(const QStringList &urls)
{
    QStringList args = {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("5"),
                        QStringLiteral("-w"), QStringLiteral("%{time_total}\\n")};
    // "-o" names the output of one address only: the bodies of the others would go to the
    // standard output, in front of their times, and those times would read as zero.
    for (const QString &url : urls)
        args << QStringLiteral("-o") << QStringLiteral("/dev/null") << url;
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    if (!curl.waitForFinished(120000))
        return 0;
    double total = 0;
    for (const QByteArray &line : curl.readAllStandardOutput().split('\n'))
        total += line.toDouble();
    return total;
}

// Runs one refresh sweep (no actions) over the items per iteration, and curl over the same
// addresses outside the timed part. The two take turns at going first: a server that has just
// answered answers its next request sooner, so whichever pass always came second would be
// measured against warmed-up servers.
void RunSweeps(benchmark::State &state, const std::vector<TSweepItem> &items,
               const QStringList &urls, int healthy)
{
    double sweepSeconds = 0;
    double curlSeconds = 0;
    bool curlFirst = false;
    // Shared by the sweeps as the main form shares them.
    const auto settings = std::make_shared<TRestCfgCache>();
    const auto connections = std::make_shared<SvcCtrl::TProbeConnections>();
    // Not timed: each server's first request takes milliseconds of its own start-up (the
    // first sweep took 0.3 s over 40 servers, later ones 0.03 s), and the process sets up
    // libcurl once. Neither is a sweep's cost, and curl never met them.
    {
        TMonitorThread warmUp(items, false, false, false, kProbeLimitMs);
        warmUp.SetSettingsCache(settings);
        warmUp.SetProbeConnections(connections);
        warmUp.Start();
        warmUp.WaitFor();
    }
    for (auto _ : state) {
        if (curlFirst)
            curlSeconds += CurlSeconds(urls);
        const auto start = std::chrono::steady_clock::now();
        TMonitorThread thread(items, false, false, false, kProbeLimitMs);
        thread.SetSettingsCache(settings);
        thread.SetProbeConnections(connections);
        thread.Start();
        thread.WaitFor();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        sweepSeconds += seconds;
        benchmark::DoNotOptimize(thread.Items);
        if (!curlFirst)
            curlSeconds += CurlSeconds(urls);
        curlFirst = !curlFirst;
    }
    const double iterations = double(state.iterations());
    state.counters["per_healthy_ms"] = sweepSeconds * 1000 / iterations / healthy;
    state.counters["curl_sum_ms"] = curlSeconds * 1000 / iterations;
    state.counters["ratio_to_curl"] = curlSeconds > 0 ? sweepSeconds / curlSeconds : 0;
}

void BM_SweepOver50Instances(benchmark::State &state)
{
    RunSweeps(state, g_Instances->Items(), g_Instances->ProbedUrls(), kAnswering);
}

// The answering servers alone: the time per healthy instance.
void BM_SweepOverAnsweringInstances(benchmark::State &state)
{
    const std::vector<TSweepItem> items = g_Instances->Items();
    RunSweeps(state, {items.begin(), items.begin() + kAnswering},
              g_Instances->ProbedUrls().mid(0, kAnswering), kAnswering);
}

// One read of an instance's settings file, over the instances in turn, and the stat that
// finds it unchanged in the sweeps' cache: the settings' share of the time per instance.
void BM_ReadSettings(benchmark::State &state)
{
    const std::vector<TSweepItem> items = g_Instances->Items();
    TRestCfgCache cache;
    const bool cached = state.range(0) != 0;
    size_t next = 0;
    for (auto _ : state) {
        const TRestCfg cfg = cached ? cache.Read(items[next].Folder)
                                    : RestInstances::ReadRestCfg(items[next].Folder);
        if (!cfg.Ok) {
            state.SkipWithError("settings not read");
            break;
        }
        next = (next + 1) % items.size();
    }
}

BENCHMARK(BM_ReadSettings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One service status query as the sweep makes it (open manager, open service, query status,
// close), over the instances in turn: the service manager's share of the time per instance.
void BM_QueryService(benchmark::State &state)
{
    const std::vector<TSweepItem> items = g_Instances->Items();
    size_t next = 0;
    for (auto _ : state) {
        const TSvcInfo info = SvcCtrl::QueryService({}, items[next].Svc);
        if (!info.Found) {
            state.SkipWithError("service not found");
            break;
        }
        next = (next + 1) % items.size();
    }
}

BENCHMARK(BM_QueryService)->Unit(benchmark::kMicrosecond);

// One health probe of an answering server, over the servers in turn: the probe's whole cost,
// set up and teardown included, next to the transfer time that curl reports for it.
void BM_ProbeHealth(benchmark::State &state)
{
    const QStringList urls = g_Instances->ProbedUrls().mid(0, kAnswering);
    qsizetype next = 0;
    for (auto _ : state) {
        const THealthInfo health = SvcCtrl::ProbeHealth(urls[next], kProbeLimitMs, {}, {});
        if (health.Kind != hkResponded) {
            state.SkipWithError("no answer");
            break;
        }
        next = (next + 1) % urls.size();
    }
    state.counters["curl_transfer_us"] = CurlSeconds(urls) * 1e6 / double(urls.size());
}

BENCHMARK(BM_ProbeHealth)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepOver50Instances)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_SweepOverAnsweringInstances)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TBenchInstances instances;
    g_Instances = &instances;
    const bool ready = instances.SetUp();
    int result = 1;
    if (ready) {
        bench::RunBenchmarks(argc, argv);
        result = 0;
    }
    instances.TearDown();
    return result;
}
