// A generated 5,000-line PL/SQL package body, translated end to end (the exchange with the
// running parser agent, then XmlToPostgres) and parsed by the stand-in parser alone. The
// counter "translator_share" is the part of the end-to-end time that is not the parser's;
// "translator_cpu_share" is the same in processor time (the translator's own process against
// the parser's work), which a loaded machine does not skew. The same package with its
// header runs through the package conversion as well.

#include "framework/sqltools/OraToPGTools.h"
#include "testbed/OraParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>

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

const QStringList &PackageLines()
{
    static const QStringList lines = [] {
        QStringList out{QStringLiteral("CREATE OR REPLACE PACKAGE BODY pkg_bench IS"),
                        QStringLiteral("  g_counter NUMBER := 0;")};
        for (int i = 0; out.size() < 5000; ++i)
            AppendProcedure(out, i);
        out << QStringLiteral("END pkg_bench;");
        return out;
    }();
    return lines;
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

void BM_ParserAlone(benchmark::State &state)
{
    const QString text = PackageLines().join(u'\n');
    for (auto _ : state)
        benchmark::DoNotOptimize(OraParser::ParseToXml(text).size());
    state.counters["lines"] = PackageLines().size();
}
BENCHMARK(BM_ParserAlone)->Unit(benchmark::kMillisecond);

void BM_TranslateEndToEnd(benchmark::State &state)
{
    TAgent agent;
    TStringList source;
    for (const QString &line : PackageLines())
        source.Add(line);
    const QString text = PackageLines().join(u'\n');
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
}
BENCHMARK(BM_TranslateEndToEnd)->Unit(benchmark::kMillisecond);

// The package conversion: two exchanges and the body walked twice, against the stand-in parser
// alone on the header and the body.
void BM_PackageEndToEnd(benchmark::State &state)
{
    TAgent agent;
    const QString header = HeaderLines().join(u'\n');
    const QString body = PackageLines().join(u'\n');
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

} // namespace
