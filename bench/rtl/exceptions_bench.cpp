#include "platform/rtl/Exceptions.h"

#include <benchmark/benchmark.h>

// Cost of raising and catching a framework exception, the path every failed conversion takes.
static void BM_ThrowCatch(benchmark::State &state)
{
    for (auto _ : state) {
        try {
            throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
        } catch (const Exception &e) {
            benchmark::DoNotOptimize(e.Message().size());
        }
    }
}
BENCHMARK(BM_ThrowCatch);

BENCHMARK_MAIN();
