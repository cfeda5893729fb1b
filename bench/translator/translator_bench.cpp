// A generated PL/SQL package body, translated end to end (the exchange with the running
// parser agent, then XmlToPostgres), through the exchange alone, and parsed by the stand-in
// parser alone in this process, its allocator set up as the agent sets it, at two sizes:
// KX_BENCH_LINES lines (5,000) and ten times as many. Every case makes its first call untimed
// and reports it apart ("cold_first_ms"), so that warm calls are compared with warm ones. The ratio
// lines give the end-to-end time over the parser's alone at each size, and how each grows with ten
// times the lines (10 is linear). The counter "translator_share" is the part of the end-to-end time
// that is not the parser's; "translator_cpu_share" is the same in processor time (the translator's
// own process against the parser's work), which a loaded machine does not skew. The package at the
// first size, with its header, runs through the package conversion as well.

#include "framework/sqltools/OraToPGTools.h"
#include "testbed/OraParser.h"
#include "testbed/ParserAgent.h"

#include "../support/PeerRatios.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

namespace {

// The processor time of this process so far; the agent parses in its own.
qint64 ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// What the translation took, in wall and processor time, against what the parser alone took.
struct TShare
{
    qint64 TotalNs = 0;
    qint64 ParseNs = 0;
    qint64 TranslatorCpuNs = 0;
    qint64 ParseCpuNs = 0;

    void Report(benchmark::State &state) const
    {
        if (TotalNs > 0)
            state.counters["translator_share"] = 1.0 - double(ParseNs) / double(TotalNs);
        if (TranslatorCpuNs + ParseCpuNs > 0)
            state.counters["translator_cpu_share"] =
                double(TranslatorCpuNs) / double(TranslatorCpuNs + ParseCpuNs);
        if (state.iterations() > 0) {
            state.counters["translator_cpu_ms"] =
                double(TranslatorCpuNs) / 1e6 / state.iterations();
            state.counters["parser_cpu_ms"] = double(ParseCpuNs) / 1e6 / state.iterations();
        }
    }
};

// One procedure of about 30 lines; i makes each one differ.
void AppendProcedure(QStringList &lines, int i)
{
    const QString n = QString::number(i);
    lines << QStringLiteral("  PROCEDURE proc_%1(p_id IN NUMBER, p_name IN VARCHAR2) IS").arg(n)
          << QStringLiteral("    v_total NUMBER(12, 2) := 0;")
          << QStringLiteral("    v_count PLS_INTEGER := %1;").arg(i % 7)
          << QStringLiteral("    v_text VARCHAR2(200);") << QStringLiteral("  BEGIN")
          << QStringLiteral("    v_total := NVL(p_id, 0) * %1 + v_count / 2;").arg(i % 13 + 1)
          << QStringLiteral("    v_text := 'row ' || TO_CHAR(p_id) || ' of ' || p_name;")
          << QStringLiteral("    IF v_total > %1 AND p_name LIKE 'A%' THEN").arg(i)
          << QStringLiteral("      UPDATE doc_%1 SET total = v_total, note = v_text").arg(i % 11)
          << QStringLiteral("       WHERE id = p_id AND status IN (1, 2, 3);")
          << QStringLiteral("    ELSIF v_total BETWEEN 1 AND 10 THEN")
          << QStringLiteral("      DELETE FROM doc_%1 WHERE id = p_id;").arg(i % 11)
          << QStringLiteral("    ELSE")
          << QStringLiteral("      INSERT INTO doc_%1 (id, total, note)").arg(i % 11)
          << QStringLiteral(
                 "      VALUES (p_id, ROUND(v_total, 2), DECODE(v_count, 0, 'none', 'some'));")
          << QStringLiteral("    END IF;")
          << QStringLiteral("    FOR r IN (SELECT d.id, d.total FROM doc_%1 d").arg(i % 11)
          << QStringLiteral("               WHERE d.owner = p_id ORDER BY d.total DESC) LOOP")
          << QStringLiteral("      v_count := v_count + 1;")
          << QStringLiteral("      pkg_log.write(r.id, SUBSTR(v_text, 1, 20), v_count);")
          << QStringLiteral("      EXIT WHEN v_count > 100;") << QStringLiteral("    END LOOP;")
          << QStringLiteral("    SELECT COUNT(*) INTO v_count FROM doc_%1 WHERE owner = p_id;")
                 .arg(i % 11)
          << QStringLiteral("    WHILE v_count > 0 LOOP")
          << QStringLiteral("      v_count := v_count - 1;") << QStringLiteral("    END LOOP;")
          << QStringLiteral("  EXCEPTION") << QStringLiteral("    WHEN NO_DATA_FOUND THEN")
          << QStringLiteral("      v_total := -1;") << QStringLiteral("  END proc_%1;").arg(n);
}

// The smaller size, in lines.
int Lines()
{
    const int lines = qEnvironmentVariableIntValue("KX_BENCH_LINES");
    return lines > 0 ? lines : 5000;
}

QStringList MakePackageLines(int count)
{
    QStringList out{QStringLiteral("CREATE OR REPLACE PACKAGE BODY pkg_bench IS"),
                    QStringLiteral("  g_counter NUMBER := 0;")};
    for (int i = 0; out.size() < count; ++i)
        AppendProcedure(out, i);
    out << QStringLiteral("END pkg_bench;");
    return out;
}

// The package at a size: 0 the smaller one, 1 ten times it.
const QStringList &PackageLines(int size = 0)
{
    static const QStringList small = MakePackageLines(Lines());
    static const QStringList large = MakePackageLines(Lines() * 10);
    return size == 0 ? small : large;
}

// The header of the package above: its global and every procedure's declaration.
const QStringList &HeaderLines()
{
    static const QStringList lines = [] {
        QStringList out{QStringLiteral("CREATE OR REPLACE PACKAGE pkg_bench IS"),
                        QStringLiteral("  g_counter NUMBER := 0;")};
        for (const QString &line : PackageLines())
            if (line.startsWith(QStringLiteral("  PROCEDURE ")))
                out << QString(line).replace(QStringLiteral(") IS"), QStringLiteral(");"));
        out << QStringLiteral("END pkg_bench;");
        return out;
    }();
    return lines;
}

std::unique_ptr<TStringList> ToList(const QStringList &lines)
{
    auto list = std::make_unique<TStringList>();
    for (const QString &line : lines)
        list->Add(line);
    return list;
}

class TAgent
{
public:
    TAgent()
    {
        g_OraToPGServerFolder = FDir.filePath(QStringLiteral("OraToPGServer"));
        FProcess.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kxq-parser-agent"),
                       {QStringLiteral("--folder"), g_OraToPGServerFolder});
        FProcess.waitForStarted();
        while (FProcess.state() == QProcess::Running && !FProcess.canReadLine())
            FProcess.waitForReadyRead(30000);
    }
    void Stop()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }

