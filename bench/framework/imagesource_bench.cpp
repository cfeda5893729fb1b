// Building both picture holders (pictures rendered from the icon theme and drawn) against
// loading as many PNGs of the same sizes from a Qt resource into as many picture components.
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "platform/rtl/DataModule.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include "../support/PeerRatios.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BM_BuildPictureHolders(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<TKvxImageSource> source(TDataModule::Create<TKvxImageSource>(nullptr));
        benchmark::DoNotOptimize(source->GrafSource());
    }
}
BENCHMARK(BM_BuildPictureHolders)->Unit(benchmark::kMillisecond);

void BM_LoadResourcePngs(benchmark::State &state)
{
    const QStringList files = QDir(QStringLiteral(":/pictures")).entryList(QDir::Files);
    if (files.isEmpty()) {
        state.SkipWithError("the picture resource is missing");
        return;
    }
    for (auto _ : state) {
        TDataModule holder(nullptr);
        for (const QString &file : files) {
            auto *image = new TImage(&holder);
            image->Picture()->LoadFromFile(QStringLiteral(":/pictures/") + file);
        }
    }
    state.counters["pictures"] = static_cast<double>(files.size());
}
BENCHMARK(BM_LoadResourcePngs)->Unit(benchmark::kMillisecond);

namespace {
const bench::TPeer peer("BM_BuildPictureHolders", "BM_LoadResourcePngs",
                        "picture holders built vs as many PNGs loaded");
} // namespace

} // namespace
