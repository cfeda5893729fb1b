// Filling a shown memo line by line through Lines->Add, against appending the same lines to a
// shown plain Qt text widget in the same run. The reported time is the memo's; "ratio" is the
// memo's time over the plain widget's, which stays flat when the memo grows linearly. And 100,000
// lines added between BeginUpdate and EndUpdate, against setting the memo's whole text.
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdEdits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <functional>

namespace {

QStringList MakeLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1 ").arg(i, 8, 10, QLatin1Char('0')) +
                     QString(71, QLatin1Char('a' + i % 26));
    return lines;
}

// Fills a memo shown on a form in the way given, and answers the seconds the fill and the
// events it left took.
double FillShownMemo(const QStringList &lines, const std::function<void(TMemo &)> &fill)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 640, 480);
    auto *memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->SetAlign(alClient);
    memo->SetScrollBars(ssVertical);
    form.Show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    fill(*memo);
    QCoreApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (memo->Lines()->Count() != lines.size())
        std::abort();
    return seconds;
}

double MemoSeconds(const QStringList &lines)
{
    return FillShownMemo(lines, [&](TMemo &memo) {
        for (const QString &line : lines)
            memo.Lines()->Add(line);
    });
}

double PlainSeconds(const QStringList &lines)
{
    QPlainTextEdit edit;
    edit.resize(640, 480);
    edit.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (const QString &line : lines)
        edit.appendPlainText(line);
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e9;
}

void BM_MemoLinesAdd(benchmark::State &state)
{
    const QStringList lines = MakeLines(static_cast<int>(state.range(0)));
    double memo = 0;
    double plain = 0;
    for (auto _ : state) {
        const double seconds = MemoSeconds(lines);
        plain += PlainSeconds(lines);
        memo += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["plain_s"] = plain / static_cast<double>(state.iterations());
    state.counters["ratio"] = memo / plain;
}

// Lines added one by one between BeginUpdate and EndUpdate, or the whole text set at once.
double FillSeconds(const QStringList &lines, bool byLines)
{
    return FillShownMemo(lines, [&](TMemo &memo) {
        if (!byLines) {
            memo.SetText(lines.join(QStringLiteral("\r\n")));
            return;
        }
        memo.Lines()->BeginUpdate();
        for (const QString &line : lines)
            memo.Lines()->Add(line);
        memo.Lines()->EndUpdate();
    });
}

// Lines added one by one inside BeginUpdate/EndUpdate against the whole text set at once.
void BM_MemoLinesAddInUpdate(benchmark::State &state)
{
    const QStringList lines = MakeLines(static_cast<int>(state.range(0)));
    double byLines = 0;
    double whole = 0;
    for (auto _ : state) {
        const double seconds = FillSeconds(lines, true);
        whole += FillSeconds(lines, false);
        byLines += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["set_text_s"] = whole / static_cast<double>(state.iterations());
    state.counters["ratio_to_set_text"] = byLines / whole;
}

} // namespace

BENCHMARK(BM_MemoLinesAddInUpdate)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MemoLinesAdd)
    ->Arg(4000)
    ->Arg(40000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