private:
    QTemporaryDir FDir;
    QProcess FProcess;
};

// Times the first call apart and reports it as "cold_first_ms": the first call of a process
// (or of a newly started agent) pays for memory the later calls find ready, and the sizes run
// different numbers of calls, so a first call counted in would weigh on one size and not on
// the other. Every timed call is a warm one.
template<class F>
void FirstCallApart(benchmark::State &state, F &&call)
{
    QElapsedTimer timer;
    timer.start();
    call();
    state.counters["cold_first_ms"] = double(timer.nsecsElapsed()) / 1e6;
}

// The exchange alone: the translator hands the text to the running agent and reads its reply,
// so the time is mostly the agent's parse as the agent runs it, in its own process.
void BM_Exchange(benchmark::State &state)
{
    TAgent agent;
    TStringList source;
    for (const QString &line : PackageLines(int(state.range(0))))
        source.Add(line);
    const auto exchange = [&] {
        TOracleToPostGre translator(nullptr);
        return translator.OracleToXmlByClipBoard(&source, false);
    };
    FirstCallApart(state, exchange);
    for (auto _ : state) {
        if (!exchange()) {
            state.SkipWithError("the exchange failed");
            break;
        }
    }
    agent.Stop();
}
BENCHMARK(BM_Exchange)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_TranslateEndToEnd(benchmark::State &state)
{
    TAgent agent;
    const QStringList &lines = PackageLines(int(state.range(0)));
    TStringList source;
    for (const QString &line : lines)
        source.Add(line);
    const QString text = lines.join(u'\n');
    FirstCallApart(state, [&] {
        TOracleToPostGre translator(nullptr);
        if (translator.OracleToXmlByClipBoard(&source, false))
            translator.XmlToPostgres();
        benchmark::DoNotOptimize(OraParser::ParseToXml(text).size());
    });
    TShare share;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        qint64 cpu = ProcessCpuNs();
        TOracleToPostGre translator(nullptr);
        if (!translator.OracleToXmlByClipBoard(&source, false)) {
            state.SkipWithError("the exchange failed");
            break;
        }
        translator.XmlToPostgres();
        share.TranslatorCpuNs += ProcessCpuNs() - cpu;
        share.TotalNs += timer.nsecsElapsed();
        state.PauseTiming();
        timer.restart();
        cpu = ProcessCpuNs();
        benchmark::DoNotOptimize(OraParser::ParseToXml(text).size());
        share.ParseCpuNs += ProcessCpuNs() - cpu;
        share.ParseNs += timer.nsecsElapsed();
        state.ResumeTiming();
    }
    agent.Stop();
    share.Report(state);
    state.counters["lines"] = lines.size();
}
BENCHMARK(BM_TranslateEndToEnd)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The package conversion: two exchanges and the body walked twice, against the stand-in parser
// alone on the header and the body.
void BM_PackageEndToEnd(benchmark::State &state)
{
    TAgent agent;
    const QString header = HeaderLines().join(u'\n');
    const QString body = PackageLines().join(u'\n');
    FirstCallApart(state, [&] {
        auto headerList = ToList(HeaderLines());
        auto bodyList = ToList(PackageLines());
        TOracleToPostGre translator(nullptr);
        translator.OraPackageToPGFunctions(QStringLiteral("PKG_BENCH"), QStringLiteral("MARTOR"),
                                           headerList, bodyList);
    });
    TShare share;
    for (auto _ : state) {
        state.PauseTiming();
        auto headerList = ToList(HeaderLines());
        auto bodyList = ToList(PackageLines());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        qint64 cpu = ProcessCpuNs();
        TOracleToPostGre translator(nullptr);
        if (!translator.OraPackageToPGFunctions(QStringLiteral("PKG_BENCH"),
                                                QStringLiteral("MARTOR"), headerList, bodyList)) {
            state.SkipWithError("the conversion failed");
            break;
        }
        share.TranslatorCpuNs += ProcessCpuNs() - cpu;
        share.TotalNs += timer.nsecsElapsed();
        state.PauseTiming();
        timer.restart();
        cpu = ProcessCpuNs();
        benchmark::DoNotOptimize(OraParser::ParseToXml(header).size());
        benchmark::DoNotOptimize(OraParser::ParseToXml(body).size());
        share.ParseCpuNs += ProcessCpuNs() - cpu;
        share.ParseNs += timer.nsecsElapsed();
        state.ResumeTiming();
    }
    agent.Stop();
    share.Report(state);
}
BENCHMARK(BM_PackageEndToEnd)->Unit(benchmark::kMillisecond);

