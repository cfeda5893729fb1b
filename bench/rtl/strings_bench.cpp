#include "platform/rtl/Strings.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <random>

namespace {

// 100,000 distinct keys in a fixed random order, so every insert lands somewhere in the middle.
const QStringList &Keys()
{
    static const QStringList keys = [] {
        QStringList result;
        for (int i = 0; i < 100000; ++i)
            result.append(QStringLiteral("Key%1").arg(i * 7919 % 1000003, 7, 10, QLatin1Char('0')));
        std::mt19937 random(42);
        std::shuffle(result.begin(), result.end(), random);
        return result;
    }();
    return keys;
}

} // namespace

// A sorted string list filled by Add, then every key looked up with IndexOf.
static void BM_SortedStringListInsertAndIndexOf(benchmark::State &state)
{
    const QStringList &keys = Keys();
    for (auto _ : state) {
        TStringList list;
        list.SetSorted(true);
        for (const QString &key : keys)
            list.Add(key);
        int found = 0;
        for (const QString &key : keys)
            found += list.IndexOf(key) >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_SortedStringListInsertAndIndexOf)->Unit(benchmark::kMillisecond);

// The same work on std::map<QString, int>: the yardstick for the list above.
static void BM_StdMapInsertAndFind(benchmark::State &state)
{
    const QStringList &keys = Keys();
    for (auto _ : state) {
        std::map<QString, int> map;
        int index = 0;
        for (const QString &key : keys)
            map.emplace(key, index++);
        int found = 0;
        for (const QString &key : keys)
            found += map.find(key) != map.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_StdMapInsertAndFind)->Unit(benchmark::kMillisecond);
