#pragma once
// Every benchmark program ends its report with the ratio of each case to its peer, one line
// each: "ratio<TAB>label<TAB>value". A case names its peer with a TPeer next to its
// registration; a case that times its peer itself reports the ratio as a counter whose name
// starts with "ratio". scripts/bench collects these lines over several runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct TPeerPair
{
    std::string Ours;
    std::string Peer;
    std::string Label;
    bool RealTime;
};

inline std::vector<TPeerPair> &PeerPairs()
{
    static std::vector<TPeerPair> pairs;
    return pairs;
}

// Declares `peer` as the run `ours` is compared with (full run names, arguments included).
// In-process work compares CPU time; work that waits on another process compares real time.
struct TPeer
{
    TPeer(std::string ours, std::string peer, std::string label, bool realTime = false)
    {
        PeerPairs().push_back({std::move(ours), std::move(peer), std::move(label), realTime});
    }
};

// Plain console output (no colours: the output mostly goes to logs), then the ratios.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    TRatioReporter()
        : ConsoleReporter(OO_None)
    {}

    void ReportRuns(const std::vector<Run> &reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &run : reports) {
            // With repetitions, the median stands for the case.
            if (run.error_occurred ||
                (!run.aggregate_name.empty() && run.aggregate_name != "median"))
                continue;
            // The name without the repetition count: "Case" or "Case/argument".
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            Times[name] = {run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
            for (const auto &[counter, value] : run.counters)
                if (counter.rfind("ratio", 0) == 0)
                    Lines.push_back({name + " " + counter, value.value});
        }
    }

    void Finalize() override
    {
        for (const TPeerPair &pair : PeerPairs()) {
            const auto ours = Times.find(pair.Ours);
            const auto peer = Times.find(pair.Peer);
            if (ours == Times.end() || peer == Times.end())
                continue;
            const double peerTime = pair.RealTime ? peer->second.Real : peer->second.Cpu;
            const double ourTime = pair.RealTime ? ours->second.Real : ours->second.Cpu;
            if (peerTime > 0)
                Lines.push_back({pair.Label, ourTime / peerTime});
        }
        for (const auto &[label, value] : Lines)
            std::printf("ratio\t%s\t%.3f\n", label.c_str(), value);
        std::fflush(stdout);
        ConsoleReporter::Finalize();
    }

private:
    struct TTimes
    {
        double Cpu;
        double Real;
    };
    std::map<std::string, TTimes> Times;
    std::vector<std::pair<std::string, double>> Lines;
};

// Initialize, run and shut down, reporting through TRatioReporter.
inline void RunBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace bench