// The parser alone, with the process's allocator set up as the agent's, since the agent is
// where the parse runs. The setting holds for the rest of the process: the case is registered
// last, so that the translator's own work above runs with the allocator as the program has it.
void BM_ParserAlone(benchmark::State &state)
{
    ParserAgent::KeepFreedMemory();
    const QStringList &lines = PackageLines(int(state.range(0)));
    const QString text = lines.join(u'\n');
    FirstCallApart(state, [&] { benchmark::DoNotOptimize(OraParser::ParseToXml(text).size()); });
    for (auto _ : state)
        benchmark::DoNotOptimize(OraParser::ParseToXml(text).size());
    state.counters["lines"] = lines.size();
}
BENCHMARK(BM_ParserAlone)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A ratio's label with the number of lines of a size.
std::string AtSize(const char *what, int size)
{
    return what + std::to_string(size == 0 ? Lines() : Lines() * 10) + " lines";
}

// The end to end waits on the agent's process, so real time is compared there; the parser
// alone works in this process.
const bench::TPeer peers[] = {
    {"BM_TranslateEndToEnd/0", "BM_ParserAlone/0",
     AtSize("translation end to end vs the stand-in parser alone, ", 0), true},
    {"BM_TranslateEndToEnd/1", "BM_ParserAlone/1",
     AtSize("translation end to end vs the stand-in parser alone, ", 1), true},
    // Growth: the time at ten times the lines over the time at the lines (10 is linear).
    {"BM_ParserAlone/1", "BM_ParserAlone/0", AtSize("stand-in parser growth, 10x to ", 1)},
    {"BM_Exchange/1", "BM_Exchange/0", AtSize("exchange with the parser agent growth, 10x to ", 1),
     true},
    {"BM_TranslateEndToEnd/1", "BM_TranslateEndToEnd/0",
     AtSize("translation end to end growth, 10x to ", 1), true},
};

} // namespace
